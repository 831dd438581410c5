// The oldest generation's module kit: Gen1Module_base, the base of every
// module object, its pins, and the time-ordered event queue that splits each
// processing call at event times.
//
// Compiled into each library in one of two versions, chosen by the build
// setting GEN1_FULL_KIT: 1 is the fuller kit; 0 is the earlier one, which
// knows dispatcher opcodes 0-9 only, builds exactly the described pins, moves
// no event on resume, passes data events two arguments and has no delayed
// calls, no connection query and no pin value reads.
//
// All calls come on the host's audio thread; the kit takes no locks.
#pragma once

#include <cstdint>
#include <new>
#include <vector>

#include "gen1_abi.h"

#ifndef GEN1_FULL_KIT
#error "GEN1_FULL_KIT is a build setting of each library (0 or 1)"
#endif

class Gen1Module_base;

// Datatype of a pin that the host holds but no description binds: it has no
// variable and no event stores anything for it.
inline constexpr int32_t GEN1_DT_UNBOUND = -1;

class Gen1Pin {
 public:
  virtual ~Gen1Pin() = default;

  void init(Gen1Module_base* module, int index, int datatype, void* variable);
  int getStatus() const { return m_status; }
  int getDatatype() const { return m_datatype; }
  Gen1Module_base* getModule() const { return m_module; }
  void transmitStatus(uint32_t sampleClock, int status);
#if GEN1_FULL_KIT
  bool isConnected();
  // The sample of this audio pin's buffer at the module's current clock; 0.0
  // when the clock lies outside the block or there is no buffer.
  float getValue();
#endif
  // A pin value event: new status, then the value stored by datatype, then
  // the module's hook, which still sees PIN_STATUS_CHANGED.
  void onValueEvent(int status, int32_t value);

 private:
  void* m_variable = nullptr;
  Gen1Module_base* m_module = nullptr;
  int m_index = 0;
  int m_status = PIN_STATUS_STATIC;
  int m_datatype = GEN1_DT_UNBOUND;
};

#if GEN1_FULL_KIT
// A member function of the module to run at a sample clock.
struct Gen1DelayedCall {
  Gen1Module_base* module;
  int32_t spare;
  void (Gen1Module_base::*routine)();
};
#endif

// The kit's copy of a queued event.
struct Gen1EventNode {
  Gen1Event event;
#if GEN1_FULL_KIT
  // Set only by addDelayedCall: a delayed call runs only when the module
  // queued it, never from an address that came with a host event.
  Gen1DelayedCall* delayedCall;
#endif
  Gen1EventNode* next;
};

class Gen1Module_base {
 public:
  using SubProcess = void (Gen1Module_base::*)(int offset, int count);

  explicit Gen1Module_base(Gen1HostCallback callback);
  Gen1Module_base(const Gen1Module_base&) = delete;
  Gen1Module_base& operator=(const Gen1Module_base&) = delete;

  // Virtual operations in the kit's slot order.
  virtual void onPinStatusChange(Gen1Pin* pin);
  virtual ~Gen1Module_base();
  virtual void process(int offset, int count);
  virtual int32_t dispatch(int32_t opcode, int32_t index, int32_t value, void* pointer, uint32_t opt);
  virtual void open();
  virtual void close();
  virtual void reserved6(int, int);
  virtual void setSampleRate(float rate);
  virtual void setBlockSize(int size);
  virtual float getSampleRate();
  virtual int getBlockSize();
  virtual void handleEvent(Gen1EventNode* node);
  virtual bool getModuleProperties(Gen1ModuleProperties* properties);
  virtual bool getPinProperties(int index, Gen1PinProperties* properties);
  virtual bool onOpcode5(void* pointer);
  virtual bool onOpcode4(void* pointer);
  virtual void resume();
#if GEN1_FULL_KIT
  virtual void onDataEvent(uint32_t timeStamp, int32_t value, int16_t data);
#else
  virtual void onDataEvent(uint32_t timeStamp, int32_t value);
#endif

  uint32_t SampleClock() const { return m_sampleClock; }
  void setSampleClock(uint32_t clock) { m_sampleClock = clock; }
  // Null for an index the module does not hold.
  Gen1Pin* getPin(int index);
  template <class Module>
  void setSubProcess(void (Module::*routine)(int offset, int count)) {
    m_subProcess = static_cast<SubProcess>(routine);
  }
  bool eventsPending() const { return m_events != nullptr; }
  // Queued after every event stamped at or before it, so events of equal
  // time keep their order of arrival.
  void addEvent(const Gen1Event& event);
#if GEN1_FULL_KIT
  template <class Module>
  void addDelayedCall(uint32_t timeStamp, void (Module::*routine)()) {
    queueDelayedCall(timeStamp, static_cast<void (Gen1Module_base::*)()>(routine));
  }
#endif
  Gen1ModuleRecord* getRecord() { return &m_record; }
  // Answers 0 without calling when the module has no host callback.
  int32_t callHost(int32_t opcode, int32_t index = 0, int32_t value = 0, void* pointer = nullptr);

  static int32_t dispatcherEntry(Gen1ModuleRecord* record, int32_t opcode, int32_t index, int32_t value,
                                 void* pointer, uint32_t opt);
  static void processEntry(Gen1ModuleRecord* record, int32_t offset, int32_t count);

 protected:
  void emptySubProcess(int offset, int count);

  Gen1HostCallback m_hostCallback;
  Gen1ModuleRecord m_record;
  float m_sampleRate = 44100.0f;
  int m_blockSize = 1024;
  std::vector<Gen1Pin> m_pins;
  uint32_t m_sampleClock = 0;
  SubProcess m_subProcess;
  Gen1EventNode* m_events = nullptr;

 private:
#if GEN1_FULL_KIT
  void queueDelayedCall(uint32_t timeStamp, void (Gen1Module_base::*routine)());
#endif
  void insert(Gen1EventNode* node);
  static void freeNode(Gen1EventNode* node);
};

// Each library names its module class once with GEN1_MODULE; `main` creates
// the object through this.
Gen1ModuleRecord* gen1CreateModule(Gen1HostCallback callback);

#define GEN1_MODULE(ModuleClass)                                      \
  Gen1ModuleRecord* gen1CreateModule(Gen1HostCallback callback) {     \
    try {                                                             \
      ModuleClass* module = new (std::nothrow) ModuleClass(callback); \
      return module ? module->getRecord() : nullptr;                  \
    } catch (...) {                                                   \
      return nullptr;                                                 \
    }                                                                 \
  }
