// The system menu: per-message state, marks, faces, help, navigation,
// commands and the panel slides.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "core/app/input_devices.h"
#include "core/app/mouse.h"
#include "core/app/vuma_win_app.h"
#include "core/app/vuma_win_doc.h"
#include "extension/gamemode/ex_func_flag.h"
#include "extension/gamemode/sys_info.h"
#include "modules/sprite_anime_sync.h"
#include "tests/gamemode/play/play_game.h"
#include "tests/support/play_screen_stand_in.h"
#include "ui/style_object.h"
#include "ui/style_widgets.h"
#include "ui/value_widgets.h"

namespace {

using gamemode::CExSysMenuObject;
using play_test::PlayGame;

// Goes through the running game's manager, so the tests here call it just inside a Check callback,
// while a game is up.
void SetSetting(const char* key, int32_t value) {
  PlayGame::Manager()->GetSysInfo()->SetValue(CStringUTF8(key), value);
}

// Gives -100 when the path is missing or names something other than a button. No test here expects
// that value, so a wrong path shows up as a failed comparison instead of a null dereference.
int32_t Face(CExSysMenuObject& menu, const char* path) {
  auto* button = dynamic_cast<CButtonStyleObject*>(menu.Find(CStringUTF8(path)));
  return button != nullptr ? button->GetState() : -100;
}

// A missing element reads the same as a hidden one, so just a true result proves that the path
// exists.
bool Shown(CExSysMenuObject& menu, const char* path) {
  CStyleObject* element = menu.Find(CStringUTF8(path));
  return element != nullptr && element->IsVisible();
}

// ---- Navigation: every row of the transcribed tables under every state ----

struct NavState {
  // The five inputs that a table condition can ask about. The navigation test fills them from the
  // bits of a counter.
  bool voice, seek, open, auto_on, skip_on;
};

// Evaluates one condition word of the fixture. The two "closed" words need their mode on and the
// child panel shut: with auto_on and open both true, "autoclosed" is false. A word it does not
// know fails the test and counts as not holding, so a typo in the fixture cannot go unnoticed.
bool Holds(const std::string& cond, const NavState& s) {
  if (cond == "voice") return s.voice;
  if (cond == "seek") return s.seek;
  if (cond == "open") return s.open;
  if (cond == "autoclosed") return s.auto_on && !s.open;
  if (cond == "skipclosed") return s.skip_on && !s.open;
  ADD_FAILURE() << "unknown condition " << cond;
  return false;
}

TEST(SysMenuNavigation, EveryRowUnderEveryStateMatchesTheTables) {
  // The table is read from the source tree, so the test needs VUMA_SOURCE_DIR to point at a
  // checkout that still has the fixture.
  std::ifstream in(std::filesystem::path(VUMA_SOURCE_DIR) /
                   "tests/fixtures/gamemode/sysmenu_navigation.txt");
  ASSERT_TRUE(in);
  // No game runs here: the menu is built on a bare context. Mode and seek state are changed on
  // that context after the menu is constructed, so the test relies on the menu seeing later
  // changes to it.
  gamemode::TemplateContext context;
  CExSysMenuObject menu(context);
  int rows = 0;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream words(line);
    std::string mode, current, direction;
    words >> mode >> current >> direction;
    // Words are split on white space, which cannot yield an empty one, so the table writes the
    // empty element name as two quotes.
    if (current == "\"\"") current.clear();
    // An "other" row covers names that the table does not list for that panel. It is tried with a
    // made-up name, which has to reach the menu's fallback for the panel.
    if (current == "parent_menu:other") current = "parent_menu:unlisted";
    if (current == "child_menu:other") current = "child_menu:unlisted";
    // What is left of the line is an ordered list of options, and the order matters because the
    // first one that applies wins.
    std::vector<std::string> options;
    for (std::string option; words >> option;) options.push_back(option);
    ++rows;
    context.PresentationMode = CStringUTF8(mode);
    // Five switches give 32 combinations. For example, bits = 9 (1 + 8) turns voice and auto on
    // and leaves seek, open and skip off.
    for (int bits = 0; bits < 32; ++bits) {
      const NavState s{(bits & 1) != 0, (bits & 2) != 0, (bits & 4) != 0, (bits & 8) != 0,
                       (bits & 16) != 0};
      menu.m_voice = s.voice;
      // Seek is the one switch that lives in the context; the other four are fields of the menu.
      context.SeekButtonsEnabled = s.seek;
      menu.m_child_open = s.open;
      menu.m_auto = s.auto_on;
      menu.m_skip = s.skip_on;
      // Stays "-", meaning no target, when none of the row's conditions holds.
      std::string want = "-";
      for (const std::string& option : options) {
        // An option is either "condition?target" or a bare target, which applies unconditionally.
        // With the options "voice?a b", the wanted target is a while voice is on and b otherwise;
        // anything after a bare target is never reached.
        const size_t q = option.find('?');
        if (q != std::string::npos && !Holds(option.substr(0, q), s)) continue;
        want = q == std::string::npos ? option : option.substr(q + 1);
        break;
      }
      // "=" means that the selection stays on the current element, and "-" becomes the empty name
      // that the menu returns for no target.
      if (want == "=") want = current;
      if (want == "-") want.clear();
      CStringUTF8 got;
      const CStringUTF8 name(current);
      // The last branch takes any other word as right, so a misspelt direction in the fixture is
      // tested as right.
      if (direction == "up") got = menu.NavigateUp(name);
      else if (direction == "down") got = menu.NavigateDown(name);
      else if (direction == "left") got = menu.NavigateLeft(name);
      else got = menu.NavigateRight(name);
      EXPECT_EQ(got.str(), want) << line << " voice=" << s.voice << " seek=" << s.seek
                                 << " open=" << s.open << " auto=" << s.auto_on
                                 << " skip=" << s.skip_on;
    }
  }
  // Guards against an empty or truncated fixture, with which the loop would check little or
  // nothing and still pass.
  EXPECT_GT(rows, 100);
}

