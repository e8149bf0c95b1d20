#pragma once
// The extension context, as far as the application shell needs it: the word
// that names the system request whose script library runs
// (ActiveSystemRequest), and the script libraries registered by hook number.
// The extension modules and the game-mode framework extend this class with
// their managers; the plug-in registry supplies the call that runs a library.
//
// Library numbers the frame uses: 0 quit, 1 title, 2 configuration, 3 after a
// resume, 8 game menu command, 9 window-event plug-in signal.
//
// Ownership: the application owns the context (GetExContext creates it on
// first use) and deletes it at exit, modules first. Main thread only.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>

#include "core/base/string_utf8.h"

class ExContext {
 public:
  // How a library function is run: (registered name with ".lib", function
  // number, as a run object?). The document installs it when it first starts
  // (its VM holds the plug-in registry) and removes it when it goes: a run
  // object call first drops the values above the frame base, then calls the
  // function in a frame of its own; the other runs it nested.
  using LibraryCaller =
      std::function<void(const CStringUTF8& library, int32_t function, bool as_run_object)>;

  ExContext() = default;
  ExContext(const ExContext&) = delete;
  ExContext& operator=(const ExContext&) = delete;
  virtual ~ExContext() { ReleaseModules(); }

  // The active-request word; InitInstance gives the context a fresh one of 0.
  uint32_t& ActiveSystemRequest() { return *m_active_request; }
  void SetActiveRequestWord(std::unique_ptr<uint32_t> word) { m_active_request = std::move(word); }

  // The library map: hook number -> library base name. A new name replaces an old one.
  void SetLibrary(int32_t number, const CStringUTF8& base_name) { m_libraries[number] = base_name; }
  bool HasLibrary(int32_t number) const { return m_libraries.count(number) != 0; }
  const std::map<int32_t, CStringUTF8>& GetLibraries() const { return m_libraries; }
  void ClearLibraries() { m_libraries.clear(); }

  // Runs function `number` of the library registered under `number` as a run
  // object (the document is pushed again with it); nothing when none is.
  virtual void ReloadLibrary(int32_t number);
  // The same run nested inside the caller.
  virtual void UnloadLibrary(int32_t number);
  // Deletes the extension modules (none in the shell itself).
  virtual void ReleaseModules() {}

  void SetLibraryCaller(LibraryCaller caller) { m_caller = std::move(caller); }

 private:
  std::unique_ptr<uint32_t> m_active_request = std::make_unique<uint32_t>(0);
  std::map<int32_t, CStringUTF8> m_libraries;
  LibraryCaller m_caller;
};
