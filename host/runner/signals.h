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
  // A file is read no further than `length`, the samples a run will take.
  static bool parse(const std::string& text, int sampleRate, Signal* out, std::string* error,
                    int64_t length = INT64_MAX);
  // A constant that does not stream, taken as the number it is.
  static Signal constant(double value);

  bool streaming() const { return kind_ != Kind::Constant; }
  int64_t streamFrom() const { return from_; }
  int64_t streamTo() const { return to_; }
  // Samples start ... start + count - 1.
  void render(int64_t start, float* out, int count) const;
  // Where the one level the signal holds from `start` on ends (with the
  // level), or `start` when it holds none there.
  int64_t levelUntil(int64_t start, float* value) const {
    *value = static_cast<float>(value_);
    if (kind_ == Kind::Constant)
      return INT64_MAX;
    return kind_ == Kind::Dc && start >= from_ && start < to_ ? to_ : start;
  }

 private:
  enum class Kind { Constant, Dc, Sine, Saw, Noise, Step, Wav };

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

// The first channel of an audio file, as floats: its first `limit` samples,
// or all it holds when it holds fewer.
bool readWav(const std::string& path, std::vector<float>* samples, std::string* error,
             int64_t limit = INT64_MAX);

// The reader of the Windows build, which has no libsndfile: a RIFF WAVE file
// of 16-bit PCM or 32-bit float samples, read as libsndfile reads one (the
// data chunk's claim bounded by the file, a partial last frame dropped).
// Every build has it, so that it is tested beside libsndfile.
bool readWaveFile(const std::string& path, std::vector<float>* samples, std::string* error,
                  int64_t limit = INT64_MAX);

}  // namespace host
