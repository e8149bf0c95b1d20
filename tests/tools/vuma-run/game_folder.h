#pragma once
// A small game folder made by a test: SystemInfo.json, scripts assembled from
// scdb-asm source (loose beside the settings, or packed with arc-pack into an
// LZSS script archive), and a fresh unique id so parallel tests never share
// a single-instance lock. Removed with the object.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "core/app/vuma_win_app.h"
#include "tests/support/temp_folder.h"
#include "tools/scdb-asm/assembler.h"
#include "tools/vuma-run/runner.h"

namespace test_game {

namespace fs = std::filesystem;

class GameFolder {
 public:
  GameFolder() : m_id("test-" + m_dir.filename().string()) {}
  ~GameFolder() {
    std::error_code ec;
    // A run leaves the game folder as the current folder; step out before the folder goes.
    fs::current_path(fs::temp_directory_path(), ec);
  }
  GameFolder(const GameFolder&) = delete;
  GameFolder& operator=(const GameFolder&) = delete;

  const fs::path& dir() const { return m_dir; }
  const std::string& id() const { return m_id; }

  // Assembles `source` as the script `name`: a loose file, or an archive entry
  // once Pack runs.
  void AddScript(const std::string& name, const std::string& source) {
    m_scripts[name] = scdb_asm::assemble_or_throw(source);
  }
  void AddRawScript(const std::string& name, std::vector<uint8_t> bytes) {
    m_scripts[name] = std::move(bytes);
  }

  // Writes everything; `packed` puts the scripts into script.arc with arc-pack.
  void Write(const std::string& startup = "start.scd", bool packed = false) {
    const fs::path target = packed ? m_dir / "src" : m_dir;
    fs::create_directories(target);
    for (const auto& [name, bytes] : m_scripts) {
      m_folder.write(target / name,
                     std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    }
    if (packed) {
#ifndef ARC_PACK_EXE
      std::abort();  // only tests that know where arc-pack is may pack
#else
      const std::string command = std::string(ARC_PACK_EXE) + " --lzss '" + target.string() + "' '" +
                                  (m_dir / "script.arc").string() + "' >/dev/null";
      if (std::system(command.c_str()) != 0) std::abort();
      fs::remove_all(target);
#endif
    }
    m_folder.write(m_dir / "SystemInfo.json", SystemInfo(startup, packed));
  }

  std::string SystemInfo(const std::string& startup, bool packed) const {
    std::ostringstream s;
    s << "{\n"
      << "  \"System\": {\"GameTitle\": \"Test\", \"UniqueGameID\": \"" << m_id << "\",\n"
      << "             \"SaveFolder\": \"%game%save\"},\n"
      << "  \"Screen\": {\"Size\": {\"width\": 640, \"height\": 480},\n"
      << "             \"Window\": {\"width\": 640, \"height\": 480}},\n"
      << "  \"Audio\": {\"master\": {\"channel\": 2, \"sample\": 44100, \"bits\": 16}},\n"
      << "  \"GameFile\": {\n"
      << "    \"data\": {\"Archive\": \"data.arc\", \"Encode\": false, \"Enable\": false},\n"
      << "    \"script\": {\"Archive\": \"script.arc\", \"Encode\": " << (packed ? "true" : "false")
      << ", \"Enable\": " << (packed ? "true" : "false") << ", \"StartUp\": \"" << startup << "\"}\n"
      << "  }\n"
      << "}\n";
    return s.str();
  }

 private:
  test_support::TempFolder m_folder{"vuma-shell"};
  const fs::path m_dir = m_folder.path();
  std::string m_id;
  std::map<std::string, std::vector<uint8_t>> m_scripts;
};

// `info` (GameFolder::SystemInfo) with two channels each of music, effect
// and voice (PCM), and "minVolume" (hundredths of a dB at 0 %) when not 0.
inline std::string WithSoundChannels(std::string info, int min_volume = 0) {
  const std::string audio = "\"Audio\": {\"master\": {\"channel\": 2, \"sample\": 44100, \"bits\": 16}}";
  const size_t at = info.find(audio);
  if (at == std::string::npos) return info;
  std::string channels = "\"Audio\": {\"master\": {\"channel\": 2, \"sample\": 44100, \"bits\": 16},\n";
  if (min_volume != 0) channels += "  \"minVolume\": " + std::to_string(min_volume) + ",\n";
  channels += "  \"music\": {\"cnt\": 2, \"format\": \"pcm\"},\n"
              "  \"effect\": {\"cnt\": 2, \"format\": \"pcm\"},\n"
              "  \"voice\": {\"cnt\": 2, \"format\": \"pcm\"}}";
  return info.replace(at, audio.size(), channels);
}

struct RunOutput {
  int status = -1;
  std::string out;
  std::string err;
  std::vector<std::string> lines;
};

inline RunOutput RunGameFolder(vuma_run::RunOptions options) {
  std::ostringstream out, err;
  RunOutput result;
  result.status = vuma_run::RunGame(options, out, err);
  result.out = out.str();
  result.err = err.str();
  std::istringstream lines(result.out);
  for (std::string line; std::getline(lines, line);) result.lines.push_back(line);
  return result;
}

// The texts of the run's message boxes, without the script trace.
inline std::vector<std::string> MessageTexts(const std::vector<std::string>& lines) {
  std::vector<std::string> out;
  for (const std::string& line : lines) {
    if (line.rfind("messagebox ", 0) != 0) continue;
    size_t at = 0;
    for (int field = 0; field < 4; ++field) at = line.find(' ', at) + 1;
    const std::string text = line.substr(at);
    out.push_back(text.substr(0, text.find("\\n")));
  }
  return out;
}

// The whole file at `path` (empty when there is none).
inline std::vector<uint8_t> ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)),
                              std::istreambuf_iterator<char>());
}

inline vuma_run::RunOptions Options(const GameFolder& game) {
  vuma_run::RunOptions options;
  options.game_dir = game.dir().string();
  options.frames = 100000;
  options.save_dir = (game.dir() / "save").string();
  // The lock file goes with the folder, so tests leave nothing behind.
  options.instance_lock_folder = game.dir().string();
  return options;
}

// The environment of an engine that a test drives frame by frame in-process:
// the game folder as the executable's folder, its own save folder and lock
// folder, and a fixed random seed.
inline AppEnvironment HeadlessEnvironment(const GameFolder& game, platform::Clock& clock,
                                          platform::MessageBox& box, IAudioDevice& audio) {
  AppEnvironment env;
  env.clock = &clock;
  env.message_box = &box;
  env.executable_folder = game.dir().string();
  env.audio = &audio;
  env.save_folder_override = (game.dir() / "save").string();
  env.random_seed = 1;
  env.instance_lock_folder = game.dir().string();
  return env;
}

}  // namespace test_game
