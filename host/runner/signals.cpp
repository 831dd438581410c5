#include "signals.h"

#include "numbers.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#if !defined(_WIN32)
#include <sndfile.h>
#endif

namespace host {

namespace {

std::vector<std::string> split(const std::string& text, char sep) {
  std::vector<std::string> parts;
  std::string part;
  std::istringstream in(text);
  while (std::getline(in, part, sep))
    parts.push_back(part);
  if (!text.empty() && text.back() == sep)
    parts.emplace_back();
  return parts;
}

bool number(const std::string& text, double* v) { return parseNumber(text, v); }

bool integer(const std::string& text, int64_t* v) { return parseInt64(text, v) && *v >= 0; }

// A hash per sample index, so any stretch of noise renders the same.
float noiseAt(uint32_t seed, int64_t n) {
  uint64_t z = (static_cast<uint64_t>(seed) << 32) ^ static_cast<uint64_t>(n);
  z += 0x9E3779B97F4A7C15ull;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  z ^= z >> 31;
  return static_cast<float>(static_cast<double>(z >> 11) / 4503599627370496.0 - 1.0);  // [-1, 1)
}

}  // namespace

bool Signal::parse(const std::string& text, int sampleRate, Signal* out, std::string* error, int64_t length) {
  auto bad = [&](const std::string& why) {
    if (error)
      *error = "bad signal '" + text + "': " + why;
    return false;
  };
  Signal s;
  s.rate_ = sampleRate;
  double constant = 0;
  if (number(text, &constant)) {
    s.value_ = constant;
    *out = std::move(s);
    return true;
  }
  std::string body = text;
  if (auto at = text.rfind('@'); at != std::string::npos) {
    body = text.substr(0, at);
    auto range = split(text.substr(at + 1), '-');
    if (range.size() != 2 || !integer(range[0], &s.from_) || !integer(range[1], &s.to_) || s.to_ < s.from_)
      return bad("range must be @FROM-TO with 0 <= FROM <= TO");
  }
  auto f = split(body, ':');
  if (f.empty())
    return bad("empty");
  const std::string& kind = f[0];
  auto arg = [&](size_t i, double fallback, double* v) {
    if (i >= f.size()) {
      *v = fallback;
      return true;
    }
    return number(f[i], v);
  };
  if (kind == "dc") {
    s.kind_ = Kind::Dc;
    if (f.size() != 2 || !number(f[1], &s.value_))
      return bad("expected dc:V");
  } else if (kind == "sine" || kind == "saw") {
    s.kind_ = kind == "sine" ? Kind::Sine : Kind::Saw;
    if (f.size() < 2 || f.size() > 3 || !number(f[1], &s.hz_) || !arg(2, 1.0, &s.value_))
      return bad("expected " + kind + ":HZ[:AMP]");
  } else if (kind == "noise") {
    s.kind_ = Kind::Noise;
    double seed = 1;
    if (f.size() > 3 || !arg(1, 1.0, &s.value_) || !arg(2, 1.0, &seed) || seed < 0 || seed > 4294967295.0)
      return bad("expected noise[:AMP[:SEED]]");
    s.seed_ = static_cast<uint32_t>(seed);
  } else if (kind == "step") {
    s.kind_ = Kind::Step;
    if (f.size() != 4 || !integer(f[1], &s.stepAt_) || !number(f[2], &s.stepFrom_) || !number(f[3], &s.stepTo_))
      return bad("expected step:SAMPLE:FROM:TO");
  } else if (kind == "wav") {
    s.kind_ = Kind::Wav;
    std::string path = body.size() > 4 ? body.substr(4) : std::string();
    std::string why;
    if (path.empty() || !readWav(path, &s.wav_, &why, length))
      return bad(why.empty() ? "expected wav:FILE" : why);
  } else {
    return bad("unknown source (use a number, dc, sine, saw, noise, step or wav)");
  }
  *out = std::move(s);
  return true;
}

Signal Signal::constant(double value) {
  Signal s;
  s.value_ = value;
  return s;
}

void Signal::render(int64_t start, float* out, int count) const {
  if (kind_ == Kind::Constant) {
    std::fill(out, out + count, static_cast<float>(value_));
    return;
  }
  // A streaming source is 0 outside its range: [lo, hi) of the stretch is in it.
  const int64_t end = start + count;
  const int64_t lo = std::clamp(from_, start, end);
  const int64_t hi = std::clamp(to_, lo, end);
  std::fill(out, out + (lo - start), 0.0f);
  std::fill(out + (hi - start), out + count, 0.0f);
  float* o = out + (lo - start);
  const int n = static_cast<int>(hi - lo);
  constexpr double kTwoPi = 6.283185307179586;
  switch (kind_) {
    case Kind::Constant:
    case Kind::Dc: std::fill(o, o + n, static_cast<float>(value_)); break;
    case Kind::Sine:
      for (int i = 0; i < n; ++i)
        o[i] = static_cast<float>(value_ * std::sin(kTwoPi * std::fmod(hz_ * static_cast<double>(lo + i) / rate_, 1.0)));
      break;
    case Kind::Saw:
      for (int i = 0; i < n; ++i) {
        const double cycles = hz_ * static_cast<double>(lo + i) / rate_;
        o[i] = static_cast<float>(value_ * (2.0 * (cycles - std::floor(cycles)) - 1.0));
      }
      break;
    case Kind::Noise:
      for (int i = 0; i < n; ++i)
        o[i] = static_cast<float>(value_) * noiseAt(seed_, lo + i);
      break;
    case Kind::Step: {
      const int before = static_cast<int>(std::clamp(stepAt_, lo, hi) - lo);
      std::fill(o, o + before, static_cast<float>(stepFrom_));
      std::fill(o + before, o + n, static_cast<float>(stepTo_));
      break;
    }
    case Kind::Wav: {
      // The file's samples as far as they go, then 0.
      const int have = static_cast<int>(std::clamp(static_cast<int64_t>(wav_.size()), lo, hi) - lo);
      if (have > 0)
        std::copy(wav_.begin() + lo, wav_.begin() + lo + have, o);
      std::fill(o + have, o + n, 0.0f);
      break;
    }
  }
}

#if !defined(_WIN32)

bool readWav(const std::string& path, std::vector<float>* samples, std::string* error, int64_t limit) {
  SF_INFO info{};
  SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
  if (!f) {
    if (error)
      *error = "cannot read " + path + ": " + sf_strerror(nullptr);
    return false;
  }
  // In chunks, as far as the data goes: the header's frame count is a claim
  // (a pipe or a compressed file can say anything), not a size to allocate.
  const int channels = std::max(info.channels, 1);
  const sf_count_t chunk = std::max(1, 16384 / channels);
  std::vector<float> frames(static_cast<size_t>(chunk) * static_cast<size_t>(channels));
  samples->clear();
  for (int64_t left = std::max<int64_t>(limit, 0); left > 0;) {
    const sf_count_t n = sf_readf_float(f, frames.data(), std::min<int64_t>(chunk, left));
    if (n <= 0)
      break;
    for (sf_count_t i = 0; i < n; ++i)
      samples->push_back(frames[static_cast<size_t>(i * channels)]);
    left -= n;
  }
  const int status = sf_error(f);
  sf_close(f);
  if (status != SF_ERR_NO_ERROR) {
    if (error)
      *error = "cannot read " + path + ": " + sf_error_number(status);
    return false;
  }
  return true;
}

#else

bool readWav(const std::string& path, std::vector<float>* samples, std::string* error, int64_t limit) {
  return readWaveFile(path, samples, error, limit);
}

#endif

bool readWaveFile(const std::string& path, std::vector<float>* samples, std::string* error, int64_t limit) {
  auto fail = [&] {
    if (error)
      *error = "cannot read " + path + " as WAV";
    return false;
  };
  // Little-endian words of 2 or 4 bytes.
  auto word = [](const char* at, int bytes) {
    uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i)
      v = v << 8 | static_cast<uint8_t>(at[i]);
    return v;
  };
  std::ifstream in(path, std::ios::binary);
  char head[12];
  if (!in.read(head, sizeof head) || std::memcmp(head, "RIFF", 4) || std::memcmp(head + 8, "WAVE", 4))
    return fail();
  // Chunk by chunk up to the first data chunk; nothing beyond it is read.
  uint32_t format = 0, channels = 0, bits = 0, dataBytes = 0;
  bool data = false;
  for (char chunk[8]; !data && in.read(chunk, sizeof chunk);) {
    const uint32_t size = word(chunk + 4, 4);
    if (!std::memcmp(chunk, "data", 4)) {
      data = true;
      dataBytes = size;
      continue;
    }
    std::streamoff skip = std::streamoff{size} + (size & 1);  // chunks start on even bytes
    if (!std::memcmp(chunk, "fmt ", 4) && size >= 16) {
      char fmt[16];
      if (!in.read(fmt, sizeof fmt))
        return fail();
      format = word(fmt, 2);
      channels = word(fmt + 2, 2);
      bits = word(fmt + 14, 2);
      skip -= 16;
    }
    in.seekg(skip, std::ios::cur);
  }
  if (!data || channels == 0 || !((format == 3 && bits == 32) || (format == 1 && bits == 16)))
    return fail();
  // The frames the chunk claims as far as the file holds them (a file cut
  // short gives what it has, a partial last frame nothing), in chunks, and
  // no more than the run needs.
  const uint32_t frameBytes = channels * (bits / 8);
  const int64_t chunkFrames = std::max<int64_t>(1, 16384 / channels);
  std::vector<char> bytes(static_cast<size_t>(chunkFrames * frameBytes));
  samples->clear();
  for (int64_t left = std::clamp<int64_t>(limit, 0, dataBytes / frameBytes); left > 0;) {
    const int64_t want = std::min(left, chunkFrames);
    in.read(bytes.data(), static_cast<std::streamsize>(want * frameBytes));
    const int64_t got = in.gcount() / frameBytes;
    for (int64_t i = 0; i < got; ++i) {
      const char* at = bytes.data() + i * frameBytes;
      samples->push_back(format == 3 ? std::bit_cast<float>(word(at, 4))
                                     : static_cast<float>(static_cast<int16_t>(word(at, 2))) / 32768.0f);
    }
    if (got < want)
      break;
    left -= got;
  }
  return true;
}

}  // namespace host
