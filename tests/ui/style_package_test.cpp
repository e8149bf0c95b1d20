// Style packages on the headless device: the loader's messages for a table of
// broken packages, the image-set registry (shared, retried after a failure,
// kept alive by the package), and the menu fixture drawn and hit-tested.
#include "ui/style_package.h"

#include <gtest/gtest.h>

#include "render/container_sprite.h"
#include "tests/ui/style_test_support.h"

namespace {

using namespace style_test;

// Only the first match changes, so callers pass enough surrounding text to single out one widget.
// A missing `from` records a non-fatal failure and returns the text unchanged, which exposes a
// fixture that no longer matches the test.
std::string Replace(std::string text, const std::string& from, const std::string& to) {
  const size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

// The base of the button "solo" in the menu fixture.
const char* kSoloBase =
    R"("name":"solo","no":5,"atr":10,"fbShow":true,"fbGroup":false,"group":"",)"
    R"("type":2,"sub":1,"object":"button","x":40,"y":30,"w":8,"h":6)";

struct BrokenCase {
  const char* label;
  const char* from;  // replaced in the menu fixture (empty: the whole text is `to`)
  const char* to;
  const char* message;
};

// Keys of "solo" dropped or mistyped, one at a time.
std::string SoloWith(const std::string& key, const std::string& value) {
  std::string base = kSoloBase;
  // The quotes and the colon are part of the search, so "no" can't match inside "name", nor "x"
  // inside a value.
  const size_t at = base.find("\"" + key + "\":");
  // A value ends at the next comma, which holds because no value in this base contains one. "h" is
  // last: the search gives npos and the pair runs to the end of the text.
  const size_t end = base.find_first_of(",", at);
  const std::string pair = base.substr(at, (end == std::string::npos ? base.size() : end) - at);
  if (value.empty()) {
    // Removed, with its comma.
    if (end == std::string::npos) {
      // The last key has no comma after it, so the one before it goes instead. Dropping "h" leaves
      // the base ending in "w":8, still valid JSON.
      base.erase(at - 1);
    } else {
      // The extra character is the comma after the value: without "atr":10, the text runs from
      // "no":5, straight on to "fbShow":true.
      base.erase(at, end - at + 1);
    }
  } else {
    // `value` goes in as raw JSON, so a caller who wants a string must bring its quotes.
    base.replace(at, pair.size(), "\"" + key + "\":" + value);
  }
  return base;
}

// Builds a table of damaged copies of the menu fixture, then loads each in a world of its own. A
// row expects one exact message; an empty message means that only the start of the report is
// compared.
TEST(StylePackageLoader, EveryBrokenPackageIsReportedAndLeavesNothingListed) {
  std::vector<std::tuple<std::string, std::string, std::string>> cases;  // label, text, message
  const std::string menu = ReadFixture("menu.json");
  // Each key of a picture widget's base, removed and then of the wrong JSON type.
  for (const char* key : {"no", "atr", "fbShow", "fbGroup", "group", "type", "sub", "object", "x",
                          "y", "w", "h"}) {
    // These two keys hold strings, so a bare 7 is the wrong type for them. The others hold numbers
    // or booleans, and for those a quoted "7" is wrong.
    const bool is_string = std::string(key) == "group" || std::string(key) == "object";
    // Missing and mistyped keys share one message: the loader reports a value of the wrong type as
    // if the key were absent.
    const std::string message = std::string("solo に ") + key + " オブジェクトがありません。";
    // The whole base is swapped rather than the single key, because other widgets in the fixture
    // carry the same keys and Replace would stop at the first of them.
    cases.emplace_back(std::string("no ") + key, Replace(menu, kSoloBase, SoloWith(key, "")),
                       message);
    cases.emplace_back(std::string("mistyped ") + key,
                       Replace(menu, kSoloBase, SoloWith(key, is_string ? "7" : "\"7\"")),
                       message);
  }
  // With no usable name the message has no widget to point at, so this row and the next three
  // expect the same bare text.
  cases.emplace_back("no name", Replace(menu, R"("name":"solo",)", ""), "name オブジェクトがありません");
  cases.emplace_back("name not a string", Replace(menu, R"("name":"solo")", R"("name":5)"),
                     "name オブジェクトがありません");
  cases.emplace_back("no base", Replace(menu, std::string("{\"base\":{") + kSoloBase + "}}", "{}"),
                     "name オブジェクトがありません");
  cases.emplace_back("element not an object",
                     Replace(menu, std::string("{\"base\":{") + kSoloBase + "}}", "3"),
                     "name オブジェクトがありません");
  cases.emplace_back("group without edit", Replace(menu, R"(,"edit":true)", ""),
                     "menu に edit オブジェクトがありません。");
  cases.emplace_back("unknown picture", Replace(menu, R"("object":"button","x":40)", R"("object":"nope","x":40)"),
                     "solo のオブジェクト nope オブジェクトがありません。");
  // "button" does exist here; an unsupported type ends in the same message as a picture that can't
  // be found.
  cases.emplace_back("type 3", Replace(menu, R"("type":2,"sub":1)", R"("type":3,"sub":1)"),
                     "solo のオブジェクト button オブジェクトがありません。");
  cases.emplace_back("missing sub frame", Replace(menu, R"("type":2,"sub":1)", R"("type":2,"sub":7)"),
                     "solo の 7 は存在しません");
  cases.emplace_back("negative sub frame", Replace(menu, R"("type":2,"sub":1)", R"("type":2,"sub":-1)"),
                     "solo の -1 は存在しません");
  // The sheet drops a frame larger than its picture: the widget finds none.
  cases.emplace_back("frame outside its sheet",
                     Replace(menu, R"("sub":1,"object":"button")", R"("sub":0,"object":"big")"),
                     "solo の 0 は存在しません");
  // This base has no type, sub or object, which the loop above requires of a picture widget. The
  // expected complaint is about face, so a text area isn't asked for those three.
  cases.emplace_back("a text area without its own keys", Replace(menu, R"("textarea":[])",
                                                 R"("textarea":[{"base":{"name":"t","no":0,"atr":0,)"
                                                 R"("fbShow":true,"fbGroup":false,"group":"",)"
                                                 R"("x":0,"y":0,"w":1,"h":1}}])"),
                     "t に face オブジェクトがありません。");
  // The members' texts are nearly alike, so the match runs on to "y":8 to reach "load". The row
  // below uses "y":16 in the same way to reach "quit".
  cases.emplace_back("member of a missing group", Replace(menu, R"("group":"menu",)"
                                                                R"("type":2,"sub":0,"object":"button","x":0,"y":8)",
                                                          R"("group":"gone",)"
                                                          R"("type":2,"sub":0,"object":"button","x":0,"y":8)"),
                     "load のグループ gone がありません。");
  // "back" exists but is an image. Being found by name isn't enough: the message is the one for a
  // group that doesn't exist.
  cases.emplace_back("member of a widget that is no group",
                     Replace(menu, R"("fbGroup":true,"group":"menu","type":2,"sub":0,"object":"button","x":0,"y":16)",
                             R"("fbGroup":true,"group":"back","type":2,"sub":0,"object":"button","x":0,"y":16)"),
                     "quit のグループ back がありません。");
  // Renaming the key keeps the array's content and the JSON valid, so what fails is the lookup of
  // that kind. Since Replace takes the first match, a kind key that also occurs inside a base
  // needs its array to come first in the fixture.
  for (const char* array : CStylePackage::kKindKeys) {
    const std::string key = std::string("\"") + array + "\":";
    cases.emplace_back(std::string("no array ") + array, Replace(menu, key, "\"x" + std::string(array) + "\":"),
                       std::string("menu.json\n ") + array + " オブジェクトが配列ではありません。");
  }
  cases.emplace_back("package not a string", Replace(menu, R"("package":"ui/set.json")", R"("package":1)"),
                     "menu.json\n package オブジェクトが文字列ではありません。");
  cases.emplace_back("not an object", "[1,2]",
                     "menu.json\nParseError no Object in the Document");
  cases.emplace_back("cut short", menu.substr(0, menu.size() / 2), "");  // parser text checked below

  // Each row gets a new world, so messages and draw-list entries can't leak from one broken
  // package into the next. The write replaces the good menu.json that the world's constructor put
  // there.
  for (const auto& [label, text, message] : cases) {
    SCOPED_TRACE(label);
    StyleWorld world;
    world.Write("menu.json", text);
    const size_t listed = world.ListedCount();
    auto package = world.Load("menu.json", false, false);
    // Fatal on purpose, since messages[0] is read next. It also requires that loading stops at the
    // first problem instead of reporting several.
    ASSERT_EQ(world.messages.size(), 1u);
    if (!message.empty()) {
      EXPECT_EQ(world.messages[0], message);
    } else {
      // rfind with position 0 tests for a prefix. The parser's own wording after it is left open
      // and printed on failure.
      EXPECT_EQ(world.messages[0].rfind("menu.json\nJSON 構文エラー\n", 0), 0u) << world.messages[0];
    }
    // Nothing of the package is drawn, before or after its deletion.
    EXPECT_EQ(world.ListedCount(), listed);
    package.reset();
    EXPECT_EQ(world.ListedCount(), listed);
  }
}

TEST(StylePackageLoader, AMissingFileIsReportedOnce) {
  StyleWorld world;
  auto package = world.Load("none.json", false, false);
  EXPECT_EQ(world.messages, std::vector<std::string>{"none.json が見つかりません。"});
}

TEST(StylePackageLoader, AFailedImageSetIsErasedAndRetried) {
  StyleWorld world;
  world.Write("menu.json", Replace(ReadFixture("menu.json"), "ui/set.json", "ui/gone.json"));
  // A failed set left in the registry would be found by the second round, which would then load
  // nothing and show no warning. The count of shown warnings going from 1 to 2 proves the retry.
  for (int round = 0; round < 2; ++round) {
    auto package = world.Load("menu.json", false, false);
    EXPECT_TRUE(world.messages.empty());  // the set shows its own message
    ASSERT_EQ(world.image_host.shown.size(), static_cast<size_t>(round + 1));
    // The message names the file without its "ui/" folder; the "[trace]" line is added by the
    // recording host.
    EXPECT_EQ(world.image_host.shown.back(), "gone.json\n ファイルが存在しません。\n[trace]");
    EXPECT_TRUE(world.image_sets.empty());
  }
}

TEST(StylePackageLoader, PackagesShareOneImageSetWhichOutlivesItsRegistryEntry) {
  StyleWorld world;
  auto first = world.Load("menu.json", false);
  // The world's constructor sets the counter to 0, so this is the cost of the first load alone.
  const int decodes = g_decodes;
  EXPECT_EQ(decodes, 3);  // back.png, and the sheet picture twice
  auto second = world.Load("menu.json", false);
  EXPECT_EQ(g_decodes, decodes);
  ASSERT_EQ(world.image_sets.size(), 1u);
  // The registry key is the bare file name, although the package asks for "ui/set.json".
  EXPECT_EQ(world.image_sets.begin()->first.str(), "set.json");
  EXPECT_EQ(first->GetImageSet(), second->GetImageSet());

  // The registry lets go; both packages still draw from the set.
  CStylePackage::EraseNamedEntry(world.image_sets, CStringUTF8("set.json"));
  // With the entry erased and the second package gone, the first package's own reference has to
  // keep the set alive for the drawing below.
  second.reset();
  first->SetObjectsState(true);
  auto got = world.Capture();
  ExpectFilled(*got, 2, 40, 4, 3, kGrey);  // "back" draws from the set's own surface
  EXPECT_TRUE(first->Find(CStringUTF8("back")) != nullptr);
  EXPECT_TRUE(static_cast<CButtonStyleObject*>(first->Find(CStringUTF8("back")))->DrawsFromSet());
  // A package loaded after the release decodes the set again.
  auto third = world.Load("menu.json", false);
  // Three decodes for the first load, none for the second and three for this one make 6. A total
  // still at 3 would mean that the erased set had been found again.
  EXPECT_EQ(g_decodes, 2 * decodes);
}

// The expected frame of the menu fixture with everything shown: "back" grey,
// the group's buttons at its anchor (20, 10), "solo" frame 1, "check" a copy
// of "back".
Expected MenuFrame() {
  Expected want;
  // The members' offsets in the file are y 0, 8 and 16, so below the group's y of 10 they land at
  // 10, 18 and 26.
  want.Fill(2, 40, 4, 3, kGrey)
      .Fill(20, 10, 8, 6, kFrames[0])
      .Fill(20, 18, 8, 6, kFrames[0])
      .Fill(20, 26, 8, 6, kFrames[0])
      .Fill(40, 30, 8, 6, kFrames[1])
      .Fill(50, 2, 4, 3, kGrey);
  return want;
}

TEST(StylePackageWidgets, TheMenuDrawsAndHitTestsAsTheFileSays) {
  // Texture and memory packages must give the same pixels and the same hits; among these checks
  // only the layer kind differs.
  for (bool texture : {false, true}) {
    SCOPED_TRACE(texture);
    StyleWorld world;
    auto package = world.Load("menu.json", texture);
    EXPECT_TRUE(world.messages.empty());
    // Top level, by number: back 0, solo 5, check 6, menu 10; hidden until shown.
    std::vector<std::string> names;
    for (const auto& widget : package->GetObjects()) names.push_back(widget->GetName().str());
    EXPECT_EQ(names, (std::vector<std::string>{"back", "solo", "check", "menu"}));
    // Seven widgets are drawn but four are listed: the three members are reached through their
    // group, and listing them as well would draw them twice.
    EXPECT_EQ(world.ListedCount(), 4u);
    ExpectSame(*world.Capture(), *Expected().picture);

    package->SetObjectsState(true);
    ExpectSame(*world.Capture(), *MenuFrame().picture);

    auto* solo = static_cast<CButtonStyleObject*>(package->Find(CStringUTF8("solo")));
    ASSERT_NE(solo, nullptr);
    EXPECT_EQ(solo->GetLayerKind(), texture ? 2 : 0);
    // Depth is the atr divided by 1000, here 10 / 1000.
    EXPECT_EQ(solo->GetDepth(), 0.01f);
    struct Hit {
      int x, y;
      const char* name;
    };
    // Rectangles are half-open: "start" covers x 20 to 27 and y 10 to 15, so 28 and 16 miss. Row
    // 16 falls in the two-row gap before "load" at 18. The point (3, 41) lies on the visible
    // "back", but an image isn't a hit target.
    for (const Hit& hit : {Hit{20, 10, "menu:start"}, Hit{27, 15, "menu:start"}, Hit{28, 15, ""},
                           Hit{27, 16, ""}, Hit{23, 20, "menu:load"}, Hit{20, 31, "menu:quit"},
                           Hit{40, 30, "solo"}, Hit{47, 35, "solo"}, Hit{48, 35, ""},
                           Hit{3, 41, ""}, Hit{51, 3, "check"}, Hit{0, 0, ""}}) {
      EXPECT_EQ(package->HitTestName(hit.x, hit.y).str(), hit.name) << hit.x << "," << hit.y;
    }
    // Hidden or transparent buttons are never hit; a hidden group hides its members.
    solo->SetAlpha(0);
    EXPECT_EQ(package->HitTestName(40, 30).str(), "");
    // Opacity is restored first so that the next miss can come only from Hide().
    solo->SetAlpha(255);
    solo->Hide();
    EXPECT_EQ(package->HitTestName(40, 30).str(), "");
    auto* menu = static_cast<CGroupStyleObject*>(package->Find(CStringUTF8("menu")));
    menu->SetVisible(0);
    EXPECT_EQ(package->HitTestName(20, 10).str(), "");
    menu->SetVisible(1);

    // The group moves its members (it is an "edit" group).
    menu->SetPosition(30, 0);
    EXPECT_EQ(package->HitTestName(30, 0).str(), "menu:start");
    // The group's (30, 0) plus the member's own (0, 8).
    EXPECT_EQ(menu->FindChild(CStringUTF8("load"))->GetAbsolutePosition(), (render::SpritePoint{30, 8}));
    // Anchor 0 is the centre: (30, 8) plus half of 8 x 6 gives (34, 11). Anchor 2 is the far
    // corner, (38, 14), and 3 has no point here, which is answered with (-1, -1).
    EXPECT_EQ(menu->FindChild(CStringUTF8("load"))->GetAnchorPoint(0), (render::SpritePoint{34, 11}));
    EXPECT_EQ(menu->FindChild(CStringUTF8("load"))->GetAnchorPoint(2), (render::SpritePoint{38, 14}));
    EXPECT_EQ(menu->FindChild(CStringUTF8("load"))->GetAnchorPoint(3), (render::SpritePoint{-1, -1}));

    std::vector<CStyleObject*> buttons;
    package->CollectObjectsByKind(CStyleObject::kButton, buttons);
    EXPECT_EQ(buttons.size(), 4u);  // solo, then start, load, quit of the group
    package.reset();
    EXPECT_EQ(world.ListedCount(), 0u);
  }
}

TEST(StylePackageWidgets, StatesShowFramesAndAMissingFrameKeepsTheOldOne) {
  StyleWorld world;
  auto package = world.Load("menu.json", false);
  package->SetObjectsState(true);
  auto* solo = static_cast<CButtonStyleObject*>(package->Find(CStringUTF8("solo")));
  EXPECT_EQ(solo->GetState(), 1);
  solo->SetState(2);
  ExpectFilled(*world.Capture(), 40, 30, 8, 6, kFrames[2]);
  // The second attempt matters: had the first one stored 9 before failing, a repeat could pass as
  // "no change" and throw nothing.
  for (int attempt = 0; attempt < 2; ++attempt) {
    try {
      solo->SetState(9);
      ADD_FAILURE() << "no error";
    } catch (const CString& message) {
      EXPECT_EQ(message.str(), "solo の 9 は存在しません");  // every time: nothing was stored
    }
    EXPECT_EQ(solo->GetState(), 2);
  }
  ExpectFilled(*world.Capture(), 40, 30, 8, 6, kFrames[2]);
  // A base picture ignores states.
  auto* check = static_cast<CButtonStyleObject*>(package->Find(CStringUTF8("check")));
  check->SetState(1);
  // -1 stands for "no sheet frame", and SetState leaves it so.
  EXPECT_EQ(check->GetState(), -1);
  EXPECT_FALSE(check->DrawsFromSet());  // "direct": a copy of its own
}

TEST(StylePackageWidgets, DuplicateNamesAreDisplayedAndDeletedWithThePackage) {
  StyleWorld world;
  world.Write("menu.json",
              Replace(ReadFixture("menu.json"), R"("name":"check","no":6)", R"("name":"solo","no":6)"));
  auto package = world.Load("menu.json", false);
  package->SetObjectsState(true);
  EXPECT_EQ(package->GetObjects().size(), 4u);
  // State 1 identifies the sheet button numbered 5. The renamed widget is a base picture, whose
  // state would be -1.
  EXPECT_EQ(static_cast<CButtonStyleObject*>(package->Find(CStringUTF8("solo")))->GetState(), 1);
  // The second "solo" can't be reached by name, yet it must still be drawn at (50, 2).
  ExpectSame(*world.Capture(), *MenuFrame().picture);
  package.reset();
  EXPECT_EQ(world.ListedCount(), 0u);
  ExpectSame(*world.Capture(), *Expected().picture);
}

// The first load fills the shared set with textures, which a memory package can't use directly. It
// must end up with copies of kind 0, and still draw once the texture package is gone.
TEST(StylePackageWidgets, ATextureSetServesAMemoryPackageByCopies) {
  StyleWorld world;
  auto textures = world.Load("menu.json", true);
  auto memory = world.Load("menu.json", false);
  auto* back = static_cast<CButtonStyleObject*>(memory->Find(CStringUTF8("back")));
  EXPECT_FALSE(back->DrawsFromSet());
  EXPECT_EQ(back->GetLayerKind(), 0);
  textures.reset();
  memory->SetObjectsState(true);
  ExpectSame(*world.Capture(), *MenuFrame().picture);
}

TEST(StylePackageWidgets, GroupPrioritiesReachTheMembersWhoStayAtMinusOne) {
  StyleWorld world;
  auto package = world.Load("menu.json", false);
  package->SetObjectsState(true);
  auto* menu = static_cast<CGroupStyleObject*>(package->Find(CStringUTF8("menu")));
  CStyleObject* start = menu->FindChild(CStringUTF8("start"));
  menu->SetPriority(100);
  EXPECT_EQ(start->GetPriority(), 100);
  // A lone widget of priority 100 would be at 0.1 by the rule of a thousandth; the member's
  // expected depth is twice that. The tolerance absorbs float rounding.
  EXPECT_NEAR(start->GetDepth(), 0.2f, 1e-6);
  // atr 0 + -1: the members are kept, undrawn, and come back at 0.
  menu->SetPriority(-1);
  EXPECT_FALSE(world.Listed(menu));
  // Leaving the draw list must not cost the group its members or their link back to it, or
  // priority 0 couldn't restore the picture.
  EXPECT_EQ(menu->GetMembers().size(), 3u);
  EXPECT_EQ(start->GetGroup(), menu);
  menu->SetPriority(0);
  EXPECT_TRUE(world.Listed(menu));
  ExpectSame(*world.Capture(), *MenuFrame().picture);
  // A member's own -1 keeps only it from drawing.
  menu->FindChild(CStringUTF8("load"))->SetPriority(-1);
  Expected want = MenuFrame();
  want.Fill(20, 18, 8, 6, kBlack);
  ExpectSame(*world.Capture(), *want.picture);
  // Group opacity 128 halves the members' opacity.
  menu->FindChild(CStringUTF8("load"))->SetPriority(0);
  menu->SetAlpha(128);
  render::CDIB frame;
  frame.Create(8, 6, 0);
  frame.FillColor(0, 0, 8, 6, kFrames[0], 1);
  Expected half = MenuFrame();
  // One rectangle clears all three buttons: from y 10 to the end of the last at 26 + 6 = 32 is 22
  // rows. The blend then starts from the black background.
  half.Fill(20, 10, 8, 22, kBlack);
  for (int y : {10, 18, 26}) half.picture->BlendAlphaOpacity(20, y, 8, 6, &frame, 0, 0, 128);
  // One step per channel is allowed, as the device and the DIB blend may round differently.
  ExpectSame(*world.Capture(), *half.picture, 1);
}

TEST(StylePackageWidgets, InAClippedContainerAPriorityChangeDrawsOnceInside) {
  StyleWorld world;
  auto package = world.Load("menu.json", false);
  package->SetObjectsState(true);
  render::CContainerSprite box(3);
  box.Create(0, 0, kW, kH, 50);
  box.Show();
  box.SetClipRect(0, 0, 44, kH);  // "solo" at 40 is cut at 44
  package->NotifyObjects(&box);
  // Only the box is left in the display's list; the widgets now hang under it.
  EXPECT_EQ(world.ListedCount(), 1u);
  auto* solo = package->Find(CStringUTF8("solo"));
  // A priority change takes the widget out and enters it again. It must go back to its parent: in
  // the display's list it would escape the clip rectangle and be drawn there too.
  solo->SetPriority(20);
  EXPECT_FALSE(world.Listed(solo));
  EXPECT_EQ(solo->GetParent(), &box);
  Expected want = MenuFrame();
  // "solo" spans x 40 to 47, so the clip at 44 keeps four columns and blacks out four. "check"
  // starts at 50 and vanishes whole.
  want.Fill(44, 30, 4, 6, kBlack).Fill(50, 2, 4, 3, kBlack);
  ExpectSame(*world.Capture(), *want.picture);
  package->NotifyNamedObjects();
  EXPECT_TRUE(box.GetChildren().empty());
  // The widgets have left the box without returning to the display's list, so the one entry is
  // still the box.
  EXPECT_EQ(world.ListedCount(), 1u);
}

TEST(StylePackageWidgets, AScaledTextureButtonIsHitWhereItIsDrawn) {
  StyleWorld world;
  auto package = world.Load("menu.json", true);
  package->SetObjectsState(true);
  auto* solo = package->Find(CStringUTF8("solo"));
  // The centre is the middle of the 8 x 6 frame and stays on the position (40, 30). At scale 2 the
  // left edge is 40 - 4 * 2 = 32 and the top 30 - 3 * 2 = 24.
  solo->SetCenter(4.0f, 3.0f);
  solo->SetScale(2.0f, 2.0f);
  // Drawn over [40 - 8, 40 + 8) x [30 - 6, 30 + 6).
  Expected want = MenuFrame();
  want.Fill(40, 30, 8, 6, kBlack).Fill(32, 24, 16, 12, kFrames[1]);
  ExpectSame(*world.Capture(), *want.picture);
  struct Hit {
    int x, y;
    bool hit;
  };
  // The first two points are the opposite corner pixels of the enlarged picture, (32, 24) and (47,
  // 35); the other three lie one pixel outside its left, right and bottom edges.
  for (const Hit& hit : {Hit{32, 24, true}, Hit{47, 35, true}, Hit{31, 24, false}, Hit{48, 30, false},
                         Hit{40, 36, false}}) {
    EXPECT_EQ(package->HitTestName(hit.x, hit.y).str(), hit.hit ? "solo" : "") << hit.x << "," << hit.y;
  }
}

TEST(StyleObject, WithoutAnInnerSpriteEveryForwardIsNeutral) {
  StyleWorld world;
  CGroupStyleObject group;
  StyleItemDesc definition;
  definition.name = CStringUTF8("g");
  definition.number = 4;
  definition.atr = 2500;
  // Both flags are false and no picture is given, so the calls below must answer with defaults:
  // scale 1, centre 0, size 0 and null layers, with Lock and Unlock doing no harm.
  group.Setup(definition, false, false);
  EXPECT_EQ(group.GetKind(), 0);
  EXPECT_EQ(group.GetNumber(), 4);
  EXPECT_EQ(group.GetScale().x, 1.0f);
  EXPECT_EQ(group.GetCenter().x, 0.0f);
  EXPECT_EQ(group.GetPixelLayer(), nullptr);
  EXPECT_EQ(group.GetBits(), nullptr);
  EXPECT_EQ(group.GetWidth(), 0);
  EXPECT_EQ(group.DetachLayer(), nullptr);
  group.Lock();
  group.Unlock();
  EXPECT_EQ(group.GetDepth(), 2.5f);
  group.SetPosition(5, 5);  // no "edit": it stays
  EXPECT_EQ(group.GetPosition(), (render::SpritePoint{0, 0}));

  // This one hasn't even been through Setup, so the defaults have to come from construction.
  CButtonStyleObject bare;
  EXPECT_EQ(bare.GetPriority(), 0);
  EXPECT_EQ(bare.GetScale().y, 1.0f);
  EXPECT_FALSE(bare.IsVisible());
  EXPECT_EQ(bare.GetAbsolutePosition(), (render::SpritePoint{0, 0}));
  EXPECT_EQ(bare.HitTest(0, 0, 0, 0), nullptr);
  EXPECT_TRUE(bare.IsStyleObject());
}

}  // namespace

namespace {

using namespace style_test;

// A group without "edit" and members that share a name and a number.
const char* kTwins = R"({"package":"set.json",
 "group":[{"base":{"name":"g","no":1,"atr":0,"fbShow":true,"fbGroup":false,"group":"","x":30,"y":30,"w":0,"h":0},"edit":false}],
 "image":[],
 "button":[
  {"base":{"name":"twin","no":4,"atr":0,"fbShow":true,"fbGroup":true,"group":"g","type":2,"sub":0,"object":"button","x":0,"y":0,"w":8,"h":6}},
  {"base":{"name":"twin","no":4,"atr":0,"fbShow":true,"fbGroup":true,"group":"g","type":2,"sub":2,"object":"button","x":4,"y":0,"w":8,"h":6}},
  {"base":{"name":"low","no":0,"atr":0,"fbShow":true,"fbGroup":true,"group":"g","type":2,"sub":1,"object":"button","x":0,"y":0,"w":8,"h":6}}],
 "checkbox":[],"textarea":[],"num":[],"input":[],"scrollbar":[],"slider":[]})";

