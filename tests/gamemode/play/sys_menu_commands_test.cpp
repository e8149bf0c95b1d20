// The system menu's commands as a play screen runs them: refused or run,
// the screens they open (the real backlog, stand-ins for save/load and the
// configuration) and what those were handed, by calls and by the player's
// pointer.
#include <gtest/gtest.h>

#include "core/app/display_placement.h"
#include "core/app/input_devices.h"
#include "core/app/mouse.h"
#include "core/app/vuma_win_app.h"
#include "core/app/vuma_win_doc.h"
#include "extension/gamemode/sys_info.h"
#include "gamemode/play/backlog.h"
#include "tests/gamemode/play/backlog_seek_packages.h"
#include "tests/gamemode/play/play_game.h"
#include "tests/gamemode/play/screen_closer.h"
#include "tests/support/gamemode_screen_stand_ins.h"
#include "tests/support/play_screen_stand_in.h"
#include "ui/style_object.h"
#include "ui/style_widgets.h"

namespace {

using gamemode::CExSysMenuObject;
using play_test::PlayGame;
using test_support::PlayScreenLog;
using test_support::PlayScreenStandIn;
using test_support::ScreenStandIns;
using test_support::StandInScreen;

void SetSetting(const char* key, int32_t value) {
  PlayGame::Manager()->GetSysInfo()->SetValue(CStringUTF8(key), value);
}
int32_t GetSetting(const char* key) {
  return PlayGame::Manager()->GetSysInfo()->GetInt(CStringUTF8(key));
}
bool Shown(CExSysMenuObject& menu, const char* path) {
  CStyleObject* element = menu.Find(CStringUTF8(path));
  return element != nullptr && element->IsVisible();
}
int32_t Face(CExSysMenuObject& menu, const char* path) {
  auto* button = dynamic_cast<CButtonStyleObject*>(menu.Find(CStringUTF8(path)));
  return button != nullptr ? button->GetState() : -100;
}

TEST(SysMenuCommandsOnAPlayScreen, EachCommandIsRefusedOrRunsItsScreenOrItsMenuOperation) {
  PlayGame game;
  ScreenStandIns screens;
  game.h.game_modules = [&](gamemode::GameModeFactory& factory) {
    screens.Install(factory, {StandInScreen::kSaveLoad, StandInScreen::kConfig});
  };
  // The real backlog, closed by the player's cancel three frames after it opens.
  game.packages.push_back("log");
  game.h.after_write = [&game] {
    play_test::WritePlayPackages(game.h.game.dir());
    play_test::WriteBacklogSeekPackages(game.h.game.dir());
  };
  play_test::ScreenCloser backlog([]() -> gamemode::CExScreenObject* {
    return PlayGame::Manager()->GetBackLog<gamemode::CExBackLog>()->GetBackLogObject();
  }, 3);
  game.Check([&] {
    CExSysMenuObject* menu = PlayGame::Menu();
    ASSERT_NE(menu, nullptr);
    GetApp()->GetTaskList()->Add(&backlog);
    // The backlog needs an entry to show.
    GetDocument()->GetBacklog().OpenEntry();
    PlayScreenLog log;
    PlayScreenStandIn screen(PlayGame::Manager()->Context(), log);
    SetSetting("Text:TextSkip", 0);
    SetSetting("Game:Auto", 0);
    screen.ShowMessage(-1);
    ASSERT_TRUE(Shown(*menu, "parent_menu"));
    auto* doc = GetDocument();
    doc->ChangeSystemFlag(gamemode::kFlagInGame, 0);

    struct Row {
      const char* what;
      std::function<void()> setup;
      const char* element;
      bool has_row, refused;
      int32_t backlog;           // openings of the backlog so far
      size_t saveload, config;   // stand-in runs so far
    };
    const Row rows[] = {
        {"no history", [&] { menu->m_history = false; }, "child_menu:log", true, true, 0, 0, 0},
        {"history", [&] { menu->m_history = true; }, "child_menu:log", true, false, 1, 0, 0},
        {"outside a game", [] {}, "child_menu:saveload", true, true, 1, 0, 0},
        {"in a game", [&] { doc->ChangeSystemFlag(gamemode::kFlagInGame, 1); },
         "child_menu:saveload", true, false, 1, 1, 0},
        {"no-forward section", [&] { doc->ChangeSystemFlag(gamemode::kFlagNoForward, 1); },
         "child_menu:saveload", true, true, 1, 1, 0},
        {"config", [&] { doc->ChangeSystemFlag(gamemode::kFlagNoForward, 0); },
         "child_menu:config", true, false, 1, 1, 1},
        {"no voice", [&] { menu->m_voice = false; }, "parent_menu:voice", true, true, 1, 1, 1},
        {"no previous point", [&] { menu->m_prev_point = -1; }, "child_menu:prev", true, true, 1, 1, 1},
        {"no next", [&] { menu->m_next = -1; }, "child_menu:next", true, true, 1, 1, 1},
        {"title (the comic screen's)", [] {}, "child_menu:title", false, false, 1, 1, 1},
        {"nothing", [] {}, "", false, false, 1, 1, 1},
    };
    for (const Row& row : rows) {
      SCOPED_TRACE(row.what);
      row.setup();
      const size_t before = log.commands.size();
      screen.Release(row.element);
      ASSERT_EQ(log.commands.size(), before + 1);
      const test_support::MenuCommandRecord& got = log.commands.back();
      EXPECT_EQ(got.element, row.element);
      EXPECT_EQ(got.has_row, row.has_row);
      EXPECT_EQ(got.refused, row.refused);
      EXPECT_EQ(backlog.openings, row.backlog);
      EXPECT_EQ(screens.Count(StandInScreen::kSaveLoad), row.saveload);
      EXPECT_EQ(screens.Count(StandInScreen::kConfig), row.config);
      // After a screen the panels are back, the face normal, the name empty.
      EXPECT_TRUE(Shown(*menu, "parent_menu"));
      EXPECT_TRUE(screen.GetElementName().IsEmpty());
    }
    // Every opened screen ended; save/load was handed its sub-command 0
    // and found the manager's capture made.
    for (const test_support::StandInRun& run : screens.runs) EXPECT_TRUE(run.ended) << run;
    ASSERT_EQ(screens.Count(StandInScreen::kSaveLoad), 1u);
    EXPECT_EQ(screens.RunsOf(StandInScreen::kSaveLoad)[0].handed, std::vector<int32_t>{0});
    EXPECT_FALSE(screens.RunsOf(StandInScreen::kSaveLoad)[0].answer.has_value());
    EXPECT_EQ(Face(*menu, "child_menu:log"), 0);

    // Skip and auto toggle against their settings, on both buttons.
    screen.Release("child_menu:skip");
    EXPECT_TRUE(menu->m_skip);
    EXPECT_EQ(GetSetting("Text:TextSkip"), 1);
    screen.Release("parent_menu:skip");
    EXPECT_FALSE(menu->m_skip);
    screen.Release("parent_menu:auto");
    EXPECT_TRUE(menu->m_auto);
    EXPECT_EQ(GetSetting("Game:Auto"), 1);

    // Prev and next ask the local dialog; the answer is what the screen acts on.
    menu->m_prev_point = 3;
    menu->m_next = 1;
    screen.dialog_answers = {0, 1};
    screen.Release("child_menu:prev");
    EXPECT_EQ(log.commands.back().answer, 0);
    screen.Release("child_menu:next");
    EXPECT_EQ(log.commands.back().answer, 1);

    // Close hides the window with the panels.
    screen.Release("parent_menu:close");
    EXPECT_FALSE(Shown(*menu, "parent_menu"));
    EXPECT_FALSE(screen.IsShown());
    doc->ChangeSystemFlag(gamemode::kFlagInGame, 0);
    GetApp()->GetTaskList()->Remove(&backlog);
  });
  const auto& r = game.Run(play_test::kCheckpoint, /*record_channels=*/true);
  EXPECT_TRUE(game.AllChecked()) << r.out << r.err;
  EXPECT_TRUE(game.h.Boxes().empty()) << r.out;
}

TEST(SysMenuCommandsOnAPlayScreen, ThePointerHoversPressesAndReleasesAMenuButton) {
  PlayGame game;
  ScreenStandIns screens;
  PlayScreenLog log;
  game.h.ms_per_frame = 5;
  game.h.game_modules = [&](gamemode::GameModeFactory& factory) { screens.Install(factory); };
  game.h.screens[1] = [&]() -> std::unique_ptr<gamemode::CExPackageRunObject> {
    auto screen = std::make_unique<PlayScreenStandIn>(PlayGame::Manager()->Context(), log);
    screen->show_on_start = -1;
    screen->end_after = 2;
    return screen;
  };
  // "child_menu:config" is at (280, 565) 40 x 20 once the panels are in;
  // the first press is released off the button and runs nothing.
  game.h.events =
      "300 mousemove 300 575\n"
      "320 mousedown left\n"
      "330 mouseup left 600 300\n"
      "360 mousemove 300 575\n"
      "380 mousedown left\n"
      "390 mouseup left 300 575\n";
  const auto& r = game.Run("call 200 1 1\n");
  ASSERT_EQ(log.commands.size(), 2u) << r.out << r.err;
  EXPECT_EQ(log.commands[0].element, "");
  EXPECT_FALSE(log.commands[0].has_row);
  EXPECT_EQ(log.commands[1].element, "child_menu:config");
  EXPECT_FALSE(log.commands[1].refused);
  EXPECT_GE(log.commands[1].frame, 390u);
  ASSERT_EQ(screens.Count(StandInScreen::kConfig), 1u);
  // The configuration opens once the panels have slid out.
  EXPECT_GT(screens.runs[0].frame, log.commands[1].frame);
  EXPECT_TRUE(screens.runs[0].ended);
  const std::vector<std::pair<std::string, int32_t>> want_first = {
      {"child_menu:config", 1}, {"child_menu:config", 2}, {"child_menu:config", 0}};
  ASSERT_GE(log.hovers.size(), 3u);
  EXPECT_EQ(std::vector(log.hovers.begin(), log.hovers.begin() + 3), want_first);
  EXPECT_EQ(log.starts, 1);
  EXPECT_EQ(log.ends, 1);
}

TEST(GameModeScreenStandIns, ScriptsGetTheScriptedAnswerAndTheStackStaysBalanced) {
  PlayGame game;
  ScreenStandIns screens;
  screens.ScriptOf(StandInScreen::kSaveLoad).pops[5] = 1;  // numbered save: slot
  screens.ScriptOf(StandInScreen::kSaveLoad).answers = {7};
  screens.ScriptOf(StandInScreen::kConfig).default_answer = -2;
  screens.ScriptOf(StandInScreen::kConfig).frames = 10;
  game.h.game_modules = [&](gamemode::GameModeFactory& factory) {
    screens.Install(factory, {StandInScreen::kSaveLoad, StandInScreen::kConfig});
  };
  std::vector<size_t> depths;
  game.Check([&] { depths.push_back(GetDocument()->GetVM()->GetValueStack().size()); });
  game.Check([&] { depths.push_back(GetDocument()->GetVM()->GetValueStack().size()); });
  // Sub 3 with (5, slot 2), then sub 2 twice; the answers are dropped, so
  // the stack is as before.
  const auto& r = game.Run(std::string(play_test::kCheckpoint) +
                           "call 100 0 3 5 2\ndrop\n"
                           "call 100 0 2\ndrop\n"
                           "call 100 0 2\ndrop\n" + play_test::kCheckpoint);
  ASSERT_TRUE(game.AllChecked()) << r.out << r.err;
  ASSERT_EQ(screens.runs.size(), 3u) << r.out;
  EXPECT_EQ(screens.runs[0].screen, StandInScreen::kSaveLoad);
  EXPECT_EQ(screens.runs[0].handed, (std::vector<int32_t>{5, 2}));
  EXPECT_EQ(screens.runs[0].answer, 7);
  for (size_t i : {1u, 2u}) {
    EXPECT_EQ(screens.runs[i].screen, StandInScreen::kConfig);
    EXPECT_TRUE(screens.runs[i].handed.empty());
    EXPECT_EQ(screens.runs[i].answer, -2);
  }
  // The configuration stayed on top for its ten frames before the script went on.
  for (const auto& run : screens.runs) EXPECT_TRUE(run.ended) << run;
  ASSERT_EQ(depths.size(), 2u);
  EXPECT_EQ(depths[0], depths[1]);
}

}  // namespace

