#include "sinks.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

#if defined(_WIN32)
#include <windows.h>
#include <io.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace host {

namespace {

// "00" to "99", two digits at a time.
constexpr std::array<char, 200> kPairs = [] {
  std::array<char, 200> pairs{};
  for (int i = 0; i < 100; ++i) {
    pairs[2 * i] = static_cast<char>('0' + i / 10);
    pairs[2 * i + 1] = static_cast<char>('0' + i % 10);
  }
  return pairs;
}();

// "%.9g" for most samples with one exact scaling: v times a power of ten
// that doubles hold exactly is off by under 1e-7 of a unit of the ninth
// digit, so only a value within 1e-4 of a rounding tie needs exact digits.
bool nineDigits(double v, char** at) {
  static constexpr double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                      1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  const double a = std::fabs(v);
  if (!(a >= 1e-13 && a < 1e29))
    return false;
  // The decimal exponent from the binary one: right or one too small.
  uint64_t bits;
  std::memcpy(&bits, &a, sizeof bits);
  const int e2 = static_cast<int>((bits >> 52) & 0x7FF) - 1023;
  // floor(e2 * log10(2)), exact for every exponent a double has.
  int x = (e2 * 78913) >> 18;
  for (int tries = 0; tries < 3; ++tries) {
    const int p = 8 - x;  // 10^x .. 10^(x+1) scaled to nine digits before the point
    if (p < -22 || p > 22)
      return false;
    const double y = p >= 0 ? a * kPow10[p] : a / kPow10[-p];
    // y is positive and below 1e11 here: truncation is its floor.
    const double whole = static_cast<double>(static_cast<uint64_t>(y));
    if (std::fabs(y - whole - 0.5) < 1e-4)
      return false;
    if (y < 99999999.5) {
      --x;
      continue;
    }
    if (y >= 999999999.5) {
      ++x;
      continue;
    }
    char digits[9];
    uint32_t d = static_cast<uint32_t>(whole) + (y - whole > 0.5 ? 1u : 0u);
    for (int i = 7; i >= 1; i -= 2, d /= 100)
      std::memcpy(digits + i, &kPairs[2 * (d % 100)], 2);
    digits[0] = static_cast<char>('0' + d);
    int n = 9;  // significant digits left once trailing zeros go
    while (n > 1 && digits[n - 1] == '0')
      --n;
    char* o = *at;
    if (v < 0)
      *o++ = '-';
    if (x < -4 || x >= 9) {
      *o++ = digits[0];
      if (n > 1) {
        *o++ = '.';
        o = std::copy(digits + 1, digits + n, o);
      }
      *o++ = 'e';
      *o++ = x < 0 ? '-' : '+';
      const int e = x < 0 ? -x : x;
      if (e >= 10)
        *o++ = static_cast<char>('0' + e / 10);
      else
        *o++ = '0';
      *o++ = static_cast<char>('0' + e % 10);
    } else if (x >= 0) {
      o = std::copy(digits, digits + x + 1, o);
      if (n > x + 1) {
        *o++ = '.';
        o = std::copy(digits + x + 1, digits + n, o);
      }
    } else {
      *o++ = '0';
      *o++ = '.';
      o = std::fill_n(o, -x - 1, '0');
      o = std::copy(digits, digits + n, o);
    }
    *at = o;
    return true;
  }
  return false;
}

}  // namespace

char* formatSample(double v, char* out) {
  if (nineDigits(v, &out))
    return out;
  // The C library's own text for what has no digits (its NaN spelling
  // differs between libraries); to_chars gives printf's %.9g for the rest.
  if (!std::isfinite(v))
    return out + std::snprintf(out, kSampleText, "%.9g", v);
  return std::to_chars(out, out + kSampleText, v, std::chars_format::general, 9).ptr;
}

std::string formatSample(double v) {
  char text[kSampleText];
  return std::string(text, formatSample(v, text));
}

void PrintSink::write(const float* samples, int count) {
  // One write per block: the C library's per-call locking and parsing of a
  // format cost more than the filters whose output is printed.
  text_.resize(static_cast<size_t>(count) * (kSampleText + 1));
  char* end = text_.data();
  for (int i = 0; i < count; ++i) {
    end = formatSample(static_cast<double>(samples[i]), end);
    *end++ = '\n';
  }
  std::fwrite(text_.data(), 1, static_cast<size_t>(end - text_.data()), out_);
}

bool PrintSink::finish(std::string* error) { return finishOutput(out_, "standard output", error); }

