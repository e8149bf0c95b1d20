// The comic pages: the two page containers, page loads into the one off
// screen, the first turn's cross-fade, the slide or switch of later turns,
// the release of the old page and the window opacity, in a real game with a
// stand-in for the page screen.
#include "gamemode/play/comic_pages.h"

#include "extension/fade_manager.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>

#include "core/app/run_object.h"
#include "core/app/vuma_win_app.h"
#include "core/app/vuma_win_doc.h"
#include "modules/func_style.h"
#include "modules/sprite_registry.h"
#include "render/container_sprite.h"
#include "tests/gamemode/play/play_game.h"
#include "tests/support/png_files.h"
#include "tests/support/temp_folder.h"
#include "ui/style_object.h"
#include "ui/style_package.h"

namespace {

using gamemode::CExComicFunc;

TEST(ComicPages, TheOpaquePartIsThePictureOnTheScreen) {
  struct Row {
    int32_t px, w;
    int32_t x, length;
  };
  // A 1280 x 720 screen; rows of the picture's x offset and width.
  const Row rows[] = {
      {0, 1280, 0, 1280},     {-100, 1280, 100, 1180}, {100, 1280, 0, 1180},
      {-1400, 1280, 0, 0},    {0, 1600, 0, 1280},      {-100, 1600, 100, 1280},
      {100, 1600, 0, 1180},   {-1400, 1600, 1400, 200},
  };
  for (const Row& row : rows) {
    const gamemode::AlphaRect part = gamemode::ScreenPartOfPicture(row.px, 0, row.w, 720, 1280, 720);
    SCOPED_TRACE(std::to_string(row.px) + " " + std::to_string(row.w));
    EXPECT_EQ(part.x, row.length == 0 ? 0 : row.x);
    EXPECT_EQ(part.w, row.length);
    EXPECT_EQ(part.h, row.length == 0 ? 0 : 720);
  }
  // Off the bottom and far off: nothing.
  EXPECT_EQ(gamemode::ScreenPartOfPicture(0, 720, 1280, 720, 1280, 720).w, 0);
  EXPECT_EQ(gamemode::ScreenPartOfPicture(INT32_MIN, INT32_MAX, 1280, 720, 1280, 720).w, 0);
}

TEST(ComicPages, WindowOpacityFollowsTheSetting) {
  EXPECT_EQ(gamemode::ComicWindowAlpha(30), 178);
  EXPECT_EQ(gamemode::ComicWindowAlpha(0), 255);
  EXPECT_EQ(gamemode::ComicWindowAlpha(100), 0);
  EXPECT_EQ(gamemode::ComicWindowAlpha(150), 0);
  EXPECT_EQ(gamemode::ComicWindowAlpha(-5), 255);
}

// The page screen stands in: its run object ends at once.
class StandInScreen final : public gamemode::IComicScreen {
 public:
  struct Run final : CRunObject {
    bool Update() override { return false; }
  };
  CRunObject& RunObject() override { return run; }
  void SetSeekPending(bool pending) override { seek_pending = pending; }
  bool IsPageShown() const override { return shown; }
  void HidePageAndWait() override { ++hides; shown = false; }
  void ForgetPage() override { ++forgets; }

  Run run;
  bool seek_pending = false;
  bool shown = false;
  int hides = 0;
  int forgets = 0;
};

// A page: a panel group with a picture (kind 0) and a window picture (kind 1).
std::string PagePackage(int x) {
  const std::string at = std::to_string(x);
  return R"({
 "package": "play_set.json",
 "group": [
  {"base": {"name": "panel", "no": 1, "atr": 0, "fbShow": true, "fbGroup": false, "group": "",
            "x": )" + at + R"(, "y": 100, "w": 0, "h": 0}, "edit": true}
 ],
 "image": [
  {"base": {"name": "pic", "no": 2, "atr": 0, "fbShow": true, "fbGroup": true, "group": "panel",
            "type": 1, "sub": 0, "object": "panel", "x": 0, "y": 0, "w": 400, "h": 200}},
  {"base": {"name": "wnd", "no": 3, "atr": 0, "fbShow": true, "fbGroup": false, "group": "",
            "type": 1, "sub": 0, "object": "mark", "x": 20, "y": 600, "w": 24, "h": 24}}
 ],
 "button": [], "checkbox": [], "textarea": [], "num": [], "input": [], "scrollbar": [],
 "slider": []
})";
}