namespace {

// ---- The shared arrow keys: the pointer onto the target, in client pixels ----

struct ArrowRow {
  const char* current;
  char key;  // u d l r
  // The logical point the pointer goes to; (-1, -1): it does not move;
  // (-2, -2): 50 above the current element's own anchor.
  int32_t x, y;
};

// Runs each row on a stand-in play screen whose window shows, with the
// window twice the logical screen (client = logical / 0.5), or (`offset`)
// full screen, unscaled and centred on the 1920 x 1080 monitor (client =
// logical + (320, 180)).
void CheckArrows(const char* presentation, const std::vector<ArrowRow>& rows, bool offset = false) {
  PlayGame game;
  const int32_t scale = offset ? 1 : 2;
  const platform::Point origin = offset ? platform::Point{320, 180} : platform::Point{0, 0};
  game.args.Set("PresentationMode", presentation);
  auto sized = game.h.edit_system_info;
  game.h.edit_system_info = [sized, offset](std::string info) {
    info = sized(std::move(info));
    if (offset) return info;
    const std::string window = "\"Window\": {\"width\": 1280, \"height\": 720}";
    const size_t at = info.find(window);
    if (at != std::string::npos) info.replace(at, window.size(), "\"Window\": {\"width\": 2560, \"height\": 1440}");
    return info;
  };
  game.Check([&] {
    PlayScreenLog log;
    PlayScreenStandIn screen(PlayGame::Manager()->Context(), log);
    screen.ShowMessage(-1);
    const DisplayPlacement placement = CurrentDisplayPlacement();
    ASSERT_EQ(placement.origin_x, origin.x);
    ASSERT_EQ(placement.origin_y, origin.y);
    IMouse* mouse = GetInputDevices()->GetMouse();
    ASSERT_NE(mouse, nullptr);
    const platform::Point sentinel{3, 4};
    for (const ArrowRow& row : rows) {
      SCOPED_TRACE(testing::Message() << presentation << " " << row.current << " " << row.key);
      mouse->SetPosition(sentinel);
      screen.SetElementName(CStringUTF8(row.current));
      switch (row.key) {
        case 'u': screen.OnUpKey(1); break;
        case 'd': screen.OnDownKey(1); break;
        case 'l': screen.OnLeftKey(1); break;
        default: screen.OnRightKey(1); break;
      }
      EXPECT_EQ(screen.GetHeld(), 1);
      const platform::Point at = mouse->GetPosition();
      if (row.x == -2) {
        CStyleObject* own = PlayGame::Menu()->Find(CStringUTF8(row.current));
        ASSERT_NE(own, nullptr);
        const platform::Point anchor = gamemode::ElementAnchor(*own);
        EXPECT_EQ(at.x, anchor.x * scale + origin.x);
        EXPECT_EQ(at.y, (anchor.y - 50) * scale + origin.y);
      } else if (row.x < 0) {
        EXPECT_EQ(at.x, sentinel.x);
        EXPECT_EQ(at.y, sentinel.y);
      } else {
        EXPECT_EQ(at.x, row.x * scale + origin.x);
        EXPECT_EQ(at.y, row.y * scale + origin.y);
      }
    }
    // A release, or a key while the window is hidden, moves nothing.
    mouse->SetPosition(sentinel);
    screen.SetElementName(CStringUTF8("child_menu:log"));
    screen.OnRightKey(0);
    EXPECT_EQ(screen.GetHeld(), 0);
    screen.SetShown(false);
    screen.OnRightKey(1);
    EXPECT_EQ(mouse->GetPosition().x, sentinel.x);
  });
  // Full screen, unscaled ("Screen" "Mode" 3), settled before the check.
  const std::string full_screen = offset ? "call 18 6 3\ncall 18 5 1\ncall 0 9 100\n" : "";
  const auto& r = game.Run(full_screen + play_test::kCheckpoint);
  EXPECT_TRUE(game.AllChecked()) << r.out << r.err;
}

// The fixture's shown panels: "parent_menu" and "child_menu" at (0, 515);
// the anchors are the buttons' centres (40 x 20 buttons).
TEST(SharedArrowKeys, AdvMovesThePointerOntoTheTargetOrFiftyAboveClose) {
  CheckArrows("adv", {
                         {"", 'u', 920, 535},                     // nothing yet: close
                         {"parent_menu:close", 'u', 920, 485},    // 50 above close
                         {"parent_menu:close", 'd', 300, 575},    // no voice, no seek: config
                         {"parent_menu:close", 'l', 920, 535},    // stays
                         {"child_menu:log", 'r', 180, 575},       // skip
                         {"child_menu:saveload", 'u', 920, 535},  // voice or close
                         {"child_menu:saveload", 'd', 60, 575},   // stays
                         {"icon_auto", 'r', -1, -1},              // in neither panel: none
                     });
}

TEST(SharedArrowKeys, ComicLeavesFiftyAboveWhereTheTableGivesNothing) {
  CheckArrows("comic", {
                           {"", 'd', 1040, 535},                    // nothing yet: menu
                           {"parent_menu:menu", 'u', 1040, 535},    // no voice: stays
                           {"child_menu:saveload", 'd', -1, -1},    // none
                           {"child_menu:skip", 'u', 1040, 535},     // the menu button
                           {"icon_auto", 'u', -2, -2},              // none: 50 above it
                       });
}

TEST(SharedArrowKeys, TheClientPointAddsTheDisplaysOrigin) {
  CheckArrows("adv",
              {
                  {"parent_menu:close", 'u', 920, 485},
                  {"child_menu:log", 'r', 180, 575},
              },
              /*offset=*/true);
}

}  // namespace
