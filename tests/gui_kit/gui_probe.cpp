// Probe GUI modules for the kit tests. They make what the kit does visible
// to the host: callbacks report on a text pin, commands run the setters.
#include <stdexcept>
#include <string>

#include "mp_sdk_gui.h"
#include "mp_sdk_gui_enum.h"
#include "mp_sdk_gui_gfx.h"
#include "mp_sdk_gui_window.h"
#include "wb_gdiplus.h"

using namespace wbmi;

namespace {

// Pins 0-3 (bool, int, float, text) and their copies 10-13 report every
// callback run on pin 99 as "ID#N", N counting all runs. Pin 5 has no
// callback. Pin 20 runs a command. Two pins share id 30.
class PinProbe : public MpGuiBase {
 public:
  explicit PinProbe(IMpUnknown* host) : MpGuiBase(host) {
    b0_.initialize(this, 0, &PinProbe::on0);
    i1_.initialize(this, 1, &PinProbe::on1);
    f2_.initialize(this, 2, &PinProbe::on2);
    t3_.initialize(this, 3, &PinProbe::on3);
    noCallback5_.initialize(this, 5, nullptr);
    b10_.initialize(this, 10, &PinProbe::on10);
    i11_.initialize(this, 11, &PinProbe::on11);
    f12_.initialize(this, 12, &PinProbe::on12);
    t13_.initialize(this, 13, &PinProbe::on13);
    command20_.initialize(this, 20, &PinProbe::onCommand);
    dupFirst30_.initialize(this, 30, &PinProbe::on30);
    initializePin(30, dupSecond30_, static_cast<PinCallback>(&PinProbe::on30Second));
    report99_.initialize(this, 99, nullptr);
  }

  int32_t initializeGui() override {
    report(L"init");
    return MP_RESULT_OK;
  }

 private:
  void report(const std::wstring& what) { report99_.setValue(what + L"#" + std::to_wstring(++runs_)); }
  void on0() { report(L"0"); }
  void on1() { report(L"1"); }
  void on2() { report(L"2"); }
  void on3() { report(L"3"); }
  void on10() { report(L"10"); }
  void on11() { report(L"11"); }
  void on12() { report(L"12"); }
  void on13() { report(L"13"); }
  void on30() { report(L"30"); }
  void on30Second() { report(L"30b"); }

  // Pin 20 = k: 0-3 copy pin k to pin k + 10 with setValue, 4 copies the
  // float through the pin form, 5 sends bool pin 0's byte as int pin 11,
  // 6 steps the second pin of id 30.
  void onCommand() {
    switch (command20_.value_) {
      case 0: b10_.setValue(b0_.getValue()); break;
      case 1: i11_.setValue(i1_.value_); break;
      case 2: f12_.setValue(f2_.value_); break;
      case 3: t13_.setValue(t3_.getValue()); break;
      case 4: f12_.setValue(f2_); break;
      case 5: i11_.setValue(b0_.value_); break;
      case 6: dupSecond30_.setValue(dupSecond30_.value_ + 1); break;
    }
  }

  MpGuiPin<bool> b0_;
  MpGuiPin<int> i1_;
  MpGuiPin<float> f2_;
  MpGuiPin<std::wstring> t3_;
  MpGuiPin<bool> noCallback5_;
  MpGuiPin<bool> b10_;
  MpGuiPin<int> i11_;
  MpGuiPin<float> f12_;
  MpGuiPin<std::wstring> t13_;
  MpGuiPin<int> command20_;
  MpGuiPin<int> dupFirst30_;
  MpGuiPin<int> dupSecond30_;
  MpGuiPin<std::wstring> report99_;
  int runs_ = 0;
};

// Throws from its start-up and from pin 0's callback.
class ThrowingProbe : public MpGuiBase {
 public:
  explicit ThrowingProbe(IMpUnknown* host) : MpGuiBase(host) { pin0_.initialize(this, 0, &ThrowingProbe::boom); }
  int32_t initializeGui() override { throw std::runtime_error("start-up failed"); }

 private:
  void boom() { throw std::runtime_error("callback failed"); }
  MpGuiPin<int> pin0_;
};

// Pin 0: list text; its callback writes the items to pin 1 as
// "[V:LABEL|...]".
// Pin 2: text; its callback writes textToInt to pin 3, textToFloat to pin 4.
class EnumProbe : public MpGuiBase {
 public:
  explicit EnumProbe(IMpUnknown* host) : MpGuiBase(host) {
    list0_.initialize(this, 0, &EnumProbe::onList);
    items1_.initialize(this, 1, nullptr);
    number2_.initialize(this, 2, &EnumProbe::onNumber);
    int3_.initialize(this, 3, nullptr);
    float4_.initialize(this, 4, nullptr);
  }