class ComicGame : public ::testing::Test {
 protected:
  void SetUp() override {
    // The background lies under the pages.
    game.args.Set("PresentationMode", "comic").Set("PageAnimeTime", 500).Set("ImagePriority", 1);
    auto write_play = game.h.after_write;
    game.h.after_write = [this, write_play] {
      if (write_play) write_play();
      for (auto [name, x] : {std::pair{"a", 100}, {"b", 300}, {"c", 500}}) {
        std::ofstream(game.h.game.dir() / (std::string("ui/page_") + name + ".style"))
            << PagePackage(x);
      }
    };
    game.h.game_modules = [this](gamemode::GameModeFactory& factory) {
      factory.Set(gamemode::GameModeCell::kComicFunc, [this](const gamemode::ModuleCreateArgs& args) {
        auto module = std::make_unique<CExComicFunc>(args.context);
        module->CreateObject([this](gamemode::TemplateContext&, CExComicFunc&) {
          auto screen = std::make_unique<StandInScreen>();
          this->screen = screen.get();
          return screen;
        });
        return std::unique_ptr<ExModule>(std::move(module));
      });
    };
  }

  static CExComicFunc* Pages() { return play_test::PlayGame::Manager()->GetComicFunc<CExComicFunc>(); }
  static render::CContainerSprite* Container(int index) { return Pages()->GetContainer(index); }
  static int32_t X(int index) { return Container(index)->GetPosition().x; }
  static NamedObjectMap<CDocumentObject>& Packages() { return GetDocument()->GetStylePackages(); }
  static bool Registered(const char* name) { return Packages().count(CStringUTF8(name)) != 0; }
  static CStylePackage* Package(const char* name) {
    auto found = Packages().find(CStringUTF8(name));
    return found == Packages().end() ? nullptr : dynamic_cast<CStylePackage*>(found->second.get());
  }
  static bool SetRegistered(const char* name) {
    return GetDocument()->GetPackageImageSets().count(CStringUTF8(name)) != 0;
  }

  play_test::PlayGame game;
  StandInScreen* screen = nullptr;
};

