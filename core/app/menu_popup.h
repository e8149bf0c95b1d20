#pragma once
// The pop-up menu bar of full screen, as a model: it is "shown" when the pointer
// reaches the top edge (and scripts allow it) and hidden when the pointer goes
// below the bar or the menu mode ends. There is no native menu bar here: showing
// it opens the menu box of the main window once; the bar then stays "shown" until
// the pointer leaves the strip, so the box does not open again at once.
//
// Borrowed: the view outlives the bar. Main thread only.
#include <cstdint>

#include "platform/window_host.h"

class CVUMAWinView;

class CPopUpMenu {
 public:
  explicit CPopUpMenu(CVUMAWinView* view) : m_view(view) {}

  // Marks the bar shown (unless it is shown already) at the client origin plus the
  // display's viewport offset, as wide as the narrower of the client and the
  // viewport, one bar high, and opens the menu box.
  void Show();
  void Hide() { m_visible = false; }
  bool IsVisible() const { return m_visible; }
  // Where the bar is, in client pixels (as last shown).
  platform::Rect GetRect() const { return m_rect; }

 private:
  CVUMAWinView* m_view;
  platform::Rect m_rect{};
  bool m_visible = false;
};
