// The drawn modules painting through real GDI+ into a real device context.
#include "gui_pack_test.h"
#include "system_record.h"

using namespace gui_pack_test;

namespace {

using host::PinValue;

// Within a few steps per channel of rgb: anti-aliasing may touch a pixel
// that the stroke covers whole.
::testing::AssertionResult closeTo(uint32_t rgb, uint32_t pixel) {
  // Checks the three low bytes one at a time; the top byte is never looked at. A difference of
  // exactly 8 still passes: 0xF78808 is near 0xFF8000, since each channel is 8 away.
  for (int shift : {0, 8, 16}) {
    int a = (rgb >> shift) & 0xFF, b = (pixel >> shift) & 0xFF;
    if (a - b > 8 || b - a > 8)
      return ::testing::AssertionFailure() << std::hex << "pixel 0x" << pixel << " is not near 0x" << rgb;
  }
  return ::testing::AssertionSuccess();
}

class DrawnPixels : public ::testing::Test {
 protected:
  // Pins 100 to 103 get the stroke width and the pen's red, green and blue, each delivered and
  // then notified the way the host does it.
  void create(const char16_t* id, float width, int32_t red, int32_t green, int32_t blue) {
    ASSERT_TRUE(gdiplus_.ok());
    ASSERT_EQ(host::kResultOk, module_.create(vontrel(), id, host_));
    module_.setAndNotify(100, PinValue::real(width));
    module_.setAndNotify(101, PinValue::integer(red));
    module_.setAndNotify(102, PinValue::integer(green));
    module_.setAndNotify(103, PinValue::integer(blue));
  }

  // Members are built in declaration order and destroyed in reverse, so the GDI+ session outlives
  // both the module and the host.
  host::GdiplusSession gdiplus_;
  host::GuiHost host_;
  host::GuiModule module_;
};

// A circle of radius 46 about (50, 50), 4 wide, from 130 degrees clockwise
// over 280 to 50: open at the bottom.
TEST_F(DrawnPixels, ArcLeavesItsGapAtTheBottom) {
  // Red 511 and blue -256 lie outside 0 to 255; the expected orange 0xFF8000 means they are
  // painted as 255 and 0.
  create(u"WB Test Transparency", 4.0f, 255 + 256, 128, -256);
  module_.arrange(0, 100, 0, 100);
  module_.setAndNotify(1, PinValue::real(0.0f));
  module_.setAndNotify(2, PinValue::real(1.0f));
  host::PaintSurface surface(100, 100);
  ASSERT_TRUE(surface.ok());
  EXPECT_EQ(host::kResultOk, surface.paint(module_));
  const uint32_t orange = 0xFF8000, white = 0xFFFFFF;
  EXPECT_TRUE(closeTo(orange, surface.pixel(50, 4))) << "top";
  EXPECT_TRUE(closeTo(orange, surface.pixel(4, 50))) << "left";
  EXPECT_TRUE(closeTo(orange, surface.pixel(96, 50))) << "right";
  // (82,82) lies 32 right of and 32 below the centre, about 45.3 from it, inside the stroke's band
  // from 44 to 48.
  EXPECT_TRUE(closeTo(orange, surface.pixel(82, 82))) << "45 degrees, before the end at 50";
  // An exact match: the bottom is 40 degrees from either end of the arc, too far for anti-aliasing
  // to reach.
  EXPECT_EQ(white, surface.pixel(50, 96)) << "bottom, in the gap";
  // (73,89) is 23 right of and 39 below the centre, about 45.3 away, at about 59.5 degrees
  // clockwise from the right: inside the gap from 50 to 130.
  EXPECT_EQ(white, surface.pixel(73, 89)) << "60 degrees, in the gap";
  EXPECT_EQ(white, surface.pixel(50, 50)) << "centre";
}

TEST_F(DrawnPixels, TossOutlinesItsTriangle) {
  create(u"My JY Toss Anim", 3.0f, 0, 0, 255);
  host::PaintSurface surface(80, 110);
  ASSERT_TRUE(surface.ok());
  EXPECT_EQ(host::kResultOk, surface.paint(module_));
  // At x = 40 the edge from (60,10) to (20,20) is halfway along, so y is 15.
  EXPECT_TRUE(closeTo(0x0000FF, surface.pixel(40, 15))) << "on (60,10)-(20,20)";
  // Halfway along from (20,20) to (50,100) is (35,60).
  EXPECT_TRUE(closeTo(0x0000FF, surface.pixel(35, 60))) << "on (20,20)-(50,100)";
  EXPECT_EQ(0xFFFFFFu, surface.pixel(42, 40)) << "inside: an outline only";
  EXPECT_EQ(0xFFFFFFu, surface.pixel(10, 60)) << "outside";
}

TEST_F(DrawnPixels, AFrameWithoutAPenLeavesTheSurfaceAlone) {
  create(u"My JY Toss Anim", 3.0f, 0, 0, 255);
  SystemRecord record;
  // Pen creation is made to fail; painting must still report success and leave every pixel of the
  // white surface untouched.
  record.failGdiplus("GdipCreatePen1", 3);
  host::PaintSurface surface(80, 110);
  ASSERT_TRUE(surface.ok());
  EXPECT_EQ(host::kResultOk, surface.paint(module_));
  EXPECT_EQ(0, surface.countPixelsNot(0xFFFFFF));
}

}  // namespace
