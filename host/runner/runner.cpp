#include "runner.h"

#include <algorithm>

namespace host {

namespace {

constexpr float kSentinel = std::bit_cast<float>(Runner::kSentinelBits);

// Filling the outputs is most of what a steady block costs the host: a
// 64-bit build fills with the widest stores the processor has (the one loop
// below, compiled for each).
[[gnu::always_inline]] inline void fillLoop(float* b, int n) {
  for (int i = 0; i < n; ++i)
    b[i] = kSentinel;
}
void fillPlain(float* b, int n) { fillLoop(b, n); }
#if defined(__x86_64__)
[[gnu::target("avx2")]] void fillAvx2(float* b, int n) { fillLoop(b, n); }
[[gnu::target("avx512f")]] void fillAvx512(float* b, int n) { fillLoop(b, n); }
using Fill = void (*)(float*, int);
Fill pickFill() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx512f") ? fillAvx512 : __builtin_cpu_supports("avx2") ? fillAvx2 : fillPlain;
}
const Fill fillSentinel = pickFill();
#else
constexpr auto fillSentinel = fillPlain;
#endif

}  // namespace

float Runner::sentinel() { return std::bit_cast<float>(kSentinelBits); }

Runner::Runner(Driver& driver, int sampleRate, int blockSize, Written written)
    : driver_(driver), written_(written), rate_(sampleRate), block_(blockSize) {}

void Runner::setBlockSize(int size) {
  block_ = size;
  attached_ = false;
}

void Runner::setInput(int32_t pin, const Signal& signal) {
  Input* in = find(inputs_, pin);
  if (!in) {
    inputs_.push_back({pin, signal, {}});
    attached_ = false;
  } else if (in->announced) {
    Input next{pin, signal, {}};
    edges(next, &signal);
  } else {
    replaceSignal(*in, signal);
    in->holdsLevel = false;
  }
}

void Runner::switchInput(int32_t pin, const Signal& signal, int offset) {
  if (Input* in = find(inputs_, pin)) {
    replaceSignal(*in, signal);
    renderFrom(pin, offset);
  }
}

void Runner::replaceSignal(Input& in, const Signal& signal) {
  if (std::string why; readError_.empty() && in.signal.failed(&why))
    readError_ = why;
  in.signal = signal;
}

void Runner::announce(int32_t pin) {
  Input* in = find(inputs_, pin);
  if (in && !in->announced)
    edges(*in, nullptr);
}

void Runner::edges(Input& in, const Signal* replacement) {
  in.announced = true;
  if (!announceInputs_) {
    if (replacement)
      switchInput(in.pin, *replacement, static_cast<int>(position_ - blockStart_));
    return;
  }
  const int64_t from = position_;
  const Signal& s = in.signal;
  driver_.edge(from, in.pin, s.streaming() && s.streamFrom() <= from && from < s.streamTo(), replacement);
  if (!s.streaming())
    return;
  if (s.streamFrom() > from && s.streamFrom() < s.streamTo())
    driver_.edge(s.streamFrom(), in.pin, true, nullptr);
  if (s.streamTo() > from && s.streamTo() != INT64_MAX && s.streamFrom() < s.streamTo())
    driver_.edge(s.streamTo(), in.pin, false, nullptr);
}

void Runner::addOutput(int32_t pin, bool keep) {
  if (Output* out = find(outputs_, pin)) {
    out->keep = out->keep || keep;
    return;
  }
  outputs_.push_back({pin, keep, {}, {}, {}});
  attached_ = false;
}

void Runner::addSink(int32_t pin, SampleSink* sink) {
  addOutput(pin, false);
  find(outputs_, pin)->sinks.push_back(sink);
}

std::vector<int32_t> Runner::pins() const {
  std::vector<int32_t> out;
  for (const Input& in : inputs_)
    out.push_back(in.pin);
  for (const Output& o : outputs_)
    out.push_back(o.pin);
  return out;
}

float* Runner::buffer(int32_t pin) {
  if (Input* in = find(inputs_, pin))
    return in->buffer.empty() ? nullptr : in->buffer.data();
  if (Output* out = find(outputs_, pin))
    return out->buffer.empty() ? nullptr : out->buffer.data();
  return nullptr;
}

const Signal* Runner::signal(int32_t pin) const {
  const Input* in = find(inputs_, pin);
  return in ? &in->signal : nullptr;
}

void Runner::renderFrom(int32_t pin, int offset) {
  Input* in = find(inputs_, pin);
  if (!in || in->buffer.empty() || offset < 0)
    return;
  in->holdsLevel = false;
  int count = static_cast<int>(in->buffer.size()) - offset;
  if (count > 0)
    in->signal.render(blockStart_ + offset, in->buffer.data() + offset, count);
}

