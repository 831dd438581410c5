// Probe library of the older generation: a DSP object and a GUI object that
// report what the kit hands them. PROBE_FLAGS builds the variant whose pin
// table exercises the pin-flag rule and a last pin that is not a DSP pin.
#include <new>
#include <stdexcept>
#include <string>

#include "probe_protocol.h"
#include "wb_library.h"

namespace {

class ProbeModule : public WBModule_base {
 public:
  ProbeModule(WBHostCallback callback, int32_t hostValue) : WBModule_base(callback, hostValue) {
    if (hostValue == probe::kThrowOnCreate)
      throw std::bad_alloc();
  }
  ~ProbeModule() override { callHost(probe::kDestroyed); }

  bool getPinProperties(int index, WBPinProperties* p) override {
#if PROBE_FLAGS
    static const char* const kNames[] = {"Store Only", "Store Private", "Store Out", "Store UI", "Panel"};
    static const int32_t kFlags[] = {IO_PATCH_STORE, IO_PATCH_STORE | IO_PRIVATE, IO_PATCH_STORE,
                                     IO_PATCH_STORE | IO_UI_COMMUNICATION, IO_UI_COMMUNICATION | IO_EXPANDABLE};
    if (index < 0 || index > 4)
      return false;
    p->variable = index < 4 ? &m_ints[index] : nullptr;
    p->direction = index == 2 ? DR_OUT : DR_IN;
    p->datatype = index == 4 ? DT_FLOAT : DT_INT;
    p->name = kNames[index];
    p->flags = kFlags[index];
    return true;
#else
    switch (index) {
      case 0: return describePin(p, &m_in, DR_IN, DT_FSAMPLE, "In", nullptr, nullptr, 0);
      case 1: return describePin(p, &m_mode, DR_IN, DT_ENUM, "Mode", "1", "A,B,C", 0);
      case 2: return describePin(p, nullptr, DR_IN, DT_TEXT, "Editor Only", "note", nullptr, IO_UI_COMMUNICATION);
      case 3:
        return describePin(p, &m_text, DR_IN, DT_TEXT, "Shared Text", "hello", nullptr,
                        IO_UI_COMMUNICATION | IO_DSP_VISIBLE | IO_PRIVATE | IO_PATCH_STORE);
      case 4: return describePin(p, &m_gain, DR_IN, DT_FLOAT, "Gain", "0.5", nullptr, 0);
      case 5: return describePin(p, &m_count, DR_IN, DT_INT, "Count", "7", nullptr, 0);
      case 6: return describePin(p, &m_flag, DR_IN, DT_BOOL, "Flag", "1", nullptr, 0);
      case 7: return describePin(p, &m_out, DR_OUT, DT_FSAMPLE, "Out", nullptr, nullptr, 0);
      case 8: return describePin(p, nullptr, DR_IN, DT_FSAMPLE, "Extra", "2", nullptr, IO_EXPANDABLE);
      default: return false;
    }
#endif
  }

  void open() override {
    WBModule_base::open();
    callHost(probe::kOpened, getPinCount(), getBlockSize(), nullptr, wbOptFromFloat(getSampleRate()));
    dumpPins();
    setProcessFunction(WB_PROCESS(ProbeModule::processA));
  }

  void close() override { callHost(probe::kClosed); }

  void onPinStatusChange(WBPin* pin) override { callHost(probe::kHook, pin->m_index, pin->m_status); }

  void resume() override { callHost(probe::kResume); }
  void reset(int value) override { callHost(probe::kReset, value); }

  void onGuiNotify(int32_t value, int32_t index, void* pointer) override {
    callHost(probe::kNotify, index, value, pointer);
    if (value == probe::kThrowValue)
      throw std::runtime_error("notify");
  }

