#pragma once
// ILayer: the one pixel surface of the engine. A rectangle of 32-bit pixels in the
// byte order blue, green, red, alpha with straight (not premultiplied) alpha, and
// the software raster operations that copy, blend, composite and fill them.
//
// Every raster operation works only through the surface primitives (pixel memory,
// pixel offset, signed row step, lock and unlock), so it gives the same pixels on a
// bottom-up layer as on a top-down one. Coordinates are pixels with (0, 0) at the
// top-left whatever the row order in memory.
//
// Every raster operation clips its rectangle against the destination and every
// source: rectangles often come from picture files, so a rectangle partly or wholly
// outside a layer only touches the pixels that exist. A rectangle inside both layers
// gives exactly the per-pixel rule. A layer without pixels takes part as an empty one.
//
// Threading: the operations take no lock. They run on the main thread, except that
// the movie renderer writes into its own layer under the global render lock.
#include <cstddef>
#include <cstdint>

namespace render {

// The 40-byte bitmap description a layer carries (the layout of a Windows
// BITMAPINFOHEADER, so capture and thumbnail files can write it as it stands).
struct BitmapInfoHeader {
  uint32_t size = 40;
  int32_t width = 0;
  int32_t height = 0;  // positive: rows bottom-up
  uint16_t planes = 1;
  uint16_t bit_count = 32;
  uint32_t compression = 0;  // uncompressed RGB
  uint32_t size_image = 0;
  int32_t x_pels_per_meter = 0;
  int32_t y_pels_per_meter = 0;
  uint32_t clr_used = 0;
  uint32_t clr_important = 0;
};
static_assert(sizeof(BitmapInfoHeader) == 40);

struct LayerOrigin {
  int32_t x = 0;
  int32_t y = 0;
};

// T[a][i] = floor(a * i / 255): every weighted mix of the raster operations is
// T[w][s] + T[255 - w][d], which never exceeds 255.
using MulTable = uint8_t[256][256];

class ILayer {
 public:
  ILayer();
  virtual ~ILayer();
  ILayer(const ILayer&) = delete;
  ILayer& operator=(const ILayer&) = delete;

  // --- Surface primitives -------------------------------------------------------
  // Base: fills the header and keeps the parameter; the kinds allocate pixels.
  virtual void Create(int width, int height, int param);
  virtual const BitmapInfoHeader* InitHeader(int width, int height);
  virtual void Destroy() = 0;
  // 0 memory layer (CDIB), 1 memory layer with a canvas (CDIBDC), 2 texture layer.
  virtual int GetLayerKind() const = 0;
  // Byte offset of pixel (x, y) from GetBits().
  virtual ptrdiff_t GetPixelOffset(int x, int y) const = 0;
  // Signed byte step from one row to the next lower one (y + 1).
  virtual ptrdiff_t GetRowStep() const = 0;
  virtual uint8_t* GetPixelPtr(int x, int y);
  // The pixel memory, or null while the layer has none.
  virtual uint8_t* GetBits() = 0;
  // The canvas that glyph drawing and stretch copies draw on: the layer itself for
  // a CDIBDC, null for the other kinds. Not owned.
  virtual ILayer* GetDC();
  virtual const BitmapInfoHeader* GetHeader() const;
  virtual int GetWidth() const;
  virtual int GetHeight() const;
  virtual int GetStride() const;
  // Bracket direct pixel access. The results mean nothing.
  virtual int Lock();
  virtual int Unlock();
  // A pair kept with the layer; the raster operations do not use it.
  virtual void SetOrigin(int x, int y);
  virtual LayerOrigin GetOrigin() const;
  static const MulTable& GetMulTable();
  virtual int IsRenderTarget() const;
  // The content changed: a texture layer uploads again before it is next drawn.
  virtual void MarkModified();

  // 1 while a texture layer's texture holds the current content; 0 after a change.
  int GetUploadedFlag() const { return m_uploaded; }

