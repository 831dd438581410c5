/*
 * The DSP side of the envelope. A pin table tells the host about each pin and binds the audio and
 * mode pins to members, and a StageEngine makes the output. Pin status changes update the gate,
 * the scalers and the time unit. They also decode the stage text from pin 0 into the engine, then
 * pick a process function. While the gate streams, processGateSplit cuts each block at gate edges
 * and runs processEnvelope on each piece with a fixed gate. With Active off, processSilent runs
 * instead. GUI notifications mark edited stages on each clone, and the next decode hands those
 * marks to the engine.
 */
#include "envelope_module.h"

#include "envelope_pins.h"

namespace envelope {
namespace {

// ---- Description ----------------------------------------------------------

const char kAbout[] =
    "Multi-Stage Envelope Generator with GUI EDITING\n"
    "Ver:4.01 (32 stages)\n"
    "\n"
    "Each stage has Independent Level/Time and Shape (Contour)\n"
    "This envelope has a variable Sustain stage with stage Repeating capability\n"
    "For a 'one-shot' envelope set:- 'Sustain Stage'=OFF and 'Repeat From Stage'= OFF\n"
    "For an 'All repeating' envelope set:- 'Sustain Stage'= OFF and 'Repeat From Stage'= Start\n"
    "\n"
    "Gate/Trigger: When High (non zero) the Envelope will trigger and repeat if required until released (Off)\n"
    "Time Scaler: Adjusts all stage times by this ratio - for Keyboard tracking etc\n"
    "Sustain Stage: Sets which stage is 'sustained' (Held) while the Gate is High\n"
    "   OFF: no sustain stage - the envelope will continue to the end\n"
    "Repeat From Stage: If set the envelope will go back to this stage when the 'Sustain Stage' point is reached\n"
    "   If 'Sustain_Stage' is OFF the envelope will repeat from this stage when the envelope ends\n"
    "ReTrigger/Repeat Mode: ReStart: Uses the Level set in the envelope\n"
    "   PickUp: Uses the Last envelope output level\n"
    "Fast Gate/Osc Mode: Set to ON *Only* if triggering the Envelope at *Audio Rates*\n"
    "   Output stays 'Running' and module uses less CPU\n"
    "Active: Off,On\n"
    "\n"
    "Free to use in any patch, commercial or not.\n"
    "Provided as is, without warranty of any kind.";

// Member of the DSP object a pin is bound to.
enum class Bound { None, StoreText, GateIn, TimeScalerIn, LevelScalerIn, EnvOut, TimeMode, RetriggerMode,
                   RepeatMode, GateMode, FastGate, Active };

// One pin as the host is told of it. getPinProperties copies the fields into WBPinProperties, and
// `bound` picks the member variable the pin is tied to.
struct PinRow {
  const char* name;
  int32_t direction;
  int32_t datatype;
  const char* defaultText;
  const char* list;
  int32_t flags;
  Bound bound;
};

// Every row flagged with this alone is Bound::None, so the DSP object keeps no variable for those
// editor pins.
constexpr int32_t UI = IO_UI_COMMUNICATION;

// Rows are in pin index order, so getPinProperties indexes the table directly. Inserting or moving
// a row renumbers every later pin, and the check below only counts rows.
const PinRow kPins[] = {
    {"Env_Shape_Store", DR_IN, DT_TEXT, nullptr, nullptr, IO_DSP_VISIBLE | IO_UI_COMMUNICATION | IO_PRIVATE,
     Bound::StoreText},
    {"Gate/Trigger", DR_IN, DT_FSAMPLE, "0.0", nullptr, 0, Bound::GateIn},
    {"Time Scaler (Ratio/Latched)", DR_IN, DT_FSAMPLE, "1.00", "2,0,2,0", 0, Bound::TimeScalerIn},
    {"Level Scaler (*Latched)", DR_IN, DT_FSAMPLE, "10.00", nullptr, 0, Bound::LevelScalerIn},
    {"Env.Out", DR_OUT, DT_FSAMPLE, nullptr, nullptr, 0, Bound::EnvOut},
    {"Time Mode", DR_IN, DT_ENUM, "0", "Time(s),Time(ms)", 0, Bound::TimeMode},
    {"ReTrigger Mode", DR_IN, DT_ENUM, "0", "ReStart,PickUp", 0x4000, Bound::RetriggerMode},
    {"Repeat Mode", DR_IN, DT_ENUM, "0", "ReStart,PickUp", 0, Bound::RepeatMode},
    {"Gate Mode", DR_IN, DT_ENUM, "0", "Release,Hold", 0, Bound::GateMode},
    {"Fast Gate/Osc Mode", DR_IN, DT_ENUM, "0", "OFF,ON", 0, Bound::FastGate},
    {"Active", DR_IN, DT_ENUM, "0", "OFF,ON", 0, Bound::Active},
    {"Background Red", DR_IN, DT_INT, nullptr, nullptr, UI, Bound::None},
    {"Background Green", DR_IN, DT_INT, nullptr, nullptr, UI, Bound::None},
    {"Background Blue", DR_IN, DT_INT, nullptr, nullptr, UI, Bound::None},
    {"Rpt/Release Red", DR_IN, DT_INT, nullptr, nullptr, UI, Bound::None},
    {"Rpt/Release Green", DR_IN, DT_INT, nullptr, nullptr, UI, Bound::None},
    {"Rpt/Release Blue", DR_IN, DT_INT, nullptr, nullptr, UI, Bound::None},
    {"Envelope Red", DR_IN, DT_INT, nullptr, nullptr, UI, Bound::None},
    {"Envelope Green", DR_IN, DT_INT, nullptr, nullptr, UI, Bound::None},
    {"Envelope Blue", DR_IN, DT_INT, nullptr, nullptr, UI, Bound::None},
    {"Boxes Red", DR_IN, DT_INT, nullptr, nullptr, UI, Bound::None},
    {"Boxes Green", DR_IN, DT_INT, nullptr, nullptr, UI, Bound::None},
    {"Boxes Blue", DR_IN, DT_INT, nullptr, nullptr, UI, Bound::None},
    {"Display Mode", DR_IN, DT_ENUM, nullptr,
     "Solid,Line 1,Line 2, Line 3,Solid/FixY,Line 1/FixY,Line 2/FixY, Line 3/FixY", UI, Bound::None},
    {"Lock Mode", DR_IN, DT_ENUM, nullptr, "OFF,Levels,Times,Total Time", UI, Bound::None},
    {"AMP Mode", DR_IN, DT_ENUM, nullptr, "OFF,End,Full", UI, Bound::None},
    {"Minimum Level", DR_IN, DT_FLOAT, nullptr, nullptr, UI, Bound::None},
    {"Maximum Level", DR_IN, DT_FLOAT, nullptr, nullptr, UI, Bound::None},
    {"Sustain Stage", DR_IN, DT_ENUM, nullptr,
     "OFF=-1,1=1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,24,25,26,27,28,29,30,31", UI,
     Bound::None},
    {"Repeat From Stage", DR_IN, DT_ENUM, nullptr,
     "OFF=-1,Start,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,24,25,26,27,28,29,30", UI,
     Bound::None},
    {"Stage Shape", DR_IN, DT_ENUM, nullptr,
     "Linear,Exp,Inv.Exp,Exp2,Inv.Exp2,Root,Inv.Root,Exp.Root,Inv.Exp.Root,S_Crv,Inv.S_Crv,S_Crv2,Inv.S_Crv2,Step",
     UI, Bound::None},
    {"Stage Level", DR_IN, DT_FLOAT, nullptr, nullptr, UI, Bound::None},
    {"Stage Time", DR_IN, DT_FLOAT, nullptr, nullptr, UI, Bound::None},
    {"Active Stages", DR_IN, DT_ENUM, nullptr,
     "1=1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,24,25,26,27,28,29,30,31,32", UI, Bound::None},
    {"Left Click Mode", DR_IN, DT_ENUM, nullptr, "Change Shape,Add Stage,Delete Stage,None,POP-UP", UI,
     Bound::None},
    {"Edit Resolution", DR_IN, DT_ENUM, nullptr, "Normal,High,Ultra", UI, Bound::None},
    {"Screen Info", DR_IN, DT_ENUM, nullptr, "None,All,Total Time", UI, Bound::None},
    {"Total Time", DR_IN, DT_FLOAT, nullptr, nullptr, UI, Bound::None},
    {"ZM_Envelope Info>", DR_OUT, DT_INT, nullptr, nullptr, UI, Bound::None},
    {"Marker/Select Red", DR_IN, DT_INT, nullptr, nullptr, UI, Bound::None},
    {"Marker/Select Green", DR_IN, DT_INT, nullptr, nullptr, UI, Bound::None},
    {"Marker/Select Blue", DR_IN, DT_INT, nullptr, nullptr, UI, Bound::None},
    {"Text Red", DR_IN, DT_INT, nullptr, nullptr, UI, Bound::None},
    {"Text Green", DR_IN, DT_INT, nullptr, nullptr, UI, Bound::None},
    {"Text Blue", DR_IN, DT_INT, nullptr, nullptr, UI, Bound::None},
    {"Box Size", DR_IN, DT_ENUM, nullptr, "A,B,C,D,E,F,G,H,I,J,K,L", UI, Bound::None},
    {"Display Active", DR_IN, DT_ENUM, nullptr, "OFF,ON,ON:Zoom", UI, Bound::None},
    {"Min AMP:Full mode Time#1", DR_IN, DT_FLOAT, nullptr, nullptr, UI, Bound::None},
    {"GUI_FX_Mode", DR_IN, DT_ENUM, nullptr, "OFF,Blend,Blend+Smooth", UI, Bound::None},
    {"Background Alpha (blend)", DR_IN, DT_INT, nullptr, nullptr, UI, Bound::None},
    {"Rpt/Release Alpha (blend)", DR_IN, DT_INT, nullptr, nullptr, UI, Bound::None},
    {"Envelope Alpha (blend)", DR_IN, DT_INT, nullptr, nullptr, UI, Bound::None},
    {"Boxes Alpha (blend)", DR_IN, DT_INT, nullptr, nullptr, UI, Bound::None},
    {"Marker Alpha (blend)", DR_IN, DT_INT, nullptr, nullptr, UI, Bound::None},
    {"Text Alpha (blend)", DR_IN, DT_INT, nullptr, nullptr, UI, Bound::None},
    {"Shading Red", DR_IN, DT_INT, nullptr, nullptr, UI, Bound::None},
    {"Shading Green", DR_IN, DT_INT, nullptr, nullptr, UI, Bound::None},
    {"Shading Blue", DR_IN, DT_INT, nullptr, nullptr, UI, Bound::None},
    {"Shading Alpha (blend)", DR_IN, DT_INT, nullptr, nullptr, UI, Bound::None},
    {"Shading X%", DR_IN, DT_INT, nullptr, nullptr, UI, Bound::None},
    {"Shading Y%", DR_IN, DT_INT, nullptr, nullptr, UI, Bound::None},
};
static_assert(sizeof kPins / sizeof kPins[0] == pin::kCount);


}  // namespace

// ---- Module -----------------------------------------------------------------

MultiStageEnvelopeModule::MultiStageEnvelopeModule(WBHostCallback callback, int32_t hostValue)
    : WBModule_base(callback, hostValue) {}

// Returns false for an index outside the table or a null `p`, and leaves the host's struct
// untouched in that case.
bool MultiStageEnvelopeModule::getPinProperties(int index, WBPinProperties* p) {
  if (index < 0 || index >= static_cast<int>(sizeof kPins / sizeof kPins[0]) || !p)
    return false;
  const PinRow& row = kPins[index];
  // Stays null for Bound::None rows, so no variable is reported for the editor-only pins.
  void* variable = nullptr;
  switch (row.bound) {
    case Bound::None: break;
    case Bound::StoreText: variable = &m_storeText; break;
    case Bound::GateIn: variable = &m_gateIn; break;
    case Bound::TimeScalerIn: variable = &m_timeScalerIn; break;
    case Bound::LevelScalerIn: variable = &m_levelScalerIn; break;
    case Bound::EnvOut: variable = &m_envOut; break;
    case Bound::TimeMode: variable = &m_timeMode; break;
    case Bound::RetriggerMode: variable = &m_retriggerMode; break;
    case Bound::RepeatMode: variable = &m_repeatMode; break;
    case Bound::GateMode: variable = &m_gateMode; break;
    case Bound::FastGate: variable = &m_fastGate; break;
    case Bound::Active: variable = &m_active; break;
  }
  p->variable = variable;
  p->direction = row.direction;
  p->datatype = row.datatype;
  p->name = row.name;
  // These strings point into static data, so they outlive the call.
  p->default_text = row.defaultText;
  p->list_or_range = row.list;
  p->flags = row.flags;
  return true;
}

// Statuses from the engine go to transmitStatus unchanged, so the engine's codes must equal the
// host's.
static_assert(StageEngine::kChanged == PIN_STATUS_CHANGED && StageEngine::kStreaming == PIN_STATUS_STREAMING);

// Passes the engine's status reports to the output pin, turning a buffer position into a sample
// clock. It passes the engine's sleep requests to the host.
class MultiStageEnvelopeModule::Reports final : public StageEngine::Listener {
 public:
  // `pos` of the buffer is sample `clock`.
  Reports(MultiStageEnvelopeModule& module, int pos, uint32_t clock) : m_module(module), m_pos(pos), m_clock(clock) {}
  // Example: a Reports made for offset 64 at clock 1000 stamps a report at position 100 with clock
  // 1036.
  void report(int pos, int32_t status) override {
    if (m_module.m_outPin)
      m_module.m_outPin->transmitStatus(m_clock + static_cast<uint32_t>(pos - m_pos), status);
  }
  void sleep() override { m_module.callHost(WB_HOST_SLEEP); }

