#include "envelope_module.h"

#include <bit>
#include <climits>
#include <cmath>

#include "curve_shapes.h"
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

struct PinRow {
  const char* name;
  int32_t direction;
  int32_t datatype;
  const char* defaultText;
  const char* list;
  int32_t flags;
  Bound bound;
};

constexpr int32_t UI = IO_UI_COMMUNICATION;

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


// All bits set in the phase: the running segment is a Step.
constexpr uint32_t kStepMarker = 0xFFFFFFFFu;
bool isStepMarker(float phase) { return std::bit_cast<uint32_t>(phase) == kStepMarker; }

// Writes up to `count` samples of the running segment; returns how many.
// The phase runs in extended precision within the run.
template <int S>
int runSegment(float* out, int count, float start, float span, float increment, float* phase, int* samplesLeft) {
  long double x = *phase;
  int left = *samplesLeft;
  int i = 0;
  for (; i < count && left > 0; ++i, --left) {
    out[i] = curveSample<S>(start, span, x);
    if constexpr (S != kStep)
      x += increment;
  }
  if constexpr (S != kStep)
    *phase = static_cast<float>(x);
  *samplesLeft = left;
  return i;
}

using SegmentRunner = int (*)(float*, int, float, float, float, float*, int*);
const SegmentRunner kRunners[kShapeCount] = {
    runSegment<0>, runSegment<1>, runSegment<2>, runSegment<3>,  runSegment<4>,  runSegment<5>,  runSegment<6>,
    runSegment<7>, runSegment<8>, runSegment<9>, runSegment<10>, runSegment<11>, runSegment<12>, runSegment<13>};

}  // namespace

// ---- Module -----------------------------------------------------------------

MultiStageEnvelopeModule::MultiStageEnvelopeModule(WBHostCallback callback, int32_t hostValue)
    : WBModule_base(callback, hostValue) {}

bool MultiStageEnvelopeModule::getPinProperties(int index, WBPinProperties* p) {
  if (index < 0 || index >= static_cast<int>(sizeof kPins / sizeof kPins[0]) || !p)
    return false;
  const PinRow& row = kPins[index];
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
  p->default_text = row.defaultText;
  p->list_or_range = row.list;
  p->flags = row.flags;
  return true;
}

void MultiStageEnvelopeModule::open() {
  WBModule_base::open();
  m_openBlockSize = getBlockSize() > 0 ? getBlockSize() : 1;
  m_timeFactor = 100.0f * getSampleRate();
  m_endValue = 0.0f;
  m_outPin = getPin(pin::kOut);
  m_triggerArmed = true;
  m_holdEdgeGate = m_lastGateSample = m_gate = -1.0f;
  m_stage = kIdle;
  m_retriggerMode = 0;
  m_pickUpGuard = false;
  m_clock = 0;
  m_clockFresh = false;
  m_lastOut = 0.0f;
  m_lastStatus = PIN_STATUS_CHANGED;
  m_levelScalerStatus = PIN_STATUS_CHANGED;
  m_data.startLevel = 0.5f;
  for (int k = 0; k < kSlotCount; ++k) {
    m_data.times[k] = 1.0f;
    m_data.levels[k] = 1.0f / 32.0f;
    m_data.shapes[k] = kLinear;
  }
  m_data.sustainStage = 31;
  m_data.repeatStage = -1;
  m_innerProcess = WB_PROCESS(MultiStageEnvelopeModule::processEnvelope);
}

void MultiStageEnvelopeModule::decodeShapeStore() {
  if (isStepMarker(m_phase) || m_phase == -1.0f)
    m_phase = 0.0f;  // the next run takes the step value from the new data
  ShapeStore s = m_data;
  if (!decodeStageData(m_storeText, &s))
    return;
  const int running = m_stage;
  auto differs = [](float a, float b) { return std::bit_cast<uint32_t>(a) != std::bit_cast<uint32_t>(b); };
  const bool runningChanged = running < kFinished && (differs(s.levels[running], m_data.levels[running]) ||
                                                      differs(s.times[running], m_data.times[running]));
  m_data = s;
  // An edit notified before this data arrived found the old data: apply it
  // now. (Notified after, it already was.)
  const uint64_t edits = m_pendingEdits;
  m_pendingEdits = 0;
  if (runningChanged && ((edits >> running) & 3) != 0)
    recomputeRunningSegment();
}

