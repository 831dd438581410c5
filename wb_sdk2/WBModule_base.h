// Older-generation kit, DSP side: WBModule_base, the base of every DSP
// object, and WBPin, one per DSP pin.
//
// The host reaches an object only through its WBModuleRecord. Calls into one
// object never overlap; the kit takes no locks and starts no threads.
#pragma once

#include <memory>

#include "wb_sdk2.h"

class WBModule_base;

// A processing routine: (bufferOffset, sampleFrames) of the module class,
// kept in three words whose first is the plain entry the host calls with the
// object first. The entry is a static thunk per routine, so routines compare
// by thunk; the other two words are always 0.
struct WBProcessFunction {
  WBProcessEntry entry = nullptr;
  intptr_t word1 = 0;
  intptr_t word2 = 0;
  bool operator==(const WBProcessFunction&) const = default;
};
#if WB_SDK2_32BIT
static_assert(sizeof(WBProcessFunction) == 12);
#endif

namespace wb_sdk2_detail {
template <class R>
struct RoutineClass;
template <class C>
struct RoutineClass<void (C::*)(int, int)> {
  using type = C;
};
template <class C>
struct RoutineClass<void (C::*)(int, int) noexcept> {
  using type = C;
};

template <auto Routine>
void processThunk(void* object, int32_t bufferOffset, int32_t sampleFrames) {
  using C = typename RoutineClass<decltype(Routine)>::type;
  // The record's object is the WBModule_base; cast down from there.
  C* self = static_cast<C*>(static_cast<WBModule_base*>(object));
  try {
    (self->*Routine)(bufferOffset, sampleFrames);
  } catch (...) {
    // Nothing may cross into the host; the run's output is what was written.
  }
}
}  // namespace wb_sdk2_detail

// WB_PROCESS(Module::processPulse): the routine record for setProcessFunction.
template <auto Routine>
WBProcessFunction wbProcessFunction() {
  return {&wb_sdk2_detail::processThunk<Routine>, 0, 0};
}
#define WB_PROCESS(routine) (::wbProcessFunction<&routine>())

class WBPin {
 public:
  WBPin() = default;
  WBPin(const WBPin&) = delete;
  WBPin& operator=(const WBPin&) = delete;
  virtual ~WBPin() = default;

  // Binds the pin. Without a variable, enum, bool, float, int and sample pins
  // use m_storage (a sample pin fetches its buffer address from the host
  // now, once); other types have no storage.
  void init(WBModule_base* module, int index, int32_t datatype, void* variable);

  // Tells the host that this output behaves as `status` from sampleClock on.
  void transmitStatus(uint32_t sampleClock, int32_t status);

  // The host reported a change: the module's hook sees `status`; CHANGED
  // then turns back into STATIC.
  void onStatusUpdate(int32_t status);

  // The sample of this pin's buffer at the current sample clock; 0.0 for a
  // pin that is not a sample pin, without a buffer, or read outside the block.
  float getValue();

#if WB_SDK2_PIN_CONNECTED
  bool isConnected();
#endif

  // False for a pin that neither the table nor expansion bound; such a pin
  // ignores events.
  bool isBound() const { return m_module != nullptr; }

  void* m_variable = nullptr;
  WBModule_base* m_module = nullptr;
  int m_index = 0;
  int32_t m_status = PIN_STATUS_STATIC;
  int32_t m_datatype = DT_ENUM;
  union Storage {
    int16_t asShort;
    uint8_t asByte;
    float asFloat;
    int32_t asInt;
    float* asBuffer;
  } m_storage{};
};

class WBModule_base {
 public:
  WBModule_base(WBHostCallback callback, int32_t hostValue);
  WBModule_base(const WBModule_base&) = delete;
  WBModule_base& operator=(const WBModule_base&) = delete;

  virtual ~WBModule_base();
  virtual void onPinStatusChange(WBPin* pin);
  virtual void handleEvent(WBEvent* e);
  virtual intptr_t dispatch(int32_t opcode, int32_t index, int32_t value, void* pointer, WBOpt opt);
  virtual void open();
  virtual void close();
  virtual void reserved6();
  virtual void setSampleRate(float sampleRate);
  virtual void setBlockSize(int blockSize);
  virtual float getSampleRate();
  virtual int getBlockSize();
  virtual bool getPinProperties(int index, WBPinProperties* properties);
  virtual int reserved12();
  virtual int reserved13();
  virtual void resume();
  virtual void reset(int value);
  virtual void onDataEvent(uint32_t time_stamp, int32_t value, int16_t data);
  virtual void onGuiNotify(int32_t value, int32_t index, void* pointer);

  // The host callback with this object's record first; 0 without a callback.
  intptr_t callHost(int32_t opcode, int32_t index = 0, int32_t value = 0, void* pointer = nullptr,
                    WBOpt opt = 0);
  // Asked anew on every call: the clock of the sample at bufferOffset in a
  // process call, the event's time stamp during an event.
  uint32_t SampleClock();
  // Pin by DSP index; null when there are no pins or the index is outside.
  WBPin* getPin(int index);
  int getPinCount() const { return m_pinCount; }
  // Installs a routine; the host hears of it only when it differs from the
  // current one, and only after the record holds the new entry.
  void setProcessFunction(const WBProcessFunction& routine);
  // The host's list of copies of this module: the first copy, then, asked
  // through a listed copy's own record, the copy after it; null at the end.
  WBModule_base* firstClone();
  WBModule_base* nextClone();
  // Clears the description, then asks getPinProperties.
  bool queryPinProperties(int index, WBPinProperties* properties);

  WBModuleRecord* record() { return &m_record; }
  const WBProcessFunction& processFunction() const { return m_processFunction; }

  static intptr_t dispatcherEntry(WBModuleRecord* record, int32_t opcode, int32_t index, int32_t value,
                                  void* pointer, WBOpt opt);
  static void eventEntry(void* object, WBEvent* e);

  void defaultProcess(int bufferOffset, int sampleFrames);

 protected:
  WBHostCallback wbaudioMaster;
  WBModuleRecord m_record;
  float m_sampleRate = 44100.0f;
  int m_blockSize = 1024;
  std::unique_ptr<WBPin[]> m_pins;
  int m_pinCount = 0;
  WBProcessFunction m_processFunction;
};

// A DSP pin is described without IO_UI_COMMUNICATION, or with it and
// IO_DSP_VISIBLE; every other pin lives only between the host and the GUI.
inline bool wbIsDspPin(int32_t flags) {
  return (flags & IO_UI_COMMUNICATION) == 0 || (flags & IO_DSP_VISIBLE) != 0;
}