  void onDataEvent(uint32_t timeStamp, int32_t command, int16_t argument) override {
    callHost(probe::kData, command, argument, reinterpret_cast<void*>(static_cast<uintptr_t>(timeStamp)));
    switch (command) {
      case probe::kCmdRoutine:
        if (argument == probe::kRoutineA)
          setProcessFunction(WB_PROCESS(ProbeModule::processA));
        else if (argument == probe::kRoutineB)
          setProcessFunction(WB_PROCESS(ProbeModule::processB));
        else
          setProcessFunction(WB_PROCESS(WBModule_base::defaultProcess));
        break;
      case probe::kCmdTransmit:
        if (WBPin* out = outPin())
          out->transmitStatus(SampleClock(), argument);
        break;
      case probe::kCmdGetValue:
        if (WBPin* pin = getPin(argument))
          callHost(probe::kValue, argument, 0, nullptr, wbOptFromFloat(pin->getValue()));
        break;
      case probe::kCmdSleep: callHost(WB_HOST_SLEEP); break;
      case probe::kCmdClones: walkClones(); break;
      case probe::kCmdStatus:
        if (WBPin* pin = getPin(argument))
          callHost(probe::kStatus, argument, pin->m_status);
        break;
      case probe::kCmdConnected:
        if (WBPin* pin = getPin(argument))
          callHost(probe::kConnected, argument, pin->isConnected() ? 1 : 0);
        break;
      case probe::kCmdDelayedAddress:
        callHost(probe::kDelayedAddress, 0, 0, reinterpret_cast<void*>(&ProbeModule::delayed));
        break;
      case probe::kCmdGetPin: callHost(probe::kGotPin, argument, getPin(argument) ? 1 : 0); break;
      case probe::kCmdDumpPins: dumpPins(); break;
      case probe::kCmdVariables:
        callHost(probe::kVariables, m_mode, m_count, nullptr, wbOptFromFloat(m_gain));
        callHost(probe::kText, 0, 0, const_cast<char*>(m_text));
        callHost(probe::kFlag, 0, m_flag);
        break;
      case probe::kCmdThrow: throw std::runtime_error("data");
      case probe::kCmdRoutineThrows: setProcessFunction(WB_PROCESS(ProbeModule::processThrows)); break;
      case probe::kCmdClock:
        callHost(probe::kClock, 0, 0, reinterpret_cast<void*>(static_cast<uintptr_t>(SampleClock())));
        break;
      default: break;
    }
  }

  // Copies In × Gain to Out.
  void processA(int offset, int frames) {
    report(offset, frames, probe::kRoutineA);
    for (int s = offset; s < offset + frames; ++s)
      m_out[s] = m_in[s] * m_gain;
  }
  void processB(int offset, int frames) { report(offset, frames, probe::kRoutineB); }
  void processThrows(int, int) { throw std::runtime_error("process"); }

 private:
  static void delayed(void* object) {
    static_cast<ProbeModule*>(static_cast<WBModule_base*>(object))->callHost(probe::kDelayed, 0, 0, object);
  }

  void report(int offset, int frames, int32_t routine) {
    callHost(probe::kProcess, offset, frames, reinterpret_cast<void*>(static_cast<uintptr_t>(SampleClock())),
             routine);
  }

  WBPin* outPin() { return getPinCount() > 6 ? getPin(6) : nullptr; }

  int32_t variableKind(const WBPin& pin) const {
    if (!pin.m_variable)
      return probe::kVarNone;
    if (pin.m_variable == &pin.m_storage)
      return probe::kVarStorage;
#if PROBE_FLAGS
    for (const int32_t& v : m_ints)
      if (pin.m_variable == &v)
        return probe::kVarMember;
#else
    const void* members[] = {&m_in, &m_mode, &m_text, &m_gain, &m_count, &m_flag, &m_out};
    for (const void* m : members)
      if (pin.m_variable == m)
        return probe::kVarMember;
#endif
    return probe::kVarOther;
  }

  void dumpPins() {
    for (int i = 0; i < getPinCount(); ++i) {
      const WBPin& pin = m_pins[i];
      if (pin.isBound())
        callHost(probe::kPin, i, pin.m_datatype, reinterpret_cast<void*>(static_cast<intptr_t>(variableKind(pin))),
                 pin.m_status);
    }
  }

  void walkClones() {
    for (WBModule_base* copy = firstClone(); copy; copy = copy->nextClone())
      callHost(probe::kClone, 0, 0, copy->record());
  }

  float* m_in = nullptr;
  int16_t m_mode = -1;
  const char* m_text = nullptr;
  float m_gain = -1.0f;
  int32_t m_count = -1;
  uint8_t m_flag = 0xEE;
  float* m_out = nullptr;
#if PROBE_FLAGS
  int32_t m_ints[4] = {};
#endif
};

class ProbeGui : public WBGUI_base {
 public:
  ProbeGui(WBHostCallback callback, int32_t hostValue) : WBGUI_base(callback, hostValue) {
    if (hostValue == probe::kThrowOnCreate)
      throw std::bad_alloc();
    // Sizes its panel at once, before the host knows the record.
    if (callback)
      callHost(WB_GUIHOST_RESIZE, probe::kPanelWidth, probe::kPanelHeight);
  }
  ~ProbeGui() override {
    if (wbaudioMaster)
      callHost(probe::kGuiDestroyed);
  }

