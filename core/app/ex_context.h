#pragma once
// The extension context: the word that names the system request whose script
// library runs (ActiveSystemRequest), the script libraries registered by hook
// number, and the seven cells of the extension modules that script module 100
// reaches by id (the template manager, the fade, audio, image and character
// managers, the cross animation and the package module).
//
// Library numbers the frame uses: 0 quit, 1 title, 2 configuration, 3 after a
// resume, 8 game menu command, 9 window-event plug-in signal.
//
// Extension modules: each id has a creator, registered once per process by
// the engine assembly (ExContext::SetModuleCreator); an id without one acts as
// unknown. A module is made on the first call naming its id and lives in its
// cell until ReleaseModules. A module is called with the VM of the call, so it
// keeps no VM of its own between calls.
//
// Ownership: the application owns the context (GetExContext creates it on
// first use) and deletes it at exit, modules first. Main thread only.
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>

#include "core/base/string_utf8.h"

class CScript;
class CScriptVM;
namespace gamemode {
class CExTempManager;
}

// The base of every long-lived extension and game-mode module: something a
// cell owns and deletes. Execute is the module's script entry (module 100 and
// the template manager forward a call's command and arguments to it); modules
// without script commands keep the default, which takes nothing.
class ExModule {
 public:
  ExModule() = default;
  ExModule(const ExModule&) = delete;
  ExModule& operator=(const ExModule&) = delete;
  virtual ~ExModule() = default;
  virtual void Execute(CScriptVM& vm, CScript& script);
};

class ExContext {
 public:
  // How a library function is run: (registered name with ".lib", function
  // number, as a run object?). The document installs it when it first starts
  // (its VM holds the plug-in registry) and removes it when it goes: a run
  // object call first drops the values above the frame base, then calls the
  // function in a frame of its own; the other runs it nested.
  using LibraryCaller =
      std::function<void(const CStringUTF8& library, int32_t function, bool as_run_object)>;

  // The extension ids of module 100 and the cell each one fills.
  enum ModuleId : int32_t {
    kTempManager = 0,
    kFadeManager = 1,
    kImageManager = 2,
    kCharManager = 3,
    kAudioManager = 4,
    kPackage = 10,
    kCrossAnime = 99,
  };
  // Makes the module of an id; null when it cannot be made. May throw the
  // module's own exception (CExecException).
  using ModuleCreator = std::function<std::unique_ptr<ExModule>(CScriptVM& vm)>;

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
  // The base name stored under `number`; empty for an absent number, which is
  // NOT added (an empty entry would make a later call run ".lib").
  CStringUTF8 LibraryName(int32_t number) const;

  // Runs function `number` of the library registered under `number` as a run
  // object (the document is pushed again with it); nothing when none is.
  virtual void ReloadLibrary(int32_t number);
  // The same run nested inside the caller.
  virtual void UnloadLibrary(int32_t number);
  // Deletes the extension modules in their release order: the template
  // manager, the fade, image and character managers, the cross animation, the
  // audio manager, the package module. Each cell is cleared after its module
  // is deleted.
  virtual void ReleaseModules();

  void SetLibraryCaller(LibraryCaller caller) { m_caller = std::move(caller); }

  // ---- Extension module cells ----
  // True for the seven ids of the table (as unsigned, so negatives are not).
  static bool IsModuleId(int32_t id);
  // Registers (or with an empty creator, removes) the creator of an id for
  // every context of the process. Ignored for an id outside the table.
  static void SetModuleCreator(int32_t id, ModuleCreator creator);
  static bool HasModuleCreator(int32_t id);
  // The module of the id, or null when it is not made (or not an id).
  ExModule* GetModule(int32_t id) const;
  // The module, made on first use with the id's creator. Null when the id is
  // unknown or has no creator. A creator that yields nothing throws the fade
  // and image managers' creation messages (CExecException), and null for the
  // other ids; the cell stays empty.
  ExModule* GetOrCreateModule(int32_t id, CScriptVM& vm);
  // Puts a module into a cell (tests, and creators run elsewhere).
  void SetModule(int32_t id, std::unique_ptr<ExModule> module);

  // The cell's module as its class; null when it is not made. T must be
  // complete where this is used (include its header).
  template <class T>
  T* GetModuleAs(int32_t id) const {
    return dynamic_cast<T*>(GetModule(id));
  }
  // The template manager (extension 0); include
  // "extension/gamemode/temp_manager.h" to use it.
  template <class T = gamemode::CExTempManager>
  T* GetTempManager() const {
    return GetModuleAs<T>(kTempManager);
  }

 private:
  static constexpr size_t kCellCount = 7;
  // The cell index of an id, or -1.
  static int CellOf(int32_t id);

  std::unique_ptr<uint32_t> m_active_request = std::make_unique<uint32_t>(0);
  std::map<int32_t, CStringUTF8> m_libraries;
  LibraryCaller m_caller;
  // In the order of the ids above: 0, 1, 4, 2, 3, 99, 10.
  std::array<std::unique_ptr<ExModule>, kCellCount> m_cells;
};
