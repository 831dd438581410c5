/*
 * Implements the audio side a module is driven through: AudioHost is passed to the module's
 * factory and records each call the module makes back, stamped with the block start the runner
 * set. EventList stores events at 64-bit times and turns them into the linked records that process
 * reads. AudioModule wraps the created object and compares the floating-point control registers
 * before and after each call into it, logging and restoring any change. BlockRunner ties them
 * together: run assigns buffers on its first call, then for each block slices the scheduled
 * events, renders inputs, fills outputs with the sentinel, calls process and scans the new host
 * calls for a sleep request. After the last block it reports a new FP violation or unnamed-slot
 * call as a failure.
 */
#include "audio_host.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace host {

// ---------------------------------------------------------------- calls

int32_t AudioHostCall::intValue() const {
  // Copies at most four bytes into a zeroed int, so a shorter value fills only v's first bytes and
  // leaves the rest 0.
  int32_t v = 0;
  std::memcpy(&v, data.data(), std::min<size_t>(data.size(), sizeof v));
  return v;
}

float AudioHostCall::floatValue() const {
  float v = 0;
  std::memcpy(&v, data.data(), std::min<size_t>(data.size(), sizeof v));
  return v;
}

std::string AudioHostCall::describe() const {
  // Each snprintf is bounded by the 160 bytes, and the SetPinValue case appends piece by piece, so
  // any number of data bytes fits in the returned text.
  char line[160];
  switch (kind) {
    case Kind::SetPinStreamingState:
      std::snprintf(line, sizeof line, "sample %lld: pin %d %s", static_cast<long long>(sample()), pinId,
                    streaming ? "streams" : "stops streaming");
      return line;
    case Kind::SetPinValue: {
      std::snprintf(line, sizeof line, "sample %lld: pin %d value,", static_cast<long long>(sample()), pinId);
      std::string text = line;
      for (uint8_t b : data) {
        std::snprintf(line, sizeof line, " %02x", b);
        text += line;
      }
      // Only a value of exactly four bytes is also read as int and float; e.g. bytes 00 00 80 3f
      // on x86 show as int 1065353216, float 1.
      if (data.size() == 4) {
        std::snprintf(line, sizeof line, " (int %d, float %.9g)", intValue(), static_cast<double>(floatValue()));
        text += line;
      }
      return text;
    }
    case Kind::RequestSleep:
      std::snprintf(line, sizeof line, "block at sample %lld: requests sleep", static_cast<long long>(blockStart));
      return line;
    // Unnamed breaks out to the line after the switch, which keeps the switch naming every Kind.
    case Kind::Unnamed:
      break;
  }
  std::snprintf(line, sizeof line, "block at sample %lld: called the unnamed host slot 6",
                static_cast<long long>(blockStart));
  return line;
}

// ---------------------------------------------------------------- host

const AnySlot AudioHost::kTable[] = {
    slotOf(&HostObject::queryInterfaceSlot),
    slotOf(&HostObject::addRefSlot),
    slotOf(&HostObject::releaseSlot),
    slotOf(&AudioHost::setPinValueSlot),
    slotOf(&AudioHost::setPinStreamingStateSlot),
    slotOf(&AudioHost::requestSleepSlot),
    slotOf(&AudioHost::unnamedSlot),
    slotOf(&AudioHost::getBlockSizeSlot),
    slotOf(&AudioHost::getSampleRateSlot),
};

// Registers audio_ with offer under kIidAudioHost; audio_ pairs kTable with this, and each static
// slot gets its AudioHost back through of().
AudioHost::AudioHost(int sampleRate, int blockSize)
    : audio_{kTable, this}, sampleRate_(static_cast<float>(sampleRate)), blockSize_(blockSize) {
  offer(kIidAudioHost, &audio_);
}

// Each call is stamped with blockStart_, which the runner sets before process, so sample() gives
// absolute positions. The reference returned is only good until the next record, since
// emplace_back may move calls_.
AudioHostCall& AudioHost::record(AudioHostCall::Kind kind, int32_t position, int32_t pinId) {
  AudioHostCall& c = calls_.emplace_back();
  c.kind = kind;
  c.blockStart = blockStart_;
  c.position = position;
  c.pinId = pinId;
  return c;
}