  // --- Raster operations ----------------------------------------------------------
  // Two-layer operations: (destination x, y, width, height, source, source x, y, ...)
  // read the source rectangle and write the same-sized destination rectangle of this
  // layer. One-layer operations: (x, y, width, height, ...). Opacities run 0..255.
  virtual void Copy(int x, int y, int w, int h, ILayer* src, int sx, int sy, int mode);
  virtual void BlendAlpha(int x, int y, int w, int h, ILayer* src, int sx, int sy);
  virtual void CopyVisible(int x, int y, int w, int h, ILayer* src, int sx, int sy);
  virtual void CopyAlpha(int x, int y, int w, int h, ILayer* src, int sx, int sy);
  virtual void BlendConstant(int x, int y, int w, int h, ILayer* src, int sx, int sy, int opacity,
                             int with_alpha);
  // The second source is read at the destination's coordinates.
  virtual void CrossFade(int x, int y, int w, int h, ILayer* src, int sx, int sy, int weight,
                         ILayer* second);
  virtual void BlendAlphaOpacity(int x, int y, int w, int h, ILayer* src, int sx, int sy,
                                 int opacity);
  virtual void CompositeOpacity(int x, int y, int w, int h, ILayer* src, int sx, int sy,
                                int opacity);
  virtual void BlendMultiply(int x, int y, int w, int h, ILayer* src, int sx, int sy, int opacity);
  virtual void BlendSubtract(int x, int y, int w, int h, ILayer* src, int sx, int sy, int opacity);
  virtual void BlendScreen(int x, int y, int w, int h, ILayer* src, int sx, int sy, int opacity);
  virtual void BlendOverlay(int x, int y, int w, int h, ILayer* src, int sx, int sy, int opacity);
  virtual void BlendDodge(int x, int y, int w, int h, ILayer* src, int sx, int sy, int opacity);
  virtual void BlendBurn(int x, int y, int w, int h, ILayer* src, int sx, int sy, int opacity);
  virtual void BlendDarken(int x, int y, int w, int h, ILayer* src, int sx, int sy, int opacity);
  virtual void BlendLighten(int x, int y, int w, int h, ILayer* src, int sx, int sy, int opacity);
  virtual void BlendSoftLight(int x, int y, int w, int h, ILayer* src, int sx, int sy,
                              int opacity);
  virtual void BlendHardLight(int x, int y, int w, int h, ILayer* src, int sx, int sy,
                              int opacity);
  virtual void BlendExclusion(int x, int y, int w, int h, ILayer* src, int sx, int sy,
                              int opacity);
  // The five alpha-channel operations below do not mark the destination modified.
  virtual void CopyAlphaFactor(int x, int y, int w, int h, ILayer* src, int sx, int sy,
                               float factor);
  virtual void CopyAlphaOpacity(int x, int y, int w, int h, ILayer* src, int sx, int sy,
                                int opacity);
  virtual void AddAlpha(int x, int y, int w, int h, ILayer* src, int sx, int sy);
  virtual void MultiplyAlpha(int x, int y, int w, int h, ILayer* src, int sx, int sy);
  virtual void AddAlphaOpacity(int x, int y, int w, int h, ILayer* src, int sx, int sy,
                               int opacity);
  // Colour keys compare the low 24 bits only.
  virtual void CopyColorKey(int x, int y, int w, int h, ILayer* src, int sx, int sy, uint32_t key);
  virtual void BlendColorKey(int x, int y, int w, int h, ILayer* src, int sx, int sy,
                             uint32_t key);
  virtual void MaskColorKey(int x, int y, int w, int h, ILayer* src, int sx, int sy, uint32_t key,
                            uint32_t value);
  virtual void Composite(int x, int y, int w, int h, ILayer* src, int sx, int sy);
  virtual void CompositeWeighted(int x, int y, int w, int h, ILayer* src, int sx, int sy,
                                 int weight);
  virtual void AlphaToGray(int x, int y, int w, int h, ILayer* src, int sx, int sy);
  virtual void AverageColor(int x, int y, int w, int h, uint32_t colour);
  virtual void HalveColor(int x, int y, int w, int h);
  virtual void Invert(int x, int y, int w, int h);
  virtual void CopyInverted(int x, int y, int w, int h, ILayer* src, int sx, int sy);
  virtual void Grayscale(int x, int y, int w, int h);
  virtual void Sepia(int x, int y, int w, int h);
  virtual void Clear(int x, int y, int w, int h);
  virtual void ClearAll();
  virtual void FillColor(int x, int y, int w, int h, uint32_t colour, int whole);
  virtual void BlendColor(int x, int y, int w, int h, uint32_t colour);
  virtual void FillAlpha(int x, int y, int w, int h, int alpha);
  virtual void HalveAlpha(int x, int y, int w, int h);

 protected:
  void SetUploadedFlag(int value) { m_uploaded = value; }
  int GetCreateParam() const { return m_param; }

 private:
  LayerOrigin m_origin;
  BitmapInfoHeader m_header;
  int32_t m_param = 0;
  int32_t m_uploaded = 0;
};

}  // namespace render
