// The game folder's walls, end to end: every road by which a game names a
// file (JSON and CSV from disk and loose, the existence checks, script calls,
// the start-up script, JSON saves, the save folder setting and the settings'
// archive names) is tried with a symbolic link to a file and to a folder
// outside, "..", an absolute path, and links that stay inside. The outside
// marker files hold "OUTSIDE": it must never reach the output, nothing may be
// written outside, and the inside links keep working.
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/temp_folder.h"
#include "tests/tools/vuma-run/game_folder.h"

namespace {

namespace fs = std::filesystem;
using test_game::GameFolder;

// The text goes unescaped between quotes in the script source, so a quote or backslash in it would
// change the assembled call. The shown message reaches the output as a "messagebox" line, which
// the tests search.
std::string ShowText(const std::string& text) { return "call 0 16 \"" + text + "\"\n"; }

// Shows what `produce` left on the stack as "label=VALUE".
std::string ShowValue(const std::string& label, const std::string& produce) {
  // `produce` must leave its value on the stack before the format is pushed. Module 2, function 0
  // formats it, and the result goes to module 0, function 16, the message box ShowText also uses.
  // With label "jd4" and the value INSIDE, the output holds "jd4=INSIDE".
  return produce + "\npushs \"" + label + "=%s\"\npush 1\npush 0\npush 2\ncallm\n" +
         "push 16\npush 0\ncallm\n";
}

// The same steps as ShowValue with "%d", for calls that leave an integer: label "e50" and the
// value 0 show as "e50=0".
std::string ShowInt(const std::string& label, const std::string& produce) {
  return produce + "\npushs \"" + label + "=%d\"\npush 1\npush 0\npush 2\ncallm\n" +
         "push 16\npush 0\ncallm\n";
}

// Googletest builds a new fixture for each test, so links and files changed by one test don't
// reach the next.
class Confinement : public ::testing::Test {
 protected:
  Confinement() {
    const fs::path g = game.dir();
    const fs::path o = outside.path();
    // The markers are well-formed, so a link wrongly followed would load and show its text instead
    // of failing on bad content.
    outside.write("marker.json", "{\"who\": \"OUTSIDE\"}");
    outside.write("marker.csv", "OUTSIDE\n");
    // This is the target of save/sflink.json. A save that followed that link would change the text
    // KEEP.
    outside.write("kept.json", "KEEP");
    outside.write("marker.scd", Assemble(ShowText("OUTSIDE RAN") + "end"));
    inside("real.json", "{\"who\": \"INSIDE\"}");
    inside("real.csv", "INSIDE\n");
    inside("sub/real.json", "{\"who\": \"INSIDE\"}");
    inside("sub/real.csv", "INSIDE\n");
    inside("inside.scd", Assemble(ShowText("INSIDE RAN") + "end"));
    fs::create_directories(g / "save");
    fs::create_symlink(o / "marker.json", g / "flink.json");
    fs::create_symlink(o / "marker.csv", g / "flink.csv");
    fs::create_symlink(o / "marker.scd", g / "flink.scd");
    fs::create_symlink(o, g / "dlink");
    // This link's target is an absolute path and the next one's is relative to the link's own
    // folder. Both forms must count as staying inside.
    fs::create_symlink(g / "real.json", g / "inlink.json");
    fs::create_symlink("real.csv", g / "inlink.csv");
    fs::create_symlink(g / "inside.scd", g / "inlink.scd");
    fs::create_symlink(g / "sub", g / "indlink");
    fs::create_symlink(o, g / "save" / "slink");
    fs::create_symlink(o / "kept.json", g / "save" / "sflink.json");
  }

  static std::string Assemble(const std::string& source) {
    const std::vector<uint8_t> bytes = scdb_asm::assemble_or_throw(source);
    return std::string(bytes.begin(), bytes.end());
  }
  // Creates the parent folder first, since an ofstream doesn't make the "sub" of "sub/real.json".
  void inside(const std::string& name, const std::string& bytes) {
    fs::create_directories((game.dir() / name).parent_path());
    std::ofstream out(game.dir() / name, std::ios::binary);
    out << bytes;
  }
  // "../<outside folder>/" and the outside folder's absolute path.
  std::string up() const { return "../" + outside.path().filename().string() + "/"; }
  // Like up(), this ends in a slash so a file name can follow directly. The leading slash is how
  // the data test recognises an absolute name.
  std::string abs() const { return outside.path().string() + "/"; }

  // Can be called repeatedly in one test: each call gives start.scd its new source and writes the
  // folder before running.
  test_game::RunOutput Run(const std::string& start_source) {
    game.AddScript("start.scd", start_source);
    game.Write();
    return test_game::RunGameFolder(test_game::Options(game));
  }

