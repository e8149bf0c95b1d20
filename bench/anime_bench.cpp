// A 1280 x 720 scene over 10 s of animation: an opaque background, 300
// texture sprites of 48 x 48 with a move, an opacity, an angle and a scale
// step, and 50 software sprites of 64 x 64 with a move and an opacity step.
//   ours:  the steps built through module 34's functions, stepped by one
//          sprite-animation wait (CSpriteAnimeSync) at 16 ms a frame;
//   plain: the same values at the same times, set on the sprites from a plain
//          loop.
// Both sides give the sprites the same state at the same time, so each frame
// is drawn once, with RenderFrame on the headless device, and a side's frame
// is its steps plus that draw (two draws of one state would double the run
// and measure the same work). Figures are the medians of 300 frames, the two
// sides alternating. Prints:
//   anime steps ours <us> plain <us> ratio <plain/ours>
//   anime frame ours <ms> plain <ms> ratio <plain/ours>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <random>
#include <vector>

#include "modules/func_action.h"
#include "modules/module_args.h"
#include "modules/sprite_anime_sync.h"
#include "platform/headless/headless_render_device.h"
#include "render/display_device.h"
#include "render/sprite_anime_step.h"
#include "render/sprite_layer.h"
#include "tests/script/fake_script_host.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kWidth = 1280;
constexpr int kHeight = 720;
constexpr int kFrames = 300;
constexpr uint32_t kLength = 10000;
constexpr uint32_t kFrameMs = 16;

struct Motion {
  int x0, y0, x1, y1;
  int a0, a1;          // opacity percent
  int r0, r1;          // degrees (texture sprites)
  int s0, s1;          // scale percent (texture sprites)
  bool texture;
};

double Median(std::vector<double> v) {
  std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
  return v[v.size() / 2];
}

void Fill(render::ISpriteLayer& sprite, uint32_t colour) {
  render::ILayer* layer = sprite.GetPixelLayer();
  layer->FillColor(0, 0, layer->GetWidth(), layer->GetHeight(), colour, 1);
  layer->MarkModified();
}

class ModuleCaller {
 public:
  ModuleCaller() : m_vm(m_host, m_table) { m_host.SetVM(&m_vm); }
  void Call(int32_t fn, std::vector<CScriptValue> args) {
    for (auto it = args.rbegin(); it != args.rend(); ++it) m_vm.Push(*it);
    m_vm.PushInt(fn);
    CScript script(script::kScriptPlain);
    script::RunModule<CFuncAction>(m_vm, script);
  }

 private:
  script::testing::FakeScriptHost m_host;
  script::ModuleTable m_table;
  CScriptVM m_vm;
};

}  // namespace

