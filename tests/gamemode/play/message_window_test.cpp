// The message window's elements: the package check at creation and the text
// side (opacity, colours, fresh and continued pages, the name) on text areas
// over fake glyphs.
#include "gamemode/play/message_window.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "core/app/backlog_list.h"
#include "gamemode/play/balloon_window.h"
#include "render/sprite_anime.h"
#include "script/script_vm.h"
#include "tests/script/fake_script_host.h"
#include "tests/ui/text_test_glyphs.h"
#include "ui/style_widgets.h"
#include "ui/text_area.h"

namespace gamemode {
namespace {

CTextStyleDesc Desc(const char* name) {
  CTextStyleDesc d;
  d.definition.name = CStringUTF8(name);
  d.definition.rect = {0, 0, 200, 40};
  d.face = CStringUTF8("face");
  d.ruby_face = CStringUTF8("face");
  d.font_size = 20;
  d.cell_width = 20;
  d.cell_height = 20;
  d.front_color = 0xFFFFFF;
  return d;
}

struct Window {
  ui::test::FakeGlyphSource glyphs;
  CGroupStyleObject wnd;
  CGroupStyleObject base;
  CTextAreaStyleObject text{&glyphs, [](std::string_view) {}};
  CTextAreaStyleObject name{&glyphs, [](std::string_view) {}};
  std::map<std::string, CStyleObject*> paths{
      {"wnd", &wnd}, {"wnd:base", &base}, {"wnd:text", &text}, {"wnd:name", &name}};