 private:
  void onList() {
    std::wstring out = L"[";
    EnumListIterator it(list0_.getValue());
    for (it.first(); it.index() != -1; it.next()) {
      if (it.index() > 0)
        out += L"|";
      out += std::to_wstring(it.value()) + L":" + it.itemText();
      if (it.index() > 100)  // a list that never ends fails its row, not the run
        break;
    }
    items1_.setValue(out + L"]");
  }
  void onNumber() {
    int3_.setValue(textToInt(number2_.value_));
    float4_.setValue(textToFloat(number2_.value_));
  }

  MpGuiPin<std::wstring> list0_;
  MpGuiPin<std::wstring> items1_;
  MpGuiPin<std::wstring> number2_;
  MpGuiPin<int> int3_;
  MpGuiPin<float> float4_;
};

// Pin 0: file name; its callback expands it with the capacity of pin 1 and
// writes the path to pin 2 and the host's answer to pin 3.
class ExpandProbe : public MpGuiBase {
 public:
  explicit ExpandProbe(IMpUnknown* host) : MpGuiBase(host) {
    name0_.initialize(this, 0, &ExpandProbe::onName);
    capacity1_.initialize(this, 1, nullptr);
    path2_.initialize(this, 2, nullptr);
    status3_.initialize(this, 3, nullptr);
  }

 private:
  void onName() {
    int32_t capacity = capacity1_.value_;
    std::wstring buffer(capacity > 0 ? capacity : 1, L'#');
    status3_.setValue(expandFileName(name0_.value_, capacity, buffer.data()));
    path2_.setValue(buffer.c_str());
  }

  MpGuiPin<std::wstring> name0_;
  MpGuiPin<int> capacity1_;
  MpGuiPin<std::wstring> path2_;
  MpGuiPin<int> status3_;
};

// A drawn module on the shared timer. Pin 0 sets the timer's period, pin 1
// the tick after which it leaves (0: never), pin 2 makes paint forget its
// pen, pin 3 = 1 reports the timer on pin 99, pin 3 = 2 shuts it down.
// With pin 4 set, a second client joins after the module and asks for a
// redraw too; with pin 5 set, the module's tick removes that follower.
// Paint fills the layout rectangle (read left, top, right, bottom) red and
// draws a blue arc and triangle in it.
class DrawnProbe : public WbGuiCompositedGfxBase, public TimerClient {
 public:
  explicit DrawnProbe(IMpUnknown* host) : WbGuiCompositedGfxBase(host) {
    interval0_.initialize(this, 0, &DrawnProbe::onInterval);
    stopAfter1_.initialize(this, 1, nullptr);
    leakPen2_.initialize(this, 2, nullptr);
    command3_.initialize(this, 3, &DrawnProbe::onCommand);
    follower4_.initialize(this, 4, nullptr);
    dropFollower5_.initialize(this, 5, nullptr);
    report99_.initialize(this, 99, nullptr);
  }

  int32_t paint(HDC hdc) override {
    using namespace Gdiplus;
    using namespace Gdiplus::DllExports;
    const INT left = layoutRect_[0], top = layoutRect_[1];
    const INT width = layoutRect_[2] - left, height = layoutRect_[3] - top;
    GpGraphics* graphics = nullptr;
    GdipCreateFromHDC(hdc, &graphics);
    GdipSetSmoothingMode(graphics, SmoothingModeAntiAlias);
    GpSolidFill* fill = nullptr;
    GdipCreateSolidFill(0xFFFF0000, &fill);
    GdipFillRectangleI(graphics, fill, left, top, width, height);
    GdipDeleteBrush(fill);
    GpPen* pen = nullptr;
    GdipCreatePen1(0xFF0000FF, 3.0f, UnitWorld, &pen);
    GdipDrawArc(graphics, pen, left + 3.0f, top + 3.0f, width - 6.0f, height - 6.0f, -90.0f, 180.0f);
    const GpPointF triangle[] = {{left + 2.0f, top + 2.0f}, {left + 10.0f, top + 20.0f}, {left + 20.0f, top + 4.0f}};
    GdipDrawPolygon(graphics, pen, triangle, 3);
    if (!leakPen2_.getValue())
      GdipDeletePen(pen);
    GdipDeleteGraphics(graphics);
    return MP_RESULT_OK;
  }
  int32_t activate() override {
    SharedTimer::instance().addClient(this);
    if (follower4_.getValue())
      SharedTimer::instance().addClient(&follower_);
    return MP_RESULT_OK;
  }
  int32_t deactivate() override {
    SharedTimer::instance().removeClient(this);
    SharedTimer::instance().removeClient(&follower_);
    return MP_RESULT_OK;
  }
  bool onTimer() override {
    if (dropFollower5_.getValue())
      SharedTimer::instance().removeClient(&follower_);
    redrawAll();
    return !(stopAfter1_.value_ > 0 && ++ticks_ >= stopAfter1_.value_);
  }

