/*
 * Drives the system menu: its parent and child panels, the auto and skip marks, the counter and
 * the help picture. Reset gathers the state from the settings, the voice queue, the read record,
 * the backlog and the seek manager, then Layout shows the elements of the current presentation and
 * sends each button a resting event. OnButtonEvent turns a requested face into the one the state
 * allows, so the members must be up to date before it runs. The panel methods queue slides and
 * fades into a sprite sync, and the navigation tables move the pointer by element path.
 */
#include "gamemode/play/sys_menu.h"

#include <algorithm>
#include <string_view>

#include "audio/func_audio.h"
#include "core/app/input_devices.h"
#include "core/app/main_window.h"
#include "core/app/mouse.h"
#include "core/app/vuma_win_app.h"
#include "core/app/vuma_win_doc.h"
#include "core/base/exceptions.h"
#include "extension/gamemode/ex_func_flag.h"
#include "extension/gamemode/seek_manager.h"
#include "extension/gamemode/sys_info.h"
#include "extension/gamemode/temp_manager.h"
#include "modules/sprite_anime_sync.h"
#include "render/sprite.h"
#include "script/script_vm.h"
#include "ui/style_object.h"
#include "ui/style_package.h"
#include "ui/value_widgets.h"

namespace gamemode {

namespace {

using render::SpriteAnimeStep;

// The voice channel whose queue decides whether the replay button shows and works.
constexpr int32_t kMessageVoiceChannel = 1;
constexpr int32_t kCursorOverState = 1;
constexpr int32_t kPressedState = 2;
// Also the step added for child_menu:window while the main window is maximised, where faces 0, 1,
// 2 become 3, 4, 5.
constexpr int32_t kDisabledState = 3;

CScriptVM* Machine() {
  CVUMAWinDoc* document = GetDocument();
  return document != nullptr ? document->GetVM() : nullptr;
}

// Without a document each flag reads as clear, so IsSaveLoadRefused then refuses: the in-game flag
// is not set.
bool DocumentFlag(uint32_t bits) {
  CVUMAWinDoc* document = GetDocument();
  return document != nullptr && document->ChangeSystemFlag(bits, 2);
}

void Redraw() { SetRedrawFlag(); }

bool Is(const CStringUTF8& a, std::string_view b) { return a.str() == b; }

// The step starts and ends at the same moment, so it is a switch and not a transition. Openings
// use time 0, so the slide can be seen; closings use the slide's duration, so the element vanishes
// only once it has left.
void AddVisible(CStyleObject& element, uint32_t at, bool visible) {
  element.AddAnime(SpriteAnimeStep::Make(SpriteAnimeStep::kVisible, at, at,
                                         SpriteAnimeStep::Visible{static_cast<uint8_t>(visible)}));
}
// The move starts at time 0 and reaches (x1, y1) after `duration`.
void AddMove(CStyleObject& element, uint32_t duration, int32_t x0, int32_t y0, int32_t x1,
             int32_t y1) {
  element.AddAnime(SpriteAnimeStep::Make(SpriteAnimeStep::kMove, 0, duration,
                                         SpriteAnimeStep::Move{x0, y0, x1, y1}));
}
// Alpha runs from 0.0 to 1.0 here, while SetAlpha elsewhere in these methods takes 255 for full.
void AddAlpha(CStyleObject& element, uint32_t duration, float a0, float a1) {
  element.AddAnime(
      SpriteAnimeStep::Make(SpriteAnimeStep::kAlpha, 0, duration, SpriteAnimeStep::Alpha{a0, a1}));
}

// ---- Navigation tables ----

enum class When : uint8_t { kAlways, kVoice, kSeek, kOpen, kAutoClosed, kSkipClosed };
// "=" stays on the current element, "" is no move.
struct Option {
  // The condition under which this option applies; Holds evaluates it.
  When when;
  const char* target;
};
struct Cell {
  // Tried in order, and the first option that holds wins. Unused places are zero-initialised:
  // their target is null, which ends the list, and their condition is kAlways, so the null must be
  // tested before the condition.
  std::array<Option, 4> options;
};
struct NavRow {
  const char* current;  // "group:*" for the group's other items
  // The order up, down, left, right is the index 0 to 3 that the Navigate methods pass.
  std::array<Cell, 4> directions;  // up, down, left, right
};

constexpr Option Go(const char* target) { return {When::kAlways, target}; }
constexpr Cell To(const char* target) { return Cell{{Go(target)}}; }
// Answers the current path, so the caller sees a valid element; kNone answers an empty path
// instead.
constexpr Cell kStays = To("=");
constexpr Cell kNone = To("");
// Up from a child item in the adv table: the voice button is visible only with a queued voice, so
// without one the pointer goes to the close button.
constexpr Cell kVoiceOrClose = {{Option{When::kVoice, "parent_menu:voice"}, Go("parent_menu:close")}};
constexpr Cell kVoiceOrStays = {{Option{When::kVoice, "parent_menu:voice"}, Go("=")}};
// In the comic table the child menu can be entered downwards only while it is open; otherwise the
// pointer stays on the parent item.
constexpr Cell kTitleWhenOpen = {{Option{When::kOpen, "child_menu:title"}, Go("=")}};

// The adv presentation. Down from parent_menu:close shows the fallback order: with no queued voice
// and the seek buttons enabled the first option fails and the second gives child_menu:next; with
// both absent it is child_menu:config. The child items form one row from saveload to next, which
// ends at config while the seek buttons are off.
constexpr std::array<NavRow, 11> kAdvNavigation = {{
    {"parent_menu:close",
     {kNone,
      Cell{{Option{When::kVoice, "parent_menu:voice"}, Option{When::kSeek, "child_menu:next"},
            Go("child_menu:config")}},
      kStays, kStays}},
    {"parent_menu:voice",
     {To("parent_menu:close"),
      Cell{{Option{When::kSeek, "child_menu:next"}, Go("child_menu:config")}}, kStays, kStays}},
    {"parent_menu:*", {kNone, kNone, kStays, kStays}},
    {"child_menu:saveload", {kVoiceOrClose, kStays, kStays, To("child_menu:log")}},
    {"child_menu:log", {kVoiceOrClose, kStays, To("child_menu:saveload"), To("child_menu:skip")}},
    {"child_menu:skip", {kVoiceOrClose, kStays, To("child_menu:log"), To("child_menu:auto")}},
    {"child_menu:auto", {kVoiceOrClose, kStays, To("child_menu:skip"), To("child_menu:config")}},
    {"child_menu:config",
     {kVoiceOrClose, kStays, To("child_menu:auto"),
      Cell{{Option{When::kSeek, "child_menu:prev"}, Go("=")}}}},
    {"child_menu:prev", {kVoiceOrClose, kStays, To("child_menu:config"), To("child_menu:next")}},
    {"child_menu:next", {kVoiceOrClose, kStays, To("child_menu:prev"), kStays}},
    {"child_menu:*", {kVoiceOrClose, kStays, kStays, kStays}},
}};

// The comic presentation. The parent items run leftwards from menu over seek and auto to skip, and
// hidden ones are stepped over. Left from parent_menu:menu with the seek buttons off, auto on and
// the child menu closed fails at seek and gives parent_menu:auto. Right from parent_menu:skip
// walks the same order back.
constexpr std::array<NavRow, 13> kComicNavigation = {{
    {"parent_menu:menu",
     {kVoiceOrStays, kTitleWhenOpen,
      Cell{{Option{When::kSeek, "parent_menu:seek"}, Option{When::kAutoClosed, "parent_menu:auto"},
            Option{When::kSkipClosed, "parent_menu:skip"}, Go("=")}},
      To("parent_menu:menu")}},
    {"parent_menu:seek",
     {kVoiceOrStays, kTitleWhenOpen,
      Cell{{Option{When::kAutoClosed, "parent_menu:auto"},
            Option{When::kSkipClosed, "parent_menu:skip"}, Go("=")}},
      To("parent_menu:menu")}},
    {"parent_menu:auto",
     {kVoiceOrStays, kTitleWhenOpen,
      Cell{{Option{When::kSkipClosed, "parent_menu:skip"}, Go("=")}},
      Cell{{Option{When::kSeek, "parent_menu:seek"}, Go("parent_menu:menu")}}}},
    {"parent_menu:skip",
     {kVoiceOrStays, kTitleWhenOpen, kStays,
      Cell{{Option{When::kAutoClosed, "parent_menu:auto"}, Option{When::kSeek, "parent_menu:seek"},
            Go("parent_menu:menu")}}}},
    {"parent_menu:voice",
     {To("parent_menu:voice"), To("parent_menu:menu"), kStays, To("parent_menu:menu")}},
    {"parent_menu:*", {kVoiceOrStays, kTitleWhenOpen, kStays, To("parent_menu:menu")}},
    {"child_menu:saveload", {To("parent_menu:menu"), kNone, kStays, To("child_menu:skip")}},
    {"child_menu:skip",
     {To("parent_menu:menu"), kNone, To("child_menu:saveload"), To("child_menu:auto")}},
    {"child_menu:auto",
     {To("parent_menu:menu"), kNone, To("child_menu:skip"), To("child_menu:config")}},
    {"child_menu:config",
     {To("parent_menu:menu"), kNone, To("child_menu:auto"), To("child_menu:title")}},
    {"child_menu:title", {To("parent_menu:menu"), kNone, To("child_menu:config"), kStays}},
    {"child_menu:seek", {To("parent_menu:menu"), kNone, To("child_menu:saveload"), kStays}},
    {"child_menu:*", {To("parent_menu:menu"), kNone, kStays, kStays}},
}};

// Finds the row for a path. An exact key wins wherever it stands in the table, because the group's
// ":*" row is only remembered and returned after the loop. A path without a colon, such as
// "count", or from another group gives null.
template <size_t N>
const NavRow* FindRow(const std::array<NavRow, N>& table, const CStringUTF8& current) {
  const std::string_view name = current.str();
  const size_t colon = name.find(':');
  if (colon == std::string_view::npos) return nullptr;
  const std::string_view group = name.substr(0, colon);
  if (group != "parent_menu" && group != "child_menu") return nullptr;
  const NavRow* other = nullptr;
  for (const NavRow& row : table) {
    const std::string_view key = row.current;
    if (key == name) return &row;
    // Matches "group:*" by length and parts: for "parent_menu" (11 characters) the key must have
    // 13, the group name followed by ":*".
    if (key.size() == group.size() + 2 && key.substr(0, group.size()) == group &&
        key.substr(group.size()) == ":*") {
      other = &row;
    }
  }
  return other;
}

// The help picture of each menu item (the window's is computed).
struct HelpRow {
  const char* group;
  const char* item;
  int32_t picture;
};
// Picture numbers are faces of child_menu:help. An item without a row, such as parent_menu:menu,
// has no help, and ShowHelp then leaves the help element as it is.
constexpr std::array<HelpRow, 11> kHelpPictures = {{
    {"parent_menu", "close", 10},
    {"parent_menu", "voice", 9},
    {"parent_menu", "seek", 6},
    {"child_menu", "saveload", 12},
    {"child_menu", "log", 2},
    {"child_menu", "skip", 3},
    {"child_menu", "auto", 4},
    {"child_menu", "config", 5},
    {"child_menu", "prev", 7},
    {"child_menu", "next", 8},
    {"child_menu", "title", 13},
}};
constexpr int32_t kWindowHelpNormal = 14;
// Used for any window state but normal, so for minimised as well as maximised.
constexpr int32_t kWindowHelpEnlarged = 15;

// The refusals answer from what the last Reset stored, except the save/load one, which asks the
// document at each call.
bool RefuseVoice(const CExSysMenuObject& menu) { return !menu.m_voice; }
bool RefuseSaveLoad(const CExSysMenuObject&) { return IsSaveLoadRefused(); }
bool RefuseLog(const CExSysMenuObject& menu) { return !menu.m_history; }
bool RefusePrev(const CExSysMenuObject& menu) { return menu.m_prev_point == -1; }
// -1 means that there is no point to go to, here and for m_prev_point.
bool RefuseNext(const CExSysMenuObject& menu) { return menu.m_next == -1; }

}  // namespace

// Element paths with the command they give. A null refusal means that the command is not refused
// by this table. Skip and auto stand twice because the child menu and the comic parent menu each
// have a button for them.
const std::array<SysMenuCommandRow, 13> kSysMenuCommands = {{
    {"parent_menu:close", nullptr, SysMenuCommand::kHideWindow},
    {"parent_menu:menu", nullptr, SysMenuCommand::kToggleChildMenu},
    {"parent_menu:voice", &RefuseVoice, SysMenuCommand::kReplayVoice},
    {"child_menu:saveload", &RefuseSaveLoad, SysMenuCommand::kSaveLoad},
    {"child_menu:log", &RefuseLog, SysMenuCommand::kBackLog},
    {"child_menu:skip", nullptr, SysMenuCommand::kSkip},
    {"parent_menu:skip", nullptr, SysMenuCommand::kSkip},
    {"child_menu:auto", nullptr, SysMenuCommand::kAuto},
    {"parent_menu:auto", nullptr, SysMenuCommand::kAuto},
    {"child_menu:config", nullptr, SysMenuCommand::kConfig},
    {"child_menu:prev", &RefusePrev, SysMenuCommand::kPrev},
    {"child_menu:next", &RefuseNext, SysMenuCommand::kNext},
    {"child_menu:seek", nullptr, SysMenuCommand::kSeek},
}};

// The whole path must match: a path with a further part behind the item finds nothing. Null means
// that the element has no command in the table.
const SysMenuCommandRow* FindSysMenuCommand(const CStringUTF8& element) {
  for (const SysMenuCommandRow& row : kSysMenuCommands) {
    if (Is(element, row.element)) return &row;
  }
  return nullptr;
}

bool IsSysMenuCommandRefused(const CExSysMenuObject& menu, const SysMenuCommandRow& row) {
  return row.refused != nullptr && row.refused(menu);
}

// Save/load needs kFlagInGame set and kFlagNoForward clear. The second flag also blocks
// child_menu:next in Reset.
bool IsSaveLoadRefused() { return !DocumentFlag(kFlagInGame) || DocumentFlag(kFlagNoForward); }

// Answers normal without a view. The minimised test comes first, so it wins if both tests would
// hold.
MainWindowState CurrentMainWindowState() {
  CVUMAWinView* view = GetView();
  if (view == nullptr) return MainWindowState::kNormal;
  if (view->IsIconic()) return MainWindowState::kMinimised;
  if (view->IsZoomed()) return MainWindowState::kMaximised;
  return MainWindowState::kNormal;
}

// ---- CExSysMenuObject ----

CExSysMenuObject::CExSysMenuObject(TemplateContext& context, CStylePackage* package)
    : CExScreenObject(context, package != nullptr ? package : FindScreenPackage(context, kPackageName),
                      true) {
  // The two home positions must be read before Layout runs, since Layout moves the save/load
  // button: home in adv, onto the log button's place in comic. Reading them later could take the
  // moved position for the home.
  if (CStyleObject* saveload = Find(CStringUTF8("child_menu:saveload"))) {
    const render::SpritePoint at = saveload->GetPosition();
    m_saveload_home = {at.x, at.y};
  }
  if (CStyleObject* log = Find(CStringUTF8("child_menu:log"))) {
    const render::SpritePoint at = log->GetPosition();
    m_log_home = {at.x, at.y};
  }
}

CExSysMenuObject::~CExSysMenuObject() = default;

bool CExSysMenuObject::Start() {
  SetRunning(true);
  ResetCycle();
  ClearSystemFlags(kClickLatchFlag);
  return true;
}

// Answers 0 when the template manager or its settings are not there, so a setting that cannot be
// read counts as off.
int32_t CExSysMenuObject::Setting(const char* key) const {
  CExTempManager* manager = CurrentTempManager();
  CExSysInfo* info = manager != nullptr ? manager->GetSysInfo() : nullptr;
  return info != nullptr ? info->GetInt(CStringUTF8(key)) : 0;
}

// Stricter than a test for not 0: with the value 2, SettingIs(key, 1) is false.
bool CExSysMenuObject::SettingIs(const char* key, int32_t value) const {
  return Setting(key) == value;
}

void CExSysMenuObject::SetVisible(const char* path, bool visible) const {
  if (CStyleObject* element = Find(CStringUTF8(path))) element->SetVisible(visible ? 1 : 0);
}

// A missing element counts as hidden.
bool CExSysMenuObject::IsVisible(const char* path) const {
  CStyleObject* element = Find(CStringUTF8(path));
  return element != nullptr && element->IsVisible();
}

// A state function set in m_window_state takes the place of the real window's state.
MainWindowState CExSysMenuObject::WindowState() const {
  return m_window_state != nullptr ? m_window_state() : CurrentMainWindowState();
}

// Skipping needs either the all-skip setting or a message already read. The setting is read afresh
// at each call, while m_read dates from the last Reset.
bool CExSysMenuObject::IsSkipAllowed() const {
  return Setting("Text:TextAllSkip") != 0 || m_read;
}

// Takes the whole state anew for a message and shows it; `message` -1 means none, which then
// counts as unread. `flag` keeps the skip mark hidden and the next button disabled. The state has
// to be complete before the marks and Layout at the end, because both read it.
void CExSysMenuObject::Reset(int32_t message, bool flag) {
  // Cleared before Layout, whose resting event would otherwise give parent_menu:menu the pressed
  // face.
  m_child_open = false;
  m_auto = SettingIs("Game:Auto", 1);
  m_skip = SettingIs("Text:TextSkip", 1);
  m_all_skip = SettingIs("Text:TextAllSkip", 1);
  CScriptVM* vm = Machine();
  m_voice = false;
  m_read = false;
  if (vm != nullptr) {
    // The voice query can throw a CString; the menu then opens as if no voice were queued.
    try {
      m_voice = audio::CFuncVoice(*vm).HasQueue(kMessageVoiceChannel);
    } catch (const CString&) {
      m_voice = false;
    }
    if (message != -1) {
      try {
        m_read = CExFuncOneMes(*vm, &m_context).IsRead(static_cast<uint32_t>(message));
      } catch (const CString&) {
        // The read-record check throws this bare message when the game made
        // no record: nothing is read yet. (A number past the record is
        // reported by the check itself and reads as unread.)
        m_read = false;
      }
    }
  }
  CVUMAWinDoc* document = GetDocument();
  m_history = document != nullptr && document->GetBacklog().GetCount() > 0;
  CExTempManager* manager = CurrentTempManager();
  CSeekManager* seek = manager != nullptr ? manager->GetSeekManager() : nullptr;
  // Stays -1 without a seek manager, which disables child_menu:prev and refuses its command.
  m_prev_point = seek != nullptr ? seek->FindPreviousPoint(1) : -1;
  // Serves as yes or no: going forward is possible only from a read message, and kFlagNoForward
  // takes it away again.
  m_next = m_read ? 1 : -1;
  if (DocumentFlag(kFlagNoForward)) m_next = -1;

  CStyleObject* icon_auto = Find(CStringUTF8("icon_auto"));
  CStyleObject* icon_skip = Find(CStringUTF8("icon_skip"));
  if (Setting("System:AutoSkipIcon") != 0) {
    if (icon_auto != nullptr) {
      // CloseParentMenu fades the marks down to alpha 0, so full alpha is restored before a mark
      // is shown without a fade.
      icon_auto->SetAlpha(255);
      icon_auto->SetVisible(m_auto ? 1 : 0);
    }
    if (icon_skip != nullptr) {
      icon_skip->SetAlpha(255);
      icon_skip->SetVisible(m_skip && IsSkipAllowed() && !flag ? 1 : 0);
    }
  } else {
    if (icon_auto != nullptr) icon_auto->SetVisible(0);
    if (icon_skip != nullptr) icon_skip->SetVisible(0);
  }
  Layout(flag);
  // Sets the same count again so that the element follows the present System:Shooting setting.
  SetShootingCount(m_shooting_count);
}

// Chooses the visible elements for adv or comic, then sends resting events so that the faces match
// the state. It uses m_auto, m_skip, m_voice and m_child_open as they stand, so it must run after
// they are set.
void CExSysMenuObject::Layout(bool flag) {
  SetVisible("child_menu:help", false);
  SetVisible("parent_menu:skip", false);
  SetVisible("parent_menu:auto", false);
  const bool seek_on = m_context.SeekButtonsEnabled;
  CStyleObject* saveload = Find(CStringUTF8("child_menu:saveload"));
  if (IsAdvPresentation(m_context)) {
    SetVisible("parent_menu:close", true);
    SetVisible("child_menu:log", true);
    SetVisible("parent_menu:voice", false);
    SetVisible("parent_menu:menu", false);
    SetVisible("parent_menu:seek", false);
    SetVisible("child_menu:title", false);
    SetVisible("child_menu:window", false);
    SetVisible("child_menu:prev", seek_on);
    SetVisible("child_menu:next", seek_on);
    // Undoes the move of the comic branch, in case the presentation changed since the last layout.
    if (saveload != nullptr) saveload->SetPosition(m_saveload_home.x, m_saveload_home.y);
  } else {
    SetVisible("parent_menu:menu", true);
    SetVisible("child_menu:title", true);
    SetVisible("child_menu:window", true);
    SetVisible("parent_menu:seek", seek_on);
    SetVisible("parent_menu:close", false);
    SetVisible("parent_menu:voice", false);
    SetVisible("child_menu:log", false);
    SetVisible("child_menu:prev", false);
    SetVisible("child_menu:next", false);
    // The log button is hidden in this presentation, and save/load takes its place.
    if (saveload != nullptr) saveload->SetPosition(m_log_home.x, m_log_home.y);
    // In comic these two parent buttons are on screen only while their mode is on. In adv they
    // stay hidden from the start of this method.
    SetVisible("parent_menu:auto", m_auto);
    SetVisible("parent_menu:skip", m_skip);
  }
  OnButtonEvent(CStringUTF8("parent_menu:close"), 0, flag);
  // Both branches hid the voice button; it comes back only with a queued voice.
  SetVisible("parent_menu:voice", m_voice);
  OnButtonEvent(CStringUTF8("parent_menu:voice"), 0, flag);
  for (const char* name : {"parent_menu:menu", "child_menu:saveload", "child_menu:log",
                           "parent_menu:seek", "child_menu:skip", "child_menu:auto",
                           "child_menu:config", "child_menu:prev", "child_menu:next",
                           "child_menu:window"}) {
    // State 0 is only a request: OnButtonEvent raises it to pressed for a running skip or auto and
    // to disabled for a button that cannot be used.
    OnButtonEvent(CStringUTF8(name), 0, flag);
  }
}

// Brings the menu into line with the settings after skip was changed there; SetSkip goes the other
// way and writes the setting. With `flag` the mark and the input's skip flag are both turned off,
// whatever the setting says.
void CExSysMenuObject::SyncSkip(bool flag) {
  m_skip = SettingIs("Text:TextSkip", 1);
  m_all_skip = SettingIs("Text:TextAllSkip", 1);
  OnButtonEvent(CStringUTF8("child_menu:skip"), 0, flag);
  // While the parent menu is hidden, neither the mark nor the input's skip flag is touched.
  if (IsVisible("parent_menu")) {
    CStyleObject* icon = Find(CStringUTF8("icon_skip"));
    CInputDevices* input = GetInputDevices();
    if (Setting("System:AutoSkipIcon") != 0) {
      if (icon != nullptr) icon->SetAlpha(255);
      if (flag) {
        if (icon != nullptr) icon->SetVisible(0);
        if (input != nullptr) input->SetSkipFlag(false);
      } else {
        // The mark and the input flag share this condition: with skip set to 1 but an unread
        // message and all-skip 0, both stay off.
        const bool on = m_skip && IsSkipAllowed();
        if (icon != nullptr) icon->SetVisible(on ? 1 : 0);
        if (input != nullptr) input->SetSkipFlag(on);
      }
    } else {
      if (icon != nullptr) icon->SetVisible(0);
      if (input != nullptr) input->SetSkipFlag(false);
    }
  }
  // Only ever hides the button. Layout and CloseChildMenu are the places that show it.
  if (IsComicPresentation(m_context) && !m_skip) SetVisible("parent_menu:skip", false);
  Redraw();
}

// Stores the new mode in the member and the settings. The mark may still stay hidden: turned on at
// an unread message with all-skip off, the setting becomes 1 but IsSkipAllowed is false. The
// member changes even when there are no settings to write to.
void CExSysMenuObject::SetSkip(bool on, bool flag) {
  m_skip = on;
  if (CExTempManager* manager = CurrentTempManager()) {
    if (CExSysInfo* info = manager->GetSysInfo()) info->SetValue(CStringUTF8("Text:TextSkip"), on ? 1 : 0);
  }
  if (Setting("System:AutoSkipIcon") != 0) {
    if (CStyleObject* icon = Find(CStringUTF8("icon_skip"))) {
      icon->SetAlpha(255);
      icon->SetVisible(!flag && m_skip && IsSkipAllowed() ? 1 : 0);
    }
  }
  if (IsComicPresentation(m_context) && !m_skip) SetVisible("parent_menu:skip", false);
  Redraw();
}

// The counterpart of SyncSkip for auto, reading the setting back. Auto does not depend on the
// message being read, so the mark needs only the mode and the icon setting.
void CExSysMenuObject::SyncAuto(int32_t) {
  m_auto = SettingIs("Game:Auto", 1);
  OnButtonEvent(CStringUTF8("child_menu:auto"), 0, false);
  if (IsVisible("parent_menu")) {
    if (CStyleObject* icon = Find(CStringUTF8("icon_auto"))) {
      icon->SetAlpha(255);
      icon->SetVisible(Setting("System:AutoSkipIcon") != 0 && m_auto ? 1 : 0);
    }
  }
  if (IsComicPresentation(m_context) && !m_auto) SetVisible("parent_menu:auto", false);
  Redraw();
}

// Writes the mode to the settings as SetSkip does, but without a condition on the message.
void CExSysMenuObject::SetAuto(bool on) {
  m_auto = on;
  if (CExTempManager* manager = CurrentTempManager()) {
    if (CExSysInfo* info = manager->GetSysInfo()) info->SetValue(CStringUTF8("Game:Auto"), on ? 1 : 0);
  }
  if (Setting("System:AutoSkipIcon") != 0) {
    if (CStyleObject* icon = Find(CStringUTF8("icon_auto"))) {
      icon->SetAlpha(255);
      icon->SetVisible(m_auto ? 1 : 0);
    }
  }
  if (IsComicPresentation(m_context) && !m_auto) SetVisible("parent_menu:auto", false);
  Redraw();
}

void CExSysMenuObject::SetShootingCount(int32_t count) {
  // Keeps the real count even while 0 is shown. With 7 stored and System:Shooting at 0 the element
  // shows 0; once the setting is on, RefreshShootingCount brings back the 7.
  m_shooting_count = count;
  CStyleObject* element = Find(CStringUTF8("count"));
  if (element == nullptr) return;
  const int32_t shown = Setting("System:Shooting") != 0 ? count : 0;
  // A number element shows a value; its state is not its number.
  if (auto* number = dynamic_cast<CNumStyleObject*>(element); number != nullptr && element->GetKind() == 5) {
    number->SetValue(shown);
  } else {
    // On any other kind of element the count itself is the face number.
    SetElementFace(m_context, element, shown);
  }
}

void CExSysMenuObject::RefreshShootingCount() { SetShootingCount(m_shooting_count); }

// ---- Panels ----

void CExSysMenuObject::OpenParentMenu(modules::CSpriteAnimeSync* sync, bool flag) {
  // A negative fade time becomes 0 before the cast; -1 would otherwise turn into 4294967295.
  const uint32_t d = static_cast<uint32_t>(std::max(0, m_context.ScreenFadeTime));
  // An element that is already visible is left alone, so opening an open menu does not restart its
  // slide. With a null sync the steps are still added to the element, but it is registered nowhere
  // here.
  auto slide_in = [&](const char* path, int32_t from_y, int32_t to_y) {
    CStyleObject* element = Find(CStringUTF8(path));
    if (element == nullptr || element->IsVisible()) return;
    AddVisible(*element, 0, true);
    AddMove(*element, d, 0, from_y, 0, to_y);
    if (sync != nullptr) sync->AddSprite(element);
  };
  auto fade_in = [&](const char* path) {
    CStyleObject* element = Find(CStringUTF8(path));
    if (element == nullptr || element->IsVisible()) return;
    AddVisible(*element, 0, true);
    AddAlpha(*element, d, 0.0f, 1.0f);
    if (sync != nullptr) sync->AddSprite(element);
  };
  slide_in("parent_menu", kParentMenuHiddenY, kParentMenuShownY);
  slide_in("count", kCountHiddenY, kCountShownY);
  const bool marks = SettingIs("System:AutoSkipIcon", 1);
  // The marks fade in with the menu under the same rules as in Reset; the skip mark also needs
  // IsSkipAllowed and `flag` off.
  if (m_auto && marks) fade_in("icon_auto");
  if (m_skip && IsSkipAllowed() && marks && !flag) fade_in("icon_skip");
  // In adv the child menu comes and goes with the parent. In comic it waits for OpenChildMenu.
  if (IsAdvPresentation(m_context)) slide_in("child_menu", kChildMenuHiddenY, kChildMenuShownY);
}

void CExSysMenuObject::CloseParentMenu(modules::CSpriteAnimeSync* sync) {
  const uint32_t d = static_cast<uint32_t>(std::max(0, m_context.ScreenFadeTime));
  // With a sync the parts slide or fade out in it; without one they are hidden at once.
  if (sync != nullptr) {
    if (CStyleObject* parent = Find(CStringUTF8("parent_menu"))) {
      // The parent starts from where it really is, because an open comic child menu has raised it.
      // The other parts start from their fixed shown positions.
      const render::SpritePoint at = parent->GetPosition();
      AddVisible(*parent, d, false);
      AddMove(*parent, d, at.x, at.y, 0, kParentMenuHiddenY);
      sync->AddSprite(parent);
    }
    auto slide_out = [&](const char* path, int32_t from_y, int32_t to_y) {
      CStyleObject* element = Find(CStringUTF8(path));
      if (element == nullptr || !element->IsVisible()) return;
      AddVisible(*element, d, false);
      AddMove(*element, d, 0, from_y, 0, to_y);
      sync->AddSprite(element);
    };
    slide_out("child_menu", kChildMenuShownY, kChildMenuHiddenY);
    slide_out("count", kCountShownY, kCountHiddenY);
    for (const char* path : {"icon_auto", "icon_skip"}) {
      CStyleObject* element = Find(CStringUTF8(path));
      if (element == nullptr || !element->IsVisible()) continue;
      AddVisible(*element, d, false);
      AddAlpha(*element, d, 1.0f, 0.0f);
      sync->AddSprite(element);
    }
  } else {
    for (const char* path : {"parent_menu", "count", "child_menu", "icon_auto", "icon_skip"}) {
      SetVisible(path, false);
    }
  }
  // Must come before the event: with the child menu still marked open, state 0 would become the
  // pressed face.
  m_child_open = false;
  OnButtonEvent(CStringUTF8("parent_menu:menu"), 0, false);
}

// In adv only the flag changes, since the child panel already shows with the parent. In comic the
// parent rises while the child slides in, both in one sync. A second call does nothing.
void CExSysMenuObject::OpenChildMenu() {
  if (m_child_open) return;
  if (IsComicPresentation(m_context)) {
    const uint32_t d = static_cast<uint32_t>(std::max(0, m_context.ScreenFadeTime));
    // The child menu has its own auto and skip buttons, so the parent's pair is hidden while it is
    // open.
    if (m_auto) SetVisible("parent_menu:auto", false);
    if (m_skip) SetVisible("parent_menu:skip", false);
    CStyleObject* parent = Find(CStringUTF8("parent_menu"));
    CStyleObject* child = Find(CStringUTF8("child_menu"));
    if (parent != nullptr) {
      AddVisible(*parent, 0, true);
      AddMove(*parent, d, 0, kParentMenuShownY, 0, kComicParentRaisedY);
      m_sync->AddSprite(parent);
    }
    if (child != nullptr) {
      AddVisible(*child, 0, true);
      AddMove(*child, d, 0, kChildMenuHiddenY, 0, kChildMenuShownY);
      m_sync->AddSprite(child);
    }
    RunSync();
  }
  // Set after RunSync, whereas CloseChildMenu clears it before its animation.
  m_child_open = true;
}

void CExSysMenuObject::CloseChildMenu() {
  if (!m_child_open) return;
  // Cleared first, so that the closing event for parent_menu:menu gives it the normal face and not
  // the pressed one.
  m_child_open = false;
  if (IsComicPresentation(m_context)) {
    const uint32_t d = static_cast<uint32_t>(std::max(0, m_context.ScreenFadeTime));
    // Brings back what OpenChildMenu hid, but only for modes that are on now; a mode switched off
    // meanwhile stays hidden.
    if (m_auto) SetVisible("parent_menu:auto", true);
    if (m_skip) SetVisible("parent_menu:skip", true);
    CStyleObject* parent = Find(CStringUTF8("parent_menu"));
    CStyleObject* child = Find(CStringUTF8("child_menu"));
    if (parent != nullptr) {
      AddVisible(*parent, 0, true);
      AddMove(*parent, d, 0, kComicParentRaisedY, 0, kParentMenuShownY);
      m_sync->AddSprite(parent);
    }
    if (child != nullptr) {
      // Hidden only at the end of the slide, while the parent's step above is at time 0 because it
      // stays on screen.
      AddVisible(*child, d, false);
      AddMove(*child, d, 0, kChildMenuShownY, 0, kChildMenuHiddenY);
      m_sync->AddSprite(child);
    }
    RunSync();
    OnButtonEvent(CStringUTF8("parent_menu:menu"), 0, false);
  }
}

// Takes a requested face (0 normal, 1 cursor over, 2 pressed) and sets the one the state allows.
// Help comes first and goes by the request, so a disabled button still shows its help; sound and
// face go by the corrected state.
void CExSysMenuObject::OnButtonEvent(const CStringUTF8& name, int32_t state, bool flag) {
  if (state == kCursorOverState) {
    CInputDevices* input = GetInputDevices();
    IMouse* mouse = input != nullptr ? input->GetMouse() : nullptr;
    // With the mouse cursor hidden the whole event is dropped: no help, no sound and no change of
    // face.
    if (mouse != nullptr && !mouse->IsCursorShown()) return;
    ShowHelp(name);
  } else if (state == 0) {
    SetVisible("child_menu:help", false);
  }
  // An event on no element has done its work by now: state 0 has hidden the help.
  if (name.str().empty()) return;
  const MainWindowState window = WindowState();
  if (Is(name, "parent_menu:voice")) {
    if (!m_voice) state = kDisabledState;
  } else if (Is(name, "parent_menu:menu")) {
    // An open child menu swaps the normal and pressed faces: resting shows 2 and pressing shows 0.
    // Cursor over stays 1.
    if (m_child_open && state == 0) {
      state = kPressedState;
    } else if (m_child_open && state == kPressedState) {
      state = 0;
    }
  } else if (Is(name, "child_menu:saveload")) {
    if (IsSaveLoadRefused()) state = kDisabledState;
  } else if (Is(name, "child_menu:log")) {
    if (!m_history) state = kDisabledState;
  } else if (Is(name, "child_menu:skip") || Is(name, "parent_menu:skip")) {
    // A running mode keeps its button pressed, even under the cursor. The face goes to the child
    // and the parent button together so that the two cannot differ; auto below works alike.
    if (m_skip) state = kPressedState;
    SetFace(CStringUTF8("child_menu:skip"), state);
    SetFace(CStringUTF8("parent_menu:skip"), state);
  } else if (Is(name, "child_menu:auto") || Is(name, "parent_menu:auto")) {
    if (m_auto) state = kPressedState;
    SetFace(CStringUTF8("child_menu:auto"), state);
    SetFace(CStringUTF8("parent_menu:auto"), state);
  } else if (Is(name, "child_menu:prev")) {
    if (m_prev_point == -1) state = kDisabledState;
  } else if (Is(name, "child_menu:next")) {
    if (m_next == -1 || flag) state = kDisabledState;
  } else if (Is(name, "child_menu:window")) {
    // Selects the second set of faces for a maximised window: cursor over, 1, becomes 4.
    if (window == MainWindowState::kMaximised) state += kDisabledState;
  }
  // Tested after the corrections, so a disabled button under the cursor, now in state 3, makes no
  // sound.
  if (state == kCursorOverState) PlayCursorOverSound(m_context);
  SetFace(name, state);
}

void CExSysMenuObject::ShowHelp(const CStringUTF8& name) {
  const std::string_view text = name.str();
  const size_t colon = text.find(':');
  // A bare group name or one that ends in its colon has no item and so no help.
  if (colon == std::string_view::npos || colon + 1 >= text.size()) return;
  const std::string_view group = text.substr(0, colon);
  std::string_view item = text.substr(colon + 1);
  // Cuts off parts below the item, so "child_menu:saveload:bt" finds the help of "saveload".
  if (const size_t more = item.find(':'); more != std::string_view::npos) item = item.substr(0, more);
  int32_t picture = -1;
  if (group == "child_menu" && item == "window") {
    picture = WindowState() == MainWindowState::kNormal ? kWindowHelpNormal : kWindowHelpEnlarged;
  } else {
    for (const HelpRow& row : kHelpPictures) {
      if (group == row.group && item == row.item) picture = row.picture;
    }
  }
  if (picture < 0) return;
  SetVisible("child_menu:help", true);
  SetFace(CStringUTF8("child_menu:help"), picture);
}

CStringUTF8 CExSysMenuObject::HitTest(int32_t x, int32_t y) const {
  return m_package != nullptr ? m_package->HitTestName(x, y) : CStringUTF8();
}

// ---- Navigation ----

namespace {

// The menu state the table conditions depend on, copied once for each move.
struct NavState {
  bool voice;
  bool seek;
  bool open;
  bool auto_on;
  bool skip_on;
};

bool Holds(When when, const NavState& s) {
  switch (when) {
    case When::kAlways: return true;
    case When::kVoice: return s.voice;
    case When::kSeek: return s.seek;
    case When::kOpen: return s.open;
    // Matches when the comic parent button is on screen: its mode is on and the child menu, which
    // hides it, is closed. The same goes for skip.
    case When::kAutoClosed: return s.auto_on && !s.open;
    case When::kSkipClosed: return s.skip_on && !s.open;
  }
  return false;
}

// Answers where one arrow key leads from `current`. An empty path goes to `from_nothing`, so the
// first key press lands on a fixed item. A path outside the table, or a cell whose options all
// fail, gives an empty path.
template <size_t N>
CStringUTF8 Navigate(const std::array<NavRow, N>& table, size_t direction,
                     const CStringUTF8& current, const NavState& state, const char* from_nothing) {
  if (current.str().empty()) return CStringUTF8(from_nothing);
  const NavRow* row = FindRow(table, current);
  if (row == nullptr) return CStringUTF8();
  for (const Option& option : row->directions[direction].options) {
    // Must stand before Holds: an unused option counts as kAlways, and its null target would reach
    // the string_view below.
    if (option.target == nullptr) break;
    if (!Holds(option.when, state)) continue;
    // Returns the caller's own path, which matters for a ":*" row: the key of that row is not an
    // element.
    if (std::string_view(option.target) == "=") return current;
    return CStringUTF8(option.target);
  }
  return CStringUTF8();
}

}  // namespace

// Defines one Navigate method. INDEX is the place in NavRow::directions, so the numbers given
// below must keep the order up, down, left, right. With nothing selected the pointer starts on the
// close button in adv and on the menu button in comic.
#define VUMA_SYSMENU_NAVIGATE(NAME, INDEX)                                                     \
  CStringUTF8 CExSysMenuObject::NAME(const CStringUTF8& current) const {                       \
    const NavState state{m_voice, m_context.SeekButtonsEnabled, m_child_open, m_auto, m_skip}; \
    if (IsAdvPresentation(m_context)) {                                                        \
      return Navigate(kAdvNavigation, INDEX, current, state, "parent_menu:close");             \
    }                                                                                          \
    return Navigate(kComicNavigation, INDEX, current, state, "parent_menu:menu");              \
  }
VUMA_SYSMENU_NAVIGATE(NavigateUp, 0)
VUMA_SYSMENU_NAVIGATE(NavigateDown, 1)
VUMA_SYSMENU_NAVIGATE(NavigateLeft, 2)
VUMA_SYSMENU_NAVIGATE(NavigateRight, 3)
#undef VUMA_SYSMENU_NAVIGATE

// ---- CExSysMenu ----

void CExSysMenu::CreateObject() {
  MakeObject(
      [&]() -> std::unique_ptr<CExPackageRunObject> {
        // Every element is looked up at its use, and an operation on one the
        // package lacks is skipped: only the package itself is required.
        CStylePackage* package =
            RequirePackage(m_context, CExSysMenuObject::kPackageName, {}, kCreateFailed);
        return std::make_unique<CExSysMenuObject>(m_context, package);
      },
      kCreateFailed);
}

// The static_cast relies on CreateObject having put a CExSysMenuObject into m_object. As long as
// m_object is empty the answer is null, so callers must check it.
CExSysMenuObject* CExSysMenu::GetMenuObject() const {
  return static_cast<CExSysMenuObject*>(m_object.get());
}

}  // namespace gamemode
