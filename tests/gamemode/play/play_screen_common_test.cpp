// The play screens' common ground: lookups, the element under a point, the
// creation-time package check, faces, Ctrl-skip and the message voice.
#include <gtest/gtest.h>

#include "core/base/exceptions.h"
#include "core/app/input_devices.h"
#include "core/app/vuma_win_app.h"
#include "core/app/vuma_win_doc.h"
#include "extension/gamemode/tasks.h"
#include "tests/gamemode/play/play_game.h"
#include "ui/style_object.h"
#include "ui/style_package.h"

namespace {

using play_test::PlayGame;

// Path lookup skips parts that match nothing until a first name is found. After that, each further
// part must name a child of a group, or the result is null.
TEST(PlayScreenCommon, FindObjectByPathWalksGroupsFromTheFirstNameFound) {
  PlayGame game;
  // Check only queues the lambda; it runs when the script in Run reaches the checkpoint. A failed
  // ASSERT inside leaves the lambda, not the test, and AllChecked shows whether the lambda was
  // reached.
  game.Check([] {
    CStylePackage* menu = PlayGame::Package("sysmenu");
    ASSERT_NE(menu, nullptr);
    CStyleObject* group = menu->Find(CStringUTF8("parent_menu"));
    ASSERT_NE(group, nullptr);
    // This pointer comes from the function under test, so its name is checked before the table
    // uses it as an expected result.
    CStyleObject* close = gamemode::FindObjectByPath(CStringUTF8("parent_menu:close"), menu);
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(close->GetName().str(), "close");
    struct Case {
      const char* path;
      CStyleObject* want;
    };
    // The position of an empty part matters: ahead of the first match it is skipped, but between
    // parent_menu and close it is looked up as a child and fails.
    const Case cases[] = {
        {"parent_menu:close", close},
        {"parent_menu", group},
        {"parent_menu:", group},          // a trailing empty part is dropped
        {":parent_menu", group},          // a leading empty part is passed over
        {"nothing:parent_menu:close", close},  // unknown top-level names are passed over
        {"parent_menu::close", nullptr},  // no child with an empty name
        {"parent_menu:close:more", nullptr},  // below an element that is not a group
        {"icon_auto:child", nullptr},     // the same for a top-level element
        {"", nullptr},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.path);
      EXPECT_EQ(gamemode::FindObjectByPath(CStringUTF8(c.path), menu), c.want);
    }
    // A null package gives null, even for a path that resolves in the menu package.
    EXPECT_EQ(gamemode::FindObjectByPath(CStringUTF8("parent_menu"), nullptr), nullptr);
  });
  game.Run(play_test::kCheckpoint);
  EXPECT_TRUE(game.AllChecked()) << game.h.output.out << game.h.output.err;
  EXPECT_EQ(game.h.output.status, 0) << game.h.output.out;
}

TEST(PlayScreenCommon, GetButtonAtPrefersTheScreensOwnElementOverTheMenu) {
  PlayGame game;
  game.Check([] {
    gamemode::CExSysMenuObject* menu = PlayGame::Menu();
    CStylePackage* dialog = PlayGame::Package("dialog");
    ASSERT_NE(menu, nullptr);
    ASSERT_NE(dialog, nullptr);
    // Nothing in this run's script opens the menu, so both groups are shown by hand before points
    // are looked up.
    for (const char* path : {"parent_menu", "child_menu"}) menu->Find(CStringUTF8(path))->SetVisible(1);
    // "child_menu:saveload" lies at (40, 565) 40 x 20; the dialog's "yes" is
    // moved onto it, its "no" lies off the menu.
    CStyleObject* whole = dialog->Find(CStringUTF8("dialog"));
    whole->SetVisible(1);
    whole->SetPosition(-40, 425);
    struct Case {
      int x, y;
      const char* want;
    };
    // The first point is 10 right of and 5 below the corner (40, 565), so inside the 40 x 20
    // button. x = 100 is past that button's right edge at 80.
    const Case cases[] = {
        {50, 570, "dialog:yes"},      // both: the screen's own wins
        {250, 570, "dialog:no"},      // the screen's alone
        {100, 570, "child_menu:log"}, // the menu's alone
        {5, 5, ""},                   // nothing
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.want);
      EXPECT_EQ(gamemode::GetButtonAt(dialog, menu, c.x, c.y).str(), c.want);
    }
    // Without a package of the screen's own, the menu alone answers, with the same result as in
    // the table.
    EXPECT_EQ(gamemode::GetButtonAt(nullptr, menu, 100, 570).str(), "child_menu:log");
  });
  game.Run(play_test::kCheckpoint);
  EXPECT_TRUE(game.AllChecked()) << game.h.output.out << game.h.output.err;
}

