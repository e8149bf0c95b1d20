/*
 * Turns script values into sprite pointers and back, converts the percent units, checks picture
 * sizes and passes errors to the host. Reading goes through SpriteOf, which tests the type before
 * it takes the pointer out, and ContainerOf narrows that answer further. Writing goes through
 * SetSpriteValue, so a pointer and its liveness token are stored together. The helpers keep no
 * state between calls.
 */
#include "modules/module_args.h"

#include <cmath>

#include "core/base/exceptions.h"

namespace modules {

namespace {

// Sprite values carry the object as an opaque pointer: always an ISpriteLayer,
// put in and taken out only here.
::CSprite* Erase(render::ISpriteLayer* sprite) {
  return static_cast<::CSprite*>(static_cast<void*>(sprite));
}
render::ISpriteLayer* Restore(::CSprite* erased) {
  return static_cast<render::ISpriteLayer*>(static_cast<void*>(erased));
}

}  // namespace

render::ISpriteLayer* SpriteOf(const CScriptValue& value) {
  if (value.GetTypeDeref() != CScriptValue::kTypeSprite) return nullptr;
  return Restore(value.GetSprite());
}

render::CContainerSprite* ContainerOf(const CScriptValue& value) {
  render::ISpriteLayer* sprite = SpriteOf(value);
  // The kind is asked first, but the cast has the last word: an object that reports kind 3 or 4
  // without being a CContainerSprite still gives null.
  if (sprite == nullptr || !IsContainerKind(sprite->GetLayerKind())) return nullptr;
  return dynamic_cast<render::CContainerSprite*>(sprite);
}

void SetSpriteValue(CScriptValue& target, render::ISpriteLayer* sprite) {
  if (sprite == nullptr) {
    target.SetSprite(nullptr, {});
    return;
  }
  target.SetSprite(Erase(sprite), sprite->GetLiveness());
}

CScriptValue MakeSpriteValue(render::ISpriteLayer* sprite) {
  CScriptValue value;
  SetSpriteValue(value, sprite);
  return value;
}

void WriteIntOut(const CScriptValue& argument, int32_t value) {
  if (!argument.HasReference() || argument.GetReferenced() == nullptr) return;
  CScriptValue& target = const_cast<CScriptValue&>(argument.ResolveValue());
  if (target.HasReference()) return;  // the chain ends at a reference that is gone
  target.ClearLinks();
  target.SetType(CScriptValue::kTypeInt);
  target.SetInt(value);
}

int32_t TruncateToInt(double value) {
  // NaN fails both comparisons below, so it has to be caught here. The limits come before the cast
  // because converting an out-of-range double to an integer is undefined.
  if (std::isnan(value)) return 0;
  if (value >= 2147483647.0) return INT32_MAX;
  if (value <= -2147483648.0) return INT32_MIN;
  return static_cast<int32_t>(value);
}

int32_t OpacityFromPercent(int32_t percent) {
  return TruncateToInt(static_cast<float>(percent) / 100.0f * 255.0f);
}

// Both directions drop the fraction, so a round trip can lose one: 50 percent becomes 127 (from
// 127.5), and 127 gives 12700 / 255 = 49.
int32_t PercentFromOpacity(int32_t alpha) {
  return static_cast<int32_t>(static_cast<int64_t>(alpha) * 100 / 255);
}

float ScaleFromPercent(int32_t percent) { return static_cast<float>(percent / 100.0); }

int32_t PercentFromScale(float scale) { return TruncateToInt(static_cast<double>(scale) * 100.0); }

bool IsPictureSizeAllowed(int32_t width, int32_t height) {
  if (width <= 0 || height <= 0) return true;
  if (width > kMaxPictureSide || height > kMaxPictureSide) return false;
  // The product is taken in 64 bits. 16384 x 4096 is exactly 2^26 and passes; 16384 x 8192 passes
  // the side test but is refused here.
  return static_cast<int64_t>(width) * height <= kMaxPicturePixels;
}

void ShowScriptError(script::ScriptHost& host, const CStringUTF8& message) {
  host.ShowMessageBox(host.FormatScriptError(message), 0);
}

void ThrowScriptError(script::ScriptHost& host, const CStringUTF8& message) {
  throw CExecException(host.FormatScriptError(message));
}

void SetStyleParentLink(render::ISpriteLayer& child, render::ISpriteLayer* container) {
  if (child.IsStyleObject()) child.SetParentLink(container);
}

}  // namespace modules
