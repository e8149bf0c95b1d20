/*
 * Opens, drives and closes the settings screen. Start needs the "config" package and a hidden
 * system container to draw on; if either is lacking it reports an error and stops the screen.
 * Otherwise it quiets the sound channels, clears the state of the last visit, builds the first
 * page and places the pointer. Decide and touch both resolve the element under a point and pass it
 * to OnControl, while OnItemEvent sets faces, help and hover sound. Settings are read and written
 * through the template manager's system info, and End stops previews and hides the container
 * again.
 */
#include "gamemode/extra/config.h"

#include <string>

#include "audio/func_audio.h"
#include "core/app/input_devices.h"
#include "core/app/mouse.h"
#include "core/app/vuma_win_app.h"
#include "core/app/vuma_win_doc.h"
#include "core/base/exceptions.h"
#include "extension/gamemode/audio_manager.h"
#include "extension/gamemode/containers.h"
#include "extension/gamemode/module_factory.h"
#include "extension/gamemode/sys_info.h"
#include "extension/gamemode/tasks.h"
#include "extension/gamemode/template_context.h"
#include "extension/gamemode/temp_manager.h"
#include "gamemode/play/sys_menu.h"
#include "modules/sprite_anime_sync.h"
#include "render/container_sprite.h"
#include "script/script_vm.h"
#include "ui/style_object.h"
#include "ui/style_package.h"

