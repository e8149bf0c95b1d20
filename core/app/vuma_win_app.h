#pragma once
// The application object: owns the run-object stack and runs the frame loop.
// Every pass pumps the window's messages, then runs one frame: the per-frame
// random number, the periodic tasks, at most one pending system request, one
// Update of the top run object, and drawing when the redraw flag is set. It also
// owns the engine clock reading, the message box policy, the system-request
// word and the three control events (quit, resume, restart).
//
// There is one application per engine instance; while it lives it is the
// "current" application that GetApp, GetDocument, GetExContext, SetRedrawFlag,
// GetTickTime and ShowMessageBox reach. The entry point (the engine or the
// headless runner) creates it with the platform services it picked and calls
// Main, which runs start-up, the loop and shutdown in order.
//
// Ownership: the stack owns its non-persistent objects from their push on; the
// application owns the document, the extension context, the task list, the
// system-request word and the pending run objects. The platform services, the
// window, the display and the audio device in AppEnvironment are borrowed and
// must outlive the application.
//
// Threading: main thread only, except SetRedrawFlag, which any thread may call
// (the movie renderer does), and the global render lock.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "core/app/app_task.h"
#include "core/app/app_window.h"
#include "core/app/frame_services.h"
#include "core/app/instance_lock.h"
#include "core/app/run_object.h"
#include "core/base/string_utf8.h"
#include "platform/clock.h"
#include "platform/message_box.h"
#include "script/script_host.h"

class CVUMAWinDoc;
class CVUMAWinView;
class ExContext;

// What one engine instance runs on. Pointers are borrowed.
struct AppEnvironment {
  platform::Clock* clock = nullptr;               // required: the engine clock
  platform::MessageBox* message_box = nullptr;    // required
  std::string executable_folder;                  // the game folder, with or without a trailing '/'
  AppWindow* window = nullptr;                    // null: a window that only pumps
  IFrameDisplay* display = nullptr;               // null: no display device (nothing is drawn)
  IAudioDevice* audio = nullptr;                  // null: a silent device of the application's own
  ScreenSaverInhibitor* screen_saver = nullptr;   // null: nothing to inhibit
  std::string save_folder_override;               // non-empty: used instead of "System" "SaveFolder"
  std::optional<uint32_t> random_seed;            // set: seeds the generators (tests), else random_device
  // Where the single-instance lock files go; empty: $XDG_RUNTIME_DIR, else /tmp.
  std::string instance_lock_folder;
};

// How a run of the engine ended.
enum class AppEndReason {
  kNotRun,      // Main has not finished yet
  kEmpty,       // the run-object stack became empty
  kQuit,        // the quit event ended the game (or another copy was running)
  kError,       // an error was shown and ended the game (or start-up)
  kPumpEnded,   // the window's pump reported the end
};

class CWinApp {
 public:
  CWinApp();
  CWinApp(const CWinApp&) = delete;
  CWinApp& operator=(const CWinApp&) = delete;
  virtual ~CWinApp();

  bool PumpAndContinue() { return PumpMessages() != 0; }
  // Shows `text` and answers the pressed button's id (base: no owner, no caption).
  virtual int ShowMessage(const CStringUTF8& text, uint32_t type);
  virtual bool InitInstance() = 0;
  virtual bool Run() = 0;
  virtual bool RunModal() { return true; }
  virtual bool ExitInstance() = 0;
  virtual bool CreateInstanceMutex(const CStringUTF8& name);
  virtual void ReleaseInstanceMutex();
  virtual void DisableScreenSaver();
  virtual void RestoreScreenSaver();
  virtual int PumpMessages() { return 1; }
  // Reads the settings, prepares the save folder and the caption; false when
  // SystemInfo.json could not be read.
  virtual bool StartUp();

  const CStringUTF8& GetExecutableFolder() const { return m_executable_folder; }
  const CStringUTF8& GetSaveFolder() const { return m_save_folder; }
  const CStringUTF8& GetGameTitle() const { return m_game_title; }

