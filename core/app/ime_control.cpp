#include "core/app/ime_control.h"

#include <algorithm>
#include <climits>

#include "core/app/input_devices.h"
#include "core/base/string_utf8.h"
#include "platform/input_state.h"
#include "platform/message_record.h"

using namespace platform;

namespace {

std::u16string Utf16(const std::string& text) {
  std::u16string wide = CStringUTF8(text).ToWide();
  if (wide.size() > ImeEvent::kMaxText) {
    wide.resize(ImeEvent::kMaxText);
    // Never leave half a surrogate pair at the cut.
    if (!wide.empty() && wide.back() >= 0xD800 && wide.back() <= 0xDBFF) wide.pop_back();
  }
  return wide;
}

// The caret, given in code points, as UTF-16 units of the text.
int32_t CursorUnits(const std::u16string& wide, int32_t code_points) {
  int32_t units = 0;
  for (int32_t i = 0; i < code_points && static_cast<size_t>(units) < wide.size(); ++i) {
    const char16_t c = wide[static_cast<size_t>(units)];
    units += (c >= 0xD800 && c <= 0xDBFF && static_cast<size_t>(units) + 1 < wide.size()) ? 2 : 1;
  }
  return units;
}

}  // namespace

CImeControl::CImeControl(WindowHost* window, CInputDevices* input)
    : m_window(window), m_input(input) {}

CImeControl::~CImeControl() {
  if (m_hooks) m_hooks->Remove(this);
  if (m_composing && m_input) m_input->SetCompositionFlag(false);
}

void CImeControl::Attach(CWinHookList* hooks) {
  if (m_hooks) m_hooks->Remove(this);
  m_hooks = hooks;
  if (hooks) hooks->Add(this);
}

ImeEvent CImeControl::Read(uint32_t flags) const {
  ImeEvent event;
  event.flags = flags;
  if (m_window == nullptr) return event;
  const ImeState& ime = m_window->ime();
  // Reading strings and clause tables stay empty: no window host reports them.
  if (flags & GCS_RESULTSTR) event.result = Utf16(ime.result());
  const std::u16string composition = Utf16(ime.composition());
  event.cursor = CursorUnits(composition, ime.cursor());
  if (flags & GCS_COMPSTR) {
    event.composition = composition;
    // The selected clause is attribute 1, the rest 0.
    event.attributes.assign(composition.size(), 0);
    const int64_t clause_end = int64_t{ime.cursor()} + ime.selection_length();
    const auto end = static_cast<size_t>(CursorUnits(
        composition, static_cast<int32_t>(std::min<int64_t>(clause_end, INT32_MAX))));
    for (size_t i = static_cast<size_t>(event.cursor); i < end; ++i) event.attributes[i] = 1;
  }
  return event;
}

void CImeControl::PlaceWindows() {
  if (m_window) m_window->set_text_input_rect(Rect{0, 0, 0, 0});
}

void CImeControl::SetComposing(bool on) {
  m_composing = on;
  if (m_input) m_input->SetCompositionFlag(on);
}

bool CImeControl::EndKeyHeld() const {
  if (m_window == nullptr) return false;
  const InputState& keys = m_window->input();
  for (uint8_t code : {dik::kReturn, dik::kNumpadEnter, dik::kEscape, dik::kDelete, dik::kBack}) {
    if (keys.is_key_down(code)) return true;
  }
  return false;
}

void CImeControl::FinishEnd(bool force) {
  if (!m_end_pending || (!force && EndKeyHeld())) return;
  m_end_pending = false;
  SetComposing(false);
  const ImeEvent event = std::move(m_pending_end);
  m_pending_end = ImeEvent{};
  if (m_callback) m_callback(event);
}

int CImeControl::OnMessage(CWindow*, uint32_t message, uintptr_t wparam, intptr_t lparam) {
  if (!m_enabled) return 0;
  // A new composition first finishes the one that waits; any other message finds
  // out whether the keys have come up.
  FinishEnd(message == WM_IME_STARTCOMPOSITION);
  switch (message) {
    case WM_IME_STARTCOMPOSITION: {
      PlaceWindows();
      ImeEvent event = Read(0);
      event.kind = kStarted;
      SetComposing(true);
      if (m_callback) m_callback(event);
      return 1;
    }
    case WM_IME_COMPOSITION: {
      ImeEvent event = Read(static_cast<uint32_t>(lparam));
      event.kind = kChanged;
      if (m_callback) m_callback(event);
      return 1;
    }
    case WM_IME_ENDCOMPOSITION: {
      // The frame ends any composition before it opens a menu or runs a request;
      // with none under way there is nothing to end, and the last result (still
      // held by the IME) must not reach the owner a second time.
      if (!m_composing || m_end_pending) return 1;
      ImeEvent event = Read(GCS_RESULTSTR);
      event.kind = kEnded;
      PlaceWindows();
      if (m_window) m_window->stop_text_input();
      m_pending_end = std::move(event);
      m_end_pending = true;
      FinishEnd(false);
      return 1;
    }
    case WM_IME_NOTIFY:
      if ((wparam & IMN_SETOPENSTATUS) == 0) return 0;
      [[fallthrough]];
    case kOpenRequest:
      if (m_window && !m_window->text_input_active()) m_window->start_text_input();
      return 0;
    default:
      return 0;
  }
}

void CImeControl::SwitchOn(CWinHookList* hooks) {
  if (m_active) return;
  if (m_hooks != hooks) Attach(hooks);
  m_enabled = true;
  // The hook opens the IME when this reaches it.
  if (m_window) m_window->post_message({kOpenRequest, 0, 0});
  m_active = true;
}

void CImeControl::SwitchOff(const std::function<bool()>& pump,
                            const std::function<void()>& pause) {
  if (!m_active) return;
  if (m_composing) {
    if (m_window) m_window->cancel_composition();
    for (int i = 0; i < kMaxOffPumps && m_composing; ++i) {
      if (i != 0 && pause) pause();
      if (!pump || !pump()) break;
    }
    if (m_composing) ForceEnd();
  }
  Attach(nullptr);
  if (m_window && m_window->text_input_active()) m_window->stop_text_input();
  m_enabled = false;
  m_active = false;
}

void CImeControl::ForceEnd() {
  if (m_end_pending) {
    FinishEnd(true);
    return;
  }
  if (!m_composing) return;
  SetComposing(false);
  ImeEvent event;
  event.kind = kEnded;
  event.flags = GCS_RESULTSTR;
  if (m_callback) m_callback(event);
}
