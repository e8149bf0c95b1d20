/*
 * Builds the game's window on a window host and carries messages from the host's queue to their
 * handlers. PollAndDispatch takes queued messages one by one, PumpOne offers them to the
 * accelerators, and Dispatch passes them to the hooks and then to OnMessage; sent messages start
 * at Dispatch. Accelerators, the close box and the menu box all end in WM_COMMAND, which OnMessage
 * leaves to the hooks. The closing bit in m_menu_state, set on WM_DESTROY, makes the pump answer
 * false. The display switcher, pop-up bar and menu handler exist only once CreateMainWindow has
 * made them, so their users test for null.
 */
#include "core/app/main_window.h"

#include <algorithm>
#include <climits>
#include <cstdint>

#include "core/app/command_table.h"
#include "core/app/input_devices.h"
#include "core/app/keyboard.h"
#include "core/app/menu_popup.h"
#include "core/app/version_dialog.h"
#include "core/app/vuma_win_app.h"
#include "core/app/vuma_win_doc.h"
#include "core/app/window_size_dialog.h"
#include "core/base/exceptions.h"
#include "core/base/limits.h"
#include "core/base/path_macros.h"
#include "core/base/system_info.h"
#include "script/variable_table.h"

using namespace platform;

namespace {

// The newest view. Its constructor keeps the one before in m_previous_view and its destructor puts
// that one back, so views that overlap must end in reverse order of creation.
CVUMAWinView* g_view = nullptr;

constexpr int32_t kMinimumDepth = 24;

std::string SettingText(const char* path) {
  IProfileJson* node = CSystemInfo::Instance().GetValueByPath(path);
  return node ? node->GetString().str() : std::string();
}

}  // namespace

CVUMAWinView* GetView() { return g_view; }

namespace {

// Asks the run-object count first, so the document is not touched while nothing runs; a missing
// document or table also gives 7.
uint32_t DocumentFlagWord(CVUMAWinApp& app) {
  if (app.GetRunObjectCount() == 0) return 7;
  CVUMAWinDoc* document = app.GetDocument();
  CVariableTable* table = document ? document->GetVariableTable() : nullptr;
  return table ? table->flag_word : 7;
}

}  // namespace

void ConnectMainWindow(CVUMAWinView& view, CInputDevices& input, CVUMAWinApp& app) {
  view.SetInputDevices(&input);
  view.SetCreateOnFirstPump(true);
  // Both callbacks hold the application by reference, so it must live for as long as the view or
  // the input devices may ask for the flag word.
  view.SetFlagWordSource([&app] { return DocumentFlagWord(app); });
  input.SetFlagWordSource([&app] { return DocumentFlagWord(app); });
}

// ---- CWindow ----

bool CWindow::Create(const CreateParams& params) {
  // The lock is recursive because it stays held while WM_CREATE runs the handlers, and one of them
  // may call Create or Destroy again on this thread.
  std::scoped_lock lock(m_lock);
  m_params = params;
  WindowParams host_params;
  host_params.title = params.title;
  host_params.client_width = params.client_width;
  host_params.client_height = params.client_height;
  host_params.icon_file = params.icon_file;
  if (!m_host || !m_host->create(host_params)) return false;
  Dispatch(WM_CREATE, 0, 0);
  return true;
}

void CWindow::Destroy() {
  std::scoped_lock lock(m_lock);
  if (!HasWindow()) return;
  // Sent while the host's window still exists, because the handler for it still hides that window.
  Dispatch(WM_DESTROY, 0, 0);
  m_host->destroy();
}

void CWindow::MoveToRect(const Rect& window_rect) {
  // The host places the client area, so the frame is taken off each side: an outer left edge of
  // 100 with a frame of 8 puts the client at 108. GetWindowRect does the reverse.
  const FrameExtents f = m_host->frame();
  m_host->set_client_rect(Rect{window_rect.left + f.left, window_rect.top + f.top,
                               window_rect.right - f.right, window_rect.bottom - f.bottom});
}

bool CWindow::IsVisible() const { return m_host && m_host->is_visible(); }
bool CWindow::IsIconic() const { return m_host && m_host->is_minimized(); }
bool CWindow::IsZoomed() const {
  return m_host && (m_host->is_maximized() || m_host->is_fullscreen());
}

void CWindow::ShowWindow(int command) {
  switch (command) {
    case SW_HIDE:
      m_host->hide();
      break;
    case SW_MINIMIZE:
      m_host->minimize();
      break;
    case SW_SHOWMAXIMIZED:
      m_host->show();
      m_host->maximize();
      break;
    case SW_RESTORE:
      m_host->restore();
      break;
    default:
      m_host->show();
      break;
  }
}

