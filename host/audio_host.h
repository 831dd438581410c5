// The host's audio side for newest-generation modules: the audio host
// interface a module talks to, the event lists the host hands to process,
// and a runner that drives one module block by block the way the editor does
// (buffers, events at sample positions, sleeping modules left alone).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "com.h"
#include "gen3.h"
#include "signals.h"

namespace host {

// The event record process takes: host-owned, valid for one call.
struct TimedEvent {
  int32_t timeDelta;   // sample offset within the block
  int32_t eventType;   // kEvent*
  int32_t pinId;
  int32_t dataSize;
  uint8_t inlineData[8];
  const void* externalData;  // used instead of inlineData when not null
  TimedEvent* next;
};
#if defined(_WIN32) && !defined(_WIN64)
static_assert(sizeof(TimedEvent) == 32);
#endif

enum : int32_t {
  kEventPinValue = 100,
  kEventStreamStart = 101,
  kEventStreamStop = 102,
  kEventMidi = 103,
  kEventStart = 104,
};

namespace slot {
// The host's audio interface as modules call it.
enum : int { SetPinValue = 3, SetPinStreamingState = 4, RequestSleep = 5, Unnamed = 6, GetBlockSize = 7,
             GetSampleRate = 8 };
}  // namespace slot

// One call a module made to the host.
struct AudioHostCall {
  enum class Kind { SetPinValue, SetPinStreamingState, RequestSleep, Unnamed };
  Kind kind = Kind::SetPinValue;
  int64_t blockStart = 0;  // absolute sample of the block being processed
  int32_t position = -1;   // block position the module gave; -1 for calls without one
  int32_t pinId = -1;
  int32_t streaming = 0;
  std::vector<uint8_t> data;

  // Absolute sample of the call (the block start for calls without a position).
  int64_t sample() const { return blockStart + (position < 0 ? 0 : position); }
  bool isValue() const { return kind == Kind::SetPinValue; }
  // A 4-byte value read as int or float.
  int32_t intValue() const;
  float floatValue() const;
  // One line for people: "sample 10: pin 2 stops streaming".
  std::string describe() const;
};

// IMpAudioHost: records every call with its position, answers the block size
// and sample rate it was given, counts how often those are asked.
class AudioHost : public HostObject {
 public:
  AudioHost(int sampleRate = 44100, int blockSize = 64);

  void setSampleRate(float rate) { sampleRate_ = rate; }
  void setBlockSize(int size) { blockSize_ = size; }
  float sampleRate() const { return sampleRate_; }
  int blockSize() const { return blockSize_; }
  // Where the current block starts, for the calls' absolute positions.
  void setBlockStart(int64_t sample) { blockStart_ = sample; }

  const std::vector<AudioHostCall>& calls() const { return calls_; }
  void clearCalls() { calls_.clear(); }
  // The calls of one kind (and pin, when given).
  std::vector<AudioHostCall> callsOf(AudioHostCall::Kind kind, int pinId = -1) const;
  int blockSizeQueries() const { return blockSizeQueries_; }
  int sampleRateQueries() const { return sampleRateQueries_; }
  int unnamedCalls() const { return unnamedCalls_; }

 private:
  static int32_t HOST_STDCALL setPinValueSlot(void* self, int32_t position, int32_t pinId, int32_t size,
                                              const void* data);
  static int32_t HOST_STDCALL setPinStreamingStateSlot(void* self, int32_t position, int32_t pinId,
                                                       int32_t streaming);
  static int32_t HOST_STDCALL requestSleepSlot(void* self);
  static int32_t HOST_STDCALL unnamedSlot(void* self);
  static int32_t HOST_STDCALL getBlockSizeSlot(void* self, int32_t* size);
  static int32_t HOST_STDCALL getSampleRateSlot(void* self, float* rate);
  static AudioHost* of(void* itf) { return static_cast<AudioHost*>(ownerOf(itf)); }
  static const AnySlot kTable[9];
  AudioHostCall& record(AudioHostCall::Kind kind, int32_t position, int32_t pinId);

  Interface audio_;
  float sampleRate_;
  int blockSize_;
  int64_t blockStart_ = 0;
  std::vector<AudioHostCall> calls_;
  int blockSizeQueries_ = 0;
  int sampleRateQueries_ = 0;
  int unnamedCalls_ = 0;
};

// Builds the list process takes. Events keep the order they were added in;
// times are 64-bit so a runner can schedule at absolute samples and slice.
class EventList {
 public:
  enum class Data { Inline, External };

  EventList& intValue(int64_t time, int32_t pinId, int32_t value, Data where = Data::Inline);
  EventList& floatValue(int64_t time, int32_t pinId, float value, Data where = Data::Inline);
  EventList& streamStart(int64_t time, int32_t pinId);
  EventList& streamStop(int64_t time, int32_t pinId);
  // Messages longer than 8 bytes are always external.
  EventList& midi(int64_t time, int32_t pinId, std::vector<uint8_t> bytes, Data where = Data::Inline);
  EventList& start(int64_t time);
  // Any record, as given (for hosts that break the contract); when external
  // is given, externalData points to a copy of it and dataSize is left as set.
  EventList& raw(int64_t time, const TimedEvent& event, const std::vector<uint8_t>* external = nullptr);

