// Running one oldest-generation module over test signals, block by block, as
// the editor's host does: every audio pin gets a buffer; an input's status is
// sent as an event when it starts or stops streaming; a module that asked to
// sleep is not called again until an input changes (then it is resumed), and
// its outputs hold their last sample meanwhile.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "gen1.h"
#include "signals.h"

namespace host {

class Gen1Runner {
 public:
  explicit Gen1Runner(Gen1Library& library) : library_(library) {}

  // Calls `main` and reads the description. False with a reason on failure.
  bool create(std::string* error);
  const Gen1ModuleInfo& info() const { return info_; }
  const std::vector<Gen1PinInfo>& pins() const { return pins_; }
  // A pin by index or by name; -1 when there is none.
  int findPin(const std::string& indexOrName) const;
  bool isAudio(int pin, int32_t direction) const;

  // Settings, before the first run.
  void setSampleRate(int rate) { rate_ = rate; }
  void setBlockSize(int size) { block_ = size; }
  void setStartClock(uint32_t clock) { startClock_ = clock; }
  // An audio input's signal; inputs left alone hold their default text as a
  // constant, in volts (one tenth: "5" is 0.5).
  void setInput(int pin, const Signal& signal);
  // What the host answers when the module asks whether a pin is wired.
  void setConnected(int pin) { connected_[pin] = true; }

  // Opens the module on the first call, then renders `samples` more samples.
  void run(int64_t samples);

  // Everything an audio output produced so far.
  const std::vector<float>& recorded(int pin) const { return recorded_[pin]; }
  // The module's status reports and sleep requests and the host's resumes,
  // one line each with its sample position.
  const std::vector<std::string>& log() const { return log_; }
  Gen1Module& module() { return *module_; }

 private:
  struct Change {
    int64_t sample;
    int pin;
    int32_t status;
  };
  void open();
  std::vector<Change> changesIn(int64_t from, int64_t to) const;
  void logCalls(size_t first, int64_t blockEnd);

  Gen1Library& library_;
  std::unique_ptr<Gen1Module> module_;
  Gen1ModuleInfo info_;
  std::vector<Gen1PinInfo> pins_;
  std::vector<Signal> signals_;
  std::vector<bool> connected_;
  std::vector<std::vector<float>> buffers_;
  std::vector<std::vector<float>> recorded_;
  std::vector<std::string> log_;
  int rate_ = 44100;
  int block_ = 64;
  uint32_t startClock_ = 0;
  bool opened_ = false;
  bool asleep_ = false;
  int64_t position_ = 0;
};

}  // namespace host
