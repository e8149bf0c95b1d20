/*
 * Turns a logical screen of fixed size into frames in a window or a borderless full screen. A mode
 * or size change runs through Switch: monitor area, fitted size, viewport and output size are
 * worked out there, in an order that depends on the mode, and the result goes to the render
 * device. A frame then takes its origin and size from m_viewport but its scale from the draw
 * list's transform, which DrawFrame updates first. Drawing, capture, read-back and release share
 * m_lock, while mode switches take the environment's render lock instead.
 */
#include "render/display_device.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "core/base/system_info.h"
#include "platform/clock.h"

namespace render {
namespace {

// Set by whichever device was constructed last and borrowed, not owned; the destructor clears it.
CDisplayDevice* g_current = nullptr;

struct ErrorText {
  int32_t result;
  const char* text;
};

// Searched from the top, so with two rows for one code the first wins.
constexpr ErrorText kErrorTexts[] = {
#include "render/display_error_texts.inc"
};

// Logical pixels per output pixel: 800 logical over 1600 output gives 0.5. An empty output side
// gives 1 instead of a division by zero.
float Ratio(int32_t logical, int32_t size) {
  return size > 0 ? static_cast<float>(logical) / static_cast<float>(size) : 1.0f;
}

// Drops the fraction, so a fitted side is never rounded up past the area: 666.67 becomes 666.
int32_t Trunc(double value) { return static_cast<int32_t>(value); }

}  // namespace

CStringUTF8 Direct3DErrorText(int32_t result) {
  std::string text = "\nDirectX Error\n";
  for (const ErrorText& entry : kErrorTexts) {
    if (entry.result == result) {
      text += entry.text;
      break;
    }
  }
  return CStringUTF8(text);
}

// An empty logical size comes back unchanged, because the cases below divide by both sides.
platform::Size ComputeFittedSize(platform::Size logical, platform::Size area, int fit_mode) {
  const double lw = logical.width, lh = logical.height;
  if (lw <= 0 || lh <= 0) return logical;
  switch (fit_mode) {
    case 0: {
      // The logical size as it is only where it fits and meets an edge; an area
      // that matches one side but is smaller on the other gets the aspect fit.
      if ((area.width == logical.width && area.height >= logical.height) ||
          (area.height == logical.height && area.width >= logical.width)) {
        return logical;
      }
      // Fits the width first and falls back to the height if the result is too tall. For 800x600
      // in 1920x1080 the width gives 1920x1440, which exceeds 1080, so the height decides: 1080 /
      // 600 * 800 = 1440, giving 1440x1080.
      platform::Size fitted{area.width, Trunc(area.width / lw * lh)};
      if (fitted.height > area.height) fitted = {Trunc(area.height / lh * lw), area.height};
      return fitted;
    }
    case 1:
      return area;
    case 2:
      // The width is not limited to the area. 800x600 in 1080x1920 gives 2560x1920, and centring
      // then yields a negative x of -740, so the sides are cut off equally.
      return {Trunc(area.height / lh * lw), area.height};
    default:
      return logical;
  }
}

Viewport ComputeViewport(int display_mode, platform::Size logical, platform::Size output,
                         platform::Size area, platform::Size fitted, const Viewport& previous) {
  Viewport v;
  if (display_mode == CDisplayDevice::kModeWindow) {
    v.width = output.width;
    v.height = output.height;
    v.scale_x = Ratio(logical.width, output.width);
    v.scale_y = Ratio(logical.height, output.height);
  } else if (display_mode == CDisplayDevice::kModeFullScreen) {
    // Centres the picture: 1440x1080 in 1920x1080 starts at x = 240, leaving a bar of 240 on each
    // side.
    v.x = (area.width - fitted.width) / 2;
    v.y = (area.height - fitted.height) / 2;
    v.width = fitted.width;
    v.height = fitted.height;
    v.scale_x = Ratio(logical.width, fitted.width);
    v.scale_y = Ratio(logical.height, fitted.height);
  } else {
    v.width = previous.width;
    v.height = previous.height;
    v.scale_x = Ratio(logical.width, area.width);
    v.scale_y = Ratio(logical.height, area.height);
  }
  return v;
}

// The sums are 64-bit because left + right of large coordinates could overflow 32 bits. For a
// window from (100,100) to (900,700) and a monitor of 1920x1080 at the origin, dx is 460, dy is
// 140 and the distance is 300.
int GetModeRect(const std::vector<platform::Monitor>& monitors, const platform::Rect& window) {
  // Doubled centres keep the arithmetic in integers.
  const int64_t wx = int64_t{window.left} + window.right;
  const int64_t wy = int64_t{window.top} + window.bottom;
  int best = -1;
  int64_t best_distance = 0;
  for (size_t i = 0; i < monitors.size(); ++i) {
    const platform::Rect& r = monitors[i].bounds;
    const int64_t dx = std::llabs(int64_t{r.left} + r.right - wx) / 2;
    const int64_t dy = std::llabs(int64_t{r.top} + r.bottom - wy) / 2;
    const int64_t distance = (dx + dy) / 2;
    // The strict comparison keeps the earlier monitor on a tie; best < 0 lets the first one in
    // whatever its distance.
    if (best < 0 || distance < best_distance) {
      best = static_cast<int>(i);
      best_distance = distance;
    }
  }
  return best;
}

CDisplayDevice* GetDisplayDevice() { return g_current; }

CDisplayDevice::CDisplayDevice() { g_current = this; }

CDisplayDevice::CDisplayDevice(DisplayEnvironment environment) : m_env(std::move(environment)) {
  g_current = this;
}

CDisplayDevice::~CDisplayDevice() {
  Shutdown();
  // Another device constructed later may have taken the pointer over, and it must stay current
  // when this one goes.
  if (g_current == this) g_current = nullptr;
}

void CDisplayDevice::CreateDevice() {
  CSystemInfo& info = CSystemInfo::Instance();
  // Settings without a screen at all (a game folder holding only the keys it
  // uses) run without a picture; a screen of size 0 is refused below.
  if (info.GetValueByPath("Screen:Size") == nullptr) return;
  DisplaySettings settings;
  settings.logical = {static_cast<int32_t>(info.GetScreenSize("width")),
                      static_cast<int32_t>(info.GetScreenSize("height"))};
  settings.window = {static_cast<int32_t>(info.GetWindowSize("width")),
                     static_cast<int32_t>(info.GetWindowSize("height"))};
  // Without this key the fit mode keeps its default of 0, the aspect fit.
  if (IProfileJson* mode = info.GetValueByPath("Screen:Mode")) settings.fit_mode = mode->GetInt();
  Create(settings);
}

int CDisplayDevice::Create(const DisplaySettings& settings) {
  if (settings.logical.width <= 0 || settings.logical.height <= 0 ||
      settings.logical.width > 16384 || settings.logical.height > 16384) {
    throw tagDirect3DException(kResultInvalidArgument,
                               CStringUTF8("SystemInfo.json: \"Screen\" \"Size\" must give the "
                                           "screen's width and height (1 to 16384 each)."));
  }
  DisplaySettings s = settings;
  // A missing "Screen" "Window" side takes the logical size.
  if (s.window.width <= 0) s.window.width = s.logical.width;
  if (s.window.height <= 0) s.window.height = s.logical.height;
  platform::Size out = s.window;
  if (m_env.window != nullptr) {
    // The window's real client size wins over the configured one; an empty client area falls back
    // to the settings.
    const platform::Size client = m_env.window->client_size();
    if (client.width > 0 && client.height > 0) out = client;
  }
  std::string error;
  std::unique_ptr<platform::RenderDevice> device;
  if (m_env.factory != nullptr && m_env.window != nullptr) {
    // The new render device is made before the old one is released, so a refusal by the factory
    // throws with the earlier device still in place.
    device = m_env.factory->create(*m_env.window, out.width, out.height, &error);
  }
  if (!device) {
    if (!error.empty()) std::fprintf(stderr, "vuma: no renderer: %s\n", error.c_str());
    throw tagDirect3DException(kResultNoRenderer, Direct3DErrorText(kResultNoRenderer));
  }
  return Create(s, std::move(device));
}

int CDisplayDevice::Create(const DisplaySettings& settings,
                           std::unique_ptr<platform::RenderDevice> device) {
  // Releases the earlier root while the device it was drawn with still exists; assigning m_device
  // first would destroy them in the wrong order.
  Shutdown();
  m_settings = settings;
  if (m_settings.window.width <= 0) m_settings.window.width = m_settings.logical.width;
  if (m_settings.window.height <= 0) m_settings.window.height = m_settings.logical.height;
  m_list.ResetTransform();
  // Must precede ComputeViewport, which picks its formula by mode. In window mode that formula
  // needs only the output size, so m_area and m_fitted need not be known yet.
  m_mode = kModeWindow;
  m_device = std::move(device);
  ListMonitors();
  ComputeViewport();
  m_background = 0xFF000000u;
  m_root = std::make_unique<CSpriteTexture>();
  m_root->Create(0, 0, m_settings.logical.width, m_settings.logical.height, 0);
  if (m_root->GetPixelLayer() == nullptr || m_root->GetPixelLayer()->GetBits() == nullptr) {
    // The root goes before the device here too, and m_created is still false, so the object is
    // left as after Shutdown.
    m_root.reset();
    m_device.reset();
    throw tagDirect3DException(kResultNoMemory, Direct3DErrorText(kResultNoMemory));
  }
  // The root covers the screen: it replaces what is under it (the same pixels
  // as blending an opaque picture, without the blend's cost).
  m_root->SetBlend(platform::SpriteBlend::kOpaque);
  m_root->GetPixelLayer()->FillColor(0, 0, m_settings.logical.width, m_settings.logical.height,
                                     m_background, 1);
  m_root->Show();
  m_capture = std::make_unique<CDIBDC>();
  m_capture->Create(m_settings.logical.width, m_settings.logical.height, 0);
  // Set only once everything exists: from here on Switch also takes the render lock.
  m_created = true;
  m_ready = 1;
  SetViewport();
  return 1;
}

// Runs from the destructor and at the start of each Create, so it must cope with members that are
// already null; resetting those does nothing.
void CDisplayDevice::Shutdown() {
  std::scoped_lock lock(m_lock);
  m_root.reset();
  m_capture.reset();
  m_device.reset();
  m_created = false;
}

void CDisplayDevice::ListMonitors() {
  m_monitors.clear();
  if (m_env.window != nullptr) m_monitors = m_env.window->monitors();
  // Without a monitor list the desktop is the one monitor.
  if (m_monitors.empty() && m_env.window != nullptr) m_monitors.push_back(m_env.window->desktop());
}

platform::Size CDisplayDevice::OutputSize() const {
  // Asks the device for the size it really has, which is why window-mode viewports are computed
  // after a resize.
  if (m_device) return {m_device->output_width(), m_device->output_height()};
  return m_settings.window;
}

// Finds the monitor nearest the window and fits the logical size into it. With no monitors the
// area is the configured window size at the origin.
void CDisplayDevice::ComputeArea() {
  ListMonitors();
  platform::Rect window{0, 0, m_settings.window.width, m_settings.window.height};
  if (m_env.window != nullptr) {
    const platform::Point origin = m_env.window->client_origin();
    const platform::Size size = m_env.window->client_size();
    // Client origin plus size gives a rectangle in the same desktop coordinates as the monitor
    // bounds.
    window = {origin.x, origin.y, origin.x + size.width, origin.y + size.height};
  }
  const int index = GetModeRect(m_monitors, window);
  m_area = index >= 0 ? m_monitors[static_cast<size_t>(index)].bounds
                      : platform::Rect{0, 0, m_settings.window.width, m_settings.window.height};
  m_fitted =
      ComputeFittedSize(m_settings.logical, {m_area.width(), m_area.height()}, m_settings.fit_mode);
}

void CDisplayDevice::ComputeViewport() {
  m_viewport = render::ComputeViewport(m_mode, m_settings.logical, OutputSize(),
                                       {m_area.width(), m_area.height()}, m_fitted, m_viewport);
}

void CDisplayDevice::SetViewport() {
  if (!m_device) return;
  platform::ViewTransform view;
  view.origin_x = m_viewport.x;
  view.origin_y = m_viewport.y;
  view.width = m_viewport.width;
  view.height = m_viewport.height;
  // Viewport scales are logical pixels per output pixel and the device wants the reverse: 800 /
  // 1440 becomes 1.8. A scale that is not positive gives 1 instead of dividing by zero.
  view.scale_x = m_viewport.scale_x > 0.0f ? 1.0f / m_viewport.scale_x : 1.0f;
  view.scale_y = m_viewport.scale_y > 0.0f ? 1.0f / m_viewport.scale_y : 1.0f;
  m_device->set_view(view);
}

int CDisplayDevice::ResizeBuffers() {
  if (!m_device) return kResultFail;
  platform::Size size = m_settings.window;
  if (m_mode == kModeFullScreen) {
    size = {m_area.width(), m_area.height()};
  } else if (m_env.window != nullptr) {
    const platform::Size client = m_env.window->client_size();
    // An empty client area keeps the configured window size, so the device is not asked for a 0x0
    // output.
    if (client.width > 0 && client.height > 0) size = client;
  }
  return m_device->resize_output(size.width, size.height) ? kResultOk : kResultNoMemory;
}

int CDisplayDevice::Switch(const std::function<int()>& steps) {
  // The task list is locked before the render lock and released after it; every mode switch must
  // keep this order to avoid a deadlock with code that takes both.
  if (m_env.lock_task_list) m_env.lock_task_list(true);
  // Chosen once and kept in a local, so the mutex that gets unlocked is the one that was locked
  // even if the steps change m_created.
  std::recursive_mutex* render_lock = m_created ? m_env.render_lock : nullptr;
  if (render_lock != nullptr) render_lock->lock();
  // IsReadyToDraw answers false until the steps have ended.
  m_ready &= ~1u;
  int result = kResultOk;
  try {
    result = steps();
  } catch (...) {
    // Repeats the closing steps below before passing the exception on; a step added to one path
    // belongs in the other as well.
    m_switching = false;
    m_ready |= 1u;
    if (render_lock != nullptr) render_lock->unlock();
    if (m_env.lock_task_list) m_env.lock_task_list(false);
    throw;
  }
  m_switching = false;
  m_ready |= 1u;
  if (render_lock != nullptr) render_lock->unlock();
  if (m_env.lock_task_list) m_env.lock_task_list(false);
  return result;
}

// The direction comes from m_mode alone: window goes to full screen, anything else goes back to
// the window.
int CDisplayDevice::SetFullScreen(int) {
  return Switch([this]() -> int {
    m_switching = true;
    const Viewport old_viewport = m_viewport;
    if (m_mode == kModeWindow) {
      // Measured before the window is made full screen, while its position still tells which
      // monitor it is on.
      ComputeArea();
      if (m_env.window != nullptr && !m_env.window->set_fullscreen(true)) return kResultFail;
      m_mode = kModeFullScreen;
      // May run before the resize because the full-screen viewport depends on m_area and m_fitted,
      // not on the device's output. A failed resize therefore has to put old_viewport back.
      ComputeViewport();
      if (const int r = ResizeBuffers(); r != kResultOk) {
        // The window goes back to what it was, and so does the device.
        if (m_env.window != nullptr) m_env.window->set_fullscreen(false);
        m_mode = kModeWindow;
        m_viewport = old_viewport;
        return r;
      }
    } else {
      const int previous = m_mode;
      if (previous == kModeFullScreen && m_env.window != nullptr &&
          !m_env.window->set_fullscreen(false)) {
        return kResultFail;
      }
      m_mode = kModeWindow;
      if (const int r = ResizeBuffers(); r != kResultOk) {
        if (previous == kModeFullScreen && m_env.window != nullptr) {
          m_env.window->set_fullscreen(true);
        }
        m_mode = previous;
        return r;
      }
      // Has to follow the resize: the window viewport is the device's output size, which until
      // then is still that of full screen. m_viewport is untouched if the resize fails, so that
      // path restores only the window and the mode.
      ComputeViewport();
    }
    SetViewport();
    m_list.ResetTransform();
    return kResultOk;
  });
}

int CDisplayDevice::ApplyScreenMode() {
  // In a window the picture fills the whole output, so the fit mode has no effect there.
  if (m_mode != kModeFullScreen) return kResultOk;
  return Switch([this]() -> int {
    ComputeArea();
    const Viewport old_viewport = m_viewport;
    ComputeViewport();
    if (const int r = ResizeBuffers(); r != kResultOk) {
      m_viewport = old_viewport;
      return r;
    }
    SetViewport();
    m_list.ResetTransform();
    return kResultOk;
  });
}

void CDisplayDevice::ApplyScreenMode(int32_t mode) {
  // Stored in window mode too, where ComputeArea picks it up at the next switch to full screen.
  m_settings.fit_mode = mode;
  ApplyScreenMode();
}

int CDisplayDevice::UpdateBackBuffer() {
  return Switch([this]() -> int {
    // Resize first, since ComputeViewport reads the new output size; on failure the viewport still
    // matches the old buffers.
    if (const int r = ResizeBuffers(); r != kResultOk) return r;
    ComputeViewport();
    SetViewport();
    return kResultOk;
  });
}

// The factors are logical pixels per output pixel. With origin 240 and factor 800 / 1440, output x
// 420 is logical (420 - 240) * 800 / 1440 = 100.
DisplayPlacement CDisplayDevice::GetPlacement() const {
  DisplayPlacement p;
  p.origin_x = m_viewport.x;
  p.origin_y = m_viewport.y;
  p.factor_x = m_viewport.scale_x;
  p.factor_y = m_viewport.scale_y;
  return p;
}

void CDisplayDevice::EditLayerList(int op, ISpriteLayer* sprite) { m_list.Edit(op, sprite); }

// Needs a render device and m_lock held; both callers see to that. The limit is exclusive, with -1
// for no limit.
int CDisplayDevice::DrawInto(int limit, const platform::ViewTransform& view, int target_width,
                             int target_height) {
  m_device->set_view(view);
  // The root is drawn opaque over the whole viewport: only a viewport that
  // leaves part of the target uncovered (the bars of full screen) needs the
  // clear to opaque black.
  const bool root_drawn =
      m_root && m_root->IsVisible() && (limit == -1 || m_root->GetPriority() < limit);
  const bool root_covers = root_drawn && view.origin_x <= 0 &&
                           view.origin_y <= 0 &&
                           view.origin_x + view.width >= target_width &&
                           view.origin_y + view.height >= target_height &&
                           static_cast<float>(m_settings.logical.width) * view.scale_x >=
                               static_cast<float>(view.width) &&
                           static_cast<float>(m_settings.logical.height) * view.scale_y >=
                               static_cast<float>(view.height);
  if (!root_covers) m_device->clear(0, 0, 0, 255);
  if (m_root) {
    if (ILayer* layer = m_root->GetPixelLayer()) {
      // Repaints the root with the background colour for each draw, which is how a colour stored
      // by SetBackgroundColor reaches the picture.
      layer->FillColor(0, 0, layer->GetWidth(), layer->GetHeight(), m_background, 1);
    }
  }
  m_list.Draw(m_root.get(), limit, m_device.get());
  return kResultOk;
}

int CDisplayDevice::RenderFrame(int limit, bool present) {
  std::scoped_lock lock(m_lock);
  // The time stamp advances even without a device, and such a frame counts as a success.
  if (m_env.clock != nullptr) m_frame_time = m_env.clock->now_ms();
  if (!m_device) return kResultOk;
  platform::ViewTransform view;
  view.origin_x = m_viewport.x;
  view.origin_y = m_viewport.y;
  view.width = m_viewport.width;
  view.height = m_viewport.height;
  const std::array<float, 16>& t = m_list.GetTransform();
  // Elements 0 and 5 are the x and y scales on the matrix diagonal.
  view.scale_x = t[0];
  view.scale_y = t[5];
  DrawInto(limit, view, m_device->output_width(), m_device->output_height());
  if (!present) return kResultOk;
  return m_device->present() ? kResultOk : kResultFail;
}

int CDisplayDevice::CaptureTo(int limit, ILayer* target) {
  std::scoped_lock lock(m_lock);
  if (!m_device || target == nullptr) return kResultFail;
  const int w = m_settings.logical.width;
  const int h = m_settings.logical.height;
  // From here to end_offscreen there is no early return, so each begun off-screen pass is ended,
  // even when reading back fails.
  if (!m_device->begin_offscreen(w, h)) return kResultNoMemory;
  // The sprites of priority up to and including the limit, at the logical size:
  // the picture a player sees, without the window's scaling or letterbox.
  const int draw_limit = limit == -1 ? -1 : (limit == INT32_MAX ? -1 : limit + 1);
  if (m_env.clock != nullptr) m_frame_time = m_env.clock->now_ms();
  platform::ViewTransform identity;
  identity.width = w;
  identity.height = h;
  // DrawInto excludes its limit, so an inclusive limit of 5 arrives as 6. INT32_MAX arrives as -1,
  // meaning every sprite, because adding 1 would overflow.
  DrawInto(draw_limit, identity, w, h);
  std::vector<uint8_t> pixels;
  int pw = 0, ph = 0;
  // Read before end_offscreen, while the off-screen picture is still the device's target.
  const bool read = m_device->read_back(pixels, pw, ph);
  m_device->end_offscreen();
  // DrawInto replaced the device's view with the unscaled one; this puts the window's view back.
  SetViewport();
  if (!read) return kResultFail;
  const int cw = std::min({pw, target->GetWidth(), w});
  const int ch = std::min({ph, target->GetHeight(), h});
  // Nothing to copy, or a target without pixels, is a success and not a failure.
  if (cw <= 0 || ch <= 0 || target->GetBits() == nullptr) return kResultOk;
  target->Lock();
  for (int y = 0; y < ch; ++y) {
    // Source rows run top-down and are pw pixels wide, which may be more than the cw copied.
    const uint8_t* src = pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(pw) * 4u;
    // Each row address is asked of the target, which may order its rows differently: CDIB places y
    // = 0 in the last row of its memory.
    uint8_t* dst = target->GetPixelPtr(0, y);
    for (int x = 0; x < cw; ++x) {
      dst[x * 4 + 0] = src[x * 4 + 0];
      dst[x * 4 + 1] = src[x * 4 + 1];
      dst[x * 4 + 2] = src[x * 4 + 2];
      // The alpha read back is dropped, so the capture is opaque throughout.
      dst[x * 4 + 3] = 255;
    }
  }
  target->MarkModified();
  target->Unlock();
  return kResultOk;
}

bool CDisplayDevice::ReadBackBuffer(std::vector<uint8_t>& pixels, int& width, int& height) {
  std::scoped_lock lock(m_lock);
  return m_device && m_device->read_back(pixels, width, height);
}

void CDisplayDevice::DrawFrame() {
  // A negative result from UpdateTransform skips the frame. The result of RenderFrame is dropped,
  // so a failed present is not reported from here.
  if (m_list.UpdateTransform(m_viewport.scale_x, m_viewport.scale_y) >= 0) RenderFrame(-1, true);
}

}  // namespace render
