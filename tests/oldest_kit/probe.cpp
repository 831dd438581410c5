// A module that records what the kit does to it, for the kit's tests. Built
// on both versions of the kit.
#include <cstring>

#include "gen1_module.h"
#include "probe_trace.h"

// The probe records each kit call it sees into trace, and trace is the variable of the "Trace"
// output pin, so a test reads every entry back through that pin.
class ProbeModule : public Gen1Module_base {
 public:
  explicit ProbeModule(Gen1HostCallback callback) : Gen1Module_base(callback) {
    // The stretch entries in the trace come from run, which is handed to the base class here.
    setSubProcess(&ProbeModule::run);
  }

  bool getModuleProperties(Gen1ModuleProperties* properties) override {
    properties->name = "Probe";
    properties->identifier = "Probe Id";
    properties->about = "records kit calls";
    return true;
  }

  bool getPinProperties(int index, Gen1PinProperties* properties) override {
    struct Row {
      const char* name;
      int32_t direction, datatype;
      void* variable;
    };
    // Rows are indexed by the pin constants in probe_trace.h, so their order must stay In, Out,
    // Trace, Enum, Bool, Text, Float to match kProbeIn through kProbeFloat.
    const Row rows[kProbePins] = {
        {"In", DR_IN, DT_FSAMPLE, &in},
        {"Out", DR_OUT, DT_FSAMPLE, &out},
        {"Trace", DR_OUT, DT_MIDI, &trace},
        {"Enum", DR_IN, DT_ENUM, &enumCell.value},
        {"Bool", DR_IN, DT_BOOL, &boolCell.value},
        // The kit hands a text pin's value to the host and stores nothing,
        // so the pin needs no variable.
        {"Text", DR_IN, DT_TEXT, nullptr},
        {"Float", DR_IN, DT_FLOAT, &floatValue},
    };
    // An index outside 0 to kProbePins - 1 returns false and leaves properties untouched.
    if (index < 0 || index >= kProbePins)
      return false;
    properties->variable = rows[index].variable;
    properties->direction = rows[index].direction;
    properties->datatype = rows[index].datatype;
    properties->name = rows[index].name;
    // Every input gets the default text "1" and every output gets none.
    properties->default_text = rows[index].direction == DR_IN ? "1" : nullptr;
    return true;
  }

  void onPinStatusChange(Gen1Pin* pin) override {
    ProbeEntry& e = record(kProbeHook);
    // The pin index is the pointer distance from pin 0, which holds only while the pins sit in one
    // array.
    e.a = static_cast<int32_t>(pin - getPin(0));
    e.b = pin->getStatus();
    e.c = statuses();
#if GEN1_FULL_KIT
    e.d = pin->isConnected();
    e.value = getPin(kProbeIn)->getValue();
#endif
  }

#if GEN1_FULL_KIT
  void onDataEvent(uint32_t timeStamp, int32_t value, int16_t data) override {
    ProbeEntry& e = record(kProbeData);
    e.a = static_cast<int32_t>(timeStamp);
    e.b = value;
    e.c = data;
    // For example, a data event at time 10 with value 100 and data 5 queues delayed for time 15.
    // The cast to uint16_t turns a negative data of -1 into a delay of 65535.
    if (value == kProbeQueueDelayedCall)
      addDelayedCall(timeStamp + static_cast<uint16_t>(data), &ProbeModule::delayed);
  }
#else
  void onDataEvent(uint32_t timeStamp, int32_t value) override {
    ProbeEntry& e = record(kProbeData);
    e.a = static_cast<int32_t>(timeStamp);
    e.b = value;
  }
#endif

 private:
  // Entries are appended until all 256 are used. After that, every record overwrites one static
  // entry that the trace never shows, and count stays at 256. Each entry is zeroed first, so
  // fields a hook leaves unset read 0.
  ProbeEntry& record(ProbeKind kind) {
    static ProbeEntry overflow;
    ProbeEntry& e = trace.count < static_cast<int32_t>(sizeof trace.entries / sizeof trace.entries[0])
                        ? trace.entries[trace.count++]
                        : overflow;
    e = ProbeEntry{};
    e.kind = kind;
    e.clock = SampleClock();
    return e;
  }

  // Four bits per pin, pin i at bits 4i to 4i+3. For example, pin 2 with status 3 adds 0x300. The
  // seven pins fill 28 bits, and a pin that is missing contributes 0.
  int32_t statuses() {
    int32_t packed = 0;
    for (int i = 0; i < kProbePins; ++i)
      if (Gen1Pin* pin = getPin(i))
        packed |= pin->getStatus() << (4 * i);
    return packed;
  }

  void run(int offset, int count) {
    ProbeEntry& e = record(kProbeStretch);
    e.a = offset;
    e.b = count;
    e.c = statuses();
    e.d = getBlockSize();
    e.value = getSampleRate();
    // out stays null until the kit supplies a buffer. Once it does, samples offset to offset +
    // count - 1 are set to the Float pin's value.
    if (out)
      for (int i = offset; i < offset + count; ++i)
        out[i] = floatValue;
  }

#if GEN1_FULL_KIT
  void delayed() { record(kProbeDelayed).a = 7; }
#endif

  float* in = nullptr;
  float* out = nullptr;
  ProbeTrace trace{};
  // Guards beside the small variables show a store wider than the pin's type.
  struct {
    int16_t value = 0;
    int16_t guard = 0x7777;
  } enumCell;
  struct {
    bool value = false;
    // The bool and its three guard bytes make four bytes, so a 32-bit store into value reaches
    // every guard byte.
    uint8_t guard[3] = {0x77, 0x77, 0x77};
  } boolCell;
  float floatValue = 0.0f;
};

GEN1_MODULE(ProbeModule)
