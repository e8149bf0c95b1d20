/*
 * Turns menu commands and pointer movement into requests on the view. Each table row pairs a
 * command id with a function that reads the view's flag word or display state; RefreshMenuStates
 * runs them into m_states, which GetState then searches. OnMessage refreshes before it dispatches,
 * so a command sees the states of the current message. OnCommand refreshes again for quit and
 * window size, because OnMessage skips its refresh while the view has no window.
 */
#include "core/app/command_table.h"

#include "core/app/input_devices.h"
#include "core/app/keyboard.h"
#include "core/app/main_window.h"
#include "core/app/menu_popup.h"
#include "core/app/vuma_win_app.h"
#include "platform/message_record.h"

using namespace platform;

namespace {

constexpr uint32_t kRequestQuit = CVUMAWinApp::kRequestQuit;
constexpr uint32_t kRequestTitle = CVUMAWinApp::kRequestTitle;
constexpr uint32_t kRequestConfig = CVUMAWinApp::kRequestConfig;
constexpr uint32_t kRequestMenuCommand = CVUMAWinApp::kRequestMenuCommand;

// A view without a display counts as windowed, so the window item shows its check and the
// window-size item stays enabled.
int DisplayState(const CVUMAWinView& view) {
  const CDisplay* display = view.GetDisplay();
  return display ? display->GetState() : CDisplay::kWindow;
}

// Example: a flag word of 0x06 enables title and quit and leaves configuration grey.
MenuItemState TitleState(const CVUMAWinView& v) { return {(v.GetFlagWord() & 0x04) != 0, false}; }
MenuItemState QuitState(const CVUMAWinView& v) { return {(v.GetFlagWord() & 0x02) != 0, false}; }
MenuItemState MinimizeState(const CVUMAWinView& v) {
  return {true, DisplayState(v) == CDisplay::kMinimized};
}
MenuItemState FullScreenState(const CVUMAWinView& v) {
  return {true, DisplayState(v) == CDisplay::kFullScreen};
}
MenuItemState WindowState(const CVUMAWinView& v) {
  return {true, DisplayState(v) == CDisplay::kWindow};
}
MenuItemState ConfigState(const CVUMAWinView& v) { return {(v.GetFlagWord() & 0x08) != 0, false}; }
MenuItemState WindowSizeState(const CVUMAWinView& v) {
  return {DisplayState(v) == CDisplay::kWindow, false};
}

// The id 0 row ends the loop in RefreshMenuStates, so new rows go above it. That loop calls update
// without a null test, so each real row needs a function.
constexpr CMenuEvent::CommandEntry kCommandTable[] = {
    {CVUMAWinView::kCmdTitle, TitleState},
    {CVUMAWinView::kCmdQuit, QuitState},
    {CVUMAWinView::kCmdMinimize, MinimizeState},
    {CVUMAWinView::kCmdFullScreen, FullScreenState},
    {CVUMAWinView::kCmdWindow, WindowState},
    {CVUMAWinView::kCmdConfig, ConfigState},
    {CVUMAWinView::kCmdWindowSize, WindowSizeState},
    {0, nullptr},
};

}  // namespace

CVUMAWinMenuEvent::CVUMAWinMenuEvent(CVUMAWinView* view) : m_view(view) {}

const CMenuEvent::CommandEntry* CVUMAWinMenuEvent::GetCommandTable() const { return kCommandTable; }

const char* CVUMAWinMenuEvent::GetCommandText(uint16_t id) {
  switch (id) {
    case CVUMAWinView::kCmdTitle:
      return "タイトルに戻る";
    case CVUMAWinView::kCmdQuit:
      return "ゲームの終了";
    case CVUMAWinView::kCmdMinimize:
      return "最小化";
    case CVUMAWinView::kCmdFullScreen:
      return "フルスクリーン";
    case CVUMAWinView::kCmdWindow:
      return "ウィンドウ";
    case CVUMAWinView::kCmdConfig:
      return "環境設定";
    case CVUMAWinView::kCmdVersion:
      return "バージョン情報";
    case CVUMAWinView::kCmdWindowSize:
      return "ウィンドウサイズ";
    default:
      return "";
  }
}

const std::vector<uint16_t>& CVUMAWinMenuEvent::GetMenuOrder() {
  static const std::vector<uint16_t> order = {
      CVUMAWinView::kCmdTitle,      CVUMAWinView::kCmdConfig,     CVUMAWinView::kCmdWindow,
      CVUMAWinView::kCmdFullScreen, CVUMAWinView::kCmdWindowSize, CVUMAWinView::kCmdMinimize,
      CVUMAWinView::kCmdVersion,    CVUMAWinView::kCmdQuit};
  return order;
}

