#include "signals.h"

#include "numbers.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <istream>
#include <sstream>

#include <ext/stdio_filebuf.h>
#include <fcntl.h>
#include <sys/stat.h>

#if defined(_WIN32)
#include <io.h>
#include <windows.h>
#else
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

// A descriptor to read a file by, -1 when it cannot be opened. A file being
// read can still be renamed or removed, on Windows too: a run does not hold
// on to its input's name.
int openToRead(const std::string& path) {
#if defined(_WIN32)
  HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE)
    return -1;
  const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(h), _O_RDONLY | _O_BINARY);
  if (fd < 0)
    CloseHandle(h);
  return fd;
#else
  return ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
#endif
}

// The size of the regular file open as `fd`, -1 for anything else (a pipe).
int64_t regularSize(int fd) {
#if defined(_WIN32)
  struct _stat64 st;
  return _fstat64(fd, &st) == 0 && (st.st_mode & _S_IFMT) == _S_IFREG ? st.st_size : -1;
#else
  struct stat st;
  return fstat(fd, &st) == 0 && S_ISREG(st.st_mode) ? st.st_size : -1;
#endif
}

// A read that ends before the frames a regular file held when it was opened:
// it was cut short under the run, and samples were lost. One that ends where
// the file ended then is no failure, however the file was touched or grown
// since; a pipe ends where its writer stops.
constexpr char kChanged[] = ": the file changed while it was read";

// Little-endian words of 2 or 4 bytes.
uint32_t word(const char* at, int bytes) {
  uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i)
    v = v << 8 | static_cast<uint8_t>(at[i]);
  return v;
}

// A RIFF WAVE file's data chunk, frame by frame: 16-bit PCM or 32-bit float.
class WaveFileStream final : public WavStream {
 public:
  // Reads by `fd`, which it closes.
  WaveFileStream(int fd, std::string path)
      : WavStream(std::move(path)), buf_(fd, std::ios::in | std::ios::binary), in_(&buf_) {}

  // The header, read up to the first frame.
  std::istream& header() { return in_; }
  void start(uint32_t format, uint32_t channels, uint32_t bits, uint32_t dataBytes, int64_t limit) {
    data_ = in_.tellg();
    float_ = format == 3;
    frameBytes_ = channels * (bits / 8);
    chunkFrames_ = std::max<int64_t>(1, 16384 / channels);
    // The frames the chunk claims, no more than the run needs, nor than a
    // regular file held after the data's start when it was opened: what is
    // written to it later is not read.
    int64_t frames = dataBytes / frameBytes_;
    const int64_t size = regularSize(buf_.fd());
    regular_ = size >= 0;
    if (regular_)
      frames = std::min<int64_t>(frames, std::max<int64_t>(0, size - static_cast<int64_t>(data_)) / frameBytes_);
    frames_ = left_ = std::clamp<int64_t>(limit, 0, frames);
    bytes_.resize(static_cast<size_t>(chunkFrames_ * frameBytes_));
  }

  int64_t read(float* out, int64_t count) override {
    // As far as the file holds them: a file cut short gives what it has, a
    // partial last frame nothing.
    int64_t done = 0;
    while (done < count && left_ > 0 && !ended_) {
      const int64_t want = std::min({left_, chunkFrames_, count - done});
      in_.read(bytes_.data(), static_cast<std::streamsize>(want * frameBytes_));
      const int64_t got = in_.gcount() / frameBytes_;
      for (int64_t i = 0; i < got; ++i) {
        const char* at = bytes_.data() + i * frameBytes_;
        out[done + i] = float_ ? std::bit_cast<float>(word(at, 4))
                               : static_cast<float>(static_cast<int16_t>(word(at, 2))) / 32768.0f;
      }
      done += got;
      left_ -= got;
      if (got < want) {
        ended_ = true;
        if (in_.bad())
          fail(": a read failed");
        else if (regular_)
          fail(kChanged);
      }
    }
    return done;
  }

  bool rewind() override {
    in_.clear();
    if (data_ < 0 || !in_.seekg(data_)) {
      fail(" again from its start");
      return false;
    }
    left_ = frames_;
    ended_ = false;
    return true;
  }

