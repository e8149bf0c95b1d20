// Module 19: the cursor, the pointer in logical coordinates and the wheel.
#include "script/modules/func_mouse.h"

#include <gtest/gtest.h>

#include "tests/script/modules/window_rig.h"

namespace {

using platform::Point;
using platform::WindowEvent;

// A display whose logical screen lies where the test says.
struct PlacedDisplay final : IFrameDisplay {
  bool IsDeviceCreated() const override { return true; }
  bool IsReadyToDraw() override { return true; }
  void DrawFrame() override {}
  DisplayPlacement GetPlacement() const override { return placement; }
  DisplayPlacement placement;
};

class MouseModule : public script::testing::WindowRig {
 protected:
  void MoveTo(int32_t x, int32_t y) {
    WindowEvent e = platform::window_event(WindowEvent::Kind::kMouseMove);
    e.x = x;
    e.y = y;
    window.inject(e);
    PumpAll();
  }
  // Sub 2 into the script's locals 0 and 1; answers them.
  Point Read() {
    Run(".locals 2\ncall 17 0 2 0 2\npush 2\npush 19\ncallm\n"
        "push 0\npush 0\nread.script\npush 0\npush 1\nread.script");
    const Point p{stack()[stack().size() - 2].GetInt(), stack().back().GetInt()};
    stack().clear();
    return p;
  }
};

TEST_F(MouseModule, ClientAndLogicalPointsMapThroughThePlacementReadAtTheCall) {
  PlacedDisplay placed;
  placed.placement = {80, 0, 0.5, 0.5};
  UseDisplay(&placed);
  CreateWindow();
  MoveTo(280, 100);
  EXPECT_EQ(Read(), (Point{100, 50}));
  // A window that changes size changes the mapping of the next call.
  placed.placement = {0, 10, 2.0, 1.0};
  EXPECT_EQ(Read(), (Point{560, 90}));
  // Left of the logical screen is negative; fractions truncate toward zero.
  placed.placement = {80, 0, 0.5, 0.5};
  MoveTo(77, 3);
  EXPECT_EQ(Read(), (Point{-1, 1}));

  window.clear_log();
  Run("call 19 3 100 50");
  ASSERT_EQ(window.log().size(), 1u);
  EXPECT_EQ(window.log()[0], "warp 280,100") << "logical / factor + origin";
  EXPECT_EQ(Read(), (Point{100, 50}));
  // A factor that cannot map is taken as 1 instead of dividing by zero.
  placed.placement = {0, 0, 0.0, -1.0};
  window.clear_log();
  Run("call 19 3 5 6");
  EXPECT_EQ(window.log().back(), "warp 5,6");
}

TEST_F(MouseModule, TheStandInPlacesTheLogicalScreenOverTheWholeClientArea) {
  CreateWindow(1280, 960);  // twice the 640 x 480 logical screen
  MoveTo(200, 100);
  EXPECT_EQ(Read(), (Point{100, 50}));
}

TEST_F(MouseModule, CursorShowsAndHidesOnlyWhenItDiffers) {
  CreateWindow();
  window.clear_log();
  Run("call 19 0");
  EXPECT_TRUE(window.log().empty()) << "shown already";
  Run("call 19 1\ncall 19 1");
  EXPECT_EQ(window.log(), std::vector<std::string>{"cursor hide"});
  MoveTo(30, 40);
  EXPECT_EQ(Read(), (Point{30, 40})) << "the last recorded position while hidden";
  Run("call 19 0");
  EXPECT_TRUE(window.cursor_shown());
}

TEST_F(MouseModule, Wheel) {
  CreateWindow();
  WindowEvent wheel = platform::window_event(WindowEvent::Kind::kMouseWheel);
  wheel.wheel = -1;
  window.inject(wheel);
  window.inject(wheel);
  PumpAll();
  Run("call 19 4\ncall 19 5 0\ncall 19 4");
  ASSERT_EQ(stack().size(), 2u);
  EXPECT_EQ(stack()[0].GetInt(), -2);
  EXPECT_EQ(stack()[1].GetInt(), 0);
}

TEST_F(MouseModule, PositionWritesIntegersThroughTheChain) {
  CreateWindow();
  MoveTo(12, 34);
  // The locals hold texts first; the writes make them integers.
  Run(".locals 2\npushs \"x\"\npush 0\nassign.script\npushs \"y\"\npush 1\nassign.script\n"
      "call 17 0 2 0 2\npush 2\npush 19\ncallm\npush 0\npush 0\nread.script\npush 0\npush "
      "1\nread.script");
  ASSERT_EQ(stack().size(), 2u);
  EXPECT_EQ(stack()[0].GetType(), CScriptValue::kTypeInt);
  EXPECT_EQ(stack()[0].GetInt(), 12);
  EXPECT_EQ(stack()[1].GetInt(), 34);
}

}  // namespace
