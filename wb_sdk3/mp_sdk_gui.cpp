/*
 * Implements the GUI module base and its pins. The constructor obtains the host's IMpGuiHost, and
 * each pin's initialize enters the pin into the base's id-to-pin map. Through that map, the host's
 * setPinFromHost stores bytes into a pin and notifyPinChanged runs that pin's callback. In the
 * other direction, a pin's setValue stores a differing value and sendValue passes its raw bytes to
 * the host's setPinValue. The base counts references and deletes itself when the count reaches
 * zero.
 */
#include "mp_sdk_gui.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string_view>

#include "wb_text.h"

namespace wbmi {

// A null host, or one without the GUI host interface, throws; the new expression frees the storage
// and the factory's guard answers FAIL.
MpGuiBase::MpGuiBase(IMpUnknown* host) {
  void* guiHost = nullptr;
  if (host)
    host->queryInterface(MP_IID_GUI_HOST, &guiHost);
  guiHost_ = static_cast<IMpGuiHost*>(guiHost);
  if (!guiHost_)
    throw std::runtime_error("host Interfaces not supported");
}

// Gives back the reference that the constructor's successful queryInterface took.
MpGuiBase::~MpGuiBase() { guiHost_->release(); }

int32_t MpGuiBase::queryInterface(const MpGuid& iid, void** object) {
  if (!object)
    return MP_RESULT_FAIL;
  if (iid == MP_IID_UNKNOWN || iid == MP_IID_USER_INTERFACE) {
    *object = static_cast<IMpUserInterface*>(this);
    addRef();
    return MP_RESULT_OK;
  }
  *object = nullptr;
  return MP_RESULT_UNSUPPORTED;
}

int32_t MpGuiBase::addRef() { return ++refCount_; }

// The count starts at 0, and the factory's addRef after creation makes it 1; the release that
// brings it back to 0 deletes the object, so nothing may touch members afterwards.
int32_t MpGuiBase::release() {
  if (--refCount_ == 0) {
    delete this;
    return 0;
  }
  return refCount_;
}

int32_t MpGuiBase::hostInitializeGui() {
  try {
    return initializeGui();
  } catch (...) {
    return MP_RESULT_FAIL;
  }
}

// An id with no pin answers FAIL. Whether the value changed is discarded; callbacks run only on
// notifyPinChanged.
int32_t MpGuiBase::setPinFromHost(int32_t pinId, int32_t voice, int32_t size, const void* data) {
  auto it = pins_.find(pinId);
  if (it == pins_.end())
    return MP_RESULT_FAIL;
  try {
    it->second->setValueRaw(voice, size, data);
  } catch (...) {
    return MP_RESULT_FAIL;
  }
  return MP_RESULT_OK;
}

int32_t MpGuiBase::notifyPinChanged(int32_t pinId, int32_t voice) {
  auto it = pins_.find(pinId);
  if (it == pins_.end())
    return MP_RESULT_FAIL;
  try {
    it->second->runCallback(voice);
  } catch (...) {
    return MP_RESULT_FAIL;
  }
  return MP_RESULT_OK;
}

int32_t MpGuiBase::receiveDspMessage(int32_t, int32_t, const void*) { return MP_RESULT_OK; }
int32_t MpGuiBase::hostHookA() { return MP_RESULT_OK; }
int32_t MpGuiBase::hostHookB(int32_t) { return MP_RESULT_OK; }

void MpGuiBase::initializePin(int32_t id, MpGuiPinBase& pin, PinCallback callback) {
  pin.initialize(this, id, callback);
}

void MpGuiBase::addPin(int32_t id, MpGuiPinBase& pin) { pins_.emplace(id, &pin); }

// If the host leaves no terminator within capacity units, path stays empty and the host's own
// error is passed on, or FAIL when the host claimed success.
int32_t MpGuiBase::expandFileName(const std::wstring& fileName, int32_t capacity, wchar_t* path) {
  if (!path || capacity <= 0)
    return MP_RESULT_FAIL;
  path[0] = 0;
  std::u16string name = platform::toUtf16(fileName);
  std::u16string expanded(capacity, u'\0');
  int32_t result = guiHost_->expandFileName(name.c_str(), capacity, expanded.data());
  // Only a path the host terminated within the buffer is passed on.
  size_t length = std::u16string_view(expanded.data(), capacity).find(u'\0');
  if (length == std::u16string_view::npos)
    return result == MP_RESULT_OK ? MP_RESULT_FAIL : result;
  std::wstring wide = platform::fromUtf16(expanded.data(), length);
  std::copy(wide.begin(), wide.end(), path);
  path[length] = 0;
  return result;
}

// The value is reset before the pin is entered, so initializing again clears it. With a null owner
// the pin is not entered and sendValue does nothing.
void MpGuiPinSimpleBase::initialize(MpGuiBase* gui, int32_t id, PinCallback callback) {
  callback_ = callback;
  id_ = id;
  gui_ = gui;
  resetValue();
  if (gui)
    gui->addPin(id, *this);
}

// The voice is ignored; the member pointer is called on the owner as an MpGuiBase, the type the
// templated initialize converted it to.
void MpGuiPinSimpleBase::runCallback(int32_t) {
  if (callback_ && gui_)
    (gui_->*callback_)();
}

void MpGuiPinSimpleBase::sendValue() {
  if (!gui_)
    return;
  // The size first: a text pin's data pointer is valid until the next call.
  int32_t size = getRawSize();
  const void* data = getRawData();
  gui_->getGuiHost()->setPinValue(id_, size, data, 0);
}

// Host bytes beyond the value's 4 are ignored; fewer are zero-extended.
template <class T>
bool MpGuiPin<T>::setValueRaw(int32_t, int32_t size, const void* data) {
  // For an int pin, a two-byte delivery fills the first two bytes and the other two stay zero. The
  // change test uses ==, so a NaN float always reports a change.
  unsigned char bytes[sizeof(T)] = {};
  if (data && size > 0)
    std::memcpy(bytes, data, std::min<size_t>(size, sizeof(T)));
  T old = value_;
  std::memcpy(&value_, bytes, sizeof(T));
  return !(value_ == old);
}

// Instantiated here to match the header's extern template declarations.
template class MpGuiPin<int>;
template class MpGuiPin<float>;

// Four bytes are an int (nonzero is true); any other size keeps the first
// byte as it is, and no byte at all is false.
bool MpGuiPin<bool>::setValueRaw(int32_t, int32_t size, const void* data) {
  uint8_t old = value_;
  if (!data || size <= 0) {
    value_ = 0;
  } else if (size == 4) {
    int32_t word;
    std::memcpy(&word, data, 4);
    value_ = word != 0 ? 1 : 0;
  } else {
    value_ = *static_cast<const uint8_t*>(data);
  }
  return value_ != old;
}

// Compares against the held byte, so setValue(true) on a held 2 stores and sends 1.
void MpGuiPin<bool>::setValue(bool x) {
  uint8_t byte = x ? 1 : 0;
  if (byte == value_)
    return;
  value_ = byte;
  sendValue();
}

// size / 2 UTF-16 units, an odd last byte dropped; no terminator needed.
bool MpGuiPin<std::wstring>::setValueRaw(int32_t, int32_t size, const void* data) {
  // A size of 5 gives two units taken from the first four bytes.
  std::u16string units;
  if (data && size > 1) {
    units.resize(static_cast<size_t>(size) / 2);
    std::memcpy(units.data(), data, units.size() * 2);
  }
  std::wstring text = platform::fromUtf16(units);
  bool changed = text != value_;
  value_ = std::move(text);
  return changed;
}

void MpGuiPin<std::wstring>::setValue(const std::wstring& x) {
  if (x == value_)
    return;
  value_ = x;
  sendValue();
}

#if defined(_WIN32)
static_assert(sizeof(wchar_t) == 2);
int32_t MpGuiPin<std::wstring>::getRawSize() const {
  // Clamped so that twice the length fits int32_t; longer text sends only the bytes of its leading
  // units.
  return static_cast<int32_t>(std::min<size_t>(value_.size(), INT32_MAX / 2) * 2);
}
const void* MpGuiPin<std::wstring>::getRawData() const { return value_.data(); }
#else
const std::u16string& MpGuiPin<std::wstring>::raw() const {
  // Rebuilt on every call, so a pointer from getRawData lasts only until the next getRawSize or
  // getRawData call.
  raw_ = platform::toUtf16(value_);
  return raw_;
}
int32_t MpGuiPin<std::wstring>::getRawSize() const {
  return static_cast<int32_t>(std::min<size_t>(raw().size(), INT32_MAX / 2) * 2);
}
const void* MpGuiPin<std::wstring>::getRawData() const { return raw().data(); }
#endif

}  // namespace wbmi
