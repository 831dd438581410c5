// What GDI answers, the same on the real one and the Linux stand-in: the
// values a paint uses to put a device context back as it found it, and the
// calls GDI refuses.
#include <gtest/gtest.h>

#include "surface.h"
#include "wb_gdi.h"

namespace {

// COLORREF packs red in the low byte: RGB(0x12, 0x34, 0x56) gives 0x563412. A channel of 0x1FF
// keeps only 0xFF.
TEST(Gdi, RgbPutsRedInTheLowByte) {
  EXPECT_EQ(0x563412u, RGB(0x12, 0x34, 0x56));
  EXPECT_EQ(0x0000FFu, RGB(0x1FF, 0, 0)) << "each channel keeps its low 8 bits";
}

TEST(Gdi, SelectObjectHandsBackWhatItReplaces) {
  Surface surface(8, 8);
  ASSERT_TRUE(surface.ok());
  HDC dc = surface.hdc();
  HPEN red = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
  HPEN blue = CreatePen(PS_SOLID, 3, RGB(0, 0, 255));
  HBRUSH brush = CreateSolidBrush(RGB(0, 255, 0));
  LOGFONTA face{};
  face.lfHeight = -10;
  HFONT font = CreateFontIndirectA(&face);
  ASSERT_TRUE(red && blue && brush && font);

  HGDIOBJ originalPen = SelectObject(dc, red);
  HGDIOBJ originalBrush = SelectObject(dc, brush);
  HGDIOBJ originalFont = SelectObject(dc, font);
  // The first selection of each kind hands back the DC's own object, which must not be null.
  ASSERT_TRUE(originalPen && originalBrush && originalFont);
  EXPECT_NE(originalPen, originalBrush) << "each kind of object has its own slot";
  EXPECT_EQ(red, SelectObject(dc, blue));
  // Selecting the object already selected returns that same object.
  EXPECT_EQ(blue, SelectObject(dc, blue)) << "selecting the selected object";
  EXPECT_EQ(blue, SelectObject(dc, originalPen));
  EXPECT_EQ(brush, SelectObject(dc, originalBrush));
  EXPECT_EQ(font, SelectObject(dc, originalFont));
  // Reselecting the original pen returns the original pen, which shows it was already back in
  // place.
  EXPECT_EQ(originalPen, SelectObject(dc, originalPen)) << "the DC holds its own pen again";

  // Every delete succeeds because each object was deselected above.
  for (HGDIOBJ o : {static_cast<HGDIOBJ>(red), static_cast<HGDIOBJ>(blue), static_cast<HGDIOBJ>(brush),
                    static_cast<HGDIOBJ>(font)})
    EXPECT_TRUE(DeleteObject(o));
}

TEST(Gdi, TextSettingsHandBackWhatTheyReplace) {
  Surface surface(8, 8);
  HDC dc = surface.hdc();
  EXPECT_EQ(RGB(0, 0, 0), SetTextColor(dc, RGB(1, 2, 3))) << "a DC starts with black text";
  EXPECT_EQ(RGB(1, 2, 3), SetTextColor(dc, RGB(4, 5, 6)));
  EXPECT_EQ(OPAQUE, SetBkMode(dc, TRANSPARENT)) << "and an opaque background";
  EXPECT_EQ(TRANSPARENT, SetBkMode(dc, OPAQUE));
  EXPECT_EQ(0, SetBkMode(dc, 7)) << "no such mode";
  EXPECT_EQ(OPAQUE, SetBkMode(dc, OPAQUE)) << "a refused mode changes nothing";
  // TA_LEFT and TA_TOP are both 0, so the default reads 0. Likewise TA_CENTER | TA_TOP comes back
  // as plain TA_CENTER.
  EXPECT_EQ(static_cast<UINT>(TA_LEFT | TA_TOP), SetTextAlign(dc, TA_CENTER | TA_TOP));
  EXPECT_EQ(static_cast<UINT>(TA_CENTER), SetTextAlign(dc, 0));
}

TEST(Gdi, MoveToExHandsBackThePreviousPosition) {
  Surface surface(8, 8);
  HDC dc = surface.hdc();
  POINT previous{-1, -1};
  // A new DC starts at (0, 0).
  ASSERT_TRUE(MoveToEx(dc, 3, 4, &previous));
  EXPECT_EQ(0, previous.x);
  EXPECT_EQ(0, previous.y);
  ASSERT_TRUE(LineTo(dc, 6, 7));
  ASSERT_TRUE(MoveToEx(dc, 0, 0, &previous));
  EXPECT_EQ(6, previous.x) << "LineTo moved the position to its end";
  EXPECT_EQ(7, previous.y);
}

TEST(Gdi, RefusesWhatItCannotDraw) {
  Surface surface(8, 8);
  HDC dc = surface.hdc();
  const POINT one[] = {{1, 1}};
  EXPECT_FALSE(Polyline(dc, one, 1)) << "a line needs two points";
  EXPECT_FALSE(Polygon(dc, one, 1));
  EXPECT_FALSE(TextOutA(dc, 0, 0, "abc", -1)) << "a negative count";
  HPEN pen = CreatePen(PS_SOLID, 1, 0);
  EXPECT_EQ(nullptr, SelectObject(nullptr, pen)) << "no DC";
  EXPECT_TRUE(DeleteObject(pen));
  // A handle that is already deleted is refused like null.
  EXPECT_FALSE(DeleteObject(pen)) << "deleted twice";
  EXPECT_FALSE(DeleteObject(nullptr));
}

// Rectangles are half-open: x from left to right - 1 and y from top to bottom - 1. So (14, 20) and
// (10, 23) fall outside {10, 20, 14, 23}.
TEST(Gdi, PointInRectangleCountsLeftAndTopEdgesOnly) {
  const RECT r{10, 20, 14, 23};
  struct Row {
    POINT p;
    bool inside;
  };
  const Row rows[] = {
      {{10, 20}, true},  {{13, 22}, true},  {{14, 20}, false}, {{10, 23}, false},
      {{9, 21}, false},  {{11, 19}, false}, {{14, 23}, false},
  };
  for (const Row& row : rows)
    EXPECT_EQ(row.inside, PtInRect(&r, row.p) != FALSE) << row.p.x << "," << row.p.y;
  // left equals right, so no x value qualifies.
  const RECT empty{5, 5, 5, 9};
  EXPECT_FALSE(PtInRect(&empty, POINT{5, 6})) << "no width, no inside";
}

}  // namespace