  Window() {
    text.Setup(Desc("text"), false);
    name.Setup(Desc("name"), false);
  }
  ElementLookup Lookup() {
    return [this](const CStringUTF8& path) -> CStyleObject* {
      auto it = paths.find(path.str());
      return it == paths.end() ? nullptr : it->second;
    };
  }
};

TEST(MessageWindowPackage, AMissingOrWrongElementIsNamedAtCreation) {
  for (const char* path : {"wnd", "wnd:base", "wnd:text", "wnd:name"}) {
    SCOPED_TRACE(path);
    Window w;
    w.paths.erase(path);
    try {
      FindMessageWindowElements(w.Lookup());
      ADD_FAILURE() << "no failure";
    } catch (const CStringUTF8& message) {
      EXPECT_EQ(message.str(), std::string(kMesWndCreateFailed) + "\nスタイルパッケージ meswnd に " +
                                   path + " はありません");
    }
  }
  // The text must be a text area, not just any element of that name.
  Window w;
  w.paths["wnd:text"] = &w.base;
  EXPECT_THROW(FindMessageWindowElements(w.Lookup()), CStringUTF8);
  Window ok;
  const MessageWindowElements e = FindMessageWindowElements(ok.Lookup());
  EXPECT_EQ(e.text, &ok.text);
  EXPECT_EQ(e.name, &ok.name);
}

TEST(MessageWindowText, OpacityPagesAndName) {
  Window w;
  MessageWindowText t(FindMessageWindowElements(w.Lookup()));
  for (auto [percent, alpha] : {std::pair{0, 255}, std::pair{30, 178}, std::pair{100, 0}}) {
    t.ApplyOpacity(percent);
    EXPECT_EQ(w.base.GetAlpha(), alpha) << percent;
  }

  t.PlaceText(CStringUTF8("ab"), true);
  t.ShowText(CStringUTF8("a"), true);
  t.ShowText(CStringUTF8("b"), true);
  EXPECT_EQ(w.text.GetSecondText().str(), "ab");
  EXPECT_EQ(w.text.GetRefreshMode(), 2);
  // A continued page keeps what is shown and adds to the full text.
  t.PlaceText(CStringUTF8("cd"), false);
  EXPECT_EQ(w.text.GetSecondText().str(), "ab");
  EXPECT_EQ(w.text.GetText().str(), "abcd");
  // A fresh page starts empty.
  t.PlaceText(CStringUTF8("x"), true);
  EXPECT_EQ(w.text.GetSecondText().str(), "");
  EXPECT_EQ(w.text.GetText().str(), "x");

  t.SetTextColour(0xFF8080FF, CStringUTF8("x"));
  EXPECT_EQ(w.text.GetFrontColor(), 0xFF8080FFu);

  t.SetName(CStringUTF8("Mio"), 0x00FF00);
  EXPECT_EQ(w.name.GetFrontColor(), 0xFF00FF00u);
  EXPECT_EQ(w.name.GetSecondText().str(), "Mio");
  t.SetName(CStringUTF8(), 0x00FF00);
  EXPECT_EQ(w.name.GetSecondText().str(), "");
}

TEST(MessageWindowText, TheNameIsTheNewestHistoryEntrysValue) {
  CBacklogList history;
  EXPECT_EQ(SpeakerName(history).str(), "");
  history.OpenEntry();
  EXPECT_EQ(SpeakerName(history).str(), "");  // an entry the backlog left at 0
  history.GetNewest()->value = CScriptValue("Mio");
  history.OpenEntry();
  history.GetNewest()->value = CScriptValue("Ren");
  EXPECT_EQ(SpeakerName(history).str(), "Ren");
}

// Each call pops exactly its own values, in the order the scripts push them
// (last pushed, first popped), and leaves what lies below alone.
TEST(MessageWindowCalls, SubCommandsAndStartsPopTheirValuesInOrder) {
  script::testing::FakeScriptHost host;
  script::ModuleTable modules;
  CScriptVM vm(host, modules);
  host.SetVM(&vm);
  auto push_ints = [&](std::initializer_list<int32_t> values) {
    for (int32_t v : values) vm.PushInt(v);
  };
  struct Row {
    std::vector<int32_t> pushed;  // script order, the sub-command last
    MesWndCall expected;
  };
  const std::vector<Row> rows = {
      {{0}, {.sub = 0}},
      {{1, 1}, {.sub = 1, .show = 1}},
      {{0x00FF00, 2}, {.sub = 2, .colour = 0x00FF00}},
      {{30, 28, 24, 3}, {.sub = 3, .font_size = 24, .cell_width = 28, .cell_height = 30}},
      {{4}, {.sub = 4}},
      {{7, 5}, {.sub = 5, .count = 7}},
      {{9}, {.sub = 9}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.expected.sub);
    vm.GetValueStack().clear();
    vm.PushInt(-77);  // below the call
    for (int32_t v : row.pushed) vm.PushInt(v);
    const MesWndCall call = PopMesWndCall(vm);
    EXPECT_EQ(call.sub, row.expected.sub);
    EXPECT_EQ(call.show, row.expected.show);
    EXPECT_EQ(call.colour, row.expected.colour);
    EXPECT_EQ((std::array{call.font_size, call.cell_width, call.cell_height}),
              (std::array{row.expected.font_size, row.expected.cell_width,
                          row.expected.cell_height}));
    EXPECT_EQ(call.count, row.expected.count);
    ASSERT_EQ(vm.GetValueStack().size(), 1u);
    EXPECT_EQ(vm.PopInt(), -77);
  }

  vm.PushInt(-77);
  push_ints({12, 1});
  vm.PushText(CStringUTF8("hello"));
  const MessageArguments message = PopMessageArguments(vm);
  EXPECT_EQ(message.text.str(), "hello");
  EXPECT_EQ(message.continuation, 1);
  EXPECT_EQ(message.message_number, 12);
  EXPECT_EQ(vm.PopInt(), -77);

  vm.PushInt(-77);
  push_ints({12, 2});
  vm.PushText(CStringUTF8("hi"));
  vm.PushInt(1);  // the continuation a balloon ignores
  const BalloonArguments balloon = PopBalloonArguments(vm);
  EXPECT_EQ(balloon.text.str(), "hi");
  EXPECT_EQ(balloon.balloon, 2);
  EXPECT_EQ(balloon.message_number, 12);
  EXPECT_EQ(vm.PopInt(), -77);
}

// The window slides between y 720 and 470 over the fade time, whatever the
// screen's height; a second show queues nothing.
TEST(MessageWindowSlide, ShowAndHideQueueTheSlideIntoTheSync) {
  using Step = render::SpriteAnimeStep;
  CGroupStyleObject wnd;
  wnd.SetVisible(0);
  render::ISpriteAnime sync;
  ASSERT_TRUE(QueueWindowSlide(wnd, &sync, true, 300));
  EXPECT_TRUE(sync.HasSprite(&wnd));
  ASSERT_EQ(wnd.GetAnimeCount(), 2u);
  EXPECT_EQ(wnd.GetAnime(0)->kind, Step::kVisible);
  EXPECT_EQ(std::get<Step::Visible>(wnd.GetAnime(0)->payload).visible, 1);
  const auto& up = *wnd.GetAnime(1);
  EXPECT_EQ(up.kind, Step::kMove);
  EXPECT_EQ(up.end, 300u);
  const auto& move = std::get<Step::Move>(up.payload);
  EXPECT_EQ((std::array{move.x0, move.y0, move.x1, move.y1}), (std::array{0, 720, 0, 470}));

  wnd.ClearAnimes();
  wnd.SetVisible(1);
  EXPECT_FALSE(QueueWindowSlide(wnd, &sync, true, 300));
  EXPECT_EQ(wnd.GetAnimeCount(), 0u);
  ASSERT_TRUE(QueueWindowSlide(wnd, &sync, false, 300));
  ASSERT_EQ(wnd.GetAnimeCount(), 2u);
  EXPECT_EQ(wnd.GetAnime(0)->start, 300u);  // hidden at the end of the slide
  const auto& down = std::get<Step::Move>(wnd.GetAnime(1)->payload);
  EXPECT_EQ((std::array{down.y0, down.y1}), (std::array{470, 720}));

  // Without a sync the hide is at once.
  CGroupStyleObject shown;
  shown.SetVisible(1);
  EXPECT_TRUE(QueueWindowSlide(shown, nullptr, false, 300));
  EXPECT_FALSE(shown.IsVisible());
  EXPECT_EQ(shown.GetAnimeCount(), 0u);
}

}  // namespace
}  // namespace gamemode
