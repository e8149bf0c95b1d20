// vuma-run as a game maker meets it: game folders written from the settings
// layout and the runner's documented contract alone (settings, loose and packed
// scripts, data files, events and answers), run through the executable, and
// its standard output and exit status compared exactly with what the contract
// says. One table row per situation.
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <regex>

#include "tests/tools/vuma-run/game_folder.h"

// The table rows leave their trailing members at their defaults.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace {

namespace fs = std::filesystem;
using test_game::GameFolder;

// The settings of a game. Scripts and data are loose files unless the
// archive's "Enable" is true.
struct Settings {
  bool scripts_packed = false;
  bool scripts_encoded = false;
  bool data_packed = false;
  bool data_encoded = false;
  bool window = true;
  std::string startup = "start.scd";

  std::string Text() const {
    auto b = [](bool v) { return std::string(v ? "true" : "false"); };
    std::string s =
        "{\n"
        "  \"System\": {\"GameTitle\": \"Contract\", \"UniqueGameID\": \"@ID@\",\n"
        "             \"SaveFolder\": \"%game%save\"},\n"
        "  \"Screen\": {\"Size\": {\"width\": 320, \"height\": 240}";
    if (window) s += ",\n             \"Window\": {\"width\": 320, \"height\": 240}";
    s += "},\n"
         "  \"GameFile\": {\n"
         "    \"data\": {\"Archive\": \"data.arc\", \"Encode\": " + b(data_encoded) +
         ", \"Enable\": " + b(data_packed) + "},\n"
         "    \"script\": {\"Archive\": \"script.arc\", \"Encode\": " + b(scripts_encoded) +
         ", \"Enable\": " + b(scripts_packed) + ", \"StartUp\": \"" + startup + "\"}\n"
         "  }\n"
         "}\n";
    return s;
  }
};

// Only what this game uses: its id, its window and its start-up script.
const char* const kMinimalSettings =
    "{\"System\": {\"UniqueGameID\": \"@ID@\"},\n"
    " \"Screen\": {\"Window\": {\"width\": 64, \"height\": 48}},\n"
    " \"GameFile\": {\"script\": {\"StartUp\": \"start.scd\"}}}\n";
// No key is required; a missing one reads 0, false or the empty text.
const char* const kBareSettings =
    "{\"System\": {\"UniqueGameID\": \"@ID@\"},\n"
    " \"GameFile\": {\"script\": {\"StartUp\": \"start.scd\"}}}\n";

struct Case {
  const char* name;
  std::string settings;                       // "@ID@" becomes the game's id; empty: no file
  std::map<std::string, std::string> files;   // "script:" assembled, "arc:" into the kind's archive
  std::string args;                           // "@DIR@" becomes the game folder
  // Expected standard output: literal text, where "{T}" stands for the script
  // trace lines ("\n" escaped, "name(position)") and "{*}" for any text.
  std::string out;
  int status = 0;
  bool save_dir = true;                       // pass --save-dir @DIR@/save
  std::function<void(const fs::path&)> check; // the game folder after the run
  const char* deviation = nullptr;            // known difference from the contract: skipped
  std::function<bool(const fs::path&)> holds; // for a deviation: whether the files are right
};

std::string Replace(std::string text, const std::string& what, const std::string& with) {
  for (size_t at = 0; (at = text.find(what, at)) != std::string::npos; at += with.size())
    text.replace(at, what.size(), with);
  return text;
}

std::regex Pattern(const std::string& expected) {
  std::string re;
  for (size_t i = 0; i < expected.size(); ++i) {
    if (expected.compare(i, 3, "{T}") == 0) {
      re += R"(((\\n[A-Za-z0-9_.]+\(\d+\))+))";
      i += 2;
    } else if (expected.compare(i, 3, "{*}") == 0) {
      re += "[^\\n]*";
      i += 2;
    } else {
      if (std::strchr("\\^$.|?*+()[]{}", expected[i]) != nullptr) re += '\\';
      re += expected[i];
    }
  }
  return std::regex(re);
}

