// Real GDI into a memory DC: which pixels each call the editor makes paints.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "surface.h"
#include "wb_gdi.h"

namespace {

// A pixel no call touched must read as white, so the surface starts white.
constexpr uint32_t kWhite = 0xFFFFFF;

struct Pixel {
  int x, y;
  // This is the reverse of COLORREF's order. Red is RGB(255, 0, 0), which is 0x0000FF as a
  // COLORREF but 0xFF0000 here.
  uint32_t rgb;  // 0xRRGGBB as the DIB holds it
};

void expectPixels(const Surface& s, std::initializer_list<Pixel> pixels) {
  for (const Pixel& p : pixels)
    EXPECT_EQ(p.rgb, s.pixel(p.x, p.y)) << "at " << p.x << "," << p.y;
}

// Counts exact matches only, so antialiased or blended pixels are not counted.
int count(const Surface& s, uint32_t rgb) {
  int n = 0;
  for (int y = 0; y < s.height(); ++y)
    for (int x = 0; x < s.width(); ++x)
      n += s.pixel(x, y) == rgb;
  return n;
}

TEST(GdiPixels, FillRectLeavesTheRightAndBottomEdges) {
  Surface s(16, 12);
  ASSERT_TRUE(s.ok());
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  const RECT r{2, 3, 6, 8};
  ASSERT_TRUE(FillRect(s.hdc(), &r, red));
  expectPixels(s, {{2, 3, 0xFF0000}, {5, 7, 0xFF0000}, {6, 7, kWhite}, {5, 8, kWhite}, {1, 3, kWhite},
                   {2, 2, kWhite}});
  // {2, 3, 6, 8} fills x 2 to 5 and y 3 to 7: 4 × 5 = 20 pixels.
  EXPECT_EQ(4 * 5, count(s, 0xFF0000));
  EXPECT_TRUE(DeleteObject(red));
}

TEST(GdiPixels, PolylineDrawsEveryPointButTheLast) {
  Surface s(16, 12);
  HPEN blue = CreatePen(PS_SOLID, 1, RGB(0, 0, 255));
  HGDIOBJ old = SelectObject(s.hdc(), blue);
  const POINT path[] = {{2, 5}, {10, 5}, {10, 9}};
  ASSERT_TRUE(Polyline(s.hdc(), path, 3));
  SelectObject(s.hdc(), old);
  expectPixels(s, {{2, 5, 0x0000FF}, {9, 5, 0x0000FF}, {10, 5, 0x0000FF}, {10, 8, 0x0000FF}, {10, 9, kWhite},
                   {1, 5, kWhite}});
  // (2,5)-(10,5) paints x 2 to 9, which is 8 pixels. (10,5)-(10,9) paints y 5 to 8, which is 4
  // pixels. The final point (10, 9) stays white.
  EXPECT_EQ(8 + 4, count(s, 0x0000FF));
  EXPECT_TRUE(DeleteObject(blue));
}

TEST(GdiPixels, LineToDrawsFromTheCurrentPositionInThePensWidth) {
  for (int width : {1, 2, 3}) {
    Surface s(16, 12);
    HPEN pen = CreatePen(PS_SOLID, width, RGB(0, 128, 0));
    HGDIOBJ old = SelectObject(s.hdc(), pen);
    MoveToEx(s.hdc(), 2, 6, nullptr);
    ASSERT_TRUE(LineTo(s.hdc(), 14, 6));
    SelectObject(s.hdc(), old);
    // A horizontal line of width n covers n rows in column 8.
    int rows = 0;
    for (int y = 0; y < s.height(); ++y)
      rows += s.pixel(8, y) == 0x008000;
    EXPECT_EQ(width, rows) << "width " << width;
    EXPECT_EQ(0x008000u, s.pixel(8, 6)) << "width " << width;
    EXPECT_EQ(kWhite, s.pixel(0, 6)) << "nothing before the start, width " << width;
    DeleteObject(pen);
  }
}

TEST(GdiPixels, PolygonFillsWithTheBrushInsideThePensOutline) {
  Surface s(16, 12);
  HPEN blue = CreatePen(PS_SOLID, 1, RGB(0, 0, 255));
  HBRUSH green = CreateSolidBrush(RGB(0, 255, 0));
  HGDIOBJ oldPen = SelectObject(s.hdc(), blue);
  HGDIOBJ oldBrush = SelectObject(s.hdc(), green);
  const POINT box[] = {{2, 2}, {12, 2}, {12, 10}, {2, 10}};
  ASSERT_TRUE(Polygon(s.hdc(), box, 4));
  SelectObject(s.hdc(), oldBrush);
  SelectObject(s.hdc(), oldPen);
  expectPixels(s, {{7, 6, 0x00FF00}, {2, 6, 0x0000FF}, {12, 6, 0x0000FF}, {7, 2, 0x0000FF}, {7, 10, 0x0000FF},
                   {13, 6, kWhite}, {7, 11, kWhite}});
  // Unlike FillRect, the outline includes x = 12 and y = 10. The brush fills x 3 to 11 and y 3 to
  // 9: 9 × 7 = 63 pixels.
  EXPECT_EQ(9 * 7, count(s, 0x00FF00)) << "the inside, within the outline";
  DeleteObject(green);
  DeleteObject(blue);
}

TEST(GdiPixels, TransparentTextCentredOnItsPoint) {
  Surface s(60, 16);
  LOGFONTA face{};
  face.lfHeight = -10;
  std::strcpy(face.lfFaceName, "Terminal");
  HFONT font = CreateFontIndirectA(&face);
  ASSERT_TRUE(font);
  HBRUSH grey = CreateSolidBrush(RGB(128, 128, 128));
  const RECT all{0, 0, 60, 16};
  // A grey background means any pixel that is not grey is text, and any white pixel would be an
  // opaque text box.
  FillRect(s.hdc(), &all, grey);
  HGDIOBJ old = SelectObject(s.hdc(), font);
  SetTextColor(s.hdc(), RGB(255, 255, 0));
  SetBkMode(s.hdc(), TRANSPARENT);
  SetTextAlign(s.hdc(), TA_CENTER | TA_TOP);
  ASSERT_TRUE(TextOutA(s.hdc(), 30, 0, "Hi", 2));
  SelectObject(s.hdc(), old);

  // left and right start past opposite ends, so the first pixel that is not grey sets both.
  int left = s.width(), right = -1, yellow = 0;
  for (int y = 0; y < s.height(); ++y)
    for (int x = 0; x < s.width(); ++x)
      if (s.pixel(x, y) != 0x808080) {
        left = std::min(left, x);
        right = std::max(right, x);
        yellow += s.pixel(x, y) == 0xFFFF00;
      }
  EXPECT_GT(yellow, 0) << "the glyphs in the text colour";
  EXPECT_EQ(0, count(s, kWhite)) << "no background box around them";
  // The midpoint of the painted span must lie within 2 pixels of x = 30.
  EXPECT_NEAR(30, (left + right) / 2.0, 2.0) << "centred on x";
  EXPECT_LT(right - left, 30);
  DeleteObject(font);
  DeleteObject(grey);
}

}  // namespace
