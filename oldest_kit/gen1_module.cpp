/*
 * Implements the kit's pins and module base. The host reaches the object through the record's two
 * static entries, which catch every exception and route calls to virtual operations. Host events
 * are copied into a singly linked list kept in wrapping sample-clock order. process runs the
 * current sub-process in stretches up to each due event, handles the event, then frees it, so a
 * pin value changes at its exact sample. open must run before value events can reach pins, since
 * it builds m_pins from getPinProperties.
 */
#include "gen1_module.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <utility>

namespace {

// Sample clocks wrap: compare them by their signed distance.
int32_t clockDistance(uint32_t from, uint32_t to) { return static_cast<int32_t>(to - from); }

}  // namespace

// --- Gen1Pin -------------------------------------------------------------

void Gen1Pin::init(Gen1Module_base* module, int index, int datatype, void* variable) {
  m_module = module;
  m_index = index;
  m_datatype = datatype;
  m_variable = variable;
  m_status = PIN_STATUS_STATIC;
}

void Gen1Pin::transmitStatus(uint32_t sampleClock, int status) {
  // The 32-bit clock travels in the pointer word, widened through uintptr_t so it fits on both the
  // 32-bit and 64-bit builds.
  m_module->callHost(GEN1_HOST_PIN_STATUS, m_index, status,
                     reinterpret_cast<void*>(static_cast<uintptr_t>(sampleClock)));
}

#if GEN1_FULL_KIT
bool Gen1Pin::isConnected() { return m_module->callHost(GEN1_HOST_IS_PIN_CONNECTED, m_index) != 0; }

float Gen1Pin::getValue() {
  if (!m_variable)
    return 0.0f;
  // For an audio pin the variable holds the host's buffer pointer, so one dereference yields the
  // current buffer.
  const float* buffer = *static_cast<float* const*>(m_variable);
  uint32_t blockStart = static_cast<uint32_t>(m_module->callHost(GEN1_HOST_GET_BLOCK_START_CLOCK, m_index));
  // Example: block start 0xFFFFFFF0 and clock 5 give index 21, because the distance is taken
  // across the wrap.
  int32_t index = clockDistance(blockStart, m_module->SampleClock());
  // The clock comes from the host: never read outside the block it gave.
  if (!buffer || index < 0 || index >= m_module->getBlockSize())
    return 0.0f;
  return buffer[index];
}
#endif

void Gen1Pin::onValueEvent(int status, int32_t value) {
  m_status = status;
  // A text value goes back to the host, whether or not the pin has a
  // variable; the other types are stored, where there is one.
  if (m_datatype == DT_TEXT) {
    m_module->callHost(GEN1_HOST_TEXT_PIN_VALUE, m_index, value);
  } else if (m_variable) {
    switch (m_datatype) {
      case DT_ENUM: {
        // Only the low 16 bits are kept: a value of 0x00010003 stores 3.
        int16_t low = static_cast<int16_t>(value & 0xFFFF);
        std::memcpy(m_variable, &low, sizeof low);
        break;
      }
      case DT_BOOL:
        *static_cast<bool*>(m_variable) = value != 0;
        break;
      case DT_FLOAT:
        // The word holds the float's bits, so it is copied rather than converted.
        std::memcpy(m_variable, &value, sizeof value);
        break;
      default:  // audio and MIDI pins, unbound pins: nothing to store
        break;
    }
  }
  m_module->onPinStatusChange(this);
  // Once the hook has run, a CHANGED status drops back to STATIC, while STREAMING persists until
  // the next event.
  if (status == PIN_STATUS_CHANGED)
    m_status = PIN_STATUS_STATIC;
}

// --- Gen1Module_base -----------------------------------------------------

Gen1Module_base::Gen1Module_base(Gen1HostCallback callback)
    : m_hostCallback(callback), m_subProcess(&Gen1Module_base::emptySubProcess) {
  // Zeroing first leaves every unnamed word 0, as the record layout requires.
  std::memset(&m_record, 0, sizeof m_record);
  m_record.magic = GEN1_MAGIC;
  m_record.dispatcher = &Gen1Module_base::dispatcherEntry;
  m_record.object = this;
  m_record.constant_one = 1;
  m_record.process = &Gen1Module_base::processEntry;
}

Gen1Module_base::~Gen1Module_base() {
  // Events still queued at close are the module's to free.
  while (Gen1EventNode* node = m_events) {
    m_events = node->next;
    freeNode(node);
  }
}

void Gen1Module_base::onPinStatusChange(Gen1Pin*) {}
void Gen1Module_base::close() {}
void Gen1Module_base::reserved6(int, int) {}
void Gen1Module_base::setSampleRate(float rate) { m_sampleRate = rate; }
void Gen1Module_base::setBlockSize(int size) { m_blockSize = size; }
float Gen1Module_base::getSampleRate() { return m_sampleRate; }
int Gen1Module_base::getBlockSize() { return m_blockSize; }
bool Gen1Module_base::getModuleProperties(Gen1ModuleProperties*) { return false; }
bool Gen1Module_base::getPinProperties(int, Gen1PinProperties*) { return false; }
bool Gen1Module_base::onOpcode5(void*) { return false; }
bool Gen1Module_base::onOpcode4(void*) { return false; }
void Gen1Module_base::emptySubProcess(int, int) {}

