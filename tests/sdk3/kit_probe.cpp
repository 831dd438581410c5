// A module on the audio kit that tells the host what the kit did to it: each
// pass an event went through, each run of its routine, each streaming count
// change. It also misuses the kit on command, so the debug checks and what a
// release build does instead can be watched through the library's exports.
#include <cstring>

#include "kit_probe.h"
#include "mp_sdk_audio.h"

using namespace wbmi;
using namespace probe;

namespace {

// Declared ahead so Traced can hold a Probe pointer; its pass handlers are defined after Probe,
// once trace is known.
class Probe;

// A pin that reports its before and after passes.
template <class Pin>
class Traced : public Pin {
 public:
  // name_ tags this pin's traces; the pin id comes separately from initializePin, so a pin placed
  // under another id still reports its own name.
  Traced(Probe* probe, int32_t name) : probe_(probe), name_(name) {}
  void preEvent(const MpTimedEvent* e) override;
  void postEvent(const MpTimedEvent* e) override;

 private:
  Probe* probe_;
  int32_t name_;
};

class Probe : public MpBase {
 public:
  explicit Probe(IMpUnknown* host)
      : MpBase(host),
        in0_(this, kNameIn0),
        in1_(this, kNameIn1),
        dup_(this, kNameDup),
        out0_(this, kNameOut0),
        action_(this, kNameAction),
        float_(this, kNameFloat) {
    initializePin(kIn0, in0_, &Probe::onEvent);
    initializePin(kIn1, in1_, &Probe::onEvent);
    initializePin(kOut0, out0_);
    initializePin(kOut1, out1_);
    initializePin(kAction, action_, &Probe::onAction);
    initializePin(kFloatIn, float_, &Probe::onEvent);
    initializePin(kIntOut, intOut_);
    initializePin(kMidiIn, midiIn_);
    initializePin(kMidiOut, midiOut_);
    initializePin(kTrace, trace_);
    // dup_ is traced under its own name, so any pass with kNameDup in the trace would show that it
    // had taken the id.
    initializePin(kIn1, dup_, &Probe::onEvent);  // the first pin under an id keeps it
  }

  // At the events' position unless given one.
  void trace(int32_t tag, int32_t a = 0, int32_t b = 0, int32_t c = 0, int position = -1) {
    // The Trace record's raw bytes go out as one message on the trace pin, so the host reads the
    // tag and the three values back in order.
    const Trace t{tag, a, b, c};
    trace_.send(reinterpret_cast<const unsigned char*>(&t), sizeof t, position < 0 ? blockPos_ : position);
  }

  void onEvent(const MpTimedEvent* e) { trace(kTraceHandle, e->pinId, e->eventType); }

  void onAction(const MpTimedEvent* e) {
    onEvent(e);
    int32_t action = 0;
    // Only a 4-byte payload is read as an action; external data is used when present, else the
    // inline bytes, and any other size performs action 0.
    if (e->dataSize == 4)
      std::memcpy(&action, e->externalData ? e->externalData : e->inlineData, 4);
    perform(action);
  }

  void onPinsChanged() override {
    // One bit per updated input: in0 is 1, in1 2, action 4 and float 8, so action and float
    // updated together report 12.
    const int32_t flags = (in0_.isUpdated() ? 1 : 0) | (in1_.isUpdated() ? 2 : 0) | (action_.isUpdated() ? 4 : 0) |
                          (float_.isUpdated() ? 8 : 0);
    const float f = float_.getValue();
    int32_t bits;
    // The float goes into the trace as its bit pattern, so the exact value reaches the host.
    std::memcpy(&bits, &f, 4);
    trace(kTraceChanged, flags, bits, action_.getValue());
  }

  void onStreamingCountChange(bool isStreaming) override {
    // The base runs first, so the traced streamingCount_ is the value after its handling.
    MpBase::onStreamingCountChange(isStreaming);
    trace(kTraceCount, isStreaming, streamingCount_);
  }

