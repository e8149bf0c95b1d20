// Saving, loading and the title through the vuma-run executable, as a player
// does it: the title's "start"; a message in the message window, the system
// menu's save/load, slot 2 saved (the thumbnail of the message screen, the
// message's comment, the runner's local time); X changed and a later message;
// the menu again, slot 2 loaded: library 3 runs with X as it was saved and
// play resumes at the saved message. The save folder is read after the run;
// the next start loads the slot from the title's "load"; a run on a fresh
// folder writes the same bytes. Then the title's "continue" after a resume
// save by the template's system command, and "exit".
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "core/base/profile_json_document.h"
#include "tests/gamemode/play/save_load_fixture.h"
#include "tests/support/png_files.h"
#include "tests/tools/vuma-run/game_folder.h"

namespace {

namespace fs = std::filesystem;
using test_game::At;

constexpr int kMsPerFrame = 5;
constexpr const char kLocalTime[] = "2024-05-01 12:00:00";
constexpr const char kFirstMessage[] = "はじめの一行を読んでいる";

std::string Show(const std::string& label, const std::string& produce) {
  return produce + "\npushs \"" + label + "\"\npush 1\npush 0\npush 2\ncallm\npush 16\npush 0\ncallm\n";
}
std::string Local(int i) { return "push 0\npush " + std::to_string(i) + "\nread.local"; }
std::string SetLocal(int i, int v) {
  return "push " + std::to_string(v) + "\npush " + std::to_string(i) + "\nassign.local\n";
}
std::string Message(const std::string& text, int number) {
  return "call 100 0 16 4 \"" + text + "\" 0 " + std::to_string(number) + "\ndrop\n";
}
std::string Click(int64_t frame, int x, int y) {
  const std::string at = std::to_string(x) + " " + std::to_string(y);
  return At(frame, "mousemove " + at) + At(frame + 6, "mousedown left") + At(frame + 12, "mouseup left");
}

// Library 3, run after every load: shows X (Local 0) and sets Local 1, which
// tells the resumed script that it came back through a load.
const std::string kHookLibrary = ".source \"hook\"\nfunction \"hook\" 3 0 0\n" + Show("x=%d", Local(0)) +
                                 SetLocal(1, 1) + "return\nend function\nend\n";

// The title (built, then run): its answer shown as "title=<answer>".
const std::string kTitle = "call 100 0 19 1\ncall 0 16 \"built\"\ncall 100 0 19 0\n" + Show("title=%s", "") +
                           "call 100 0 19 2\n";

// The banks, the read record, library 3, questions answered yes at once (the
// dialog's own runs have their tests), a game in progress.
constexpr const char kSetUp[] =
    "call 30 0\ncall 31 0\ncall 100 0 9 4\ncall 100 0 9 5\ncall 1 0 3 \"hook.lib\"\n"
    "call 100 0 1 1 \"System:Dialog\" 0\n";

// At m0 the script shows X; back through a load (Local 1 set) it quits.
std::string ResumePoint(int x) {
  return SetLocal(0, x) + "marker 0 1\nm0:\n" + Show("m0 x=%d", Local(0)) + Local(1) +
         "\njz fresh\ncall 100 0 9 0\nfresh:\n";
}

class SaveTitleGame {
 public:
  explicit SaveTitleGame(const std::string& body) {
    g.game.args.Set(90, 1);  // the seek records a load goes back to
    // The game names no system sounds (their mix has its own tests).
    g.game.args.Set("DecideSound", "").Set("CancelSound", "").Set("CursorOverSound", "");
    auto edit = g.game.h.edit_system_info;
    g.game.h.edit_system_info = [edit](std::string info) {
      info = edit(info);
      info.insert(info.find("\"GameTitle\""),
                  "\"Flag\": {\"Local\": 4, \"Global\": 1000, \"SystemNo\": 0, \"Name\": "
                  "\"%SAVE%flag%02d.dat\"},\n\"OneMes\": {\"Size\": 10, \"File\": \"%SAVE%read.dat\"},\n");
      const std::string master = "\"bits\": 16}";
      info.insert(info.find(master) + master.size(),
                  ", \"effect\": {\"cnt\": 2, \"format\": \"pcm\"}, \"voice\": {\"cnt\": 2, \"format\": \"pcm\"}");
      return info;
    };
    g.game.h.game.AddScript("hook.lib", kHookLibrary);
    g.game.Write(std::string(".labels m0 fresh\n") + kSetUp + body);
  }

