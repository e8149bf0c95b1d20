// Change animations: the definition and its errors, objects from an image
// table, sequences run by the sprite-animation manager on a manual clock, the
// frame animators, replay, stop and release.
#include "render/change_anime.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "core/app/app_task.h"
#include "platform/headless/manual_clock.h"
#include "render/image_table.h"
#include "render/sprite_anime_step.h"
#include "tests/render/image_test_support.h"

namespace render {
namespace {

// An image table of flat colours by name.
class ColourTable final : public IChangeAnimeImages {
 public:
  explicit ColourTable(std::map<std::string, uint32_t> colours) : m_colours(std::move(colours)) {}
  // The fill covers the layer at whatever size the object gave it, so a single pixel is enough to
  // tell which entry was decoded. An unknown name returns false and leaves the layer as it was.
  bool DecodeEntry(const CStringUTF8& name, ILayer* layer) override {
    auto it = m_colours.find(name.str());
    if (it == m_colours.end()) return false;
    layer->FillColor(0, 0, layer->GetWidth(), layer->GetHeight(), it->second, 1);
    return true;
  }

 private:
  std::map<std::string, uint32_t> m_colours;
};

// Differs from every colour in kFrames, so a sprite that still shows its first image is never
// mistaken for one that has shown a frame.
constexpr uint32_t kStar = 0xFF808080u;
const uint32_t kFrames[] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu};

// The tests name sequences by their position here, so new ones belong at the end. Sequence 0 plays
// three frames once while moving the sprite, 1 loops them, 2 drives two objects, 3 uses the
// unknown id 9, and 4 has an empty frame list with interval 0.
const char kDefinition[] = R"({"package":"fx.tbl","size":{"w":8,"h":8},
 "object":[{"id":1,"size":{"w":2,"h":2},"image":"star","position":{"x":1,"y":2},"anchor":{"x":1,"y":1}},
           {"id":2,"size":{"w":1,"h":1},"image":"star","position":{"x":0,"y":0}}],
 "sequence":[
  [{"use":[1],"code":0,"id":1,"time":{"start":0,"end":0},"state":true},
   {"code":1,"id":1,"time":{"start":0,"end":1000},"start":{"x":0,"y":0},"end":{"x":100,"y":0}},
   {"code":5,"id":1,"time":{"start":0,"end":1000},"obj":["f0","f1","f2"],"conf":{"time":100,"loop":0}}],
  [{"use":[1],"code":5,"id":1,"time":{"start":0,"end":1000},"obj":["f0","f1","f2"],"conf":{"time":100,"loop":1}}],
  [{"use":[1,2]},
   {"code":5,"id":1,"time":{"start":0,"end":500},"obj":["f0","f1"],"conf":{"time":50,"loop":0}},
   {"code":5,"id":2,"time":{"start":0,"end":500},"obj":["f2","f1"],"conf":{"time":50,"loop":0}}],
  [{"use":[1,9]}],
  [{"use":[2],"code":5,"id":2,"time":{"start":0,"end":100},"obj":[],"conf":{"time":0,"loop":1}},
   {"code":6,"id":2,"time":-5,"cnt":-1}]
 ]})";

