// What Vontrel.dll asks of the system while a SystemRecord lives: the
// window-less timers it starts and stops, what it asks the shell to open
// (nothing is opened) and its GDI+ calls. Linux reads the stand-ins' records;
// Windows points the library's imports at recorders, which pass the timer
// and GDI+ calls on to the system.
#pragma once

#include <string>
#include <vector>

namespace gui_pack_test {

struct OpenCall {
  std::u16string verb, file, parameters, directory;
  int show = 0;
};

// A GDI+ call: its name, its number arguments in order (points as x, y
// pairs; handles left out) and the status it got.
struct GdiCall {
  std::string op;
  std::vector<double> numbers;
  int status = 0;
};

class SystemRecord {
 public:
  SystemRecord();
  ~SystemRecord();
  SystemRecord(const SystemRecord&) = delete;
  SystemRecord& operator=(const SystemRecord&) = delete;

  // "set 50" for SetTimer(no window, id 0, 50 ms), "kill" for KillTimer,
  // in call order.
  std::vector<std::string> timerCalls() const;
  std::vector<OpenCall> opened() const;
  std::vector<GdiCall> gdiCalls() const;
  // From now on the library's calls of `op` answer `status` and make
  // nothing (status 0 lifts that); lifted when the record ends.
  void failGdiplus(const std::string& op, int status);
  void clear();
};

}  // namespace gui_pack_test