#if GEN1_FULL_KIT
void Gen1Module_base::onDataEvent(uint32_t, int32_t, int16_t) {}
#else
void Gen1Module_base::onDataEvent(uint32_t, int32_t) {}
#endif

Gen1Pin* Gen1Module_base::getPin(int index) {
  if (index < 0 || static_cast<size_t>(index) >= m_pins.size())
    return nullptr;
  return &m_pins[static_cast<size_t>(index)];
}

int32_t Gen1Module_base::callHost(int32_t opcode, int32_t index, int32_t value, void* pointer) {
  if (!m_hostCallback)
    return 0;
  // The opt word is always 0 from the module side.
  return m_hostCallback(&m_record, opcode, index, value, pointer, 0);
}

void Gen1Module_base::open() {
  // The host's clock at open becomes the start of the module's own clock.
  m_sampleClock = static_cast<uint32_t>(callHost(GEN1_HOST_GET_SAMPLE_CLOCK));
  std::vector<Gen1PinProperties> described;
  for (;;) {
    Gen1PinProperties properties{};
    // Pins are asked in order 0, 1, 2 and so on until the first refusal, so a gap in the
    // descriptions hides every pin after it.
    if (!getPinProperties(static_cast<int>(described.size()), &properties))
      break;
    described.push_back(properties);
  }
  size_t count = described.size();
#if GEN1_FULL_KIT
  // A negative pin count from the host counts as 0.
  count = std::max<size_t>(count, static_cast<size_t>(std::max(callHost(GEN1_HOST_GET_PIN_COUNT), 0)));
#endif
  // A second open replaces the pins of the first.
  std::vector<Gen1Pin> pins(count);
  for (size_t k = 0; k < count; ++k) {
    // Pins beyond the descriptions share the last one's datatype and
    // variable; with no description at all they stay unbound.
    if (described.empty())
      pins[k].init(this, static_cast<int>(k), GEN1_DT_UNBOUND, nullptr);
    else {
      // Example: with 3 descriptions and a host count of 5, pins 3 and 4 copy description 2.
      const Gen1PinProperties& p = described[std::min(k, described.size() - 1)];
      pins[k].init(this, static_cast<int>(k), p.datatype, p.variable);
    }
  }
  // The old pins are destroyed here, so any Gen1Pin pointer taken before a second open no longer
  // points to a live pin.
  m_pins.swap(pins);
}

void Gen1Module_base::addEvent(const Gen1Event& event) {
  Gen1EventNode* node = new Gen1EventNode{};
  node->event = event;
  insert(node);
}

void Gen1Module_base::insert(Gen1EventNode* node) {
  Gen1EventNode** link = &m_events;
  // Example: with a queue stamped 10, 20, 20, 30, a new event at 20 goes after both 20s and before
  // 30.
  while (*link && clockDistance((*link)->event.time_stamp, node->event.time_stamp) >= 0)
    link = &(*link)->next;
  node->next = *link;
  *link = node;
}

void Gen1Module_base::freeNode(Gen1EventNode* node) {
#if GEN1_FULL_KIT
  // Host events come from a value-initialized node, so their delayedCall is null and this delete
  // does nothing.
  delete node->delayedCall;
#endif
  delete node;
}

#if GEN1_FULL_KIT
void Gen1Module_base::queueDelayedCall(uint32_t timeStamp, void (Gen1Module_base::*routine)()) {
  Gen1EventNode* node = new Gen1EventNode{};
  node->event.time_stamp = timeStamp;
  node->event.type = GEN1_EVENT_DELAYED_CALL;
  node->delayedCall = new Gen1DelayedCall{this, 0, routine};
  insert(node);
}
#endif

void Gen1Module_base::process(int offset, int count) {
  if (count <= 0)
    return;
  uint32_t clock = m_sampleClock;
  // The end is fixed before the loop and wraps modulo 2^32, so the clock lands there however many
  // events are handled.
  const uint32_t end = clock + static_cast<uint32_t>(count);
  int remaining = count;
  while (m_events) {
    // A late event (stamped before the clock) is handled at once; one at or
    // after the end of the block waits for a later call.
    int32_t ahead = clockDistance(clock, m_events->event.time_stamp);
    // Example: clock 100, count 64. An event at 120 gives a stretch of 20 and is handled at sample
    // 120. One at 90 gives 0 and is handled at once. One at 200 is capped at 64 and stays queued.
    int stretch = ahead <= 0 ? 0 : std::min(ahead, remaining);
    if (stretch) {
      (this->*m_subProcess)(offset, stretch);
      clock += static_cast<uint32_t>(stretch);
      m_sampleClock = clock;
      remaining -= stretch;
      // Events still queued wait for the next call; m_sampleClock already equals end here.
      if (remaining == 0)
        return;
      offset += stretch;
    }
    Gen1EventNode* node = m_events;
    m_events = node->next;
    // The node is unlinked before it is handled, so a handler that queues new events does not
    // disturb this walk.
    handleEvent(node);
    freeNode(node);
  }
  (this->*m_subProcess)(offset, remaining);
  m_sampleClock = end;
}