TEST(PlayScreenCommon, RequirePackageNamesTheMissingPackageOrElement) {
  PlayGame game;
  game.Check([] {
    const gamemode::TemplateContext& context = PlayGame::Manager()->Context();
    // On success the package itself is returned, the same pointer a plain lookup gives.
    EXPECT_EQ(gamemode::RequirePackage(context, "dialog", {"dialog:yes", "dialog"}, "failed"),
              PlayGame::Package("dialog"));
    struct Case {
      const char* package;
      const char* element;
      const char* want;
    };
    // A missing package is reported without naming an element. In the second row the list's first
    // entry, dialog, exists, so the message names the second.
    const Case cases[] = {
        {"nothing", "dialog", "failed\nnothing が見つかりません。"},
        {"dialog", "dialog:maybe", "failed\nスタイルパッケージ dialog に dialog:maybe はありません"},
    };
    for (const Case& c : cases) {
      try {
        gamemode::RequirePackage(context, c.package, {"dialog", c.element}, "failed");
        ADD_FAILURE() << c.package << " passed";
      } catch (const CString& message) {
        EXPECT_EQ(message.str(), c.want);
      }
    }
  });
  game.Run(play_test::kCheckpoint);
  EXPECT_TRUE(game.AllChecked()) << game.h.output.out;
}

TEST(PlayScreenCommon, AnIncompleteDialogPackageFailsTheStartNamingTheElement) {
  PlayGame game;
  // This replaces the hook that PlayGame's constructor installed, so the packages must be written
  // here before the dialog's file is overwritten.
  game.h.after_write = [&game] {
    play_test::WritePlayPackages(game.h.game.dir());
    std::string dialog = play_test::Fixture("dialog.style");
    const size_t at = dialog.find("\"name\": \"ok\"");
    ASSERT_NE(at, std::string::npos);
    // 12 is the length of the text searched for, quotes and space included. The check above
    // matters because replace throws when given npos as its position.
    dialog.replace(at, 12, "\"name\": \"okay\"");
    std::ofstream(game.h.game.dir() / "ui/dialog.style") << dialog;
  };
  // The body is empty, so the failure has to come from the start itself and no checkpoint is
  // needed.
  const auto& r = game.Run("");
  EXPECT_NE(r.status, 0);
  // The run's output shows the line break as a backslash and an n, hence the doubled backslash
  // here.
  const std::string want = std::string(gamemode::CExDialog::kCreateFailed) +
                           "\\nスタイルパッケージ dialog に dialog:ok はありません";
  EXPECT_NE(r.out.find(want), std::string::npos) << r.out << r.err;
}

TEST(PlayScreenCommon, AMissingFaceIsReportedOnceAndKeepsTheOldFace) {
  PlayGame game;
  game.Check([] {
    gamemode::CExSysMenuObject* menu = PlayGame::Menu();
    ASSERT_NE(menu, nullptr);
    CStyleObject* close = menu->Find(CStringUTF8("parent_menu:close"));
    const gamemode::TemplateContext& context = PlayGame::Manager()->Context();
    gamemode::SetElementFace(context, close, 2);
    // Valid faces are 0 to 3. Three requests for 7 must give one box, while 9 is a different
    // number and gets its own. PlayGame's constructor resets this memory, so earlier tests don't
    // swallow a report.
    for (int i = 0; i < 3; ++i) gamemode::SetElementFace(context, close, 7);  // btn has 4 faces
    gamemode::SetElementFace(context, close, 9);
    gamemode::SetElementFace(context, nullptr, 1);
    // The old face stays: setting 2 again is no change, 1 is.
    gamemode::SetElementFace(context, close, 1);
  });
  const auto& r = game.Run(play_test::kCheckpoint);
  EXPECT_TRUE(game.AllChecked());
  EXPECT_EQ(r.status, 0) << r.out;
  const std::vector<std::string> boxes = game.h.Boxes();
  // Four bad requests leave two boxes, and the null element adds none. The size is asserted first
  // because the lines below index the list.
  ASSERT_EQ(boxes.size(), 2u) << r.out;
  // rfind from position 0 tests for a prefix, so whatever follows in the box is left open.
  EXPECT_EQ(boxes[0].rfind("close の 7 は存在しません", 0), 0u) << boxes[0];
  EXPECT_EQ(boxes[1].rfind("close の 9 は存在しません", 0), 0u) << boxes[1];
}