  fs::path Dir() const { return g.game.h.game.dir(); }
  fs::path Shot(const std::string& name) const { return Dir() / (name + ".png"); }

  test_game::ExecutableOutput Run(const fs::path& save, const std::string& events, int64_t frames,
                                  const std::vector<std::pair<int64_t, std::string>>& captures = {}) {
    test_game::ExecutableRun run;
    run.game_dir = Dir();
    run.ms_per_frame = kMsPerFrame;
    run.frames = frames;
    run.events = events;
    run.save_dir = save;
    run.local_time = kLocalTime;
    for (const auto& [frame, name] : captures) run.captures.emplace_back(frame, Shot(name));
    return test_game::RunExecutable(run);
  }

  save_screen_test::SaveScreenGame g;
};

std::string ReadText(const fs::path& path) {
  const std::vector<uint8_t> bytes = test_game::ReadBytes(path);
  return std::string(bytes.begin(), bytes.end());
}

// The run's message boxes, without the markers the events are timed by.
std::vector<std::string> Boxes(const std::string& out) {
  std::vector<std::string> lines;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  std::vector<std::string> boxes;
  for (const std::string& text : test_game::MessageTexts(lines)) {
    if (text != "built" && text != "first" && text != "second") boxes.push_back(text);
  }
  return boxes;
}

// ---- Save from a message through the system menu, then load ----

// Slot 2's boxes on the first page: save at (820, 371), load at (911, 371);
// the screen's back button at (1200, 680). The system menu's save/load at
// (60, 575); a click at (640, 100) ends a message.
struct SaveThenLoad {
  SaveThenLoad()
      : game(kTitle + "call 0 2 4 1\ncall 100 0 16 0\n" + ResumePoint(42) + "call 0 16 \"first\"\n" +
             Message(kFirstMessage, 1) + SetLocal(0, 0) + "call 0 16 \"second\"\n" +
             Message("次の一行", 2) + Show("not reached", "")) {}

  // Finds the frames of the markers one run at a time (each run's events
  // lead to the next marker), then returns the whole event script.
  std::string Events(const fs::path& scratch) {
    const int64_t built = test_game::MessageBoxFrame(game.Run(scratch / "a", "", 400).out, "built");
    EXPECT_GT(built, 0);
    title = built + 20;
    std::string events = Click(title, 640, 450);
    const int64_t first = test_game::MessageBoxFrame(game.Run(scratch / "b", events, title + 400).out, "first");
    EXPECT_GT(first, title);
    // The window slides in and types; the menu's save/load; slot 2 saved;
    // the screen looked at, then back; the message ended.
    menu = first + 60;
    save = menu + 60;
    back = save + 60;
    events += Click(menu, 60, 575) + Click(save, 820, 371) + Click(back, 1200, 680) + Click(back + 60, 640, 100);
    const int64_t second =
        test_game::MessageBoxFrame(game.Run(scratch / "c", events, back + 400).out, "second");
    EXPECT_GT(second, back);
    load = second + 120;
    return events + Click(second + 60, 60, 575) + Click(load, 911, 371);
  }

