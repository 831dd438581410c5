/*
 * Redirects ten of the library's imports to recorders by rewriting its import address table slots,
 * and puts the saved system functions back when the record ends. The timer and GDI+ recorders log
 * each call and pass it on. ShellExecuteW is logged and answered without calling the shell. A GDI+
 * failure set through failGdiplus answers in place of the system and is still logged. The logs,
 * failures and saved originals are file-level, shared by every record, and the library must be
 * loaded before a record is made.
 */
#include <cstring>
#include <map>

#include <gtest/gtest.h>

#include "system_record.h"
#include "wb_gdiplus.h"

using namespace Gdiplus;
namespace flat = Gdiplus::DllExports;

namespace gui_pack_test {
namespace {

// The import address table slot through which `module` calls `function`
// of `dll`; null when it imports no such function by name.
void** importSlot(HMODULE module, const char* dll, const char* function) {
  auto* base = reinterpret_cast<BYTE*>(module);
  // The DOS header's e_lfanew locates the NT headers, whose import directory lists one descriptor
  // per DLL; a zero Name ends that list.
  auto* nt = reinterpret_cast<IMAGE_NT_HEADERS*>(base + reinterpret_cast<IMAGE_DOS_HEADER*>(base)->e_lfanew);
  const IMAGE_DATA_DIRECTORY& imports = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  if (!imports.VirtualAddress)
    return nullptr;
  for (auto* d = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress); d->Name; ++d) {
    // DLL names compare without case. A descriptor with no name table can't be searched by
    // function name.
    if (_stricmp(reinterpret_cast<const char*>(base + d->Name), dll) != 0 || !d->OriginalFirstThunk)
      continue;
    auto* names = reinterpret_cast<IMAGE_THUNK_DATA*>(base + d->OriginalFirstThunk);
    auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + d->FirstThunk);
    // The name table and the slot table run in parallel and end at a zero entry, so slots is
    // always the slot for names.
    for (; names->u1.AddressOfData; ++names, ++slots) {
      // Imports by ordinal carry no name to compare.
      if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal))
        continue;
      auto* byName = reinterpret_cast<IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
      if (std::strcmp(reinterpret_cast<const char*>(byName->Name), function) == 0)
        return reinterpret_cast<void**>(&slots->u1.Function);
    }
  }
  return nullptr;
}

void* exchange(void** slot, void* with) {
  DWORD protection = 0;
  // Import slots may sit in read-only pages. The page is made writable for the swap, then given
  // back its old protection.
  VirtualProtect(slot, sizeof *slot, PAGE_READWRITE, &protection);
  void* previous = *slot;
  *slot = with;
  VirtualProtect(slot, sizeof *slot, protection, &protection);
  return previous;
}

std::vector<std::string> recordedTimers;
std::vector<OpenCall> recordedOpens;
std::vector<GdiCall> recordedGdi;
std::map<std::string, int> gdiFailures;

// Each hook's index into originals and hooks. kHookCount sizes both, so the hooks table must list
// them in this order.
enum Hooked { kSetTimer, kKillTimer, kShellExecute, kCreateFromHdc, kSetSmoothingMode, kCreatePen, kDrawArc,
              kDrawPolygon, kDeletePen, kDeleteGraphics, kHookCount };
void* originals[kHookCount];

// The system's function behind hook h.
template <Hooked h, class F>
F real(F) {
  return reinterpret_cast<F>(originals[h]);
}

// A null string is recorded as empty.
std::u16string text(LPCWSTR s) { return s ? std::u16string(reinterpret_cast<const char16_t*>(s)) : u""; }

UINT_PTR WINAPI recordSetTimer(HWND window, UINT_PTR id, UINT elapse, TIMERPROC proc) {
  recordedTimers.push_back("set " + std::to_string(elapse) + (id ? " id " + std::to_string(id) : ""));
  return real<kSetTimer>(&SetTimer)(window, id, elapse, proc);
}

BOOL WINAPI recordKillTimer(HWND window, UINT_PTR id) {
  recordedTimers.push_back("kill");
  return real<kKillTimer>(&KillTimer)(window, id);
}

HINSTANCE WINAPI recordShellExecuteW(HWND, LPCWSTR verb, LPCWSTR file, LPCWSTR parameters, LPCWSTR directory,
                                     INT show) {
  recordedOpens.push_back({text(verb), text(file), text(parameters), text(directory), show});
  // The shell is never called. 42 is above 32, which ShellExecute callers read as success.
  return reinterpret_cast<HINSTANCE>(uintptr_t{42});
}

// Records the call; a failure set for op answers in place of the system.
template <class Call>
GpStatus gdi(const char* op, std::vector<double> numbers, Call call) {
  // Failures are keyed by the exact recorded name, such as GdipDrawArc. When one is set, the real
  // call is skipped, so nothing is created, yet the call is still logged with that status.
  auto failure = gdiFailures.find(op);
  GpStatus status = failure != gdiFailures.end() ? static_cast<GpStatus>(failure->second) : call();
  recordedGdi.push_back({op, std::move(numbers), static_cast<int>(status)});
  return status;
}

GpStatus WINGDIPAPI recordCreateFromHDC(HDC hdc, GpGraphics** graphics) {
  return gdi("GdipCreateFromHDC", {}, [&] { return real<kCreateFromHdc>(&flat::GdipCreateFromHDC)(hdc, graphics); });
}