TEST(StylePackageWidgets, MembersOfOneNameAndNumberKeepTheirOrderAndTheirNames) {
  StyleWorld world;
  world.Write("twins.json", kTwins);
  auto package = world.Load("twins.json", false);
  package->SetObjectsState(true);
  auto* group = static_cast<CGroupStyleObject*>(package->Find(CStringUTF8("g")));
  // Fatal, because the members are indexed up to 2 below.
  ASSERT_EQ(group->GetMembers().size(), 3u);
  CStyleObject* first = group->FindChild(CStringUTF8("twin"));
  CStyleObject* second = group->GetMembers()[2].get();
  EXPECT_EQ(group->GetMembers()[0]->GetName().str(), "low");  // number 0 first
  EXPECT_EQ(group->GetMembers()[1].get(), first);            // then file order
  // Drawn in member order at the offset given (no "edit": the group stays at 0, 0).
  group->SetPosition(30, 30);
  EXPECT_EQ(group->GetPosition(), (render::SpritePoint{0, 0}));
  Expected want;
  // Painted in member order: "low" is fully covered by the first twin, and the second twin, 4
  // pixels to the right, covers that one's right half.
  want.Fill(0, 0, 8, 6, kFrames[1]).Fill(0, 0, 8, 6, kFrames[0]).Fill(4, 0, 8, 6, kFrames[2]);
  ExpectSame(*world.Capture(), *want.picture);
  // The later member of the same number is asked first.
  EXPECT_EQ(group->HitTest(5, 1, 0, 0), second);
  EXPECT_EQ(group->HitTest(1, 1, 0, 0), first);
  // The second twin re-entering (a new priority) leaves the first one's name alone.
  second->SetPriority(3);
  EXPECT_EQ(group->FindChild(CStringUTF8("twin")), first);
  EXPECT_EQ(group->GetMembers()[2].get(), second);
  first->SetPriority(3);
  // The first twin re-entered: its name entry went and came back.
  EXPECT_EQ(group->FindChild(CStringUTF8("twin")), first);
}

}  // namespace

