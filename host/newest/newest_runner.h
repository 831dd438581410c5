// A newest-generation module run over test signals the way the editor runs
// it: its audio pins get buffers, events are delivered at absolute samples
// in the block they fall in, and a module that asked to sleep gets no
// process call until an event comes for it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "newest_audio_host.h"
#include "newest_audio_module.h"
#include "newest_library.h"
#include "runner.h"
#include "schedule.h"
#include "signals.h"

namespace host {

class NewestRunner : private Runner::Driver {
 public:
  NewestRunner(int sampleRate = 44100, int blockSize = 64);
  // The block size is the host's (host().setBlockSize changes both).

  AudioHost& host() { return host_; }
  const AudioHost& host() const { return host_; }
  AudioModule& module() { return module_; }
  Runner& runner() { return runner_; }

  // Creates the module; opens it unless told not to.
  bool create(NewestLibrary& lib, const std::u16string& moduleId, std::string* error, bool open = true);
  // Audio pins (before the first run). At the start every input's state is
  // announced: a stream start, or a stream stop for one that does not stream.
  void addInput(int32_t pinId, const Signal& signal) { runner_.setInput(pinId, signal); }
  void addOutput(int32_t pinId) { runner_.addOutput(pinId); }
  // Events at absolute samples; the runner delivers them in their block.
  EventList& events() { return added_; }
  // The host's call log and the list of blocks (on unless turned off).
  void keepCalls(bool on);

  // The next `samples` samples, in blocks of the host's size. False, with a
  // reason, when the module broke a host rule (changed FP control, called
  // the unnamed slot) or a buffer could not be set.
  bool run(int64_t samples, std::string* error);
  int64_t position() const { return runner_.position(); }
  bool asleep() const { return asleep_; }

  struct Block {
    int64_t start;
    int32_t count;
    bool processed;  // false: the module slept through it
  };
  const std::vector<Block>& blocks() const { return blocks_; }
  // What the module wrote; Runner::sentinel() where it wrote nothing.
  const std::vector<float>& output(int32_t pinId) const { return runner_.written(pinId); }
  // As the host hears it: a sample the module did not write holds the one before.
  std::vector<float> heldOutput(int32_t pinId) const { return runner_.held(pinId); }

 private:
  bool attach(std::string* error) override;
  void edge(int64_t at, int32_t pin, bool streaming, const Signal* replacement) override;
  bool sleepsUntil(int64_t end) const override;
  bool mayLeaveUnwritten(int64_t end) const override {
    return !steady_ || !added_.empty() || schedule_.dueBefore(end);
  }
  void block(int64_t start, int count) override;
  bool ranToEnd() const override { return !asleep_; }
  int64_t steadyUntil() const override { return steady_ && added_.empty() ? schedule_.nextAt() : INT64_MIN; }
  bool steadyBlock(int64_t start, int count) override;
  // The module's process call and what it reported; true when it neither
  // asked to sleep nor changed a streaming state.
  bool process(int64_t start, int count);
  // This block's events, off the schedule into due_ (kept out of the
  // per-block path: most blocks bring none).
  [[gnu::noinline]] void takeDue(int64_t start, int count);
  void slept(int64_t start, int count) override;
  bool check(std::string* error) override;

  AudioHost host_;
  AudioModule module_;
  Runner runner_;
  EventList added_;
  Schedule<EventList::Entry> schedule_;
  EventList due_;
  std::vector<Block> blocks_;
  bool keepBlocks_ = true;
  bool asleep_ = false;
  // The last block ran whole with every output streaming and brought no
  // event: the next one is written whole unless an event changes things.
  bool steady_ = false;
  int streamingReports_ = -1;
  bool outputsStream_ = false;
  size_t checkedFp_ = 0;
  int checkedUnnamed_ = 0;
};

}  // namespace host
