// Test signals for audio inputs, and the two ways wbhost shows an output:
// one number per line, or a WAV file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sinks.h"

namespace host {

class Signal {
 public:
  // "0.5": a constant that does not stream. Streaming sources: "dc:V",
  // "sine:HZ[:AMP]", "saw:HZ[:AMP]", "noise[:AMP[:SEED]]",
  // "step:SAMPLE:FROM:TO", "wav:FILE"; any of them may end in "@FROM-TO": it
  // streams only in samples [FROM, TO) and is 0, not streaming, outside.
  static bool parse(const std::string& text, int sampleRate, Signal* out, std::string* error);
  // A constant that does not stream, taken as the number it is.
  static Signal constant(double value);

  bool streaming() const { return kind_ != Kind::Constant; }
  int64_t streamFrom() const { return from_; }
  int64_t streamTo() const { return to_; }
  // Samples start ... start + count - 1.
  void render(int64_t start, float* out, int count) const;

 private:
  enum class Kind { Constant, Dc, Sine, Saw, Noise, Step, Wav };
  float at(int64_t n) const;

  Kind kind_ = Kind::Constant;
  double value_ = 0;      // constant, dc level, amplitude
  double hz_ = 0;
  double rate_ = 44100;
  uint32_t seed_ = 1;
  int64_t stepAt_ = 0;
  double stepFrom_ = 0, stepTo_ = 0;
  std::vector<float> wav_;
  int64_t from_ = 0;
  int64_t to_ = INT64_MAX;
};

// The first channel of a WAV file, as floats.
bool readWav(const std::string& path, std::vector<float>* samples, std::string* error);

}  // namespace host