void WriteFile(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

void Pack(const fs::path& src, const fs::path& archive, bool lzss) {
  const std::string command = std::string(ARC_PACK_EXE) + (lzss ? " --lzss '" : " '") + src.string() +
                              "' '" + archive.string() + "' >/dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  fs::remove_all(src);
}

struct RunResult {
  int status = -1;
  std::string out;
  std::string err;
};

RunResult RunBinary(const fs::path& dir, const std::string& args) {
  const fs::path err_file = dir / "stderr.txt";
  const std::string command = "cd / && XDG_RUNTIME_DIR='" + dir.string() + "' " + VUMA_RUN_EXE + " " +
                              args + " 2>'" + err_file.string() + "'";
  RunResult r;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return r;
  char buffer[4096];
  for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) r.out.append(buffer, n);
  const int raw = ::pclose(pipe);
  r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  std::ifstream err(err_file);
  r.err.assign(std::istreambuf_iterator<char>(err), std::istreambuf_iterator<char>());
  return r;
}

void RunCase(const Case& c) {
  SCOPED_TRACE(c.name);
  GameFolder game;
  const fs::path& dir = game.dir();
  bool scripts_lzss = false, data_lzss = false;
  if (!c.settings.empty()) {
    const std::string settings = Replace(c.settings, "@ID@", game.id());
    WriteFile(dir / "SystemInfo.json", settings);
    scripts_lzss = settings.find("\"script\": {\"Archive\": \"script.arc\", \"Encode\": true") !=
                   std::string::npos;
    data_lzss = settings.find("\"data\": {\"Archive\": \"data.arc\", \"Encode\": true") != std::string::npos;
  }
  bool scripts_packed = false, data_packed = false;
  // "@BASE@" is the game folder's own name, for files beside the folder
  // ("../@BASE@-x"), removed after the run.
  const std::string base = dir.filename().string();
  std::vector<fs::path> outside;
  for (const auto& [key, text] : c.files) {
    std::string name = Replace(key, "@BASE@", base);
    const std::string content = Replace(text, "@BASE@", base);
    std::string bytes = content;
    fs::path where = dir;
    if (name.rfind("script:", 0) == 0) {
      name = name.substr(7);
      const std::vector<uint8_t> code = scdb_asm::assemble_or_throw(content);
      bytes.assign(code.begin(), code.end());
      if (name.rfind("arc:", 0) == 0) {
        name = name.substr(4);
        where = dir / "script-src";
        scripts_packed = true;
      }
    } else if (name.rfind("arc:", 0) == 0) {
      name = name.substr(4);
      where = dir / "data-src";
      data_packed = true;
    }
    WriteFile(where / name, bytes);
    if (name.rfind("../", 0) == 0) outside.push_back((where / name).lexically_normal());
  }
  if (scripts_packed) Pack(dir / "script-src", dir / "script.arc", scripts_lzss);
  if (data_packed) Pack(dir / "data-src", dir / "data.arc", data_lzss);

  std::string args = Replace(c.args, "@DIR@", dir.string());
  if (c.save_dir) args += " --save-dir '" + (dir / "save").string() + "'";
  const RunResult r = RunBinary(dir, args);
  for (const fs::path& file : outside) fs::remove(file);
  const bool out_ok = std::regex_match(r.out, Pattern(c.out));
  if (c.deviation != nullptr && !(out_ok && r.status == c.status && (!c.holds || c.holds(dir)))) {
    GTEST_SKIP() << c.name << ": " << c.deviation << "\nprinted:\n" << r.out << "status " << r.status;
  }
  EXPECT_TRUE(out_ok) << "expected:\n" << c.out << "\nprinted:\n" << r.out << "stderr:\n" << r.err;
  EXPECT_EQ(r.status, c.status) << r.out << r.err;
  if (c.check) c.check(dir);
}

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A message of one word: four instructions, 15 + the word's length bytes.
std::string Say(const std::string& word) { return "call 0 16 \"" + word + "\"\n"; }