TEST_F(ComicGame, ContainersPagesTurnsAndRelease) {
  game.Check([] {
    // Creation: two texture containers of the screen's size, filed by number.
    IdObjectMap* registry = modules::FindSpriteRegistry(*GetDocument());
    ASSERT_NE(registry, nullptr);
    EXPECT_EQ(modules::FindRegistered(*registry, gamemode::kComicContainer1Number), Container(0));
    EXPECT_EQ(modules::FindRegistered(*registry, gamemode::kComicContainer2Number), Container(1));
    for (int i = 0; i < 2; ++i) {
      render::CContainerSprite* container = Container(i);
      EXPECT_EQ(container->GetPriority(), gamemode::kComicContainerPriority);
      EXPECT_TRUE(container->IsVisible());
      EXPECT_EQ(container->GetRect().right - container->GetRect().left, 1280);
      EXPECT_EQ(container->GetClipRect().right, 1280);
      EXPECT_EQ(container->GetClipRect().bottom, 720);
    }
    EXPECT_EQ(X(0), 0);
    EXPECT_EQ(X(1), -1280);
  });
  game.Check([] {
    // The first page went into the container off screen, hidden, with the
    // panel at priority 2 and the window at the setting's opacity.
    CStylePackage* page = Package("page_a");
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(Pages()->OffScreenContainer(), Container(1));
    EXPECT_EQ(Container(1)->GetChildren().size(), 2u);
    EXPECT_FALSE(page->Find(CStringUTF8("panel"))->IsVisible());
    EXPECT_EQ(page->Find(CStringUTF8("panel"))->GetPriority(), gamemode::kComicPanelPriority);
    EXPECT_EQ(page->Find(CStringUTF8("wnd"))->GetAlpha(), 178);
    EXPECT_EQ(Pages()->GetPageNumber(), 0);
  });
  game.Check([] {
    // The first turn: the page in place at once, no slide.
    EXPECT_EQ(X(1), 0);
    EXPECT_EQ(X(0), -1280);
    EXPECT_EQ(Pages()->GetShownName(), CStringUTF8("page_a"));
  });
  game.Check([] {
    EXPECT_EQ(Pages()->OffScreenContainer(), Container(0));
    EXPECT_EQ(Container(0)->GetChildren().size(), 2u);
    EXPECT_EQ(Pages()->GetPreviousName(), CStringUTF8("page_a"));
  });
  game.Check([] {
    // A slide: the new page at (0, 0), the old one a screen to the right,
    // emptied, its package gone; the sheet stays for page b.
    EXPECT_EQ(X(0), 0);
    EXPECT_EQ(X(1), 1280);
    EXPECT_TRUE(Container(1)->GetChildren().empty());
    EXPECT_FALSE(Registered("page_a"));
    EXPECT_TRUE(Registered("page_b"));
    EXPECT_TRUE(SetRegistered("play_set.json"));
    // A script releases the off-screen container between pages.
    modules::ReleaseRegistered(*modules::FindSpriteRegistry(*GetDocument()),
                               gamemode::kComicContainer2Number);
  });
  game.Check([] {
    // Page c went into the container made again under its number.
    render::CContainerSprite* again = Container(1);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->GetChildren().size(), 2u);
    EXPECT_TRUE(Registered("page_c"));
  });
  game.Check([this] {
    // With "Comic:PageAnime" 0 the switch is at once; page c is on screen,
    // and loading page c again was refused.
    EXPECT_EQ(Pages()->GetShownName(), CStringUTF8("page_c"));
    EXPECT_FALSE(Registered("page_b"));
    screen->shown = true;
  });
  game.Check([this] {
    // ClosePages hid the page first, then released it.
    EXPECT_EQ(screen->hides, 1);
    EXPECT_EQ(screen->forgets, 1);
    EXPECT_FALSE(Registered("page_c"));
    EXPECT_TRUE(Pages()->GetCurrentName().IsEmpty());
    EXPECT_TRUE(Pages()->GetPreviousName().IsEmpty());
    EXPECT_EQ(X(0), 0);
    EXPECT_EQ(X(1), 0);
    EXPECT_TRUE(Container(0)->GetChildren().empty());
    EXPECT_TRUE(Container(1)->GetChildren().empty());
    EXPECT_TRUE(screen->seek_pending);
    EXPECT_TRUE(Pages()->SeekAllows(7));
  });
  const std::string& chk = play_test::kCheckpoint;
  const test_game::RunOutput& out = game.Run(
      "call 100 0 1 1 \"Text:WndAlpha\" 30\n" + chk +
      "call 100 0 20 0 0 \"ui/page_a.style\"\n" + chk +
      "call 100 0 20 1\n" + chk +
      "call 100 0 20 0 1 \"ui/page_b.style\"\n" + chk +
      "call 100 0 20 1\n" + chk +
      "call 100 0 20 0 2 \"ui/page_c.style\"\n" + chk +
      "call 100 0 1 1 \"Comic:PageAnime\" 0\n"
      "call 100 0 20 1\n"
      "call 100 0 20 0 3 \"ui/page_c.style\"\n" + chk +
      "call 100 0 20 5 1\n"
      "call 100 0 20 3\n" + chk);
  EXPECT_TRUE(game.AllChecked());
  EXPECT_EQ(out.status, 0) << out.out << out.err;
  // The load over the page on screen was refused, naming it.
  ASSERT_EQ(game.h.Boxes().size(), 1u) << out.out;
  EXPECT_NE(game.h.Boxes()[0].find("ページ page_c は表示中です。"), std::string::npos);
}

