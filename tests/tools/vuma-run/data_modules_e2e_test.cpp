// The text and data script modules end to end: game folders whose scripts call
// every sub-function of the string, date, file-name, script, JSON, CSV, select
// and value modules run through vuma-run (in-process and as the executable);
// each result is shown with the system module's message, so the printed
// message lines, the end line, the exit status and the saved files tell
// whether the modules did what they should.
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <regex>

#include "script/func.h"
#include "tests/tools/vuma-run/game_folder.h"

namespace {

namespace fs = std::filesystem;
using test_game::GameFolder;

// --- building the scripts -------------------------------------------------

// An assembler string literal holding `text`.
std::string Q(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '"': out += "\\\""; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      default: out += c;
    }
  }
  return out + "\"";
}

// A script under construction and the message texts it should show, in order.
struct Script {
  std::string code;
  std::vector<std::string> expected;

  // `produce` leaves one value on the stack; it is formatted with the string
  // module ("label=%d" or "label=%s") and shown.
  void Show(const std::string& label, const std::string& produce, const char* conversion,
            const std::string& value) {
    code += produce + "\n";
    code += "pushs " + Q(label + "=" + conversion) + "\npush 1\npush 0\npush 2\ncallm\n";
    code += "push 16\npush 0\ncallm\n";
    expected.push_back(label + "=" + value);
  }
  void Int(const std::string& label, const std::string& produce, int32_t value) {
    Show(label, produce, "%d", std::to_string(value));
  }
  void Text(const std::string& label, const std::string& produce, const std::string& value) {
    Show(label, produce, "%s", value);
  }
  // Code that only shows messages (the module's own reports).
  void Says(const std::string& run, std::vector<std::string> messages) {
    code += run + "\n";
    for (auto& m : messages) expected.push_back(std::move(m));
  }
  void Add(const std::string& run) { code += run + "\n"; }
};

// --- reading the output ---------------------------------------------------

struct Box {
  uint64_t frame = 0;
  int type = 0;
  int answer = 0;
  std::string text;   // as printed, escaped, with the script trace cut off
  std::string trace;  // the cut-off trace lines, escaped
};

std::vector<Box> Boxes(const std::vector<std::string>& lines) {
  static const std::regex box_line(R"(messagebox (\d+) (\d+) (-?\d+) (.*))");
  // The trace: one line per running script, "name(position)".
  static const std::regex trace(R"(((\\n[A-Za-z0-9_.]+\.scd\(\d+\))+)$)");
  std::vector<Box> boxes;
  for (const std::string& line : lines) {
    std::smatch m;
    if (!std::regex_match(line, m, box_line)) continue;
    Box b;
    b.frame = std::stoull(m[1]);
    b.type = std::stoi(m[2]);
    b.answer = std::stoi(m[3]);
    b.text = m[4];
    std::smatch t;
    if (std::regex_search(b.text, t, trace)) {
      b.trace = t[1];
      b.text.resize(b.text.size() - b.trace.size());
    }
    boxes.push_back(b);
  }
  return boxes;
}

