/*
 * Gives the host side of the older generation: loading a library, reading its description and pin
 * table, and driving DSP objects through their lifetime. Every call a module makes comes in
 * through hostCallback, which finds the answering peer by the record's address, or takes the peer
 * whose makeModule is still running. Gen2Library keeps the list of live Gen2Dsp copies, and each
 * copy must close before the library's code is unloaded. A Gen2Dsp is created, set up, opened and
 * then run block by block. Pin changes and events wait in a pending list ordered by sample, then
 * by when they were queued. At each due sample they are delivered, and the process routine is
 * called only on the spans between them.
 */
#include "gen2.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>

#include "numbers.h"

namespace host {

namespace {

// A table that never ends is cut here rather than read forever.
constexpr int kMaxPins = 4096;

// A function-local static, so the map exists before its first use. It maps a record's address to
// the peer that answers that record's calls, across every library and object.
std::map<const void*, Gen2Peer*>& peers() {
  static std::map<const void*, Gen2Peer*> table;
  return table;
}
// The peer whose makeModule call is in progress. Calls from a constructor, whose record is not yet
// registered, are routed here.
Gen2Peer* g_constructing = nullptr;

// A null pointer becomes an empty string. Callers keep a separate flag where an absent text must
// differ from an empty one.
std::string text(const char* s) { return s ? std::string(s) : std::string(); }

// Nine significant digits bring a float back exactly.
Signal constantSignal(float v) {
  Signal s;
  // The parse result is not checked. The constant is built from the sample's text form.
  Signal::parse(formatSample(v), 44100, &s, nullptr);
  return s;
}

// Answers nullptr for an opcode it does not know, so describe can fall back to printing the
// number.
const char* opcodeName(int32_t opcode) {
  switch (opcode) {
    case gen2::op::PinStatus: return "pin status";
    case gen2::op::IsPinConnected: return "is pin connected";
    case gen2::op::GetSampleClock: return "get sample clock";
    case gen2::op::GetPinBuffer: return "get pin buffer";
    case gen2::op::GetBlockStartClock: return "get block start clock";
    case gen2::op::GetTimeInfo: return "get time info";
    case gen2::op::Sleep: return "sleep";
    case gen2::op::GetFirstClone: return "get first clone";
    case gen2::op::GetNextClone: return "get next clone";
    case gen2::op::GetPinCount: return "get pin count";
    case gen2::op::CallPluginHost: return "call plug-in host";
    case gen2::op::ProcessFunctionChanged: return "process function changed";
    default: return nullptr;
  }
}

const char* statusName(int32_t status) {
  switch (status) {
    case gen2::kStatic: return "static";
    case gen2::kChanged: return "changed";
    case gen2::kStreaming: return "streaming";
    default: return "unknown";
  }
}

}  // namespace

// Example: a PinStatus call with index 2, value kStreaming and pointer 1000 at clock 500 reads
// "clock 500: pin 2 streaming from clock 1000". The pointer argument carries the starting clock as
// an integer.
std::string Gen2Call::describe() const {
  std::string at = "clock " + std::to_string(clock) + ": ";
  switch (opcode) {
    case gen2::op::PinStatus:
      return at + "pin " + std::to_string(index) + " " + statusName(value) + " from clock " +
             std::to_string(static_cast<uint32_t>(pointer));
    // These opcodes carry nothing worth printing, so only their name follows the clock.
    case gen2::op::Sleep:
    case gen2::op::ProcessFunctionChanged:
    case gen2::op::GetSampleClock:
    case gen2::op::GetPinCount:
      return at + opcodeName(opcode);
    default:
      break;
  }
  // An unknown opcode 99 with index 0 and value 0 at clock 5 reads "clock 5: opcode 99 index 0
  // value 0".
  const char* name = opcodeName(opcode);
  return at + (name ? std::string(name) : "opcode " + std::to_string(opcode)) + " index " +
         std::to_string(index) + " value " + std::to_string(value);
}

// --- callback routing -------------------------------------------------------

namespace gen2 {

intptr_t hostCallback(void* record, int32_t opcode, int32_t index, int32_t value, void* pointer, Word opt) {
  try {
    auto it = peers().find(record);
    // A record not yet in the table is taken to belong to the object under construction; with
    // neither, the call answers 0.
    Gen2Peer* peer = it != peers().end() ? it->second : g_constructing;
    if (!peer)
      return 0;
    // The record is registered on its first call, so later calls from the constructor find it
    // directly, even before makeFor returns.
    if (it == peers().end())
      registerPeer(record, peer);
    return peer->answer(record, opcode, index, value, pointer, opt);
  } catch (...) {
    return 0;  // nothing crosses back into the library
  }
}

void registerPeer(const void* record, Gen2Peer* peer) { peers()[record] = peer; }
void unregisterPeer(const void* record) { peers().erase(record); }

void* makeFor(Gen2Peer* peer, MakeModule make, int32_t kind, int32_t hostValue) {
  // The outer value is saved and restored, so a construction nested inside another's constructor
  // hands routing back to the outer peer afterwards.
  Gen2Peer* outer = g_constructing;
  g_constructing = peer;
  // Always module index 0, with hostCallback as the callback, so every call from the new object
  // goes through the routing above.
  void* record = make(0, kind, &hostCallback, hostValue);
  g_constructing = outer;
  if (record)
    registerPeer(record, peer);
  return record;
}

std::vector<Gen2Pin> readPinTable(ModuleRecord* record) {
  std::vector<Gen2Pin> pins;
  // Counts only DSP pins. A table of [GUI-only, DSP, DSP] gets DSP indices -1, 0, 1.
  int dsp = 0;
  for (int j = 0; j < kMaxPins; ++j) {
    // Zeroed, so any field the module leaves unfilled reads as null or 0.
    PinProperties p{};
    if (record->dispatcher(record, mod::GetPinProperties, j, 0, &p, 0) == 0)
      break;
    Gen2Pin pin;
    pin.index = j;
    pin.dspIndex = isDspPin(p.flags) ? dsp++ : -1;
    pin.direction = p.direction;
    pin.datatype = p.datatype;
    pin.flags = p.flags;
    pin.name = text(p.name);
    pin.hasDefault = p.defaultText != nullptr;
    pin.defaultText = text(p.defaultText);
    pin.hasList = p.listOrRange != nullptr;
    pin.listOrRange = text(p.listOrRange);
    pin.variable = p.variable;
    pins.push_back(std::move(pin));
  }
  return pins;
}

bool enumValue(const std::string& list, const std::string& item, int32_t* value) {
  // An entry without "=n" takes the previous value plus one. With "A,B=5,C", A is 0 (previous
  // starts at -1), B is 5 and C is 6.
  long previous = -1;
  size_t start = 0;
  // Uses "<=", so an empty entry after a trailing comma is still compared.
  while (start <= list.size()) {
    size_t comma = list.find(',', start);
    std::string entry = list.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    size_t eq = entry.find('=');
    long v = previous + 1;
    int given = 0;
    if (eq != std::string::npos) {
      // The number is parsed before the name is compared, so an unparsable entry ahead of the
      // wanted item ends the search with false.
      if (!parseInt(entry.substr(eq + 1), &given))
        return false;
      v = given;
    }
    // Without "=", substr(0, npos) is the whole entry. Names compare exactly, spaces included.
    if (entry.substr(0, eq) == item) {
      *value = static_cast<int32_t>(v);
      return true;
    }
    previous = v;
    if (comma == std::string::npos)
      break;
    start = comma + 1;
  }
  return false;
}

}  // namespace gen2

int32_t gen2DefaultWord(const Gen2Pin& pin) {
  // A pin without default text starts at 0, whatever its type.
  if (!pin.hasDefault)
    return 0;
  int v = 0;
  double d = 0;
  switch (pin.datatype) {
    case gen2::kEnum: {
      int32_t item = 0;
      // A numeric enum default is taken as the value. Otherwise the text is looked up as an item
      // of the pin's list, and it becomes 0 when it is not found there.
      if (parseInt(pin.defaultText, &v))
        return static_cast<int32_t>(v);
      return gen2::enumValue(pin.listOrRange, pin.defaultText, &item) ? item : 0;
    }
    case gen2::kInt: return parseInt(pin.defaultText, &v) ? static_cast<int32_t>(v) : 0;
    case gen2::kBool:
      // "true", "on" and "ON" are 1. Other text is 1 only when it parses as a nonzero integer.
      if (pin.defaultText == "true" || pin.defaultText == "on" || pin.defaultText == "ON")
        return 1;
      return parseInt(pin.defaultText, &v) && v != 0 ? 1 : 0;
    case gen2::kFloat:
      // The float's bits are stored in the word, and writeVariable turns them back with floatOf.
      return gen2::wordOf(parseDouble(pin.defaultText, &d) ? static_cast<float>(d) : 0.0f);
    default: return 0;
  }
}

float gen2DefaultSample(const Gen2Pin& pin) {
  double volts = 0;
  if (!pin.hasDefault || !parseDouble(pin.defaultText, &volts))
    return 0.0f;
  // Volts to samples: a default of "5" gives 0.5.
  return static_cast<float>(volts / 10.0);
}

namespace {
int findIn(const std::vector<Gen2Pin>& pins, const std::string& indexOrName) {
  int v = 0;
  // Numeric text is always an index, checked against the range. With 3 pins, "7" gives -1, and a
  // pin whose name is all digits cannot be found by name.
  if (parseInt(indexOrName, &v))
    return v >= 0 && static_cast<size_t>(v) < pins.size() ? v : -1;
  for (const Gen2Pin& p : pins)
    if (p.name == indexOrName)
      return p.index;
  return -1;
}
}  // namespace

// --- Gen2Library ------------------------------------------------------------

bool Gen2Library::open(const std::string& path, std::string* error) {
  // Closing first drops any earlier library and its live copies before the new one loads.
  close();
  if (!library_.open(path, error))
    return false;
  // Every failure after the load unloads the library again, so no half-opened state remains. The
  // error is optional.
  auto fail = [&](const std::string& why) {
    if (error)
      *error = path + ": " + why;
    close();
    return false;
  };
  properties_ = reinterpret_cast<gen2::GetModuleProperties>(library_.symbol("getModuleProperties"));
  make_ = reinterpret_cast<gen2::MakeModule>(library_.symbol("makeModule"));
  if (!properties_ || !make_)
    return fail("not an older-generation library (no getModuleProperties and makeModule)");
  gen2::ModuleProperties p{};
  if (properties_(0, &p) == 0)
    return fail("getModuleProperties answered 0 for module 0");
  info_ = {text(p.name), text(p.identifier), text(p.about), p.moduleFlags, p.moduleFlags2, p.kitVersion};
  // A temporary DSP object is made with no callback and outside makeFor, so it is in no peer table
  // or clone list. It exists only to have its pin table read.
  auto* record = static_cast<gen2::ModuleRecord*>(make_(0, gen2::kKindDsp, nullptr, 0));
  if (!record)
    return fail("makeModule made no DSP object");
  if (record->magic != gen2::kMagicDsp || !record->dispatcher)
    return fail("makeModule answered something that is not a DSP record");
  pins_ = gen2::readPinTable(record);
  // Closed directly through its dispatcher, since no Gen2Dsp owns it.
  record->dispatcher(record, gen2::mod::Close, 0, 0, nullptr, 0);
  return true;
}

void Gen2Library::close() {
  // Objects of the library go before its code does.
  while (!clones_.empty())
    clones_.back()->close();
  properties_ = nullptr;
  make_ = nullptr;
  info_ = {};
  pins_.clear();
  library_.close();
}

int32_t Gen2Library::getModuleProperties(int32_t index, void* properties) const {
  // With no library loaded, these forwarders answer 0 or nullptr instead of calling through a null
  // pointer.
  return properties_ ? properties_(index, properties) : 0;
}

void* Gen2Library::makeModule(int32_t index, int32_t kind, gen2::Callback callback, int32_t hostValue) const {
  return make_ ? make_(index, kind, callback, hostValue) : nullptr;
}

int Gen2Library::findPin(const std::string& indexOrName) const { return findIn(pins_, indexOrName); }

// --- Gen2Dsp: set-up --------------------------------------------------------

Gen2Dsp::Gen2Dsp(Gen2Library& library) : library_(library) {}

// Closing in the destructor keeps the peer table from holding a pointer to a destroyed object.
Gen2Dsp::~Gen2Dsp() { close(); }

bool Gen2Dsp::create(std::string* error, int32_t hostValue) {
  close();
  if (!library_.maker()) {
    if (error)
      *error = "no library loaded";
    return false;
  }
  // Made through makeFor, so calls from the object's constructor reach this Gen2Dsp.
  record_ = static_cast<gen2::ModuleRecord*>(gen2::makeFor(this, library_.maker(), gen2::kKindDsp, hostValue));
  if (!record_ || record_->magic != gen2::kMagicDsp) {
    if (record_)
      gen2::unregisterPeer(record_);
    record_ = nullptr;
    if (error)
      *error = "makeModule made no DSP object";
    return false;
  }
  // Only objects that passed the magic check join the clone list that GetFirstClone and
  // GetNextClone walk.
  library_.clones().push_back(this);
  // Read from this object's own table, because each description's variable address points into the
  // object it was read from.
  pins_ = gen2::readPinTable(record_);
  dspToDescription_.clear();
  for (const Gen2Pin& p : pins_)
    if (p.dspIndex >= 0)
      dspToDescription_.push_back(p.index);
  // Cleared first, so resizeState gives every pin the default from this table rather than keeping
  // values from an earlier object.
  state_.clear();
  resizeState();
  return true;
}

intptr_t Gen2Dsp::close() {
  if (!record_)
    return 0;
  gen2::ModuleRecord* record = record_;
  // record_ is cleared before WB_MOD_CLOSE, so a dispatch or close reached during it returns 0
  // instead of closing twice.
  record_ = nullptr;
  auto& list = library_.clones();
  // Removed from the clone list before the module closes, so enumerating clones while closing no
  // longer yields this object.
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
  intptr_t result = record->dispatcher(record, gen2::mod::Close, 0, 0, nullptr, 0);
  // Unregistered only after Close, so calls the module makes while closing still reach this peer.
  gen2::unregisterPeer(record);
  opened_ = false;
  pending_.clear();
  sleeping_ = false;
  return result;
}

intptr_t Gen2Dsp::dispatch(int32_t opcode, int32_t index, int32_t value, void* pointer, gen2::Word opt) {
  if (!record_)
    return 0;
  // WB_MOD_CLOSE goes through close() so the host's bookkeeping is undone with it.
  if (opcode == gen2::mod::Close)
    return close();
  return record_->dispatcher(record_, opcode, index, value, pointer, opt);
}

void Gen2Dsp::setExpandedCopies(int copies) {
  copies_ = copies;
  resizeState();
}

void Gen2Dsp::setPinCount(int count) {
  pinCountOverride_ = count;
  resizeState();
}

void Gen2Dsp::setStartClock(uint32_t clock) {
  startClock_ = clock;
  // The clock is recomputed for the current position, and the transport's reference moves with it,
  // so the song position does not jump.
  clock_ = clockAt(position_);
  transportClock_ = clock_;
}

int Gen2Dsp::pinCount() const {
  // A set override wins outright. Otherwise, with 3 DSP pins whose last is expandable and 2
  // copies, the count is 5.
  if (pinCountOverride_ >= 0)
    return pinCountOverride_;
  int n = static_cast<int>(dspToDescription_.size());
  // Copies only of a last description that is an expandable DSP pin.
  if (!pins_.empty() && pins_.back().dspIndex >= 0 && (pins_.back().flags & gen2::kExpandable))
    n += copies_;
  return n;
}

const Gen2Pin* Gen2Dsp::dspPin(int dsp) const {
  if (dsp < 0 || dsp >= pinCount())
    return nullptr;
  // DSP indices past the table's own DSP pins are expanded copies and share the last description.
  if (dsp < static_cast<int>(dspToDescription_.size()))
    return &pins_[dspToDescription_[dsp]];
  const Gen2Pin& last = pins_.back();
  return !pins_.empty() && last.dspIndex >= 0 && (last.flags & gen2::kExpandable) ? &last : nullptr;
}

int Gen2Dsp::findDspPin(const std::string& indexOrName) const {
  int j = findIn(pins_, indexOrName);
  // -1 both for an unknown pin and for a GUI-only pin.
  return j < 0 ? -1 : pins_[j].dspIndex;
}

void Gen2Dsp::resizeState() {
  // Only entries added by growing are initialised, so existing pins keep their values. Shrinking
  // drops trailing pins with their state.
  size_t old = state_.size();
  state_.resize(static_cast<size_t>(std::max(0, pinCount())));
  for (size_t i = old; i < state_.size(); ++i) {
    PinState& s = state_[i];
    const Gen2Pin* pin = dspPin(static_cast<int>(i));
    if (!pin)
      continue;
    // Sample pins get a zeroed buffer of blockSize_. Sample inputs also get a constant signal at
    // their default level.
    if (pin->datatype == gen2::kSample) {
      s.buffer.assign(static_cast<size_t>(blockSize_), 0.0f);
      if (pin->direction == gen2::kIn)
        s.signal = constantSignal(gen2DefaultSample(*pin));
    } else if (pin->datatype == gen2::kText) {
      s.text = pin->defaultText;
    } else {
      s.word = gen2DefaultWord(*pin);
    }
  }
}

void Gen2Dsp::setConnected(int dsp, bool connected) {
  // An index outside the held pins is ignored.
  if (dsp >= 0 && dsp < static_cast<int>(state_.size()))
    state_[dsp].connected = connected;
}

// --- Gen2Dsp: pin values ----------------------------------------------------

void Gen2Dsp::writeVariable(int dsp) {
  const Gen2Pin* pin = dspPin(dsp);
  // Expanded copies have no member of the module's to write.
  if (!pin || dsp >= static_cast<int>(dspToDescription_.size()) || !pin->variable)
    return;
  PinState& s = state_[dsp];
  void* v = pin->variable;
  // Writes into the module's own member: sample pins receive the buffer's address, enums 16 bits,
  // bools one byte and floats the word's bits. Text pins receive a pointer into s.text, which is
  // rewritten after every change.
  switch (pin->datatype) {
    case gen2::kSample: *static_cast<float**>(v) = s.buffer.data(); break;
    case gen2::kEnum: *static_cast<int16_t*>(v) = static_cast<int16_t>(s.word); break;
    case gen2::kBool: *static_cast<uint8_t*>(v) = s.word != 0 ? 1 : 0; break;
    case gen2::kFloat: *static_cast<float*>(v) = gen2::floatOf(s.word); break;
    case gen2::kInt: *static_cast<int32_t*>(v) = s.word; break;
    case gen2::kText: *static_cast<const char**>(v) = s.text.c_str(); break;
    default: break;
  }
}

void Gen2Dsp::renderInput(int dsp, int from) {
  PinState& s = state_[dsp];
  const Gen2Pin* pin = dspPin(dsp);
  if (!pin || pin->datatype != gen2::kSample || pin->direction != gen2::kIn || s.buffer.empty())
    return;
  // Renders from offset `from` to the block's end at the absolute position. In a 64-sample block
  // starting at 128, a change at 150 gives from 22 and renders 42 samples starting at sample 150.
  int count = static_cast<int>(s.buffer.size()) - from;
  if (count > 0)
    s.signal.render(blockStart_ + from, s.buffer.data() + from, count);
}

void Gen2Dsp::setInput(int dsp, const Signal& signal) {
  const Gen2Pin* pin = dspPin(dsp);
  if (!pin || pin->datatype != gen2::kSample)
    return;
  // Giving an input a signal marks it connected. Before open the signal is the starting one, and
  // no status is sent for it.
  state_[dsp].connected = true;
  if (!opened_) {
    state_[dsp].signal = signal;
    state_[dsp].hasSignal = true;
    return;
  }
  scheduleSignal(dsp, signal, position_);
}

void Gen2Dsp::scheduleSignal(int dsp, const Signal& signal, int64_t at) {
  Pending p;
  p.at = at;
  p.dsp = dsp;
  p.change = Pending::Change::Signal;
  p.signal = signal;
  // The first entry's status is streaming only if `at` lies inside the signal's streaming range.
  bool streamsNow = signal.streaming() && signal.streamFrom() <= at && at < signal.streamTo();
  p.status = streamsNow ? gen2::kStreaming : gen2::kChanged;
  schedule(std::move(p));
  if (!signal.streaming())
    return;
  // The edges of a streaming range: streaming from its start, a held 0 after.
  if (signal.streamFrom() > at) {
    Pending start;
    start.at = signal.streamFrom();
    start.dsp = dsp;
    start.status = gen2::kStreaming;
    schedule(std::move(start));
  }
  // INT64_MAX marks a range with no end, so no stop entry is queued.
  if (signal.streamTo() > at && signal.streamTo() != INT64_MAX) {
    Pending stop;
    stop.at = signal.streamTo();
    stop.dsp = dsp;
    stop.status = gen2::kChanged;
    schedule(std::move(stop));
  }
}

void Gen2Dsp::change(Pending p) {
  // A change for a pin outside the held state is dropped.
  if (p.dsp < 0 || p.dsp >= static_cast<int>(state_.size()))
    return;
  // Before open a value is where the object starts from: no status for it.
  if (opened_)
    schedule(std::move(p));
  else
    apply(p);
}

void Gen2Dsp::setInt(int dsp, int32_t value, int64_t at) {
  Pending p;
  p.at = at;
  p.dsp = dsp;
  p.change = Pending::Change::Word;
  // The default `at` of -1 means now, since schedule raises any past sample to the current
  // position. Before open, `at` is not used.
  p.word = value;
  change(std::move(p));
}

void Gen2Dsp::setFloat(int dsp, float value, int64_t at) { setInt(dsp, gen2::wordOf(value), at); }

void Gen2Dsp::setText(int dsp, const std::string& text, int64_t at) {
  Pending p;
  p.at = at;
  p.dsp = dsp;
  p.change = Pending::Change::Text;
  p.text = text;
  change(std::move(p));
}

float* Gen2Dsp::buffer(int dsp) {
  // nullptr for a bad index or for a pin with no sample buffer.
  if (dsp < 0 || dsp >= static_cast<int>(state_.size()) || state_[dsp].buffer.empty())
    return nullptr;
  return state_[dsp].buffer.data();
}

const std::vector<float>& Gen2Dsp::recorded(int dsp) const {
  // A static empty vector, so the returned reference stays valid for a bad index.
  static const std::vector<float> kNone;
  return dsp >= 0 && dsp < static_cast<int>(state_.size()) ? state_[dsp].recorded : kNone;
}

std::vector<Gen2Call> Gen2Dsp::callsOf(int32_t opcode) const {
  std::vector<Gen2Call> out;
  for (const Gen2Call& c : calls_)
    if (c.opcode == opcode)
      out.push_back(c);
  return out;
}

// --- Gen2Dsp: running -------------------------------------------------------

void Gen2Dsp::open() {
  if (!record_)
    return;
  // The rate travels as a float's bits in opt. Rate and block size are sent before open so the
  // module can size itself.
  dispatch(gen2::mod::SampleRate, 0, 0, nullptr, gen2::wordOf(sampleRate_));
  dispatch(gen2::mod::BlockSize, 0, blockSize_);
  resizeState();
  blockStart_ = position_;
  // Buffers are reassigned here because resizeState does not resize those that already exist, and
  // the block size may have changed since create. The first block of inputs is rendered and every
  // variable written before WB_MOD_OPEN.
  for (int i = 0; i < static_cast<int>(state_.size()); ++i) {
    if (!state_[i].buffer.empty())
      state_[i].buffer.assign(static_cast<size_t>(blockSize_), 0.0f);
    renderInput(i, 0);
    writeVariable(i);
  }
  dispatch(gen2::mod::Open);
  // If the object is gone after WB_MOD_OPEN, it stays unopened and nothing is reported.
  if (!record_)
    return;
  // Read only after open, because the module installs its process routine during open.
  routine_ = record_->process;
  opened_ = true;
  // The module learns every input's state from a status at the first sample.
  for (int i = 0; reportInputsAtOpen_ && i < static_cast<int>(state_.size()); ++i) {
    const Gen2Pin* pin = dspPin(i);
    if (!pin || pin->direction != gen2::kIn)
      continue;
    if (pin->datatype == gen2::kSample) {
      scheduleSignal(i, state_[i].signal, position_);
    } else {
      // Non-sample inputs get an entry with no value change and the default status, kChanged.
      Pending p;
      p.at = position_;
      p.dsp = i;
      schedule(std::move(p));
    }
  }
}

void Gen2Dsp::schedule(Pending p) {
  // A past sample is raised to the current one. The running order keeps entries for the same
  // sample in the order they were queued.
  p.at = std::max(p.at, position_);
  p.order = order_++;
  pending_.push_back(std::move(p));
}

void Gen2Dsp::queueEvent(int64_t at, int32_t type, int32_t param1, int32_t param2, intptr_t param3) {
  Pending p;
  p.at = at;
  p.isEvent = true;
  p.event = {0, type, param1, param2, param3};
  schedule(std::move(p));
}

int64_t Gen2Dsp::nextDue() const {
  // INT64_MAX when nothing is pending, so run processes to the block's end.
  int64_t next = INT64_MAX;
  for (const Pending& p : pending_)
    next = std::min(next, p.at);
  return next;
}

void Gen2Dsp::apply(Pending& p) {
  PinState& s = state_[p.dsp];
  switch (p.change) {
    case Pending::Change::Word: s.word = p.word; break;
    case Pending::Change::Text: s.text = std::move(p.text); break;
    case Pending::Change::Signal:
      s.signal = std::move(p.signal);
      s.hasSignal = true;
      // A signal change renders from the current offset, so samples before the change in this
      // block keep the old signal.
      renderInput(p.dsp, static_cast<int>(position_ - blockStart_));
      break;
    case Pending::Change::None: break;
  }
  // Rewritten after every change, so a text pin's pointer follows its new string.
  writeVariable(p.dsp);
}

void Gen2Dsp::deliverDue() {
  // Entries added while delivering (for this very sample) are delivered too.
  for (;;) {
    auto due = pending_.end();
    // Among entries due now, the one queued first goes next. The scan repeats after each delivery
    // because delivering can queue more entries.
    for (auto it = pending_.begin(); it != pending_.end(); ++it)
      if (it->at <= position_ && (due == pending_.end() || it->order < due->order))
        due = it;
    if (due == pending_.end() || !record_)
      return;
    Pending p = std::move(*due);
    pending_.erase(due);
    clock_ = clockAt(position_);
    gen2::Event e = p.event;
    if (!p.isEvent) {
      // An entry for a pin outside the held state is dropped with no event.
      if (p.dsp < 0 || p.dsp >= static_cast<int>(state_.size()))
        continue;
      apply(p);
      // A pin change becomes a pin-status event: param1 is the status and param3 the DSP index.
      // The value is applied before the event.
      e = {0, gen2::kEventPinStatus, p.status, 0, p.dsp};
      const Gen2Pin* pin = dspPin(p.dsp);
      // Only an input change wakes the module, and WB_MOD_RESUME comes before the status event
      // that woke it. The object may be closed during resume.
      if (sleeping_ && pin && pin->direction == gen2::kIn) {
        // An input change wakes a sleeping module.
        sleeping_ = false;
        resumes_.push_back(clock_);
        dispatch(gen2::mod::Resume);
        if (!record_)
          return;
      }
    }
    // Queued events and pin statuses alike are stamped with the clock of the current sample.
    e.timeStamp = clock_;
    deliver(e);
  }
}

void Gen2Dsp::deliver(gen2::Event event) {
  // Nothing is delivered when the module installed no event handler.
  if (record_ && record_->event)
    record_->event(record_->object, &event);
}

void Gen2Dsp::process(int32_t offset, int32_t frames) {
  if (!record_ || !routine_)
    return;
  clock_ = clockAt(blockStart_ + offset);
  // The per-process call count runs from 0 during the routine and returns to -1 after it, so calls
  // outside process are never limited.
  callsInProcess_ = 0;
  routine_(record_->object, offset, frames);
  callsInProcess_ = -1;
}

void Gen2Dsp::run(int64_t samples) {
  if (!opened_)
    return;
  int64_t end = position_ + samples;
  while (position_ < end && record_) {
    blockStart_ = position_;
    // The last block is shorter when the samples run out. With 64-sample blocks, 150 samples make
    // blocks of 64, 64 and 22.
    int length = static_cast<int>(std::min<int64_t>(blockSize_, end - position_));
    for (int i = 0; i < static_cast<int>(state_.size()); ++i) {
      renderInput(i, 0);
      const Gen2Pin* pin = dspPin(i);
      if (clearOutputs_ && pin && pin->datatype == gen2::kSample && pin->direction == gen2::kOut)
        std::fill(state_[i].buffer.begin(), state_[i].buffer.end(), 0.0f);
    }
    int64_t blockEnd = blockStart_ + length;
    // Splits the block at each due entry. With an entry at 20 in a block of 0 to 64: process(0,
    // 20), then delivery at 20, then process(20, 44).
    while (record_) {
      deliverDue();
      int64_t next = std::min(nextDue(), blockEnd);
      // While asleep there is no process call, so output buffers keep what they hold, or zeros
      // when outputs are cleared.
      if (next > position_ && !sleeping_)
        process(static_cast<int32_t>(position_ - blockStart_), static_cast<int32_t>(next - position_));
      position_ = next;
      clock_ = clockAt(position_);
      if (position_ >= blockEnd)
        break;
    }
    // Appends only `length` samples of each sample output, so a short last block records no stale
    // tail.
    for (int i = 0; i < static_cast<int>(state_.size()); ++i) {
      const Gen2Pin* pin = dspPin(i);
      if (pin && pin->datatype == gen2::kSample && pin->direction == gen2::kOut)
        state_[i].recorded.insert(state_[i].recorded.end(), state_[i].buffer.begin(),
                                  state_[i].buffer.begin() + length);
    }
  }
}

// --- Gen2Dsp: host opcodes --------------------------------------------------

void Gen2Dsp::setTransport(const Gen2Transport& transport) {
  transport_ = transport;
  // The transport's position is taken at this clock, and timeInfo advances it from here while
  // playing.
  transportClock_ = clock_;
}

const gen2::TimeInfo* Gen2Dsp::timeInfo() {
  // nullptr tells the module that no time info is available.
  if (!transport_.available)
    return nullptr;
  timeInfo_ = {};
  double position = transport_.position;
  if (transport_.playing && sampleRate_ > 0) {
    // Unsigned subtraction, so a clock that wraps past 2^32 still gives the right elapsed count.
    // At tempo 120 and 48000 Hz, 24000 samples add one quarter note.
    uint32_t elapsed = clock_ - transportClock_;
    position += static_cast<double>(elapsed) * transport_.tempo / (60.0 * sampleRate_);
  }
  timeInfo_.songPosition = position;
  timeInfo_.tempo = transport_.tempo;
  timeInfo_.numerator = transport_.numerator;
  timeInfo_.denominator = transport_.denominator;
  timeInfo_.flags = transport_.playing ? gen2::kTimePlaying : 0;
  // Points to a member that is refilled on each call.
  return &timeInfo_;
}

// Answers the record after `record` in the clone list, or 0 when it is the last or not in the
// list.
intptr_t Gen2Dsp::nextClone(const void* record) const {
  const auto& list = library_.clones();
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i]->record_ == record)
      return i + 1 < list.size() ? reinterpret_cast<intptr_t>(list[i + 1]->record_) : 0;
  return 0;
}