// The slide, seen in captured frames: halfway through, the old page has
// moved half a screen to the right and the new one shows its right half at
// the left edge; at the end the new page is in place and the old one gone.
TEST_F(ComicGame, TheSlideMovesBothPagesInStep) {
  test_support::TempFolder shots("comic-slide");
  game.h.ms_per_frame = 5;
  game.args.Set(58, 0);  // "Text:WndAlpha" 0: the pictures opaque
  uint64_t slide_frame = 0;
  auto show_panels = [&] {
    // The page screen's part: the panels shown.
    for (const char* name : {"page_a", "page_b"}) {
      if (CStylePackage* page = Package(name)) {
        page->Find(CStringUTF8("panel"))->SetVisible(1);
        page->Find(CStringUTF8("wnd"))->SetVisible(1);
      }
    }
    // The start leaves the screen covered: uncovered at once.
    if (extension::CFadeManager* fade = play_test::PlayGame::Manager()->GetFadeManager()) {
      fade->ClearFade(0);
    }
    slide_frame = GetApp()->GetCurrentFrameNumber();
  };
  const std::string& chk = play_test::kCheckpoint;
  const std::string script = "call 100 0 20 0 0 \"ui/page_a.style\"\n"
                             "call 100 0 20 1\n"
                             "call 100 0 20 0 1 \"ui/page_b.style\"\n" + chk +
                             "call 100 0 20 1\n" + chk + "call 200 10 1000\n";
  // A first run finds the slide's frame; the second captures it.
  game.Check(show_panels);
  game.Check([] {});
  game.Run(script);
  ASSERT_TRUE(game.AllChecked());
  const uint64_t start = slide_frame;
  ASSERT_GT(start, 0u);
  game.checks.clear();
  game.Check(show_panels);
  game.Check([] {});
  // 500 ms at 5 ms a frame: 100 frames.
  game.h.captures = {{start + 80, (shots.path() / "later.png").string()}, {start + 50, (shots.path() / "half.png").string()},
                     {start + 110, (shots.path() / "end.png").string()}};
  const test_game::RunOutput& out = game.Run(script);
  EXPECT_EQ(out.status, 0) << out.out;
  EXPECT_EQ(slide_frame, start);
  auto pixel = [&](const char* name, int x, int y) {
    const test_support::raster::Image image = test_support::ReadPng(shots.path() / (std::string(name) + ".png"));
    return image.inside(x, y) ? image.at(x, y) : 0u;
  };
  // Page a's panel spans x 100-500 and page b's 300-700 (y 100-300); the
  // frames are taken 50 and 80 frames after the turn began (the slide starts
  // a few frames later), so the checks hold for a margin of the slide.
  EXPECT_EQ(pixel("half", 800, 200), play_test::kPanelColour);
  EXPECT_NE(pixel("half", 400, 200), play_test::kPanelColour);
  EXPECT_EQ(pixel("later", 200, 200), play_test::kPanelColour);
  EXPECT_EQ(pixel("later", 1100, 200), play_test::kPanelColour);
  EXPECT_NE(pixel("later", 700, 200), play_test::kPanelColour);
  // The end: b in place, a gone.
  EXPECT_EQ(pixel("end", 500, 200), play_test::kPanelColour);
  EXPECT_NE(pixel("end", 200, 200), play_test::kPanelColour);
  EXPECT_NE(pixel("end", 900, 200), play_test::kPanelColour);
}

}  // namespace

#include "gamemode/play/comic_screen.h"
#include "extension/gamemode/sys_info.h"
#include "gamemode/play/seek_bar.h"
#include "script/script_vm.h"

