// Newest-generation kit, audio side: the module base (MpPluginCore, MpBase),
// its event loop and sleep machinery, and the DSP pins.
//
// Writing a module:
//
//   class Gain : public MpBase {
//    public:
//     explicit Gain(IMpUnknown* host) : MpBase(host) {
//       initializePin(0, pinIn_);     // ids are the host's pin numbers
//       initializePin(1, pinGain_);
//       initializePin(2, pinOut_);
//     }
//     void onPinsChanged() override {
//       // Pick the routine from what streams; never test modes per sample.
//       installSubProcess(&Gain::subProcess);
//       pinOut_.setStreaming(pinIn_.isStreaming());
//     }
//     void subProcess(int bufferOffset, int sampleFrames) {
//       const float* in = pinIn_.getBuffer() + bufferOffset;
//       float* out = pinOut_.getBuffer() + bufferOffset;
//       ...
//     }
//    private:
//     AudioInPin pinIn_;
//     IntInPin pinGain_;
//     AudioOutPin pinOut_;
//   };
//   const int32_t registered = registerDspCreator(u"Gain", createModule<Gain>);
//
// - Pins are members, numbered once each with initializePin in the
//   constructor. An optional member-function handler runs in the main pass of
//   every event the pin receives; MIDI inputs default to onMidiInput.
// - A routine (SubProcess) processes samples offset .. offset+count-1 of every
//   pin buffer. The kit runs it between event times; install it from
//   onPinsChanged. A new module runs the pre-sleep routine until it installs
//   one and a pin streams.
// - Output pins talk to the host at a block position; -1 means the time of
//   the events being handled, so outside event handling (inside a routine)
//   give the position explicitly.
// - Everything here runs on the host's audio thread; nothing locks.
#pragma once

#include <cstdint>
#include <cstring>
#include <map>

#include "mp_sdk_common.h"

namespace wbmi {

// The host's audio interface. Results are never examined by the kit.
class IMpAudioHost : public IMpUnknown {
 public:
  // The output pin takes the value at that sample of the current block.
  virtual int32_t MP_STDCALL setPinValue(int32_t blockPosition, int32_t pinId, int32_t size,
                                         const void* data) = 0;
  // The output streams from that sample on, or holds its last sample.
  virtual int32_t MP_STDCALL setPinStreamingState(int32_t blockPosition, int32_t pinId,
                                                  int32_t isStreaming) = 0;
  // The module may be suspended until one of its inputs changes.
  virtual int32_t MP_STDCALL requestSleep() = 0;
  // Another host operation; the kit never calls it.
  virtual int32_t MP_STDCALL reserved() = 0;
  // The largest sample count of one process call.
  virtual int32_t MP_STDCALL getBlockSize(int32_t* blockSize) = 0;
  virtual int32_t MP_STDCALL getSampleRate(float* sampleRate) = 0;

 protected:
  ~IMpAudioHost() = default;
};

// The audio side of a module as the host drives it.
class IMpPlugin : public IMpUnknown {
 public:
  virtual int32_t MP_STDCALL open() = 0;
  // The pin's buffer for the following blocks; host-owned.
  virtual int32_t MP_STDCALL setBuffer(int32_t pinId, float* buffer) = 0;
  // One block: count samples, a time-ordered event list (or null).
  virtual void MP_STDCALL process(int32_t count, const MpTimedEvent* events) = 0;
  virtual int32_t MP_STDCALL receiveGuiMessage(int32_t id, int32_t size, const void* data) = 0;

 protected:
  ~IMpPlugin() = default;
};

enum : int32_t { MP_SLEEP_AUTO = -1, MP_SLEEP_NEVER = 0, MP_SLEEP_ALLOWED = 1 };

class MpPluginCore;
class MpBase;
class MpPinBase;

// A module member function run for each event its pin receives.
using EventHandler = void (MpPluginCore::*)(const MpTimedEvent* e);

// Holds the host, the pins and the event loop's state; MpBase adds the
// routine switch. Slot order of the virtual operations is the host's.
class MpPluginCore : public IMpPlugin {
 public:
  // Throws when the host does not offer its audio interface; the factory
  // answers that with MP_RESULT_FAIL.
  explicit MpPluginCore(IMpUnknown* host);
  MpPluginCore(const MpPluginCore&) = delete;
  MpPluginCore& operator=(const MpPluginCore&) = delete;

