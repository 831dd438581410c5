// Painting a GUI as a host does: GDI+ started for the host's lifetime, a
// device context to paint into, and the newest generation's shared timer
// ticks.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "new_file.h"
#include "newest_gui_host.h"
#include "wb_windows.h"

namespace host {

// GDI+ started for the host's lifetime, as a host that paints has it.
class GdiplusSession {
 public:
  GdiplusSession();
  ~GdiplusSession();
  GdiplusSession(const GdiplusSession&) = delete;
  GdiplusSession& operator=(const GdiplusSession&) = delete;
  bool ok() const { return ok_; }

 private:
  ULONG_PTR token_ = 0;
  bool ok_ = false;
};

// A device context to paint a module into: on Windows a 32-bit bitmap
// cleared to white, on Linux a recording context.
class PaintSurface {
 public:
  PaintSurface(int width, int height);
  ~PaintSurface();
  PaintSurface(const PaintSurface&) = delete;
  PaintSurface& operator=(const PaintSurface&) = delete;
  bool ok() const { return hdc_ != nullptr; }
  HDC hdc() const { return hdc_; }
  int width() const { return width_; }
  int height() const { return height_; }

  // Runs a paint into hdc() (its status is the result), checking on Linux
  // that every GDI and GDI+ object it made was deleted and that it left the
  // context's own objects selected: each fault is a line in leaks().
  int32_t paint(const std::function<int32_t(HDC)>& draw);
  int32_t paint(GuiModule& module) {
    return paint([&](HDC dc) { return module.paint(dc); });
  }
  const std::vector<std::string>& leaks() const { return leaks_; }

#if defined(_WIN32)
  // 0x00RRGGBB.
  uint32_t pixel(int x, int y) const;
  int countPixelsNot(uint32_t rgb) const;
  // A PNG file of what was painted, written into `file` (not yet kept).
  bool savePng(const std::string& path, NewFile* file, std::string* error) const;
#else
  // What the last paint drew, one call per line.
  const std::string& displayList() const { return displayList_; }
#endif

 private:
  int width_;
  int height_;
  HDC hdc_ = nullptr;
  std::vector<std::string> leaks_;
#if defined(_WIN32)
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ previous_ = nullptr;
  uint32_t* bits_ = nullptr;
#else
  void* recording_ = nullptr;  // platform::gdiplus::RecordingDc
  std::string displayList_;
#endif
};

// Runs the next tick of a window-less timer of this thread: on Windows waits
// up to timeoutMs for one WM_TIMER and dispatches it; on Linux moves the
// stand-ins' clock to the next due timer. False when none came.
bool pumpTimerTick(int timeoutMs);

}  // namespace host