  SaveTitleGame game;
  int64_t title = 0, menu = 0, save = 0, back = 0, load = 0;
};

TEST(SaveTitleExecutable, ASaveFromAMessageThroughTheMenuLoadsBackAtThatMessage) {
  SaveThenLoad s;
  const fs::path save = s.game.Dir() / "save";
  const std::string events = s.Events(s.game.Dir() / "probe");
  const test_game::ExecutableOutput r =
      s.game.Run(save, events, s.load + 600, {{s.save + 40, "saved"}, {s.menu - 4, "message"}});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  // "start"; the first pass at m0; the load: library 3 with X as saved,
  // then the script again at m0, which quits.
  const std::vector<std::string> boxes = Boxes(r.out);
  EXPECT_EQ(boxes, (std::vector<std::string>{"title=start", "m0 x=42", "x=42", "m0 x=42"})) << r.out;
  EXPECT_NE(r.out.find(" quit"), std::string::npos) << r.out;

  // The screen after the save: box 2's thumbnail (160 x 90 at (400, 305)) is
  // the message screen captured before the menu closed it, reduced: black
  // above, the window and the menu's panel in its lower fifth, and none of
  // the package's own placeholder picture.
  const test_support::raster::Image saved = test_support::ReadPng(s.game.Shot("saved"));
  int placeholder = 0, window = 0;
  for (int y = 305; y < 395; ++y) {
    for (int x = 400; x < 560; ++x) {
      const uint32_t rgb = saved.at(x, y) & 0xFFFFFFu;
      placeholder += rgb == (save_screen_test::kThumbColour & 0xFFFFFFu) ? 1 : 0;
      window += y >= 364 && y < 383 && rgb != 0 ? 1 : 0;
    }
  }
  EXPECT_EQ(placeholder, 0);
  EXPECT_EQ(saved.at(480, 320) & 0xFFFFFFu, 0u);
  EXPECT_GT(window, 160 * 19 / 2);

  // The slot's files and its index entry: the message's text as the
  // comment, dated by the runner's local time.
  for (const char* name : {"adv_thumb3.dat", "adv_0003.seek", "adv_savedata003.dat", "adv_saveload.json"}) {
    EXPECT_TRUE(fs::exists(save / name)) << name;
  }
  CProfileJsonDocument index;
  ASSERT_TRUE(index.LoadFile(CStringUTF8((save / "adv_saveload.json").string())));
  IProfileJson* entry = index.GetRoot()->GetMember(CStringUTF8("2"));
  ASSERT_NE(entry, nullptr);
  EXPECT_TRUE(entry->GetMember(CStringUTF8("flag"))->GetBool());
  EXPECT_EQ(entry->GetMember(CStringUTF8("comment"))->GetString().str(), kFirstMessage);
  EXPECT_EQ(entry->GetMember(CStringUTF8("year"))->GetInt(), 2024);
  EXPECT_EQ(entry->GetMember(CStringUTF8("month"))->GetInt(), 5);
  EXPECT_EQ(entry->GetMember(CStringUTF8("day"))->GetInt(), 1);
  EXPECT_EQ(entry->GetMember(CStringUTF8("hour"))->GetInt(), 12);
  EXPECT_EQ(entry->GetMember(CStringUTF8("min"))->GetInt(), 0);
  EXPECT_EQ(index.GetRoot()->GetMember(CStringUTF8("new"))->GetInt(), 2);
  // No other manual slot was written.
  EXPECT_FALSE(index.GetRoot()->GetMember(CStringUTF8("1"))->GetMember(CStringUTF8("flag"))->GetBool());

  // The same run on a fresh folder writes the same bytes.
  const fs::path again = s.game.Dir() / "again";
  const test_game::ExecutableOutput r2 = s.game.Run(again, events, s.load + 600);
  EXPECT_EQ(r2.status, 0) << r2.out;
  for (const char* name : {"adv_thumb3.dat", "adv_0003.seek", "adv_savedata003.dat", "adv_saveload.json"}) {
    EXPECT_EQ(ReadText(save / name), ReadText(again / name)) << name;
  }

  // The next start on that folder: the title's "load" (y 520) opens the
  // screen on the saved page, and slot 2 loads from there too.
  const test_game::ExecutableOutput from_title =
      s.game.Run(save, Click(s.title, 640, 530) + Click(s.title + 60, 911, 371), s.title + 400);
  EXPECT_EQ(from_title.status, 0) << from_title.out << from_title.err;
  EXPECT_EQ(Boxes(from_title.out), (std::vector<std::string>{"x=42", "m0 x=42"})) << from_title.out;
}

// ---- The title: "continue" after a resume save, "exit" ----

// Title buttons at x 620-660: start y 440, resume 480, exit 640 (20 high).
struct TitleRuns {
  TitleRuns()
      : game(kTitle + "call 0 2 4 1\n" + ResumePoint(7) + "call 100 0 9 2\ncall 0 16 \"resume saved\"\n" +
             "call 100 0 9 0\n") {}

