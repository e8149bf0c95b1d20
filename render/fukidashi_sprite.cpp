/*
 * Combines a frame sprite and a text area into one sprite: the setters and draws forward to both
 * parts, while the draw list sees only the balloon. Create builds both parts, and LayoutText
 * derives the text rectangle from the frame's position, scaled size and the text offset, so
 * scaling or replacing the frame's layer runs it again. Whatever gives a part a priority is
 * followed by taking that part off the list. Alpha animation steps are worked out here for both
 * parts, other kinds that run go to the frame alone. Every forward checks its part for null, since
 * either can be absent.
 */
#include "render/fukidashi_sprite.h"

#include <algorithm>
#include <cmath>
#include <mutex>

#include "render/display_device.h"
#include "render/image_archive.h"

namespace render {
namespace {

class ArchiveFrames final : public IFrameImageSource {
 public:
  explicit ArchiveFrames(CImageArchive& archive) : m_archive(archive) {}
  std::unique_ptr<ILayer> LoadLayer(const CStringUTF8& name, int kind, int parameter) override {
    return m_archive.LoadLayer(name, kind, parameter);
  }

 private:
  CImageArchive& m_archive;
};

// Built on first use. The constructor copies the factory out, so installing another one affects
// only balloons made afterwards.
TextAreaFactory& DefaultTextAreas() {
  static TextAreaFactory factory;
  return factory;
}

int TruncatedAlpha(float value) {
  // The negated test also sends NaN to 0, which a plain value <= 0 would let through to the cast.
  // 127.9 gives 127 and 300 gives 255.
  if (!(value > 0.0f)) return 0;
  return static_cast<int>(std::min(value, 255.0f));
}

}  // namespace

CFukidashiSprite::CFukidashiSprite(bool immediate_upload, TextAreaFactory text_areas)
    : ISpriteLayer(immediate_upload),
      m_text_areas(text_areas ? std::move(text_areas) : DefaultTextAreas()) {}

void CFukidashiSprite::SetDefaultTextAreaFactory(TextAreaFactory factory) {
  DefaultTextAreas() = std::move(factory);
}

CFukidashiSprite::~CFukidashiSprite() { CFukidashiSprite::Release(); }

// Needed after each call that hands the frame a priority. A listed frame would be drawn once by
// the list and again by the balloon's own Draw.
void CFukidashiSprite::KeepFrameUnlisted() {
  if (!m_frame) return;
  if (CDisplayDevice* device = GetDisplayDevice()) device->RemoveLayer(m_frame.get());
}

bool CFukidashiSprite::Create(const CStringUTF8& frame_name, const FukidashiPlacement& placement,
                              IFrameImageSource& images) {
  // Loading comes before the lock and before any member changes, so a failed load leaves the old
  // balloon whole.
  std::unique_ptr<ILayer> layer = images.LoadLayer(frame_name, 2, m_immediate_upload ? 1 : 0);
  if (!layer) return false;
  std::scoped_lock lock(GetStepLock());
  m_frame.reset();
  auto frame = std::make_unique<CSpriteTexture>(m_immediate_upload);
  frame->AttachLayer(std::move(layer), placement.x, placement.y, placement.priority);
  frame->SetScale(placement.scale, placement.scale);
  m_frame = std::move(frame);
  KeepFrameUnlisted();
  SetShowState(1);
  m_text_offset = {placement.text_offset_x, placement.text_offset_y};
  m_settings = placement.text;
  // -1 means unlisted and has to stay -1, because adding 1 would turn it into the real priority 0.
  // Priority 5 gives the text 6.
  m_settings.priority = placement.priority == -1 ? -1 : placement.priority + 1;
  m_text.reset();
  if (m_text_areas) m_text = m_text_areas();
  if (m_text) {
    m_text->Setup(m_settings, 1);
    m_text->SetPosition(placement.x + m_text_offset.x, placement.y + m_text_offset.y);
    m_text->SetShowState(0);
    // A text area lists itself when set up with a priority: the balloon draws it.
    m_text->Unlist();
  }
  LayoutText();
  m_rect = m_frame->GetRect();
  m_priority = placement.priority;
  if (m_priority != -1) {
    ListAndSort();
  } else {
    Unlist();
  }
  return true;
}

bool CFukidashiSprite::Create(const CStringUTF8& frame_name, const FukidashiPlacement& placement,
                              CImageArchive& images) {
  ArchiveFrames frames(images);
  return Create(frame_name, placement, frames);
}

// Leaves the draw list before the parts go. Calling it again is harmless, as the destructor does
// after an explicit Release.
void CFukidashiSprite::Release() {
  Unlist();
  m_text.reset();
  m_frame.reset();
}

void CFukidashiSprite::LayoutText() {
  if (!m_frame) return;
  const SpritePoint at = m_frame->GetPosition();
  const SpritePointF scale = m_frame->GetScale();
  // Truncated toward zero. A 200 x 100 frame at (10, 20) with scale 1.5 and offset (5, -4) gives w
  // = 300, h = 150 and the rectangle (15, 16, 315, 166).
  const auto w = static_cast<int32_t>(static_cast<float>(m_frame->GetWidth()) * scale.x);
  const auto h = static_cast<int32_t>(static_cast<float>(m_frame->GetHeight()) * scale.y);
  // The text area covers the scaled frame moved by the text offset: it places
  // itself at its rectangle, so the offset is part of it.
  const int32_t x = at.x + m_text_offset.x;
  const int32_t y = at.y + m_text_offset.y;
  m_settings.text_rect = SpriteRect{x, y, x + w, y + h};
  if (m_text) {
    const SpriteRect& r = m_settings.text_rect;
    m_text->SetTextRect(r.left, r.top, r.right, r.bottom, 1);
  }
}

void CFukidashiSprite::SetTextOffset(int32_t x, int32_t y) {
  std::scoped_lock lock(GetStepLock());
  // The difference of two 32-bit offsets may need 33 bits, so the sums are made in 64 bits and
  // narrowed only at the end.
  const auto shift = [](int32_t v, int64_t by) { return static_cast<int32_t>(int64_t{v} + by); };
  // The rectangle already contains the old offset, so it moves by the difference: going from 5 to
  // 12 moves a left edge of 15 to 22. The text position below is rebuilt from the frame and takes
  // the whole new offset.
  const int64_t dx = int64_t{x} - m_text_offset.x;
  const int64_t dy = int64_t{y} - m_text_offset.y;
  m_text_offset = {x, y};
  if (!m_frame) return;
  SpriteRect& r = m_settings.text_rect;
  r = SpriteRect{shift(r.left, dx), shift(r.top, dy), shift(r.right, dx), shift(r.bottom, dy)};
  const SpritePoint at = m_frame->GetPosition();
  if (m_text) m_text->SetPosition(shift(at.x, x), shift(at.y, y));
}

void CFukidashiSprite::SetShowState(int mode) {
  CSprite::SetShowState(mode);
  if (m_frame) m_frame->SetShowState(mode);
}

void CFukidashiSprite::Draw(const SpriteDrawTarget& target, int offset_x, int offset_y,
                            float alpha_factor) {
  std::scoped_lock lock(GetStepLock());
  if (!IsVisible()) return;
  // Frame first, then text, so the text lies on top. DrawWith has no depth to set and relies on
  // this order alone.
  if (m_frame) m_frame->Draw(target, offset_x, offset_y, alpha_factor);
  if (m_text) {
    // One priority step above the frame in the batch's depth order.
    SpriteDrawTarget over = target;
    over.depth += 1.0f / 1000.0f;
    m_text->Draw(over, offset_x, offset_y, alpha_factor);
  }
}

void CFukidashiSprite::DrawWith(ILayer* target, int offset_x, int offset_y, float alpha_factor,
                                const SpriteRect* clip) {
  std::scoped_lock lock(GetStepLock());
  if (!IsVisible() || target == nullptr) return;
  if (m_frame) m_frame->DrawWith(target, offset_x, offset_y, alpha_factor, clip);
  if (m_text) m_text->DrawWith(target, offset_x, offset_y, alpha_factor, clip);
}

void CFukidashiSprite::SetPriority(int priority) {
  m_priority = priority;
  if (m_frame) {
    m_frame->SetPriority(priority);
    KeepFrameUnlisted();
  }
  // Kept in the settings even without a text area, so GetTextSettings agrees with the balloon's
  // priority.
  m_settings.priority = priority == -1 ? -1 : priority + 1;
  if (m_text) {
    m_text->SetPriority(m_settings.priority);
    m_text->Unlist();
  }
  if (priority == -1) {
    Unlist();
  } else {
    ListAndSort();
  }
}

void CFukidashiSprite::SetPosition(int x, int y) {
  CSprite::SetPosition(x, y);
  if (m_frame) m_frame->SetPosition(x, y);
  if (m_text) m_text->SetPosition(x + m_text_offset.x, y + m_text_offset.y);
}

void CFukidashiSprite::SetPositionXY(float x, float y) {
  // The base keeps whole pixels while the parts get the fraction: x = 10.7 with a text offset of 5
  // stores 10, puts the frame at 10.7 and the text at 15.7.
  CSprite::SetPosition(static_cast<int>(x), static_cast<int>(y));
  if (m_frame) m_frame->SetPositionXY(x, y);
  if (m_text) {
    m_text->SetPositionXY(x + static_cast<float>(m_text_offset.x),
                          y + static_cast<float>(m_text_offset.y));
  }
}

void CFukidashiSprite::SetAlpha(int alpha) {
  CSprite::SetAlpha(alpha);
  if (m_frame) m_frame->SetAlpha(alpha);
  if (m_text) m_text->SetAlpha(alpha);
}

void CFukidashiSprite::SetAngle(float degrees) {
  if (m_frame) m_frame->SetAngle(degrees);
  if (m_text) m_text->SetAngle(degrees);
}

float CFukidashiSprite::GetAngle() const { return m_frame ? m_frame->GetAngle() : 0.0f; }

void CFukidashiSprite::SetScale(float x, float y) {
  if (!m_frame) return;
  m_frame->SetScale(x, y);
  LayoutText();
}

SpritePointF CFukidashiSprite::GetScale() const {
  return m_frame ? m_frame->GetScale() : SpritePointF{1.0f, 1.0f};
}

// The new layer may differ in size and position, so the text rectangle is laid out again. The
// balloon's own priority is not touched. Without a frame the passed layer is destroyed on return.
void CFukidashiSprite::AttachLayer(std::unique_ptr<ILayer> layer, int x, int y, int priority) {
  if (!m_frame) return;
  m_frame->AttachLayer(std::move(layer), x, y, priority);
  KeepFrameUnlisted();
  LayoutText();
}

void CFukidashiSprite::AttachBorrowedLayer(ILayer* layer, int x, int y, int priority) {
  if (!m_frame) return;
  m_frame->AttachBorrowedLayer(layer, x, y, priority);
  KeepFrameUnlisted();
  LayoutText();
}

std::unique_ptr<ILayer> CFukidashiSprite::DetachLayer() {
  return m_frame ? m_frame->DetachLayer() : nullptr;
}

ILayer* CFukidashiSprite::GetPixelLayer() const {
  return m_frame ? m_frame->GetPixelLayer() : nullptr;
}

// ---- Step hooks ----

void CFukidashiSprite::ApplyAlphaStep(float a) {
  // With a factor of 128 and a = 0.5 the frame gets 64 and the text 127, cut from 127.5.
  if (m_frame) m_frame->SetAlpha(TruncatedAlpha(m_frame_factor * a));
  if (m_text) m_text->SetAlpha(TruncatedAlpha(a * 255.0f));
}

namespace {

// Runs first in every hook, because AlphaOf reads the step without a null check.
bool Skipped(const SpriteAnimeStep* step) {
  return step == nullptr || step->kind == SpriteAnimeStep::kMask ||
         step->kind == SpriteAnimeStep::kCrossFade;
}

const SpriteAnimeStep::Alpha* AlphaOf(const SpriteAnimeStep* step) {
  return step->kind == SpriteAnimeStep::kAlpha ? std::get_if<SpriteAnimeStep::Alpha>(&step->payload)
                                               : nullptr;
}

}  // namespace

void CFukidashiSprite::AnimePrepare(SpriteAnimeStep* step) {
  // Alpha steps stop here: the frame must not prepare a fade that the balloon computes itself.
  if (Skipped(step) || AlphaOf(step) != nullptr) return;
  if (m_frame) m_frame->AnimePrepare(step);
}

void CFukidashiSprite::AnimeBegin(SpriteAnimeStep* step, uint32_t elapsed) {
  if (Skipped(step)) return;
  if (const SpriteAnimeStep::Alpha* a = AlphaOf(step)) {
    ApplyAlphaStep(a->a0);
  } else if (m_frame) {
    m_frame->AnimeBegin(step, elapsed);
  }
}

void CFukidashiSprite::AnimeStep(SpriteAnimeStep* step, uint32_t elapsed) {
  if (Skipped(step)) return;
  if (const SpriteAnimeStep::Alpha* a = AlphaOf(step)) {
    // A step of no length counts as 1 to avoid dividing by zero. From a0 = 0 to a1 = 1 over 100 to
    // 300, elapsed 150 gives t = 50, len = 200 and a = 0.25.
    const uint32_t len = step->end != step->start ? step->end - step->start : 1u;
    const uint32_t t = elapsed - step->start;
    ApplyAlphaStep((a->a1 - a->a0) * static_cast<float>(t) / static_cast<float>(len) + a->a0);
  } else if (m_frame) {
    m_frame->AnimeStep(step, elapsed);
  }
}

void CFukidashiSprite::AnimeEnd(SpriteAnimeStep* step, uint32_t elapsed) {
  if (Skipped(step)) return;
  if (const SpriteAnimeStep::Alpha* a = AlphaOf(step)) {
    // Sets the final value exactly, whatever time the last AnimeStep call saw.
    ApplyAlphaStep(a->a1);
  } else if (m_frame) {
    m_frame->AnimeEnd(step, elapsed);
  }
}

}  // namespace render
