// The host side of the newest generation's GUI objects: the host interfaces
// a GUI module asks for (IMpGuiHost, ICompositedGfxHost), which record every
// call the module makes; the module's own interfaces reached by slot; and a
// surface to paint on. Declared here in the host's own view, apart from the
// kit's headers.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "newest_com.h"
#include "newest_library.h"
#include "newest_pin_value.h"
#include "wb_windows.h"

namespace host {

// One call a module made on the host.
struct GuiCall {
  enum class Kind { SetPinValue, ExpandFileName, RequestRedraw, Unused };
  Kind kind = Kind::Unused;
  int32_t pinId = 0;              // SetPinValue
  int32_t size = 0;               // SetPinValue: as the module gave it
  std::vector<uint8_t> bytes;     // SetPinValue: the bytes (none for size <= 0)
  int32_t fourth = 0;             // SetPinValue: the fourth argument
  std::u16string fileName;        // ExpandFileName
  int32_t capacity = 0;           // ExpandFileName
  bool wholeArea = true;          // RequestRedraw: null rectangle
  int slot = 0;                   // Unused: which slot

  // One line, e.g. "setPinValue 2 t:\"5.00\"", the bytes read as `type`
  // (see PinValue::describe).
  std::string describe(char type = 0) const;
};

// The host object a GUI module is created with. Offers IMpGuiHost and, unless
// withdrawn, ICompositedGfxHost; records every call in order. The host keeps
// what a module sends and never sends it back unless echo is on.
class GuiHost : public HostObject {
 public:
  GuiHost();
  ~GuiHost() override;

  const std::vector<GuiCall>& calls() const { return calls_; }
  void clearCalls() { calls_.clear(); }
  // The SetPinValue calls only.
  std::vector<GuiCall> sends() const;

  // How expandFileName answers: status, and whether and what it writes
  // (by default the name unchanged). A path that does not fit the capacity
  // with its terminator is not written and the answer is MP_RESULT_FAIL.
  struct ExpandAnswer {
    int32_t status = kResultOk;
    bool write = true;
    bool useName = true;     // write the name itself ...
    std::u16string path;     // ... or this
    bool terminate = true;   // false: a careless host that fills all of the
                             // capacity with the answer, repeated, unterminated
  };
  void answerExpandFileName(const ExpandAnswer& answer) { expand_ = answer; }

  // With echo on, every value a module sends is queued for delivery back
  // (GuiModule::deliverEchoes), as a host relaying it would.
  void setEcho(bool on) { echo_ = on; }
  bool takeEcho(GuiCall* call);

 private:
  static int32_t HOST_STDCALL setPinValueSlot(void* self, int32_t pinId, int32_t size, const void* data,
                                              int32_t fourth);
  static int32_t HOST_STDCALL expandFileNameSlot(void* self, const char16_t* fileName, int32_t capacity,
                                                 char16_t* path);
  static int32_t HOST_STDCALL requestRedrawSlot(void* self, const void* area);
  template <int Slot>
  static int32_t HOST_STDCALL unusedSlot(void* self);
  static const AnySlot* guiHostTable();
  static const AnySlot* gfxHostTable();
  static GuiHost* from(void* itf) { return static_cast<GuiHost*>(ownerOf(itf)); }

  Interface guiHost_;
  Interface gfxHost_;
  std::vector<GuiCall> calls_;
  ExpandAnswer expand_;
  bool echo_ = false;
  std::deque<GuiCall> echoes_;
};

// A GUI module created through a library's factory, driven by slot.
class GuiModule {
 public:
  GuiModule() = default;
  GuiModule(const GuiModule&) = delete;
  GuiModule& operator=(const GuiModule&) = delete;
  ~GuiModule() { release(); }

  // createInstance with MP_SUB_TYPE_GUI; on success holds the one reference
  // and, for a drawn module, its IWbGraphicsComposited.
  int32_t create(NewestLibrary& library, const std::u16string& moduleId, GuiHost& host);
  // Gives back every reference held; the count that the last release
  // answered (0 when the object is gone).
  int32_t release();
  void* object() const { return object_; }
  void* composited() const { return composited_; }
  bool drawn() const { return composited_ != nullptr; }

  int32_t initializeGui();
  int32_t setPinFromHost(int32_t pinId, int32_t size, const void* data);
  int32_t setPin(int32_t pinId, const PinValue& value);
  int32_t notifyPinChanged(int32_t pinId);
  // The host's way: deliver the value, then notify the pin.
  int32_t setAndNotify(int32_t pinId, const PinValue& value);
  // Delivers queued echoes (set, then notify) until none is left; false if
  // the module and host kept echoing past a sane bound.
  bool deliverEchoes();

  int32_t paint(HDC hdc);
  int32_t measure(int32_t width, int32_t height, int32_t* outWidth, int32_t* outHeight);
  int32_t arrange(int32_t a, int32_t b, int32_t c, int32_t d);
  int32_t activate();
  int32_t deactivate();

 private:
  GuiHost* host_ = nullptr;
  void* object_ = nullptr;
  void* composited_ = nullptr;
};


}  // namespace host
