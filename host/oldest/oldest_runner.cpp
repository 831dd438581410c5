/*
 * Drives one oldest-generation module through the shared Runner as its Driver. create calls
 * `main`, reads the pin descriptions, gives each audio input a constant from its default text and
 * registers each audio output. The first run hands the module its rate, block size, clocks and
 * connection answers, then opens it. Input edges wait in changes_ until the block that reaches
 * them, and a Sleep during process marks the module asleep until the next block resumes it.
 */
#include "oldest_runner.h"

#include "numbers.h"

namespace host {

bool OldestRunner::create(std::string* error) {
  module_ = std::make_unique<OldestModule>(library_.entry());
  if (!module_->valid()) {
    if (error)
      *error = library_.library().path() + ": main gave no module record";
    return false;
  }
  module_->moduleInfo(&info_);
  pins_ = module_->pins();
  for (const OldestPinInfo& pin : pins_) {
    if (isAudio(pin.index, kDirIn))
      runner_.setInput(pin.index, Signal::constant(voltsToSample(pin.defaultText)));
    else if (isAudio(pin.index, kDirOut))
      runner_.addOutput(pin.index);
  }
  // One connection answer per described pin, all false until setConnected marks one.
  connected_.assign(pins_.size(), false);
  return true;
}

int OldestRunner::findPin(const std::string& indexOrName) const { return host::findPin(pins_, indexOrName); }

bool OldestRunner::isAudio(int pin, int32_t direction) const {
  return pin >= 0 && static_cast<size_t>(pin) < pins_.size() && pins_[pin].datatype == kDtSample &&
         pins_[pin].direction == direction;
}

bool OldestRunner::attach(std::string*) {
  // The pin's variable is taken as the module's float* slot; it receives the Runner's buffer for
  // that pin.
  for (const OldestPinInfo& pin : pins_)
    if (pin.datatype == kDtSample && pin.variable)
      *static_cast<float**>(pin.variable) = runner_.buffer(pin.index);
  return true;
}

void OldestRunner::edge(int64_t at, int32_t pin, bool streaming, const Signal* replacement) {
  if (replacement)
    runner_.switchInput(pin, *replacement, static_cast<int>(at - runner_.blockStart()));
  changes_.add(at, {pin, streaming ? kStatusStreaming : kStatusChanged});
}

void OldestRunner::logCalls(size_t first, int64_t blockEnd) {
  const std::vector<OldestCall>& calls = module_->host.calls;
  for (size_t i = first; i < calls.size(); ++i) {
    const OldestCall& c = calls[i];
    if (c.opcode == oldest::callback::PinStatus) {
      // The status call carries a clock in its pointer; subtracting as 32 bits survives
      // wraparound, e.g. startClock_ 0xFFFFFFF0 and clock 0x10 give sample 32.
      int64_t sample = static_cast<int32_t>(static_cast<uint32_t>(c.pointer) - startClock_);
      std::string name = c.index >= 0 && static_cast<size_t>(c.index) < pins_.size() ? pins_[c.index].name : "?";
      log_.push_back(std::to_string(sample) + ": pin " + std::to_string(c.index) + " (" + name + ") " +
                     statusName(c.value));
    } else if (c.opcode == oldest::callback::Sleep) {
      log_.push_back(std::to_string(blockEnd) + ": sleep");
    }
  }
}

bool OldestRunner::run(int64_t samples, std::string* error) {
  OldestModule& m = *module_;
  if (!opened_) {
    m.host.keepCalls = keepLog_;
    m.setSampleRate(static_cast<float>(runner_.sampleRate()));
    m.setBlockSize(runner_.blockSize());
    m.host.sampleClock = startClock_;
    m.host.blockStart = startClock_;
    m.host.pinCount = static_cast<int32_t>(pins_.size());
    m.host.connected = connected_;
    // prepare hands the buffers to the module through attach, so they are in place before open.
    if (!runner_.prepare(error))
      return false;
    m.open();
    opened_ = true;
  }
  return runner_.run(samples, error);
}

void OldestRunner::block(int64_t start, int count) {
  OldestModule& m = *module_;
  setClock(start);
  if (asleep_) {
    if (keepLog_)
      log_.push_back(std::to_string(start) + ": resume");
    m.resume();
    asleep_ = false;
  }
  Schedule<Change>::Entry due;
  // Each change due inside this block is sent with its absolute clock, startClock_ plus its
  // sample.
  while (changes_.pop(start + count, &due))
    m.setPin(startClock_ + static_cast<uint32_t>(due.at), due.item.pin, due.item.status);
  // The module always runs over the whole block, so the Runner sees it written through.
  runner_.markProcessed(0, count);
  call(start, count);
}

void OldestRunner::call(int64_t start, int count) {
  OldestModule& m = *module_;
  const size_t before = m.host.calls.size();
  const int sleeps = m.host.sleeps;
  m.process(0, count);
  // Any Sleep during this call changed the counter; the next block resumes the module.
  asleep_ = m.host.sleeps != sleeps;
  if (keepLog_)
    logCalls(before, start + count);
}

}  // namespace host
