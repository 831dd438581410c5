// What the probe library and its tests agree on. The probe module reports
// what it sees by calling the host with opcodes of its own (above the kit's),
// so a test reads the module's view from the host's call log; tests steer
// the DSP object with data events and the GUI object with dispatcher
// opcode 6.
#pragma once

#include <cstdint>

namespace probe {

// DSP side reports.
enum : int32_t {
  kOpened = 1000,        // index: pin count after the kit's open, value: block size, opt: sample rate;
                         // open then installs routine A
  kPin = 1001,           // index: DSP pin, value: datatype, pointer: kVar* of m_variable, opt: status
  kHook = 1002,          // index: DSP pin, value: status the hook saw
  kData = 1003,          // index: param1, value: the 16-bit data, pointer: time stamp
  kResume = 1004,
  kReset = 1005,         // index: value
  kNotify = 1006,        // index, value, pointer: onGuiNotify's arguments in their names
  kProcess = 1007,       // index: offset, value: frames, pointer: SampleClock(), opt: routine
  kValue = 1008,         // index: DSP pin, opt: getValue() as float
  kClone = 1009,         // pointer: a record from the clone walk
  kDelayed = 1010,       // pointer: the object the routine got
  kClock = 1011,         // pointer: SampleClock()
  kConnected = 1012,     // index: DSP pin, value: isConnected()
  kVariables = 1013,     // index: mode, value: count, opt: gain; then kText
  kText = 1014,          // pointer: the text variable's address
  kClosed = 1015,
  kDestroyed = 1016,
  kDelayedAddress = 1017,  // pointer: entry of the delayed-call routine
  kGotPin = 1018,        // index: asked DSP pin, value: 1 when getPin gave a pin
  kStatus = 1019,        // index: DSP pin, value: its m_status now
  kFlag = 1020,          // value: the bool pin's byte
};

// Routine ids in kProcess's opt.
enum : int32_t { kRoutineA = 1, kRoutineB = 2 };

// Values of kPin's pointer: where the pin's value lives.
enum : int32_t {
  kVarNone = 0,      // no storage
  kVarStorage = 1,   // the pin's own storage
  kVarMember = 2,    // the module member of the description
  kVarOther = 3,
};

// Commands: WB_EVENT_DATA with param1 = command, param2 = argument.
enum : int32_t {
  kCmdRoutine = 1,     // 0 default, 1 A, 2 B
  kCmdTransmit = 2,    // status of the "Out" pin at SampleClock()
  kCmdGetValue = 3,    // DSP pin
  kCmdSleep = 4,
  kCmdClones = 5,
  kCmdStatus = 6,      // DSP pin
  kCmdConnected = 7,   // DSP pin
  kCmdDelayedAddress = 8,
  kCmdGetPin = 9,      // DSP pin
  kCmdDumpPins = 10,
  kCmdVariables = 11,
  kCmdClock = 12,
  kCmdThrow = 13,     // onDataEvent throws
  kCmdRoutineThrows = 14,  // installs a routine that throws
};

// GUI side reports.
enum : int32_t {
  kGuiInit = 1100,       // index: the flag
  kGuiPaint = 1101,      // index: device context, pointer: context record, value: width, opt: height
  kGuiDown = 1102,       // index: x, value: y, pointer: context record, opt: key flags
  kGuiUp = 1103,
  kGuiMove = 1104,
  kGuiOp6 = 1105,        // index, value, pointer
  kGuiOp8 = 1106,        // pointer
  kGuiOp9 = 1107,
  kGuiOp11 = 1108,       // index
  kGuiOp12 = 1109,
  kGuiPinChange = 1110,  // index: handle's index, value: 1 when its gui is the called object
  kGuiClosed = 1111,
  kGuiDestroyed = 1112,
  kGuiTwoPins = 1113,    // index: first handle's index, value: second's, opt: 1 when the same address
  kGuiCapture = 1114,    // value: getCapture()
  kGuiInt = 1115,        // index: pin, value: getValueInt()
  kGuiFloat = 1116,      // index: pin, opt: getValueFloat()
  kGuiText = 1117,       // index: pin, pointer: a copy of getValueText() (valid until the next call)
  kGuiWindow = 1118,     // index: context with a window, value: its handle
};

// GUI commands: dispatcher opcode 6 with value = command, index = argument,
// pointer = second argument. Command 0 only reports.
enum : int32_t {
  kGuiCmdTwoPins = 1,      // getPin(index), getPin(index + 1)
  kGuiCmdCapture = 2,      // on the last context seen
  kGuiCmdRelease = 3,
  kGuiCmdHasCapture = 4,
  kGuiCmdNotify = 5,       // WB_GUIHOST_NOTIFY_DSP: index, value 77, pointer
  kGuiCmdWriteText = 6,    // pin index, pointer text
  kGuiCmdWriteInt = 7,     // pin index, pointer as the int
  kGuiCmdWriteFloat = 8,   // pin index, pointer as the int / 4
  kGuiCmdRead = 9,         // pin index: kGuiInt, kGuiFloat, kGuiText
  kGuiCmdRedraw = 10,
  kGuiCmdResize = 11,      // width index, height pointer as int
  kGuiCmdWindow = 12,      // context index: walk up to the first with a window
  kGuiCmdThrow = 13,
};
inline constexpr int32_t kNotifyValue = 77;
// A host value that makes both constructors throw std::bad_alloc, as a failed
// allocation would (the kit itself never reads the host value).
inline constexpr int32_t kThrowOnCreate = 0x7EEE;
// onGuiNotify with this value throws.
inline constexpr int32_t kThrowValue = -77;
// The size the GUI asks for in its constructor.
inline constexpr int32_t kPanelWidth = 140, kPanelHeight = 90;

}  // namespace probe