void MultiStageEnvelopeModule::recomputeTotalSamples() {
  int total = 0;
  for (float t : m_data.times)
    total = truncateToInt(static_cast<long double>(total) + static_cast<long double>(t) * m_timeScale);
  m_totalSamples = total;
}

void MultiStageEnvelopeModule::sendStatus(int32_t status) {
  if (m_outPin)
    m_outPin->transmitStatus(m_clock, status);
  m_lastStatus = status;
}

void MultiStageEnvelopeModule::countDownToSleep(int samples) {
  m_sleepCountdown -= samples;
  if (m_sleepCountdown <= 0)
    callHost(WB_HOST_SLEEP);
}

void MultiStageEnvelopeModule::onPinStatusChange(WBPin* changed) {
  if (!m_clockFresh) {
    m_clockFresh = true;
    m_clock = SampleClock();
  }
  switch (changed->m_index) {
    case pin::kStore:
      if (m_storeText && *m_storeText) {
        decodeShapeStore();
        m_lastStatus = kNoStatus;
        recomputeTotalSamples();
      }
      return;
    case pin::kGate:
      m_gate = changed->getValue();
      if (changed->m_status == PIN_STATUS_STREAMING) {
        m_gateStreams = true;
      } else {
        m_lastGateSample = m_gate;
        m_gateStreams = false;
      }
      break;
    case pin::kTimeScaler:
      m_timeScale = changed->getValue() * m_timeFactor;
      recomputeTotalSamples();
      return;
    case pin::kLevelScaler:
      m_levelScalerValue = changed->getValue();
      m_levelScalerStatus = changed->m_status == PIN_STATUS_STREAMING ? PIN_STATUS_STREAMING : PIN_STATUS_CHANGED;
      m_sleepCountdown = m_openBlockSize;
      return;
    case pin::kTimeMode: {
      if (m_timeMode == 0)
        m_timeFactor = 100.0f * getSampleRate();
      else if (m_timeMode == 1)
        m_timeFactor = 0.1f * getSampleRate();
      WBPin* scaler = getPin(pin::kTimeScaler);
      m_timeScale = (scaler ? scaler->getValue() : 0.0f) * m_timeFactor;
      recomputeTotalSamples();
      break;
    }
    case pin::kActive:
      m_activeEffective = m_active;
      if (m_activeEffective == 0) {
        setProcessFunction(WB_PROCESS(MultiStageEnvelopeModule::processSilent));
        sendStatus(PIN_STATUS_CHANGED);
      }
      break;
    default: break;
  }
  chooseProcess();
}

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
  m_sleepCountdown = m_openBlockSize;
}

void MultiStageEnvelopeModule::handleEvent(WBEvent* e) {
  if (e && e->type == WB_EVENT_RESET)
    idle();
  WBModule_base::handleEvent(e);
}

void MultiStageEnvelopeModule::idle() {
  m_endValue = 0.0f;
  m_stage = kIdle;
  m_lastStatus = kNoStatus;
  m_triggerArmed = true;
  m_pickUpGuard = true;
  m_holdEdgeGate = m_lastGateSample = -1.0f;
  m_sleepCountdown = m_openBlockSize;
}

void MultiStageEnvelopeModule::reset(int) { idle(); }

void MultiStageEnvelopeModule::resume() {
  m_clock = SampleClock();
  m_sleepCountdown = m_openBlockSize;
}

void MultiStageEnvelopeModule::recomputeRunningSegment() {
  const int s = m_stage;
  // A Step segment has no position to keep; the next store sets its value.
  if (s < 0 || s >= kFinished || isStepMarker(m_phase))
    return;
  m_span = static_cast<float>(static_cast<long double>(m_latchedLevel) * m_data.levels[s] - m_segStart);
  const int n = roundToInt(static_cast<long double>(m_data.times[s]) * m_timeScale);
  m_increment = n == 0 ? 1.0f : static_cast<float>(1.0L / n);
  m_samplesLeft = roundToInt((1.0L - m_phase) / m_increment);
}

void MultiStageEnvelopeModule::onGuiNotify(int32_t value, int32_t, void*) {
  m_sleepCountdown = m_openBlockSize;
  if (value < -1 || value >= kSlotCount)
    return;  // names no stage that can run
  for (WBModule_base* clone = firstClone(); clone; clone = clone->nextClone()) {
    auto* other = static_cast<MultiStageEnvelopeModule*>(clone);
    other->m_pendingEdits |= uint64_t{1} << (value + 1);
    if ((other->m_stage == value || other->m_stage - 1 == value) && other->m_stage < kFinished)
      other->recomputeRunningSegment();
  }
}

