// One 1280 x 720 frame of a typical scene: an opaque background, three 600 x 700
// characters with soft alpha, a 1200 x 250 message plate at 80% and 200 small
// sprites of 24 x 24 with alpha.
//   ours: the background and the characters as software sprites (kind 0), the
//         rest as texture sprites (kind 2), RenderFrame(-1, true) on the
//         headless device;
//   sdl-direct: the same 205 pictures as SDL textures, SDL_RenderCopy in order
//         on an SDL software renderer over a 1280 x 720 surface.
// Each figure is the median of 200 frames, the two sides alternating. Prints:
//   frame ours <ms> sdl-direct <ms> ratio <sdl/ours>
#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <random>
#include <vector>

#include "platform/headless/headless_render_device.h"
#include "render/display_device.h"
#include "render/sprite_layer.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kWidth = 1280;
constexpr int kHeight = 720;
constexpr int kFrames = 200;

struct Picture {
  int x, y, w, h;
  int alpha;      // sprite opacity 0-255
  bool software;  // kind 0 in ours
  std::vector<uint8_t> bgra;
};

// Soft alpha: an opaque middle fading to transparent edges, with noise.
std::vector<uint8_t> MakePixels(int w, int h, bool opaque, std::mt19937& rng) {
  std::vector<uint8_t> out(static_cast<size_t>(w) * h * 4);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      uint8_t* p = &out[(static_cast<size_t>(y) * w + x) * 4];
      const uint32_t v = rng();
      p[0] = static_cast<uint8_t>(v);
      p[1] = static_cast<uint8_t>(v >> 8);
      p[2] = static_cast<uint8_t>(v >> 16);
      if (opaque) {
        p[3] = 255;
      } else {
        const int edge = std::min({x, y, w - 1 - x, h - 1 - y});
        p[3] = static_cast<uint8_t>(std::min(255, edge * 8 + static_cast<int>(v >> 29)));
        if (edge > 40 && (v >> 28) == 0) p[3] = 0;  // a few holes
      }
    }
  }
  return out;
}

std::vector<Picture> MakeScene() {
  std::mt19937 rng(7);
  std::vector<Picture> scene;
  scene.push_back({0, 0, kWidth, kHeight, 255, true, MakePixels(kWidth, kHeight, true, rng)});
  for (int i = 0; i < 3; ++i) {
    scene.push_back({-40 + i * 360, 20, 600, 700, 255, true, MakePixels(600, 700, false, rng)});
  }
  scene.push_back({40, 450, 1200, 250, 204, false, MakePixels(1200, 250, false, rng)});
  for (int i = 0; i < 200; ++i) {
    scene.push_back({static_cast<int>(rng() % (kWidth - 24)),
                     static_cast<int>(rng() % (kHeight - 24)), 24, 24, 255, false,
                     MakePixels(24, 24, false, rng)});
  }
  return scene;
}

double Median(std::vector<double> v) {
  std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
  return v[v.size() / 2];
}

}  // namespace

int main() {
  const std::vector<Picture> scene = MakeScene();

  // Ours.
  render::CDisplayDevice display;
  display.Create(
      {{kWidth, kHeight}, {kWidth, kHeight}, 0},
      std::make_unique<platform::headless::HeadlessRenderDevice>(16384, kWidth, kHeight));
  std::vector<std::unique_ptr<render::CSpriteLayer>> sprites;
  int priority = 10;
  for (const Picture& p : scene) {
    std::unique_ptr<render::CSpriteLayer> s;
    if (p.software) {
      s = std::make_unique<render::CSpriteLayer>(0);
    } else {
      s = std::make_unique<render::CSpriteTexture>();
    }
    s->Create(p.x, p.y, p.w, p.h, priority++);
    render::ILayer* layer = s->GetPixelLayer();
    for (int y = 0; y < p.h; ++y) {
      std::copy_n(&p.bgra[static_cast<size_t>(y) * p.w * 4], p.w * 4, layer->GetPixelPtr(0, y));
    }
    layer->MarkModified();
    s->SetAlpha(p.alpha);
    s->Show();
    sprites.push_back(std::move(s));
  }

  // The peer.
  SDL_Surface* surface =
      SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
  if (renderer == nullptr) {
    std::fprintf(stderr, "frame_bench: no software renderer: %s\n", SDL_GetError());
    return 1;
  }
  std::vector<SDL_Texture*> textures;
  for (const Picture& p : scene) {
    SDL_Texture* t = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888,
                                       SDL_TEXTUREACCESS_STREAMING, p.w, p.h);
    SDL_UpdateTexture(t, nullptr, p.bgra.data(), p.w * 4);
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    SDL_SetTextureAlphaMod(t, static_cast<uint8_t>(p.alpha));
    textures.push_back(t);
  }

  std::vector<double> ours, peer;
  for (int frame = 0; frame < kFrames + 5; ++frame) {
    auto t0 = Clock::now();
    display.DrawFrame();
    auto t1 = Clock::now();
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    for (size_t i = 0; i < scene.size(); ++i) {
      const SDL_Rect dst{scene[i].x, scene[i].y, scene[i].w, scene[i].h};
      SDL_RenderCopy(renderer, textures[i], nullptr, &dst);
    }
    SDL_RenderFlush(renderer);
    auto t2 = Clock::now();
    if (frame < 5) continue;  // warm-up
    ours.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
    peer.push_back(std::chrono::duration<double, std::milli>(t2 - t1).count());
  }
  const double o = Median(ours);
  const double s = Median(peer);
  std::printf("frame ours %.3f sdl-direct %.3f ratio %.3f\n", o, s, s / o);

  for (SDL_Texture* t : textures) SDL_DestroyTexture(t);
  SDL_DestroyRenderer(renderer);
  SDL_FreeSurface(surface);
  sprites.clear();
  return 0;
}