GpStatus WINGDIPAPI recordSetSmoothingMode(GpGraphics* graphics, SmoothingMode mode) {
  return gdi("GdipSetSmoothingMode", {static_cast<double>(mode)},
             [&] { return real<kSetSmoothingMode>(&flat::GdipSetSmoothingMode)(graphics, mode); });
}

GpStatus WINGDIPAPI recordCreatePen1(ARGB color, REAL width, GpUnit unit, GpPen** pen) {
  return gdi("GdipCreatePen1", {static_cast<double>(color), width, static_cast<double>(unit)},
             [&] { return real<kCreatePen>(&flat::GdipCreatePen1)(color, width, unit, pen); });
}

GpStatus WINGDIPAPI recordDrawArc(GpGraphics* graphics, GpPen* pen, REAL x, REAL y, REAL width, REAL height,
                                  REAL start, REAL sweep) {
  return gdi("GdipDrawArc", {x, y, width, height, start, sweep}, [&] {
    return real<kDrawArc>(&flat::GdipDrawArc)(graphics, pen, x, y, width, height, start, sweep);
  });
}

GpStatus WINGDIPAPI recordDrawPolygon(GpGraphics* graphics, GpPen* pen, GDIPCONST GpPointF* points, INT count) {
  std::vector<double> numbers;
  // A null points array logs no numbers; each point adds its X then its Y.
  for (INT i = 0; points && i < count; ++i)
    numbers.insert(numbers.end(), {points[i].X, points[i].Y});
  return gdi("GdipDrawPolygon", numbers,
             [&] { return real<kDrawPolygon>(&flat::GdipDrawPolygon)(graphics, pen, points, count); });
}

GpStatus WINGDIPAPI recordDeletePen(GpPen* pen) {
  return gdi("GdipDeletePen", {}, [&] { return real<kDeletePen>(&flat::GdipDeletePen)(pen); });
}

GpStatus WINGDIPAPI recordDeleteGraphics(GpGraphics* graphics) {
  return gdi("GdipDeleteGraphics", {}, [&] { return real<kDeleteGraphics>(&flat::GdipDeleteGraphics)(graphics); });
}

struct Hook {
  const char* dll;
  const char* function;
  void* recorder;
  void** slot;
};

// Listed in Hooked order; the constructor fills each slot.
Hook hooks[kHookCount] = {
    {"user32.dll", "SetTimer", reinterpret_cast<void*>(&recordSetTimer), nullptr},
    {"user32.dll", "KillTimer", reinterpret_cast<void*>(&recordKillTimer), nullptr},
    {"shell32.dll", "ShellExecuteW", reinterpret_cast<void*>(&recordShellExecuteW), nullptr},
    {"gdiplus.dll", "GdipCreateFromHDC", reinterpret_cast<void*>(&recordCreateFromHDC), nullptr},
    {"gdiplus.dll", "GdipSetSmoothingMode", reinterpret_cast<void*>(&recordSetSmoothingMode), nullptr},
    {"gdiplus.dll", "GdipCreatePen1", reinterpret_cast<void*>(&recordCreatePen1), nullptr},
    {"gdiplus.dll", "GdipDrawArc", reinterpret_cast<void*>(&recordDrawArc), nullptr},
    {"gdiplus.dll", "GdipDrawPolygon", reinterpret_cast<void*>(&recordDrawPolygon), nullptr},
    {"gdiplus.dll", "GdipDeletePen", reinterpret_cast<void*>(&recordDeletePen), nullptr},
    {"gdiplus.dll", "GdipDeleteGraphics", reinterpret_cast<void*>(&recordDeleteGraphics), nullptr},
};

}  // namespace

SystemRecord::SystemRecord() {
  HMODULE vontrel = GetModuleHandleW(L"Vontrel.dll");
  // EXPECT rather than ASSERT: a missing module or import fails the test, but the other hooks are
  // still made, and a hook with no slot is skipped on restore.
  EXPECT_NE(nullptr, vontrel) << "load Vontrel.dll first";
  for (int h = 0; h < kHookCount; ++h) {
    hooks[h].slot = vontrel ? importSlot(vontrel, hooks[h].dll, hooks[h].function) : nullptr;
    EXPECT_NE(nullptr, hooks[h].slot) << "Vontrel.dll imports no " << hooks[h].function;
    if (hooks[h].slot)
      originals[h] = exchange(hooks[h].slot, hooks[h].recorder);
  }
  // Clearing after hooking drops calls logged by any earlier record.
  clear();
}

SystemRecord::~SystemRecord() {
  // Only slots that were found are written back. The logs are kept until the next record clears
  // them.
  for (int h = 0; h < kHookCount; ++h)
    if (hooks[h].slot)
      exchange(hooks[h].slot, originals[h]);
  gdiFailures.clear();
}

// Each returns a copy of the log as it is now.
std::vector<std::string> SystemRecord::timerCalls() const { return recordedTimers; }
std::vector<OpenCall> SystemRecord::opened() const { return recordedOpens; }
std::vector<GdiCall> SystemRecord::gdiCalls() const { return recordedGdi; }

void SystemRecord::failGdiplus(const std::string& op, int status) {
  // Status 0 lifts the failure, so the real call runs again.
  if (status == 0)
    gdiFailures.erase(op);
  else
    gdiFailures[op] = status;
}

void SystemRecord::clear() {
  recordedTimers.clear();
  recordedOpens.clear();
  recordedGdi.clear();
}

}  // namespace gui_pack_test
