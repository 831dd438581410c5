/*
 * Gives a module the transport state, with the song position moved forward by the samples played
 * since the transport was set.
 */
#include "older_transport.h"

namespace host {

const older::TimeInfo* OlderTransportClock::at(uint32_t clock, float sampleRate) {
  if (!transport_.available)
    return nullptr;
  info_ = {};
  double position = transport_.position;
  if (transport_.playing && sampleRate > 0) {
    // Unsigned subtraction still gives the right distance after the clock wraps. At 120 beats per
    // minute and 48000 Hz, 48000 elapsed samples add 2 quarter notes.
    uint32_t elapsed = clock - setAt_;  // the sample clock may wrap
    position += static_cast<double>(elapsed) * transport_.tempo / (60.0 * sampleRate);
  }
  info_.songPosition = position;
  info_.tempo = transport_.tempo;
  info_.numerator = transport_.numerator;
  info_.denominator = transport_.denominator;
  info_.flags = transport_.playing ? older::kTimePlaying : 0;
  return &info_;
}

}  // namespace host
