// The kit on Windows itself: a paint through real GDI+ into a real device
// context, and the shared timer ticking through a real Windows timer.
#include "gui_kit_test.h"

namespace {

using host::PinValue;

TEST_F(GuiKitTest, PaintChangesPixelsOfARealDeviceContext) {
  host::GdiplusSession gdiplus;
  ASSERT_TRUE(gdiplus.ok());
  create(u"Probe Drawn");
  module_.arrange(8, 8, 56, 40);
  host::PaintSurface surface(64, 48);
  ASSERT_TRUE(surface.ok());
  EXPECT_EQ(0, surface.countPixelsNot(0xFFFFFF)) << "the surface starts white";
  EXPECT_EQ(host::kResultOk, surface.paint(module_));
  EXPECT_EQ(0xFF0000u, surface.pixel(32, 24)) << "inside the filled rectangle, off the outlines";
  EXPECT_EQ(0xFFFFFFu, surface.pixel(2, 2)) << "outside the layout rectangle";
  EXPECT_EQ(0xFFFFFFu, surface.pixel(60, 44));
  EXPECT_GE(surface.countPixelsNot(0xFFFFFF), 48 * 32) << "the whole rectangle is painted";
}

TEST_F(GuiKitTest, SharedTimerTicksThroughARealTimer) {
  create(u"Probe Drawn");
  module_.setAndNotify(0, PinValue::integer(20));
  module_.activate();
  host_.clearCalls();
  ASSERT_TRUE(host::pumpTimerTick(3000)) << "no WM_TIMER within 3 s";
  ASSERT_FALSE(host_.calls().empty());
  EXPECT_EQ("requestRedraw all", host_.calls()[0].describe());
  module_.deactivate();
}

}  // namespace
