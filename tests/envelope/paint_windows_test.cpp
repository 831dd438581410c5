// The editor painting into a real device context with real GDI and GDI+:
// the background takes its colour from its pins and the curve is where the
// envelope is. Each picture is also written as a PNG beside the test for
// people to look at. (That a paint deletes what it makes and restores the DC
// is checked on the stand-ins, which see every object.)
#include "editor_fixture.h"
#include "newest_gui_host.h"
#include "paint_surface.h"

using namespace envelope_test;

namespace {

// 0xRRGGBB has a strong red and little else: the envelope's colour, also
// where anti-aliasing blends it.
bool reddish(uint32_t rgb) { return (rgb >> 16) >= 0xC0 && ((rgb >> 8) & 0xFF) < 0x60; }

TEST(EditorPixels, BackgroundFromItsPinsAndTheCurve) {
  // The default envelope on 200 x 100: the level rises with the column, so
  // column 103 shows about 0.515, row 48 or so. Column 103 is clear of the
  // markers (100, 106) and of box 16's outline (95 to 105, rows 45 to 55).
  struct Row {
    const char* what;
    int fx, displayMode;
    const char* png;
  };
  const Row rows[] = {{"GDI, filled", 0, 0, "envelope_editor_gdi.png"},
                      {"GDI+ with alpha, filled with gradients", 1, 0, "envelope_editor_blend_filled.png"},
                      {"GDI+ with alpha, a line", 1, 1, "envelope_editor_blend.png"},
                      {"GDI+ anti-aliased, a line", 2, 1, "envelope_editor_smooth.png"}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    EditorRig e;
    e.create();
    e.initialize();  // first-use defaults: red envelope, opaque
    e.set({I(kBackgroundRed, 0), I(kBackgroundGreen, 64), I(kBackgroundBlue, 128), I(kFxMode, r.fx),
           I(kDisplayMode, r.displayMode)});
    host::PaintSurface surface(200, 100);
    ASSERT_TRUE(surface.ok());
    e.paint(200, 100, surface.hdc());
    GdiFlush();
    std::string error;
    host::NewFile png;
    EXPECT_TRUE(surface.savePng(r.png, &png, &error) && png.keep(&error)) << error;

    EXPECT_EQ(0x004080u, surface.pixel(103, 20)) << "above the curve";
    EXPECT_EQ(0x004080u, surface.pixel(20, 80)) << "above the curve at column 20";
    int curve = 0;
    for (int y = 40; y < 58; ++y)
      curve += reddish(surface.pixel(103, y));
    EXPECT_GE(curve, 1) << "the curve crosses column 103 near row 48";
    if (r.displayMode == 0 && r.fx == 0) {
      EXPECT_EQ(0xFF0000u, surface.pixel(103, 80)) << "the filled envelope";
    } else if (r.displayMode == 0) {
      int filled = 0;  // gradients from red to no colour, mirrored
      for (int y = 60; y < 100; ++y)
        filled += surface.pixel(103, y) != 0x004080u;
      EXPECT_GE(filled, 30) << "the filled envelope";
    } else {
      EXPECT_EQ(0x004080u, surface.pixel(103, 80)) << "only a line";
      EXPECT_LE(curve, 4) << "a line one pixel wide";
    }
  }
}

}  // namespace
