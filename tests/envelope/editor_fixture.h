// The stage editor through the host's older-generation GUI side, with a DSP
// object of the same library linked to it and a surface to paint on.
#pragma once

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "envelope_fixture.h"
#include "older_gui.h"
#include "surface.h"
#if !defined(_WIN32)
#include "wb_platform_linux_ui.h"
#endif

namespace envelope_test {

// Opcodes the editor sends to the host.
enum : int32_t {
  kRedraw = 0, kNotifyDsp = 2, kResize = 3, kWritePinText = 6, kWritePinValue = 15, kCapture = 18,
  kGetParentContext = 27,
};

// Key flags of the mouse calls.
enum : int32_t { kShift = 4, kCtrl = 8 };

// A pin value the host sets.
struct Set {
  int pin;
  int32_t word;
};
inline Set I(int pin, int32_t value) { return {pin, value}; }
inline Set F(int pin, float value) { return {pin, host::older::wordOf(value)}; }

// The host's GUI side. `onRedraw`, when set, runs at each redraw request, as
// a host that repaints at once.
class EditorHost : public host::OlderGui {
 public:
  using OlderGui::OlderGui;
  std::function<void()> onRedraw;
  intptr_t answer(void* record, int32_t opcode, int32_t index, int32_t value, void* pointer,
                  host::older::Word opt) override {
    const intptr_t result = OlderGui::answer(record, opcode, index, value, pointer, opt);
    if (opcode == kRedraw && onRedraw)
      onRedraw();
    return result;
  }
};

// A 4-stage envelope with exact binary values: start 0.5; levels 0.25, 0.5,
// 0.75, 1.0; times 0.125, 0.25, 0.375, 0.25 (total 1.0); sustain 2, repeat
// OFF; the inactive stages as a paint leaves them.
inline envelope::ShapeStore fourStages() {
  envelope::ShapeStore s;
  const float levels[4] = {0.25f, 0.5f, 0.75f, 1.0f}, times[4] = {0.125f, 0.25f, 0.375f, 0.25f};
  s.sustainStage = 2;
  s.repeatStage = -1;
  s.startLevel = 0.5f;
  for (int k = 0; k < 32; ++k) {
    s.levels[k] = levels[k < 4 ? k : 3];
    s.times[k] = k < 4 ? times[k] : 0.0f;
  }
  s.activeStages = 4;
  s.minLevel = 0.0f;
  s.maxLevel = 1.0f;
  return s;
}

// One editor and one DSP object of a library, as the host holds them.
class EditorRig {
 public:
  // `echo`: the host tells the editor of each pin the editor writes, at once
  // and from inside the write, as the editor's own host does.
  explicit EditorRig(bool echo = false) { gui_.setEcho(echo); }
  EditorRig(const EditorRig&) = delete;
  EditorRig& operator=(const EditorRig&) = delete;

  // The editor (and a DSP object) of the library at `path`; not initialised.
  void create(const std::string& path = libraryPath()) {
    std::string error;
    ASSERT_TRUE(lib_.open(path, &error)) << error;
    ASSERT_TRUE(gui_.create(&error)) << error;
    ASSERT_TRUE(dsp_.create(&error)) << error;
    gui_.link(&dsp_);
  }
  // Pins the host holds before initialize.
  void preset(std::initializer_list<Set> sets) {
    for (const Set& s : sets)
      gui_.setPinWord(s.pin, s.word);
  }
  void presetStore(const envelope::ShapeStore& store) { gui_.setPinText(0, envelope::encodeShapeStore(store)); }
  void initialize() { gui_.initialize(false); }

  // The host changes pins, telling the editor of each.
  void set(std::initializer_list<Set> sets) {
    for (const Set& s : sets) {
      gui_.setPinWord(s.pin, s.word);
      gui_.pinChanged(s.pin);
    }
  }
  void load(const std::string& text) {
    gui_.setPinText(0, text);
    gui_.pinChanged(0);
  }

  int32_t word(int pin) const { return gui_.pin(pin)->word; }
  float real(int pin) const { return host::older::floatOf(word(pin)); }
  const std::string& storeText() const { return gui_.pin(0)->text; }
  envelope::ShapeStore stored() const {
    envelope::ShapeStore s;
    EXPECT_TRUE(envelope::decodeShapeStoreText(storeText().c_str(), &s)) << "pin 0 holds no stage text";
    return s;
  }
  // The DSP object prepared as prepareDsp does, with this stage text and a
  // high gate, opened.
  void openDsp(const std::string& text) {
    prepareDsp(dsp_);
    dsp_.setText(kStore, text);
    dsp_.setInput(kGate, signal("1"));
    dsp_.open();
  }
  int callCount(int32_t opcode) const { return static_cast<int>(gui_.callsOf(opcode).size()); }

  // Paints a context of `width` x `height` on `dc`, or on a surface of that
  // size (at least one pixel). On Linux the paint must leave no object alive
  // and the context holding what it held.
  void paint(int width, int height, HDC dc = nullptr) {
    Surface own(std::max(width, 1), std::max(height, 1));
    if (!dc)
      dc = own.hdc();
    context_ = {width, height, 1};
    gui_.paint(&context_, static_cast<int32_t>(reinterpret_cast<intptr_t>(dc)));
#if !defined(_WIN32)
    for (const auto& o : platform::gdiplus::liveObjects())
      ADD_FAILURE() << "the paint left " << o.name << " made by " << o.createdBy;
    auto state = platform::gdi::dcState(dc);
    ASSERT_TRUE(state.has_value());
    EXPECT_TRUE(state->holdsStockObjects())
        << "the paint left " << state->pen << ", " << state->brush << ", " << state->font << " selected";
#endif
  }
  void paint() { paint(200, 100); }

  // The mouse over the context of the last paint.
  void down(int x, int y, int32_t keys = 0) { gui_.mouse(host::older::guiDispatch::LButtonDown, &context_, keys, x, y); }
  void move(int x, int y, int32_t keys = 0) { gui_.mouse(host::older::guiDispatch::MouseMove, &context_, keys, x, y); }
  void up(int x, int y) { gui_.mouse(host::older::guiDispatch::LButtonUp, &context_, 0, x, y); }
  void click(int x, int y) {
    down(x, y);
    up(x, y);
  }
  // A press at `from`, one move to `to`, and the release there.
  void drag(int fromX, int fromY, int toX, int toY, int32_t keys = 0) {
    down(fromX, fromY, keys);
    move(toX, toY, keys);
    up(toX, toY);
  }

  host::older::GuiContext context_{200, 100, 1};

  host::OlderLibrary lib_;
  EditorHost gui_{lib_};
  host::OlderRunner dsp_{lib_};
};

}  // namespace envelope_test
