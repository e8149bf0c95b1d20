#pragma once
// Script module 18: the main window, its accelerators and the window-event
// plug-in.
//   sub 0 (show): shows the window when show is 1, else hides it.
//   sub 1 (path): loads the window-event plug-in at the expanded path. A path
//          that is refused (outside the game folder, in the save folder, not a
//          regular file) fails as a load does: "%s が存在しません。" with the
//          path and the trace; the module then has no plug-in.
//   sub 2 (modifiers, key name, command index): adds a pending accelerator:
//          flags = low byte of modifiers | 3 (Shift 0x04, Ctrl 0x08, Alt 0x10),
//          command = 30000 + index (16 bits); the first entry of a (flags, key)
//          pair wins. Key names: "f1"-"f12", "space", "page up", "page down",
//          "end", "home", "left", "up", "right", "down", "back", "enter";
//          any other name stands for the first byte of its code-page-932 form,
//          so a capital letter or a digit names its own key. A lower-case
//          letter gives its own byte too, which is a numpad key ("a" is 0x61,
//          numpad 1): games rely on that. An empty name adds nothing.
//   sub 3: the pending list becomes the window's accelerator table and starts
//          again from Alt+F4 and Alt+Enter.
//   sub 4: -> 2 minimised, 1 zoomed (full screen or maximised), else 0.
//   sub 5 (state): 0 restores a minimised or zoomed window; 1 goes full screen
//          unless zoomed or a switch is in progress; 2 minimises unless
//          minimised; other values do nothing.
//   sub 6 (mode): when "Screen" "Mode" differs, stores mode (in memory) and
//          has the display apply it.
//   sub 7: the plug-in's "ClearEventCode".
// Other sub-function numbers do nothing. Without a main window, subs 0 and
// 2-5 only take their arguments (sub 4 answers 0).
#include <cstdint>

#include "script/func.h"

class CFuncWindow : public CFunc {
 public:
  explicit CFuncWindow(CScriptVM& vm) : CFunc(vm) {}
  void Execute(CScript& script) override;

  // The window state of sub 4, for the game-mode layer too.
  static int32_t GetWindowState();
  // The virtual key a key name stands for; 0 for an empty name.
  static uint16_t KeyCodeFromName(const CStringUTF8& name);

 private:
  void LoadPlugin(const CStringUTF8& path);
  void SetWindowState(int32_t state);
  static void SetScreenMode(int32_t mode);
};
