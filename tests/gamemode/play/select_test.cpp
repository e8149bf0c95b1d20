// The choice screen: its paging, enable table, keyboard table and flick
// rules as data, and whole choices run by the template manager's
// sub-command 18 under the runner's event script.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <tuple>

#include "core/app/app_task.h"
#include "core/app/vuma_win_app.h"
#include "core/app/vuma_win_doc.h"
#include "extension/gamemode/seek_manager.h"
#include "extension/gamemode/sys_info.h"
#include "gamemode/play/select.h"
#include "script/script_vm.h"
#include "script/variable_table.h"
#include "tests/gamemode/play/play_game.h"
#include "ui/style_object.h"
#include "ui/style_package.h"
#include "ui/text_area.h"

namespace {

using gamemode::SelectArrow;
using play_test::PlayGame;

// ---- Rules as data ----

TEST(SelectRules, PagesAndBoxesPerPage) {
  struct Case {
    int32_t count;
    int32_t last_page;
    std::vector<int32_t> boxes;  // per page 0..last
  };
  const Case cases[] = {
      {0, 0, {0}}, {1, 0, {1}}, {3, 0, {3}}, {4, 1, {3, 1}}, {7, 2, {3, 3, 1}}, {6, 1, {3, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    EXPECT_EQ(gamemode::SelectLastPage(c.count), c.last_page);
    for (int32_t page = 0; page <= c.last_page; ++page) {
      EXPECT_EQ(gamemode::SelectBoxesOnPage(c.count, page), c.boxes[static_cast<size_t>(page)]);
    }
    EXPECT_EQ(gamemode::SelectBoxesOnPage(c.count, c.last_page + 1), 0);
  }
}

TEST(SelectRules, EnableTableIsReadOnlyInsideTheBankAndUnderItsFlag) {
  std::vector<CScriptValue> global(20, CScriptValue(1));
  global[11] = CScriptValue(0);  // page 0, box 1 with base 10
  global[14] = CScriptValue(0);  // page 1, box 1 with base 10
  global[19] = CScriptValue(0);
  struct Case {
    uint32_t flags;
    int32_t base, page, box;
    bool enabled;
  };
  const Case cases[] = {
      {0x1000, 10, 0, 0, true},
      {0x1000, 10, 0, 1, false},
      {0x1000, 10, 1, 1, false},
      {0x0000, 10, 0, 1, true},   // the table only counts under 0x1000
      {0x1000, -1, 0, 1, true},   // -1: no table
      {0x1000, 19, 0, 0, false},  // the bank's last entry is read
      {0x1000, 19, 0, 1, true},   // one past it: enabled, nothing read
      {0x1000, 2147483647, 5, 2, true},  // far outside, no wrap into the bank
      {0x1000, -5, 0, 0, true},
      {0x1000, -13, 5, 2, true},  // -13 + 15 + 2 = 4 is inside: read
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.base << " " << c.page << " " << c.box);
    const bool expected = c.base == -13 ? global[4].GetIntDeref() != 0 : c.enabled;
    EXPECT_EQ(gamemode::IsChoiceEnabled(c.flags, c.base, c.page, c.box, &global), expected);
  }
  EXPECT_TRUE(gamemode::IsChoiceEnabled(0x1000, 10, 0, 1, nullptr));
}

TEST(SelectRules, KeyboardWalk) {
  // The menu answers only for its own bottom row.
  auto menu = [](SelectArrow arrow, const CStringUTF8& from) {
    if (from == CStringUTF8("parent_menu:close") && arrow == SelectArrow::kRight) {
      return CStringUTF8("parent_menu:voice");
    }
    if (from == CStringUTF8("parent_menu:voice") && arrow == SelectArrow::kLeft) {
      return CStringUTF8("parent_menu:close");
    }
    return CStringUTF8();
  };
  struct Case {
    SelectArrow arrow;
    const char* from;
    int32_t last_box;
    bool adv, prev, next;
    const char* to;
  };
  using A = SelectArrow;
  const Case cases[] = {
      {A::kUp, "", 2, true, false, false, "box0:bt"},
      {A::kDown, "", 2, true, false, false, "box0:bt"},
      {A::kLeft, "", 2, true, false, false, "box0:bt"},
      {A::kRight, "", 2, true, false, false, "box0:bt"},
      {A::kDown, "box0:bt", 2, true, false, false, "box1:bt"},
      {A::kDown, "box1:bt", 2, true, false, false, "box2:bt"},
      {A::kDown, "box2:bt", 2, true, false, false, "parent_menu:close"},  // last box, adv
      {A::kDown, "box2:bt", 2, false, false, false, "parent_menu:menu"},  // last box, comic
      {A::kDown, "box0:bt", 0, true, false, false, "parent_menu:close"},  // one box
      {A::kUp, "box2:bt", 2, true, false, false, "box1:bt"},
      {A::kUp, "box0:bt", 2, true, false, false, ""},
      {A::kUp, "parent_menu:close", 1, true, false, false, "box1:bt"},
      {A::kUp, "parent_menu:menu", 0, false, false, false, "box0:bt"},
      {A::kUp, "parent_menu:seek", 2, true, false, false, "box2:bt"},
      {A::kRight, "parent_menu:close", 2, true, false, false, "parent_menu:voice"},
      {A::kLeft, "parent_menu:voice", 2, true, false, false, "parent_menu:close"},
      {A::kLeft, "box1:bt", 2, true, true, true, "prev"},
      {A::kLeft, "box1:bt", 2, true, false, true, ""},
      {A::kRight, "box1:bt", 2, true, true, true, "next"},
      {A::kRight, "box1:bt", 2, true, true, false, ""},
      {A::kRight, "prev", 2, true, true, true, "box0:bt"},
      {A::kLeft, "prev", 2, true, true, true, ""},
      {A::kUp, "prev", 2, true, true, true, ""},
      {A::kLeft, "next", 2, true, true, true, "box0:bt"},
      {A::kRight, "next", 2, true, true, true, ""},
      {A::kDown, "next", 2, true, true, true, ""},
      // A menu path the menu has no move for: no target (never a made-up box).
      {A::kUp, "child_menu:log", 2, true, false, false, ""},
      {A::kDown, "child_menu:log", 2, true, false, false, ""},
      {A::kDown, "boxes", 2, true, false, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << static_cast<int>(c.arrow) << " from '" << c.from << "'");
    gamemode::SelectNavigation nav;
    nav.last_box = c.last_box;
    nav.adv = c.adv;
    nav.prev_visible = c.prev;
    nav.next_visible = c.next;
    nav.menu = menu;
    EXPECT_EQ(gamemode::SelectArrowTarget(c.arrow, CStringUTF8(c.from), nav).str(), c.to);
  }
}

TEST(SelectRules, LeftFlickGoesBackOnlyToAPointBeforeTheLastIndex) {
  const int32_t last = 6;
  struct Case {
    int32_t current, target;
  };
  const Case cases[] = {{0, -1}, {1, 0}, {5, 4}, {6, 5}, {7, -1}, {last + 2, -1}, {-1, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.current);
    EXPECT_EQ(gamemode::SelectFlickTarget(c.current, last), c.target);
  }
}

// ---- Whole choices ----

// Pointer spots of the "select" fixture (boxes at (500, 100 + 100 i), 40 x 20;
// prev (500, 420), next (700, 420)) and of the system menu's bottom row.
std::string BoxSpot(int box) { return "520 " + std::to_string(110 + 100 * box); }
constexpr const char kPrevSpot[] = "520 430";
constexpr const char kNextSpot[] = "720 430";
constexpr const char kSeekSpot[] = "1100 535";
constexpr const char kNowhere[] = "10 10";

std::string Click(int frame, const std::string& at) {
  return std::to_string(frame) + " mousemove " + at + "\n" + std::to_string(frame + 8) +
         " mousedown left\n" + std::to_string(frame + 16) + " mouseup left\n";
}
std::string Key(int frame, const char* code) {
  return std::to_string(frame) + " keydown " + code + "\n" + std::to_string(frame + 8) + " keyup " +
         code + "\n";
}

// What a frame of the running choice shows.
struct Shown {
  int32_t page = 0;
  int32_t boxes = 0;  // bit i: box i visible
  bool prev = false;
  bool next = false;
  bool operator==(const Shown&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Shown& s) {
  return out << "page " << s.page << " boxes " << s.boxes << " prev " << s.prev << " next " << s.next;
}

class FrameTask final : public IAppTask {
 public:
  explicit FrameTask(std::function<void()> each) : IAppTask(0, true), m_each(std::move(each)) {}
  void Execute() override { m_each(); }

 private:
  std::function<void()> m_each;
};

gamemode::CExSelectObject* SelectObject() {
  gamemode::CExSelect* module = PlayGame::Manager()->GetSelect();
  return module != nullptr ? module->GetSelectObject() : nullptr;
}

std::string ChoiceLines(const std::vector<int32_t>& values) {
  std::string lines = "call 22 0\n";
  for (size_t i = 0; i < values.size(); ++i) {
    lines += "push " + std::to_string(values[i]) + "\nchoice {\n text \"C" + std::to_string(i) + "\"\n}\n";
  }
  return lines;
}

// A game with the choice package, a fade of 40 ms at 5 ms a frame.
struct ChoiceGame {
  ChoiceGame() {
    game.args.Set("DecideSound", "se_decide").Set("CursorOverSound", "se_over");
    game.args.Set("ScreenFadeTime", 40).Set("ReadTextColour", 0x808080);
    game.h.ms_per_frame = 5;
    game.h.frames = 4000;
    game.h.after_write = [this] {
      play_test::WritePlayPackages(game.h.game.dir());
      std::ofstream(game.h.game.dir() / "ui/select.style") << play_test::Fixture("select.style");
    };
  }

  // Runs `before` (assembly), the choice over `values`, then pops the result.
  void Run(const std::vector<int32_t>& values, const std::string& before = "") {
    game.Check([this] {
      if (setup) setup();
      GetApp()->GetTaskList()->Add(&task);
    });
    game.Check([this] {
      CScriptVM* vm = GetDocument()->GetVM();
      depth_after = vm->GetValueStack().size();
      result = vm->PopInt();
      if (after) after();
    });
    game.Run(std::string(play_test::kCheckpoint) + before + (choices.empty() ? ChoiceLines(values) : choices) +
                 "call 100 0 18 0\n" +
                 play_test::kCheckpoint,
             /*record_channels=*/true);
    EXPECT_TRUE(game.AllChecked()) << game.h.output.out << game.h.output.err;
  }

  std::vector<std::string> Effects() const {
    std::vector<std::string> effects;
    for (const std::string& line : game.h.Log("effect0 ")) {
      if (line.rfind("Play(", 0) == 0) effects.push_back(line.substr(5, line.find(',') - 5));
    }
    return effects;
  }

  // Records what the running choice shows whenever it changes.
  void WatchShown() {
    each_frame = [this] {
      gamemode::CExSelectObject* object = SelectObject();
      if (object == nullptr || !object->IsRunning() || !object->IsShown()) return;
      Shown now;
      now.page = object->GetPage();
      CStylePackage* package = PlayGame::Package("select");
      for (int i = 0; i < 3; ++i) {
        CStyleObject* box = package->Find(CStringUTF8("box" + std::to_string(i)));
        if (box != nullptr && box->IsVisible()) now.boxes |= 1 << i;
      }
      now.prev = package->Find(CStringUTF8("prev"))->IsVisible();
      now.next = package->Find(CStringUTF8("next"))->IsVisible();
      if (shown.empty() || !(shown.back() == now)) shown.push_back(now);
    };
  }

  PlayGame game;
  std::string choices;  // the choice lines (empty: made from the values)
  std::function<void()> setup;
  std::function<void()> after;
  std::function<void()> each_frame;
  FrameTask task{[this] {
    if (each_frame) each_frame();
  }};
  int32_t result = -99;
  size_t depth_after = 0;
  std::vector<Shown> shown;
};

TEST(Select, PagesThroughTheChoicesAndReturnsTheValuePlusOne) {
  struct Case {
    int32_t count;
    std::string events;
    int32_t result;  // value of the decided entry + 1 (entry k has value 10 k)
    std::vector<Shown> shown;
  };
  const Case cases[] = {
      {1, Click(400, BoxSpot(0)), 1, {{0, 0b001, false, false}}},
      {3, Click(400, BoxSpot(2)), 21, {{0, 0b111, false, false}}},
      {4, Click(400, kNextSpot) + Click(500, BoxSpot(0)), 31,
       {{0, 0b111, false, true}, {1, 0b001, true, false}}},
      // Forward twice, back once, forward again, then the last entry.
      {7, Click(400, kNextSpot) + Click(460, kNextSpot) + Click(520, kPrevSpot) + Click(580, kNextSpot) +
              Click(640, kNextSpot) + Click(700, BoxSpot(0)),
       61,
       {{0, 0b111, false, true},
        {1, 0b111, true, true},
        {2, 0b001, true, false},
        {1, 0b111, true, true},
        {2, 0b001, true, false}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    ChoiceGame g;
    g.game.h.events = c.events;
    g.WatchShown();
    std::vector<int32_t> values;
    for (int32_t k = 0; k < c.count; ++k) values.push_back(10 * k);
    int32_t last_page = -1;
    std::vector<std::string> captions;
    g.after = [&] {
      last_page = SelectObject()->GetLastPage();
      for (int i = 0; i < 3; ++i) {
        auto* text = dynamic_cast<CTextAreaStyleObject*>(
            gamemode::FindObjectByPath(CStringUTF8("box" + std::to_string(i) + ":text"), PlayGame::Package("select")));
        captions.push_back(text->GetText().str());
      }
    };
    g.Run(values);
    EXPECT_EQ(g.result, c.result) << g.game.h.output.out;
    EXPECT_EQ(last_page, gamemode::SelectLastPage(c.count));
    EXPECT_EQ(g.shown, c.shown);
    // The page decided on keeps its captions (entry k reads "C<k>").
    const int32_t page = c.shown.back().page;
    EXPECT_EQ(captions[0], "C" + std::to_string(3 * page));
  }
}

TEST(Select, AnEmptyListEndsAtOnceWithZero) {
  ChoiceGame g;
  g.Run({});
  EXPECT_EQ(g.result, 0);
  EXPECT_TRUE(g.Effects().empty());
}

TEST(Select, TheEnableTableGreysOutAndRefusesItsChoices) {
  struct Case {
    const char* name;
    bool flag;
    int32_t base;
    bool box1_enabled;
  };
  const Case cases[] = {
      {"table on", true, 10, false},
      {"flag clear", false, 10, true},
      {"base beyond the bank", true, 5000, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ChoiceGame g;
    // Box 1 first, then box 0: a disabled box 1 leaves box 0 to decide.
    g.game.h.events = Click(400, BoxSpot(1)) + Click(480, BoxSpot(0));
    uint32_t colour = 0;
    g.after = [&] {
      auto* text = dynamic_cast<CTextAreaStyleObject*>(
          gamemode::FindObjectByPath(CStringUTF8("box1:text"), PlayGame::Package("select")));
      colour = text->GetFrontColor();
    };
    // Global 10 and 12 := 1, Global 11 := 0 (the bank starts at 0).
    std::string before = "push 1\npush 10\nassign.global\npush 0\npush 11\nassign.global\npush 1\npush 12\nassign.global\n";
    if (c.flag) before += "call 0 2 0x1000 1\n";
    before += "call 100 0 18 1 " + std::to_string(c.base) + "\n";
    g.Run({5, 6, 7}, before);
    EXPECT_EQ(g.result, c.box1_enabled ? 7 : 6);
    EXPECT_EQ(colour, c.box1_enabled ? 0xFFFFFFFFu : 0xFF808080u);
    // A disabled box gives neither the cursor-over nor the decide sound: the
    // sounds heard are those of the box decided.
    EXPECT_EQ(g.Effects(), (std::vector<std::string>{"se_over", "se_decide"}));
  }
}

TEST(Select, SkipContinueDecidesWhetherAutoAndSkipSurviveTheChoice) {
  for (int32_t keep : {0, 1}) {
    SCOPED_TRACE(keep);
    ChoiceGame g;
    g.game.h.events = Click(400, BoxSpot(0));
    std::pair<int32_t, int32_t> during{-1, -1};
    g.setup = [&] {
      gamemode::CExSysInfo* info = PlayGame::Manager()->GetSysInfo();
      info->SetValue(CStringUTF8("Text:SkipContinue"), keep);
      info->SetValue(CStringUTF8("Game:Auto"), 1);
      info->SetValue(CStringUTF8("Text:TextSkip"), 1);
    };
    g.each_frame = [&] {
      gamemode::CExSelectObject* object = SelectObject();
      if (object == nullptr || !object->IsShown()) return;
      during = {PlayGame::Menu()->m_auto ? 1 : 0, PlayGame::Menu()->m_skip ? 1 : 0};
    };
    std::pair<int32_t, int32_t> settings{-1, -1};
    g.after = [&] {
      gamemode::CExSysInfo* info = PlayGame::Manager()->GetSysInfo();
      settings = {info->GetInt(CStringUTF8("Game:Auto")), info->GetInt(CStringUTF8("Text:TextSkip"))};
    };
    g.Run({0});
    EXPECT_EQ(g.result, 1);
    EXPECT_EQ(during, std::make_pair(keep, keep));
    EXPECT_EQ(settings, std::make_pair(keep, keep));
  }
}

TEST(Select, ArrowKeysMoveThePointerAndEnterDecides) {
  struct Case {
    const char* name;
    std::string events;
    int32_t result;
  };
  const Case cases[] = {
      // Nothing under the pointer: down goes to box 0; Enter decides it.
      {"down, enter", std::string("380 mousemove ") + kNowhere + "\n" + Key(400, "0xD0") + Key(440, "0x1C"), 1},
      {"down, down, enter",
       std::string("380 mousemove ") + kNowhere + "\n" + Key(400, "0xD0") + Key(440, "0xD0") + Key(480, "0x1C"), 2},
      // From box 0 right goes to "next"; Enter there turns the page; the
      // pointer stays on "next", left goes back to box 0 of page 1.
      {"right to next, enter, left, enter",
       std::string("380 mousemove ") + BoxSpot(0) + "\n" + Key(400, "0xCD") + Key(440, "0x1C") +
           Key(500, "0xCB") + Key(540, "0x1C"),
       4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ChoiceGame g;
    g.game.h.events = c.events;
    g.Run({0, 1, 2, 3});
    EXPECT_EQ(g.result, c.result) << g.game.h.output.out;
  }
}

TEST(Select, DecidedValueWrapsAndHistoryFlagComesBack) {
  ChoiceGame g;
  g.game.h.events = Click(400, BoxSpot(0));
  bool history_during = true;
  bool history_after = false;
  g.setup = [&] { GetDocument()->ChangeSystemFlag(0x10, 1); };
  g.each_frame = [&] {
    gamemode::CExSelectObject* object = SelectObject();
    if (object != nullptr && object->IsShown()) history_during = GetDocument()->ChangeSystemFlag(0x10, 2);
  };
  g.after = [&] { history_after = GetDocument()->ChangeSystemFlag(0x10, 2); };
  g.Run({2147483647});
  EXPECT_EQ(g.result, -2147483647 - 1);
  EXPECT_FALSE(history_during);
  EXPECT_TRUE(history_after);
}

// Three rewind points (current point 2) before the choice; Global 2 counts
// the passes after the second one (the Global bank survives a jump).
// A point resumes at the label its marker names.
constexpr const char kThreePoints[] =
    ".labels p0 p1 p2\nmarker 0 1\np0:\nmarker 1 1\np1:\n"
    "push 0\npush 2\nread.global\npush 1\nadd\npush 2\nassign.global\nmarker 2 1\np2:\n";

int32_t GlobalAt(size_t index) { return GetDocument()->GetVariableTable()->bank1[index].GetIntDeref(); }

TEST(Select, TheSeekBarGoesOnReturnsAheadOrJumpsBack) {
  struct Case {
    const char* name;
    int32_t bar;  // the bar's answer at the first opening
    int32_t result;
    int32_t passes;  // after the second point
  };
  const Case cases[] = {
      {"no target", -1, 1, 1},
      {"the current point", 2, 1, 1},
      {"ahead", 3, -2, 1},
      {"behind", 0, 1, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ChoiceGame g;
    // The menu's seek button is the comic presentation's.
    g.game.args.Set("SeekButtonsEnabled", 1).Set("PresentationMode", "comic");
    // The seek button, then (after going on or coming back) box 0.
    g.game.h.events = Click(400, kSeekSpot) + Click(700, BoxSpot(0));
    int32_t opened = 0;
    int32_t current_at_open = -9;
    g.setup = [&] {
      gamemode::SelectLinks& links = SelectObject()->Links();
      links.run_seek_bar = [&] {
        current_at_open = PlayGame::Manager()->GetSeekManager()->GetCurrentIndex();
        return opened++ == 0 ? c.bar : -1;
      };
      links.seek_target_point = [&] { return c.bar; };
    };
    int32_t passes = 0;
    g.after = [&] { passes = GlobalAt(2); };
    g.Run({0, 1}, kThreePoints);
    EXPECT_EQ(g.result, c.result) << g.game.h.output.out;
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(current_at_open, 2);
    EXPECT_EQ(passes, c.passes) << g.game.h.output.out << g.game.h.output.err;
  }
}

TEST(Select, ALeftFlickJumpsBackOnePointBelowTheLastIndex) {
  struct Case {
    int32_t last_index;
    int32_t passes;
  };
  // The current point is 2: the flick names point 1, refused when the last
  // index is 1 (the target must lie below it).
  const Case cases[] = {{6, 2}, {2, 2}, {1, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.last_index);
    ChoiceGame g;
    g.game.args.Set("SeekButtonsEnabled", 1);
    g.game.h.events = "400 touchdown 900 300\n410 touchmove 700 300\n420 touchup 700 300\n" + Click(700, BoxSpot(0));
    int32_t target = -9;
    g.setup = [&] {
      gamemode::SelectLinks& links = SelectObject()->Links();
      links.seek_last_index = [&] { return c.last_index; };
      links.set_seek_target = [&](int32_t t) { target = t; };
      links.seek_target_point = [&] { return target; };
    };
    int32_t passes = 0;
    g.after = [&] { passes = GlobalAt(2); };
    g.Run({0, 1}, kThreePoints);
    EXPECT_EQ(g.result, 1) << g.game.h.output.out;
    EXPECT_EQ(passes, c.passes);
    EXPECT_EQ(target, c.passes == 2 ? 1 : -9);
  }
}

TEST(Select, WheelUpAndBackspaceOpenTheBacklogAndTheBoxesComeBack) {
  struct Case {
    const char* name;
    std::string events;
    bool history;
    int32_t opened;
  };
  const Case cases[] = {
      {"wheel up", "400 wheel 1\n", true, 1},
      {"wheel up without history", "400 wheel 1\n", false, 0},
      {"wheel down", "400 wheel -1\n", true, 0},
      {"backspace", Key(400, "0x0E"), true, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ChoiceGame g;
    g.game.h.events = c.events + Click(600, BoxSpot(1));
    int32_t opened = 0;
    bool hidden_while_open = false;
    g.setup = [&] {
      SelectObject()->Links().open_backlog = [&] {
        ++opened;
        hidden_while_open = !SelectObject()->IsShown();
      };
    };
    // A message recorded into the history first, when asked.
    const std::string before = c.history ? "call 0 2 0x10 1\ntext \"hello\"\ncall 0 16\n" : "";
    g.Run({0, 1}, before);
    EXPECT_EQ(g.result, 2) << g.game.h.output.out;
    EXPECT_EQ(opened, c.opened);
    if (c.opened > 0) {
      EXPECT_TRUE(hidden_while_open);
    }
  }
}

// Only what the thumbnail's size is read from.
constexpr const char kThumbPackage[] = R"({"package":"play_set.json","group":[{"base":{"name":"box0","no":1,
"atr":100,"fbShow":true,"fbGroup":false,"group":"","x":0,"y":0,"w":0,"h":0},"edit":true}],
"image":[{"base":{"name":"thumb","no":2,"atr":0,"fbShow":true,"fbGroup":true,"group":"box0","type":1,"sub":0,
"object":"panel","x":0,"y":0,"w":160,"h":90}}],"button":[],"checkbox":[],"textarea":[],"num":[],"input":[],
"scrollbar":[],"slider":[]})";

TEST(Select, StartTakesAFreshCaptureAndSavesAutomaticallyWhenAsked) {
  for (int32_t auto_save : {0, 1}) {
    SCOPED_TRACE(auto_save);
    ChoiceGame g;
    g.game.h.events = Click(400, BoxSpot(0));
    g.setup = [&] {
      PlayGame::Manager()->GetSysInfo()->SetValue(CStringUTF8("System:AutoSave"), auto_save);
      PlayGame::Manager()->CurrentMessageText() = CStringUTF8("left over");
    };
    bool captured = false;
    std::string captured_text = "?";
    g.after = [&] {
      captured = PlayGame::Manager()->IsCaptureTaken();
      captured_text = PlayGame::Manager()->GetCapturedText().str();
    };
    // The thumbnail's size comes from "saveload_box" (box0:thumb).
    g.game.h.after_write = [&g, inner = g.game.h.after_write] {
      inner();
      std::ofstream(g.game.h.game.dir() / "ui/saveload_box.style") << kThumbPackage;
    };
    g.Run({0, 1}, "call 0 2 4 1\n" + play_test::LoadPlayPackages({"saveload_box"}));  // a game in progress
    EXPECT_EQ(g.result, 1);
    EXPECT_TRUE(captured);
    EXPECT_EQ(captured_text, "");  // the message text is emptied first
    const std::filesystem::path save = g.game.h.game.dir() / "save";
    std::string files;
    for (const auto& entry : std::filesystem::directory_iterator(save)) files += entry.path().filename().string() + " ";
    EXPECT_EQ(std::filesystem::exists(save / "adv_thumb51.dat"), auto_save != 0) << files;
    if (auto_save != 0) {
      // The index names slot 50 as the newest automatic save.
      const std::vector<uint8_t> index = test_game::ReadBytes(save / "adv_saveload.json");
      const std::string text(index.begin(), index.end());
      EXPECT_NE(text.find("\"auto\": 50"), std::string::npos) << text.substr(0, 80);
    }
  }
}

TEST(Select, SystemMenuPathsWhileTheBoxesAreUp) {
  constexpr const char kSaveLoadSpot[] = "60 575";
  constexpr const char kLogSpot[] = "120 575";
  constexpr const char kCloseSpot[] = "920 535";
  struct Case {
    const char* name;
    std::string before;
    std::string events;
    int32_t saveloads, backlogs;
    bool hidden;  // the boxes were put away while the choice ran
  };
  const Case cases[] = {
      {"save/load in a game", "call 0 2 4 1\n", Click(400, kSaveLoadSpot), 1, 0, true},
      {"save/load refused under 0x1000", "call 0 2 4 1\ncall 0 2 0x1000 1\n", Click(400, kSaveLoadSpot), 0, 0,
       false},
      {"save/load refused outside a game", "call 0 2 4 0\n", Click(400, kSaveLoadSpot), 0, 0, false},
      {"log without history", "", Click(400, kLogSpot), 0, 0, false},
      // Close puts the boxes away; the next release anywhere brings them back.
      {"close", "", Click(400, kCloseSpot) + Click(480, kNowhere), 0, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ChoiceGame g;
    g.game.h.events = c.events + Click(700, BoxSpot(0));
    int32_t saveloads = 0;
    int32_t backlogs = 0;
    bool hidden = false;
    std::string source_text = "?";
    g.setup = [&] {
      gamemode::SelectLinks& links = SelectObject()->Links();
      links.open_saveload = [&](const gamemode::CaptureRecord& record) {
        ++saveloads;
        source_text = record.text.str();
      };
      links.open_backlog = [&] { ++backlogs; };
    };
    g.each_frame = [&] {
      gamemode::CExSelectObject* object = SelectObject();
      const uint64_t frame = GetApp()->GetCurrentFrameNumber();
      // Between the menu click and the box's (which fades the boxes out).
      if (object != nullptr && object->IsRunning() && !object->IsShown() && frame > 400 && frame < 700) {
        hidden = true;
      }
    };
    g.Run({0, 1}, c.before);
    EXPECT_EQ(g.result, 1) << g.game.h.output.out;
    EXPECT_EQ(saveloads, c.saveloads);
    EXPECT_EQ(backlogs, c.backlogs);
    EXPECT_EQ(hidden, c.hidden);
    if (c.saveloads > 0) {
      EXPECT_EQ(source_text, "");
    }
  }
}

TEST(Select, CaptionsRunAloneAFailingOneIsReportedAndTheStackStaysBalanced) {
  ChoiceGame g;
  g.game.h.events = Click(400, BoxSpot(1));
  // The second caption asks module 22 for a choice that does not exist: a
  // script error, and a value pushed inside the caption's run.
  g.choices = "call 22 0\npush 4\nchoice {\n text \"A\"\n}\npush 5\nchoice {\n text \"B\"\n call 22 2 99\n}\n";
  size_t depth_before = 0;
  g.setup = [&] { depth_before = GetDocument()->GetVM()->GetValueStack().size(); };
  std::string captions;
  std::string buffer;
  g.after = [&] {
    for (const char* path : {"box0:text", "box1:text"}) {
      captions += dynamic_cast<CTextAreaStyleObject*>(
                      gamemode::FindObjectByPath(CStringUTF8(path), PlayGame::Package("select")))
                      ->GetText()
                      .str() + "|";
    }
    buffer = GetDocument()->GetTextBuffer().str();
  };
  // Text the script left pending is neither the first caption's nor lost.
  g.Run({}, "text \"pending\"\n");
  EXPECT_EQ(g.result, 6);
  EXPECT_EQ(captions, "A|B|");
  EXPECT_EQ(buffer, "pending");
  // Only the result was left for the script.
  EXPECT_EQ(g.depth_after, depth_before + 1);
  EXPECT_NE(g.game.h.output.out.find("invalid vector subscript"), std::string::npos) << g.game.h.output.out;
}

}  // namespace
