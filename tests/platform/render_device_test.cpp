// The headless render device: textures start transparent black, take updates with
// any row pitch, count them, and refuse sizes past the maximum.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/headless/headless_render_device.h"

namespace platform::headless {
namespace {

TEST(HeadlessRenderDevice, TexturesCopyUpdatesRowByRowAndCountThem) {
  HeadlessRenderDevice device(64);
  EXPECT_EQ(device.max_texture_size(), 64);
  std::unique_ptr<Texture> texture = device.create_texture(2, 2);
  ASSERT_NE(texture, nullptr);
  auto* headless = static_cast<HeadlessTexture*>(texture.get());
  EXPECT_EQ(headless->pixels(), std::vector<uint8_t>(16, 0));
  EXPECT_EQ(headless->upload_count(), 0u);

  // Rows 12 bytes apart, the last 4 bytes of each row not part of the picture;
  // a negative pitch walks a bottom-up block.
  uint8_t rows[24];
  for (int i = 0; i < 24; ++i) rows[i] = static_cast<uint8_t>(i);
  ASSERT_TRUE(texture->update(rows, 12));
  std::vector<uint8_t> expected = {0, 1, 2, 3, 4, 5, 6, 7, 12, 13, 14, 15, 16, 17, 18, 19};
  EXPECT_EQ(headless->pixels(), expected);
  ASSERT_TRUE(texture->update(rows + 12, -12));
  expected = {12, 13, 14, 15, 16, 17, 18, 19, 0, 1, 2, 3, 4, 5, 6, 7};
  EXPECT_EQ(headless->pixels(), expected);
  EXPECT_EQ(headless->upload_count(), 2u);
  EXPECT_FALSE(texture->update(nullptr, 8));
  EXPECT_EQ(headless->upload_count(), 2u);
}

TEST(HeadlessRenderDevice, RefusesSizesOutsideOneToTheMaximum) {
  HeadlessRenderDevice device(64);
  EXPECT_EQ(device.create_texture(65, 1), nullptr);
  EXPECT_EQ(device.create_texture(1, 0), nullptr);
  EXPECT_EQ(device.create_texture(-1, 5), nullptr);
  EXPECT_NE(device.create_texture(64, 64), nullptr);
  EXPECT_EQ(device.created_count(), 1u);
}

}  // namespace
}  // namespace platform::headless
