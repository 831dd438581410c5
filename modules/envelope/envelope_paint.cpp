// The stage editor's paint: it brings the inactive stages, the total and the
// geometry the mouse uses up to date, works out everything it will draw (one
// curve level per pixel column, with the engine's own shapes), draws it with
// GDI or with GDI+, and writes a pending stage text.
//
// Every pen, brush, font and graphics object lives for one element and is
// deleted when it is drawn; the device context gets back what it had
// selected. A call that fails leaves its element out and the rest is drawn.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

#include "curve_shapes.h"
#include "envelope_gui.h"
#include "wb_gdi.h"
#include "wb_gdiplus.h"

namespace envelope {
using editor::kMaxWidth;
using editor::kZoomBarRows;

// Rows, columns and box edges far off the panel (from extreme levels or
// sizes) are drawn this far out: two of them, or one plus a box, still fit
// an int, and GDI+ takes them as floats without rounding.
constexpr int kFarPixel = 1 << 24;
int nearPanel(int64_t pixel) { return static_cast<int>(std::clamp<int64_t>(pixel, -kFarPixel, kFarPixel)); }

struct ColumnSpan {
  int left, right;  // columns, right outside
};

struct ShownBox {
  int64_t left, top;  // may lie far off the panel
  bool filled;        // the sustain box
};

struct Segment {
  int x1, y1, x2, y2;
};

struct PaintScene {
  int w = 0, h = 0;
  bool gdi = true;
  bool zoomBar = false;
  bool smooth = false;  // anti-aliased GDI+
  int lineWidth = 0;    // 0: filled
  int shadingX = 0, shadingY = 0;
  const ElementColour* colours = nullptr;
  int zeroRow = 0;
  // Point 0 and the last two on the zero row, between them one point per
  // column: (0, zero), (i, y_i) for i < w, (w - 1 or, with GDI+, w, zero),
  // (0, zero).
  std::vector<POINT> points;
  std::optional<ColumnSpan> band, selection;
  std::vector<int> markers;
  std::vector<ColumnSpan> stages;  // each active stage's columns for its own fill
  int sliderLeft = 0, sliderRight = 0;
  int boxPixels = 0;
  std::vector<ShownBox> boxes;
  std::string info;

