// The drawn modules through the library's exports: the shared timer's
// period from the frame rate, timer membership, redraw on every tick, and
// what each paint asks of GDI+. Expected numbers: drawn_expected.py.
#include <climits>
#include <cmath>

#include "gui_pack_test.h"
#include "system_record.h"

using namespace gui_pack_test;

namespace {

using host::PinValue;
// kArc draws one arc and kToss one fixed triangle; both run on the shared timer.
const char16_t* const kArc = u"WB Test Transparency";
const char16_t* const kToss = u"My JY Toss Anim";

// record_ gathers the library's GDI+ and timer calls, and host_ the calls it makes back to the
// host.
class DrawnModule : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(gdiplus_.ok()); }

  void create(host::GuiModule& module, const char16_t* id) {
    ASSERT_EQ(host::kResultOk, module.create(vontrel(), id, host_)) << host::toUtf8(id);
    ASSERT_TRUE(module.drawn());
  }
  void set(host::GuiModule& module, int32_t pin, const PinValue& value) {
    EXPECT_EQ(host::kResultOk, module.setAndNotify(pin, value)) << pin;
  }
  // One paint on a fresh surface: the library's GDI+ calls.
  std::vector<GdiCall> paint(host::GuiModule& module) {
    host::PaintSurface surface(200, 120);
    EXPECT_TRUE(surface.ok());
    // Clearing first means only this paint's calls come back.
    record_.clear();
    EXPECT_EQ(host::kResultOk, surface.paint(module));
    EXPECT_TRUE(surface.leaks().empty()) << surface.leaks().front();
    return record_.gdiCalls();
  }
  // The numbers of the one call named op in a paint.
  std::vector<double> numbersOf(host::GuiModule& module, const std::string& op) {
    std::vector<double> out;
    // A paint that calls op twice, or not at all, fails. The last match's numbers are returned,
    // empty if none.
    int found = 0;
    for (const GdiCall& c : paint(module))
      if (c.op == op) {
        out = c.numbers;
        ++found;
      }
    EXPECT_EQ(1, found) << op;
    return out;
  }

  host::GdiplusSession gdiplus_;
  SystemRecord record_;
  host::GuiHost host_;
  host::GuiModule module_;
};

using doubles = std::vector<double>;

// The period is 1000 / rate truncated: 1.5 gives 666. It is held to 10..1000. Zero, negative, NaN,
// infinite, or a rate so small that 1000 / rate reaches 2^31 gives 10, not 1000. The twelfth row
// expecting 12 shows the division is done in single precision.
TEST_F(DrawnModule, FrameRateSetsTheSharedTimerPeriod) {
  const float twelfth = 83.33333587646484f;  // 1000/12: 12 in single precision, 11 in double
  const float rangeEdge = 4.6566128730773926e-07f;  // 1000 / rate is exactly 2^31
  const struct {
    float rate;
    int ms;
  } rows[] = {
      {20.0f, 50},    {30.0f, 33},  {12.0f, 83},     {twelfth, 12},          {1.5f, 666},  {1.0f, 1000},
      {0.5f, 1000},   {99.0f, 10},  {100.0f, 10},    {200.0f, 10},           {0.0f, 10},   {-0.0f, 10},
      {-5.0f, 10},    {NAN, 10},    {INFINITY, 10},  {-INFINITY, 10},        {3e-7f, 10},  {rangeEdge, 10},
      {std::nextafter(rangeEdge, 1.0f), 1000},
  };
  create(module_, kArc);
  module_.activate();
  for (const auto& row : rows) {
    SCOPED_TRACE(row.rate);
    record_.clear();
    set(module_, 0, PinValue::real(row.rate));
    EXPECT_EQ((strings{"kill", "set " + std::to_string(row.ms)}), record_.timerCalls()) << "restarted while running";
  }
  host::GuiModule toss;
  create(toss, kToss);
  // module_ still holds the timer running, so toss's rate restarts it though toss was never
  // activated.
  record_.clear();
  set(toss, 0, PinValue::real(20.0f));
  EXPECT_EQ((strings{"kill", "set 50"}), record_.timerCalls()) << "the other module sets the same timer";
  module_.deactivate();
}

