/*
 * Decides which file may be loaded as a plug-in and opens it through the loader in use.
 * confine_plugin_path turns a name into a canonical path, and the loader's open turns that path
 * into a library object that serves symbol lookups until destroyed. The in-process loader does the
 * same from registered tables and keeps counters that its libraries update.
 */
#include "platform/plugin_loader.h"

#include <dlfcn.h>

#include <system_error>

namespace platform {
namespace {

class DlopenPlugin final : public PluginLibrary {
 public:
  explicit DlopenPlugin(void* handle) : m_handle(handle) {}
  ~DlopenPlugin() override { dlclose(m_handle); }
  DlopenPlugin(const DlopenPlugin&) = delete;
  DlopenPlugin& operator=(const DlopenPlugin&) = delete;

  void* symbol(const char* name) const override { return dlsym(m_handle, name); }

 private:
  void* m_handle;
};

PluginLoader* g_installed = nullptr;

// True when `child` lies below `parent` (both canonical); a folder does not
// lie inside itself.
bool lies_inside(const std::filesystem::path& child, const std::filesystem::path& parent) {
  // Comparing whole components keeps a sibling with a longer name out: /game2/a.so is not below
  // /game, though the text begins alike. For /game/a.so, "/" and "game" match and "a.so" is left
  // over, so the answer is true; /game itself leaves nothing over and gives false.
  auto c = child.begin();
  for (auto p = parent.begin(); p != parent.end(); ++p, ++c) {
    // A trailing separator leaves an empty last component in the parent.
    if (p->empty() && std::next(p) == parent.end()) break;
    if (c == child.end() || *c != *p) return false;
  }
  return c != child.end();
}

}  // namespace

std::unique_ptr<PluginLibrary> DlopenPluginLoader::open(const std::filesystem::path& path,
                                                        std::string* error) {
  // The path is absolute, so the system never searches its library paths for it.
  if (!path.is_absolute()) {
    if (error) *error = "not an absolute path";
    return nullptr;
  }
  // RTLD_NOW makes unresolved symbols fail here rather than at a later call into the plug-in;
  // RTLD_LOCAL keeps its exports from resolving symbols of objects loaded afterwards.
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    if (error) {
      // dlerror describes the latest failure and clears it, so it is read once, before any other
      // dl call.
      const char* why = dlerror();
      *error = why ? why : "dlopen failed";
    }
    return nullptr;
  }
  return std::make_unique<DlopenPlugin>(handle);
}

// Declared outside the unnamed namespace so that it is the class the loader names as a friend; it
// writes the loader's private counters, even from its destructor.
class InProcessPlugin final : public PluginLibrary {
 public:
  InProcessPlugin(InProcessPluginLoader& loader, const std::map<std::string, void*>& exports)
      : m_loader(loader), m_exports(exports) {}
  ~InProcessPlugin() override { ++m_loader.m_closed; }
  InProcessPlugin(const InProcessPlugin&) = delete;
  InProcessPlugin& operator=(const InProcessPlugin&) = delete;

  void* symbol(const char* name) const override {
    // Counted before the search, so lookups of missing exports count as well.
    ++m_loader.m_lookups[name];
    auto found = m_exports.find(name);
    return found == m_exports.end() ? nullptr : found->second;
  }

 private:
  InProcessPluginLoader& m_loader;
  std::map<std::string, void*> m_exports;
};

void InProcessPluginLoader::add(const std::filesystem::path& path,
                                std::map<std::string, void*> exports) {
  // Adding a path again replaces its table for later opens; libraries already open keep their own
  // copy.
  m_libraries[path] = std::move(exports);
}

std::unique_ptr<PluginLibrary> InProcessPluginLoader::open(const std::filesystem::path& path,
                                                           std::string* error) {
  // Every attempt is recorded here, but m_open rises only on success, so it can be compared with
  // the close count.
  m_opened.push_back(path);
  auto found = m_libraries.find(path);
  if (found == m_libraries.end()) {
    if (error) *error = "not a shared object";
    return nullptr;
  }
  ++m_open;
  return std::make_unique<InProcessPlugin>(*this, found->second);
}

int InProcessPluginLoader::lookups(const std::string& name) const {
  auto found = m_lookups.find(name);
  return found == m_lookups.end() ? 0 : found->second;
}

PluginLoader& plugin_loader() {
  static DlopenPluginLoader system_loader;
  return g_installed ? *g_installed : system_loader;
}

void set_plugin_loader(PluginLoader* loader) { g_installed = loader; }

std::optional<std::filesystem::path> confine_plugin_path(const std::filesystem::path& path,
                                                         const std::filesystem::path& game_folder,
                                                         const std::filesystem::path& save_folder) {
  if (path.empty() || game_folder.empty()) return std::nullopt;
  std::error_code ec;
  const std::filesystem::path game = std::filesystem::canonical(game_folder, ec);
  if (ec) return std::nullopt;
  const std::filesystem::path named = path.is_absolute() ? path : game / path;
  // canonical follows every link, so a link that leads out of the folder is
  // judged by where it leads.
  const std::filesystem::path file = std::filesystem::canonical(named, ec);
  // A missing file already fails in canonical; folders and devices are refused here.
  if (ec || !std::filesystem::is_regular_file(file, ec) || ec) return std::nullopt;
  if (!lies_inside(file, game)) return std::nullopt;
  if (!save_folder.empty()) {
    // A save folder not made yet holds nothing; its would-be place still counts.
    const std::filesystem::path save = std::filesystem::weakly_canonical(save_folder, ec);
    // The equality test is needed because lies_inside is false for a path and itself. With game
    // folder /g and save folder /g/save, "save/x.so" passes the game check but is refused here.
    if (ec || lies_inside(file, save) || file == save) return std::nullopt;
  }
  return file;
}

}  // namespace platform
