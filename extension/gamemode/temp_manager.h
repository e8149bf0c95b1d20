#pragma once
// CExTempManager: the template manager, module 100's extension 0. The owner
// and switchboard of the game-mode layer: sub-command 0 (Start) takes the
// game's configuration (103 arguments) into its TemplateContext, creates
// every game-mode module once through the GameModeFactory, loads the settings
// file and applies the stored options; every later game-mode call passes
// through Execute, which forwards it by sub-command to the module serving it.
//
// Sub-commands: 0 Start, 1 settings (CExSysInfo), 2 configuration, 3
// save/load, 4 and 5 the modal dialogs of kinds 4 and 9, 6 CaptureCommand, 7
// the shared sync (1 abort, else run), 8 seek manager, 9 system command, 10
// hit-return, 11-13 the own fade, image and character managers, 14 audio, 15
// effect, 16 message window, 17 balloon, 18 choices, 19 title, 20 comic, 21
// seek bar, 22 extra menu, 99 SaveSystemStatus. Another number pops nothing
// more. A sub-command whose module is not built shows "サブコマンド %d のモ
// ジュールがありません。" with the script trace and pops nothing more.
//
// Every game-mode module keeps a pointer to the manager's context; the
// screens reach the manager itself through GetExContext()->GetTempManager().
//
// Ownership: the manager owns every cell and the context. Modules are
// deleted by ReleaseModules (the destructor), in the release order. Main
// thread only; the dialogs run nested frame loops, during which other
// game-mode calls may arrive.
#include <array>
#include <cstdint>
#include <memory>

#include "core/app/ex_context.h"
#include "core/base/string_utf8.h"
#include "extension/gamemode/module_factory.h"
#include "extension/gamemode/template_context.h"
#include "script/script_value.h"

class CRunObject;
class CScript;
class CScriptVM;
namespace render {
class ISpriteLayer;
}
namespace extension {
class CFadeManager;
class CImageManager;
class CCharManager;
}  // namespace extension

namespace gamemode {

class CExUIHitret;
class CExConfig;
class CExDialog;
class CExMesWnd;
class CExFukidashi;
class CExSelect;
class CExSysMenu;
class CExBackLog;
class CExSysInfo;
class CExSaveLoad;
class CExTitle;
class CExSeekFunc;
class CExComicFunc;
class CAdvComicAudioManager;
class CAudioWait;
class CEffectManager;
class CSystemContainer;
class CSeekManager;
class CMessageContainer;
class CMouseHideTask;
class CMusicVoiceTask;
class CExExtra;
class CExCgMode;
class CExMusicMode;
class CExSceneMode;

// A rectangle as the platform's point-in-rectangle test reads it.
struct HitRect {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;
};
// Left and top inclusive, right and bottom exclusive. `point` packs x in
// the low 16 bits and y in the high 16 bits, each signed.
bool HitTestRect(const HitRect& rect, uint32_t point);
bool HitTestRect(const HitRect& rect, int32_t x, int32_t y);

// Pushes the run object (the frame owns it unless persistent) and runs nested
// frames until it has ended. Nothing without an application.
void RunObjectModal(CRunObject* object);

// The sub-command numbers of Execute.
enum TemplateSub : int32_t {
  kSubStart = 0,
  kSubSysInfo = 1,
  kSubConfig = 2,
  kSubSaveLoad = 3,
  kSubDialog4 = 4,
  kSubDialog9 = 5,
  kSubCapture = 6,
  kSubAnimeSync = 7,
  kSubSeekManager = 8,
  kSubSystemCommand = 9,
  kSubUIHitret = 10,
  kSubFade = 11,
  kSubImage = 12,
  kSubChar = 13,
  kSubAudio = 14,
  kSubEffect = 15,
  kSubMesWnd = 16,
  kSubFukidashi = 17,
  kSubSelect = 18,
  kSubTitle = 19,
  kSubComic = 20,
  kSubSeekFunc = 21,
  kSubExtra = 22,
  kSubSaveSystemStatus = 99,
};

// What the manager needs of the save/load module (CExSaveLoad implements it):
// the thumbnail size of a capture and the slot index file around a settings
// save.
class ISaveLoadServices {
 public:
  virtual ~ISaveLoadServices() = default;
  // Width and height of a save thumbnail.
  virtual void GetThumbSize(int32_t& width, int32_t& height) const = 0;
  virtual void WriteSaveLoadJson() = 0;
  virtual void LoadSaveLoadJson() = 0;
  // Sets the index's "resume:flag" in memory: a resume point exists.
  virtual void MarkResumePoint() = 0;
};
// What the settings save needs of the own image manager in "adv" mode: both
// bank sprites back on the display's layer list.
class IImageBankServices {
 public:
  virtual ~IImageBankServices() = default;
  virtual void AddBanksToLayerList() = 0;
};

// The text sub-command 6 pushes with the capture layer, as one record.
struct CaptureRecord {
  CStringUTF8 text;
  render::ISpriteLayer* layer = nullptr;
};

class CExTempManager : public ExModule {
 public:
  // `factory` (borrowed) makes the modules; null: the process's factory.
  explicit CExTempManager(const GameModeFactory* factory = nullptr);
  ~CExTempManager() override;

