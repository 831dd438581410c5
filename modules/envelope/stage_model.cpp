// The stage rules of stage_model.h. Each works on the record alone, so a
// rule can be changed and tested without a host.
#include "stage_model.h"

#include <algorithm>

#include "curve_shapes.h"

namespace envelope::stages {
namespace {

// Compared as unsigned, OFF (-1) lies above every stage: a repeat stage must
// come before the hold point, and any repeat stage passes with sustain OFF.
bool repeatBeforeSustain(int repeat, int sustain) {
  return static_cast<unsigned>(repeat) < static_cast<unsigned>(sustain);
}

}  // namespace

float clampLevel(const ShapeStore& s, float level) {
  if (!(level >= s.minLevel))
    return s.minLevel;
  return level > s.maxLevel ? s.maxLevel : level;
}

Changed fitSustainAndRepeat(ShapeStore& s, int count) {
  Changed changed;
  if (s.sustainStage != -1 && s.sustainStage >= count) {
    s.sustainStage = count - 1 == 0 ? -1 : count - 1;
    changed.sustain = true;
  }
  if (s.repeatStage != -1 && (!repeatBeforeSustain(s.repeatStage, s.sustainStage) || s.repeatStage >= count)) {
    s.repeatStage = -1;
    changed.repeat = true;
  }
  return changed;
}

void fitStageNumbers(ShapeStore& s) {
  if (s.sustainStage < 1)
    s.sustainStage = -1;
  if (s.repeatStage < -1)
    s.repeatStage = -1;
  fitSustainAndRepeat(s, s.activeStages);
}

int setSustain(ShapeStore& s, int stage) {
  const int old = s.sustainStage;
  s.sustainStage = stage;
  if (stage >= s.activeStages) {
    const int last = s.activeStages - 1;
    s.sustainStage = last == 0 ? -1 : last;
  }
  if (s.repeatStage > 0 && !repeatBeforeSustain(s.repeatStage, s.sustainStage))
    s.sustainStage = old;
  return s.sustainStage;
}

int setRepeat(ShapeStore& s, int stage) {
  if (!(stage > 0 && (!repeatBeforeSustain(stage, s.sustainStage) || stage >= s.activeStages)))
    s.repeatStage = stage;
  return s.repeatStage;
}

Changed setActiveStages(ShapeStore& s, int count) {
  const int old = s.activeStages;
  const Changed changed = fitSustainAndRepeat(s, count);
  for (int k = old; k < count; ++k)
    s.times[k] = s.times[old - 1];
  s.activeStages = static_cast<uint8_t>(count);
  return changed;
}

bool insertStage(ShapeStore& s, int j, int lockMode) {
  const int count = s.activeStages;
  if (count >= kSlotCount || j < 0 || j >= count)
    return false;
  for (int k = kSlotCount - 2; k >= j; --k) {  // the last slot's values drop out
    s.levels[k + 1] = s.levels[k];
    s.times[k + 1] = s.times[k];
    s.shapes[k + 1] = s.shapes[k];
  }
  // Flat at the box before it.
  s.levels[j] = j == 0 ? s.startLevel : s.levels[j - 1];
  s.shapes[j] = j == 0 ? s.shapes[1] : s.shapes[j - 1];
  // Its time is that of the stage it pushes on (still in slot j); with the
  // total locked the two share it.
  if (lockMode == kLockTotalTime)
    s.times[j] = s.times[j + 1] = s.times[j + 1] / 2.0f;
  s.activeStages = static_cast<uint8_t>(count + 1);
  // The new stage joins the clicked stage's phase: a hold or repeat point at
  // the clicked stage stays before it, later ones move with their stages.
  // (A stage number beyond the slots is brought inside the count below.)
  if (s.sustainStage > j)
    s.sustainStage = std::min(s.sustainStage, kSlotCount) + 1;
  if (s.repeatStage > j)
    s.repeatStage = std::min(s.repeatStage, kSlotCount) + 1;
  fitSustainAndRepeat(s, s.activeStages);
  return true;
}

bool deleteStage(ShapeStore& s, int j, int lockMode) {
  const int count = s.activeStages;
  if (count <= 1 || j < 0 || j >= count)
    return false;
  if (lockMode == kLockTotalTime)
    s.times[j == count - 1 ? j - 1 : j + 1] += s.times[j];
  for (int k = j; k < kSlotCount - 1; ++k) {
    s.levels[k] = s.levels[k + 1];
    s.times[k] = s.times[k + 1];
    s.shapes[k] = s.shapes[k + 1];
  }
  s.activeStages = static_cast<uint8_t>(count - 1);
  // Later sustain and repeat stages move down with their stages. One at the
  // deleted stage stays: it names the start of a stage, and that box stays
  // where it was.
  if (s.sustainStage > j)
    s.sustainStage = s.sustainStage - 1 == 0 ? -1 : s.sustainStage - 1;
  if (s.repeatStage > j)
    s.repeatStage -= 1;
  fitSustainAndRepeat(s, s.activeStages);
  return true;
}

LevelEdit setBoxLevel(ShapeStore& s, int box, float level, int ampMode) {
  LevelEdit edit{level, false, false};
  if ((ampMode != kAmpOff && box == s.activeStages) || (ampMode == kAmpFull && box == 0)) {
    edit.level = 0.0f;
    edit.zeroed = true;
  }
  if (const float limited = clampLevel(s, edit.level); !(limited == edit.level)) {
    edit.level = limited;
    edit.limited = true;
  }
  boxLevel(s, box) = edit.level;
  return edit;
}

bool setBoxTime(ShapeStore& s, int box, float time, const Modes& modes) {
  float t = time;
  bool corrected = false;
  if (modes.amp == kAmpFull && box == 1 && t < modes.minAmpTime) {
    t = modes.minAmpTime;
    corrected = true;
  }
  if (!(t >= 0.0f)) {  // a NaN is no time either
    t = 0.0f;
    corrected = true;
  }
  s.times[box - 1] = t;
  return corrected;
}

double roundTo5Decimals(double v) { return static_cast<double>(roundHalfEven(v * 100000.0L)) * 1e-5; }

namespace {

// Levels stay inside the limits, which need not lie on the grid.
float dragLevel(const ShapeStore& s, float level, int64_t dy, double step) {
  const float v = clampLevel(s, static_cast<float>(level - static_cast<double>(dy) * step));
  return clampLevel(s, static_cast<float>(roundTo5Decimals(v)));
}

void dragTime(ShapeStore& s, int stage, int64_t dx, double step, const Modes& modes) {
  float& time = s.times[stage];
  const float old = time;
  time = static_cast<float>(time + static_cast<double>(dx) * step);
  if (modes.amp == kAmpFull && stage == 0 && time < modes.minAmpTime)
    time = modes.minAmpTime;
  if (!(time >= 0.0f))
    time = 0.0f;
  if (modes.lock == kLockTotalTime && stage + 1 < s.activeStages) {
    // The boundary moves and the two stages keep their sum; beyond the
    // next box the next stage stays at 0 and this one gives way.
    float& next = s.times[stage + 1];
    next = static_cast<float>(next + (static_cast<double>(old) - time));
    if (!(next >= 0.0f)) {
      time = std::max(time + next, 0.0f);
      next = 0.0f;
    }
  }
}

}  // namespace

int dragBox(ShapeStore& s, int box, int64_t dx, int64_t dy, DragSteps steps, const Modes& modes) {
  if (modes.lock == kLockTimes)
    dx = 0;
  if (modes.lock == kLockLevels) {
    dy = 0;
  } else if (modes.amp != kAmpOff && box == s.activeStages) {
    dy = 0;  // the envelope ends at 0
    s.levels[s.activeStages - 1] = 0.0f;
  }
  if (box == 0) {
    if (modes.amp == kAmpFull) {
      dy = 0;  // and starts at 0
      s.startLevel = 0.0f;
    }
    s.startLevel = dragLevel(s, s.startLevel, dy, steps.level);
    return -1;
  }
  const int stage = box - 1;
  s.levels[stage] = dragLevel(s, s.levels[stage], dy, steps.level);
  dragTime(s, stage, dx, steps.time, modes);
  return stage;
}

void scaleActiveTimes(ShapeStore& s, double f) {
  for (int k = 0; k < s.activeStages; ++k)
    s.times[k] = static_cast<float>(s.times[k] * f);
}

void applyAmpMode(ShapeStore& s, const Modes& modes) {
  if (modes.amp == kAmpOff)
    return;
  s.levels[kSlotCount - 1] = 0.0f;
  if (modes.amp == kAmpFull) {
    s.startLevel = 0.0f;
    s.times[0] = std::max(s.times[0], modes.minAmpTime);
  }
}

bool raiseFirstTime(ShapeStore& s, const Modes& modes) {
  if (modes.amp != kAmpFull || !(s.times[0] < modes.minAmpTime))
    return false;
  s.times[0] = modes.minAmpTime;
  return true;
}

void fillInactiveStages(ShapeStore& s, const Modes& modes) {
  const int n = s.activeStages;
  if (n >= kSlotCount)
    return;
  if (modes.amp == kAmpEnd || modes.amp == kAmpFull)
    s.levels[n - 1] = 0.0f;
  if (modes.amp == kAmpFull) {
    s.startLevel = 0.0f;
    if (s.times[0] < modes.minAmpTime)
      s.times[0] = modes.minAmpTime;
  }
  for (int k = n; k < kSlotCount; ++k) {
    s.times[k] = 0.0f;
    s.levels[k] = s.levels[n - 1];
  }
}

float cumulativeTimes(const ShapeStore& s, float* cum) {
  float sum = 0.0f;
  for (int k = 0; k < kSlotCount; ++k)
    cum[k] = sum += s.times[k];
  return sum == 0.0f ? 1.0f : sum;
}

void defaultStages(ShapeStore& s, int ampMode) {
  s.startLevel = 0.0f;
  s.activeStages = kSlotCount;
  for (int k = 0; k < kSlotCount; ++k) {
    s.levels[k] = static_cast<float>(k + 1) / 32.0f;
    s.times[k] = 1.0f / 32.0f;
    s.shapes[k] = 0;
  }
  if (ampMode != kAmpOff)
    s.levels[kSlotCount - 1] = 0.0f;
  s.sustainStage = 31;
  s.repeatStage = -1;
}

}  // namespace envelope::stages
