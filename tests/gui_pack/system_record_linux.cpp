/*
 * Builds the record from the platform layer's own logs of timer, shell and GDI+ calls. The
 * constructor saves the shell opener, replaces it and clears the logs. The destructor puts the
 * opener back and lifts, with Ok, each GDI+ failure set meanwhile. The saved opener and the failed
 * ops live at file level, shared by all records.
 */
#include "system_record.h"

#include "wb_platform_linux.h"

namespace gui_pack_test {
namespace {
std::string savedOpener;
std::vector<std::string> failedOps;
}  // namespace

SystemRecord::SystemRecord() {
  savedOpener = platform::shell::opener();
  platform::shell::setOpener("");
  clear();
}

SystemRecord::~SystemRecord() {
  platform::shell::setOpener(savedOpener);
  for (const std::string& op : failedOps)
    platform::gdiplus::failCalls(op, Gdiplus::Ok);
  failedOps.clear();
}

std::vector<std::string> SystemRecord::timerCalls() const {
  std::vector<std::string> out;
  for (const platform::timers::Call& c : platform::timers::calls()) {
    if (c.kind == platform::timers::Call::Kind::Kill)
      out.push_back("kill");
    else
      out.push_back("set " + std::to_string(c.elapseMs) + (c.id ? " id " + std::to_string(c.id) : ""));
  }
  return out;
}

std::vector<OpenCall> SystemRecord::opened() const {
  std::vector<OpenCall> out;
  for (const platform::shell::Call& c : platform::shell::calls())
    out.push_back({c.verb, c.file, c.parameters, c.directory, c.show});
  return out;
}

std::vector<GdiCall> SystemRecord::gdiCalls() const {
  using Kind = platform::gdiplus::Arg::Kind;
  std::vector<GdiCall> out;
  for (const platform::gdiplus::Record& r : platform::gdiplus::displayList()) {
    if (r.op == "GdiplusStartup" || r.op == "GdiplusShutdown")  // the host's, not the library's
      continue;
    GdiCall call{r.op, {}, r.status};
    for (const platform::gdiplus::Arg& a : r.args) {
      // Ints and colours become doubles, points are flattened to x then y, and any other kind of
      // argument is left out.
      if (a.kind == Kind::Int || a.kind == Kind::Color)
        call.numbers.push_back(static_cast<double>(a.integer));
      else if (a.kind == Kind::Real)
        call.numbers.push_back(a.real);
      else if (a.kind == Kind::Points)
        for (const auto& [x, y] : a.points)
          call.numbers.insert(call.numbers.end(), {x, y});
    }
    out.push_back(std::move(call));
  }
  return out;
}

void SystemRecord::failGdiplus(const std::string& op, int status) {
  platform::gdiplus::failCalls(op, static_cast<Gdiplus::GpStatus>(status));
  // Listed so the destructor can lift it; an op failed twice is lifted twice.
  failedOps.push_back(op);
}

void SystemRecord::clear() {
  platform::timers::clearCalls();
  platform::shell::clearCalls();
  platform::gdiplus::clearDisplayList();
}

}  // namespace gui_pack_test
