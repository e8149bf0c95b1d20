#pragma once
// CSpriteAnimeSync: the wait every timed effect uses. A run object that holds
// up whatever lies below it on the run-object stack while its sprites' steps
// run, stepping them at most once per 15 ms. The player may skip it (Ctrl or
// the input devices' skip flags, only while the flag word allows Ctrl skip) or
// cancel it (Escape or Delete held or pressed since it began, the right button,
// only while no IME composition is open). However it ends, its End gives every
// sprite the end state of all its steps at once, so the final picture shows.
//
// It is also an ISpriteAnime over an inner list it owns: AddSprite, HasSprite,
// GetSprite and GetSpriteCount reach that list. Made with the constructor it is
// persistent (its creator keeps it and runs it again and again); module 35
// makes its syncs non-persistent, so the stack deletes them after they end.
//
// Main thread only.
#include <cstdint>
#include <memory>

#include "core/app/run_object.h"
#include "render/sprite_anime.h"

namespace modules {

namespace detail {
// The two bases name their Start and Update alike with different meanings;
// these shims give each side its own name.
class SyncAnimePart : public render::ISpriteAnime {
 public:
  int Start() override { return AnimeStart(); }
  bool Update() override { return AnimeUpdate(); }
  virtual int AnimeStart() = 0;
  virtual bool AnimeUpdate() = 0;
};
class SyncRunPart : public CRunObject {
 public:
  bool Start() override { return RunStart(); }
  bool Update() override { return RunUpdate(); }
  virtual bool RunStart() = 0;
  virtual bool RunUpdate() = 0;
};
}  // namespace detail

class CSpriteAnimeSync final : public detail::SyncRunPart, public detail::SyncAnimePart {
 public:
  static constexpr uint32_t kStepIntervalMs = 15;
  // The flag-word bit that lets Ctrl skip a wait.
  static constexpr uint32_t kCtrlSkipFlag = 0x200;

  CSpriteAnimeSync();
  ~CSpriteAnimeSync() override;

  void SetPersistent(bool persistent) { m_persistent = persistent; }

  // ---- ISpriteAnime (the inner list) ----
  void AddSprite(render::ISpriteLayer* sprite) override { m_inner->AddSprite(sprite); }
  bool HasSprite(const render::ISpriteLayer* sprite) const override {
    return m_inner->HasSprite(sprite);
  }
  render::ISpriteLayer* GetSprite(int index) const override { return m_inner->GetSprite(index); }
  int GetSpriteCount() const override { return m_inner->GetSpriteCount(); }
  // Starts the inner animation (every step prepared, every clock reset).
  int AnimeStart() override;
  // One step of the inner animation.
  bool AnimeUpdate() override;
  // Pushes the sync on the run-object stack (its Start runs there).
  void Run() override;

  // ---- CRunObject ----
  bool RunStart() override;
  bool RunUpdate() override;
  void End() override;

  // Deletes every sprite's steps without their end states and empties the list.
  void Abort();

 private:
  // The player's skip or cancel, as the frame's input shows it now.
  bool SkippedOrCancelled() const;
  void ClearSprites(bool finish);

  std::unique_ptr<render::ISpriteAnime> m_inner;
  uint32_t m_next_update = 0;
  uint32_t m_started_at = 0;
};

}  // namespace modules