// A pinId below 0 matches every pin; e.g. callsOf(SetPinValue) returns all value calls,
// callsOf(SetPinValue, 2) only pin 2's. The results are copies.
std::vector<AudioHostCall> AudioHost::callsOf(AudioHostCall::Kind kind, int pinId) const {
  std::vector<AudioHostCall> out;
  for (const AudioHostCall& c : calls_)
    if (c.kind == kind && (pinId < 0 || c.pinId == pinId))
      out.push_back(c);
  return out;
}

int32_t AudioHost::setPinValueSlot(void* self, int32_t position, int32_t pinId, int32_t size, const void* data) {
  AudioHostCall& c = of(self)->record(AudioHostCall::Kind::SetPinValue, position, pinId);
  // A size of zero or less, or null data, still records the call but with empty data.
  if (size > 0 && data) {
    auto bytes = static_cast<const uint8_t*>(data);
    c.data.assign(bytes, bytes + size);
  }
  return kResultOk;
}

int32_t AudioHost::setPinStreamingStateSlot(void* self, int32_t position, int32_t pinId, int32_t streaming) {
  // The reference from record is used at once, before another record could move calls_.
  of(self)->record(AudioHostCall::Kind::SetPinStreamingState, position, pinId).streaming = streaming;
  return kResultOk;
}

int32_t AudioHost::requestSleepSlot(void* self) {
  // Recorded with position and pin -1, so sample() reports the block start.
  of(self)->record(AudioHostCall::Kind::RequestSleep, -1, -1);
  return kResultOk;
}

// No module may call it: say so at once, and the runner fails the run.
int32_t AudioHost::unnamedSlot(void* self) {
  AudioHost* h = of(self);
  ++h->unnamedCalls_;
  h->record(AudioHostCall::Kind::Unnamed, -1, -1);
  std::fprintf(stderr, "wbhost: a module called slot 6 of the audio host, which no module may call\n");
  // The module gets kResultFail; unnamedCalls_ is what run later compares with checkedUnnamed_.
  return kResultFail;
}

int32_t AudioHost::getBlockSizeSlot(void* self, int32_t* size) {
  AudioHost* h = of(self);
  ++h->blockSizeQueries_;
  // A null out-pointer is tolerated and the query is still counted.
  if (size)
    *size = h->blockSize_;
  return kResultOk;
}

int32_t AudioHost::getSampleRateSlot(void* self, float* rate) {
  AudioHost* h = of(self);
  ++h->sampleRateQueries_;
  if (rate)
    *rate = h->sampleRate_;
  return kResultOk;
}

// ---------------------------------------------------------------- events

EventList& EventList::add(int64_t time, int32_t type, int32_t pinId, const void* data, int32_t size, Data where) {
  // TimedEvent{} is value-initialised, so externalData and next stay null until head fills them.
  Entry e{time, TimedEvent{}, {}, false};
  e.event.eventType = type;
  e.event.pinId = pinId;
  e.event.dataSize = size;
  auto bytes = static_cast<const uint8_t*>(data);
  // Data goes external when asked or when it exceeds the 8 inline bytes; e.g. a 3-byte MIDI
  // message stays inline, a 12-byte one goes external even with Data::Inline. A size of 0 copies
  // nothing either way.
  if (where == Data::External || size > static_cast<int32_t>(sizeof e.event.inlineData)) {
    e.external.assign(bytes, bytes + size);
    e.useExternal = true;
  } else if (size > 0) {
    std::memcpy(e.event.inlineData, bytes, size);
  }
  entries_.push_back(std::move(e));
  return *this;
}

EventList& EventList::intValue(int64_t time, int32_t pinId, int32_t value, Data where) {
  // Passes the address of the local value; add copies its bytes before returning.
  return add(time, kEventPinValue, pinId, &value, sizeof value, where);
}

EventList& EventList::floatValue(int64_t time, int32_t pinId, float value, Data where) {
  return add(time, kEventPinValue, pinId, &value, sizeof value, where);
}

