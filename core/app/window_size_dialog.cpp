/*
 * Turns a percentage of the logical screen into a client size, gives it to the window and stores
 * it in the settings. OnInitDialog has to run first: it reads the sizes that SetPosition scales
 * from, and until then they are zero and SetPosition stops early. Every store goes through Write,
 * which compares with m_written, the last size known to be saved, so repeated positions, OK and
 * Cancel cost nothing when nothing differs.
 */
#include "core/app/window_size_dialog.h"

#include <algorithm>
#include <cstdio>

#include "core/base/system_info.h"

using platform::FrameExtents;
using platform::Rect;
using platform::Size;

CWinSizeDialog::CWinSizeDialog(platform::WindowHost* window, CSystemInfo* settings)
    : m_window(window), m_settings(settings) {}

// The product is taken in 64 bits so a large size cannot overflow before the division; 1366 at 75
// percent gives 1024.
Size CWinSizeDialog::ScaledSize(Size logical, int percent) {
  return Size{static_cast<int32_t>(static_cast<int64_t>(logical.width) * percent / 100),
              static_cast<int32_t>(static_cast<int64_t>(logical.height) * percent / 100)};
}

// Centres the outer rectangle, then steps back in by the frame. A client of 800 x 600 at (100,
// 100) with frame 8, 31, 8, 8 (left, top, right, bottom) has its outer centre at (500, 388); a new
// size of 400 x 300 is 416 x 339 outside, so its client starts at (300, 250).
Rect CWinSizeDialog::CentredClient(const Rect& old_client, const FrameExtents& frame, Size size) {
  const int64_t outer_left = static_cast<int64_t>(old_client.left) - frame.left;
  const int64_t outer_top = static_cast<int64_t>(old_client.top) - frame.top;
  const int64_t outer_right = static_cast<int64_t>(old_client.right) + frame.right;
  const int64_t outer_bottom = static_cast<int64_t>(old_client.bottom) + frame.bottom;
  const int64_t centre_x = (outer_left + outer_right) / 2;
  const int64_t centre_y = (outer_top + outer_bottom) / 2;
  const int64_t width = static_cast<int64_t>(size.width) + frame.left + frame.right;
  const int64_t height = static_cast<int64_t>(size.height) + frame.top + frame.bottom;
  const auto left = static_cast<int32_t>(centre_x - width / 2 + frame.left);
  const auto top = static_cast<int32_t>(centre_y - height / 2 + frame.top);
  return Rect{left, top, left + size.width, top + size.height};
}

void CWinSizeDialog::OnInitDialog() {
  m_logical = Size{static_cast<int32_t>(m_settings->GetScreenSize("width")),
                   static_cast<int32_t>(m_settings->GetScreenSize("height"))};
  m_start = Size{static_cast<int32_t>(m_settings->GetWindowSize("width")),
                 static_cast<int32_t>(m_settings->GetWindowSize("height"))};
  m_chosen = m_start;
  m_written = m_start;
  // Only the width decides the starting position, rounded down: 800 of 1280 gives 62. m_chosen
  // keeps the real size, so OK without a move does not snap the window to the scale.
  const int64_t percent =
      m_logical.width > 0 ? static_cast<int64_t>(m_start.width) * 100 / m_logical.width : 100;
  m_position = static_cast<int>(std::clamp<int64_t>(percent, kMinScale, kMaxScale));
  m_result = -1;
  UpdateText();
}

void CWinSizeDialog::UpdateText() {
  char text[96];
  std::snprintf(text, sizeof text, "現在のウィンドウサイズ： %4d x %4d",
                static_cast<int>(m_chosen.width), static_cast<int>(m_chosen.height));
  m_text = text;
}

void CWinSizeDialog::Write(Size size) {
  if (size == m_written) return;
  // Both keys change in memory first, so the file is rewritten once for the change.
  bool ok = true;
  if (IProfileJson* width = m_settings->GetValueByPath("Screen:Window:width")) {
    width->SetUInt(static_cast<uint32_t>(size.width));
  } else {
    ok = m_settings->SetWindowSize("width", static_cast<uint32_t>(size.width));
  }
  // The call stands before "&& ok" so the height is still set when the width failed.
  ok = m_settings->SetWindowSize("height", static_cast<uint32_t>(size.height)) && ok;
  if (ok) {
    // Updated on success only, so after a failure the same size is tried again, at the latest by
    // OK.
    m_written = size;
  } else if (m_on_failure) {
    m_on_failure(m_settings->GetPath().str());
  }
}

void CWinSizeDialog::SetPosition(int percent) {
  m_position = std::clamp(percent, kMinScale, kMaxScale);
  const Size size = ScaledSize(m_logical, m_position);
  // A tiny logical size can scale to zero (3 at 25 percent); the position has moved by then, but
  // window, text and settings stay.
  if (size.width <= 0 || size.height <= 0) return;
  if (m_window) {
    const platform::Point origin = m_window->client_origin();
    const Size client = m_window->client_size();
    const Rect old{origin.x, origin.y, origin.x + client.width, origin.y + client.height};
    m_window->set_client_rect(CentredClient(old, m_window->frame(), size));
  }
  m_chosen = size;
  UpdateText();
  Write(size);
}

void CWinSizeDialog::OnOK() {
  Write(m_chosen);
  CApiDialog::OnOK();
}

void CWinSizeDialog::OnCancel() {
  Write(m_start);
  CApiDialog::OnCancel();
}
