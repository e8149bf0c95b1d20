#pragma once
// The render device: BGRA streaming textures that the pixel layers fill from
// their memory copies, a depth-sorted sprite batch that draws them onto the back
// buffer (or an off-screen target), presenting, and reading the picture back.
//
// Pixel format everywhere: 4 bytes per pixel in the order blue, green, red, alpha
// (SDL_PIXELFORMAT_ARGB8888 on a little-endian machine), straight alpha.
//
// One translation of the batch serves every backend (platform/sdl/
// sdl_render_device.h): each queued sprite becomes one SDL_RenderCopyExF, with
// its origin and scale folded into the destination and the rotation centre, its
// alpha as a rounded alpha-modulation byte, linear filtering, and SDL's blend
// or add mode. Texture edges clamp (SDL has no mirrored addressing).
//
// The view: logical-screen pixels map to output pixels by
//   output = viewport origin + logical * view scale,
// and nothing is drawn outside the viewport rectangle.
//
// Threading: a texture is updated by whoever holds the global render lock (the
// frame drawing on the main thread, or the movie renderer on its streaming thread);
// everything else is main-thread only.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {

class WindowHost;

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

enum class SpriteBlend : uint8_t {
  kStraight,  // source alpha, inverse source alpha
  kAdditive,  // source alpha, one
  kOpaque,    // blending off: the source replaces the destination
};

// One sprite of the batch. The source rectangle is turned around the origin by
// the rotation, scaled by the scale, and the origin lands on the position.
struct SpriteDraw {
  const Texture* texture = nullptr;  // not owned; must live until end_batch
  int32_t src_left = 0;
  int32_t src_top = 0;
  int32_t src_right = 0;
  int32_t src_bottom = 0;
  float x = 0.0f;  // logical-screen pixels
  float y = 0.0f;
  float origin_x = 0.0f;  // texture pixels
  float origin_y = 0.0f;
  float scale_x = 1.0f;
  float scale_y = 1.0f;
  float rotation = 0.0f;  // radians, clockwise on screen
  float alpha = 1.0f;     // 0 to 1, multiplies the texture's own alpha
  SpriteBlend blend = SpriteBlend::kStraight;
  float depth = 0.0f;  // sort key only: ascending depth draws first
};

struct ViewTransform {
  int32_t origin_x = 0;
  int32_t origin_y = 0;
  int32_t width = 0;  // the viewport, in output pixels
  int32_t height = 0;
  float scale_x = 1.0f;  // output pixels per logical pixel
  float scale_y = 1.0f;
};

class RenderDevice {
 public:
  virtual ~RenderDevice() = default;
  // The largest width and height a texture may have (at least 1).
  virtual int max_texture_size() const = 0;
  // A streaming BGRA texture of width x height (each from 1 to max_texture_size()),
  // or null when the device cannot make one.
  virtual std::unique_ptr<Texture> create_texture(int width, int height) = 0;

  // The back buffer's size in pixels (the window's client area).
  virtual int output_width() const = 0;
  virtual int output_height() const = 0;
  // Makes the back buffer width x height where the backend owns its size (the
  // headless surface); a window's renderer follows its window and only checks.
  // False when it cannot: the old back buffer stays.
  virtual bool resize_output(int width, int height) = 0;

  // Draws into an off-screen picture of width x height (transparent black at
  // first) from now until end_offscreen; false when the device cannot make one
  // (drawing then stays on the back buffer).
  virtual bool begin_offscreen(int width, int height) = 0;
  // Back to the back buffer.
  virtual void end_offscreen() = 0;

  // Where logical pixels land on the current target.
  virtual void set_view(const ViewTransform& view) = 0;
  // Fills the whole current target (not only the viewport) with one colour.
  virtual void clear(uint8_t r, uint8_t g, uint8_t b, uint8_t a) = 0;

  // The sprite batch. Sprites queued between begin and end are drawn at end, in
  // ascending depth; equal depths keep their queueing order.
  virtual void begin_batch() = 0;
  virtual void draw(const SpriteDraw& sprite) = 0;
  virtual void end_batch() = 0;

  // Shows the back buffer (no wait for the vertical blank). False on failure.
  virtual bool present() = 0;

  // The current target as drawn (the back buffer, or the off-screen picture while
  // one is in use): top-down rows of width x 4 bytes, BGRA. False when the device
  // cannot read it back; `pixels` is then unchanged. (A window's back buffer is
  // only defined between drawing and present.)
  virtual bool read_back(std::vector<uint8_t>& pixels, int& width, int& height) = 0;
};

// Makes the engine's render device once its main window exists. Backends
// differ only in this object (the SDL window's renderer, or a memory surface).
class RenderDeviceFactory {
 public:
  virtual ~RenderDeviceFactory() = default;
  // The device for `window`, with a back buffer of `width` x `height` where the
  // backend chooses it; null with `error` set when no renderer can be made.
  virtual std::unique_ptr<RenderDevice> create(WindowHost& window, int width, int height,
                                               std::string* error) = 0;
};

}  // namespace platform