EventList& EventList::streamStart(int64_t time, int32_t pinId) {
  return add(time, kEventStreamStart, pinId, nullptr, 0, Data::Inline);
}

EventList& EventList::streamStop(int64_t time, int32_t pinId) {
  return add(time, kEventStreamStop, pinId, nullptr, 0, Data::Inline);
}

// bytes is taken by value, so the caller's vector is left as it was.
EventList& EventList::midi(int64_t time, int32_t pinId, std::vector<uint8_t> bytes, Data where) {
  return add(time, kEventMidi, pinId, bytes.data(), static_cast<int32_t>(bytes.size()), where);
}

EventList& EventList::start(int64_t time) { return add(time, kEventStart, 0, nullptr, 0, Data::Inline); }

// The record is kept as given; with external, useExternal is set and head points externalData at
// the entry's own copy.
EventList& EventList::raw(int64_t time, const TimedEvent& event, const std::vector<uint8_t>* external) {
  Entry e{time, event, {}, external != nullptr};
  if (external)
    e.external = *external;
  entries_.push_back(std::move(e));
  return *this;
}

TimedEvent* EventList::head() {
  // Rebuilt from entries_ on each call, so the chain always reflects the current entries.
  linked_.clear();
  linked_.reserve(entries_.size());
  for (Entry& e : entries_) {
    TimedEvent t = e.event;
    // The 64-bit time is narrowed to the record's 32-bit offset; slice makes times relative to the
    // block start so they are small.
    t.timeDelta = static_cast<int32_t>(e.time);
    if (e.useExternal)
      t.externalData = e.external.data();
    t.next = nullptr;
    linked_.push_back(t);
  }
  // Links are set only after all records are in linked_, so each next points at a final address;
  // the last keeps next null.
  for (size_t i = 0; i + 1 < linked_.size(); ++i)
    linked_[i].next = &linked_[i + 1];
  // An empty list gives null, which is what process receives for a block with no events.
  return linked_.empty() ? nullptr : linked_.data();
}

EventList EventList::slice(int64_t from, int64_t to) const {
  EventList out;
  for (const Entry& e : entries_)
    if (e.time >= from && e.time < to) {
      out.entries_.push_back(e);
      out.entries_.back().time -= from;
    }
  // stable_sort keeps the add order among events of one time, e.g. a stream start and a value at
  // the same sample.
  std::stable_sort(out.entries_.begin(), out.entries_.end(),
                   [](const Entry& a, const Entry& b) { return a.time < b.time; });
  return out;
}

// ---------------------------------------------------------------- FP control

FpControl FpControl::read() {
  FpControl c;
#if defined(__i386__) || defined(__x86_64__)
  uint32_t mxcsr;
  uint16_t cw;
  __asm__ volatile("stmxcsr %0" : "=m"(mxcsr));
  __asm__ volatile("fnstcw %0" : "=m"(cw));
  c.mxcsr = mxcsr & ~0x3Fu;  // the exception flags are status, not control
  c.x87 = cw;
#endif
  return c;
}

void FpControl::write(const FpControl& c) {
#if defined(__i386__) || defined(__x86_64__)
  uint32_t mxcsr;
  __asm__ volatile("stmxcsr %0" : "=m"(mxcsr));
  // Keeps the current exception flags, the same bits read() drops, and writes the saved control
  // part over the rest.
  mxcsr = (mxcsr & 0x3Fu) | c.mxcsr;
  uint16_t cw = c.x87;
  __asm__ volatile("ldmxcsr %0" : : "m"(mxcsr));
  __asm__ volatile("fldcw %0" : : "m"(cw));
#else
  (void)c;
#endif
}

std::string FpControl::describe() const {
  char text[64];
  std::snprintf(text, sizeof text, "MXCSR 0x%04x, x87 0x%04x", static_cast<unsigned>(mxcsr),
                static_cast<unsigned>(x87));
  return text;
}

// ---------------------------------------------------------------- module

