// Newest-generation kit, GUI side: the GUI module base MpGuiBase and the GUI
// pins for bool, int, float and text values. Drawn GUIs and the shared timer
// are in mp_sdk_gui_gfx.h, the enumeration-list iterator in
// mp_sdk_gui_enum.h.
//
// Writing a GUI module:
//
//   class Mirror : public MpGuiBase {
//    public:
//     explicit Mirror(IMpUnknown* host) : MpGuiBase(host) {
//       in_.initialize(this, 0, &Mirror::onIn);   // ids are the host's pin numbers
//       out_.initialize(this, 1, nullptr);        // no callback
//     }
//     void onIn() { out_.setValue(in_.value_); }  // sent only when it differs
//    private:
//     MpGuiPin<float> in_;
//     MpGuiPin<float> out_;
//   };
//   const int32_t registered = registerGuiCreator(u"Mirror", createGuiModule<Mirror>);
//
// - The host delivers a value (setPinFromHost), then notifies the pin
//   (notifyPinChanged); the pin's callback runs on every notification,
//   changed or not. A value only delivered runs nothing.
// - setValue sends to the host only a value that differs from the held one
//   and never runs a callback, the pin's own or another's.
// - initializeGui runs once the host has delivered the pins' values.
// - Text pins hold std::wstring whose elements are UTF-16 code units on every
//   build; the host sees UTF-16 bytes without a terminator.
// - Everything runs on the host's GUI thread; nothing locks, counts are plain.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <type_traits>

#include "mp_sdk_common.h"

namespace wbmi {

inline constexpr MpGuid MP_IID_USER_INTERFACE = {0xCACB3203, 0x4A57, 0x4209, {0x9E, 0x00, 0x0C, 0x4B, 0x95, 0x04, 0x57, 0xF6}};
inline constexpr MpGuid MP_IID_GUI_HOST = {0x174F9DDC, 0x1850, 0x40DB, {0xBA, 0xF0, 0xE0, 0xB4, 0x1D, 0x07, 0x96, 0x45}};

// The host's GUI interface. Results are never examined by the kit.
class IMpGuiHost : public IMpUnknown {
 public:
  // A value the module changed: size bytes at data (host reads them during
  // the call only). The fourth argument is always 0.
  virtual int32_t MP_STDCALL setPinValue(int32_t pinId, int32_t size, const void* data, int32_t reserved) = 0;
  // Host operations that nothing in the kit or the modules calls.
  virtual int32_t MP_STDCALL reserved4() = 0;
  virtual int32_t MP_STDCALL reserved5() = 0;
  virtual int32_t MP_STDCALL reserved6() = 0;
  virtual int32_t MP_STDCALL reserved7() = 0;
  virtual int32_t MP_STDCALL reserved8() = 0;
  virtual int32_t MP_STDCALL reserved9() = 0;
  // The full path of a file name (zero-terminated UTF-16) into path, at most
  // capacity units including the terminator.
  virtual int32_t MP_STDCALL expandFileName(const char16_t* fileName, int32_t capacity, char16_t* path) = 0;

 protected:
  ~IMpGuiHost() = default;
};

// The GUI side of a module as the host drives it.
class IMpUserInterface : public IMpUnknown {
 public:
  // Start-up, after the host has delivered the pins' current values.
  virtual int32_t MP_STDCALL hostInitializeGui() = 0;
  // A pin's value: size bytes at data, read during the call only.
  virtual int32_t MP_STDCALL setPinFromHost(int32_t pinId, int32_t voice, int32_t size, const void* data) = 0;
  // Runs the pin's callback.
  virtual int32_t MP_STDCALL notifyPinChanged(int32_t pinId, int32_t voice) = 0;
  virtual int32_t MP_STDCALL receiveDspMessage(int32_t id, int32_t size, const void* data) = 0;
  virtual int32_t MP_STDCALL hostHookA() = 0;
  virtual int32_t MP_STDCALL hostHookB(int32_t value) = 0;

 protected:
  ~IMpUserInterface() = default;
};

class MpGuiBase;
class MpGuiPinBase;

// A member function of the module's GUI class, run on notification. Module
// member functions convert to it; the pins' initialize does that.
using PinCallback = void (MpGuiBase::*)();

class MpGuiBase : public IMpUserInterface {
 public:
  // Throws when the host offers no IMpGuiHost; the factory answers FAIL.
  explicit MpGuiBase(IMpUnknown* host);
  MpGuiBase(const MpGuiBase&) = delete;
  MpGuiBase& operator=(const MpGuiBase&) = delete;

  int32_t MP_STDCALL queryInterface(const MpGuid& iid, void** object) override;
  int32_t MP_STDCALL addRef() override;
  int32_t MP_STDCALL release() override;

  // Host-called slots. Exceptions stop here and answer MP_RESULT_FAIL.
  int32_t MP_STDCALL hostInitializeGui() final;
  int32_t MP_STDCALL setPinFromHost(int32_t pinId, int32_t voice, int32_t size, const void* data) final;
  int32_t MP_STDCALL notifyPinChanged(int32_t pinId, int32_t voice) final;
  int32_t MP_STDCALL receiveDspMessage(int32_t id, int32_t size, const void* data) final;
  int32_t MP_STDCALL hostHookA() final;
  int32_t MP_STDCALL hostHookB(int32_t value) final;

  virtual ~MpGuiBase();

