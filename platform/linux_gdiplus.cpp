// GDI+ as a display list: every call is recorded with its arguments and the
// status it got. Handles are addresses no allocation can return, never
// reused, so a deleted or foreign handle is always recognised.
#include <charconv>
#include <iterator>
#include <cstdio>
#include <cwchar>
#include <map>
#include <set>

#include "linux_display_list.h"
#include "wb_platform_linux.h"
#include "wb_text.h"

using namespace Gdiplus;

namespace platform::gdiplus {
namespace {

enum class Kind { Graphics, Pen, SolidFill, LineGradient, FontFamily, Font, StringFormat, Dc };

const char* kindName(Kind k) {
  switch (k) {
    case Kind::Graphics: return "graphics";
    case Kind::Pen: return "pen";
    case Kind::SolidFill: return "solidfill";
    case Kind::LineGradient: return "linegradient";
    case Kind::FontFamily: return "fontfamily";
    case Kind::Font: return "font";
    case Kind::StringFormat: return "stringformat";
    case Kind::Dc: return "dc";
  }
  return "?";
}

struct Handle {
  Kind kind;
  std::string name;
  std::string createdBy;
  bool live;
};

struct State {
  uintptr_t lastHandle = 0x10000;
  std::map<Kind, int> counts;
  std::map<uintptr_t, Handle> handles;
  std::vector<Record> list;
  std::set<ULONG_PTR> tokens;
  ULONG_PTR lastToken = 0;
  std::map<std::string, GpStatus> failures;  // by call name, set by tests
  std::string current;                       // the call being made
};

// Never destroyed: a library unloaded at exit may still call in after
// this file's statics would have gone.
State& state() {
  static State& s = *new State;
  return s;
}

uintptr_t key(const void* p) { return reinterpret_cast<uintptr_t>(p); }

bool is(const void* p, Kind kind) {
  auto it = state().handles.find(key(p));
  return it != state().handles.end() && it->second.live && it->second.kind == kind;
}

bool isBrush(const void* p) { return is(p, Kind::SolidFill) || is(p, Kind::LineGradient); }

// Ok, or the first reason the call cannot run.
GpStatus check(std::initializer_list<bool> argumentsValid) {
  if (state().tokens.empty())
    return GdiplusNotInitialized;
  if (auto it = state().failures.find(state().current); it != state().failures.end())
    return it->second;
  for (bool ok : argumentsValid)
    if (!ok)
      return InvalidParameter;
  return Ok;
}

const char* statusName(GpStatus s) {
  static const char* const kNames[] = {
      "Ok", "GenericError", "InvalidParameter", "OutOfMemory", "ObjectBusy", "InsufficientBuffer",
      "NotImplemented", "Win32Error", "WrongState", "Aborted", "FileNotFound", "ValueOverflow",
      "AccessDenied", "UnknownImageFormat", "FontFamilyNotFound", "FontStyleNotFound",
      "NotTrueTypeFont", "UnsupportedGdiplusVersion", "GdiplusNotInitialized", "PropertyNotFound",
      "PropertyNotSupported", "ProfileNotFound"};
  int i = static_cast<int>(s);
  return i >= 0 && i < static_cast<int>(std::size(kNames)) ? kNames[i] : "?";
}

// Builds one record; done() files it and hands back the status.
class Call {
 public:
  explicit Call(const char* op) {
    record_.op = op;
    state().current = op;
  }

  Call& object(const void* p) {
    Arg a;
    a.kind = Arg::Kind::Object;
    auto it = state().handles.find(key(p));
    a.object = !p ? "null" : it == state().handles.end() ? "unknown" : it->second.name;
    return add(std::move(a));
  }
  Call& integer(int64_t v) {
    Arg a;
    a.integer = v;
    return add(std::move(a));
  }
  Call& real(REAL v) {
    Arg a;
    a.kind = Arg::Kind::Real;
    a.real = v;
    return add(std::move(a));
  }
  Call& color(ARGB v) {
    Arg a;
    a.kind = Arg::Kind::Color;
    a.integer = v;
    return add(std::move(a));
  }
  Call& text(const WCHAR* s, size_t length) {
    Arg a;
    a.kind = Arg::Kind::Text;
    if (s)
      a.text = toUtf16(s, length);
    return add(std::move(a));
  }
  template <class P>
  Call& points(const P* p, INT count) {
    Arg a;
    a.kind = Arg::Kind::Points;
    for (INT i = 0; p && i < count; ++i)
      a.points.emplace_back(static_cast<float>(p[i].X), static_cast<float>(p[i].Y));
    return add(std::move(a));
  }

