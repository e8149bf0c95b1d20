#pragma once
// A stand-in for the display device in tests of the shell and the modules,
// which run without a render device.
#include <cstdint>
#include <functional>

#include "core/app/frame_services.h"
#include "core/app/main_window.h"
#include "core/base/system_info.h"

namespace test_support {

// A display for tests without a render device: drawing is a no-op that counts
// the frames drawn, and a screen-mode change only counts. The logical screen fills the client area
// from its top-left corner: the placement's factor per axis is the logical size
// over the client size, each read at the call from its source, by default the
// settings' "Screen" "Size" and the main window's client area (while a size is
// empty, the factor is 1).
class FakeDisplay final : public IFrameDisplay {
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

}  // namespace test_support