  void onMidiInput(int pinId, const unsigned char* message, int size) override {
    int32_t first = 0;
    // At most the first four bytes are copied; a three-byte message leaves the rest of first zero.
    std::memcpy(&first, message, size < 4 ? size : 4);
    trace(kTraceMidi, pinId, size, first);
  }

  // Routine A (1) writes 1 to out0 and copies in0 to out1; routine B (2)
  // writes 2 and doubles.
  template <int32_t Routine>
  void routine(int offset, int count) {
    routineStart(offset, count, Routine);
    float* out0 = out0_.getBuffer();
    float* out1 = out1_.getBuffer();
    const float* in0 = in0_.getBuffer();
    // stopIn_ caps the samples written; for example, with 10 left and blocks of 8, the first call
    // writes 8, the second writes 2 and, with sleepAtStop_ set, asks the host to sleep once, and
    // later calls write none.
    if (stopIn_ >= 0) {
      count = stopIn_ < count ? stopIn_ : count;
      stopIn_ -= count;
      if (stopIn_ == 0 && sleepAtStop_) {
        sleepAtStop_ = false;
        host_->requestSleep();
      }
    }
    for (int i = offset; i < offset + count; ++i) {
      out0[i] = static_cast<float>(Routine);
      out1[i] = static_cast<float>(Routine) * in0[i];
    }
  }

 private:
  void routineStart(int offset, int count, int32_t routine) {
    // Traced on every call, before any writing; only the call at offset 0 goes on to run a pending
    // misuse.
    trace(kTraceRoutine, count, atBlockEnd_, routine, offset);
    if (offset != 0)
      return;
    const int32_t pending = pending_;
    // Cleared before acting, so each stored action runs once, in the first routine call that
    // starts at offset 0.
    pending_ = kNone;
    switch (pending) {
      case kSendRawInRoutine: {
        const int32_t v = 7;
        intOut_.sendRawValue(4, &v);
        break;
      }
      case kGetValueInRoutine: {
        const float v = in0_.getValue();
        int32_t bits;
        std::memcpy(&bits, &v, 4);
        trace(kTraceResult, pending, bits, 0, offset);
        break;
      }
      case kStreamInRoutine:
        out0_.setStreaming(true);
        break;
      case kSendInRoutine:
        midiOut_.send(kNoteOn, sizeof kNoteOn);
        break;
      case kBlockPosInRoutine:
        trace(kTraceResult, pending, getBlockPosition(), 0, offset);
        break;
      default:
        break;
    }
  }

