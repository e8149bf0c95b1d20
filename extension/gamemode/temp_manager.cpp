/*
 * Dispatches the template's script sub-commands to modules held in fixed cells and carries the
 * state they share. Execute pops the sub number and either handles it here or routes it to a
 * cell's module. Start stores the arguments, creates the modules on the first call, loads the
 * settings and then runs the factory's start steps; this order matters because later steps depend
 * on earlier ones. SaveSystemStatus writes the settings and goes through Start again with new
 * arguments. The capture functions keep one screen picture together with the message text it was
 * taken with.
 */
#include "extension/gamemode/temp_manager.h"

#include <filesystem>
#include <system_error>
#include <vector>

#include "core/app/app_task.h"
#include "core/app/display_placement.h"
#include "core/app/input_devices.h"
#include "core/app/mouse.h"
#include "core/app/run_object.h"
#include "core/app/vuma_win_app.h"
#include "core/app/vuma_win_doc.h"
#include "core/base/exceptions.h"
#include "core/base/path_macros.h"
#include "core/base/system_info.h"
#include "extension/gamemode/settings_defaults.h"
#include "extension/gamemode/sys_info.h"
#include "modules/func_capture.h"
#include "modules/func_style.h"
#include "modules/module_args.h"
#include "render/sprite.h"
#include "script/script_vm.h"
#include "ui/style_package.h"

