/*
 * Runs a DSP object's side of the host protocol. The host enters through the record's dispatcher,
 * event and process entries, and the object reaches the host through callHost with that record.
 * Open asks the host for the pin count, then walks the object's own pin descriptions and binds one
 * WBPin per DSP pin, so pins exist only after open. Events reach pins by DSP index, and a pin's
 * status change calls the module's onPinStatusChange. setProcessFunction swaps the routine while
 * keeping the record's entry and the stored routine in step.
 */
#include "WBModule_base.h"

#include <climits>
#include <cstdio>
#include <cstring>

namespace {
// The unit names the checks report; hosts and users know the checks by them.
constexpr const char* kModuleUnit = "..\\wb_sdk2\\WBModule_base";
// The unit name that WBPin checks report.
constexpr const char* kPinUnit = "..\\wb_sdk2\\WBPin";

// One block for the whole library: each call describes its own object.
WBProcessPointerBlock g_processPointerBlock;
}  // namespace

// It only reports: it neither aborts nor throws, so the caller goes on with its own fallback.
void wbCheckFailed(const char* expression, const char* path, int line) {
  std::fprintf(stderr, "Assertion failed: %s, file %s, line %d\n", expression, path, line);
  std::fflush(stderr);
}

// --- WBPin ------------------------------------------------------------------

void WBPin::init(WBModule_base* module, int index, int32_t datatype, void* variable) {
  // Every field is reset, so a second open can bind the same pin again.
  m_module = module;
  m_index = index;
  m_datatype = datatype;
  m_variable = variable;
  m_status = PIN_STATUS_STATIC;
  m_storage = Storage{};
  // With a host variable, the pin refers to it and its own storage stays zeroed.
  if (variable)
    return;
  switch (datatype) {
    case DT_ENUM: m_storage.asShort = 0; break;
    case DT_BOOL: m_storage.asByte = 0; break;
    case DT_FLOAT: m_storage.asFloat = 0.0f; break;
    case DT_INT: m_storage.asInt = 0; break;
    case DT_FSAMPLE:
      // A sample pin's storage holds the buffer address, so m_variable then points at a float*,
      // not at samples.
      m_storage.asBuffer = reinterpret_cast<float*>(module->callHost(WB_HOST_GET_PIN_BUFFER, index));
      break;
    // m_variable stays null for these types.
    default: return;  // text, MIDI and unknown types keep no value here
  }
  m_variable = &m_storage;
}

void WBPin::transmitStatus(uint32_t sampleClock, int32_t status) {
  if (!m_module)
    return;
  // The clock rides in the pointer slot, e.g. clock 48000 arrives as pointer value 48000.
  m_module->callHost(WB_HOST_PIN_STATUS, m_index, status,
                     reinterpret_cast<void*>(static_cast<uintptr_t>(sampleClock)));
}

void WBPin::onStatusUpdate(int32_t status) {
  m_status = status;
  if (m_module)
    m_module->onPinStatusChange(this);
  if (m_status == PIN_STATUS_CHANGED)
    m_status = PIN_STATUS_STATIC;
}

float WBPin::getValue() {
  // A pin that is not a sample pin reports through the check and reads 0.0.
  if (!WB_CHECK(m_datatype == DT_FSAMPLE, "m_datatype == DT_FSAMPLE", kPinUnit, 125) || !m_module)
    return 0.0f;
  uint32_t clock = m_module->SampleClock();
  uint32_t start = static_cast<uint32_t>(m_module->callHost(WB_HOST_GET_BLOCK_START_CLOCK, m_index));
  // m_variable points at a float* (own storage or host variable), so one dereference yields the
  // buffer.
  const float* buffer = m_variable ? *static_cast<float* const*>(m_variable) : nullptr;
  // Unsigned difference: a clock before the block start is far outside too.
  uint32_t at = clock - start;
  // E.g. block start 1000, clock 1005, block size 1024 gives at 5 and buffer[5]; clock 999 gives
  // at 4294967295, which is out of range, so 0.0.
  if (!buffer || m_module->getBlockSize() <= 0 || at >= static_cast<uint32_t>(m_module->getBlockSize()))
    return 0.0f;
  return buffer[at];
}

#if WB_SDK2_PIN_CONNECTED
bool WBPin::isConnected() {
  return m_module && m_module->callHost(WB_HOST_IS_PIN_CONNECTED, m_index) != 0;
}
#endif

// --- WBModule_base ----------------------------------------------------------

WBModule_base::WBModule_base(WBHostCallback callback, int32_t hostValue) : wbaudioMaster(callback) {
  std::memset(&m_record, 0, sizeof m_record);
  m_record.magic = WB_MAGIC_DSP;
  m_record.version = 1;
  m_record.host_value = hostValue;
  m_record.object = this;
  m_record.dispatcher_fn = &WBModule_base::dispatcherEntry;
  m_record.event_fn = &WBModule_base::eventEntry;
  // The host has a routine from the start; m_processFunction and process_fn are kept equal from
  // here on.
  m_processFunction = WB_PROCESS(WBModule_base::defaultProcess);
  m_record.process_fn = m_processFunction.entry;
}

