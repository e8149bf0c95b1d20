#pragma once
// The menu commands of the main window and their menu states. Commands do not act
// on the game directly: they set bits of the system-request word for the frame,
// switch the display, or open a dialog. Scripts enable the items through the
// document's flag word (bit 0x02 quit, 0x04 return to title, 0x08 configuration).
//
// CVUMAWinMenuEvent is a hook of the main window: it refreshes the menu states on
// every message, takes WM_COMMAND, and in full screen turns the pointer's height
// into the pop-up bar's show and hide requests.
//
// Borrowed: the view outlives the handler. Main thread only.
#include <cstdint>
#include <string>
#include <vector>

#include "core/app/win_hook.h"

class CVUMAWinView;

struct MenuItemState {
  bool enabled = true;
  bool checked = false;
};

class CMenuEvent : public IWinHook {
 public:
  // One entry of the command table: the command and how its menu state is worked out.
  struct CommandEntry {
    uint16_t id = 0;
    MenuItemState (*update)(const CVUMAWinView& view) = nullptr;
  };

  // The table, ended by an empty entry.
  virtual const CommandEntry* GetCommandTable() const = 0;
  virtual void OnCommand(CWindow* window, uint32_t id, intptr_t control, uint32_t code) = 0;
};

class CVUMAWinMenuEvent final : public CMenuEvent {
 public:
  // The height of the pop-up menu bar in pixels.
  static constexpr int32_t kMenuBarHeight = 20;

  explicit CVUMAWinMenuEvent(CVUMAWinView* view);

  int OnMessage(CWindow* window, uint32_t message, uintptr_t wparam, intptr_t lparam) override;
  const CommandEntry* GetCommandTable() const override;
  void OnCommand(CWindow* window, uint32_t id, intptr_t control, uint32_t code) override;

  // Works out every command's state now.
  void RefreshMenuStates();
  // The state of a command of the table as last refreshed (enabled and unchecked
  // for any other id).
  MenuItemState GetState(uint16_t id) const;

  // The player's name of a menu command ("" for ids outside the table and 40008).
  static const char* GetCommandText(uint16_t id);
  // The commands the menu shows, in menu order.
  static const std::vector<uint16_t>& GetMenuOrder();

 private:
  void RequestBits(uint32_t bits);

  CVUMAWinView* m_view;
  std::vector<std::pair<uint16_t, MenuItemState>> m_states;
};
