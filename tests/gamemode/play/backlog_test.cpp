// The backlog screen through the real template start: five (or one)
// recorded messages with speakers and one voice, the screen's object
// started inside the run, and its handlers driven as the input cycle drives
// them. Rows, paging by the wheel, the bar (drag and press), the disabled
// jump, voices, busy containers and the jump back with its auto-save.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/app/app_task.h"
#include "core/app/vuma_win_app.h"
#include "core/app/vuma_win_doc.h"
#include "script/script_vm.h"
#include "extension/gamemode/containers.h"
#include "extension/gamemode/sys_info.h"
#include "extension/gamemode/tasks.h"
#include "gamemode/play/backlog.h"
#include "tests/gamemode/play/backlog_seek_packages.h"
#include "tests/gamemode/play/play_game.h"
#include "ui/style_package.h"
#include "ui/style_widgets.h"
#include "ui/text_area.h"
#include "ui/value_widgets.h"

namespace {

namespace fs = std::filesystem;
using gamemode::CExBackLogObject;
using play_test::PlayGame;

// A message box "label=<value>" from the value `produce` leaves.
std::string Show(const std::string& label, const std::string& produce) {
  return produce + "\npushs \"" + label + "=%d\"\npush 1\npush 0\npush 2\ncallm\npush 16\npush 0\ncallm\n";
}

// `count` messages "message 1" ... (the newest is entry 0), each spoken by
// "speaker N" and followed by its jump point; message 3 has a voice. Each
// message shows "shown=N" first, so the boxes tell where play went on.
std::string Messages(int count) {
  std::string s = ".labels";
  for (int i = 1; i <= count; ++i) s += " m" + std::to_string(i);
  s += "\ncall 27 0\ncall 24 0\ncall 23 0\ncall 0 2 0x10 1\ncall 0 2 0x800 1\n";
  for (int i = 1; i <= count; ++i) {
    // A message's jump point resumes at its marker's label.
    s += "marker " + std::to_string(i - 1) + " " + std::to_string(i - 1) + "\nm" + std::to_string(i) + ":\n";
    s += Show("shown", "push " + std::to_string(i));
    s += "text \"message " + std::to_string(i) + "\"\n";
    // Recording every code byte from here, so the voice is replayed too.
    if (i == 3) s += "call 0 2 0x40 1\ncall 31 3 \"v03\" 0 1\n";
    // Message 4's record leaves a value behind when it is replayed.
    if (i == 4) s += "call 0 2 0x40 1\npush 7\n";
    s += "call 23 3\ncall 23 7 0 0 \"speaker " + std::to_string(i) + "\"\ncall 23 4 0\n";
  }
  return s;
}

class BacklogGame : public PlayGame {
 public:
  BacklogGame() {
    packages = {"sysmenu", "dialog", "localdialog", "log"};
    h.global_count = 0;  // the Global bank as the settings give it
    h.after_write = [this] {
      play_test::WritePlayPackages(h.game.dir());
      play_test::WriteBacklogSeekPackages(h.game.dir());
    };
    auto screen = h.edit_system_info;
    h.edit_system_info = [screen](std::string info) {
      info = screen(info);
      // A history of 10: the 300-pixel bar moves 30 pixels per entry.
      info.insert(info.find("\"GameTitle\""), "\"Flag\": {\"Local\": 4, \"Global\": 8, \"SystemNo\": 0, \"Name\": \"%SAVE%flag%02d.dat\"}, \"BackLog\": 10, \"OneMes\": {\"Size\": 16, \"File\": \"%SAVE%read.dat\"}, ");
      return info;
    };
  }
  // Every run has recording channels.
  const test_game::RunOutput& Run(const std::string& body) { return PlayGame::Run(body, true); }