namespace gamemode {
namespace {

constexpr const char* kStackMissing = "Stack does not exist.";
constexpr const char* kLocalDialogPackage = "localdialog";
constexpr const char* kLocalDialogFile = "dialog.style";

// The values above the frame base.
size_t AvailableArguments(CScriptVM& vm) {
  const size_t size = vm.GetValueStack().size();
  const size_t base = vm.GetFrameBase();
  // The sizes are unsigned, so a stack shorter than the base must answer 0 here; 3 - 5 would wrap
  // to a huge count.
  return size > base ? size - base : 0;
}

IProfileJson* SettingNode(CProfileJsonDocument* document, const char* section, const char* key) {
  if (document == nullptr || document->GetRoot() == nullptr) return nullptr;
  IProfileJson* object = document->GetRoot()->GetMember(CStringUTF8(section));
  // Only an object is searched by key. The check keeps an array from treating the key as an index.
  if (object == nullptr || (object->GetKind() & kJsonObject) == 0) return nullptr;
  return object->GetMember(CStringUTF8(key));
}

}  // namespace

// The right and bottom edges are outside: left 10 and right 20 cover 10 to 19. Rectangles that
// share an edge never both hit, and one of zero width hits nothing.
bool HitTestRect(const HitRect& rect, int32_t x, int32_t y) {
  return x >= rect.left && x < rect.right && y >= rect.top && y < rect.bottom;
}

bool HitTestRect(const HitRect& rect, uint32_t point) {
  // x is in the low half and y in the high half, both signed, so points left of or above the
  // origin survive: 0x0014FFFF is x = -1, y = 20.
  const auto x = static_cast<int16_t>(point & 0xFFFF);
  const auto y = static_cast<int16_t>(point >> 16);
  return HitTestRect(rect, x, y);
}

// Takes over an object that is not persistent: without an application to run it, it is deleted
// here. Callers must not use such a pointer afterwards.
void RunObjectModal(CRunObject* object) {
  if (object == nullptr) return;
  CVUMAWinApp* app = GetApp();
  if (app == nullptr) {
    if (!object->IsPersistent()) delete object;
    return;
  }
  const size_t before = app->GetRunObjectCount();
  app->PushRunObject(object);
  // The modal loop starts only if the push really added an object. Otherwise it would run for
  // whatever was on the stack before.
  if (app->GetRunObjectCount() > before) app->RunModal();
}

CExTempManager::CExTempManager(const GameModeFactory* factory)
    : m_factory(factory != nullptr ? factory : &GlobalGameModeFactory()) {}

CExTempManager::~CExTempManager() { ReleaseModules(); }

// Replacing a module destroys the one in the cell, so pointers from GetCell end with it. kCount
// means "no cell" and is ignored.
void CExTempManager::SetCell(GameModeCell cell, std::unique_ptr<ExModule> module) {
  if (cell == GameModeCell::kCount) return;
  m_cells[static_cast<size_t>(cell)] = std::move(module);
}

// Both dialog numbers share one cell. Numbers that Execute handles itself are not listed, and they
// answer kCount as unknown ones do.
GameModeCell CExTempManager::RouteOf(int32_t sub) {
  switch (sub) {
    case kSubSysInfo: return GameModeCell::kSysInfo;
    case kSubConfig: return GameModeCell::kConfig;
    case kSubSaveLoad: return GameModeCell::kSaveLoad;
    case kSubDialog4:
    case kSubDialog9: return GameModeCell::kDialog;
    case kSubSeekManager: return GameModeCell::kSeekManager;
    case kSubUIHitret: return GameModeCell::kUIHitret;
    case kSubFade: return GameModeCell::kFadeManager;
    case kSubImage: return GameModeCell::kImageManager;
    case kSubChar: return GameModeCell::kCharManager;
    case kSubAudio: return GameModeCell::kAudioManager;
    case kSubEffect: return GameModeCell::kEffectManager;
    case kSubMesWnd: return GameModeCell::kMesWnd;
    case kSubFukidashi: return GameModeCell::kFukidashi;
    case kSubSelect: return GameModeCell::kSelect;
    case kSubTitle: return GameModeCell::kTitle;
    case kSubComic: return GameModeCell::kComicFunc;
    case kSubSeekFunc: return GameModeCell::kSeekFunc;
    case kSubExtra: return GameModeCell::kExtra;
    default: return GameModeCell::kCount;
  }
}

void CExTempManager::ShowModuleMissing(CScriptVM&, int32_t sub) {
  ShowGameModeError(m_context, CStringUTF8("サブコマンド ") + CStringUTF8(std::to_string(sub)) +
                                   CStringUTF8(" のモジュールがありません。"));
}

void CExTempManager::Execute(CScriptVM& vm, CScript& script) {
  // Refreshed on each call, so that messages go to the host of the VM now calling.
  m_context.Host = &vm.GetHost();
  const int32_t sub = vm.PopInt();
  switch (sub) {
    case kSubStart:
      Start(vm);
      return;
    case kSubSaveSystemStatus:
      SaveSystemStatus(vm);
      return;
    case kSubCapture:
      CaptureCommand(vm);
      return;
    case kSubAnimeSync: {
      // Popped before the null check, so the stack ends up the same whether or not a sync object
      // exists.
      const bool abort = vm.PopInt() == 1;
      modules::CSpriteAnimeSync* sync = m_context.SharedAnimeSync.get();
      if (sync == nullptr) return;
      if (abort) {
        sync->Abort();
      } else {
        sync->Run();
        vm.GetHost().SetRedrawFlag();
      }
      return;
    }
    case kSubSystemCommand:
      SystemCommand(vm, script);
      return;
    case kSubDialog4:
    case kSubDialog9:
      RunDialogKind(vm, sub == kSubDialog4 ? 4 : 9);
      return;
    default:
      break;
  }
  const GameModeCell cell = RouteOf(sub);
  if (cell == GameModeCell::kCount) return;  // an unknown sub takes nothing more
  ExModule* module = GetCell(cell);
  // A known number with an empty cell is reported, while an unknown number is ignored above. The
  // module's arguments are still on the stack in both cases.
  if (module == nullptr) {
    ShowModuleMissing(vm, sub);
    return;
  }
  module->Execute(vm, script);
}

void CExTempManager::RunDialogKind(CScriptVM& vm, int32_t kind) {
  ExModule* dialog = GetCell(GameModeCell::kDialog);
  if (dialog == nullptr) {
    ShowModuleMissing(vm, kind == 4 ? kSubDialog4 : kSubDialog9);
    return;
  }
  // Execute has already popped the sub number, so the kind is pushed for the dialog module to find
  // on the stack.
  vm.PushInt(kind);
  // The dialog module pushes its dialog object; it runs without a script of
  // its own (a stand-in script: the module never runs it).
  CScript none(0);
  dialog->Execute(vm, none);
  if (CVUMAWinApp* app = GetApp()) app->RunModal();
}

// ---- Start ----

void CExTempManager::Start(CScriptVM& vm) {
  const size_t available = AvailableArguments(vm);
  if (available < static_cast<size_t>(kTemplateArgumentCount)) {
    // Too few values are all dropped, so no partial list is left in the frame. The context keeps
    // its earlier arguments.
    for (size_t i = 0; i < available; ++i) vm.Pop();
    ShowGameModeError(m_context, CStringUTF8(kStackMissing));
    return;
  }
  std::vector<CScriptValue> values(kTemplateArgumentCount);
  // The top of the stack is argument 1, so argument n lands in values[n - 1]; argument 97, for
  // example, is values[96]. All are popped before any is stored.
  for (CScriptValue& value : values) vm.Pop(value);
  for (const TemplateArgument& argument : TemplateArguments()) {
    StoreTemplateArgument(m_context, argument, values[static_cast<size_t>(argument.number - 1)]);
  }

  const bool first = !m_started;
  if (first) {
    if (!m_context.SharedAnimeSync) {
      m_context.SharedAnimeSync = std::make_unique<modules::CSpriteAnimeSync>();
    }
    if (!m_context.SettingsDocument) {
      m_context.SettingsDocument = std::make_unique<CProfileJsonDocument>();
    }
    CSystemInfo& system = CSystemInfo::Instance();
    // The two arrays run in parallel: a kind and its counter must keep the same index.
    int32_t* counts[] = {&m_context.MusicChannelCount, &m_context.EffectChannelCount,
                         &m_context.VoiceChannelCount};
    const char* kinds[] = {"music", "effect", "voice"};
    for (int i = 0; i < 3; ++i) {
      const uint32_t count = system.GetAudioCount(CStringUTF8(kinds[i]));
      *counts[i] = static_cast<int32_t>(count);
      system.SetAudioCount(CStringUTF8(kinds[i]), count);
    }
    CreateModules(vm);
  }
  // Loaded on every start, after the modules exist and before the steps and the speed mode, which
  // reads "System:Effect" from the result.
  LoadSystemStatus();
  // A step without a handler is skipped. `first` tells a handler whether the modules are new or
  // kept from an earlier start.
  for (int32_t step : {4, 5, 6, 7}) {
    if (const GameModeFactory::StartStep* handler = m_factory->GetStartStep(step)) {
      (*handler)(*this, vm, first);
    }
  }
  // Set before step 9, so that its handler runs with the new speed mode.
  ApplySpeedMode();
  if (const GameModeFactory::StartStep* handler = m_factory->GetStartStep(9)) {
    (*handler)(*this, vm, first);
  }
  // Set last: if creating a module throws, the next Start counts as the first again and fills only
  // the cells still empty.
  m_started = true;
}

void CExTempManager::ApplySpeedMode() {
  auto* sys_info = GetCellAs<CExSysInfo>(GameModeCell::kSysInfo);
  if (sys_info == nullptr) return;
  const int32_t effect = sys_info->GetInt(CStringUTF8("System:Effect"));
  // A boolean setting reads as 1 or 0, so true selects the normal mode. A missing key reads as 0
  // and selects the instant one.
  const int32_t mode = effect == 1 ? kSpeedModeNormal : kSpeedModeInstant;
  if (script::ScriptHost* host = MessageHost(m_context)) {
    host->SetAnimationSpeedMode(mode);
  } else {
    CSystemInfo::Instance().SetSpeedMode(mode);
  }
}

void CExTempManager::CreateModules(CScriptVM& vm) {
  const ModuleCreateArgs args{*this, m_context, vm};
  for (const CreateStep& step : kCreateSteps) {
    if (step.step == 5 && !m_context.ExtraButtonEnabled) continue;
    std::unique_ptr<ExModule>& cell = m_cells[static_cast<size_t>(step.cell)];
    // A filled cell is kept, which covers modules set beforehand and those made by an attempt that
    // threw later on.
    if (cell) continue;
    const GameModeFactory::Creator& creator = m_factory->Get(step.cell);
    if (!creator) continue;
    std::unique_ptr<ExModule> made;
    try {
      made = creator(args);
    } catch (const CExecException&) {
      throw;
    } catch (const CStringUTF8& message) {
      // A creator may throw a plain text; it is wrapped so that it travels as a CExecException
      // like the script errors.
      throw CExecException(message);
    }
    if (!made) {
      // Only the fade and image managers are required here. Another module that could not be made
      // leaves its cell empty, and a sub-command for it then reports the gap.
      if (step.cell == GameModeCell::kFadeManager) {
        throw CExecException("フェードオブジェクトの作成に失敗しました。");
      }
      if (step.cell == GameModeCell::kImageManager) {
        throw CExecException("イメージオブジェクトの作成に失敗しました。");
      }
      continue;
    }
    // A creator may have filed its module itself; the cell keeps the first.
    if (!cell) cell = std::move(made);
  }
}

void CExTempManager::ReleaseModules() {
  // The tasks leave the task list before anything they use goes.
  if (CVUMAWinApp* app = GetApp()) {
    if (CAppTask* tasks = app->GetTaskList()) {
      for (GameModeCell cell : {GameModeCell::kMouseHideTask, GameModeCell::kMusicVoiceTask}) {
        // Cells hold ExModule pointers while the list holds tasks, so the cast crosses from one
        // base class to the other. An empty cell casts to null.
        if (auto* task = dynamic_cast<IAppTask*>(GetCell(cell))) tasks->Remove(task);
      }
    }
  }
  // The documents go before the modules, so no module's destructor may use them.
  m_context.SharedAnimeSync.reset();
  m_context.SettingsDocument.reset();
  m_context.GalleryDocument.reset();
  m_context.SoundDataDocument.reset();
  m_context.SceneDocument.reset();
  using C = GameModeCell;
  // The order is spelled out because array order would not give it. A new cell needs a place here
  // to be released in a chosen order.
  for (C cell : {C::kUIHitret, C::kConfig, C::kDialog, C::kSysInfo, C::kMesWnd, C::kComicFunc,
                 C::kFukidashi, C::kBackLog, C::kSelect, C::kSysMenu, C::kSaveLoad, C::kTitle,
                 C::kExtra, C::kCgMode, C::kMusicMode, C::kSceneMode, C::kSeekFunc,
                 C::kSeekManager, C::kFadeManager, C::kImageManager, C::kCharManager,
                 C::kAudioManager, C::kAudioWait, C::kEffectManager, C::kSystemContainer,
                 C::kMessageContainer, C::kMouseHideTask, C::kMusicVoiceTask}) {
    m_cells[static_cast<size_t>(cell)].reset();
  }
  m_capture_layer = nullptr;
  m_capture_life.reset();
}

// ---- Settings file ----

CStringUTF8 CExTempManager::SettingsFilePath() const {
  // The mode is part of the name, so each presentation mode keeps its own settings: mode "adv"
  // gives "%SAVE%adv_systemstatus.json" before the macro is expanded.
  CStringUTF8 path = CStringUTF8("%SAVE%") + m_context.PresentationMode +
                     CStringUTF8("_systemstatus.json");
  ExpandPathMacros(path);
  return path;
}

void CExTempManager::LoadSystemStatus() {
  if (!m_context.SettingsDocument) m_context.SettingsDocument = std::make_unique<CProfileJsonDocument>();
  const CStringUTF8 path = SettingsFilePath();
  std::error_code ec;
  // The error_code form does not throw for a bad path. A missing file is the normal first run, so
  // it gets the defaults without a message.
  if (path.IsEmpty() || !std::filesystem::is_regular_file(path.str(), ec)) {
    BuildNewSettings(m_context, *m_context.SettingsDocument);
    return;
  }
  // Loaded into a separate document, so the current one is replaced only when the new one has a
  // root and every table key.
  auto document = std::make_unique<CProfileJsonDocument>();
  if (!document->LoadFile(path)) {
    ShowGameModeError(m_context, CStringUTF8("設定ファイルを読み込めませんでした。\n") + path);
  } else if (document->HasError()) {
    ShowGameModeError(m_context, document->GetErrorText() + CStringUTF8("\n") + path);
  }
  if (document->GetRoot() == nullptr) document->SetRoot(std::make_unique<IProfileJsonObject>());
  MergeMissingSettings(m_context, *document->GetRoot());
  m_context.SettingsDocument = std::move(document);
  // Skip and auto mode do not carry over from the file: skip returns to its start argument and
  // auto is switched off, whatever was saved.
  if (IProfileJson* skip = SettingNode(m_context.SettingsDocument.get(), "Text", "TextSkip")) {
    skip->SetBool(m_context.DefaultTextSkip);
  }
  if (IProfileJson* automatic = SettingNode(m_context.SettingsDocument.get(), "Game", "Auto")) {
    automatic->SetBool(false);
  }
}

bool CExTempManager::WriteSystemStatus() {
  const CStringUTF8 path = SettingsFilePath();
  CProfileJsonDocument* document = m_context.SettingsDocument.get();
  if (path.IsEmpty() || document == nullptr || !document->SaveFile(path)) {
    ShowGameModeError(m_context, CStringUTF8("設定ファイルを保存できませんでした。\n") + path);
    return false;
  }
  return true;
}

void CExTempManager::SaveSystemStatus(CScriptVM& vm) {
  // The arguments of the restart are checked before anything is written.
  if (AvailableArguments(vm) < static_cast<size_t>(kTemplateArgumentCount)) {
    Start(vm);  // drops what is there with one message
    return;
  }
  if (!WriteSystemStatus()) {
    // The changes stay in memory; the arguments still leave the stack.
    std::vector<CScriptValue> values(kTemplateArgumentCount);
    // Pops and stores as Start does, but without reloading. A reload would replace the unsaved
    // changes with the older file.
    for (CScriptValue& value : values) vm.Pop(value);
    for (const TemplateArgument& argument : TemplateArguments()) {
      StoreTemplateArgument(m_context, argument, values[static_cast<size_t>(argument.number - 1)]);
    }
    return;
  }
  // The pointer stays good across the Start below, because a restart keeps filled cells.
  auto* save_load = dynamic_cast<ISaveLoadServices*>(GetCell(GameModeCell::kSaveLoad));
  if (save_load != nullptr) save_load->WriteSaveLoadJson();
  // The settings were just written, so the old tree can go. Start builds the document again from
  // the file named by the new arguments' mode.
  if (m_context.SettingsDocument) m_context.SettingsDocument->SetRoot(nullptr);
  Start(vm);
  if (save_load != nullptr) save_load->LoadSaveLoadJson();
  // Tested after Start, so it is the mode from the new arguments that counts.
  if (m_context.IsAdvMode()) {
    if (auto* images = dynamic_cast<IImageBankServices*>(GetCell(GameModeCell::kImageManager))) {
      images->AddBanksToLayerList();
    }
  }
}

void CExTempManager::ResetSettingsPage(int32_t page) {
  CProfileJsonDocument* document = m_context.SettingsDocument.get();
  if (document == nullptr || document->GetRoot() == nullptr) return;
  // The namespace is needed: inside the class the plain name finds this member function, not the
  // one that writes the defaults.
  gamemode::ResetSettingsPage(m_context, *document->GetRoot(), page);
}

// ---- Services ----

int32_t CExTempManager::RunLocalDialog(CScriptVM& vm, int32_t kind, render::ISpriteLayer* parent) {
  NamedObjectMap<CDocumentObject>* registry = modules::FindStyleRegistry(vm.GetHost());
  if (registry == nullptr) return 0;
  const CStringUTF8 name(kLocalDialogPackage);
  // The package is loaded once and stays in the registry, so later dialogs reuse it. A failed load
  // hands over a null object, and the lookup below then decides.
  if (registry->find(name) == registry->end()) {
    auto package = std::make_unique<CStylePackage>();
    std::unique_ptr<CDocumentObject> filed;
    if (package->Load(CStringUTF8(kLocalDialogFile), false)) filed = std::move(package);
    modules::EnsureNamedPackage(*registry, name, filed);
  }
  auto found = registry->find(name);
  auto* package = found != registry->end() ? dynamic_cast<CStylePackage*>(found->second.get()) : nullptr;
  // Without its package the dialog is not shown: the load reported why.
  if (package == nullptr) return 0;
  const GameModeFactory::LocalDialogCreator& creator = m_factory->GetLocalDialog();
  if (!creator) return 0;
  std::unique_ptr<CRunObject> dialog = creator(LocalDialogArgs{*this, m_context, package, parent});
  if (!dialog) return 0;
  // Taken before the kind is pushed, so the check after the dialog can tell whether an answer was
  // left. With a depth of 3, at least 4 values must remain; otherwise the answer is 0 and the
  // caller's own values stay untouched.
  const size_t depth = vm.GetValueStack().size();
  vm.PushInt(kind);
  // release() gives the dialog to RunObjectModal, which deletes it or passes it to the
  // application.
  RunObjectModal(dialog.release());
  // The dialog leaves its answer where the kind was.
  if (vm.GetValueStack().size() < depth + 1) return 0;
  return vm.PopInt();
}

void CExTempManager::WarpMouse(int32_t x, int32_t y) {
  if (!m_context.IsAdvMode()) return;
  auto* sys_info = GetCellAs<CExSysInfo>(GameModeCell::kSysInfo);
  // Acts only when the player's option reads exactly 1. The mode is tested first, so other modes
  // never look the setting up.
  if (sys_info == nullptr || sys_info->GetInt(CStringUTF8("System:MouseMove")) != 1) return;
  CInputDevices* input = GetInputDevices();
  IMouse* mouse = input != nullptr ? input->GetMouse() : nullptr;
  if (mouse == nullptr) return;
  // The caller gives logical pixels; the mouse works in client pixels, which depend on how the
  // display is placed in the window.
  mouse->SetPosition(LogicalToClient(platform::Point{x, y}, CurrentDisplayPlacement()));
}

void CExTempManager::SystemCommand(CScriptVM& vm, CScript&) {
  const GameModeFactory::SystemCommandHandler& handler = m_factory->GetSystemCommand();
  if (!handler) {
    ShowModuleMissing(vm, kSubSystemCommand);
    return;
  }
  const int32_t command = vm.PopInt();
  handler(*this, vm, command);
}

void CExTempManager::SaveReadTextAndFlags() {
  if (const GameModeFactory::SaveReadTextHandler& handler = m_factory->GetSaveReadText()) {
    handler(*this);
  }
}

// ---- Capture ----

render::ISpriteLayer* CExTempManager::GetCaptureLayer() const {
  // The sprite may be deleted elsewhere while the raw pointer remains. The liveness handle tells,
  // so the layer should be read through this function.
  return m_capture_life.expired() ? nullptr : m_capture_layer;
}

render::ISpriteLayer* CExTempManager::MakeCapture() {
  auto* save_load = dynamic_cast<ISaveLoadServices*>(GetCell(GameModeCell::kSaveLoad));
  // The picture size comes from the save/load module. Without it nothing is captured and the
  // earlier capture and text stay.
  if (save_load == nullptr) return nullptr;
  int32_t width = 0;
  int32_t height = 0;
  save_load->GetThumbSize(width, height);
  // The text is copied with the picture, so a later message does not change what belongs to this
  // capture.
  m_captured_text = m_current_message_text;
  render::ISpriteLayer* layer = modules::CreateCaptureSprite(width, height);
  m_capture_layer = layer;
  m_capture_life = layer != nullptr ? layer->GetLiveness() : script::Liveness();
  return layer;
}

render::ISpriteLayer* CExTempManager::CaptureScreen() {
  // Takes one picture until ClearCapture. A failed attempt leaves the flag at 0 and can be
  // repeated; EnsureCapture neither tests nor sets it.
  if (m_capture_taken != 0) return nullptr;
  render::ISpriteLayer* layer = MakeCapture();
  if (layer != nullptr) m_capture_taken = 1;
  return layer;
}

CStringUTF8 CExTempManager::EnsureCapture() {
  // A live capture is reused, so the text returned is the one from its time, not the current
  // message.
  if (GetCaptureLayer() == nullptr) MakeCapture();
  return m_captured_text;
}

// Only forgets the sprite, without deleting it. The captured text stays until the next capture
// overwrites it.
void CExTempManager::ClearCapture() {
  m_capture_layer = nullptr;
  m_capture_life.reset();
  m_capture_taken = 0;
}

void CExTempManager::CaptureCommand(CScriptVM& vm) {
  const CStringUTF8 text = EnsureCapture();
  // EnsureCapture must run before the layer is read, since it may create it. The text is pushed
  // first, which leaves the sprite on top of the stack.
  vm.PushText(text);
  vm.Push(modules::MakeSpriteValue(GetCaptureLayer()));
}

}  // namespace gamemode
