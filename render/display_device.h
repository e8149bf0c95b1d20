#pragma once
// CDisplayDevice: the one display device of the program. It makes the render
// device on the main window, keeps the display mode (window or full screen on a
// monitor) and the monitors, computes where the logical screen lands in the
// window, owns the draw list and the root sprite, draws and captures frames, and
// switches between window and full screen.
//
// Full screen is always the window made borderless over the monitor nearest it,
// never an exclusive display mode.
//
// Lock order: global render lock (the application's), display device lock
// (this object's, recursive), draw-list lock, a sprite's step lock. Mode
// switches also hold the task-list lock, taken first. Main thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/app/frame_services.h"
#include "core/base/exceptions.h"
#include "platform/render_device.h"
#include "platform/window_host.h"
#include "render/dib.h"
#include "render/sprite_draw_list.h"
#include "render/sprite_layer.h"

namespace platform {
class Clock;
}

namespace render {

// Result codes of the device (HRESULT-shaped: negative is a failure).
constexpr int32_t kResultOk = 0;
constexpr int32_t kResultFail = static_cast<int32_t>(0x80004005u);
constexpr int32_t kResultNoMemory = static_cast<int32_t>(0x8007000Eu);
constexpr int32_t kResultInvalidArgument = static_cast<int32_t>(0x80070057u);
constexpr int32_t kResultNoRenderer = static_cast<int32_t>(0x887A0004u);

// "\nDirectX Error\n" and the code's description (nothing after it for a code
// the table does not know).
CStringUTF8 Direct3DErrorText(int32_t result);

// Where the logical screen lands in the output, and the scale pair (logical
// pixels per output pixel).
struct Viewport {
  int32_t x = 0;
  int32_t y = 0;
  int32_t width = 0;
  int32_t height = 0;
  float scale_x = 1.0f;
  float scale_y = 1.0f;
  friend bool operator==(const Viewport&, const Viewport&) = default;
};

// The picture's size in a display area by "Screen" "Mode": 0 fit keeping the
// aspect, 1 stretch, 2 fit the height, 3 (and any other) unscaled.
platform::Size ComputeFittedSize(platform::Size logical, platform::Size area, int fit_mode);

// The viewport of display mode 0 (window: the whole output), 2 (full screen:
// the fitted size centred in the area) or another (origin 0, the size of
// `previous`, scaled to the area).
Viewport ComputeViewport(int display_mode, platform::Size logical, platform::Size output,
                         platform::Size area, platform::Size fitted, const Viewport& previous);

// The index of the monitor whose centre is nearest the window's centre, by
// (|dx| + |dy|) / 2; the first on a tie; -1 without monitors.
int GetModeRect(const std::vector<platform::Monitor>& monitors, const platform::Rect& window);

// The sizes the device starts from ("Screen" "Size", "Window" and "Mode").
struct DisplaySettings {
  platform::Size logical;
  platform::Size window;
  int32_t fit_mode = 0;
};

// What the device needs of the application. All borrowed.
struct DisplayEnvironment {
  platform::WindowHost* window = nullptr;  // null: no window (tests)
  platform::RenderDeviceFactory* factory = nullptr;
  platform::Clock* clock = nullptr;               // the frame time stamp
  std::recursive_mutex* render_lock = nullptr;    // the global render lock
  std::function<void(bool lock)> lock_task_list;  // true: lock, false: unlock
};

class CDisplayDevice : public IFrameDisplay {
 public:
  static constexpr int kModeWindow = 0;
  static constexpr int kModeClosestMode = 1;
  static constexpr int kModeFullScreen = 2;

  // The new device is the one GetDisplayDevice answers until it is destroyed.
  CDisplayDevice();
  explicit CDisplayDevice(DisplayEnvironment environment);
  ~CDisplayDevice() override;
  CDisplayDevice(const CDisplayDevice&) = delete;
  CDisplayDevice& operator=(const CDisplayDevice&) = delete;

  void SetEnvironment(DisplayEnvironment environment) { m_env = std::move(environment); }

