// What the host and the tests use to drive the Linux stand-ins: the timer
// pump and clock, the GDI+ display list with its object check, the recording
// device context, the shell's call record and its opener. Linux builds only;
// one GUI thread, as on Windows, so nothing here locks.
#pragma once

#if defined(_WIN32)
#error "the Linux stand-ins' controls exist on Linux builds only"
#endif

#include <cstdint>
#include <string>
#include <vector>

#include "wb_gdiplus.h"
#include "wb_windows.h"

namespace platform {

namespace timers {

struct TimerInfo {
  UINT_PTR id;
  UINT elapseMs;
  TIMERPROC proc;
  uint64_t dueMs;  // on the timers' clock
};

struct Call {
  enum class Kind { Set, Kill };
  Kind kind;
  UINT_PTR id;       // the id passed
  UINT elapseMs;     // Set: the period asked for
  UINT_PTR result;   // Set: the id returned; Kill: 1 or 0
};

// The clock starts at 0 and moves only when told to.
WB_PLATFORM_API uint64_t now();
// Runs every timer that is due now, each once however late it is (Windows
// coalesces missed ticks), and schedules its next tick a period from now.
// A timer procedure may set and kill timers. Returns how many ran.
WB_PLATFORM_API int fireDue();
// Moves the clock forward by ms, stopping at every due time on the way.
WB_PLATFORM_API int advance(uint64_t ms);
// Moves the clock to the earliest due time and runs what is due then; false
// when no timer runs.
WB_PLATFORM_API bool fireNext();
WB_PLATFORM_API std::vector<TimerInfo> active();
// Every SetTimer and KillTimer since the last clearCalls.
WB_PLATFORM_API const std::vector<Call>& calls();
WB_PLATFORM_API void clearCalls();

}  // namespace timers

namespace gdiplus {

// One argument of a recorded call, in call order.
struct Arg {
  enum class Kind { Object, Int, Real, Color, Text, Points };
  Kind kind = Kind::Int;
  std::string object;   // Object: "pen#3"; "null" for a null handle
  int64_t integer = 0;  // Int, Color
  float real = 0.0f;    // Real
  std::u16string text;  // Text
  std::vector<std::pair<float, float>> points;  // Points (integer points too)
};

struct WB_PLATFORM_API Record {
  std::string op;          // the flat API name, "GdipDrawArc"
  std::vector<Arg> args;   // without the out pointer
  std::string created;     // the object a create call made, "" otherwise
  Gdiplus::GpStatus status = Gdiplus::Ok;

  // "GdipDrawArc(graphics#1, pen#2, 4, 4, 192, 92, -90, 0)", then
  // " -> pen#2" for what a create made, " = InvalidParameter" on failure.
  std::string text() const;
  // The Int, Color and Real arguments as numbers, in order.
  std::vector<double> numbers() const;
};

// A live object: "pen#2" and the call that made it.
struct Object {
  std::string name;
  std::string createdBy;
};

// Every call since the last clearDisplayList, in order.
WB_PLATFORM_API const std::vector<Record>& displayList();
WB_PLATFORM_API void clearDisplayList();
WB_PLATFORM_API std::string displayListText();  // one record per line
// Objects made and not yet deleted, oldest first.
WB_PLATFORM_API std::vector<Object> liveObjects();
// Drops what the drawing stand-ins (GDI+, GDI, menus) keep of objects that
// are gone, so a caller that makes objects without end (a fuzz target) holds
// only what lives. Handles are never reused: a forgotten one is refused as
// any unknown handle is, and later records name it "unknown".
WB_PLATFORM_API void forgetDeleted();
WB_PLATFORM_API int startedCount();  // start-ups not yet shut down
// From now on every call of `op` ("GdipCreatePen1") made while GDI+ is
// started answers `status` and makes nothing; Ok lifts that.
WB_PLATFORM_API void failCalls(const std::string& op, Gdiplus::GpStatus status);

// A device context that GdipCreateFromHDC accepts; it draws nothing.
class WB_PLATFORM_API RecordingDc {
 public:
  RecordingDc(int width, int height);
  ~RecordingDc();
  RecordingDc(const RecordingDc&) = delete;
  RecordingDc& operator=(const RecordingDc&) = delete;
  HDC hdc() const { return hdc_; }
  int width() const { return width_; }
  int height() const { return height_; }

 private:
  HDC hdc_;
  int width_;
  int height_;
};

}  // namespace gdiplus

namespace shell {

struct Call {
  std::u16string verb, file, parameters, directory;  // null arguments are empty
  INT show;
};
// Every ShellExecuteW since the last clearCalls, whether or not it started
// anything.
WB_PLATFORM_API const std::vector<Call>& calls();
WB_PLATFORM_API void clearCalls();
// The program that "open" starts, as `program FILE` (FILE in UTF-8, "./"
// before a leading '-'), found on PATH unless it names a directory;
// "xdg-open" to begin with. Its exit status within a few seconds is the
// answer: 0 success, 2 no such file, else no program for it. An empty name
// starts nothing: calls are only recorded, as tests want.
WB_PLATFORM_API void setOpener(const std::string& program);
WB_PLATFORM_API const std::string& opener();

}  // namespace shell

}  // namespace platform
