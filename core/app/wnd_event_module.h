#pragma once
// CWndEventModule: the main window's hook through which the engine talks to a
// window-event plug-in (platform/window_event_abi.h). The document makes one
// when it first starts and adds it to the main window's hook list; a script
// loads the plug-in later. Every message the window offers its hooks goes to
// the plug-in's "WindowProck", then its "Check"; a 1 from "Check" sets the
// plug-in request bit (0x20) of the application's request word, which the frame
// serves once per frame by calling "GetEventCode" and running the plug-in's
// handler library.
//
// Each export is looked up before every use, and a missing one is skipped.
// Plug-ins load only from regular files inside the game folder and outside the
// save folder (platform::confine_plugin_path). A plug-in stays loaded until the
// module is deleted, since it may run threads of its own; a later load makes
// the new one the one that sees the messages (a failed load leaves none).
//
// Borrowed: the hook list and the request word outlive the module (the
// module takes itself out of the list when deleted). Main thread only.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

#include "core/app/win_hook.h"
#include "core/base/string_utf8.h"
#include "platform/plugin_loader.h"

class CWndEventModule final : public IWinHook {
 public:
  // The request-word bit a plug-in's signal sets.
  static constexpr uint32_t kRequestPlugin = 0x20;

  // Joins `hooks` when given; `request_word` is where the signal goes (null:
  // nowhere); `loader` null uses the installed loader.
  CWndEventModule(CWinHookList* hooks, uint32_t* request_word,
                  platform::PluginLoader* loader = nullptr);
  ~CWndEventModule() override;
  CWndEventModule(const CWndEventModule&) = delete;
  CWndEventModule& operator=(const CWndEventModule&) = delete;

  // 0 without a plug-in or without its "WindowProck"; otherwise what that
  // answered, after "Check" (when exported) had its say.
  int OnMessage(CWindow* window, uint32_t message, uintptr_t wparam, intptr_t lparam) override;

  // Loads the plug-in at `expanded` (a path with its macros expanded; relative
  // paths are below the game folder). False when the path is refused or the
  // object cannot be loaded; the module then has no plug-in.
  bool Load(const CStringUTF8& expanded);
  // The plug-in's "GetEventCode" / "ClearEventCode", when it has them.
  void CallGetEventCode();
  void CallClearEventCode();

  bool HasLibrary() const { return m_current != nullptr; }
  // The path as the script's load gave it (empty before any load).
  const CStringUTF8& GetLibraryPath() const { return m_path; }
  // The hook list it joined (null: none, or detached).
  CWinHookList* GetHookList() const { return m_hooks; }
  // Forgets the hook list (when the window goes before the module).
  void Detach() { m_hooks = nullptr; }

 private:
  void* Export(const char* name) const;

  CWinHookList* m_hooks;
  uint32_t* m_request_word;
  platform::PluginLoader* m_loader;
  CStringUTF8 m_path;
  // Every plug-in loaded so far, oldest first; the current one is not owned
  // separately.
  std::vector<std::unique_ptr<platform::PluginLibrary>> m_libraries;
  platform::PluginLibrary* m_current = nullptr;
};