void CWindow::SetForegroundWindow() { m_host->raise(); }
void CWindow::SetFocus() { m_host->raise(); }

Rect CWindow::GetClientRect() const {
  const Size s = m_host->client_size();
  return Rect{0, 0, s.width, s.height};
}

Rect CWindow::GetWindowRect() const {
  const Point o = m_host->client_origin();
  const Size s = m_host->client_size();
  const FrameExtents f = m_host->frame();
  return Rect{o.x - f.left, o.y - f.top, o.x + s.width + f.right, o.y + s.height + f.bottom};
}

// Queues the paint instead of handling it here; the pump ends its frame when it reaches this
// message.
void CWindow::InvalidateRect() { m_host->post_message({WM_PAINT, 0, 0}); }

Point CWindow::ClientToScreen(Point client) const {
  const Point o = m_host->client_origin();
  return Point{client.x + o.x, client.y + o.y};
}

Point CWindow::ScreenToClient(Point screen) const {
  const Point o = m_host->client_origin();
  return Point{screen.x - o.x, screen.y - o.y};
}

intptr_t CWindow::Dispatch(uint32_t message, uintptr_t wparam, intptr_t lparam) {
  // A non-zero answer from the hooks becomes the result, and OnMessage does not see the message.
  if (const int hooked = m_hooks.Dispatch(this, message, wparam, lparam)) return hooked;
  // What no hook and no handler takes needs no default handling here: the window
  // host has done the system's part already.
  return OnMessage(this, message, wparam, lparam);
}

// ---- CVUMAWinView ----

CVUMAWinView::CVUMAWinView(WindowHost* host, Clock* clock)
    : AppWindow(),
      CWindow(host),
      m_clock(clock),
      m_mode_switch(&m_no_display_switch),
      m_previous_view(g_view) {
  g_view = this;
}

CVUMAWinView::~CVUMAWinView() {
  // The hook list belongs to the base class and outlives these members, so their pointers must
  // leave it before the objects are freed.
  if (m_menu_event) m_hooks.Remove(m_menu_event.get());
  if (m_display) m_hooks.Remove(m_display.get());
  if (g_view == this) g_view = m_previous_view;
}

uint32_t* CVUMAWinView::GetRequestWord() const {
  // A connected source has the last word: if it answers null, the application's word is not tried
  // instead.
  if (m_request_word) return m_request_word();
  CVUMAWinApp* app = GetApp();
  return app ? &app->GetSystemRequestWord() : nullptr;
}

Rect CVUMAWinView::GetViewport() const {
  if (m_viewport) return m_viewport();
  const Size s = m_host->client_size();
  return Rect{0, 0, s.width, s.height};
}

CInputDevices* CVUMAWinView::GetInputDevices() const {
  // The leading :: picks the global function; without it this method would call itself.
  return m_input ? m_input : ::GetInputDevices();
}

IKeyboard* CVUMAWinView::GetKeyboard() {
  CInputDevices* input = GetInputDevices();
  return input ? input->GetKeyboard() : nullptr;
}

void CVUMAWinView::RequestRedraw() {
  if (m_redraw) {
    m_redraw();
  } else {
    ::SetRedrawFlag();
  }
}