int main() {
  uint32_t now = 0;
  render::AnimeServices services;
  services.tick_time = [&now] { return now; };
  render::SetAnimeServices(services);

  render::CDisplayDevice display;
  display.Create(
      {{kWidth, kHeight}, {kWidth, kHeight}, 0},
      std::make_unique<platform::headless::HeadlessRenderDevice>(16384, kWidth, kHeight));

  std::mt19937 rng(11);
  const auto coord = [&rng](int range) { return static_cast<int>(rng() % static_cast<uint32_t>(range)); };
  auto background = std::make_unique<render::CSpriteLayer>(0);
  background->Create(0, 0, kWidth, kHeight, 1);
  Fill(*background, 0xFF203040);
  background->Show();

  std::vector<std::unique_ptr<render::CSpriteLayer>> sprites;
  std::vector<Motion> motions;
  for (int i = 0; i < 350; ++i) {
    const bool texture = i < 300;
    const int size = texture ? 48 : 64;
    std::unique_ptr<render::CSpriteLayer> s;
    if (texture) {
      s = std::make_unique<render::CSpriteTexture>();
    } else {
      s = std::make_unique<render::CSpriteLayer>(0);
    }
    s->Create(0, 0, size, size, 10 + i);
    Fill(*s, 0xFF000000u | rng());
    s->Show();
    Motion m{coord(kWidth - size), coord(kHeight - size), coord(kWidth - size),
             coord(kHeight - size), 0, 100, 0, texture ? 360 : 0, 100, texture ? 150 : 100,
             texture};
    motions.push_back(m);
    sprites.push_back(std::move(s));
  }

  // Ours: the steps through module 34, one wait over every sprite.
  ModuleCaller caller;
  const auto V = [](int v) { return CScriptValue(v); };
  const int end = static_cast<int>(kLength);
  modules::CSpriteAnimeSync sync;
  for (size_t i = 0; i < sprites.size(); ++i) {
    const Motion& m = motions[i];
    const CScriptValue s = modules::MakeSpriteValue(sprites[i].get());
    caller.Call(1, {s, V(m.x0), V(m.y0), V(m.x1), V(m.y1), V(0), V(end)});
    caller.Call(2, {s, V(m.a0), V(m.a1), V(0), V(end)});
    if (m.texture) {
      caller.Call(3, {s, V(m.r0), V(m.r1), V(0), V(end)});
      caller.Call(4, {s, V(m.s0), V(m.s0), V(m.s1), V(m.s1), V(0), V(end)});
    }
    sync.AddSprite(sprites[i].get());
  }
  sync.AnimeStart();

  // Plain: the same linear values at time t.
  const auto plain = [&](uint32_t t) {
    const int64_t tt = std::min(t, kLength);
    for (size_t i = 0; i < sprites.size(); ++i) {
      const Motion& m = motions[i];
      render::CSpriteLayer& s = *sprites[i];
      s.SetPosition(static_cast<int>(m.x0 + tt * (m.x1 - m.x0) / kLength),
                    static_cast<int>(m.y0 + tt * (m.y1 - m.y0) / kLength));
      const float a0 = m.a0 / 100.0f, a1 = m.a1 / 100.0f;
      const float f = static_cast<float>(tt) / kLength;
      s.SetAlpha(std::min(255, static_cast<int>((a0 + (a1 - a0) * f) * 255.0f)));
      if (m.texture) {
        s.SetAngle(static_cast<float>(m.r0 + tt * (m.r1 - m.r0) / kLength));
        const float s0 = m.s0 / 100.0f, s1 = m.s1 / 100.0f;
        s.SetScale(s0 + (s1 - s0) * f, s0 + (s1 - s0) * f);
      }
    }
  };

  std::vector<double> steps_ours, steps_plain, frame_ours, frame_plain;
  for (int frame = 0; frame < kFrames + 5; ++frame) {
    now += kFrameMs;
    // The sides take turns going first, so neither always meets a cold cache
    // after the draw.
    double ours_us = 0, plain_us = 0;
    for (int side = 0; side < 2; ++side) {
      const bool run_ours = (side == 0) == (frame % 2 == 0);
      auto t0 = Clock::now();
      if (run_ours) {
        sync.AnimeUpdate();
      } else {
        plain(now);
      }
      const double us = std::chrono::duration<double, std::micro>(Clock::now() - t0).count();
      (run_ours ? ours_us : plain_us) = us;
    }
    auto t2 = Clock::now();
    display.RenderFrame(-1, true);
    const double draw_ms = std::chrono::duration<double, std::milli>(Clock::now() - t2).count();
    if (frame < 5) continue;  // warm-up
    steps_ours.push_back(ours_us);
    steps_plain.push_back(plain_us);
    frame_ours.push_back(ours_us / 1000.0 + draw_ms);
    frame_plain.push_back(plain_us / 1000.0 + draw_ms);
  }
  const double so = Median(steps_ours), sp = Median(steps_plain);
  const double fo = Median(frame_ours), fp = Median(frame_plain);
  std::printf("anime steps ours %.1f plain %.1f ratio %.3f\n", so, sp, sp / so);
  std::printf("anime frame ours %.3f plain %.3f ratio %.3f\n", fo, fp, fp / fo);

  sync.Abort();
  sprites.clear();
  background.reset();
  render::SetAnimeServices({});
  return 0;
}
