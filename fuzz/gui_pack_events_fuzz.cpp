// A GUI-side module of the GUI pack, picked by the first byte, driven through
// the library's exports as a host drives it: pin values of any size set and
// notified, and for drawn modules paints, sizes, activation and timer ticks.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "newest_library.h"
#include "newest_gui_host.h"
#include "loaded_library.h"
#include "wb_platform_linux.h"

namespace {

// Goes through loadedLibrary, so every input reuses one loaded library; a load failure aborts the
// run there.
host::NewestLibrary& vontrel() { return loadedLibrary<host::NewestLibrary>("Vontrel.dll"); }

// The first value taken from the input indexes this table; an id the library cannot create aborts
// the run, so each entry must name a module that library makes.
const char16_t* const kModules[] = {
    u"My KVO FloatHi", u"My JY Increment3", u"KVO Preset Manager", u"KVO PValInit", u"JY System Command",
    u"My JY Float Incr", u"My JY Load Float", u"My JY Mouse Down Value", u"My JY Switch Menu 4x",
    u"WB Test Transparency", u"My KVO Bool Redirect", u"My KVO Bool Redirect Lp1w", u"My KVO Bool Split",
    u"My KVO Bool swap", u"My KVO Control Reset", u"My KVO FixedGUI", u"My KVO Float Redirect1w",
    u"My KVO Float Redirect", u"My KVO FloatSplitter", u"My KVO Text Tools3", u"My KVO Int BPM3 CRR",
    u"My KVO Int ZmArpOR CRR", u"My KVO Int CRR", u"My KVO Int-R1way", u"My KVO Int Scaller",
    u"My KVO IntSplitter", u"My KVO Multistep CRR", u"KVO Oct Ctrl", u"My KVO Pan Ctrl", u"My KVO RCtrl9",
    u"My KVO RCtrl", u"My KVO RCtrlSync", u"My KVO Selectable Int to Bool ", u"My KVO Text Merge",
    u"My KVO Text Redirect", u"My KVO Text Tools24", u"My KVO Text Tools", u"My KVO Text Update24",
    u"My KVO Text Tools2", u"My JY Toss Anim"};

// A value as a host sends it: mostly of a pin type's size, sometimes any.
std::vector<uint8_t> pinBytes(FuzzedDataProvider& in) {
  // Four size shapes: one byte, four bytes, an even count from 0 to 80, or 0 to 300 bytes.
  // ConsumeBytes gives fewer when the input runs out, so a value may be shorter than its shape.
  switch (in.ConsumeIntegralInRange(0, 3)) {
    case 0: return in.ConsumeBytes<uint8_t>(1);
    case 1: return in.ConsumeBytes<uint8_t>(4);
    case 2: return in.ConsumeBytes<uint8_t>(2 * in.ConsumeIntegralInRange<size_t>(0, 40));
    default: return in.ConsumeBytes<uint8_t>(in.ConsumeIntegralInRange<size_t>(0, 300));
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Loading before any input keeps the load's cost and failure out of each input's run.
  vontrel();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  // Static so the recording surface is built once; each paint clears the display list after
  // drawing, so it does not grow across inputs.
  static platform::gdiplus::RecordingDc dc(400, 400);
  {
    host::GuiHost guiHost;
    host::GuiModule module;
    const char16_t* id = kModules[in.ConsumeIntegralInRange<size_t>(0, std::size(kModules) - 1)];
    if (module.create(vontrel(), id, guiHost) != host::kResultOk) {
      std::fprintf(stderr, "no module %s\n", host::toUtf8(id).c_str());
      std::abort();
    }
    module.initializeGui();
    // paints++ < 8 compares before counting, so counts 0 to 7 pass and each input gets at most 8
    // paints.
    int paints = 0;
    while (in.remaining_bytes() > 0) {
      // Half the time the pin is in 0 to 23, otherwise any 32-bit value, so negative and
      // out-of-range pin ids reach the module too.
      const int32_t pin = in.ConsumeBool() ? in.ConsumeIntegralInRange(0, 23) : in.ConsumeIntegral<int32_t>();
      switch (in.ConsumeIntegralInRange(0, 6)) {
        // Case 0 sets and notifies together; cases 1 and 2 split them, so a value may go
        // unnotified or a notify come with no new value.
        case 0: module.setAndNotify(pin, host::PinValue::raw(pinBytes(in))); break;
        case 1: module.setPin(pin, host::PinValue::raw(pinBytes(in))); break;
        case 2: module.notifyPinChanged(pin); break;
        case 3:
          if (module.drawn() && paints++ < 8) {
            module.paint(dc.hdc());
            platform::gdiplus::clearDisplayList();
          }
          break;
        case 4:
          if (module.drawn()) {
            int32_t w = 0, h = 0;
            // Measures with any sizes and discards w and h, then arranges with 16-bit coordinates
            // taken separately from the input.
            module.measure(in.ConsumeIntegral<int32_t>(), in.ConsumeIntegral<int32_t>(), &w, &h);
            module.arrange(in.ConsumeIntegral<int16_t>(), in.ConsumeIntegral<int16_t>(),
                           in.ConsumeIntegral<int16_t>(), in.ConsumeIntegral<int16_t>());
          }
          break;
        case 5:
          if (module.drawn())
            in.ConsumeBool() ? module.activate() : module.deactivate();
          break;
        // Advances the platform timers by 0 to 2000, so ticks the module scheduled can fire
        // between other steps.
        case 6: platform::timers::advance(in.ConsumeIntegralInRange<uint64_t>(0, 2000)); break;
      }
    }
    // Drawn modules are deactivated before the host and module leave scope, whatever the last step
    // was.
    if (module.drawn())
      module.deactivate();
  }
  // The recorded display list, timer calls and shell calls are cleared so nothing one input left
  // builds up into the next.
  platform::gdiplus::clearDisplayList();
  platform::timers::clearCalls();
  platform::shell::clearCalls();
  return 0;
}
