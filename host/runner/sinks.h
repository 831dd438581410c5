// Where the samples of an output go as a run produces them, block by block:
// printed one per line, or into a WAV file. Nothing holds the whole run.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "new_file.h"

namespace host {

class SampleSink {
 public:
  virtual ~SampleSink() = default;
  virtual void write(const float* samples, int count) = 0;
  // Ends the output; false, with a one-line reason, when any of it was lost.
  virtual bool finish(std::string* error) = 0;
};

// One sample a line, 9 significant digits (enough to tell any two floats
// apart), as scripts read them.
class PrintSink : public SampleSink {
 public:
  explicit PrintSink(std::FILE* out = stdout) : out_(out) {}
  void write(const float* samples, int count) override;
  bool finish(std::string* error) override;

 private:
  std::FILE* out_;
  std::vector<char> text_;
};

// A WAV header states its sizes in 32 bits: the RIFF size (36 bytes more
// than the data) and the byte rate, four bytes a sample.
inline constexpr int64_t kWavMaxSamples = (0xFFFFFFFFll - 36) / 4;
inline constexpr int64_t kWavMaxRate = 0xFFFFFFFFll / 4;
// "" when a file of `samples` at `rate` can be stated, else why not.
std::string wavLimit(int64_t samples, int64_t rate);
// The 44-byte header of a mono 32-bit float file; false, writing nothing,
// when wavLimit refuses.
bool wavHeader(uint8_t out[44], int64_t samples, int64_t rate);

// A mono 32-bit float WAV file. Its header states `samples` from the start,
// so that where the file cannot be gone back to (a pipe) it is whole as it
// goes; it is gone back to only to state another count, which fails past
// what the header can state. The file takes the place of what was at its
// path only when kept.
class WavSink : public SampleSink {
 public:
  WavSink(const std::string& path, int sampleRate, int64_t samples = 0);
  // Whether the file could be made; why not in `error`.
  bool ok(std::string* error) const;
  void write(const float* samples, int count) override;
  // Completes, closes and keeps the file.
  bool finish(std::string* error) override { return complete(error) && file_.keep(error); }
  // Completes and closes it, for keep() once every output of a run is complete.
  bool complete(std::string* error);
  NewFile& file() { return file_; }
  const std::string& path() const { return file_.path(); }
  long long samples() const { return samples_; }

 private:
  NewFile file_;
  int rate_;
  int64_t stated_;         // in the header as written
  int64_t start_ = -1;     // where the header is; -1 where it cannot be gone back to
  long long samples_ = 0;
  std::string openError_;
  std::string why_;  // of the first failure; empty while none
};

// What every standard-output writer checks at the end: a full device or a
// closed stream loses output silently unless someone asks. It asks the
// stream itself too, so that it fails even with nothing left to flush.
bool finishOutput(std::FILE* out, const char* name, std::string* error);

// printf's "%.9g" text of a sample: as a string, or written at `out`
// (room for kSampleText characters) returning its end.
constexpr int kSampleText = 32;
std::string formatSample(double v);
char* formatSample(double v, char* out);

// A whole WAV file at once.
bool writeWav(const std::string& path, const std::vector<float>& samples, int sampleRate, std::string* error);

}  // namespace host
