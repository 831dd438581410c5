/*
 * Drives one audio module through a block runner built with this object. For each block it merges
 * newly added events into a time-ordered schedule, hands the module the events due in that block,
 * and tracks whether the module asked to sleep and whether all its outputs stream. run brackets
 * the runner's work with the module's run checks, and check reports each floating-point register
 * change and each call to a forbidden host slot once.
 */
#include "newest_runner.h"

namespace host {

NewestRunner::NewestRunner(int sampleRate, int blockSize)
    : host_(sampleRate, blockSize), runner_(*this, sampleRate, blockSize) {}

bool NewestRunner::create(NewestLibrary& lib, const std::u16string& moduleId, std::string* error, bool open) {
  // An unsupported status is reported as the library lacking the id; any other failure reports its
  // number.
  int32_t status = module_.create(lib, moduleId, host_);
  if (status != kResultOk) {
    if (error)
      *error = status == kResultUnsupported
                   ? "no module '" + toUtf8(moduleId) + "' in " + lib.library().path()
                   : "module '" + toUtf8(moduleId) + "' could not be created (status " + std::to_string(status) + ")";
    return false;
  }
  if (open)
    module_.open();
  return true;
}

void NewestRunner::keepCalls(bool on) {
  host_.keepCalls(on);
  keepBlocks_ = on;
}

bool NewestRunner::attach(std::string* error) {
  for (int32_t pin : runner_.pins()) {
    // Every pin the runner keeps a buffer for must be accepted; attach stops at the first refusal.
    if (module_.setBuffer(pin, runner_.buffer(pin)) != kResultOk) {
      if (error)
        *error = "the module has no audio pin " + std::to_string(pin);
      return false;
    }
  }
  return true;
}

// Edges go straight into the schedule: at one time they come before events
// added since, which may change the same input.
void NewestRunner::edge(int64_t at, int32_t pin, bool streaming, const Signal* replacement) {
  // The replacement switches at the offset within the current block, e.g. an edge at 1030 in a
  // block starting at 1024 switches at sample 6.
  if (replacement)
    runner_.switchInput(pin, *replacement, static_cast<int>(at - runner_.blockStart()));
  EventList one;
  if (streaming)
    one.streamStart(at, pin);
  else
    one.streamStop(at, pin);
  // Building the edge through an EventList gives it the same record layout as any other event.
  for (EventList::Entry& e : one.take())
    schedule_.add(at, std::move(e));
}

// A sleeping module stays asleep only while nothing is scheduled before end and no added event
// waits to be merged.
bool NewestRunner::sleepsUntil(int64_t end) const { return asleep_ && !schedule_.dueBefore(end) && added_.empty(); }

bool NewestRunner::run(int64_t samples, std::string* error) {
  if (!module_.object()) {
    if (error)
      *error = "no module to run";
    return false;
  }
  // The host's answers are the run's settings, also when a test changed them.
  if (host_.blockSize() != runner_.blockSize())
    runner_.setBlockSize(host_.blockSize());
  // The register check spans the whole run rather than each block.
  module_.beginRun();
  const bool ok = runner_.run(samples, error);
  module_.endRun();
  return ok;
}

void NewestRunner::takeDue(int64_t start, int count) {
  // Events added since the last block join the schedule in time order.
  for (EventList::Entry& e : added_.take())
    schedule_.add(e.time, std::move(e));
  Schedule<EventList::Entry>::Entry next;
  while (schedule_.pop(start + count, &next)) {
    // Events popped for a time before this block are dropped, not delivered late.
    if (next.at < start)
      continue;  // added for a time already past
    // Times become block-relative; e.g. 1030 in a block starting at 1024 becomes 6.
    next.item.time = next.at - start;
    due_.add(std::move(next.item));
  }
}

void NewestRunner::block(int64_t start, int count) {
  // The previous block's events are cleared first, so none is delivered twice.
  if (!due_.empty())
    due_.clear();
  if (!added_.empty() || schedule_.dueBefore(start + count))
    takeDue(start, count);
  // A sleeping module with no events due is skipped, and the block is recorded as slept.
  if (asleep_ && due_.empty())
    return slept(start, count);
  asleep_ = false;
  runner_.markProcessed(0, count);
  process(start, count);
  // A block counts as steady only if the module stayed awake, had no events and every output
  // streams.
  steady_ = !asleep_ && due_.empty() && outputsStream_;
}

bool NewestRunner::steadyBlock(int64_t start, int count) {
  if (process(start, count))
    return true;
  steady_ = !asleep_ && outputsStream_;
  return false;
}

bool NewestRunner::process(int64_t start, int count) {
  // Sleep requests are counted before and after, so only a request made during this process call
  // marks the module asleep.
  const int sleeps = host_.sleepRequests();
  host_.setBlockStart(start);
  module_.process(count, due_.empty() ? nullptr : due_.head());
  if (keepBlocks_)
    blocks_.push_back({start, count, true});
  asleep_ = host_.sleepRequests() != sleeps;
  // Output streaming is worked out again only when the host saw new streaming reports; such a
  // block returns false.
  if (host_.streamingReports() == streamingReports_)
    return !asleep_;
  streamingReports_ = host_.streamingReports();
  outputsStream_ = true;
  for (int32_t pin : runner_.pins())
    if (runner_.hasOutput(pin) && !host_.streams(pin))
      outputsStream_ = false;
  return false;
}

void NewestRunner::slept(int64_t start, int count) {
  steady_ = false;
  if (keepBlocks_)
    blocks_.push_back({start, count, false});
}

bool NewestRunner::check(std::string* error) {
  // Any open run is ended first, so its register check is counted among the violations read below.
  module_.endRun();
  // Only the first new violation is reported, but all new ones are marked as seen, so each call
  // reports only fresh ones.
  if (module_.fpViolations().size() > checkedFp_) {
    if (error)
      *error = module_.fpViolations()[checkedFp_];
    checkedFp_ = module_.fpViolations().size();
    return false;
  }
  // Calls to slot 6 are counted by the host; once reported, the count is marked as seen.
  if (host_.unnamedCalls() > checkedUnnamed_) {
    checkedUnnamed_ = host_.unnamedCalls();
    if (error)
      *error = "the module called slot 6 of the audio host, which no module may call";
    return false;
  }
  return true;
}

}  // namespace host
