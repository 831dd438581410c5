#include "sinks.h"

#include <cerrno>
#include <cstdint>
#include <cstring>

namespace host {

std::string formatSample(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.9g", v);
  return text;
}

void PrintSink::write(const float* samples, int count) {
  for (int i = 0; i < count; ++i)
    std::fprintf(out_, "%.9g\n", static_cast<double>(samples[i]));
}

bool PrintSink::finish(std::string* error) { return finishOutput(out_, "standard output", error); }

bool finishOutput(std::FILE* out, const char* name, std::string* error) {
  if (std::fflush(out) == 0 && !std::ferror(out))
    return true;
  if (error)
    *error = std::string("cannot write to ") + name + ": " + std::strerror(errno ? errno : EIO);
  return false;
}

namespace {

// The RIFF header of a mono 32-bit float file of `samples` samples.
void header(uint8_t out[44], int sampleRate, uint32_t samples) {
  auto put32 = [&](int at, uint32_t v) { std::memcpy(out + at, &v, 4); };
  auto put16 = [&](int at, uint16_t v) { std::memcpy(out + at, &v, 2); };
  const uint32_t bytes = samples * 4;
  std::memcpy(out, "RIFF", 4);
  put32(4, 36 + bytes);
  std::memcpy(out + 8, "WAVEfmt ", 8);
  put32(16, 16);
  put16(20, 3);  // IEEE float
  put16(22, 1);
  put32(24, static_cast<uint32_t>(sampleRate));
  put32(28, static_cast<uint32_t>(sampleRate) * 4);
  put16(32, 4);
  put16(34, 32);
  std::memcpy(out + 36, "data", 4);
  put32(40, bytes);
}

}  // namespace

WavSink::WavSink(const std::string& path, int sampleRate) : path_(path), rate_(sampleRate) {
  file_ = std::fopen(path.c_str(), "wb");
  if (!file_)
    return;
  uint8_t h[44];
  header(h, sampleRate, 0);
  failed_ = std::fwrite(h, 1, sizeof h, file_) != sizeof h;
}

WavSink::~WavSink() {
  if (file_)
    std::fclose(file_);
}

void WavSink::write(const float* samples, int count) {
  if (!file_ || failed_ || count <= 0)
    return;
  failed_ = std::fwrite(samples, sizeof(float), static_cast<size_t>(count), file_) != static_cast<size_t>(count);
  samples_ += count;
}

bool WavSink::finish(std::string* error) {
  bool ok = file_ && !failed_;
  if (ok) {
    uint8_t h[44];
    header(h, rate_, static_cast<uint32_t>(samples_));
    ok = std::fseek(file_, 0, SEEK_SET) == 0 && std::fwrite(h, 1, sizeof h, file_) == sizeof h;
  }
  if (file_)
    ok = std::fclose(file_) == 0 && ok;
  file_ = nullptr;
  if (!ok && error)
    *error = "cannot write " + path_;
  return ok;
}

bool writeWav(const std::string& path, const std::vector<float>& samples, int sampleRate, std::string* error) {
  WavSink sink(path, sampleRate);
  sink.write(samples.data(), static_cast<int>(samples.size()));
  return sink.finish(error);
}

}  // namespace host