  const ElementColour& colour(Element e) const { return colours[e]; }
  bool drawn(Element e) const { return colours[e].gdi != kNoColour; }
  // A column's y: point i + 1.
  int y(int column) const { return points[static_cast<size_t>(column) + 1].y; }
};

namespace {

// Truncation toward zero in 64 bits (NaN gives 0), so a box's corners can
// be worked out beyond int.
int64_t truncateWide(double v) {
  return std::isnan(v) ? 0 : static_cast<int64_t>(std::clamp(v, -1e18, 1e18));
}

}  // namespace

// ---- Preparation ------------------------------------------------------------------

float MultiStageEnvelopeGui::cumTime(int64_t stage) const {
  // Before the first stage nothing has passed; a stage number beyond the
  // last (from a text the editor did not write) reads the total.
  if (stage < 0)
    return 0.0f;
  return m_cumTimes[std::min<int64_t>(stage, kSlotCount - 1)];
}

void MultiStageEnvelopeGui::computeTimesAndRange() {
  m_totalTime = stages::cumulativeTimes(m_stages, m_cumTimes);

  float lo = std::min(0.0f, m_stages.startLevel), hi = std::max(0.0f, m_stages.startLevel);
  for (float level : m_stages.levels) {
    lo = level < lo ? level : lo;
    hi = level > hi ? level : hi;
  }
  if (m_displayMode >= 4 && m_displayMode <= 7) {  // fixed to the level limits
    lo = m_stages.minLevel;
    hi = m_stages.maxLevel;
  }
  if (m_stages.maxLevel >= 1.0f) {
    if (hi < 1.0f)
      hi = 1.0f;
  } else if (hi < m_stages.maxLevel) {
    hi = m_stages.maxLevel;
  }
  m_displayMin = lo;
  m_displayMax = hi;

  const float shown = m_totalTime * 10.0f;
  if (shown != m_shownTotal) {
    m_shownTotal = shown;
    Guard guard(m_pinWriteGuard);  // the host's echo is no edit
    writeFloat(pin::kTotalTime, shown);
  }
}

MultiStageEnvelopeGui::Layout MultiStageEnvelopeGui::layout(int w, int h) const {
  Layout g;
  // Vertical: stored level to row.
  const int plotHeight = m_displayActive == 2 ? h - kZoomBarRows : h;
  g.levelRange = m_displayMax - m_displayMin;
  g.scale = g.levelRange == 0.0f ? 1.0 : plotHeight / static_cast<double>(g.levelRange);
  g.y0 = h + m_displayMin * g.scale;
  // Box centres as fractions of the context.
  const double p = static_cast<double>(w) * m_zoom / m_totalTime;
  for (int i = 0; i <= kSlotCount; ++i)
    g.boxes[i] = BoxPos{static_cast<float>(cumTime(i - 1) * p / w),
                        static_cast<float>((g.y0 - levelCopy(i) * g.scale) / h)};
  return g;
}

void MultiStageEnvelopeGui::buildScene(PaintScene& s, int w, int h, bool gdi) const {
  s.w = w;
  s.h = h;
  s.gdi = gdi;
  s.zoomBar = m_displayActive == 2;
  s.smooth = !gdi && m_fxMode == 2;
  s.lineWidth = m_lineWidth;
  s.shadingX = m_shadingX;
  s.shadingY = m_shadingY;
  s.colours = m_colours;
  s.boxPixels = m_boxPixels;
  s.zeroRow = nearPanel(truncateToInt(m_layout.y0));

  sceneCurve(s);
  sceneSpans(s);
  sceneBoxes(s);
  s.info.clear();
  if (m_screenInfo != 0 && m_dragBox >= 0) {
    const int box = std::clamp(m_selectedBox, -1, kSlotCount);
    const float time = box >= 1 ? m_stages.times[box - 1] : 0.0f;
    const float boxLevel = box >= 1 ? m_stages.levels[box - 1] : m_stages.startLevel;
    s.info = infoText(m_screenInfo, box, time, boxLevel, m_stages.startLevel, m_shownTotal);
  }
}

float MultiStageEnvelopeGui::levelCopy(int i) const { return i == 0 ? m_stages.startLevel : m_stages.levels[i - 1]; }

int MultiStageEnvelopeGui::columnOf(float time) const { return truncateToInt(time * pixelsPerTime() - scrollPixels()); }

void MultiStageEnvelopeGui::sceneCurve(PaintScene& s) const {
  // One level per column (m_width is w).
  const double y0 = m_layout.y0, scale = m_layout.scale;
  const int w = s.w;
  const double widthZoomed = static_cast<double>(w) * m_zoom;
  const double o = scrollPixels();
  const int count = m_stages.activeStages;
  s.points.assign(static_cast<size_t>(w) + 3, POINT{0, s.zeroRow});
  for (int i = 0; i < w; ++i) {
    const double t = (i + o) * m_totalTime / widthZoomed;
    int k = 0;
    while (k < count && !(t < m_cumTimes[k]))
      ++k;
    float value;
    if (k == count) {
      value = levelCopy(count);
    } else {
      const float length = m_stages.times[k];
      const double x = length == 0.0f ? 1.0 : (t - cumTime(k - 1)) / length;
      value = curveLevel(m_stages.shapes[k], levelCopy(k), levelCopy(k + 1), x);
    }
    s.points[static_cast<size_t>(i) + 1] = POINT{i, nearPanel(roundToInt(y0 - value * scale))};
  }
  s.points[static_cast<size_t>(w) + 1].x = s.gdi ? w - 1 : w;
}

void MultiStageEnvelopeGui::sceneSpans(PaintScene& s) const {
  const int w = s.w;
  // The repeat band runs from the repeat point to the hold point (a loop);
  // without a repeat stage before the hold point, from the hold point on (the
  // release).
  int repeat = m_stages.repeatStage;
  const int sustain = m_stages.sustainStage;
  if (static_cast<unsigned>(repeat) >= static_cast<unsigned>(sustain))
    repeat = -1;
  auto span = [&](int left, int right) -> std::optional<ColumnSpan> {
    left = std::max(left, 0);
    right = std::min(right, w);
    return left < right ? std::optional<ColumnSpan>(ColumnSpan{left, right}) : std::nullopt;
  };
  s.band.reset();
  if (s.drawn(kBand) && !(repeat == -1 && sustain == -1)) {
    const int hold = columnOf(cumTime(int64_t{sustain} - 1));
    if (repeat == -1)
      s.band = span(hold, w);
    else
      s.band = span(columnOf(cumTime(int64_t{repeat} - 1)), sustain == -1 ? w : hold);
  }
  s.selection.reset();
  if (m_selectedBox >= 1 && s.drawn(kMarker))
    s.selection = span(columnOf(cumTime(m_selectedBox - 2)), columnOf(cumTime(m_selectedBox - 1)));

  const int count = m_stages.activeStages;
  s.markers.clear();
  if (s.drawn(kMarker))
    for (int k = 1; k < count; ++k)
      s.markers.push_back(columnOf(cumTime(k - 1)));
  s.stages.clear();
  auto edge = [&](int stage) {
    return static_cast<int>(std::clamp<int64_t>(int64_t{columnOf(cumTime(stage))} + 1, 0, w));
  };
  for (int k = 0; k < count; ++k)
    s.stages.push_back(ColumnSpan{edge(k - 1), edge(k)});

  const double sliderStart = (w - 69) + m_scroll * 48.0;
  s.sliderLeft = truncateToInt(sliderStart);
  s.sliderRight = truncateToInt(sliderStart + 48.0 / m_zoom + 1.0);
}

void MultiStageEnvelopeGui::sceneBoxes(PaintScene& s) const {
  s.boxes.clear();
  const int half = m_boxPixels / 2;
  for (int i = 0; i <= m_stages.activeStages; ++i)
    s.boxes.push_back(ShownBox{truncateWide(boxX(i) - half), truncateWide(boxY(i) - half),
                               i == m_stages.sustainStage});
}

// ---- Drawing ------------------------------------------------------------------------

namespace {

struct Rect {
  int left, top, right, bottom;
};

// What one drawing path does with an element.
class Canvas {
 public:
  explicit Canvas(const PaintScene& scene) : s_(scene) {}
  virtual ~Canvas() = default;
  virtual void fill(const ElementColour& c, std::initializer_list<Rect> rects) = 0;
  virtual void lines(const ElementColour& c, const std::vector<Segment>& lines) = 0;
  // An open path through the points, `width` pixels wide.
  virtual void path(const ElementColour& c, int width, const POINT* points, int count) = 0;
  virtual void envelope() = 0;
  virtual void boxes() = 0;
  virtual void text() = 0;
  // The curve and the markers are drawn.
  virtual void curveDone() {}