namespace {

TEST(ComicScreen, FlicksAimOnlyAtPagesBeforeTheLastIndex) {
  struct Row {
    int32_t direction, current, last, target;
  };
  const Row rows[] = {
      {5, 4, 7, 5},   // right: the next page
      {4, 4, 7, 3},   // left: the page before
      {4, 0, 7, -1},  // nothing before the first page
      {5, 5, 7, 6},   // the last page the bar reaches
      {5, 6, 7, -1},  // the last index itself stays refused
      {5, 9, 7, -1},  // past the end
      {1, 4, 7, -1},  // up and down do nothing
      {5, INT32_MAX, INT32_MAX, -1},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(gamemode::ComicFlickTarget(row.direction, row.current, row.last), row.target)
        << row.direction << " " << row.current;
  }
}

TEST(ComicScreen, ThePolicyHasNoTypewriterAndNoBacklogOnTheWheel) {
  const gamemode::ProgressionPolicy policy = gamemode::ComicScreenPolicy();
  EXPECT_FALSE(policy.typewriter);
  EXPECT_FALSE(policy.interruption_cancels_auto);
  EXPECT_FALSE(policy.cancel_asks_under_no_record);
  EXPECT_EQ(policy.wheel_up, gamemode::ProgressionPolicy::WheelUp::kNothing);
}

// A page whose panel "0" holds two text areas, beside a second panel.
std::string TextPage() {
  auto area = [](const char* name, int no, const char* text) {
    return std::string(R"({"base": {"name": ")") + name + R"(", "no": )" + std::to_string(no) +
           R"(, "atr": 0, "fbShow": true, "fbGroup": true, "group": "0", "x": 0, "y": 0, "w": 300, "h": 60},
  "face": "IPAGothic", "cs": 24, "cx": 24, "cy": 30, "rubi": false, "rubi_face": "IPAGothic",
  "rubi_cs": 12, "bold": false, "border": false, "layout": 0, "string": ")" + text +
           R"(", "front_color": 16777215, "border_color": 0, "line_bound": 1, "vertical": false})";
  };
  return R"({
 "package": "play_set.json",
 "group": [
  {"base": {"name": "0", "no": 1, "atr": 0, "fbShow": true, "fbGroup": false, "group": "",
            "x": 100, "y": 100, "w": 0, "h": 0}, "edit": true},
  {"base": {"name": "1", "no": 2, "atr": 0, "fbShow": true, "fbGroup": false, "group": "",
            "x": 600, "y": 100, "w": 0, "h": 0}, "edit": true}
 ],
 "image": [
  {"base": {"name": "pic", "no": 3, "atr": 0, "fbShow": true, "fbGroup": true, "group": "1",
            "type": 1, "sub": 0, "object": "panel", "x": 0, "y": 0, "w": 400, "h": 200}}
 ],
 "textarea": [)" + area("t1", 4, "a\\\\nb") + ",\n" + area("t2", 5, "c") + R"(],
 "button": [], "checkbox": [], "num": [], "input": [], "scrollbar": [], "slider": []
})";
}

// A comic game with the text page "ui/page_t.style" written beside the play
// packages; `short_auto` makes auto mode advance after 200 ms.
void UseTextPage(play_test::PlayGame& game, bool short_auto = false) {
  game.args.Set("PresentationMode", "comic").Set("PageAnimeTime", 100).Set("ImagePriority", 1);
  if (short_auto) game.args.Set("AutoWaitMin", 200).Set("AutoWaitPerChar", 10);
  auto write_play = game.h.after_write;
  game.h.after_write = [&game, write_play] {
    if (write_play) write_play();
    std::ofstream(game.h.game.dir() / "ui/page_t.style") << TextPage();
  };
}

TEST(ComicScreen, APanelShowsItsTextsCompleteAndTheNextMessageFadesThePanels) {
  play_test::PlayGame game;
  UseTextPage(game, /*short_auto=*/true);
  auto screen = [] {
    CExComicFunc* pages = play_test::PlayGame::Manager()->GetComicFunc<CExComicFunc>();
    return dynamic_cast<gamemode::CExComicFuncObject*>(pages->GetScreen());
  };
  auto panel = [](const char* name) {
    CExComicFunc* pages = play_test::PlayGame::Manager()->GetComicFunc<CExComicFunc>();
    return pages->CurrentPackage()->Find(CStringUTF8(name));
  };
  game.Check([&] {
    // Panel 0 in front, opaque, its texts joined as the message; auto advanced.
    ASSERT_NE(screen(), nullptr);
    EXPECT_EQ(screen()->CurrentText(), CStringUTF8("a\nbc"));
    EXPECT_EQ(play_test::PlayGame::Manager()->CurrentMessageText(), CStringUTF8("a\nbc"));
    EXPECT_EQ(panel("0")->GetPriority(), 4);
    EXPECT_EQ(panel("0")->GetAlpha(), 255);
    EXPECT_TRUE(panel("0")->IsVisible());
    EXPECT_TRUE(screen()->IsPageShown());
  });
  game.Check([&] {
    // Show 0: the visible panel faded out (panel 1 was never shown), the
    // page still shown.
    EXPECT_FALSE(panel("0")->IsVisible());
    EXPECT_FALSE(panel("1")->IsVisible());
    ASSERT_EQ(screen()->FadedElements().size(), 1u);
    EXPECT_EQ(screen()->FadedElements()[0], panel("0"));
    EXPECT_TRUE(screen()->IsPageShown());
  });
  game.Check([&] {
    // The page shown again, then closed: hidden first, then released, and
    // the screen holds nothing of it.
    EXPECT_TRUE(screen()->IsPageShown());
  });
  game.Check([&] {
    CExComicFunc* pages = play_test::PlayGame::Manager()->GetComicFunc<CExComicFunc>();
    EXPECT_FALSE(screen()->IsPageShown());
    EXPECT_EQ(pages->CurrentPackage(), nullptr);
    EXPECT_EQ(screen()->GetPackage(), nullptr);
    EXPECT_TRUE(screen()->FadedElements().empty());
    EXPECT_EQ(GetDocument()->GetStylePackages().count(CStringUTF8("page_t")), 0u);
  });
  const std::string& chk = play_test::kCheckpoint;
  const test_game::RunOutput& out = game.Run(
      "call 100 0 1 1 \"Game:Auto\" 1\n"
      "call 100 0 20 0 0 \"ui/page_t.style\"\n"
      "call 100 0 20 1\n"
      "call 100 0 20 2 0 1 -1\n" + chk +
      "call 100 0 20 2 1 0 -1\n" + chk +
      "call 100 0 20 2 1 1 -1\n" + chk +
      "call 100 0 20 3\n" + chk, /*record_channels=*/true);
  EXPECT_TRUE(game.AllChecked()) << out.out;
  EXPECT_EQ(out.status, 0) << out.out;
  EXPECT_TRUE(game.h.Boxes().empty()) << out.out;
}

}  // namespace