  bool empty() const { return entries_.empty(); }
  size_t size() const { return entries_.size(); }
  // The linked records; valid until the list changes.
  TimedEvent* head();
  // The events in [from, to), times made relative to from, ordered by time
  // (events of one time keep their order).
  EventList slice(int64_t from, int64_t to) const;

 private:
  struct Entry {
    int64_t time;
    TimedEvent event;
    std::vector<uint8_t> external;
    bool useExternal;
  };
  EventList& add(int64_t time, int32_t type, int32_t pinId, const void* data, int32_t size, Data where);

  std::vector<Entry> entries_;
  std::vector<TimedEvent> linked_;
};

// The floating-point control registers a module must leave as it found them
// (SSE control and status without the sticky exception flags; x87 control).
struct FpControl {
  uint32_t mxcsr = 0;
  uint16_t x87 = 0;
  bool operator==(const FpControl& o) const { return mxcsr == o.mxcsr && x87 == o.x87; }
  bool operator!=(const FpControl& o) const { return !(*this == o); }
  static FpControl read();
  static void write(const FpControl& c);
  std::string describe() const;
};

// One module object made by a library's factory. Every call into it is
// checked for a changed floating-point control register.
class AudioModule {
 public:
  AudioModule() = default;
  AudioModule(const AudioModule&) = delete;
  AudioModule& operator=(const AudioModule&) = delete;
  ~AudioModule() { release(); }

  // The factory's status; on success the object holds the one reference.
  int32_t create(Gen3Library& lib, const std::u16string& moduleId, AudioHost& host);
  void* object() const { return object_; }
  int32_t open();
  int32_t setBuffer(int32_t pinId, float* buffer);
  void process(int32_t count, TimedEvent* events);
  int32_t receiveGuiMessage(int32_t id, int32_t size, const void* data);
  // Gives back the host's reference; returns the count the module reports.
  int32_t release();

  // One line per call that left the control registers changed (they are
  // put back each time, so later calls are judged on their own).
  const std::vector<std::string>& fpViolations() const { return fpViolations_; }

 private:
  void checkFp(const FpControl& before, const char* call);

  void* object_ = nullptr;
  std::vector<std::string> fpViolations_;
};

// A patch of one module: its declared audio pins get buffers, inputs are
// rendered from signals, events are delivered at absolute samples, and a
// module that asked to sleep gets no process call until an event comes for it.
class BlockRunner {
 public:
  // Outputs are filled with this before every block, so the samples a
  // module did not write stay recognisable.
  static float sentinel();
  static bool isSentinel(float v);

  BlockRunner(int sampleRate = 44100, int blockSize = 64);

  AudioHost& host() { return host_; }
  const AudioHost& host() const { return host_; }
  AudioModule& module() { return module_; }

  // Creates the module; opens it unless told not to.
  bool create(Gen3Library& lib, const std::u16string& moduleId, std::string* error, bool open = true);
  // Declares audio pins (before the first run). A streaming signal gets its
  // stream start and stop events at its range.
  void addInput(int32_t pinId, const Signal& signal);
  void addOutput(int32_t pinId);
  // Events at absolute samples; the runner delivers them in their block.
  EventList& events() { return scheduled_; }

  // The next `samples` samples, in blocks of the host's size. False, with a
  // reason, when the module broke a host rule (changed FP control, called
  // the unnamed slot) or a buffer could not be set.
  bool run(int64_t samples, std::string* error);
  int64_t position() const { return position_; }
  bool asleep() const { return asleep_; }

  struct Block {
    int64_t start;
    int32_t count;
    bool processed;  // false: the module slept through it
  };
  const std::vector<Block>& blocks() const { return blocks_; }
  // What the module wrote; sentinel() where it wrote nothing.
  const std::vector<float>& output(int32_t pinId) const;
  // As the host hears it: a sample the module did not write holds the one before.
  std::vector<float> heldOutput(int32_t pinId) const;

 private:
  struct Input {
    int32_t pinId;
    Signal signal;
    std::vector<float> buffer;
  };
  struct Output {
    int32_t pinId;
    std::vector<float> buffer;
    std::vector<float> samples;
  };
  bool assignBuffers(std::string* error);

  AudioHost host_;
  AudioModule module_;
  std::vector<Input> inputs_;
  std::vector<Output> outputs_;
  EventList scheduled_;
  std::vector<Block> blocks_;
  int64_t position_ = 0;
  bool asleep_ = false;
  bool buffersAssigned_ = false;
  size_t checkedFp_ = 0;
  int checkedUnnamed_ = 0;
};

}  // namespace host
