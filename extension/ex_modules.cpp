/*
 * Ties script module 100, the extension ids and the game-mode cells to the functions that make or
 * run their modules. The extension creators take nothing from the virtual machine and hand back
 * modules that still await their script commands, while several game-mode creators set their
 * module up from the template's start arguments before handing it over. The lambdas capture
 * nothing: what they need comes in through ModuleCreateArgs or the manager passed to them. Modules
 * that work together find each other through the template manager, so a creator that looks up
 * another module depends on that one being there already or copes with null.
 */
#include "extension/ex_modules.h"

#include <memory>

#include "core/app/ex_context.h"
#include "core/app/vuma_win_app.h"
#include "extension/audio_ext_manager.h"
#include "extension/char_manager.h"
#include "extension/cross_anime.h"
#include "extension/ex_func_package.h"
#include "extension/fade_manager.h"
#include "extension/func_exec.h"
#include "extension/gamemode/audio_manager.h"
#include "extension/gamemode/containers.h"
#include "extension/gamemode/effect_manager.h"
#include "extension/gamemode/module_factory.h"
#include "extension/gamemode/seek_manager.h"
#include "extension/gamemode/sys_info.h"
#include "extension/gamemode/system_command.h"
#include "extension/gamemode/tasks.h"
#include "extension/gamemode/temp_manager.h"
#include "extension/gamemode/waits.h"
#include "gamemode/play/play_screen_common.h"
#include "extension/image_manager.h"
#include "gamemode/extra/config.h"
#include "gamemode/extra/extra_menu.h"
#include "gamemode/extra/music_mode.h"
#include "gamemode/play/backlog.h"
#include "gamemode/play/comic_screen.h"
#include "gamemode/play/fukidashi.h"
#include "gamemode/play/mes_wnd.h"
#include "gamemode/play/save_load.h"
#include "gamemode/play/seek_bar.h"
#include "gamemode/play/select.h"
#include "gamemode/play/title.h"
#include "script/func.h"