// ---- Commands ----

TEST(SysMenuCommands, RowsRefuseAsTheMenuStateSays) {
  gamemode::TemplateContext context;
  CExSysMenuObject menu(context);
  // EXPECT_NE records a failure but does not leave the lambda, so the return tests the pointer
  // again before using the row.
  auto refused = [&](const char* element) {
    const gamemode::SysMenuCommandRow* row = gamemode::FindSysMenuCommand(CStringUTF8(element));
    EXPECT_NE(row, nullptr) << element;
    return row != nullptr && gamemode::IsSysMenuCommandRefused(menu, *row);
  };
  // For the two integer fields -1 stands for "none"; the values set further down, 3 and 1, make
  // the same commands available.
  menu.m_voice = false;
  menu.m_history = false;
  menu.m_prev_point = -1;
  menu.m_next = -1;
  for (const char* element : {"parent_menu:voice", "child_menu:log", "child_menu:prev",
                              "child_menu:next", "child_menu:saveload"}) {
    EXPECT_TRUE(refused(element)) << element;  // saveload: no game runs (flag 0x4 clear)
  }
  menu.m_voice = menu.m_history = true;
  menu.m_prev_point = 3;
  menu.m_next = 1;
  // "child_menu:saveload" is left out of this list because its refusal depends on a running game,
  // which the fields set above do not change.
  for (const char* element : {"parent_menu:voice", "child_menu:log", "child_menu:prev",
                              "child_menu:next", "parent_menu:close", "parent_menu:menu",
                              "child_menu:skip", "parent_menu:auto", "child_menu:config",
                              "child_menu:seek"}) {
    EXPECT_FALSE(refused(element)) << element;
  }
  EXPECT_EQ(gamemode::FindSysMenuCommand(CStringUTF8("parent_menu:skip"))->command,
            gamemode::SysMenuCommand::kSkip);
  // The lookup goes by the whole path: "child_menu:seek" has a row above, while "parent_menu:seek"
  // has none.
  for (const char* none : {"child_menu:title", "child_menu:window", "parent_menu:seek", ""}) {
    EXPECT_EQ(gamemode::FindSysMenuCommand(CStringUTF8(none)), nullptr) << none;
  }
}

// ---- State at a reset ----

