// Newest-generation kit: the window class of GUI objects that make a window
// of their own. Its window procedure hands each message of a window to the
// object that created the window.
//
//   class Scope : public MpGuiBase, public MpWindowClient {
//    public:
//     explicit Scope(IMpUnknown* host) : MpGuiBase(host) {}
//     ~Scope() override { DestroyWindow(window_); }  // before the object goes
//     int32_t initializeGui() override {
//       window_ = createMpWindow(this, HWND_MESSAGE, 0, 0, 0, 100, 50);
//       return window_ ? MP_RESULT_OK : MP_RESULT_FAIL;
//     }
//     LRESULT onWindowMessage(HWND w, UINT m, WPARAM wp, LPARAM lp) override;
//    private:
//     HWND window_ = nullptr;
//   };
//
// The class is registered for this library on first use and unregistered
// when the library unloads, so no class outlives the procedure it names.
#pragma once

#include "wb_window.h"

namespace wbmi {

inline constexpr const wchar_t* MP_WINDOW_CLASS_NAME = L"DefaultMpWClass";

// What a window of the class calls: every message from WM_NCCREATE to
// WM_NCDESTROY. The default leaves the message to the system.
class MpWindowClient {
 public:
  virtual LRESULT onWindowMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

 protected:
  ~MpWindowClient() = default;
};

// Registers the class with this library's module handle unless it already
// is; false when the system refuses.
bool registerMpWindowClass();

// A window of the class whose messages go to `client`; null when the class
// cannot be registered or the system refuses the window. The caller destroys
// it (DestroyWindow) before the client goes.
HWND createMpWindow(MpWindowClient* client, HWND parent, DWORD style, int x, int y, int width, int height);

// The class's window procedure.
LRESULT CALLBACK mpWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace wbmi