TEST_F(DrawnModule, RateSetWhileIdleWaitsForTheFirstActivation) {
  // While idle the rate is only stored; the first activation sets 1000 / 25 = 40.
  create(module_, kToss);
  set(module_, 0, PinValue::real(25.0f));
  EXPECT_TRUE(record_.timerCalls().empty());
  module_.activate();
  module_.deactivate();
  EXPECT_EQ((strings{"set 40", "kill"}), record_.timerCalls());
}

// Rate 10 gives 100. The second activation joins without a call, and only the last client leaving
// kills the timer.
TEST_F(DrawnModule, ModulesShareOneTimer) {
  host::GuiModule toss;
  create(module_, kArc);
  create(toss, kToss);
  set(module_, 0, PinValue::real(10.0f));
  module_.activate();
  toss.activate();
  EXPECT_EQ((strings{"set 100"}), record_.timerCalls());
  module_.deactivate();
  EXPECT_EQ((strings{"set 100"}), record_.timerCalls()) << "one client is left";
  toss.deactivate();
  EXPECT_EQ((strings{"set 100", "kill"}), record_.timerCalls());
}

// A second activate adds no second client, so one deactivate, or a release to zero references,
// kills the timer.
TEST_F(DrawnModule, ActivatingTwiceLeavesNoClientBehind) {
  for (bool destroy : {false, true}) {
    SCOPED_TRACE(destroy ? "destroyed while active" : "deactivated");
    create(module_, destroy ? kToss : kArc);
    set(module_, 0, PinValue::real(10.0f));
    record_.clear();
    module_.activate();
    module_.activate();
    if (destroy)
      EXPECT_EQ(0, module_.release());
    else
      module_.deactivate();
    EXPECT_EQ((strings{"set 100", "kill"}), record_.timerCalls());
  }
}

TEST_F(DrawnModule, EveryTickAsksForARedraw) {
  for (const char16_t* id : {kArc, kToss}) {
    SCOPED_TRACE(host::toUtf8(id));
    create(module_, id);
    set(module_, 0, PinValue::real(100.0f));
    module_.activate();
    // Setup's host calls are cleared, so the tick's redraw request is the only call.
    host_.clearCalls();
    ASSERT_TRUE(host::pumpTimerTick(3000)) << "no tick";
    ASSERT_EQ(1u, host_.calls().size());
    EXPECT_EQ("requestRedraw all", host_.calls()[0].describe());
    module_.deactivate();
  }
}

// The arc, start angle then sweep, after pin 1 and then pin 2 are
// notified; its end (start term + sweep) is held within 0..280, and a start
// angle beyond a turn comes back within one.
TEST_F(DrawnModule, ArcFollowsPinsOneAndTwoWithinItsLimits) {
  // Here the start is pin 1 times 280, less 230, brought back within one turn: 10 gives 2570,
  // drawn as 50. When start term plus sweep would leave 0..280, the sweep is cut at the edge: pin
  // 1 = 1.2 makes the start term 336, so the sweep is 280 - 336 = -56.
  const struct {
    float pin1, pin2;
    double start, sweep;
  } rows[] = {
      {0.5f, 0.5f, -90, 0},       {0.5f, 1.0f, -90, 140},     {0.5f, 0.0f, -90, -140},
      {0.0f, 0.25f, -230, 0},     {0.0f, 0.9f, -230, 223.99998474121094},
      {0.0f, 1.0f, -230, 280},    {0.0f, 1.1f, -230, 280},    {0.25f, 0.375f, -160, -70},
      {0.25f, 0.3f, -160, -70},   {0.25f, 0.875f, -160, 210}, {0.25f, 0.9f, -160, 210},
      {1.2f, 0.5f, 106, -56},     {-0.5f, 0.5f, -10, 140},    {0.1f, 0.7f, -202, 111.99999237060547},
      {10.0f, 0.5f, 50, -2520},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(testing::Message() << "pin 1 = " << row.pin1 << ", pin 2 = " << row.pin2);
    create(module_, kArc);
    // This layout with pen width 4 gives the box 4, 4, 192, 92 in every row.
    module_.arrange(0, 100, 0, 200);
    set(module_, 100, PinValue::real(4.0f));
    set(module_, 1, PinValue::real(row.pin1));
    set(module_, 2, PinValue::real(row.pin2));
    EXPECT_EQ((doubles{4, 4, 192, 92, row.start, row.sweep}), numbersOf(module_, "GdipDrawArc"));
  }
}

