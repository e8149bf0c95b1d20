// The configuration screen's answers to a decided element: what a press
// shows at once (the decide sound, the pressed look, a slider set from the
// point, a volume preview) and what the release changes (a toggle, a
// slider's final value, a page, the window switch, the default reset, the
// return to the title, leaving).
//
// The control table below is the whole vocabulary: each row names the
// element it answers, the part of the path it is matched on and what it
// does. Rows are tried page by page in table order; the first match acts.
#include <array>
#include <string>
#include <string_view>

#include "core/app/main_window.h"
#include "core/app/mouse.h"
#include "core/app/input_devices.h"
#include "core/app/vuma_win_app.h"
#include "core/app/vuma_win_doc.h"
#include "core/base/system_info.h"
#include "extension/gamemode/audio_manager.h"
#include "extension/gamemode/template_context.h"
#include "extension/gamemode/temp_manager.h"
#include "gamemode/extra/config.h"
#include "gamemode/play/fukidashi.h"
#include "gamemode/play/mes_wnd.h"
#include "gamemode/play/sys_menu.h"
#include "render/container_sprite.h"
#include "script/script_vm.h"
#include "ui/slider_widget.h"
#include "ui/style_object.h"
#include "ui/style_package.h"
#include "ui/value_widgets.h"

namespace gamemode {

namespace {

// Which part of an element's path selects a row.
enum class Match { kFirst, kSecond, kWhole };

enum class Action {
  kTab,          // a page's tab
  kTitle,        // back to the title (a game in progress only)
  kDefault,      // the default reset
  kBack,         // leave the screen
  kToggle,       // toggle the setting
  kEffect,       // toggle, then the animation speed mode follows
  kWindow,       // the full-screen switch
  kMouseHide,    // show the cursor, then toggle
  kShooting,     // toggle, then the system menu's shooting count
  kReadColor,    // toggle, then the live text windows re-read their colours
  kTextWnd,      // slider; the live windows follow at press, drag and release
  kTextWndLate,  // slider; the live windows follow at the release only
  kTextSpeed,    // slider; the sample re-times
  kSlider,       // slider, nothing else
  kSoundGroup,   // a volume slider with its mute (or none)
};

// After a sound group's release.
enum class Extra { kNone, kMusicVoice, kMovie };

struct ControlRow {
  int32_t page;  // -1: the "base" buttons of every page
  Match match;
  std::string_view path;  // an element path, or a group for kFirst
  Action action;
  std::string_view key;       // the setting (a sound group: its volume)
  std::string_view mute_key;  // a sound group's mute ("" for none)
  Extra extra = Extra::kNone;
};

using A = Action;
using M = Match;

// clang-format off
constexpr ControlRow kControlRows[] = {
    // Every page: the "base" buttons, by the second part.
    {-1, M::kSecond, "base:system",  A::kTab,     "", ""},
    {-1, M::kSecond, "base:text",    A::kTab,     "", ""},
    {-1, M::kSecond, "base:sound",   A::kTab,     "", ""},
    {-1, M::kSecond, "base:title",   A::kTitle,   "", ""},
    {-1, M::kSecond, "base:default", A::kDefault, "", ""},
    {-1, M::kSecond, "base:back",    A::kBack,    "", ""},
    // The system page, by the second part.
    {0, M::kSecond, "adv_system:effect",    A::kEffect,    "System:Effect", ""},
    {0, M::kSecond, "adv_system:dialog",    A::kToggle,    "System:Dialog", ""},
    {0, M::kSecond, "adv_system:auto",      A::kToggle,    "System:AutoSave", ""},
    {0, M::kSecond, "adv_system:icon",      A::kToggle,    "System:AutoSkipIcon", ""},
    {0, M::kSecond, "adv_system:continue",  A::kToggle,    "System:Continue", ""},
    {0, M::kSecond, "adv_system:screen",    A::kWindow,    "System:FullScreen", ""},
    {0, M::kSecond, "adv_system:mousehide", A::kMouseHide, "System:MouseHide", ""},
    {0, M::kSecond, "adv_system:mousemove", A::kToggle,    "System:MouseMove", ""},
    {0, M::kSecond, "adv_system:shooting",  A::kShooting,  "System:Shooting", ""},
    // The text page: the sliders by the group, the switches by the second part.
    {1, M::kFirst,  "adv_textwnd",           A::kTextWnd,   "Text:WndAlpha", ""},
    {1, M::kFirst,  "adv_textspeed",         A::kTextSpeed, "Text:TextSpeed", ""},
    {1, M::kFirst,  "adv_autospeed",         A::kSlider,    "Text:AutoSpeed", ""},
    {1, M::kSecond, "adv_text:readcolor",    A::kReadColor, "Text:TextColor", ""},
    {1, M::kSecond, "adv_text:allskip",      A::kToggle,    "Text:TextAllSkip", ""},
    {1, M::kSecond, "adv_text:onemes",       A::kToggle,    "Text:TextSkip", ""},
    {1, M::kSecond, "adv_text:skipcontinue", A::kToggle,    "Text:SkipContinue", ""},
    {1, M::kSecond, "adv_text:autocancel",   A::kToggle,    "Text:AutoCancel", ""},
    // The sound page: the nine groups by the group, then three switches.
    {2, M::kFirst,  "adv_master",     A::kSoundGroup, "Sound:MasterVolume",     "Sound:MasterMute"},
    {2, M::kFirst,  "adv_voice",      A::kSoundGroup, "Sound:VoiceVolume",      "Sound:VoiceMute"},
    {2, M::kFirst,  "adv_bgvoice",    A::kSoundGroup, "Sound:BGVoiceVolume",    "Sound:BGVoiceMute"},
    {2, M::kFirst,  "adv_music",      A::kSoundGroup, "Sound:MusicVolume",      "Sound:MusicMute"},
    {2, M::kFirst,  "adv_musicvoice", A::kSoundGroup, "Sound:VoiceMusicVolume", "", Extra::kMusicVoice},
    {2, M::kFirst,  "adv_movie",      A::kSoundGroup, "Sound:MovieVolume",      "Sound:MovieMute", Extra::kMovie},
    {2, M::kFirst,  "adv_se",         A::kSoundGroup, "Sound:EffectVolume",     "Sound:EffectMute"},
    {2, M::kFirst,  "adv_bgse",       A::kSoundGroup, "Sound:BGEffectVolume",   "Sound:BGEffectMute"},
    {2, M::kFirst,  "adv_sysse",      A::kSoundGroup, "Sound:SystemVolume",     "Sound:SystemMute"},
    {2, M::kSecond, "adv_sound:voiceskip",  A::kToggle, "Sound:VoiceCancel", ""},
    {2, M::kSecond, "adv_sound:musicvoice", A::kToggle, "Sound:VoiceMusic", ""},
    {2, M::kSecond, "adv_sound:autovoice",  A::kToggle, "Sound:AutoVoice", ""},
    // The comic page: six groups by the group, the switches by the whole path.
    {3, M::kFirst, "comic_autospeed", A::kSlider,      "Text:AutoSpeed", ""},
    {3, M::kFirst, "comic_textwnd",   A::kTextWndLate, "Text:WndAlpha", ""},
    {3, M::kFirst, "comic_master",    A::kSoundGroup,  "Sound:MasterVolume", "Sound:MasterMute"},
    {3, M::kFirst, "comic_voice",     A::kSoundGroup,  "Sound:VoiceVolume",  "Sound:VoiceMute"},
    {3, M::kFirst, "comic_music",     A::kSoundGroup,  "Sound:MusicVolume",  "Sound:MusicMute"},
    {3, M::kFirst, "comic_se",        A::kSoundGroup,  "Sound:EffectVolume", "Sound:EffectMute"},
    {3, M::kWhole, "comic:screen",    A::kWindow,    "System:FullScreen", ""},
    {3, M::kWhole, "comic:continue",  A::kToggle,    "System:Continue", ""},
    {3, M::kWhole, "comic:pageanm",   A::kToggle,    "Comic:PageAnime", ""},
    // The speed mode follows "System:Effect" only at the template start and a reset here.
    {3, M::kWhole, "comic:effect",    A::kToggle,    "System:Effect", ""},
    {3, M::kWhole, "comic:dialog",    A::kToggle,    "System:Dialog", ""},
    {3, M::kWhole, "comic:icon",      A::kToggle,    "System:AutoSkipIcon", ""},
    {3, M::kWhole, "comic:mousehide", A::kMouseHide, "System:MouseHide", ""},
    // Kept as the twin of "adv_text:allskip", not of "adv_text:onemes".
    {3, M::kWhole, "comic:onemes",    A::kToggle,    "Text:TextAllSkip", ""},
    {3, M::kWhole, "comic:voiceskip", A::kToggle,    "Sound:VoiceCancel", ""},
};
// clang-format on

struct SplitPath {
  std::string_view first;
  std::string_view second;  // empty for a top-level element
  bool has_second = false;
};

SplitPath Split(std::string_view path) {
  const size_t colon = path.find(':');
  if (colon == std::string_view::npos) return {path, {}, false};
  return {path.substr(0, colon), path.substr(colon + 1), true};
}

bool Matches(const ControlRow& row, std::string_view path) {
  const SplitPath want = Split(row.path);
  const SplitPath have = Split(path);
  switch (row.match) {
    case Match::kFirst: return have.first == want.first;
    case Match::kSecond: return have.has_second && have.second == want.second;
    case Match::kWhole: return path == row.path;
  }
  return false;
}

// The first row of `page` (-1: the base buttons) that answers `path`.
const ControlRow* FindRow(int32_t page, std::string_view path) {
  for (const ControlRow& row : kControlRows) {
    if (row.page == page && Matches(row, path)) return &row;
  }
  return nullptr;
}

int32_t TabPage(std::string_view path) {
  for (const ConfigBaseButton& button : kConfigBaseButtons) {
    if (button.path == path) return button.tab_page;
  }
  return -1;
}

CScriptVM* Machine() {
  CVUMAWinDoc* document = GetDocument();
  return document != nullptr ? document->GetVM() : nullptr;
}

IMouse* Mouse() {
  CInputDevices* input = GetInputDevices();
  return input != nullptr ? input->GetMouse() : nullptr;
}

int32_t SpeedModeFor(bool effect_on) { return effect_on ? kSpeedModeNormal : kSpeedModeInstant; }

std::string Child(std::string_view group, const char* item) {
  return std::string(group) + ":" + item;
}

}  // namespace

void CExConfigObject::OnControl(CStringUTF8 name, int32_t x, int32_t /*y*/, bool pressed) {
  m_held = pressed;
  m_pointer_held = pressed;
  if (pressed) {
    PressControl(name, x);
  } else {
    ReleaseControl(x);
  }
}

void CExConfigObject::PlayDecideSound() {
  // A game that names no decide sound hears nothing (and is told nothing).
  if (m_context.DecideSound.str().empty()) return;
  CExTempManager* manager = CurrentTempManager();
  if (CAdvComicAudioManager* audio = manager != nullptr ? manager->GetAudioManager() : nullptr) {
    audio->PlayPresetEffect1();
  }
}

void CExConfigObject::SliderFromPoint(const CStringUTF8& path, std::string_view group, std::string_view key,
                                      int32_t x) {
  CExSysInfo* info = SysInfo();
  if (info == nullptr) return;
  WriteInt(key, GetSliderPercent(path, x));
  if (auto* knob = dynamic_cast<CSliderStyleObject*>(Find(CStringUTF8(Child(group, "slider"))))) {
    knob->SetPercent(ReadPercent(key));
  }
  if (auto* number = dynamic_cast<CNumStyleObject*>(Find(CStringUTF8(Child(group, "num"))))) {
    number->SetValue(ReadPercent(key));
  }
}

void CExConfigObject::PressControl(const CStringUTF8& name, int32_t x) {
  const std::string_view path = name.str();
  if (path.empty()) return;
  const SplitPath parts = Split(path);
  if (parts.first == "base") {
    const ControlRow* row = FindRow(-1, path);
    if (row != nullptr && row->action == Action::kTab && TabPage(row->path) == m_page) return;
    if (row != nullptr && row->action == Action::kTitle && (GetSystemFlags() & kFlagInGame) == 0) return;
    PlayDecideSound();
  } else {
    const ControlRow* row = FindRow(m_page, path);
    switch (m_page) {
      case kConfigPageSystem:
        PlayDecideSound();
        break;
      case kConfigPageText:
        if (row != nullptr && row->match == Match::kFirst) {
          SliderFromPoint(name, parts.first, row->key, x);
          if (row->action == Action::kTextWnd) ApplyWindowAlpha();
          if (row->action == Action::kTextSpeed) UpdateTextSpeed();
        }
        PlayDecideSound();
        break;
      case kConfigPageSound:
      case kConfigPageComic:
        PlayDecideSound();
        if (row == nullptr) break;
        if (row->action == Action::kSlider || row->action == Action::kTextWndLate) {
          SliderFromPoint(name, parts.first, row->key, x);
        } else if (row->action == Action::kSoundGroup && parts.second == "slider") {
          SliderFromPoint(name, parts.first, row->key, x);
          const CStringUTF8 group(std::string(parts.first));
          ApplyAudioMutes(group);
          ApplyAudioVolumes(group);
        }
        break;
      default:
        return;
    }
  }
  m_current_element = name;
  OnItemEvent(name, 2);
  SetRedrawFlag();
}

void CExConfigObject::ReleaseControl(int32_t x) {
  const std::string_view path = m_current_element.str();
  if (path.empty()) return;
  const SplitPath parts = Split(path);
  const ControlRow* row = FindRow(parts.first == "base" ? -1 : m_page, path);
  if (row == nullptr) return;
  const CStringUTF8 current = m_current_element;
  const CStringUTF8 group(std::string(parts.first));
  auto toggle = [&] { WriteInt(row->key, ReadFlag(row->key) ? 0 : 1); };

  switch (row->action) {
    case Action::kTab: {
      const int32_t page = TabPage(row->path);
      if (page == m_page) return;
      BuildPages(page);
      WarpToFirstPoint();
      return;
    }
    case Action::kTitle:
      if ((GetSystemFlags() & kFlagInGame) == 0) return;
      if (CVUMAWinView* view = GetView()) {
        view->SendMessage(platform::WM_COMMAND, CVUMAWinView::kCmdTitle, 0);
      }
      OnItemEvent(current, 0);
      return;
    case Action::kDefault:
      ResetToDefaults();
      return;
    case Action::kBack:
      PlayCloseAnime();
      SetRunning(false);
      return;
    case Action::kToggle:
      toggle();
      return;
    case Action::kEffect:
      toggle();
      CSystemInfo::Instance().SetSpeedMode(SpeedModeFor(ReadFlag(row->key)));
      return;
    case Action::kWindow:
      SwitchWindow();
      return;
    case Action::kMouseHide:
      if (IMouse* mouse = Mouse()) mouse->ShowCursor(true);
      toggle();
      return;
    case Action::kShooting:
      toggle();
      if (CExSysMenuObject* menu = CurrentSysMenuObject()) menu->RefreshShootingCount();
      return;
    case Action::kReadColor:
      toggle();
      if (CExTempManager* manager = CurrentTempManager()) {
        if (CExMesWnd* window = manager->GetMesWnd<CExMesWnd>();
            window != nullptr && window->GetWindow() != nullptr) {
          window->GetWindow()->ApplyTextSettings();
        }
        if (CExFukidashi* balloon = manager->GetFukidashi<CExFukidashi>();
            balloon != nullptr && balloon->GetWindow() != nullptr) {
          balloon->GetWindow()->ApplyTextSettings();
        }
      }
      return;
    case Action::kTextWnd:
    case Action::kTextWndLate:
      SliderFromPoint(current, parts.first, row->key, x);
      ApplyWindowAlpha();
      return;
    case Action::kTextSpeed:
      SliderFromPoint(current, parts.first, row->key, x);
      UpdateTextSpeed();
      return;
    case Action::kSlider:
      SliderFromPoint(current, parts.first, row->key, x);
      return;
    case Action::kSoundGroup:
      break;
  }

  // A sound group: its slider or its mute switch.
  auto apply_mutes = [&] {
    ApplyAudioMutes(group);
    if (row->extra == Extra::kMovie) ApplyAudioMutes(CStringUTF8("adv_music"));
  };
  if (parts.second == "slider") {
    SliderFromPoint(current, parts.first, row->key, x);
    ApplyAudioMutes(group);
    ApplyAudioVolumes(CStringUTF8());
    if (row->extra == Extra::kMusicVoice) {
      CExTempManager* manager = CurrentTempManager();
      if (CAdvComicAudioManager* audio = manager != nullptr ? manager->GetAudioManager() : nullptr) {
        for (int32_t ch = 0; ch < m_context.MusicChannelCount; ++ch) audio->UpdateMusicVolume(ch);
      }
    }
    if (row->extra == Extra::kMovie) ApplyAudioMutes(CStringUTF8("adv_music"));
  } else if (parts.second == "mute" && !row->mute_key.empty()) {
    WriteInt(row->mute_key, ReadFlag(row->mute_key) ? 0 : 1);
    const int32_t shown = ReadFlag(row->mute_key) ? 0 : 1;
    for (const char* item : {"slider", "num"}) {
      if (CStyleObject* element = Find(CStringUTF8(Child(parts.first, item)))) element->SetVisible(shown);
    }
    apply_mutes();
    ApplyAudioVolumes(CStringUTF8());
    SetRedrawFlag();
  }
}

void CExConfigObject::WarpToFirstPoint() {
  if (m_nav_points.empty()) return;
  const platform::Point first = m_nav_points.front();
  if (first.x == -1 || first.y == -1) return;
  if (CExTempManager* manager = CurrentTempManager()) manager->WarpMouse(first.x, first.y);
}

void CExConfigObject::SwitchWindow() {
  CVUMAWinView* view = GetView();
  if (view != nullptr) {
    if (CurrentWindowState() == 0) {
      view->SetFullScreen();
    } else {
      view->ApplyDisplayMode();
    }
  }
  OnItemEvent(m_current_element, 0);
  m_window_state = CurrentWindowState();
  WriteInt("System:FullScreen", m_window_state != 0 ? 1 : 0);
}

bool CExConfigObject::ResetToDefaults() {
  CExTempManager* manager = CurrentTempManager();
  CScriptVM* vm = Machine();
  if (manager == nullptr || vm == nullptr) return false;
  if (manager->RunLocalDialog(*vm, 8, Backdrop()) == 0) return false;
  for (int32_t page = 0; page < kConfigPageCount; ++page) manager->ResetSettingsPage(page);
  ApplyAudioVolumes(CStringUTF8());
  ApplyAudioMutes(CStringUTF8("adv_master"));
  // The window comes back first, so that the refilled page's full-screen
  // switch, windowState and "System:FullScreen" all read the restored window.
  if (CurrentWindowState() != 0) {
    if (CVUMAWinView* view = GetView()) view->ApplyDisplayMode();
  }
  m_window_state = CurrentWindowState();
  WriteInt("System:FullScreen", m_window_state != 0 ? 1 : 0);
  BuildPages(m_page);
  CSystemInfo::Instance().SetSpeedMode(SpeedModeFor(ReadFlag("System:Effect")));
  SetRedrawFlag();
  return true;
}

}  // namespace gamemode
