#include "oldest_library.h"

#include <cstring>
#include <map>
#include <mutex>

namespace host {


namespace {

// The callback is a plain function: it finds its module by the record that
// the module passes first.
std::mutex registryMutex;
std::map<gen1::Record*, Gen1Module*>& registry() {
  static std::map<gen1::Record*, Gen1Module*> modules;
  return modules;
}

int32_t hostCallback(gen1::Record* record, int32_t opcode, int32_t index, int32_t value, void* pointer,
                     uint32_t) {
  Gen1Module* module = nullptr;
  {
    std::lock_guard<std::mutex> lock(registryMutex);
    auto it = registry().find(record);
    if (it != registry().end())
      module = it->second;
  }
  return module ? module->answer(opcode, index, value, pointer) : 0;
}

}  // namespace

bool Gen1Library::open(const std::string& path, std::string* error) {
  close();
  if (!library_.open(path, error))
    return false;
  main_ = reinterpret_cast<gen1::Main>(library_.symbol("main"));
  if (!main_) {
    if (error)
      *error = path + " is not an oldest-generation library (no main)";
    library_.close();
    return false;
  }
  return true;
}

void Gen1Library::close() {
  main_ = nullptr;
  library_.close();
}

Gen1Module::Gen1Module(gen1::Main entry, bool withCallback) {
  gen1::Record* r = entry ? entry(withCallback ? &hostCallback : nullptr) : nullptr;
  if (!r)
    return;
  if (r->magic != gen1::kMagic || !r->dispatcher || !r->process)
    return;  // not a record we can speak to; nothing to close either
  record_ = r;
  std::lock_guard<std::mutex> lock(registryMutex);
  registry()[record_] = this;
}

Gen1Module::~Gen1Module() {
  if (record_)
    close();
}

int32_t Gen1Module::dispatch(int32_t opcode, int32_t index, int32_t value, void* pointer, uint32_t opt) {
  if (!record_)
    return 0;
  return record_->dispatcher(record_, opcode, index, value, pointer, opt);
}

void Gen1Module::setSampleRate(float rate) {
  uint32_t word;
  std::memcpy(&word, &rate, sizeof word);
  dispatch(gen1::dispatch::SampleRate, 0, 0, nullptr, word);
}

void Gen1Module::setBlockSize(int size) { dispatch(gen1::dispatch::BlockSize, 0, size); }

bool Gen1Module::moduleInfo(Gen1ModuleInfo* info) {
  gen1::ModuleProperties p{};
  if (!dispatch(gen1::dispatch::GetModuleProperties, 0, 0, &p))
    return false;
  info->name = p.name ? p.name : "";
  info->identifier = p.identifier ? p.identifier : "";
  info->about = p.about ? p.about : "";
  return true;
}

std::vector<Gen1PinInfo> Gen1Module::pins() {
  std::vector<Gen1PinInfo> out;
  for (int i = 0;; ++i) {
    gen1::PinProperties p{};
    if (!dispatch(gen1::dispatch::GetPinProperties, i, 0, &p))
      break;
    Gen1PinInfo pin;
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

void Gen1Module::open() { dispatch(gen1::dispatch::Open); }

int32_t Gen1Module::close() {
  if (!record_)
    return 0;
  int32_t r = dispatch(gen1::dispatch::Close);
  std::lock_guard<std::mutex> lock(registryMutex);
  registry().erase(record_);
  record_ = nullptr;
  return r;
}

void Gen1Module::addEvent(const gen1::Event& event) {
  gen1::Event copy = event;  // the module copies it during the call
  dispatch(gen1::dispatch::AddEvent, 0, 0, &copy);
}

void Gen1Module::setPin(uint32_t time, int pin, int32_t status, int32_t value) {
  addEvent({time, gen1::kEventPinValue, status, value, pin});
}

void Gen1Module::process(int offset, int count) {
  if (record_)
    record_->process(record_, offset, count);
}

void Gen1Module::resume() { dispatch(gen1::dispatch::Resume); }

bool Gen1Module::noEventsPending() { return dispatch(gen1::dispatch::NoEventsPending) != 0; }

std::vector<Gen1Call> Gen1Module::callsOf(int32_t opcode) const {
  std::vector<Gen1Call> out;
  for (const Gen1Call& c : host.calls)
    if (c.opcode == opcode)
      out.push_back(c);
  return out;
}

int32_t Gen1Module::answer(int32_t opcode, int32_t index, int32_t value, void* pointer) {
  if (host.keepCalls)
    host.calls.push_back({opcode, index, value, reinterpret_cast<uintptr_t>(pointer), host.blockStart});
  if (opcode == gen1::callback::Sleep)
    ++host.sleeps;
  switch (opcode) {
    case gen1::callback::GetSampleClock:
      return static_cast<int32_t>(host.sampleClock);
    case gen1::callback::GetBlockStartClock:
      return static_cast<int32_t>(host.blockStart);
    case gen1::callback::GetPinCount:
      return host.pinCount;
    case gen1::callback::IsPinConnected:
      return index >= 0 && static_cast<size_t>(index) < host.connected.size() && host.connected[index] ? 1 : 0;
    default:  // status, text values and sleep are only logged
      return 0;
  }
}

}  // namespace host
