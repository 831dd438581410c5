// The stage editor's rules on the stage data, free of any host: inserting
// and deleting stages, drags under each lock and AMP mode, the corrections
// of the count, sustain, repeat, level and time, and total-time scaling.
// Each reports what it changed; the editor turns that into pin writes.
#pragma once

#include <cstdint>

#include "shape_store.h"

namespace envelope::stages {

enum : int { kAmpOff = 0, kAmpEnd = 1, kAmpFull = 2 };
enum : int { kLockOff = 0, kLockLevels = 1, kLockTimes = 2, kLockTotalTime = 3 };

// The editor's modes the rules follow (the AMP mode as its pin gave it: the
// record's byte is what the text keeps).
struct Modes {
  int lock = kLockOff;
  int amp = kAmpOff;
  float minAmpTime = 0.0f;  // never below 0
};

// Which stage numbers an edit changed, beyond the stage arrays.
struct Changed {
  bool sustain = false, repeat = false;
};

// Box k's level: the start level for box 0, else that of stage k - 1.
inline float& boxLevel(ShapeStore& s, int box) { return box == 0 ? s.startLevel : s.levels[box - 1]; }

// A level inside the level limits (a NaN takes the minimum).
float clampLevel(const ShapeStore& s, float level);

// Sustain and repeat stages inside `count` active stages, the repeat stage
// before the hold point; OFF where they cannot be.
Changed fitSustainAndRepeat(ShapeStore& s, int count);
// The same for the stage numbers of a text, with those below their lists
// OFF.
void fitStageNumbers(ShapeStore& s);

// A sustain or repeat stage asked for; a value that does not fit is
// corrected or refused (the old one stays). Returns the stage now held.
int setSustain(ShapeStore& s, int stage);
int setRepeat(ShapeStore& s, int stage);
// A new active count, 1 to 32: the stage numbers fit it and new stages take
// the time of the last one before them.
Changed setActiveStages(ShapeStore& s, int count);

// Inserts a stage at j, flat at the box before it, sharing the time of the
// stage it pushes on when the total is locked; deletes stage j, giving its
// time to a neighbour when the total is locked. False, nothing changed, at
// 32 stages, at 1, or for a j outside the active stages.
bool insertStage(ShapeStore& s, int j, int lockMode);
bool deleteStage(ShapeStore& s, int j, int lockMode);

// Box k's level from its pin (k = count is the last box). The AMP modes
// force it to 0 where they hold the envelope there, then the limits apply.
struct LevelEdit {
  float level;
  bool zeroed;   // by the AMP mode
  bool limited;  // by the level limits
};
LevelEdit setBoxLevel(ShapeStore& s, int box, float level, int ampMode);
// Box k's time (k >= 1): not below the minimum AMP time for box 1 in AMP
// Full, nor below 0. True when the value was corrected.
bool setBoxTime(ShapeStore& s, int box, float time, const Modes& modes);

// A drag of box k by (dx, dy) pixels with the given steps; dy down lowers
// the level. Levels land on five decimals inside the limits; times never
// go below 0. Returns the stage edited, -1 for the start level.
struct DragSteps {
  double time, level;
};
int dragBox(ShapeStore& s, int box, int64_t dx, int64_t dy, DragSteps steps, const Modes& modes);
// Stored levels move on a grid of 1e-5.
double roundTo5Decimals(double v);

// The times of the active stages times f (each rounded to float once).
void scaleActiveTimes(ShapeStore& s, double f);
// The AMP mode's levels: the last at 0 and, in Full, the start at 0 and
// time 0 at least the minimum AMP time.
void applyAmpMode(ShapeStore& s, const Modes& modes);
// In AMP Full time 0 at least the minimum; true when it was raised.
bool raiseFirstTime(ShapeStore& s, const Modes& modes);
// Stages after the active ones: time 0 at the last active level (which the
// AMP modes put at 0 first).
void fillInactiveStages(ShapeStore& s, const Modes& modes);
// The end time of each stage into `cum` (32 values); the total, 1.0 when
// the times add up to 0.
float cumulativeTimes(const ShapeStore& s, float* cum);
// The editor's envelope for an empty text: 32 linear stages up in equal
// steps, sustain at the last, no repeat.
void defaultStages(ShapeStore& s, int ampMode);

}  // namespace envelope::stages