  int32_t MP_STDCALL queryInterface(const MpGuid& iid, void** object) override;
  int32_t MP_STDCALL addRef() override;
  int32_t MP_STDCALL release() override;
  int32_t MP_STDCALL open() override;
  int32_t MP_STDCALL setBuffer(int32_t pinId, float* buffer) override;
  void MP_STDCALL process(int32_t count, const MpTimedEvent* events) override = 0;
  int32_t MP_STDCALL receiveGuiMessage(int32_t id, int32_t size, const void* data) override;
  virtual ~MpPluginCore();
  virtual void onMidiInput(int pinId, const unsigned char* message, int size);
  // Once per time stamp at which a pin value or a streaming state arrived.
  virtual void onPinsChanged();
  // An audio pin started or stopped streaming.
  virtual void onStreamingCountChange(bool isStreaming) = 0;
  // Graph start: every output announces itself, in ascending id order.
  virtual void onStartEvent();

  // Numbers a pin; the first pin registered under an id receives its events.
  void initializePin(int pinId, MpPinBase& pin, EventHandler handler = nullptr);
  template <class Module>
  void initializePin(int pinId, MpPinBase& pin, void (Module::*handler)(const MpTimedEvent*)) {
    initializePin(pinId, pin, static_cast<EventHandler>(handler));
  }

  // The default handler of MIDI inputs: hands the message to onMidiInput.
  void dispatchMidiEvent(const MpTimedEvent* e);
  void restartSleepCountdown();

  int getBlockPosition();
  // Asked of the host on every call; the kit caches neither.
  int getBlockSize();
  float getSampleRate();

  // The three passes of one event, as the event loop runs them.
  void preProcessEvent(const MpTimedEvent* e);
  void processEvent(const MpTimedEvent* e);
  void postProcessEvent(const MpTimedEvent* e);

 protected:
  friend class MpPinBase;
  template <int Direction>
  friend class MpAudioPin;
  friend class MidiOutPin;

  IMpAudioHost* host_ = nullptr;
  std::map<int, MpPinBase*> pins_;
  int blockPos_ = 0;
  int sleepCountdown_ = 0;
  int streamingCount_ = 0;
  int sleepMode_ = MP_SLEEP_AUTO;
  bool atBlockEnd_ = true;
  int32_t refCount_ = 0;
#if WB_MP_DEBUG
  bool debugIsOpen_ = false;
  bool blockPosExact_ = true;
#endif

  void setBlockPosExact(bool exact) {
#if WB_MP_DEBUG
    blockPosExact_ = exact;
#else
    (void)exact;
#endif
  }
};

class MpBase : public MpPluginCore {
 public:
  // A routine: processes samples bufferOffset .. bufferOffset+sampleFrames-1.
  using SubProcess = void (MpBase::*)(int bufferOffset, int sampleFrames);

  explicit MpBase(IMpUnknown* host);

  void MP_STDCALL process(int32_t count, const MpTimedEvent* events) override;
  void onStreamingCountChange(bool isStreaming) override;

  // Makes func the module's routine. While the pre-sleep routine runs it
  // keeps running and runs func from then on.
  void installSubProcess(SubProcess func);
  template <class Module>
  void installSubProcess(void (Module::*func)(int, int)) {
    installSubProcess(static_cast<SubProcess>(func));
  }
  SubProcess installedSubProcess() const { return savedSubProcess_; }
  // true: sleep whatever streams; false: never sleep.
  void allowSleep(bool allowed);

  void subProcessNone(int bufferOffset, int sampleFrames);
  // Runs the module's routine for one more host block after the last pin
  // stops streaming, then asks the host to let the module sleep.
  void subProcessPreSleep(int bufferOffset, int sampleFrames);

 protected:
  SubProcess subProcess_ = &MpBase::subProcessPreSleep;
  SubProcess savedSubProcess_ = &MpBase::subProcessNone;

 private:
  void runGroup(const MpTimedEvent* first, const MpTimedEvent* end);
};

class MpPinBase {
 public:
  MpPinBase() = default;
  MpPinBase(const MpPinBase&) = delete;
  MpPinBase& operator=(const MpPinBase&) = delete;
  virtual ~MpPinBase() = default;

  virtual void setBuffer(float* buffer) = 0;
  // The before pass: every event of a time stamp reaches its pin here before
  // any handler runs.
  virtual void preEvent(const MpTimedEvent* e);
  virtual void handleEvent(const MpTimedEvent* e);
  // The after pass clears what the before pass flagged.
  virtual void postEvent(const MpTimedEvent* e);
  virtual int getDatatype() const = 0;
  virtual int getDirection() const = 0;
  virtual EventHandler defaultHandler() = 0;
  // Graph start, outputs only: announce the pin's state to the host.
  virtual void sendFirstValue() = 0;

  void initialize(MpPluginCore* plugin, int pinId, EventHandler handler);
  // Sends a value to the host; -1 is the time of the events being handled.
  void sendRawValue(int size, const void* data, int blockPosition = -1);
  int getId() const { return id_; }