// ---- Engine -------------------------------------------------------------------

void MultiStageEnvelopeModule::startStage(int stage, bool atLeastOneSample) {
  int n = roundToInt(static_cast<long double>(m_data.times[stage]) * m_timeScale);
  if (n < 0)
    n = 0;  // a negative time is no time
  if (atLeastOneSample && n == 0)
    n = 1;
  m_samplesLeft = n;
  m_increment = n == 0 ? 1.0f : static_cast<float>(1.0L / n);
  m_phase = 0.0f;
  m_latchedLevel = m_levelScalerValue;
}

void MultiStageEnvelopeModule::restart() {
  m_stage = 0;
  if (m_retriggerMode == 0 || m_pickUpGuard) {
    m_pickUpGuard = false;
    m_segStart = m_data.startLevel * m_levelScalerValue;
  } else {
    m_segStart = m_lastOut;
  }
  startStage(0);
}

void MultiStageEnvelopeModule::repeatFrom(int sustain) {
  const int w = m_data.repeatStage;
  m_stage = w;
  float level;
  if (m_repeatMode == 0)
    level = w == 0 ? m_data.startLevel : m_data.levels[w - 1];
  else
    level = m_data.levels[sustain - 1];
  m_segStart = m_levelScalerValue * level;
  startStage(w, true);
}

void MultiStageEnvelopeModule::sustainJump() {
  m_stage = m_data.sustainStage;
  m_segStart = m_lastOut;
  startStage(m_data.sustainStage);
}

bool MultiStageEnvelopeModule::gateForRun() {
  float g = m_gate;
  if (m_gateMode == 1 && m_stage < kFinished) {
    if (m_gate > 0.0f && m_holdEdgeGate <= 0.0f) {
      m_stage = kFinished;  // a rising edge while running restarts below
      m_triggerArmed = true;
    }
    g = 1.0f;
  }
  m_holdEdgeGate = m_gate;
  return g > 0.0f;
}

void MultiStageEnvelopeModule::restartNow(int& status) {
  status = kNoStatus;
  restart();
  m_restartedEmpty = true;
}

MultiStageEnvelopeModule::Step MultiStageEnvelopeModule::afterTheEnd(bool high, int& status) {
  // A restart whose active stages all last no sample would otherwise
  // finish and restart forever within this call; it ends at the end value.
  const bool restarts = m_data.sustainStage != -1 || m_triggerArmed;
  if (high && m_totalSamples != 0 && !(restarts && m_restartedEmpty)) {
    if (restarts) {
      m_triggerArmed = false;
      restartNow(status);
      return Step::kSegment;
    }
    if (m_data.repeatStage != -1) {
      status = kNoStatus;
      repeatFrom(kSlotCount);
      return Step::kSegment;
    }
    return Step::kEndValue;
  }
  if (!high)
    m_triggerArmed = true;
  return Step::kEndValue;
}

MultiStageEnvelopeModule::Step MultiStageEnvelopeModule::atTheStage(bool high, int& status) {
  const int s = m_stage, v = m_data.sustainStage;
  if (static_cast<unsigned>(s) < static_cast<unsigned>(v)) {  // before the hold point, or none
    if (v == -1) {
      if (!high) {
        m_triggerArmed = true;
      } else if (m_triggerArmed) {
        m_triggerArmed = false;
        restartNow(status);
      }
    } else if (!high) {
      sustainJump();
    }
  } else if (s == v && m_phase == 0.0f) {  // at the hold point
    if (!high) {
      sustainJump();
    } else if (m_data.repeatStage != -1) {
      status = kNoStatus;
      repeatFrom(v);
    } else {
      return Step::kHold;
    }
  } else if (high) {  // the release
    m_triggerArmed = true;
    restartNow(status);
  }
  return Step::kSegment;
}

void MultiStageEnvelopeModule::outputEndValue(int pos, int end, int status) {
  const int run = end - pos;
  if (m_fastGate == 0 && status != PIN_STATUS_CHANGED)
    sendStatus(PIN_STATUS_CHANGED);
  for (int i = pos; i < end; ++i)
    m_envOut[i] = m_endValue;
  m_lastOut = m_endValue;
  m_clock += static_cast<uint32_t>(run);
  if (!m_gateStreams)
    countDownToSleep(run);
}