namespace {

// A flick to the right on page 4 of a bar reaching page 6 aims the seek bar
// at page 5 and ends the message with -2; the script then asks page by page
// whether the target is reached.
TEST(ComicScreen, AFlickRightAimsTheSeekBarAtTheNextPage) {
  play_test::PlayGame game;
  UseTextPage(game);
  game.h.events = "3000 touchdown 600 300\n3006 touchmove 900 300\n3006 touchup 900 300\n";
  auto pop = [] { return GetDocument()->GetVM()->PopInt(); };
  game.Check([&] {
    EXPECT_EQ(pop(), gamemode::kResultNext);
    auto* seek = play_test::PlayGame::Manager()->GetSeekFunc<gamemode::CExSeekFunc>();
    ASSERT_NE(seek, nullptr);
    EXPECT_EQ(seek->GetSeekTarget(), 5);
    EXPECT_EQ(seek->Data().StartIndex, 4);
  });
  game.Check([&] {
    EXPECT_EQ(pop(), 0);  // page 3: not the target
    EXPECT_EQ(pop(), 1);  // page 5: reached
  });
  const std::string& chk = play_test::kCheckpoint;
  const test_game::RunOutput& out = game.Run(
      "call 100 0 21 1 6\n"
      "call 100 0 20 0 4 \"ui/page_t.style\"\n"
      "call 100 0 20 1\n"
      "call 100 0 20 2 0 1 -1\n" + chk +
      "call 100 0 20 4 5\n"
      "call 100 0 20 4 3\n" + chk, /*record_channels=*/true);
  EXPECT_TRUE(game.AllChecked()) << out.out;
  EXPECT_EQ(out.status, 0) << out.out;
}

}  // namespace

namespace {

// A seek pending at the start runs the bar first: no target or the current
// page goes on with the message (auto ends it with 0); a later page ends it
// with -2 and keeps the seek pending for the script's fast-forward.
TEST(ComicScreen, APendingSeekRunsTheBarFirst) {
  struct Row {
    int32_t target;
    int32_t result;
    bool pending_after;
  };
  for (const Row& row : {Row{-1, 0, false}, Row{2, 0, false}, Row{4, gamemode::kResultNext, true}}) {
    SCOPED_TRACE(row.target);
    play_test::PlayGame game;
    UseTextPage(game, /*short_auto=*/true);
    int bars = 0;
    game.Check([&] {
      CExComicFunc* pages = play_test::PlayGame::Manager()->GetComicFunc<CExComicFunc>();
      gamemode::ComicSeekLink link = pages->SeekLink();
      // The bar stands in: it answers the row's target.
      auto target = std::make_shared<int32_t>(-1);
      link.run_bar = [&bars, target, &row] {
        ++bars;
        *target = row.target;
      };
      link.seek_target = [target] { return *target; };
      pages->SetSeekLink(link);
    });
    game.Check([&] {
      EXPECT_EQ(GetDocument()->GetVM()->PopInt(), row.result);
      CExComicFunc* pages = play_test::PlayGame::Manager()->GetComicFunc<CExComicFunc>();
      auto* screen = dynamic_cast<gamemode::CExComicFuncObject*>(pages->GetScreen());
      EXPECT_EQ(screen->SeekPending(), row.pending_after);
    });
    const std::string& chk = play_test::kCheckpoint;
    const test_game::RunOutput& out = game.Run(
        "call 100 0 1 1 \"Game:Auto\" 1\n"
        "call 100 0 20 0 2 \"ui/page_t.style\"\n"
        "call 100 0 20 1\n" + chk +
        "call 100 0 20 5 1\n"
        "call 100 0 20 2 0 1 -1\n" + chk, /*record_channels=*/true);
    EXPECT_TRUE(game.AllChecked()) << out.out;
    EXPECT_EQ(out.status, 0) << out.out;
    EXPECT_EQ(bars, 1);
  }
}

}  // namespace