std::vector<std::string> SplitLines(const std::string& out) {
  std::vector<std::string> lines;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Compares the shown texts with the expected ones, one by one, so a failure
// names the first message that differs.
void ExpectMessages(const std::vector<std::string>& lines, const std::vector<std::string>& expected) {
  const std::vector<Box> boxes = Boxes(lines);
  const size_t n = std::min(boxes.size(), expected.size());
  for (size_t i = 0; i < n; ++i) {
    EXPECT_EQ(boxes[i].text, vuma_run::EscapeText(expected[i])) << "message " << i;
    EXPECT_EQ(boxes[i].type, 48) << "message " << i;
    EXPECT_FALSE(boxes[i].trace.empty()) << "message " << i << " has no script trace";
  }
  EXPECT_EQ(boxes.size(), expected.size());
  for (size_t i = n; i < boxes.size(); ++i) ADD_FAILURE() << "extra message: " << boxes[i].text;
  for (size_t i = n; i < expected.size(); ++i) ADD_FAILURE() << "missing message: " << expected[i];
}

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFile(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

// The settings of a game whose data files sit in data.arc (packed by arc-pack
// from `data_src`) and whose scripts are loose.
std::string SystemInfo(const std::string& id, bool data_archive) {
  return "{\n"
         "  \"System\": {\"GameTitle\": \"Data\", \"UniqueGameID\": \"" + id + "\",\n"
         "             \"SaveFolder\": \"%game%save\"},\n"
         "  \"Screen\": {\"Size\": {\"width\": 320, \"height\": 240},\n"
         "             \"Window\": {\"width\": 320, \"height\": 240}},\n"
         "  \"GameFile\": {\n"
         "    \"data\": {\"Archive\": \"data.arc\", \"Encode\": false, \"Enable\": " +
         std::string(data_archive ? "true" : "false") + "},\n"
         "    \"script\": {\"Archive\": \"script.arc\", \"Encode\": false, \"Enable\": false,\n"
         "               \"StartUp\": \"start.scd\"}\n"
         "  }\n"
         "}\n";
}

void Assemble(const fs::path& file, const std::string& source) {
  const std::vector<uint8_t> bytes = scdb_asm::assemble_or_throw(source);
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void PackData(const GameFolder& game, const std::map<std::string, std::string>& files) {
  const fs::path src = game.dir() / "data-src";
  for (const auto& [name, bytes] : files) WriteFile(src / name, bytes);
  const std::string command = std::string(ARC_PACK_EXE) + " '" + src.string() + "' '" +
                              (game.dir() / "data.arc").string() + "' >/dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0);
  fs::remove_all(src);
}

struct BinaryResult {
  int status = -1;
  std::string out;
};

BinaryResult RunBinary(const GameFolder& game, const std::string& extra = "") {
  const std::string command = "XDG_RUNTIME_DIR='" + game.dir().string() + "' " + VUMA_RUN_EXE + " '" +
                              game.dir().string() + "' --save-dir '" + (game.dir() / "save").string() +
                              "' " + extra + " 2>/dev/null";
  BinaryResult r;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return r;
  char buffer[4096];
  for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) r.out.append(buffer, n);
  const int raw = ::pclose(pipe);
  r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return r;
}

// --- the main game ----------------------------------------------------------

const char* const kConfigJson =
    "{\"name\": \"Alice\", \"level\": 3, \"rate\": 1.5, \"neg\": -0.015, \"on\": true,\n"
    " \"list\": [{\"x\": 1}, {\"x\": 2}, {\"x\": 3}], \"obj\": {}}\n";

// UTF-8 byte-order mark first: the readers skip it.
const char* const kTableCsv = "\xEF\xBB\xBF" "a,b\r\n1,2\r\nNew York,12abc\r\nx,\"y,z\"\r\n";

void StringModule(Script& s) {
  s.Text("fmt", "call 2 0 2 \"%d-%s\" 5 \"x\"", "5-x");
  s.Text("fmt0", "call 2 0 0 \"100%%\"", "100%%");        // no slot: not formatted
  s.Text("fmt1", "call 2 0 1 \"%d%%\" 5", "5%");
  const std::string half(600, 'h');
  // Kept in local 0 and measured (showing it would cut it again).
  s.Int("cut", "call 2 0 2 \"%s%s\" " + Q(half) + " " + Q(half) + "\npush 0\nassign.script\n" +
                   "push 2\npush 0\nread.script",
        1024);
  s.Text("cut end", "push 1023\npush 3\npush 0\nread.script",
         "h");
  s.Add("text \"ab\"\ncall 2 1 5 \"cd\"");  // appends to the text buffer, pushes nothing
  s.Text("buffer", "call 2 1 0", "abcd");
  s.Text("buffer again", "call 2 1 0", "");
  s.Text("strip", "call 2 2 0 \"A\\rhidden\\rB\\nC\"", "AB\nC");
  s.Text("unmatched", "call 2 2 0 \"keep\\rgone\"", "keep");
  s.Text("expand", "call 2 2 1 \"a\\\\nb\\\\rx\\\\r\\\\tz\"", "a\nb\rx\rz");
  s.Text("open section", "call 2 2 1 \"x\\\\ry\\\\\"", "x\ry\r");
  s.Text("mode 2", "call 2 2 2 \"abc\"", "");
  s.Text("split 1", "call 2 3 \"a,,b,\" \",\" 1", "");
  s.Text("split 2", "call 2 3 \"a,,b,\" \",\" 2", "b");
  s.Text("split 3", "call 2 3 \"a,,b,\" \",\" 3", "");
  s.Text("split wide", "call 2 3 \"a,,b,\" \",,\" 0", "a,,b,");
  s.Text("split -1", "call 2 3 \"a,b\" \",\" -1", "");
  s.Text("split kana", "call 2 3 \"かな、カナ\" \"、\" 1", "カナ");
  s.Int("int", "call 2 4 \" 12abc\"", 12);
  s.Int("neg", "call 2 4 \"-7\"", -7);
  s.Int("big", "call 2 4 \"99999999999\"", 2147483647);
  s.Int("letters", "call 2 4 \"abc\"", 0);
  s.Int("plus", "call 2 4 \"+5\"", 5);
  s.Int("zeros", "call 2 4 \"\\t -0012x\"", -12);
  s.Int("small", "call 2 4 \"-99999999999\"", -2147483647 - 1);
  s.Int("wide digits", "call 2 4 \"１２\"", 0);
  s.Text("chop", "call 2 5 \"ひらがな\"", "ひらが");
  s.Text("chop empty", "call 2 5 \"\"", "");
  // An unknown sub-function pops nothing and pushes nothing.
  s.Int("unknown", "push 42\ncall 2 6", 42);
}

void ValueAndFileNameModules(Script& s, const fs::path& game_dir) {
  s.Text("wide", "call 26 0 \"%3d\" 7 1", "　　７");
  s.Text("narrow", "call 26 0 \"%3d\" 7 0", "  7");
  s.Text("mode 2", "call 26 0 \"%3d\" 7 2", "  7");
  s.Text("digits", "call 26 0 \"%d\" 1234 1", "１２３４");
  s.Text("zero fill", "call 26 0 \"%05d\" 42 1", "０００４２");
  s.Text("left", "call 26 0 \"[%-3d]\" 7 1", "[７　　]");
  s.Text("slash folder", "call 4 0 \"Data/Movie/Op.MPG\"", "data/movie/");
  s.Text("bare folder", "call 4 0 \"bare.txt\"", "");
  s.Text("game folder", "call 4 0 \"%GAME%Data/Movie.MPG\"", game_dir.string() + "/data/");
  s.Int("json exists, folder", "call 15 0 4 \"%save%\"", 1);
  s.Int("json exists, any case", "call 15 0 4 \"%GAME%START.SCD\"", 1);
  s.Int("system exists", "call 0 5 \"%game%Start.scd\"", 1);
  s.Int("system exists not", "call 0 5 \"%game%nothere.scd\"", 0);
  s.Text("name", "call 4 1 \"Dir\\\\archive.tar.gz\"", "archive.tar");
  s.Text("name case", "call 4 1 \"a/b/Name.Ext\"", "Name");
  s.Text("ext", "call 4 2 \"Dir\\\\archive.tar.gz\"", ".gz");
  s.Text("ext case", "call 4 2 \"a/b/Name.EXT\"", ".EXT");
  s.Text("no ext", "call 4 2 \"Dir/NoExt\"", "");
  // The date into plain values: eight values popped, the script sees nothing.
  s.Int("date pops", "push 42\ncall 3 0 1 2 3 4 5 6 7 8", 42);
}

void SelectModule(Script& s) {
  s.Add("push 7\nchoice {\ntext \"Yes\"\n}\npush 8\nchoice {\ntext \"No\"\n}\n"
        "push -3\nchoice {\ntext \"a\"\nescape 1 {\ntext \"b\"\n}\ntext \"c\"\n}");
  s.Int("choices", "call 22 1", 3);
  s.Text("caption 1", "call 22 2 1", "No");
  s.Add("text \"pre\"");
  s.Text("caption 0", "call 22 2 0", "preYes");
  s.Text("embedded", "call 22 2 2", "a\rb\rc");
  s.Text("buffer after", "call 2 1 0", "");
  s.Int("value 0", "call 22 3 0", 7);
  s.Int("value 2", "call 22 3 2", -3);
  s.Add("call 22 0");
  s.Int("cleared", "call 22 1", 0);
}

void JsonModule(Script& s, const fs::path& save_dir) {
  s.Add("call 15 0 1 \"cfg.json\"");
  s.Text("name", "call 15 6 \"cfg\" \"name\"", "Alice");
  s.Int("level", "call 15 6 \"cfg\" \"level\"", 3);
  s.Int("rate", "call 15 6 \"cfg\" \"rate\"", 150);
  s.Int("neg", "call 15 6 \"cfg\" \"neg\"", -1);
  s.Int("on", "call 15 6 \"cfg\" \"on\"", 1);
  s.Int("obj", "call 15 6 \"cfg\" \"obj\"", 0);
  s.Int("list:1:x", "call 15 6 \"cfg\" \"list:1:x\"", 2);  // the reporting walk enters arrays
  s.Says("call 15 6 \"cfg\" \"list:5:x\"", {"5 がありません"});
  s.Int("list:5:x", "", 0);
  s.Says("call 15 6 \"cfg\" \"nokey\"", {"nokey がありません"});
  s.Int("nokey", "", 0);
  s.Says("call 15 6 \"nodoc\" \"a\"", {"nodoc は存在しません。"});
  s.Int("nodoc", "", 0);
  s.Int("count list", "call 15 8 \"cfg\" \"list\"", 3);
  s.Int("count obj", "call 15 8 \"cfg\" \"obj\"", 0);
  s.Says("call 15 8 \"cfg\" \"level\"", {"level は配列またはオブジェクトではありません"});
  s.Int("count level", "", 0);
  s.Int("count empty path", "call 15 8 \"cfg\" \"\"", 0);
  s.Int("has level", "call 15 9 \"cfg\" \"level\"", 1);
  s.Int("has obj", "call 15 9 \"cfg\" \"obj\"", 1);
  s.Int("has list:0", "call 15 9 \"cfg\" \"list:0\"", 0);  // the test does not enter arrays
  s.Int("has nokey", "call 15 9 \"cfg\" \"nokey\"", 0);
  // Writes keep the node's kind.
  s.Add("call 15 7 \"cfg\" \"level\" 250\ncall 15 7 \"cfg\" \"rate\" 250\ncall 15 7 \"cfg\" \"on\" 7");
  s.Int("level written", "call 15 6 \"cfg\" \"level\"", 250);
  s.Int("rate written", "call 15 6 \"cfg\" \"rate\"", 250);
  s.Int("on written", "call 15 6 \"cfg\" \"on\"", 1);
  // Loading the same file again keeps the changed document.
  s.Add("call 15 0 1 \"cfg.json\"");
  s.Int("level kept", "call 15 6 \"cfg\" \"level\"", 250);
  s.Add("call 15 2 \"cfg\" \"newint\" 32\ncall 15 2 \"cfg\" \"newstr\" 128\n"
        "call 15 2 \"cfg\" \"level\" 128");  // an existing node keeps its kind
  s.Int("newint", "call 15 6 \"cfg\" \"newint\"", 0);
  s.Text("newstr", "call 15 6 \"cfg\" \"newstr\"", "");
  s.Int("level still", "call 15 6 \"cfg\" \"level\"", 250);
  s.Says("call 15 2 \"cfg\" \"list:z\" 32", {"配列へのデータ追加は add・insert で行う。"});
  s.Says("call 15 2 \"cfg\" \"obj:b:c\" 32", {"b がありません"});
  s.Add("call 15 4 \"cfg\" \"list\" 64\ncall 15 5 \"cfg\" \"list\" 0 32");
  s.Int("count grown", "call 15 8 \"cfg\" \"list\"", 5);
  s.Says("call 15 4 \"cfg\" \"level\" 32", {"level は配列オブジェクトではありません"});
  s.Says("call 15 5 \"cfg\" \"level\" 0 32", {"level は配列オブジェクトではありません"});
  // list is now [0, {x:1}, {x:2}, {x:3}, {}]: remove {x:1}, then neg.
  s.Add("call 15 3 \"cfg\" \"list:1\"\ncall 15 3 \"cfg\" \"neg\"\ncall 15 3 \"cfg\" \"gone\"");
  s.Int("list:1:x now", "call 15 6 \"cfg\" \"list:1:x\"", 2);
  s.Says("call 15 3 \"cfg\" \"list:9\"", {"list:9 がありません"});
  s.Says("call 15 3 \"cfg\" \"level:x\"", {"level:x がありません"});
  s.Add("call 15 0 3 \"%SAVE%Cfg.json\"");
  // A new document, filled and saved.
  s.Add("call 15 1 \"out\"\ncall 15 2 \"out\" \"a\" 32\ncall 15 7 \"out\" \"a\" 5\n"
        "call 15 2 \"out\" \"b\" 1\ncall 15 4 \"out\" \"b\" 128\ncall 15 7 \"out\" \"b:0\" \"hi\"\n"
        "call 15 0 3 \"%save%out.json\"");
  s.Int("exists", "call 15 0 4 \"%save%out.json\"", 1);
  s.Int("exists wildcard", "call 15 0 4 \"%save%o*.json\"", 1);
  s.Int("exists not", "call 15 0 4 \"%save%none.json\"", 0);
  s.Int("registered", "call 15 0 5 \"out\"", 1);
  s.Int("registered case", "call 15 0 5 \"Out\"", 0);
  // After the save: a node keeps its kind whatever the script writes.
  s.Add("call 15 2 \"out\" \"t\" 128\ncall 15 7 \"out\" \"t\" \"x\"\ncall 15 7 \"out\" \"t\" 5\n"
        "call 15 2 \"out\" \"i\" 32\ncall 15 7 \"out\" \"i\" 4\ncall 15 7 \"out\" \"i\" \"12\"");
  s.Text("string node given 5", "call 15 6 \"out\" \"t\"", "");
  s.Int("integer node given text", "call 15 6 \"out\" \"i\"", 0);
  // Mode 0 names the document by the base name as given; the save looks up
  // the lower-cased one.
  s.Add("call 15 0 0 \"Dir\\\\Made.json\"");
  s.Int("made", "call 15 0 5 \"Made\"", 1);
  s.Says("call 15 0 3 \"%save%Made.json\"", {"made は存在しません。"});
  // From disk: registered under the expanded, lower-cased base name.
  s.Add("call 15 0 2 \"%SAVE%Disk.json\"");
  s.Text("disk", "call 15 6 \"disk\" \"k\"", "v");
  s.Says("call 15 6 \"Disk\" \"k\"", {"Disk は存在しません。"});
  s.Int("Disk", "", 0);
  s.Says("call 15 0 1 \"arr.json\"", {"ParseError no Object in the Document\narr.json"});
  s.Says("call 15 0 1 \"none.json\"", {"none.json が見つかりません。"});
  s.Int("none", "call 15 0 5 \"none\"", 0);
  s.Int("arr", "call 15 0 5 \"arr\"", 0);
  s.Says("call 15 0 2 \"%SAVE%None.json\"", {(save_dir / "none.json").string() + " が見つかりません。"});
  // An unlisted mode pops its text and pushes nothing; an unknown number pops nothing.
  s.Int("json shape", "push 42\ncall 15 0 9 \"x\"\ncall 15 11", 42);
}

void CsvModule(Script& s) {
  s.Add("call 16 0 \"table.csv\"");
  s.Int("rows", "call 16 3 \"table\"", 4);
  s.Text("0:0", "call 16 2 \"table\" \"0:0\" 0", "a");
  s.Text("1:1", "call 16 2 \"table\" \"1:1\" 0", "2");
  s.Int("1:0", "call 16 2 \"table\" \"1:0\" 1", 1);
  s.Text("2:0", "call 16 2 \"table\" \"2:0\" 0", "New");
  s.Int("2:1", "call 16 2 \"table\" \"2:1\" 1", 12);
  s.Int("2:0 int", "call 16 2 \"table\" \"2:0\" 1", 0);
  s.Text("3:1", "call 16 2 \"table\" \"3:1\" 0", "\"y,z\"");
  s.Text("a:b", "call 16 2 \"table\" \"a:b\" 0", "a");
  s.Says("call 16 2 \"table\" \"1\" 0", {"CSV の値の取得には行：桁の指定をしてください"});
  s.Text("one piece", "", "");
  s.Says("call 16 2 \"table\" \"1:2:3\" 1", {"CSV の値の取得には行：桁の指定をしてください"});
  s.Int("three pieces", "", -1);
  s.Says("call 16 2 \"nope\" \"0:0\" 1", {"nope はよみこまれていません。"});
  s.Int("nope cell", "", -1);
  s.Says("call 16 2 \"nope\" \"0:0\" 0", {"nope はよみこまれていません。"});
  s.Text("nope text", "", "");
  s.Says("call 16 3 \"nope\"\ndrop", {"nope はよみこまれていません。"});
  s.Add("call 16 1 \"%SAVE%Disk.csv\"");
  s.Int("disk rows", "call 16 3 \"disk\"", 3);
  s.Text("disk cell", "call 16 2 \"disk\" \"2:0\" 0", "2");
  s.Says("call 16 3 \"Disk\"\ndrop", {"Disk はよみこまれていません。"});
  // Lines holding only a carriage return are not empty: one field each.
  s.Add("call 16 0 \"blank.csv\"");
  s.Int("blank rows", "call 16 3 \"blank\"", 2);
  s.Text("blank cell", "call 16 2 \"blank\" \"1:0\" 0", "");
  s.Says("call 16 0 \"none.csv\"", {"none.csv が見つかりません。"});
  // The first table of a name stays when the file is loaded again.
  s.Add("call 16 0 \"table.csv\"");
  s.Int("rows again", "call 16 3 \"table\"", 4);
  s.Int("csv shape", "push 42\ncall 16 4", 42);
}

// The script module last: a call into another script, then a jump.
void ScriptModule(Script& s, Script& called, Script& jumped) {
  s.Add("push 99\ncall 10 1 \"called.scd\"");
  called.Says("call 0 16 \"in called\"", {});
  // The caller resumes with an empty value stack: the pop reports it.
  s.Says("drop", {"in called", "Stack does not exist."});
  s.Add("push 99\ncall 10 0 \"jumped.scd\"\ncall 0 16 \"not reached\"");
  // The jumped-to script starts with an empty value stack as well.
  jumped.Add("drop\ncall 0 16 \"jumped\"");
  s.expected.push_back("Stack does not exist.");
  s.expected.push_back("jumped");
  called.Add("end");
  jumped.Add("end");
  s.Add("end");
}

const char* const kSavedCfg =
    "{\n"
    "    \"name\": \"Alice\",\n"
    "    \"level\": 250,\n"
    "    \"rate\": 2.5,\n"
    "    \"on\": true,\n"
    "    \"list\": [\n"
    "        0,\n"
    "        {\n"
    "            \"x\": 2\n"
    "        },\n"
    "        {\n"
    "            \"x\": 3\n"
    "        },\n"
    "        {}\n"
    "    ],\n"
    "    \"obj\": {},\n"
    "    \"newint\": 0,\n"
    "    \"newstr\": \"\"\n"
    "}";

const char* const kSavedOut =
    "{\n"
    "    \"a\": 5,\n"
    "    \"b\": [\n"
    "        \"hi\"\n"
    "    ]\n"
    "}";

struct MainGame {
  GameFolder game;
  std::vector<std::string> expected;

  MainGame() {
    Script start, called, jumped;
    start.Add(".source \"start\"\n.locals 1");
    StringModule(start);
    ValueAndFileNameModules(start, game.dir());
    SelectModule(start);
    JsonModule(start, game.dir() / "save");
    CsvModule(start);
    ScriptModule(start, called, jumped);
    Assemble(game.dir() / "start.scd", start.code);
    Assemble(game.dir() / "called.scd", called.code);
    Assemble(game.dir() / "jumped.scd", jumped.code);
    expected = start.expected;
    WriteFile(game.dir() / "SystemInfo.json", SystemInfo(game.id(), true));
    PackData(game, {{"cfg.json", kConfigJson},
                    {"arr.json", "[1, 2]"},
                    {"table.csv", kTableCsv},
                    {"blank.csv", "\r\n\r\n"}});
    WriteFile(game.dir() / "save" / "disk.json", "{\"k\": \"v\"}");
    WriteFile(game.dir() / "save" / "disk.csv", "h\n1\n2\n");
  }

  void CheckSaves() const {
    EXPECT_EQ(ReadAll(game.dir() / "save" / "cfg.json"), kSavedCfg);
    EXPECT_EQ(ReadAll(game.dir() / "save" / "out.json"), kSavedOut);
    EXPECT_FALSE(fs::exists(game.dir() / "save" / "made.json"));
  }
};

void CheckEnd(const std::vector<std::string>& lines, int status) {
  EXPECT_EQ(status, 0);
  ASSERT_FALSE(lines.empty());
  EXPECT_TRUE(std::regex_match(lines.back(), std::regex("end [0-9]+ empty"))) << lines.back();
}

TEST(DataModulesEndToEnd, EverySubFunctionInProcess) {
  MainGame g;
  auto r = test_game::RunGameFolder(test_game::Options(g.game));
  ExpectMessages(r.lines, g.expected);
  CheckEnd(r.lines, r.status);
  g.CheckSaves();
}

TEST(DataModulesEndToEnd, EverySubFunctionThroughTheExecutable) {
  MainGame g;
  BinaryResult r = RunBinary(g.game);
  const std::vector<std::string> lines = SplitLines(r.out);
  ExpectMessages(lines, g.expected);
  CheckEnd(lines, r.status);
  g.CheckSaves();
}

// --- the date through references --------------------------------------------

// A stand-in for the reference module: sub-function 0 pops a first index and a
// count and pushes references to the running script's locals, the first on top.
class LocalReferences : public CFunc {
 public:
  explicit LocalReferences(CScriptVM& vm) : CFunc(vm) {}
  void Execute(CScript& script) override {
    if (PopInt() != 0) return;
    const int32_t first = PopInt();
    const int32_t count = PopInt();
    for (int32_t i = count - 1; i >= 0; --i) {
      PushResult(script.GetLocals().MakeReference(static_cast<uint32_t>(first + i)));
    }
  }
};

TEST(DataModulesEndToEnd, DateFillsReferencesInPopOrder) {
  GameFolder game;
  Script s;
  s.Add(".locals 8\ncall 17 0 0 8\npush 0\npush 3\ncallm");
  const struct {
    const char* field;
    int lo, hi;
  } fields[] = {{"year", 2000, 2200}, {"month", 1, 12},  {"day", 1, 31},    {"weekday", 0, 6},
                {"hour", 0, 23},      {"minute", 0, 59}, {"second", 0, 60}, {"ms", 0, 999}};
  for (int i = 0; i < 8; ++i) {
    const std::string read = "push 0\npush " + std::to_string(i) + "\nread.script\n";
    s.Int(fields[i].field, read + "push " + std::to_string(fields[i].lo) + "\nge\n" + read + "push " +
                               std::to_string(fields[i].hi) + "\nle\nland",
          1);
    // The fields are integers now (type 0).
    s.Int(std::string(fields[i].field) + " type", "push 1\npush " + std::to_string(i) + "\nread.script", 0);
  }
  s.Add("end");
  Assemble(game.dir() / "start.scd", s.code);
  WriteFile(game.dir() / "SystemInfo.json", SystemInfo(game.id(), false));
  auto options = test_game::Options(game);
  options.extra_modules = [](script::ModuleTable& table) {
    table.Set(17, &script::RunModule<LocalReferences>);
  };
  auto r = test_game::RunGameFolder(options);
  ExpectMessages(r.lines, s.expected);
  CheckEnd(r.lines, r.status);
}

// --- loads that end the game --------------------------------------------------

TEST(DataModulesEndToEnd, BadCsvEndsTheGameWithTheReadersMessage) {
  struct Case {
    const char* name;
    const char* bytes;
    const char* message;
  } cases[] = {
      {"bad.csv", "a,b\n1\n", "bad.csv \n[corrupted data !]"},
      {"trail.csv", "a,b,\n1,2\n", "trail.csv \n[corrupted data !]"},
      {"empty.csv", "\n\n", "empty.csv \n[No Data in pure content]"},
  };
  for (const Case& c : cases) {
    GameFolder game;
    Assemble(game.dir() / "start.scd", std::string("call 16 0 ") + Q(c.name) +
                                           "\ncall 0 16 \"not reached\"\nend\n");
    WriteFile(game.dir() / "SystemInfo.json", SystemInfo(game.id(), false));
    WriteFile(game.dir() / c.name, c.bytes);  // loose: the archive is off
    auto r = test_game::RunGameFolder(test_game::Options(game));
    EXPECT_EQ(r.status, 1) << c.name << "\n" << r.out;
    ExpectMessages(r.lines, {c.message});
    ASSERT_FALSE(r.lines.empty());
    EXPECT_TRUE(std::regex_match(r.lines.back(), std::regex("end [0-9]+ error"))) << r.out;
  }
}

TEST(DataModulesEndToEnd, IndexOutOfRangeIsReported) {
  // How these errors reach the player is the engine's choice; they must carry
  // the standard texts and must not crash or hang.
  const struct {
    std::string code;
    const char* says;
  } cases[] = {
      {"push 1\nchoice {\ntext \"x\"\n}\ncall 22 2 -1", "invalid vector subscript"},
      {"push 1\nchoice {\ntext \"x\"\n}\ncall 22 3 1", "invalid vector subscript"},
      {"call 16 0 \"t.csv\"\ncall 16 2 \"t\" \"2:0\" 0", "can't return this row (doesn't exist)"},
      {"call 16 0 \"t.csv\"\ncall 16 2 \"t\" \"-1:0\" 1", "can't return this row (doesn't exist)"},
      {"call 16 0 \"t.csv\"\ncall 16 2 \"t\" \"1:2\" 0", "can't return this value (doesn't exist)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    GameFolder game;
    Assemble(game.dir() / "start.scd", c.code + "\nend\n");
    WriteFile(game.dir() / "SystemInfo.json", SystemInfo(game.id(), false));
    WriteFile(game.dir() / "t.csv", "a,b\n1,2\n");
    auto r = test_game::RunGameFolder(test_game::Options(game));
    const auto boxes = Boxes(r.lines);
    ASSERT_FALSE(boxes.empty()) << r.out;
    EXPECT_NE(boxes[0].text.find(c.says), std::string::npos) << r.out;
    ASSERT_FALSE(r.lines.empty());
    EXPECT_EQ(r.lines.back().rfind("end ", 0), 0u) << r.out;
  }
}

// --- edge cases of the string and file-name modules ----------------------

void CheckMessages(const std::string& code, const std::vector<std::string>& expected) {
  GameFolder game;
  Assemble(game.dir() / "start.scd", code + "\nend\n");
  WriteFile(game.dir() / "SystemInfo.json", SystemInfo(game.id(), false));
  auto r = test_game::RunGameFolder(test_game::Options(game));
  ExpectMessages(r.lines, expected);
}

TEST(DataModulesEndToEnd, FormatPopsEveryCountedValue) {
  // "Pop n, then the format text, then n values"; a pop on an empty stack
  // shows "Stack does not exist." and hands back integer 0.
  Script s;
  s.Text("after", "call 2 0 1 \"%d\"", "0");
  CheckMessages(s.code, {"Stack does not exist.", "after=0"});
}

TEST(DataModulesEndToEnd, FileNameFolderKeepsBackslashes) {
  // Module 4 sub-function 0: the path after the macro expansion (lower-cased,
  // macros replaced), then its drive and folder part with the trailing separator.
  Script s;
  s.Text("folder", "call 4 0 \"Dir\\\\Sub\\\\File.TXT\"", "dir\\sub\\");
  CheckMessages(s.code, {"folder=dir\\sub\\"});
}

}  // namespace
