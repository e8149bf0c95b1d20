/*
 * Feeds pointer, key and wheel input into m_progression and carries out what the progression asks
 * for through the ProgressionHost overrides. Those overrides look up the document, script machine,
 * template manager and system menu at each call, and a lookup that finds nothing gives a neutral
 * result such as false, 0 or an empty string. Menu commands go through RunMenuCommand, and those
 * that open another screen hide the window and wait in RunCellScreen. Queued voices need
 * TakeVoiceQueue first, because PlayQueuedVoice indexes the copy it makes.
 */
#include "gamemode/play/message_screen.h"

#include "audio/func_audio.h"
#include "core/app/app_task.h"
#include "core/app/input_devices.h"
#include "core/app/mouse.h"
#include "core/app/vuma_win_app.h"
#include "core/app/vuma_win_doc.h"
#include "core/base/exceptions.h"
#include "extension/gamemode/audio_manager.h"
#include "extension/gamemode/containers.h"
#include "extension/gamemode/ex_func_flag.h"
#include "extension/gamemode/seek_manager.h"
#include "extension/gamemode/sys_info.h"
#include "extension/gamemode/tasks.h"
#include "extension/gamemode/temp_manager.h"
#include "gamemode/play/sys_menu.h"
#include "script/script.h"
#include "script/script_vm.h"