namespace {

// The main window as these tests see it: maximised from frame 2500 on.
gamemode::MainWindowState WindowAtFrame() {
  CVUMAWinApp* app = GetApp();
  return app != nullptr && app->GetCurrentFrameNumber() >= 2500 ? gamemode::MainWindowState::kMaximised
                                                                 : gamemode::MainWindowState::kNormal;
}

// The window maximised while the message waits: the screen follows it in
// its next idle step, and a click still advances.
TEST(ComicScreen, FollowsTheWindowStateWhileItWaits) {
  play_test::PlayGame game;
  UseTextPage(game);
  game.h.events = "3000 mousemove 640 500\n3000 mousedown left\n3010 mouseup left\n";
  auto screen = [] {
    CExComicFunc* pages = play_test::PlayGame::Manager()->GetComicFunc<CExComicFunc>();
    return dynamic_cast<gamemode::CExComicFuncObject*>(pages->GetScreen());
  };
  game.Check([&] {
    screen()->SetWindowStateSource(&WindowAtFrame);
    play_test::PlayGame::Menu()->SetWindowStateSource(&WindowAtFrame);
  });
  game.Check([&] {
    EXPECT_EQ(GetDocument()->GetVM()->PopInt(), 0);
    EXPECT_EQ(screen()->LastWindowState(), gamemode::MainWindowState::kMaximised);
  });
  const std::string& chk = play_test::kCheckpoint;
  const test_game::RunOutput& out = game.Run(
      chk +
      "call 100 0 20 0 0 \"ui/page_t.style\"\n"
      "call 100 0 20 1\n"
      "call 100 0 20 2 0 1 -1\n" + chk, /*record_channels=*/true);
  EXPECT_TRUE(game.AllChecked()) << out.out;
  EXPECT_EQ(out.status, 0) << out.out;
}

}  // namespace

namespace {

// "child_menu:window" on a window: full screen, kept in "System:FullScreen";
// again: back to a window.
TEST(ComicScreen, TheWindowButtonSwitchesToFullScreenAndBack) {
  play_test::PlayGame game;
  game.args.Set("PresentationMode", "comic").Set("ImagePriority", 1);
  auto screen = [] {
    CExComicFunc* pages = play_test::PlayGame::Manager()->GetComicFunc<CExComicFunc>();
    return dynamic_cast<gamemode::CExComicFuncObject*>(pages->GetScreen());
  };
  auto full_screen_setting = [] {
    return play_test::PlayGame::Manager()->GetSysInfo()->GetInt(CStringUTF8("System:FullScreen"));
  };
  game.Check([&] {
    EXPECT_TRUE(screen()->RunMenuCommand("child_menu:window", true));
  });
  game.Check([&] {
    EXPECT_NE(screen()->LastWindowState(), gamemode::MainWindowState::kNormal);
    EXPECT_EQ(full_screen_setting(), 1);
    EXPECT_TRUE(screen()->RunMenuCommand("child_menu:window", true));
  });
  game.Check([&] {
    EXPECT_EQ(screen()->LastWindowState(), gamemode::MainWindowState::kNormal);
    EXPECT_EQ(full_screen_setting(), 0);
  });
  const std::string& chk = play_test::kCheckpoint;
  const test_game::RunOutput& out = game.Run(chk + "call 200 10 500\n" + chk + "call 200 10 500\n" + chk);
  EXPECT_TRUE(game.AllChecked()) << out.out;
  EXPECT_EQ(out.status, 0) << out.out;
}

}  // namespace