WBModule_base::~WBModule_base() = default;

void WBModule_base::onPinStatusChange(WBPin*) {}

void WBModule_base::handleEvent(WBEvent* e) {
  if (!e)
    return;
  // A mismatched time stamp is only reported; the event is still handled.
  WB_CHECK(e->time_stamp == SampleClock(), "e->time_stamp == SampleClock()", kModuleUnit, 276);
  switch (e->type) {
    case WB_EVENT_PIN_STATUS: {
      // param3 values below 0 or above INT_MAX become -1, which getPin rejects; e.g. param3 3
      // reaches pin 3.
      int index = e->param3 < 0 || e->param3 > INT_MAX ? -1 : static_cast<int>(e->param3);
      WBPin* pin = getPin(index);
      if (pin && pin->isBound())
        pin->onStatusUpdate(e->param1);
      return;
    }
    case WB_EVENT_DATA:
      // Only the low 16 bits of param2 count, read as signed: 0xFFFF and 0x1FFFF both give -1.
      onDataEvent(e->time_stamp, e->param1, static_cast<int16_t>(static_cast<uint16_t>(e->param2 & 0xFFFF)));
      return;
    case WB_EVENT_DELAYED_CALL:
      if (e->param3)
        reinterpret_cast<WBDelayedEntry>(e->param3)(this);
      return;
    default:
      return;  // WB_EVENT_RESET and unknown types: nothing in the kit
  }
}

intptr_t WBModule_base::dispatch(int32_t opcode, int32_t index, int32_t value, void* pointer, WBOpt opt) {
  switch (opcode) {
    case WB_MOD_OPEN:
      open();
      return 0;
    case WB_MOD_CLOSE:
      close();
      // The object is gone; nothing below may touch it, and the host must not use the record
      // again.
      delete this;
      return 1;
    case WB_MOD_SAMPLE_RATE:
      // The rate arrives as a float packed in opt.
      setSampleRate(wbOptToFloat(opt));
      return 0;
    case WB_MOD_BLOCK_SIZE:
      setBlockSize(value);
      return 0;
    case WB_MOD_GET_PIN_PROPERTIES: {
      if (!pointer)
        return 0;
      auto* ptr = static_cast<WBPinProperties*>(pointer);
      if (!getPinProperties(index, ptr))
        return 0;
      // The check only reports; a patch-stored pin is expected to be private, an output or a UI
      // pin.
      WB_CHECK((ptr->flags & IO_PATCH_STORE) == 0 || (ptr->flags & IO_PRIVATE) != 0 || ptr->direction == DR_OUT ||
                   (ptr->flags & IO_UI_COMMUNICATION) != 0,
               "(((WBPinProperties*)ptr)->flags & IO_PATCH_STORE) == 0 || (((WBPinProperties*)ptr)->flags & "
               "IO_PRIVATE) != 0 || ((WBPinProperties*)ptr)->direction == DR_OUT || ( ( "
               "(WBPinProperties*)ptr)->flags & IO_UI_COMMUNICATION) != 0",
               kModuleUnit, 80);
      // 1 only when a description exists for the index.
      return 1;
    }
    case 7:
      WB_CHECK(false, "false", kModuleUnit, 99);
      return 0;
    case WB_MOD_RESUME:
      resume();
      // Only a positive index also resets, with that index.
      if (index > 0)
        reset(index);
      return 0;
    case 10:
      WB_CHECK(false, "false", kModuleUnit, 119);
      return 0;
    case WB_MOD_GUI_NOTIFY:
      onGuiNotify(value, index, pointer);
      return 0;
    case WB_MOD_GET_PROCESS_POINTER:
      // The block is shared by every object and rewritten by each such call, so the host must read
      // it before the next one.
      g_processPointerBlock = {1, static_cast<int32_t>(sizeof(WBProcessFunction)), &m_processFunction, 0};
      return reinterpret_cast<intptr_t>(&g_processPointerBlock);
    default:
      return 0;
  }
}

