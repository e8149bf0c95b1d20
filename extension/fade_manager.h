#pragma once
// CFadeManager: one screen-sized fade sprite that covers the screen with a
// colour, or through a mask picture, and uncovers it again.
//
// Extension id 1 of module 100 and the template manager's own fade manager
// file their sprites under the same number (191932355); the manager looks its
// sprite up there at each use (see HeldSprite), so a setup of the other leaves
// this one without a sprite, and a number a script emptied is made again at
// the next use as the setup made it.
//
// Commands (Execute, arguments in script order):
//   0 priority, default time   CreateFadeSprite
//   1                          pushes 1 when the screen is covered, else 0
//   2 time                     ClearFade
//   3 colour, time             RunFade, not modal
//   4 mask, time               ClearFadeByMask, not modal
//   5 mask, colour, time       RunMaskFade, not modal
// A time of -1 is the default time of the setup. Not modal, a fade pushes the
// manager's sync as a run object (the script waits for it); modal, the call
// runs nested frames until the fade has ended. The setup's two messages are
// thrown as CString and not caught here.
//
// Main thread only.
#include <cstdint>
#include <memory>

#include "core/base/string_utf8.h"
#include "extension/manager_handles.h"
#include "core/app/ex_context.h"

namespace extension {

struct FadeSetup {
  int32_t priority = 0;
  int32_t default_time = 0;
};

class CFadeManager final : public ExModule {
 public:
  static constexpr int32_t kFadeSpriteId = 191932355;
  static constexpr const char* kSpriteFailed = "フェードスプライトの作成に失敗しました";
  static constexpr const char* kAnimeFailed = "フェードスプライトアニメの作成に失敗しました";

  CFadeManager();
  ~CFadeManager();

  void Execute(CScriptVM& vm, CScript& script) override;

  void CreateFadeSprite(const FadeSetup& setup);
  void RunFade(uint32_t colour, int32_t time, bool modal);
  void ClearFade(int32_t time);
  void RunMaskFade(const CStringUTF8& mask, uint32_t colour, int32_t time, bool modal);
  void ClearFadeByMask(const CStringUTF8& mask, int32_t time, bool modal);

  // A fade sprite exists and is visible.
  bool IsCovered();
  // The fade sprite, made again when its number was emptied; null before the
  // setup or while another manager's sprite holds the number.
  render::ISpriteLayer* GetFadeSprite();
  const FadeSetup& GetSetup() const { return m_setup; }
  render::ISpriteAnime* GetAnimation() const { return m_animation.Get(); }

 private:
  std::unique_ptr<render::ISpriteLayer> MakeSprite() const;
  // Adds the sprite to the sync and runs it (modal: nested frames).
  void Finish(render::ISpriteLayer& sprite, bool modal);
  uint32_t TimeOf(int32_t time) const;

  extension::HostSlot m_host;
  FadeSetup m_setup;
  bool m_set_up = false;
  extension::HeldAnime m_animation;
  extension::HeldSprite m_sprite;
  int32_t m_width = 0;
  int32_t m_height = 0;
};

}  // namespace extension
