/*
 * Routes every host call from the library's objects through one record-to-peer table. Create
 * registers a record after makeModule. Calls that arrive during makeModule go to the object being
 * made, which is saved and restored around the call so nested making works. Close detaches the
 * record, sends the close opcode, then unregisters it, and each logged call can be rendered as one
 * line by describe.
 */
#include "older_object.h"

#include <map>

#include "older_library.h"

namespace host {

namespace {

// A function-local static, so the table exists before any callback, whatever the order of static
// initialisation.
std::map<const void*, OlderPeer*>& peers() {
  static std::map<const void*, OlderPeer*> table;
  return table;
}
OlderPeer* g_making = nullptr;

const char* opcodeName(int32_t opcode) {
  using namespace older::callback;
  switch (opcode) {
    case PinStatus: return "pin status";
    case IsPinConnected: return "is pin connected";
    case GetSampleClock: return "get sample clock";
    case GetPinBuffer: return "get pin buffer";
    case GetBlockStartClock: return "get block start clock";
    case GetTimeInfo: return "get time info";
    case Sleep: return "sleep";
    case GetFirstClone: return "get first clone";
    case GetNextClone: return "get next clone";
    case GetPinCount: return "get pin count";
    case CallPluginHost: return "call plug-in host";
    case ProcessFunctionChanged: return "process function changed";
    default: return nullptr;
  }
}

}  // namespace

std::string OlderCall::describe() const {
  using namespace older::callback;
  std::string at = "clock " + std::to_string(clock) + ": ";
  switch (opcode) {
    case PinStatus:
      // For pin status the pointer argument carries a starting clock, shown as unsigned.
      return at + "pin " + std::to_string(index) + " " + statusName(value) + " from clock " +
             std::to_string(static_cast<uint32_t>(pointer));
    case Sleep:
    case ProcessFunctionChanged:
    case GetSampleClock:
    case GetPinCount:
      // Only the name is shown for these four; other opcodes add index and value, and unnamed ones
      // print their number.
      return at + opcodeName(opcode);
    default:
      break;
  }
  const char* name = opcodeName(opcode);
  return at + (name ? std::string(name) : "opcode " + std::to_string(opcode)) + " index " +
         std::to_string(index) + " value " + std::to_string(value);
}

namespace older {

intptr_t hostCallback(void* record, int32_t opcode, int32_t index, int32_t value, void* pointer, Word opt) {
  try {
    auto it = peers().find(record);
    // An unknown record is taken to belong to the object being made and is bound to it, so later
    // calls from that record find it even before create registers it.
    OlderPeer* peer = it != peers().end() ? it->second : g_making;
    if (!peer)
      return 0;
    if (it == peers().end())
      peers()[record] = peer;
    return peer->answer(record, opcode, index, value, pointer, opt);
  } catch (...) {
    return 0;  // nothing crosses back into the library
  }
}

}  // namespace older

bool OlderObject::create(std::string* error, int32_t hostValue) {
  close();
  const bool dsp = kind_ == older::kKindDsp;
  const char* what = dsp ? "DSP" : "GUI";
  if (!library_.maker()) {
    if (error)
      *error = "no library loaded";
    return false;
  }
  making();
  OlderPeer* outer = g_making;
  g_making = this;
  void* record = library_.maker()(0, kind_, &older::hostCallback, hostValue);
  g_making = outer;
  const int32_t magic = record ? *static_cast<const int32_t*>(record) : 0;
  if (!record || magic != (dsp ? older::kMagicDsp : older::kMagicGui)) {
    // A rejected record may already have been bound to this object by a call from its constructor,
    // so its table entry is removed.
    if (record)
      peers().erase(record);
    if (error)
      *error = std::string("makeModule made no ") + what + " object";
    return false;
  }
  peers()[record] = this;
  record_ = record;
  created();
  return true;
}

intptr_t OlderObject::close() {
  if (!record_)
    return 0;
  closing();
  void* record = record_;
  // record_ is cleared before the close opcode, so a dispatch during the close answers 0 and a
  // second close does nothing.
  record_ = nullptr;
  const int32_t opcode = closeOpcode();
  intptr_t result = callDispatcher(record, opcode, 0, 0, nullptr, 0);
  // Unregistered only after the close call, so the module's own calls while it closes still reach
  // this object.
  peers().erase(record);
  return result;
}

intptr_t OlderObject::dispatch(int32_t opcode, int32_t index, int32_t value, void* pointer, older::Word opt) {
  if (!record_)
    return 0;
  // A close sent through dispatch takes the full close path, so the closing hook and the peer
  // table stay in step.
  if (opcode == closeOpcode())
    return close();
  return callDispatcher(record_, opcode, index, value, pointer, opt);
}

// Each record's dispatcher by its own type.
intptr_t OlderObject::callDispatcher(void* record, int32_t opcode, int32_t index, int32_t value, void* pointer,
                                    older::Word opt) {
  if (kind_ == older::kKindDsp) {
    auto* r = static_cast<older::ModuleRecord*>(record);
    return r->dispatcher(older::named(r), opcode, index, value, pointer, opt);
  }
  auto* r = static_cast<older::GuiRecord*>(record);
  return r->dispatcher(older::named(r), opcode, index, value, pointer, opt);
}

void OlderObject::logCall(int32_t opcode, int32_t index, int32_t value, void* pointer, older::Word opt,
                         uint32_t clock) {
  if (keepCalls_)
    calls_.push_back({opcode, index, value, reinterpret_cast<intptr_t>(pointer), opt, clock});
}

std::vector<OlderCall> OlderObject::callsOf(int32_t opcode) const {
  std::vector<OlderCall> out;
  for (const OlderCall& c : calls_)
    if (c.opcode == opcode)
      out.push_back(c);
  return out;
}

}  // namespace host
