// Path-macro expansion and the confined resolver over a small tree of real
// files and links (inside and outside the game folder, dangling, looping): a
// name that resolves to something that exists always lies inside the game
// folder once every link is followed.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/base/path_macros.h"
#include "platform/files.h"
#include "platform/system.h"

namespace fs = std::filesystem;

namespace {

struct Tree {
  fs::path root;
  fs::path game;
};

const Tree& tree() {
  static const Tree t = [] {
    std::string pattern = (fs::temp_directory_path() / "vuma-fuzz-path-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    Tree made{fs::path(pattern), fs::path(pattern) / "game"};
    fs::create_directories(made.game / "Sub");
    fs::create_directories(made.game / "save");
    fs::create_directories(made.root / "outside");
    std::ofstream(made.game / "a.txt") << "a";
    std::ofstream(made.game / "Sub" / "B.txt") << "b";
    std::ofstream(made.root / "outside" / "s.txt") << "s";
    fs::create_symlink("Sub", made.game / "in");
    fs::create_symlink("a.txt", made.game / "fin");
    fs::create_symlink("../outside", made.game / "out");
    fs::create_symlink("../outside/s.txt", made.game / "fout");
    fs::create_symlink("../game/Sub", made.game / "round");
    fs::create_symlink("nowhere", made.game / "dangle");
    fs::create_symlink("loop", made.game / "loop");
    fs::create_symlink("../../outside", made.game / "save" / "sout");
    platform::set_executable_folder(made.game);
    base::set_macro_save_folder(CStringUTF8((made.game / "save").string()));
    return made;
  }();
  return t;
}

// True when `path` does not exist, or lies inside the game folder.
bool inside_or_absent(const fs::path& path) {
  std::error_code ec;
  if (!fs::exists(fs::symlink_status(path, ec))) return true;
  return platform::is_below(tree().game, path);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const Tree& t = tree();
  const std::string name(reinterpret_cast<const char*>(data), size);

  const platform::Lookup found = platform::resolve_under(t.game, name);
  if (found.found() && !platform::is_below(t.game, found.path)) std::abort();

  CStringUTF8 path(name);
  ExpandPathMacros(path);
  if (!path.IsEmpty()) {
    fs::path expanded(path.str());
    if (expanded.is_relative()) expanded = t.game / expanded;
    if (!inside_or_absent(expanded)) std::abort();
  }
  return 0;
}