TEST(SysMenuState, ResetTakesReadNextAndSkipFromTheRecordSettingsAndFlags) {
  PlayGame game;
  // Check just stores the callback; it runs when the script given to Run reaches kCheckpoint. An
  // ASSERT inside leaves the callback alone, not the test, and AllChecked afterwards catches a
  // callback that did not get its turn.
  game.Check([] {
    CExSysMenuObject* menu = PlayGame::Menu();
    ASSERT_NE(menu, nullptr);
    // A game that made no read record: the check reads nothing as read.
    EXPECT_NO_THROW(menu->Reset(5, false));
    EXPECT_FALSE(menu->m_read);
    // The menu is not handed this record; it has to find it through the document's VM and the
    // context. Message 5 is marked and 6 is not, which gives the cases one read and one unread
    // message.
    gamemode::CExFuncOneMes record(*GetDocument()->GetVM(), &PlayGame::Manager()->Context());
    record.Create();
    record.MarkRead(5);
    test_support::PlayScreenLog log;
    test_support::PlayScreenStandIn screen(PlayGame::Manager()->Context(), log);
    // The first three fields are set before the reset, the last three are expected after it.
    struct Case {
      int32_t message;
      int32_t all_skip;
      bool no_forward;
      bool read, skip_allowed;
      int32_t next;
    };
    // Skipping is allowed when the message is read or all-skip is on: message 6 gives false with
    // all_skip 0 and true with 1. Next becomes 1 just for the read message with the 0x1000 flag
    // clear; setting the flag turns the same message 5 back to -1.
    const Case cases[] = {
        {-1, 0, false, false, false, -1}, {-1, 1, false, false, true, -1},
        {5, 0, false, true, true, 1},     {5, 0, true, true, true, -1},
        {6, 0, false, false, false, -1},  {6, 1, false, false, true, -1},
        {6, 1, true, false, true, -1},    {5, 1, true, true, true, -1},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << c.message << " all=" << c.all_skip << " 0x1000=" << c.no_forward);
      SetSetting("Text:TextAllSkip", c.all_skip);
      // The setting and the flag must be in place before ShowMessage, because the reset it
      // triggers is what reads them.
      GetDocument()->ChangeSystemFlag(0x1000, c.no_forward ? 1 : 0);
      screen.ShowMessage(c.message);  // the reset, then the panels in
      EXPECT_EQ(menu->m_read, c.read);
      EXPECT_EQ(menu->m_next, c.next);
      EXPECT_EQ(menu->IsSkipAllowed(), c.skip_allowed);
      // The cases do not set these two; a reset closes the child panel and drops the previous
      // point whatever the message.
      EXPECT_FALSE(menu->m_child_open);
      EXPECT_EQ(menu->m_prev_point, -1);
    }
    // The rule reads the setting, not the flag the reset mirrored.
    SetSetting("Text:TextAllSkip", 0);
    // Message 6 is unread, so once the setting changes below, all-skip is the one thing that can
    // allow skipping.
    menu->Reset(6, false);
    SetSetting("Text:TextAllSkip", 1);
    EXPECT_FALSE(menu->m_all_skip);
    EXPECT_TRUE(menu->IsSkipAllowed());
    // The last case left this flag set, so it is cleared before the game goes on.
    GetDocument()->ChangeSystemFlag(0x1000, 0);
  });
  game.Run(play_test::kCheckpoint);
  EXPECT_TRUE(game.AllChecked()) << game.h.output.out << game.h.output.err;
}

