#include "core/app/vuma_win_app.h"

#include <exception>
#include <string>

#include "core/app/ex_context.h"
#include "core/app/main_window.h"
#include "core/app/vuma_win_doc.h"
#include "core/base/exceptions.h"
#include "platform/system.h"

namespace {

CVUMAWinApp* g_current_app = nullptr;

constexpr const char kAskQuit[] = "ゲームを終了しますか？";
constexpr const char kAskForceQuit[] = "\n強制終了しますか？";
constexpr const char kForcedQuit[] = "強制終了しました。";

}  // namespace

// ---- Free functions over the current application ----

CVUMAWinApp* GetApp() { return g_current_app; }

CVUMAWinDoc* GetDocument() { return g_current_app ? g_current_app->GetDocument() : nullptr; }

ExContext* GetExContext() { return g_current_app ? g_current_app->GetExContext() : nullptr; }

void SetRedrawFlag() {
  if (g_current_app) g_current_app->SetRedrawFlag();
}

uint32_t GetTickTime() { return g_current_app ? g_current_app->GetTickTime() : 0; }

int ShowMessageBox(const CStringUTF8& text, uint32_t type) {
  if (g_current_app) return g_current_app->ShowMessage(text, type);
  return platform::buttons_of(type).ids[0];
}

void ConfirmForceQuit(const CStringUTF8& text) {
  CStringUTF8 message = text + kAskForceQuit;
  if (ShowMessageBox(message, platform::mb::kYesNo) == platform::id::kYes) {
    throw CExecException(kForcedQuit);
  }
}

uint32_t MessageBoxTypeWithIcon(uint32_t type) {
  if ((type & platform::mb::kIconMask) != 0) return type;
  switch (type & platform::mb::kButtonMask) {
    case platform::mb::kOk:
    case platform::mb::kOkCancel:
    case platform::mb::kYesNoCancel:
    case platform::mb::kYesNo:
      return type | platform::mb::kIconWarning;
    default:
      return type;
  }
}

// ---- CWinApp ----

int CWinApp::ShowMessage(const CStringUTF8& text, uint32_t type) {
  platform::MessageBox* box = GetMessageBoxService();
  if (box == nullptr) return platform::buttons_of(type).ids[0];
  return box->show(text.view(), std::string_view(), type);
}

// ---- CVUMAWinApp: construction ----

CVUMAWinApp::CVUMAWinApp(AppEnvironment environment)
    : m_env(std::move(environment)),
      m_clock(m_env.clock),
      m_message_box(m_env.message_box),
      m_window(m_env.window ? m_env.window : &m_default_window),
      // From the borrowed window: the default window is not constructed yet.
      m_view(dynamic_cast<CVUMAWinView*>(m_env.window)),
      m_display(m_env.display),
      m_audio(m_env.audio ? m_env.audio : &m_default_audio) {
  m_previous_app = g_current_app;
  g_current_app = this;
  if (!m_env.executable_folder.empty()) {
    platform::set_executable_folder(m_env.executable_folder);
    m_set_executable_folder = true;
  }
}

CVUMAWinApp::~CVUMAWinApp() {
  // Whatever ExitInstance did not get to (a test that never ran Main).
  PopAllRunObjects();
  m_document.reset();
  m_ex_context.reset();
  for (CRunObject* object : m_pending) delete object;
  m_pending.clear();
  m_tasks.reset();
  if (m_set_executable_folder) platform::clear_executable_folder();
  if (g_current_app == this) g_current_app = m_previous_app;
}

CVUMAWinDoc* CVUMAWinApp::GetDocument() {
  if (!m_document) m_document = std::make_unique<CVUMAWinDoc>();
  return m_document.get();
}

ExContext* CVUMAWinApp::GetExContext() {
  if (!m_ex_context) m_ex_context = std::make_unique<ExContext>();
  return m_ex_context.get();
}

AppEndReason CVUMAWinApp::Main() {
  m_end_reason = AppEndReason::kNotRun;
  if (!StartUp()) {
    m_end_reason = AppEndReason::kError;
    return m_end_reason;
  }
  if (InitInstance()) {
    Run();
  }
  ExitInstance();
  return m_end_reason;
}

// ---- Message box ----

int CVUMAWinApp::ShowMessage(const CStringUTF8& text, uint32_t type) {
  return m_message_box->show(text.view(), m_game_title.view(), MessageBoxTypeWithIcon(type));
}

int CVUMAWinApp::PumpMessages() {
  // The game's main window is the common case: called directly, not through
  // the window interface.
  if (m_view != nullptr) return m_view->PumpMessagesInline() ? 1 : 0;
  return m_window->PumpMessages() ? 1 : 0;
}

// ---- Run-object stack ----

