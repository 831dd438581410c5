/*
 * Starts GDI+ for the host's lifetime and gives each paint a device context. On Windows this is a
 * white, top-down 32-bit DIB section selected into a memory DC, whose pixels can be read or saved
 * as a PNG through a NewFile. On Linux it is the platform's recording context: each paint keeps
 * its display list, and GDI+ objects left alive or non-stock objects left selected are reported in
 * leaks(). pumpTimerTick drives one window-less timer tick on either platform.
 */
#include "paint_surface.h"

#include <cstring>
#include <set>

#include "utf16.h"
#include "wb_gdiplus.h"
#if !defined(_WIN32)
#include "wb_platform_linux_ui.h"
#endif

namespace host {

GdiplusSession::GdiplusSession() {
  Gdiplus::GdiplusStartupInput input;
  // The destructor shuts GDI+ down only when this startup succeeded.
  ok_ = Gdiplus::GdiplusStartup(&token_, &input, nullptr) == Gdiplus::Ok;
}

GdiplusSession::~GdiplusSession() {
  if (ok_)
    Gdiplus::GdiplusShutdown(token_);
}

#if defined(_WIN32)

PaintSurface::PaintSurface(int width, int height) : width_(width), height_(height) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  // A negative height makes row 0 the top, so pixel(x, y) reads bits_[y * width_ + x].
  info.bmiHeader.biHeight = -height;  // top row first
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  HDC dc = CreateCompatibleDC(nullptr);
  void* bits = nullptr;
  bitmap_ = dc ? CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0) : nullptr;
  // When creation fails, hdc_ stays null: ok() is false and the destructor does nothing.
  if (!bitmap_) {
    if (dc)
      DeleteDC(dc);
    return;
  }
  bits_ = static_cast<uint32_t*>(bits);
  // Setting every byte to 0xFF makes each pixel white.
  std::memset(bits_, 0xFF, static_cast<size_t>(width) * height * 4);
  // The DC's former bitmap is kept so the destructor can select it back before deleting bitmap_.
  previous_ = SelectObject(dc, bitmap_);
  hdc_ = dc;
}

PaintSurface::~PaintSurface() {
  if (!hdc_)
    return;
  SelectObject(hdc_, previous_);
  DeleteObject(bitmap_);
  DeleteDC(hdc_);
}

int32_t PaintSurface::paint(const std::function<int32_t(HDC)>& draw) {
  int32_t status = draw(hdc_);
  // Flushing makes pending GDI drawing reach bits_ before pixel(), countPixelsNot() or savePng()
  // read it.
  GdiFlush();
  return status;
}

uint32_t PaintSurface::pixel(int x, int y) const { return bits_[y * width_ + x] & 0xFFFFFF; }

int PaintSurface::countPixelsNot(uint32_t rgb) const {
  int n = 0;
  for (int i = 0; i < width_ * height_; ++i)
    n += (bits_[i] & 0xFFFFFF) != rgb;
  return n;
}

bool PaintSurface::savePng(const std::string& path, NewFile* file, std::string* error) const {
  using namespace Gdiplus;
  static const CLSID kPngEncoder = {0x557CF406, 0x1A04, 0x11D3, {0x9A, 0x73, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E}};
  if (!file->open(path, error))
    return false;
  GpBitmap* image = nullptr;
  Status status = DllExports::GdipCreateBitmapFromScan0(width_, height_, width_ * 4, PixelFormat32bppRGB,
                                                       reinterpret_cast<BYTE*>(bits_), &image);
  if (status == Ok) {
    // The stream is closed first, because GDI+ opens the file by its name.
    const std::wstring name = file->handOver();
    status = DllExports::GdipSaveImageToFile(image, name.c_str(), &kPngEncoder, nullptr);
    DllExports::GdipDisposeImage(image);
  }
  if (status == Ok)
    return true;
  // Removes the partly written new file; whatever was at the path stays as it was.
  file->discard();
  if (error)
    *error = "cannot write " + path + " (GDI+ status " + std::to_string(status) + ")";
  return false;
}

bool pumpTimerTick(int timeoutMs) {
  DWORD start = GetTickCount();
  for (;;) {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      // Returns after the first WM_TIMER, having dispatched every message queued before it.
      bool timer = message.message == WM_TIMER;
      DispatchMessageW(&message);
      if (timer)
        return true;
    }
    // Unsigned subtraction keeps elapsed right even when GetTickCount wraps around.
    DWORD elapsed = GetTickCount() - start;
    if (elapsed >= static_cast<DWORD>(timeoutMs))
      return false;
    // Sleeps until input arrives or the remaining time runs out, then checks the queue again.
    MsgWaitForMultipleObjects(0, nullptr, FALSE, timeoutMs - elapsed, QS_ALLINPUT);
  }
}

#else

PaintSurface::PaintSurface(int width, int height) : width_(width), height_(height) {
  auto* dc = new platform::gdiplus::RecordingDc(width, height);
  recording_ = dc;
  hdc_ = dc->hdc();
}

PaintSurface::~PaintSurface() { delete static_cast<platform::gdiplus::RecordingDc*>(recording_); }

int32_t PaintSurface::paint(const std::function<int32_t(HDC)>& draw) {
  // An object alive after the paint whose name is not in this set was made by the paint and not
  // deleted.
  std::set<std::string> before;
  for (const auto& object : platform::gdiplus::liveObjects())
    before.insert(object.name);
  // Clearing first means displayList() holds only this paint's calls.
  platform::gdiplus::clearDisplayList();
  int32_t status = draw(hdc_);
  displayList_ = platform::gdiplus::displayListText();
  leaks_.clear();
  for (const auto& object : platform::gdiplus::liveObjects())
    if (!before.count(object.name))
      leaks_.push_back(object.name + " made by " + object.createdBy + " was not deleted");
  // What a paint selects into the host's context it must put back.
  if (auto state = platform::gdi::dcState(hdc_); state && !state->holdsStockObjects())
    leaks_.push_back("the paint left " + state->pen + ", " + state->brush + " and " + state->font +
                     " selected in the device context");
  return status;
}

bool pumpTimerTick(int) { return platform::timers::fireNext(); }

#endif

}  // namespace host
