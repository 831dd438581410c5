// Running one oldest-generation module over test signals, block by block, as
// the editor's host does: every audio pin gets a buffer; each input's status
// is sent as an event at the start and where it starts or stops streaming; a
// module that asked to sleep is not called again until an input changes
// (then it is resumed), and its outputs hold their last sample meanwhile.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "oldest_library.h"
#include "runner.h"
#include "schedule.h"
#include "signals.h"

namespace host {

class OldestRunner : private Runner::Driver {
 public:
  explicit OldestRunner(OldestLibrary& library) : library_(library), runner_(*this, 44100, 64, Runner::Written::Processed) {}

  // Calls `main` and reads the description. False with a reason on failure.
  bool create(std::string* error);
  const OldestModuleInfo& info() const { return info_; }
  const std::vector<OldestPinInfo>& pins() const { return pins_; }
  // A pin by index or by name; -1 when there is none.
  int findPin(const std::string& indexOrName) const;
  bool isAudio(int pin, int32_t direction) const;

  // Settings, before the first run.
  void setSampleRate(int rate) { runner_.setSampleRate(rate); }
  void setBlockSize(int size) { runner_.setBlockSize(size); }
  void setStartClock(uint32_t clock) { startClock_ = clock; }
  // The status reports, sleeps and resumes as lines (on unless turned off).
  void keepLog(bool on) { keepLog_ = on; }
  // An audio input's signal; inputs left alone hold their default text as a
  // constant, in volts (one tenth: "5" is 0.5).
  void setInput(int pin, const Signal& signal) { runner_.setInput(pin, signal); }
  // What the host answers when the module asks whether a pin is wired.
  void setConnected(int pin) { connected_[pin] = true; }

  // Opens the module on the first call, then renders `samples` more samples.
  bool run(int64_t samples, std::string* error = nullptr);
  Runner& runner() { return runner_; }

  // Everything an audio output produced so far.
  std::vector<float> recorded(int pin) const { return runner_.held(pin); }
  // The module's status reports and sleep requests and the host's resumes,
  // one line each with its sample position.
  const std::vector<std::string>& log() const { return log_; }
  OldestModule& module() { return *module_; }

 private:
  struct Change {
    int pin;
    int32_t status;
  };
  bool attach(std::string* error) override;
  void edge(int64_t at, int32_t pin, bool streaming, const Signal* replacement) override;
  bool sleepsUntil(int64_t end) const override { return asleep_ && !changes_.dueBefore(end); }
  void block(int64_t start, int count) override;
  int64_t steadyUntil() const override { return asleep_ ? INT64_MIN : changes_.nextAt(); }
  bool steadyBlock(int64_t start, int count) override {
    setClock(start);
    call(start, count);
    return !asleep_;
  }
  // The process call over a whole block, with its log (the clock set).
  void call(int64_t start, int count);
  // The host's sample clock and block start clock at a block's start.
  void setClock(int64_t start) {
    const uint32_t clock = startClock_ + static_cast<uint32_t>(start);
    module_->host.sampleClock = clock;
    module_->host.blockStart = clock;
  }
  void logCalls(size_t first, int64_t blockEnd);

  OldestLibrary& library_;
  Runner runner_;
  std::unique_ptr<OldestModule> module_;
  OldestModuleInfo info_;
  std::vector<OldestPinInfo> pins_;
  std::vector<bool> connected_;
  Schedule<Change> changes_;
  std::vector<std::string> log_;
  bool keepLog_ = true;
  uint32_t startClock_ = 0;
  bool opened_ = false;
  bool asleep_ = false;
};

}  // namespace host
