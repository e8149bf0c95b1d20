#pragma once
// The animation step runner's services and arithmetic: the clock and redraw
// flag it reaches, the speed mode it reads, the mask loader, and the timing
// rules its hooks share. The runner itself is CSpriteAnimeBase::UpdateAnimes,
// FinishAnimes and ClearAnimes (render/sprite.h); the pixel and transform hooks
// are CSpriteLayer's (render/sprite_layer.h).
//
// Every time the runner compares is adjusted by the speed mode, read afresh at
// every use from the settings: 1 halves it, 2 makes it 0.
//
// Main thread (the animation task and the waiting run objects).
#include <cstdint>
#include <functional>
#include <memory>

#include "core/base/string_utf8.h"
#include "render/layer.h"
#include "render/sprite.h"

namespace render {

// What the runner reaches outside the render library. The engine connects the
// application's clock, its redraw flag and the document's image archive; each
// left empty answers 0, does nothing or loads nothing.
struct AnimeServices {
  std::function<uint32_t()> tick_time;
  std::function<void()> set_redraw;
  // Decodes a picture by name (a mask); null when it cannot.
  std::function<std::unique_ptr<ILayer>(const CStringUTF8& name)> load_layer;
};
void SetAnimeServices(AnimeServices services);
const AnimeServices& GetAnimeServices();

uint32_t AnimeTickTime();
void AnimeSetRedraw();

// A step time adjusted by the current speed mode.
uint32_t AdjustAnimeTime(uint32_t time);

// The timing of a started step at `elapsed`: t since its adjusted start and its
// adjusted length (1 when start and end are equal).
struct StepTiming {
  uint32_t t = 0;
  uint32_t len = 1;
};
StepTiming GetStepTiming(const SpriteAnimeStep& step, uint32_t elapsed);

// The mask transition's window bottom: the smallest multiple k * rate (k = 0,
// 1, ...) with window + k * rate >= level, truncated. Closed form; the same
// value as counting k up.
int32_t MaskWindowLow(uint32_t level, float window, float rate);

// Where a mask lies over a sprite's layer: layer pixel (lx, ly) takes mask
// pixel (lx + offset_x, ly + offset_y); the area is the layer rectangle both
// cover (empty when they do not meet).
struct MaskPlacement {
  int32_t offset_x = 0;
  int32_t offset_y = 0;
  SpriteRect area;
};
// The mask is aligned with the screen: the offset is the sprite's position
// divided by its scale, truncated (a scale of 0 or less counts as no offset).
MaskPlacement PlaceMask(SpritePoint position, SpritePointF scale, int layer_width, int layer_height,
                        int mask_width, int mask_height);

}  // namespace render
