#pragma once
// What the frame loop needs of the main window and the input devices: the
// message pump, the menu state bits, and the few actions the system-request
// handling takes. The main window implements it; until a window exists the
// application uses this base, whose pump takes nothing and goes on.
//
// Main thread only. The application does not own the window it is given.
#include <cstdint>

class AppWindow {
 public:
  // Menu-state bits.
  static constexpr uint32_t kMenuActive = 0x01;
  static constexpr uint32_t kMenuClosing = 0x02;   // the window is closing: the pump ends the game
  static constexpr uint32_t kMenuShowPopUp = 0x04;  // the pointer asked for the pop-up menu bar
  static constexpr uint32_t kMenuEndMode = 0x08;    // menu mode should end

  virtual ~AppWindow() = default;

  // Takes the waiting messages without blocking and dispatches them. False when
  // the window is closing (the run loop then ends).
  virtual bool PumpMessages() { return (m_menu_state & kMenuClosing) == 0; }
  // Makes the window during start-up, after the settings are read and before
  // the document loads its script. Throws CExecException when it cannot.
  virtual void CreateAtStartUp() {}

  uint32_t GetMenuState() const { return m_menu_state; }
  void SetMenuStateBits(uint32_t bits) { m_menu_state |= bits; }
  void ClearMenuStateBits(uint32_t bits) { m_menu_state &= ~bits; }

  virtual void EndMenuMode() { ClearMenuStateBits(kMenuEndMode); }
  // Shows the pop-up menu bar unless it is visible already.
  virtual void ShowPopUpMenu() {}
  // Sends the end of any IME composition to the window.
  virtual void EndImeComposition() {}
  // Forgets pressed mouse buttons and the keyboard key table.
  virtual void ResetInput() {}

 protected:
  uint32_t m_menu_state = 0;
};