 protected:
  // The message box the base operations use; null shows nothing and answers
  // the box's first button.
  virtual platform::MessageBox* GetMessageBoxService() { return nullptr; }
  virtual const std::string& GetSaveFolderOverride() const;
  virtual const std::string& GetInstanceLockFolder() const;

  CStringUTF8 m_executable_folder;  // with a trailing '/'
  CStringUTF8 m_save_folder;        // with a trailing '/'
  CStringUTF8 m_game_title;         // the caption of every message box
  virtual ScreenSaverInhibitor* GetScreenSaver() { return nullptr; }

  InstanceLock m_instance_lock;
  bool m_screen_saver_inhibited = false;
};

class CVUMAWinApp final : public CWinApp {
 public:
  // The control events, thrown as a plain enumeration and caught by the frame.
  using tagExceptionEvent = script::ExceptionEvent;

  // SystemRequestWord bits.
  static constexpr uint32_t kRequestQuit = 0x01;
  static constexpr uint32_t kRequestTitle = 0x02;
  static constexpr uint32_t kRequestConfig = 0x04;
  static constexpr uint32_t kRequestSizeDialog = 0x08;
  static constexpr uint32_t kRequestMenuCommand = 0x10;
  static constexpr uint32_t kRequestPlugin = 0x20;
  // The ActiveSystemRequest bits the resume and restart resets clear.
  static constexpr uint32_t kActiveResetMask = 0x01 | 0x02 | 0x04 | 0x10 | 0x20;

  explicit CVUMAWinApp(AppEnvironment environment);
  ~CVUMAWinApp() override;

  // The whole life of the engine: StartUp, InitInstance, Run, ExitInstance.
  AppEndReason Main();
  // Creates the system-request word and the task list (part of InitInstance;
  // tests that drive frames by hand call it alone).
  void PrepareFrameLoop();

  int ShowMessage(const CStringUTF8& text, uint32_t type) override;
  bool InitInstance() override;
  bool Run() override;
  bool RunModal() override;
  bool ExitInstance() override;
  int PumpMessages() override;

  // ---- Run-object stack ----
  // Takes the object out of the pending list (if there), puts it on top, then
  // calls its Start and answers what Start answered. The stack owns it from now.
  bool PushRunObject(CRunObject* object);
  void PopToDocument();
  void PopAllRunObjects();
  size_t GetRunObjectCount() const { return m_run_objects.size(); }
  CRunObject* GetTopRunObject() const {
    return m_top;
  }
  // Files a wait object that is not pushed yet; the application owns it until
  // it is pushed, and deletes it at exit if it never was.
  void AddPendingRunObject(CRunObject* object);

  // ---- One frame ----
  // False when the stack became empty.
  bool RunFrame(std::mt19937& generator);
  // True when it handled a request and the frame must end.
  bool HandleSystemRequest();
  [[noreturn]] void ThrowExceptionEvent(tagExceptionEvent event);

  // ---- Shared state ----
  void SetRedrawFlag() { m_redraw.store(true, std::memory_order_release); }
  bool GetRedrawFlag() const { return m_redraw.load(std::memory_order_acquire); }
  uint32_t GetTickTime() const { return m_clock->now_ms(); }
  void Sleep(uint32_t ms) { m_clock->sleep_ms(ms); }
  // The frame's random number. It is drawn from the running loop's generator
  // on the first read in a frame, so a frame nobody asks pays nothing; every
  // read within one frame answers the same value.
  uint32_t GetFrameRandom() {
    if (!m_frame_random_drawn && m_frame_generator != nullptr) {
      m_frame_random = static_cast<uint32_t>((*m_frame_generator)());
      m_frame_random_drawn = true;
    }
    return m_frame_random;
  }
  uint32_t& GetSystemRequestWord() { return *m_system_request; }
  CAppTask* GetTaskList() { return m_tasks.get(); }
  AppWindow& GetWindow() { return *m_window; }
  IAudioDevice& GetAudioDevice() { return *m_audio; }
  IFrameDisplay* GetDisplay() { return m_display; }
  std::recursive_mutex& GetGlobalRenderLock() { return m_render_lock; }
  platform::Clock& GetClock() { return *m_clock; }
  bool IsCursorShown() const { return m_cursor_shown; }
  void SetCursorShown(bool shown) { m_cursor_shown = shown; }