  void initialize(bool flag) override {
    WBGUI_base::initialize(flag);
    callHost(probe::kGuiInit, flag ? 1 : 0);
  }
  void close() override {
    if (wbaudioMaster)
      callHost(probe::kGuiClosed);
  }
  void paint(WBDeviceContext dc, WBGUIContext* context) override {
    m_last = context ? *context : m_last;
    callHost(probe::kGuiPaint, static_cast<int32_t>(reinterpret_cast<intptr_t>(dc)),
             context ? context->width : -1, context, context ? context->height : -1);
  }
  void onLButtonDown(WBGUIContext* c, int flags, WBPoint p) override { mouse(probe::kGuiDown, c, flags, p); }
  void onLButtonUp(WBGUIContext* c, int flags, WBPoint p) override { mouse(probe::kGuiUp, c, flags, p); }
  void onMouseMove(WBGUIContext* c, int flags, WBPoint p) override { mouse(probe::kGuiMove, c, flags, p); }
  void onOpcode8(void* pointer) override { callHost(probe::kGuiOp8, 0, 0, pointer); }
  void onOpcode9(void* pointer) override { callHost(probe::kGuiOp9, 0, 0, pointer); }
  // True once opcode 11 came with a nonzero index.
  bool onOpcode10() override { return m_answer10; }
  void onOpcode11(int index) override {
    m_answer10 = index != 0;
    callHost(probe::kGuiOp11, index);
  }
  void onOpcode12(int index) override { callHost(probe::kGuiOp12, index); }
  void onGuiPinValueChange(WBGUIPin* pin) override {
    callHost(probe::kGuiPinChange, pin->index, pin->gui == this ? 1 : 0);
  }

  void onOpcode6(int value, int index, void* pointer) override {
    callHost(probe::kGuiOp6, index, value, pointer);
    auto argument = static_cast<int32_t>(reinterpret_cast<intptr_t>(pointer));
    switch (value) {
      case probe::kGuiCmdTwoPins: {
        WBGUIPin* first = getPin(index);
        WBGUIPin* second = getPin(index + 1);
        callHost(probe::kGuiTwoPins, first->index, second->index, nullptr, first == second ? 1 : 0);
        break;
      }
      case probe::kGuiCmdCapture: setCapture(&m_last); break;
      case probe::kGuiCmdRelease: releaseCapture(&m_last); break;
      case probe::kGuiCmdHasCapture: callHost(probe::kGuiCapture, 0, getCapture(&m_last) ? 1 : 0); break;
      case probe::kGuiCmdNotify: callHost(WB_GUIHOST_NOTIFY_DSP, index, probe::kNotifyValue, pointer); break;
      case probe::kGuiCmdWriteText: getPin(index)->setValueText(static_cast<const char*>(pointer)); break;
      case probe::kGuiCmdWriteInt: getPin(index)->setValueInt(argument); break;
      case probe::kGuiCmdWriteFloat: getPin(index)->setValueFloat(static_cast<float>(argument) / 4.0f); break;
      case probe::kGuiCmdRead:
        callHost(probe::kGuiInt, index, getPin(index)->getValueInt());
        callHost(probe::kGuiFloat, index, 0, nullptr, wbOptFromFloat(getPin(index)->getValueFloat()));
        m_text = getPin(index)->getValueText();
        callHost(probe::kGuiText, index, 0, const_cast<char*>(m_text.c_str()));
        break;
      case probe::kGuiCmdThrow: throw std::runtime_error("gui");
      case probe::kGuiCmdRedraw: callHost(WB_GUIHOST_REDRAW); break;
      case probe::kGuiCmdResize: callHost(WB_GUIHOST_RESIZE, index, argument); break;
      case probe::kGuiCmdWindow: {
        int32_t context = index;
        intptr_t window = callHost(WB_GUIHOST_GET_WINDOW_HANDLE, context);
        while (!window && context != 0) {
          context = static_cast<int32_t>(callHost(WB_GUIHOST_GET_PARENT_CONTEXT, context));
          window = callHost(WB_GUIHOST_GET_WINDOW_HANDLE, context);
        }
        callHost(probe::kGuiWindow, context, static_cast<int32_t>(window));
        break;
      }
      default: break;
    }
  }

 private:
  void mouse(int32_t report, WBGUIContext* context, int flags, WBPoint p) {
    m_last = context ? *context : m_last;
    callHost(report, p.x, p.y, context, flags);
  }

  WBGUIContext m_last{};
  bool m_answer10 = false;
  std::string m_text;
};

}  // namespace

void wbDescribeModule(WBModuleProperties* p) {
#if PROBE_FLAGS
  p->name = "Probe Flags";
  p->identifier = "WB_Probe_Flags";
  p->about = "Pin-flag cases";
  p->module_flags2 = 0x180;
#else
  p->name = "Probe";
  p->identifier = "WB_Probe_v1";
  p->about = "Reports what the kit hands it.\nSecond line.";
  p->module_flags = 0x200;
#endif
}

WB_SDK2_LIBRARY(ProbeModule, ProbeGui)