TEST(SysMenuState, MarksFollowAutoSkipAndTheIconSetting) {
  PlayGame game;
  game.Check([] {
    CExSysMenuObject* menu = PlayGame::Menu();
    ASSERT_NE(menu, nullptr);
    // Auto and skip are both on throughout the cases, so a hidden mark comes from the icon setting
    // or from skipping not being allowed, not from the mode being off.
    SetSetting("Game:Auto", 1);
    SetSetting("Text:TextSkip", 1);
    SetSetting("Text:TextAllSkip", 0);
    struct Case {
      int32_t icons;
      int32_t message;  // -1 unread
      bool flag;
      bool auto_mark, skip_mark;
    };
    const Case cases[] = {
        {1, -1, false, true, false},  // skip on but not allowed for an unread message
        {2, -1, false, true, false},  // any value but 0 shows them
        {0, -1, false, false, false},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.icons);
      SetSetting("System:AutoSkipIcon", c.icons);
      menu->Reset(c.message, c.flag);
      EXPECT_EQ(Shown(*menu, "icon_auto"), c.auto_mark);
      EXPECT_EQ(Shown(*menu, "icon_skip"), c.skip_mark);
      EXPECT_EQ(Face(*menu, "child_menu:skip"), 2);  // the buttons show skip on
    }
    // With the marks off, SetAuto and SetSkip leave them hidden.
    menu->SetAuto(true);
    // The last case left "System:AutoSkipIcon" at 0, and that is what keeps both marks hidden
    // here.
    menu->SetSkip(true, false);
    EXPECT_FALSE(Shown(*menu, "icon_auto"));
    EXPECT_FALSE(Shown(*menu, "icon_skip"));
    // All-skip on: the skip mark shows; the flag keeps it hidden and
    // disables "child_menu:next".
    SetSetting("System:AutoSkipIcon", 1);
    SetSetting("Text:TextAllSkip", 1);
    // The changed settings reach the marks through this reset, so it has to follow both SetSetting
    // calls.
    menu->Reset(-1, false);
    EXPECT_TRUE(Shown(*menu, "icon_skip"));
    menu->Reset(-1, true);
    EXPECT_FALSE(Shown(*menu, "icon_skip"));
    EXPECT_EQ(Face(*menu, "child_menu:next"), 3);
    // SetAuto writes the setting and the mark.
    menu->SetAuto(false);
    // The setting and the mark change at once, unlike the button face checked below.
    EXPECT_EQ(PlayGame::Manager()->GetSysInfo()->GetInt(CStringUTF8("Game:Auto")), 0);
    EXPECT_FALSE(Shown(*menu, "icon_auto"));
    EXPECT_EQ(Face(*menu, "child_menu:auto"), 2);  // faces follow at the next sync
    menu->SyncAuto(0);
    EXPECT_EQ(Face(*menu, "child_menu:auto"), 0);
  });
  game.Run(play_test::kCheckpoint);
  EXPECT_TRUE(game.AllChecked()) << game.h.output.out << game.h.output.err;
}

TEST(SysMenuState, SyncSkipSetsTheSkipLatchOnlyWhileTheParentPanelIsShown) {
  PlayGame game;
  game.Check([] {
    CExSysMenuObject* menu = PlayGame::Menu();
    CInputDevices* input = GetInputDevices();
    // A play screen shows and hides the panels around its messages.
    test_support::PlayScreenLog log;
    test_support::PlayScreenStandIn screen(PlayGame::Manager()->Context(), log);
    SetSetting("System:AutoSkipIcon", 1);
    SetSetting("Text:TextAllSkip", 1);
    SetSetting("Text:TextSkip", 1);
    screen.ShowMessage(-1);
    // Hides the panels while the settings still ask for skipping, which separates the skip state
    // from the latch.
    screen.Hide();
    ASSERT_FALSE(Shown(*menu, "parent_menu"));
    // Cleared by hand so that a latch found set later can come from the sync alone.
    input->SetSkipFlag(false);
    menu->SyncSkip(false);
    // The menu's own skip state follows the setting even with the panel hidden; just the latch is
    // held back.
    EXPECT_TRUE(menu->m_skip);
    EXPECT_FALSE(input->GetSkipFlag());
    screen.ShowPanels();
    ASSERT_TRUE(Shown(*menu, "parent_menu"));
    menu->SyncSkip(false);
    EXPECT_TRUE(input->GetSkipFlag());
    EXPECT_TRUE(Shown(*menu, "icon_skip"));
    menu->SyncSkip(true);  // the flag hides the mark and clears the latch
    EXPECT_FALSE(input->GetSkipFlag());
    EXPECT_FALSE(Shown(*menu, "icon_skip"));
    SetSetting("System:AutoSkipIcon", 0);
    // Set beforehand so that the final check proves the sync clears the latch when the marks are
    // turned off, rather than leaving it as it was.
    input->SetSkipFlag(true);
    menu->SyncSkip(false);
    EXPECT_FALSE(input->GetSkipFlag());
  });
  game.Run(play_test::kCheckpoint);
  EXPECT_TRUE(game.AllChecked()) << game.h.output.out << game.h.output.err;
}