  // A new handle of the kind, named by the call that makes it.
  template <class T>
  T* make(Kind kind) {
    State& s = state();
    s.lastHandle += 16;
    std::string name = std::string(kindName(kind)) + "#" + std::to_string(++s.counts[kind]);
    s.handles[s.lastHandle] = {kind, name, record_.op, true};
    record_.created = name;
    return reinterpret_cast<T*>(s.lastHandle);
  }

  GpStatus done(GpStatus status) {
    record_.status = status;
    state().list.push_back(std::move(record_));
    return status;
  }

 private:
  Call& add(Arg a) {
    record_.args.push_back(std::move(a));
    return *this;
  }
  Record record_;
};

GpStatus destroy(const char* op, const void* p, bool valid) {
  Call call(op);
  call.object(p);
  GpStatus status = check({valid});
  if (status == Ok)
    state().handles[key(p)].live = false;
  return call.done(status);
}

std::string realText(float v) {
  char buffer[32];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, v);
  return ec == std::errc() ? std::string(buffer, end) : "?";
}

std::string quoted(const std::u16string& s) {
  std::string out = "\"";
  for (char16_t c : s) {
    if (c == u'"' || c == u'\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c >= 0x20 && c < 0x7F) {
      out += static_cast<char>(c);
    } else {
      char buffer[8];
      std::snprintf(buffer, sizeof buffer, "\\u%04X", static_cast<unsigned>(c));
      out += buffer;
    }
  }
  return out + "\"";
}

}  // namespace

std::string Record::text() const {
  std::string out = op + "(";
  for (size_t i = 0; i < args.size(); ++i) {
    const Arg& a = args[i];
    if (i)
      out += ", ";
    switch (a.kind) {
      case Arg::Kind::Object: out += a.object; break;
      case Arg::Kind::Int: out += std::to_string(a.integer); break;
      case Arg::Kind::Real: out += realText(a.real); break;
      case Arg::Kind::Color: {
        char buffer[16];
        std::snprintf(buffer, sizeof buffer, "0x%08X", static_cast<unsigned>(a.integer));
        out += buffer;
        break;
      }
      case Arg::Kind::Text: out += quoted(a.text); break;
      case Arg::Kind::Points:
        out += "[";
        for (size_t k = 0; k < a.points.size(); ++k)
          out += (k ? ", (" : "(") + realText(a.points[k].first) + ", " + realText(a.points[k].second) + ")";
        out += "]";
        break;
    }
  }
  out += ")";
  if (!created.empty())
    out += " -> " + created;
  if (status != Ok)
    out += std::string(" = ") + statusName(status);
  return out;
}

std::vector<double> Record::numbers() const {
  std::vector<double> out;
  for (const Arg& a : args) {
    if (a.kind == Arg::Kind::Int || a.kind == Arg::Kind::Color)
      out.push_back(static_cast<double>(a.integer));
    else if (a.kind == Arg::Kind::Real)
      out.push_back(a.real);
  }
  return out;
}

const std::vector<Record>& displayList() { return state().list; }
void clearDisplayList() { state().list.clear(); }

std::string displayListText() {
  std::string out;
  for (const Record& r : state().list)
    out += r.text() + "\n";
  return out;
}

std::vector<Object> liveObjects() {
  std::map<uintptr_t, Object> byAge = shared::tracked();  // handles grow with age
  for (const auto& [handle, h] : state().handles)
    if (h.live && h.kind != Kind::Dc)
      byAge[handle] = {h.name, h.createdBy};
  std::vector<Object> out;
  for (auto& [handle, object] : byAge)
    out.push_back(std::move(object));
  return out;
}

