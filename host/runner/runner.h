// The block runner every generation's host shares: it owns the audio
// buffers, cuts a run into blocks, renders each input's signal and reports
// its streaming edges (worked out once per signal), hands each block to the
// generation's driver, and passes each output block on as it comes.
//
// What an output holds where the module wrote nothing (it slept through the
// block, or stopped mid-block to sleep): the last sample it wrote, repeated.
// Which samples it wrote is known one of two ways. Older modules may read
// their own output buffers, so theirs are left alone and the driver marks
// the stretches it processed. A newest-generation module may stop inside a
// stretch: its outputs are filled with a sentinel before each block; while
// its driver cannot rule a stop out they are read through after it, and
// otherwise only their last samples are looked at.
//
// Most blocks of a run are steady: the driver has nothing to do in them but
// call the module (no event or edge due, the module awake). Those take a
// short path, with nothing asked of the driver but the call.
#pragma once

#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include "signals.h"
#include "sinks.h"

namespace host {

class Runner {
 public:
  // What a generation's host does with a run.
  class Driver {
   public:
    // The buffers are new (first block or a new size): hand them to the module.
    virtual bool attach(std::string* error) = 0;
    // An input's state at `at`: streaming or not. The first edge of a signal
    // is at the sample it was given from; later ones where its range starts
    // and ends. A signal given after the start comes with its first edge, and
    // the driver switches to it (switchInput) when it delivers that edge.
    virtual void edge(int64_t at, int32_t pin, bool streaming, const Signal* replacement) = 0;
    // True when a sleeping module has nothing due before `end`.
    virtual bool sleepsUntil(int64_t end) const = 0;
    // With Written::Sentinel: whether the module may leave samples of the
    // coming block, up to `end`, unwritten (then its outputs hold the
    // sentinel first).
    virtual bool mayLeaveUnwritten(int64_t) const { return true; }
    // One block: inputs rendered, outputs holding the sentinel when asked.
    virtual void block(int64_t start, int count) = 0;
    // False when the module stopped inside the block just run (it asked to
    // sleep there), so its outputs' ends say nothing of what came before.
    virtual bool ranToEnd() const { return true; }
    // A block the module slept through.
    virtual void slept(int64_t, int) {}
    // Blocks that end at or before the sample returned need nothing of the
    // driver but the module's process call (steadyBlock): it is awake and
    // nothing is due. INT64_MIN when the driver cannot say.
    virtual int64_t steadyUntil() const = 0;
    // Such a block; false when the module did something the driver must
    // look at before the next (asked to sleep, reported a streaming change).
    virtual bool steadyBlock(int64_t start, int count) = 0;
    // After a run: false, with the first host rule the module broke.
    virtual bool check(std::string*) { return true; }

   protected:
    ~Driver() = default;
  };

  static float sentinel();
  static bool isSentinel(float v) { return std::bit_cast<uint32_t>(v) == kSentinelBits; }
  static constexpr uint32_t kSentinelBits = 0x7FC0A5A5u;  // a quiet NaN no arithmetic produces
  // The largest block a host asks for; larger ones are refused.
  static constexpr int kMaxBlock = 8192;

  enum class Written { Sentinel, Processed };
  Runner(Driver& driver, int sampleRate, int blockSize, Written written = Written::Sentinel);
  Runner(const Runner&) = delete;
  Runner& operator=(const Runner&) = delete;

  int sampleRate() const { return rate_; }
  int blockSize() const { return block_; }
  void setSampleRate(int rate) { rate_ = rate; }
  void setBlockSize(int size);

  // Audio pins by the generation's own pin number. An input's signal may be
  // replaced at any time; once the run has started its edges are reported
  // from the current sample on.
  void setInput(int32_t pin, const Signal& signal);
  // Reports an input's edges now, if not yet done (a run does it for all).
  void announce(int32_t pin);
  // Takes every input as announced without reporting it: the caller reports
  // each itself, in its own order.
  void skipAnnouncements() {
    for (Input& in : inputs_)
      in.announced = true;
  }
  // Off: no edges at all, for tests of a kit that give every event themselves.
  void announceInputs(bool on) { announceInputs_ = on; }
  void addOutput(int32_t pin, bool keep = true);
  // Off: no output keeps its samples (a long run from the command line).
  void keepOutputs(bool on) { keepOutputs_ = on; }
  void addSink(int32_t pin, SampleSink* sink);
  // The audio pins, inputs first, in the order they were added.
  std::vector<int32_t> pins() const;
  bool hasInput(int32_t pin) const { return find(inputs_, pin) != nullptr; }
  bool hasOutput(int32_t pin) const { return find(outputs_, pin) != nullptr; }
  // This block's buffer of an audio pin; null for a pin the run does not have.
  float* buffer(int32_t pin);
  const Signal* signal(int32_t pin) const;

