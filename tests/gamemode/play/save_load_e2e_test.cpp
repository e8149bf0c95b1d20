// Saving and loading as a player does it, through the runner's event script:
// the title's "start", the save/load screen's save into slot 2 with X = 42,
// X := 0, the load of slot 2 (library 3 then shows X = 42 again); the files
// the save leaves, dated by the runner's local time and equal byte for byte
// between two runs; a second run on the same folder opening on the saved
// page, and "continue" resuming from a resume save.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/base/profile_json_document.h"
#include "platform/clock.h"
#include "tests/gamemode/play/save_load_fixture.h"
#include "tests/support/temp_folder.h"
#include "ui/style_widgets.h"

namespace {

namespace fs = std::filesystem;
using save_screen_test::SaveScreenGame;

std::string Show(const std::string& label, const std::string& produce) {
  return produce + "\npushs \"" + label +
         "=%d\"\npush 1\npush 0\npush 2\ncallm\npush 16\npush 0\ncallm\n";
}
std::string Local(int i) { return "push 0\npush " + std::to_string(i) + "\nread.local"; }
std::string SetLocal(int i, int v) {
  return "push " + std::to_string(v) + "\npush " + std::to_string(i) + "\nassign.local\n";
}

// Library 3 (run after a load) shows X (Local 0) and quits.
const std::string kHookLibrary =
    ".source \"hook\"\n"
    "function \"hook\" 3 0 0\n" +
    Show("x", Local(0)) + "call 1 2 8\ncall 0 6\nreturn\nend function\nend\n";

std::string Click(int frame, int x, int y) {
  const std::string at = std::to_string(x) + " " + std::to_string(y);
  return std::to_string(frame) + " mousemove " + at + "\n" + std::to_string(frame + 6) +
         " mousedown left\n" + std::to_string(frame + 12) + " mouseup left\n";
}

std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// A game on `save` at the runner's local time 2024-05-01 12:00:00, 5 ms a
// frame, with the resume hook as library 3.
void Prepare(SaveScreenGame& g, const fs::path& save) {
  g.game.h.save_dir = save.string();
  g.game.h.local_epoch = *platform::parse_local_time("2024-05-01 12:00:00");
  g.game.args.Set(90, 1);  // the seek records (what a load goes back to)
  auto edit = g.game.h.edit_system_info;
  g.game.h.edit_system_info = [edit](std::string info) {
    info = edit(info);
    info.insert(info.find("\"GameTitle\""),
                "\"Flag\": {\"Local\": 4, \"Global\": 1000, \"SystemNo\": 0, \"Name\": "
                "\"%SAVE%flag%02d.dat\"},\n\"OneMes\": {\"Size\": 10, \"File\": \"%SAVE%read.dat\"},\n");
    return info;
  };
  g.game.h.game.AddScript("hook.lib", kHookLibrary);
}

// The banks, the read record, library 3.
constexpr const char kSetUp[] = "call 100 0 9 4\ncall 100 0 9 5\ncall 1 0 3 \"hook.lib\"\n";

// (The template start and the title's fade-in take until about frame 280.)
// Title: start at frame 400; X := 42, the screen: save into slot 2 (frame
// 520), back (620); X := 0, the screen again: load slot 2 (720).
std::string FirstRunEvents() {
  return Click(400, 640, 450) + Click(520, 820, 371) + Click(620, 1200, 680) + Click(720, 911, 371);
}
std::string FirstRunScript() {
  // A save goes back to the last message marker: m0, where X is 42.
  return std::string(".labels m0\n") + kSetUp + "call 100 0 19 1\ncall 100 0 19 0\n" +
         play_test::kCheckpoint + "call 100 0 19 2\n" + SetLocal(0, 42) + "marker 0 1\nm0:\n" +
         play_test::kCheckpoint + "call 100 0 3 0\n" +
         SetLocal(0, 0) + "call 100 0 3 0\n" + Show("not reached", "push 0");
}

struct FirstRun {
  std::string title_result;
  std::vector<std::string> messages;
  std::string out;
};

FirstRun RunFirst(const fs::path& save, const fs::path& capture = {}) {
  SaveScreenGame g;
  Prepare(g, save);
  g.game.h.events = FirstRunEvents();
  if (!capture.empty()) g.game.h.captures.push_back({580, capture.string()});
  FirstRun run;
  g.game.Check([&] {
    run.title_result = GetDocument()->GetVM()->PopText().str();
  });
  g.game.Check([&] {
    SaveScreenGame::SetFlags(gamemode::kFlagInGame);
    play_test::PlayGame::Manager()->CurrentMessageText() = CStringUTF8("はじめの一行を読んでいるところです、そして続きがある");
  });
  g.game.Run(FirstRunScript(), /*record_channels=*/true);
  run.messages = test_game::MessageTexts(g.game.h.output.lines);
  run.out = g.game.h.output.out + g.game.h.output.err;
  return run;
}

TEST(SaveLoadEndToEnd, ASaveFromTheScreenLoadsBackAndItsFilesRepeat) {
  test_support::TempFolder folder;
  const fs::path save = folder.path() / "save";
  const fs::path capture = folder.path() / "saved.png";
  const FirstRun first = RunFirst(save, capture);
  EXPECT_EQ(first.title_result, "start") << first.out;
  EXPECT_EQ(first.messages, (std::vector<std::string>{"x=42"})) << first.out;
  for (const char* name : {"adv_thumb3.dat", "adv_0003.seek", "adv_savedata003.dat", "adv_saveload.json"}) {
    EXPECT_TRUE(fs::exists(save / name)) << name << "\n" << first.out;
  }
  EXPECT_TRUE(fs::exists(capture)) << first.out;
  CProfileJsonDocument index;
  ASSERT_TRUE(index.LoadFile(CStringUTF8((save / "adv_saveload.json").string())));
  IProfileJson* entry = index.GetRoot()->GetMember(CStringUTF8("2"));
  ASSERT_NE(entry, nullptr);
  EXPECT_TRUE(entry->GetMember(CStringUTF8("flag"))->GetBool());
  EXPECT_EQ(entry->GetMember(CStringUTF8("year"))->GetInt(), 2024);
  EXPECT_EQ(entry->GetMember(CStringUTF8("month"))->GetInt(), 5);
  EXPECT_EQ(entry->GetMember(CStringUTF8("day"))->GetInt(), 1);
  EXPECT_EQ(entry->GetMember(CStringUTF8("hour"))->GetInt(), 12);
  EXPECT_EQ(entry->GetMember(CStringUTF8("min"))->GetInt(), 0);
  EXPECT_LT(entry->GetMember(CStringUTF8("sec"))->GetInt(), 10);
  EXPECT_EQ(entry->GetMember(CStringUTF8("comment"))->GetString().str(),
            "はじめの一行を読んでいるところです、そして…");
  EXPECT_EQ(index.GetRoot()->GetMember(CStringUTF8("new"))->GetInt(), 2);

  // The same run on a fresh folder writes the same bytes.
  const fs::path again = folder.path() / "again";
  const FirstRun second = RunFirst(again);
  EXPECT_EQ(second.messages, first.messages) << second.out;
  for (const char* name : {"adv_thumb3.dat", "adv_0003.seek", "adv_savedata003.dat", "adv_saveload.json"}) {
    EXPECT_EQ(ReadText(save / name), ReadText(again / name)) << name;
  }
}

TEST(SaveLoadEndToEnd, TheNextRunOpensOnTheSavedPageAndContinueResumes) {
  test_support::TempFolder folder;
  const fs::path save = folder.path() / "save";
  RunFirst(save);
  ASSERT_TRUE(fs::exists(save / "adv_saveload.json"));

  SaveScreenGame g;
  Prepare(g, save);
  int32_t page = -1;
  bool box2_used = false;
  int32_t resume_face = -1;
  // The screen looked at, then a resume save with X = 7; the title's
  // "continue" (frame 500) loads it: library 3 shows X = 7.
  g.game.h.events = Click(500, 640, 490);
  g.game.Check([&] {
    SaveScreenGame::SetFlags(gamemode::kFlagInGame);
    SaveScreenGame::Open();
    page = SaveScreenGame::Screen()->GetCurrentPage();
    const std::string box = SaveScreenGame::Screen()->GetLastPrefix() + "2";
    box2_used = SaveScreenGame::Screen()->FindElement(CStringUTF8(box + ":select"))->IsVisible() &&
                SaveScreenGame::Screen()->FindElement(CStringUTF8(box + ":text"))->IsVisible();
    SaveScreenGame::Close();
  });
  g.game.Check([&] {
    auto* title = play_test::PlayGame::Manager()->GetTitle()->GetTitleObject();
    auto* resume = dynamic_cast<CButtonStyleObject*>(title->Find(CStringUTF8("resume")));
    resume_face = resume != nullptr ? resume->GetState() : -99;
  });
  g.game.Run(std::string(".labels m0\n") + kSetUp + play_test::kCheckpoint + SetLocal(0, 7) +
             "marker 0 1\nm0:\n" + "call 100 0 3 3\n" +
             SetLocal(0, 0) + "call 100 0 19 1\n" + play_test::kCheckpoint + "call 100 0 19 0\n" +
             Show("not reached", "push 0"),
             /*record_channels=*/true);
  ASSERT_TRUE(g.game.AllChecked()) << g.game.h.output.out << g.game.h.output.err;
  EXPECT_EQ(page, 0);
  EXPECT_TRUE(box2_used);
  EXPECT_EQ(resume_face, 0);  // enabled by the resume point
  EXPECT_EQ(test_game::MessageTexts(g.game.h.output.lines), (std::vector<std::string>{"x=7"}))
      << g.game.h.output.out;
}

}  // namespace