 protected:
  int id_ = -1;
  MpPluginCore* plugin_ = nullptr;
  EventHandler eventHandler_ = nullptr;
};

template <int Direction>
class MpAudioPin : public MpPinBase {
 public:
  void setBuffer(float* buffer) override { buffer_ = buffer; }
  void preEvent(const MpTimedEvent* e) override;
  void postEvent(const MpTimedEvent* e) override;
  int getDatatype() const override { return DT_FSAMPLE; }
  int getDirection() const override { return Direction; }
  EventHandler defaultHandler() override { return nullptr; }
  void sendFirstValue() override { setStreaming(true, -1); }

  float* getBuffer() const { return buffer_; }
  // One sample; a negative position is the time of the events being handled.
  float getValue(int bufferPos = -1) const;
  bool isStreaming() const { return isStreaming_; }
  // Inputs: the streaming state arrived at the current time stamp.
  bool isUpdated() const { return isUpdated_; }
  // Outputs only: tells the host, on every call, whether the pin streams.
  void setStreaming(bool isStreaming, int blockPosition = -1);
  // Audio pins carry no single value.
  void setValueRaw(int size, const void* data);

 private:
  float* buffer_ = nullptr;
  bool isStreaming_ = false;
  // Until its first streaming event an input reports itself updated.
  bool isUpdated_ = Direction == DR_IN;
};

using AudioInPin = MpAudioPin<DR_IN>;
using AudioOutPin = MpAudioPin<DR_OUT>;

template <class T, int Datatype>
class MpControlPinBase : public MpPinBase {
  static_assert(sizeof(T) == 4, "control values are one 32-bit word");

 public:
  void setBuffer(float*) override {
    MP_CHECK(false, "false && \"Control-rate pins_ don't have a buffer\"", "mp_sdk_audio.h", 74);
  }
  void postEvent(const MpTimedEvent* e) override {
    if (e->eventType == EVENT_PIN_VALUE)
      isUpdated_ = false;
  }
  int getDatatype() const override { return Datatype; }
  EventHandler defaultHandler() override { return nullptr; }

  // A value of any other size leaves the held value.
  void setValueRaw(int size, const void* data) {
    MP_CHECK(size == static_cast<int>(sizeof(T)), "size == sizeof(T) && \"check pin datatype matches XML\"",
             "mp_sdk_common.h", 582);
    if (size == static_cast<int>(sizeof(T)) && data)
      std::memcpy(&value_, data, sizeof(T));
  }
  int getRawSize() const { return sizeof(T); }
  const void* getRawData() const { return &value_; }
  T getValue() const {
    MP_CHECK(id_ != -1, "id_ != -1 && \"remember initializePin() in constructor?\"", "mp_sdk_audio.h", 83);
    return value_;
  }
  bool isUpdated() const { return isUpdated_; }

 protected:
  T value_ = 0;
  bool isUpdated_ = false;
};

template <class T, int Direction, int Datatype>
class MpControlPin : public MpControlPinBase<T, Datatype> {
 public:
  void preEvent(const MpTimedEvent* e) override {
    if (e->eventType != EVENT_PIN_VALUE)
      return;
    this->setValueRaw(e->dataSize, e->externalData ? e->externalData : e->inlineData);
    this->isUpdated_ = true;
  }
  int getDirection() const override { return Direction; }
  void sendFirstValue() override { this->sendRawValue(this->getRawSize(), this->getRawData(), -1); }
  // Outputs: store and send at the block position (-1: the events' time).
  void setValue(T value, int blockPosition = -1) {
    this->value_ = value;
    this->sendRawValue(sizeof(T), &this->value_, blockPosition);
  }
};

using IntInPin = MpControlPin<int32_t, DR_IN, DT_INT>;
using FloatInPin = MpControlPin<float, DR_IN, DT_FLOAT>;
using IntOutPin = MpControlPin<int32_t, DR_OUT, DT_INT>;

class MidiInPin : public MpPinBase {
 public:
  void setBuffer(float*) override;
  int getDatatype() const override { return DT_MIDI; }
  int getDirection() const override { return DR_IN; }
  EventHandler defaultHandler() override { return &MpPluginCore::dispatchMidiEvent; }
  void sendFirstValue() override {}
};

class MidiOutPin : public MidiInPin {
 public:
  int getDirection() const override { return DR_OUT; }
  EventHandler defaultHandler() override;
  // One message to the host at the block position (-1: the events' time).
  void send(const unsigned char* data, int size, int blockPosition = -1);
};

}  // namespace wbmi