bool Runner::prepare(std::string* error) {
  if (block_ <= 0 || block_ > kMaxBlock) {
    if (error)
      *error = "the block size must be 1 to " + std::to_string(kMaxBlock);
    return false;
  }
  const size_t size = static_cast<size_t>(block_);
  if (size != bufferSize_ || !attached_) {
    bufferSize_ = size;
    for (Input& in : inputs_) {
      in.buffer.assign(size, 0.0f);
      in.holdsLevel = false;
    }
    settleLast();
    for (Output& out : outputs_)
      out.buffer.assign(size, written_ == Written::Sentinel ? sentinel() : 0.0f);
    heard_.assign(size, 0.0f);
    blockStart_ = position_;
    for (Input& in : inputs_)
      renderFrom(in.pin, 0);
    if (!driver_.attach(error))
      return false;
    attached_ = true;
  }
  return true;
}

bool Runner::run(int64_t samples, std::string* error) {
  if (!prepare(error))
    return false;
  for (Input& in : inputs_)
    if (!in.announced)
      edges(in, nullptr);
  for (Output& out : outputs_)
    out.delivers = (out.keep && keepOutputs_) || !out.sinks.empty();
  const int64_t end = position_ + samples;
  int64_t steadyEnd = INT64_MIN;
  while (position_ < end) {
    const int count = static_cast<int>(std::min<int64_t>(static_cast<int64_t>(bufferSize_), end - position_));
    blockStart_ = position_;
    if (wroteWhole_ && steadyEnd < position_ + count)
      steadyEnd = driver_.steadyUntil();
    if (wroteWhole_ && position_ + count <= steadyEnd) {
      if (!steadyBlock(count))
        steadyEnd = INT64_MIN;
    } else {
      runBlock(count);
      steadyEnd = INT64_MIN;  // asked again once the block is through
    }
    position_ += count;
  }
  settleLast();
  const bool ok = driver_.check(error);
  // An input file that could not be read on is a failed run, whatever the
  // module did with the silence in its place.
  if (!readError_.empty()) {
    if (error)
      *error = readError_;
    return false;
  }
  for (const Input& in : inputs_)
    if (in.signal.failed(error))
      return false;
  return ok;
}

[[gnu::always_inline]] inline void Runner::fillSentinels(int count) {
  for (Output& out : outputs_)
    fillSentinel(out.buffer.data(), count);
}

[[gnu::always_inline]] inline void Runner::renderInputs(int count) {
  for (Input& in : inputs_)
    if (!holdsLevel(in, count))
      render(in, count);
}

[[gnu::always_inline]] inline bool Runner::steadyBlock(int count) {
  // The driver has nothing to do in the block but call the module, which
  // wrote the last one through: it is taken as written through unless the
  // module leaves a last sample unwritten. An older module runs over the
  // whole block, so the last block's last sample is not needed any more.
  const bool sentinels = written_ == Written::Sentinel;
  if (sentinels)
    fillSentinels(count);
  renderInputs(count);
  const bool steady = driver_.steadyBlock(position_, count);
  // A block the driver calls steady ran to its end.
  if (sentinels && !(steady ? lastWritten(count) : ranThrough(count))) {
    // Where it stopped is in the block, filled as every block is.
    finishBlock(count, true);
    return false;
  }
  finishWhole(count);
  return steady;
}

void Runner::runBlock(int count) {
  processed_.clear();
  reach_ = 0;
  const bool sentinels = written_ == Written::Sentinel;
  // Older modules may write any stretch, or have their outputs cleared:
  // the last sample is read before the block. A newest-generation module
  // writes nothing where it stops, so its buffer keeps it till a fill.
  if (!sentinels)
    settleLast();
  if (driver_.sleepsUntil(position_ + count)) {
    driver_.slept(position_, count);
    return finishBlock(count, false);
  }
  // Always filled: a module that stops early leaves the sentinel, not the
  // block before. Scanned only when a stop cannot be ruled out, or when the
  // block's last sample or the driver shows one.
  bool scan = false;
  if (sentinels) {
    fillSentinels(count);
    scan = !wroteWhole_ || driver_.mayLeaveUnwritten(position_ + count);
  }
  renderInputs(count);
  driver_.block(position_, count);
  if (sentinels && !scan)
    scan = !ranThrough(count);
  finishBlock(count, scan);
}

bool Runner::ranThrough(int count) const {
  // A module writes its stretches in order and stops only for good: with
  // the last sample written, so is every one before it.
  return driver_.ranToEnd() && lastWritten(count);
}

[[gnu::always_inline]] inline bool Runner::lastWritten(int count) const {
  for (const Output& out : outputs_)
    if (isSentinel(out.buffer[static_cast<size_t>(count - 1)]))
      return false;
  return true;
}