bool CVUMAWinApp::PushRunObject(CRunObject* object) {
  for (auto it = m_pending.begin(); it != m_pending.end(); ++it) {
    if (*it == object) {
      m_pending.erase(it);
      break;
    }
  }
  m_run_objects.push_back(object);
  m_top = object;
  return object->Start();
}

void CVUMAWinApp::AddPendingRunObject(CRunObject* object) {
  for (CRunObject* listed : m_pending) {
    if (listed == object) return;
  }
  m_pending.push_back(object);
}

void CVUMAWinApp::PopTop() {
  // The stack shrinks before End runs, so End sees the object already gone
  // (a nested loop waiting on it sees the smaller stack).
  CRunObject* top = m_run_objects.back();
  m_run_objects.pop_back();
  m_top = m_run_objects.empty() ? nullptr : m_run_objects.back();
  top->End();
  if (!top->IsPersistent()) delete top;
}

void CVUMAWinApp::PopToDocument() {
  while (m_run_objects.size() > 1) PopTop();
}

void CVUMAWinApp::PopAllRunObjects() {
  while (!m_run_objects.empty()) PopTop();
}

// ---- The loop ----

uint32_t CVUMAWinApp::MakeSeed() {
  if (m_env.random_seed) return *m_env.random_seed;
  std::random_device device;
  return device();
}

bool CVUMAWinApp::ShowLoopError(const std::string& text) {
  m_end_reason = AppEndReason::kError;
  ShowMessageBox(CStringUTF8(text), platform::mb::kOk);
  return true;
}

namespace {

// Puts back the generator of the enclosing loop when a loop ends, however it
// ends, so the frame's random number never reads a generator that is gone.
class GeneratorScope {
 public:
  explicit GeneratorScope(std::mt19937*& slot) : m_slot(slot), m_saved(slot) {}
  ~GeneratorScope() { m_slot = m_saved; }
  GeneratorScope(const GeneratorScope&) = delete;
  GeneratorScope& operator=(const GeneratorScope&) = delete;

 private:
  std::mt19937*& m_slot;
  std::mt19937* m_saved;
};

}  // namespace

inline bool CVUMAWinApp::PumpBeforeFrame() {
  const bool outer = m_pumping;
  m_pumping = true;
  struct Restore {
    bool& flag;
    bool value;
    ~Restore() { flag = value; }
  } restore{m_pumping, outer};
  // What PumpAndContinue calls (the class is final), without the call.
  if (m_view != nullptr) [[likely]] return m_view->PumpMessagesInline();
  return PumpAndContinue();
}

bool CVUMAWinApp::RunGuarded() {
  std::mt19937 generator(MakeSeed());
  GeneratorScope scope(m_frame_generator);
  for (;;) {
    if (!PumpBeforeFrame()) {
      m_end_reason = AppEndReason::kPumpEnded;
      return true;
    }
    if (!FrameBody(generator)) {
      m_end_reason = AppEndReason::kEmpty;
      return true;
    }
  }
}

bool CVUMAWinApp::Run() {
  bool result = true;
  try {
    result = RunGuarded();
  } catch (const CFileException& e) {
    ShowLoopError(e.utf8_text());
  } catch (const tagDirect3DException& e) {
    ShowLoopError(e.utf8_text());
  } catch (const CExecException& e) {
    ShowLoopError(e.utf8_text());
  } catch (const CString& e) {
    // A bare message that no module turned into an engine error.
    ShowLoopError(e.utf8_text());
  } catch (const CSoftResetException& e) {
    m_end_reason = AppEndReason::kQuit;
    result = e.GetCode() == 1;
  } catch (const std::exception& e) {
    // Anything else still ends the game with a word, never silently.
    ShowLoopError(e.what());
  } catch (...) {
    ShowLoopError("An unexpected error ended the game.");
  }
  PopAllRunObjects();
  return result;
}

bool CVUMAWinApp::RunModal() {
  std::mt19937 generator(MakeSeed());
  GeneratorScope scope(m_frame_generator);
  const size_t entry_size = m_run_objects.size();
  struct Depth {
    int32_t& depth;
    explicit Depth(int32_t& d) : depth(d) { ++depth; }
    ~Depth() { --depth; }
  } depth(m_modal_depth);
  for (;;) {
    if (!PumpBeforeFrame()) return true;
    if (!FrameBody(generator)) return false;
    if (m_run_objects.size() < entry_size) return true;
  }
}

void CVUMAWinApp::DrawIfRequested() {
  // A plain read first: most frames have nothing to draw.
  if (!m_redraw.load(std::memory_order_relaxed)) return;
  if (!m_redraw.exchange(false, std::memory_order_acq_rel)) return;
  if (m_display == nullptr || !m_display->IsDeviceCreated()) return;
  std::scoped_lock lock(m_render_lock);
  if (m_display->IsReadyToDraw()) m_display->DrawFrame();
}

bool CVUMAWinApp::RunFrame(std::mt19937& generator) { return FrameBody(generator); }

