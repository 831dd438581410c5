#include "drawn_modules.h"

#include <algorithm>
#include <cmath>

namespace vontrel {

using namespace Gdiplus;
using namespace Gdiplus::DllExports;
using wbmi::MP_RESULT_OK;
using wbmi::SharedTimer;

int32_t frameIntervalMs(float framesPerSecond) {
  const float q = 1000.0f / framesPerSecond;
  const int32_t truncated = q >= -2147483648.0f && q < 2147483648.0f ? static_cast<int32_t>(q) : INT32_MIN;
  return std::clamp(truncated, 10, 1000);
}

uint32_t penColor(int32_t red, int32_t green, int32_t blue) {
  const auto low8 = [](int32_t v) { return static_cast<uint32_t>(v) & 0xFFu; };
  return 0xFF000000u | low8(red) << 16 | low8(green) << 8 | low8(blue);
}

PenAnimation::PenAnimation(IMpUnknown* host, wbmi::PinCallback onPin1, wbmi::PinCallback onPin2)
    : WbGuiCompositedGfxBase(host) {
  pin0_.initialize(this, 0, &PenAnimation::onFrameRate);
  pin1_.initialize(static_cast<MpGuiBase*>(this), 1, onPin1);
  pin2_.initialize(static_cast<MpGuiBase*>(this), 2, onPin2);
  pin100_.initialize(this, 100, nullptr);
  pin101_.initialize(this, 101, nullptr);
  pin102_.initialize(this, 102, nullptr);
  pin103_.initialize(this, 103, nullptr);
}

// The period belongs to the shared timer: the last rate any drawn module
// set applies to all of them.
void PenAnimation::onFrameRate() { SharedTimer::instance().setInterval(frameIntervalMs(pin0_.value_)); }

int32_t PenAnimation::activate() {
  SharedTimer::instance().addClient(this);
  return MP_RESULT_OK;
}

int32_t PenAnimation::deactivate() {
  SharedTimer::instance().removeClient(this);
  return MP_RESULT_OK;
}

bool PenAnimation::onTimer() {
  getCompositedHost()->requestRedraw(nullptr);
  return true;
}

// Everything made here is freed here; a frame whose graphics object or pen
// cannot be made is skipped.
int32_t PenAnimation::paint(HDC hdc) {
  GpGraphics* graphics = nullptr;
  if (GdipCreateFromHDC(hdc, &graphics) != Ok || !graphics)
    return MP_RESULT_OK;
  GdipSetSmoothingMode(graphics, SmoothingModeAntiAlias);
  const float width = pin100_.value_;
  GpPen* pen = nullptr;
  if (GdipCreatePen1(penColor(pin101_.value_, pin102_.value_, pin103_.value_), width, UnitWorld, &pen) == Ok &&
      pen) {
    draw(graphics, pen, width);
    GdipDeletePen(pen);
  }
  GdipDeleteGraphics(graphics);
  return MP_RESULT_OK;
}

TestTransparencyGui::TestTransparencyGui(IMpUnknown* host)
    : PenAnimation(host, static_cast<wbmi::PinCallback>(&TestTransparencyGui::onArcStart),
                   static_cast<wbmi::PinCallback>(&TestTransparencyGui::onArcSweep)) {}

void TestTransparencyGui::onArcStart() { arcStart_ = static_cast<float>(pin1_.value_ * 280.0); }

// The arc's end, start term plus sweep, stays within 0..280; a later start
// alone does not re-limit it.
void TestTransparencyGui::onArcSweep() {
  arcSweep_ = static_cast<float>((pin2_.value_ - 0.5) * 560.0);
  if (arcStart_ + arcSweep_ < 0.0f)
    arcSweep_ = -arcStart_;
  if (arcStart_ + arcSweep_ > 280.0f)
    arcSweep_ = 280.0f - arcStart_;
}

// The layout rectangle reads top, bottom, left, right; the box is inset by
// the pen width from the module's own corner. GDI+ can crash or hang on an
// arc with a number that is not finite, or starting many turns away: the
// first draws nothing, the second starts within one turn, the same arc.
void TestTransparencyGui::draw(GpGraphics* graphics, GpPen* pen, float w) {
  const int32_t top = layoutRect_[0], bottom = layoutRect_[1], left = layoutRect_[2], right = layoutRect_[3];
  const float boxWidth = static_cast<float>(int64_t{right} - left) - w - w;
  const float boxHeight = static_cast<float>(int64_t{bottom} - top) - w - w;
  const float start = arcStart_ - 230.0f;
  for (float v : {w, boxWidth, boxHeight, start, arcSweep_})
    if (!std::isfinite(v))
      return;
  GdipDrawArc(graphics, pen, w, w, boxWidth, boxHeight, std::fmod(start, 360.0f), arcSweep_);
}

TossGui::TossGui(IMpUnknown* host) : PenAnimation(host, nullptr, nullptr) {}

void TossGui::draw(GpGraphics* graphics, GpPen* pen, float) {
  const GpPointF triangle[] = {{20.0f, 20.0f}, {50.0f, 100.0f}, {60.0f, 10.0f}};
  GdipDrawPolygon(graphics, pen, triangle, 3);
}

}  // namespace vontrel