 private:
  void onInterval() { SharedTimer::instance().setInterval(interval0_.value_); }
  void onCommand() {
    SharedTimer& timer = SharedTimer::instance();
    if (command3_.value_ == 1)
      report99_.setValue(L"clients=" + std::to_wstring(timer.clientCount()) + L" interval=" +
                         std::to_wstring(timer.intervalMs()) + L" running=" + (timer.timerId() ? L"1" : L"0"));
    else if (command3_.value_ == 2)
      timer.shutdown();
  }

  MpGuiPin<int> interval0_;
  MpGuiPin<int> stopAfter1_;
  class Follower : public TimerClient {
   public:
    explicit Follower(DrawnProbe& owner) : owner_(owner) {}
    bool onTimer() override {
      owner_.redrawAll();
      return true;
    }

   private:
    DrawnProbe& owner_;
  };

  MpGuiPin<bool> leakPen2_;
  MpGuiPin<int> command3_;
  MpGuiPin<bool> follower4_;
  MpGuiPin<bool> dropFollower5_;
  MpGuiPin<std::wstring> report99_;
  int ticks_ = 0;
  Follower follower_{*this};
};

// A window of its own. Pin 0 = 1 creates it, 2 sends it WM_APP with wParam 7
// and lParam 9, 3 destroys it. Pin 99 reports "created" or "refused" and the
// messages that reach the object: "create", "app 7 9 (window)" (the handle
// as the object first saw it, or "other"), "destroy", "ncdestroy".
class WindowProbe : public MpGuiBase, public MpWindowClient {
 public:
  explicit WindowProbe(IMpUnknown* host) : MpGuiBase(host) {
    command0_.initialize(this, 0, &WindowProbe::onCommand);
    report99_.initialize(this, 99, nullptr);
  }
  ~WindowProbe() override {
    if (window_)
      DestroyWindow(window_);
  }

  LRESULT onWindowMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override {
    switch (message) {
      case WM_CREATE:
        created_ = window;
        report(L"create");
        break;
      case WM_APP:
        report(L"app " + std::to_wstring(wParam) + L" " + std::to_wstring(lParam) +
               (window == created_ ? L" (window)" : L" other"));
        return 1;
      case WM_DESTROY:
        report(L"destroy");
        break;
      case WM_NCDESTROY:
        report(L"ncdestroy");
        break;
    }
    return MpWindowClient::onWindowMessage(window, message, wParam, lParam);
  }

 private:
  void report(const std::wstring& what) { report99_.setValue(what + L"#" + std::to_wstring(++runs_)); }
  void onCommand() {
    switch (command0_.value_) {
      case 1:
        window_ = createMpWindow(this, HWND_MESSAGE, 0, 0, 0, 40, 30);
        report(window_ ? L"created" : L"refused");
        break;
      case 2:
        SendMessageW(window_, WM_APP, 7, 9);
        break;
      case 3:
        DestroyWindow(window_);
        window_ = nullptr;
        break;
    }
  }

  MpGuiPin<int> command0_;
  MpGuiPin<std::wstring> report99_;
  HWND window_ = nullptr;
  HWND created_ = nullptr;
  int runs_ = 0;
};

const int32_t r1 = registerGuiCreator(u"Probe Pins", createGuiModule<PinProbe>);
const int32_t r2 = registerGuiCreator(u"Probe Throws", createGuiModule<ThrowingProbe>);
const int32_t r3 = registerGuiCreator(u"Probe Enum", createGuiModule<EnumProbe>);
const int32_t r4 = registerGuiCreator(u"Probe Expand", createGuiModule<ExpandProbe>);
const int32_t r5 = registerGuiCreator(u"Probe Drawn", createGuiModule<DrawnProbe>);
const int32_t r6 = registerGuiCreator(u"Probe Window", createGuiModule<WindowProbe>);

}  // namespace