// The loops run their frames through this body directly, so a frame costs
// them no call of its own.
inline bool CVUMAWinApp::FrameBody(std::mt19937& generator) {
  ++m_frame_count;
  try {
    if (!m_document) GetDocument();
    m_frame_generator = &generator;
    m_frame_random_drawn = false;
    if (m_tasks && !m_tasks->IsQuiet()) m_tasks->Run();
    // Requests are rare: look at the two words before the full handling.
    constexpr uint32_t kMenuRequests = AppWindow::kMenuShowPopUp | AppWindow::kMenuEndMode;
    if (((m_window->GetMenuState() & kMenuRequests) | *m_system_request) != 0 &&
        HandleSystemRequest()) {
      return true;
    }
    if (m_top == nullptr) return false;
    if (!m_top->Update()) {
      DrawIfRequested();
      PopTop();
      if (m_run_objects.empty()) return false;
    }
    if (m_redraw.load(std::memory_order_relaxed)) DrawIfRequested();
    return true;
  } catch (tagExceptionEvent event) {
    HandleExceptionEvent(event);
    return true;
  }
}

[[noreturn]] void CVUMAWinApp::ThrowExceptionEvent(tagExceptionEvent event) { throw event; }

void CVUMAWinApp::HandleExceptionEvent(tagExceptionEvent event) {
  if (event == script::kEventQuit) {
    PopAllRunObjects();
    throw CSoftResetException(0);
  }
  if (event != script::kEventResume && event != script::kEventRestart) return;
  PopToDocument();
  GetExContext()->ActiveSystemRequest() &= ~kActiveResetMask;
  CVUMAWinDoc* doc = GetDocument();
  doc->ResetForControlEvent();
  if (event == script::kEventResume) {
    doc->ResumeFromSnapshot();
    GetExContext()->ReloadLibrary(3);
  } else {
    doc->Restart();
  }
}

bool CVUMAWinApp::HandleSystemRequest() {
  // The main window's menu state comes first.
  const uint32_t menu = m_window->GetMenuState();
  if (menu & AppWindow::kMenuShowPopUp) {
    if (m_document && m_document->TestStateFlag(0x01)) {
      m_window->EndImeComposition();
      m_window->ClearMenuStateBits(AppWindow::kMenuShowPopUp);
      m_window->ShowPopUpMenu();
      return true;
    }
    // The scripts do not allow the menu bar now. The bit stays for when they
    // do, but the rest is still handled: stopping here would also swallow the
    // close box, Alt+F4 and every other request for as long as the bar is off.
  }
  if (menu & AppWindow::kMenuEndMode) {
    m_window->EndMenuMode();
    return true;
  }

  uint32_t& word = *m_system_request;
  if (word == 0) return false;
  ExContext* ex = GetExContext();
  uint32_t& active = ex->ActiveSystemRequest();
  if (word & kRequestQuit) {
    m_window->EndMenuMode();
    if (active == 1) {
      word &= ~kRequestQuit;
      return false;
    }
    active = 1;
    word &= ~kRequestQuit;
    m_window->EndImeComposition();
    if (ex->HasLibrary(0)) {
      ex->ReloadLibrary(0);
      return true;
    }
    if (ShowMessageBox(CStringUTF8(kAskQuit), platform::mb::kOkCancel) == platform::id::kOk) {
      ThrowExceptionEvent(script::kEventQuit);
    }
    active = 0;
    return true;
  }
  if (word & kRequestTitle) {
    m_window->EndMenuMode();
    if (active == kRequestTitle) {
      word &= ~kRequestTitle;
      return false;
    }
    active = kRequestTitle;
    m_window->EndImeComposition();
    word &= ~kRequestTitle;
    ex->ReloadLibrary(1);
    return true;
  }
  if (word & kRequestSizeDialog) return true;
  if (word & kRequestConfig) {
    m_window->EndMenuMode();
    if (active == kRequestConfig) {
      word &= ~kRequestConfig;
      return false;
    }
    active = kRequestConfig;
    m_window->EndImeComposition();
    word &= ~kRequestConfig;
    ex->ReloadLibrary(2);
    return true;
  }
  if (word & kRequestMenuCommand) {
    if (active == kRequestMenuCommand) {
      word &= ~kRequestMenuCommand;
      return false;
    }
    active = kRequestMenuCommand;
    m_window->ResetInput();
    word &= ~kRequestMenuCommand;
    ex->ReloadLibrary(8);
    return true;
  }
  if (word & kRequestPlugin) {
    // A signal waits while its handler still runs.
    if (active == kRequestPlugin) return false;
    active = kRequestPlugin;
    m_window->ResetInput();
    if (m_document) m_document->NotifyWindowEventSignal();
    word &= ~kRequestPlugin;
    ex->ReloadLibrary(9);
    return true;
  }
  return false;
}
