// The shared helpers of the presentation modules: units at their edges, the
// sprite-value test on every kind of value, out arguments and picture sizes.
#include "modules/module_args.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "render/container_sprite.h"
#include "render/sprite_layer.h"

namespace {

// Both conversions drop the fraction toward zero, so a round trip can lose one: 50 gives 50 * 255
// / 100 = 127.5, kept as 127, and 127 * 100 / 255 = 49.8 reads back as 49. Nothing is clamped to
// 0..255, as the 200 and -50 rows show.
TEST(ModuleArgs, PercentUnits) {
  struct Row {
    int32_t percent, alpha, back;
  };
  const Row rows[] = {{0, 0, 0},
                      {1, 2, 0},
                      {50, 127, 49},
                      {99, 252, 98},
                      {100, 255, 100},
                      {200, 510, 200},
                      {-50, -127, -49},
                      // Far outside: held inside 32 bits, never undefined.
                      {INT32_MAX, INT32_MAX, 842150449},
                      {INT32_MIN, INT32_MIN, -842150450}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.percent);
    EXPECT_EQ(modules::OpacityFromPercent(r.percent), r.alpha);
    EXPECT_EQ(modules::PercentFromOpacity(r.alpha), r.back);
  }
  EXPECT_FLOAT_EQ(modules::ScaleFromPercent(150), 1.5f);
  EXPECT_EQ(modules::PercentFromScale(1.5f), 150);
  EXPECT_EQ(modules::PercentFromScale(1.0f), 100);
  EXPECT_EQ(modules::PercentFromScale(-0.5f), -50);
  // A float beyond the int32_t range saturates, because a plain C++ cast of such a value is
  // undefined; NaN has no nearest integer and becomes 0.
  EXPECT_EQ(modules::PercentFromScale(1e30f), INT32_MAX);
  EXPECT_EQ(modules::TruncateToInt(std::nan("")), 0);
  EXPECT_EQ(modules::TruncateToInt(-2.9), -2);
}

TEST(ModuleArgs, SpriteValuesNeverDangle) {
  auto sprite = std::make_unique<render::CSpriteLayer>();
  auto container = std::make_unique<render::CContainerSprite>();
  const CScriptValue of_sprite = modules::MakeSpriteValue(sprite.get());
  const CScriptValue of_container = modules::MakeSpriteValue(container.get());
  EXPECT_EQ(modules::SpriteOf(of_sprite), sprite.get());
  EXPECT_EQ(modules::ContainerOf(of_sprite), nullptr) << "a plain sprite is no container";
  EXPECT_EQ(modules::ContainerOf(of_container), container.get());
  // Through a reference, like a direct value.
  script::ValueBank bank(2);
  // The bank holds its own copy of the value, so the checks after the release also cover a copy
  // reached through a reference.
  bank[0] = of_container;
  CScriptValue reference = bank.MakeReference(0);
  EXPECT_EQ(modules::ContainerOf(reference), container.get());
  // Not sprite values: an integer, a text, an empty type-4 value.
  CScriptValue empty;
  modules::SetSpriteValue(empty, nullptr);
  for (const CScriptValue& v : {CScriptValue(5), CScriptValue("text"), empty}) {
    EXPECT_EQ(modules::SpriteOf(v), nullptr);
  }
  // Released: the values answer as the wrong kind.
  sprite.reset();
  container.reset();
  EXPECT_EQ(modules::SpriteOf(of_sprite), nullptr);
  EXPECT_EQ(modules::SpriteOf(reference), nullptr);
  // A value whose sprite is gone also reports the integer type, so a type check alone already
  // turns it away.
  EXPECT_EQ(of_sprite.GetTypeDeref(), CScriptValue::kTypeInt);
}

TEST(ModuleArgs, OutArgumentsReachOnlyLiveReferences) {
  script::ValueBank bank(2);
  bank[0] = CScriptValue("text");
  CScriptValue reference = bank.MakeReference(0);
  // The write replaces the whole referenced value, type included: the text in the bank becomes an
  // integer.
  modules::WriteIntOut(reference, 42);
  EXPECT_EQ(bank[0].GetType(), CScriptValue::kTypeInt);
  EXPECT_EQ(bank[0].GetInt(), 42);
  CScriptValue plain(7);
  modules::WriteIntOut(plain, 42);
  EXPECT_EQ(plain.GetInt(), 7) << "a plain argument receives nothing";
  CScriptValue gone;
  {
    script::ValueBank short_lived(1);
    // The bank dies at the end of this block while the reference to its slot lives on.
    gone = short_lived.MakeReference(0);
  }
  modules::WriteIntOut(gone, 42);  // the referenced value is gone: nothing, no crash
  EXPECT_EQ(gone.GetType(), CScriptValue::kTypeReference);
}

TEST(ModuleArgs, PictureSizes) {
  struct Row {
    int32_t w, h;
    bool allowed;
  };
  // Two limits meet here: a side of at most 16384 and an area of at most 8192 * 8192 = 16384 *
  // 4096 = 67108864 pixels. One more row or column at that area is refused, while a zero or
  // negative side passes whatever the other side is.
  const Row rows[] = {{16384, 1, true},     {16385, 1, false},
                      {1, 16385, false},    {8192, 8192, true},
                      {8193, 8192, false},  {0, 99999, true},
                      {-5, 100000, true},   {16384, 4096, true},
                      {16384, 4097, false}, {INT32_MAX, INT32_MAX, false}};
  for (const Row& r : rows) {
    EXPECT_EQ(modules::IsPictureSizeAllowed(r.w, r.h), r.allowed) << r.w << " x " << r.h;
  }
}

}  // namespace
