#pragma once
// CExTitle and CExTitleObject: the title screen, the template manager's
// sub-command 19. The module pops a sub-command: 0 runs the title (pushes the
// screen object; the script waits), 1 builds and shows it (returns after the
// fade-in), 2 frees it; other numbers do nothing.
//
// Packages: "title" (buttons "mode", "start", "resume", "load", "config",
// "extra", "exit") and the logo package named by TitleLogoPackage ("logo",
// "brand"), both loaded by the script before the build. The title draws in a
// screen-size container of its own (priority 2), made by Build and deleted by
// sub-command 2; a second Build frees the first container and sync first.
//
// A run ends on the release of "start", "mode" or "extra" and leaves that
// name (a text) on the value stack. "resume" loads the resume point (only
// while the slot index has one), "load" opens the save/load screen without a
// save source, "config" runs the configuration screen and "exit" asks the
// main window to quit (command 40002); these push nothing and the title
// stays.
//
// Below, the rules that do not depend on sprites: the picture the "mode"
// button shows for a state, the fade-in schedule and the arrow-key table.
//
// Main thread only.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "core/base/string_utf8.h"
#include "gamemode/play/play_screen_common.h"

namespace render {
class CContainerSprite;
}

namespace gamemode {

inline constexpr const char* kTitleContainerFailed = "タイトルコンテナの作成に失敗しました";
// The buttons start this long after the logo has faded in.
inline constexpr int32_t kTitleButtonDelayMs = 300;

// The picture of "mode" for a requested state (0 normal, 1 cursor over, 2
// pressed) in presentation mode `mode`: "adv" 3, 0, 1; "comic" 1, 2, 3; any
// other state, or any other mode, unchanged.
int32_t TitleModePicture(std::string_view mode, int32_t state);

// When an element fades in, with D the screen fade time: the logo and brand
// over [0, D], the buttons over [D + 300, 2D + 300].
struct TitleFade {
  int32_t start_ms;
  int32_t end_ms;
};
TitleFade TitleLogoFade(int32_t fade_ms);
TitleFade TitleButtonFade(int32_t fade_ms);
// The opacity (0-255) of an element fading over `fade` at time `t_ms`.
int32_t TitleFadeAlpha(const TitleFade& fade, int32_t t_ms);

// The button an arrow key moves the cursor to from `pressed` (the button
// pressed or under the cursor; empty for none), or empty for none. With no
// pressed button every arrow goes to "start"; left and right do nothing
// otherwise. "mode" and "extra" are skipped while they are not offered;
// "resume" is a target also while it is disabled.
enum class TitleArrow { kUp, kDown, kLeft, kRight };
std::string TitleArrowTarget(std::string_view pressed, TitleArrow arrow, bool mode_enabled,
                             bool extra_enabled);

// The main window's menu command "quit the game".
inline constexpr int32_t kCommandQuitGame = 40002;

class CExTitleObject : public CExScreenObject {
 public:
  static constexpr const char* kPackageName = "title";

  // The package "title" from the registry (`package` overrides it).
  explicit CExTitleObject(TemplateContext& context, CStylePackage* package = nullptr);
  ~CExTitleObject() override;

  bool Start() override;
  void OnIdle() override;
  void OnDecide(uint8_t pressed) override;
  void OnUpKey(uint8_t pressed) override;
  void OnDownKey(uint8_t pressed) override;
  void OnLeftKey(uint8_t pressed) override;
  void OnRightKey(uint8_t pressed) override;
  void OnTap(int32_t x, int32_t y, uint8_t pressed) override;

  // Throws CString(kTitleContainerFailed) when the container cannot be made.
  void CreateContainer();
  void ResetElements();
  // Sub-command 1: container, elements, the fade-in (run modally).
  void Build();
  // Sub-command 2: hides and deletes the container, detaches the packages'
  // elements, deletes the sync. Nothing when not built.
  void Free();
  void OnButtonEvent(const CStringUTF8& name, uint8_t phase);
  void SetElementState(const CStringUTF8& name, int32_t state);

  bool IsBuilt() const { return m_container != nullptr; }
  bool HasResumePoint() const;
  render::CContainerSprite* GetContainer() const { return m_container.get(); }
  CStylePackage* GetLogoPackage() const { return m_logo; }
  const CStringUTF8& GetPressedElement() const { return m_pressed; }

 private:
  CStyleObject* FindAny(const char* name) const;
  void Arrow(TitleArrow arrow, uint8_t pressed);
  void Finish(const char* result);

  CStylePackage* m_logo = nullptr;
  std::unique_ptr<render::CContainerSprite> m_container;
  CStringUTF8 m_pressed;
  bool m_press = false;
};

class CExTitle : public CExScreenModule {
 public:
  static constexpr const char* kCreateFailed = "タイトルオブジェクトの作成に失敗しました。";

  using CExScreenModule::CExScreenModule;
  void CreateObject();
  // Pops the sub-command (see above).
  void Execute(CScriptVM& vm, CScript& script) override;
  CExTitleObject* GetTitleObject() const;
};

}  // namespace gamemode
