#pragma once
// The main window: CWindow wraps one window of the window host with its own hook
// list; CVUMAWinView is the game's one top-level window. It carries the menu state
// word, the accelerators, the display switcher (CDisplay), the pop-up menu bar
// model, the menu-command handler and the index of the last game menu command, and
// it implements the message pump the frame loop calls (AppWindow).
//
// Every message goes first to the hook list, then to CVUMAWinView::WindowProc.
// The pump may be entered again from inside a handler (a display switch pumps the
// waiting messages, the IME waits for a key to come up): it takes one message at a
// time and keeps no position across a dispatch, so nesting is safe.
//
// Menus and dialogs have no native form here: F10 (and, in full screen, the top
// edge of the screen) opens a box of the enabled menu commands; the window-size
// dialog offers scale presets; the version dialog is a box of three lines.
//
// Ownership: the view owns its display switcher, pop-up bar and menu handler; the
// window host, clock and input devices are borrowed and outlive it. GetView answers
// the living view. Main thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "core/app/app_window.h"
#include "core/app/display_switch.h"
#include "core/app/menu_accelerator.h"
#include "core/app/win_hook.h"
#include "platform/clock.h"
#include "platform/window_host.h"

class CInputDevices;
class CPopUpMenu;
class CVUMAWinMenuEvent;
class IKeyboard;

// ShowWindow commands.
inline constexpr int SW_HIDE = 0;
inline constexpr int SW_SHOWNORMAL = 1;
inline constexpr int SW_SHOWMAXIMIZED = 3;
inline constexpr int SW_SHOW = 5;
inline constexpr int SW_MINIMIZE = 6;
inline constexpr int SW_RESTORE = 9;

class CWindow : public IWinHook {
 public:
  struct CreateParams {
    std::string class_name;
    std::string title;
    int32_t menu = 0;
    int32_t client_width = 0;
    int32_t client_height = 0;
    uint32_t style = 0;
    uint32_t ex_style = 0;
    std::string icon_file;
  };

  explicit CWindow(platform::WindowHost* host) : m_host(host) {}
  ~CWindow() override = default;

  // Creates the window (hidden) and sends it WM_CREATE; false when the host refused.
  virtual bool Create(const CreateParams& params);
  virtual void Destroy();
  // Places the outer window rectangle (desktop coordinates).
  virtual void MoveToRect(const platform::Rect& window_rect);
  virtual bool IsVisible() const;
  virtual bool IsIconic() const;
  virtual bool IsZoomed() const;
  virtual void ShowWindow(int command);
  virtual void SetForegroundWindow();
  virtual void SetFocus();
  // Client rectangle (0, 0, width, height) and outer rectangle on the desktop.
  virtual platform::Rect GetClientRect() const;
  virtual platform::Rect GetWindowRect() const;
  virtual void InvalidateRect();
  // Points between client and desktop coordinates.
  virtual platform::Point ClientToScreen(platform::Point client) const;
  virtual platform::Point ScreenToClient(platform::Point screen) const;

  // The window procedure: the hook list, then OnMessage; answers the result.
  intptr_t Dispatch(uint32_t message, uintptr_t wparam, intptr_t lparam);
  CWinHookList& GetHookList() { return m_hooks; }
  platform::WindowHost& GetHost() { return *m_host; }
  const CreateParams& GetCreateParams() const { return m_params; }
  bool HasWindow() const { return m_host && m_host->is_created(); }

 protected:
  platform::WindowHost* m_host;
  CreateParams m_params;
  CWinHookList m_hooks;
  std::recursive_mutex m_lock;
};

// AppWindow comes first so the frame loop's pump call reaches the view without
// a this-adjusting thunk.
class CVUMAWinView final : public AppWindow, public CWindow, public IDisplayOwner {
 public:
  // Menu commands.
  static constexpr uint16_t kCmdTitle = 40001;
  static constexpr uint16_t kCmdQuit = 40002;
  static constexpr uint16_t kCmdMinimize = 40003;
  static constexpr uint16_t kCmdFullScreen = 40004;
  static constexpr uint16_t kCmdWindow = 40005;
  static constexpr uint16_t kCmdConfig = 40006;
  static constexpr uint16_t kCmdVersion = 40008;
  static constexpr uint16_t kCmdToggle = 40009;
  static constexpr uint16_t kCmdWindowSize = 40018;
  static constexpr uint16_t kGameCommandFirst = 30000;
  static constexpr uint16_t kGameCommandLast = 39999;
  static constexpr uint32_t kMainStyle = 0x80CB0000;

