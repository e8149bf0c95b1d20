#pragma once
// A started engine over a game folder whose settings configure the flag banks,
// the save slots, the already-read record and the history, for the tests of
// modules 23, 24, 27 and 28. Module calls go straight to the module with the
// document's VM; a resume event is caught and handed to the same reset the
// frame runs, so a test sees what the game would see after it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

#include "core/app/ex_context.h"
#include "core/app/vuma_win_app.h"
#include "core/app/vuma_win_doc.h"
#include "platform/headless/manual_clock.h"
#include "platform/headless/scripted_message_box.h"
#include "script/func.h"
#include "script/modules/register_modules.h"
#include "tests/tools/vuma-run/game_folder.h"

namespace save_test {

namespace fs = std::filesystem;

// The main script: a label table with two labels (message markers name them).
inline constexpr const char kStartScript[] =
    ".labels first second\n"
    "first:\n push 1\n drop\n"
    "second:\n push 2\n drop\n end\n";

struct Settings {
  int32_t local = 4;
  int32_t global = 3;
  int32_t system_no = 0;
  std::string name = "%SAVE%flag%02d.dat";
  int32_t one_mes_size = 10;
  std::string one_mes_file = "%SAVE%read.dat";
  int32_t backlog = 3;
  std::string save_folder = "save";
};

// A JSON string literal of `text`.
inline std::string JsonText(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

// The whole file at `path` (empty when there is none).
inline std::vector<uint8_t> ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)),
                              std::istreambuf_iterator<char>());
}

inline void WriteBytes(const fs::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

// A fixture of tests/fixtures/saves: hex bytes, with '#' starting a comment.
inline std::vector<uint8_t> HexFixture(const std::string& name) {
  std::ifstream in(fs::path(VUMA_SOURCE_DIR) / "tests/fixtures/saves" / name);
  EXPECT_TRUE(in) << name;
  std::vector<uint8_t> bytes;
  for (std::string line; std::getline(in, line);) {
    line = line.substr(0, line.find('#'));
    std::istringstream words(line);
    for (std::string word; words >> word;) {
      bytes.push_back(static_cast<uint8_t>(std::stoul(word, nullptr, 16)));
    }
  }
  return bytes;
}

class SaveGame : public ::testing::Test {
 protected:
  void TearDown() override {
    if (app) app->ExitInstance();
  }

  void Start(const Settings& s = Settings{}) {
    settings = s;
    game.AddScript("start.scd", kStartScript);
    game.AddScript("other.scd", kStartScript);
    game.AddScript("load.scd", "call 27 2 1\nend\n");
    game.Write();
    std::string info = game.SystemInfo("start.scd", false);
    const std::string flags = "\"Flag\": {\"Local\": " + std::to_string(s.local) +
                              ", \"Global\": " + std::to_string(s.global) +
                              ", \"SystemNo\": " + std::to_string(s.system_no) +
                              ", \"Name\": " + JsonText(s.name) + "},\n" +
                              "\"OneMes\": {\"Size\": " + std::to_string(s.one_mes_size) +
                              ", \"File\": " + JsonText(s.one_mes_file) + "},\n" +
                              "\"BackLog\": " + std::to_string(s.backlog) + ",\n";
    info.insert(info.find("\"GameTitle\""), flags);
    std::ofstream(game.dir() / "SystemInfo.json") << info;
    save_dir = game.dir() / s.save_folder;
    AppEnvironment env = test_game::HeadlessEnvironment(game, clock, box, audio);
    env.save_folder_override = save_dir.string();
    script::RegisterScriptModules();
    app = std::make_unique<CVUMAWinApp>(env);
    ASSERT_TRUE(app->StartUp());
    ASSERT_TRUE(app->InitInstance());
    doc = app->GetDocument();
    fs::create_directories(save_dir);
  }

  CScriptVM& vm() { return *doc->GetVM(); }
  CVariableTable& vars() { return *doc->GetVariableTable(); }
  std::vector<CScriptValue>& stack() { return vm().GetValueStack(); }

  // Runs sub-function `sub` of module M with `args` in pop order (first
  // argument first). Answers true when the module threw the resume event; the
  // resume then runs as the frame runs it.
  template <class M>
  bool Call(int32_t sub, std::initializer_list<CScriptValue> args = {}) {
    for (auto it = std::rbegin(args); it != std::rend(args); ++it) vm().Push(*it);
    vm().PushInt(sub);
    try {
      script::RunModule<M>(vm(), *doc->GetScriptStack().back());
    } catch (script::ExceptionEvent event) {
      EXPECT_EQ(event, script::kEventResume);
      app->PopToDocument();
      doc->ResetForControlEvent();
      doc->ResumeFromSnapshot();
      GetExContext()->ReloadLibrary(3);
      return true;
    }
    return false;
  }

  // Runs assembly `source` nested on the current frame until it ends (a script
  // kind its creator keeps, so the frame never deletes it).
  void Run(const std::string& source) {
    CScript script(script::kScriptNested);
    script.LoadFromMemory(CStringUTF8("run.scd"), scdb_asm::assemble_or_throw(source + "\nend\n"));
    doc->RunScriptNested(&script);
  }

  // The message boxes shown since the last call, and forgets them.
  std::vector<std::string> TakeMessages() {
    std::vector<std::string> texts;
    for (size_t i = m_seen; i < box.log().size(); ++i) texts.push_back(box.log()[i].text);
    m_seen = box.log().size();
    return texts;
  }

  fs::path SlotPath(int n) const {
    char name[32];
    std::snprintf(name, sizeof name, "flag%02d.dat", n);
    return save_dir / name;
  }
  std::string SlotName(int n) const { return SlotPath(n).string(); }

  Settings settings;
  test_game::GameFolder game;
  platform::headless::ManualClock clock{0};
  platform::headless::ScriptedMessageBox box;
  SilentAudioDevice audio;
  std::unique_ptr<CVUMAWinApp> app;
  CVUMAWinDoc* doc = nullptr;
  fs::path save_dir;

 private:
  size_t m_seen = 0;
};

}  // namespace save_test
