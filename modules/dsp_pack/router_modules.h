// Router, control and MIDI modules: a gated signal pair, a float control
// turned into an integer, and a note-off rewriter.
#pragma once

#include <cstdint>
#include <vector>

#include "pack_module.h"

namespace ostrand {

class JyBpSeq : public wbmi::MpBase {
 public:
  explicit JyBpSeq(IMpUnknown* host);
  ~JyBpSeq() override = default;
  void onPinsChanged() override;
  void subProcessGated(int bufferOffset, int sampleFrames);
  void subProcessThrough(int bufferOffset, int sampleFrames);
  static int32_t registration;

 private:
  IntInPin mode_;
  AudioInPin gate_;
  AudioInPin signalA_;
  AudioOutPin a1_;
  AudioOutPin a2_;
  AudioInPin signalB_;
  AudioOutPin b1_;
  AudioOutPin b2_;
};

class JyIntToIndex : public wbmi::MpBase {
 public:
  explicit JyIntToIndex(IMpUnknown* host);
  ~JyIntToIndex() override = default;
  void onPinsChanged() override;
  static int32_t registration;

 private:
  FloatInPin value_;
  IntOutPin index_;
};

class JyMidiTranspose : public wbmi::MpBase {
 public:
  explicit JyMidiTranspose(IMpUnknown* host);
  ~JyMidiTranspose() override = default;
  void onMidiInput(int pinId, const unsigned char* message, int size) override;
  void onPinsChanged() override;
  static int32_t registration;

 private:
  MidiInPin midiIn_;
  IntInPin note_;
  MidiOutPin midiOut_;
  // The rewritten message: the host's bytes are never written.
  std::vector<unsigned char> copy_;
};

}  // namespace ostrand