TEST(SysMenuState, TheCounterShowsItsValueOnlyWithShootingOn) {
  PlayGame game;
  game.Check([] {
    CExSysMenuObject* menu = PlayGame::Menu();
    // The cast gives null both for a missing element and for one of another type, so the next
    // check covers both.
    auto* count = dynamic_cast<CNumStyleObject*>(menu->Find(CStringUTF8("count")));
    ASSERT_NE(count, nullptr);
    SetSetting("System:Shooting", 1);
    menu->SetShootingCount(42);
    EXPECT_EQ(count->GetValue(), 42);
    SetSetting("System:Shooting", 0);
    // Changing the setting alone does not touch the widget; the refresh does. It shows 0 while the
    // menu keeps 42, so the count is not lost when the display is off.
    menu->RefreshShootingCount();
    EXPECT_EQ(count->GetValue(), 0);
    EXPECT_EQ(menu->m_shooting_count, 42);
  });
  const auto& r = game.Run(play_test::kCheckpoint);
  EXPECT_TRUE(game.AllChecked()) << r.out << r.err;
  EXPECT_TRUE(game.h.Boxes().empty()) << r.out;  // a number has no faces to miss
}

// ---- Faces and help ----

TEST(SysMenuFaces, OnButtonEventAdjustsFacesAndShowsHelp) {
  PlayGame game;
  game.Check([] {
    CExSysMenuObject* menu = PlayGame::Menu();
    menu->Reset(-1, false);
    // Static, so the lambda below can read it without a capture and the variable outlives this
    // callback. The loop changes it between events, and the menu asks for the state again through
    // the lambda.
    static gamemode::MainWindowState window = gamemode::MainWindowState::kNormal;
    menu->SetWindowStateSource([] { return window; });
    // The first four fields describe the event and its surroundings; face and help are what the
    // menu must show afterwards.
    struct Case {
      gamemode::MainWindowState window;
      bool in_game;
      const char* element;
      int32_t state;
      int32_t face;
      int32_t help;  // -1: the help stays hidden
    };
    using W = gamemode::MainWindowState;
    // A maximised window adds 3 to the window button's face: state 1 gives 4 and state 2 gives 5.
    // Its help is 14 in the normal state and 15 otherwise. An unavailable command shows face 3
    // whatever the state, yet state 1 still brings up its help, as "child_menu:saveload" outside a
    // game does with 12. States 0 and 2 show no help.
    const Case cases[] = {
        {W::kMaximised, true, "child_menu:window", 1, 4, 15},
        {W::kMinimised, true, "child_menu:window", 1, 1, 15},
        {W::kNormal, true, "child_menu:window", 1, 1, 14},
        {W::kMaximised, true, "child_menu:window", 2, 5, -1},
        {W::kNormal, false, "child_menu:saveload", 0, 3, -1},
        {W::kNormal, false, "child_menu:saveload", 1, 3, 12},
        {W::kNormal, true, "child_menu:saveload", 1, 1, 12},
        {W::kNormal, true, "child_menu:log", 1, 3, 2},   // no history
        {W::kNormal, true, "parent_menu:voice", 2, 3, -1},  // no voice
        {W::kNormal, true, "child_menu:prev", 0, 3, -1},
        {W::kNormal, true, "child_menu:config", 1, 1, 5},
        {W::kNormal, true, "parent_menu:close", 1, 1, 10},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << c.element << " state " << c.state);
      window = c.window;
      GetDocument()->ChangeSystemFlag(0x4, c.in_game ? 1 : 0);
      menu->OnButtonEvent(CStringUTF8(""), 0, false);  // hides the help
      menu->OnButtonEvent(CStringUTF8(c.element), c.state, false);
      EXPECT_EQ(Face(*menu, c.element), c.face);
      EXPECT_EQ(Shown(*menu, "child_menu:help"), c.help >= 0);
      if (c.help >= 0) {
        EXPECT_EQ(Face(*menu, "child_menu:help"), c.help);
      }
    }
    // No help for a group name alone.
    menu->OnButtonEvent(CStringUTF8(""), 0, false);
    menu->ShowHelp(CStringUTF8("parent_menu"));
    EXPECT_FALSE(Shown(*menu, "child_menu:help"));
    // With the cursor hidden a cursor-over event changes nothing at all.
    window = W::kNormal;
    // Puts the face at 0 first, so the check below would notice if the cursor-over event changed
    // it to 1.
    menu->OnButtonEvent(CStringUTF8("child_menu:config"), 0, false);
    IMouse* mouse = GetInputDevices()->GetMouse();
    mouse->ShowCursor(false);
    menu->OnButtonEvent(CStringUTF8("child_menu:config"), 1, false);
    EXPECT_EQ(Face(*menu, "child_menu:config"), 0);
    EXPECT_FALSE(Shown(*menu, "child_menu:help"));
    // The mouse belongs to the running application and not to this test, so the cursor is shown
    // again for what follows.
    mouse->ShowCursor(true);
    // Skip and auto set both buttons of the pair.
    menu->m_skip = true;
    // The event names just the parent panel's button, yet both buttons must take the face for skip
    // on.
    menu->OnButtonEvent(CStringUTF8("parent_menu:skip"), 0, false);
    EXPECT_EQ(Face(*menu, "child_menu:skip"), 2);
    EXPECT_EQ(Face(*menu, "parent_menu:skip"), 2);
    menu->SetWindowStateSource(nullptr);
  });
  game.Run(play_test::kCheckpoint);
  EXPECT_TRUE(game.AllChecked()) << game.h.output.out << game.h.output.err;
}

