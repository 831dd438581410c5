/*
 * Wraps calls into a newest-generation DSP module so that any change a call leaves in the
 * floating-point control registers is caught. guarded reads MXCSR and the x87 control word before
 * a call, and judge compares them afterwards, records a violation text on a difference, and
 * restores the earlier state. beginRun and endRun apply the same check across a whole run,
 * comparing the state at endRun with that at beginRun. open, setBuffer, processGuarded and
 * receiveGuiMessage call through object_'s slots, so create must have succeeded first.
 */
#include "newest_audio_module.h"

#include <cstdio>
#include <type_traits>

namespace host {

FpControl FpControl::read() {
  FpControl c;
#if defined(__i386__) || defined(__x86_64__)
  uint32_t mxcsr;
  uint16_t cw;
  __asm__ volatile("stmxcsr %0" : "=m"(mxcsr));
  __asm__ volatile("fnstcw %0" : "=m"(cw));
  // The low six MXCSR bits are exception flags that arithmetic sets, so masking them keeps
  // comparisons to control bits only.
  c.mxcsr = mxcsr & ~0x3Fu;  // the exception flags are status, not control
  c.x87 = cw;
#endif
  // On other architectures each read returns the same default FpControl, so no violation is ever
  // found.
  return c;
}

void FpControl::write(const FpControl& c) {
#if defined(__i386__) || defined(__x86_64__)
  uint32_t mxcsr;
  __asm__ volatile("stmxcsr %0" : "=m"(mxcsr));
  // The current flag bits are kept and only the control bits are taken from c.
  mxcsr = (mxcsr & 0x3Fu) | c.mxcsr;
  uint16_t cw = c.x87;
  __asm__ volatile("ldmxcsr %0" : : "m"(mxcsr));
  __asm__ volatile("fldcw %0" : : "m"(cw));
#else
  (void)c;
#endif
}

std::string FpControl::describe() const {
  char text[64];
  std::snprintf(text, sizeof text, "MXCSR 0x%04x, x87 0x%04x", static_cast<unsigned>(mxcsr),
                static_cast<unsigned>(x87));
  return text;
}

namespace {

// A call that left the registers changed is told and undone.
void judge(const char* name, const FpControl& before, std::vector<std::string>* violations) {
  const FpControl after = FpControl::read();
  // Identical control state records nothing.
  if (after == before)
    return;
  violations->push_back(std::string(name) + " left the floating-point control changed: " + before.describe() +
                        " became " + after.describe());
  // Restoring means the next call starts from the state this one was given.
  FpControl::write(before);
}

}  // namespace

void AudioModule::beginRun() {
  runStart_ = FpControl::read();
  inRun_ = true;
}

void AudioModule::endRun() {
  // An endRun without a matching beginRun, or a second one, does nothing.
  if (!inRun_)
    return;
  inRun_ = false;
  judge("process", runStart_, &fpViolations_);
}

template <class F>
auto AudioModule::guarded(const char* name, F call) {
  const FpControl before = FpControl::read();
  auto check = [&] { judge(name, before, &fpViolations_); };
  // A void call returns nothing; any other call returns its result after the check.
  if constexpr (std::is_void_v<decltype(call())>) {
    call();
    check();
  } else {
    auto result = call();
    check();
    return result;
  }
}

int32_t AudioModule::create(NewestLibrary& lib, const std::u16string& moduleId, AudioHost& host) {
  // Any earlier object is released first.
  release();
  int32_t status =
      guarded("createInstance", [&] { return lib.createInstance(moduleId, kSubTypeDsp, host.unknown(), &object_); });
  // A failed create clears object_ so release never calls into it.
  if (status != kResultOk)
    object_ = nullptr;
  return status;
}

int32_t AudioModule::open() {
  return guarded("open", [&] { return callSlot<int32_t>(object_, slot::Open); });
}

int32_t AudioModule::setBuffer(int32_t pinId, float* buffer) {
  return guarded("setBuffer", [&] { return callSlot<int32_t>(object_, slot::SetBuffer, pinId, buffer); });
}

void AudioModule::processGuarded(int32_t count, TimedEvent* events) {
  guarded("process",
          [&] { callSlot<void>(object_, slot::Process, count, static_cast<const TimedEvent*>(events)); });
}

int32_t AudioModule::receiveGuiMessage(int32_t id, int32_t size, const void* data) {
  return guarded("receiveGuiMessage",
                 [&] { return callSlot<int32_t>(object_, slot::ReceiveGuiMessage, id, size, data); });
}

int32_t AudioModule::release() {
  if (!object_)
    return 0;
  int32_t r = guarded("release", [&] { return host::release(object_); });
  // object_ is cleared whatever the release count returned.
  object_ = nullptr;
  return r;
}

}  // namespace host
