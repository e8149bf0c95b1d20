#pragma once
// Stand-ins for services the frame and the document reach in later
// subsystems: the display device that draws a frame, and the sound device with
// its channels. Each interface holds only what the shell calls; the render and
// audio libraries implement them, and the stand-ins below keep the shell
// running (and countable in tests) until they do.
//
// Main thread only, except where a method says otherwise.
#include <cstdint>
#include <functional>
#include <vector>

#include "core/app/main_window.h"
#include "core/base/system_info.h"

// Where the logical screen lies in the window's client area.
struct DisplayPlacement { int32_t origin_x = 0; int32_t origin_y = 0; double factor_x = 1.0; double factor_y = 1.0; };

// The display device, as the frame sees it.
class IFrameDisplay {
 public:
  virtual ~IFrameDisplay() = default;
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

// No display yet: drawing is a no-op that counts the frames drawn, and a
// screen-mode change only counts. The logical screen fills the client area
// from its top-left corner: the placement's factor per axis is the logical size
// over the client size, each read at the call from its source, by default the
// settings' "Screen" "Size" and the main window's client area (while a size is
// empty, the factor is 1).
class CountingDisplay final : public IFrameDisplay {
 public:
  struct Extent {
    int32_t width = 0;
    int32_t height = 0;
  };

  bool IsDeviceCreated() const override { return true; }
  bool IsReadyToDraw() override { return true; }
  void DrawFrame() override { ++m_frames_drawn; }
  uint64_t GetFramesDrawn() const { return m_frames_drawn; }

  void ApplyScreenMode(int32_t mode) override {
    ++m_screen_mode_applies;
    m_last_screen_mode = mode;
  }
  int GetScreenModeApplies() const { return m_screen_mode_applies; }
  int32_t GetLastScreenMode() const { return m_last_screen_mode; }

  DisplayPlacement GetPlacement() const override {
    DisplayPlacement placement;
    const Extent logical = m_logical_size ? m_logical_size() : SettingsScreenSize();
    const Extent client = m_client_size ? m_client_size() : MainWindowClientSize();
    if (logical.width > 0 && client.width > 0) {
      placement.factor_x = static_cast<double>(logical.width) / client.width;
    }
    if (logical.height > 0 && client.height > 0) {
      placement.factor_y = static_cast<double>(logical.height) / client.height;
    }
    return placement;
  }
  // Where the logical and the client sizes come from instead of the settings
  // and the main window (empty functions: those again).
  void SetPlacementSources(std::function<Extent()> logical, std::function<Extent()> client) {
    m_logical_size = std::move(logical);
    m_client_size = std::move(client);
  }

 private:
  static Extent SettingsScreenSize() {
    CSystemInfo& settings = CSystemInfo::Instance();
    return {static_cast<int32_t>(settings.GetScreenSize("width")),
            static_cast<int32_t>(settings.GetScreenSize("height"))};
  }
  static Extent MainWindowClientSize() {
    const CVUMAWinView* view = GetView();
    if (view == nullptr || !view->HasWindow()) return {};
    const platform::Rect client = view->GetClientRect();
    return {client.width(), client.height()};
  }

  uint64_t m_frames_drawn = 0;
  int m_screen_mode_applies = 0;
  int32_t m_last_screen_mode = 0;
  std::function<Extent()> m_logical_size;
  std::function<Extent()> m_client_size;
};

// One music, effect or voice channel the audio modules keep in the document.
class IAudioChannel {
 public:
  virtual ~IAudioChannel() = default;
};

// The sound device: opened by the document's first start with the master
// format of the settings and closed when the game's script flow is over. The
// engine's is audio::CDirectSoundDevice (the software mixer on SDL audio or on
// the headless scheduler); SilentAudioDevice stands in where no output is given.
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
