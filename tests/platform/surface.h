// A device context to draw on in tests: on Windows a memory DC over 32-bit
// top-down pixels that start white, on Linux a RecordingDc.
#pragma once

#include <cstdint>

#include "wb_gdi.h"
#if !defined(_WIN32)
#include "wb_platform_linux.h"
#endif

class Surface {
 public:
#if defined(_WIN32)
  // The negative height in the header makes rows run top-down, so pixel (x, y) is bits_[y * width
  // + x]; for example, on a 4-wide surface (1, 2) is bits_[9].
  Surface(int width, int height) : width_(width), height_(height) {
    BITMAPINFO info{};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    dc_ = CreateCompatibleDC(nullptr);
    void* bits = nullptr;
    bitmap_ = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    bits_ = static_cast<uint32_t*>(bits);
    // The fill runs only when the DIB section was created, so on failure bits_ stays null and ok()
    // returns false.
    for (int i = 0; bits_ && i < width * height; ++i)
      bits_[i] = 0xFFFFFF;
    // Selecting the bitmap sends every drawing on dc_ into bits_; the object it replaces is kept
    // so the destructor can select it back before the bitmap is deleted.
    original_ = SelectObject(dc_, bitmap_);
  }
  ~Surface() {
    SelectObject(dc_, original_);
    DeleteObject(bitmap_);
    DeleteDC(dc_);
  }
  bool ok() const { return bits_ != nullptr; }
  HDC hdc() const { return dc_; }
  int width() const { return width_; }
  int height() const { return height_; }
  // 0xRRGGBB.
  uint32_t pixel(int x, int y) const { return bits_[y * width_ + x] & 0xFFFFFF; }

 private:
  int width_, height_;
  HDC dc_;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ original_ = nullptr;
  uint32_t* bits_ = nullptr;
#else
  // Here the RecordingDc holds the drawing and ok() is always true.
  Surface(int width, int height) : dc_(width, height) {}
  bool ok() const { return true; }
  HDC hdc() const { return dc_.hdc(); }

 private:
  platform::gdiplus::RecordingDc dc_;
#endif
  // Copying is deleted because the destructor frees the DC and bitmap, and a copy would free them
  // a second time.
  Surface(const Surface&) = delete;
  Surface& operator=(const Surface&) = delete;
};
