#pragma once
// CCrossAnime: one sprite-animation sync that a script creates, hands to the
// image and character managers (their command 0) as a sprite-animation value
// and runs, so that a background transition and character changes run in one
// wait.
//   0  discards the current sync and makes a new empty one
//   1  pushes a sprite-animation value of the sync (empty when there is none)
//   2  runs the sync when there is one (the script waits for it)
// Other commands pop only the command.
//
// The sync is shared: a manager set up with it holds a share
// (FindAnimeShare), so command 0 never frees a sync a manager still queues
// into; the old one lives until its last holder lets it go.
//
// Main thread only.
#include <memory>

#include "modules/sprite_anime_sync.h"
#include "core/app/ex_context.h"

namespace extension {

// The share of a cross-animation sync that `anime` names, or null when it is
// not one (any other animation a setup is given is only watched).
std::shared_ptr<render::ISpriteAnime> FindAnimeShare(const render::ISpriteAnime* anime);

class CCrossAnime final : public ExModule {
 public:
  CCrossAnime() = default;
  ~CCrossAnime();

  void Execute(CScriptVM& vm, CScript& script) override;

  modules::CSpriteAnimeSync* GetAnimation() const { return m_animation.get(); }

 private:
  std::shared_ptr<modules::CSpriteAnimeSync> m_animation;
};

}  // namespace extension