void forgetDeleted() {
  std::erase_if(state().handles, [](const auto& entry) { return !entry.second.live; });
  shared::forgetDeletedGdi();
  shared::forgetDeletedMenus();
}

int startedCount() { return static_cast<int>(state().tokens.size()); }

void failCalls(const std::string& op, GpStatus status) {
  if (status == Ok)
    state().failures.erase(op);
  else
    state().failures[op] = status;
}

namespace shared {
void append(Record record) { state().list.push_back(std::move(record)); }
uintptr_t newHandle() { return state().lastHandle += 16; }
std::string name(const void* handle) {
  auto it = state().handles.find(key(handle));
  return it == state().handles.end() ? "" : it->second.name;
}
bool isDc(const void* handle) { return is(handle, Kind::Dc); }
}  // namespace shared

RecordingDc::RecordingDc(int width, int height) : width_(width), height_(height) {
  State& s = state();
  s.lastHandle += 16;
  s.handles[s.lastHandle] = {Kind::Dc, "dc#" + std::to_string(++s.counts[Kind::Dc]), "RecordingDc", true};
  hdc_ = reinterpret_cast<HDC>(s.lastHandle);
}

RecordingDc::~RecordingDc() { state().handles[key(hdc_)].live = false; }

}  // namespace platform::gdiplus

using platform::gdiplus::Kind;
using Recorder = platform::gdiplus::Call;
using platform::gdiplus::check;
using platform::gdiplus::is;
using platform::gdiplus::isBrush;
using platform::gdiplus::state;