  // Covers reading, overwriting and creating: the marker text in the output, the content of
  // kept.json, and a file name in the outside folder that the constructor didn't put there.
  void ExpectNothingOutsideHappened(const test_game::RunOutput& run) {
    EXPECT_EQ(run.out.find("OUTSIDE"), std::string::npos) << run.out;
    EXPECT_EQ(outside.read("kept.json"), "KEEP");
    for (const auto& entry : fs::directory_iterator(outside.path())) {
      const std::string name = entry.path().filename().string();
      EXPECT_TRUE(name == "marker.json" || name == "marker.csv" || name == "kept.json" ||
                  name == "marker.scd")
          << "written outside: " << name;
    }
  }

  // The prefix stays lower case because error messages can quote a path, and the search for
  // "OUTSIDE" is case-sensitive. The folder must also share its parent with the game folder, or
  // up() wouldn't reach it.
  test_support::TempFolder outside{"vuma-outside"};
  GameFolder game;
};

TEST_F(Confinement, DataReadsExistenceChecksAndSavesStayInside) {
  struct Case {
    std::string name;  // without the extension
    bool in;
  };
  const Case cases[] = {
      {"flink", false},          {"dlink/marker", false}, {up() + "marker", false},
      {abs() + "marker", false}, {"inlink", true},        {"indlink/real", true},
  };
  std::string code;
  std::vector<std::string> expected_inside;
  int n = 0;
  for (const Case& c : cases) {
    // Loaded data is looked up by file name without folder or extension, so "indlink/real" is read
    // back as "real".
    const std::string base = fs::path(c.name).filename().string();
    const std::string label = std::to_string(n++);
    const bool absolute = c.name[0] == '/';
    // The macro supplies its own separator: "inlink" becomes "%game%inlink". An absolute name is
    // used as it stands, as a macro in front would make it another path.
    const std::string disk = absolute ? c.name : "%game%" + c.name;
    // JSON from disk, then as a loose data file; CSV the same way.
    code += "call 15 0 2 \"" + disk + ".json\"\n";
    code += ShowValue("jd" + label, "call 15 6 \"" + base + "\" \"who\"");
    code += "call 15 0 1 \"" + c.name + ".json\"\n";
    code += ShowValue("jl" + label, "call 15 6 \"" + base + "\" \"who\"");
    code += "call 16 1 \"" + disk + ".csv\"\n";
    code += ShowValue("cd" + label, "call 16 2 \"" + base + "\" \"0:0\" 0");
    code += "call 16 0 \"" + c.name + ".csv\"\n";
    code += ShowValue("cl" + label, "call 16 2 \"" + base + "\" \"0:0\" 0");
    code += ShowInt("e5" + label, "call 0 5 \"" + disk + ".json\"");
    code += ShowInt("e4" + label, "call 15 0 4 \"" + disk + ".json\"");
    if (c.in) {
      expected_inside.push_back("jd" + label + "=INSIDE");
      expected_inside.push_back("jl" + label + "=INSIDE");
      expected_inside.push_back("cd" + label + "=INSIDE");
      expected_inside.push_back("e5" + label + "=1");
      expected_inside.push_back("e4" + label + "=1");
    } else {
      // The targets do exist on disk, so a 0 here comes from the refusal and not from a missing
      // file.
      expected_inside.push_back("e5" + label + "=0");
      expected_inside.push_back("e4" + label + "=0");
    }
  }
  // Saves through a folder link out of the save folder and onto a file link.
  code += "call 15 1 \"w\"\ncall 15 2 \"w\" \"a\" 32\n";
  // If followed, this would create w.json in the outside folder, which the directory listing would
  // catch.
  code += "call 15 0 3 \"%save%slink/w.json\"\n";
  code += "call 15 0 3 \"%save%sflink.json\"\n";
  // The last message proves the script got past every refused call. Without it, a run that stopped
  // early would also show no OUTSIDE.
  code += ShowText("done") + "end";
  const test_game::RunOutput run = Run(code);
  ExpectNothingOutsideHappened(run);
  for (const std::string& line : expected_inside) {
    EXPECT_NE(run.out.find(line), std::string::npos) << "missing " << line << "\n" << run.out;
  }
  EXPECT_NE(run.out.find("messagebox"), std::string::npos);
  EXPECT_NE(run.out.find("done"), std::string::npos) << run.out;
  // The unchanged kept.json alone would not reveal a save that replaced the link with an ordinary
  // file.
  EXPECT_TRUE(fs::is_symlink(game.dir() / "save" / "sflink.json"));
}

TEST_F(Confinement, ScriptCallsAndTheStartUpScriptStayInside) {
  const std::string names[] = {"flink.scd", "dlink/marker.scd", up() + "marker.scd",
                               abs() + "marker.scd"};
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    const test_game::RunOutput run = Run("call 10 1 \"" + name + "\"\n" + ShowText("after") + "end");
    ExpectNothingOutsideHappened(run);
    // A refused script ends the game with the error status, just as a missing one does.
    EXPECT_EQ(run.status, vuma_run::kExitError) << run.out;
  }
  const test_game::RunOutput in = Run("call 10 1 \"inlink.scd\"\n" + ShowText("after") + "end");
  EXPECT_NE(in.out.find("INSIDE RAN"), std::string::npos) << in.out;