namespace {

using namespace style_test;

TEST(StyleObject, PriorityMinusOneTakesATopLevelWidgetOutOfTheDrawListAndBack) {
  StyleWorld world;
  auto package = world.Load("menu.json", false);
  package->SetObjectsState(true);
  CStyleObject* solo = package->Find(CStringUTF8("solo"));
  CStyleObject* back = package->Find(CStringUTF8("back"));
  solo->SetPriority(-1);
  EXPECT_FALSE(world.Listed(solo));
  // The inner sprite is checked too: taking out only the wrapper could leave the picture on
  // screen.
  EXPECT_FALSE(world.Listed(solo->GetInnerSprite()));
  Expected want = MenuFrame();
  want.Fill(40, 30, 8, 6, kBlack);
  ExpectSame(*world.Capture(), *want.picture);
  solo->SetPriority(5);
  EXPECT_TRUE(world.Listed(solo));
  // Back in the list, the widget draws its inner sprite itself; a separate entry for that sprite
  // would draw it twice.
  EXPECT_FALSE(world.Listed(solo->GetInnerSprite()));
  ExpectSame(*world.Capture(), *MenuFrame().picture);
  // An image's absolute position is its origin's, wherever it stands.
  EXPECT_EQ(back->GetAbsolutePosition(), (render::SpritePoint{0, 0}));
  // The anchor is measured from that origin, so the far corner equals the picture's size, 4 x 3,
  // although "back" is drawn at (2, 40).
  EXPECT_EQ(back->GetAnchorPoint(2), (render::SpritePoint{4, 3}));
  EXPECT_EQ(solo->GetAbsolutePosition(), (render::SpritePoint{40, 30}));
  // Released, the widget leaves the list and has no pixels.
  solo->Release();
  EXPECT_FALSE(world.Listed(solo));
  EXPECT_EQ(solo->GetPixelLayer(), nullptr);
  // The package still owns the released widget and goes on asking it, so a hit test inside its old
  // rectangle must cope with the lost pixels and find nothing.
  EXPECT_EQ(package->HitTestName(41, 31).str(), "");
}

}  // namespace