  // The frame the title's buttons are up, and the resume button's pixel then.
  int64_t Built(const fs::path& save) {
    return test_game::MessageBoxFrame(game.Run(save, "", 400).out, "built");
  }
  uint32_t ResumeFace(const std::string& shot) const {
    const auto image = test_support::ReadPng(game.Shot(shot));
    return image.inside(640, 490) ? image.at(640, 490) & 0xFFFFFFu : 0xDEADu;
  }

  SaveTitleGame game;
};

TEST(SaveTitleExecutable, AResumeSaveBySystemCommandEnablesContinueWhichResumes) {
  TitleRuns t;
  const fs::path save = t.game.Dir() / "save";
  const int64_t built = t.Built(t.game.Dir() / "probe");
  ASSERT_GT(built, 0);
  const uint32_t disabled = play_test::FaceColour(0, 3) & 0xFFFFFFu;
  const uint32_t normal = play_test::FaceColour(0, 0) & 0xFFFFFFu;

  // A fresh folder: no resume point, "continue" disabled; "start", then the
  // template's resume save (system command 2) and quit.
  const test_game::ExecutableOutput first =
      t.game.Run(save, Click(built + 20, 640, 450), built + 400, {{built + 15, "fresh"}});
  ASSERT_EQ(first.status, 0) << first.out << first.err;
  EXPECT_EQ(Boxes(first.out), (std::vector<std::string>{"title=start", "m0 x=7", "resume saved"})) << first.out;
  EXPECT_EQ(t.ResumeFace("fresh"), disabled);
  for (const char* name : {"adv_0999.seek", "adv_0099.seek", "adv_savedata099.dat", "adv_saveload.json"}) {
    EXPECT_TRUE(fs::exists(save / name)) << name;
  }
  CProfileJsonDocument index;
  ASSERT_TRUE(index.LoadFile(CStringUTF8((save / "adv_saveload.json").string())));
  IProfileJson* resume = index.GetRoot()->GetMember(CStringUTF8("resume"));
  ASSERT_NE(resume, nullptr);
  EXPECT_TRUE(resume->GetMember(CStringUTF8("flag"))->GetBool());

  // The next start: "continue" is enabled and resumes at m0 with X = 7
  // (library 3, then the script, which quits).
  const test_game::ExecutableOutput second =
      t.game.Run(save, Click(built + 20, 640, 490), built + 400, {{built + 15, "offered"}});
  ASSERT_EQ(second.status, 0) << second.out << second.err;
  EXPECT_EQ(t.ResumeFace("offered"), normal);
  EXPECT_EQ(Boxes(second.out), (std::vector<std::string>{"x=7", "m0 x=7"})) << second.out;
}

TEST(SaveTitleExecutable, ExitEndsTheGameFromTheTitle) {
  TitleRuns t;
  const fs::path save = t.game.Dir() / "save";
  const int64_t built = t.Built(t.game.Dir() / "probe");
  ASSERT_GT(built, 0);
  const test_game::ExecutableOutput r = t.game.Run(save, Click(built + 20, 640, 650), built + 400);
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  // The program's own question, answered yes; no answer reached the script.
  EXPECT_EQ(Boxes(r.out), std::vector<std::string>{"ゲームを終了しますか？"}) << r.out;
  const std::string last = r.out.substr(r.out.rfind("end "));
  EXPECT_EQ(last.substr(last.size() - 5), "quit\n") << r.out;
}

}  // namespace
