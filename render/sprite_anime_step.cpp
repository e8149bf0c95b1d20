/*
 * Runs a sprite's timed steps against the engine clock and applies them to its position, opacity,
 * transform and pixels. UpdateAnimes takes each due step through BeginStep, RunStep and EndStep,
 * and the flags kStarted and kDone record how far it has come. The runner itself handles
 * visibility, moves, opacity and user animations, then calls virtual hooks, where CSpriteLayer
 * does angles, scales, cross fades and masks. Masks and cross fades rely on AnimePrepare having
 * run first. A hook may clear the list, so the walks compare m_clear_epoch and stop when it has
 * changed.
 */
#include "render/sprite_anime_step.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/base/system_info.h"
#include "render/sprite_layer.h"

namespace render {
namespace {

AnimeServices& Services() {
  // Built at first use, so the services can be set or read whatever order static objects are
  // initialised in.
  static AnimeServices services;
  return services;
}

int32_t TruncToInt(double value) {
  // Only NaN differs from itself. It is caught here, and other values are clamped below, because
  // converting a double that does not fit an int32_t is undefined.
  if (!(value == value)) return 0;
  value = std::clamp(value, static_cast<double>(std::numeric_limits<int32_t>::min()),
                     static_cast<double>(std::numeric_limits<int32_t>::max()));
  return static_cast<int32_t>(value);
}

// Opacity from a 0..1 fraction, as the runner sets it.
int AlphaByte(float fraction) { return TruncToInt(static_cast<double>(fraction * 255.0f)); }

float Lerp(float from, float to, const StepTiming& timing) {
  // A late update can have t beyond len and overshoot the target; EndStep then sets the exact end
  // value in the same update.
  return (to - from) * static_cast<float>(timing.t) / static_cast<float>(timing.len) + from;
}

}  // namespace

void SetAnimeServices(AnimeServices services) { Services() = std::move(services); }
const AnimeServices& GetAnimeServices() { return Services(); }

uint32_t AnimeTickTime() {
  const AnimeServices& s = Services();
  return s.tick_time ? s.tick_time() : 0;
}

void AnimeSetRedraw() {
  const AnimeServices& s = Services();
  if (s.set_redraw) s.set_redraw();
}

uint32_t AdjustAnimeTime(uint32_t time) {
  switch (CSystemInfo::Instance().GetSpeedMode()) {
    case kSpeedModeHalf:
      // Start and end must both be converted before they are compared with elapsed time: a step
      // from 200 to 1000 runs from 100 to 500 at half. In instant mode both become 0, so each step
      // is due at once.
      return time >> 1;
    case kSpeedModeInstant:
      return 0;
    default:
      return time;
  }
}

StepTiming GetStepTiming(const SpriteAnimeStep& step, uint32_t elapsed) {
  const uint32_t start = AdjustAnimeTime(step.start);
  const uint32_t end = AdjustAnimeTime(step.end);
  StepTiming timing;
  // The subtraction is unsigned, so elapsed must not lie before the step's start or t wraps to a
  // huge value. The callers keep to this by timing only steps that have begun.
  timing.t = elapsed - start;
  // A step whose start equals its end gets length 1, which keeps the divisions in Lerp and RunStep
  // away from zero.
  timing.len = end == start ? 1u : end - start;
  return timing;
}

// Finds the lowest mask value BlendStep still has to rewrite: the smallest multiple of rate that,
// added to window, reaches level. With rate 64, window 320 and level 448, the guess is ceil(128 /
// 64) = 2; one step would give only 384, so the answer is 128.
int32_t MaskWindowLow(uint32_t level, float window, float rate) {
  const auto reaches = [&](uint64_t k) {
    return window + static_cast<float>(k) * rate >= static_cast<float>(level);
  };
  // The negated test also catches a NaN rate. While level still lies within the window, the answer
  // is 0 and no mask value is left out at the low end.
  if (!(rate > 0.0f) || reaches(0)) return 0;
  // ceil((level - window) / rate), then settled on the float comparison the
  // counting form makes (at most a step or two either way).
  double guess = std::ceil((static_cast<double>(level) - window) / rate);
  // The cap keeps the conversion in range when a tiny rate makes the quotient huge.
  uint64_t k = guess > 0.0 ? static_cast<uint64_t>(std::min(guess, 1e12)) : 0;
  while (k > 0 && reaches(k - 1)) --k;
  while (!reaches(k)) ++k;
  return TruncToInt(static_cast<double>(static_cast<float>(k) * rate));
}

MaskPlacement PlaceMask(SpritePoint position, SpritePointF scale, int layer_width, int layer_height,
                        int mask_width, int mask_height) {
  MaskPlacement p;
  // The mask is fixed in the space the position is given in, not to the sprite, so the position is
  // turned into unscaled layer pixels: at x 100 and scale 2, layer column 0 reads mask column 50.
  // A scale of 0 or less gives offset 0.
  p.offset_x = scale.x > 0.0f ? TruncToInt(static_cast<double>(position.x) / scale.x) : 0;
  p.offset_y = scale.y > 0.0f ? TruncToInt(static_cast<double>(position.y) / scale.y) : 0;
  // Layer pixels lx with 0 <= lx < layer width and 0 <= lx + offset < mask width.
  const int64_t left = std::max<int64_t>(0, -static_cast<int64_t>(p.offset_x));
  // Widened before negating, because an offset clamped to the lowest int32_t has no positive
  // counterpart in 32 bits.
  const int64_t top = std::max<int64_t>(0, -static_cast<int64_t>(p.offset_y));
  // With a layer 80 wide, a mask 100 wide and offset 50, right is min(80, 50) = 50, so columns 0
  // to 49 are covered.
  const int64_t right =
      std::min<int64_t>(layer_width, static_cast<int64_t>(mask_width) - p.offset_x);
  const int64_t bottom =
      std::min<int64_t>(layer_height, static_cast<int64_t>(mask_height) - p.offset_y);
  // Without an overlap the area keeps its default of all zeros, which callers detect by its width
  // and height.
  if (left < right && top < bottom) {
    p.area = SpriteRect{static_cast<int32_t>(left), static_cast<int32_t>(top),
                        static_cast<int32_t>(right), static_cast<int32_t>(bottom)};
  }
  return p;
}

// ---- The runner ----

void CSpriteAnimeBase::SetStepEndpoint(const SpriteAnimeStep& step, bool end) {
  switch (step.kind) {
    case SpriteAnimeStep::kVisible:
      // A visible step has one value, so its start and its end set the same state.
      if (auto* p = std::get_if<SpriteAnimeStep::Visible>(&step.payload)) SetVisible(p->visible);
      return;
    case SpriteAnimeStep::kMove:
      if (auto* p = std::get_if<SpriteAnimeStep::Move>(&step.payload)) {
        SetPositionPt(end ? SpritePoint{p->x1, p->y1} : SpritePoint{p->x0, p->y0});
      }
      return;
    case SpriteAnimeStep::kAlpha:
      if (auto* p = std::get_if<SpriteAnimeStep::Alpha>(&step.payload)) {
        SetAlpha(AlphaByte(end ? p->a1 : p->a0));
      }
      return;
    default:
      return;
  }
}

void CSpriteAnimeBase::BeginStep(SpriteAnimeStep* step, uint32_t elapsed) {
  // Set before the callbacks, so an update made from inside one does not begin the step a second
  // time.
  step->flags |= SpriteAnimeStep::kStarted;
  if (step->kind == SpriteAnimeStep::kUser) {
    if (auto* p = std::get_if<SpriteAnimeStep::User>(&step->payload); p && p->anime) {
      p->anime->AnimeBegin(step, elapsed);
    }
  } else {
    SetStepEndpoint(*step, false);
  }
  // The step is still valid here even if the user animation just cleared the list, because
  // ClearAnimes retires steps during an update instead of freeing them.
  AnimeBegin(step, elapsed);
  AnimeSetRedraw();
}

void CSpriteAnimeBase::RunStep(SpriteAnimeStep* step, uint32_t elapsed) {
  const StepTiming timing = GetStepTiming(*step, elapsed);
  switch (step->kind) {
    case SpriteAnimeStep::kMove:
      if (auto* p = std::get_if<SpriteAnimeStep::Move>(&step->payload)) {
        // 64-bit products: long steps over long distances do not overflow.
        const int64_t t = timing.t;
        const int64_t len = timing.len;
        // Multiplying before dividing keeps the fraction: from 0 to 10 over 1000 ms, t 250 gives
        // 2500 / 1000 = 2, while t / len alone would be 0.
        SetPosition(static_cast<int32_t>(p->x0 + t * (int64_t{p->x1} - p->x0) / len),
                    static_cast<int32_t>(p->y0 + t * (int64_t{p->y1} - p->y0) / len));
      }
      AnimeStep(step, elapsed);
      AnimeSetRedraw();
      return;
    case SpriteAnimeStep::kAlpha:
      if (auto* p = std::get_if<SpriteAnimeStep::Alpha>(&step->payload)) {
        SetAlpha(std::min(AlphaByte(Lerp(p->a0, p->a1, timing)), 255));
      }
      AnimeStep(step, elapsed);
      AnimeSetRedraw();
      return;
    case SpriteAnimeStep::kUser:
      if (auto* p = std::get_if<SpriteAnimeStep::User>(&step->payload); p && p->anime) {
        p->anime->AnimeStep(step, elapsed);
      }
      // No redraw is requested while a user step runs, unlike the other kinds; its begin and end
      // do request one.
      AnimeStep(step, elapsed);
      return;
    default:
      AnimeStep(step, elapsed);
      AnimeSetRedraw();
      return;
  }
}

bool CSpriteAnimeBase::EndStep(SpriteAnimeStep* step, uint32_t elapsed) {
  // False means the step did not end in this call, which includes a step that was done before.
  // Loops never end here; UpdateAnimes restarts the list from them.
  if ((step->flags & SpriteAnimeStep::kDone) != 0 || step->kind == SpriteAnimeStep::kLoop) {
    return false;
  }
  const uint32_t start = AdjustAnimeTime(step->start);
  if (elapsed < AdjustAnimeTime(step->end)) return false;
  step->flags |= SpriteAnimeStep::kDone;
  if (step->kind == SpriteAnimeStep::kUser) {
    if (auto* p = std::get_if<SpriteAnimeStep::User>(&step->payload); p && p->anime) {
      // The user animation gets the time since its step started, while the hook below gets the
      // time since the sprite's base time: a step from 200 to 500 ended at 510 passes 310 and 510.
      p->anime->AnimeEnd(step, elapsed - start);
    }
  } else {
    SetStepEndpoint(*step, true);
  }
  AnimeEnd(step, elapsed);
  AnimeSetRedraw();
  return true;
}

void CSpriteAnimeBase::ClearAnimes() {
  std::scoped_lock lock(m_step_lock);
  // A size check would not tell a walk that the list was replaced, since a hook may clear it and
  // add new steps; the changed epoch does.
  ++m_clear_epoch;
  if (m_update_depth > 0) {
    // A hook or a user animation cleared the list the update walks: the steps
    // live until the update is over.
    for (auto& step : m_steps) m_retired.push_back(std::move(step));
  }
  m_steps.clear();
}

bool CSpriteAnimeBase::UpdateAnimes() {
  std::scoped_lock lock(m_step_lock);
  const uint64_t epoch = m_clear_epoch;
  ++m_update_depth;
  // Read once, so the steps of one update see the same time. The unsigned difference stays right
  // when the millisecond counter wraps between the two readings.
  const uint32_t elapsed = AnimeTickTime() - m_base_time;
  bool running = false;
  bool stopped = false;
  // Walked by index because a hook may append steps and make the vector reallocate. The step
  // pointer itself stays valid, since the vector holds only owning pointers.
  for (size_t i = 0; i < m_steps.size() && m_clear_epoch == epoch; ++i) {
    SpriteAnimeStep* step = m_steps[i].get();
    if ((step->flags & SpriteAnimeStep::kDone) != 0) continue;
    // A step can begin, run and end in one update: one from 0 to 10 first seen at 25 goes through
    // all three, so its start and end effects are not lost.
    if ((step->flags & SpriteAnimeStep::kStarted) == 0 && AdjustAnimeTime(step->start) <= elapsed) {
      BeginStep(step, elapsed);
      if (m_clear_epoch != epoch) break;
    }
    if ((step->flags & SpriteAnimeStep::kStarted) == 0) {
      // A step still waiting for its start counts as running; otherwise the animation would end in
      // the gap before it.
      running = true;
      continue;
    }
    RunStep(step, elapsed);
    if (m_clear_epoch != epoch) break;
    if (EndStep(step, elapsed)) continue;
    if (m_clear_epoch != epoch) break;
    if (step->kind == SpriteAnimeStep::kStop) {
      stopped = true;
      running = true;
    } else if (step->kind == SpriteAnimeStep::kLoop) {
      auto* loop = std::get_if<SpriteAnimeStep::Loop>(&step->payload);
      if (loop == nullptr || loop->count == 0) continue;
      // The count lives in the payload and survives the restart, which clears only the flags. A
      // count of 2 therefore replays the list twice, three passes in all.
      if (loop->count != -1) --loop->count;
      // The loop's own flags are cleared too, so it waits for its start time again in the next
      // pass.
      for (auto& each : m_steps) each->flags = 0;
      m_base_time = AnimeTickTime();
      running = true;
    } else {
      running = true;
    }
  }
  // Only the outermost walk frees the retired steps, as outer frames may still hold pointers to
  // them.
  if (--m_update_depth == 0) m_retired.clear();
  // An open stop step outweighs the running ones: the sprite reports false although steps remain,
  // so a task can end while held.
  return running && !stopped;
}

void CSpriteAnimeBase::FinishAnimes() {
  // Each open step as an update at its own end time would leave it.
  const uint64_t epoch = m_clear_epoch;
  ++m_update_depth;
  for (size_t i = 0; i < m_steps.size() && m_clear_epoch == epoch; ++i) {
    SpriteAnimeStep* step = m_steps[i].get();
    // Loops are left out, as they have no end state to bring the sprite to.
    if ((step->flags & SpriteAnimeStep::kDone) != 0 || step->kind == SpriteAnimeStep::kLoop) {
      continue;
    }
    // Taking the later of the two keeps elapsed from falling before the start, and it always
    // satisfies the end test in EndStep.
    const uint32_t end = std::max(AdjustAnimeTime(step->end), AdjustAnimeTime(step->start));
    // A step that never started still needs its begin, where a mask step gets its rate and window.
    if ((step->flags & SpriteAnimeStep::kStarted) == 0) BeginStep(step, end);
    if (m_clear_epoch != epoch) break;
    RunStep(step, end);
    if (m_clear_epoch != epoch) break;
    EndStep(step, end);
  }
  if (--m_update_depth == 0) m_retired.clear();
}

// ---- The hooks of the picture sprites ----

void CSpriteLayer::AnimePrepare(SpriteAnimeStep* step) {
  if (step->kind == SpriteAnimeStep::kCrossFade) {
    TakeSnapshot();
  } else if (step->kind == SpriteAnimeStep::kMask) {
    // The mask must be loaded before the alpha is saved, because SaveMaskAlpha clears the picture
    // only where a loaded mask covers it.
    LoadImageStep(step);
    SaveMaskAlpha(step);
  }
}

void CSpriteLayer::SaveMaskAlpha(SpriteAnimeStep* step) {
  auto* mask = std::get_if<SpriteAnimeStep::Mask>(&step->payload);
  if (mask == nullptr || m_layer == nullptr) return;
  const int w = m_layer->GetWidth();
  const int h = m_layer->GetHeight();
  m_saved_alpha.assign(static_cast<size_t>(std::max(w, 0)) * static_cast<size_t>(std::max(h, 0)),
                       0);
  m_layer->Lock();
  uint8_t* bits = m_layer->GetBits();
  if (bits != nullptr) {
    for (int y = 0; y < h; ++y) {
      const uint8_t* row = bits + m_layer->GetPixelOffset(0, y);
      uint8_t* saved = m_saved_alpha.data() + static_cast<size_t>(y) * w;
      // The fourth byte of each 4-byte pixel is its alpha. Rows are packed in the saved copy,
      // whatever the picture's own row step is.
      for (int x = 0; x < w; ++x) saved[x] = row[x * 4 + 3];
    }
  }
  m_layer->Unlock();
  // An appearing picture starts transparent under the mask. This comes after the saving loop,
  // since the saved values are what BlendStep builds back up to. Pixels outside the mask keep
  // their alpha.
  if (mask->appear == 1 && !mask->mask.empty()) {
    const MaskPlacement place =
        PlaceMask(GetPosition(), GetScale(), w, h, mask->width, mask->height);
    const SpriteRect& a = place.area;
    if (a.width() > 0 && a.height() > 0) {
      m_layer->FillAlpha(a.left, a.top, a.width(), a.height(), 0);
      m_layer->MarkModified();
    }
  }
}

bool CSpriteLayer::LoadImageStep(SpriteAnimeStep* step) {
  auto* mask = std::get_if<SpriteAnimeStep::Mask>(&step->payload);
  if (mask == nullptr) return false;
  // The old mask is dropped first, so a failed load leaves an empty one. BlendStep then changes no
  // pixels, and AnimeEnd still sets the visibility.
  mask->mask.clear();
  mask->width = 0;
  mask->height = 0;
  const AnimeServices& services = GetAnimeServices();
  if (!services.load_layer) return false;
  std::unique_ptr<ILayer> picture = services.load_layer(mask->name);
  if (!picture) return false;
  const int w = picture->GetWidth();
  const int h = picture->GetHeight();
  picture->Lock();
  const uint8_t* bits = picture->GetBits();
  if (bits == nullptr || w <= 0 || h <= 0) {
    picture->Unlock();
    return false;
  }
  std::vector<uint8_t> bytes(static_cast<size_t>(w) * static_cast<size_t>(h));
  for (int y = 0; y < h; ++y) {
    const uint8_t* row = bits + picture->GetPixelOffset(0, y);
    uint8_t* out = bytes.data() + static_cast<size_t>(y) * w;
    // The second byte of each pixel becomes the mask value. Lower values are reached earlier by
    // the rising level, so those places change first.
    for (int x = 0; x < w; ++x) out[x] = row[x * 4 + 1];
  }
  picture->Unlock();
  mask->mask = std::move(bytes);
  mask->width = w;
  mask->height = h;
  return true;
}

void CSpriteLayer::AnimeBegin(SpriteAnimeStep* step, uint32_t elapsed) {
  const StepTiming timing = GetStepTiming(*step, elapsed);
  switch (step->kind) {
    case SpriteAnimeStep::kAngle:
      if (auto* p = std::get_if<SpriteAnimeStep::Angle>(&step->payload)) {
        SetAngle(static_cast<float>(p->a0));
      }
      break;
    case SpriteAnimeStep::kScale:
      if (auto* p = std::get_if<SpriteAnimeStep::Scale>(&step->payload)) SetScale(p->x0, p->y0);
      break;
    case SpriteAnimeStep::kMask:
      if (auto* p = std::get_if<SpriteAnimeStep::Mask>(&step->payload)) {
        // The list restarted after the step's end: its start is made again.
        if (m_saved_alpha.empty()) SaveMaskAlpha(step);
        const uint32_t len = AdjustAnimeTime(step->end) - AdjustAnimeTime(step->start);
        // The level should reach 512 at t = len - 1: a length of 1001 gives 0.512 per millisecond.
        // That is enough for each pixel, as mask value 255 with saved alpha 255 is complete at
        // level 510. Length 1 is set apart to avoid dividing by zero.
        p->rate = len == 1 ? 0.0f : 512.0f / static_cast<float>(len - 1u);
        p->last_level = 0;
        p->window = p->rate + 256.0f;
      }
      break;
    default:
      break;
  }
  (void)timing;
}

void CSpriteLayer::AnimeStep(SpriteAnimeStep* step, uint32_t elapsed) {
  const StepTiming timing = GetStepTiming(*step, elapsed);
  switch (step->kind) {
    case SpriteAnimeStep::kAngle:
      if (auto* p = std::get_if<SpriteAnimeStep::Angle>(&step->payload)) {
        SetAngle(Lerp(static_cast<float>(p->a0), static_cast<float>(p->a1), timing));
        AnimeSetRedraw();
      }
      break;
    case SpriteAnimeStep::kScale:
      if (auto* p = std::get_if<SpriteAnimeStep::Scale>(&step->payload)) {
        SetScale(Lerp(p->x0, p->x1, timing), Lerp(p->y0, p->y1, timing));
        AnimeSetRedraw();
      }
      break;
    case SpriteAnimeStep::kCrossFade:
      if (auto* p = std::get_if<SpriteAnimeStep::CrossFade>(&step->payload)) {
        // A source sprite that is gone leaves the picture as it is.
        if (p->other == nullptr || p->other_life.expired() || m_layer == nullptr) break;
        const int weight = AlphaByte(Lerp(p->a0, p->a1, timing)) & 255;
        const SpriteRect& r = p->rect;
        m_layer->CrossFade(r.left, r.top, r.width(), r.height(), p->other, r.left, r.top, weight,
                           m_snapshot.get());
        AnimeSetRedraw();
      }
      break;
    case SpriteAnimeStep::kMask:
      BlendStep(step, timing.t);
      break;
    default:
      break;
  }
}

void CSpriteLayer::BlendStep(SpriteAnimeStep* step, uint32_t t) {
  auto* mask = std::get_if<SpriteAnimeStep::Mask>(&step->payload);
  if (mask == nullptr || m_layer == nullptr) return;
  const float raw = static_cast<float>(t) * mask->rate;
  const uint32_t level = raw >= 512.0f ? 512u : static_cast<uint32_t>(std::max(raw, 0.0f));
  // The level is a whole number, so short updates often repeat it and the pixel work is skipped.
  // It starts at 0, where no mask value lies below the level.
  if (level == mask->last_level) return;
  mask->last_level = level;
  const int w = m_layer->GetWidth();
  const int h = m_layer->GetHeight();
  // The loops below index both buffers without further checks, so their sizes must match the
  // picture as it is now and the mask's stated dimensions.
  if (mask->mask.empty() ||
      m_saved_alpha.size() !=
          static_cast<size_t>(std::max(w, 0)) * static_cast<size_t>(std::max(h, 0)) ||
      mask->mask.size() != static_cast<size_t>(mask->width) * static_cast<size_t>(mask->height)) {
    return;
  }
  const MaskPlacement place = PlaceMask(GetPosition(), GetScale(), w, h, mask->width, mask->height);
  const SpriteRect& a = place.area;
  if (a.width() <= 0 || a.height() <= 0) return;
  const int32_t low = MaskWindowLow(level, mask->window, mask->rate);
  const int32_t top_level = static_cast<int32_t>(level);
  const bool appear = mask->appear == 1;
  m_layer->Lock();
  uint8_t* bits = m_layer->GetBits();
  if (bits != nullptr) {
    for (int ly = a.top; ly < a.bottom; ++ly) {
      uint8_t* row = bits + m_layer->GetPixelOffset(0, ly);
      const uint8_t* saved = m_saved_alpha.data() + static_cast<size_t>(ly) * w;
      // The column offset is already in the pointer, so m[lx] reads mask column lx + offset_x.
      // PlaceMask keeps that inside the mask row, also when the offset is negative.
      const uint8_t* m = mask->mask.data() +
                         static_cast<size_t>(ly + place.offset_y) * mask->width + place.offset_x;
      for (int lx = a.left; lx < a.right; ++lx) {
        const int32_t value = m[lx];
        if (value < low || value >= top_level) continue;
        const int32_t s = saved[lx];
        // Computed from the saved alpha, not the current one, so errors do not build up. With
        // saved 200, mask value 100 and level 180, reached is 80: an appearing pixel gets 80, a
        // vanishing one 120. At level 300 reached stops at 200, giving 200 and 0.
        const int32_t reached = std::min(s, top_level - value);
        row[lx * 4 + 3] = static_cast<uint8_t>(appear ? reached : s - reached);
      }
    }
  }
  m_layer->MarkModified();
  m_layer->Unlock();
  AnimeSetRedraw();
}

void CSpriteLayer::AnimeEnd(SpriteAnimeStep* step, uint32_t) {
  switch (step->kind) {
    case SpriteAnimeStep::kAngle:
      if (auto* p = std::get_if<SpriteAnimeStep::Angle>(&step->payload)) {
        SetAngle(static_cast<float>(p->a1));
      }
      break;
    case SpriteAnimeStep::kScale:
      if (auto* p = std::get_if<SpriteAnimeStep::Scale>(&step->payload)) SetScale(p->x1, p->y1);
      break;
    case SpriteAnimeStep::kCrossFade:
      if (auto* p = std::get_if<SpriteAnimeStep::CrossFade>(&step->payload)) {
        if (p->other != nullptr && !p->other_life.expired() && m_layer != nullptr) {
          const SpriteRect& r = p->rect;
          m_layer->Copy(r.left, r.top, r.width(), r.height(), p->other, r.left, r.top, 1);
        }
        // Released even when the other sprite is gone and nothing was copied.
        m_snapshot.reset();
      }
      break;
    case SpriteAnimeStep::kMask:
      if (auto* p = std::get_if<SpriteAnimeStep::Mask>(&step->payload)) {
        // The original alpha is put back for vanishing pictures too: the visibility set below
        // hides them, and they are whole when shown again.
        if (!m_saved_alpha.empty() && m_layer != nullptr) {
          const int w = m_layer->GetWidth();
          const int h = m_layer->GetHeight();
          if (m_saved_alpha.size() == static_cast<size_t>(w) * static_cast<size_t>(h)) {
            m_layer->Lock();
            if (uint8_t* bits = m_layer->GetBits()) {
              for (int y = 0; y < h; ++y) {
                uint8_t* row = bits + m_layer->GetPixelOffset(0, y);
                const uint8_t* saved = m_saved_alpha.data() + static_cast<size_t>(y) * w;
                for (int x = 0; x < w; ++x) row[x * 4 + 3] = saved[x];
              }
            }
            m_layer->MarkModified();
            m_layer->Unlock();
          }
        }
        // The empty buffer tells AnimeBegin to save the alpha again if a loop restarts the list.
        m_saved_alpha.clear();
        SetVisible(p->appear);
      }
      break;
    default:
      break;
  }
}

}  // namespace render
