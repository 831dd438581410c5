/*
 * Implements the newest kit's audio module base, its pins and its sample loop. The host drives an
 * MpBase through process, which cuts each block at event time stamps, runs the current routine on
 * the stretches between them and hands each group of same-time events to the pins in before, main
 * and after passes. Pins numbered with initializePin live in pins_, keyed by id, and reach the
 * host through host_ at a block position. subProcess_ switches between the installed routine and
 * subProcessPreSleep as audio pins start and stop streaming, so a module with nothing streaming
 * runs out a countdown and then asks the host to let it sleep.
 */
#include "mp_sdk_audio.h"

#include <algorithm>
#include <stdexcept>

// Debug checks print the unit and line the kit's users know them by.
#define MP_AUDIO_CHECK(cond, text, line) MP_CHECK(cond, text, "mp_sdk_audio.cpp", line)

namespace wbmi {

// ---------------------------------------------------------------- core

MpPluginCore::MpPluginCore(IMpUnknown* host) {
  void* audioHost = nullptr;
  // A missing host or audio interface throws, so every constructed core holds a non-null host_,
  // which the destructor releases.
  if (!host || host->queryInterface(MP_IID_AUDIO_HOST, &audioHost) != MP_RESULT_OK || !audioHost)
    throw std::runtime_error("host Interfaces not supported");
  host_ = static_cast<IMpAudioHost*>(audioHost);
}

MpPluginCore::~MpPluginCore() { host_->release(); }

int32_t MpPluginCore::queryInterface(const MpGuid& iid, void** object) {
  // A null out-pointer fails before anything is written.
  if (!object)
    return MP_RESULT_FAIL;
  // Only the base and plugin interfaces are offered; each success adds a reference that the caller
  // must release.
  if (iid == MP_IID_UNKNOWN || iid == MP_IID_PLUGIN) {
    *object = static_cast<IMpPlugin*>(this);
    addRef();
    return MP_RESULT_OK;
  }
  *object = nullptr;
  return MP_RESULT_UNSUPPORTED;
}

int32_t MpPluginCore::addRef() { return ++refCount_; }

int32_t MpPluginCore::release() {
  // The count starts at zero, so the last release deletes the object, and the early return keeps
  // freed members from being read.
  if (--refCount_ == 0) {
    delete this;
    return 0;
  }
  return refCount_;
}

int32_t MpPluginCore::open() {
#if WB_MP_DEBUG
  debugIsOpen_ = true;
#endif
  return MP_RESULT_OK;
}

int32_t MpPluginCore::setBuffer(int32_t pinId, float* buffer) {
  // Nothing thrown may reach the host, so any exception becomes MP_RESULT_FAIL, as does an id that
  // no pin registered.
  try {
    auto it = pins_.find(pinId);
    if (it == pins_.end())
      return MP_RESULT_FAIL;
    it->second->setBuffer(buffer);
    return MP_RESULT_OK;
  } catch (...) {
    return MP_RESULT_FAIL;
  }
}

int32_t MpPluginCore::receiveGuiMessage(int32_t, int32_t, const void*) { return MP_RESULT_OK; }

void MpPluginCore::onMidiInput(int, const unsigned char*, int) {}

void MpPluginCore::onPinsChanged() {}

void MpPluginCore::onStartEvent() {
  // pins_ is an ordered map, so outputs announce their first value or streaming state in ascending
  // id order.
  for (auto& [id, pin] : pins_)
    if (pin->getDirection() == DR_OUT)
      pin->sendFirstValue();
}

void MpPluginCore::initializePin(int pinId, MpPinBase& pin, EventHandler handler) {
  // The pin is numbered even when the id is taken, but emplace keeps the existing entry, so only
  // the first pin of an id receives events.
  pin.initialize(this, pinId, handler);
  pins_.emplace(pinId, &pin);
}

void MpPluginCore::dispatchMidiEvent(const MpTimedEvent* e) {
  MP_AUDIO_CHECK(e->eventType == EVENT_MIDI, "e->eventType == EVENT_MIDI", 251);
  // A message that claims more than the record holds has nothing to read.
  if (e->dataSize < 0 || (!e->externalData && e->dataSize > static_cast<int>(sizeof e->inlineData)))
    return;
  // External data is used when present; otherwise the bytes sit inline in the event.
  auto message = static_cast<const unsigned char*>(e->externalData ? e->externalData : e->inlineData);
  onMidiInput(e->pinId, message, e->dataSize);
}

// The countdown becomes the host block size, so the pre-sleep routine runs the installed routine
// for one more full block before asking to sleep.
void MpPluginCore::restartSleepCountdown() { sleepCountdown_ = getBlockSize(); }

int MpPluginCore::getBlockPosition() {
  MP_AUDIO_CHECK(blockPosExact_, "blockPosExact_ && \"err: unspecified block-position.\"", 296);
  return blockPos_;
}

int MpPluginCore::getBlockSize() {
  int32_t blockSize = 0;
  host_->getBlockSize(&blockSize);
  return blockSize;
}

float MpPluginCore::getSampleRate() {
  float sampleRate = 0.0f;
  host_->getSampleRate(&sampleRate);
  return sampleRate;
}

static bool isPinEvent(const MpTimedEvent* e) {
  // Only event types from EVENT_PIN_VALUE to EVENT_MIDI are looked up by pin id; all others are
  // left to the module itself.
  return e->eventType >= EVENT_PIN_VALUE && e->eventType <= EVENT_MIDI;
}

static MpPinBase* pinOf(const std::map<int, MpPinBase*>& pins, const MpTimedEvent* e) {
  if (!isPinEvent(e))
    return nullptr;
  auto it = pins.find(e->pinId);
  // An event for an id that no pin registered yields null and is dropped in every pass.
  return it == pins.end() ? nullptr : it->second;
}

void MpPluginCore::preProcessEvent(const MpTimedEvent* e) {
  if (MpPinBase* pin = pinOf(pins_, e))
    pin->preEvent(e);
}

void MpPluginCore::processEvent(const MpTimedEvent* e) {
  // EVENT_START is tested only when no registered pin took the event.
  if (MpPinBase* pin = pinOf(pins_, e))
    pin->handleEvent(e);
  else if (e->eventType == EVENT_START)
    onStartEvent();
}

void MpPluginCore::postProcessEvent(const MpTimedEvent* e) {
  if (MpPinBase* pin = pinOf(pins_, e))
    pin->postEvent(e);
}

// ---------------------------------------------------------------- MpBase

MpBase::MpBase(IMpUnknown* host) : MpPluginCore(host) {}

void MpBase::process(int32_t count, const MpTimedEvent* events) {
  MP_AUDIO_CHECK(count > 0, "count > 0", 53);
  // A block with no samples is reported and ignored.
  if (count <= 0)
    return;
  try {
    // Between event groups there is no current time, so pin calls that pass -1 are reported.
    setBlockPosExact(false);
    int position = 0;
    int remain = count;
    const MpTimedEvent* e = events;
    while (e) {
      MP_AUDIO_CHECK(e->timeDelta < count, "next_event->timeDelta < count", 71);
      // Times behind the position are taken as the position and times past
      // the block end it: a routine never runs outside the block.
      const int t = std::clamp(e->timeDelta, position, static_cast<int>(count));
      // An event at the current position runs no routine. Example: count 64 with events at 10, 10
      // and 30 runs the routine on 0..9 (10 frames), the group at 10, then 10..29 (20 frames), the
      // group at 30, and finally 30..63 with the remaining 34.
      if (t > position) {
        // atBlockEnd_ false tells the pre-sleep routine that more of this block follows, so it
        // must not request sleep inside this stretch.
        atBlockEnd_ = false;
        (this->*subProcess_)(position, t - position);
        atBlockEnd_ = true;
        remain -= t - position;
        position = t;
        MP_AUDIO_CHECK(remain != 0, "remain != 0", 84);
        // An event clamped to the block end leaves nothing to run, and the loop returns before
        // that event's group is handled.
        if (remain <= 0)
          return;
      }
      // The group takes every following event stamped at or before t, so events clamped forward
      // join it instead of forming groups of their own.
      const MpTimedEvent* end = e->next;
      while (end && end->timeDelta <= t)
        end = end->next;
      // blockPos_ becomes the group's time, the position that -1 stands for in the pin calls made
      // by handlers.
      blockPos_ = t;
      runGroup(e, end);
      e = end;
    }
    (this->*subProcess_)(position, remain);
  } catch (...) {
    // Nothing may cross into the host; the block is simply cut short.
    atBlockEnd_ = true;
    setBlockPosExact(false);
  }
}

// All events of one time stamp: every before pass, then every main pass, the
// module told once, then every after pass.
void MpBase::runGroup(const MpTimedEvent* first, const MpTimedEvent* end) {
  // The block position counts as exact only during the three passes.
  setBlockPosExact(true);
  bool pinsChanged = false;
  for (const MpTimedEvent* e = first; e != end; e = e->next) {
    // Only types from EVENT_PIN_VALUE to EVENT_STREAM_STOP count, and onPinsChanged runs once
    // however many of them arrive.
    pinsChanged = pinsChanged || (e->eventType >= EVENT_PIN_VALUE && e->eventType <= EVENT_STREAM_STOP);
    // All before passes run first, so handlers and onPinsChanged see every value of this time
    // stamp already stored.
    preProcessEvent(e);
  }
  for (const MpTimedEvent* e = first; e != end; e = e->next)
    processEvent(e);
  if (pinsChanged)
    onPinsChanged();
  for (const MpTimedEvent* e = first; e != end; e = e->next)
    postProcessEvent(e);
  setBlockPosExact(false);
}

void MpBase::onStreamingCountChange(bool isStreaming) {
  // Each start adds one and each stop subtracts one; pins report only real changes, so repeats do
  // not skew the count.
  streamingCount_ += isStreaming ? 1 : -1;
  // With something streaming and sleep not forced, the installed routine runs directly; otherwise
  // pre-sleep takes over and counts down toward sleep.
  if (streamingCount_ != 0 && sleepMode_ != MP_SLEEP_ALLOWED)
    subProcess_ = savedSubProcess_;
  else
    subProcess_ = &MpBase::subProcessPreSleep;
}

void MpBase::installSubProcess(SubProcess func) {
  // As the module's own routine the pre-sleep routine would run itself forever.
  if (func == &MpBase::subProcessPreSleep) {
    MP_AUDIO_CHECK(subProcess_ == savedSubProcess_, "func != &MpBase::subProcessPreSleep", 453);
    return;
  }
  // Equal pointers mean the installed routine is current, so func takes effect at once; while
  // pre-sleep is current it stays so and runs func instead.
  if (subProcess_ == savedSubProcess_)
    subProcess_ = func;
  savedSubProcess_ = func;
}

void MpBase::allowSleep(bool allowed) {
  if (allowed) {
    // Allowing sleep switches to pre-sleep at once; disallowing leaves the routine alone, and
    // pre-sleep restores the installed one on its next run because it can no longer sleep.
    subProcess_ = &MpBase::subProcessPreSleep;
    sleepMode_ = MP_SLEEP_ALLOWED;
  } else {
    sleepMode_ = MP_SLEEP_NEVER;
  }
}

// The default installed routine touches no buffer.
void MpBase::subProcessNone(int, int) {}

void MpBase::subProcessPreSleep(int bufferOffset, int sampleFrames) {
  for (;;) {
    // MP_SLEEP_AUTO sleeps only while no audio pin streams; MP_SLEEP_NEVER never does.
    const bool canSleep =
        sleepMode_ == MP_SLEEP_ALLOWED || (sleepMode_ == MP_SLEEP_AUTO && streamingCount_ == 0);
    if (!canSleep) {
      // Waking hands the rest of this stretch to the installed routine and makes it current again.
      subProcess_ = savedSubProcess_;
      if (sampleFrames > 0)
        (this->*savedSubProcess_)(bufferOffset, sampleFrames);
      return;
    }
    if (sleepCountdown_ <= 0) {
      // At the block end a spent countdown requests sleep, and any frames left in this stretch are
      // not processed. Example: countdown 64 and a last stretch of 100 frames runs 64, then
      // requests sleep and skips 36.
      if (atBlockEnd_) {
        host_->requestSleep();
        return;
      }
      // The stretch ends at a further event of this block: run through it.
      sleepCountdown_ = sampleFrames;
    }
    if (sampleFrames == 0)
      return;
    // The routine runs in pieces no longer than what remains of the countdown.
    const int n = std::min(sampleFrames, sleepCountdown_);
    sampleFrames -= n;
    sleepCountdown_ -= n;
    (this->*savedSubProcess_)(bufferOffset, n);
    bufferOffset += n;
  }
}

// ---------------------------------------------------------------- pins

void MpPinBase::preEvent(const MpTimedEvent*) {}

void MpPinBase::handleEvent(const MpTimedEvent* e) {
  // A pin without a handler, or one never numbered, ignores the event.
  if (eventHandler_ && plugin_)
    (plugin_->*eventHandler_)(e);
}

void MpPinBase::postEvent(const MpTimedEvent*) {}

void MpPinBase::initialize(MpPluginCore* plugin, int pinId, EventHandler handler) {
  // A repeated initialize is reported, but the pin is numbered again all the same.
  MP_AUDIO_CHECK(id_ == -1, "id_ == -1 && \"pin initialized twice?\"", 317);
  eventHandler_ = handler;
  id_ = pinId;
  plugin_ = plugin;
  // Inputs without an explicit handler take their type's default: dispatchMidiEvent for MIDI
  // inputs, none for audio and control inputs.
  if (!eventHandler_ && getDirection() == DR_IN)
    eventHandler_ = defaultHandler();
}

void MpPinBase::sendRawValue(int size, const void* data, int blockPosition) {
  if (!plugin_)  // never numbered: no host to talk to
    return;
  if (blockPosition == -1) {
    MP_AUDIO_CHECK(plugin_->blockPosExact_,
                   "plugin_->blockPosExact_ && \"err: Please use - pin.setValue( value, someBufferPosition );\"",
                   340);
    // -1 takes blockPos_, the time of the most recent event group.
    blockPosition = plugin_->blockPos_;
  }
  plugin_->host_->setPinValue(blockPosition, id_, size, data);
}

template <int Direction>
void MpAudioPin<Direction>::preEvent(const MpTimedEvent* e) {
  if constexpr (Direction == DR_OUT) {
    (void)e;
    // Output audio pins are not expected to receive events; the call only reports.
    MP_AUDIO_CHECK(false, "false && \"illegal call on output pins\"", 671);
  } else {
    if (e->eventType != EVENT_STREAM_START && e->eventType != EVENT_STREAM_STOP)
      return;
    // Any streaming event marks the input updated, even when the state is unchanged.
    isUpdated_ = true;
    const bool streaming = e->eventType == EVENT_STREAM_START;
    // A repeated start or stop changes nothing, so the module's streaming count stays balanced.
    if (streaming == isStreaming_)
      return;
    isStreaming_ = streaming;
    plugin_->onStreamingCountChange(streaming);
  }
}

template <int Direction>
void MpAudioPin<Direction>::postEvent(const MpTimedEvent* e) {
  // Only streaming events clear the flag, so an input reads as updated from construction until its
  // first streaming event's after pass.
  if (e->eventType == EVENT_STREAM_START || e->eventType == EVENT_STREAM_STOP)
    isUpdated_ = false;
}

template <int Direction>
float MpAudioPin<Direction>::getValue(int bufferPos) const {
  if (bufferPos < 0) {
    MP_AUDIO_CHECK(plugin_->blockPosExact_,
                   "plugin_->blockPosExact_ && \"err: Please use - pin.getValue( someBufferPosition );\"", 306);
    // A negative position reads the sample at the current group's time.
    bufferPos = plugin_->blockPos_;
  }
  MP_AUDIO_CHECK(bufferPos < plugin_->getBlockSize(),
                 "bufferPos < plugin_->getBlockSize() && \"err: Don't access past end of buffer\"", 310);
  return buffer_[bufferPos];
}

template <int Direction>
void MpAudioPin<Direction>::setStreaming(bool isStreaming, int blockPosition) {
  if constexpr (Direction == DR_IN) {
    (void)isStreaming;
    (void)blockPosition;
    MP_AUDIO_CHECK(false, "false && \"can't setStreaming() on an INPUT pin.\"", 441);
  } else {
    MP_AUDIO_CHECK(plugin_, "plugin_ && \"Don't forget initializePin() in your DSP class constructor for each pin\"",
                   410);
    if (!plugin_)  // never numbered: no host to talk to
      return;
    MP_AUDIO_CHECK(plugin_->debugIsOpen_, "plugin_->debugIsOpen_ && \"Can't setStreaming() until after module open().\"",
                   411);
    if (blockPosition == -1) {
      MP_AUDIO_CHECK(
          plugin_->blockPosExact_,
          "plugin_->blockPosExact_ && \"err: Please use - pin.setStreaming( isStreaming, someBufferPosition );\"", 415);
      blockPosition = plugin_->blockPos_;
    }
    MP_AUDIO_CHECK(blockPosition >= 0 && blockPosition < plugin_->getBlockSize(),
                   "blockPosition >= 0 && blockPosition < plugin_->getBlockSize() && \"block posistion must be "
                   "within current block\"",
                   419);
    // Only a real change adjusts the module's streaming count; outputs count as well as inputs.
    if (isStreaming != isStreaming_) {
      isStreaming_ = isStreaming;
      plugin_->onStreamingCountChange(isStreaming);
    }
    // Every call that leaves the pin silent, changed or not, restarts the countdown, so the
    // installed routine runs for one more block before sleep.
    if (!isStreaming_)
      plugin_->restartSleepCountdown();
    // The host is told on every call, even when the state did not change.
    plugin_->host_->setPinStreamingState(blockPosition, id_, isStreaming_);
  }
}

template <int Direction>
void MpAudioPin<Direction>::setValueRaw(int, const void*) {
  MP_CHECK(false, "false && \"Audio-rate pins_ don't support setValueRaw\"", "mp_sdk_audio.h", 228);
}

// Both directions are instantiated here because the template's out-of-line members are defined
// only in this file.
template class MpAudioPin<DR_IN>;
template class MpAudioPin<DR_OUT>;

void MidiInPin::setBuffer(float*) {
  // MIDI pins have no sample buffer, so setBuffer for them only reports.
  MP_CHECK(false, "false && \"MIDI pins_ don't have a buffer\"", "mp_sdk_audio.h", 306);
}

EventHandler MidiOutPin::defaultHandler() {
  // initialize asks for a default handler only for inputs, so this runs only when called directly.
  MP_CHECK(false, "false && \"output pins don't need event handler\"", "mp_sdk_audio.h", 323);
  return nullptr;
}

void MidiOutPin::send(const unsigned char* data, int size, int blockPosition) {
  if (!plugin_)  // never numbered: no host to talk to
    return;
  MP_AUDIO_CHECK(blockPosition >= -1, "blockPosition >= -1 && \"MIDI Out pin can't use negative timestamps\"", 392);
  // -1 uses the current group's time; any other position goes to the host unchanged.
  if (blockPosition == -1) {
    MP_AUDIO_CHECK(plugin_->blockPosExact_,
                   "plugin_->blockPosExact_ && \"err: Please use - midiPin.send( data, size, someBufferPosition );\"",
                   395);
    blockPosition = plugin_->blockPos_;
  }
  plugin_->host_->setPinValue(blockPosition, id_, size, data);
}

}  // namespace wbmi