void CVUMAWinView::CreateMainWindow() {
  CSystemInfo& settings = CSystemInfo::Instance();
  CreateParams params;
  params.title = SettingText("System:GameTitle");
  params.class_name = params.title;
  params.menu = 103;
  const uint64_t wanted_width = settings.GetWindowSize("width");
  const uint64_t wanted_height = settings.GetWindowSize("height");
  // Clamped before narrowing, while the size test below looks at the full values: a width of 2^32
  // + 640 is refused there and cannot pass as 640.
  params.client_width = static_cast<int32_t>(std::min<uint64_t>(wanted_width, INT32_MAX));
  params.client_height = static_cast<int32_t>(std::min<uint64_t>(wanted_height, INT32_MAX));
  params.style = kMainStyle;
  CStringUTF8 icon = SettingText("System:Icon");
  if (!icon.str().empty()) params.icon_file = ExpandPathMacros(icon).str();
  m_menu_state = 0;
  // A missing "Screen" "Window" reads as 0 by 0, which makes a window with no
  // client area rather than an error; a side no display could show is refused
  // (the frame and centring sums below must also fit in 32 bits).
  if (wanted_width > base::kMaxWindowSide || wanted_height > base::kMaxWindowSide ||
      !Create(params)) {
    throw CExecException(CStringUTF8("ウィンドウの作成に失敗しました"));
  }

  // Centred on the desktop; a window at least as tall as the screen starts at its top.
  // Summed in 64 bits: the frame extents come from the window system.
  const Monitor desktop = m_host->desktop();
  const FrameExtents f = m_host->frame();
  const int64_t width = int64_t{params.client_width} + f.left + f.right;
  const int64_t height = int64_t{params.client_height} + f.top + f.bottom;
  const int64_t desk_left = desktop.bounds.left;
  const int64_t desk_top = desktop.bounds.top;
  const int64_t desk_width = int64_t{desktop.bounds.right} - desktop.bounds.left;
  const int64_t desk_height = int64_t{desktop.bounds.bottom} - desktop.bounds.top;
  // For a 1920x1080 desktop at 0,0 and a 640x480 client with a frame of 8 left, 8 right, 31 top
  // and 8 bottom, the outer size is 656x519, so left is 632 and top is 280. A window wider than
  // the desktop gets a left edge beyond the desktop's, and so stays centred.
  const int64_t left = desk_left + (desk_width - width) / 2;
  const int64_t top = height >= desk_height ? desk_top : desk_top + (desk_height - height) / 2;
  auto clamp32 = [](int64_t v) {
    // Half the 32-bit range on each side lets the difference of two clamped edges still fit:
    // 1073741823 + 1073741824 is exactly INT32_MAX.
    return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN / 2, INT32_MAX / 2));
  };
  MoveToRect(Rect{clamp32(left), clamp32(top), clamp32(left + width), clamp32(top + height)});

  m_display = std::make_unique<CDisplay>(this);
  m_hooks.Add(m_display.get());
  if (desktop.bits_per_pixel < kMinimumDepth) {
    throw CExecException(CStringUTF8("Display Setting Full Color or True Color"));
  }
  if (IProfileJson* full = settings.GetValueByPath("Screen:FullScreen"); full && full->GetBool()) {
    // Posted, not sent: the menu handler joins the hook list only further down, so a command sent
    // now would pass it by. From the queue it runs in a later pump, with the window complete.
    PostMessage(WM_COMMAND, make_wparam(kCmdFullScreen, 0));
  }
  m_popup = std::make_unique<CPopUpMenu>(this);
  m_menu_event = std::make_unique<CVUMAWinMenuEvent>(this);
  m_hooks.Add(m_menu_event.get());
  if (CInputDevices* input = GetInputDevices()) input->Create(m_host, &m_hooks);
  ShowWindow(SW_SHOWNORMAL);
}

void CVUMAWinView::EnableWindow(bool enabled) {
  m_enabled = enabled;
  m_host->set_enabled(enabled);
}

void CVUMAWinView::EndMenuMode() {
  ClearMenuStateBits(kMenuEndMode);
  if (m_popup && m_popup->IsVisible()) {
    m_popup->Hide();
    SetForegroundWindow();
    SetFocus();
    // Holding Alt may have released the keyboard on the way into the menu; without this, live key
    // reads would go on answering up.
    if (IKeyboard* keyboard = GetKeyboard()) keyboard->Acquire();
    RequestRedraw();
  }
}

void CVUMAWinView::ShowPopUpMenu() {
  if (m_popup && !m_popup->IsVisible()) m_popup->Show();
}

void CVUMAWinView::EndImeComposition() { SendMessage(WM_IME_ENDCOMPOSITION); }

void CVUMAWinView::ResetInput() {
  CInputDevices* input = GetInputDevices();
  if (!input) return;
  if (IMouse* mouse = input->GetMouse()) mouse->ResetButtons();
  if (IKeyboard* keyboard = input->GetKeyboard()) keyboard->ClearKeys();
}

void CVUMAWinView::SetFullScreen() {
  // CDisplay marks itself busy for the switch, so requests that arrive through the
  // messages it pumps are ignored.
  if (!m_display || m_display->IsBusy()) return;
  m_display->SetFullScreen();
}

void CVUMAWinView::ApplyDisplayMode() {
  if (m_display) m_display->Restore(true);
}

