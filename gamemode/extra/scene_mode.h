#pragma once
// Scene replay, mode 0 of the extra menu. CExSceneMode opens the screen
// CExSceneModeObject on the package "extra_scene" inside the menu's container:
// up to twenty scene buttons ("0" to "19", five a row) with thumbnails from the
// image set of the menu's sub-command 3. An unlocked scene (its "flag" names a
// Global flag other than 0) fades the screen to black and leaves the text
// "scene:N" for the script, which replays the scene itself. The tabs leave
// "base:1" (gallery) or "base:2" (music room); "base:back" and cancel
// "base:-1" after a fade to black. Touch drags and the wheel do nothing.
//
// Ownership: the template manager owns the mode; the mode owns its screen
// object, the screen its thumbnail set (deleted at every end). Main thread
// only.
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "core/app/ex_context.h"
#include "core/base/string_utf8.h"
#include "extension/gamemode/template_context.h"
#include "gamemode/extra/extra_data.h"
#include "gamemode/extra/extra_menu.h"
#include "gamemode/play/play_screen_common.h"

class CProfileJsonDocument;
class CVariableTable;
class IProfileJson;
namespace render {
class CPackageImageSet;
}

namespace gamemode {

class CExExtra;

// The package's scene groups, and scenes a keyboard row.
inline constexpr int32_t kSceneGroups = 20;
inline constexpr int32_t kSceneRowLength = 5;

// The members of the scene data's root object in file order (empty without
// one).
std::vector<IProfileJson*> SceneList(CProfileJsonDocument* scene_data);

// Whether a press is accepted: a "base:" path but "base:scene", or the button
// of an unlocked scene (`unlocked`: whether the scene at the path's head is).
bool ScenePressAccepted(std::string_view path, bool unlocked);

// What a release does, judged by focus.
struct SceneRelease {
  enum Kind {
    kNothing,
    kTab,    // push `text`, hide animation, end
    kFade,   // push `text`, fade to black, end
  };
  Kind kind = kNothing;
  CStringUTF8 text;
  bool operator==(const SceneRelease&) const = default;
};
SceneRelease SceneReleaseAction(std::string_view focus, bool unlocked);

// The element an arrow key moves the pointer to, over `scenes` shown scenes.
CStringUTF8 SceneArrowTarget(std::string_view focus, ArrowKey key, int32_t scenes);

class CExSceneModeObject : public CExScreenObject {
 public:
  static constexpr const char* kPackageName = "extra_scene";

  CExSceneModeObject(TemplateContext& context, CStylePackage* package);
  ~CExSceneModeObject() override;

  bool Start() override;
  void End() override;
  void OnIdle() override;
  void OnDecide(uint8_t pressed) override;
  void OnCancel(uint8_t pressed) override;
  void OnUpKey(uint8_t pressed) override { OnArrow(ArrowKey::kUp, pressed); }
  void OnDownKey(uint8_t pressed) override { OnArrow(ArrowKey::kDown, pressed); }
  void OnLeftKey(uint8_t pressed) override { OnArrow(ArrowKey::kLeft, pressed); }
  void OnRightKey(uint8_t pressed) override { OnArrow(ArrowKey::kRight, pressed); }
  void OnTap(int32_t x, int32_t y, uint8_t pressed) override;
  void OnMouseWheel(int32_t notches) override;

  void Open();
  void ShowScenes(bool fade_shown);
  void PlayShowAnime();
  void PlayHideAnime();
  void SetElementState(const CStringUTF8& path, int32_t state);
  void OnButtonEvent(const CStringUTF8& path, uint8_t pressed);

  bool IsSceneUnlocked(int32_t scene) const;
  int32_t ShownSceneCount() const;
  CStringUTF8 HitTestElement(int32_t x, int32_t y) const;

  // A new thumbnail set from the file (the old one goes first).
  void SetThumbnails(const CStringUTF8& file);
  render::CPackageImageSet* GetThumbnails() const { return m_thumbnails.get(); }

  void SetMenu(CExExtra* menu) { m_menu = menu; }
  CExExtra* Menu() const;

  const std::vector<IProfileJson*>& GetScenes() const { return m_scenes; }
  const CStringUTF8& GetFocus() const { return m_focus; }
  bool IsHeld() const { return m_held; }

 private:
  void OnArrow(ArrowKey key, uint8_t pressed);

  CExExtra* m_menu = nullptr;
  std::unique_ptr<render::CPackageImageSet> m_thumbnails;
  CStringUTF8 m_focus;
  bool m_held = false;
  std::vector<IProfileJson*> m_scenes;
};

class CExSceneMode : public ExModule, public IExtraObject {
 public:
  explicit CExSceneMode(TemplateContext& context);
  ~CExSceneMode() override;

  void CreateObject(CStylePackage* package);
  void Execute(CScriptVM&, CScript&) override {}

  void Open() override;
  CRunObject* GetRunObject() override;
  void SetThumbnailSet(const CStringUTF8& file) override;
  CExSceneModeObject* GetScreen() const { return m_object.get(); }

 private:
  TemplateContext& m_context;
  std::unique_ptr<CExSceneModeObject> m_object;
};

}  // namespace gamemode