 private:
  __gnu_cxx::stdio_filebuf<char> buf_;
  std::istream in_;
  std::streampos data_;  // the first frame
  bool float_ = false, regular_ = false;
  int64_t frameBytes_ = 1, chunkFrames_ = 1, frames_ = 0, left_ = 0;
  bool ended_ = false;
  std::vector<char> bytes_;
};

#if !defined(_WIN32)

// The size of the regular file at `path`, -1 for anything else.
int64_t regularSize(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) ? st.st_size : -1;
}

class SndfileStream final : public WavStream {
 public:
  SndfileStream(SNDFILE* f, const SF_INFO& info, std::string path, int64_t limit)
      : WavStream(std::move(path)), f_(f), channels_(std::max(info.channels, 1)),
        // A chunk's frames at a time: the header's frame count is a claim (a
        // pipe or a compressed file can say anything), not a size to allocate.
        chunk_(std::max(1, 16384 / channels_)), limit_(std::max<int64_t>(limit, 0)), left_(limit_),
        opened_(regularSize(this->path())),
        // libsndfile bounds an uncompressed file's frames by its length.
        held_(opened_ >= 0 && info.seekable ? std::clamp<int64_t>(info.frames, 0, limit_) : 0),
        frames_(static_cast<size_t>(chunk_) * static_cast<size_t>(channels_)) {}
  ~SndfileStream() override { sf_close(f_); }
  SndfileStream(const SndfileStream&) = delete;
  SndfileStream& operator=(const SndfileStream&) = delete;

  int64_t read(float* out, int64_t count) override {
    int64_t done = 0;
    while (done < count && left_ > 0 && !ended_) {
      const sf_count_t n = sf_readf_float(f_, frames_.data(), std::min({chunk_, left_, count - done}));
      if (const int status = sf_error(f_); status != SF_ERR_NO_ERROR) {
        ended_ = true;
        fail(std::string(": ") + sf_error_number(status));
        break;
      }
      if (n <= 0) {
        ended_ = true;
        if (limit_ - left_ < held_ && shrunk())
          fail(kChanged);
        break;
      }
      for (sf_count_t i = 0; i < n; ++i)
        out[done + i] = frames_[static_cast<size_t>(i * channels_)];
      done += n;
      left_ -= n;
    }
    return done;
  }

  bool rewind() override {
    if (sf_seek(f_, 0, SEEK_SET) != 0) {
      fail(" again from its start");
      return false;
    }
    left_ = limit_;
    ended_ = false;
    return true;
  }

 private:
  // A compressed file's count is its header's claim, or unknown: ending
  // before it loses samples only where the file is shorter now than it was.
  // Asked by name, as libsndfile opens the file itself (by a descriptor it
  // would no longer tell some formats by the name's extension); a file
  // removed since still holds what it held.
  bool shrunk() const {
    const int64_t now = regularSize(path());
    return now >= 0 && now < opened_;
  }

  SNDFILE* f_;
  int channels_;
  int64_t chunk_, limit_, left_;
  int64_t opened_;  // the file's size when it was opened, -1 for a pipe
  int64_t held_;    // the frames it held then, no more than the limit
  bool ended_ = false;
  std::vector<float> frames_;
};

#endif

// A whole file through a stream.
bool readAll(std::unique_ptr<WavStream> stream, std::vector<float>* samples, std::string* error) {
  if (!stream)
    return false;
  samples->clear();
  float block[4096];
  for (int64_t n; (n = stream->read(block, 4096)) > 0;)
    samples->insert(samples->end(), block, block + n);
  if (!stream->error().empty()) {
    if (error)
      *error = stream->error();
    return false;
  }
  return true;
}

}  // namespace

// A window on a file's samples, moved forward as the stretches asked for move
// on. What is read is kept a block back, so that the block just rendered can
// be rendered again; a stretch before the window reads the file from its start.
class Signal::Window {
 public:
  explicit Window(std::unique_ptr<WavStream> stream) : stream_(std::move(stream)), samples_(kSize) {}