int32_t AudioModule::create(Gen3Library& lib, const std::u16string& moduleId, AudioHost& host) {
  // Any object from an earlier create is released first, so the runner never holds two.
  release();
  FpControl before = FpControl::read();
  int32_t status = lib.createInstance(moduleId, kSubTypeDsp, host.unknown(), &object_);
  checkFp(before, "createInstance");
  // On failure object_ is nulled, so release and object() treat the module as absent.
  if (status != kResultOk)
    object_ = nullptr;
  return status;
}

void AudioModule::checkFp(const FpControl& before, const char* call) {
  FpControl after = FpControl::read();
  if (after == before)
    return;
  // The line names the call and both register states as describe() prints them.
  fpViolations_.push_back(std::string(call) + " left the floating-point control changed: " + before.describe() +
                          " became " + after.describe());
  FpControl::write(before);
}

int32_t AudioModule::open() {
  FpControl before = FpControl::read();
  int32_t r = callSlot<int32_t>(object_, slot::Open);
  checkFp(before, "open");
  return r;
}

int32_t AudioModule::setBuffer(int32_t pinId, float* buffer) {
  FpControl before = FpControl::read();
  int32_t r = callSlot<int32_t>(object_, slot::SetBuffer, pinId, buffer);
  checkFp(before, "setBuffer");
  return r;
}

void AudioModule::process(int32_t count, TimedEvent* events) {
  FpControl before = FpControl::read();
  callSlot<void>(object_, slot::Process, count, static_cast<const TimedEvent*>(events));
  checkFp(before, "process");
}

int32_t AudioModule::receiveGuiMessage(int32_t id, int32_t size, const void* data) {
  FpControl before = FpControl::read();
  int32_t r = callSlot<int32_t>(object_, slot::ReceiveGuiMessage, id, size, data);
  checkFp(before, "receiveGuiMessage");
  return r;
}

int32_t AudioModule::release() {
  // With no object nothing is called and 0 is returned, so the destructor after a failed create or
  // an earlier release does nothing.
  if (!object_)
    return 0;
  FpControl before = FpControl::read();
  int32_t r = host::release(object_);
  checkFp(before, "release");
  // Nulled whatever count comes back, since the host's reference has been given up.
  object_ = nullptr;
  return r;
}

// ---------------------------------------------------------------- runner

float BlockRunner::sentinel() {
  const uint32_t bits = 0x7FC0A5A5u;  // a quiet NaN no arithmetic produces
  float v;
  std::memcpy(&v, &bits, sizeof v);
  return v;
}

bool BlockRunner::isSentinel(float v) {
  float s = sentinel();
  // Compares bits, not values: a NaN never equals itself under ==, and other NaN patterns must not
  // count as the sentinel.
  return std::memcmp(&v, &s, sizeof v) == 0;
}

BlockRunner::BlockRunner(int sampleRate, int blockSize) : host_(sampleRate, blockSize) {}

