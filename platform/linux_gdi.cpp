// GDI on a RecordingDc: every call goes into the shared display list, with
// the objects it draws with, and the DC keeps what a real one keeps (selected
// objects, current position, text settings) so that a paint which forgets to
// put things back, or deletes what is still selected, shows it.
#include <cstring>

#include "linux_display_list.h"
#include "wb_platform_linux_ui.h"

using platform::gdiplus::Arg;
using platform::gdiplus::Record;
namespace shared = platform::gdiplus::shared;

namespace platform::gdi {
namespace {

enum class Type { Pen, Brush, Font };

struct GdiObject {
  Type type;
  std::string name;
  bool stock;
  bool live;
};

struct Dc {
  uintptr_t pen, brush, font;
  POINT position{0, 0};
  COLORREF textColor = RGB(0, 0, 0);
  int bkMode = OPAQUE;
  UINT textAlign = TA_LEFT | TA_TOP | TA_NOUPDATECP;
};

struct State {
  std::map<uintptr_t, GdiObject> objects;
  std::map<uintptr_t, Dc> dcs;  // a RecordingDc's entry is made at its first GDI call
  int count[3] = {};
  uintptr_t stock[3];

  State() {
    const char* const names[] = {"BLACK_PEN", "WHITE_BRUSH", "SYSTEM_FONT"};
    for (int t = 0; t < 3; ++t) {
      stock[t] = shared::newHandle();
      objects[stock[t]] = {static_cast<Type>(t), names[t], true, true};
    }
  }
};

State& state() {
  static State s;
  return s;
}

uintptr_t key(const void* p) { return reinterpret_cast<uintptr_t>(p); }

GdiObject* live(const void* handle) {
  auto it = state().objects.find(key(handle));
  return it != state().objects.end() && it->second.live ? &it->second : nullptr;
}

bool live(const void* handle, Type type) {
  const GdiObject* object = live(handle);
  return object && object->type == type;
}

Dc* dcOf(HDC dc) {
  if (!shared::isDc(dc))
    return nullptr;
  State& s = state();
  auto it = s.dcs.find(key(dc));
  if (it == s.dcs.end())
    it = s.dcs.emplace(key(dc), Dc{s.stock[0], s.stock[1], s.stock[2]}).first;
  return &it->second;
}

uintptr_t& slot(Dc& dc, Type type) {
  return type == Type::Pen ? dc.pen : type == Type::Brush ? dc.brush : dc.font;
}

std::string nameOf(const void* handle) {
  if (!handle)
    return "null";
  auto it = state().objects.find(key(handle));
  if (it != state().objects.end())
    return it->second.name;
  std::string other = shared::name(handle);
  return other.empty() ? "unknown" : other;
}

Arg object(const void* handle) {
  Arg a;
  a.kind = Arg::Kind::Object;
  a.object = nameOf(handle);
  return a;
}
Arg number(int64_t v) {
  Arg a;
  a.integer = v;
  return a;
}
Arg colour(COLORREF c) {
  Arg a;
  a.kind = Arg::Kind::Color;
  a.integer = c;
  return a;
}
// 8-bit text, each byte as the code unit of the same value.
Arg text(const char* s, size_t length) {
  Arg a;
  a.kind = Arg::Kind::Text;
  for (size_t i = 0; i < length; ++i)
    a.text += static_cast<char16_t>(static_cast<unsigned char>(s[i]));
  return a;
}
Arg points(const POINT* p, int count) {
  Arg a;
  a.kind = Arg::Kind::Points;
  for (int i = 0; p && i < count; ++i)
    a.points.emplace_back(static_cast<float>(p[i].x), static_cast<float>(p[i].y));
  return a;
}

// Files the call; a failed one is marked with the reason.
bool file(const char* op, std::vector<Arg> args, Gdiplus::GpStatus status = Gdiplus::Ok,
          std::string created = {}) {
  Record r;
  r.op = op;
  r.args = std::move(args);
  r.created = std::move(created);
  r.status = status;
  shared::append(std::move(r));
  return status == Gdiplus::Ok;
}

Gdiplus::GpStatus valid(bool ok) { return ok ? Gdiplus::Ok : Gdiplus::InvalidParameter; }

template <class H>
H make(const char* op, std::vector<Arg> args, Type type, const char* prefix) {
  State& s = state();
  uintptr_t handle = shared::newHandle();
  std::string name = std::string(prefix) + "#" + std::to_string(++s.count[static_cast<int>(type)]);
  s.objects[handle] = {type, name, false, true};
  shared::track(handle, name, op);
  file(op, std::move(args), Gdiplus::Ok, name);
  return reinterpret_cast<H>(handle);
}

// The DC, then the objects of the DC that the drawing uses.
std::vector<Arg> drawing(HDC dc, std::initializer_list<Type> uses) {
  std::vector<Arg> args{object(dc)};
  if (Dc* d = dcOf(dc))
    for (Type t : uses)
      args.push_back(object(reinterpret_cast<void*>(slot(*d, t))));
  return args;
}

bool selectedAnywhere(uintptr_t handle) {
  for (auto& [dc, d] : state().dcs)
    if ((d.pen == handle || d.brush == handle || d.font == handle) &&
        shared::isDc(reinterpret_cast<void*>(dc)))
      return true;
  return false;
}

bool drawPoints(const char* op, HDC dc, const POINT* p, int count, std::initializer_list<Type> uses) {
  std::vector<Arg> args = drawing(dc, uses);
  args.push_back(points(p, count));
  return file(op, std::move(args), valid(dcOf(dc) && p && count >= 2));
}

// A DC setting: the value it replaces, or `failed` when the call is refused.
template <class T>
T exchange(const char* op, HDC dc, Arg value, T Dc::*setting, T to, T failed, bool allowed = true) {
  Dc* d = dcOf(dc);
  if (!file(op, {object(dc), std::move(value)}, valid(d && allowed)))
    return failed;
  T previous = d->*setting;
  d->*setting = to;
  return previous;
}

}  // namespace

bool DcState::holdsStockObjects() const {
  return pen == "BLACK_PEN" && brush == "WHITE_BRUSH" && font == "SYSTEM_FONT";
}

std::optional<DcState> dcState(HDC dc) {
  const Dc* d = dcOf(dc);
  if (!d)
    return std::nullopt;
  auto name = [](uintptr_t h) { return nameOf(reinterpret_cast<void*>(h)); };
  return DcState{name(d->pen), name(d->brush), name(d->font), d->position, d->textColor, d->bkMode, d->textAlign};
}

}  // namespace platform::gdi

