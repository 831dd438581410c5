// One newest-generation DSP module object made by a library's factory,
// driven by slot. Every call into it is checked for a changed floating-point
// control register.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "newest_audio_host.h"
#include "newest_library.h"

namespace host {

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

class AudioModule {
 public:
  AudioModule() = default;
  AudioModule(const AudioModule&) = delete;
  AudioModule& operator=(const AudioModule&) = delete;
  ~AudioModule() { release(); }

  // The factory's status; on success the object holds the one reference.
  int32_t create(NewestLibrary& lib, const std::u16string& moduleId, AudioHost& host);
  void* object() const { return object_; }
  int32_t open();
  int32_t setBuffer(int32_t pinId, float* buffer);
  void process(int32_t count, TimedEvent* events) {
    if (inRun_)
      return callSlot<void>(object_, slot::Process, count, static_cast<const TimedEvent*>(events));
    processGuarded(count, events);
  }
  int32_t receiveGuiMessage(int32_t id, int32_t size, const void* data);
  // Gives back the host's reference; returns the count the module reports.
  int32_t release();

  // Process calls between these two are judged together: the registers are
  // read when a run starts and when it ends, not around every block.
  void beginRun();
  void endRun();

  // One line per call that left the control registers changed (they are
  // put back each time, so later calls are judged on their own).
  const std::vector<std::string>& fpViolations() const { return fpViolations_; }

 private:
  // Runs `call` and checks the control registers around it.
  template <class F>
  auto guarded(const char* name, F call);
  void processGuarded(int32_t count, TimedEvent* events);

  void* object_ = nullptr;
  std::vector<std::string> fpViolations_;
  bool inRun_ = false;
  FpControl runStart_;
};

}  // namespace host
