// The virtual machine with every real module registered: the input is the
// code of the start-up script of a small game folder, run headless for a
// bounded number of frames. Module calls with damaged arguments, hostile
// recursion and pushes without end must end in script errors, never a crash.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tools/scdb-asm/assembler.h"
#include "tools/vuma-run/runner.h"

namespace fs = std::filesystem;

namespace {

const fs::path& game_folder() {
  static const fs::path folder = [] {
    std::string pattern = (fs::temp_directory_path() / "vuma-fuzz-vm-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    const fs::path game(pattern);
    std::ofstream(game / "SystemInfo.json")
        << "{\"System\": {\"GameTitle\": \"Fuzz\", \"UniqueGameID\": \"fuzz\","
           " \"SaveFolder\": \"%game%save\"},"
           " \"Screen\": {\"Size\": {\"width\": 64, \"height\": 48},"
           " \"Window\": {\"width\": 64, \"height\": 48}},"
           " \"Audio\": {\"master\": {\"channel\": 2, \"sample\": 44100, \"bits\": 16}},"
           " \"GameFile\": {\"data\": {\"Archive\": \"data.arc\", \"Enable\": false},"
           " \"script\": {\"Archive\": \"script.arc\", \"Enable\": false,"
           " \"StartUp\": \"start.scd\"}}}";
    std::ofstream(game / "data.json") << "{\"a\": [1, \"two\", {\"b\": 3}]}";
    std::ofstream(game / "table.csv") << "a,b\n1,\"2,3\"\n";
    return game;
  }();
  return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const fs::path& game = game_folder();
  std::vector<uint8_t> image = scdb_asm::assemble_or_throw(".locals 8\n");
  image.insert(image.end(), data, data + size);
  {
    std::ofstream out(game / "start.scd", std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(image.data()),
              static_cast<std::streamsize>(image.size()));
  }
  vuma_run::RunOptions options;
  options.game_dir = game.string();
  options.frames = 300;
  options.save_dir = (game / "save").string();
  options.instance_lock_folder = game.string();
  std::ostringstream out, err;
  (void)vuma_run::RunGame(options, out, err);
  return 0;
}
