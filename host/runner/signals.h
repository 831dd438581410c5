// Test signals for audio inputs, and the two ways wbhost shows an output:
// one number per line, or a WAV file.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "sinks.h"

namespace host {

// The first channel of an audio file, read forward a block at a time: the
// header is checked when it is opened, the samples read as they are asked
// for, so a long file costs no more memory than a short one.
class WavStream {
 public:
  explicit WavStream(std::string path) : path_(std::move(path)) {}
  virtual ~WavStream() = default;
  // The next samples, up to `count`: fewer only where the data or the limit
  // it was opened with ends, or where reading failed (error() says why).
  virtual int64_t read(float* out, int64_t count) = 0;
  // Back to the first sample; false when the file cannot go back (a pipe).
  virtual bool rewind() = 0;
  const std::string& path() const { return path_; }
  // A one-line reason naming the file once reading failed, else "".
  const std::string& error() const { return error_; }

 protected:
  // Keeps the first failure: "cannot read PATH" + `what`.
  void fail(const std::string& what) {
    if (error_.empty())
      error_ = "cannot read " + path_ + what;
  }

 private:
  std::string path_;
  std::string error_;
};

// Opens a file for reading no further than `limit` samples; null, with a
// one-line reason naming the file, when it cannot be read as audio.
using WavOpener = std::unique_ptr<WavStream> (*)(const std::string& path, std::string* error, int64_t limit);
// The reader the build plays files with: libsndfile's, or on Windows
// openWaveFile.
std::unique_ptr<WavStream> openWav(const std::string& path, std::string* error, int64_t limit = INT64_MAX);
// The reader of the Windows build, which has no libsndfile: a RIFF WAVE file
// of 16-bit PCM or 32-bit float samples, read as libsndfile reads one (the
// data chunk's claim bounded by the file, a partial last frame dropped).
// Every build has it, so that it is tested beside libsndfile.
std::unique_ptr<WavStream> openWaveFile(const std::string& path, std::string* error, int64_t limit = INT64_MAX);

class Signal {
 public:
  // "0.5": a constant that does not stream. Streaming sources: "dc:V",
  // "sine:HZ[:AMP]", "saw:HZ[:AMP]", "noise[:AMP[:SEED]]",
  // "step:SAMPLE:FROM:TO", "wav:FILE"; any of them may end in "@FROM-TO": it
  // streams only in samples [FROM, TO) and is 0, not streaming, outside.
  // A file is opened here and read as the run goes, no further than
  // `length`, the samples a run will take; `open` picks its reader.
  static bool parse(const std::string& text, int sampleRate, Signal* out, std::string* error,
                    int64_t length = INT64_MAX, WavOpener open = openWav);
  // A constant that does not stream, taken as the number it is.
  static Signal constant(double value);

  bool streaming() const { return kind_ != Kind::Constant; }
  int64_t streamFrom() const { return from_; }
  int64_t streamTo() const { return to_; }
  // Samples start ... start + count - 1. A file's signal is read forward as
  // the stretches asked for move on; one asked for again before what it
  // holds reads the file again from its start.
  void render(int64_t start, float* out, int count) const;
  // True, with a one-line reason naming the file, when reading a file's
  // samples failed during the run (they rendered as 0 from there on). A file
  // that holds fewer samples than the run is no failure.
  bool failed(std::string* error) const;
  // The path of a "wav:" signal; "" for any other.
  std::string file() const;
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
  // A file's samples, read a window at a time. Copies of a signal share it.
  class Window;
  std::shared_ptr<Window> wav_;
  int64_t from_ = 0;
  int64_t to_ = INT64_MAX;
};

// The first channel of an audio file, as floats: its first `limit` samples,
// or all it holds when it holds fewer. Whole files, read through openWav and
// openWaveFile.
bool readWav(const std::string& path, std::vector<float>* samples, std::string* error,
             int64_t limit = INT64_MAX);
bool readWaveFile(const std::string& path, std::vector<float>* samples, std::string* error,
                  int64_t limit = INT64_MAX);

}  // namespace host