// Runs the manager as a task on a clock that moves only when a test sets it, so every time in
// these tests is exact. The file map and the message list stand in for the archive and the message
// box.
class ChangeAnimeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    AnimeServices services;
    services.tick_time = [this] { return clock.now_ms(); };
    SetAnimeServices(std::move(services));
    tasks.Add(&manager);
    files["anime.json"] = kDefinition;
  }
  // The installed tick_time captures this fixture, so it is replaced before the fixture goes; the
  // manager likewise leaves the task list first.
  void TearDown() override {
    tasks.Remove(&manager);
    SetAnimeServices({});
  }

  // The callbacks hold a pointer to the fixture and look into `files` when called, so a test can
  // add or replace a file up to the moment it creates an animation.
  ChangeAnimeEnvironment Env() {
    ChangeAnimeEnvironment env;
    env.read_file = [this](const CStringUTF8& name) -> std::optional<std::string> {
      auto it = files.find(name.str());
      if (it == files.end()) return std::nullopt;
      return it->second;
    };
    env.open_table = [](const CStringUTF8& name) -> std::shared_ptr<IChangeAnimeImages> {
      if (name.str() != "fx.tbl") return nullptr;
      return std::make_shared<ColourTable>(std::map<std::string, uint32_t>{
          {"star", kStar}, {"f0", kFrames[0]}, {"f1", kFrames[1]}, {"f2", kFrames[2]}});
    };
    env.show_message = [this](const CStringUTF8& text) { messages.push_back(text.str()); };
    // The visible suffix lets the expected texts show which messages pass through with_trace:
    // definition and play errors do, a missing file does not.
    env.with_trace = [](const CStringUTF8& text) { return CStringUTF8(text.str() + "[trace]"); };
    env.manager = &manager;
    return env;
  }

  // Packs the stored bytes (blue, green, red, alpha) into 0xAARRGGBB, the form of kStar and
  // kFrames. Pixel (0, 0) stands for the whole sprite because every image here is flat.
  static uint32_t Colour(ISpriteLayer* sprite) {
    const uint8_t* p = sprite->GetPixelLayer()->GetPixelPtr(0, 0);
    return uint32_t{p[3]} << 24 | uint32_t{p[2]} << 16 | uint32_t{p[1]} << 8 | p[0];
  }
  // Runs the task list each millisecond up to `until`; records each colour
  // change of the sprite with the time it was first seen.
  std::vector<std::pair<uint32_t, uint32_t>> RunUntil(uint32_t until, ISpriteLayer* sprite) {
    std::vector<std::pair<uint32_t, uint32_t>> seen;
    // The colour at the time of the call is the baseline, so a first frame of that same colour
    // would not be recorded.
    uint32_t last = Colour(sprite);
    // Starts one millisecond after the present time, so consecutive calls continue one another
    // without running a millisecond twice.
    for (uint32_t t = clock.now_ms() + 1; t <= until; ++t) {
      clock.set(t);
      tasks.Run();
      if (Colour(sprite) != last) {
        last = Colour(sprite);
        seen.emplace_back(t, last);
      }
    }
    return seen;
  }

  platform::headless::ManualClock clock{0};
  // Built from `clock`, so it has to stay declared after it.
  CAppTask tasks{clock};
  CSpriteAnimeManager manager;
  std::map<std::string, std::string> files;
  std::vector<std::string> messages;
};

TEST_F(ChangeAnimeTest, ObjectsFromTheDefinition) {
  auto anime = CreateChangeAnime(Env(), "anime.json", 0, 7);
  EXPECT_TRUE(messages.empty());
  ASSERT_EQ(anime->GetObjectCount(), 2u);
  EXPECT_EQ(anime->GetSequenceCount(), 5u);
  ChangeAnimeObjectInfo info;
  ASSERT_TRUE(anime->GetObjectInfo(1, &info));
  EXPECT_EQ(info.priority, 7);
  EXPECT_EQ(info.x, 1);
  EXPECT_EQ(info.y, 2);
  EXPECT_EQ(info.width, 2);
  // The definition gives no alpha; an object starts fully opaque.
  EXPECT_EQ(info.alpha, 255);
  EXPECT_EQ(Colour(anime->GetObjectSprite(1)), kStar);
  // Only ids 1 and 2 are defined; an unknown id answers false.
  EXPECT_FALSE(anime->GetObjectInfo(3, &info));

  auto texture = CreateChangeAnime(Env(), "anime.json", 2, 1);
  ASSERT_TRUE(texture->GetObjectInfo(1, &info));
  EXPECT_FLOAT_EQ(info.center_x, 1.0f);  // the anchor (texture sprites keep a centre)
}

