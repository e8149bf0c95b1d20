#pragma once
// CExConfig and CExConfigObject: the configuration screen (template
// sub-command 2). The module's persistent object drives the package "config"
// inside a free system container (the backdrop, looked up by its bank number
// at each use) and shows one of four pages (0 system, 1 text, 2 sound, 3
// comic; the comic page in the comic presentation, else "Config:Page" when it
// is 0..2, else 0). The screen reads and writes the settings document live and
// never writes the settings file; it leaves nothing on the value stack.
//
// Files: config.cpp (module, object, start and end, decide and cancel, the
// looks and help), config_pages.cpp (page filling), config_audio.cpp (the
// slider arithmetic, the text sample, the window alpha, the sound groups'
// mutes, volumes and previews, the closing fade). The element table is
// gamemode/extra/config_elements.h.
//
// config_controls.cpp answers a decided element (OnControl: the press and
// the release, the window switch, the default reset); config_idle.cpp is the
// idle step (the text sample, the window state, hover, the slider drag);
// config_navigation.cpp the arrow keys.
//
// The live text windows follow the window alpha through LiveWindowAlpha():
// the message window, the balloon window and the comic pages register what
// re-applies their opacity there (one hook each).
//
// Main thread only.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/string_utf8.h"
#include "gamemode/extra/config_elements.h"
#include "gamemode/play/play_screen_common.h"

namespace render {
class CContainerSprite;
}
struct DisplayPlacement;

namespace gamemode {

class CExSysInfo;

enum class ConfigArrow { kUp, kDown, kLeft, kRight };

// An arrow key's target: nothing, a slot of the current page's navigation
// points, or an element named by its path.
struct ConfigNavTarget {
  enum class Kind { kNone, kSlot, kPath };
  Kind kind = Kind::kNone;
  int32_t slot = -1;
  CStringUTF8 path;

  static ConfigNavTarget None() { return {}; }
  static ConfigNavTarget Slot(int32_t k) { return {Kind::kSlot, k, CStringUTF8()}; }
  static ConfigNavTarget Path(std::string_view p) {
    return {Kind::kPath, -1, CStringUTF8(std::string(p))};
  }
};

// What re-applies "Text:WndAlpha" to the live text windows, by name (one
// entry per window module; registering a name again replaces it).
std::map<std::string, std::function<void()>>& LiveWindowAlpha();

// The window point the arrow keys move the pointer to for a logical point:
// logical / factor + origin per axis, in single precision, truncated toward
// zero (a factor that cannot map counts as 1).
platform::Point ConfigKeyPointerPoint(platform::Point logical, const DisplayPlacement& placement);

class CExConfigObject : public CExScreenObject {
 public:
  static constexpr const char* kPackageName = "config";
  static constexpr const char* kNoFreeContainer =
      "No free system container for the configuration screen.";

  // The package "config" from the registry (`package` overrides it); the
  // slot lists from the design positions of the slot table's elements.
  explicit CExConfigObject(TemplateContext& context, CStylePackage* package = nullptr);
  ~CExConfigObject() override;

  bool Start() override;
  void End() override;
  void OnIdle() override;
  void OnDecide(uint8_t pressed) override;
  void OnCancel(uint8_t pressed) override;
  void OnTap(int32_t x, int32_t y, uint8_t pressed) override { OnTouch(x, y, pressed); }
  void OnTouchDrag(int32_t x, int32_t y, uint8_t pressed) override { OnTouch(x, y, pressed); }
  // Touch acts as a mouse decide at the touch point.
  virtual void OnTouch(int32_t x, int32_t y, uint8_t pressed);

  // A decided element (path, logical point, press or release).
  virtual void OnControl(CStringUTF8 name, int32_t x, int32_t y, bool pressed);

  // ---- Arrow keys (config_navigation.cpp) ----
  // The keyboard focus is the pointer: a press moves it onto the target
  // element's anchor (the idle step then hovers it); a release only clears
  // the held flag. Pages 0-2 walk their slot grids, page 3 moves only from
  // the "base" elements and from nothing.
  void OnUpKey(uint8_t pressed) override { OnArrow(ConfigArrow::kUp, pressed); }
  void OnDownKey(uint8_t pressed) override { OnArrow(ConfigArrow::kDown, pressed); }
  void OnLeftKey(uint8_t pressed) override { OnArrow(ConfigArrow::kLeft, pressed); }
  void OnRightKey(uint8_t pressed) override { OnArrow(ConfigArrow::kRight, pressed); }
  void OnArrow(ConfigArrow arrow, uint8_t pressed);
  // Where an arrow press sends the pointer from the current element: a slot
  // of the page, an element path, or nothing.
  ConfigNavTarget ArrowTarget(ConfigArrow arrow) const;
  // Moves the pointer to a target (a slot's point or an element's anchor);
  // an empty slot, an unknown path or no target leaves it where it is.
  void MovePointerToTarget(const ConfigNavTarget& target) const;

  // ---- Looks and help ----
  void OnItemEvent(const CStringUTF8& path, int32_t event);
  void ShowHelp(const CStringUTF8& path);