  void Execute(CScriptVM& vm, CScript& script) override;

  // ---- Start and the modules ----
  // Sub-command 0 (and a step of 99): pops the 103 arguments; with fewer
  // above the frame base it drops what is there, shows one "Stack does not
  // exist." with the trace and stores nothing.
  void Start(CScriptVM& vm);
  // Fills every empty cell in creation order (a bare message thrown by a
  // creator becomes a CExecException; the cells made so far stay).
  void CreateModules(CScriptVM& vm);
  // Deletes every module in the release order (tasks out of the task list
  // first), the sync and the documents.
  void ReleaseModules();
  bool IsStarted() const { return m_started; }

  // ---- Settings (sys_info.cpp) ----
  // "%%SAVE%%%s_systemstatus.json" with the mode name, expanded.
  CStringUTF8 SettingsFilePath() const;
  // Loads the settings file, or builds a new document from the defaults.
  void LoadSystemStatus();
  // Sub-command 99: writes the file, restarts (popping the 103 arguments
  // again) and re-reads the slot index. A failed write is reported and keeps
  // the document as it is.
  void SaveSystemStatus(CScriptVM& vm);
  // Writes the settings document to its file; false (reported) on failure.
  bool WriteSystemStatus();
  // Writes the defaults of page 0 (system), 1 (text), 2 (sound) or 3 (comic).
  void ResetSettingsPage(int32_t page);

  // ---- Services the screens use ----
  // The modal dialog on the package "localdialog" (kind on the value stack,
  // answer popped). 0 when the package could not be loaded (shown once by
  // its loader) or no dialog can be made.
  int32_t RunLocalDialog(CScriptVM& vm, int32_t kind, render::ISpriteLayer* parent);
  // Moves the cursor to a logical point, only in "adv" mode with
  // "System:MouseMove" 1.
  void WarpMouse(int32_t x, int32_t y);
  // Sub-command 9 and the read record + "Global" bank save: run by the
  // handlers the factory holds (nothing when none is registered).
  void SystemCommand(CScriptVM& vm, CScript& script);
  void SaveReadTextAndFlags();

  // ---- Capture ----
  // The thumbnail capture, once until cleared: null when one is taken.
  render::ISpriteLayer* CaptureScreen();
  // Captures when there is no capture layer; the captured text.
  CStringUTF8 EnsureCapture();
  void ClearCapture();
  // Sub-command 6: EnsureCapture, then pushes the text and the sprite value
  // (the sprite on top).
  void CaptureCommand(CScriptVM& vm);
  // The capture layer while its sprite lives, else null.
  render::ISpriteLayer* GetCaptureLayer() const;
  const CStringUTF8& GetCapturedText() const { return m_captured_text; }
  bool IsCaptureTaken() const { return m_capture_taken != 0; }
  CaptureRecord GetCaptureRecord() const { return {m_captured_text, GetCaptureLayer()}; }

  // The text of the message being shown (the screens write it).
  CStringUTF8& CurrentMessageText() { return m_current_message_text; }