 protected:
  const PaintScene& s_;
};

void draw(Canvas& canvas, const PaintScene& s) {
  const int w = s.w, h = s.h;
  const int bandBottom = s.gdi ? h + 1 : h;
  if (s.drawn(kBackground))
    canvas.fill(s.colour(kBackground), {{0, 0, w, h}});
  if (s.band)
    canvas.fill(s.colour(kBand), {{s.band->left, 0, s.band->right, bandBottom}});
  if (s.selection)
    canvas.fill(s.colour(kMarker), {{s.selection->left, 0, s.selection->right, bandBottom}});
  canvas.lines(s.colour(kEnvelopeColour), {{0, s.zeroRow, w, s.zeroRow}});
  canvas.envelope();
  if (!s.markers.empty()) {
    std::vector<Segment> markers;
    for (int x : s.markers)
      markers.push_back({x, 0, x, h});
    canvas.lines(s.colour(kMarker), markers);
  }
  canvas.curveDone();
  if (s.zoomBar) {
    const int m = w - 19, x0 = w - 69;
    canvas.fill(s.colour(kEnvelopeColour), {{m, 1, m + 9, 10}, {m + 10, 1, m + 19, 10}});
    canvas.lines(s.colour(kText), {{m + 1, 5, m + 7, 5}, {m + 11, 5, m + 17, 5}, {m + 14, 2, m + 14, 8}});
    canvas.fill(s.colour(kEnvelopeColour), {{s.sliderLeft, 1, s.sliderRight, 10}});
    const POINT track[] = {{x0, 1}, {x0 + 48, 1}, {x0 + 48, 9}, {x0, 9}, {x0, 1}};
    canvas.path(s.colour(kText), 1, track, 5);
  }
  canvas.boxes();
  if (!s.info.empty())
    canvas.text();
}

// Corners of an outlined box, closed.
void outline(const ShownBox& b, int size, POINT* corners) {
  const int left = nearPanel(b.left), top = nearPanel(b.top);
  const int right = nearPanel(b.left + size), bottom = nearPanel(b.top + size);
  corners[0] = {left, top};
  corners[1] = {right, top};
  corners[2] = {right, bottom};
  corners[3] = {left, bottom};
  corners[4] = corners[0];
}

// The filled sustain box, one pixel larger than an outline.
Rect filledBox(const ShownBox& b, int size) {
  return {nearPanel(b.left), nearPanel(b.top), nearPanel(b.left + size + 1), nearPanel(b.top + size + 1)};
}

// ---- GDI ----

// A GDI object made for one element and selected into the DC while it
// lives; then the DC gets back what it had and the object is deleted.
class Selected {
 public:
  Selected(HDC dc, HGDIOBJ object) : dc_(dc), object_(object), old_(object ? SelectObject(dc, object) : nullptr) {}
  ~Selected() {
    if (old_)
      SelectObject(dc_, old_);
    if (object_)
      DeleteObject(object_);
  }
  Selected(const Selected&) = delete;
  Selected& operator=(const Selected&) = delete;
  explicit operator bool() const { return old_ != nullptr; }