namespace extension {

using gamemode::GameModeCell;
using gamemode::ModuleCreateArgs;

namespace {

// The fade manager whose sprite tells the characters whether the screen is
// covered: the template manager's own, else extension id 1's.
CFadeManager* CoveringFadeManager() {
  // Looked up afresh at each call, since either fade manager can appear after the character
  // manager was made. A template manager without a fade manager of its own falls through to
  // extension id 1.
  ExContext* context = GetExContext();
  if (context == nullptr) return nullptr;
  if (gamemode::CExTempManager* manager = context->GetTempManager()) {
    if (CFadeManager* fade = manager->GetFadeManager()) return fade;
  }
  return context->GetModuleAs<CFadeManager>(ExContext::kFadeManager);
}

// Shared by extension id and template cell, so both kinds of character manager ask the same fade
// source. The function itself is passed, not its result: the search runs when the manager asks.
std::unique_ptr<CCharManager> MakeCharManager() {
  auto manager = std::make_unique<CCharManager>();
  manager->SetFadeSource(&CoveringFadeManager);
  return manager;
}

// The template's managers, set up from its start arguments and on its shared
// sync (steps 6-8 of its module creation).
std::unique_ptr<ExModule> MakeTemplateFadeManager(const ModuleCreateArgs& args) {
  // CreateFadeSprite throws a CString when the sprite or its animation cannot be made; the
  // unique_ptr then frees the half-built manager and the exception goes on to whoever runs the
  // creator.
  auto manager = std::make_unique<CFadeManager>();
  manager->CreateFadeSprite({args.context.FadePriority, args.context.ScreenFadeTime});
  return manager;
}

std::unique_ptr<ExModule> MakeTemplateImageManager(const ModuleCreateArgs& args) {
  auto manager = std::make_unique<CImageManager>();
  // The shared sync is passed as a raw pointer and stays owned by the context, so the context's
  // sync has to outlive the manager's use of it. The character manager below borrows the same one.
  manager->CreateImageSprites({args.context.ImagePriority, args.context.ImageSlotCount,
                               args.context.PageAnimeTime, args.context.SharedAnimeSync.get(),
                               nullptr});
  return manager;
}

std::unique_ptr<ExModule> MakeTemplateCharManager(const ModuleCreateArgs& args) {
  std::unique_ptr<CCharManager> manager = MakeCharManager();
  // The fade source is already in place at this point, because MakeCharManager sets it before
  // Initialize runs.
  manager->Initialize({args.context.CharEntryCount, args.context.CharPriority,
                       args.context.CharDefaultTime, args.context.SharedAnimeSync.get(), nullptr});
  return manager;
}

std::unique_ptr<ExModule> MakeEffectManager(const ModuleCreateArgs& args) {
  // The lambda keeps a pointer to the template manager rather than to args, which may be gone once
  // the creator returns. Image and character managers are fetched at each call of the lambda, so
  // either may be created or replaced after the effect manager; the template manager itself must
  // outlive it.
  gamemode::CExTempManager* manager = &args.manager;
  return std::make_unique<gamemode::CEffectManager>([manager] {
    return gamemode::CEffectManager::Targets{manager->GetImageManager(), manager->GetCharManager()};
  });
}

}  // namespace

// Stores only the entry point: CFuncExec is named here as the type that RunModule works with for
// number 100.
void RegisterExtensionModules(script::ModuleTable& table) {
  table.Set(100, &script::RunModule<CFuncExec>);
}

// The creators are set through a static function, so no ExContext object has to exist yet.
void RegisterExtensionCreators() {
  // One line per extension id.
  ExContext::SetModuleCreator(ExContext::kTempManager, [](CScriptVM&) {
    return std::make_unique<gamemode::CExTempManager>();
  });
  // Without a setup: until command 0 has run, this manager has no sprite, reports the screen as
  // not covered and ignores fades.
  ExContext::SetModuleCreator(ExContext::kFadeManager, [](CScriptVM&) { return std::make_unique<CFadeManager>(); });
  ExContext::SetModuleCreator(ExContext::kImageManager, [](CScriptVM&) { return std::make_unique<CImageManager>(); });
  // Goes through the helper rather than make_unique, as a bare CCharManager would have no fade
  // source.
  ExContext::SetModuleCreator(ExContext::kCharManager, [](CScriptVM&) { return MakeCharManager(); });
  ExContext::SetModuleCreator(ExContext::kCrossAnime, [](CScriptVM&) { return std::make_unique<CCrossAnime>(); });
  ExContext::SetModuleCreator(ExContext::kAudioManager,
                              [](CScriptVM&) { return CreateAudioManager(); });
  ExContext::SetModuleCreator(ExContext::kPackage,
                              [](CScriptVM&) { return expackage::CreatePackageModule(); });
}

// Creators with a dependency guard it themselves: the audio wait, the voice task and the start
// steps all test for a missing audio manager.
void RegisterGameModeCreators(gamemode::GameModeFactory& factory) {
  // One line per cell, in creation order.
  gamemode::RegisterExtraModes(factory);
  gamemode::RegisterMusicAndSceneModes(factory);
  factory.Set(GameModeCell::kSystemContainer, [](const ModuleCreateArgs& args) {
    // The container receives a pointer to the context, not a copy, so the context must stay alive
    // as long as the container uses it. Create runs before the cell gets the object.
    auto containers = std::make_unique<gamemode::CSystemContainer>(&args.context);
    containers->Create();
    return containers;
  });
  factory.Set(GameModeCell::kMessageContainer, [](const ModuleCreateArgs& args) {
    auto container = std::make_unique<gamemode::CMessageContainer>(&args.context);
    container->Create();
    return container;
  });
  factory.Set(GameModeCell::kUIHitret, [](const ModuleCreateArgs&) {
    return std::make_unique<gamemode::CExUIHitret>();
  });
  factory.Set(GameModeCell::kAudioManager, [](const ModuleCreateArgs& args) {
    auto audio = std::make_unique<gamemode::CAdvComicAudioManager>(args.context);
    // Both table calls take the same file name, loading first and parsing second. With the list
    // disabled neither runs and the manager is handed over without a music table from here.
    if (args.context.MusicListEnabled) {
      audio->LoadMusicTable(args.context.MusicListFile);
      audio->ParseMusicTable(args.context.MusicListFile);
    }
    return audio;
  });
  factory.Set(GameModeCell::kAudioWait, [](const ModuleCreateArgs& args) {
    auto wait = std::make_unique<gamemode::CAudioWait>();
    // The audio manager gets a plain pointer while the returned unique_ptr keeps ownership. If the
    // audio manager does not exist yet, the wait is still created but stays unconnected, so its
    // cell has to come after the audio manager's.
    if (auto* audio = args.manager.GetAudioManager()) audio->SetAudioWait(wait.get());
    return wait;
  });
  factory.Set(GameModeCell::kSysInfo, [](const ModuleCreateArgs& args) {
    return std::make_unique<gamemode::CExSysInfo>(args.context);
  });
  factory.Set(GameModeCell::kSaveLoad, [](const ModuleCreateArgs& args) { return gamemode::MakeSaveLoad(args); });
  factory.Set(GameModeCell::kFadeManager, [](const ModuleCreateArgs& args) { return MakeTemplateFadeManager(args); });
  factory.Set(GameModeCell::kImageManager, [](const ModuleCreateArgs& args) { return MakeTemplateImageManager(args); });
  factory.Set(GameModeCell::kCharManager, [](const ModuleCreateArgs& args) { return MakeTemplateCharManager(args); });
  factory.Set(GameModeCell::kEffectManager, [](const ModuleCreateArgs& args) { return MakeEffectManager(args); });
  factory.Set(GameModeCell::kMouseHideTask, [](const ModuleCreateArgs& args) {
    auto task = std::make_unique<gamemode::CMouseHideTask>(args.context);
    CVUMAWinApp* app = GetApp();
    // With no application object or no task list, the task is created all the same and simply not
    // added. The list gets a plain pointer; the owner is whoever receives the return value.
    if (CAppTask* tasks = app ? app->GetTaskList() : nullptr) tasks->Add(task.get());
    return task;
  });
  factory.Set(GameModeCell::kMusicVoiceTask,
              [](const ModuleCreateArgs& args) -> std::unique_ptr<ExModule> {
                // CMusicVoiceTask takes the audio manager by reference, so without one there is no
                // task and the cell gets null. The return type is spelled out because null and the
                // unique_ptr of the task would not deduce to one type.
                auto* audio = args.manager.GetAudioManager();
                if (audio == nullptr) return nullptr;
                return std::make_unique<gamemode::CMusicVoiceTask>(args.context, *audio);
              });
  // The template start's sound steps (4-7).
  factory.SetStartStep(4, [](gamemode::CExTempManager& manager, CScriptVM&, bool first) {
    if (auto* audio = manager.GetAudioManager()) audio->ApplyMusicStart(first);
  });
  factory.SetStartStep(5, [](gamemode::CExTempManager& manager, CScriptVM&, bool first) {
    if (auto* audio = manager.GetAudioManager()) audio->ApplyEffectStart(first);
  });
  factory.SetStartStep(6, [](gamemode::CExTempManager& manager, CScriptVM&, bool first) {
    if (auto* audio = manager.GetAudioManager()) audio->ApplyVoiceStart(first);
  });
  factory.SetStartStep(7, [](gamemode::CExTempManager& manager, CScriptVM&, bool) {
    if (auto* audio = manager.GetAudioManager()) audio->ApplyMovieVolume();
  });
  factory.Set(GameModeCell::kSeekManager, [](const ModuleCreateArgs& args) {
    auto seek = std::make_unique<gamemode::CSeekManager>(&args.context);
    // Connected before the factory receives the module, so the seek manager is never handed over
    // unconnected.
    seek->ConnectToMarkers();
    return seek;
  });
  factory.SetSystemCommand([](gamemode::CExTempManager& manager, CScriptVM& vm, int32_t command) {
    gamemode::SystemCommand(manager, vm, command);
  });
  gamemode::RegisterPlayCommonScreens(factory);  // system menu, dialog, local dialog
  gamemode::RegisterConfigScreen(factory);
  // Screens that need no extra arguments use the common template function directly; the comic and
  // select cells have creators of their own.
  factory.Set(GameModeCell::kBackLog, &gamemode::MakeScreenModule<gamemode::CExBackLog>);
  factory.Set(GameModeCell::kSeekFunc, &gamemode::MakeScreenModule<gamemode::CExSeekFunc>);
  factory.Set(GameModeCell::kMesWnd, &gamemode::MakeScreenModule<gamemode::CExMesWnd>);
  factory.Set(GameModeCell::kFukidashi, &gamemode::MakeScreenModule<gamemode::CExFukidashi>);
  factory.Set(GameModeCell::kComicFunc, &gamemode::MakeComicFunc);
  factory.Set(GameModeCell::kTitle, &gamemode::MakeScreenModule<gamemode::CExTitle>);
  factory.Set(GameModeCell::kSelect, &gamemode::MakeSelect);
  // Gives the factory a way to save the read text and flags without knowing the function that does
  // it.
  factory.SetSaveReadText(
      [](gamemode::CExTempManager& manager) { gamemode::SaveReadTextAndFlags(manager); });
}

}  // namespace extension