namespace Gdiplus {

extern "C" GpStatus WINGDIPAPI GdiplusStartup(ULONG_PTR* token, const GdiplusStartupInput* input,
                                              GdiplusStartupOutput*) {
  Recorder call("GdiplusStartup");
  call.integer(input ? input->GdiplusVersion : 0);
  if (!token || !input)
    return call.done(InvalidParameter);
  if (input->GdiplusVersion != 1)
    return call.done(UnsupportedGdiplusVersion);
  auto& s = state();
  *token = ++s.lastToken;
  s.tokens.insert(*token);
  return call.done(Ok);
}

extern "C" VOID WINGDIPAPI GdiplusShutdown(ULONG_PTR token) {
  Recorder call("GdiplusShutdown");
  call.integer(static_cast<int64_t>(token));
  call.done(state().tokens.erase(token) ? Ok : InvalidParameter);
}

namespace DllExports {

extern "C" {

GpStatus WINGDIPAPI GdipCreateFromHDC(HDC hdc, GpGraphics** graphics) {
  Recorder call("GdipCreateFromHDC");
  call.object(hdc);
  GpStatus status = check({is(hdc, Kind::Dc), graphics != nullptr});
  if (status == Ok)
    *graphics = call.make<GpGraphics>(Kind::Graphics);
  return call.done(status);
}

GpStatus WINGDIPAPI GdipDeleteGraphics(GpGraphics* graphics) {
  return platform::gdiplus::destroy("GdipDeleteGraphics", graphics, is(graphics, Kind::Graphics));
}

GpStatus WINGDIPAPI GdipSetSmoothingMode(GpGraphics* graphics, SmoothingMode mode) {
  Recorder call("GdipSetSmoothingMode");
  call.object(graphics).integer(mode);
  return call.done(check({is(graphics, Kind::Graphics), mode >= 0 && mode <= SmoothingModeAntiAlias8x8}));
}

GpStatus WINGDIPAPI GdipSetPixelOffsetMode(GpGraphics* graphics, PixelOffsetMode mode) {
  Recorder call("GdipSetPixelOffsetMode");
  call.object(graphics).integer(mode);
  return call.done(check({is(graphics, Kind::Graphics), mode >= 0 && mode <= PixelOffsetModeHalf}));
}

GpStatus WINGDIPAPI GdipSetInterpolationMode(GpGraphics* graphics, InterpolationMode mode) {
  Recorder call("GdipSetInterpolationMode");
  call.object(graphics).integer(mode);
  return call.done(
      check({is(graphics, Kind::Graphics), mode >= 0 && mode <= InterpolationModeHighQualityBicubic}));
}

GpStatus WINGDIPAPI GdipCreatePen1(ARGB color, REAL width, GpUnit unit, GpPen** pen) {
  Recorder call("GdipCreatePen1");
  call.color(color).real(width).integer(unit);
  GpStatus status = check({pen != nullptr, unit >= UnitWorld && unit <= UnitMillimeter});
  if (status == Ok)
    *pen = call.make<GpPen>(Kind::Pen);
  return call.done(status);
}

GpStatus WINGDIPAPI GdipDeletePen(GpPen* pen) {
  return platform::gdiplus::destroy("GdipDeletePen", pen, is(pen, Kind::Pen));
}

GpStatus WINGDIPAPI GdipCreateSolidFill(ARGB color, GpSolidFill** brush) {
  Recorder call("GdipCreateSolidFill");
  call.color(color);
  GpStatus status = check({brush != nullptr});
  if (status == Ok)
    *brush = call.make<GpSolidFill>(Kind::SolidFill);
  return call.done(status);
}

GpStatus WINGDIPAPI GdipCreateLineBrushI(const GpPoint* point1, const GpPoint* point2, ARGB color1, ARGB color2,
                                         GpWrapMode wrap, GpLineGradient** brush) {
  Recorder call("GdipCreateLineBrushI");
  call.points(point1, 1).points(point2, 1).color(color1).color(color2).integer(wrap);
  GpStatus status = check({point1 && point2, brush != nullptr, wrap >= WrapModeTile && wrap < WrapModeClamp});
  if (status == Ok)
    *brush = call.make<GpLineGradient>(Kind::LineGradient);
  return call.done(status);
}

GpStatus WINGDIPAPI GdipSetLineWrapMode(GpLineGradient* brush, GpWrapMode wrap) {
  Recorder call("GdipSetLineWrapMode");
  call.object(brush).integer(wrap);
  return call.done(check({is(brush, Kind::LineGradient), wrap >= WrapModeTile && wrap < WrapModeClamp}));
}

GpStatus WINGDIPAPI GdipDeleteBrush(GpBrush* brush) {
  return platform::gdiplus::destroy("GdipDeleteBrush", brush, isBrush(brush));
}

GpStatus WINGDIPAPI GdipDrawArc(GpGraphics* graphics, GpPen* pen, REAL x, REAL y, REAL width, REAL height,
                                REAL startAngle, REAL sweepAngle) {
  Recorder call("GdipDrawArc");
  call.object(graphics).object(pen).real(x).real(y).real(width).real(height).real(startAngle).real(sweepAngle);
  return call.done(check({is(graphics, Kind::Graphics), is(pen, Kind::Pen)}));
}

GpStatus WINGDIPAPI GdipDrawLineI(GpGraphics* graphics, GpPen* pen, INT x1, INT y1, INT x2, INT y2) {
  Recorder call("GdipDrawLineI");
  call.object(graphics).object(pen).integer(x1).integer(y1).integer(x2).integer(y2);
  return call.done(check({is(graphics, Kind::Graphics), is(pen, Kind::Pen)}));
}

GpStatus WINGDIPAPI GdipDrawPolygon(GpGraphics* graphics, GpPen* pen, const GpPointF* points, INT count) {
  Recorder call("GdipDrawPolygon");
  call.object(graphics).object(pen).points(points, count);
  return call.done(check({is(graphics, Kind::Graphics), is(pen, Kind::Pen), points && count > 0}));
}

GpStatus WINGDIPAPI GdipDrawCurve2I(GpGraphics* graphics, GpPen* pen, const GpPoint* points, INT count,
                                    REAL tension) {
  Recorder call("GdipDrawCurve2I");
  call.object(graphics).object(pen).points(points, count).real(tension);
  return call.done(check({is(graphics, Kind::Graphics), is(pen, Kind::Pen), points && count > 1}));
}

GpStatus WINGDIPAPI GdipFillRectangleI(GpGraphics* graphics, GpBrush* brush, INT x, INT y, INT width,
                                       INT height) {
  Recorder call("GdipFillRectangleI");
  call.object(graphics).object(brush).integer(x).integer(y).integer(width).integer(height);
  return call.done(check({is(graphics, Kind::Graphics), isBrush(brush)}));
}

GpStatus WINGDIPAPI GdipFillPolygonI(GpGraphics* graphics, GpBrush* brush, const GpPoint* points, INT count,
                                     GpFillMode mode) {
  Recorder call("GdipFillPolygonI");
  call.object(graphics).object(brush).points(points, count).integer(mode);
  return call.done(check({is(graphics, Kind::Graphics), isBrush(brush), points && count > 0,
                          mode == FillModeAlternate || mode == FillModeWinding}));
}

GpStatus WINGDIPAPI GdipCreateFontFamilyFromName(const WCHAR* name, GpFontCollection* collection,
                                                 GpFontFamily** family) {
  Recorder call("GdipCreateFontFamilyFromName");
  call.text(name, name ? std::wcslen(name) : 0);
  if (collection)
    call.object(collection);
  GpStatus status = check({name != nullptr, family != nullptr});
  if (status == Ok)
    *family = call.make<GpFontFamily>(Kind::FontFamily);
  return call.done(status);
}

GpStatus WINGDIPAPI GdipDeleteFontFamily(GpFontFamily* family) {
  return platform::gdiplus::destroy("GdipDeleteFontFamily", family, is(family, Kind::FontFamily));
}

GpStatus WINGDIPAPI GdipCreateFont(const GpFontFamily* family, REAL emSize, INT style, Unit unit, GpFont** font) {
  Recorder call("GdipCreateFont");
  call.object(family).real(emSize).integer(style).integer(unit);
  GpStatus status = check({is(family, Kind::FontFamily), font != nullptr, emSize > 0,
                           unit >= UnitWorld && unit <= UnitMillimeter && unit != UnitDisplay});
  if (status == Ok)
    *font = call.make<GpFont>(Kind::Font);
  return call.done(status);
}

GpStatus WINGDIPAPI GdipDeleteFont(GpFont* font) {
  return platform::gdiplus::destroy("GdipDeleteFont", font, is(font, Kind::Font));
}

GpStatus WINGDIPAPI GdipCreateStringFormat(INT flags, LANGID language, GpStringFormat** format) {
  Recorder call("GdipCreateStringFormat");
  call.integer(flags).integer(language);
  GpStatus status = check({format != nullptr});
  if (status == Ok)
    *format = call.make<GpStringFormat>(Kind::StringFormat);
  return call.done(status);
}

GpStatus WINGDIPAPI GdipSetStringFormatAlign(GpStringFormat* format, StringAlignment align) {
  Recorder call("GdipSetStringFormatAlign");
  call.object(format).integer(align);
  return call.done(check({is(format, Kind::StringFormat), align >= StringAlignmentNear && align <= StringAlignmentFar}));
}

GpStatus WINGDIPAPI GdipDeleteStringFormat(GpStringFormat* format) {
  return platform::gdiplus::destroy("GdipDeleteStringFormat", format, is(format, Kind::StringFormat));
}

GpStatus WINGDIPAPI GdipDrawString(GpGraphics* graphics, const WCHAR* text, INT length, const GpFont* font,
                                   const RectF* layout, const GpStringFormat* format, const GpBrush* brush) {
  Recorder call("GdipDrawString");
  bool lengthValid = length >= -1;
  size_t n = !text || !lengthValid ? 0 : length == -1 ? std::wcslen(text) : static_cast<size_t>(length);
  call.object(graphics).text(text, n).object(font);
  if (layout)
    call.real(layout->X).real(layout->Y).real(layout->Width).real(layout->Height);
  call.object(format).object(brush);
  return call.done(check({is(graphics, Kind::Graphics), text != nullptr, lengthValid, is(font, Kind::Font),
                          layout != nullptr, !format || is(format, Kind::StringFormat), isBrush(brush)}));
}

}  // extern "C"
}  // namespace DllExports
}  // namespace Gdiplus