 private:
  MultiStageEnvelopeModule& m_module;
  int m_pos;
  uint32_t m_clock;
};

void MultiStageEnvelopeModule::open() {
  WBModule_base::open();
  // A block size of 0 or less is opened as 1.
  m_engine.open(getBlockSize() > 0 ? getBlockSize() : 1);
  // Time Mode 0's factor. Example: at 44100 Hz a Time Scaler of 1.0 gives a time scale of 4410000.
  m_timeFactor = 100.0f * getSampleRate();
  m_outPin = getPin(pin::kOut);
  // A last gate sample of -1 makes processGateSplit start from a low gate.
  m_lastGateSample = m_gate = -1.0f;
  m_retriggerMode = 0;
  m_clock = 0;
  // Makes the first pin change read the sample clock again.
  m_clockFresh = false;
  // The piece runner processGateSplit calls; it is set here before any block can be split.
  m_innerProcess = WB_PROCESS(MultiStageEnvelopeModule::processEnvelope);
}

// dropStepValue runs even when the text fails to decode. A failed decode leaves the engine's data
// and the pending edit bits as they were, so the bits are handed over at the next good decode.
void MultiStageEnvelopeModule::decodeShapeStore() {
  m_engine.dropStepValue();
  ShapeStore s = m_engine.data();
  if (!decodeStageData(m_storeText, &s))
    return;
  // Taken and cleared together, so each edit bit reaches setData once.
  const uint64_t edits = m_pendingEdits;
  m_pendingEdits = 0;
  m_engine.setData(s, edits);
}

void MultiStageEnvelopeModule::sendStatus(int32_t status) {
  if (m_outPin)
    m_outPin->transmitStatus(m_clock, status);
  // Tells the engine which status was last sent; the engine is told even when there is no output
  // pin.
  m_engine.reported(status);
}

void MultiStageEnvelopeModule::countDownToSleep(int samples) {
  // Only when the engine's countdown says so is the host asked to sleep.
  if (m_engine.countDown(samples))
    callHost(WB_HOST_SLEEP);
}

// The sample clock is read once at the first change after a block (the process functions clear the
// flag), so statuses sent from here carry the current clock. Changes to the store, time scaler and
// level scaler return early; the others reach chooseProcess.
void MultiStageEnvelopeModule::onPinStatusChange(WBPin* changed) {
  if (!m_clockFresh) {
    m_clockFresh = true;
    m_clock = SampleClock();
  }
  switch (changed->m_index) {
    case pin::kStore:
      // A missing or empty text keeps the stage data as it was.
      if (m_storeText && *m_storeText) {
        decodeShapeStore();
        m_engine.forgetReport();
        m_engine.recountTotal();
      }
      return;
    case pin::kGate:
      m_gate = changed->getValue();
      // A streaming gate makes chooseProcess pick processGateSplit. A static gate also becomes the
      // sample that processGateSplit compares its first frame against.
      if (changed->m_status == PIN_STATUS_STREAMING) {
        m_gateStreams = true;
      } else {
        m_lastGateSample = m_gate;
        m_gateStreams = false;
      }
      break;
    case pin::kTimeScaler:
      // processEnvelope sets the scale again from the first frame of each block, so a value set
      // here lasts until the next block.
      m_engine.setTimeScale(changed->getValue() * m_timeFactor);
      m_engine.recountTotal();
      return;
    case pin::kLevelScaler:
      m_engine.setLevelScaler(changed->getValue(), changed->m_status == PIN_STATUS_STREAMING);
      return;
    case pin::kTimeMode: {
      // Any other value keeps the last factor. Example: at 48000 Hz, mode 0 gives 4800000 and mode
      // 1 gives 4800, a ratio of 1000 between them.
      if (m_timeMode == 0)
        m_timeFactor = 100.0f * getSampleRate();
      else if (m_timeMode == 1)
        m_timeFactor = 0.1f * getSampleRate();
      WBPin* scaler = getPin(pin::kTimeScaler);
      // With no scaler pin the time scale becomes 0.
      m_engine.setTimeScale((scaler ? scaler->getValue() : 0.0f) * m_timeFactor);
      m_engine.recountTotal();
      break;
    }
    case pin::kActive:
      m_activeEffective = m_active;
      // Switches to processSilent at once. chooseProcess below leaves it, since it picks a
      // function only while active.
      if (m_activeEffective == 0) {
        setProcessFunction(WB_PROCESS(MultiStageEnvelopeModule::processSilent));
        sendStatus(PIN_STATUS_CHANGED);
      }
      break;
    default: break;
  }
  chooseProcess();
}

// While active, a streaming gate runs processGateSplit around processEnvelope; otherwise
// processEnvelope runs alone. Fast Gate ON then reports the output as streaming. The engine is
// woken in every case.
void MultiStageEnvelopeModule::chooseProcess() {
  if (m_activeEffective != 0) {
    if (m_gateStreams) {
      m_innerProcess = WB_PROCESS(MultiStageEnvelopeModule::processEnvelope);
      setProcessFunction(WB_PROCESS(MultiStageEnvelopeModule::processGateSplit));
    } else {
      setProcessFunction(WB_PROCESS(MultiStageEnvelopeModule::processEnvelope));
    }
    if (m_fastGate != 0)
      sendStatus(PIN_STATUS_STREAMING);
  }
  m_engine.wake();
}

void MultiStageEnvelopeModule::handleEvent(WBEvent* e) {
  // Idles before the base class handles the event, so a reset also clears the gate history.
  if (e && e->type == WB_EVENT_RESET)
    idle();
  WBModule_base::handleEvent(e);
}

void MultiStageEnvelopeModule::idle() {
  m_engine.idle();
  m_lastGateSample = -1.0f;
}

void MultiStageEnvelopeModule::reset(int) { idle(); }

// Takes the host's sample clock again before the engine wakes.
void MultiStageEnvelopeModule::resume() {
  m_clock = SampleClock();
  m_engine.wake();
}

// Marks stage `value` with bit value+1 of m_pendingEdits on each clone that firstClone lists, so
// -1 uses bit 0 and stage 3 uses bit 4. The bits wait for the next decode of the stage text;
// stageEdited tells each engine at once. The engine here is woken even for a value that is
// rejected.
void MultiStageEnvelopeModule::onGuiNotify(int32_t value, int32_t, void*) {
  m_engine.wake();
  if (value < -1 || value >= kSlotCount)
    return;  // names no stage that can run
  for (WBModule_base* clone = firstClone(); clone; clone = clone->nextClone()) {
    auto* other = static_cast<MultiStageEnvelopeModule*>(clone);
    other->m_pendingEdits |= uint64_t{1} << (value + 1);
    other->m_engine.stageEdited(value);
  }
}

// ---- Process functions -----------------------------------------------------------

StageEngine::Inputs MultiStageEnvelopeModule::inputs() const {
  // Any non-zero index picks PickUp for the two restart modes and turns Fast Gate on; only Gate
  // Mode 1 (Hold) holds.
  StageEngine::Inputs in;
  in.gate = m_gate;
  in.gateStreams = m_gateStreams;
  in.modes.pickUpRetrigger = m_retriggerMode != 0;
  in.modes.pickUpRepeat = m_repeatMode != 0;
  in.modes.holdGate = m_gateMode == 1;
  in.modes.fastGate = m_fastGate != 0;
  return in;
}

// The time scale comes from the block's first Time Scaler frame only. Reports ties engine
// positions to m_clock at bufferOffset, and the clock then moves on by the frames done.
void MultiStageEnvelopeModule::processEnvelope(int bufferOffset, int sampleFrames) {
  m_clockFresh = false;
  m_engine.setTimeScale(m_timeScalerIn[bufferOffset] * m_timeFactor);
  Reports reports(*this, bufferOffset, m_clock);
  m_engine.process(m_envOut, m_levelScalerIn, bufferOffset, bufferOffset + sampleFrames, inputs(), reports);
  if (sampleFrames > 0)
    m_clock += static_cast<uint32_t>(sampleFrames);
}

// Runs m_innerProcess once per stretch where the gate is above 0 or not, setting m_gate to 1 or 0
// at each edge. Example: offset 0, eight frames 0,0,0,1,1,1,0,0 and a low last sample give pieces
// 0 to 2 with m_gate as it was, 3 to 5 with 1 and 6 to 7 with 0. Each piece advances m_clock in
// processEnvelope, so reports keep their sample.
void MultiStageEnvelopeModule::processGateSplit(int bufferOffset, int sampleFrames) {
  if (sampleFrames <= 0)
    return;
  WBModule_base* self = this;
  bool before = m_lastGateSample > 0.0f;
  int cut = bufferOffset;
  const int end = bufferOffset + sampleFrames;
  for (int j = bufferOffset; j < end; ++j) {
    const bool now = m_gateIn[j] > 0.0f;
    if (now != before) {
      // An edge at the first frame runs no empty piece.
      if (j > cut)
        m_innerProcess.entry(self, cut, j - cut);
      m_gate = now ? 1.0f : 0.0f;
      cut = j;
      before = now;
    }
  }
  // Carried into the next block, so an edge between two blocks is found at the next block's first
  // frame.
  m_lastGateSample = m_gateIn[end - 1];
  // The last piece always has at least one frame, since sampleFrames is positive here.
  m_innerProcess.entry(self, cut, end - cut);
}

void MultiStageEnvelopeModule::processSilent(int bufferOffset, int sampleFrames) {
  // Lets the next pin change read the clock again, as processEnvelope does.
  m_clockFresh = false;
  countDownToSleep(sampleFrames);
  m_engine.silence(m_envOut, bufferOffset, bufferOffset + sampleFrames);
}

// Only these fields are set; the module's texts point into static data.
void MultiStageEnvelopeModule::fillModuleProperties(WBModuleProperties* properties) {
  properties->name = "ZM_GUI_EnvelopeV2_32";
  properties->identifier = "GUI_Edit_EnvelopeV2_32_StageB_ZM2008";
  properties->about = kAbout;
  properties->module_flags2 = 0x180;  // module_flags stays as the host put it
}

}  // namespace envelope