// Before any pin the pen width reads 0, so the box is the whole 200 by 100. The cut happens when
// pin 2 is notified, so the later start term of 140 leaves the sweep at 280 and the end at 420.
TEST_F(DrawnModule, ArcBeforeAnyPinAndAfterAStartAlone) {
  create(module_, kArc);
  module_.arrange(0, 100, 0, 200);
  EXPECT_EQ((doubles{0, 0, 200, 100, -230, 0}), numbersOf(module_, "GdipDrawArc")) << "nothing notified yet";
  set(module_, 2, PinValue::real(1.0f));
  set(module_, 1, PinValue::real(0.5f));
  EXPECT_EQ((doubles{0, 0, 200, 100, -90, 280}), numbersOf(module_, "GdipDrawArc"))
      << "a new start does not limit the sweep again";
}

// A number that is not finite anywhere in the arc draws no arc; the frame
// still makes and frees its pen.
TEST_F(DrawnModule, ArcWithANumberNotFiniteIsNotDrawn) {
  // -3e38 is a finite float, but scaled by 280 it overflows to infinity.
  const struct {
    const char* name;
    int32_t pin;
    float value;
  } rows[] = {
      {"sweep NaN", 2, NAN},
      {"start infinite", 1, INFINITY},
      {"start beyond the float range once scaled", 1, -3e38f},
      {"pen width NaN", 100, NAN},
      {"pen width infinite", 100, -INFINITY},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    create(module_, kArc);
    module_.arrange(0, 100, 0, 200);
    set(module_, row.pin, PinValue::real(row.value));
    strings ops;
    for (const GdiCall& c : paint(module_))
      ops.push_back(c.op);
    EXPECT_EQ((strings{"GdipCreateFromHDC", "GdipSetSmoothingMode", "GdipCreatePen1", "GdipDeletePen",
                       "GdipDeleteGraphics"}),
              ops);
  }
}

