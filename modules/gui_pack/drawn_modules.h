// Modules that draw on the host's panel with GDI+ and redraw on every tick
// of the shared timer, at a frame rate that pin 0 sets for all of them.
#pragma once

#include "mp_sdk_gui_gfx.h"
#include "pack_gui.h"
#include "wb_gdiplus.h"

namespace vontrel {

using wbmi::TimerClient;
using wbmi::WbGuiCompositedGfxBase;

// The timer period in ms for a frame rate: 1000 / rate in single precision,
// truncated (infinite, NaN or beyond 32 bits counting as the lowest int),
// then held within 10..1000.
int32_t frameIntervalMs(float framesPerSecond);

// Opaque ARGB from the low 8 bits of each channel.
uint32_t penColor(int32_t red, int32_t green, int32_t blue);

// What both drawn modules share: the frame rate on pin 0, a pen from pins
// 100 (width) and 101-103 (red, green, blue), the timer membership while
// active, and a paint that makes and frees its GDI+ objects each time.
class PenAnimation : public WbGuiCompositedGfxBase, public TimerClient {
 public:
  int32_t paint(HDC hdc) final;
  int32_t activate() override;
  int32_t deactivate() override;
  bool onTimer() override;

  void onFrameRate();

 protected:
  // Pins 1 and 2 get the callbacks given (null: none).
  PenAnimation(IMpUnknown* host, wbmi::PinCallback onPin1, wbmi::PinCallback onPin2);

  // Draws with the pen on a graphics object that paint made and frees.
  virtual void draw(Gdiplus::GpGraphics* graphics, Gdiplus::GpPen* pen, float penWidth) = 0;

  MpGuiPin<float> pin0_;
  MpGuiPin<float> pin1_;
  MpGuiPin<float> pin2_;
  MpGuiPin<float> pin100_;
  MpGuiPin<int> pin101_;
  MpGuiPin<int> pin102_;
  MpGuiPin<int> pin103_;
};

// An arc whose start follows pin 1 (280 degrees a unit) and whose sweep
// follows pin 2 (560 degrees a unit, none at 0.5), its end held in 0..280.
class TestTransparencyGui : public PenAnimation {
 public:
  explicit TestTransparencyGui(IMpUnknown* host);
  static IMpUnknown* create(IMpUnknown* host) { return wbmi::createGuiModule<TestTransparencyGui>(host); }

  void onArcStart();
  void onArcSweep();

 private:
  void draw(Gdiplus::GpGraphics* graphics, Gdiplus::GpPen* pen, float penWidth) override;

  float arcStart_ = 0.0f;  // degrees, before the fixed offset
  float arcSweep_ = 0.0f;  // degrees
};

// The outline of a fixed triangle, whatever the pins and layout hold.
class TossGui : public PenAnimation {
 public:
  explicit TossGui(IMpUnknown* host);
  static IMpUnknown* create(IMpUnknown* host) { return wbmi::createGuiModule<TossGui>(host); }

 private:
  void draw(Gdiplus::GpGraphics* graphics, Gdiplus::GpPen* pen, float penWidth) override;
};

}  // namespace vontrel