int CVUMAWinView::OnMessage(CWindow*, uint32_t message, uintptr_t wparam, intptr_t lparam) {
  switch (message) {
    case WM_CREATE:
      m_accelerators.LoadDefault();
      return 1;
    case WM_DESTROY:
      // The window disappears at once, while the closing bit makes the running pump stop after
      // this message and answer false to its caller.
      m_host->hide();
      SetMenuStateBits(kMenuClosing);
      return 1;
    case WM_ACTIVATE:
      if (lo_word(wparam) != WA_INACTIVE) {
        SetMenuStateBits(kMenuActive);
        if (lo_word(wparam) == WA_CLICKACTIVE) m_host->capture_mouse(true);
        if (IKeyboard* keyboard = GetKeyboard()) keyboard->Acquire();
        RequestRedraw();
      } else {
        ClearMenuStateBits(kMenuActive);
        // Leaving with Alt+Tab comes here with Alt down, which releases the keyboard until the
        // window is active again or a system key comes up. Without Alt held, the acquisition stays
        // as it is.
        if (IKeyboard* keyboard = GetKeyboard()) keyboard->CheckAltRelease();
      }
      return 1;
    case WM_PAINT:
      RequestRedraw();
      return 1;
    case WM_NCLBUTTONDOWN:
    case WM_NCLBUTTONDBLCLK:
      return wparam == HTSYSMENU ? 1 : 0;
    case WM_SYSCOMMAND:
      // The system uses the low four bits of the command for itself, so they are masked off:
      // 0xF063 still counts as SC_CLOSE (0xF060).
      if ((wparam & 0xFFF0) == SC_CLOSE) {
        // The close box asks the game to quit; the window stays until it does.
        SendMessage(WM_COMMAND, make_wparam(kCmdQuit, 0));
        return 1;
      }
      return 0;
    default:
      (void)lparam;
      return 0;
  }
}

bool CVUMAWinView::TranslateAccelerator(const MessageRecord& record) {
  const uint16_t command = m_accelerators.Find(record, m_host->input());
  if (command == 0) return false;
  // Sent, so the command has run before the next message is taken. The 1 in the high word marks an
  // accelerator; the menu box passes 0.
  SendMessage(WM_COMMAND, make_wparam(command, 1));
  return true;
}

bool CVUMAWinView::PumpOne(const MessageRecord& record) {
  switch (record.message) {
    case WM_PAINT:
      // A paint message ends the pump for this frame, so drawing keeps pace with input.
      Dispatch(record.message, record.wparam, record.lparam);
      return false;
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP: {
      // System keys only feed the accelerators (and F10, the menu box).
      const bool taken = TranslateAccelerator(record);
      // Windows-style messages report F10 as a system key even without Alt, so the Alt bit is
      // tested to leave Alt+F10 out. An accelerator bound to F10 comes first.
      if (!taken && record.message == WM_SYSKEYDOWN && record.wparam == VK_F10 &&
          (record.lparam & kKeyAltDown) == 0) {
        OpenMenuBox();
      }
      // The command just run may have closed the window; the keyboard is then left alone.
      if ((m_menu_state & kMenuClosing) == 0) {
        if (IKeyboard* keyboard = GetKeyboard()) {
          if (record.message == WM_SYSKEYDOWN) {
            keyboard->CheckAltRelease();
          } else {
            keyboard->Acquire();
          }
        }
      }
      // System keys are not dispatched from here, so the hooks, and with them the keyboard's press
      // record, do not see them. Like a paint, they end the pump for this frame.
      return false;
    }
    default:
      if (!TranslateAccelerator(record)) Dispatch(record.message, record.wparam, record.lparam);
      return true;
  }
}

bool CVUMAWinView::PumpMessages() { return PumpMessagesInline(); }

bool CVUMAWinView::PollAndDispatch() {
  if ((m_menu_state & kMenuClosing) != 0) return false;
  // The common frame has no message: one poll answers that, and nothing else
  // (no nesting bookkeeping) is paid for it.
  MessageRecord record;
  if (!m_host->poll_message(record)) return true;
  // A guard object, so the depth is right again even when a handler throws. While the depth is
  // above zero, a nested pump skips the pump hook and the first-pump creation.
  struct Depth {
    int& depth;
    explicit Depth(int& d) : depth(d) { ++depth; }
    ~Depth() { --depth; }
  } depth(m_pump_depth);
  do {
    if (!PumpOne(record)) break;
  } while ((m_menu_state & kMenuClosing) == 0 && m_host->poll_message(record));
  // Stopping early at a paint or system key still answers true; false is kept for closing.
  return (m_menu_state & kMenuClosing) == 0;
}

void CVUMAWinView::CreateAtStartUp() {
  if (m_create_on_first_pump) CreateOnFirstPump();
}

