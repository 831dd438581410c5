/*
 * Runs one older-generation DSP object for the shared Runner. created() reads the pin table, maps
 * DSP ranks to descriptions and gives every pin its starting state. Value setters write that state
 * directly before open; after open they queue a Pending in the schedule. open() sends the rate and
 * block size, prepares the Runner, sends Open, and queues a status for every input. The Runner
 * then calls block() or steadyBlock(). These deliver whatever is due and call the module's routine
 * over the stretches in between, while answer() serves the module's callbacks from state_ and
 * clock_.
 */
#include "older_runner.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "numbers.h"

namespace host {

OlderRunner::OlderRunner(OlderLibrary& library) : OlderObject(library, older::kKindDsp), runner_(*this, 44100, 64, Runner::Written::Processed) {}

OlderRunner::~OlderRunner() { close(); }

void OlderRunner::created() {
  // Adding the object to the library's clone list lets the first-clone and next-clone opcodes find
  // it; closing() takes it out again.
  library().clones().add(this);
  pins_ = older::readPinTable(record());
  dspToDescription_.clear();
  for (const OlderPin& p : pins_)
    if (p.dspIndex >= 0)
      dspToDescription_.push_back(p.index);
  // Clearing first makes resizeState treat every slot as new, so each pin starts again from its
  // default instead of keeping values from an earlier object.
  state_.clear();
  resizeState();
}

void OlderRunner::closing() {
  library().clones().remove(this);
  opened_ = false;
  // Dropping the schedule keeps anything queued during a previous open from reaching a later one.
  pending_.clear();
  sleeping_ = false;
}

void OlderRunner::setExpandedCopies(int copies) {
  copies_ = copies;
  resizeState();
}

void OlderRunner::setPinCount(int count) {
  pinCountOverride_ = count;
  resizeState();
}

int OlderRunner::pinCount() const {
  if (pinCountOverride_ >= 0)
    return pinCountOverride_;
  int n = static_cast<int>(dspToDescription_.size());
  // Copies only of a last description that is an expandable DSP pin.
  if (!pins_.empty() && pins_.back().dspIndex >= 0 && (pins_.back().flags & older::kExpandable))
    n += copies_;
  return n;
}

const OlderPin* OlderRunner::dspPin(int dsp) const {
  if (dsp < 0 || dsp >= pinCount())
    return nullptr;
  // Ranks past the table's DSP pins are expanded copies, which share the last description.
  if (dsp < static_cast<int>(dspToDescription_.size()))
    return &pins_[dspToDescription_[dsp]];
  const OlderPin& last = pins_.back();
  return !pins_.empty() && last.dspIndex >= 0 && (last.flags & older::kExpandable) ? &last : nullptr;
}

int OlderRunner::findDspPin(const std::string& indexOrName) const {
  int j = findPin(pins_, indexOrName);
  // A description that is not a DSP pin has dspIndex -1, so it reports -1 just as a pin that was
  // not found does.
  return j < 0 ? -1 : pins_[j].dspIndex;
}

// Only slots added beyond the old size are set up; kept slots keep their values and shrinking
// drops trailing ones. A sample input gets a constant signal at its default, a sample output is
// registered with the runner, and text and word pins take their defaults.
void OlderRunner::resizeState() {
  size_t old = state_.size();
  state_.resize(static_cast<size_t>(std::max(0, pinCount())));
  for (size_t i = old; i < state_.size(); ++i) {
    const int dsp = static_cast<int>(i);
    const OlderPin* pin = dspPin(dsp);
    if (!pin)
      continue;
    if (pin->is(kDirIn, kDtSample))
      runner_.setInput(dsp, Signal::constant(olderDefaultSample(*pin)));
    else if (pin->is(kDirOut, kDtSample))
      runner_.addOutput(dsp);
    else if (pin->datatype == kDtText)
      state_[i].text = pin->defaultText;
    else
      state_[i].word = olderDefaultWord(*pin);
  }
}

void OlderRunner::setStartClock(uint32_t clock) {
  startClock_ = clock;
  // The clock is recomputed from the current position, and the transport is set again at the new
  // clock so that its song position keeps counting from there.
  clock_ = clockAt(now_);
  transport_.set(transport_.transport(), clock_);
}

void OlderRunner::setConnected(int dsp, bool connected) {
  if (validPin(dsp))
    state_[dsp].connected = connected;
}

// --- pin values ---------------------------------------------------------------

void OlderRunner::writeVariable(int dsp) {
  const OlderPin* pin = dspPin(dsp);
  // Expanded copies have no member of the module's to write.
  if (!pin || dsp >= static_cast<int>(dspToDescription_.size()) || !pin->variable)
    return;
  const PinState& s = state_[dsp];
  void* v = pin->variable;
  switch (pin->datatype) {
    case kDtSample: *static_cast<float**>(v) = runner_.buffer(dsp); break;
    // Each type is written at its own width: enum as 16 bits, bool as one byte, float rebuilt from
    // its stored bits, and text as a pointer into the host's own string, which apply writes again
    // after every text change.
    case kDtEnum: *static_cast<int16_t*>(v) = static_cast<int16_t>(s.word); break;
    case kDtBool: *static_cast<uint8_t*>(v) = s.word != 0 ? 1 : 0; break;
    case kDtFloat: *static_cast<float*>(v) = older::floatOf(s.word); break;
    case kDtInt: *static_cast<int32_t*>(v) = s.word; break;
    case kDtText: *static_cast<const char**>(v) = s.text.c_str(); break;
    default: break;
  }
}

void OlderRunner::setInput(int dsp, const Signal& signal) {
  const OlderPin* pin = dspPin(dsp);
  if (!pin || pin->datatype != kDtSample)
    return;
  // A pin given a signal counts as connected from then on, so the is-connected opcode answers 1
  // for it.
  state_[dsp].connected = true;
  runner_.setInput(dsp, signal);
}

void OlderRunner::change(int64_t at, Pending p) {
  if (!validPin(p.dsp))
    return;
  // Before open a value is where the object starts from: no status for it.
  if (opened_)
    pending_.add(std::max(at, now_), std::move(p));
  else
    apply(p);
}

void OlderRunner::setInt(int dsp, int32_t value, int64_t at) {
  Pending p;
  p.change = Pending::Change::Word;
  p.dsp = dsp;
  p.word = value;
  change(at, std::move(p));
}

// The float travels as its bit pattern through the same word path as an int.
void OlderRunner::setFloat(int dsp, float value, int64_t at) { setInt(dsp, older::wordOf(value), at); }

void OlderRunner::setText(int dsp, const std::string& text, int64_t at) {
  Pending p;
  p.change = Pending::Change::Text;
  p.dsp = dsp;
  p.text = text;
  change(at, std::move(p));
}

void OlderRunner::apply(const Pending& p) {
  PinState& s = state_[p.dsp];
  // The new signal takes over at the sample within the current block where the change is
  // delivered.
  if (p.signal)
    runner_.switchInput(p.dsp, *p.signal, static_cast<int>(now_ - runner_.blockStart()));
  if (p.change == Pending::Change::Word)
    s.word = p.word;
  else if (p.change == Pending::Change::Text)
    s.text = p.text;
  writeVariable(p.dsp);
}

// --- running ------------------------------------------------------------------

bool OlderRunner::attach(std::string*) {
  // Points every member of the module at its buffer or value before it runs.
  for (int i = 0; i < static_cast<int>(state_.size()); ++i)
    writeVariable(i);
  return true;
}

// Queues a status-only change for an input whose signal begins or ends streaming, and carries the
// replacement signal when there is one so that it is switched in at delivery.
void OlderRunner::edge(int64_t at, int32_t pin, bool streaming, const Signal* replacement) {
  Pending p;
  p.dsp = pin;
  if (replacement)
    p.signal = std::make_shared<const Signal>(*replacement);
  p.status = streaming ? kStatusStreaming : kStatusChanged;
  pending_.add(std::max(at, now_), std::move(p));
}

void OlderRunner::open() {
  if (!isCreated())
    return;
  // The rate goes in the last argument as the float's bits.
  dispatch(older::dispatch::SampleRate, 0, 0, nullptr, older::wordOf(sampleRate_));
  dispatch(older::dispatch::BlockSize, 0, runner_.blockSize());
  // Sets up any slots added by setExpandedCopies or setPinCount since created().
  resizeState();
  runner_.setSampleRate(static_cast<int>(sampleRate_));
  // If prepare fails, opened_ stays false and every run reports that the module is not open.
  if (!runner_.prepare(nullptr))
    return;
  dispatch(older::dispatch::Open);
  // The module may have been closed while handling Open.
  if (!isCreated())
    return;
  // The routine is read only after Open, because the module may install it while handling that
  // opcode.
  routine_ = record()->process;
  opened_ = true;
  if (!reportInputsAtOpen_)
    runner_.skipAnnouncements();
  // The module learns every input's state from a status at the first sample.
  for (int i = 0; reportInputsAtOpen_ && i < static_cast<int>(state_.size()); ++i) {
    const OlderPin* pin = dspPin(i);
    if (!pin || pin->direction != kDirIn)
      continue;
    if (pin->datatype == kDtSample) {
      runner_.announce(i);
    } else {
      Pending p;
      p.dsp = i;
      // A Pending with no change is delivered only as a pin status, which gives non-sample inputs
      // their first report at the opening sample.
      pending_.add(now_, std::move(p));
    }
  }
}

void OlderRunner::queueEvent(int64_t at, int32_t type, int32_t param1, int32_t param2, intptr_t param3) {
  Pending p;
  p.change = Pending::Change::Event;
  p.event = {0, type, param1, param2, param3};
  pending_.add(std::max(at, now_), std::move(p));
}

bool OlderRunner::run(int64_t samples, std::string* error) {
  if (!opened_) {
    if (error)
      *error = "the module is not open";
    return false;
  }
  // The position and clock follow the runner even when the run fails, so later calls go on from
  // where it stopped.
  bool ok = runner_.run(samples, error);
  now_ = runner_.position();
  clock_ = clockAt(now_);
  return ok;
}

// Splits the block at each pending time. For a block 0..64 with one change at 10, the routine runs
// over 0..10, the change is delivered at 10, and the routine runs over 10..64; while the module
// sleeps, nothing runs but deliveries still happen.
void OlderRunner::block(int64_t start, int count) {
  const int64_t end = start + count;
  now_ = start;
  for (int i = 0; clearOutputs_ && i < static_cast<int>(state_.size()); ++i)
    if (const OlderPin* pin = dspPin(i); pin && pin->is(kDirOut, kDtSample))
      std::fill(runner_.buffer(i), runner_.buffer(i) + count, 0.0f);
  while (isCreated()) {
    deliverDue();
    const int64_t next = std::min(pending_.nextAt(), end);
    if (next > now_ && !sleeping_)
      process(static_cast<int32_t>(now_ - start), static_cast<int32_t>(next - now_));
    now_ = next;
    clock_ = clockAt(now_);
    if (now_ >= end)
      break;
  }
}

void OlderRunner::deliverDue() {
  // Entries added while delivering (for this very sample) are delivered too.
  Schedule<Pending>::Entry e;
  // Popping everything due before now_ + 1 takes every entry due at this sample or earlier,
  // including ones the module queues while it handles a delivery.
  while (isCreated() && pending_.pop(now_ + 1, &e)) {
    clock_ = clockAt(now_);
    const Pending& p = e.item;
    older::Event event = p.event;
    if (p.change != Pending::Change::Event) {
      if (!validPin(p.dsp))
        continue;
      apply(p);
      // A pin change becomes a pin-status event that carries the status in param1 and the DSP rank
      // in param3.
      event = {0, older::kEventPinStatus, p.status, 0, p.dsp};
      const OlderPin* pin = dspPin(p.dsp);
      if (sleeping_ && pin && pin->direction == kDirIn) {
        // An input change wakes a sleeping module.
        sleeping_ = false;
        if (keepingCalls())
          resumes_.push_back(clock_);
        dispatch(older::dispatch::Resume);
        if (!isCreated())
          return;
      }
    }
    // Every delivered event is stamped with the clock at the moment of delivery, whatever stamp it
    // was queued with.
    event.timeStamp = clock_;
    deliver(event);
  }
}

void OlderRunner::deliver(older::Event event) {
  // A module without an event entry silently drops every event.
  if (isCreated() && record()->event)
    record()->event(record()->object, older::named(&event));
}

void OlderRunner::process(int32_t offset, int32_t frames) {
  if (!isCreated() || !routine_)
    return;
  runner_.markProcessed(offset, frames);
  call(offset, frames);
}

void OlderRunner::call(int32_t offset, int32_t frames) {
  clock_ = clockAt(runner_.blockStart() + offset);
  // Counting host calls starts here; the -1 restored afterwards turns the call limit off outside
  // the routine.
  callsInProcess_ = 0;
  routine_(record()->object, offset, frames);
  callsInProcess_ = -1;
}

// Runs a whole block as one call with nothing delivered, and reports whether the next block may
// also run that way.
bool OlderRunner::steadyBlock(int64_t start, int count) {
  now_ = start;
  call(0, count);
  now_ = start + count;
  clock_ = clockAt(now_);
  return !sleeping_ && routine_ && isCreated();
}

// --- host opcodes -------------------------------------------------------------

intptr_t OlderRunner::answer(void* record, int32_t opcode, int32_t index, int32_t value, void* pointer,
                         older::Word opt) {
  using namespace older::callback;
  // std::_Exit ends the process at once, without running destructors or atexit handlers.
  if (callsInProcess_ >= 0 && callLimit_ > 0 && ++callsInProcess_ > callLimit_) {
    std::fprintf(stderr, "host: the module made more than %lld host calls in one process call; taken as stuck\n",
                 static_cast<long long>(callLimit_));
    std::fflush(stderr);
    std::_Exit(3);
  }
  logCall(opcode, index, value, pointer, opt, clock_);
  const bool log = keepingCalls();
  switch (opcode) {
    case PinStatus:
      if (log)
        statusReports_.push_back({index, value, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(pointer)), clock_});
      return 0;
    case IsPinConnected: return validPin(index) && state_[index].connected ? 1 : 0;
    case GetSampleClock: return static_cast<intptr_t>(clock_);
    case GetPinBuffer: return validPin(index) ? reinterpret_cast<intptr_t>(runner_.buffer(index)) : 0;
    case GetBlockStartClock: return static_cast<intptr_t>(clockAt(runner_.blockStart()));
    // The transport's position is computed for the current clock on every call.
    case GetTimeInfo: return reinterpret_cast<intptr_t>(transport_.at(clock_, sampleRate_));
    case Sleep:
      sleeping_ = true;
      if (log)
        sleepRequests_.push_back(clock_);
      return 0;
    case GetFirstClone:
    case GetNextClone: {
      // The record passed by the module identifies which clone the next-clone search continues
      // from.
      intptr_t r = opcode == GetNextClone ? library().clones().next(record) : library().clones().first();
      if (pointer)
        *static_cast<void**>(pointer) = reinterpret_cast<void*>(r);
      return r;
    }
    case GetPinCount: return pinCount();
    case CallPluginHost: {
      if (!pointer)
        return -1;
      const auto* call = static_cast<const older::PluginHostCall*>(pointer);
      if (log)
        pluginHostCalls_.push_back(*call);
      if (!pluginHost_)
        return -1;
      // Only the latency query gets a real answer; every other plug-in host call gets 0.
      return call->opcode == older::kPluginHostGetLatency ? latency_ : 0;
    }
    case ProcessFunctionChanged:
      // The module may swap its routine at any time, so the routine is read again from its record.
      if (isCreated())
        routine_ = this->record()->process;
      if (log)
        routineChanges_.push_back(routine_);
      return 0;
    default:
      return 0;
  }
}

}  // namespace host
