// Newest-generation kit, drawn GUIs: WbGuiCompositedGfxBase, which paints on
// the host's panel through IWbGraphicsComposited, and the shared timer that
// animates drawn modules.
//
//   class Spinner : public WbGuiCompositedGfxBase, public TimerClient {
//    public:
//     explicit Spinner(IMpUnknown* host) : WbGuiCompositedGfxBase(host) {}
//     int32_t paint(HDC hdc) override { ...GDI+ on hdc...; return 0; }
//     int32_t activate() override { SharedTimer::instance().addClient(this); return 0; }
//     int32_t deactivate() override { SharedTimer::instance().removeClient(this); return 0; }
//     bool onTimer() override { redrawAll(); return true; }
//   };
//
// Base order matters: the TimerClient part is destroyed first, so a
// destroyed module leaves the timer before its host interfaces go.
#pragma once

#include <cstdint>
#include <vector>

#include "mp_sdk_gui.h"
#include "wb_windows.h"

namespace wbmi {

inline constexpr MpGuid MP_IID_GRAPHICS_COMPOSITED = {0x0157347B, 0x3FD3, 0x4CEE, {0x94, 0x7E, 0x88, 0xF6, 0x94, 0x34, 0x92, 0x54}};
inline constexpr MpGuid MP_IID_COMPOSITED_GFX_HOST = {0x2A3F4D28, 0x52C5, 0x4A31, {0xBF, 0x85, 0xB7, 0x98, 0x53, 0x26, 0x5F, 0x65}};

struct MpSize {
  int32_t width;
  int32_t height;
};

// Redraw requests name a rectangle in panel pixels; null is the whole area.
struct MpRect {
  int32_t left;
  int32_t top;
  int32_t right;
  int32_t bottom;
};

// The host's side of a composited panel.
class ICompositedGfxHost : public IMpUnknown {
 public:
  // Host operations that nothing in the kit or the modules calls.
  virtual int32_t MP_STDCALL reserved3() = 0;
  virtual int32_t MP_STDCALL reserved4() = 0;
  virtual int32_t MP_STDCALL reserved5() = 0;
  virtual int32_t MP_STDCALL requestRedraw(const MpRect* area) = 0;

 protected:
  ~ICompositedGfxHost() = default;
};

// A drawn module as the host composites it.
class IWbGraphicsComposited : public IMpUnknown {
 public:
  virtual int32_t MP_STDCALL hostPaint(HDC hdc) = 0;
  // The size the module wants within the space available.
  virtual int32_t MP_STDCALL measure(int32_t availableWidth, int32_t availableHeight, MpSize* desired) = 0;
  // The module's layout rectangle, four ints in the host's order.
  virtual int32_t MP_STDCALL arrange(int32_t a, int32_t b, int32_t c, int32_t d) = 0;
  virtual int32_t MP_STDCALL hostActivate() = 0;
  virtual int32_t MP_STDCALL hostDeactivate() = 0;
  virtual int32_t MP_STDCALL hostHookC(int32_t, int32_t, int32_t) = 0;
  virtual int32_t MP_STDCALL hostHookD(int32_t, int32_t, int32_t) = 0;
  virtual int32_t MP_STDCALL hostHookE(int32_t, int32_t, int32_t) = 0;

 protected:
  ~IWbGraphicsComposited() = default;
};

class WbGuiCompositedGfxBase : public MpGuiBase, public IWbGraphicsComposited {
 public:
  // Throws when the host offers no ICompositedGfxHost (or no IMpGuiHost).
  explicit WbGuiCompositedGfxBase(IMpUnknown* host);
  ~WbGuiCompositedGfxBase() override;

  // One count for both interfaces.
  int32_t MP_STDCALL queryInterface(const MpGuid& iid, void** object) override;
  int32_t MP_STDCALL addRef() override;
  int32_t MP_STDCALL release() override;

  // Host-called slots. Exceptions stop here and answer MP_RESULT_FAIL.
  int32_t MP_STDCALL hostPaint(HDC hdc) final;
  int32_t MP_STDCALL measure(int32_t availableWidth, int32_t availableHeight, MpSize* desired) final;
  int32_t MP_STDCALL arrange(int32_t a, int32_t b, int32_t c, int32_t d) final;
  int32_t MP_STDCALL hostActivate() final;
  int32_t MP_STDCALL hostDeactivate() final;
  int32_t MP_STDCALL hostHookC(int32_t, int32_t, int32_t) final;
  int32_t MP_STDCALL hostHookD(int32_t, int32_t, int32_t) final;
  int32_t MP_STDCALL hostHookE(int32_t, int32_t, int32_t) final;

  // What a drawn module does; the base does nothing.
  virtual int32_t paint(HDC) { return MP_RESULT_OK; }
  virtual int32_t activate() { return MP_RESULT_OK; }
  virtual int32_t deactivate() { return MP_RESULT_OK; }

  // Asks the host to redraw the whole area.
  void redrawAll();
  ICompositedGfxHost* getCompositedHost() const { return compositedHost_; }

 protected:
  int32_t layoutRect_[4] = {0, 0, 0, 0};  // as the last arrange gave them

 private:
  ICompositedGfxHost* compositedHost_ = nullptr;
  int32_t compositedRefCount_ = 0;
};

// Anything that wants the shared timer's ticks.
class TimerClient {
 public:
  // Leaves the shared timer, so no tick reaches a destroyed client.
  virtual ~TimerClient();
  // true stays on the timer, false leaves it.
  virtual bool onTimer() = 0;
};

// One window-less Windows timer per library that calls every client in turn.
class SharedTimer {
 public:
  static constexpr int32_t DEFAULT_INTERVAL_MS = 50;

  // Created on first use, destroyed when the library unloads.
  static SharedTimer& instance();
  // The instance if it exists (null before first use and after unload).
  static SharedTimer* existing();

  // The first client starts the Windows timer; adding one twice is ignored.
  void addClient(TimerClient* client);
  // The last client leaving stops it; removing an absent client is ignored.
  void removeClient(TimerClient* client);
  // Calls each client that was on the list when the tick began and is still
  // on it; a client answering false leaves.
  void tick();
  // Stored; a running timer restarts with the new period.
  void setInterval(int32_t ms);
  void restart();
  // Stops the Windows timer and forgets every client.
  void shutdown();
  ~SharedTimer();

  int32_t intervalMs() const { return intervalMs_; }
  UINT_PTR timerId() const { return timerId_; }
  size_t clientCount() const { return clients_.size(); }

 private:
  SharedTimer() = default;
  void stopTimer();
  void startTimer();

  int32_t intervalMs_ = DEFAULT_INTERVAL_MS;
  std::vector<TimerClient*> clients_;  // not owned, in the order added
  UINT_PTR timerId_ = 0;
};

// The TIMERPROC of the shared timer: one tick of the instance.
void CALLBACK sharedTimerProc(HWND window, UINT message, UINT_PTR id, DWORD time);

}  // namespace wbmi