void Runner::settleLast() {
  for (Output& out : outputs_) {
    if (out.lastAt >= 0)
      out.last = out.buffer[static_cast<size_t>(out.lastAt)];
    out.lastAt = -1;
  }
}

void Runner::render(Input& in, int count) {
  float level;
  float* b = in.buffer.data();
  const int64_t until = in.signal.levelUntil(position_, &level);
  if (until - position_ < count) {
    in.holdsLevel = false;
    in.signal.render(position_, b, count);
    return;
  }
  std::fill(b, b + count, level);
  in.holdsLevel = static_cast<size_t>(count) == in.buffer.size();
  in.level = level;
  in.levelUntil = until;
}

void Runner::finishBlock(int count, bool scan) {
  // Whole: the processed stretches leave no gap.
  const bool whole = !scan && (reach_ >= count || covered(count));
  wroteWhole_ = whole || scan;  // a scan: until it finds a sample unwritten
  if (whole)
    finishWhole(count);
  else
    finishGaps(count, scan);
}

[[gnu::always_inline]] inline void Runner::finishWhole(int count) {
  // Written through: heard as it is, nothing to hold. With the sentinel the
  // last sample was just read; older modules' is read when needed.
  for (Output& out : outputs_) {
    if (written_ == Written::Sentinel)
      out.last = out.buffer[static_cast<size_t>(count - 1)];
    else
      out.lastAt = count - 1;
    out.written = true;
    if (out.delivers)
      deliver(out, out.buffer.data(), count);
  }
}

bool Runner::covered(int count) {
  if (processed_.size() > 1)
    std::sort(processed_.begin(), processed_.end());
  int reach = 0;
  for (auto [from, to] : processed_)
    if (from <= reach)
      reach = std::max(reach, to);
  return reach >= count;
}

void Runner::finishGaps(int count, bool scan) {
  // Without a scan covered() has put the stretches in order.
  for (Output& out : outputs_) {
    const float* b = out.buffer.data();
    float* h = heard_.data();
    if (out.lastAt >= 0) {
      out.last = b[out.lastAt];
      out.lastAt = -1;
    }
    if (scan) {
      for (int i = 0; i < count; ++i) {
        if (!isSentinel(b[i])) {
          out.last = h[i] = b[i];
          out.written = true;
        } else {
          h[i] = out.last;
          wroteWhole_ = false;
        }
      }
    } else {
      // The processed stretches as written, the gaps holding the sample
      // before (and, kept as written, the sentinel).
      float* gaps = written_ == Written::Sentinel ? out.buffer.data() : nullptr;
      int at = 0;
      for (auto [from, to] : processed_) {
        from = std::clamp(from, at, count);
        to = std::clamp(to, from, count);
        std::fill(h + at, h + from, out.last);
        if (gaps)
          std::fill(gaps + at, gaps + from, sentinel());
        if (to > from) {
          std::copy(b + from, b + to, h + from);
          out.last = b[to - 1];
          out.written = true;
        }
        at = to;
      }
      std::fill(h + at, h + count, out.last);
      if (gaps)
        std::fill(gaps + at, gaps + count, sentinel());
    }
    deliver(out, h, count);
  }
}

void Runner::deliver(Output& out, const float* heard, int count) {
  // Kept as written: the sentinel stays recognisable where it is used.
  const float* keep = written_ == Written::Sentinel ? out.buffer.data() : heard;
  if (out.keep && keepOutputs_)
    out.kept.insert(out.kept.end(), keep, keep + count);
  if (out.sinks.empty())
    return;
  if (!out.written) {
    out.unwritten += count;
    return;
  }
  // The silence before the first written sample goes out once there is one.
  for (const float zeros[64] = {}; out.unwritten > 0;) {
    const int n = static_cast<int>(std::min<int64_t>(out.unwritten, 64));
    for (SampleSink* sink : out.sinks)
      sink->write(zeros, n);
    out.unwritten -= n;
  }
  for (SampleSink* sink : out.sinks)
    sink->write(heard, count);
}

const std::vector<float>& Runner::written(int32_t pin) const {
  static const std::vector<float> kNone;
  const Output* out = find(outputs_, pin);
  return out ? out->kept : kNone;
}

std::vector<float> Runner::held(int32_t pin) const {
  std::vector<float> v = written(pin);
  float last = 0.0f;
  for (float& x : v) {
    if (isSentinel(x))
      x = last;
    else
      last = x;
  }
  return v;
}

bool Runner::everWritten(int32_t pin) const {
  const Output* out = find(outputs_, pin);
  return out && out->written;
}

}  // namespace host