  // Makes the render device (through the factory, on the window), the root
  // sprite and the capture layer. 1 on success; throws tagDirect3DException when
  // no renderer can be made, and for settings without a logical size.
  int Create(const DisplaySettings& settings);
  // The same around a render device made by the caller (owned from now on).
  int Create(const DisplaySettings& settings, std::unique_ptr<platform::RenderDevice> device);
  // Releases the root sprite, the capture layer and the render device.
  void Shutdown() override;

  // Window to full screen and back; 0, or the result that ended it early.
  int SetFullScreen(int show = 1);
  // Re-applies the fit mode in full screen; 0 or a failure.
  int ApplyScreenMode();
  // After the window's size changed; 0 or a failure (the old buffers stay).
  int UpdateBackBuffer();

  void ComputeViewport();
  void SetViewport();

  // Draws one frame (limit -1: every sprite, else those of priority below it)
  // and presents it when asked; 0 or the failure of presenting.
  int RenderFrame(int limit, bool present);
  // Draws the sprites of priority up to and including `limit` (every sprite for
  // -1) at the logical size off screen and copies the picture into `target`
  // (clipped to it, alpha 255). 0, or a failure that left the target alone.
  int CaptureTo(int limit, ILayer* target);
  void EditLayerList(int op, ISpriteLayer* sprite);
  void RemoveLayer(ISpriteLayer* sprite) { EditLayerList(CSpriteDrawList::kOpRemove, sprite); }

  // The back buffer as last drawn (top-down BGRA); false when unreadable.
  bool ReadBackBuffer(std::vector<uint8_t>& pixels, int& width, int& height);

  // ---- IFrameDisplay ----
  void CreateDevice() override;
  bool IsDeviceCreated() const override { return m_created; }
  bool IsReadyToDraw() override { return (m_ready & 1u) != 0; }
  void DrawFrame() override;
  void ApplyScreenMode(int32_t mode) override;
  DisplayPlacement GetPlacement() const override;

  platform::RenderDevice* GetRenderDevice() const { return m_device.get(); }
  CSpriteDrawList& GetDrawList() { return m_list; }
  CSpriteTexture* GetRootSprite() const { return m_root.get(); }
  int GetDisplayMode() const { return m_mode; }
  int32_t GetFitMode() const { return m_settings.fit_mode; }
  const Viewport& GetViewport() const { return m_viewport; }
  const std::vector<platform::Monitor>& GetMonitors() const { return m_monitors; }
  platform::Rect GetDisplayArea() const { return m_area; }
  uint32_t GetBackgroundColor() const { return m_background; }
  void SetBackgroundColor(uint32_t argb) { m_background = argb; }
  bool IsSwitching() const { return m_switching; }
  uint32_t GetFrameTime() const { return m_frame_time; }
  std::recursive_mutex& GetLock() const { return m_lock; }

 private:
  // Runs `steps` with the task list locked, the render lock held (once
  // created) and the ready bit clear; the closing steps run however they end.
  int Switch(const std::function<int()>& steps);
  void ListMonitors();
  void ComputeArea();
  int ResizeBuffers();
  platform::Size OutputSize() const;
  int DrawInto(int limit, const platform::ViewTransform& view, int target_width,
               int target_height);

  DisplayEnvironment m_env;
  DisplaySettings m_settings;
  std::vector<platform::Monitor> m_monitors;
  int m_mode = kModeWindow;
  bool m_created = false;
  CSpriteDrawList m_list;
  std::unique_ptr<platform::RenderDevice> m_device;
  // Destroyed before the device: its texture belongs to the device.
  std::unique_ptr<CSpriteTexture> m_root;
  std::unique_ptr<CDIBDC> m_capture;
  Viewport m_viewport;
  platform::Rect m_area;
  platform::Size m_fitted;
  uint32_t m_background = 0xFF000000u;
  bool m_switching = false;
  uint32_t m_frame_time = 0;
  uint32_t m_ready = 1;
  mutable std::recursive_mutex m_lock;
};

// The current display device, or null.
CDisplayDevice* GetDisplayDevice();

}  // namespace render