  CVUMAWinView(platform::WindowHost* host, platform::Clock* clock);
  ~CVUMAWinView() override;

  // Builds the window from the settings, centres it, creates the display switcher,
  // the pop-up bar and the menu handler, and shows it. Throws CExecException on a
  // refused window or a desktop below 24 bits per pixel.
  void CreateMainWindow();

  // ---- AppWindow ----
  bool PumpMessages() override;
  // The same pump, inline for the application's frame loop: an empty frame
  // then costs the hook's call and a few tests.
  bool PumpMessagesInline() {
    if (m_pump_depth == 0) {
      if (m_create_on_first_pump) [[unlikely]] CreateOnFirstPump();
      if (m_pump_hook_fn != nullptr) {
        const PumpHookResult step = m_pump_hook_fn(m_pump_hook_context);
        if (step == PumpHookResult::kEnd) return false;
        if (step == PumpHookResult::kNothingWaiting) return (m_menu_state & kMenuClosing) == 0;
      }
    }
    return PollAndDispatch();
  }
  // Makes the main window now when it is still to be made (SetCreateOnFirstPump).
  void CreateAtStartUp() override;
  void EndMenuMode() override;
  void ShowPopUpMenu() override;
  void EndImeComposition() override;
  void ResetInput() override;

  // Full screen unless a switch is in progress.
  void SetFullScreen();
  void ApplyDisplayMode();

  // Sends a message now (through the window procedure) or queues it.
  intptr_t SendMessage(uint32_t message, uintptr_t wparam = 0, intptr_t lparam = 0) {
    return Dispatch(message, wparam, lparam);
  }
  void PostMessage(uint32_t message, uintptr_t wparam = 0, intptr_t lparam = 0) {
    m_host->post_message({message, wparam, lparam});
  }

  // The menu stand-in: a box of the enabled commands; the choice is posted as
  // WM_COMMAND. Does nothing while a box is open already.
  void OpenMenuBox();
  void ShowVersionDialog();
  void RunWindowSizeDialog();

  CDisplay* GetDisplay() { return m_display.get(); }
  const CDisplay* GetDisplay() const { return m_display.get(); }
  CPopUpMenu* GetPopUpMenu() { return m_popup.get(); }
  CVUMAWinMenuEvent* GetMenuEvent() { return m_menu_event.get(); }
  CAcceleratorTable& GetAccelerators() { return m_accelerators; }
  uint16_t GetGameCommand() const { return m_game_command; }
  void SetGameCommand(uint16_t index) { m_game_command = index; }
  bool IsEnabled() const { return m_enabled; }
  void EnableWindow(bool enabled);