TEST(PlayScreenCommon, CtrlSkipNeedsFlag0x200AndOneOfTheLatches) {
  PlayGame game;
  game.Check([] {
    CVUMAWinDoc* document = GetDocument();
    CInputDevices* input = GetInputDevices();
    ASSERT_NE(input, nullptr);
    struct Case {
      bool flag, skip_latch, script_latch, want;
    };
    const Case cases[] = {
        {false, false, false, false}, {false, true, false, false}, {false, false, true, false},
        {true, false, false, false},  {true, true, false, true},   {true, false, true, true},
    };
    // Each row sets all three inputs, so nothing carries over from the row before.
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << c.flag << c.skip_latch << c.script_latch);
      document->ChangeSystemFlag(0x200, c.flag ? 1 : 0);
      input->SetSkipFlag(c.skip_latch);
      input->SetSecondModeFlag(c.script_latch);
      EXPECT_EQ(gamemode::IsCtrlSkipActive(), c.want);
    }
    // The latches and the flag are cleared before the script continues past the checkpoint.
    input->SetSkipFlag(false);
    input->SetSecondModeFlag(false);
    document->ChangeSystemFlag(0x200, 0);
  });
  game.Run(play_test::kCheckpoint);
  EXPECT_TRUE(game.AllChecked()) << game.h.output.out;
}

TEST(PlayScreenCommon, CtrlSkipCountsEitherControlKeyOnlyWithFlag0x200) {
  for (const char* key : {"0x1D", "0x9D"}) {
    SCOPED_TRACE(key);
    PlayGame game;
    game.h.events = std::string("1 keydown ") + key + "\n";
    // Both start at the opposite of the expected value, so a check that didn't run fails the test.
    bool with_flag = false, without_flag = true;
    game.Check([&] {
      // No latch is set here; the key from the event list has to be enough by itself.
      GetDocument()->ChangeSystemFlag(0x200, 1);
      with_flag = gamemode::IsCtrlSkipActive();
      GetDocument()->ChangeSystemFlag(0x200, 0);
      without_flag = gamemode::IsCtrlSkipActive();
    });
    game.Run(play_test::kCheckpoint);
    EXPECT_TRUE(game.AllChecked()) << game.h.output.out;
    EXPECT_TRUE(with_flag);
    EXPECT_FALSE(without_flag);
  }
}

TEST(PlayScreenCommon, PlayVoiceUnlessSkippingPlaysOnChannelOneAndArmsTheRamp) {
  struct Case {
    const char* name;
    bool ctrl_skip;
    std::vector<std::string> voice1;
    bool armed;
  };
  // An empty name still clears the queue and arms the task but plays nothing. Under Ctrl-skip
  // neither the channel nor the task is touched.
  const Case cases[] = {
      {"v001", false, {"ClearQueue", "ApplyVolume", "Play(v001,0)"}, true},
      {"", false, {"ClearQueue"}, true},
      {"v002", true, {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlayGame game;
    bool armed = false;
    game.Check([&] {
      if (c.ctrl_skip) {
        GetDocument()->ChangeSystemFlag(0x200, 1);
        GetInputDevices()->SetSkipFlag(true);
      }
      GetDocument()->ChangeSystemFlag(0x800, 1);  // voices on
      // Recording began before the template started, so earlier calls are dropped to leave those
      // of PlayVoiceUnlessSkipping.
      game.h.channel_log.clear();
      gamemode::PlayVoiceUnlessSkipping(CStringUTF8(c.name));
      gamemode::CMusicVoiceTask* task = PlayGame::Manager()->GetMusicVoiceTask();
      ASSERT_NE(task, nullptr);
      // Read inside the same checkpoint, right after the call, when the armed task must still be
      // at step 0.
      armed = task->IsActive() && task->GetStep() == 0;
      GetInputDevices()->SetSkipFlag(false);
    });
    game.Run(play_test::kCheckpoint, /*record_channels=*/true);
    EXPECT_TRUE(game.AllChecked()) << game.h.output.out;
    std::vector<std::string> voice1;
    for (const std::string& line : game.h.Log("voice1 ")) {
      // SetVolume passes the filter although no row expects it, so such a call would fail the
      // comparison. Other channel calls are ignored.
      if (line.rfind("SetVolume", 0) == 0 || line == "ApplyVolume" || line.rfind("Play", 0) == 0 ||
          line == "ClearQueue") {
        voice1.push_back(line);
      }
    }
    // Whole lists are compared, so order counts: the queue is cleared and the volume applied
    // before Play.
    EXPECT_EQ(voice1, c.voice1);
    EXPECT_EQ(armed, c.armed);
  }
}

}  // namespace
