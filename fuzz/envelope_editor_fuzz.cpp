// The envelope's stage editor driven as a host drives it, through the
// library's exports: pin values (stage text included), paints of any context
// size, mouse steps and popup-menu choices, in the order a byte stream gives.
// A paint that leaves a drawing object alive is a finding too.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "older.h"
#include "loaded_library.h"
#include "pin_codes.h"
#include "wb_platform_linux.h"
#include "wb_platform_linux_ui.h"

namespace {

host::OlderLibrary& envelopeLibrary() { return loadedLibrary<host::OlderLibrary>("MultiStageEnvelope.dll"); }

// The panel is context 1 inside context 0, which has the window a popup
// menu needs.
constexpr int32_t kPanel = 1;
constexpr intptr_t kWindow = 0x5742;

// Mostly sizes a panel has, sometimes anything.
int32_t contextSize(FuzzedDataProvider& in) {
  return in.ConsumeBool() ? in.ConsumeIntegralInRange<int32_t>(-2, 600) : in.ConsumeIntegral<int32_t>();
}

void checkPaintLeftNothing() {
  for (const auto& o : platform::gdiplus::liveObjects())
    if (o.name.rfind("dc#", 0) != 0) {
      std::fprintf(stderr, "the paint left %s made by %s\n", o.name.c_str(), o.createdBy.c_str());
      std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  envelopeLibrary();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  host::OlderLibrary& lib = envelopeLibrary();
  const int pinCount = static_cast<int>(lib.pins().size());
  static platform::gdiplus::RecordingDc dc(600, 600);
  platform::menus::clear();
  {
    host::OlderRunner dsp(lib);
    host::OlderGui gui(lib);
    std::string error;
    if (!dsp.create(&error) || !gui.create(&error)) {
      std::fprintf(stderr, "%s\n", error.c_str());
      std::abort();
    }
    dsp.keepCalls(false);
    gui.keepCalls(false);
    dsp.open();
    gui.link(&dsp);
    gui.setEcho(true);
    gui.setContext(0, {0, kWindow, 0, 0});
    gui.setContext(kPanel, {0, 0, 0, 0});
    gui.initialize(in.ConsumeBool());
    host::older::GuiContext context{200, 100, kPanel};
    while (in.remaining_bytes() > 0) {
      switch (in.ConsumeIntegralInRange(0, 6)) {
        case 0: {
          const int pin = in.ConsumeIntegralInRange(0, pinCount - 1);
          if (gui.pin(pin)->datatype == host::kDtText)
            gui.setPinText(pin, in.ConsumeRandomLengthString(600));
          else
            gui.setPinWord(pin, in.ConsumeIntegral<int32_t>());
          gui.pinChanged(pin);
          break;
        }
        case 1:
          gui.setPinText(0, in.ConsumeRandomLengthString(600));
          gui.pinChanged(0);
          break;
        case 2:
          context = {contextSize(in), contextSize(in), kPanel};
          gui.paint(&context, dc.hdc());
          checkPaintLeftNothing();
          platform::gdiplus::clearDisplayList();
          break;
        case 3: {
          using namespace host::older::guiDispatch;
          static constexpr int32_t kMouse[] = {LButtonDown, MouseMove, LButtonUp};
          const int32_t opcode = kMouse[in.ConsumeIntegralInRange(0, 2)];
          const int32_t keys = in.ConsumeIntegralInRange(0, 3) * 4;
          const int32_t x = in.ConsumeIntegralInRange<int32_t>(-50, 650);
          const int32_t y = in.ConsumeIntegralInRange<int32_t>(-50, 650);
          gui.mouse(opcode, &context, keys, x, y);
          break;
        }
        case 4: gui.mouse(host::older::guiDispatch::MouseMove, &context, 0, in.ConsumeIntegral<int32_t>(),
                          in.ConsumeIntegral<int32_t>());
          break;
        case 5: platform::menus::queueChoice(in.ConsumeIntegralInRange<UINT_PTR>(0, 200)); break;
        case 6: dsp.run(in.ConsumeIntegralInRange(1, 256)); break;
      }
    }
  }
  // What the input made is gone; the stand-ins keep nothing of it either, so
  // the run's memory and pace stay those of its first inputs.
  platform::menus::clear();
  platform::gdiplus::clearDisplayList();
  platform::gdiplus::forgetDeleted();
  return 0;
}
