// The host's audio interface for newest-generation modules (IMpAudioHost):
// what a module calls while it processes, answered and, when asked, logged.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "newest_com.h"
#include "newest_events.h"

namespace host {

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
  // One line for people: "sample 10: pin 2 stops streaming". A 4-byte value
  // is an integer output's (the only outputs of that size), other values are
  // MIDI messages, shown as bytes.
  std::string describe() const;
};

// IMpAudioHost: answers the block size and sample rate it was given, counts
// how often those are asked, and keeps the calls only while asked to.
class AudioHost : public HostObject {
 public:
  AudioHost(int sampleRate = 44100, int blockSize = 64);

  void setSampleRate(float rate) { sampleRate_ = rate; }
  void setBlockSize(int size) { blockSize_ = size; }
  float sampleRate() const { return sampleRate_; }
  int blockSize() const { return blockSize_; }
  // Where the current block starts, for the calls' absolute positions.
  void setBlockStart(int64_t sample) { blockStart_ = sample; }

  // The call log (on unless turned off), and a watcher that sees each call.
  void keepCalls(bool on) { keepCalls_ = on; }
  void watch(std::function<void(const AudioHostCall&)> watcher) { watcher_ = std::move(watcher); }
  const std::vector<AudioHostCall>& calls() const { return calls_; }
  void clearCalls() { calls_.clear(); }
  // The calls of one kind (and pin, when given).
  std::vector<AudioHostCall> callsOf(AudioHostCall::Kind kind, int pinId = -1) const;
  int blockSizeQueries() const { return blockSizeQueries_; }
  int sampleRateQueries() const { return sampleRateQueries_; }
  int unnamedCalls() const { return unnamedCalls_; }
  int sleepRequests() const { return sleepRequests_; }
  // Streaming states the modules reported: how many so far, and the last
  // one of a pin (false for a pin never reported).
  int streamingReports() const { return streamingReports_; }
  bool streams(int32_t pinId) const;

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
  void record(AudioHostCall&& call);
  AudioHostCall call(AudioHostCall::Kind kind, int32_t position, int32_t pinId) const;

  Interface audio_;
  float sampleRate_;
  int blockSize_;
  int64_t blockStart_ = 0;
  bool keepCalls_ = true;
  std::function<void(const AudioHostCall&)> watcher_;
  std::vector<AudioHostCall> calls_;
  int blockSizeQueries_ = 0;
  int sampleRateQueries_ = 0;
  int unnamedCalls_ = 0;
  int sleepRequests_ = 0;
  int streamingReports_ = 0;
  std::vector<int32_t> streamingPins_;
};

}  // namespace host
