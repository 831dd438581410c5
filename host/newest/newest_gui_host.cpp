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

// ---- values ---------------------------------------------------------------

namespace {

template <class T>
std::vector<uint8_t> bytesOf(const T& v) {
  std::vector<uint8_t> out(sizeof v);
  std::memcpy(out.data(), &v, sizeof v);
  return out;
}

std::string hex(const std::vector<uint8_t>& bytes) {
  std::string out = "x:";
  char digits[3];
  for (uint8_t b : bytes) {
    std::snprintf(digits, sizeof digits, "%02x", b);
    out += digits;
  }
  return out;
}

std::string shortest(float v) {
  char buffer[32];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, v);
  return ec == std::errc() ? std::string(buffer, end) : "?";
}

}  // namespace

PinValue PinValue::boolean(bool v) { return {'b', {static_cast<uint8_t>(v ? 1 : 0)}}; }
PinValue PinValue::integer(int32_t v) { return {'i', bytesOf(v)}; }
PinValue PinValue::real(float v) { return {'f', bytesOf(v)}; }
PinValue PinValue::raw(std::vector<uint8_t> bytes) { return {0, std::move(bytes)}; }

PinValue PinValue::text(const std::u16string& v) {
  PinValue p{'t', std::vector<uint8_t>(v.size() * 2)};
  if (!v.empty())
    std::memcpy(p.bytes.data(), v.data(), p.bytes.size());
  return p;
}

bool PinValue::parse(const std::string& typed, PinValue* out, std::string* error) {
  auto bad = [&](const std::string& why) {
    if (error)
      *error = "bad value '" + typed + "': " + why;
    return false;
  };
  if (typed.size() < 2 || typed[1] != ':')
    return bad("write b:1, i:4, f:0.5 or t:text");
  std::string v = typed.substr(2);
  switch (typed[0]) {
    case 'b':
      if (v != "0" && v != "1")
        return bad("a bool is 0 or 1");
      *out = boolean(v == "1");
      return true;
    case 'i': {
      int i = 0;
      if (!parseInt(v, &i))
        return bad("not a 32-bit integer");
      *out = integer(i);
      return true;
    }
    case 'f': {
      // A pin value may be any float: besides finite decimals, the words
      // a hostile host sends by name.
      float f = 0;
      if (v == "nan")
        f = std::numeric_limits<float>::quiet_NaN();
      else if (v == "inf" || v == "-inf")
        f = v[0] == '-' ? -std::numeric_limits<float>::infinity() : std::numeric_limits<float>::infinity();
      else if (!parseFloat(v, &f))
        return bad("not a number (a decimal, nan, inf or -inf)");
      *out = real(f);
      return true;
    }
    case 't':
      *out = text(toUtf16(v));
      return true;
    default:
      return bad("the type is b, i, f or t");
  }
}

namespace {

// Text a person would type: printable units, no surrogates or controls.
bool looksLikeText(const std::vector<uint8_t>& bytes) {
  if (bytes.size() < 2 || bytes.size() % 2)
    return false;
  for (size_t i = 0; i < bytes.size(); i += 2) {
    unsigned unit = bytes[i] | bytes[i + 1] << 8;
    if (unit < 0x20 || (unit >= 0x7F && unit < 0xA0) || (unit >= 0xD800 && unit < 0xE000))
      return false;
  }
  return true;
}

}  // namespace

std::string PinValue::describe(char type, const std::vector<uint8_t>& bytes) {
  if (type == 0) {
    // Unknown pin type: the reading the size suggests, the bytes beside it
    // where more than one reading fits.
    if (bytes.size() == 1)
      return describe('b', bytes);
    if (bytes.size() == 4)
      return hex(bytes) + " (" + describe('i', bytes) + " " + describe('f', bytes) + ")";
    if (looksLikeText(bytes))
      return describe('t', bytes);
    return hex(bytes);
  }
  switch (type) {
    case 'b':
      if (bytes.size() == 1)
        return "b:" + std::to_string(bytes[0]);
      break;
    case 'i':
      if (bytes.size() == 4) {
        int32_t i;
        std::memcpy(&i, bytes.data(), 4);
        return "i:" + std::to_string(i);
      }
      break;
    case 'f':
      if (bytes.size() == 4) {
        float f;
        std::memcpy(&f, bytes.data(), 4);
        return "f:" + shortest(f);
      }
      break;
    case 't':
      if (bytes.size() % 2 == 0) {
        std::u16string s(bytes.size() / 2, u'\0');
        if (!s.empty())
          std::memcpy(s.data(), bytes.data(), bytes.size());
        return "t:\"" + toUtf8(s) + "\"";
      }
      break;
  }
  return hex(bytes);
}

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
  return "unused slot " + std::to_string(slot);
}