namespace gamemode {

namespace {

constexpr uint32_t kClickLatch = 0x400;
constexpr const char kPackageMissing[] = "%s が見つかりません。";

CScriptVM* Machine() {
  CVUMAWinDoc* document = GetDocument();
  return document != nullptr ? document->GetVM() : nullptr;
}

IMouse* Mouse() {
  CInputDevices* input = GetInputDevices();
  return input != nullptr ? input->GetMouse() : nullptr;
}

void ResetWheel() {
  if (IMouse* mouse = Mouse()) mouse->SetWheelCount(0);
}

}  // namespace

// One map for the whole program, created on the first call. It is handed out by reference, so
// callers add and remove their hooks in the same map.
std::map<std::string, std::function<void()>>& LiveWindowAlpha() {
  static std::map<std::string, std::function<void()>> hooks;
  return hooks;
}

CExConfigObject::CExConfigObject(TemplateContext& context, CStylePackage* package)
    : CExScreenObject(context, package != nullptr ? package : FindScreenPackage(context, kPackageName),
                      /*persistent=*/true) {
  // The package may still be null here. The lists then stay empty until Start finds the package
  // and reads the positions again.
  ReadSlotPositions();
}

void CExConfigObject::ReadSlotPositions() {
  // Emptied first because the constructor and Start can both come here, and a second pass would
  // otherwise append every row twice.
  for (auto& list : m_slot_positions) list.clear();
  if (m_package == nullptr) return;
  for (const ConfigElement& row : kConfigElements) {
    // A missing element still adds an entry, (0, 0), so a page's list keeps one position per table
    // row in table order. For rows on pages 0, 1, 0 the third row is entry 1 of page 0.
    platform::Point at{0, 0};
    if (CStyleObject* element = Find(CStringUTF8(std::string(row.path)))) {
      const render::SpritePoint p = element->GetPosition();
      at = {p.x, p.y};
    }
    m_slot_positions[row.page].push_back(at);
  }
}

CExConfigObject::~CExConfigObject() = default;

const std::vector<platform::Point>& CExConfigObject::GetSlotPositions(int32_t page) const {
  // The shared empty list gives an unknown page a reference that stays valid after the call.
  static const std::vector<platform::Point> kNone;
  return page >= 0 && page < kConfigPageCount ? m_slot_positions[page] : kNone;
}

// Only the bank number is stored and the container is looked up on each use. The result is null
// until Start has chosen a bank, so callers have to test it.
render::CContainerSprite* CExConfigObject::Backdrop() const {
  if (m_backdrop_bank < 0) return nullptr;
  CExTempManager* manager = CurrentTempManager();
  CSystemContainer* banks = manager != nullptr ? manager->GetSystemContainer() : nullptr;
  return banks != nullptr ? banks->GetBank(m_backdrop_bank) : nullptr;
}

CExSysInfo* CExConfigObject::SysInfo() const {
  CExTempManager* manager = CurrentTempManager();
  return manager != nullptr ? manager->GetSysInfo() : nullptr;
}

// Without a system info a percentage reads as 0, a flag reads as off and WriteInt drops its value,
// so callers of these three need no test of their own.
int32_t CExConfigObject::ReadPercent(std::string_view key) const {
  CExSysInfo* info = SysInfo();
  return info != nullptr ? HoldConfigPercent(info->GetInt(CStringUTF8(std::string(key)))) : 0;
}

bool CExConfigObject::ReadFlag(std::string_view key) const {
  CExSysInfo* info = SysInfo();
  return info != nullptr && ConfigFlagOn(info->GetInt(CStringUTF8(std::string(key))));
}

void CExConfigObject::WriteInt(std::string_view key, int32_t value) const {
  if (CExSysInfo* info = SysInfo()) info->SetValue(CStringUTF8(std::string(key)), value);
}

// 2 is minimised, 1 is maximised and every other state is 0. Full screen means exactly 1, so a
// minimised window counts as not full screen.
int32_t CExConfigObject::CurrentWindowState() {
  switch (CurrentMainWindowState()) {
    case MainWindowState::kMinimised: return 2;
    case MainWindowState::kMaximised: return 1;
    default: return 0;
  }
}

bool CExConfigObject::IsFullScreenNow() { return CurrentWindowState() == 1; }

bool CExConfigObject::Start() {
  CExPackageRunObject::Start();
  ClearSystemFlags(kClickLatch);
  CExTempManager* manager = CurrentTempManager();

  // A game may load its "config" package after the template start; without
  // it the screen cannot open.
  if (m_package == nullptr) {
    m_package = FindScreenPackage(m_context, kPackageName);
    ReadSlotPositions();
  }
  if (m_package == nullptr) {
    // Both refusals return true as a normal start does; the cleared running state is what ends the
    // screen.
    ShowGameModeError(m_context, FormatString(kPackageMissing, CStringUTF8(kPackageName)));
    SetRunning(false);
    return true;
  }

  // The backdrop: the first hidden system container. With both in use the
  // screen cannot show itself: it says so and ends at once, changing nothing.
  m_backdrop_bank = -1;
  if (CSystemContainer* banks = manager != nullptr ? manager->GetSystemContainer() : nullptr) {
    for (int bank = 0; bank < 2; ++bank) {
      render::CContainerSprite* container = banks->GetBank(bank);
      if (container != nullptr && !container->IsVisible()) {
        m_backdrop_bank = bank;
        break;
      }
    }
  }
  if (m_backdrop_bank < 0) {
    ShowGameModeError(m_context, CStringUTF8(kNoFreeContainer));
    SetRunning(false);
    return true;
  }
  // This has to follow the choice of the bank, since Backdrop() is null while the number is -1.
  // The elements are attached hidden and wait for a page to be built.
  m_package->NotifyObjects(Backdrop());
  m_package->SetObjectsState(false);

  if (CScriptVM* vm = Machine()) {
    // What fades away stops now; every message voice stops.
    audio::CFuncMusic music(*vm);
    audio::CFuncEffect effect(*vm);
    audio::CFuncVoice voice(*vm);
    for (int32_t ch = 0; ch < m_context.MusicChannelCount; ++ch) {
      if (music.ChannelQuery16(ch) == 2) music.Stop(ch, true);
    }
    for (int32_t ch = 0; ch < m_context.EffectChannelCount; ++ch) {
      if (effect.ChannelQuery16(ch) == 2) effect.Stop(ch, true);
    }
    // Voice channel 0 is stopped only in state 2, like music and effects, whereas the channels
    // from 1 up are stopped in any state: with four channels, 1, 2 and 3 always fall silent.
    if (m_context.VoiceChannelCount > 0 && voice.ChannelQuery16(0) == 2) voice.Stop(0, true);
    for (int32_t ch = 1; ch < m_context.VoiceChannelCount; ++ch) voice.Stop(ch, true);
    if (manager != nullptr) {
      if (CMusicVoiceTask* task = manager->GetMusicVoiceTask()) UnlistTask(task);
      CAdvComicAudioManager* audio = manager->GetAudioManager();
      if (audio != nullptr && m_context.MusicChannelCount > 0) {
        music.SetVolume(audio->GetMusicVolume(0), 0);
        music.ApplyVolume(0);
      }
    }
  }
  ResetWheel();

  // The same object can be started again, so everything the last visit left is reset before
  // BuildPages; -1 stands for no page yet.
  m_page = -1;
  m_held = false;
  m_pointer_held = false;
  m_current_element = CStringUTF8();
  m_preview_group = CStringUTF8();
  m_shown_elements.clear();
  m_preview_active = false;

  CExSysInfo* info = SysInfo();
  // Without a system info the stored page counts as 0. ConfigFirstPage still has the last word, as
  // it also takes the presentation into account.
  const int32_t stored = info != nullptr ? info->GetInt(CStringUTF8("Config:Page")) : 0;
  BuildPages(ConfigFirstPage(stored, IsComicPresentation(m_context)));
  m_window_state = CurrentWindowState();

  if (manager != nullptr) {
    for (const platform::Point& point : m_nav_points) {
      // A point is skipped only when both coordinates are -1, and the first other one gets the
      // pointer: (-1, -1) followed by (120, 40) warps to (120, 40).
      if (point.x == -1 && point.y == -1) continue;
      manager->WarpMouse(point.x, point.y);
      break;
    }
  }
  return true;
}

void CExConfigObject::End() {
  // A preview loops: leaving mid-drag (a return to the title) ends it here.
  ApplyAudioVolumes(CStringUTF8());
  CExPackageRunObject::End();
  ResetWheel();
  if (m_package != nullptr) m_package->NotifyNamedObjects();
  // Hiding the container also gives it back: Start looks for a hidden one, so a container left
  // visible would count as in use at the next opening.
  if (render::CContainerSprite* backdrop = Backdrop()) backdrop->SetVisible(0);
}

// Differs from OnTouch only in where the point comes from. Any value other than 0 counts as a
// press.
void CExConfigObject::OnDecide(uint8_t pressed) {
  const platform::Point at = LogicalPointer();
  const CStringUTF8 name = m_package != nullptr ? m_package->HitTestName(at.x, at.y) : CStringUTF8();
  OnControl(name, at.x, at.y, pressed != 0);
}

void CExConfigObject::OnTouch(int32_t x, int32_t y, uint8_t pressed) {
  const CStringUTF8 name = m_package != nullptr ? m_package->HitTestName(x, y) : CStringUTF8();
  OnControl(name, x, y, pressed != 0);
}

void CExConfigObject::OnCancel(uint8_t pressed) {
  if (pressed != 0) {
    // A game that names no cancel sound hears nothing (and is told nothing).
    if (m_context.CancelSound.str().empty()) return;
    CExTempManager* manager = CurrentTempManager();
    if (CAdvComicAudioManager* audio = manager != nullptr ? manager->GetAudioManager() : nullptr) {
      audio->PlayPresetEffect2();
    }
    return;
  }
  // The release closes the screen, and the closing animation runs before the running state is
  // cleared.
  PlayCloseAnime();
  SetRunning(false);
}

bool CExConfigObject::IsSwitchOn(const ConfigElement& row, bool mute) const {
  // The mute question is answered before the row's kind is looked at. The full-screen switch reads
  // the live window instead of a stored value, so it is right even when the window was changed by
  // other means.
  if (mute) return ReadFlag(row.mute_key);
  if (row.kind == ConfigKind::kFullScreenSwitch) return IsFullScreenNow();
  return ReadFlag(row.key);
}

void CExConfigObject::OnItemEvent(const CStringUTF8& path, int32_t event) {
  if (event == 1) {
    IMouse* mouse = Mouse();
    if (mouse != nullptr && !mouse->IsCursorShown()) return;
  }
  // Help is handled before the test for an empty path, so leaving an element for empty ground
  // still hides the help.
  if (event == 0) {
    if (CStyleObject* help = Find(CStringUTF8("help"))) help->SetVisible(0);
  } else if (event == 1) {
    ShowHelp(path);
  }
  if (path.str().empty()) return;
  const bool in_game = (GetSystemFlags() & kFlagInGame) != 0;
  // The face and the sound are decided together from the path, the event and the page. The
  // callback lets that decision ask for a switch's present state only when it needs one.
  const ConfigLook look =
      ConfigItemLook(path.str(), event, m_page, in_game, IsAdvPresentation(m_context),
                     [this](const ConfigElement& row, bool mute) { return IsSwitchOn(row, mute); });
  if (look.hover_sound && !m_context.CursorOverSound.str().empty()) {
    if (CScriptVM* vm = Machine()) audio::CFuncEffect(*vm).Play(m_context.CursorOverSound, 0, 0, true);
  }
  SetFace(path, look.state);
}

void CExConfigObject::ShowHelp(const CStringUTF8& path) {
  // An element without a help cell leaves the help as it is; it is event 0 that hides it. A cell
  // of 3 shows the help and sets face 3 on "help:string".
  const std::optional<int32_t> cell = ConfigHelpCell(path.str(), m_page);
  if (!cell) return;
  if (CStyleObject* help = Find(CStringUTF8("help"))) help->SetVisible(1);
  SetFace(CStringUTF8("help:string"), *cell);
}

void CExConfig::CreateObject() {
  MakeObject([this] { return std::make_unique<CExConfigObject>(m_context); }, kCreateFailed);
}

CExConfigObject* CExConfig::GetConfigObject() const {
  // Null when there is no object yet or when it is of another type, so callers have to test the
  // result.
  return dynamic_cast<CExConfigObject*>(m_object.get());
}

void RegisterConfigScreen(GameModeFactory& factory) {
  // The check sits inside the creator and runs when the module is made, not when it is registered.
  // A missing package is let through, because Start looks for it again and reports it there.
  factory.Set(GameModeCell::kConfig, [](const ModuleCreateArgs& args) -> std::unique_ptr<ExModule> {
    // A registered package must hold every element the tables name; a game
    // without a "config" package is told so when it first opens the screen.
    if (FindScreenPackage(args.context, CExConfigObject::kPackageName) != nullptr) {
      for (const std::string& path : ConfigRequiredElements()) {
        RequirePackage(args.context, CExConfigObject::kPackageName, {path.c_str()}, CExConfig::kCreateFailed);
      }
    }
    return MakeScreenModule<CExConfig>(args);
  });
}

}  // namespace gamemode
