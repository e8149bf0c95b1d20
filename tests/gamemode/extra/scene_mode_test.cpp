// Scene replay's rules without drawing: press acceptance, the result texts
// of the releases and the arrow table.
#include "gamemode/extra/scene_mode.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace gamemode {
namespace {

TEST(SceneModeRules, PressAcceptance) {
  struct Case {
    const char* path;
    bool unlocked;
    bool accepted;
  };
  // The unlocked flag matters for the scene buttons, not for the tabs, which are accepted with it
  // false. "base:scene" is this screen's own tab and is refused.
  const Case cases[] = {
      {"", true, false},           {"base:scene", false, false}, {"base:gallery", false, true},
      {"base:music", false, true}, {"base:back", false, true},   {"base:help", false, true},
      {"3:bt", true, true},        {"3:bt", false, false},
  };
  for (const Case& c : cases) EXPECT_EQ(ScenePressAccepted(c.path, c.unlocked), c.accepted) << c.path;
}

TEST(SceneModeRules, ReleasesGiveTextsAndKindsOfEnding) {
  using R = SceneRelease;
  struct Case {
    const char* focus;
    bool unlocked;
    R expected;
  };
  // The number before the colon goes into the text, so "0:thumb" acts like a scene button and
  // gives "scene:0". Tabs and "base:back" differ in kind: the tabs end with kTab, back with kFade
  // like a chosen scene. Default rows expect an empty text as well.
  const Case cases[] = {
      {"7:bt", true, {R::kFade, CStringUTF8("scene:7")}},
      {"0:thumb", true, {R::kFade, CStringUTF8("scene:0")}},
      {"7:bt", false, {}},
      {"base:gallery", false, {R::kTab, CStringUTF8("base:1")}},
      {"base:music", false, {R::kTab, CStringUTF8("base:2")}},
      {"base:back", false, {R::kFade, CStringUTF8("base:-1")}},
      {"base:scene", false, {}},
      {"base:help", true, {}},
      {"", true, {}},
  };
  for (const Case& c : cases) {
    const R got = SceneReleaseAction(c.focus, c.unlocked);
    EXPECT_EQ(got.kind, c.expected.kind) << c.focus;
    EXPECT_EQ(got.text.str(), c.expected.text.str()) << c.focus;
  }
}

std::vector<std::string> Row(std::string_view focus, int32_t scenes) {
  std::vector<std::string> row;
  // The columns are Up, Down, Left, Right, and an empty string means no target.
  for (ArrowKey key : {ArrowKey::kUp, ArrowKey::kDown, ArrowKey::kLeft, ArrowKey::kRight}) {
    row.push_back(SceneArrowTarget(focus, key, scenes).str());
  }
  return row;
}

TEST(SceneModeRules, ArrowTable) {
  using V = std::vector<std::string>;
  EXPECT_EQ(Row("", 3), (V{"0:bt", "0:bt", "0:bt", "0:bt"}));
  EXPECT_EQ(Row("base:scene", 3), (V{"", "0:bt", "", "base:gallery"}));
  EXPECT_EQ(Row("base:gallery", 3), (V{"", "0:bt", "base:scene", "base:music"}));
  EXPECT_EQ(Row("base:music", 3), (V{"", "0:bt", "base:gallery", ""}));
  EXPECT_EQ(Row("base:back", 3), (V{"2:bt", "", "", ""}));
  // Up from "base:back" lands on the last scene, count minus one, and on nothing when there are no
  // scenes.
  EXPECT_EQ(Row("base:back", 20), (V{"19:bt", "", "", ""}));
  EXPECT_EQ(Row("base:back", 0), (V{"", "", "", ""}));
  EXPECT_EQ(Row("base:help", 3), (V{"", "0:bt", "", ""}));
  struct Case {
    const char* focus;
    int32_t scenes;
    V targets;
  };
  // Scenes stand five a row: Down from 14 gives 19, but from 15 it would need 20, past the end of
  // 20 scenes, so it goes to "base:back". Right from 4 is empty although 5 exists, because 4 ends
  // its row.
  const Case cases[] = {
      {"0:bt", 3, {"base:scene", "base:back", "", "1:bt"}},
      {"2:bt", 3, {"base:scene", "base:back", "1:bt", ""}},
      {"4:bt", 20, {"base:scene", "9:bt", "3:bt", ""}},
      {"5:bt", 20, {"0:bt", "10:bt", "", "6:bt"}},
      {"14:bt", 20, {"9:bt", "19:bt", "13:bt", ""}},
      {"15:bt", 20, {"10:bt", "base:back", "", "16:bt"}},
      {"19:bt", 20, {"14:bt", "base:back", "18:bt", ""}},
  };
  for (const Case& c : cases) EXPECT_EQ(Row(c.focus, c.scenes), c.targets) << c.focus << " of " << c.scenes;
}

}  // namespace
}  // namespace gamemode