  // How many RunModal loops are running (0 in the main loop's frames).
  int32_t GetModalDepth() const { return m_modal_depth; }
  // Frames started so far (nested frames included). A frame in progress is
  // number GetFrameCount() - 1.
  uint64_t GetFrameCount() const { return m_frame_count; }
  // The number of the frame in progress, from 0: the pump that comes before a
  // frame counts as part of it. 0 before the first frame.
  uint64_t GetCurrentFrameNumber() const {
    if (m_pumping) return m_frame_count;
    return m_frame_count == 0 ? 0 : m_frame_count - 1;
  }
  AppEndReason GetEndReason() const { return m_end_reason; }

  // The document, created on first use; null after ExitInstance.
  CVUMAWinDoc* GetDocument();
  // The extension context, created on first use.
  ExContext* GetExContext();

 protected:
  platform::MessageBox* GetMessageBoxService() override { return m_message_box; }
  const std::string& GetSaveFolderOverride() const override { return m_env.save_folder_override; }
  const std::string& GetInstanceLockFolder() const override {
    return m_env.instance_lock_folder;
  }
  ScreenSaverInhibitor* GetScreenSaver() override { return m_env.screen_saver; }

 private:
  void PopTop();
  [[gnu::always_inline]] bool FrameBody(std::mt19937& generator);
  void DrawIfRequested();
  void HandleExceptionEvent(tagExceptionEvent event);
  bool ShowLoopError(const std::string& text);
  uint32_t MakeSeed();
  bool RunGuarded();
  [[gnu::always_inline]] bool PumpBeforeFrame();

  AppEnvironment m_env;
  platform::Clock* m_clock;
  platform::MessageBox* m_message_box;
  AppWindow* m_window;
  CVUMAWinView* m_view;  // m_window when it is the game's main window, else null
  AppWindow m_default_window;
  IFrameDisplay* m_display;
  IAudioDevice* m_audio;
  SilentAudioDevice m_default_audio;

  std::atomic<bool> m_redraw{true};  // the first frame with a ready display draws
  uint32_t m_frame_random = 0;
  bool m_frame_random_drawn = false;
  std::mt19937* m_frame_generator = nullptr;  // the generator of the loop running the frame
  std::vector<CRunObject*> m_run_objects;  // bottom first
  // The stack's top (null when empty), kept by the push and the pop so the
  // frame reaches it with one load.
  CRunObject* m_top = nullptr;
  std::unique_ptr<CAppTask> m_tasks;
  // Exists for the application's whole life (start-up sets it to 0, shutdown
  // clears it), so a window or module that reaches it early or late finds a word.
  std::unique_ptr<uint32_t> m_system_request = std::make_unique<uint32_t>(0);
  std::vector<CRunObject*> m_pending;  // owned until pushed
  bool m_cursor_shown = true;
  std::recursive_mutex m_render_lock;
  std::unique_ptr<CVUMAWinDoc> m_document;
  std::unique_ptr<ExContext> m_ex_context;
  uint64_t m_frame_count = 0;
  int32_t m_modal_depth = 0;
  bool m_pumping = false;  // inside the pump of the loop, before its frame
  AppEndReason m_end_reason = AppEndReason::kNotRun;
  CVUMAWinApp* m_previous_app = nullptr;
  bool m_set_executable_folder = false;
};

// The current application; null when none lives.
CVUMAWinApp* GetApp();
CVUMAWinDoc* GetDocument();
ExContext* GetExContext();

void SetRedrawFlag();
uint32_t GetTickTime();
// Shows a message box through the current application (caption, icon rule).
int ShowMessageBox(const CStringUTF8& text, uint32_t type);
// Asks "<text>\n強制終了しますか？" with Yes and No; Yes throws CExecException
// "強制終了しました。", No returns.
void ConfirmForceQuit(const CStringUTF8& text);
// The type word a message box is shown with: the warning icon is added when
// the caller gave no icon and the buttons are OK, OK/Cancel, Yes/No/Cancel or
// Yes/No.
uint32_t MessageBoxTypeWithIcon(uint32_t type);
