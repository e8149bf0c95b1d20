#pragma once
// Services the frame and the document reach in other subsystems: the display
// device that draws a frame, and the sound device with its channels. Each
// interface holds only what the shell calls; the render and audio libraries
// implement them (the sound device's stand-in below keeps the shell running,
// and countable in tests, until the audio library does).
//
// Main thread only, except where a method says otherwise.
#include <cstdint>
#include <vector>

// Where the logical screen lies in the window's client area.
struct DisplayPlacement { int32_t origin_x = 0; int32_t origin_y = 0; double factor_x = 1.0; double factor_y = 1.0; };

// The display device, as the frame sees it (the render library's
// CDisplayDevice; tests use fakes).
class IFrameDisplay {
 public:
  virtual ~IFrameDisplay() = default;
  // Start-up, once the main window exists: makes the device. Throws
  // tagDirect3DException (or CExecException for bad settings) when it cannot.
  virtual void CreateDevice() {}
  // The device object exists and has created its device.
  virtual bool IsDeviceCreated() const = 0;
  // Called under the global render lock: ready for drawing this frame.
  virtual bool IsReadyToDraw() = 0;
  // Called under the global render lock: update the draw list's transform
  // and, when that allows it, render and present the whole frame.
  virtual void DrawFrame() = 0;
  virtual void Shutdown() {}
  // Applies a "Screen" "Mode" value (the screen-fit mode).
  virtual void ApplyScreenMode(int32_t mode) { (void)mode; }
  // Client pixels to logical pixels: logical = (client - origin) * factor.
  virtual DisplayPlacement GetPlacement() const { return {}; }
};

// One music, effect or voice channel the audio modules keep in the document.
class IAudioChannel {
 public:
  virtual ~IAudioChannel() = default;
};

// The sound device: opened by the document's first start with the master
// format of the settings and closed when the game's script flow is over.
class IAudioDevice {
 public:
  struct Format {
    uint16_t channels = 2;
    uint32_t sample_rate = 44100;
    uint16_t bits = 16;
    uint32_t block_align() const { return static_cast<uint32_t>(channels) * bits / 8; }
    uint32_t bytes_per_second() const { return block_align() * sample_rate; }
  };
  virtual ~IAudioDevice() = default;
  // Throws CExecException "DirectSound initialization failed." when it cannot open.
  virtual void Init(const Format& format) = 0;
  // Releases the primary buffer, then the device.
  virtual void Release() = 0;
};

// No sound yet: remembers what it was asked.
class SilentAudioDevice final : public IAudioDevice {
 public:
  void Init(const Format& format) override {
    m_format = format;
    m_open = true;
    ++m_init_count;
  }
  void Release() override {
    m_open = false;
    ++m_release_count;
  }
  bool IsOpen() const { return m_open; }
  const Format& GetFormat() const { return m_format; }
  int GetInitCount() const { return m_init_count; }
  int GetReleaseCount() const { return m_release_count; }

 private:
  Format m_format;
  bool m_open = false;
  int m_init_count = 0;
  int m_release_count = 0;
};