bool finishOutput(std::FILE* out, const char* name, std::string* error) {
  // A write of no bytes finds a closed stream or a full device even when
  // nothing is left to flush, before a command counts on its output.
#if defined(_WIN32)
  if (std::fflush(out) == 0 && !std::ferror(out) && _write(_fileno(out), "", 0) == 0)
#else
  if (std::fflush(out) == 0 && !std::ferror(out) && write(fileno(out), "", 0) == 0)
#endif
    return true;
  if (error)
    *error = std::string("cannot write to ") + name + ": " + std::strerror(errno ? errno : EIO);
  return false;
}

std::string wavLimit(int64_t samples, int64_t rate) {
  if (rate <= 0 || rate > kWavMaxRate)
    return "a WAV header cannot state the byte rate of " + std::to_string(rate) + " Hz (at most " +
           std::to_string(kWavMaxRate) + ")";
  if (samples < 0 || samples > kWavMaxSamples)
    return std::to_string(samples) + " samples are more than a WAV header can state (at most " +
           std::to_string(kWavMaxSamples) + ")";
  return {};
}

bool wavHeader(uint8_t out[44], int64_t samples, int64_t rate) {
  if (!wavLimit(samples, rate).empty())
    return false;
  auto put32 = [&](int at, int64_t v) {
    const uint32_t word = static_cast<uint32_t>(v);
    std::memcpy(out + at, &word, 4);
  };
  auto put16 = [&](int at, uint16_t v) { std::memcpy(out + at, &v, 2); };
  const int64_t bytes = samples * 4;
  std::memcpy(out, "RIFF", 4);
  put32(4, 36 + bytes);
  std::memcpy(out + 8, "WAVEfmt ", 8);
  put32(16, 16);
  put16(20, 3);  // IEEE float
  put16(22, 1);
  put32(24, rate);
  put32(28, rate * 4);
  put16(32, 4);
  put16(34, 32);
  std::memcpy(out + 36, "data", 4);
  put32(40, bytes);
  return true;
}

namespace {

// Where a stream stands, -1 where it cannot be gone back to: not a disk
// file, or (where the system tells) one that adds at its end whatever the
// position says.
int64_t position(std::FILE* f) {
#if defined(_WIN32)
  const HANDLE h = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(f)));
  return GetFileType(h) == FILE_TYPE_DISK ? _ftelli64(f) : -1;
#else
  const int flags = fcntl(fileno(f), F_GETFL);
  return flags < 0 || (flags & O_APPEND) ? -1 : ftello(f);
#endif
}

bool seekTo(std::FILE* f, int64_t at) {
#if defined(_WIN32)
  return _fseeki64(f, at, SEEK_SET) == 0;
#else
  return fseeko(f, at, SEEK_SET) == 0;
#endif
}

}  // namespace

WavSink::WavSink(const std::string& path, int sampleRate, int64_t samples) : rate_(sampleRate), stated_(samples) {
  if (!file_.open(path, &openError_))
    return;
  start_ = position(file_.stream());
  uint8_t h[44];
  if (!wavHeader(h, stated_, sampleRate))
    why_ = wavLimit(stated_, sampleRate);
  else if (std::fwrite(h, 1, sizeof h, file_.stream()) != sizeof h)
    why_ = std::strerror(errno);
}

bool WavSink::ok(std::string* error) const {
  if (error)
    *error = openError_;
  return openError_.empty();
}

void WavSink::write(const float* samples, int count) {
  if (!file_.stream() || !why_.empty() || count <= 0)
    return;
  // Past the header's limit the file could only lie about its length.
  if (samples_ + count > kWavMaxSamples) {
    why_ = wavLimit(samples_ + count, rate_);
    return;
  }
  if (std::fwrite(samples, sizeof(float), static_cast<size_t>(count), file_.stream()) != static_cast<size_t>(count))
    why_ = std::strerror(errno);
  samples_ += count;
}

bool WavSink::complete(std::string* error) {
  if (!openError_.empty()) {
    if (error)
      *error = openError_;
    return false;
  }
  uint8_t h[44];
  if (why_.empty() && samples_ != stated_ && wavHeader(h, samples_, rate_)) {
    if (start_ < 0)
      why_ = std::strerror(ESPIPE);
    else if (!seekTo(file_.stream(), start_) || std::fwrite(h, 1, sizeof h, file_.stream()) != sizeof h)
      why_ = std::strerror(errno);
  }
  if (why_.empty())
    return file_.close(error);
  file_.discard();
  if (error)
    *error = "cannot write " + path() + ": " + why_;
  return false;
}

bool writeWav(const std::string& path, const std::vector<float>& samples, int sampleRate, std::string* error) {
  WavSink sink(path, sampleRate, static_cast<int64_t>(samples.size()));
  sink.write(samples.data(), static_cast<int>(samples.size()));
  return sink.finish(error);
}

}  // namespace host
