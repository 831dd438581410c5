// What the older generation's DSP and GUI objects share on the host side:
// making one through makeModule, routing the module's host calls to it,
// its dispatcher, closing it, and the log of what it asked the host.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "older_abi.h"

namespace host {

class OlderLibrary;

// One call a module object made to the host.
struct OlderCall {
  int32_t opcode, index, value;
  intptr_t pointer;
  older::Word opt;
  uint32_t clock;  // the host's sample clock at the call (DSP side)
  float optFloat() const { return older::floatOf(opt); }
  std::string describe() const;  // one line for people
};

// Something that answers host calls for the records it made.
class OlderPeer {
 public:
  virtual intptr_t answer(void* record, int32_t opcode, int32_t index, int32_t value, void* pointer,
                          older::Word opt) = 0;

 protected:
  ~OlderPeer() = default;
};

namespace older {
// The callback the host hands to makeModule. It is a plain function given
// only the caller's record, so the host keeps one table from record to the
// object that answers for it; calls for a record not yet known (a
// constructor asking the host) go to the object being made.
intptr_t hostCallback(void* record, int32_t opcode, int32_t index, int32_t value, void* pointer, Word opt);
}  // namespace older

class OlderObject : public OlderPeer {
 public:
  OlderObject(const OlderObject&) = delete;
  OlderObject& operator=(const OlderObject&) = delete;

  // makeModule of the object's kind; false with a reason.
  bool create(std::string* error, int32_t hostValue = 0);
  // The close opcode (its answer); the object is gone afterwards.
  intptr_t close();
  bool isCreated() const { return record_ != nullptr; }
  intptr_t dispatch(int32_t opcode, int32_t index = 0, int32_t value = 0, void* pointer = nullptr,
                    older::Word opt = 0);
  OlderLibrary& library() { return library_; }
  const OlderLibrary& library() const { return library_; }

  // What the object asked the host (kept unless turned off).
  void keepCalls(bool on) { keepCalls_ = on; }
  bool keepingCalls() const { return keepCalls_; }
  const std::vector<OlderCall>& calls() const { return calls_; }
  std::vector<OlderCall> callsOf(int32_t opcode) const;
  void clearCalls() { calls_.clear(); }

 protected:
  OlderObject(OlderLibrary& library, int32_t kind) : library_(library), kind_(kind) {}
  ~OlderObject() = default;  // a derived class closes its object first
  void* rawRecord() const { return record_; }
  int32_t closeOpcode() const {
    return kind_ == older::kKindDsp ? int32_t{older::dispatch::Close} : int32_t{older::guiDispatch::Close};
  }
  void logCall(int32_t opcode, int32_t index, int32_t value, void* pointer, older::Word opt, uint32_t clock);
  intptr_t callDispatcher(void* record, int32_t opcode, int32_t index, int32_t value, void* pointer, older::Word opt);
  // Right before and right after makeModule, and right before the close opcode.
  virtual void making() {}
  virtual void created() {}
  virtual void closing() {}

 private:
  OlderLibrary& library_;
  int32_t kind_;
  void* record_ = nullptr;
  bool keepCalls_ = true;
  std::vector<OlderCall> calls_;
};

}  // namespace host