void MultiStageEnvelopeModule::holdSustain(int pos, int end, int status) {
  // The sustain level, following the level scaler.
  const int run = end - pos;
  if (m_fastGate == 0) {
    if (m_levelScalerStatus != status)
      sendStatus(m_levelScalerStatus);
    if (m_levelScalerStatus == PIN_STATUS_CHANGED && !m_gateStreams)
      countDownToSleep(run);
  }
  const float level = m_data.levels[m_data.sustainStage - 1];
  for (int i = pos; i < end; ++i)
    m_envOut[i] = level * m_levelScalerIn[i];
  m_lastOut = m_envOut[end - 1];
  m_clock += static_cast<uint32_t>(run);
  m_latchedLevel = m_levelScalerIn[end - 1];
}

int MultiStageEnvelopeModule::writeSegment(int pos, int run, int status) {
  // Span of the segment; a segment under way keeps its own.
  const int stage = m_stage;
  const int shape = m_data.shapes[stage] < kShapeCount ? static_cast<int>(m_data.shapes[stage]) : 0;  // unknown: linear
  if (m_phase == 0.0f) {
    if (shape == kStep) {
      m_phase = std::bit_cast<float>(kStepMarker);
      status = 0;
      m_span = 0.0f;
      m_segStart = m_latchedLevel * m_data.levels[stage];
    } else {
      m_span = static_cast<float>(static_cast<long double>(m_latchedLevel) * m_data.levels[stage] - m_segStart);
    }
  }
  if (m_fastGate == 0) {
    if (m_span == 0.0f && status != PIN_STATUS_CHANGED)
      sendStatus(PIN_STATUS_CHANGED);
    else if (m_span != 0.0f && status != PIN_STATUS_STREAMING)
      sendStatus(PIN_STATUS_STREAMING);
  }
  const int written =
      kRunners[shape](m_envOut + pos, run, m_segStart, m_span, m_increment, &m_phase, &m_samplesLeft);
  if (written > 0) {
    m_lastOut = m_envOut[pos + written - 1];
    m_restartedEmpty = false;
  }
  m_clock += static_cast<uint32_t>(written);
  return written;
}

void MultiStageEnvelopeModule::nextStage() {
  m_stage += 1;
  if (m_stage >= m_data.activeStages) {
    m_stage = kFinished;
    m_endValue = m_data.levels[kSlotCount - 1] * m_levelScalerValue;
    m_sleepCountdown = m_openBlockSize;
  } else {
    m_segStart = m_data.levels[m_stage - 1] * m_latchedLevel;
    startStage(m_stage);
  }
}

void MultiStageEnvelopeModule::processEnvelope(int bufferOffset, int sampleFrames) {
  m_clockFresh = false;
  m_timeScale = m_timeScalerIn[bufferOffset] * m_timeFactor;
  const bool high = gateForRun();
  m_restartedEmpty = false;
  int pos = bufferOffset;
  const int end = bufferOffset + sampleFrames;
  while (pos < end) {
    int status = m_lastStatus;  // what the output last reported; an action may force a new report
    const Step step = m_stage >= kFinished ? afterTheEnd(high, status) : atTheStage(high, status);
    if (step == Step::kEndValue) {
      outputEndValue(pos, end, status);
      return;
    }
    if (step == Step::kHold) {
      holdSustain(pos, end, status);
      return;
    }
    pos += writeSegment(pos, end - pos, status);
    if (pos == end)
      return;  // a segment that just ran out ends at the next sample asked of it
    nextStage();
  }
}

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
      if (j > cut)
        m_innerProcess.entry(self, cut, j - cut);
      m_gate = now ? 1.0f : 0.0f;
      cut = j;
      before = now;
    }
  }
  m_lastGateSample = m_gateIn[end - 1];
  m_innerProcess.entry(self, cut, end - cut);
}

void MultiStageEnvelopeModule::processSilent(int bufferOffset, int sampleFrames) {
  m_clockFresh = false;
  countDownToSleep(sampleFrames);
  for (int i = 0; i < sampleFrames; ++i)
    m_envOut[bufferOffset + i] = 0.0f;
  if (sampleFrames > 0)
    m_lastOut = 0.0f;
}

void MultiStageEnvelopeModule::fillModuleProperties(WBModuleProperties* properties) {
  properties->name = "ZM_GUI_EnvelopeV2_32";
  properties->identifier = "GUI_Edit_EnvelopeV2_32_StageB_ZM2008";
  properties->about = kAbout;
  properties->module_flags2 = 0x180;  // module_flags stays as the host put it
}

}  // namespace envelope
