// What the editor's paint draws, read from the stand-ins' display list: the
// GDI and GDI+ paths, the curve per pixel column, the bands, markers, boxes,
// zoom bar and info text, and the geometry all of it comes from. Every paint
// is also checked to leave no object alive and the DC as it found it
// (EditorRig::paint).
#include <algorithm>
#include <climits>
#include <functional>
#include <memory>

#include "display_list_lines.h"
#include "editor_fixture.h"

using namespace envelope_test;

namespace {

using Lines = std::vector<std::string>;

// Two linear stages on 16 x 10 pixels: up from 0 to 1.0 in 0.5, down to 0 in
// 0.5; no sustain, no repeat. One time unit is 16 columns and one level unit
// 10 rows, the zero row is 10, and column i shows stage 0 at x = i/8 (row
// 10 - 1.25 i) or stage 1 at x = (i - 8)/8 (row 1.25 (i - 8)), rounded to the
// nearest row, ties to the even one.
envelope::ShapeStore upAndDown() {
  envelope::ShapeStore s;
  s.sustainStage = -1;
  s.repeatStage = -1;
  s.levels[0] = 1.0f;
  s.times[0] = s.times[1] = 0.5f;
  s.activeStages = 2;
  s.maxLevel = 1.0f;
  return s;
}
constexpr char kCurve[] =
    "(0, 10), (1, 9), (2, 8), (3, 6), (4, 5), (5, 4), (6, 2), (7, 1), "
    "(8, 0), (9, 1), (10, 2), (11, 4), (12, 5), (13, 6), (14, 8), (15, 9)";

// Distinct colours: background 1,2,3 alpha 0x11; band 4,5,6 0x22; envelope
// 7,8,9 0x33; boxes 10,11,12 0x44; marker 13,14,15 0x55; text 16,17,18 0x66;
// shading 19,20,21 0x77. Smallest boxes (4 pixels).
const std::vector<Set> kColours = {
    I(kBackgroundRed, 1), I(kBackgroundGreen, 2), I(kBackgroundBlue, 3), I(kBandRed, 4), I(kBandGreen, 5),
    I(kBandBlue, 6), I(kEnvelopeRed, 7), I(kEnvelopeGreen, 8), I(kEnvelopeBlue, 9), I(kBoxesRed, 10),
    I(kBoxesGreen, 11), I(kBoxesBlue, 12), I(kMarkerRed, 13), I(kMarkerGreen, 14), I(kMarkerBlue, 15),
    I(kTextRed, 16), I(kTextGreen, 17), I(kTextBlue, 18), I(kShadingRed, 19), I(kShadingGreen, 20),
    I(kShadingBlue, 21), I(kBackgroundAlpha, 0x11), I(kBandAlpha, 0x22), I(kEnvelopeAlpha, 0x33),
    I(kBoxesAlpha, 0x44), I(kMarkerAlpha, 0x55), I(kTextAlpha, 0x66), I(kShadingAlpha, 0x77),
    I(kDisplayActive, 1), I(kBoxSize, 0), I(kShadingX, 100), I(kShadingY, 100), F(kMaxLevel, 10.0f)};

class Paint : public ::testing::Test {
 protected:
  // An initialised editor with `store` and the colours above, then `edits`.
  void open(const envelope::ShapeStore& store, std::initializer_list<Set> edits = {}) {
    e_ = std::make_unique<EditorRig>();
    e_->create();
    for (const Set& s : kColours)
      e_->gui_.setPinWord(s.pin, s.word);
    e_->gui_.setPinText(0, envelope::encodeShapeStore(store));
    e_->initialize();
    e_->set(edits);
  }
  Lines paint(int w = 16, int h = 10) {
    platform::gdiplus::clearDisplayList();
    e_->paint(w, h);
    return displayListLines();
  }
  // The points of the first call `op` of the last paint.
  std::vector<std::pair<float, float>> pointsOf(const std::string& op) {
    for (const auto& r : platform::gdiplus::displayList())
      if (r.op == op)
        for (const auto& a : r.args)
          if (a.kind == platform::gdiplus::Arg::Kind::Points)
            return a.points;
    ADD_FAILURE() << "no " << op;
    return {};
  }
  // Box k of upAndDown() on 16 x 10 picked with the mouse (a paint first
  // places it): selected, and with `hold` still dragged.
  void pick(int box, bool hold = false) {
    const int x[] = {0, 8, 16}, y[] = {10, 0, 10};
    e_->paint(16, 10);
    e_->down(x[box], y[box]);
    if (!hold)
      e_->up(x[box], y[box]);
  }
  // The lines of a paint that begin with `op`.
  Lines only(const Lines& lines, const std::string& op) {
    Lines out;
    for (const std::string& l : lines)
      if (l.rfind(op, 0) == 0)
        out.push_back(l);
    return out;
  }