// ---- Slides ----

// Records an element's position every frame while listed.
class PositionProbe final : public IAppTask {
 public:
  // Keeps a bare pointer, so the element must outlive the probe. The probe itself is a local of
  // the test callback, which therefore takes it off the task list before returning.
  explicit PositionProbe(CStyleObject* element) : IAppTask(0, true), m_element(element) {}
  void Execute() override {
    const render::SpritePoint at = m_element->GetPosition();
    seen.push_back({GetApp()->GetTickTime(), at.y, m_element->IsVisible()});
  }
  struct Seen {
    uint32_t time;
    int32_t y;
    bool visible;
  };
  // Grows by one record per call of Execute. The tests clear it before a second slide, so that YAt
  // measures from the start of that slide.
  std::vector<Seen> seen;

 private:
  CStyleObject* m_element;
};

// The y the element had at `offset` ms after the first record, and at the end.
int32_t YAt(const PositionProbe& probe, uint32_t offset) {
  // Needs at least one record, since front() on an empty vector is undefined. Time counts from the
  // first recorded frame, not from the call that started the slide.
  const uint32_t start = probe.seen.front().time;
  for (const auto& s : probe.seen) {
    // Takes the first record at or after the offset. Frames are 5 ms apart in these tests, so an
    // offset of 50 can fall on a frame exactly. The unsigned difference stays right even if the
    // tick counter wraps.
    if (s.time - start >= offset) return s.y;
  }
  // The recording ended before the offset, so the last position stands in.
  return probe.seen.back().y;
}

// Runs the sync to its end before returning. OpenParentMenu and CloseParentMenu just put their
// animations into the sync, so the panel's final position can be read after this call and not
// before.
void RunSync(modules::CSpriteAnimeSync& sync) {
  gamemode::RunObjectModal(&sync);
}

