/*
 * Implements the host's audio interface that modules call while processing. Each slot function
 * recovers its AudioHost from the interface pointer, builds an AudioHostCall stamped with the
 * current block start, hands it to the watcher and, while logging is on, appends it to the log.
 * The slot table's order must match the numbers in slot: three IUnknown slots, then SetPinValue at
 * 3 through GetSampleRate at 8. Counters track streaming reports, sleep requests, unnamed-slot
 * calls and size or rate queries, and streamingPins_ keeps each pin whose last report was
 * streaming.
 */
#include "newest_audio_host.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace host {

int32_t AudioHostCall::intValue() const {
  int32_t v = 0;
  // At most four bytes are copied; shorter data leaves the rest zero, and empty data gives 0.
  std::memcpy(&v, data.data(), std::min<size_t>(data.size(), sizeof v));
  return v;
}

float AudioHostCall::floatValue() const {
  float v = 0;
  std::memcpy(&v, data.data(), std::min<size_t>(data.size(), sizeof v));
  return v;
}

std::string AudioHostCall::describe() const {
  // sample() adds the position to the block start: a block at 128 with position 10 and pin 2 reads
  // "sample 138: pin 2".
  std::string at = "sample " + std::to_string(sample()) + ": pin " + std::to_string(pinId);
  std::string block = "block at sample " + std::to_string(blockStart);
  switch (kind) {
    case Kind::SetPinStreamingState:
      return at + (streaming ? " streams" : " stops streaming");
    case Kind::SetPinValue: {
      // Exactly four bytes print as an integer; any other length prints each byte in hex, so bytes
      // 1, 2, 3 give " message 01 02 03".
      if (data.size() == 4)
        return at + " value " + std::to_string(intValue());
      std::string text = at + " message";
      // " %02x" needs three characters plus the terminator.
      char byte[4];
      for (uint8_t b : data) {
        std::snprintf(byte, sizeof byte, " %02x", b);
        text += byte;
      }
      return text;
    }
    case Kind::RequestSleep:
      return block + ": requests sleep";
    case Kind::Unnamed:
      break;
  }
  // Unnamed breaks out of the switch to reach this line.
  return block + ": called the unnamed host slot 6";
}

// The position in this table is the slot number a module calls, so entries must stay in slot
// order.
const AnySlot AudioHost::kTable[] = {
    slotOf(&HostObject::queryInterfaceSlot),
    slotOf(&HostObject::addRefSlot),
    slotOf(&HostObject::releaseSlot),
    slotOf(&AudioHost::setPinValueSlot),
    slotOf(&AudioHost::setPinStreamingStateSlot),
    slotOf(&AudioHost::requestSleepSlot),
    slotOf(&AudioHost::unnamedSlot),
    slotOf(&AudioHost::getBlockSizeSlot),
    slotOf(&AudioHost::getSampleRateSlot),
};

AudioHost::AudioHost(int sampleRate, int blockSize)
    : audio_{kTable, this}, sampleRate_(static_cast<float>(sampleRate)), blockSize_(blockSize) {
  // Offering the interface under kIidAudioHost is what modules reach through this object.
  offer(kIidAudioHost, &audio_);
}

AudioHostCall AudioHost::call(AudioHostCall::Kind kind, int32_t position, int32_t pinId) const {
  AudioHostCall c;
  c.kind = kind;
  // The call takes the block start current at the time of the call, so setBlockStart must run
  // before each block is processed.
  c.blockStart = blockStart_;
  c.position = position;
  c.pinId = pinId;
  return c;
}

void AudioHost::record(AudioHostCall&& c) {
  // The watcher sees every call even while the log is off.
  if (watcher_)
    watcher_(c);
  if (keepCalls_)
    calls_.push_back(std::move(c));
}

std::vector<AudioHostCall> AudioHost::callsOf(AudioHostCall::Kind kind, int pinId) const {
  std::vector<AudioHostCall> out;
  for (const AudioHostCall& c : calls_)
    if (c.kind == kind && (pinId < 0 || c.pinId == pinId))
      out.push_back(c);
  return out;
}

int32_t AudioHost::setPinValueSlot(void* self, int32_t position, int32_t pinId, int32_t size, const void* data) {
  AudioHost* h = of(self);
  AudioHostCall c = h->call(AudioHostCall::Kind::SetPinValue, position, pinId);
  // A size of zero or less, or null data, leaves the payload empty.
  if (size > 0 && data) {
    auto bytes = static_cast<const uint8_t*>(data);
    c.data.assign(bytes, bytes + size);
  }
  h->record(std::move(c));
  return kResultOk;
}

int32_t AudioHost::setPinStreamingStateSlot(void* self, int32_t position, int32_t pinId, int32_t streaming) {
  AudioHost* h = of(self);
  ++h->streamingReports_;
  auto& pins = h->streamingPins_;
  // Any earlier entry is removed before a streaming pin is added again, so each pin appears at
  // most once and the list holds only the last state.
  pins.erase(std::remove(pins.begin(), pins.end(), pinId), pins.end());
  if (streaming)
    pins.push_back(pinId);
  AudioHostCall c = h->call(AudioHostCall::Kind::SetPinStreamingState, position, pinId);
  c.streaming = streaming;
  h->record(std::move(c));
  return kResultOk;
}

bool AudioHost::streams(int32_t pinId) const {
  return std::find(streamingPins_.begin(), streamingPins_.end(), pinId) != streamingPins_.end();
}

int32_t AudioHost::requestSleepSlot(void* self) {
  AudioHost* h = of(self);
  ++h->sleepRequests_;
  // Position -1 makes sample() report the block start.
  h->record(h->call(AudioHostCall::Kind::RequestSleep, -1, -1));
  return kResultOk;
}

// No module may call it: say so at once, and the runner fails the run.
int32_t AudioHost::unnamedSlot(void* self) {
  AudioHost* h = of(self);
  ++h->unnamedCalls_;
  h->record(h->call(AudioHostCall::Kind::Unnamed, -1, -1));
  std::fprintf(stderr, "wbhost: a module called slot 6 of the audio host, which no module may call\n");
  // Returning kResultFail tells the module the call was refused.
  return kResultFail;
}

int32_t AudioHost::getBlockSizeSlot(void* self, int32_t* size) {
  AudioHost* h = of(self);
  ++h->blockSizeQueries_;
  // A null out pointer is still counted as a query but gets nothing written.
  if (size)
    *size = h->blockSize_;
  return kResultOk;
}

int32_t AudioHost::getSampleRateSlot(void* self, float* rate) {
  AudioHost* h = of(self);
  ++h->sampleRateQueries_;
  if (rate)
    *rate = h->sampleRate_;
  return kResultOk;
}

}  // namespace host
