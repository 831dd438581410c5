/*
 * Records what a GUI module does to the host and drives the module's own slots. GuiHost fills two
 * slot tables, the unknown slots first and then its own entries; every slot, used or not, appends
 * a GuiCall, and setPinValue can also queue an echo. GuiModule creates the module through the
 * factory, keeps its object and an optional composited interface, and calls them by slot.
 * deliverEchoes closes the loop by feeding queued echoes back through set and notify.
 */
#include "newest_gui_host.h"

#include <array>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <limits>
#include <set>

#include "numbers.h"
#include "wb_gdiplus.h"
#if !defined(_WIN32)
#include "wb_platform_linux.h"
#endif

namespace host {

// A negative size and a nonzero fourth argument are shown only when present, so ordinary calls
// stay one short line.
std::string GuiCall::describe(char type) const {
  switch (kind) {
    case Kind::SetPinValue: {
      std::string out = "setPinValue " + std::to_string(pinId) + " " + PinValue::describe(type, bytes);
      if (size < 0)
        out += " (size " + std::to_string(size) + ")";
      if (fourth != 0)
        out += " (fourth " + std::to_string(fourth) + ")";
      return out;
    }
    case Kind::ExpandFileName:
      return "expandFileName \"" + toUtf8(fileName) + "\" " + std::to_string(capacity);
    case Kind::RequestRedraw:
      return wholeArea ? "requestRedraw all" : "requestRedraw area";
    case Kind::Unused:
      break;
  }
  // Unused falls through to here and names the slot number the module reached.
  return "unused slot " + std::to_string(slot);
}

// ---- the host's interfaces ------------------------------------------------

template <int Slot>
int32_t GuiHost::unusedSlot(void* self) {
  // A slot the host does not implement still records which slot was called and answers
  // unsupported, so a test can see that a module reached it.
  GuiCall call;
  call.slot = Slot;
  from(self)->calls_.push_back(call);
  return kResultUnsupported;
}

namespace {

// The unknown slots first, from HostObject; then the interface's own.
template <size_t N>
std::array<AnySlot, N> unknownFirst() {
  // The array is value-initialised, so any entry a table builder does not set stays null.
  std::array<AnySlot, N> t{};
  t[0] = slotOf(&HostObject::queryInterfaceSlot);
  t[1] = slotOf(&HostObject::addRefSlot);
  t[2] = slotOf(&HostObject::releaseSlot);
  return t;
}

}  // namespace

const AnySlot* GuiHost::guiHostTable() {
  // The table is built once on first use and kept static, so every GuiHost shares one table and
  // the pointer outlives each host.
  static const auto table = [] {
    auto t = unknownFirst<guislot::GuiHostSlots>();
    t[guislot::SetPinValue] = slotOf(&GuiHost::setPinValueSlot);
    // Slots 4 to 9 are filled with recorders instead of being left null, so a module calling any
    // of them leaves a record.
    t[4] = slotOf(&GuiHost::unusedSlot<4>);
    t[5] = slotOf(&GuiHost::unusedSlot<5>);
    t[6] = slotOf(&GuiHost::unusedSlot<6>);
    t[7] = slotOf(&GuiHost::unusedSlot<7>);
    t[8] = slotOf(&GuiHost::unusedSlot<8>);
    t[9] = slotOf(&GuiHost::unusedSlot<9>);
    t[guislot::ExpandFileName] = slotOf(&GuiHost::expandFileNameSlot);
    return t;
  }();
  return table.data();
}

const AnySlot* GuiHost::gfxHostTable() {
  static const auto table = [] {
    auto t = unknownFirst<guislot::GfxHostSlots>();
    // Slots 3 to 5 are filled the same way, so calls to them are recorded too.
    t[3] = slotOf(&GuiHost::unusedSlot<3>);
    t[4] = slotOf(&GuiHost::unusedSlot<4>);
    t[5] = slotOf(&GuiHost::unusedSlot<5>);
    t[guislot::RequestRedraw] = slotOf(&GuiHost::requestRedrawSlot);
    return t;
  }();
  return table.data();
}

// Both records name this object as owner, so from() recovers the GuiHost; they are offered beside
// the unknown interface that HostObject's constructor offers.
GuiHost::GuiHost() : guiHost_{guiHostTable(), this}, gfxHost_{gfxHostTable(), this} {
  offer(kIidGuiHost, &guiHost_);
  offer(kIidCompositedGfxHost, &gfxHost_);
}

GuiHost::~GuiHost() = default;

std::vector<GuiCall> GuiHost::sends() const {
  std::vector<GuiCall> out;
  for (const GuiCall& c : calls_)
    if (c.kind == GuiCall::Kind::SetPinValue)
      out.push_back(c);
  return out;
}

// Echoes come out in the order the module sent them.
bool GuiHost::takeEcho(GuiCall* call) {
  if (echoes_.empty())
    return false;
  *call = std::move(echoes_.front());
  echoes_.pop_front();
  return true;
}

int32_t GuiHost::setPinValueSlot(void* self, int32_t pinId, int32_t size, const void* data, int32_t fourth) {
  GuiHost* h = from(self);
  GuiCall call;
  call.kind = GuiCall::Kind::SetPinValue;
  call.pinId = pinId;
  call.size = size;
  call.fourth = fourth;
  // Bytes are copied only for a non-null pointer with a positive size; a size of 0 or below is
  // kept as given, with no bytes.
  if (data && size > 0)
    call.bytes.assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
  h->calls_.push_back(call);
  // Echoes are queued only while echo is on; turning it off leaves any already queued.
  if (h->echo_)
    h->echoes_.push_back(call);
  return kResultOk;
}

int32_t GuiHost::expandFileNameSlot(void* self, const char16_t* fileName, int32_t capacity, char16_t* path) {
  GuiHost* h = from(self);
  GuiCall call;
  call.kind = GuiCall::Kind::ExpandFileName;
  if (fileName)
    call.fileName = fileName;
  call.capacity = capacity;
  h->calls_.push_back(call);
  const ExpandAnswer& a = h->expand_;
  // With write off, the path buffer is never touched and only the configured status comes back.
  if (!a.write)
    return a.status;
  const std::u16string& answer = a.useName ? call.fileName : a.path;
  // The careless mode fills every unit of the capacity by repeating the answer, with no
  // terminator; e.g. answer u"ab" with capacity 5 writes a, b, a, b, a.
  if (!a.terminate && path && capacity > 0 && !answer.empty()) {
    for (int32_t i = 0; i < capacity; ++i)
      path[i] = answer[i % answer.size()];
    return a.status;
  }
  // Otherwise the answer and its terminator must fit; e.g. a 3-unit name needs a capacity of at
  // least 4, else nothing is written and the result is fail whatever status was configured.
  if (!path || capacity <= 0 || answer.size() + 1 > static_cast<size_t>(capacity))
    return kResultFail;
  std::copy(answer.begin(), answer.end(), path);
  path[answer.size()] = u'\0';
  return a.status;
}

int32_t GuiHost::requestRedrawSlot(void* self, const void* area) {
  GuiCall call;
  call.kind = GuiCall::Kind::RequestRedraw;
  // Only whether an area was given is kept; its contents are not read.
  call.wholeArea = area == nullptr;
  from(self)->calls_.push_back(call);
  return kResultOk;
}

// ---- the module -------------------------------------------------------------

int32_t GuiModule::create(NewestLibrary& library, const std::u16string& moduleId, GuiHost& host) {
  // Any previous module is given back first, so one GuiModule holds at most one object.
  release();
  host_ = &host;
  void* object = nullptr;
  int32_t status = library.createInstance(moduleId, kSubTypeGui, host.unknown(), &object);
  // On failure the host pointer is already set but no object is held, and the factory's status is
  // returned.
  if (status != kResultOk || !object)
    return status;
  object_ = object;
  void* composited = nullptr;
  // The composited interface is optional; without it the module counts as not drawn.
  if (queryInterface(object_, kIidGraphicsComposited, &composited) == kResultOk)
    composited_ = composited;
  return status;
}

int32_t GuiModule::release() {
  int32_t count = 0;
  // The composited reference is released before the object's, and the count returned is the one
  // from the last release made.
  if (composited_)
    count = host::release(composited_);
  if (object_)
    count = host::release(object_);
  composited_ = object_ = nullptr;
  return count;
}

int32_t GuiModule::initializeGui() { return callSlot<int32_t>(object_, guislot::InitializeGui); }

int32_t GuiModule::setPinFromHost(int32_t pinId, int32_t size, const void* data) {
  // The second argument is always passed as 0.
  return callSlot<int32_t>(object_, guislot::SetPinFromHost, pinId, int32_t{0}, size, data);
}

int32_t GuiModule::setPin(int32_t pinId, const PinValue& value) {
  return setPinFromHost(pinId, static_cast<int32_t>(value.bytes.size()), value.bytes.data());
}

int32_t GuiModule::notifyPinChanged(int32_t pinId) {
  return callSlot<int32_t>(object_, guislot::NotifyPinChanged, pinId, int32_t{0});
}

int32_t GuiModule::setAndNotify(int32_t pinId, const PinValue& value) {
  // Notify is sent only after the module accepted the value.
  int32_t status = setPin(pinId, value);
  return status != kResultOk ? status : notifyPinChanged(pinId);
}

bool GuiModule::deliverEchoes() {
  GuiCall call;
  // The loop stops when the queue is empty or no host was given; delivered counts the echoes
  // taken.
  for (int delivered = 0; host_ && host_->takeEcho(&call); ++delivered) {
    // The bound stops a module and host that answer every echo with another; at this count 10000
    // echoes were delivered, one more has been taken but not delivered, and false comes back.
    if (delivered == 10000)
      return false;
    setAndNotify(call.pinId, PinValue::raw(call.bytes));
  }
  return true;
}

int32_t GuiModule::paint(HDC hdc) { return callSlot<int32_t>(composited_, guislot::Paint, hdc); }

int32_t GuiModule::measure(int32_t width, int32_t height, int32_t* outWidth, int32_t* outHeight) {
  // Both sizes start at zero, so the outputs read 0 by 0 if the module writes nothing.
  int32_t size[2] = {0, 0};
  int32_t status = callSlot<int32_t>(composited_, guislot::Measure, width, height, size);
  *outWidth = size[0];
  *outHeight = size[1];
  return status;
}

int32_t GuiModule::arrange(int32_t a, int32_t b, int32_t c, int32_t d) {
  return callSlot<int32_t>(composited_, guislot::Arrange, a, b, c, d);
}

int32_t GuiModule::activate() { return callSlot<int32_t>(composited_, guislot::Activate); }
int32_t GuiModule::deactivate() { return callSlot<int32_t>(composited_, guislot::Deactivate); }

}  // namespace host
