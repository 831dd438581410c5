// The host side of the oldest generation: a library's `main`, the module
// object it makes, driven through the two entries of its record, and the
// host callback that answers the module.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "library.h"
#include "oldest_abi.h"
#include "pin_codes.h"

namespace host {

class OldestLibrary {
 public:
  // Loads the library and finds its own `main`.
  bool open(const std::string& path, std::string* error);
  void close();
  oldest::Main entry() const { return main_; }
  Library& library() { return library_; }

 private:
  Library library_;
  oldest::Main main_ = nullptr;
};

struct OldestPinInfo {
  int index = 0;
  void* variable = nullptr;
  int32_t direction = 0;
  int32_t datatype = 0;
  std::string name;
  bool hasDefault = false;
  std::string defaultText;
};

struct OldestModuleInfo {
  std::string name, identifier, about;
};

// One call the module made to the host.
struct OldestCall {
  int32_t opcode;
  int32_t index;
  int32_t value;
  uintptr_t pointer;
  uint32_t blockStart;  // the host's block start clock when it came
};

// One module object, from `main` to GEN1_MOD_CLOSE.
class OldestModule {
 public:
  // Calls `main`; with withCallback false the module gets a null callback.
  explicit OldestModule(oldest::Main entry, bool withCallback = true);
  OldestModule(const OldestModule&) = delete;
  OldestModule& operator=(const OldestModule&) = delete;
  ~OldestModule();  // closes the object if it is still open

  // `main` gave a record with the magic word.
  bool valid() const { return record_ != nullptr; }
  oldest::Record* record() const { return record_; }

  int32_t dispatch(int32_t opcode, int32_t index = 0, int32_t value = 0, void* pointer = nullptr,
                   uint32_t opt = 0);
  void setSampleRate(float rate);
  void setBlockSize(int size);
  bool moduleInfo(OldestModuleInfo* info);
  // Descriptions 0, 1, ... up to the first one the module refuses.
  std::vector<OldestPinInfo> pins();
  void open();
  // The record is gone afterwards; returns the dispatcher's answer.
  int32_t close();
  void addEvent(const oldest::Event& event);
  void setPin(uint32_t time, int pin, int32_t status, int32_t value = 0);
  void process(int offset, int count);
  void resume();
  bool noEventsPending();

  // What the host answers the module with.
  struct HostSide {
    uint32_t sampleClock = 0;     // GetSampleClock
    uint32_t blockStart = 0;      // GetBlockStartClock, every pin
    int32_t pinCount = 0;         // GetPinCount
    std::vector<bool> connected;  // IsPinConnected, by pin index
    bool keepCalls = true;        // the log below, unless turned off
    std::vector<OldestCall> calls;  // everything the module asked, in order
    int sleeps = 0;               // Sleep calls, logged or not
  } host;

  // The calls with this opcode.
  std::vector<OldestCall> callsOf(int32_t opcode) const;
  int32_t answer(int32_t opcode, int32_t index, int32_t value, void* pointer);

 private:
  oldest::Record* record_ = nullptr;
};

}  // namespace host