  // Actions the switch names act at once, inside the event; any other is kept in pending_ for the
  // next routine call at offset 0.
  void perform(int32_t action) {
    switch (action) {
      case kInstallA: installSubProcess(&Probe::routine<1>); break;
      case kInstallB: installSubProcess(&Probe::routine<2>); break;
      case kAllowSleep: allowSleep(true); break;
      case kNeverSleep: allowSleep(false); break;
      case kAllowThenNever:
        allowSleep(true);
        allowSleep(false);
        break;
      case kStreamOn: out0_.setStreaming(true); break;
      case kStreamOff: out0_.setStreaming(false); break;
      case kSleepAfterA:
        installSubProcess(&Probe::routine<1>);
        out0_.setStreaming(false);
        allowSleep(true);
        break;
      case kStopWritingLater:
      case kSleepLater:
        installSubProcess(&Probe::routine<1>);
        out0_.setStreaming(true);
        out1_.setStreaming(true);
        // Both outputs stream while routine A writes kStopAfter more samples; kSleepLater also
        // asks the host to sleep once those are written.
        stopIn_ = kStopAfter;
        sleepAtStop_ = action == kSleepLater;
        break;
      case kStreamOffTwice:
        out0_.setStreaming(false);
        out0_.setStreaming(false);
        break;
      case kInstallPreSleep: {
        installSubProcess(&MpBase::subProcessPreSleep);
        // Reports whether the installed routine still equals routine A and whether it now equals
        // the kit's pre-sleep routine.
        const SubProcess installed = installedSubProcess();
        trace(kTraceResult, action, installed == static_cast<SubProcess>(&Probe::routine<1>),
              installed == &MpBase::subProcessPreSleep);
        break;
      }
      case kSetIntOut: intOut_.setValue(42); break;
      case kSendMidi: midiOut_.send(kNoteOn, sizeof kNoteOn); break;
      case kAskHost: {
        const float rate = getSampleRate();
        int32_t bits;
        std::memcpy(&bits, &rate, 4);
        trace(kTraceResult, action, bits, getBlockSize());
        break;
      }
      case kReinitPin: initializePin(kReinitId, in0_, &Probe::onEvent); break;
      case kGetValuePastEnd: trace(kTraceResult, action, static_cast<int32_t>(in0_.getValue(getBlockSize()))); break;
      case kGetUnnumbered: trace(kTraceResult, action, unnumberedIn_.getValue()); break;
      case kStreamUnnumbered: unnumberedOut_.setStreaming(true); break;
      case kStreamPastEnd: out0_.setStreaming(true, getBlockSize()); break;
      case kSendNegative: midiOut_.send(kNoteOn, sizeof kNoteOn, -2); break;
      case kInputSetStreaming:
        in0_.setStreaming(false);
        trace(kTraceResult, action, in0_.isStreaming());
        break;
      case kOutDefaultHandler: trace(kTraceResult, action, midiOut_.defaultHandler() == nullptr); break;
      case kAudioSetValueRaw: {
        const float v = 5.0f;
        in0_.setValueRaw(4, &v);
        trace(kTraceResult, action);
        break;
      }
      case kCallUnnamed: host_->reserved(); break;
      case kChangeFpControl: {
        // Flush-to-zero on, and not put back.
        unsigned mxcsr;
        __asm__ volatile("stmxcsr %0" : "=m"(mxcsr));
        // Read, set bits, write back, so the other MXCSR bits keep their values.
        mxcsr |= 0x8040;
        __asm__ volatile("ldmxcsr %0" : : "m"(mxcsr));
        break;
      }
      default:
        pending_ = action;  // the in-routine misuses
        break;
    }
  }

  static constexpr unsigned char kNoteOn[3] = {0x90, 0x3C, 0x64};

  Traced<AudioInPin> in0_;
  Traced<AudioInPin> in1_;
  Traced<AudioInPin> dup_;
  Traced<AudioOutPin> out0_;
  AudioOutPin out1_;
  Traced<IntInPin> action_;
  Traced<FloatInPin> float_;
  IntOutPin intOut_;
  MidiInPin midiIn_;
  MidiOutPin midiOut_;
  MidiOutPin trace_;
  IntInPin unnumberedIn_;    // never given to initializePin
  AudioOutPin unnumberedOut_;
  // An action held for the next routine start at offset 0; kNone when nothing waits.
  int32_t pending_ = kNone;
  int stopIn_ = -1;  // samples routine A still writes; -1: no end
  // Set only by kSleepLater, and cleared once sleep is requested.
  bool sleepAtStop_ = false;
};

template <class Pin>
void Traced<Pin>::preEvent(const MpTimedEvent* e) {
  // Traced before the pin's own pass runs, in both the pre and post passes.
  probe_->trace(kTracePre, name_, e->eventType, e->pinId);
  Pin::preEvent(e);
}

template <class Pin>
void Traced<Pin>::postEvent(const MpTimedEvent* e) {
  probe_->trace(kTracePost, name_, e->eventType, e->pinId);
  Pin::postEvent(e);
}

// Registers at library load, during static initialisation, in the DSP slot for Kit Probe.
const int32_t registered = registerDspCreator(u"Kit Probe", createModule<Probe>);

}  // namespace