void WBModule_base::open() {
  // A second open starts from no pins.
  m_pins.reset();
  m_pinCount = 0;
  // A count of 0, a negative count or one above INT_MAX leaves no pins.
  intptr_t n = callHost(WB_HOST_GET_PIN_COUNT);
  if (n > 0 && n <= INT_MAX) {
    m_pins = std::make_unique<WBPin[]>(static_cast<size_t>(n));
    m_pinCount = static_cast<int>(n);
  }
  WBPinProperties description;
  int i = 0;  // next DSP pin
  int j = 0;  // description index
  // j walks all descriptions and i only DSP pins. E.g. descriptions [DSP, GUI-only, DSP] with a
  // host count of 2 bind pin 0 from j 0 and pin 1 from j 2. The loop stops at the first missing
  // description or once every counted pin is bound.
  while (queryPinProperties(j, &description) && i < m_pinCount) {
    if (wbIsDspPin(description.flags)) {
      m_pins[i].init(this, i, description.datatype, description.variable);
      ++i;
    }
    ++j;
  }
  // The host decides how many copies of an expandable last pin there are.
  queryPinProperties(j - 1, &description);
  // Pins past the described ones copy the last description's type with no variable, so they use
  // their own storage; e.g. a count of 5 over 3 described pins binds pins 3 and 4 this way.
  if (wbIsDspPin(description.flags) && (description.flags & IO_EXPANDABLE) != 0)
    for (; i < m_pinCount; ++i)
      m_pins[i].init(this, i, description.datatype, nullptr);
}

void WBModule_base::close() {}
void WBModule_base::reserved6() {}
void WBModule_base::setSampleRate(float sampleRate) { m_sampleRate = sampleRate; }
void WBModule_base::setBlockSize(int blockSize) { m_blockSize = blockSize; }
float WBModule_base::getSampleRate() { return m_sampleRate; }
int WBModule_base::getBlockSize() { return m_blockSize; }
bool WBModule_base::getPinProperties(int, WBPinProperties*) { return false; }
int WBModule_base::reserved12() { return 0; }
int WBModule_base::reserved13() { return 0; }
void WBModule_base::resume() {}
void WBModule_base::reset(int) {}
void WBModule_base::onDataEvent(uint32_t, int32_t, int16_t) {}
void WBModule_base::onGuiNotify(int32_t, int32_t, void*) {}
void WBModule_base::defaultProcess(int, int) {}

intptr_t WBModule_base::callHost(int32_t opcode, int32_t index, int32_t value, void* pointer, WBOpt opt) {
  return wbaudioMaster ? wbaudioMaster(&m_record, opcode, index, value, pointer, opt) : 0;
}

uint32_t WBModule_base::SampleClock() { return static_cast<uint32_t>(callHost(WB_HOST_GET_SAMPLE_CLOCK)); }

WBPin* WBModule_base::getPin(int index) {
  // Before open there are no pins: the check reports and the answer is null.
  if (!WB_CHECK(m_pins != nullptr, "m_pins != 0", kModuleUnit, 150))
    return nullptr;
  return index >= 0 && index < m_pinCount ? &m_pins[index] : nullptr;
}

void WBModule_base::setProcessFunction(const WBProcessFunction& routine) {
  // An equal routine sends the host nothing.
  if (routine == m_processFunction)
    return;
  m_processFunction = routine;
  // The record holds the new entry before the host hears of the change.
  m_record.process_fn = routine.entry;
  callHost(WB_HOST_PROCESS_FUNCTION_CHANGED);
}

namespace {
WBModule_base* objectOf(intptr_t record) {
  // The host answers with a record address; its object field gives the module.
  return record ? static_cast<WBModule_base*>(reinterpret_cast<WBModuleRecord*>(record)->object) : nullptr;
}
}  // namespace

WBModule_base* WBModule_base::firstClone() {
  WBModuleRecord* word = nullptr;
  // The host receives the word's address; the result comes only from the return value.
  return objectOf(callHost(WB_HOST_GET_FIRST_CLONE, 0, 0, &word));
}

WBModule_base* WBModule_base::nextClone() {
  WBModuleRecord* word = nullptr;
  return objectOf(callHost(WB_HOST_GET_NEXT_CLONE, 0, 0, &word));
}

bool WBModule_base::queryPinProperties(int index, WBPinProperties* properties) {
  if (!properties)
    return false;
  // Clearing first makes every field an override leaves unset read as 0.
  std::memset(properties, 0, sizeof *properties);
  return getPinProperties(index, properties);
}

intptr_t WBModule_base::dispatcherEntry(WBModuleRecord* record, int32_t opcode, int32_t index, int32_t value,
                                        void* pointer, WBOpt opt) {
  // A null record or one with no object answers 0 without dispatching.
  if (!record || !record->object)
    return 0;
  // No exception may cross into the host: any throw answers 0.
  try {
    return static_cast<WBModule_base*>(record->object)->dispatch(opcode, index, value, pointer, opt);
  } catch (...) {
    return 0;
  }
}

void WBModule_base::eventEntry(void* object, WBEvent* e) {
  if (!object || !e)
    return;
  // A throwing handler ends the event silently; nothing reaches the host.
  try {
    static_cast<WBModule_base*>(object)->handleEvent(e);
  } catch (...) {
  }
}
