// The envelope's sample engine: what the gate does at each stage, the
// segment writers (one loop per curve) and the output's status reports.
#include "stage_engine.h"

#include <bit>

#include "curve_shapes.h"

namespace envelope {
namespace {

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

// ---- State from outside ------------------------------------------------------

void StageEngine::open(int sleepAfter) {
  m_sleepAfter = sleepAfter;
  m_endValue = 0.0f;
  m_triggerArmed = true;
  m_holdEdgeGate = -1.0f;
  m_stage = kIdle;
  m_pickUpGuard = false;
  m_lastOut = 0.0f;
  m_lastStatus = kChanged;
  m_levelScalerStatus = kChanged;
  m_data.startLevel = 0.5f;
  for (int k = 0; k < kSlotCount; ++k) {
    m_data.times[k] = 1.0f;
    m_data.levels[k] = 1.0f / 32.0f;
    m_data.shapes[k] = kLinear;
  }
  m_data.sustainStage = 31;
  m_data.repeatStage = -1;
}

void StageEngine::idle() {
  m_endValue = 0.0f;
  m_stage = kIdle;
  m_lastStatus = kNoStatus;
  m_triggerArmed = true;
  m_pickUpGuard = true;
  m_holdEdgeGate = -1.0f;
  wake();
}

void StageEngine::dropStepValue() {
  if (isStepMarker(m_phase) || m_phase == -1.0f)
    m_phase = 0.0f;  // the next run takes the step value from the new data
}

void StageEngine::setData(const ShapeStore& s, uint64_t edits) {
  const int running = m_stage;
  auto differs = [](float a, float b) { return std::bit_cast<uint32_t>(a) != std::bit_cast<uint32_t>(b); };
  const bool runningChanged = running < kFinished && (differs(s.levels[running], m_data.levels[running]) ||
                                                      differs(s.times[running], m_data.times[running]));
  m_data = s;
  // An edit notified before this data arrived found the old data: apply it
  // now. (Notified after, it already was.)
  if (runningChanged && ((edits >> running) & 3) != 0)
    recomputeRunningSegment();
}

void StageEngine::stageEdited(int stage) {
  if ((m_stage == stage || m_stage - 1 == stage) && m_stage < kFinished)
    recomputeRunningSegment();
}

void StageEngine::recountTotal() {
  int total = 0;
  for (float t : m_data.times)
    total = truncateToInt(static_cast<long double>(total) + static_cast<long double>(t) * m_timeScale);
  m_totalSamples = total;
}

void StageEngine::setLevelScaler(float value, bool streams) {
  m_levelScaler = value;
  m_levelScalerStatus = streams ? kStreaming : kChanged;
  wake();
}

bool StageEngine::countDown(int samples) {
  m_sleepCountdown -= samples;
  return m_sleepCountdown <= 0;
}

void StageEngine::recomputeRunningSegment() {
  const int s = m_stage;
  // A Step segment has no position to keep; the next store sets its value.
  if (s < 0 || s >= kFinished || isStepMarker(m_phase))
    return;
  m_span = static_cast<float>(static_cast<long double>(m_latchedLevel) * m_data.levels[s] - m_segStart);
  const int n = roundToInt(static_cast<long double>(m_data.times[s]) * m_timeScale);
  m_increment = n == 0 ? 1.0f : static_cast<float>(1.0L / n);
  m_samplesLeft = roundToInt((1.0L - m_phase) / m_increment);
}

// ---- Stage starts -----------------------------------------------------------------

void StageEngine::startStage(int stage, bool atLeastOneSample) {
  int n = roundToInt(static_cast<long double>(m_data.times[stage]) * m_timeScale);
  if (n < 0)
    n = 0;  // a negative time is no time
  if (atLeastOneSample && n == 0)
    n = 1;
  m_samplesLeft = n;
  m_increment = n == 0 ? 1.0f : static_cast<float>(1.0L / n);
  m_phase = 0.0f;
  m_latchedLevel = m_levelScaler;
}

void StageEngine::restart(const Modes& modes) {
  m_stage = 0;
  if (!modes.pickUpRetrigger || m_pickUpGuard) {
    m_pickUpGuard = false;
    m_segStart = m_data.startLevel * m_levelScaler;
  } else {
    m_segStart = m_lastOut;
  }
  startStage(0);
}

void StageEngine::repeatFrom(int sustain, const Modes& modes) {
  const int w = m_data.repeatStage;
  m_stage = w;
  float level;
  if (!modes.pickUpRepeat)
    level = w == 0 ? m_data.startLevel : m_data.levels[w - 1];
  else
    level = m_data.levels[sustain - 1];
  m_segStart = m_levelScaler * level;
  startStage(w, true);
}

void StageEngine::sustainJump() {
  m_stage = m_data.sustainStage;
  m_segStart = m_lastOut;
  startStage(m_data.sustainStage);
}

void StageEngine::nextStage() {
  m_stage += 1;
  if (m_stage >= m_data.activeStages) {
    m_stage = kFinished;
    m_endValue = m_data.levels[kSlotCount - 1] * m_levelScaler;
    wake();
  } else {
    m_segStart = m_data.levels[m_stage - 1] * m_latchedLevel;
    startStage(m_stage);
  }
}

// ---- The gate -----------------------------------------------------------------------

bool StageEngine::gateForRun(const Inputs& in) {
  float g = in.gate;
  if (in.modes.holdGate && m_stage < kFinished) {
    if (in.gate > 0.0f && m_holdEdgeGate <= 0.0f) {
      m_stage = kFinished;  // a rising edge while running restarts below
      m_triggerArmed = true;
    }
    g = 1.0f;
  }
  m_holdEdgeGate = in.gate;
  return g > 0.0f;
}

void StageEngine::restartNow(const Modes& modes, int& status) {
  status = kNoStatus;
  restart(modes);
  m_restartedEmpty = true;
}

StageEngine::Step StageEngine::afterTheEnd(bool high, const Modes& modes, int& status) {
  // A restart whose active stages all last no sample would otherwise
  // finish and restart forever within this call; it ends at the end value.
  const bool restarts = m_data.sustainStage != -1 || m_triggerArmed;
  if (high && m_totalSamples != 0 && !(restarts && m_restartedEmpty)) {
    if (restarts) {
      m_triggerArmed = false;
      restartNow(modes, status);
      return Step::kSegment;
    }
    if (m_data.repeatStage != -1) {
      status = kNoStatus;
      repeatFrom(kSlotCount, modes);
      return Step::kSegment;
    }
    return Step::kEndValue;
  }
  if (!high)
    m_triggerArmed = true;
  return Step::kEndValue;
}

StageEngine::Step StageEngine::atTheStage(bool high, const Modes& modes, int& status) {
  const int s = m_stage, v = m_data.sustainStage;
  if (static_cast<unsigned>(s) < static_cast<unsigned>(v)) {  // before the hold point, or none
    if (v == -1) {
      if (!high) {
        m_triggerArmed = true;
      } else if (m_triggerArmed) {
        m_triggerArmed = false;
        restartNow(modes, status);
      }
    } else if (!high) {
      sustainJump();
    }
  } else if (s == v && m_phase == 0.0f) {  // at the hold point
    if (!high) {
      sustainJump();
    } else if (m_data.repeatStage != -1) {
      status = kNoStatus;
      repeatFrom(v, modes);
    } else {
      return Step::kHold;
    }
  } else if (high) {  // the release
    m_triggerArmed = true;
    restartNow(modes, status);
  }
  return Step::kSegment;
}

// ---- Samples --------------------------------------------------------------------------

void StageEngine::send(int pos, int32_t status, Listener& listener) {
  listener.report(pos, status);
  m_lastStatus = status;
}

void StageEngine::outputEndValue(float* out, int pos, int end, int status, const Inputs& in, Listener& listener) {
  if (!in.modes.fastGate && status != kChanged)
    send(pos, kChanged, listener);
  for (int i = pos; i < end; ++i)
    out[i] = m_endValue;
  m_lastOut = m_endValue;
  if (!in.gateStreams && countDown(end - pos))
    listener.sleep();
}

void StageEngine::holdSustain(float* out, const float* levelScaler, int pos, int end, int status, const Inputs& in,
                              Listener& listener) {
  // The sustain level, following the level scaler.
  if (!in.modes.fastGate) {
    if (m_levelScalerStatus != status)
      send(pos, m_levelScalerStatus, listener);
    if (m_levelScalerStatus == kChanged && !in.gateStreams && countDown(end - pos))
      listener.sleep();
  }
  const float level = m_data.levels[m_data.sustainStage - 1];
  for (int i = pos; i < end; ++i)
    out[i] = level * levelScaler[i];
  m_lastOut = out[end - 1];
  m_latchedLevel = levelScaler[end - 1];
}

int StageEngine::writeSegment(float* out, int pos, int run, int status, const Modes& modes, Listener& listener) {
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
  if (!modes.fastGate) {
    if (m_span == 0.0f && status != kChanged)
      send(pos, kChanged, listener);
    else if (m_span != 0.0f && status != kStreaming)
      send(pos, kStreaming, listener);
  }
  const int written = kRunners[shape](out + pos, run, m_segStart, m_span, m_increment, &m_phase, &m_samplesLeft);
  if (written > 0) {
    m_lastOut = out[pos + written - 1];
    m_restartedEmpty = false;
  }
  return written;
}

void StageEngine::process(float* out, const float* levelScaler, int pos, int end, const Inputs& in,
                          Listener& listener) {
  const bool high = gateForRun(in);
  m_restartedEmpty = false;
  while (pos < end) {
    int status = m_lastStatus;  // what the output last reported; an action may force a new report
    const Step step = m_stage >= kFinished ? afterTheEnd(high, in.modes, status) : atTheStage(high, in.modes, status);
    if (step == Step::kEndValue) {
      outputEndValue(out, pos, end, status, in, listener);
      return;
    }
    if (step == Step::kHold) {
      holdSustain(out, levelScaler, pos, end, status, in, listener);
      return;
    }
    pos += writeSegment(out, pos, end - pos, status, in.modes, listener);
    if (pos == end)
      return;  // a segment that just ran out ends at the next sample asked of it
    nextStage();
  }
}

void StageEngine::silence(float* out, int pos, int end) {
  for (int i = pos; i < end; ++i)
    out[i] = 0.0f;
  if (end > pos)
    m_lastOut = 0.0f;
}

}  // namespace envelope
