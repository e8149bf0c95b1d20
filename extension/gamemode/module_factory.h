#pragma once
// GameModeFactory: how the template manager makes the game-mode modules. One
// creator per cell; the engine assembly registers them (one line each, in
// extension/ex_modules.cpp), and in-process runs swap in stand-ins
// (engine::Options::game_modules). CExTempManager::CreateModules walks
// kCreateSteps and fills each empty cell whose creator is registered; a cell
// without a creator stays empty and its sub-command answers "module not built".
//
// A creator makes its module and completes it (the screen modules create
// their screen object, the containers their sprites): it may throw a bare
// message (CString or CStringUTF8), which the manager turns into a
// CExecException. A creator that answers null for the fade or image manager
// fails the start with that manager's message; for another cell it leaves
// the cell empty.
//
// Also the local dialog: the creator of the non-persistent dialog object that
// CExTempManager::RunLocalDialog runs on the package "localdialog".
//
// Main thread only.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

#include "core/app/ex_context.h"

class CRunObject;
class CScriptVM;
class CStylePackage;
namespace render {
class ISpriteLayer;
}

namespace gamemode {

class CExTempManager;
struct TemplateContext;

// The manager's module cells, in the manager's order.
enum class GameModeCell : int32_t {
  kUIHitret,         // CExUIHitret (with its persistent object)
  kConfig,           // CExConfig
  kDialog,           // CExDialog
  kMesWnd,           // CExMesWnd
  kFukidashi,        // CExFukidashi
  kSelect,           // CExSelect
  kSysMenu,          // CExSysMenu
  kBackLog,          // CExBackLog
  kSysInfo,          // CExSysInfo
  kSaveLoad,         // CExSaveLoad
  kTitle,            // CExTitle
  kSeekFunc,         // CExSeekFunc
  kComicFunc,        // CExComicFunc
  kFadeManager,      // the manager's own CFadeManager
  kImageManager,     // the manager's own CImageManager
  kCharManager,      // the manager's own CCharManager
  kAudioManager,     // CAdvComicAudioManager
  kAudioWait,        // CAudioWait, persistent, handed to the audio manager
  kEffectManager,    // CEffectManager
  kSystemContainer,  // CSystemContainer with BANK 0 and BANK 1
  kSeekManager,      // CSeekManager
  kMessageContainer, // the message-container record with its container
  kMouseHideTask,    // CMouseHideTask (added to the task list by its creator)
  kMusicVoiceTask,   // CMusicVoiceTask (not added: the voice players add it)
  kExtra,            // CExExtra (with its container)
  kCgMode,           // CExCgMode (with its gallery objects)
  kMusicMode,        // CExMusicMode
  kSceneMode,        // CExSceneMode
  kCount
};
inline constexpr size_t kGameModeCellCount = static_cast<size_t>(GameModeCell::kCount);

// The cell's class name, for messages and tests.
std::string_view GameModeCellName(GameModeCell cell);

// One creation of CreateModules: its step (1..13) and the cell it fills.
struct CreateStep {
  int32_t step;
  GameModeCell cell;
};
// The creation order. Step 5 (the extra modes) runs only with
// ExtraButtonEnabled.
inline constexpr std::array<CreateStep, 28> kCreateSteps = {{
    {1, GameModeCell::kSystemContainer},
    {2, GameModeCell::kMessageContainer},
    {3, GameModeCell::kConfig},
    {3, GameModeCell::kDialog},
    {3, GameModeCell::kMesWnd},
    {3, GameModeCell::kComicFunc},
    {3, GameModeCell::kSeekFunc},
    {3, GameModeCell::kFukidashi},
    {3, GameModeCell::kBackLog},
    {3, GameModeCell::kSelect},
    {3, GameModeCell::kSysMenu},
    {3, GameModeCell::kSaveLoad},
    {3, GameModeCell::kTitle},
    {4, GameModeCell::kUIHitret},
    {5, GameModeCell::kExtra},
    {5, GameModeCell::kCgMode},
    {5, GameModeCell::kMusicMode},
    {5, GameModeCell::kSceneMode},
    {6, GameModeCell::kFadeManager},
    {7, GameModeCell::kImageManager},
    {8, GameModeCell::kCharManager},
    {9, GameModeCell::kAudioManager},
    {10, GameModeCell::kAudioWait},
    {11, GameModeCell::kEffectManager},
    {11, GameModeCell::kSysInfo},
    {11, GameModeCell::kSeekManager},
    {12, GameModeCell::kMouseHideTask},
    {13, GameModeCell::kMusicVoiceTask},
}};

// What a creator gets: the manager (its cells made so far: a later step may
// hand itself to an earlier module, as the wait to the audio manager), the
// configuration, and the VM of the start call.
struct ModuleCreateArgs {
  CExTempManager& manager;
  TemplateContext& context;
  CScriptVM& vm;
};

// What the local dialog's creator gets: the dialog package (null never
// reaches it) and the parent sprite the dialog attaches its objects to.
struct LocalDialogArgs {
  CExTempManager& manager;
  TemplateContext& context;
  CStylePackage* package;
  render::ISpriteLayer* parent;
};

class GameModeFactory {
 public:
  using Creator = std::function<std::unique_ptr<ExModule>(const ModuleCreateArgs& args)>;
  // A non-persistent run object (the frame owns it once pushed); the kind is
  // on the value stack when it starts, the answer left there when it ends.
  using LocalDialogCreator = std::function<std::unique_ptr<CRunObject>(const LocalDialogArgs& args)>;

  void Set(GameModeCell cell, Creator creator) { m_creators[Index(cell)] = std::move(creator); }
  const Creator& Get(GameModeCell cell) const { return m_creators[Index(cell)]; }
  bool Has(GameModeCell cell) const { return static_cast<bool>(m_creators[Index(cell)]); }

  void SetLocalDialog(LocalDialogCreator creator) { m_local_dialog = std::move(creator); }
  const LocalDialogCreator& GetLocalDialog() const { return m_local_dialog; }

  // A step of Start served by a module of another file: 4 music, 5 effect, 6
  // voice channels, 7 movie volume, 9 the message window's text settings.
  // `first` is true on the first start.
  using StartStep = std::function<void(CExTempManager& manager, CScriptVM& vm, bool first)>;
  void SetStartStep(int32_t step, StartStep handler);
  const StartStep* GetStartStep(int32_t step) const;

  // Sub-command 9 (the command already popped) and the save of the read
  // record and the "Global" flag bank.
  using SystemCommandHandler =
      std::function<void(CExTempManager& manager, CScriptVM& vm, int32_t command)>;
  using SaveReadTextHandler = std::function<void(CExTempManager& manager)>;
  void SetSystemCommand(SystemCommandHandler handler) { m_system_command = std::move(handler); }
  const SystemCommandHandler& GetSystemCommand() const { return m_system_command; }
  void SetSaveReadText(SaveReadTextHandler handler) { m_save_read_text = std::move(handler); }
  const SaveReadTextHandler& GetSaveReadText() const { return m_save_read_text; }

  // Forgets every creator.
  void Clear() { *this = GameModeFactory(); }

 private:
  static size_t Index(GameModeCell cell) { return static_cast<size_t>(cell); }

  std::array<Creator, kGameModeCellCount> m_creators;
  LocalDialogCreator m_local_dialog;
  std::array<StartStep, 10> m_start_steps;
  SystemCommandHandler m_system_command;
  SaveReadTextHandler m_save_read_text;
};

// The factory the engine assembly fills and new template managers use.
GameModeFactory& GlobalGameModeFactory();

}  // namespace gamemode