// ---- the host's interfaces ------------------------------------------------

template <int Slot>
int32_t GuiHost::unusedSlot(void* self) {
  GuiCall call;
  call.slot = Slot;
  from(self)->calls_.push_back(call);
  return kResultUnsupported;
}

namespace {

// The unknown slots first, from HostObject; then the interface's own.
template <size_t N>
std::array<AnySlot, N> unknownFirst() {
  std::array<AnySlot, N> t{};
  t[0] = slotOf(&HostObject::queryInterfaceSlot);
  t[1] = slotOf(&HostObject::addRefSlot);
  t[2] = slotOf(&HostObject::releaseSlot);
  return t;
}

}  // namespace

const AnySlot* GuiHost::guiHostTable() {
  static const auto table = [] {
    auto t = unknownFirst<guislot::GuiHostSlots>();
    t[guislot::SetPinValue] = slotOf(&GuiHost::setPinValueSlot);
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
    t[3] = slotOf(&GuiHost::unusedSlot<3>);
    t[4] = slotOf(&GuiHost::unusedSlot<4>);
    t[5] = slotOf(&GuiHost::unusedSlot<5>);
    t[guislot::RequestRedraw] = slotOf(&GuiHost::requestRedrawSlot);
    return t;
  }();
  return table.data();
}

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
  if (data && size > 0)
    call.bytes.assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
  h->calls_.push_back(call);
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
  if (!a.write)
    return a.status;
  const std::u16string& answer = a.useName ? call.fileName : a.path;
  if (!a.terminate && path && capacity > 0 && !answer.empty()) {
    for (int32_t i = 0; i < capacity; ++i)
      path[i] = answer[i % answer.size()];
    return a.status;
  }
  if (!path || capacity <= 0 || answer.size() + 1 > static_cast<size_t>(capacity))
    return kResultFail;
  std::copy(answer.begin(), answer.end(), path);
  path[answer.size()] = u'\0';
  return a.status;
}

int32_t GuiHost::requestRedrawSlot(void* self, const void* area) {
  GuiCall call;
  call.kind = GuiCall::Kind::RequestRedraw;
  call.wholeArea = area == nullptr;
  from(self)->calls_.push_back(call);
  return kResultOk;
}

// ---- the module -------------------------------------------------------------

int32_t GuiModule::create(NewestLibrary& library, const std::u16string& moduleId, GuiHost& host) {
  release();
  host_ = &host;
  void* object = nullptr;
  int32_t status = library.createInstance(moduleId, kSubTypeGui, host.unknown(), &object);
  if (status != kResultOk || !object)
    return status;
  object_ = object;
  void* composited = nullptr;
  if (queryInterface(object_, kIidGraphicsComposited, &composited) == kResultOk)
    composited_ = composited;
  return status;
}

int32_t GuiModule::release() {
  int32_t count = 0;
  if (composited_)
    count = host::release(composited_);
  if (object_)
    count = host::release(object_);
  composited_ = object_ = nullptr;
  return count;
}

int32_t GuiModule::initializeGui() { return callSlot<int32_t>(object_, guislot::InitializeGui); }

int32_t GuiModule::setPinFromHost(int32_t pinId, int32_t size, const void* data) {
  return callSlot<int32_t>(object_, guislot::SetPinFromHost, pinId, int32_t{0}, size, data);
}

int32_t GuiModule::setPin(int32_t pinId, const PinValue& value) {
  return setPinFromHost(pinId, static_cast<int32_t>(value.bytes.size()), value.bytes.data());
}

int32_t GuiModule::notifyPinChanged(int32_t pinId) {
  return callSlot<int32_t>(object_, guislot::NotifyPinChanged, pinId, int32_t{0});
}

int32_t GuiModule::setAndNotify(int32_t pinId, const PinValue& value) {
  int32_t status = setPin(pinId, value);
  return status != kResultOk ? status : notifyPinChanged(pinId);
}

bool GuiModule::deliverEchoes() {
  GuiCall call;
  for (int delivered = 0; host_ && host_->takeEcho(&call); ++delivered) {
    if (delivered == 10000)
      return false;
    setAndNotify(call.pinId, PinValue::raw(call.bytes));
  }
  return true;
}

int32_t GuiModule::paint(HDC hdc) { return callSlot<int32_t>(composited_, guislot::Paint, hdc); }

int32_t GuiModule::measure(int32_t width, int32_t height, int32_t* outWidth, int32_t* outHeight) {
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