void CVUMAWinMenuEvent::RefreshMenuStates() {
  // Rebuilt from scratch, so no id appears twice. GetState hands out copies, which a later refresh
  // does not change.
  m_states.clear();
  for (const CommandEntry* e = kCommandTable; e->id != 0; ++e)
    m_states.emplace_back(e->id, e->update(*m_view));
}

MenuItemState CVUMAWinMenuEvent::GetState(uint16_t id) const {
  for (const auto& [command, state] : m_states) {
    if (command == id) return state;
  }
  // The member defaults apply here. Before the first refresh even quit would read as enabled, so a
  // caller that gates on a state refreshes first.
  return {};
}

void CVUMAWinMenuEvent::RequestBits(uint32_t bits) {
  // OR keeps requests already raised in the same word. Without a request word the request is
  // dropped.
  if (uint32_t* word = m_view->GetRequestWord()) *word |= bits;
}

int CVUMAWinMenuEvent::OnMessage(CWindow* window, uint32_t message, uintptr_t wparam,
                                 intptr_t lparam) {
  if (m_view->HasWindow()) RefreshMenuStates();
  if (message == WM_COMMAND) {
    // The low word carries the command id and the high word the notification code. The answer is 1
    // even for an id that OnCommand ignores.
    OnCommand(window, lo_word(wparam), lparam, hi_word(wparam));
    return 1;
  }
  if (message == WM_MOUSEMOVE && m_view->GetDisplay() &&
      m_view->GetDisplay()->GetState() == CDisplay::kFullScreen) {
    CPopUpMenu* bar = m_view->GetPopUpMenu();
    const int32_t y = point_y(lparam);
    const int32_t offset = m_view->GetViewport().top;
    // Example with a viewport top of 60: a hidden bar is requested at y <= 60 and a visible one is
    // dismissed at y >= 80. Between them nothing changes, so the bar does not flicker while the
    // pointer is on it. For showing, a negative top counts as 0, so the window's first row still
    // brings the bar up.
    if (bar && bar->IsVisible()) {
      if (y >= offset + kMenuBarHeight) m_view->SetMenuStateBits(AppWindow::kMenuEndMode);
    } else if (y <= (offset < 0 ? 0 : offset)) {
      m_view->SetMenuStateBits(AppWindow::kMenuShowPopUp);
    }
  }
  return 0;
}

void CVUMAWinMenuEvent::OnCommand(CWindow*, uint32_t id, intptr_t, uint32_t) {
  CDisplay* display = m_view->GetDisplay();
  switch (id) {
    case CVUMAWinView::kCmdTitle:
      RequestBits(kRequestTitle);
      return;
    case CVUMAWinView::kCmdQuit:
      // Greyed by the script: the close box and Alt+F4 do nothing either.
      RefreshMenuStates();
      if (!GetState(CVUMAWinView::kCmdQuit).enabled) return;
      RequestBits(kRequestQuit);
      return;
    case CVUMAWinView::kCmdMinimize:
      if (display) display->Minimize();
      return;
    case CVUMAWinView::kCmdFullScreen:
      m_view->SetFullScreen();
      return;
    case CVUMAWinView::kCmdWindow:
      // With true, a full-screen display ends as a window; with false, Restore would go back into
      // full screen.
      if (display) display->Restore(true);
      return;
    case CVUMAWinView::kCmdConfig:
      m_view->EndMenuMode();
      RequestBits(kRequestConfig);
      return;
    case CVUMAWinView::kCmdVersion:
      m_view->ShowVersionDialog();
      return;
    case CVUMAWinView::kCmdToggle:
      if (display) {
        // Only full screen leads to a window; a minimised display takes the other branch, like a
        // plain window.
        if (display->GetState() == CDisplay::kFullScreen) {
          display->Restore(true);
        } else {
          m_view->SetFullScreen();
        }
      }
      // Runs whatever the switch did: a CDisplay switch that fails returns before its own Acquire.
      if (IKeyboard* keyboard = m_view->GetKeyboard()) keyboard->Acquire();
      return;
    case CVUMAWinView::kCmdWindowSize:
      RefreshMenuStates();
      if (!GetState(CVUMAWinView::kCmdWindowSize).enabled) return;
      m_view->RunWindowSizeDialog();
      return;
    default:
      // Game commands are a range, not single cases, so they are tested after the switch.
      break;
  }
  if (id >= CVUMAWinView::kGameCommandFirst && id <= CVUMAWinView::kGameCommandLast) {
    uint32_t* word = m_view->GetRequestWord();
    if (word == nullptr || (*word & kRequestMenuCommand) != 0) return;  // the first one waits
    // Stored relative to the range: kGameCommandFirst + 3 becomes 3. The number is set before the
    // bit is raised, so the bit does not announce a command that is not there yet.
    m_view->SetGameCommand(static_cast<uint16_t>(id - CVUMAWinView::kGameCommandFirst));
    *word |= kRequestMenuCommand;
  }
}