 private:
  HDC dc_;
  HGDIOBJ object_;
  HGDIOBJ old_;
};

class GdiCanvas : public Canvas {
 public:
  GdiCanvas(const PaintScene& scene, HDC dc) : Canvas(scene), dc_(dc) {}

  void fill(const ElementColour& c, std::initializer_list<Rect> rects) override {
    HBRUSH brush = CreateSolidBrush(c.gdi);
    if (!brush)
      return;
    for (const Rect& r : rects) {
      const RECT rect{r.left, r.top, r.right, r.bottom};
      FillRect(dc_, &rect, brush);
    }
    DeleteObject(brush);
  }

  void lines(const ElementColour& c, const std::vector<Segment>& lines) override {
    Selected pen(dc_, CreatePen(PS_SOLID, 1, c.gdi));
    if (!pen)
      return;
    for (const Segment& l : lines) {
      MoveToEx(dc_, l.x1, l.y1, nullptr);
      LineTo(dc_, l.x2, l.y2);
    }
  }

  void path(const ElementColour& c, int width, const POINT* points, int count) override {
    Selected pen(dc_, CreatePen(PS_SOLID, width, c.gdi));
    if (pen)
      Polyline(dc_, points, count);
  }

  void envelope() override {
    const ElementColour& c = s_.colour(kEnvelopeColour);
    if (s_.lineWidth > 0) {
      path(c, s_.lineWidth, s_.points.data(), s_.w + 1);
      return;
    }
    Selected pen(dc_, CreatePen(PS_SOLID, 1, c.gdi));
    Selected brush(dc_, CreateSolidBrush(c.gdi));
    if (pen && brush)
      Polygon(dc_, s_.points.data(), s_.w + 2);
  }