  const std::string& path() const { return stream_->path(); }
  const std::string& error() const { return stream_->error(); }

  // Samples at ... at + count - 1, 0 past the data's end.
  void copy(int64_t at, float* out, int64_t count) {
    while (count > 0) {
      if (at < begin_) {
        begin_ = size_ = 0;
        ended_ = !stream_->rewind();
      }
      if (at < begin_ + size_) {
        const int64_t n = std::min(count, begin_ + size_ - at);
        std::copy_n(samples_.data() + (at - begin_), n, out);
        at += n;
        out += n;
        count -= n;
      } else if (ended_) {
        std::fill_n(out, count, 0.0f);
        return;
      } else {
        advance(at);
      }
    }
  }

 private:
  static constexpr int64_t kSize = 16384;
  static constexpr int64_t kKeep = 8192;  // the largest block a runner asks for

  // Reads on from the window's end, keeping what it holds of the kKeep
  // samples before `at`.
  void advance(int64_t at) {
    const int64_t end = begin_ + size_;
    const int64_t from = std::clamp(at - kKeep, begin_, end);
    std::memmove(samples_.data(), samples_.data() + (from - begin_), static_cast<size_t>(end - from) * sizeof(float));
    begin_ = from;
    size_ = end - from;
    const int64_t want = kSize - size_;
    const int64_t got = stream_->read(samples_.data() + size_, want);
    size_ += got;
    ended_ = got < want;
  }

  std::unique_ptr<WavStream> stream_;
  std::vector<float> samples_;
  int64_t begin_ = 0;  // the sample samples_[0] holds
  int64_t size_ = 0;
  bool ended_ = false;  // the stream holds nothing after the window
};

bool Signal::parse(const std::string& text, int sampleRate, Signal* out, std::string* error, int64_t length,
                   WavOpener open) {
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
    // Read no further than the signal streams.
    std::unique_ptr<WavStream> stream = path.empty() ? nullptr : open(path, &why, std::min(length, s.to_));
    if (!stream)
      return bad(why.empty() ? "expected wav:FILE" : why);
    s.wav_ = std::make_shared<Window>(std::move(stream));
    // The first window now: a file whose samples cannot be read at all is
    // refused before the run.
    float first;
    s.wav_->copy(0, &first, 1);
    if (!s.wav_->error().empty())
      return bad(s.wav_->error());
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
    case Kind::Wav: wav_->copy(lo, o, n); break;
  }
}

bool Signal::failed(std::string* error) const {
  if (!wav_ || wav_->error().empty())
    return false;
  if (error)
    *error = wav_->error();
  return true;
}

std::string Signal::file() const { return wav_ ? wav_->path() : std::string(); }

#if !defined(_WIN32)

std::unique_ptr<WavStream> openWav(const std::string& path, std::string* error, int64_t limit) {
  SF_INFO info{};
  SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
  if (!f) {
    if (error)
      *error = "cannot read " + path + ": " + sf_strerror(nullptr);
    return nullptr;
  }
  return std::make_unique<SndfileStream>(f, info, path, limit);
}

#else

std::unique_ptr<WavStream> openWav(const std::string& path, std::string* error, int64_t limit) {
  return openWaveFile(path, error, limit);
}

#endif

std::unique_ptr<WavStream> openWaveFile(const std::string& path, std::string* error, int64_t limit) {
  auto fail = [&] {
    if (error)
      *error = "cannot read " + path + " as WAV";
    return nullptr;
  };
  const int fd = openToRead(path);
  if (fd < 0)
    return fail();
  auto stream = std::make_unique<WaveFileStream>(fd, path);
  std::istream& in = stream->header();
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
  stream->start(format, channels, bits, dataBytes, limit);
  return stream;
}

bool readWav(const std::string& path, std::vector<float>* samples, std::string* error, int64_t limit) {
  return readAll(openWav(path, error, limit), samples, error);
}

bool readWaveFile(const std::string& path, std::vector<float>* samples, std::string* error, int64_t limit) {
  return readAll(openWaveFile(path, error, limit), samples, error);
}

}  // namespace host
