#pragma once
// A test driver that reaches the scene managers the way module 100's door and
// the template manager do: `call 100 ID COMMAND args...` (module 100, the door's own number) runs the manager of
// ID (1 fade, 2 image, 3 characters, 99 cross-animation, 15 effect) and 11,
// 12 a second fade and image manager (the template's own, sharing the
// registry numbers). ID 250 runs probe N (a test's callback, inside the run,
// while every object lives); ID 0 deletes every manager (scripts end with it,
// so that nothing outlives the document).
//
// The characters' fade manager is the second fade manager when it exists,
// else the first; the effect manager shifts the first image manager and the
// characters.
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "extension/char_manager.h"
#include "extension/cross_anime.h"
#include "extension/fade_manager.h"
#include "extension/gamemode/effect_manager.h"
#include "extension/image_manager.h"
#include "script/func.h"

using extension::CCharManager;
using extension::CharEntry;
using extension::SubImageSlot;
using extension::CCrossAnime;
using extension::CFadeManager;
using extension::CImageManager;

namespace extension::testing {

struct SceneModules {
  std::unique_ptr<CFadeManager> fade;
  std::unique_ptr<CFadeManager> template_fade;
  std::unique_ptr<CImageManager> image;
  std::unique_ptr<CImageManager> template_image;
  std::unique_ptr<CCharManager> chars;
  std::unique_ptr<CCrossAnime> cross;
  std::unique_ptr<gamemode::CEffectManager> effect;
  std::map<int, std::function<void()>> probes;

  void Release() {
    effect.reset();
    chars.reset();
    image.reset();
    template_image.reset();
    fade.reset();
    template_fade.reset();
    cross.reset();
  }
  // After a run that ended before its script deleted the managers (the
  // game ended in an error): the fade, image and cross-animation managers
  // hold nothing of the document and go; the character manager's display
  // sprites would leave a display that is gone, so it is let go of.
  void Abandon() {
    effect.reset();
    (void)chars.release();
    image.reset();
    template_image.reset();
    fade.reset();
    template_fade.reset();
    cross.reset();
  }
};

inline SceneModules& Scene() {
  static SceneModules scene;
  return scene;
}

class SceneDriver : public CFunc {
 public:
  static constexpr int kModule = 100;
  explicit SceneDriver(CScriptVM& vm) : CFunc(vm) {}

  void Execute(CScript& script) override {
    SceneModules& s = Scene();
    const int32_t id = PopInt();
    switch (id) {
      case 0:
        s.Release();
        return;
      case 1:
        return Make(s.fade)->Execute(m_vm, script);
      case 11:
        return Make(s.template_fade)->Execute(m_vm, script);
      case 2:
        return Make(s.image)->Execute(m_vm, script);
      case 12:
        return Make(s.template_image)->Execute(m_vm, script);
      case 3:
        if (!s.chars) {
          Make(s.chars)->SetFadeSource([] {
            SceneModules& scene = Scene();
            return scene.template_fade ? scene.template_fade.get() : scene.fade.get();
          });
        }
        return s.chars->Execute(m_vm, script);
      case 99:
        return Make(s.cross)->Execute(m_vm, script);
      case 15:
        if (!s.effect) {
          s.effect = std::make_unique<gamemode::CEffectManager>([] {
            return gamemode::CEffectManager::Targets{Scene().image.get(), Scene().chars.get()};
          });
        }
        return s.effect->Execute(m_vm, script);
      case 250: {
        const int32_t probe = PopInt();
        const auto found = s.probes.find(probe);
        if (found != s.probes.end()) found->second();
        return;
      }
      default:
        return;
    }
  }

 private:
  template <class T>
  T* Make(std::unique_ptr<T>& cell) {
    if (!cell) cell = std::make_unique<T>();
    return cell.get();
  }
};

inline void AddSceneDriver(script::ModuleTable& table) {
  table.Set(SceneDriver::kModule, &script::RunModule<SceneDriver>);
}

}  // namespace extension::testing