  // ---- Context and cells ----
  TemplateContext& Context() { return m_context; }
  const TemplateContext& Context() const { return m_context; }
  ExModule* GetCell(GameModeCell cell) const { return m_cells[static_cast<size_t>(cell)].get(); }
  // Puts a module into a cell (creators of later steps, tests).
  void SetCell(GameModeCell cell, std::unique_ptr<ExModule> module);
  template <class T>
  T* GetCellAs(GameModeCell cell) const {
    return dynamic_cast<T*>(GetCell(cell));
  }
  // One typed getter per cell; the module's header must be included where
  // it is used.
  template <class T = CExUIHitret> T* GetUIHitret() const { return GetCellAs<T>(GameModeCell::kUIHitret); }
  template <class T = CExConfig> T* GetConfig() const { return GetCellAs<T>(GameModeCell::kConfig); }
  template <class T = CExDialog> T* GetDialog() const { return GetCellAs<T>(GameModeCell::kDialog); }
  template <class T = CExMesWnd> T* GetMesWnd() const { return GetCellAs<T>(GameModeCell::kMesWnd); }
  template <class T = CExFukidashi> T* GetFukidashi() const { return GetCellAs<T>(GameModeCell::kFukidashi); }
  template <class T = CExSelect> T* GetSelect() const { return GetCellAs<T>(GameModeCell::kSelect); }
  template <class T = CExSysMenu> T* GetSysMenu() const { return GetCellAs<T>(GameModeCell::kSysMenu); }
  template <class T = CExBackLog> T* GetBackLog() const { return GetCellAs<T>(GameModeCell::kBackLog); }
  template <class T = CExSysInfo> T* GetSysInfo() const { return GetCellAs<T>(GameModeCell::kSysInfo); }
  template <class T = CExSaveLoad> T* GetSaveLoad() const { return GetCellAs<T>(GameModeCell::kSaveLoad); }
  template <class T = CExTitle> T* GetTitle() const { return GetCellAs<T>(GameModeCell::kTitle); }
  template <class T = CExSeekFunc> T* GetSeekFunc() const { return GetCellAs<T>(GameModeCell::kSeekFunc); }
  template <class T = CExComicFunc> T* GetComicFunc() const { return GetCellAs<T>(GameModeCell::kComicFunc); }
  template <class T = extension::CFadeManager> T* GetFadeManager() const { return GetCellAs<T>(GameModeCell::kFadeManager); }
  template <class T = extension::CImageManager> T* GetImageManager() const { return GetCellAs<T>(GameModeCell::kImageManager); }
  template <class T = extension::CCharManager> T* GetCharManager() const { return GetCellAs<T>(GameModeCell::kCharManager); }
  template <class T = CAdvComicAudioManager> T* GetAudioManager() const { return GetCellAs<T>(GameModeCell::kAudioManager); }
  template <class T = CAudioWait> T* GetAudioWait() const { return GetCellAs<T>(GameModeCell::kAudioWait); }
  template <class T = CEffectManager> T* GetEffectManager() const { return GetCellAs<T>(GameModeCell::kEffectManager); }
  template <class T = CSystemContainer> T* GetSystemContainer() const { return GetCellAs<T>(GameModeCell::kSystemContainer); }
  template <class T = CSeekManager> T* GetSeekManager() const { return GetCellAs<T>(GameModeCell::kSeekManager); }
  template <class T = CMessageContainer> T* GetMessageContainer() const { return GetCellAs<T>(GameModeCell::kMessageContainer); }
  template <class T = CMouseHideTask> T* GetMouseHideTask() const { return GetCellAs<T>(GameModeCell::kMouseHideTask); }
  template <class T = CMusicVoiceTask> T* GetMusicVoiceTask() const { return GetCellAs<T>(GameModeCell::kMusicVoiceTask); }
  template <class T = CExExtra> T* GetExtra() const { return GetCellAs<T>(GameModeCell::kExtra); }
  template <class T = CExCgMode> T* GetCgMode() const { return GetCellAs<T>(GameModeCell::kCgMode); }
  template <class T = CExMusicMode> T* GetMusicMode() const { return GetCellAs<T>(GameModeCell::kMusicMode); }
  template <class T = CExSceneMode> T* GetSceneMode() const { return GetCellAs<T>(GameModeCell::kSceneMode); }

  // The cell that serves a sub-command of Execute (the routing table);
  // kCount for the subs the manager serves itself or does not know.
  static GameModeCell RouteOf(int32_t sub);
  const GameModeFactory& Factory() const { return *m_factory; }

 private:
  // "サブコマンド %d のモジュールがありません。" with the trace, OK box.
  void ShowModuleMissing(CScriptVM& vm, int32_t sub);
  void RunDialogKind(CScriptVM& vm, int32_t kind);
  void ApplySpeedMode();
  render::ISpriteLayer* MakeCapture();

  const GameModeFactory* m_factory;
  bool m_started = false;
  TemplateContext m_context;
  std::array<std::unique_ptr<ExModule>, kGameModeCellCount> m_cells;
  CStringUTF8 m_current_message_text;
  CStringUTF8 m_captured_text;
  // Held by handle: the sprite registry owns the layer.
  render::ISpriteLayer* m_capture_layer = nullptr;
  script::Liveness m_capture_life;
  int32_t m_capture_taken = 0;
};

}  // namespace gamemode