// The layout reads top, bottom, left, right; the box is inset by the pen
// width from the module's own corner, whatever the sizes.
TEST_F(DrawnModule, ArcBoxComesFromTheLayoutAndPenWidth) {
  // Width is right - left and height is bottom - top, each less twice the pen width: 30..130 and
  // 10..60 with width 2 give 96 and 46. INT_MIN..INT_MAX less 2 is 4294967293, which single
  // precision rounds to 2^32.
  const struct {
    int32_t top, bottom, left, right;
    float width;
    doubles box;
  } rows[] = {
      {0, 100, 0, 200, 4.0f, {4, 4, 192, 92}},
      {10, 60, 30, 130, 2.0f, {2, 2, 96, 46}},
      {0, 5, 0, 5, 4.0f, {4, 4, -3, -3}},
      {100, 0, 200, 0, 0.0f, {0, 0, -200, -100}},
      {INT_MIN, INT_MAX, INT_MIN, INT_MAX, 1.0f, {1, 1, 4294967296.0, 4294967296.0}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(testing::Message() << row.top << " " << row.bottom << " " << row.left << " " << row.right);
    create(module_, kArc);
    module_.arrange(row.top, row.bottom, row.left, row.right);
    set(module_, 100, PinValue::real(row.width));
    doubles box = numbersOf(module_, "GdipDrawArc");
    // Only the box is kept; start and sweep are dropped.
    box.resize(4);
    EXPECT_EQ(row.box, box);
  }
}

// Opaque, each channel the low 8 bits of its pin; width from pin 100 in
// world units; both modules alike.
TEST_F(DrawnModule, PenComesFromPins100To103) {
  // 256 keeps 0, -1 keeps 0xFF, 0x12345678 keeps 0x78, and 511 keeps 0xFF.
  const struct {
    int32_t red, green, blue;
    double argb;
  } rows[] = {
      {255, 128, 0, 0xFFFF8000},
      {256, 0, -1, 0xFF0000FF},
      {0x12345678, INT_MIN, 511, 0xFF7800FF},
      {0, 0, 0, 0xFF000000},
  };
  for (const char16_t* id : {kArc, kToss}) {
    for (const auto& row : rows) {
      SCOPED_TRACE(testing::Message() << host::toUtf8(id) << " " << row.red << " " << row.green << " " << row.blue);
      create(module_, id);
      set(module_, 100, PinValue::real(2.5f));
      set(module_, 101, PinValue::integer(row.red));
      set(module_, 102, PinValue::integer(row.green));
      set(module_, 103, PinValue::integer(row.blue));
      EXPECT_EQ((doubles{row.argb, 2.5, 0}), numbersOf(module_, "GdipCreatePen1"));
    }
  }
}

TEST_F(DrawnModule, TossDrawsOneFixedTriangle) {
  create(module_, kToss);
  const doubles triangle = {20, 20, 50, 100, 60, 10};
  EXPECT_EQ(triangle, numbersOf(module_, "GdipDrawPolygon"));
  // Neither layout nor pins 1, 2 and 100 move the points.
  module_.arrange(5, 300, 7, 400);
  set(module_, 1, PinValue::real(0.9f));
  set(module_, 2, PinValue::real(-3.0f));
  set(module_, 100, PinValue::real(7.0f));
  EXPECT_EQ(triangle, numbersOf(module_, "GdipDrawPolygon"));
}

// Each paint makes a graphics object and a pen and frees both; when either
// cannot be made the frame is skipped and what was made is still freed.
TEST_F(DrawnModule, EveryPaintFreesWhatItMade) {
  // A failed CreateFromHDC leaves nothing to free, and a failed pen still frees the graphics
  // object. Each injected failure is reset to 0 so later rows see none.
  const int kOutOfMemory = 3;
  const struct {
    const char* failing;
    strings arcCalls, tossCalls;
  } rows[] = {
      {nullptr,
       {"GdipCreateFromHDC", "GdipSetSmoothingMode 4", "GdipCreatePen1", "GdipDrawArc", "GdipDeletePen",
        "GdipDeleteGraphics"},
       {"GdipCreateFromHDC", "GdipSetSmoothingMode 4", "GdipCreatePen1", "GdipDrawPolygon", "GdipDeletePen",
        "GdipDeleteGraphics"}},
      {"GdipCreateFromHDC", {"GdipCreateFromHDC failed"}, {"GdipCreateFromHDC failed"}},
      {"GdipCreatePen1",
       {"GdipCreateFromHDC", "GdipSetSmoothingMode 4", "GdipCreatePen1 failed", "GdipDeleteGraphics"},
       {"GdipCreateFromHDC", "GdipSetSmoothingMode 4", "GdipCreatePen1 failed", "GdipDeleteGraphics"}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.failing ? row.failing : "nothing fails");
    if (row.failing)
      record_.failGdiplus(row.failing, kOutOfMemory);
    for (const char16_t* id : {kArc, kToss}) {
      create(module_, id);
      strings calls;
      for (const GdiCall& c : paint(module_)) {
        std::string line = c.op;
        if (c.op == "GdipSetSmoothingMode")
          line += " " + std::to_string(static_cast<int>(c.numbers.at(0)));
        if (c.status != 0 && c.op.find("Create") != std::string::npos)
          line += " failed";
        if (c.status != 0 && c.op.find("Delete") != std::string::npos)
          line += " status " + std::to_string(c.status);  // a draw's status is not the module's concern
        calls.push_back(line);
      }
      EXPECT_EQ(id == kArc ? row.arcCalls : row.tossCalls, calls);
    }
    if (row.failing)
      record_.failGdiplus(row.failing, 0);
  }
}

// The only call is the failed create, and paint still returns success.
TEST_F(DrawnModule, NoDeviceContextDrawsNothing) {
  create(module_, kArc);
  record_.clear();
  EXPECT_EQ(host::kResultOk, module_.paint(nullptr));
  const std::vector<GdiCall> calls = record_.gdiCalls();
  ASSERT_EQ(1u, calls.size());
  EXPECT_EQ("GdipCreateFromHDC", calls[0].op);
  EXPECT_NE(0, calls[0].status);
}

TEST(DrawnModules, NeedTheCompositedHost) {
  host::GuiHost guiHost;
  // Without this interface the drawn ids fail and write null over the non-null seed. An undrawn
  // module still creates, and once released the host holds no reference.
  guiHost.withdraw(host::kIidCompositedGfxHost);
  for (const char16_t* id : {kArc, kToss}) {
    void* object = &guiHost;
    EXPECT_EQ(host::kResultFail, vontrel().createInstance(id, host::kSubTypeGui, guiHost.unknown(), &object));
    EXPECT_EQ(nullptr, object);
  }
  host::GuiModule plain;
  EXPECT_EQ(host::kResultOk, plain.create(vontrel(), u"JY System Command", guiHost)) << "undrawn modules do not";
  plain.release();
  EXPECT_EQ(0, guiHost.refCount());
}

}  // namespace