  // ---- Wiring (defaults suit a view with no document) ----
  // The document variable table's flag word; default 7 (its starting value).
  void SetFlagWordSource(std::function<uint32_t()> source) { m_flag_word = std::move(source); }
  uint32_t GetFlagWord() const { return m_flag_word ? m_flag_word() : 7u; }
  // The system-request word; default the running application's.
  void SetRequestWordSource(std::function<uint32_t*()> source) {
    m_request_word = std::move(source);
  }
  uint32_t* GetRequestWord() const;
  // The display device's top viewport offset and width (0: none, the client width).
  void SetViewportSource(std::function<platform::Rect()> source) { m_viewport = std::move(source); }
  platform::Rect GetViewport() const;
  // The display device's mode switch (the engine connects the display device);
  // without one every switch fails.
  void SetModeSwitch(IDisplayModeSwitch* device) {
    m_mode_switch = device ? device : &m_no_display_switch;
  }
  void SetInputDevices(CInputDevices* input) { m_input = input; }
  CInputDevices* GetInputDevices() const;
  void SetRedrawCallback(std::function<void()> redraw) { m_redraw = std::move(redraw); }
  void RequestRedraw();
  // What a pump hook answers: end the game, pump the window's messages, or go on
  // without asking the window, because the hook knows that no message waits
  // (a runner that owns the in-memory window sees its queue directly; this
  // spares the common empty frame the window's poll).
  enum class PumpHookResult { kEnd, kPump, kNothingWaiting };
  // Called at the start of every outermost pump (not the nested ones): a runner
  // advances its clock and injects the frame's events here. False ends the game.
  void SetPumpHook(std::function<bool()> hook) {
    if (!hook) {
      SetPumpHook(std::function<PumpHookResult()>());
      return;
    }
    SetPumpHook(std::function<PumpHookResult()>([hook = std::move(hook)] {
      return hook() ? PumpHookResult::kPump : PumpHookResult::kEnd;
    }));
  }
  void SetPumpHook(std::function<PumpHookResult()> hook) {
    m_pump_hook = std::move(hook);
    if (m_pump_hook) {
      SetPumpHook(&CallStoredPumpHook, &m_pump_hook);
    } else {
      SetPumpHook(nullptr, nullptr);
    }
  }
  // The same hook as a plain function and its context (null: no hook), for a
  // runner whose every frame goes through it: the call is one indirect jump.
  // The context must outlive the hook.
  using PumpHookFunction = PumpHookResult (*)(void* context);
  void SetPumpHook(PumpHookFunction hook, void* context) {
    m_pump_hook_fn = hook;
    m_pump_hook_context = hook != nullptr ? context : nullptr;
  }
  // Creates the main window at the first pump when nobody has created it yet (for
  // an application that does not call CreateMainWindow during its start-up).
  void SetCreateOnFirstPump(bool on) { m_create_on_first_pump = on; }

  // ---- IDisplayOwner ----
  platform::WindowHost& GetHost() override { return *m_host; }
  IDisplayModeSwitch& GetModeSwitch() override { return *m_mode_switch; }
  IKeyboard* GetKeyboard() override;
  void PumpWaiting(int limit) override;
  void StoreFullScreen(bool on) override;
  void Wait(uint32_t ms) override;

 protected:
  // CVUMAWinView::WindowProc: non-zero when handled.
  int OnMessage(CWindow* window, uint32_t message, uintptr_t wparam, intptr_t lparam) override;

 private:
  // One message of the pump; false when the pump must end for this frame.
  bool PumpOne(const platform::MessageRecord& record);
  // The pump after its hook: takes and dispatches the waiting messages. Out of
  // line, so a pump that its hook answered needs no stack frame.
  [[gnu::noinline]] bool PollAndDispatch();
  [[gnu::noinline]] void CreateOnFirstPump();
  bool TranslateAccelerator(const platform::MessageRecord& record);
  static PumpHookResult CallStoredPumpHook(void* hook) {
    return (*static_cast<std::function<PumpHookResult()>*>(hook))();
  }

  platform::Clock* m_clock;
  CAcceleratorTable m_accelerators;
  std::unique_ptr<CDisplay> m_display;
  std::unique_ptr<CPopUpMenu> m_popup;
  std::unique_ptr<CVUMAWinMenuEvent> m_menu_event;
  uint16_t m_game_command = 0;
  NoDisplayModeSwitch m_no_display_switch;
  IDisplayModeSwitch* m_mode_switch;
  CInputDevices* m_input = nullptr;
  std::function<uint32_t()> m_flag_word;
  std::function<uint32_t*()> m_request_word;
  std::function<platform::Rect()> m_viewport;
  std::function<void()> m_redraw;
  std::function<PumpHookResult()> m_pump_hook;  // the stored form's hook
  PumpHookFunction m_pump_hook_fn = nullptr;
  void* m_pump_hook_context = nullptr;
  int m_pump_depth = 0;
  bool m_create_on_first_pump = false;
  bool m_enabled = true;
  bool m_box_open = false;
  CVUMAWinView* m_previous_view = nullptr;
};

// The main window of the running engine, or null.
CVUMAWinView* GetView();

class CVUMAWinApp;
// Connects a view and its input devices to the application: the flag word of the
// document (its starting value 7 before the document runs) and creation of the
// main window at the first pump, after start-up has read the settings.
void ConnectMainWindow(CVUMAWinView& view, CInputDevices& input, CVUMAWinApp& app);
