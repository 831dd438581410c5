/*
 * Loads an oldest-generation library by its "main" symbol and speaks to one module record through
 * its dispatcher and process entries. Because the host callback is a plain function, each accepted
 * record is entered in a global map to its OldestModule, and the callback uses that map to route
 * each call. The module must be constructed before any dispatch; close() sends Close and then
 * removes it from the map. answer() logs each callback and answers from the fields in host.
 */
#include "oldest_library.h"

#include <cstring>
#include <map>
#include <mutex>

namespace host {


namespace {

// The callback is a plain function: it finds its module by the record that
// the module passes first.
std::mutex registryMutex;
// A function-local static avoids any order-of-initialization problem between source files.
std::map<Gen1ModuleRecord*, OldestModule*>& registry() {
  static std::map<Gen1ModuleRecord*, OldestModule*> modules;
  return modules;
}

int32_t hostCallback(Gen1ModuleRecord* record, int32_t opcode, int32_t index, int32_t value, void* pointer,
                     uint32_t) {
  OldestModule* module = nullptr;
  {
    std::lock_guard<std::mutex> lock(registryMutex);
    auto it = registry().find(record);
    if (it != registry().end())
      module = it->second;
  }
  // A callback from a record not in the registry, such as one made before the constructor
  // registers it, gets 0.
  return module ? module->answer(opcode, index, value, pointer) : 0;
}

}  // namespace

bool OldestLibrary::open(const std::string& path, std::string* error) {
  // Opening again first drops any library already loaded.
  close();
  if (!library_.open(path, error))
    return false;
  main_ = reinterpret_cast<oldest::Main>(library_.symbol("main"));
  if (!main_) {
    if (error)
      *error = path + " is not an oldest-generation library (no main)";
    library_.close();
    return false;
  }
  return true;
}

void OldestLibrary::close() {
  main_ = nullptr;
  library_.close();
}

OldestModule::OldestModule(oldest::Main entry, bool withCallback) {
  // Without a callback, main receives null and the module has no way to call the host.
  oldest::Record* r = entry ? oldest::ours(entry(withCallback ? &hostCallback : nullptr)) : nullptr;
  if (!r)
    return;
  // A rejected record leaves record_ null, so every dispatch answers 0, process does nothing, and
  // the destructor sends no Close.
  if (r->magic != oldest::kMagic || !r->dispatcher || !r->process)
    return;  // not a record we can speak to; nothing to close either
  record_ = r;
  std::lock_guard<std::mutex> lock(registryMutex);
  registry()[oldest::named(record_)] = this;
}

OldestModule::~OldestModule() {
  if (record_)
    close();
}

int32_t OldestModule::dispatch(int32_t opcode, int32_t index, int32_t value, void* pointer, uint32_t opt) {
  if (!record_)
    return 0;
  return record_->dispatcher(oldest::named(record_), opcode, index, value, pointer, opt);
}

void OldestModule::setSampleRate(float rate) {
  uint32_t word;
  // memcpy copies the float's bits into the word without breaking aliasing rules.
  std::memcpy(&word, &rate, sizeof word);
  dispatch(oldest::dispatch::SampleRate, 0, 0, nullptr, word);
}

void OldestModule::setBlockSize(int size) { dispatch(oldest::dispatch::BlockSize, 0, size); }

bool OldestModule::moduleInfo(OldestModuleInfo* info) {
  oldest::ModuleProperties p{};
  if (!dispatch(oldest::dispatch::GetModuleProperties, 0, 0, &p))
    return false;
  info->name = p.name ? p.name : "";
  info->identifier = p.identifier ? p.identifier : "";
  info->about = p.about ? p.about : "";
  return true;
}

std::vector<OldestPinInfo> OldestModule::pins() {
  std::vector<OldestPinInfo> out;
  // Unlike the older table reader, this loop has no upper bound; it ends only when the dispatcher
  // answers 0.
  for (int i = 0;; ++i) {
    oldest::PinProperties p{};
    if (!dispatch(oldest::dispatch::GetPinProperties, i, 0, &p))
      break;
    OldestPinInfo pin;
    pin.index = i;
    pin.variable = p.variable;
    pin.direction = p.direction;
    pin.datatype = p.datatype;
    pin.name = p.name ? p.name : "";
    pin.hasDefault = p.defaultText != nullptr;
    pin.defaultText = p.defaultText ? p.defaultText : "";
    out.push_back(pin);
  }
  return out;
}

void OldestModule::open() { dispatch(oldest::dispatch::Open); }

int32_t OldestModule::close() {
  if (!record_)
    return 0;
  int32_t r = dispatch(oldest::dispatch::Close);
  // The module leaves the registry only after Close returns, so callbacks it makes during Close
  // still find their host.
  std::lock_guard<std::mutex> lock(registryMutex);
  registry().erase(oldest::named(record_));
  record_ = nullptr;
  return r;
}

void OldestModule::addEvent(const oldest::Event& event) {
  // Passes a local copy so that the caller's event is not handed to the module directly.
  oldest::Event copy = event;  // the module copies it during the call
  dispatch(oldest::dispatch::AddEvent, 0, 0, &copy);
}

void OldestModule::setPin(uint32_t time, int pin, int32_t status, int32_t value) {
  // The pin value event carries the status in param1, the value in param2 and the pin number in
  // param3.
  addEvent({time, oldest::kEventPinValue, status, value, pin});
}

void OldestModule::process(int offset, int count) {
  if (record_)
    record_->process(oldest::named(record_), offset, count);
}

void OldestModule::resume() { dispatch(oldest::dispatch::Resume); }

bool OldestModule::noEventsPending() { return dispatch(oldest::dispatch::NoEventsPending) != 0; }

std::vector<OldestCall> OldestModule::callsOf(int32_t opcode) const {
  std::vector<OldestCall> out;
  for (const OldestCall& c : host.calls)
    if (c.opcode == opcode)
      out.push_back(c);
  return out;
}

int32_t OldestModule::answer(int32_t opcode, int32_t index, int32_t value, void* pointer) {
  if (host.keepCalls)
    host.calls.push_back({opcode, index, value, reinterpret_cast<uintptr_t>(pointer), host.blockStart});
  // Sleep requests are counted even when the calls themselves are not kept.
  if (opcode == oldest::callback::Sleep)
    ++host.sleeps;
  switch (opcode) {
    case oldest::callback::GetSampleClock:
      return static_cast<int32_t>(host.sampleClock);
    case oldest::callback::GetBlockStartClock:
      return static_cast<int32_t>(host.blockStart);
    case oldest::callback::GetPinCount:
      return host.pinCount;
    case oldest::callback::IsPinConnected:
      // Indexes outside the connected list answer as not connected.
      return index >= 0 && static_cast<size_t>(index) < host.connected.size() && host.connected[index] ? 1 : 0;
    default:  // status, text values and sleep are only logged
      return 0;
  }
}

}  // namespace host