  static CExBackLogObject* Log() {
    return Manager()->GetBackLog<gamemode::CExBackLog>()->GetBackLogObject();
  }
  static CStyleObject* Element(const std::string& path) {
    return gamemode::FindObjectByPath(CStringUTF8(path), Package("log"));
  }
  // What a row's text area shows (the whole text, shown complete).
  static std::string Shown(int row, const char* part) {
    auto* area = dynamic_cast<CTextAreaStyleObject*>(Element(std::to_string(row) + part));
    if (area == nullptr) return "<none>";
    return area->GetSecondText() == area->GetText() ? area->GetText().str() : "<partly shown>";
  }
  static std::string RowText(int row) { return Shown(row, ":text"); }
  static std::string RowName(int row) { return Shown(row, ":name"); }
  // The rows top to bottom: "message N" for a shown row, "-" for a hidden one.
  static std::vector<std::string> Rows() {
    std::vector<std::string> rows;
    for (int r = 0; r < 3; ++r) rows.push_back(Element(std::to_string(r))->IsVisible() ? RowText(r) : "-");
    return rows;
  }
  static int32_t Face(const std::string& path) {
    if (auto* button = dynamic_cast<CButtonStyleObject*>(Element(path))) return button->GetState();
    if (auto* bar = dynamic_cast<CScrollBarStyleObject*>(Element(path))) return bar->GetState();
    return -1;
  }
  static void Tap(const std::string& path, int x = -1, int y = -1) {
    CStyleObject* element = Element(path);
    ASSERT_NE(element, nullptr) << path;
    const platform::Point at = gamemode::ElementAnchor(*element);
    Log()->OnButtonEvent(CStringUTF8(path), x < 0 ? at.x : x, y < 0 ? at.y : y, 1);
    Log()->OnButtonEvent(CStringUTF8(path), x < 0 ? at.x : x, y < 0 ? at.y : y, 0);
  }
};

using Rows = std::vector<std::string>;

TEST(BacklogScreen, FiveEntriesPageByTheWheelAndCloseDownPastTheNewest) {
  BacklogGame game;
  game.Check([] {
    CExBackLogObject* log = BacklogGame::Log();
    ASSERT_EQ(GetDocument()->GetBacklog().GetCount(), 5u);
    const std::string buffer = GetDocument()->GetTextBuffer().str();
    const size_t depth = GetDocument()->GetVM()->GetValueStack().size();
    ASSERT_TRUE(log->Start());
    EXPECT_EQ(GetDocument()->GetVM()->GetValueStack().size(), depth);
    EXPECT_TRUE(log->IsRunning());
    EXPECT_EQ(log->GetEntryStep(), 30);
    EXPECT_EQ(log->GetLastPosition(), 2);
    // Newest page: entries 2, 1, 0 with the newest at the bottom.
    EXPECT_EQ(BacklogGame::Rows(), (Rows{"message 3", "message 4", "message 5"}));
    EXPECT_EQ(BacklogGame::RowName(0), "speaker 3");
    EXPECT_EQ(BacklogGame::RowName(2), "speaker 5");
    // Only message 3 has a voice.
    EXPECT_TRUE(BacklogGame::Element("0:voice")->IsVisible());
    EXPECT_FALSE(BacklogGame::Element("1:voice")->IsVisible());
    EXPECT_FALSE(BacklogGame::Element("2:voice")->IsVisible());
    // The replays kept the text the game had not shown and recorded nothing new.
    EXPECT_EQ(GetDocument()->GetTextBuffer().str(), buffer);
    EXPECT_EQ(GetDocument()->GetBacklog().GetCount(), 5u);

    const struct {
      int notches;
      Rows rows;
      float position;
    } steps[] = {
        {1, {"message 2", "message 3", "message 4"}, 1.0f},
        {1, {"message 1", "message 2", "message 3"}, 0.0f},
        {1, {"message 1", "message 2", "message 3"}, 0.0f},  // the oldest page stays
        {-1, {"message 2", "message 3", "message 4"}, 1.0f},
        {-1, {"message 3", "message 4", "message 5"}, 2.0f},
    };
    for (const auto& step : steps) {
      log->OnMouseWheel(step.notches);
      EXPECT_EQ(BacklogGame::Rows(), step.rows) << step.notches;
      EXPECT_EQ(log->GetPosition(), step.position);
      EXPECT_TRUE(log->IsRunning());
    }
    auto* bar = dynamic_cast<CScrollBarStyleObject*>(BacklogGame::Element("base:bar"));
    EXPECT_EQ(bar->GetRange(), 60);
    EXPECT_EQ(bar->GetKnobPosition(), 60);
    // One notch down at the newest page closes.
    log->OnMouseWheel(-1);
    EXPECT_FALSE(log->IsRunning());
    log->End();
    EXPECT_FALSE(log->GetParentContainer() != nullptr);
    // History is on again after the screen.
    EXPECT_TRUE(GetDocument()->ChangeSystemFlag(0x10, 2));
    EXPECT_EQ(GetDocument()->GetVM()->GetValueStack().size(), depth);
    // A history that shrank since the last opening shows no stale row.
    GetDocument()->GetBacklog().Clear();
    ASSERT_TRUE(log->Start());
    EXPECT_EQ(BacklogGame::Rows(), (Rows{"-", "-", "-"}));
    EXPECT_EQ(log->GetLastPosition(), 0);
    log->OnMouseWheel(-1);
    EXPECT_FALSE(log->IsRunning());
    log->End();
  });
  const auto& r = game.Run(Messages(5) + play_test::kCheckpoint);
  EXPECT_TRUE(game.AllChecked()) << r.out << r.err;
}

TEST(BacklogScreen, OneEntryFillsTheBottomRowAndTheBarNeverLights) {
  BacklogGame game;
  game.Check([] {
    CExBackLogObject* log = BacklogGame::Log();
    ASSERT_TRUE(log->Start());
    EXPECT_EQ(BacklogGame::Rows(), (Rows{"-", "-", "message 1"}));
    log->SetElementState(CStringUTF8("base:bar"), 1);
    EXPECT_EQ(BacklogGame::Face("base:bar"), 0);
    // Nothing to drag: a press on the bar is no press.
    BacklogGame::Tap("base:bar");
    EXPECT_TRUE(log->GetPressedElement().str().empty());
    log->OnMouseWheel(1);
    EXPECT_TRUE(log->IsRunning());
    EXPECT_EQ(BacklogGame::Rows(), (Rows{"-", "-", "message 1"}));
    log->OnMouseWheel(-1);
    EXPECT_FALSE(log->IsRunning());
    log->End();
  });
  game.Run(Messages(1) + play_test::kCheckpoint);
  EXPECT_TRUE(game.AllChecked());
}

TEST(BacklogScreen, TheJumpIsDisabledWhileSavingIsForbidden) {
  BacklogGame game;
  game.Check([] {
    GetDocument()->ChangeSystemFlag(0x1000, 1);
    CExBackLogObject* log = BacklogGame::Log();
    ASSERT_TRUE(log->Start());
    for (int r = 0; r < 3; ++r) EXPECT_EQ(BacklogGame::Face(std::to_string(r) + ":jmp"), 3) << r;
    // Hovering keeps the disabled face; a press is refused.
    log->SetElementState(CStringUTF8("1:jmp"), 1);
    EXPECT_EQ(BacklogGame::Face("1:jmp"), 3);
    BacklogGame::Tap("1:jmp");
    EXPECT_TRUE(log->GetPressedElement().str().empty());
    EXPECT_TRUE(log->IsRunning());
    log->End();
    GetDocument()->ChangeSystemFlag(0x1000, 0);
    ASSERT_TRUE(log->Start());
    EXPECT_EQ(BacklogGame::Face("1:jmp"), 0);
    log->End();
  });
  game.Run(Messages(5) + play_test::kCheckpoint);
  EXPECT_TRUE(game.AllChecked());
}

TEST(BacklogScreen, TheBarDragsByWholeEntryStepsAndAPressAboveTheKnobMovesUp) {
  BacklogGame game;
  game.Check([] {
    CExBackLogObject* log = BacklogGame::Log();
    ASSERT_TRUE(log->Start());
    // Ten entries: positions 0-7, 30 pixels each; the knob is 300 - 210 = 90
    // long, at 210 (y 310-400).
    ASSERT_EQ(log->GetLastPosition(), 7);
    auto* bar = dynamic_cast<CScrollBarStyleObject*>(BacklogGame::Element("base:bar"));
    ASSERT_NE(bar, nullptr);
    const platform::Point knob = gamemode::ElementAnchor(*bar);
    ASSERT_EQ(knob.y, 355);
    // Press on the knob, then drag up by two entry steps (60 pixels).
    log->OnButtonEvent(CStringUTF8("base:bar"), knob.x, knob.y, 1);
    EXPECT_EQ(log->GetPosition(), 7.0f);
    EXPECT_EQ(BacklogGame::Face("base:bar"), 2);
    const struct {
      int dy;
      float position;
    } drags[] = {{-29, 7.0f}, {-60, 5.0f}, {-60 - 31, 4.0f}, {-600, 0.0f}};
    for (const auto& drag : drags) {
      gamemode::MovePointerTo({knob.x, knob.y + drag.dy});
      log->OnIdle();
      EXPECT_EQ(log->GetPosition(), drag.position) << drag.dy;
    }
    EXPECT_EQ(BacklogGame::Rows(), (Rows{"message 1", "message 2", "message 3"}));
    log->OnButtonEvent(CStringUTF8("base:bar"), knob.x, knob.y - 600, 0);
    // Presses above the knob move by whole steps from the knob's centre; far
    // above, to 0. A press on the knob does nothing more.
    for (int i = 0; i < 7; ++i) log->OnMouseWheel(-1);
    ASSERT_EQ(log->GetPosition(), 7.0f);
    log->JumpBarToPoint(knob.x, 300);  // (300 - 355) div 30 = -1
    EXPECT_EQ(log->GetPosition(), 6.0f);
    log->JumpBarToPoint(knob.x, gamemode::ElementAnchor(*bar).y);
    EXPECT_EQ(log->GetPosition(), 6.0f);
    log->JumpBarToPoint(knob.x, 101);
    EXPECT_EQ(log->GetPosition(), 0.0f);
    log->End();
  });
  game.Run(Messages(10) + play_test::kCheckpoint);
  EXPECT_TRUE(game.AllChecked());
}

TEST(BacklogScreen, OpeningStopsTheMessageVoicesAndTheVoiceButtonReplaysTheRow) {
  BacklogGame game;
  game.h.voice_channels = 3;
  game.Check([&game] {
    BacklogGame::Manager()->Context().VoiceChannelCount = 3;
    CAppTask* tasks = GetApp()->GetTaskList();
    gamemode::CMusicVoiceTask* task = BacklogGame::Manager()->GetMusicVoiceTask();
    ASSERT_NE(task, nullptr);
    tasks->Add(task);
    game.h.channel_log.clear();
    CExBackLogObject* log = BacklogGame::Log();
    ASSERT_TRUE(log->Start());
    EXPECT_EQ(game.h.Log("voice0 "), std::vector<std::string>{});
    // Stopped; then filling the voiced row queues its voice again (not played).
    EXPECT_EQ(game.h.Log("voice1 "), (std::vector<std::string>{"Stop(1)", "Enqueue(v03,0)"}));
    EXPECT_EQ(game.h.Log("voice2 "), std::vector<std::string>{"Stop(1)"});
    EXPECT_FALSE(tasks->Contains(task));
    // The voiced row (entry 2, row 0): replayed, then its queued voice plays.
    game.h.channel_log.clear();
    BacklogGame::Tap("0:voice");
    EXPECT_EQ(game.h.Log("voice1 "), (std::vector<std::string>{"Enqueue(v03,0)", "ApplyVolume", "Play(v03,0)"}));
    EXPECT_EQ(BacklogGame::Face("0:voice"), 0);
    EXPECT_EQ(BacklogGame::RowText(0), "message 3");
    EXPECT_TRUE(log->IsRunning());
    log->End();
    // The task is not put back by the backlog.
    EXPECT_FALSE(tasks->Contains(task));
  });
  game.Run(Messages(5) + play_test::kCheckpoint);
  EXPECT_TRUE(game.AllChecked()) << game.h.output.out;
}

TEST(BacklogScreen, WithBothSystemContainersInUseItDoesNotOpen) {
  BacklogGame game;
  game.Check([] {
    gamemode::CSystemContainer* banks = BacklogGame::Manager()->GetSystemContainer();
    banks->GetBank(0)->SetVisible(1);
    banks->GetBank(1)->SetVisible(1);
    CExBackLogObject* log = BacklogGame::Log();
    ASSERT_TRUE(log->Start());
    EXPECT_FALSE(log->IsRunning());
    EXPECT_EQ(log->GetParentContainer(), nullptr);
    log->End();
    // History stays on: the screen changed nothing.
    EXPECT_TRUE(GetDocument()->ChangeSystemFlag(0x10, 2));
    banks->GetBank(1)->SetVisible(0);
    ASSERT_TRUE(log->Start());
    EXPECT_EQ(log->GetParentContainer(), banks->GetBank(1));
    log->End();
    EXPECT_FALSE(banks->GetBank(1)->IsVisible());
  });
  game.Run(Messages(2) + play_test::kCheckpoint);
  EXPECT_TRUE(game.AllChecked());
  const std::vector<std::string> boxes = game.h.Boxes();
  int refusals = 0;
  for (const std::string& box : boxes) refusals += box.rfind(gamemode::kBacklogNoContainer, 0) == 0 ? 1 : 0;
  EXPECT_EQ(refusals, 1);
}

class BacklogJump : public ::testing::TestWithParam<bool> {};

TEST_P(BacklogJump, JumpsBackToTheSecondMessageWithTheAutoSaveFirst) {
  const bool auto_save = GetParam();
  BacklogGame game;
  game.args.Set("DefaultAutoSave", auto_save ? 1 : 0);
  const fs::path save = game.h.game.dir() / "save";
  bool saved_before_jump = false;
  game.Check([&] {
    // The question is answered yes at once.
    BacklogGame::Manager()->GetSysInfo()->SetValue(CStringUTF8("System:Dialog"), 0);
    CExBackLogObject* log = BacklogGame::Log();
    ASSERT_TRUE(log->Start());
    log->OnMouseWheel(1);
    log->OnMouseWheel(1);
    ASSERT_EQ(BacklogGame::RowText(1), "message 2");
    BacklogGame::Tap("1:jmp");
    // The screen has ended; the restart waits for the next frame.
    EXPECT_FALSE(log->IsRunning());
    EXPECT_EQ(log->GetPendingJump(), 3);
    saved_before_jump = fs::exists(save / "adv_savedata051.dat");
    log->End();
  });
  game.Check([] {});  // after the jump: play went on from message 2
  // A wait gives the restart its frame.
  const auto& r = game.Run(Messages(5) + play_test::kCheckpoint + "call 200 10 500\n");
  EXPECT_TRUE(game.AllChecked()) << r.out << r.err;
  std::vector<std::string> shown;
  for (const std::string& box : game.h.Boxes()) {
    if (box.rfind("shown=", 0) == 0) shown.push_back(box.substr(0, box.find('\\')));
  }
  EXPECT_EQ(shown, (std::vector<std::string>{"shown=1", "shown=2", "shown=3", "shown=4", "shown=5",
                                             "shown=2", "shown=3", "shown=4", "shown=5"}));
  std::string listing;
  for (const auto& entry : fs::directory_iterator(save)) listing += entry.path().filename().string() + " ";
  EXPECT_EQ(saved_before_jump, auto_save) << listing;
  // The first automatic slot (50, files numbered 51) and the index's "auto".
  const std::vector<uint8_t> bytes = test_game::ReadBytes(save / "adv_saveload.json");
  const std::string index(bytes.begin(), bytes.end());
  EXPECT_EQ(index.find("\"auto\": 50") != std::string::npos, auto_save) << index.substr(0, 400);
}

INSTANTIATE_TEST_SUITE_P(AutoSaveOnAndOff, BacklogJump, ::testing::Bool());

TEST(BacklogScreen, ArrowKeysWalkTheVisibleButtons) {
  BacklogGame game;
  game.Check([] {
    CExBackLogObject* log = BacklogGame::Log();
    ASSERT_TRUE(log->Start());
    using Key = void (CExBackLogObject::*)(uint8_t);
    const Key up = &CExBackLogObject::OnUpKey, down = &CExBackLogObject::OnDownKey,
              left = &CExBackLogObject::OnLeftKey, right = &CExBackLogObject::OnRightKey;
    // Row 0 (message 3) has a voice, rows 1 and 2 have none; the bar has a
    // knob. The element under the pointer after the key; the same element
    // when the key does nothing.
    const struct {
      const char* from;
      Key key;
      const char* to;
    } walks[] = {
        {"0:jmp", up, "0:jmp"},         {"0:jmp", down, "0:voice"},    {"0:voice", up, "0:jmp"},
        {"0:voice", down, "1:jmp"},     {"1:jmp", up, "0:voice"},      {"2:jmp", up, "1:jmp"},
        {"1:jmp", down, "2:jmp"},       {"2:jmp", down, "2:jmp"},      {"1:jmp", left, "1:jmp"},
        {"1:jmp", right, "base:bar"},   {"base:bar", right, "base:back"}, {"base:bar", left, "0:jmp"},
        {"base:back", left, "base:bar"}, {"base:back", right, "base:back"}, {"base:back", up, "base:back"},
        {"base:bar", down, "base:bar"},
    };
    for (const auto& walk : walks) {
      gamemode::MovePointerTo(gamemode::ElementAnchor(*BacklogGame::Element(walk.from)));
      log->OnIdle();
      ASSERT_EQ(log->GetPressedElement().str(), walk.from);
      (log->*walk.key)(1);
      (log->*walk.key)(0);
      log->OnIdle();
      EXPECT_EQ(log->GetPressedElement().str(), walk.to) << walk.from;
    }
    log->End();
  });
  game.Run(Messages(5) + play_test::kCheckpoint);
  EXPECT_TRUE(game.AllChecked());
}

}  // namespace