bool BlockRunner::create(Gen3Library& lib, const std::u16string& moduleId, std::string* error, bool open) {
  int32_t status = module_.create(lib, moduleId, host_);
  if (status != kResultOk) {
    // kResultUnsupported is reported as the library having no such module; any other status is
    // reported with its number.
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

void BlockRunner::addInput(int32_t pinId, const Signal& signal) {
  inputs_.push_back({pinId, signal, {}});
  // A non-streaming signal only gets an input; a streaming one gets a start event at streamFrom
  // and, unless streamTo is INT64_MAX, a stop event at streamTo.
  if (!signal.streaming())
    return;
  scheduled_.streamStart(signal.streamFrom(), pinId);
  if (signal.streamTo() != INT64_MAX)
    scheduled_.streamStop(signal.streamTo(), pinId);
}

void BlockRunner::addOutput(int32_t pinId) { outputs_.push_back({pinId, {}, {}}); }

bool BlockRunner::assignBuffers(std::string* error) {
  // Buffers are at least one sample long, so a block size of 0 still hands setBuffer a real
  // pointer; run refuses such sizes anyway.
  const size_t size = static_cast<size_t>(std::max(host_.blockSize(), 1));
  auto assign = [&](int32_t pinId, std::vector<float>& buffer) {
    // Later blocks render and fill into this storage without resizing it, so the address given to
    // the module stays the one in use.
    buffer.assign(size, 0.0f);
    if (module_.setBuffer(pinId, buffer.data()) == kResultOk)
      return true;
    if (error)
      *error = "the module has no audio pin " + std::to_string(pinId);
    return false;
  };
  // The first pin the module refuses stops assignment with its error; buffersAssigned_ stays
  // false, so the next run tries again.
  for (Input& in : inputs_)
    if (!assign(in.pinId, in.buffer))
      return false;
  for (Output& out : outputs_)
    if (!assign(out.pinId, out.buffer))
      return false;
  buffersAssigned_ = true;
  return true;
}

bool BlockRunner::run(int64_t samples, std::string* error) {
  if (!module_.object()) {
    if (error)
      *error = "no module to run";
    return false;
  }
  if (host_.blockSize() <= 0) {
    if (error)
      *error = "the block size must be at least 1";
    return false;
  }
  if (!buffersAssigned_ && !assignBuffers(error))
    return false;
  // end is absolute; e.g. position 100, samples 150 and block size 64 give blocks of 64, 64 and 22
  // starting at 100, 164 and 228.
  const int64_t end = position_ + samples;
  while (position_ < end) {
    const int32_t count = static_cast<int32_t>(std::min<int64_t>(host_.blockSize(), end - position_));
    EventList events = scheduled_.slice(position_, position_ + count);
    // A sleeping module gets no process call for a block without events: outputs get count
    // sentinels and the block is logged unprocessed. Any event in the block wakes it.
    if (asleep_ && events.empty()) {
      for (Output& out : outputs_)
        out.samples.insert(out.samples.end(), count, sentinel());
      blocks_.push_back({position_, count, false});
      position_ += count;
      continue;
    }
    asleep_ = false;
    for (Input& in : inputs_)
      in.signal.render(position_, in.buffer.data(), count);
    for (Output& out : outputs_)
      std::fill(out.buffer.begin(), out.buffer.end(), sentinel());
    // Only calls added by this process call are scanned, so asleep_ becomes true only if the
    // module asked to sleep in this block.
    const size_t callsBefore = host_.calls().size();
    // Set before process so the module's calls in this block are stamped with its start.
    host_.setBlockStart(position_);
    module_.process(count, events.head());
    for (size_t i = callsBefore; i < host_.calls().size(); ++i)
      asleep_ = asleep_ || host_.calls()[i].kind == AudioHostCall::Kind::RequestSleep;
    for (Output& out : outputs_)
      out.samples.insert(out.samples.end(), out.buffer.begin(), out.buffer.begin() + count);
    blocks_.push_back({position_, count, true});
    position_ += count;
  }
  // Checked only after every block has run, so a violation does not stop the run early. checkedFp_
  // moves past all current violations, so one run reports the first new one and none is reported
  // again later.
  if (module_.fpViolations().size() > checkedFp_) {
    if (error)
      *error = module_.fpViolations()[checkedFp_];
    checkedFp_ = module_.fpViolations().size();
    return false;
  }
  if (host_.unnamedCalls() > checkedUnnamed_) {
    // Updated even when error is null, so the same calls are not reported by a later run.
    checkedUnnamed_ = host_.unnamedCalls();
    if (error)
      *error = "the module called slot 6 of the audio host, which no module may call";
    return false;
  }
  return true;
}

const std::vector<float>& BlockRunner::output(int32_t pinId) const {
  for (const Output& out : outputs_)
    if (out.pinId == pinId)
      return out.samples;
  // An undeclared pin gets a shared empty vector, not an error.
  static const std::vector<float> none;
  return none;
}

std::vector<float> BlockRunner::heldOutput(int32_t pinId) const {
  std::vector<float> held = output(pinId);
  float last = 0.0f;
  // Sentinels take the last written value, 0 before any; e.g. 0.5, S, S, 0.2 becomes 0.5, 0.5,
  // 0.5, 0.2.
  for (float& v : held) {
    if (isSentinel(v))
      v = last;
    else
      last = v;
  }
  return held;
}

}  // namespace host