TEST(SysMenuSlides, ParentPanelSlidesInOnceAndOutAndTheComicChildRaisesIt) {
  PlayGame game;
  // The slide lasts this long, so with 5 ms frames it takes about 20 frames and the sample at 50
  // ms lies halfway.
  game.args.Set("ScreenFadeTime", 100);
  game.h.ms_per_frame = 5;
  // Filled inside the callback and compared after Run. They stay empty if the callback does not
  // get that far, which the size checks report before any element is read.
  std::vector<int32_t> adv_open, adv_close;
  // Starts at a value other than the expected 0, so an opening that was not measured cannot pass.
  size_t second_open_sprites = 99;
  game.Check([&] {
    CExSysMenuObject* menu = PlayGame::Menu();
    menu->Reset(-1, false);
    CStyleObject* parent = menu->Find(CStringUTF8("parent_menu"));
    modules::CSpriteAnimeSync sync;
    // This one object is run for the opening and again for the closing, so it has to outlast the
    // end of its first run.
    sync.SetPersistent(true);
    PositionProbe probe(parent);
    GetApp()->GetTaskList()->Add(&probe);
    menu->OpenParentMenu(&sync, false);
    RunSync(sync);
    adv_open = {YAt(probe, 50), parent->GetPosition().y};
    // A fresh sync, so its sprite count holds nothing but what the second opening adds.
    modules::CSpriteAnimeSync again;
    menu->OpenParentMenu(&again, false);
    second_open_sprites = static_cast<size_t>(again.GetSpriteCount());
    probe.seen.clear();
    menu->CloseParentMenu(&sync);
    RunSync(sync);
    adv_close = {YAt(probe, 50), parent->GetPosition().y};
    EXPECT_FALSE(parent->IsVisible());
    // In this mode closing the parent panel takes the child panel with it.
    EXPECT_FALSE(menu->Find(CStringUTF8("child_menu"))->IsVisible());
    GetApp()->GetTaskList()->Remove(&probe);
  });
  game.Run(play_test::kCheckpoint);
  EXPECT_TRUE(game.AllChecked()) << game.h.output.out << game.h.output.err;
  // Halfway (D/2) and at the end (D).
  ASSERT_EQ(adv_open.size(), 2u);
  // The panel travels from 720 to 515, whose middle is 617.5. It moves about 10 pixels a frame, so
  // a tolerance of 3 does not accept a sample that is one frame off.
  EXPECT_NEAR(adv_open[0], 617, 3);
  EXPECT_EQ(adv_open[1], 515);
  EXPECT_EQ(second_open_sprites, 0u);  // opening twice animates once
  ASSERT_EQ(adv_close.size(), 2u);
  EXPECT_NEAR(adv_close[0], 617, 3);
  EXPECT_EQ(adv_close[1], 720);
}

TEST(SysMenuSlides, ComicChildPanelRaisesTheParentTo473AndBack) {
  PlayGame game;
  game.args.Set("PresentationMode", "comic").Set("ScreenFadeTime", 100);
  game.h.ms_per_frame = 5;
  std::vector<int32_t> open, close;
  game.Check([&] {
    CExSysMenuObject* menu = PlayGame::Menu();
    menu->Reset(-1, false);
    CStyleObject* parent = menu->Find(CStringUTF8("parent_menu"));
    modules::CSpriteAnimeSync sync;
    sync.SetPersistent(true);
    menu->OpenParentMenu(&sync, false);
    RunSync(sync);
    EXPECT_FALSE(menu->Find(CStringUTF8("child_menu"))->IsVisible());  // comic: the child stays
    PositionProbe probe(parent);
    GetApp()->GetTaskList()->Add(&probe);
    // Takes no sync and plays the slide before returning, so the final position can be read
    // directly below. The probe must already be listed by then, or the movement would go
    // unrecorded.
    menu->OpenChildMenu();
    EXPECT_TRUE(menu->m_child_open);
    open = {YAt(probe, 50), parent->GetPosition().y};
    EXPECT_EQ(Face(*menu, "parent_menu:menu"), 0);  // the next event shows it pressed
    menu->OnButtonEvent(CStringUTF8("parent_menu:menu"), 0, false);
    EXPECT_EQ(Face(*menu, "parent_menu:menu"), 2);
    probe.seen.clear();
    menu->CloseChildMenu();
    close = {YAt(probe, 50), parent->GetPosition().y};
    EXPECT_FALSE(menu->m_child_open);
    EXPECT_EQ(Face(*menu, "parent_menu:menu"), 0);
    EXPECT_FALSE(menu->Find(CStringUTF8("child_menu"))->IsVisible());
    GetApp()->GetTaskList()->Remove(&probe);
  });
  game.Run(play_test::kCheckpoint);
  EXPECT_TRUE(game.AllChecked()) << game.h.output.out << game.h.output.err;
  ASSERT_EQ(open.size(), 2u);
  // Halfway between 515 and 473 is 494. The whole rise is 42 pixels, about 2 a frame, so here the
  // tolerance of 3 covers one frame of drift.
  EXPECT_NEAR(open[0], 494, 3);
  EXPECT_EQ(open[1], 473);
  ASSERT_EQ(close.size(), 2u);
  EXPECT_NEAR(close[0], 494, 3);
  EXPECT_EQ(close[1], 515);
}

}  // namespace