// The frame animator's rule: each frame shows one interval after it was
// decoded, at the first manager step (every 16 ms of a task list stepped each
// millisecond) that reaches that time.
std::vector<std::pair<uint32_t, uint32_t>> ExpectedFrames(uint32_t interval, bool loop,
                                                          uint32_t until) {
  std::vector<std::pair<uint32_t, uint32_t>> out;
  // With interval 100 the first step at or after 100 is 112 (7 x 16). The next frame is due at 212
  // and seen at 224, the third is due at 324 and seen at 336. A loop goes on with frame 0 at 448
  // and frame 1 at 560.
  uint32_t next = interval;
  size_t index = 0;
  for (uint32_t t = 16; t <= until; t += 16) {
    if (index >= 3 || t < next) continue;
    out.emplace_back(t, kFrames[index]);
    ++index;
    if (index >= 3) {
      // The index stays at 3 here, so the test at the top of the loop skips all later steps and
      // the last frame remains.
      if (!loop) continue;
      index = 0;
    }
    // Counted from the step that showed the frame, not from the time it was due, so the rounding
    // to 16 ms adds up from frame to frame.
    next = t + interval;
  }
  return out;
}

// The parameter is both the sequence number and the loop flag, which works because sequence 0
// plays once and sequence 1 loops.
class ChangeAnimeFrames : public ChangeAnimeTest, public ::testing::WithParamInterface<int> {};

TEST_P(ChangeAnimeFrames, OnTheManagerClock) {
  const int loop = GetParam();  // sequence 0 does not loop, sequence 1 does
  auto anime = CreateChangeAnime(Env(), "anime.json", 0, 1);
  anime->PlaySequence(loop);
  ISpriteLayer* sprite = anime->GetObjectSprite(1);
  const auto seen = RunUntil(600, sprite);
  EXPECT_EQ(seen, ExpectedFrames(100, loop == 1, 600));
  ASSERT_GE(seen.size(), 3u);
  // A time worked out by hand, so the test does not rest on ExpectedFrames alone.
  EXPECT_EQ(seen[0], (std::pair<uint32_t, uint32_t>{112, kFrames[0]}));
  if (loop == 1) {
    ASSERT_GE(seen.size(), 4u);
    EXPECT_EQ(seen[3].second, kFrames[0]);  // frame 0 again after the last
  } else {
    EXPECT_EQ(seen.size(), 3u);  // then it stays
  }
  // The same run again gives the same frames at the same times.
  anime->FindSequence(loop);
  // 2000 is 125 x 16, so the second run can meet the manager's steps at the same offsets as the
  // first, with frame 0 at 2112 for 112.
  clock.set(2000);
  // Lets the manager take the jump in time while the sequence is stopped, before it is played
  // again.
  tasks.Run();
  anime->PlaySequence(loop);
  // The first run ended on f2 without the loop and on f1 with it, so f0 counts as a colour change
  // again and both lists start alike.
  const auto again = RunUntil(2600, sprite);
  ASSERT_EQ(again.size(), seen.size());
  for (size_t i = 0; i < seen.size(); ++i) {
    EXPECT_EQ(again[i].first - 2000, seen[i].first);
    EXPECT_EQ(again[i].second, seen[i].second);
  }
  // Both sequences have commands lasting 1000 ms and only 600 have passed, so this releases an
  // animation that is still playing.
  anime->ReleaseObjects();
}

INSTANTIATE_TEST_SUITE_P(Loop, ChangeAnimeFrames, ::testing::Values(0, 1));

TEST_F(ChangeAnimeTest, MoveAndVisibleOfASequence) {
  auto anime = CreateChangeAnime(Env(), "anime.json", 0, 1);
  anime->PlaySequence(0);
  ISpriteLayer* sprite = anime->GetObjectSprite(1);
  RunUntil(500, sprite);
  EXPECT_TRUE(sprite->IsVisible());
  // The last manager step up to 500 is 496 (31 x 16), and the integer division gives 49 of the 100
  // pixels.
  EXPECT_EQ(sprite->GetPosition().x, 496 * 100 / 1000);
  // The first step past the end at 1000 is 1008; the position must stop at 100 and not overshoot.
  RunUntil(1100, sprite);
  EXPECT_EQ(sprite->GetPosition().x, 100);
  EXPECT_EQ(manager.GetRunningCount(), 0u);       // finished: out of the manager
  EXPECT_NE(anime->GetSequenceTask(0), nullptr);  // still the slot's
}

