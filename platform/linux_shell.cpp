// The shell records what it was asked to open; nothing is started.
#include "wb_platform_linux.h"
#include "wb_text.h"

namespace platform::shell {
namespace {
std::vector<Call>& record() {
  static std::vector<Call> calls;
  return calls;
}
std::u16string text(LPCWSTR s) { return s ? toUtf16(std::wstring(s)) : std::u16string(); }
}  // namespace

const std::vector<Call>& calls() { return record(); }
void clearCalls() { record().clear(); }

}  // namespace platform::shell

extern "C" HINSTANCE WINAPI ShellExecuteW(HWND, LPCWSTR verb, LPCWSTR file, LPCWSTR parameters,
                                          LPCWSTR directory, INT show) {
  using namespace platform::shell;
  record().push_back({text(verb), text(file), text(parameters), text(directory), show});
  return reinterpret_cast<HINSTANCE>(uintptr_t{42});
}