  // Allocates the buffers and renders the inputs of the coming block.
  bool prepare(std::string* error);
  // The next `samples` samples; false with a reason when the module broke a
  // host rule, its buffers could not be given or an input's file could not
  // be read on.
  bool run(int64_t samples, std::string* error);
  int64_t position() const { return position_; }
  int64_t blockStart() const { return blockStart_; }
  // Renders the rest of the current block of an input from `offset` on.
  void renderFrom(int32_t pin, int offset);
  // An input takes a new signal from `offset` of the current block on.
  void switchInput(int32_t pin, const Signal& signal, int offset);
  // With Written::Processed: the module ran over these samples of the block.
  void markProcessed(int offset, int count) {
    if (offset <= reach_ && offset + count > reach_)
      reach_ = offset + count;
    processed_.emplace_back(offset, offset + count);
  }

  // What a kept output received: the sentinel where the module wrote nothing.
  const std::vector<float>& written(int32_t pin) const;
  // As the host hears it: the last sample written where there is none.
  std::vector<float> held(int32_t pin) const;
  // Whether the module wrote any sample of an output so far. Until it does,
  // its sinks receive nothing: an output never written is no silence.
  bool everWritten(int32_t pin) const;

 private:
  struct Input {
    int32_t pin;
    Signal signal;
    std::vector<float> buffer;
    bool announced = false;
    bool holdsLevel = false;  // the whole buffer holds `level` from the last render
    float level = 0.0f;
    int64_t levelUntil = 0;  // where the signal stops holding it
  };
  struct Output {
    int32_t pin;
    bool keep;
    std::vector<float> buffer;
    std::vector<float> kept;
    std::vector<SampleSink*> sinks;
    float last = 0.0f;
    // Where `last` is still to be read from in the buffer, -1 when it is
    // read: read when needed, not straight after the module's wide stores.
    int lastAt = -1;
    bool written = false;
    bool delivers = false;  // kept or heard by a sink, this run
    int64_t unwritten = 0;  // leading samples not yet passed to the sinks
  };
  template <class T>
  static T* find(std::vector<T>& pins, int32_t pin) {
    for (T& p : pins)
      if (p.pin == pin)
        return &p;
    return nullptr;
  }
  template <class T>
  static const T* find(const std::vector<T>& pins, int32_t pin) {
    for (const T& p : pins)
      if (p.pin == pin)
        return &p;
    return nullptr;
  }
  void edges(Input& in, const Signal* replacement);
  // Keeps the read failure of the signal it replaces.
  void replaceSignal(Input& in, const Signal& signal);
  void runBlock(int count);
  // True when the stretch of steady blocks goes on.
  bool steadyBlock(int count);
  void fillSentinels(int count);
  void renderInputs(int count);
  // A level the buffer already holds is not written again; its ends are
  // looked at in case the module wrote over its input.
  bool holdsLevel(const Input& in, int count) const {
    const float* b = in.buffer.data();
    return in.holdsLevel && position_ + count <= in.levelUntil && same(b[0], in.level) &&
           same(b[count - 1], in.level);
  }
  static bool same(float a, float b) { return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b); }
  void render(Input& in, int count);
  bool ranThrough(int count) const;
  // Every output's last sample of the block is written.
  bool lastWritten(int count) const;
  void finishBlock(int count, bool scan);
  void finishWhole(int count);
  // Whether the processed stretches, in any order, leave no gap.
  bool covered(int count);
  // A block not written through: the gaps hold the sample before.
  [[gnu::noinline]] void finishGaps(int count, bool scan);
  void settleLast();
  // Passes one output's block on; `heard` is what the host hears.
  void deliver(Output& out, const float* heard, int count);

  Driver& driver_;
  Written written_;
  std::vector<std::pair<int, int>> processed_;  // this block's stretches
  int reach_ = 0;  // how far the stretches from the block's start reach, unbroken
  // The last block's outputs were all written through: with the sentinel,
  // the next block need not be filled unless the driver says otherwise.
  bool wroteWhole_ = false;
  std::vector<float> heard_;
  int rate_;
  int block_;
  std::vector<Input> inputs_;
  std::vector<Output> outputs_;
  size_t bufferSize_ = 0;
  bool attached_ = false;
  bool announceInputs_ = true;
  bool keepOutputs_ = true;
  int64_t position_ = 0;
  int64_t blockStart_ = 0;
  std::string readError_;  // of an input's signal replaced since
};

}  // namespace host