  // What a module does at start-up; the base does nothing.
  virtual int32_t initializeGui() { return MP_RESULT_OK; }

  // Initialises the pin with this object as its owner.
  void initializePin(int32_t id, MpGuiPinBase& pin, PinCallback callback = nullptr);
  // Enters the pin under id without initialising it; an id already taken
  // keeps its pin.
  void addPin(int32_t id, MpGuiPinBase& pin);

  IMpGuiHost* getGuiHost() const { return guiHost_; }
  // The host's expandFileName for wide strings: path always ends in a
  // terminator within capacity (empty when the host wrote nothing usable).
  int32_t expandFileName(const std::wstring& fileName, int32_t capacity, wchar_t* path);

 private:
  IMpGuiHost* guiHost_ = nullptr;
  int32_t refCount_ = 0;
  std::map<int32_t, MpGuiPinBase*> pins_;  // not owned: pins are members
};

// One pin value held by a GUI module.
class MpGuiPinBase {
 public:
  virtual ~MpGuiPinBase() = default;
  // Takes the host's bytes; true when the held value changed. Reads at most
  // size bytes and nothing when data is null.
  virtual bool setValueRaw(int32_t voice, int32_t size, const void* data) = 0;
  virtual void runCallback(int32_t voice) = 0;
  virtual int32_t getDatatype() const = 0;
  // Owner, id and callback (null: none); resets the value and enters the pin
  // into the owner's pins (an id already taken keeps its earlier pin).
  virtual void initialize(MpGuiBase* gui, int32_t id, PinCallback callback) = 0;
  virtual void pinHookA(int32_t, int32_t, void*) {}
  // The value as the host receives it.
  virtual int32_t getRawSize() const = 0;
  virtual const void* getRawData() const = 0;
  virtual void* pinHookB() { return nullptr; }

  // initialize with a member function of the module's own class or of a
  // base it shares with other modules.
  template <class Gui, class Owner>
    requires std::is_base_of_v<Owner, Gui>
  void initialize(Gui* gui, int32_t id, void (Owner::*callback)()) {
    initialize(static_cast<MpGuiBase*>(gui), id, static_cast<PinCallback>(callback));
  }
};

class MpGuiPinSimpleBase : public MpGuiPinBase {
 public:
  using MpGuiPinBase::initialize;
  void initialize(MpGuiBase* gui, int32_t id, PinCallback callback) override;
  void runCallback(int32_t voice) override;
  int32_t getId() const { return id_; }

 protected:
  virtual void resetValue() = 0;
  // Sends the held value to the host.
  void sendValue();

  int32_t id_ = -1;
  MpGuiBase* gui_ = nullptr;
  PinCallback callback_ = nullptr;
};

// MpGuiPin<int> and MpGuiPin<float>: one 32-bit value.
template <class T>
class MpGuiPin final : public MpGuiPinSimpleBase {
  static_assert(std::is_same_v<T, int> || std::is_same_v<T, float>, "GUI pins hold bool, int, float or std::wstring");

 public:
  bool setValueRaw(int32_t voice, int32_t size, const void* data) override;
  int32_t getDatatype() const override { return std::is_same_v<T, int> ? DT_INT : DT_FLOAT; }
  int32_t getRawSize() const override { return sizeof(T); }
  const void* getRawData() const override { return &value_; }

  // Stores and sends x when it differs: floats compared as IEEE numbers, so
  // a NaN is always sent and -0.0 against +0.0 is not.
  void setValue(T x) {
    if (x == value_)
      return;
    value_ = x;
    sendValue();
  }
  void setValue(const MpGuiPin& other)
    requires std::is_same_v<T, float>
  {
    setValue(other.value_);
  }
  T getValue() const { return value_; }

  T value_ = T();

 private:
  void resetValue() override { value_ = T(); }
};

// A bool pin keeps the byte the host sent: a one-byte 2 stays 2.
template <>
class MpGuiPin<bool> final : public MpGuiPinSimpleBase {
 public:
  bool setValueRaw(int32_t voice, int32_t size, const void* data) override;
  int32_t getDatatype() const override { return DT_BOOL; }
  int32_t getRawSize() const override { return 1; }
  const void* getRawData() const override { return &value_; }

  void setValue(bool x);
  bool getValue() const { return value_ != 0; }

  uint8_t value_ = 0;  // 0 false; any other byte is true, as the host sent it

 private:
  void resetValue() override { value_ = 0; }
};

template <>
class MpGuiPin<std::wstring> final : public MpGuiPinSimpleBase {
 public:
  bool setValueRaw(int32_t voice, int32_t size, const void* data) override;
  int32_t getDatatype() const override { return DT_TEXT; }
  int32_t getRawSize() const override;
  const void* getRawData() const override;

  void setValue(const std::wstring& x);
  std::wstring getValue() const { return value_; }

  std::wstring value_;

 private:
  void resetValue() override { value_.clear(); }
#if !defined(_WIN32)
  // The UTF-16 bytes the host receives (wchar_t has 32 bits here).
  const std::u16string& raw() const;
  mutable std::u16string raw_;
#endif
};

extern template class MpGuiPin<int>;
extern template class MpGuiPin<float>;

// The create function of a GUI module class: hands the factory the
// IMpUserInterface side (a drawn module has two IMpUnknown bases).
template <class Module>
IMpUnknown* createGuiModule(IMpUnknown* host) {
  return static_cast<IMpUserInterface*>(new Module(host));
}

}  // namespace wbmi