TEST_F(ChangeAnimeTest, OneFrameAnimatorPerCommand) {
  auto anime = CreateChangeAnime(Env(), "anime.json", 0, 1);
  anime->PlaySequence(2);
  ISpriteLayer* one = anime->GetObjectSprite(1);
  ISpriteLayer* two = anime->GetObjectSprite(2);
  // Interval 50 puts the first frames at 64 and the second at 128 (due at 114), so 70 and 130 fall
  // just after each change. Only `one` is watched, but the task list moves both sprites.
  RunUntil(70, one);
  EXPECT_EQ(Colour(one), kFrames[0]);
  EXPECT_EQ(Colour(two), kFrames[2]);
  RunUntil(130, one);
  EXPECT_EQ(Colour(one), kFrames[1]);
  EXPECT_EQ(Colour(two), kFrames[1]);
}

TEST_F(ChangeAnimeTest, ReplayStopAndRelease) {
  auto anime = CreateChangeAnime(Env(), "anime.json", 0, 1);
  anime->PlaySequence(1);
  ISpriteLayer* sprite = anime->GetObjectSprite(1);
  RunUntil(150, sprite);
  CSpriteAnimeTask* first = anime->GetSequenceTask(1);
  anime->PlaySequence(1);  // the first run's task goes before the second starts
  EXPECT_NE(anime->GetSequenceTask(1), nullptr);
  // One and not two: playing a sequence that is already running replaces its task, and the sprite
  // likewise keeps a single animation.
  EXPECT_EQ(manager.GetRunningCount(), 1u);
  EXPECT_EQ(sprite->GetAnimeCount(), 1u);
  (void)first;
  RunUntil(400, sprite);
  // FindSequence does more than look up: afterwards the slot is empty, the manager runs nothing
  // and the sprite has no animation left.
  anime->FindSequence(1);
  EXPECT_EQ(anime->GetSequenceTask(1), nullptr);
  EXPECT_EQ(manager.GetRunningCount(), 0u);
  EXPECT_EQ(sprite->GetAnimeCount(), 0u);
  anime->PlaySequence(1);
  RunUntil(500, sprite);
  manager.Clear();  // the reset leaves the kept task to its slot
  anime->ReleaseObjects();
  EXPECT_EQ(anime->GetObjectCount(), 0u);
  EXPECT_EQ(anime->GetAnimatorCount(), 0u);
  EXPECT_TRUE(messages.empty());
}

TEST_F(ChangeAnimeTest, PlayErrors) {
  auto anime = CreateChangeAnime(Env(), "anime.json", 0, 1);
  // The definition has sequences 0 to 4, so 5 is the first number past the end. FindSequence
  // reports a bad number with the same text as PlaySequence.
  anime->PlaySequence(5);
  anime->FindSequence(-1);
  anime->PlaySequence(3);  // id 9 is unknown: the run is dropped
  EXPECT_EQ(messages,
            (std::vector<std::string>{"シーケンス番号 5 は存在しません\nanime.json[trace]",
                                      "シーケンス番号 -1 は存在しません\nanime.json[trace]",
                                      "object id 9 は存在しません\nanime.json[trace]"}));
  // Id 1 of this sequence is known, yet the one unknown id leaves neither a task in the slot nor
  // one in the manager.
  EXPECT_EQ(anime->GetSequenceTask(3), nullptr);
  EXPECT_EQ(manager.GetRunningCount(), 0u);
  // An empty frame list with interval 0, looping forever, does nothing and
  // never hangs.
  anime->PlaySequence(4);
  RunUntil(200, anime->GetObjectSprite(2));
  // With no frame to decode, the sprite keeps its first image.
  EXPECT_EQ(Colour(anime->GetObjectSprite(2)), kStar);
  // The frame command ended at 100 ms; the command with cnt -1 still keeps the task in the manager
  // at 200.
  EXPECT_EQ(manager.GetRunningCount(), 1u);
}

