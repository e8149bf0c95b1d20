#include "core/app/win_hook.h"

#include <algorithm>

void CWinHookList::Add(IWinHook* hook) {
  std::scoped_lock lock(m_lock);
  if (hook == nullptr) return;
  m_hooks.push_back(hook);
  ++m_generation;
}

void CWinHookList::Remove(IWinHook* hook) {
  std::scoped_lock lock(m_lock);
  const auto removed = std::erase(m_hooks, hook);
  if (removed != 0) ++m_generation;
}

void CWinHookList::Clear() {
  std::scoped_lock lock(m_lock);
  m_hooks.clear();
  ++m_generation;
}

size_t CWinHookList::GetCount() const {
  std::scoped_lock lock(m_lock);
  return m_hooks.size();
}

int CWinHookList::Dispatch(CWindow* window, uint32_t message, uintptr_t wparam, intptr_t lparam) {
  std::scoped_lock lock(m_lock);
  // Walk a snapshot: a hook may change the list (an input field destroyed from its
  // callback removes its IME hook). Before each call after a change, make sure the
  // hook is still listed, so a removed (possibly deleted) hook is never called.
  const std::vector<IWinHook*> snapshot = m_hooks;
  const uint64_t generation = m_generation;
  for (IWinHook* hook : snapshot) {
    if (m_generation != generation &&
        std::find(m_hooks.begin(), m_hooks.end(), hook) == m_hooks.end()) {
      continue;
    }
    const int result = hook->OnMessage(window, message, wparam, lparam);
    if (result != 0) return result;
  }
  return 0;
}
