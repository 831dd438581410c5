// GDI as the GUI modules call it: solid pens and brushes, lines, polygons,
// rectangle fills and 8-bit text on a device context. Windows builds use the
// real GDI. Linux builds declare stand-ins with the same names, types and
// constants that record every call into the display list the GDI+ stand-in
// keeps (wb_platform_linux.h reads it; wb_platform_linux_ui.h has the GDI
// controls), so a paint that mixes GDI and GDI+ reads as one picture.
#pragma once

#include "wb_windows.h"

#if !defined(_WIN32)

typedef int32_t LONG;
typedef char CHAR;
typedef const char* LPCSTR;
typedef DWORD COLORREF;

typedef void* HGDIOBJ;
typedef struct HPEN__* HPEN;
typedef struct HBRUSH__* HBRUSH;
typedef struct HFONT__* HFONT;

typedef struct tagRECT {
  LONG left, top, right, bottom;
} RECT;
typedef struct tagPOINT {
  LONG x, y;
} POINT;
typedef POINT* LPPOINT;

#define LF_FACESIZE 32
typedef struct tagLOGFONTA {
  LONG lfHeight;
  LONG lfWidth;
  LONG lfEscapement;
  LONG lfOrientation;
  LONG lfWeight;
  BYTE lfItalic;
  BYTE lfUnderline;
  BYTE lfStrikeOut;
  BYTE lfCharSet;
  BYTE lfOutPrecision;
  BYTE lfClipPrecision;
  BYTE lfQuality;
  BYTE lfPitchAndFamily;
  CHAR lfFaceName[LF_FACESIZE];
} LOGFONTA;

static_assert(sizeof(RECT) == 16 && sizeof(POINT) == 8 && sizeof(LOGFONTA) == 60, "the Windows layouts");

// 0x00BBGGRR.
#define RGB(r, g, b) \
  ((COLORREF)(((BYTE)(r) | ((WORD)((BYTE)(g)) << 8)) | (((DWORD)(BYTE)(b)) << 16)))
#define CLR_INVALID 0xFFFFFFFF
#define GDI_ERROR 0xFFFFFFFFL

#define PS_SOLID 0

#define TRANSPARENT 1
#define OPAQUE 2

#define TA_NOUPDATECP 0
#define TA_UPDATECP 1
#define TA_LEFT 0
#define TA_RIGHT 2
#define TA_CENTER 6
#define TA_TOP 0
#define TA_BOTTOM 8
#define TA_BASELINE 24

extern "C" {

// Handles a call cannot use (unknown, deleted, a DC where an object belongs
// or the other way round) make it fail as GDI does: a null handle, FALSE, 0,
// CLR_INVALID or GDI_ERROR.
WB_PLATFORM_API HBRUSH WINAPI CreateSolidBrush(COLORREF color);
WB_PLATFORM_API HPEN WINAPI CreatePen(int style, int width, COLORREF color);
WB_PLATFORM_API HFONT WINAPI CreateFontIndirectA(const LOGFONTA* font);
// A DC starts with the stock objects BLACK_PEN, WHITE_BRUSH and SYSTEM_FONT
// selected. Returns the object it replaces, so the caller can put it back.
WB_PLATFORM_API HGDIOBJ WINAPI SelectObject(HDC dc, HGDIOBJ object);
// Fails for an object still selected into a DC. Stock objects are never
// deleted, and asking does no harm.
WB_PLATFORM_API BOOL WINAPI DeleteObject(HGDIOBJ object);

// Right and bottom edges are outside the filled area. Nonzero on success.
WB_PLATFORM_API int WINAPI FillRect(HDC dc, const RECT* rect, HBRUSH brush);
WB_PLATFORM_API BOOL WINAPI MoveToEx(HDC dc, int x, int y, LPPOINT previous);
// From the current position, which then moves to (x, y).
WB_PLATFORM_API BOOL WINAPI LineTo(HDC dc, int x, int y);
// At least two points; both draw with the selected pen, Polygon fills with
// the selected brush and closes the outline.
WB_PLATFORM_API BOOL WINAPI Polyline(HDC dc, const POINT* points, int count);
WB_PLATFORM_API BOOL WINAPI Polygon(HDC dc, const POINT* points, int count);

// Each returns the setting it replaces.
WB_PLATFORM_API COLORREF WINAPI SetTextColor(HDC dc, COLORREF color);
WB_PLATFORM_API int WINAPI SetBkMode(HDC dc, int mode);
WB_PLATFORM_API UINT WINAPI SetTextAlign(HDC dc, UINT align);
WB_PLATFORM_API BOOL WINAPI TextOutA(HDC dc, int x, int y, LPCSTR text, int count);

// Left and top edges inside, right and bottom outside.
WB_PLATFORM_API BOOL WINAPI PtInRect(const RECT* rect, POINT point);

}  // extern "C"

#endif