TEST_F(ChangeAnimeTest, EmptyObjectArrayReportsEveryPlay) {
  // Also covers a UTF-8 byte order mark before the JSON and a `size` that is a plain number;
  // neither may raise an error.
  files["empty.json"] =
      "\xEF\xBB\xBF{\"package\":\"fx.tbl\",\"size\":0,\"object\":[],"
      "\"sequence\":[[{\"use\":[4]}]]}";
  auto anime = CreateChangeAnime(Env(), "empty.json", 1, 1);
  EXPECT_TRUE(messages.empty());
  EXPECT_EQ(anime->GetObjectCount(), 0u);
  anime->PlaySequence(0);
  // The second play must report again, so the error is not remembered from the first.
  anime->PlaySequence(0);
  EXPECT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[0], "object id 4 は存在しません\nempty.json[trace]");
}

TEST_F(ChangeAnimeTest, DefinitionErrors) {
  // Everything except `object` is valid here, so the cases built on it can fail only in the
  // objects. Its one empty sequence makes the sequence count of 0 below meaningful.
  const std::string head = R"({"package":"fx.tbl","size":0,"sequence":[[]],)";
  const std::string obj_head = head + R"("object":[)";
  struct Case {
    std::string text;
    std::string message;
  };
  // Many cases lack several fields at once, so the table also fixes the order of the checks:
  // `{"id":1,"size":{}}` reports image before size.w, and a repeated id is reported before that
  // object's missing size. The spelling "objec" is part of the expected text.
  const Case cases[] = {
      {R"({"size":0,"object":[],"sequence":[]})", "package オブジェクトが存在しません。"},
      {R"({"package":"fx.tbl","object":[],"sequence":[]})", "size オブジェクトが存在しません。"},
      {R"({"package":"fx.tbl","size":0,"sequence":[]})", "object オブジェクトが存在しません。"},
      {R"({"package":"fx.tbl","size":0,"object":[]})", "sequence オブジェクトが存在しません。"},
      {head + R"("object":{}})", "object が配列オブジェクトではありません"},
      {obj_head + R"({}]})", "objec[0]id オブジェクトが存在しません。"},
      {obj_head +
           R"({"id":1,"size":{"w":1,"h":1},"image":"star","position":{"x":0,"y":0}},{"id":1}]})",
       "objec[1]id が重複しています"},
      {obj_head + R"({"id":1}]})", "objec[0]size オブジェクトが存在しません。"},
      {obj_head + R"({"id":1,"size":{}}]})", "objec[0]image オブジェクトが存在しません。"},
      {obj_head + R"({"id":1,"size":{},"image":"star"}]})",
       "objec[0]size.w オブジェクトが存在しません。"},
      {obj_head + R"({"id":1,"size":{"w":1},"image":"star"}]})",
       "objec[0]size.h オブジェクトが存在しません。"},
      {obj_head + R"({"id":1,"size":{"w":1,"h":1},"image":"star"}]})",
       "objec[0]position.x オブジェクトが存在しません。"},
      {obj_head + R"({"id":1,"size":{"w":1,"h":1},"image":"star","position":{"x":0}}]})",
       "objec[0]position.y オブジェクトが存在しません。"},
      {obj_head +
           R"({"id":1,"size":{"w":1,"h":1},"image":"star","position":{"x":0,"y":0},"anchor":{}}]})",
       "objec[0]anchor.x オブジェクトが存在しません。"},
      {obj_head +
           R"({"id":1,"size":{"w":1,"h":1},"image":"star","position":{"x":0,"y":0},"anchor":{"x":0}}]})",
       "objec[0]anchor.y オブジェクトが存在しません。"},
      {obj_head + R"({"id":1,"size":{"w":0,"h":1},"image":"star","position":{"x":0,"y":0}}]})",
       "スプライトオブジェクトの作成に失敗しました。"},
      {obj_head +
           R"({"id":1,"size":{"w":99999,"h":99999},"image":"star","position":{"x":0,"y":0}}]})",
       "スプライトオブジェクトの作成に失敗しました。"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    messages.clear();
    files["bad.json"] = c.text;
    auto anime = CreateChangeAnime(Env(), "bad.json", 0, 1);
    // Exactly one message: reading stops at the first error.
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], c.message + "\nbad.json[trace]");
    // Holds for the repeated id too, where the first object was complete before the second one
    // failed.
    EXPECT_EQ(anime->GetObjectCount(), 0u);  // nothing half-built
    EXPECT_EQ(anime->GetSequenceCount(), 0u);
  }
  messages.clear();
  auto missing = CreateChangeAnime(Env(), "nothing.json", 0, 1);
  EXPECT_EQ(messages, (std::vector<std::string>{"nothing.json が見つかりません。"}));
  messages.clear();
  files["broken.json"] = "{\"package\":";
  auto broken = CreateChangeAnime(Env(), "broken.json", 0, 1);
  ASSERT_EQ(messages.size(), 1u);
  // Only the ending is checked, so the wording of the JSON parser's own error is left open.
  EXPECT_NE(messages[0].find("\nbroken.json[trace]"), std::string::npos);
}

