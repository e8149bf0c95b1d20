/*
 * Passes window messages to the current plug-in and turns its signal into a bit of the shared
 * request word. Load picks the plug-in, and every call into it goes through Export, which answers
 * null without one, so the callers need only that one test.
 */
#include "core/app/wnd_event_module.h"

#include <optional>

#include "core/base/path_macros.h"
#include "platform/window_event_abi.h"

CWndEventModule::CWndEventModule(CWinHookList* hooks, uint32_t* request_word,
                                 platform::PluginLoader* loader)
    : m_hooks(hooks), m_request_word(request_word), m_loader(loader) {
  if (m_hooks) m_hooks->Add(this);
}

CWndEventModule::~CWndEventModule() {
  // Leaves the list before any library is unloaded, so no message can reach code that is going
  // away. If the list dies first, Detach must have been called.
  if (m_hooks) m_hooks->Remove(this);
  m_current = nullptr;
  // Newest first, so a plug-in that uses an older one's exports goes before it.
  while (!m_libraries.empty()) m_libraries.pop_back();
}

void* CWndEventModule::Export(const char* name) const {
  return m_current ? m_current->symbol(name) : nullptr;
}

int CWndEventModule::OnMessage(CWindow* window, uint32_t message, uintptr_t wparam,
                               intptr_t lparam) {
  auto proc = reinterpret_cast<VumaWindowEventProc>(Export(VUMA_WINDOW_EVENT_PROC));
  if (proc == nullptr) return 0;
  // The window is an opaque token to the plug-in: it only tells calls apart.
  const int32_t result = proc(static_cast<void*>(window), message, wparam, lparam);
  auto check = reinterpret_cast<VumaWindowEventCall>(Export(VUMA_WINDOW_EVENT_CHECK));
  if (check != nullptr && check() == 1 && m_request_word != nullptr) {
    *m_request_word |= kRequestPlugin;
  }
  // The plug-in's own answer goes back to the hook list, where non-zero keeps the message from
  // later hooks; the signal does not affect it.
  return result;
}

bool CWndEventModule::Load(const CStringUTF8& expanded) {
  // Kept even when the load fails, so a path here does not mean a plug-in is present; HasLibrary
  // tells that.
  m_path = expanded;
  // The old plug-in stays loaded (it may run threads) but sees no more messages.
  m_current = nullptr;
  const CStringUTF8 game = base::macro_game_folder();
  const CStringUTF8 save = base::macro_save_folder();
  const std::optional<std::filesystem::path> path =
      platform::confine_plugin_path(expanded.str(), game.str(), save.str());
  if (!path) return false;
  platform::PluginLoader& loader = m_loader ? *m_loader : platform::plugin_loader();
  std::unique_ptr<platform::PluginLibrary> library = loader.open(*path, nullptr);
  if (!library) return false;
  // Taken before the move empties the pointer. It stays valid when m_libraries grows, since only
  // the owning pointers move.
  m_current = library.get();
  m_libraries.push_back(std::move(library));
  return true;
}

void CWndEventModule::CallGetEventCode() {
  if (auto call = reinterpret_cast<VumaWindowEventCall>(Export(VUMA_WINDOW_EVENT_GET_CODE))) {
    call();
  }
}

void CWndEventModule::CallClearEventCode() {
  if (auto call = reinterpret_cast<VumaWindowEventCall>(Export(VUMA_WINDOW_EVENT_CLEAR_CODE))) {
    call();
  }
}
