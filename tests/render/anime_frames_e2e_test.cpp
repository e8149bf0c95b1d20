// Sprite animations in a whole game run: a test-only driver module puts a
// move and a fade on a software sprite and hands them to the document's
// manager as a background task; frames captured by the runner are compared
// exactly with what the step rules, the manager's 15 ms stepping and the
// blend rule give, and a second run captures the same pixels.
#include <gtest/gtest.h>
#include <png.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "core/app/vuma_win_app.h"
#include "core/app/vuma_win_doc.h"
#include "render/sprite_anime.h"
#include "render/sprite_layer.h"
#include "script/func.h"
#include "tests/tools/vuma-run/game_folder.h"

namespace {

namespace fs = std::filesystem;
using render::SpriteAnimeStep;
using test_game::GameFolder;
using test_game::Options;
using test_game::RunGameFolder;

struct DriverState {
  std::vector<std::unique_ptr<render::CSpriteLayer>> sprites;
  uint32_t start_time = 0;    // when the task started
  uint32_t manager_last = 0;  // the manager's last run then
  bool had_manager = false;
};
DriverState& State() {
  static DriverState state;
  return state;
}

constexpr int kY = 10;
constexpr int kSize = 4;
constexpr uint32_t kLength = 1000;

// Sub-function 0: a 4x4 white sprite at (0, 10) moving to (100, 10) and fading
// in over 1000 ms, run as a background task; 1: the sprite goes.
class AnimeDriver : public CFunc {
 public:
  explicit AnimeDriver(CScriptVM& vm) : CFunc(vm) {}
  void Execute(CScript&) override {
    DriverState& state = State();
    if (PopInt() != 0) {
      state.sprites.clear();
      SetRedrawFlag();
      return;
    }
    auto* manager =
        dynamic_cast<render::CSpriteAnimeManager*>(GetDocument()->GetSpriteAnimeManager());
    state.had_manager = manager != nullptr;
    if (manager == nullptr) return;
    auto sprite = std::make_unique<render::CSpriteLayer>();
    sprite->Create(0, kY, kSize, kSize, 10);
    sprite->GetPixelLayer()->FillColor(0, 0, kSize, kSize, 0xFFFFFFFFu, 1);
    sprite->Show();
    using Step = SpriteAnimeStep;
    sprite->AddAnime(Step::Make(Step::kMove, 0, kLength, Step::Move{0, kY, 100, kY}));
    sprite->AddAnime(Step::Make(Step::kAlpha, 0, kLength, Step::Alpha{0.0f, 1.0f}));
    render::CSpriteAnimeTask* task = manager->CreateTask();
    task->AddSprite(sprite.get());
    state.start_time = GetTickTime();
    state.manager_last = manager->GetLastRunTime();
    task->Run();
    state.sprites.push_back(std::move(sprite));
  }
};

struct Picture {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;
  const uint8_t* At(int x, int y) const { return &rgba[(static_cast<size_t>(y) * width + x) * 4]; }
};

Picture ReadPng(const fs::path& path) {
  Picture out;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return out;
  image.format = PNG_FORMAT_RGBA;
  out.width = static_cast<int>(image.width);
  out.height = static_cast<int>(image.height);
  out.rgba.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, out.rgba.data(), 0, nullptr)) out.width = 0;
  return out;
}

struct GameRun {
  int status = 0;
  uint32_t start = 0;
  uint32_t last = 0;
  std::vector<Picture> pictures;
};

GameRun RunWith(const std::vector<int>& frames) {
  State() = DriverState{};
  GameFolder game;
  game.AddScript("start.scd", "call 11 0\ncall 0 9 1500\ncall 11 1\nend\n");
  game.Write();
  auto options = Options(game);
  options.extra_modules = [](script::ModuleTable& table) {
    table.Set(11, &script::RunModule<AnimeDriver>);
  };
  for (size_t i = 0; i < frames.size(); ++i) {
    options.captures.push_back({static_cast<uint64_t>(frames[i]),
                                (game.dir() / ("f" + std::to_string(i) + ".png")).string()});
  }
  auto r = RunGameFolder(options);
  GameRun out;
  out.status = r.status;
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_TRUE(State().had_manager);
  out.start = State().start_time;
  out.last = State().manager_last;
  for (size_t i = 0; i < frames.size(); ++i) {
    out.pictures.push_back(ReadPng(game.dir() / ("f" + std::to_string(i) + ".png")));
  }
  State() = DriverState{};
  return out;
}

TEST(AnimeFrames, BackgroundTaskOnTheManualClock) {
  // The first run tells when the task started and where the manager's 16 ms
  // phase lies (both fixed on the manual clock).
  const GameRun probe = RunWith({});
  // Captures halfway between manager steps, so the frame shows the step before.
  std::vector<int> frames;
  std::vector<uint32_t> step_times;
  for (uint32_t k : {3u, 20u, 31u, 47u, 70u}) {
    const uint32_t step = probe.last + 16 * k;
    step_times.push_back(step);
    frames.push_back(static_cast<int>(step + 8));
  }
  const GameRun first = RunWith(frames);
  ASSERT_EQ(first.start, probe.start);
  for (size_t i = 0; i < frames.size(); ++i) {
    SCOPED_TRACE(frames[i]);
    const Picture& p = first.pictures[i];
    ASSERT_EQ(p.width, 640);
    // The step rules at the manager step before the frame.
    const uint32_t t = std::min(step_times[i] - first.start, kLength);
    const int x = static_cast<int>(int64_t{t} * 100 / kLength);
    int alpha = std::min(255, static_cast<int>((1.0f * static_cast<float>(t) / kLength) * 255.0f));
    if (t >= kLength) alpha = 255;
    // White at opacity a over opaque black: T[a][255] + T[255 - a][0] = a.
    const render::MulTable& mul = render::ILayer::GetMulTable();
    const int expect = mul[alpha][255] + mul[255 - alpha][0];
    for (int dy = -1; dy <= kSize; ++dy) {
      for (int dx = -1; dx <= kSize; ++dx) {
        const int px = x + dx;
        const int py = kY + dy;
        if (px < 0 || py < 0) continue;
        const bool inside = dx >= 0 && dx < kSize && dy >= 0 && dy < kSize;
        const uint8_t* c = p.At(px, py);
        ASSERT_EQ(c[0], inside ? expect : 0) << px << "," << py;
        ASSERT_EQ(c[1], inside ? expect : 0);
        ASSERT_EQ(c[2], inside ? expect : 0);
        ASSERT_EQ(c[3], 255);
      }
    }
  }
  const GameRun second = RunWith(frames);
  for (size_t i = 0; i < frames.size(); ++i) {
    EXPECT_EQ(second.pictures[i].rgba, first.pictures[i].rgba) << frames[i];
  }
}

}  // namespace
