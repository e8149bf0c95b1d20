#pragma once
// The render device as the pixel layers see it: BGRA streaming textures that a
// layer fills from its memory copy, and the largest texture side the device takes.
// The sprite batch, presenting and reading back the frame join this interface
// when the display device is built on it.
//
// Pixel format everywhere: 4 bytes per pixel in the order blue, green, red, alpha
// (SDL_PIXELFORMAT_ARGB8888 on a little-endian machine), straight alpha.
//
// Threading: a texture is updated by whoever holds the global render lock (the
// frame drawing on the main thread, or the movie renderer on its streaming thread).
// A backend that may only touch its textures on the presenting thread keeps the
// bytes and hands them to the GPU at its next draw.
#include <cstdint>
#include <memory>

namespace platform {

// One texture of fixed size, owned by whoever asked the device for it. It holds
// transparent black (all bytes 0) until it is first updated.
class Texture {
 public:
  virtual ~Texture() = default;
  virtual int width() const = 0;
  virtual int height() const = 0;
  // Replaces the whole content: height() rows of width() x 4 bytes, the first row
  // at `pixels` and each next row `pitch` bytes further. False when the device
  // refused; the texture then keeps its earlier content.
  virtual bool update(const uint8_t* pixels, int pitch) = 0;
};

class RenderDevice {
 public:
  virtual ~RenderDevice() = default;
  // The largest width and height a texture may have (at least 1).
  virtual int max_texture_size() const = 0;
  // A streaming BGRA texture of width x height (each from 1 to max_texture_size()),
  // or null when the device cannot make one.
  virtual std::unique_ptr<Texture> create_texture(int width, int height) = 0;
};

}  // namespace platform
