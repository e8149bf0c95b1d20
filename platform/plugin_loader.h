#pragma once
// Shared objects that a game ships in its own folder (window-event plug-ins):
// open one by its absolute path, look its exports up by name, close it.
//
// Safety: a plug-in is code the engine runs, so a name from a script is first
// passed through confine_plugin_path, which accepts only a regular file whose
// canonical path (every symbolic link followed) lies inside the game folder
// and not inside the save folder, also when the save folder lies inside the
// game folder. The save folder holds what players download and copy around,
// and never code. The loader is then given that absolute path, never a bare
// name, which the system's loader would look for in its library paths.
//
// Two loaders: the system one (dlopen with RTLD_NOW | RTLD_LOCAL) and an
// in-process fake for unit tests, whose "libraries" are symbol tables the test
// registers. The engine uses the installed loader (plugin_loader()).
//
// Ownership: a PluginLibrary closes its object when destroyed; an export's
// address is valid while the library lives. Threading: main thread only (the
// installed loader is a plain pointer).
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

class PluginLibrary {
 public:
  virtual ~PluginLibrary() = default;
  // The address of the export `name`, or null when the object has none.
  virtual void* symbol(const char* name) const = 0;
};

class PluginLoader {
 public:
  virtual ~PluginLoader() = default;
  // Opens the object at `path` (absolute, checked by the caller). Null when it
  // cannot be loaded; `error`, when given, then says why.
  virtual std::unique_ptr<PluginLibrary> open(const std::filesystem::path& path,
                                              std::string* error) = 0;
};

// dlopen, dlsym and dlclose.
class DlopenPluginLoader final : public PluginLoader {
 public:
  std::unique_ptr<PluginLibrary> open(const std::filesystem::path& path,
                                      std::string* error) override;
};

// The fake: `add` makes a library of a path (as confine_plugin_path answers it)
// with the exports it lists; opening any other path fails as a file that is no
// shared object does. It counts what happened, for the tests to read. The
// loader must outlive the libraries it opened.
class InProcessPluginLoader final : public PluginLoader {
 public:
  void add(const std::filesystem::path& path, std::map<std::string, void*> exports);
  std::unique_ptr<PluginLibrary> open(const std::filesystem::path& path,
                                      std::string* error) override;

  const std::vector<std::filesystem::path>& opened() const { return m_opened; }
  int open_count() const { return m_open; }
  int close_count() const { return m_closed; }
  // How many times each export was looked up.
  int lookups(const std::string& name) const;

 private:
  friend class InProcessPlugin;
  std::map<std::filesystem::path, std::map<std::string, void*>> m_libraries;
  std::vector<std::filesystem::path> m_opened;
  std::map<std::string, int> m_lookups;
  int m_open = 0;
  int m_closed = 0;
};

// The loader in use: the installed one, or the system's.
PluginLoader& plugin_loader();
// Installs `loader` (not owned; it must outlive its use), or the system's again
// with null.
void set_plugin_loader(PluginLoader* loader);

// The canonical path of the plug-in that `path` names, when it may be loaded:
// `path` (relative names are taken below `game_folder`) must be a regular file
// after every symbolic link is followed, lying inside `game_folder` and not
// inside `save_folder` (an empty save folder is no folder). Empty otherwise.
std::optional<std::filesystem::path> confine_plugin_path(const std::filesystem::path& path,
                                                         const std::filesystem::path& game_folder,
                                                         const std::filesystem::path& save_folder);

}  // namespace platform
