#pragma once
// What every presentation module shares: arguments popped in script order,
// sprite values (handing a sprite-like object to a script and taking it back),
// out arguments, the percent units of the script interface and the two ways
// an error reaches the player.
//
// Sprite values: a type-4 value holds a borrowed pointer to a render::ISpriteLayer
// (a sprite, a container, a balloon, a widget) and the object's liveness token.
// SpriteOf answers the live object or null: a value of another type, an empty
// type-4 value and a value whose object has been released all answer null, so a
// module reports "the wrong kind" and never touches freed memory. Every module
// makes and reads sprite values through these two functions only.
//
// Main thread only.
#include <array>
#include <cstddef>
#include <cstdint>

#include "core/base/string_utf8.h"
#include "render/container_sprite.h"
#include "render/sprite.h"
#include "script/script_host.h"
#include "script/script_value.h"
#include "script/script_vm.h"

namespace modules {

// The messages of a wrong object argument (shown in an OK box, the call goes on).
inline constexpr const char* kNeedSprite = "スプライトオブジェクトを渡してください";
inline constexpr const char* kNeedContainer = "コンテナオブジェクトを渡してください";

// ---- Arguments ----

// Pops N values: element 0 is the call's first argument (the top of the stack).
template <size_t N>
std::array<CScriptValue, N> PopValues(CScriptVM& vm) {
  std::array<CScriptValue, N> values;
  for (CScriptValue& value : values) vm.Pop(value);
  return values;
}

// Pops N integer arguments (each the integer of its chain's final value).
template <size_t N>
std::array<int32_t, N> PopInts(CScriptVM& vm) {
  std::array<int32_t, N> values{};
  for (int32_t& value : values) value = vm.PopInt();
  return values;
}

// A flag argument: true only when the integer is exactly 1.
inline bool IsFlag(int32_t value) { return value == 1; }

// ---- Sprite values ----

// The live sprite-like object `value` names through its reference chain, or
// null (not type 4, empty, or its object released).
render::ISpriteLayer* SpriteOf(const CScriptValue& value);
// Layer kinds 3 and 4 are containers.
inline bool IsContainerKind(int kind) { return kind == 3 || kind == 4; }
// The container `value` names, or null: a sprite value of any other kind (a
// plain sprite, a balloon, a widget) is no container.
render::CContainerSprite* ContainerOf(const CScriptValue& value);
// Stores `sprite` in the final value of `target`'s chain and makes it type 4;
// its other fields stay as they are. Null stores an empty sprite value.
void SetSpriteValue(CScriptValue& target, render::ISpriteLayer* sprite);
// A new sprite value naming `sprite`.
CScriptValue MakeSpriteValue(render::ISpriteLayer* sprite);

// ---- Out arguments ----

// When `argument` is a reference that reaches a value, that final value becomes
// the integer `value` (type 0, links dropped). A plain argument, or one whose
// referenced value is gone, receives nothing.
void WriteIntOut(const CScriptValue& argument, int32_t value);

// ---- Units of the script interface ----

// Truncated toward zero and held inside 32 bits (NaN gives 0).
int32_t TruncateToInt(double value);
// Opacity percent to the sprite's 0-255 scale: trunc(p / 100 x 255), single
// precision, truncated toward zero (not clamped: the drawing clamps).
int32_t OpacityFromPercent(int32_t percent);
// The sprite's opacity back to percent: trunc(a x 100 / 255) in integers.
int32_t PercentFromOpacity(int32_t alpha);
// Scale percent to a factor: p / 100.
float ScaleFromPercent(int32_t percent);
// A scale factor to percent: trunc(s x 100).
int32_t PercentFromScale(float scale);

// ---- Picture sizes ----

// Pictures that scripts size: at most 16384 a side and 2^26 pixels. A side of
// 0 or less is allowed (an empty picture).
inline constexpr int32_t kMaxPictureSide = 16384;
inline constexpr int64_t kMaxPicturePixels = int64_t{1} << 26;
bool IsPictureSizeAllowed(int32_t width, int32_t height);

// ---- Errors ----

// The message with the script trace in the application's OK box; the call
// returns and the script goes on.
void ShowScriptError(script::ScriptHost& host, const CStringUTF8& message);
// The message with the script trace, thrown as CExecException (the game ends).
[[noreturn]] void ThrowScriptError(script::ScriptHost& host, const CStringUTF8& message);

// ---- Children of containers ----

// Links a style object to the container it now lies in (null: none). Plain
// sprites are left alone: only widgets keep a parent link of their own.
void SetStyleParentLink(render::ISpriteLayer& child, render::ISpriteLayer* container);

}  // namespace modules