namespace gamemode {

namespace {

// Every voice method here uses this one channel, so clearing or stopping it affects whichever of
// them started the sound.
constexpr int32_t kVoiceChannel = 1;
// Kinds handed to RunLocalDialog through AskDialog. The previous-point dialog has the higher
// number, which makes the two easy to swap.
constexpr int32_t kPrevDialogKind = 14;
constexpr int32_t kNextDialogKind = 13;

// Null while no document is running, so callers test the result before each use and do not keep
// the pointer.
CScriptVM* Machine() {
  CVUMAWinDoc* document = GetDocument();
  return document != nullptr ? document->GetVM() : nullptr;
}

IMouse* Mouse() {
  CInputDevices* input = GetInputDevices();
  return input != nullptr ? input->GetMouse() : nullptr;
}

}  // namespace

// The progression receives *this as its host before construction has finished. A host call made at
// that moment would not reach a derived screen's overrides, and m_voice_queue, declared after
// m_progression, would not exist yet.
CExMessageScreenObject::CExMessageScreenObject(TemplateContext& context, CStylePackage* package,
                                               const ProgressionPolicy& policy)
    : CExPlayScreenObject(context, package, true), m_progression(*this, policy, {}) {}

CExMessageScreenObject::~CExMessageScreenObject() = default;

// Returned by value, so a change in the template context reaches the progression only when
// BeginStart hands over a new copy.
MessageProgression::Timing CExMessageScreenObject::ContextTiming() const {
  MessageProgression::Timing timing;
  timing.type_interval_ms = m_context.TypeInterval;
  timing.auto_per_char_ms = m_context.AutoWaitPerChar;
  timing.auto_min_ms = m_context.AutoWaitMin;
  return timing;
}

void CExMessageScreenObject::BeginStart() {
  SetRunning(true);
  ResetCycle();
  ClearSystemFlags(kFlagClickLatch);
  m_progression.SetTiming(ContextTiming());
  ResetWheel();
  // Drops the capture of an earlier message, so that EnsureCapture in the save/load command does
  // not start from a stale picture.
  if (CExTempManager* manager = CurrentTempManager()) manager->ClearCapture();
}

// ---- Input ----

std::string CExMessageScreenObject::ElementAt(int32_t x, int32_t y) const {
  return GetButtonAt(m_package, SysMenu(), x, y).str();
}

void CExMessageScreenObject::OnIdle() {
  m_progression.OnIdle();
  // m_element_name mirrors the progression's own name and is copied after the call, because the
  // call may change it.
  m_element_name = CStringUTF8(m_progression.ElementName());
}

// The decide button carries no position, so it is treated as a tap at the current pointer position
// and shares all of OnTap.
void CExMessageScreenObject::OnDecide(uint8_t pressed) {
  const platform::Point at = LogicalPointer();
  OnTap(at.x, at.y, pressed);
}

// The element is looked up at the position of the event, for the press and for the release alike.
// The name and held state are read back afterwards; reading them earlier would keep the values
// from before this event.
void CExMessageScreenObject::OnTap(int32_t x, int32_t y, uint8_t pressed) {
  m_progression.OnDecide(ElementAt(x, y), pressed != 0);
  m_element_name = CStringUTF8(m_progression.ElementName());
  m_held = m_progression.Held() ? 1 : 0;
}

void CExMessageScreenObject::OnCancel(uint8_t pressed) { m_progression.OnCancel(pressed != 0); }

void CExMessageScreenObject::OnBackKey(uint8_t pressed) { m_progression.OnBackKey(pressed != 0); }

void CExMessageScreenObject::OnSkipKey(uint8_t) { m_progression.OnSkipKey(); }

void CExMessageScreenObject::OnMouseWheel(int32_t notches) { m_progression.OnMouseWheel(notches); }

// ---- Host: clock, settings, flags ----

uint32_t CExMessageScreenObject::Now() { return GetTickTime(); }

// A missing settings object and a stored 0 look the same to the caller. Code that tests for 1
// therefore treats both as off.
int32_t CExMessageScreenObject::GetSetting(const char* key) {
  CExTempManager* manager = CurrentTempManager();
  CExSysInfo* info = manager != nullptr ? manager->GetSysInfo() : nullptr;
  return info != nullptr ? info->GetInt(CStringUTF8(key)) : 0;
}

// Without a settings object the value is dropped silently, and a later GetSetting returns 0.
void CExMessageScreenObject::SetSetting(const char* key, int32_t value) {
  CExTempManager* manager = CurrentTempManager();
  if (CExSysInfo* info = manager != nullptr ? manager->GetSysInfo() : nullptr) {
    info->SetValue(CStringUTF8(key), value);
  }
}

uint32_t CExMessageScreenObject::SystemFlags() { return GetSystemFlags(); }

void CExMessageScreenObject::SetSystemFlags(uint32_t bits) {
  if (CVUMAWinDoc* document = GetDocument()) document->ChangeSystemFlag(bits, 1);
}

void CExMessageScreenObject::ClearSystemFlags(uint32_t bits) {
  // The class qualification is needed: an unqualified call would pick this override again and
  // recurse without end.
  CExPackageRunObject::ClearSystemFlags(bits);
}

void CExMessageScreenObject::RequestRedraw() { SetRedrawFlag(); }

// ---- Host: the system menu ----

bool CExMessageScreenObject::MenuSkip() {
  const CExSysMenuObject* menu = SysMenu();
  return menu != nullptr && menu->m_skip;
}
bool CExMessageScreenObject::MenuAuto() {
  const CExSysMenuObject* menu = SysMenu();
  return menu != nullptr && menu->m_auto;
}
bool CExMessageScreenObject::MenuVoice() {
  const CExSysMenuObject* menu = SysMenu();
  return menu != nullptr && menu->m_voice;
}
bool CExMessageScreenObject::MenuHistory() {
  const CExSysMenuObject* menu = SysMenu();
  return menu != nullptr && menu->m_history;
}
bool CExMessageScreenObject::IsSkipAllowed() {
  const CExSysMenuObject* menu = SysMenu();
  return menu != nullptr && menu->IsSkipAllowed();
}
bool CExMessageScreenObject::HasPreviousPoint() {
  const CExSysMenuObject* menu = SysMenu();
  // -1 marks the absence of a point, so index 0 counts as a real one.
  return menu != nullptr && menu->m_prev_point != -1;
}
bool CExMessageScreenObject::HasNextPoint() {
  const CExSysMenuObject* menu = SysMenu();
  return menu != nullptr && menu->m_next != -1;
}
// SyncSkip and SyncAuto pass the same arguments as the kConfig branch of RunMenuCommand; change
// both places together.
void CExMessageScreenObject::SyncSkip() {
  if (CExSysMenuObject* menu = SysMenu()) menu->SyncSkip(false);
}
void CExMessageScreenObject::SyncAuto() {
  if (CExSysMenuObject* menu = SysMenu()) menu->SyncAuto(0);
}
void CExMessageScreenObject::SetAuto(bool on) {
  if (CExSysMenuObject* menu = SysMenu()) menu->SetAuto(on);
}
void CExMessageScreenObject::SetSkip(bool on) {
  if (CExSysMenuObject* menu = SysMenu()) menu->SetSkip(on, false);
}
bool CExMessageScreenObject::IsChildMenuOpen() {
  const CExSysMenuObject* menu = SysMenu();
  return menu != nullptr && menu->m_child_open;
}
void CExMessageScreenObject::CloseChildMenu() {
  if (CExSysMenuObject* menu = SysMenu()) menu->CloseChildMenu();
}

std::string CExMessageScreenObject::MenuElementUnderPointer() {
  const CExSysMenuObject* menu = SysMenu();
  if (menu == nullptr) return {};
  const platform::Point at = LogicalPointer();
  return menu->HitTest(at.x, at.y).str();
}

void CExMessageScreenObject::MenuButtonEvent(const std::string& name, int32_t state) {
  if (CExSysMenuObject* menu = SysMenu()) menu->OnButtonEvent(CStringUTF8(name), state, false);
}

// The result tells whether the name belongs to a menu command, not whether the command ran. An
// unknown name gives false, while a refused command or a missing menu still gives true, so the
// caller does not handle the name a second time.
bool CExMessageScreenObject::RunMenuCommand(const std::string& name, bool sync_after_config) {
  const SysMenuCommandRow* row = FindSysMenuCommand(CStringUTF8(name));
  if (row == nullptr) return false;
  CExSysMenuObject* menu = SysMenu();
  if (menu == nullptr) return true;
  // A command refused now does nothing (the press was taken before the
  // state changed).
  if (IsSysMenuCommandRefused(*menu, *row)) return true;
  CExTempManager* manager = CurrentTempManager();
  switch (row->command) {
    case SysMenuCommand::kHideWindow:
    case SysMenuCommand::kSeek:
      HideWindow();
      break;
    case SysMenuCommand::kToggleChildMenu:
      if (menu->m_child_open) {
        menu->CloseChildMenu();
      } else {
        menu->OpenChildMenu();
      }
      RequestRedraw();
      break;
    case SysMenuCommand::kReplayVoice:
      m_progression.ReplayVoice();
      break;
    case SysMenuCommand::kSaveLoad:
      RequestRedraw();
      // The window is hidden before the capture record is made ready and comes back only after the
      // save/load screen has ended.
      HideWindow();
      // The save's source: the screen as it was before any menu opened.
      if (manager != nullptr) manager->EnsureCapture();
      RunCellScreen(GameModeCell::kSaveLoad, true);
      ShowWindow();
      break;
    case SysMenuCommand::kBackLog:
      HideWindow();
      RunCellScreen(GameModeCell::kBackLog, false);
      // RunCellScreen returns once the screen has closed, or at once if the cell is empty, so the
      // window is restored in both cases.
      ShowWindow();
      break;
    case SysMenuCommand::kSkip:
      // The toggle starts from the stored setting, not from menu->m_skip: 1 turns skip off, while
      // 0 or any other value turns it on. kAuto below follows the same rule.
      menu->SetSkip(GetSetting("Text:TextSkip") != 1, false);
      RequestRedraw();
      break;
    case SysMenuCommand::kAuto:
      menu->SetAuto(GetSetting("Game:Auto") != 1);
      RequestRedraw();
      break;
    case SysMenuCommand::kConfig:
      HideWindow();
      RunCellScreen(GameModeCell::kConfig, false);
      // The configuration screen may have changed the skip and auto settings, so the menu is
      // brought into line before the window is shown again.
      if (sync_after_config) {
        menu->SyncSkip(false);
        menu->SyncAuto(0);
      }
      ShowWindow();
      break;
    case SysMenuCommand::kPrev:
      // AskDialog also gives 0 when the dialog cannot be run, so the jump then stays undone, just
      // as after a refusal.
      if (AskDialog(kPrevDialogKind) != 0) {
        CSeekManager* seek = manager != nullptr ? manager->GetSeekManager() : nullptr;
        CScriptVM* vm = Machine();
        if (seek != nullptr && vm != nullptr) seek->JumpTo(*vm, menu->GetSeekIndex());
      }
      break;
    case SysMenuCommand::kNext:
      // No jump happens here. The screen ends and leaves kResultNext on the script stack for the
      // script to act on.
      if (AskDialog(kNextDialogKind) != 0) Finish(kResultNext);
      break;
  }
  return true;
}

void CExMessageScreenObject::RunCellScreen(GameModeCell cell, bool save_load) {
  CExTempManager* manager = CurrentTempManager();
  ExModule* module = manager != nullptr ? manager->GetCell(cell) : nullptr;
  CScriptVM* vm = Machine();
  CVUMAWinApp* app = GetApp();
  // All checks come before the push below, so a cell that cannot run leaves no stray argument on
  // the script stack.
  if (module == nullptr || vm == nullptr || app == nullptr) return;
  // The count shows whether the module pushed a screen. With 3 objects before and 4 after, the
  // modal loop runs; with 3 after, there is no new screen to wait for and the method returns.
  const size_t before = app->GetRunObjectCount();
  // The save/load module opens its screen with sub-command 0; the others'
  // entry pushes their screen.
  if (save_load) vm->PushInt(0);
  CScript none(0);
  module->Execute(*vm, none);
  if (app->GetRunObjectCount() > before) app->RunModal();
}

// ---- Host: window side shared ----

void CExMessageScreenObject::CaptureScreen() {
  if (CExTempManager* manager = CurrentTempManager()) manager->CaptureScreen();
}

void CExMessageScreenObject::PlayDecideSound() {
  CExTempManager* manager = CurrentTempManager();
  if (CAdvComicAudioManager* audio = manager != nullptr ? manager->GetAudioManager() : nullptr) {
    audio->PlayPresetEffect1();
  }
}

void CExMessageScreenObject::PlayCancelSound() {
  CExTempManager* manager = CurrentTempManager();
  if (CAdvComicAudioManager* audio = manager != nullptr ? manager->GetAudioManager() : nullptr) {
    audio->PlayPresetEffect2();
  }
}

void CExMessageScreenObject::SetSkipLatch(bool on) {
  if (CInputDevices* input = GetInputDevices()) input->SetSkipFlag(on);
}

void CExMessageScreenObject::ResetWheel() {
  if (IMouse* mouse = Mouse()) mouse->SetWheelCount(0);
}

// ---- Host: voice channel 1 ----

bool CExMessageScreenObject::IsVoicePlaying() {
  CScriptVM* vm = Machine();
  return vm != nullptr && audio::CFuncVoice(*vm).IsPlaying(kVoiceChannel);
}

// Asks the channel for the name it is playing; the copy in m_voice_queue is not consulted.
CStringUTF8 CExMessageScreenObject::QueuedVoiceName() {
  CScriptVM* vm = Machine();
  return vm != nullptr ? audio::CFuncVoice(*vm).GetPlayingName(kVoiceChannel) : CStringUTF8();
}

// Copies the names because PlayMessageVoice clears the channel's queue before it plays, which
// would lose the remaining entries. The old copy is emptied before the machine is checked, so a
// failure leaves no names from an earlier message.
int32_t CExMessageScreenObject::TakeVoiceQueue() {
  m_voice_queue.clear();
  CScriptVM* vm = Machine();
  if (vm == nullptr) return 0;
  for (const auto& entry : audio::CFuncVoice(*vm).GetQueue(kVoiceChannel)) {
    m_voice_queue.push_back(entry.name);
  }
  return static_cast<int32_t>(m_voice_queue.size());
}

bool CExMessageScreenObject::PlayQueuedVoice(int32_t index, bool lower_music) {
  // With three names, 0 to 2 are accepted and -1 or 3 give false. The negative test must precede
  // the cast to size_t, which would turn -1 into a huge index.
  if (index < 0 || index >= static_cast<int32_t>(m_voice_queue.size()) || IsCtrlSkipActive()) {
    return false;
  }
  PlayMessageVoice(m_voice_queue[static_cast<size_t>(index)], lower_music);
  return true;
}

void CExMessageScreenObject::PlayMessageVoice(const CStringUTF8& name, bool lower_music) {
  if (lower_music) {
    // The same steps, and the music-under-voice task armed.
    PlayVoiceUnlessSkipping(name);
    return;
  }
  if (IsCtrlSkipActive()) return;
  CScriptVM* vm = Machine();
  if (vm == nullptr) return;
  audio::CFuncVoice voice(*vm);
  // Cleared even when the name is empty, so a message without a voice does not inherit entries
  // still waiting from the one before.
  voice.ClearQueue(kVoiceChannel);
  if (!name.str().empty()) voice.Play(name, 0, kVoiceChannel, true);
}

void CExMessageScreenObject::ClearVoiceQueue() {
  if (CScriptVM* vm = Machine()) audio::CFuncVoice(*vm).ClearQueue(kVoiceChannel);
}

void CExMessageScreenObject::StopVoice() {
  if (CScriptVM* vm = Machine()) audio::CFuncVoice(*vm).Stop(kVoiceChannel, true);
}

void CExMessageScreenObject::MarkRead(int32_t message_number) {
  CScriptVM* vm = Machine();
  // Negative numbers stop here, because the cast below would turn -1 into 4294967295.
  if (vm == nullptr || message_number < 0) return;
  try {
    // A number past the record is reported there and the game goes on.
    CExFuncOneMes(*vm, &m_context).MarkRead(static_cast<uint32_t>(message_number));
  } catch (const CExecException&) {
    // No read record in this game: nothing to mark.
  } catch (const CString&) {
  }
}

// ---- Host: other screens ----

void CExMessageScreenObject::RunBacklog() { RunCellScreen(GameModeCell::kBackLog, false); }

// 0 means either that the dialog returned 0 or that it could not be run. A missing message
// container does not prevent it: a null pointer is passed instead.
int32_t CExMessageScreenObject::AskDialog(int32_t kind) {
  CExTempManager* manager = CurrentTempManager();
  CScriptVM* vm = Machine();
  if (manager == nullptr || vm == nullptr) return 0;
  CMessageContainer* container = manager->GetMessageContainer();
  return manager->RunLocalDialog(*vm, kind, container != nullptr ? container->Get() : nullptr);
}

// The result is pushed before the running state is cleared, so it is already on the stack when the
// screen counts as ended. Each call pushes one value, so a run should finish once.
void CExMessageScreenObject::Finish(int32_t result) {
  if (CScriptVM* vm = Machine()) vm->PushInt(result);
  SetRunning(false);
}

}  // namespace gamemode
