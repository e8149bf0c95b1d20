#pragma once
// Kind 2: a top-down memory copy of the pixels, uploaded to a texture of the render
// device for drawing by the sprite batch.
//
// The creation parameter is the render-target flag. A render target writes its
// whole memory copy into the texture at every Unlock. Otherwise the texture is
// dynamic: every raster write marks the layer modified and the draw uploads it
// (Upload) at most once per change.
//
// The texture is as large as requested, but each side is cut to the device's
// maximum texture size; GetWidth and GetHeight report the texture size, and every
// raster operation clips to it. Not padded to a power of two.
//
// Threading: Unlock and Upload touch the texture; callers hold the global render
// lock (the frame drawing holds it while it uploads).
#include <memory>

#include "platform/render_device.h"
#include "render/layer.h"
#include "render/pixel_buffer.h"

namespace render {

class CTextureLayer final : public ILayer {
 public:
  // `device` is not owned and must outlive the layer; without one the layer keeps
  // only its memory copy.
  explicit CTextureLayer(platform::RenderDevice* device = nullptr);
  ~CTextureLayer() override;

  // Replaces any earlier memory copy and texture. A texture the device cannot make
  // leaves the layer with its memory copy only, silently.
  void Create(int width, int height, int render_target) override;
  // Frees the memory copy and the texture; later Unlock and Upload do nothing.
  void Destroy() override;
  int GetLayerKind() const override;
  ptrdiff_t GetPixelOffset(int x, int y) const override;
  ptrdiff_t GetRowStep() const override;
  uint8_t* GetBits() override;
  int GetWidth() const override;
  int GetHeight() const override;
  int GetStride() const override;
  int Unlock() override;
  int IsRenderTarget() const override;

  // There are no render-target views or Direct2D bitmaps on this platform: these
  // answer kNotSupported.
  virtual int CreateRenderTargetView();
  virtual int CreateTargetBitmap();
  virtual int SetAsDrawTarget();
  // A dynamic texture whose content changed since its last upload is uploaded;
  // anything else does nothing. 0, or kUploadFailed when the device refused (the
  // layer then stays modified, so the next draw tries again).
  virtual int Upload();
  // Not owned; null while the layer has no texture.
  virtual platform::Texture* GetTexture() const;

  static constexpr int kNotSupported = -1;
  static constexpr int kUploadFailed = -2;

 private:
  platform::RenderDevice* m_device;
  std::unique_ptr<platform::Texture> m_texture;
  PixelBuffer m_copy;
  int m_texture_width = 0;
  int m_texture_height = 0;
};

}  // namespace render