// A DC's settings go with the DC.
void platform::gdiplus::shared::forgetDeletedGdi() {
  std::erase_if(platform::gdi::state().objects, [](const auto& entry) { return !entry.second.live; });
  std::erase_if(platform::gdi::state().dcs,
                [](const auto& entry) { return !isDc(reinterpret_cast<void*>(entry.first)); });
}

using namespace platform::gdi;

extern "C" {

HBRUSH WINAPI CreateSolidBrush(COLORREF color) {
  return make<HBRUSH>("CreateSolidBrush", {colour(color)}, Type::Brush, "hbrush");
}

HPEN WINAPI CreatePen(int style, int width, COLORREF color) {
  return make<HPEN>("CreatePen", {number(style), number(width), colour(color)}, Type::Pen, "hpen");
}

HFONT WINAPI CreateFontIndirectA(const LOGFONTA* f) {
  if (!f) {
    file("CreateFontIndirectA", {}, Gdiplus::InvalidParameter);
    return nullptr;
  }
  std::vector<Arg> args{number(f->lfHeight),       number(f->lfWidth),         number(f->lfEscapement),
                        number(f->lfOrientation),  number(f->lfWeight),        number(f->lfItalic),
                        number(f->lfUnderline),    number(f->lfStrikeOut),     number(f->lfCharSet),
                        number(f->lfOutPrecision), number(f->lfClipPrecision), number(f->lfQuality),
                        number(f->lfPitchAndFamily)};
  // The face need not be terminated inside its array.
  args.push_back(text(f->lfFaceName, strnlen(f->lfFaceName, LF_FACESIZE)));
  return make<HFONT>("CreateFontIndirectA", std::move(args), Type::Font, "hfont");
}

HGDIOBJ WINAPI SelectObject(HDC dc, HGDIOBJ handle) {
  Dc* d = dcOf(dc);
  GdiObject* o = live(handle);
  if (!file("SelectObject", {object(dc), object(handle)}, valid(d && o)))
    return nullptr;
  uintptr_t& selected = slot(*d, o->type);
  uintptr_t previous = selected;
  selected = key(handle);
  return reinterpret_cast<HGDIOBJ>(previous);
}

BOOL WINAPI DeleteObject(HGDIOBJ handle) {
  GdiObject* o = live(handle);
  bool busy = o && !o->stock && selectedAnywhere(key(handle));
  if (!file("DeleteObject", {object(handle)}, !o ? Gdiplus::InvalidParameter : busy ? Gdiplus::ObjectBusy : Gdiplus::Ok))
    return FALSE;
  if (!o->stock) {
    o->live = false;
    shared::untrack(key(handle));
  }
  return TRUE;
}

int WINAPI FillRect(HDC dc, const RECT* r, HBRUSH brush) {
  std::vector<Arg> args{object(dc)};
  if (r)
    for (LONG v : {r->left, r->top, r->right, r->bottom})
      args.push_back(number(v));
  args.push_back(object(brush));
  return file("FillRect", std::move(args), valid(dcOf(dc) && r && live(brush, Type::Brush)));
}

BOOL WINAPI MoveToEx(HDC dc, int x, int y, LPPOINT previous) {
  Dc* d = dcOf(dc);
  if (!file("MoveToEx", {object(dc), number(x), number(y)}, valid(d)))
    return FALSE;
  if (previous)
    *previous = d->position;
  d->position = {x, y};
  return TRUE;
}

BOOL WINAPI LineTo(HDC dc, int x, int y) {
  std::vector<Arg> args = drawing(dc, {Type::Pen});
  args.push_back(number(x));
  args.push_back(number(y));
  Dc* d = dcOf(dc);
  if (!file("LineTo", std::move(args), valid(d)))
    return FALSE;
  d->position = {x, y};
  return TRUE;
}

BOOL WINAPI Polyline(HDC dc, const POINT* p, int count) { return drawPoints("Polyline", dc, p, count, {Type::Pen}); }

BOOL WINAPI Polygon(HDC dc, const POINT* p, int count) {
  return drawPoints("Polygon", dc, p, count, {Type::Pen, Type::Brush});
}

COLORREF WINAPI SetTextColor(HDC dc, COLORREF color) {
  return exchange("SetTextColor", dc, colour(color), &Dc::textColor, color, COLORREF{CLR_INVALID});
}

int WINAPI SetBkMode(HDC dc, int mode) {
  return exchange("SetBkMode", dc, number(mode), &Dc::bkMode, mode, 0, mode == TRANSPARENT || mode == OPAQUE);
}

UINT WINAPI SetTextAlign(HDC dc, UINT align) {
  return exchange("SetTextAlign", dc, number(align), &Dc::textAlign, align, UINT{GDI_ERROR});
}

BOOL WINAPI TextOutA(HDC dc, int x, int y, LPCSTR s, int count) {
  std::vector<Arg> args = drawing(dc, {Type::Font});
  args.push_back(number(x));
  args.push_back(number(y));
  bool readable = count >= 0 && (s || count == 0);
  args.push_back(text(s, readable ? static_cast<size_t>(count) : 0));
  return file("TextOutA", std::move(args), valid(dcOf(dc) && readable));
}

BOOL WINAPI PtInRect(const RECT* r, POINT p) {
  return r && p.x >= r->left && p.x < r->right && p.y >= r->top && p.y < r->bottom;
}

}  // extern "C"