void Gen1Module_base::handleEvent(Gen1EventNode* node) {
  const Gen1Event& e = node->event;
  switch (e.type) {
    case GEN1_EVENT_PIN_VALUE:
      // The pin index comes from the host: an index the module does not
      // hold names no pin.
      if (e.param3 >= 0 && static_cast<uintptr_t>(e.param3) < m_pins.size())
        m_pins[static_cast<size_t>(e.param3)].onValueEvent(e.param1, e.param2);
      break;
    case GEN1_EVENT_DATA:
#if GEN1_FULL_KIT
      onDataEvent(e.time_stamp, e.param1, static_cast<int16_t>(e.param2 & 0xFFFF));
#else
      onDataEvent(e.time_stamp, e.param1);
#endif
      break;
#if GEN1_FULL_KIT
    case GEN1_EVENT_DELAYED_CALL:
      if (node->delayedCall) {
        // Nulling the field stops freeNode from deleting the call again, and unique_ptr frees it
        // even if the routine throws.
        std::unique_ptr<Gen1DelayedCall> call(std::exchange(node->delayedCall, nullptr));
        (call->module->*call->routine)();
      }
      break;
#endif
    default:
      break;
  }
}

void Gen1Module_base::resume() {
  // After a sleep, the clock is taken from the host again rather than from the blocks processed.
  m_sampleClock = static_cast<uint32_t>(callHost(GEN1_HOST_GET_SAMPLE_CLOCK));
#if GEN1_FULL_KIT
  // The queue is in time order: the events left behind by the sleep are at
  // its head.
  for (Gen1EventNode* node = m_events; node && clockDistance(m_sampleClock, node->event.time_stamp) < 0;
       node = node->next)
    node->event.time_stamp = m_sampleClock;
#endif
}

int32_t Gen1Module_base::dispatch(int32_t opcode, int32_t index, int32_t value, void* pointer, uint32_t opt) {
  switch (opcode) {
    case GEN1_MOD_OPEN:
      open();
      return 0;
    case GEN1_MOD_CLOSE:
      close();
      return 0;
    case GEN1_MOD_SAMPLE_RATE: {
      float rate;
      // The opt word carries the rate's bit pattern and is bit-cast back to a float.
      std::memcpy(&rate, &opt, sizeof rate);
      setSampleRate(rate);
      return 0;
    }
    case GEN1_MOD_BLOCK_SIZE:
      setBlockSize(value);
      return 0;
    case GEN1_MOD_OPCODE4:
      return onOpcode4(pointer) ? 1 : 0;
    case GEN1_MOD_OPCODE5:
      return onOpcode5(pointer) ? 1 : 0;
    case GEN1_MOD_GET_PIN_PROPERTIES:
      // A null pointer answers 0 without asking the module.
      return pointer && getPinProperties(index, static_cast<Gen1PinProperties*>(pointer)) ? 1 : 0;
    case GEN1_MOD_ADD_EVENT:
      if (pointer)
        addEvent(*static_cast<const Gen1Event*>(pointer));
      return 0;
    case GEN1_MOD_RESUME:
      resume();
      return 0;
    case GEN1_MOD_GET_MODULE_PROPERTIES:
      return pointer && getModuleProperties(static_cast<Gen1ModuleProperties*>(pointer)) ? 1 : 0;
#if GEN1_FULL_KIT
    case GEN1_MOD_NO_EVENTS_PENDING:
      // The sense is inverted: 1 means the queue is empty.
      return eventsPending() ? 0 : 1;
#endif
    default:
      return 0;
  }
}

int32_t Gen1Module_base::dispatcherEntry(Gen1ModuleRecord* record, int32_t opcode, int32_t index,
                                         int32_t value, void* pointer, uint32_t opt) {
  if (!record || !record->object)
    return 0;
  auto* module = static_cast<Gen1Module_base*>(record->object);
  try {
    int32_t result = module->dispatch(opcode, index, value, pointer, opt);
    // CLOSE falls through to the delete whether dispatch returned or threw, and always answers 1.
    if (opcode != GEN1_MOD_CLOSE)
      return result;
  } catch (...) {
    // Nothing leaves the library; a failed allocation answers 0.
    if (opcode != GEN1_MOD_CLOSE)
      return 0;
  }
  // The record lives inside the object, so it is invalid from here on.
  delete module;
  return 1;
}

void Gen1Module_base::processEntry(Gen1ModuleRecord* record, int32_t offset, int32_t count) {
  if (!record || !record->object)
    return;
  try {
    // A throw ends this call silently, and the samples left after the throw are not processed.
    static_cast<Gen1Module_base*>(record->object)->process(offset, count);
  } catch (...) {
  }
}