// A w x h PNG of one colour (0xAARRGGBB).
std::vector<uint8_t> FlatPng(int w, int h, uint32_t argb) {
  std::vector<uint8_t> rgba;
  for (int i = 0; i < w * h; ++i) {
    // Bytes go in as red, green, blue, alpha to match PNG_FORMAT_RGBA, whatever the byte order of
    // the machine.
    rgba.insert(rgba.end(), {static_cast<uint8_t>(argb >> 16), static_cast<uint8_t>(argb >> 8),
                             static_cast<uint8_t>(argb), static_cast<uint8_t>(argb >> 24)});
  }
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(w);
  image.height = static_cast<png_uint_32>(h);
  image.format = PNG_FORMAT_RGBA;
  png_alloc_size_t size = 0;
  // With no buffer this call only finds the size needed; the second call writes the file and sets
  // `size` to the bytes used.
  png_image_write_to_memory(&image, nullptr, &size, 0, rgba.data(), 0, nullptr);
  std::vector<uint8_t> out(size);
  EXPECT_TRUE(png_image_write_to_memory(&image, out.data(), &size, 0, rgba.data(), 0, nullptr));
  out.resize(size);
  return out;
}

TEST_F(ChangeAnimeTest, ImageTableFromTheArchive) {
  image_test::GameFolder game;
  game.Open({"png"});
  // The table is made by imgtable-pack from tiny PNGs of distinct colours.
  const std::pair<const char*, uint32_t> pictures[] = {
      {"star", kStar}, {"f0", kFrames[0]}, {"f1", kFrames[1]}, {"f2", kFrames[2]}};
  std::string list;
  for (const auto& [name, colour] : pictures) {
    game.Write(std::string(name) + ".png", image_test::Bytes(FlatPng(2, 2, colour)));
    list += std::string(name) + " 0 0 " + name + ".png\n";
  }
  game.Write("fx.list", list);
  // The folder path is joined straight to the file names, so it must end in a separator. The
  // quotes keep a path with spaces whole in the shell.
  const std::string command = std::string(IMGTABLE_PACK_BINARY) + " '" + game.game() +
                              "fx.list' '" + game.game() + "fx.tbl'";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  // The same definition as with ColourTable, so the frames below must come at the same times and
  // in the same colours.
  game.Write("anime.json", kDefinition);
  ChangeAnimeEnvironment env = ImageArchiveChangeAnimeEnvironment(&game.archive);
  // Only the messages and the manager are replaced; files and tables still come from the archive.
  env.show_message = [this](const CStringUTF8& text) { messages.push_back(text.str()); };
  env.manager = &manager;
  auto anime = CreateChangeAnime(env, "anime.json", 0, 1);
  // Object 2 counts although its picture cannot be decoded: a failed image does not drop the
  // object.
  ASSERT_EQ(anime->GetObjectCount(), 2u) << (messages.empty() ? "" : messages[0]);
  ISpriteLayer* sprite = anime->GetObjectSprite(1);
  EXPECT_EQ(Colour(sprite), kStar);
  anime->PlaySequence(0);
  EXPECT_EQ(RunUntil(600, sprite), ExpectedFrames(100, false, 600));
  // Object 2 is 1x1: its 2x2 star does not fit and is reported by the table.
  ASSERT_EQ(game.host.shown.size(), 1u);
  EXPECT_NE(game.host.shown[0].find("star"), std::string::npos);
  auto missing = CreateChangeAnime(env, "none.json", 0, 1);
  EXPECT_EQ(messages.back(), "none.json が見つかりません。");
}

}  // namespace
}  // namespace render
