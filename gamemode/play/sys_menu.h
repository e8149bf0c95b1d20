#pragma once
// CExSysMenu and its object CExSysMenuObject: the in-game system menu on the
// package "sysmenu". The object runs no input of its own: the play screens
// call it for the per-message state (auto, skip, read, voice, history, the
// seek points, the shooting counter), the panels' layout and slides, the
// buttons' faces and help, the hit test and the arrow-key targets. The
// commands behind the buttons are run by the screen that has the input:
// kSysMenuCommands says which command an element runs and when it is refused.
//
// Settings: "Game:Auto", "Text:TextSkip", "Text:TextAllSkip",
// "System:AutoSkipIcon" (not 0 shows the marks; opening the panel fades
// them in only at exactly 1), "System:Shooting". Slides last ScreenFadeTime.
// Main thread only.
#include <array>
#include <cstdint>

#include "core/base/string_utf8.h"
#include "gamemode/play/document_flags.h"
#include "gamemode/play/play_screen_common.h"

namespace modules {
class CSpriteAnimeSync;
}

namespace gamemode {

// Slide coordinates (logical pixels; x is always 0).
inline constexpr int32_t kParentMenuHiddenY = 720;
inline constexpr int32_t kParentMenuShownY = 515;
inline constexpr int32_t kCountHiddenY = 775;
inline constexpr int32_t kCountShownY = 570;
inline constexpr int32_t kChildMenuHiddenY = 720;
inline constexpr int32_t kChildMenuShownY = 515;
inline constexpr int32_t kComicParentRaisedY = 473;
// The up key from "parent_menu:close" (and comic's empty target) leaves by this much.
inline constexpr int32_t kLeaveMenuUpDistance = 50;

// The window state the "child_menu:window" face and help read.
enum class MainWindowState { kNormal, kMaximised, kMinimised };
// The main window's state now (full screen reads as maximised).
MainWindowState CurrentMainWindowState();

class CExSysMenuObject;

// What a release on a menu element does; the screen runs it.
enum class SysMenuCommand {
  kHideWindow,       // "parent_menu:close"
  kToggleChildMenu,  // "parent_menu:menu"
  kReplayVoice,      // "parent_menu:voice"
  kSaveLoad,         // "child_menu:saveload"
  kBackLog,          // "child_menu:log"
  kSkip,             // "child_menu:skip", "parent_menu:skip"
  kAuto,             // "child_menu:auto", "parent_menu:auto"
  kConfig,           // "child_menu:config"
  kPrev,             // "child_menu:prev": local dialog 14, then the jump
  kNext,             // "child_menu:next": local dialog 13, then -2
  kSeek,             // "child_menu:seek": hide the window
};
struct SysMenuCommandRow {
  const char* element;
  // True when the command is refused now (null: never).
  bool (*refused)(const CExSysMenuObject& menu);
  SysMenuCommand command;
};
extern const std::array<SysMenuCommandRow, 13> kSysMenuCommands;
// The row of an element, or null ("child_menu:title", "child_menu:window" and
// "parent_menu:seek" have none: the message window advances as for nothing).
const SysMenuCommandRow* FindSysMenuCommand(const CStringUTF8& element);
// Refused: the row's predicate (false for null).
bool IsSysMenuCommandRefused(const CExSysMenuObject& menu, const SysMenuCommandRow& row);
// The save/load refusal every play screen applies: flag 0x4 clear or 0x1000 set.
bool IsSaveLoadRefused();

class CExSysMenuObject : public CExScreenObject {
 public:
  static constexpr const char* kPackageName = "sysmenu";

  // Looks up "sysmenu" and takes the home positions of "child_menu:saveload"
  // and "child_menu:log". `package` null: the registry's.
  CExSysMenuObject(TemplateContext& context, CStylePackage* package = nullptr);
  ~CExSysMenuObject() override;

  // Marks running, resets the input cycle, clears flag 0x400.
  bool Start() override;
  void End() override {}

  // ---- State ----
  void Reset(int32_t message, bool keep_skip_mark_hidden);
  bool IsSkipAllowed() const;
  void SyncSkip(bool hide_mark);
  void SetSkip(bool on, bool hide_mark);
  void SyncAuto(int32_t unused);
  void SetAuto(bool on);
  void SetShootingCount(int32_t count);
  void RefreshShootingCount();
  int32_t GetSeekIndex() const { return m_prev_point; }

  // ---- Panels ----
  void OpenParentMenu(modules::CSpriteAnimeSync* sync, bool hide_skip_mark);
  void CloseParentMenu(modules::CSpriteAnimeSync* sync);
  void OpenChildMenu();
  void CloseChildMenu();
  void OnButtonEvent(const CStringUTF8& name, int32_t state, bool flag);
  void ShowHelp(const CStringUTF8& name);
  CStringUTF8 HitTest(int32_t x, int32_t y) const;

  // ---- Navigation ("" for no move) ----
  CStringUTF8 NavigateUp(const CStringUTF8& current) const;
  CStringUTF8 NavigateDown(const CStringUTF8& current) const;
  CStringUTF8 NavigateLeft(const CStringUTF8& current) const;
  CStringUTF8 NavigateRight(const CStringUTF8& current) const;

  // ---- Flags the screens read directly ----
  bool m_child_open = false;
  bool m_auto = false;
  bool m_skip = false;
  bool m_all_skip = false;
  bool m_voice = false;
  bool m_read = false;
  bool m_history = false;
  int32_t m_prev_point = -1;
  int32_t m_next = -1;
  int32_t m_shooting_count = 0;
  platform::Point m_saveload_home{0, 0};
  platform::Point m_log_home{0, 0};

  // Test seams: the window state and the read record answer.
  void SetWindowStateSource(MainWindowState (*source)()) { m_window_state = source; }

 private:
  void Layout(bool flag);
  bool SettingIs(const char* key, int32_t value) const;
  int32_t Setting(const char* key) const;
  void SetVisible(const char* path, bool visible) const;
  bool IsVisible(const char* path) const;
  MainWindowState WindowState() const;

  MainWindowState (*m_window_state)() = nullptr;
};

class CExSysMenu : public CExScreenModule {
 public:
  static constexpr const char* kCreateFailed = "システムメニューオブジェクトの作成に失敗しました。";

  using CExScreenModule::CExScreenModule;
  void CreateObject();
  CExSysMenuObject* GetMenuObject() const;
};

}  // namespace gamemode