  void boxes() override {
    const ElementColour& c = s_.colour(kBoxes);
    Selected pen(dc_, CreatePen(PS_SOLID, 1, c.gdi));
    HBRUSH brush = CreateSolidBrush(c.gdi);
    const int size = s_.boxPixels;
    for (const ShownBox& b : s_.boxes) {
      if (b.filled) {
        const Rect r = filledBox(b, size);
        const RECT rect{r.left, r.top, r.right, r.bottom};
        if (brush)
          FillRect(dc_, &rect, brush);
      } else if (pen) {
        POINT corners[5];
        outline(b, size, corners);
        Polyline(dc_, corners, 5);
      }
    }
    if (brush)
      DeleteObject(brush);
  }

  void text() override {
    LOGFONTA face;
    std::memset(&face, 0, sizeof face);
    face.lfHeight = -10;
    std::strcpy(face.lfFaceName, "Terminal");
    Selected font(dc_, CreateFontIndirectA(&face));
    const COLORREF oldColour = SetTextColor(dc_, s_.colour(kText).gdi);
    const int oldMode = SetBkMode(dc_, TRANSPARENT);
    const UINT oldAlign = SetTextAlign(dc_, s_.zoomBar ? TA_LEFT | TA_TOP : TA_CENTER);
    TextOutA(dc_, s_.zoomBar ? 3 : s_.w / 2, 0, s_.info.c_str(), static_cast<int>(s_.info.size()));
    // The DC's text settings as they were.
    if (oldAlign != static_cast<UINT>(GDI_ERROR))
      SetTextAlign(dc_, oldAlign);
    if (oldMode != 0)
      SetBkMode(dc_, oldMode);
    if (oldColour != CLR_INVALID)
      SetTextColor(dc_, oldColour);
  }

 private:
  HDC dc_;
};

// ---- GDI+ ----

using namespace Gdiplus;
using namespace Gdiplus::DllExports;

void release(GpGraphics* g) { GdipDeleteGraphics(g); }
void release(GpPen* p) { GdipDeletePen(p); }
void release(GpBrush* b) { GdipDeleteBrush(b); }
void release(GpFontFamily* f) { GdipDeleteFontFamily(f); }
void release(GpFont* f) { GdipDeleteFont(f); }
void release(GpStringFormat* f) { GdipDeleteStringFormat(f); }

// A GDI+ object that is deleted when it goes out of scope.
template <class T>
class Owned {
 public:
  Owned() = default;
  ~Owned() {
    if (p_)
      release(p_);
  }
  Owned(const Owned&) = delete;
  Owned& operator=(const Owned&) = delete;
  T** out() { return &p_; }
  T* get() const { return p_; }
  explicit operator bool() const { return p_ != nullptr; }

 private:
  T* p_ = nullptr;
};

class GdiplusCanvas : public Canvas {
 public:
  GdiplusCanvas(const PaintScene& scene, GpGraphics* graphics) : Canvas(scene), g_(graphics) {
    points_.reserve(scene.points.size());
    for (const POINT& p : scene.points)
      points_.emplace_back(static_cast<INT>(p.x), static_cast<INT>(p.y));
    if (scene.smooth) {
      GdipSetSmoothingMode(g_, SmoothingModeAntiAlias);
      GdipSetPixelOffsetMode(g_, PixelOffsetModeHighQuality);
      GdipSetInterpolationMode(g_, InterpolationModeHighQualityBicubic);
    }
  }

  void fill(const ElementColour& c, std::initializer_list<Rect> rects) override {
    Owned<GpSolidFill> brush;
    if (GdipCreateSolidFill(c.argb, brush.out()) != Ok)
      return;
    for (const Rect& r : rects)
      GdipFillRectangleI(g_, brush.get(), r.left, r.top, r.right - r.left, r.bottom - r.top);
  }

  void lines(const ElementColour& c, const std::vector<Segment>& lines) override {
    Owned<GpPen> pen;
    if (GdipCreatePen1(c.argb, 1.0f, UnitWorld, pen.out()) != Ok)
      return;
    for (const Segment& l : lines)
      GdipDrawLineI(g_, pen.get(), l.x1, l.y1, l.x2, l.y2);
  }

