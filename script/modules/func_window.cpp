#include "script/modules/func_window.h"

#include <string_view>

#include "core/app/main_window.h"
#include "core/app/menu_accelerator.h"
#include "core/app/vuma_win_app.h"
#include "core/app/vuma_win_doc.h"
#include "core/app/wnd_event_module.h"
#include "core/base/codepage.h"
#include "core/base/path_macros.h"
#include "core/base/profile_json.h"
#include "core/base/system_info.h"

namespace {

struct NamedKey {
  std::string_view name;
  uint16_t key;
};

constexpr NamedKey kNamedKeys[] = {
    {"f1", 0x70},   {"f2", 0x71},   {"f3", 0x72},    {"f4", 0x73},      {"f5", 0x74},
    {"f6", 0x75},   {"f7", 0x76},   {"f8", 0x77},    {"f9", 0x78},      {"f10", 0x79},
    {"f11", 0x7A},  {"f12", 0x7B},  {"space", 0x20}, {"page up", 0x21}, {"page down", 0x22},
    {"end", 0x23},  {"home", 0x24}, {"left", 0x25},  {"up", 0x26},      {"right", 0x27},
    {"down", 0x28}, {"back", 0x08}, {"enter", 0x0D},
};

CWndEventModule* WindowEventModule() {
  CVUMAWinApp* app = GetApp();
  CVUMAWinDoc* document = app ? app->GetDocument() : nullptr;
  return document ? document->GetWndEventModule() : nullptr;
}

}  // namespace

uint16_t CFuncWindow::KeyCodeFromName(const CStringUTF8& name) {
  for (const NamedKey& k : kNamedKeys) {
    if (name.view() == k.name) return k.key;
  }
  const std::string ansi = Utf8ToCp932(name.view());
  if (ansi.empty()) return 0;
  return static_cast<uint8_t>(ansi[0]);
}

int32_t CFuncWindow::GetWindowState() {
  const CVUMAWinView* view = GetView();
  if (view == nullptr) return 0;
  if (view->IsIconic()) return 2;
  return view->IsZoomed() ? 1 : 0;
}

void CFuncWindow::Execute(CScript& /*script*/) {
  const int32_t sub = PopInt();
  CVUMAWinView* view = GetView();
  switch (sub) {
    case 0: {
      const int32_t show = PopInt();
      if (view) view->ShowWindow(show == 1 ? SW_SHOW : SW_HIDE);
      return;
    }
    case 1:
      LoadPlugin(PopText());
      return;
    case 2: {
      const int32_t modifiers = PopInt();
      const CStringUTF8 name = PopText();
      const int32_t index = PopInt();
      const uint16_t key = KeyCodeFromName(name);
      if (view == nullptr || key == 0) return;
      AcceleratorEntry entry;
      entry.flags = static_cast<uint8_t>((modifiers & 0xFF) | AcceleratorEntry::kVirtKey |
                                         AcceleratorEntry::kNoInvert);
      entry.key = key;
      entry.command = static_cast<uint16_t>(30000u + static_cast<uint32_t>(index));
      view->GetAccelerators().AddPending(entry);
      return;
    }
    case 3:
      if (view) view->GetAccelerators().BuildFromPending();
      return;
    case 4:
      PushResult(GetWindowState());
      return;
    case 5:
      SetWindowState(PopInt());
      return;
    case 6:
      SetScreenMode(PopInt());
      return;
    case 7:
      if (CWndEventModule* module = WindowEventModule()) module->CallClearEventCode();
      return;
    default:
      return;
  }
}

void CFuncWindow::LoadPlugin(const CStringUTF8& path) {
  CStringUTF8 expanded = path;
  ExpandPathMacros(expanded);
  CWndEventModule* module = WindowEventModule();
  if (module != nullptr && module->Load(expanded)) return;
  // A name that would leave its folder expands to nothing; the message then
  // names the path as the script gave it.
  const CStringUTF8& shown = expanded.IsEmpty() ? path : expanded;
  m_document.ShowMessageBox(
      m_document.FormatScriptError(FormatString("%s が存在しません。", shown)), 0);
}

void CFuncWindow::SetWindowState(int32_t state) {
  CVUMAWinView* view = GetView();
  CDisplay* display = view ? view->GetDisplay() : nullptr;
  if (display == nullptr) return;
  const bool iconic = view->IsIconic();
  const bool zoomed = view->IsZoomed();
  switch (state) {
    case 0:
      if (iconic || zoomed) display->Restore(true);
      return;
    case 1:
      // The view's switch ignores the call while another switch runs, and marks
      // its own switch so the messages it causes are not taken as requests.
      if (!zoomed) view->SetFullScreen();
      return;
    case 2:
      if (!iconic) display->Minimize();
      return;
    default:
      return;
  }
}

void CFuncWindow::SetScreenMode(int32_t mode) {
  CSystemInfo& settings = CSystemInfo::Instance();
  IProfileJson* screen = settings.GetValueByPath("Screen");
  IProfileJson* stored = settings.GetValueByPath("Screen:Mode");
  // A missing setting reads as 0, as the settings' other getters answer.
  if ((stored ? stored->GetInt() : 0) == mode) return;
  if (screen != nullptr && screen->GetKind() == kJsonObject) {
    if (IProfileJson* node = screen->GetOrAddMember("Mode", kJsonInt)) node->SetInt(mode);
  }
  CVUMAWinApp* app = GetApp();
  if (IFrameDisplay* display = app ? app->GetDisplay() : nullptr) display->ApplyScreenMode(mode);
}