intptr_t Gen2Dsp::answer(void* record, int32_t opcode, int32_t index, int32_t value, void* pointer,
                         gen2::Word opt) {
  // Counts only inside process. _Exit runs no destructors and does not flush streams, so stderr is
  // flushed first, and the program ends with code 3.
  if (callsInProcess_ >= 0 && callLimit_ > 0 && ++callsInProcess_ > callLimit_) {
    std::fprintf(stderr, "host: the module made more than %lld host calls in one process call; taken as stuck\n",
                 static_cast<long long>(callLimit_));
    std::fflush(stderr);
    std::_Exit(3);
  }
  // Every call is logged with the clock, including those whose opcode the host does not know.
  calls_.push_back({opcode, index, value, reinterpret_cast<intptr_t>(pointer), opt, clock_});
  bool validPin = index >= 0 && index < static_cast<int>(state_.size());
  switch (opcode) {
    case gen2::op::PinStatus:
      // The pointer argument carries the clock the status applies from, as an integer.
      statusReports_.push_back({index, value, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(pointer)), clock_});
      return 0;
    case gen2::op::IsPinConnected: return validPin && state_[index].connected ? 1 : 0;
    case gen2::op::GetSampleClock: return static_cast<intptr_t>(clock_);
    case gen2::op::GetPinBuffer:
      return validPin && !state_[index].buffer.empty() ? reinterpret_cast<intptr_t>(state_[index].buffer.data())
                                                       : 0;
    case gen2::op::GetBlockStartClock: return static_cast<intptr_t>(clockAt(blockStart_));
    case gen2::op::GetTimeInfo: return reinterpret_cast<intptr_t>(timeInfo());
    case gen2::op::Sleep:
      sleeping_ = true;
      sleepRequests_.push_back(clock_);
      return 0;
    case gen2::op::GetFirstClone:
    case gen2::op::GetNextClone: {
      const auto& list = library_.clones();
      intptr_t r = opcode == gen2::op::GetNextClone ? nextClone(record)
                   : list.empty()                   ? 0
                                                    : reinterpret_cast<intptr_t>(list.front()->record_);
      // Clone answers are also written through the pointer when one is given.
      if (pointer)
        *static_cast<void**>(pointer) = reinterpret_cast<void*>(r);
      return r;
    }
    case gen2::op::GetPinCount: return pinCount();
    case gen2::op::CallPluginHost: {
      if (!pointer)
        return -1;
      const auto* call = static_cast<const gen2::PluginHostCall*>(pointer);
      // Logged even without a plug-in host. Then every call answers -1, and with one, only a
      // latency request answers something other than 0.
      pluginHostCalls_.push_back(*call);
      if (!pluginHost_)
        return -1;
      return call->opcode == gen2::kPluginHostGetLatency ? latency_ : 0;
    }
    case gen2::op::ProcessFunctionChanged:
      // The routine is read again from the record, and each reading is logged in order.
      if (record_)
        routine_ = record_->process;
      routineChanges_.push_back(routine_);
      return 0;
    default:
      return 0;
  }
}

}  // namespace host
