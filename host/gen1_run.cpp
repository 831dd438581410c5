/*
 * Runs a first-generation module block by block and records every audio output. create reads the
 * module's info and pins and gives each input a constant signal from its default text. open passes
 * the rate, block size, start clock and connected flags to the module, then points each audio
 * pin's variable at a buffer of its own. run fills the input buffers from their signals, delivers
 * status changes, processes and appends the outputs. Once the module asks to sleep, blocks with no
 * status change skip processing and hold the last output sample; the next change resumes it, and
 * both are written to the log.
 */
#include "gen1_run.h"

#include <algorithm>
#include "numbers.h"

namespace host {

namespace {


}  // namespace

bool Gen1Runner::create(std::string* error) {
  module_ = std::make_unique<Gen1Module>(library_.entry());
  if (!module_->valid()) {
    if (error)
      *error = library_.library().path() + ": main gave no module record";
    return false;
  }
  module_->moduleInfo(&info_);
  pins_ = module_->pins();
  signals_.clear();
  for (const Gen1PinInfo& pin : pins_)
    signals_.push_back(Signal::constant(pin.direction == gen1::kDirIn ? voltsToSample(pin.defaultText) : 0.0));
  // One slot per pin; setConnected has to come before open, since open copies connected_ into the
  // module.
  recorded_.assign(pins_.size(), {});
  connected_.assign(pins_.size(), false);
  return true;
}

int Gen1Runner::findPin(const std::string& indexOrName) const { return host::findPin(pins_, indexOrName); }

bool Gen1Runner::isAudio(int pin, int32_t direction) const {
  return pin >= 0 && static_cast<size_t>(pin) < pins_.size() && pins_[pin].datatype == gen1::kDtFSample &&
         pins_[pin].direction == direction;
}

void Gen1Runner::setInput(int pin, const Signal& signal) { signals_[pin] = signal; }

void Gen1Runner::open() {
  Gen1Module& m = *module_;
  m.setSampleRate(static_cast<float>(rate_));
  m.setBlockSize(block_);
  m.host.sampleClock = startClock_;
  m.host.blockStart = startClock_;
  m.host.pinCount = static_cast<int32_t>(pins_.size());
  m.host.connected = connected_;
  buffers_.assign(pins_.size(), std::vector<float>(static_cast<size_t>(block_), 0.0f));
  // The module reads and writes its audio through these pointers, so buffers_ must not be
  // reallocated after open.
  for (const Gen1PinInfo& pin : pins_)
    if (pin.datatype == gen1::kDtFSample && pin.variable)
      *static_cast<float**>(pin.variable) = buffers_[pin.index].data();
  m.open();
  opened_ = true;
}

// Status events of the inputs within samples [from, to): each input's status
// at sample 0, and where it starts or stops streaming.
std::vector<Gen1Runner::Change> Gen1Runner::changesIn(int64_t from, int64_t to) const {
  std::vector<Change> changes;
  for (const Gen1PinInfo& pin : pins_) {
    if (!isAudio(pin.index, gen1::kDirIn))
      continue;
    const Signal& s = signals_[pin.index];
    auto at = [&](int64_t sample, int32_t status) {
      if (sample >= from && sample < to)
        changes.push_back({sample, pin.index, status});
    };
    if (!s.streaming()) {
      at(0, gen1::kStatusChanged);
      continue;
    }
    // For a signal streaming from 1000 to 66150 this gives Changed at 0, Streaming at 1000 and
    // Changed at 66150, each only in the block that holds its sample.
    bool streamsAtStart = s.streamFrom() <= 0 && s.streamTo() > 0;
    at(0, streamsAtStart ? gen1::kStatusStreaming : gen1::kStatusChanged);
    if (s.streamFrom() < s.streamTo()) {
      if (s.streamFrom() > 0)
        at(s.streamFrom(), gen1::kStatusStreaming);
      if (s.streamTo() > 0)
        at(s.streamTo(), gen1::kStatusChanged);
    }
  }
  // A stable sort keeps pins in pin order when several change at the same sample.
  std::stable_sort(changes.begin(), changes.end(),
                   [](const Change& a, const Change& b) { return a.sample < b.sample; });
  return changes;
}

void Gen1Runner::logCalls(size_t first, int64_t blockEnd) {
  const std::vector<Gen1Call>& calls = module_->host.calls;
  for (size_t i = first; i < calls.size(); ++i) {
    const Gen1Call& c = calls[i];
    if (c.opcode == gen1::hostop::PinStatus) {
      // The call carries the absolute clock; subtracting the start and reading the difference as
      // int32 gives the sample from the start, even when the uint32 clock has wrapped.
      int64_t sample = static_cast<int32_t>(static_cast<uint32_t>(c.pointer) - startClock_);
      std::string name = c.index >= 0 && static_cast<size_t>(c.index) < pins_.size() ? pins_[c.index].name : "?";
      log_.push_back(std::to_string(sample) + ": pin " + std::to_string(c.index) + " (" + name + ") " +
                     gen1::statusName(c.value));
    } else if (c.opcode == gen1::hostop::Sleep) {
      // A sleep call carries no sample, so it is logged at the end of the block that made it.
      log_.push_back(std::to_string(blockEnd) + ": sleep");
    }
  }
}

void Gen1Runner::run(int64_t samples) {
  if (!opened_)
    open();
  Gen1Module& m = *module_;
  const int64_t end = position_ + samples;
  while (position_ < end) {
    // The last block is shorter when the remaining count is not a whole number of blocks.
    const int n = static_cast<int>(std::min<int64_t>(block_, end - position_));
    const uint32_t clock = startClock_ + static_cast<uint32_t>(position_);
    std::vector<Change> changes = changesIn(position_, position_ + n);
    for (const Gen1PinInfo& pin : pins_)
      if (isAudio(pin.index, gen1::kDirIn))
        signals_[pin.index].render(position_, buffers_[pin.index].data(), n);

    // An asleep module is only woken by a status change; without one it is not called at all.
    if (asleep_ && changes.empty()) {
      // Asleep: the outputs hold the last sample the module wrote.
      for (const Gen1PinInfo& pin : pins_)
        if (isAudio(pin.index, gen1::kDirOut)) {
          // Outputs that have recorded nothing yet hold 0.
          float held = recorded_[pin.index].empty() ? 0.0f : recorded_[pin.index].back();
          recorded_[pin.index].insert(recorded_[pin.index].end(), static_cast<size_t>(n), held);
        }
      position_ += n;
      continue;
    }
    m.host.sampleClock = clock;
    m.host.blockStart = clock;
    // Resuming comes before setPin, so the module is awake when it receives the changes.
    if (asleep_) {
      log_.push_back(std::to_string(position_) + ": resume");
      m.resume();
      asleep_ = false;
    }
    for (const Change& c : changes)
      m.setPin(startClock_ + static_cast<uint32_t>(c.sample), c.pin, c.status);

    const size_t before = m.host.calls.size();
    m.process(0, n);
    // Any Sleep among this block's new calls puts the module to sleep from the next block on.
    for (size_t i = before; i < m.host.calls.size(); ++i)
      asleep_ = asleep_ || m.host.calls[i].opcode == gen1::hostop::Sleep;
    logCalls(before, position_ + n);
    // Only the n samples processed are recorded, so a short last block adds no stale values.
    for (const Gen1PinInfo& pin : pins_)
      if (isAudio(pin.index, gen1::kDirOut))
        recorded_[pin.index].insert(recorded_[pin.index].end(), buffers_[pin.index].begin(),
                                    buffers_[pin.index].begin() + n);
    position_ += n;
  }
}

}  // namespace host
