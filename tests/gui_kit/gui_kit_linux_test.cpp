// What the Linux stand-ins saw of the kit: Windows timer calls, ticks on the
// stand-ins' clock, and the GDI+ calls of a paint.
#include "gui_kit_test.h"
#include "wb_platform_linux.h"

namespace {

using host::PinValue;
namespace timers = platform::timers;

// Clears the recorded timer calls after the base setup, so each test's list holds only the calls
// its own steps caused.
class StandInTest : public GuiKitTest {
 protected:
  void SetUp() override {
    GuiKitTest::SetUp();
    timers::clearCalls();
  }
};

TEST_F(StandInTest, SharedTimerStartsAndStopsOneWindowsTimer) {
  host::GuiModule a, b;
  ASSERT_EQ(host::kResultOk, a.create(lib_, u"Probe Drawn", host_));
  ASSERT_EQ(host::kResultOk, b.create(lib_, u"Probe Drawn", host_));
  a.setAndNotify(0, PinValue::integer(200));
  EXPECT_TRUE(timers::calls().empty()) << "a period set while idle starts nothing";
  a.activate();
  b.activate();
  ASSERT_EQ(1u, timers::calls().size());
  const timers::Call start = timers::calls()[0];
  EXPECT_EQ(timers::Call::Kind::Set, start.kind);
  EXPECT_EQ(0u, start.id);
  EXPECT_EQ(200u, start.elapseMs);
  ASSERT_NE(0u, start.result);

  // Three calls now: the Set from the activation, then Kill and Set for the restart.
  a.setAndNotify(0, PinValue::integer(30));  // running: restarted with the new period
  ASSERT_EQ(3u, timers::calls().size());
  EXPECT_EQ(timers::Call::Kind::Kill, timers::calls()[1].kind);
  EXPECT_EQ(start.result, timers::calls()[1].id);
  EXPECT_EQ(timers::Call::Kind::Set, timers::calls()[2].kind);
  EXPECT_EQ(30u, timers::calls()[2].elapseMs);
  const UINT_PTR running = timers::calls()[2].result;

  // b is still a client, so a's leaving makes no call.
  a.deactivate();
  EXPECT_EQ(3u, timers::calls().size());
  b.deactivate();
  ASSERT_EQ(4u, timers::calls().size());
  EXPECT_EQ(timers::Call::Kind::Kill, timers::calls()[3].kind);
  EXPECT_EQ(running, timers::calls()[3].id);
  EXPECT_EQ(1u, timers::calls()[3].result);
  EXPECT_TRUE(timers::active().empty());
}

TEST_F(StandInTest, EveryTickAsksForARedraw) {
  create(u"Probe Drawn");
  module_.setAndNotify(0, PinValue::integer(50));
  module_.activate();
  EXPECT_EQ(3, timers::advance(160));
  EXPECT_EQ(3u, host_.calls().size());
  for (const host::GuiCall& call : host_.calls())
    EXPECT_EQ("requestRedraw all", call.describe());
  module_.deactivate();
  EXPECT_EQ(0, timers::advance(200));
}

// Writing 2 to pin 3 shuts the shared timer down. That kills the running timer once, by the id its
// Set returned. After this, releasing the module makes no further timer call.
TEST_F(StandInTest, ShutdownKillsTheTimerAndForgetsIt) {
  create(u"Probe Drawn");
  module_.setAndNotify(0, PinValue::integer(50));
  module_.activate();
  UINT_PTR id = timers::calls().back().result;
  timers::clearCalls();
  module_.setAndNotify(3, PinValue::integer(2));
  ASSERT_EQ(1u, timers::calls().size());
  EXPECT_EQ(timers::Call::Kind::Kill, timers::calls()[0].kind);
  EXPECT_EQ(id, timers::calls()[0].id);
  EXPECT_EQ(0, module_.release());
  EXPECT_EQ(1u, timers::calls().size()) << "the destroyed client found nothing to stop";
}

class PaintTest : public StandInTest {
 protected:
  struct Call {
    std::string op;
    std::vector<double> numbers;
    bool operator==(const Call&) const = default;
  };
  std::vector<Call> paint(int width, int height) {
    host::PaintSurface surface(width, height);
    EXPECT_EQ(host::kResultOk, surface.paint(module_));
    leaks_ = surface.leaks();
    std::vector<Call> out;
    for (const auto& r : platform::gdiplus::displayList())
      out.push_back({r.op, r.numbers()});
    return out;
  }
  host::GdiplusSession gdiplus_;
  strings leaks_;
};

// arrange(10, 20, 110, 70) gives the fill rectangle x 10, y 20, width 100, height 50. The arc is
// drawn inside it inset by 3 on each side: 13, 23, with 100 - 6 = 94 and 50 - 6 = 44.
TEST_F(PaintTest, DrawsInTheLayoutRectangleAndDeletesWhatItMade) {
  create(u"Probe Drawn");
  EXPECT_EQ(host::kResultOk, module_.arrange(10, 20, 110, 70));
  const std::vector<Call> expected = {
      {"GdipCreateFromHDC", {}},
      {"GdipSetSmoothingMode", {4}},
      {"GdipCreateSolidFill", {0xFFFF0000}},
      {"GdipFillRectangleI", {10, 20, 100, 50}},
      {"GdipDeleteBrush", {}},
      {"GdipCreatePen1", {0xFF0000FF, 3, 0}},
      {"GdipDrawArc", {13, 23, 94, 44, -90, 180}},
      {"GdipDrawPolygon", {}},
      {"GdipDeletePen", {}},
      {"GdipDeleteGraphics", {}},
  };
  EXPECT_EQ(expected, paint(120, 80));
  // Entry 7 is the GdipDrawPolygon call. Its points sit in argument 2, which numbers() leaves out,
  // so they are checked here.
  const auto& polygon = platform::gdiplus::displayList()[7].args[2].points;
  EXPECT_EQ((std::vector<std::pair<float, float>>{{12, 22}, {20, 40}, {30, 24}}), polygon);
  EXPECT_EQ(strings{}, leaks_);
  for (const auto& r : platform::gdiplus::displayList())
    EXPECT_EQ(Gdiplus::Ok, r.status) << r.text();
}

// With no arrange call, the fill at entry 3 (after the graphics, smoothing mode and brush) uses an
// all-zero rectangle.
TEST_F(PaintTest, LayoutRectangleStartsZeroed) {
  create(u"Probe Drawn");
  auto calls = paint(20, 20);
  ASSERT_GE(calls.size(), 4u);
  EXPECT_EQ((Call{"GdipFillRectangleI", {0, 0, 0, 0}}), calls[3]);
}

// Setting pin 2 makes the probe leave its pen undeleted. The surface then reports exactly one
// object, named from "pen#" and the call that made it.
TEST_F(PaintTest, ObjectLeftUndeletedIsReported) {
  create(u"Probe Drawn");
  module_.setPin(2, PinValue::boolean(true));
  paint(20, 20);
  ASSERT_EQ(1u, leaks_.size());
  EXPECT_NE(std::string::npos, leaks_[0].find("made by GdipCreatePen1 was not deleted")) << leaks_[0];
  EXPECT_EQ(0u, leaks_[0].find("pen#")) << leaks_[0];
}

}  // namespace
