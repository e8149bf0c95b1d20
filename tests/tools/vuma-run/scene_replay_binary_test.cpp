// Scene replay through the vuma-run binary: four scenes (scene 2 locked) with
// thumbnails, the script that replays a chosen scene and comes back to the
// screen, the gallery tab and the right click, read from captures, the
// message boxes and the recorded mix.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/tools/vuma-run/extra_mode_binary.h"

namespace {

using namespace extra_binary;

// The scenes' flags 40-43 (42 locked) and the gallery's own (gallery_game.h).
std::vector<std::pair<int, int>> Flags() {
  std::vector<std::pair<int, int>> flags = gallery_test::kFlags;
  for (auto flag : {std::pair{40, 1}, {41, 1}, {42, 0}, {43, 1}}) flags.push_back(flag);
  return flags;
}

// Shows each result; "scene:1" replays the scene (a box, half a second) and
// comes back to the screen, lifting the black its choice left; "base:1" runs the gallery and comes back; any
// other result closes the menu.
std::string SceneScript() {
  auto is = [](const std::string& text, const std::string& label) {
    return "push 0\npush 900\nread.global\npushs \"" + text + "\"\neq\njz " + label + "\n";
  };
  return "call 100 0 22 4 \"scene.json\"\ncall 100 0 22 3 \"scene_thumbs.json\"\n"
         "call 100 0 22 7 \"gallery.json\"\ncall 100 0 22 5 \"thumbs.json\"\n"
         "reopen:\ncall 100 0 22 0 0\ncall 100 0 11 2 100\ncall 100 0 22 1\npush 900\nassign.global\n"
         "push 0\npush 900\nread.global\ncall 0 16\n" +
         is("scene:1", "not_one") + "call 0 16 \"replay of scene 1\"\ncall 0 9 500\njmp reopen\nnot_one:\n" +
         is("base:1", "not_gallery") + "call 100 0 22 0 1\ncall 100 0 22 1\ndrop\njmp reopen\nnot_gallery:\n" +
         "call 100 0 22 2\nend\n";
}

void WriteSceneGame(ExtraModeGame& game, const char* mode, const std::string& damaged_thumbs = "") {
  std::string base, files;
  for (int n = 0; n < 4; ++n) {
    const std::string id = "sthumb" + std::to_string(n);
    std::ofstream(game.dir() / (id + ".png"), std::ios::binary)
        << style_test::SolidBlocksPng(40, 24, 40, {kSceneThumb[n]});
    files += std::string(n ? "," : "") + "\"" + id + ".png\"";
    base += std::string(n ? "," : "") + "\"" + std::to_string(n) +
            "\": {\"x\": 0, \"y\": 0, \"width\": 40, \"height\": 24, \"fileid\": \"" + id + "\"}";
  }
  std::ofstream(game.dir() / "scene_thumbs.json")
      << "{\"version\": 1, \"file\": [" + files + "], \"size\": {\"width\": 40, \"height\": 24}, \"base\": {" + base +
             "}, \"sub\": {}}";
  if (!damaged_thumbs.empty()) std::ofstream(game.dir() / "scene_thumbs.json") << damaged_thumbs;
  std::ofstream(game.dir() / "scene.json")
      << R"({"s0": {"flag": 40}, "s1": {"flag": 41}, "s2": {"flag": 42}, "s3": {"flag": 43}})";
  game.Sound("over.wav", "tone 2000 0.05 0.5\n");
  game.Sound("decide.wav", "tone 1000 0.05 0.5\n");
  test_support::TemplateArgs args = ExtraModeGame::Args();
  args.Set("PresentationMode", mode).Set("CursorOverSound", "over.wav").Set("DecideSound", "decide.wav");
  game.Write(args, Flags(), SceneScript());
}

// The frames after the press on scene 1 while the screen fades to black.
constexpr int kFadeShots[] = {410, 413, 416, 419, 422, 425, 430};
// The frames after "base:gallery" while the gallery comes in.
constexpr int kGalleryShots[] = {760, 763, 766, 769, 772, 775, 778, 781, 784, 787, 790, 800, 850};

std::vector<std::pair<int, std::string>> Shots() {
  std::vector<std::pair<int, std::string>> shots = {{350, "open"}, {640, "back"}, {700, "locked"}};
  for (int f : kFadeShots) shots.push_back({f, "fade" + std::to_string(f)});
  for (int f : kGalleryShots) shots.push_back({f, "gallery" + std::to_string(f)});
  return shots;
}

const std::string kEvents = Click(400, EntryButton(1))       // scene 1: fade, "scene:1", its replay
                            + Click(650, EntryButton(2))     // the locked scene 2: nothing
                            + Click(750, kTab[1])            // "base:gallery": "base:1", the gallery
                            + Click(1000, {160, 150}, "right")   // the gallery's cancel: back to the scenes
                            + Click(1200, {160, 150}, "right");  // "base:-1"

// The texts of the run's message boxes.
std::vector<std::string> Boxes(const std::string& out) {
  std::vector<std::string> lines;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return test_game::MessageTexts(lines);
}

TEST(SceneReplayBinary, AChosenSceneFadesRunsItsReplayAndComesBack) {
  ExtraModeGame game;
  WriteSceneGame(game, "adv");
  const test_support::CommandOutput ran = game.Run(kEvents, Shots(), 2000);
  ASSERT_EQ(ran.status, 0) << ran.out;
  EXPECT_EQ(Boxes(ran.out), (std::vector<std::string>{"scene:1", "replay of scene 1", "base:1", "base:-1"}))
      << ran.out;

  // Unlocked scenes show their thumbnails, the locked one the package's picture.
  for (const char* shot : {"open", "back"}) {
    SCOPED_TRACE(shot);
    for (int n = 0; n < 4; ++n) {
      EXPECT_EQ(game.Pixel(shot, EntryThumb(n)), n == 2 ? kSceneLocked : kSceneThumb[n]) << n;
    }
  }
  // The press on scene 1: the screen fades to black (a frame between the
  // two, then black), and the replay's box comes after the fade.
  bool between = false;
  for (int f : kFadeShots) {
    const uint32_t c = game.Pixel("fade" + std::to_string(f), EntryThumb(0));
    between = between || (c != kSceneThumb[0] && c != kBlack);
  }
  EXPECT_TRUE(between);
  EXPECT_EQ(game.Pixel("fade430", EntryThumb(0)), kBlack);
  EXPECT_GE(BoxFrame(ran.out, "replay of scene 1"), 418) << ran.out;
  // The locked scene under the pointer keeps its face; no decide or hover
  // sound for it, and both for scene 1.
  EXPECT_EQ(game.Pixel("locked", EntryButton(2)), TrackColour(0));
  EXPECT_FALSE(game.Silent(400, 420));
  EXPECT_TRUE(game.Silent(650, 700));

  // "base:gallery": the gallery's entries fade in inside the shown
  // container; the menu's tabs stay drawn meanwhile.
  int mid = -1;
  for (int f : kGalleryShots) {
    const std::string shot = "gallery" + std::to_string(f);
    const uint32_t c = game.Pixel(shot, gallery_test::EntryThumb(0));
    const uint32_t red = c >> 16 & 0xFF;
    if (mid < 0 && c != gallery_test::kThumb[0] && red > 0x30 && red < 0x98) mid = f;
  }
  ASSERT_GE(mid, 0) << "no capture mid-fade";
  EXPECT_EQ(game.Pixel("gallery" + std::to_string(mid), kTab[0]), gallery_test::TabColour(0, 0));
  EXPECT_EQ(game.Pixel("gallery850", gallery_test::EntryThumb(0)), gallery_test::kThumb[0]);
}

TEST(SceneReplayBinary, AComicGameSoundsNoHoverOrDecide) {
  ExtraModeGame game;
  WriteSceneGame(game, "comic");
  const test_support::CommandOutput ran = game.Run(kEvents, {}, 2000);
  ASSERT_EQ(ran.status, 0) << ran.out;
  EXPECT_EQ(Boxes(ran.out), (std::vector<std::string>{"scene:1", "replay of scene 1", "base:1", "base:-1"}))
      << ran.out;
  ASSERT_GT(game.MixFrames(), ExtraModeGame::OutputAt(1200));
  EXPECT_TRUE(game.Silent(0, 1200));
}

// A thumbnail set that cannot be used. Damaged data: the scenes show the
// package's picture; an item whose rectangle lies outside its picture: its
// picture as it is (nothing read outside it); the screen works as before. A picture file that is missing is the image archive's engine error,
// named, and the run ends there (no crash, no hang).
TEST(SceneReplayBinary, AThumbnailSetThatFailsLeavesThePackagesPicturesOrNamesTheMissingFile) {
  struct Case {
    const char* name;
    std::string thumbs;
    bool missing_file;
  };
  const Case cases[] = {
      {"not JSON", "{\"version\": 1, \"file\": [\"sthumb0.png\"", false},
      {"items far outside their picture",
       "{\"version\": 1, \"file\": [\"sthumb1.png\"], \"size\": {\"width\": 40, \"height\": 24}, \"base\": "
       "{\"1\": {\"x\": 2000000000, \"y\": -7, \"width\": 99999, \"height\": 24, \"fileid\": \"sthumb1\"}}, "
       "\"sub\": {}}",
       false},
      {"a missing picture file",
       "{\"version\": 1, \"file\": [\"gone.png\"], \"size\": {\"width\": 40, \"height\": 24}, \"base\": "
       "{\"0\": {\"x\": 0, \"y\": 0, \"width\": 40, \"height\": 24, \"fileid\": \"gone\"}}, \"sub\": {}}",
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ExtraModeGame game;
    WriteSceneGame(game, "adv", c.thumbs);
    const test_support::CommandOutput ran =
        game.Run(Click(400, EntryButton(1)) + Click(1200, {160, 150}, "right"), {{350, "open"}}, 2000);
    const std::vector<std::string> boxes = Boxes(ran.out);
    if (c.missing_file) {
      EXPECT_EQ(ran.status, 1) << ran.out;
      ASSERT_EQ(boxes.size(), 1u) << ran.out;
      EXPECT_NE(ran.out.find("gone.png\\nファイルが存在しません。"), std::string::npos) << ran.out;
      continue;
    }
    ASSERT_EQ(ran.status, 0) << ran.out;
    ASSERT_GE(boxes.size(), 3u) << ran.out;
    EXPECT_EQ(std::vector<std::string>(boxes.end() - 3, boxes.end()),
              (std::vector<std::string>{"scene:1", "replay of scene 1", "base:-1"}))
        << ran.out;
    for (int n = 0; n < 4; ++n) {
      const bool own = n == 1 && c.thumbs.find("sthumb1") != std::string::npos;
      EXPECT_EQ(game.Pixel("open", EntryThumb(n)), own ? kSceneThumb[1] : kSceneLocked) << n;
    }
  }
}

}  // namespace
