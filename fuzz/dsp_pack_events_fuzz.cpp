// A module of the DSP pack, picked by the first byte, through the library's
// exports: audio buffers of any samples and, block by block, event lists of
// pin values, stream starts and stops, MIDI and starts, of any size and pin.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "newest_audio_host.h"
#include "newest_audio_module.h"
#include "newest_events.h"
#include "newest_library.h"
#include "loaded_library.h"

namespace {

// Loaded once and shared by every input.
host::NewestLibrary& ostrand() { return loadedLibrary<host::NewestLibrary>("Ostrand.dll"); }

const char16_t* const kModules[] = {
    u"My Jy BpSeq",   u"My JY DSP",         u"My JY Exp2",           u"My Jy Foldback2",    u"My JY GateSwitch Logic",
    u"My JY Int to Index", u"My JY Keyzone", u"My JY MIDI Transpose", u"My JY Volts2Hz",    u"KVO LP Filter",
    u"My KVO Math",   u"My  KVO Max",       u"My KVO Multiply",      u"My KVO - Normalize", u"My KVO Kutoptimus",
    u"My KVO Rescaler"};

// Every module gets buffers for 16 pins, whichever of them it has.
constexpr int kPins = 16;
constexpr int kBlock = 64;

}  // namespace

// Loading the library here keeps its cost out of the first input.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  ostrand();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  // A fresh host and module for each input, so no state carries over between inputs.
  host::AudioHost audioHost(44100, kBlock);
  audioHost.keepCalls(false);
  host::AudioModule module;
  // The first consumed byte picks the module. A failed create aborts, because each listed id is
  // expected to exist.
  const char16_t* id = kModules[in.ConsumeIntegralInRange<size_t>(0, std::size(kModules) - 1)];
  if (module.create(ostrand(), id, audioHost) != host::kResultOk) {
    std::fprintf(stderr, "no module %s\n", host::toUtf8(id).c_str());
    std::abort();
  }
  module.open();
  // Every pin that is an audio pin takes a buffer; the others refuse one.
  std::vector<std::vector<float>> buffers(kPins, std::vector<float>(kBlock));
  // setBuffer is tried on every pin from 0 to 15.
  for (int32_t pin = 0; pin < kPins; ++pin)
    module.setBuffer(pin, buffers[static_cast<size_t>(pin)].data());
  int64_t start = 0;
  // At most 64 blocks, ending early once the input is used up.
  for (int blocks = 0; in.remaining_bytes() > 0 && blocks < 64; ++blocks) {
    const int count = in.ConsumeIntegralInRange(1, kBlock);
    for (int k = in.ConsumeIntegralInRange(0, 4); k > 0; --k) {
      std::vector<float>& b = buffers[in.ConsumeIntegralInRange<size_t>(0, kPins - 1)];
      const float v = in.ConsumeFloatingPoint<float>();
      // Fills from a random index to the block's end with one value. Buffers are reused, so the
      // values persist into later blocks.
      for (int i = in.ConsumeIntegralInRange(0, count - 1); i < count; ++i)
        b[static_cast<size_t>(i)] = v;
    }
    host::EventList events;
    for (int k = in.ConsumeIntegralInRange(0, 6); k > 0; --k) {
      const int64_t time = in.ConsumeIntegralInRange(0, count - 1);
      // The pin is either 0 to kPins inclusive, which is one past the last buffer, or any int32,
      // negatives included.
      const int32_t pin = in.ConsumeBool() ? in.ConsumeIntegralInRange(0, kPins) : in.ConsumeIntegral<int32_t>();
      switch (in.ConsumeIntegralInRange(0, 5)) {
        case 0: events.floatValue(time, pin, in.ConsumeFloatingPoint<float>()); break;
        case 1: events.intValue(time, pin, in.ConsumeIntegral<int32_t>(), in.ConsumeBool()
                                                                              ? host::EventList::Data::External
                                                                              : host::EventList::Data::Inline);
          break;
        case 2: in.ConsumeBool() ? events.streamStart(time, pin) : events.streamStop(time, pin); break;
        case 3: events.midi(time, pin, in.ConsumeBytes<uint8_t>(in.ConsumeIntegralInRange<size_t>(0, 12))); break;
        case 4: events.start(time); break;
        case 5: {
          // Any type and size the host may pass, its data where dataSize says.
          host::TimedEvent e{};
          // Event types 99 to 105 only.
          e.eventType = in.ConsumeIntegralInRange(99, 105);
          e.pinId = pin;
          std::vector<uint8_t> external = in.ConsumeBytes<uint8_t>(in.ConsumeIntegralInRange<size_t>(0, 16));
          e.dataSize = static_cast<int32_t>(external.size());
          // Inline storage is used only when the bytes fit in 8; otherwise the data goes out of
          // line, and dataSize still gives the length.
          if (external.size() <= 8 && in.ConsumeBool()) {
            std::copy(external.begin(), external.end(), e.inlineData);
            events.raw(time, e);
          } else {
            events.raw(time, e, &external);
          }
          break;
        }
      }
    }
    audioHost.setBlockStart(start);
    // Events are sliced to the block's count before processing.
    host::EventList block = events.slice(0, count);
    module.process(count, block.head());
    // The block start advances by the samples actually processed, so each block's start follows on
    // from the last.
    start += count;
  }
  // Checked once after all the blocks; the first floating-point violation is printed before
  // aborting.
  if (!module.fpViolations().empty()) {
    std::fprintf(stderr, "%s\n", module.fpViolations().front().c_str());
    std::abort();
  }
  return 0;
}
