/*
 * Carries a GUI object's traffic with the host both ways. The host enters through the static
 * dispatcherEntry stored in the object's record, which turns each opcode into one virtual hook.
 * The object answers back through callHost, which hands that same record to the host callback. A
 * pin handle holds only an index and its GUI, so every pin read or write is a host call keyed by
 * that index.
 */
#include "WBGUI_base.h"

#include <cstring>

namespace {
constexpr const char* kGuiUnit = "..\\wb_sdk2\\WBGUI_base";

// getPin returns this handle and refills it on each call, so a pointer kept from an earlier call
// already shows the latest index.
WBGUIPin g_pinHandle;
}  // namespace

// --- WBGUIPin ---------------------------------------------------------------

void WBGUIPin::setValueText(const std::string& text) {
  // The host gets a pointer into the string's own buffer, valid only while `text` lives, so the
  // host must copy it during the call; the cast only fits callHost's void* slot.
  gui->callHost(WB_GUIHOST_WRITE_PIN_TEXT, index, 0, const_cast<char*>(text.c_str()));
}

std::string WBGUIPin::getValueText() {
  auto* text = reinterpret_cast<const char*>(gui->callHost(WB_GUIHOST_READ_PIN_TEXT, index));
  return text ? std::string(text) : std::string();
}

int WBGUIPin::getValueInt() {
  int32_t word = 0;
  gui->callHost(WB_GUIHOST_READ_PIN_VALUE, index, 0, &word);
  return word;
}

float WBGUIPin::getValueFloat() {
  float word = 0.0f;
  // Same read opcode as getValueInt; only the type of the word handed to the host differs.
  gui->callHost(WB_GUIHOST_READ_PIN_VALUE, index, 0, &word);
  return word;
}

void WBGUIPin::setValueInt(int value) { gui->callHost(WB_GUIHOST_WRITE_PIN_VALUE, index, value, nullptr, 0); }

void WBGUIPin::setValueFloat(float value) {
  // Floats travel in the opt slot and ints in value (see setValueInt); the unused slot is passed
  // as 0.
  gui->callHost(WB_GUIHOST_WRITE_PIN_VALUE, index, 0, nullptr, wbOptFromFloat(value));
}

// --- WBGUI_base -------------------------------------------------------------

WBGUI_base::WBGUI_base(WBHostCallback callback, int32_t hostValue) : wbaudioMaster(callback) {
  // Zeroing first leaves every record field not set below at 0.
  std::memset(&m_record, 0, sizeof m_record);
  m_record.magic = WB_MAGIC_GUI;
  m_record.version = 1;
  m_record.dispatcher_fn = &WBGUI_base::dispatcherEntry;
  m_record.host_value = hostValue;
  // dispatcherEntry finds this instance again through this field.
  m_record.object = this;
}

WBGUI_base::~WBGUI_base() = default;

intptr_t WBGUI_base::dispatch(int32_t opcode, int32_t index, int32_t value, void* pointer, WBOpt opt) {
  auto* context = static_cast<WBGUIContext*>(pointer);
  switch (opcode) {
    case WB_GUI_INITIALIZE:
      // Only index 1 gives true; 0 or any other index gives false.
      initialize(index == 1);
      return 0;
    case WB_GUI_CLOSE:
      close();
      // The object is gone after this line, so nothing below may touch members, and the host must
      // not use the record again.
      delete this;
      return 1;
    case WB_GUI_PAINT:
      // The device context arrives in the 32-bit index slot and is widened to pointer width.
      paint(reinterpret_cast<WBDeviceContext>(static_cast<intptr_t>(index)), context);
      return 0;
    case WB_GUI_LBUTTON_DOWN:
      // The point is built from index then value; the key flags arrive in opt.
      onLButtonDown(context, opt, WBPoint{index, value});
      return 0;
    case WB_GUI_LBUTTON_UP:
      onLButtonUp(context, opt, WBPoint{index, value});
      return 0;
    case WB_GUI_MOUSE_MOVE:
      onMouseMove(context, opt, WBPoint{index, value});
      return 0;
    case 6:
      onOpcode6(value, index, pointer);
      return 0;
    case WB_GUI_PIN_VALUE_CHANGE: {
      // The handle lives in this stack frame, so the hook must not keep the pointer after
      // returning.
      WBGUIPin pin{index, this};  // its own handle, not the shared one
      onGuiPinValueChange(&pin);
      return 0;
    }
    case 8:
      onOpcode8(pointer);
      return 0;
    case 9:
      onOpcode9(pointer);
      return 0;
    case 10:
      return onOpcode10() ? 1 : 0;
    case 11:
      onOpcode11(index);
      return 0;
    case 12:
      onOpcode12(index);
      return 0;
    default:
      return 0;
  }
}

// The loaded flag is dropped here; overrides that need it take it themselves.
void WBGUI_base::initialize(bool) { initializeHook(); }
void WBGUI_base::close() {}
void WBGUI_base::paint(WBDeviceContext, WBGUIContext*) {}
void WBGUI_base::onLButtonDown(WBGUIContext*, int, WBPoint) {}
void WBGUI_base::onLButtonUp(WBGUIContext*, int, WBPoint) {}
void WBGUI_base::onMouseMove(WBGUIContext*, int, WBPoint) {}
void WBGUI_base::onOpcode8(void*) {}
void WBGUI_base::onOpcode9(void*) {}
bool WBGUI_base::onOpcode10() { return false; }
void WBGUI_base::onOpcode11(int) {}
void WBGUI_base::onOpcode12(int) {}
void WBGUI_base::onOpcode6(int, int, void*) {}
void WBGUI_base::onGuiPinValueChange(WBGUIPin*) {}

intptr_t WBGUI_base::callHost(int32_t opcode, int32_t index, int32_t value, void* pointer, WBOpt opt) {
  if (!WB_CHECK(wbaudioMaster != nullptr, "wbaudioMaster", kGuiUnit, 134))
    return 0;
  return wbaudioMaster(&m_record, opcode, index, value, pointer, opt);
}

WBGUIPin* WBGUI_base::getPin(int index) {
  g_pinHandle = WBGUIPin{index, this};
  return &g_pinHandle;
}

void WBGUI_base::setCapture(WBGUIContext* context) { callHost(WB_GUIHOST_CAPTURE, 0, 0, context); }
void WBGUI_base::releaseCapture(WBGUIContext* context) { callHost(WB_GUIHOST_RELEASE_CAPTURE, 0, 0, context); }
// Any nonzero host answer counts as holding the capture.
bool WBGUI_base::getCapture(WBGUIContext* context) { return callHost(WB_GUIHOST_HAS_CAPTURE, 0, 0, context) != 0; }

intptr_t WBGUI_base::dispatcherEntry(WBGUIRecord* record, int32_t opcode, int32_t index, int32_t value,
                                     void* pointer, WBOpt opt) {
  // A null record or one with no object answers 0 without dispatching.
  if (!record || !record->object)
    return 0;
  // No exception may cross into the host: any throw answers 0.
  try {
    return static_cast<WBGUI_base*>(record->object)->dispatch(opcode, index, value, pointer, opt);
  } catch (...) {
    return 0;
  }
}