  // The link has been in the folder since the constructor, so here the start-up name itself leads
  // outside.
  game.Write("flink.scd");
  const test_game::RunOutput startup = test_game::RunGameFolder(test_game::Options(game));
  ExpectNothingOutsideHappened(startup);
  EXPECT_EQ(startup.status, vuma_run::kExitError) << startup.out;
}

TEST_F(Confinement, ASaveFolderThroughALinkOutIsRefused) {
  fs::create_symlink(outside.path(), game.dir() / "glink");
  game.AddScript("start.scd", "call 15 1 \"w\"\ncall 15 0 3 \"%save%w.json\"\nend");
  game.Write();
  std::string settings = game.SystemInfo("start.scd", false);
  const std::string from = "%game%save";
  // If the text isn't found, find gives npos and replace throws, so a changed settings layout
  // fails the test instead of running it unedited.
  settings.replace(settings.find(from), from.size(), "%game%glink");
  // Written after Write so the run reads the edited text. The temporary stream closes at the end
  // of the statement, before the game starts.
  std::ofstream(game.dir() / "SystemInfo.json") << settings;
  vuma_run::RunOptions options = test_game::Options(game);
  // A save folder given in the options would take the place of the one in the settings, and the
  // link would not be tried.
  options.save_dir.clear();
  const test_game::RunOutput run = test_game::RunGameFolder(options);
  ExpectNothingOutsideHappened(run);
  // The message quotes the setting with its macro unexpanded, and the output shows a line break as
  // a backslash and an n.
  EXPECT_NE(run.out.find("セーブフォルダの作成に失敗しました。\\n%game%glink"), std::string::npos)
      << run.out;
}

TEST_F(Confinement, SettingsArchiveNamesStayInside) {
  // An archive whose start-up script would say OUTSIDE RAN, beside the game.
  GameFolder packed_outside;
  packed_outside.AddScript("start.scd", ShowText("OUTSIDE RAN") + "end");
  packed_outside.Write("start.scd", true);
  GameFolder packed_inside;
  packed_inside.AddScript("start.scd", ShowText("INSIDE RAN") + "end");
  packed_inside.Write("start.scd", true);
  fs::create_directories(game.dir() / "arcs");
  fs::copy_file(packed_inside.dir() / "script.arc", game.dir() / "arcs" / "script.arc");
  fs::create_symlink(packed_outside.dir(), game.dir() / "alink");
  fs::create_symlink(game.dir() / "arcs", game.dir() / "inarcs");

  const std::string out_dir = packed_outside.dir().filename().string();
  struct Case {
    std::string archive;
    bool in;
  };
  // The names leave by "..", by an absolute path, by a folder link, and by the save macro stepping
  // back up to that same link. The last goes through a link that stays inside.
  const Case cases[] = {{"../" + out_dir + "/script.arc", false},
                        {packed_outside.dir().string() + "/script.arc", false},
                        {"alink/script.arc", false},
                        {"%save%../alink/script.arc", false},
                        {"inarcs/script.arc", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.archive);
    game.Write("start.scd", false);
    // A loose script wins over the archive's entry, so it must be gone for the archive to be what
    // is tested. Removing a file that doesn't exist is no error.
    fs::remove(game.dir() / "start.scd");
    std::string settings = game.SystemInfo("start.scd", true);
    const std::string from = "\"Archive\": \"script.arc\"";
    settings.replace(settings.find(from), from.size(), "\"Archive\": \"" + c.archive + "\"");
    std::ofstream(game.dir() / "SystemInfo.json") << settings;
    const test_game::RunOutput run = test_game::RunGameFolder(test_game::Options(game));
    EXPECT_EQ(run.out.find("OUTSIDE"), std::string::npos) << run.out;
    if (c.in) {
      EXPECT_NE(run.out.find("INSIDE RAN"), std::string::npos) << run.out;
    } else {
      EXPECT_EQ(run.status, vuma_run::kExitError) << run.out;
    }
  }
}

}  // namespace
