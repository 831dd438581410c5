#include "mp_sdk_gui_window.h"

#include "mp_sdk_common.h"

namespace wbmi {

namespace {

HINSTANCE instance() { return static_cast<HINSTANCE>(moduleHandle); }

bool classRegistered = false;

// The procedure lives in this library: its class must go when the library
// does, or a window made later would call into unmapped code.
struct ClassOwner {
  ~ClassOwner() {
    if (classRegistered)
      UnregisterClassW(MP_WINDOW_CLASS_NAME, instance());
    classRegistered = false;
  }
} classOwner;

MpWindowClient* clientOf(HWND window) {
  return reinterpret_cast<MpWindowClient*>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

}  // namespace

LRESULT MpWindowClient::onWindowMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcW(window, message, wParam, lParam);
}

bool registerMpWindowClass() {
  if (classRegistered)
    return true;
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = mpWindowProc;
  windowClass.hInstance = instance();
  windowClass.lpszClassName = MP_WINDOW_CLASS_NAME;
  classRegistered = RegisterClassW(&windowClass) != 0;
  return classRegistered;
}

HWND createMpWindow(MpWindowClient* client, HWND parent, DWORD style, int x, int y, int width, int height) {
  if (!client || !registerMpWindowClass())
    return nullptr;
  return CreateWindowExW(0, MP_WINDOW_CLASS_NAME, L"", style, x, y, width, height, parent, nullptr, instance(),
                         client);
}

LRESULT CALLBACK mpWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // The client comes with creation and is kept in the window itself; the
  // few messages before WM_NCCREATE have none yet.
  if (message == WM_NCCREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  MpWindowClient* client = clientOf(window);
  if (!client)
    return DefWindowProcW(window, message, wParam, lParam);
  LRESULT result = 0;
  // Called from the system's message dispatch: nothing may escape. A
  // creation message that throws refuses the window.
  try {
    result = client->onWindowMessage(window, message, wParam, lParam);
  } catch (...) {
    result = message == WM_CREATE ? -1 : 0;
  }
  // The last message: nothing after it may reach the client.
  if (message == WM_NCDESTROY)
    SetWindowLongPtrW(window, GWLP_USERDATA, 0);
  return result;
}

}  // namespace wbmi