// Shows the value on the stack with the string module's "%d" or "%s".
std::string Show(const char* conversion) {
  return std::string("pushs \"") + conversion + "\"\npush 1\npush 0\npush 2\ncallm\npush 16\npush 0\ncallm\n";
}

Settings Packed(bool encoded) {
  Settings s;
  s.scripts_packed = true;
  s.scripts_encoded = encoded;
  return s;
}

Settings NoWindow() {
  Settings s;
  s.window = false;
  return s;
}

Settings StartUp(const char* name, bool packed = false) {
  Settings s;
  s.startup = name;
  s.scripts_packed = packed;
  s.scripts_encoded = packed;
  return s;
}

Settings Data(bool packed, bool encoded) {
  Settings s;
  s.data_packed = packed;
  s.data_encoded = encoded;
  return s;
}

const std::string kDir = "'@DIR@'";
const std::string kHi = "messagebox 3 48 1 hi\\nstart.scd(15)\nend 4 empty\n";
const std::string kAskQuit = "ゲームを終了しますか？";

// Reads "v" of the data file cfg.json and shows it.
const std::string kReadCfg = "call 15 0 1 \"cfg.json\"\ncall 15 6 \"cfg\" \"v\"\n" + Show("%d") + "end\n";

std::vector<Case> GameCases() {
  const std::string plain = Settings().Text();
  std::vector<Case> cases = {
      {"only the keys the game uses", kMinimalSettings, {{"script:start.scd", Say("hi") + "end\n"}}, kDir, kHi},
      // A missing "Screen" "Window" reads as size 0, without an error.
      {"only System and GameFile", kBareSettings, {{"script:start.scd", Say("hi") + "end\n"}}, kDir, kHi},
      {"no Screen Window member", NoWindow().Text(), {{"script:start.scd", Say("hi") + "end\n"}}, kDir, kHi},
      {"LZSS script archive", Packed(true).Text(), {{"script:arc:start.scd", Say("hi") + "end\n"}}, kDir, kHi},
      {"plain script archive", Packed(false).Text(), {{"script:arc:start.scd", Say("hi") + "end\n"}}, kDir, kHi},
      {"a loose script wins over the archive entry",
       Packed(true).Text(),
       {{"script:arc:start.scd", Say("packed") + "end\n"}, {"script:start.scd", Say("loose") + "end\n"}},
       kDir,
       "messagebox 3 48 1 loose\\nstart.scd(18)\nend 4 empty\n"},
      {"start-up name in another case, loose",
       StartUp("Start.SCD").Text(),
       {{"script:start.scd", Say("hi") + "end\n"}},
       kDir,
       "messagebox 3 48 1 hi{T}\nend 4 empty\n"},
      {"start-up name in another case, packed",
       StartUp("START.scd", true).Text(),
       {{"script:arc:start.scd", Say("hi") + "end\n"}},
       kDir,
       "messagebox 3 48 1 hi{T}\nend 4 empty\n"},
      {"data file from an LZSS data archive",
       Data(true, true).Text(),
       {{"script:start.scd", kReadCfg}, {"arc:cfg.json", "{\"v\": 7}"}},
       kDir,
       "messagebox 17 48 1 7{T}\nend 18 empty\n"},
      {"a loose data file wins over the archive entry",
       Data(true, true).Text(),
       {{"script:start.scd", kReadCfg}, {"arc:cfg.json", "{\"v\": 7}"}, {"cfg.json", "{\"v\": 8}"}},
       kDir,
       "messagebox 17 48 1 8{T}\nend 18 empty\n"},
      {"a loose data file named in another case",
       plain,
       {{"script:start.scd", kReadCfg}, {"CFG.Json", "{\"v\": 9}"}},
       kDir,
       "messagebox 17 48 1 9{T}\nend 18 empty\n"},
      {"missing start-up script", StartUp("nothere.scd").Text(), {{"script:start.scd", "end\n"}}, kDir,
       "messagebox 0 48 1 nothere.scd\\nファイルが見つかりません\nend 0 error\n", 1},
      {"missing settings file", "", {{"script:start.scd", "end\n"}}, kDir,
       "messagebox 0 48 1 SystemInfo.json の読み込みに失敗しました。\nend 0 error\n", 1},
      {"settings whose top level is an array", "[1]", {{"script:start.scd", "end\n"}}, kDir,
       "messagebox 0 48 1 ParseError no Object in the Document\nend 0 error\n", 1},
      {"settings with a syntax error", "{\"System\": ", {{"script:start.scd", "end\n"}}, kDir,
       "messagebox 0 48 1 JSON 構文エラー\\ncode:{*}\\noffset:{*}\nend 0 error\n", 1},
      {"a script error ends the game", plain, {{"script:start.scd", "push 21\ncallm\n" + Say("no") + "end\n"}},
       kDir, "messagebox 1 48 1 Calling a function that is not registered.\\nstart.scd(6)\nend 1 error\n", 1},
      {"an unknown text escape is shown and the game goes on", plain,
       {{"script:start.scd", "escape 5\nend\n"}}, kDir,
       "messagebox 0 48 1 Unknown escape sequence is used.\\nstart.scd(2)\nend 1 empty\n"},
      // The loader throws the engine error with the trace; the run loop ends the game.
      {"a missing called script ends the game", plain,
       {{"script:start.scd", "call 10 1 \"gone.scd\"\nend\n"}}, kDir,
       "messagebox 3 48 1 gone.scd\\nファイルが見つかりません\\nstart.scd(21)\nend 3 error\n", 1},
      {"a called script in a folder, named with backslashes and capitals", plain,
       {{"script:start.scd", "call 10 1 \"Sub\\\\Two.SCD\"\n" + Say("back") + "end\n"},
        {"script:sub/two.scd", Say("two") + "end\n"}},
       kDir, "messagebox 7 48 1 two{*}\nmessagebox {*} 48 1 back{T}\nend {*} empty\n"},
      {"a script outside the game folder is not loaded", plain,
       {{"script:start.scd", "call 10 1 \"../@BASE@-out.scd\"\nend\n"},
        {"script:../@BASE@-out.scd", Say("outside") + "end\n"}},
       kDir, "messagebox 3 48 1 ../{*}-out.scd\\nファイルが見つかりません{T}\nend 3 error\n", 1},
      {"quit through the system module", plain, {{"script:start.scd", "call 0 6\n" + Say("no") + "end\n"}},
       kDir, "end 2 quit\n"},
      {"restart through the system module", plain,
       {{"script:start.scd", "call 0 7 \"two.scd\"\n" + Say("no") + "end\n"},
        {"script:two.scd", Say("two") + "end\n"}},
       kDir, "messagebox {*} 48 1 two\\ntwo.scd(16)\nend {*} empty\n"},
      {"message text escapes", plain, {{"script:start.scd", "call 0 16 \"a\\\\b\\nc\\rd\"\nend\n"}}, kDir,
       "messagebox 3 48 1 a\\\\b\\nc\\rd\\nstart.scd(20)\nend 4 empty\n"},
      {"answers in order, then the first button", plain,
       {{"script:start.scd", Say("a") + Say("b") + Say("c") + "end\n"}}, kDir + " --answer 2 --answer 7",
       "messagebox 3 48 2 a\\nstart.scd(14)\nmessagebox 7 48 7 b\\nstart.scd(28)\n"
       "messagebox 11 48 1 c\\nstart.scd(42)\nend 12 empty\n"},
      {"frame limit", plain, {{"script:start.scd", "top:\njmp top\n"}}, kDir + " --frames 50",
       "end 50 limit\n", 3},
      {"frame limit 0 runs no frame", plain, {{"script:start.scd", Say("no") + "end\n"}}, kDir + " --frames 0",
       "end 0 limit\n", 3},
      {"frame limit above the game's length", plain, {{"script:start.scd", Say("hi") + "end\n"}},
       kDir + " --frames 5", kHi},
      {"frame limit at the last frame", plain, {{"script:start.scd", Say("hi") + "end\n"}},
       kDir + " --frames 4", "messagebox 3 48 1 hi\\nstart.scd(15)\nend 4 limit\n", 3},
  };

  // The clock: read at frame 2, a 100 ms wait pushed at frame 14, read again
  // in the third frame after the wait ended.
  const std::string clock = "call 0 10\n" + Show("t=%d") + "call 0 9 100\ncall 0 10\n" + Show("t=%d") + "end\n";
  cases.push_back({"clock and timed wait, 1 ms per frame", plain, {{"script:start.scd", clock}}, kDir,
                   "messagebox 10 48 1 t=2\\nstart.scd(44)\nmessagebox 125 48 1 t=117\\nstart.scd(104)\n"
                   "end 126 empty\n"});
  cases.push_back({"clock and timed wait, 7 ms per frame", plain, {{"script:start.scd", clock}},
                   kDir + " --ms-per-frame 7",
                   "messagebox 10 48 1 t=14\\nstart.scd(44)\nmessagebox 40 48 1 t=224\\nstart.scd(104)\n"
                   "end 41 empty\n"});
  cases.push_back({"clock at 0 ms per frame", plain, {{"script:start.scd", "call 0 10\n" + Show("t=%d") + "end\n"}},
                   kDir + " --ms-per-frame 0", "messagebox 10 48 1 t=0\\nstart.scd(44)\nend 11 empty\n"});

  // The settings through the system module.
  const std::string values = "call 0 8 \"System:GameTitle\"\n" + Show("%s") +
                             "call 0 8 \"Screen:Size:width\"\n" + Show("%d") +
                             "call 0 8 \"System:Nope\"\n" + Show("%d") + "end\n";
  cases.push_back({"settings values", plain, {{"script:start.scd", values}}, kDir,
                   "messagebox 11 48 1 Contract{T}\nmessagebox 23 48 1 320{T}\n"
                   "messagebox 27 48 1 System:Nope がありません{T}\nmessagebox 35 48 1 0{T}\nend 36 empty\n"});

  // Settings values by kind: hundredths for fractions, 32 bits for integers,
  // an index for array levels, 0 for objects.
  const std::string extra = Replace(plain, "\"GameFile\"",
                                    "\"Extra\": {\"d\": 0.555, \"f\": 1.5, \"s\": \"abc\", \"o\": {}, \"b\": true,\n"
                                    "             \"u\": 4294967295, \"n\": -5, \"a\": [10, 20]},\n  \"GameFile\"");
  std::string by_kind, by_kind_out;
  const struct {
    const char* path;
    const char* conversion;
    const char* shows;
  } kinds[] = {{"Extra:d", "%d", "55"}, {"Extra:f", "%d", "150"}, {"Extra:s", "%s", "abc"},
               {"Extra:o", "%d", "0"},  {"Extra:b", "%d", "1"},   {"Extra:u", "%d", "-1"},
               {"Extra:n", "%d", "-5"}, {"Extra:a:1", "%d", "20"}};
  int frame = 11;
  for (const auto& k : kinds) {
    by_kind += std::string("call 0 8 \"") + k.path + "\"\n" + Show(k.conversion);
    by_kind_out += "messagebox " + std::to_string(frame) + " 48 1 " + k.shows + "{T}\n";
    frame += 12;
  }
  cases.push_back({"settings values by kind", extra, {{"script:start.scd", by_kind + "end\n"}}, kDir,
                   by_kind_out + "end " + std::to_string(frame - 11) + " empty\n"});

  // Saves go to the save folder: --save-dir, or "SaveFolder" with the game macro.
  const std::string save = "call 15 1 \"s\"\ncall 15 2 \"s\" \"k\" 32\ncall 15 7 \"s\" \"k\" 3\n"
                           "call 15 0 3 \"%save%S.json\"\nend\n";
  const char* saved = "{\n    \"k\": 3\n}";
  cases.push_back({"--save-dir", plain, {{"script:start.scd", save}}, kDir + " --save-dir '@DIR@/elsewhere'",
                   "end 21 empty\n", 0, false, [saved](const fs::path& dir) {
                     EXPECT_EQ(ReadAll(dir / "elsewhere" / "s.json"), saved);
                     EXPECT_FALSE(fs::exists(dir / "save"));
                   }});
  cases.push_back({"SaveFolder of the settings", plain, {{"script:start.scd", save}}, kDir, "end 21 empty\n", 0,
                   false, [saved](const fs::path& dir) { EXPECT_EQ(ReadAll(dir / "save" / "s.json"), saved); }});
  cases.push_back({"--capture writes the frame", plain, {{"script:start.scd", Say("hi") + "end\n"}},
                   kDir + " --capture 2:'@DIR@/f.png'", kHi, 0, true,
                   [](const fs::path& dir) { EXPECT_TRUE(fs::exists(dir / "f.png")); }});
  return cases;
}

