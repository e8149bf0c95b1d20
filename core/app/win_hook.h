#pragma once
// Window-message hooks. Every object that needs the main window's messages (the
// input devices, the IME control, the menu handler, the display switcher, the
// movie stream, the window-event plug-ins) is an IWinHook registered in the main
// window's CWinHookList; the window procedure offers each message to the list and
// the first hook that handles it ends the walk.
//
// Ownership: the list never owns or deletes its hooks; a hook removes itself before
// it dies. Threading: main thread; the list's lock is recursive, so a hook may add
// or remove hooks (itself included) while a message is being dispatched.
#include <cstdint>
#include <mutex>
#include <vector>

class CWindow;

class IWinHook {
 public:
  virtual ~IWinHook() = default;
  // Non-zero: handled, later hooks and the window's own handling do not see it.
  virtual int OnMessage(CWindow* window, uint32_t message, uintptr_t wparam, intptr_t lparam) {
    (void)window;
    (void)message;
    (void)wparam;
    (void)lparam;
    return 0;
  }
};

class CWinHookList {
 public:
  virtual ~CWinHookList() = default;
  // Appends, also when the hook is listed already (it then sees each message twice).
  virtual void Add(IWinHook* hook);
  // Unlinks every occurrence.
  virtual void Remove(IWinHook* hook);
  virtual void Clear();
  // Offers the message to each hook in list order; the first non-zero result, or 0.
  // A hook removed during the walk is not called again; one added during the walk
  // sees the next message.
  virtual int Dispatch(CWindow* window, uint32_t message, uintptr_t wparam, intptr_t lparam);

  size_t GetCount() const;

 private:
  mutable std::recursive_mutex m_lock;
  std::vector<IWinHook*> m_hooks;
  // Bumped by every change, so a walk knows when to look again.
  uint64_t m_generation = 0;
};
