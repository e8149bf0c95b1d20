// The three layer kinds: row order, sizes, re-creation, and when a texture layer
// uploads its memory copy.
#include <gtest/gtest.h>

#include "tests/render/layer_test_util.h"

namespace render::test {
namespace {

using platform::headless::HeadlessRenderDevice;
using platform::headless::HeadlessTexture;

// The static_cast holds because the layers here get their textures from a HeadlessRenderDevice.
// The result is dereferenced at once, so the layer must own a texture: call this after Create and
// before Destroy.
uint32_t Uploads(const CTextureLayer& layer) {
  return static_cast<const HeadlessTexture*>(layer.GetTexture())->upload_count();
}

TEST(LayerKinds, KindsAndRowOrder) {
  CDIB dib;
  CDIBDC dibdc;
  // Declared ahead of the texture layer, so it is destroyed after it; the layer keeps working with
  // the device it was given.
  HeadlessRenderDevice device;
  CTextureLayer texture(&device);
  dib.Create(4, 3, 0);
  dibdc.Create(4, 3, 0);
  texture.Create(4, 3, 0);
  EXPECT_EQ(dib.GetLayerKind(), 0);
  EXPECT_EQ(dibdc.GetLayerKind(), 1);
  EXPECT_EQ(texture.GetLayerKind(), 2);
  // Memory layers keep the top row last in memory.
  EXPECT_EQ(dib.GetPixelOffset(0, 0), 32);
  // Four pixels of 4 bytes make a 16-byte row. With three rows, row 0 starts at 2 * 16 = 32 and
  // each step down the picture goes back 16 bytes.
  EXPECT_EQ(dib.GetRowStep(), -16);
  // Row 2 is the bottom row and starts at offset 0, so one pixel to the right gives 4.
  EXPECT_EQ(dibdc.GetPixelOffset(1, 2), 4);
  EXPECT_EQ(texture.GetPixelOffset(0, 0), 0);
  EXPECT_EQ(texture.GetRowStep(), 16);
  EXPECT_EQ(dib.GetDC(), nullptr);
  EXPECT_EQ(dibdc.GetDC(), &dibdc);
  EXPECT_EQ(texture.GetDC(), nullptr);
}

TEST(LayerKinds, HeaderDescribesABottomUpBitmap) {
  CDIB dib;
  dib.Create(5, 7, 3);
  const BitmapInfoHeader& h = *dib.GetHeader();
  EXPECT_EQ(h.size, 40u);
  EXPECT_EQ(h.width, 5);
  EXPECT_EQ(h.height, 7);
  EXPECT_EQ(h.planes, 1);
  EXPECT_EQ(h.bit_count, 32);
  EXPECT_EQ(h.compression, 0u);
  EXPECT_EQ(h.size_image, 5u * 7u * 4u);
  EXPECT_EQ(dib.GetStride(), 20);
  // Zero-filled.
  for (uint32_t px : Pixels(dib)) ASSERT_EQ(px, 0u);
}

TEST(LayerKinds, RecreatingReplacesThePixels) {
  CDIB dib;
  dib.Create(2, 2, 0);
  // White is written first so that the zeros expected later prove a cleared block: 3 x 1 pixels
  // need 12 bytes and would fit in the old 16, where stale white would show.
  dib.FillColor(0, 0, 2, 2, 0xFFFFFFFF, 1);
  dib.Create(3, 1, 0);  // no Destroy first: the earlier block is freed, not leaked
  EXPECT_EQ(Pixels(dib), (std::vector<uint32_t>{0, 0, 0}));
  dib.Destroy();
  EXPECT_EQ(dib.GetBits(), nullptr);
  dib.FillColor(0, 0, 3, 1, 0xFFFFFFFF, 1);  // nothing to write into, nothing happens
  // A negative width leaves the layer empty, with zero width and no pixel memory, rather than
  // keeping an earlier size.
  dib.Create(-4, 2, 0);
  EXPECT_EQ(dib.GetWidth(), 0);
  EXPECT_EQ(dib.GetBits(), nullptr);
}

TEST(LayerKinds, SetOriginIsAPlainSetterOnEveryKind) {
  CDIB dib;
  CDIBDC dibdc;
  CTextureLayer texture;
  for (ILayer* layer : std::initializer_list<ILayer*>{&dib, &dibdc, &texture}) {
    layer->Create(2, 1, 0);
    layer->FillColor(0, 0, 2, 1, 0xFF112233, 1);
    layer->SetOrigin(7, -9);
    EXPECT_EQ(layer->GetOrigin().x, 7);
    EXPECT_EQ(layer->GetOrigin().y, -9);
    EXPECT_EQ(layer->GetWidth(), 2);
    // The origin is stored beside the pixels and doesn't take part in addressing, so pixel (0, 0)
    // is still the first one after the move.
    EXPECT_EQ(Pixels(*layer), (std::vector<uint32_t>{0xFF112233, 0xFF112233}));
  }
}

TEST(TextureLayer, SizeIsCutToTheDeviceMaximum) {
  HeadlessRenderDevice device(16384);
  CTextureLayer layer(&device);
  layer.Create(20000, 10, 0);
  EXPECT_EQ(layer.GetWidth(), 16384);
  EXPECT_EQ(layer.GetHeight(), 10);
  EXPECT_EQ(layer.GetStride(), 16384 * 4);
  // The header keeps the requested width while the layer's width and stride use the cut one. Code
  // that walks rows must take its width from the layer, or it would run past the row end.
  EXPECT_EQ(layer.GetHeader()->width, 20000);
  ASSERT_NE(layer.GetTexture(), nullptr);
  EXPECT_EQ(layer.GetTexture()->width(), 16384);
  // Not padded to a power of two.
  HeadlessRenderDevice small(512);
  CTextureLayer odd(&small);
  odd.Create(300, 600, 0);
  EXPECT_EQ(odd.GetWidth(), 300);
  EXPECT_EQ(odd.GetHeight(), 512);
  // A write past the texture is clipped to it.
  auto wide = MakeFilled(Kind::kDib, 400, 1, std::vector<uint32_t>(400, 0xFFABCDEF));
  // The 400 pixels start at x 0 in the last row, 511, and stop at the texture's width of 300, so
  // (299, 511) is the last pixel written.
  odd.Copy(0, 511, 400, 1, wide.get(), 0, 0, 1);
  EXPECT_EQ(GetPx(odd, 299, 511), 0xFFABCDEFu);
}

TEST(TextureLayer, DynamicTextureUploadsOncePerChange) {
  HeadlessRenderDevice device;
  CTextureLayer layer(&device);
  layer.Create(3, 2, 0);
  EXPECT_EQ(Uploads(layer), 0u);
  EXPECT_EQ(layer.Upload(), 0);
  EXPECT_EQ(layer.Upload(), 0);  // drawn twice without a write: one upload
  EXPECT_EQ(Uploads(layer), 1u);
  // The write clears the uploaded flag, which is what lets the next Upload send the pixels again.
  layer.FillColor(1, 1, 1, 1, 0x80FF0000, 1);
  layer.Unlock();  // a dynamic texture does not upload at unlock
  EXPECT_EQ(Uploads(layer), 1u);
  EXPECT_EQ(layer.Upload(), 0);
  EXPECT_EQ(Uploads(layer), 2u);
  // The texture holds the memory copy, top row first.
  const auto& tex = static_cast<const HeadlessTexture*>(layer.GetTexture())->pixels();
  uint32_t px;
  // Row 1, column 1 of a 3-pixel row without padding is pixel 4, at byte 16. memcpy avoids reading
  // bytes through a uint32_t pointer.
  std::memcpy(&px, tex.data() + (1 * 3 + 1) * 4, 4);
  EXPECT_EQ(px, 0x80FF0000u);
  // The five alpha operations leave the flag: no new upload.
  auto src = MakeFilled(Kind::kDib, 3, 2, std::vector<uint32_t>(6, 0x40000000));
  layer.AddAlpha(0, 0, 3, 2, src.get(), 0, 0);
  EXPECT_EQ(layer.Upload(), 0);
  EXPECT_EQ(Uploads(layer), 2u);
}

TEST(TextureLayer, RenderTargetUploadsAtEveryUnlock) {
  HeadlessRenderDevice device;
  CTextureLayer layer(&device);
  // The last argument of 1 asks for a render target, where the tests above pass 0 for a dynamic
  // texture.
  layer.Create(2, 2, 1);
  EXPECT_EQ(layer.IsRenderTarget(), 1);
  EXPECT_EQ(layer.Upload(), 0);
  EXPECT_EQ(Uploads(layer), 0u);
  // Clear ends in an unlock of its own, so a single call already gives one upload without the test
  // calling Unlock.
  layer.Clear(0, 0, 1, 1);
  EXPECT_EQ(Uploads(layer), 1u);
  auto src = MakeFilled(Kind::kDib, 2, 2, std::vector<uint32_t>(4, 0xFF000000));
  layer.Copy(0, 0, 2, 2, src.get(), 0, 0, 1);
  EXPECT_EQ(Uploads(layer), 2u);
  EXPECT_EQ(layer.Upload(), 0);
  EXPECT_EQ(Uploads(layer), 2u);
}

TEST(TextureLayer, DestroyReleasesTheTextureAndLaterCallsAreHarmless) {
  HeadlessRenderDevice device;
  CTextureLayer target(&device);
  target.Create(2, 2, 1);
  target.Destroy();
  EXPECT_EQ(target.GetTexture(), nullptr);
  EXPECT_EQ(target.GetBits(), nullptr);
  // Unlock is tried on a render target because that is the kind that uploads there, and it now has
  // neither texture nor memory to upload from.
  EXPECT_EQ(target.Unlock(), 0);
  EXPECT_EQ(target.Upload(), 0);
  target.ClearAll();
  CTextureLayer dynamic(&device);
  dynamic.Create(2, 2, 0);
  dynamic.Destroy();
  EXPECT_EQ(dynamic.Upload(), 0);
  // Re-created, the layer works again with a fresh texture.
  dynamic.Create(1, 1, 0);
  dynamic.FillColor(0, 0, 1, 1, 0xFFFFFFFF, 1);
  EXPECT_EQ(dynamic.Upload(), 0);
  EXPECT_EQ(Uploads(dynamic), 1u);
  // One texture for the target and two for the dynamic layer, which was created twice.
  EXPECT_EQ(device.created_count(), 3u);
}

TEST(TextureLayer, WorksWithoutADevice) {
  CTextureLayer alone;
  alone.Create(3, 3, 0);
  EXPECT_EQ(alone.GetTexture(), nullptr);
  alone.FillColor(0, 0, 3, 3, 0xFF00FF00, 1);
  EXPECT_EQ(GetPx(alone, 2, 2), 0xFF00FF00u);
  EXPECT_EQ(alone.Upload(), 0);
  // Memory drawing works without a device and Upload still reports 0; drawing into the layer needs
  // a device, so this call reports an error instead.
  EXPECT_EQ(alone.SetAsDrawTarget(), CTextureLayer::kNotSupported);
}

}  // namespace
}  // namespace render::test