  void path(const ElementColour& c, int width, const POINT* points, int count) override {
    std::vector<Point> converted;
    for (int i = 0; i < count; ++i)
      converted.emplace_back(static_cast<INT>(points[i].x), static_cast<INT>(points[i].y));
    drawPath(c, static_cast<REAL>(width), converted.data(), count);
  }

  void envelope() override {
    const ElementColour& line = s_.colour(kEnvelopeColour);
    const int w = s_.w;
    if (s_.lineWidth > 0) {
      drawPath(line, static_cast<REAL>(s_.lineWidth), points_.data(), w + 1);
      return;
    }
    const ARGB shade = s_.colour(kShading).argb;
    const int zero = s_.zeroRow;
    if (s_.shadingY >= 2000) {
      // A gradient per column, from the zero row up to the curve.
      for (int i = 0; i < w; ++i) {
        const int y = s_.y(i);
        if (y == zero)
          continue;  // nothing to fill
        Owned<GpLineGradient> brush;
        if (gradient(Point(0, zero), Point(0, y), shade, line.argb, brush))
          GdipFillRectangleI(g_, brush.get(), i, std::min(y, zero), 1, toInt(std::abs(int64_t{zero} - y)));
      }
      if (s_.smooth)
        drawPath(line, 1.0f, points_.data(), w + 1);
      return;
    }
    if (s_.shadingX >= 1000 || s_.shadingY >= 1000) {
      // One gradient over the whole envelope.
      const int64_t x = s_.shadingX >= 1000 ? s_.shadingX - 1000 : s_.shadingX;
      const int64_t y = s_.shadingY >= 1000 ? s_.shadingY - 1000 : s_.shadingY;
      Owned<GpLineGradient> brush;
      if (gradient(Point(0, 0), Point(toInt(w * x / 100), toInt(s_.h * y / 100)), line.argb, shade, brush))
        GdipFillPolygonI(g_, brush.get(), points_.data(), w + 2, FillModeAlternate);
      return;
    }
    // A gradient per stage, starting at its first column.
    for (const ColumnSpan& stage : s_.stages) {
      const int a = stage.left, b = stage.right;
      if (b <= a)
        continue;  // no column of this stage is shown
      std::vector<Point> polygon(points_.begin() + a, points_.begin() + b + 2);
      polygon.front() = Point(a, zero);
      polygon.back() = Point(b, zero);
      const int first = polygon[1].Y, last = polygon[static_cast<size_t>(b - a) - 1].Y;
      const int64_t extent = int64_t{std::max({zero, first, last})} - std::min({zero, first, last});
      int64_t dx = int64_t{b - a} * s_.shadingX / 100, dy = extent * s_.shadingY / 100;
      if (dx <= 1 && dy <= 1) {
        if (s_.shadingX != 0)
          dx = 2;
        if (s_.shadingY != 0)
          dy = 2;
      }
      Owned<GpLineGradient> brush;
      if (gradient(Point(a, first), Point(toInt(a + dx), toInt(first + dy)), line.argb, shade, brush))
        GdipFillPolygonI(g_, brush.get(), polygon.data(), static_cast<INT>(polygon.size()), FillModeAlternate);
    }
  }

  void curveDone() override {
    GdipSetSmoothingMode(g_, SmoothingModeDefault);
    GdipSetPixelOffsetMode(g_, PixelOffsetModeDefault);
    GdipSetInterpolationMode(g_, InterpolationModeDefault);
  }

  void boxes() override {
    const ElementColour& c = s_.colour(kBoxes);
    Owned<GpPen> pen;
    Owned<GpSolidFill> brush;
    GdipCreatePen1(c.argb, 1.0f, UnitWorld, pen.out());
    GdipCreateSolidFill(c.argb, brush.out());
    const int size = s_.boxPixels;
    for (const ShownBox& b : s_.boxes) {
      if (b.filled) {
        const Rect r = filledBox(b, size);
        if (brush)
          GdipFillRectangleI(g_, brush.get(), r.left, r.top, r.right - r.left, r.bottom - r.top);
      } else if (pen) {
        POINT corners[5];
        outline(b, size, corners);
        Point converted[5];
        for (int i = 0; i < 5; ++i)
          converted[i] = Point(static_cast<INT>(corners[i].x), static_cast<INT>(corners[i].y));
        GdipDrawCurve2I(g_, pen.get(), converted, 5, 0.0f);
      }
    }
  }