  std::unique_ptr<EditorRig> e_;
};

TEST_F(Paint, GdiDrawsEveryElementWithItsOwnObjects) {
  open(upAndDown(), {I(kFxMode, 0)});
  const Lines expected = {
      "GdipCreateFromHDC(dc#) -> graphics#",
      // background
      "CreateSolidBrush(0x00030201) -> hbrush#", "FillRect(dc#, 0, 0, 16, 10, hbrush#)", "DeleteObject(hbrush#)",
      // zero line
      "CreatePen(0, 1, 0x00090807) -> hpen#", "SelectObject(dc#, hpen#)", "MoveToEx(dc#, 0, 10)",
      "LineTo(dc#, hpen#, 16, 10)", "SelectObject(dc#, BLACK_PEN)", "DeleteObject(hpen#)",
      // the filled envelope: the curve between two points on the zero row
      "CreatePen(0, 1, 0x00090807) -> hpen#", "SelectObject(dc#, hpen#)", "CreateSolidBrush(0x00090807) -> hbrush#",
      "SelectObject(dc#, hbrush#)", std::string("Polygon(dc#, hpen#, hbrush#, [(0, 10), ") + kCurve + ", (15, 10)])",
      "SelectObject(dc#, WHITE_BRUSH)", "DeleteObject(hbrush#)", "SelectObject(dc#, BLACK_PEN)", "DeleteObject(hpen#)",
      // the marker between the stages
      "CreatePen(0, 1, 0x000F0E0D) -> hpen#", "SelectObject(dc#, hpen#)", "MoveToEx(dc#, 8, 0)",
      "LineTo(dc#, hpen#, 8, 10)", "SelectObject(dc#, BLACK_PEN)", "DeleteObject(hpen#)",
      // boxes at (0, 10), (8, 0) and (16, 10), 4 pixels wide
      "CreatePen(0, 1, 0x000C0B0A) -> hpen#", "SelectObject(dc#, hpen#)", "CreateSolidBrush(0x000C0B0A) -> hbrush#",
      "Polyline(dc#, hpen#, [(-2, 8), (2, 8), (2, 12), (-2, 12), (-2, 8)])",
      "Polyline(dc#, hpen#, [(6, -2), (10, -2), (10, 2), (6, 2), (6, -2)])",
      "Polyline(dc#, hpen#, [(14, 8), (18, 8), (18, 12), (14, 12), (14, 8)])", "DeleteObject(hbrush#)",
      "SelectObject(dc#, BLACK_PEN)", "DeleteObject(hpen#)",
      "GdipDeleteGraphics(graphics#)"};
  EXPECT_EQ(expected, paint());
}

TEST_F(Paint, GdiplusFillsEachStageWithAGradient) {
  for (int fx : {1, 2}) {
    SCOPED_TRACE(fx);
    open(upAndDown(), {I(kFxMode, fx)});
    Lines expected = {"GdipCreateFromHDC(dc#) -> graphics#"};
    if (fx == 2)
      expected.insert(expected.end(), {"GdipSetSmoothingMode(graphics#, 4)", "GdipSetPixelOffsetMode(graphics#, 2)",
                                       "GdipSetInterpolationMode(graphics#, 7)"});
    const Lines rest = {
        "GdipCreateSolidFill(0x11010203) -> solidfill#", "GdipFillRectangleI(graphics#, solidfill#, 0, 0, 16, 10)",
        "GdipDeleteBrush(solidfill#)",
        "GdipCreatePen1(0x33070809, 1, 0) -> pen#", "GdipDrawLineI(graphics#, pen#, 0, 10, 16, 10)",
        "GdipDeletePen(pen#)",
        // Stage 0 from column 1 to 9 (its first column on): extent rows 1 to
        // 10, so the gradient runs 8 across and 9 down from (1, 9).
        "GdipCreateLineBrushI([(1, 9)], [(9, 18)], 0x33070809, 0x77131415, 0) -> linegradient#",
        "GdipSetLineWrapMode(linegradient#, 1)",
        "GdipFillPolygonI(graphics#, linegradient#, [(1, 10), (1, 9), (2, 8), (3, 6), (4, 5), (5, 4), (6, 2), "
        "(7, 1), (8, 0), (9, 10)], 0)",
        "GdipDeleteBrush(linegradient#)",
        // Stage 1 from column 9 to the edge.
        "GdipCreateLineBrushI([(9, 1)], [(16, 10)], 0x33070809, 0x77131415, 0) -> linegradient#",
        "GdipSetLineWrapMode(linegradient#, 1)",
        "GdipFillPolygonI(graphics#, linegradient#, [(9, 10), (9, 1), (10, 2), (11, 4), (12, 5), (13, 6), "
        "(14, 8), (15, 9), (16, 10)], 0)",
        "GdipDeleteBrush(linegradient#)",
        "GdipCreatePen1(0x550D0E0F, 1, 0) -> pen#", "GdipDrawLineI(graphics#, pen#, 8, 0, 8, 10)",
        "GdipDeletePen(pen#)",
        "GdipSetSmoothingMode(graphics#, 0)", "GdipSetPixelOffsetMode(graphics#, 0)",
        "GdipSetInterpolationMode(graphics#, 0)",
        "GdipCreatePen1(0x440A0B0C, 1, 0) -> pen#", "GdipCreateSolidFill(0x440A0B0C) -> solidfill#",
        "GdipDrawCurve2I(graphics#, pen#, [(-2, 8), (2, 8), (2, 12), (-2, 12), (-2, 8)], 0)",
        "GdipDrawCurve2I(graphics#, pen#, [(6, -2), (10, -2), (10, 2), (6, 2), (6, -2)], 0)",
        "GdipDrawCurve2I(graphics#, pen#, [(14, 8), (18, 8), (18, 12), (14, 12), (14, 8)], 0)",
        "GdipDeleteBrush(solidfill#)", "GdipDeletePen(pen#)",
        "GdipDeleteGraphics(graphics#)"};
    expected.insert(expected.end(), rest.begin(), rest.end());
    EXPECT_EQ(expected, paint());
  }
}


// The curve of one rising stage over 8 columns and 100 rows, drawn as a
// line, for each shape: the rows of expected_values.py.
TEST_F(Paint, TheCurveHasTheEnginesShapes) {
  const int rows[14][8] = {
      {100, 88, 75, 62, 50, 38, 25, 12},
      {100, 98, 94, 86, 75, 61, 44, 23},
      {100, 77, 56, 39, 25, 14, 6, 2},
      {100, 100, 100, 98, 94, 85, 68, 41},
      {100, 59, 32, 15, 6, 2, 0, 0},
      {100, 94, 87, 79, 71, 61, 50, 35},
      {100, 65, 50, 39, 29, 21, 13, 6},
      {100, 100, 98, 96, 91, 85, 75, 58},
      {100, 42, 25, 15, 9, 4, 2, 0},
      {100, 78, 62, 53, 50, 47, 38, 22},
      {100, 97, 88, 72, 50, 28, 12, 3},
      {100, 71, 56, 51, 50, 49, 44, 29},
      {100, 100, 97, 84, 50, 16, 3, 0},
      {0, 0, 0, 0, 0, 0, 0, 0},
  };
  for (uint16_t shape = 0; shape < 14; ++shape) {
    SCOPED_TRACE(shape);
    envelope::ShapeStore s;
    s.sustainStage = -1;
    for (float& level : s.levels)
      level = 1.0f;
    s.times[0] = 1.0f;
    s.shapes[0] = shape;
    s.activeStages = 1;
    open(s, {I(kFxMode, 0), I(kDisplayMode, 1)});
    paint(8, 100);
    std::vector<std::pair<float, float>> want = {{0.0f, 100.0f}};
    for (int i = 0; i < 8; ++i)
      want.emplace_back(static_cast<float>(i), static_cast<float>(rows[shape][i]));
    EXPECT_EQ(want, pointsOf("Polyline"));
  }
}

TEST_F(Paint, LineModesDrawTheCurveInTheirWidth) {
  const std::string curve = std::string("[(0, 10), ") + kCurve + "]";
  for (int mode : {1, 2, 3, 5, 6, 7}) {
    const int width = mode & 3;
    SCOPED_TRACE(mode);
    open(upAndDown(), {I(kFxMode, 0), I(kDisplayMode, mode)});
    Lines lines = paint();
    EXPECT_EQ((Lines{"Polyline(dc#, hpen#, " + curve + ")"}), only(lines, "Polyline(dc#, hpen#, [(0"));
    // Width 1 is also the zero line's pen.
    const size_t pens = width == 1 ? 2u : 1u;
    EXPECT_EQ(pens, only(lines, "CreatePen(0, " + std::to_string(width) + ", 0x00090807)").size());
    EXPECT_TRUE(only(lines, "Polygon").empty());

    open(upAndDown(), {I(kFxMode, 1), I(kDisplayMode, mode)});
    lines = paint();
    EXPECT_EQ((Lines{"GdipDrawCurve2I(graphics#, pen#, " + curve + ", 0)"}),
              only(lines, "GdipDrawCurve2I(graphics#, pen#, [(0"));
    EXPECT_EQ(pens, only(lines, "GdipCreatePen1(0x33070809, " + std::to_string(width) + ", 0)").size());
    EXPECT_TRUE(only(lines, "GdipFillPolygonI").empty());
  }
}

TEST_F(Paint, ShadingSettingsOfTheFilledEnvelope) {
  // Y% from 2000: a gradient per column from the zero row (shading colour)
  // to the curve (envelope colour); columns on the zero row have nothing.
  for (int fx : {1, 2}) {
    SCOPED_TRACE(fx);
    open(upAndDown(), {I(kFxMode, fx), I(kShadingY, 2000)});
    const Lines lines = paint();
    const Lines brushes = only(lines, "GdipCreateLineBrushI");
    ASSERT_EQ(15u, brushes.size()) << "column 0 lies on the zero row";
    EXPECT_EQ("GdipCreateLineBrushI([(0, 10)], [(0, 9)], 0x77131415, 0x33070809, 0) -> linegradient#", brushes[0]);
    const Lines fills = only(lines, "GdipFillRectangleI(graphics#, linegradient#");
    ASSERT_EQ(15u, fills.size());
    EXPECT_EQ("GdipFillRectangleI(graphics#, linegradient#, 4, 5, 1, 5)", fills[3]);
    EXPECT_EQ("GdipFillRectangleI(graphics#, linegradient#, 8, 0, 1, 10)", fills[7]);
    EXPECT_EQ(15u, only(lines, "GdipSetLineWrapMode(linegradient#, 1)").size());
    // Anti-aliased, the curve is outlined too.
    EXPECT_EQ(fx == 2 ? 1u : 0u,
              only(lines, std::string("GdipDrawCurve2I(graphics#, pen#, [(0, 10), ") + kCurve + "], 0)").size());
  }
  // X% or Y% from 1000: one gradient over the whole envelope, from the top
  // left corner in the envelope colour, the percentages less 1000 across the
  // context.
  struct Row {
    int x, y;
    const char* brush;
  };
  const Row rows[] = {
      {1050, 1200, "GdipCreateLineBrushI([(0, 0)], [(8, 20)], 0x33070809, 0x77131415, 0) -> linegradient#"},
      {1000, 100, "GdipCreateLineBrushI([(0, 0)], [(0, 10)], 0x33070809, 0x77131415, 0) -> linegradient#"},
      {25, 1999, "GdipCreateLineBrushI([(0, 0)], [(4, 99)], 0x33070809, 0x77131415, 0) -> linegradient#"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.brush);
    open(upAndDown(), {I(kFxMode, 1), I(kShadingX, r.x), I(kShadingY, r.y)});
    const Lines lines = paint();
    EXPECT_EQ(Lines{r.brush}, only(lines, "GdipCreateLineBrushI"));
    EXPECT_EQ(Lines{std::string("GdipFillPolygonI(graphics#, linegradient#, [(0, 10), ") + kCurve +
                    ", (16, 10)], 0)"},
              only(lines, "GdipFillPolygonI"));
  }
}

TEST_F(Paint, RepeatBandAndSelection) {
  struct Row {
    const char* what;
    std::vector<Set> edits;
    Lines fills;  // GDI FillRect calls over the full height
    int selectedBox = -1;
  };
  const std::vector<Set> gdi = {I(kFxMode, 0)};
  auto with = [&](std::initializer_list<Set> sets) {
    std::vector<Set> v = gdi;
    v.insert(v.end(), sets);
    return v;
  };
  const Row rows[] = {
      {"no sustain, no repeat: no band", with({}), {}},
      {"no sustain, repeat Start: the whole width loops", with({I(kRepeat, 0)}),
       {"FillRect(dc#, 0, 0, 16, 11, hbrush#)"}},
      {"sustain 1: the release from the end of stage 0", with({I(kSustain, 1)}),
       {"FillRect(dc#, 8, 0, 16, 11, hbrush#)"}},
      {"sustain 1, repeat Start: the loop up to the hold point", with({I(kSustain, 1), I(kRepeat, 0)}),
       {"FillRect(dc#, 0, 0, 8, 11, hbrush#)"}},
      {"a band without colour is left out", with({I(kSustain, 1), I(kBandGreen, -1)}), {}},
      {"the selected stage 1 in the marker colour", with({}), {"FillRect(dc#, 8, 0, 16, 11, hbrush#)"}, 2},
      {"the selected stage 0", with({}), {"FillRect(dc#, 0, 0, 8, 11, hbrush#)"}, 1},
      {"the start box has no stage", with({}), {}, 0},
      {"no marker colour: no selection", with({I(kMarkerBlue, -1)}), {}, 1},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    open(upAndDown());
    for (const Set& s : r.edits)
      e_->set({s});
    if (r.selectedBox >= 0)
      pick(r.selectedBox);
    Lines bands;  // full height: to the row below the last
    for (const std::string& l : only(paint(), "FillRect"))
      if (l.find(", 11, hbrush#)") != std::string::npos)
        bands.push_back(l);
    EXPECT_EQ(r.fills, bands);
  }
  // With GDI+ the bands end at the context's height.
  open(upAndDown(), {I(kFxMode, 1), I(kSustain, 1)});
  pick(1);
  const Lines lines = paint();
  EXPECT_EQ((Lines{"GdipCreateSolidFill(0x11010203) -> solidfill#",
                   "GdipFillRectangleI(graphics#, solidfill#, 0, 0, 16, 10)", "GdipDeleteBrush(solidfill#)",
                   "GdipCreateSolidFill(0x22040506) -> solidfill#",
                   "GdipFillRectangleI(graphics#, solidfill#, 8, 0, 8, 10)", "GdipDeleteBrush(solidfill#)",
                   "GdipCreateSolidFill(0x550D0E0F) -> solidfill#",
                   "GdipFillRectangleI(graphics#, solidfill#, 0, 0, 8, 10)", "GdipDeleteBrush(solidfill#)"}),
            Lines(lines.begin() + 1, lines.begin() + 10));
}

TEST_F(Paint, TheLevelRangeShown) {
  struct Row {
    const char* what;
    std::function<void(envelope::ShapeStore&)> change;
    std::vector<Set> edits;
    const char* zeroLine;
    float top;  // the row of the highest level, column 8
  };
  const Row rows[] = {
      {"levels 0 to 1.0", [](auto&) {}, {}, "MoveToEx(dc#, 0, 10)", 0.0f},
      {"all levels 0: still 0 to the maximum level 1.0", [](auto& s) { s.levels[0] = 0.0f; }, {},
       "MoveToEx(dc#, 0, 10)", 10.0f},
      {"a negative level lifts the zero line", [](auto& s) { s.levels[1] = -1.0f; }, {}, "MoveToEx(dc#, 0, 5)",
       0.0f},
      {"below a maximum level of 2.0 the range stays 0 to 1.0", [](auto&) {}, {F(kMaxLevel, 20.0f)},
       "MoveToEx(dc#, 0, 10)", 0.0f},
      {"a maximum level below 1.0 is shown", [](auto& s) { s.levels[0] = 0.25f; }, {F(kMaxLevel, 5.0f)},
       "MoveToEx(dc#, 0, 10)", 5.0f},
      {"fixed to the limits -1.0 to 2.0", [](auto&) {}, {F(kMinLevel, -10.0f), F(kMaxLevel, 20.0f), I(kDisplayMode, 4)},
       "MoveToEx(dc#, 0, 6)", 3.0f},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    envelope::ShapeStore s = upAndDown();
    r.change(s);
    open(s, {I(kFxMode, 0)});
    for (const Set& edit : r.edits)
      e_->set({edit});
    const Lines lines = paint();
    EXPECT_EQ(Lines{r.zeroLine}, only(lines, "MoveToEx(dc#, 0,"));
    const auto points = pointsOf("Polygon");
    ASSERT_EQ(18u, points.size());
    EXPECT_EQ(r.top, points[9].second);
  }
}

TEST_F(Paint, TheSustainBoxIsFilledAndOnePixelLarger) {
  open(upAndDown(), {I(kFxMode, 0), I(kSustain, 1)});
  Lines lines = paint();
  EXPECT_EQ(2u, only(lines, "Polyline").size());
  EXPECT_EQ((Lines{"FillRect(dc#, 6, -2, 11, 3, hbrush#)"}), only(lines, "FillRect(dc#, 6"));

  open(upAndDown(), {I(kFxMode, 1), I(kSustain, 1), I(kBoxSize, 3)});  // 10 pixels
  lines = paint();
  EXPECT_EQ((Lines{"GdipFillRectangleI(graphics#, solidfill#, 3, -5, 11, 11)"}),
            only(lines, "GdipFillRectangleI(graphics#, solidfill#, 3"));
  EXPECT_EQ((Lines{"GdipDrawCurve2I(graphics#, pen#, [(-5, 5), (5, 5), (5, 15), (-5, 15), (-5, 5)], 0)",
                   "GdipDrawCurve2I(graphics#, pen#, [(11, 5), (21, 5), (21, 15), (11, 15), (11, 5)], 0)"}),
            only(lines, "GdipDrawCurve2I"));
}

// A host may pass any context size: rows far below the panel are drawn
// 2^24 pixels down, and a box's edges there are held at that limit.
TEST_F(Paint, ATallerContextThanAnyPanelIsDrawnToTheFarLimit) {
  open(upAndDown(), {I(kFxMode, 0)});
  const Lines lines = paint(16, INT_MAX);
  // Box 1 at the top of the range; the start box on the zero row, 2^24.
  EXPECT_EQ((Lines{"Polyline(dc#, hpen#, [(6, -2), (10, -2), (10, 2), (6, 2), (6, -2)])"}),
            only(lines, "Polyline(dc#, hpen#, [(6, "));
  EXPECT_EQ((Lines{"Polyline(dc#, hpen#, [(-2, 16777214), (2, 16777214), (2, 16777216), (-2, 16777216), "
                   "(-2, 16777214)])"}),
            only(lines, "Polyline(dc#, hpen#, [(-2, "));
}

TEST_F(Paint, ZoomBar) {
  // ON:Zoom at 100 x 40: the top 11 rows hold the bar, so 29 rows show the
  // levels; m = 81, x0 = 31; at zoom 1 the thumb fills the track.
  open(upAndDown(), {I(kFxMode, 0), I(kDisplayActive, 2)});
  const Lines lines = paint(100, 40);
  const Lines fills = only(lines, "FillRect");
  EXPECT_EQ((Lines{"FillRect(dc#, 0, 0, 100, 40, hbrush#)", "FillRect(dc#, 81, 1, 90, 10, hbrush#)",
                   "FillRect(dc#, 91, 1, 100, 10, hbrush#)", "FillRect(dc#, 31, 1, 80, 10, hbrush#)"}),
            fills);
  const Lines moves = only(lines, "MoveToEx");
  const Lines signs(moves.end() - 3, moves.end());
  EXPECT_EQ((Lines{"MoveToEx(dc#, 82, 5)", "MoveToEx(dc#, 92, 5)", "MoveToEx(dc#, 95, 2)"}), signs);
  const Lines tos = only(lines, "LineTo");
  EXPECT_EQ((Lines{"LineTo(dc#, hpen#, 88, 5)", "LineTo(dc#, hpen#, 98, 5)", "LineTo(dc#, hpen#, 95, 8)"}),
            Lines(tos.end() - 3, tos.end()));
  EXPECT_EQ(2u, only(lines, "CreatePen(0, 1, 0x00121110)").size()) << "signs and track in the text colour";
  EXPECT_EQ((Lines{"Polyline(dc#, hpen#, [(31, 1), (79, 1), (79, 9), (31, 9), (31, 1)])"}),
            only(lines, "Polyline(dc#, hpen#, [(31"));
  // Levels 0 to 1.0 on 29 rows above row 40.
  const auto points = pointsOf("Polygon");
  ASSERT_EQ(102u, points.size());
  EXPECT_EQ(40.0f, points[0].second);
  EXPECT_EQ(11.0f, points[51].second) << "column 50 at level 1.0";
}

TEST_F(Paint, InfoTextWhileABoxIsDragged) {
  struct Row {
    const char* what;
    std::vector<Set> edits;
    int box;
    bool held;  // the button is still down: the box is dragged
    Lines text;
  };
  const Row rows[] = {
      {"no box dragged: no text", {I(kScreenInfo, 1)}, 1, false, {}},
      {"Screen Info None: no text", {I(kScreenInfo, 0)}, 1, true, {}},
      {"the selected stage", {I(kScreenInfo, 1)}, 1, true,
       {"TextOutA(dc#, hfont#, 8, 0, \"Time:5.0000, Level:10.0000, Total Time:10.0000\")"}},
      {"the start box", {I(kScreenInfo, 1)}, 0, true,
       {"TextOutA(dc#, hfont#, 8, 0, \"Time:0.0000, Level:0.0000, Total Time:10.0000\")"}},
      {"the total only", {I(kScreenInfo, 2)}, 0, true, {"TextOutA(dc#, hfont#, 8, 0, \"Total Time:10.0000\")"}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    open(upAndDown(), {I(kFxMode, 0)});
    for (const Set& s : r.edits)
      e_->set({s});
    pick(r.box, r.held);
    const Lines lines = paint();
    EXPECT_EQ(r.text, only(lines, "TextOutA"));
    if (r.text.empty())
      continue;
    EXPECT_EQ((Lines{"CreateFontIndirectA(-10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, \"Terminal\") -> hfont#",
                     "SelectObject(dc#, hfont#)", "SetTextColor(dc#, 0x00121110)", "SetBkMode(dc#, 1)",
                     "SetTextAlign(dc#, 6)"}),
              Lines(std::find(lines.begin(), lines.end(), only(lines, "CreateFontIndirectA")[0]),
                    std::find(lines.begin(), lines.end(), r.text[0])));
  }
  // GDI+, centred over the width; in ON:Zoom left of the zoom bar.
  for (int active : {1, 2}) {
    SCOPED_TRACE(active);
    open(upAndDown(), {I(kFxMode, 1), I(kDisplayActive, active), I(kScreenInfo, 2)});
    e_->paint(100, 40);
    e_->down(0, 40);  // the start box
    const Lines lines = paint(100, 40);
    EXPECT_EQ(1u, only(lines, "GdipCreateFontFamilyFromName(\"Arial\")").size());
    EXPECT_EQ(1u, only(lines, "GdipCreateFont(fontfamily#, 11, 0, 2)").size());
    EXPECT_EQ(Lines{active == 2 ? "GdipSetStringFormatAlign(stringformat#, 0)"
                                : "GdipSetStringFormatAlign(stringformat#, 1)"},
              only(lines, "GdipSetStringFormatAlign"));
    EXPECT_EQ(1u, only(lines, "GdipCreateSolidFill(0x66101112)").size());
    EXPECT_EQ(Lines{active == 2 ? "GdipDrawString(graphics#, \"Total Time:10.0000\", font#, 3, 0, 32, 0, "
                                  "stringformat#, solidfill#)"
                                : "GdipDrawString(graphics#, \"Total Time:10.0000\", font#, 0, 0, 100, 0, "
                                  "stringformat#, solidfill#)"},
              only(lines, "GdipDrawString"));
  }
}

TEST_F(Paint, FirstUseDefaultsAndTheInfoTextTheyGive) {
  // A new module: black background, red envelope, green boxes, blue release
  // band, dark red markers, white text, all opaque; GDI+ with alpha.
  e_ = std::make_unique<EditorRig>();
  e_->create();
  e_->initialize();
  e_->paint(200, 100);
  e_->down(0, 100);  // the start box, 10 pixels
  const Lines lines = paint(200, 100);
  for (const char* colour : {"GdipCreateSolidFill(0xFF000000)", "GdipCreatePen1(0xFFFF0000, 1, 0)",
                             "GdipCreateSolidFill(0xFF0000FF)", "GdipCreatePen1(0xFF800000, 1, 0)",
                             "GdipCreatePen1(0xFF00FF00, 1, 0)", "GdipCreateSolidFill(0xFFFFFFFF)"})
    EXPECT_EQ(1u, only(lines, colour).size()) << colour;
  EXPECT_EQ((Lines{"GdipDrawString(graphics#, \"Time:0.0000, Level:0.0000, Total Time:10.0000\", font#, 0, 0, "
                   "200, 0, stringformat#, solidfill#)"}),
            only(lines, "GdipDrawString"));
  EXPECT_EQ(32u, only(lines, "GdipFillPolygonI").size()) << "a gradient per stage";
  EXPECT_EQ(31u, only(lines, "GdipDrawLineI(graphics#, pen#, ").size() - 1) << "31 markers and the zero line";
  EXPECT_EQ((Lines{"GdipFillRectangleI(graphics#, solidfill#, 193, 0, 7, 100)"}),
            only(lines, "GdipFillRectangleI(graphics#, solidfill#, 193")) << "the release after stage 30";
  EXPECT_EQ(32u, only(lines, "GdipDrawCurve2I").size()) << "boxes 0 to 32, the sustain box filled";
  // The sustain box at the end of stage 30, centred at (193.75, 3.125): its
  // corner 5 pixels up and left, truncated toward 0.
  EXPECT_EQ((Lines{"GdipFillRectangleI(graphics#, solidfill#, 188, -1, 11, 11)"}),
            only(lines, "GdipFillRectangleI(graphics#, solidfill#, 188"));
}

TEST_F(Paint, ContextsWithNothingToDraw) {
  struct Row {
    const char* what;
    std::vector<Set> edits;
    int w, h;
  };
  const Row rows[] = {{"Display Active OFF", {I(kDisplayActive, 0)}, 16, 10},
                      {"no width", {}, 0, 10},
                      {"no height", {}, 16, 0},
                      {"negative sizes", {}, -5, -5}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    open(upAndDown(), {I(kActiveStages, 1)});
    for (const Set& s : r.edits)
      e_->set({s});
    e_->gui_.clearCalls();
    EXPECT_EQ(Lines{}, paint(r.w, r.h));
    EXPECT_EQ(1, e_->callCount(kWritePinText)) << "the pending store is written all the same";
    EXPECT_EQ(1, e_->stored().activeStages);
    EXPECT_EQ(5.0f, e_->real(kTotalTime));
  }
  // Without a context record at all.
  open(upAndDown(), {I(kActiveStages, 1)});
  platform::gdiplus::clearDisplayList();
  e_->gui_.paint(nullptr, 0);
  EXPECT_TRUE(platform::gdiplus::displayList().empty());
  EXPECT_EQ(1, e_->stored().activeStages);
}

TEST_F(Paint, AtMost800Columns) {
  open(upAndDown(), {I(kFxMode, 0)});
  const Lines lines = paint(1000, 10);
  EXPECT_EQ(802u, pointsOf("Polygon").size());
  EXPECT_EQ((Lines{"FillRect(dc#, 0, 0, 800, 10, hbrush#)"}), only(lines, "FillRect(dc#, 0, 0"));
  EXPECT_EQ((Lines{"LineTo(dc#, hpen#, 400, 10)"}), only(lines, "LineTo(dc#, hpen#, 400")) << "the marker";
}

TEST_F(Paint, StageDataTheEditorNeverWrites) {
  // Values out of their ranges, from a text the editor did not write: the
  // stage numbers are brought inside (sustain 99 to the last stage, repeat
  // -7 OFF), the rest draws what it can and reads nothing outside the data.
  envelope::ShapeStore s = upAndDown();
  s.sustainStage = 99;
  s.repeatStage = -7;
  s.shapes[0] = 200;  // drawn as the engine plays it: linear
  for (int fx : {0, 1}) {
    SCOPED_TRACE(fx);
    open(s, {I(kFxMode, fx), I(kShadingX, INT32_MAX), I(kShadingY, INT32_MIN)});
    EXPECT_EQ(1, e_->word(kSustain));
    EXPECT_EQ(-1, e_->word(kRepeat));
    const Lines lines = paint();
    // Two outlined boxes and the sustain box filled, after the background
    // and the release band from the hold point on.
    EXPECT_EQ(2u, only(lines, fx == 0 ? "Polyline" : "GdipDrawCurve2I").size());
    EXPECT_EQ(3u, only(lines, fx == 0 ? "FillRect" : "GdipFillRectangleI(graphics#, solidfill#").size());
    if (fx == 0) {
      EXPECT_EQ(std::string("Polygon(dc#, hpen#, hbrush#, [(0, 10), ") + kCurve + ", (15, 10)])",
                only(lines, "Polygon")[0]);
    }
  }
  // Values that are no numbers: the info text shows them as such. A level
  // that is none puts its box nowhere the mouse can press, but the popup on
  // its stage shows it while open, to a host that repaints at once.
  s = upAndDown();
  s.levels[1] = std::numeric_limits<float>::quiet_NaN();
  open(s, {I(kFxMode, 0), I(kScreenInfo, 1), I(kLeftClick, 4)});
  paint();
  Lines duringPopup;
  e_->gui_.onRedraw = [&] {
    if (duringPopup.empty())
      duringPopup = paint();
  };
  e_->click(12, 5);  // stage 1
  e_->gui_.onRedraw = nullptr;
  EXPECT_EQ((Lines{"TextOutA(dc#, hfont#, 8, 0, \"Time:5.0000, Level:nan, Total Time:10.0000\")"}),
            only(duringPopup, "TextOutA"));
  // An endless time: no stage ends anywhere, the start box is still there.
  s = upAndDown();
  s.times[1] = std::numeric_limits<float>::infinity();
  open(s, {I(kFxMode, 0), I(kScreenInfo, 1)});
  pick(0, true);
  EXPECT_EQ((Lines{"TextOutA(dc#, hfont#, 8, 0, \"Time:0.0000, Level:0.0000, Total Time:inf\")"}),
            only(paint(), "TextOutA"));

  // A box size beyond the list draws as the last item, 26 pixels.
  open(upAndDown(), {I(kFxMode, 0), I(kBoxSize, 1000)});
  EXPECT_EQ((Lines{"Polyline(dc#, hpen#, [(-13, -3), (13, -3), (13, 23), (-13, 23), (-13, -3)])"}),
            only(paint(), "Polyline(dc#, hpen#, [(-13"));
}

// Levels far below a scale fixed to the level limits put boxes 1 and 2 some
// 1e31 rows down, beyond int. Each is drawn wholly below the panel, as an
// outline or (the sustain box) filled, whatever its size.
TEST_F(Paint, BoxesFarOffThePanel) {
  envelope::ShapeStore s = upAndDown();
  for (float& level : s.levels)
    level = -1e30f;
  for (int fx : {0, 1}) {
    for (int sustain : {-1, 1}) {
      SCOPED_TRACE(testing::Message() << "fx " << fx << ", sustain " << sustain);
      open(s, {I(kFxMode, fx), I(kDisplayMode, 4), I(kBoxSize, 11), I(kSustain, sustain)});
      paint();
      std::vector<int64_t> boxRows;  // the rows of every corner of boxes 1 and 2
      for (const auto& r : platform::gdiplus::displayList()) {
        if (r.op == "Polyline" || r.op == "GdipDrawCurve2I") {
          for (const auto& a : r.args)
            if (a.kind == platform::gdiplus::Arg::Kind::Points && a.points.size() == 5 && a.points[0].second > 0)
              for (const auto& p : a.points)
                boxRows.push_back(static_cast<int64_t>(p.second));
        } else if (r.op == "FillRect" || r.op == "GdipFillRectangleI") {
          std::vector<int64_t> ints;
          for (const auto& a : r.args)
            if (a.kind == platform::gdiplus::Arg::Kind::Int)
              ints.push_back(a.integer);
          ASSERT_EQ(4u, ints.size());
          const int64_t bottom = r.op == "FillRect" ? ints[3] : ints[1] + ints[3];
          if (ints[1] > 0)  // not the background nor the band, which start at row 0
            boxRows.insert(boxRows.end(), {ints[1], bottom});
        }
      }
      EXPECT_EQ(sustain == 1 ? 7u : 10u, boxRows.size()) << "two boxes below the panel";
      for (int64_t row : boxRows)
        EXPECT_GT(row, 10);
    }
  }
}

TEST_F(Paint, AFailedCallLeavesOnlyItsElementOut) {
  namespace gp = platform::gdiplus;
  struct Row {
    const char* what;
    int fx;
    const char* failing;
    std::vector<std::pair<std::string, size_t>> counts;  // calls that begin so, and how many
  };
  const Row rows[] = {
      {"no pens: no lines, no outlines", 1, "GdipCreatePen1",
       {{"GdipFillRectangleI", 1}, {"GdipFillPolygonI", 2}, {"GdipDrawLineI", 0}, {"GdipDrawCurve2I", 0}}},
      {"no gradients: the stages are not filled", 1, "GdipCreateLineBrushI",
       {{"GdipFillRectangleI", 1}, {"GdipFillPolygonI", 0}, {"GdipDrawLineI", 2}, {"GdipDrawCurve2I", 3}}},
      {"no graphics: GDI+ draws nothing", 1, "GdipCreateFromHDC", {{"GdipFill", 0}, {"GdipDraw", 0}}},
      {"no graphics: GDI draws all the same", 0, "GdipCreateFromHDC",
       {{"FillRect", 1}, {"Polygon", 1}, {"LineTo", 2}, {"Polyline", 3}}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    open(upAndDown(), {I(kFxMode, r.fx), I(kActiveStages, 1), I(kActiveStages, 2)});
    gp::failCalls(r.failing, Gdiplus::OutOfMemory);
    const Lines lines = paint();
    gp::failCalls(r.failing, Gdiplus::Ok);
    for (const auto& [op, n] : r.counts)
      EXPECT_EQ(n, only(lines, op).size()) << op;
    EXPECT_EQ(2, e_->stored().activeStages) << "the store is written";
  }
}

TEST(EditorGdiplus, EachEditorStartsGdiplusAndShutsItDownWhenClosed) {
  const int before = platform::gdiplus::startedCount();
  {
    EditorRig one, two;
    one.create();
    two.create();
    EXPECT_EQ(before + 2, platform::gdiplus::startedCount());
  }
  EXPECT_EQ(before, platform::gdiplus::startedCount());
}

}  // namespace