  // ---- Pages ----
  void FadeElement(CStyleObject* element, bool show, bool changing, bool remember);
  void BuildPages(int32_t page);

  // ---- Previews and audio ----
  int32_t GetSliderPercent(const CStringUTF8& path, int32_t x) const;
  void UpdateTextSpeed();
  void ShowTextSpeedSample();
  void ApplyWindowAlpha();
  void ApplyAudioMutes(const CStringUTF8& group);
  void ApplyAudioVolumes(const CStringUTF8& group);
  void PlayCloseAnime();

  // ---- Controls and idle (config_controls.cpp, config_idle.cpp) ----
  // The full-screen switch: a normal window goes full screen, any other
  // state is restored; the switch's look, windowState and
  // "System:FullScreen" then follow the window.
  void SwitchWindow();
  // "base:default": asks (local dialog 8 over the backdrop); on yes resets
  // pages 0-3, ends a preview, refills the page shown, sets the speed mode
  // from "System:Effect" and restores the window. False on no.
  bool ResetToDefaults();

  // ---- State ----
  const CStringUTF8& GetCurrentElement() const { return m_current_element; }
  void SetCurrentElement(const CStringUTF8& path) { m_current_element = path; }
  int32_t GetPage() const { return m_page; }
  int32_t GetWindowState() const { return m_window_state; }
  void SetWindowState(int32_t state) { m_window_state = state; }
  uint32_t GetSampleTick() const { return m_sample_tick; }
  void SetSampleTick(uint32_t tick) { m_sample_tick = tick; }
  uint32_t GetSampleInterval() const { return m_sample_interval; }
  int32_t GetSampleLength() const { return m_sample_length; }
  bool IsHeld() const { return m_held; }
  void SetHeld(bool held) { m_held = held; }
  bool IsPointerHeld() const { return m_pointer_held; }
  void SetPointerHeld(bool held) { m_pointer_held = held; }
  const CStringUTF8& GetPreviewGroup() const { return m_preview_group; }
  bool IsPreviewActive() const { return m_preview_active; }
  bool IsMusicPreview() const { return m_music_preview; }
  const std::vector<platform::Point>& GetSlotPositions(int32_t page) const;
  const std::vector<CStyleObject*>& GetShownElements() const { return m_shown_elements; }
  const std::map<std::string, int32_t>& GetNavIndex() const { return m_nav_index; }
  const std::vector<platform::Point>& GetNavPoints() const { return m_nav_points; }
  // The bank number of the backdrop (-1 before a start found one) and the
  // container itself, looked up now.
  int32_t GetBackdropBank() const { return m_backdrop_bank; }
  render::CContainerSprite* Backdrop() const;

  // The settings as the screen reads them: a percentage held to 0..100, a
  // flag as 0 or 1 (0 without a settings module).
  int32_t ReadPercent(std::string_view key) const;
  bool ReadFlag(std::string_view key) const;
  void WriteInt(std::string_view key, int32_t value) const;
  // The main window: 2 minimised, 1 maximised (full screen), else 0.
  static int32_t CurrentWindowState();
  // Whether a full-screen switch reads as on now.
  static bool IsFullScreenNow();

 private:
  CExSysInfo* SysInfo() const;
  void ReadSlotPositions();
  bool IsSwitchOn(const ConfigElement& row, bool mute) const;
  void FillElement(const ConfigElement& row, int32_t slot, bool changing);
  void SetSampleText(const CStringUTF8& text);
  // Controls and idle.
  void PressControl(const CStringUTF8& name, int32_t x);
  void ReleaseControl(int32_t x);
  void SliderFromPoint(const CStringUTF8& path, std::string_view group, std::string_view key, int32_t x);
  void PlayDecideSound();
  void WarpToFirstPoint();
  bool DragHeldSlider(int32_t x);

  CStringUTF8 m_current_element;
  int32_t m_page = -1;
  int32_t m_window_state = 0;
  uint32_t m_sample_tick = 0;
  uint32_t m_sample_interval = 0;
  int32_t m_sample_length = 0;
  bool m_held = false;
  bool m_pointer_held = false;
  CStringUTF8 m_preview_group;
  bool m_preview_active = false;
  bool m_music_preview = false;
  int32_t m_backdrop_bank = -1;
  std::array<std::vector<platform::Point>, kConfigPageCount> m_slot_positions;
  std::vector<CStyleObject*> m_shown_elements;
  std::map<std::string, int32_t> m_nav_index;
  std::vector<platform::Point> m_nav_points;
};

class CExConfig : public CExScreenModule {
 public:
  static constexpr const char* kCreateFailed = "キー待ちオブジェクトの作成に失敗しました。";

  using CExScreenModule::CExScreenModule;
  void CreateObject();
  CExConfigObject* GetConfigObject() const;
};

// The factory cell: when the package "config" is registered, every element
// the tables name is checked first (a missing one fails the template start
// with the creation message and a line naming it); without the package the
// screen says "config が見つかりません。" when it is opened, and ends. One line
// in extension/ex_modules.cpp.
void RegisterConfigScreen(GameModeFactory& factory);

}  // namespace gamemode