  void text() override {
    Owned<GpFontFamily> family;
    Owned<GpFont> font;
    Owned<GpStringFormat> format;
    Owned<GpSolidFill> brush;
    if (GdipCreateFontFamilyFromName(L"Arial", nullptr, family.out()) != Ok ||
        GdipCreateFont(family.get(), 11.0f, FontStyleRegular, UnitPixel, font.out()) != Ok ||
        GdipCreateStringFormat(0, 0, format.out()) != Ok ||
        GdipSetStringFormatAlign(format.get(), s_.zoomBar ? StringAlignmentNear : StringAlignmentCenter) != Ok ||
        GdipCreateSolidFill(s_.colour(kText).argb, brush.out()) != Ok)
      return;
    // The text is plain ASCII: each byte is its own UTF-16 unit.
    std::wstring wide;
    for (char c : s_.info)
      wide += static_cast<wchar_t>(static_cast<unsigned char>(c));
    const RectF layout = s_.zoomBar ? RectF(3.0f, 0.0f, static_cast<REAL>(s_.w - 68), 0.0f)
                                    : RectF(0.0f, 0.0f, static_cast<REAL>(s_.w), 0.0f);
    GdipDrawString(g_, wide.c_str(), -1, font.get(), &layout, format.get(), brush.get());
  }

 private:
  static INT toInt(int64_t v) { return static_cast<INT>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

  void drawPath(const ElementColour& c, REAL width, const Point* points, int count) {
    Owned<GpPen> pen;
    if (GdipCreatePen1(c.argb, width, UnitWorld, pen.out()) == Ok)
      GdipDrawCurve2I(g_, pen.get(), points, count, 0.0f);  // tension 0: straight segments
  }

  // A linear gradient from `from` in c1 to `to` in c2, mirrored beyond.
  bool gradient(Point from, Point to, ARGB c1, ARGB c2, Owned<GpLineGradient>& brush) {
    return GdipCreateLineBrushI(&from, &to, c1, c2, WrapModeTile, brush.out()) == Ok &&
           GdipSetLineWrapMode(brush.get(), WrapModeTileFlipX) == Ok;
  }

  GpGraphics* g_;
  std::vector<Point> points_;
};

}  // namespace

// ---- paint ---------------------------------------------------------------------------

void MultiStageEnvelopeGui::paint(WBDeviceContext dc, WBGUIContext* context) {
  m_redrawRequests = 0;
  // A context without area draws nothing and divides by nothing.
  const int w = context ? std::clamp(context->width, 0, kMaxWidth) : 0;
  const int h = context ? std::clamp(context->height, 0, kFarPixel) : 0;
  m_width = w;
  m_height = h;
  m_stages.sustainStage = m_view.sustainStage;
  m_stages.repeatStage = m_view.repeatStage;
  stages::fillInactiveStages(m_stages, m_modes);
  computeTimesAndRange();

  if (m_displayActive != 0 && w > 0 && h > 0) {
    HDC hdc = static_cast<HDC>(dc);
    const bool gdi = m_fxMode == 0;
    Owned<GpGraphics> graphics;  // made in both modes
    GdipCreateFromHDC(hdc, graphics.out());
    m_layout = layout(w, h);
    PaintScene scene;
    buildScene(scene, w, h, gdi);
    if (gdi) {
      GdiCanvas canvas(scene, hdc);
      draw(canvas, scene);
    } else if (graphics) {
      GdiplusCanvas canvas(scene, graphics.get());
      draw(canvas, scene);
    }
  }

  if (m_storePending == 2)
    encodeShapeStore();
  m_storePending = 0;
}

}  // namespace envelope