void CVUMAWinView::CreateOnFirstPump() {
  if (HasWindow()) return;
  // Cleared before the creation, so a pump entered from inside it does not begin a second one, and
  // a creation that throws is not tried again at the next pump.
  m_create_on_first_pump = false;
  CreateMainWindow();
}

void CVUMAWinView::PumpWaiting(int limit) {
  MessageRecord record;
  // The limit is tested before the poll, so no message is taken from the queue and then dropped.
  // PumpOne's answer is ignored: a paint or system key does not stop this loop, and the limit
  // bounds it even if handlers keep posting.
  for (int i = 0; i < limit && m_host->poll_message(record); ++i) PumpOne(record);
}

void CVUMAWinView::StoreFullScreen(bool on) {
  IProfileJson* screen = CSystemInfo::Instance().GetValueByPath("Screen");
  // Only a missing "FullScreen" member is added; without a "Screen" object nothing is stored.
  if (screen == nullptr || screen->GetKind() != kJsonObject) return;
  if (IProfileJson* full = screen->GetOrAddMember("FullScreen", kJsonBool)) full->SetBool(on);
}

void CVUMAWinView::Wait(uint32_t ms) {
  if (m_clock) m_clock->sleep_ms(ms);
}

void CVUMAWinView::OpenMenuBox() {
  if (m_box_open || !m_menu_event) return;
  m_box_open = true;
  // Must come before the states are read below, since they decide which commands get a button.
  m_menu_event->RefreshMenuStates();
  std::vector<uint16_t> ids;
  std::vector<std::string> buttons;
  for (uint16_t id : CVUMAWinMenuEvent::GetMenuOrder()) {
    const MenuItemState state = m_menu_event->GetState(id);
    if (!state.enabled) continue;
    ids.push_back(id);
    buttons.push_back((state.checked ? "● " : "") +
                      std::string(CVUMAWinMenuEvent::GetCommandText(id)));
  }
  buttons.emplace_back("キャンセル");
  const int choice = m_host->choose(GetCreateParams().title, "メニュー", buttons);
  m_box_open = false;
  // ids and buttons run in parallel, with the cancel button one past the last id. With three
  // enabled commands, 0 to 2 choose one, while 3 (cancel) and a negative answer fail this test.
  if (choice >= 0 && static_cast<size_t>(choice) < ids.size()) {
    PostMessage(WM_COMMAND, make_wparam(ids[static_cast<size_t>(choice)], 0));
  }
  if (IKeyboard* keyboard = GetKeyboard()) keyboard->Acquire();
  RequestRedraw();
}

void CVUMAWinView::ShowVersionDialog() {
  CVersion dialog(&CSystemInfo::Instance());
  dialog.OnInitDialog();
  // The answer is not looked at: however the box closes, OnOK follows.
  m_host->choose(CVersion::kTitle, dialog.GetText(), {"OK"});
  dialog.OnOK();
  RequestRedraw();
}

void CVUMAWinView::RunWindowSizeDialog() {
  // Fetched once, so the bit is cleared in the same word it was set in, even if the source would
  // answer differently after the box. With no word the dialog still runs.
  uint32_t* word = GetRequestWord();
  if (word) *word |= CVUMAWinApp::kRequestSizeDialog;
  EnableWindow(false);
  CWinSizeDialog dialog(m_host, &CSystemInfo::Instance());
  dialog.SetFailureCallback([](const std::string& path) {
    ShowMessageBox(FormatString("%s の作成に失敗しました。", path), 0);
  });
  dialog.OnInitDialog();
  std::vector<std::string> buttons;
  for (int percent : CWinSizeDialog::kPresets) buttons.push_back(std::to_string(percent) + "%");
  buttons.emplace_back("キャンセル");
  const int choice = m_host->choose("ウィンドウサイズ", dialog.GetSizeText(), buttons);
  // An index past the presets is the cancel button; it and a negative answer go to OnCancel.
  if (choice >= 0 && static_cast<size_t>(choice) < std::size(CWinSizeDialog::kPresets)) {
    dialog.SetPosition(CWinSizeDialog::kPresets[choice]);
    dialog.OnOK();
  } else {
    dialog.OnCancel();
  }
  // Input is allowed again before the window is brought forward, and the request bit falls only
  // after both, so it covers the whole time the window was disabled.
  EnableWindow(true);
  SetForegroundWindow();
  if (word) *word &= ~CVUMAWinApp::kRequestSizeDialog;
  RequestRedraw();
}