TEST(VumaRunContract, GameFolders) {
  for (const Case& c : GameCases()) {
    if (c.deviation == nullptr) RunCase(c);
  }
}

// Where the engine still differs from the contract: each such row is skipped
// with its reason while the engine prints something else, and checked once
// it prints what the contract says.
TEST(VumaRunContract, KnownDeviations) {
  for (const Case& c : GameCases()) {
    if (c.deviation != nullptr) RunCase(c);
  }
}

// The player closes the window or picks the quit command: the quit question;
// OK ends the game, Cancel lets it go on.
TEST(VumaRunContract, QuitQuestion) {
  // The frame that serves the question runs no script instruction.
  const std::string script = "push 1\ndrop\npush 2\ndrop\n" + Say("on") + "end\n";
  struct Row {
    const char* event;
    const char* answer;
    std::string out;
  } rows[] = {
      {"1 close", "1", "messagebox 1 49 1 " + kAskQuit + "\nend 1 quit\n"},
      {"1 close", "2", "messagebox 1 49 2 " + kAskQuit + "\nmessagebox 8 48 1 on\\nstart.scd(27)\nend 9 empty\n"},
      {"1 command 40002", "1", "messagebox 1 49 1 " + kAskQuit + "\nend 1 quit\n"},
      {"5 close", "2", "messagebox 5 49 2 " + kAskQuit + "\nmessagebox 8 48 1 on\\nstart.scd(27)\nend 9 empty\n"},
      // No answer left: the first button (OK) ends the game.
      {"2 close", "", "messagebox 2 49 1 " + kAskQuit + "\nend 2 quit\n"},
  };
  for (const Row& row : rows) {
    Case c{"quit question", Settings().Text(), {{"script:start.scd", script}, {"events.txt", row.event}},
           kDir + " --events '@DIR@/events.txt'" + (*row.answer ? std::string(" --answer ") + row.answer : ""),
           row.out};
    SCOPED_TRACE(std::string(row.event) + " answer " + row.answer);
    RunCase(c);
  }
}

TEST(VumaRunContract, BadUsageExitsWithTwo) {
  GameFolder game;
  WriteFile(game.dir() / "SystemInfo.json", Replace(Settings().Text(), "@ID@", game.id()));
  const std::string dir = "'" + game.dir().string() + "'";
  for (const std::string& args :
       {std::string(), dir + " --frames -1", dir + " --frames 1x", dir + " --ms-per-frame", dir + " --answer",
        dir + " --answer ok", dir + " --save-dir", dir + " --events", dir + " --capture x.png",
        dir + " --events '" + (game.dir() / "none.txt").string() + "'", std::string("--frames 3"), dir + " -x"}) {
    const RunResult r = RunBinary(game.dir(), args);
    EXPECT_EQ(r.status, 2) << args;
    EXPECT_EQ(r.out, "") << args;
    EXPECT_FALSE(r.err.empty()) << args;
  }
}

}  // namespace
