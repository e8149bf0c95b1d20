/*
 * Places the full-screen bar and opens the menu box, once per showing.
 */
#include "core/app/menu_popup.h"

#include <algorithm>

#include "core/app/command_table.h"
#include "core/app/main_window.h"

void CPopUpMenu::Show() {
  if (m_visible) return;
  const platform::Rect viewport = m_view->GetViewport();
  const platform::Size client = m_view->GetHost().client_size();
  const int32_t left = std::max(viewport.left, 0);
  const int32_t top = std::max(viewport.top, 0);
  // An empty viewport falls back to the client width; a 960-wide viewport in a 1280-wide client
  // gives 960.
  const int32_t width =
      viewport.width() > 0 ? std::min(client.width, viewport.width()) : client.width;
  m_rect = platform::Rect{left, top, left + width, top + CVUMAWinMenuEvent::kMenuBarHeight};
  m_visible = true;
  m_view->OpenMenuBox();
}
