// The GDI+ flat API as the GUI modules call it. Windows builds include the
// real header (types in namespace Gdiplus, functions in Gdiplus::DllExports).
// Linux builds declare the same names in the same namespaces: a stand-in that
// records every call as a display list (wb_platform_linux.h reads it back).
// Module code writes `using namespace Gdiplus; using namespace
// Gdiplus::DllExports;` and is then the same on both builds.
#pragma once

#include "wb_windows.h"

#if defined(_WIN32)

#include <gdiplus.h>

#else

namespace Gdiplus {

#define WINGDIPAPI
// Expands to const, so the flat declarations below read like the real header's while taking
// ordinary const pointers.
#define GDIPCONST const

// Coordinates, widths, angles and font sizes are single-precision floats; a recorded Real argument
// keeps this type.
typedef float REAL;
// A 32-bit colour; by the GDI+ convention alpha sits in the top byte, then red, green and blue, so
// opaque red is 0xFFFF0000.
typedef DWORD ARGB;
typedef WORD LANGID;
typedef void* DebugEventProc;

// The result of every flat call: Ok is 0 and each failure has its own value, which a recorded call
// prints by name after " = " and which failCalls can force for one operation.
typedef enum GpStatus {
  Ok = 0,
  GenericError = 1,
  InvalidParameter = 2,
  OutOfMemory = 3,
  ObjectBusy = 4,
  InsufficientBuffer = 5,
  NotImplemented = 6,
  Win32Error = 7,
  WrongState = 8,
  Aborted = 9,
  FileNotFound = 10,
  ValueOverflow = 11,
  AccessDenied = 12,
  UnknownImageFormat = 13,
  FontFamilyNotFound = 14,
  FontStyleNotFound = 15,
  NotTrueTypeFont = 16,
  UnsupportedGdiplusVersion = 17,
  GdiplusNotInitialized = 18,
  PropertyNotFound = 19,
  PropertyNotSupported = 20,
  ProfileNotFound = 21
} GpStatus;
typedef GpStatus Status;

typedef enum Unit {
  UnitWorld = 0,
  UnitDisplay = 1,
  UnitPixel = 2,
  UnitPoint = 3,
  UnitInch = 4,
  UnitDocument = 5,
  UnitMillimeter = 6
} Unit;
// AntiAlias8x4 and AntiAlias share the value 4, so a recorded mode of 4 does not say which name
// was written.
typedef enum SmoothingMode {
  SmoothingModeInvalid = -1,
  SmoothingModeDefault = 0,
  SmoothingModeHighSpeed = 1,
  SmoothingModeHighQuality = 2,
  SmoothingModeNone = 3,
  SmoothingModeAntiAlias8x4 = 4,
  SmoothingModeAntiAlias = 4,
  SmoothingModeAntiAlias8x8 = 5
} SmoothingMode;
typedef enum PixelOffsetMode {
  PixelOffsetModeInvalid = -1,
  PixelOffsetModeDefault = 0,
  PixelOffsetModeHighSpeed = 1,
  PixelOffsetModeHighQuality = 2,
  PixelOffsetModeNone = 3,
  PixelOffsetModeHalf = 4
} PixelOffsetMode;
typedef enum InterpolationMode {
  InterpolationModeInvalid = -1,
  InterpolationModeDefault = 0,
  InterpolationModeLowQuality = 1,
  InterpolationModeHighQuality = 2,
  InterpolationModeBilinear = 3,
  InterpolationModeBicubic = 4,
  InterpolationModeNearestNeighbor = 5,
  InterpolationModeHighQualityBilinear = 6,
  InterpolationModeHighQualityBicubic = 7
} InterpolationMode;
// Taken by GdipCreateLineBrushI and GdipSetLineWrapMode, it sets how the gradient continues past
// its two points.
typedef enum WrapMode {
  WrapModeTile = 0,
  WrapModeTileFlipX = 1,
  WrapModeTileFlipY = 2,
  WrapModeTileFlipXY = 3,
  WrapModeClamp = 4
} WrapMode;
// The fill rule of GdipFillPolygonI for outlines that cross themselves: alternate leaves regions
// inside an even number of edges unfilled, while winding fills any region the outline circles.
typedef enum FillMode { FillModeAlternate = 0, FillModeWinding = 1 } FillMode;
typedef enum StringAlignment {
  StringAlignmentNear = 0,
  StringAlignmentCenter = 1,
  StringAlignmentFar = 2
} StringAlignment;
// Bits rather than choices: Bold | Italic is 3, the value of BoldItalic, and Underline or
// Strikeout add 4 or 8; GdipCreateFont takes the sum as an INT.
typedef enum FontStyle {
  FontStyleRegular = 0,
  FontStyleBold = 1,
  FontStyleItalic = 2,
  FontStyleBoldItalic = 3,
  FontStyleUnderline = 4,
  FontStyleStrikeout = 8
} FontStyle;

// The Gp names are what the flat declarations below use; each is the same type as its plain name.
typedef Unit GpUnit;
typedef SmoothingMode GpSmoothingMode;
typedef PixelOffsetMode GpPixelOffsetMode;
typedef InterpolationMode GpInterpolationMode;
typedef WrapMode GpWrapMode;
typedef FillMode GpFillMode;
typedef StringAlignment GpStringAlignment;
typedef FontStyle GpFontStyle;

struct Point {
  INT X, Y;
  Point() : X(0), Y(0) {}
  Point(INT x, INT y) : X(x), Y(y) {}
};
struct PointF {
  REAL X, Y;
  PointF() : X(0.0f), Y(0.0f) {}
  PointF(REAL x, REAL y) : X(x), Y(y) {}
};
// A corner plus a size, not two corners: RectF(4, 4, 192, 92) spans x from 4 to 196.
struct RectF {
  REAL X, Y, Width, Height;
  RectF() : X(0.0f), Y(0.0f), Width(0.0f), Height(0.0f) {}
  RectF(REAL x, REAL y, REAL width, REAL height) : X(x), Y(y), Width(width), Height(height) {}
};
typedef Point GpPoint;
typedef PointF GpPointF;
typedef RectF GpRectF;

// Opaque handles: the stand-in never hands out real objects.
class GpGraphics {};
class GpPen {};
class GpBrush {};
// Deriving from GpBrush lets a solid fill or a line gradient go wherever GpBrush* is taken, such
// as GdipFillRectangleI or GdipDeleteBrush, with no cast.
class GpSolidFill : public GpBrush {};
class GpLineGradient : public GpBrush {};
class GpFontFamily {};
class GpFontCollection {};
class GpFont {};
class GpStringFormat {};

// The defaults ask for version 1, the only version GdiplusStartup starts, with no debug callback.
struct GdiplusStartupInput {
  UINT32 GdiplusVersion;
  DebugEventProc DebugEventCallback;
  BOOL SuppressBackgroundThread;
  BOOL SuppressExternalCodecs;
  GdiplusStartupInput(DebugEventProc callback = nullptr, BOOL suppressBackgroundThread = FALSE,
                      BOOL suppressExternalCodecs = FALSE)
      : GdiplusVersion(1),
        DebugEventCallback(callback),
        SuppressBackgroundThread(suppressBackgroundThread),
        SuppressExternalCodecs(suppressExternalCodecs) {}
};
struct GdiplusStartupOutput {
  void* NotificationHook = nullptr;
  void* NotificationUnhook = nullptr;
};

extern "C" {
// Only version 1 starts; until a start-up every other call answers
// GdiplusNotInitialized.
WB_PLATFORM_API GpStatus WINGDIPAPI GdiplusStartup(ULONG_PTR* token, GDIPCONST GdiplusStartupInput* input,
                                                   GdiplusStartupOutput* output);
// Takes the token that its GdiplusStartup wrote; startedCount counts the start-ups not yet ended
// this way.
WB_PLATFORM_API VOID WINGDIPAPI GdiplusShutdown(ULONG_PTR token);
}

namespace DllExports {
extern "C" {

// Wraps a device context for drawing, and on Linux builds a RecordingDc's handle is one it
// accepts. The graphics stays among liveObjects until GdipDeleteGraphics.
WB_PLATFORM_API GpStatus WINGDIPAPI GdipCreateFromHDC(HDC hdc, GpGraphics** graphics);
WB_PLATFORM_API GpStatus WINGDIPAPI GdipDeleteGraphics(GpGraphics* graphics);
WB_PLATFORM_API GpStatus WINGDIPAPI GdipSetSmoothingMode(GpGraphics* graphics, SmoothingMode mode);
WB_PLATFORM_API GpStatus WINGDIPAPI GdipSetPixelOffsetMode(GpGraphics* graphics, PixelOffsetMode mode);
WB_PLATFORM_API GpStatus WINGDIPAPI GdipSetInterpolationMode(GpGraphics* graphics, InterpolationMode mode);

// The width is measured in unit. The pen, like every object a create call makes, comes back
// through the last pointer, which a Record leaves out of its arguments.
WB_PLATFORM_API GpStatus WINGDIPAPI GdipCreatePen1(ARGB color, REAL width, GpUnit unit, GpPen** pen);
WB_PLATFORM_API GpStatus WINGDIPAPI GdipDeletePen(GpPen* pen);
WB_PLATFORM_API GpStatus WINGDIPAPI GdipCreateSolidFill(ARGB color, GpSolidFill** brush);
// The gradient runs from color1 at point1 to color2 at point2; wrap says what lies beyond, and
// GdipSetLineWrapMode can change it later.
WB_PLATFORM_API GpStatus WINGDIPAPI GdipCreateLineBrushI(GDIPCONST GpPoint* point1, GDIPCONST GpPoint* point2,
                                                         ARGB color1, ARGB color2, GpWrapMode wrap,
                                                         GpLineGradient** brush);
WB_PLATFORM_API GpStatus WINGDIPAPI GdipSetLineWrapMode(GpLineGradient* brush, GpWrapMode wrap);
WB_PLATFORM_API GpStatus WINGDIPAPI GdipDeleteBrush(GpBrush* brush);

// The arc lies on the ellipse inside the rectangle given by x, y, width and height. Angles are in
// degrees, measured clockwise from the x axis as in GDI+, so -90 starts at the top.
WB_PLATFORM_API GpStatus WINGDIPAPI GdipDrawArc(GpGraphics* graphics, GpPen* pen, REAL x, REAL y, REAL width,
                                                REAL height, REAL startAngle, REAL sweepAngle);
WB_PLATFORM_API GpStatus WINGDIPAPI GdipDrawLineI(GpGraphics* graphics, GpPen* pen, INT x1, INT y1, INT x2,
                                                  INT y2);
WB_PLATFORM_API GpStatus WINGDIPAPI GdipDrawPolygon(GpGraphics* graphics, GpPen* pen,
                                                    GDIPCONST GpPointF* points, INT count);
// Tension sets how far the cardinal spline bends between the points; 0 gives straight segments.
WB_PLATFORM_API GpStatus WINGDIPAPI GdipDrawCurve2I(GpGraphics* graphics, GpPen* pen, GDIPCONST GpPoint* points,
                                                    INT count, REAL tension);
WB_PLATFORM_API GpStatus WINGDIPAPI GdipFillRectangleI(GpGraphics* graphics, GpBrush* brush, INT x, INT y,
                                                       INT width, INT height);
WB_PLATFORM_API GpStatus WINGDIPAPI GdipFillPolygonI(GpGraphics* graphics, GpBrush* brush,
                                                     GDIPCONST GpPoint* points, INT count, GpFillMode mode);

WB_PLATFORM_API GpStatus WINGDIPAPI GdipCreateFontFamilyFromName(GDIPCONST WCHAR* name,
                                                                 GpFontCollection* collection,
                                                                 GpFontFamily** family);
WB_PLATFORM_API GpStatus WINGDIPAPI GdipDeleteFontFamily(GpFontFamily* family);
// emSize is read in unit, and style carries the FontStyle bits combined.
WB_PLATFORM_API GpStatus WINGDIPAPI GdipCreateFont(GDIPCONST GpFontFamily* family, REAL emSize, INT style,
                                                   Unit unit, GpFont** font);
WB_PLATFORM_API GpStatus WINGDIPAPI GdipDeleteFont(GpFont* font);
WB_PLATFORM_API GpStatus WINGDIPAPI GdipCreateStringFormat(INT flags, LANGID language, GpStringFormat** format);
// Sets the horizontal alignment of text within the layout rectangle that is given to
// GdipDrawString.
WB_PLATFORM_API GpStatus WINGDIPAPI GdipSetStringFormatAlign(GpStringFormat* format, StringAlignment align);
WB_PLATFORM_API GpStatus WINGDIPAPI GdipDeleteStringFormat(GpStringFormat* format);
// length -1: the text ends at its terminator.
WB_PLATFORM_API GpStatus WINGDIPAPI GdipDrawString(GpGraphics* graphics, GDIPCONST WCHAR* text, INT length,
                                                   GDIPCONST GpFont* font, GDIPCONST RectF* layout,
                                                   GDIPCONST GpStringFormat* format, GDIPCONST GpBrush* brush);

}  // extern "C"
}  // namespace DllExports
}  // namespace Gdiplus

#endif
