/*
 * Implements the composited drawn-module base and a per-library shared timer. The base gets the
 * host's composited interface at construction, runs paint, activate and deactivate through a
 * catch-all, records layout and requests redraws. The timer is a lazily created instance holding
 * unowned TimerClient pointers: the first client starts a window-less Windows timer whose callback
 * ticks every client, and the last one leaving stops it. A static owner deletes the instance at
 * unload, so later TimerClient destructors find nothing.
 */
#include "mp_sdk_gui_gfx.h"

#include <algorithm>
#include <stdexcept>

namespace wbmi {

WbGuiCompositedGfxBase::WbGuiCompositedGfxBase(IMpUnknown* host) : MpGuiBase(host) {
  void* compositedHost = nullptr;
  host->queryInterface(MP_IID_COMPOSITED_GFX_HOST, &compositedHost);
  compositedHost_ = static_cast<ICompositedGfxHost*>(compositedHost);
  if (!compositedHost_)
    throw std::runtime_error("host Interfaces not supported");
}

WbGuiCompositedGfxBase::~WbGuiCompositedGfxBase() { compositedHost_->release(); }

int32_t WbGuiCompositedGfxBase::queryInterface(const MpGuid& iid, void** object) {
  // Only this IID is answered here, and it shares compositedRefCount_; all others go to MpGuiBase.
  if (object && iid == MP_IID_GRAPHICS_COMPOSITED) {
    *object = static_cast<IWbGraphicsComposited*>(this);
    addRef();
    return MP_RESULT_OK;
  }
  return MpGuiBase::queryInterface(iid, object);
}

int32_t WbGuiCompositedGfxBase::addRef() { return ++compositedRefCount_; }

int32_t WbGuiCompositedGfxBase::release() {
  // The count starts at 0 and delete this runs when it returns to 0, so the object must come from
  // new.
  if (--compositedRefCount_ == 0) {
    delete this;
    return 0;
  }
  return compositedRefCount_;
}

namespace {
// Passes f's result through and turns any exception into MP_RESULT_FAIL.
template <class F>
int32_t guarded(F f) {
  try {
    return f();
  } catch (...) {
    return MP_RESULT_FAIL;
  }
}
}  // namespace

int32_t WbGuiCompositedGfxBase::hostPaint(HDC hdc) {
  return guarded([&] { return paint(hdc); });
}
int32_t WbGuiCompositedGfxBase::hostActivate() {
  return guarded([&] { return activate(); });
}
int32_t WbGuiCompositedGfxBase::hostDeactivate() {
  return guarded([&] { return deactivate(); });
}

int32_t WbGuiCompositedGfxBase::measure(int32_t availableWidth, int32_t availableHeight, MpSize* desired) {
  if (!desired)
    return MP_RESULT_FAIL;
  // Each side is clamped on its own: 300 by 8 available gives 100 by 15.
  desired->width = std::clamp(availableWidth, 15, 100);
  desired->height = std::clamp(availableHeight, 15, 100);
  return MP_RESULT_OK;
}

int32_t WbGuiCompositedGfxBase::arrange(int32_t a, int32_t b, int32_t c, int32_t d) {
  // Kept in the order given, without interpretation.
  layoutRect_[0] = a;
  layoutRect_[1] = b;
  layoutRect_[2] = c;
  layoutRect_[3] = d;
  return MP_RESULT_OK;
}

int32_t WbGuiCompositedGfxBase::hostHookC(int32_t, int32_t, int32_t) { return MP_RESULT_OK; }
int32_t WbGuiCompositedGfxBase::hostHookD(int32_t, int32_t, int32_t) { return MP_RESULT_OK; }
int32_t WbGuiCompositedGfxBase::hostHookE(int32_t, int32_t, int32_t) { return MP_RESULT_OK; }

void WbGuiCompositedGfxBase::redrawAll() { compositedHost_->requestRedraw(nullptr); }

TimerClient::~TimerClient() {
  if (SharedTimer* timer = SharedTimer::existing())
    timer->removeClient(this);
}

namespace {

SharedTimer* sharedTimer = nullptr;

// Deletes the instance when the library unloads; after that existing()
// answers null, so clients destroyed later touch nothing.
struct SharedTimerOwner {
  ~SharedTimerOwner() {
    delete sharedTimer;
    sharedTimer = nullptr;
  }
} sharedTimerOwner;

}  // namespace

SharedTimer& SharedTimer::instance() {
  if (!sharedTimer)
    sharedTimer = new SharedTimer;
  return *sharedTimer;
}

SharedTimer* SharedTimer::existing() { return sharedTimer; }

// A timerId_ of 0 means no Windows timer is running.
void SharedTimer::stopTimer() {
  if (timerId_ != 0)
    KillTimer(nullptr, timerId_);
  timerId_ = 0;
}

void SharedTimer::startTimer() {
  // With no window and id 0, SetTimer makes a new id; a failure returns 0, which again means "not
  // running".
  if (!clients_.empty())
    timerId_ = SetTimer(nullptr, 0, static_cast<UINT>(intervalMs_), sharedTimerProc);
}

void SharedTimer::addClient(TimerClient* client) {
  // Ignoring duplicates means each client is called at most once per tick.
  if (std::find(clients_.begin(), clients_.end(), client) != clients_.end())
    return;
  clients_.push_back(client);
  // Only the step from empty starts the timer, and later clients share it.
  if (clients_.size() == 1)
    restart();
}

void SharedTimer::removeClient(TimerClient* client) {
  auto it = std::find(clients_.begin(), clients_.end(), client);
  if (it == clients_.end())
    return;
  clients_.erase(it);
  if (clients_.empty())
    stopTimer();
}

void SharedTimer::tick() {
  // A client may leave, or be destroyed, while another runs: only those
  // still on the list are called, and a pointer is compared, never used,
  // before that check.
  const std::vector<TimerClient*> snapshot = clients_;
  for (TimerClient* client : snapshot) {
    if (std::find(clients_.begin(), clients_.end(), client) == clients_.end())
      continue;
    // If this was the last client, removeClient also stops the timer.
    if (!client->onTimer())
      removeClient(client);
  }
}

void SharedTimer::setInterval(int32_t ms) {
  // With no clients, restart stops the timer and starts nothing, so the value is only stored until
  // the first addClient.
  intervalMs_ = ms;
  restart();
}

void SharedTimer::restart() {
  // The old id is killed before a new one is made, so two timers never run at once.
  stopTimer();
  startTimer();
}

void SharedTimer::shutdown() {
  KillTimer(nullptr, timerId_);
  timerId_ = 0;
  // The clients are forgotten without being called.
  clients_.clear();
}

SharedTimer::~SharedTimer() { shutdown(); }

void CALLBACK sharedTimerProc(HWND, UINT, UINT_PTR, DWORD) {
  // Called from the system's message dispatch: nothing may escape.
  try {
    // The handle, message, id and time are ignored; the instance is ticked only if it still
    // exists.
    if (SharedTimer* timer = SharedTimer::existing())
      timer->tick();
  } catch (...) {
  }
}

}  // namespace wbmi
