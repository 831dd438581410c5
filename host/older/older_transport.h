// The transport and tempo an older-generation host reports to a module
// (the time-info opcode), moving with the sample clock while it plays.
#pragma once

#include <cstdint>

#include "older_abi.h"

namespace host {

struct OlderTransport {
  bool available = true;   // false: the host answers no record
  bool playing = false;
  double position = 0.0;   // quarter notes at the clock the transport was set at
  double tempo = 120.0;
  int32_t numerator = 4;
  int32_t denominator = 4;
};

class OlderTransportClock {
 public:
  void set(const OlderTransport& transport, uint32_t clock) {
    transport_ = transport;
    setAt_ = clock;
  }
  const OlderTransport& transport() const { return transport_; }
  // The record at `clock`, or null when the host has none to give.
  const older::TimeInfo* at(uint32_t clock, float sampleRate);

 private:
  OlderTransport transport_;
  uint32_t setAt_ = 0;
  older::TimeInfo info_{};
};

}  // namespace host
