// Lowpass24 and LadderFilter through their exports. Expected samples come
// from expected_values.py, which works the formulas out in float and double
// apart from the C++ code.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "oldest_library.h"
#include "oldest_runner.h"

using namespace host;

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// constant(3, 1) gives 1, 1, 1.
std::vector<float> constant(size_t n, float v) { return std::vector<float>(n, v); }
// alternating(4, 0.8) gives 0.8, -0.8, 0.8, -0.8: even indices take v, odd ones -v.
std::vector<float> alternating(size_t n, float v) {
  std::vector<float> out(n);
  for (size_t i = 0; i < n; ++i)
    out[i] = i % 2 ? -v : v;
  return out;
}

// Irregular inputs: they show a float product computed in double, or a
// double sum computed in float, within a few samples.
const std::vector<float> kMixedX = {0.240067422f, 0.0619123615f, -0.281155944f, -0.992961526f, -0.221674711f,
                                    -0.148261055f, -0.189495862f, 0.722490609f, 0.168856055f, 0.467661589f,
                                    0.795818329f, 0.497546941f, -0.014595896f, 0.491536677f, 0.280710787f,
                                    0.297490865f};
// Per-sample values between 0 and 1 for the Frequency pin in the mixed cases.
const std::vector<float> kMixedF = {0.616707802f, 0.416299075f, 0.616335809f, 0.620359242f, 0.893406153f,
                                    0.754226327f, 0.811641276f, 0.740749836f, 0.783793271f, 0.594916165f,
                                    0.364505082f, 0.288124919f, 0.68721801f,  0.836547852f, 0.539822102f,
                                    0.186862975f};
// Per-sample values up to about 1.42 for the Q pin of Lowpass24 and the Resonance pin of the
// ladder.
const std::vector<float> kMixedR = {1.24946296f, 0.726814628f, 0.70065397f, 0.0680820867f, 0.765421391f,
                                    1.11712146f, 0.633896708f, 0.532765985f, 0.985265315f, 0.0296120811f,
                                    0.760745406f, 1.41919065f,  1.03567135f, 0.602885604f,  1.03336239f,
                                    0.907490849f};

// A filter driven directly: one buffer of `block` samples per pin, the last
// pin the output, the host's clock advancing with every block.
class FilterRig {
 public:
  // Rate and block size are set before the pins are read, and the buffers are sized to the block
  // and zeroed. Buffers are bound before open, unless bound is false, which leaves the module's
  // pin variables as the module set them.
  explicit FilterRig(const char* file, int block = 64, bool bound = true) : block_(block) {
    std::string error;
    // The library file sits beside the test executable; a failed open is recorded, but
    // construction goes on.
    EXPECT_TRUE(lib_.open(besideExecutable(file), &error)) << error;
    module_ = std::make_unique<OldestModule>(lib_.entry());
    m().setSampleRate(44100.0f);
    m().setBlockSize(block);
    pins_ = m().pins();
    // Gives the host-side record the pin count the module declared.
    m().host.pinCount = static_cast<int32_t>(pins_.size());
    buffers_.assign(pins_.size(), std::vector<float>(static_cast<size_t>(block), 0.0f));
    if (bound)
      bind();
    m().open();
  }
  // Hands the module the buffers' addresses.
  void bind() {
    // Each pin's variable points to a float* slot inside the module; storing the buffer's address
    // there is how the module finds that pin's samples.
    for (const OldestPinInfo& p : pins_)
      *static_cast<float**>(p.variable) = buffers_[p.index].data();
  }
  OldestModule& m() { return *module_; }
  // Inputs are declared first and the output last, so the output pin is the highest index.
  int output() const { return static_cast<int>(pins_.size()) - 1; }
  uint32_t clock() const { return clock_; }
  std::vector<float>& buffer(int pin) { return buffers_[pin]; }

  // Every input streaming from the current clock on.
  void streamAll() {
    // Each input gets a status event queued at the current clock, so it applies from the next
    // block's first sample at or after that clock.
    for (int pin = 0; pin < output(); ++pin)
      m().setPin(clock_, pin, kStatusStreaming);
  }
  // One block of the given inputs (a row per input pin); the output samples.
  std::vector<float> run(const std::vector<std::vector<float>>& inputs) {
    // The first row's length sets the block; every row must be at least that long, and it must not
    // exceed the buffer size given at construction.
    size_t n = inputs[0].size();
    for (size_t pin = 0; pin < inputs.size(); ++pin)
      std::copy(inputs[pin].begin(), inputs[pin].end(), buffers_[pin].begin());
    // Sample clock and block start both take the rig's clock, so queued events with clocks in
    // [clock_, clock_ + n) fall inside this block; the clock then advances by n as a uint32_t.
    m().host.sampleClock = clock_;
    m().host.blockStart = clock_;
    m().process(0, static_cast<int>(n));
    clock_ += static_cast<uint32_t>(n);
    // Only the first n output samples are returned; the rest of the buffer keeps values from
    // earlier blocks.
    return std::vector<float>(buffers_[output()].begin(), buffers_[output()].begin() + n);
  }
  // The host blocks at whose end the module asked to sleep, by block start.
  std::vector<uint32_t> sleeps() const {
    std::vector<uint32_t> out;
    // The module's calls are logged, and each sleep request carries the block start current when
    // it was made.
    for (const OldestCall& c : module_->callsOf(oldest::callback::Sleep))
      out.push_back(c.blockStart);
    return out;
  }

 private:
  OldestLibrary lib_;
  std::unique_ptr<OldestModule> module_;
  std::vector<OldestPinInfo> pins_;
  std::vector<std::vector<float>> buffers_;
  int block_;
  // The clock starts at 0, which is where events queued by setPin(0, ...) or streamAll before the
  // first run land.
  uint32_t clock_ = 0;
};

struct PinRow {
  const char* name;
  int32_t direction;
  // The default as text, compared exactly, so "5" and "5.0" would differ.
  const char* defaultText;  // null: none
};

// Opens a separate library and module that is never bound or opened, used only to read the module
// and pin descriptions.
void expectPins(const char* file, const std::vector<PinRow>& rows, const OldestModuleInfo& expected) {
  OldestLibrary lib;
  std::string error;
  ASSERT_TRUE(lib.open(besideExecutable(file), &error)) << error;
  OldestModule m(lib.entry());
  OldestModuleInfo info;
  ASSERT_TRUE(m.moduleInfo(&info));
  EXPECT_EQ(expected.name, info.name);
  EXPECT_EQ(expected.identifier, info.identifier);
  // Finding it at position 0 means the about text only has to begin with the expected one, so an
  // empty expected string accepts any about text.
  EXPECT_EQ(0u, info.about.find(expected.about)) << info.about;
  std::vector<OldestPinInfo> pins = m.pins();
  ASSERT_EQ(rows.size(), pins.size());
  for (size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(rows[i].name);
    EXPECT_EQ(rows[i].name, pins[i].name);
    EXPECT_EQ(rows[i].direction, pins[i].direction);
    // Every pin of both filters carries audio-rate samples.
    EXPECT_EQ(kDtSample, pins[i].datatype);
    EXPECT_EQ(rows[i].defaultText != nullptr, pins[i].hasDefault);
    if (rows[i].defaultText) {
      EXPECT_EQ(rows[i].defaultText, pins[i].defaultText);
    }
  }
  // Every pin has a variable of its own.
  for (size_t i = 0; i < pins.size(); ++i)
    for (size_t j = i + 1; j < pins.size(); ++j)
      EXPECT_NE(pins[i].variable, pins[j].variable);
}

// --- Lowpass24 -----------------------------------------------------------

TEST(Lowpass24, DescriptionAndPins) {
  // Input defaults to "0", and Frequency and Q to "5"; the runner reads defaults as volts, a tenth
  // each.
  expectPins("Lowpass24.wbp",
             {{"Input", kDirIn, "0"},
              {"Frequency", kDirIn, "5"},
              {"Q", kDirIn, "5"},
              {"Output", kDirOut, nullptr}},
             {"Velmark 24dB Lowpass Filter", "Velmark 24dB Lowpass Filter", ""});
}

struct LowpassCase {
  const char* name;
  std::vector<float> x, f, q, expected;
};

TEST(Lowpass24, FirstSamples) {
  const size_t n = 8;
  const LowpassCase cases[] = {
      {"x=1 f=0.5 q=0", constant(n, 1), constant(n, 0.5f), constant(n, 0),
       {0.015625f, 0.0705566406f, 0.165725708f, 0.28669548f, 0.415747285f, 0.538713157f, 0.646981955f, 0.736906886f}},
      {"x=1 f=0.3 q=2.5", constant(n, 1), constant(n, 0.3f), constant(n, 2.5f),
       {0.000304428162f, 0.0018364538f, 0.0057025752f, 0.0128931487f, 0.0241325442f, 0.0398225039f, 0.0600409955f,
        0.0845719948f}},
      // Frequency 1: the later stages copy the clipped first one.
      {"x=0.3 f=1 q=0.4", constant(n, 0.3f), constant(n, 1), constant(n, 0.4f),
       {0.27485761f, 0.207758039f, 0.214157224f, 0.214454561f, 0.214257121f, 0.214287311f, 0.214286059f, 0.214285612f}},
      {"x=0.8,-0.8 f=0.7 q=1", alternating(n, 0.8f), constant(n, 0.7f), constant(n, 1),
       {0.139642909f, 0.0885281265f, 0.0510882363f, -0.0427146181f, -0.0216480773f, -0.0418569744f, 0.0164442826f,
        -0.00726051861f}},
      {"mixed", kMixedX, kMixedF, kMixedR,
       {0.0174461473f, 0.027939098f, 0.0303509776f, -0.0753164366f, -0.234257281f, -0.149102286f, -0.0543743148f,
        0.168638766f, 0.270862192f, 0.259954929f, 0.25807631f, 0.257905543f, 0.184764564f, 0.175532684f, 0.191246405f,
        0.192535132f}},
      // The first stage clips at exactly 1.
      {"x=10 f=1 q=0", constant(n, 10), constant(n, 1), constant(n, 0), constant(n, 1.0f)},
  };
  for (const LowpassCase& c : cases) {
    SCOPED_TRACE(c.name);
    FilterRig rig("Lowpass24.wbp");
    // Every input streams from clock 0, so the status logic plays no part in the samples compared.
    rig.streamAll();
    // Split over two calls: the state carries over between blocks.
    std::vector<float> out = rig.run({{c.x.begin(), c.x.begin() + 3}, {c.f.begin(), c.f.begin() + 3},
                                      {c.q.begin(), c.q.begin() + 3}});
    std::vector<float> rest = rig.run({{c.x.begin() + 3, c.x.end()}, {c.f.begin() + 3, c.f.end()},
                                       {c.q.begin() + 3, c.q.end()}});
    // The expected values are compared exactly, so a result that differs only in its last bit
    // still fails.
    out.insert(out.end(), rest.begin(), rest.end());
    EXPECT_EQ(c.expected, out);
  }
}

TEST(Lowpass24, FrequencyZeroHoldsTheLastOutput) {
  FilterRig rig("Lowpass24.wbp");
  std::vector<float> before = rig.run({constant(8, 1), constant(8, 0.5f), constant(8, 0.5f)});
  // With frequency 0, neither input -3 nor Q 2 moves the output: all eight samples equal the last
  // sample of the previous block.
  std::vector<float> after = rig.run({constant(8, -3), constant(8, 0), constant(8, 2)});
  EXPECT_EQ(constant(8, before.back()), after);
}

TEST(Lowpass24, OutputStatusIsTheLargestInputStatus) {
  using S = std::vector<int32_t>;
  // The statuses order as static, changed, streaming; the reported status is the largest of the
  // inputs' current ones.
  const int32_t st = kStatusStatic, ch = kStatusChanged, sr = kStatusStreaming;
  struct Case {
    S statuses;  // of pins 0, 1, 2, sent in that order
    int32_t reported;  // after the last of them
  };
  const Case cases[] = {
      {{st, st, st}, st},
      {{st, st, ch}, ch},
      {{ch, ch, st}, st},  // earlier changes were cleared after their own hook
      {{sr, st, st}, sr},
      {{st, sr, ch}, sr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.statuses));
    FilterRig rig("Lowpass24.wbp");
    // All three events are queued at clock 5, so the eight-sample run from 0 delivers them in pin
    // order inside the block.
    for (int pin = 0; pin < 3; ++pin)
      rig.m().setPin(5, pin, c.statuses[pin]);
    rig.run({constant(8, 0), constant(8, 0), constant(8, 0)});
    std::vector<OldestCall> calls = rig.m().callsOf(oldest::callback::PinStatus);
    // Each input event brings one status report on pin 3, the output; the last report holds the
    // status after all three events.
    ASSERT_EQ(3u, calls.size());
    EXPECT_EQ(3, calls.back().index);
    EXPECT_EQ(c.reported, calls.back().value);
    EXPECT_EQ(5u, calls.back().pointer);  // the clock at the event
  }
}

TEST(Lowpass24, RecoversFromANonFiniteState) {
  for (float bad : {kNaN, kInf}) {
    SCOPED_TRACE(bad);
    FilterRig rig("Lowpass24.wbp");
    // A NaN or infinite frequency for four samples leaves the output non-finite at the block's
    // end.
    std::vector<float> poisoned = rig.run({constant(4, 1), constant(4, bad), constant(4, 1)});
    EXPECT_FALSE(std::isfinite(poisoned.back()));
    std::vector<float> after = rig.run({constant(8, 1), constant(8, 0.5f), constant(8, 0)});
    // Back to the state of a new filter.
    FilterRig fresh("Lowpass24.wbp");
    // The next block with finite inputs must match a freshly built filter given the same block, so
    // the non-finite state is replaced as a whole, not carried on.
    EXPECT_EQ(fresh.run({constant(8, 1), constant(8, 0.5f), constant(8, 0)}), after);
  }
}

// --- LadderFilter --------------------------------------------------------

TEST(LadderFilter, DescriptionAndPins) {
  // Input defaults to a tiny nonzero value, not 0.
  expectPins("LadderFilter.wbp",
             {{"Input", kDirIn, "0.000000001"},
              {"Frequency", kDirIn, "0.1"},
              {"Resonance", kDirIn, "0.1"},
              {"Level", kDirIn, "0.5"},
              {"Output", kDirOut, nullptr}},
             {"Moog VCF Ladder Filter", "Trelwick MoogVCF", "Moog VCF Ladder Filter\n"});
}

struct LadderCase {
  const char* name;
  std::vector<float> x, f, r, g, expected;
};

TEST(LadderFilter, FirstSamples) {
  const size_t n = 8;
  const LadderCase cases[] = {
      {"x=1 f=0.5 r=0.5 g=1", constant(n, 1), constant(n, 0.5f), constant(n, 0.5f), constant(n, 1),
       {0.336262673f, 1.14329314f, 2.08010459f, 2.74074054f, 3.02279854f, 3.06203914f, 3.01357889f, 2.95884228f}},
      // Resonance 0 at cutoff 1: k = -t^5, the feedback enters with the opposite sign.
      {"x=1 f=1 r=0 g=0.5", constant(n, 1), constant(n, 1), constant(n, 0), constant(n, 0.5f),
       {2.69010258f, 1.61406136f, 2.34025741f, 1.97445631f, 2.16354132f, 2.06832719f, 2.11529136f, 2.09251308f}},
      {"x=0.5,-0.5 f=0.2 r=0.9 g=1", alternating(n, 0.5f), constant(n, 0.2f), constant(n, 0.9f),
       constant(n, 1),
       {0.00430416455f, 0.0132568264f, 0.0262272656f, 0.0396075882f, 0.0518710129f, 0.0602396503f, 0.0645176321f,
        0.0632471815f}},
      {"mixed g=1", kMixedX, kMixedF, kMixedR, constant(16, 1),
       {0.186831325f, 0.292305648f, 0.0611418709f, -1.06773758f, -1.8797127f, -0.289902002f, 0.44230175f, 1.46308982f,
        1.24818301f, 1.10409105f, 1.10090077f, 1.08428741f, -0.266563833f, 0.0692059994f, 0.521882951f, 0.612531245f}},
      // Silence shows the state that open sets.
      {"x=0 f=0.5 r=0 g=1", constant(n, 0), constant(n, 0.5f), constant(n, 0), constant(n, 1),
       {3.66583687e-25f, 2.86384538e-25f, 1.90128001e-25f, 1.10646641e-25f, 5.84755225e-26f, 2.89170369e-26f,
        1.37055353e-26f, 6.34592915e-27f}},
  };
  for (const LadderCase& c : cases) {
    SCOPED_TRACE(c.name);
    FilterRig rig("LadderFilter.wbp");
    rig.streamAll();
    // Copies the half-open slice [from, to) of one input row.
    auto part = [](const std::vector<float>& v, size_t from, size_t to) {
      return std::vector<float>(v.begin() + from, v.begin() + to);
    };
    // Splitting after sample 5 leaves 3 samples for the 8-sample cases and 11 for the mixed one,
    // so state must carry over at a different point than in Lowpass24.
    std::vector<float> out = rig.run({part(c.x, 0, 5), part(c.f, 0, 5), part(c.r, 0, 5), part(c.g, 0, 5)});
    const size_t e = c.x.size();
    std::vector<float> rest = rig.run({part(c.x, 5, e), part(c.f, 5, e), part(c.r, 5, e), part(c.g, 5, e)});
    out.insert(out.end(), rest.begin(), rest.end());
    EXPECT_EQ(c.expected, out);
  }
}

TEST(LadderFilter, CutoffOutsideItsRangeIsClamped) {
  struct Case {
    float frequency;
    float clampedTo;
  };
  // Cutoff is clamped into [1e-25, 1]: zero, negative, NaN and minus infinity render like 1e-25,
  // and 2 and plus infinity render like 1.
  const Case cases[] = {{0.0f, 1e-25f}, {-1.0f, 1e-25f}, {kNaN, 1e-25f}, {-kInf, 1e-25f},
                        {2.0f, 1.0f},   {kInf, 1.0f}};
  // Each render uses a new rig, so no case shares filter state with another, and clamping is
  // judged by identical output.
  auto render = [](float frequency) {
    FilterRig rig("LadderFilter.wbp");
    return rig.run({alternating(16, 0.7f), constant(16, frequency), constant(16, 0.6f), constant(16, 1)});
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.frequency);
    std::vector<float> out = render(c.frequency);
    EXPECT_EQ(render(c.clampedTo), out);
    // Clamping also keeps a NaN or infinite cutoff from reaching the output.
    for (float v : out)
      EXPECT_TRUE(std::isfinite(v));
  }
}

TEST(LadderFilter, LevelZeroSilences) {
  FilterRig rig("LadderFilter.wbp");
  // Level 0 silences the output exactly, even with resonance 0.9 driving the filter.
  EXPECT_EQ(constant(16, 0), rig.run({alternating(16, 1), constant(16, 0.5f), constant(16, 0.9f), constant(16, 0)}));
}

TEST(LadderFilter, RecoversFromANonFiniteState) {
  struct Case {
    const char* name;
    std::vector<std::vector<float>> poison;
  };
  const Case cases[] = {
      {"NaN resonance", {constant(4, 1), constant(4, 0.5f), constant(4, kNaN), constant(4, 1)}},
      {"infinite input", {constant(4, kInf), constant(4, 0.5f), constant(4, 0.5f), constant(4, 1)}},
  };
  const std::vector<std::vector<float>> clean = {constant(8, 1), constant(8, 0.5f), constant(8, 0.5f),
                                                 constant(8, 1)};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FilterRig rig("LadderFilter.wbp");
    std::vector<float> poisoned = rig.run(c.poison);
    EXPECT_FALSE(std::isfinite(poisoned.back()));
    std::vector<float> after = rig.run(clean);
    // Back to the state that open sets.
    FilterRig fresh("LadderFilter.wbp");
    // After poisoning, one clean block must match a new filter's first clean block sample for
    // sample.
    EXPECT_EQ(fresh.run(clean), after);
  }
}

TEST(LadderFilter, OutputStatusFollowsTheInput) {
  const int32_t st = kStatusStatic, ch = kStatusChanged, sr = kStatusStreaming;
  struct Case {
    int32_t input;
    float outputSample;  // the output buffer's sample at the event's clock
    int32_t reported;
  };
  const Case cases[] = {
      {sr, 0.0f, sr}, {sr, 0.5f, sr},  {st, 0.5f, st},
      {st, 0.0f, ch},  // a silent output is reported as changed
      {st, kNaN, ch},  {ch, 0.5f, ch},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.input) + " " + std::to_string(c.outputSample));
    FilterRig rig("LadderFilter.wbp");
    // Writing into the output buffer before process chooses the sample the status hook finds at
    // clock 3.
    rig.buffer(rig.output())[3] = c.outputSample;
    rig.m().setPin(3, 0, c.input);
    rig.m().process(0, 4);  // the hook runs before sample 3 is written
    std::vector<OldestCall> calls = rig.m().callsOf(oldest::callback::PinStatus);
    ASSERT_EQ(1u, calls.size());
    // Pin 4 is the ladder's output.
    EXPECT_EQ(4, calls[0].index);
    EXPECT_EQ(c.reported, calls[0].value);
    EXPECT_EQ(3u, calls[0].pointer);
  }
}

TEST(LadderFilter, RunsOutOneBlockThenSleepsOnlyWithAnEmptyQueue) {
  const int block = 16;
  const std::vector<std::vector<float>> in = {constant(block, 1), constant(block, 0.5f), constant(block, 0.5f),
                                              constant(block, 1)};
  {
    SCOPED_TRACE("empty queue");
    // A block size of 16 makes the run-out 16 samples, counted from the event that stops the input
    // streaming.
    FilterRig rig("LadderFilter.wbp", block);
    rig.streamAll();
    rig.run(in);
    rig.run(in);
    rig.m().setPin(32, 0, kStatusChanged);  // the input stops
    rig.run(in);  // 16 samples of run-out, then a sleep request
    rig.run(in);  // and again while nothing changes
    // Requests are recorded by the start of the block at whose end they come: 32, then 48 while
    // nothing changes.
    EXPECT_EQ((std::vector<uint32_t>{32, 48}), rig.sleeps());
  }
  {
    SCOPED_TRACE("an event still queued");
    FilterRig rig("LadderFilter.wbp", block);
    rig.streamAll();
    rig.run(in);
    rig.run(in);
    rig.m().setPin(32, 0, kStatusChanged);
    rig.m().setPin(60, 2, kStatusChanged);  // resonance changes later
    rig.run(in);  // run-out done at 48, but the event at 60 is queued
    rig.run(in);  // the event at 60 restarts the run-out: 12 samples left at 64
    rig.run(in);  // done at 76, asked at the end of this block
    EXPECT_EQ((std::vector<uint32_t>{64}), rig.sleeps());
    // Streaming again: no more sleep requests.
    rig.m().setPin(rig.clock(), 0, kStatusStreaming);
    // The input streams again from clock 80, so the next two blocks add no sleep request.
    rig.run(in);
    rig.run(in);
    EXPECT_EQ((std::vector<uint32_t>{64}), rig.sleeps());
  }
}

// --- Both filters ------------------------------------------------------

TEST(BothFilters, ProcessingBeforeTheBuffersAreBoundDoesNothing) {
  for (const char* file : {"Lowpass24.wbp", "LadderFilter.wbp"}) {
    SCOPED_TRACE(file);
    const int block = 16;
    // Without binding, the module's pin variables never point at the rig's buffers, so process
    // must leave its state alone and write nothing.
    FilterRig rig(file, block, false);
    // Input 1, every other input 0.5.
    std::vector<std::vector<float>> inputs(static_cast<size_t>(rig.output()), constant(block, 0.5f));
    inputs[0] = constant(block, 1);
    // A static input puts the ladder into its run-out, which asks for sleep
    // after one block.
    rig.m().setPin(0, 0, kStatusChanged);
    rig.run(inputs);
    rig.run(inputs);
    // Two blocks would be enough for the ladder's one-block run-out to end and ask for sleep, had
    // the buffers been bound.
    EXPECT_TRUE(rig.sleeps().empty());
    rig.bind();
    FilterRig fresh(file, block);
    // Once bound, output matching a fresh filter shows the unbound blocks changed no filter state.
    EXPECT_EQ(fresh.run(inputs), rig.run(inputs)) << "the filter's state is untouched";
  }
}

// --- The host's runner over both libraries -------------------------------

TEST(Runner, DefaultsAreVoltsAndStaticInputsStillRender) {
  OldestLibrary lib;
  std::string error;
  ASSERT_TRUE(lib.open(besideExecutable("Lowpass24.wbp"), &error)) << error;
  // The runner feeds each input from a Signal instead of raw buffers and records every pin; inputs
  // without a signal take their default text as volts.
  OldestRunner runner(lib);
  ASSERT_TRUE(runner.create(&error)) << error;
  Signal one;
  ASSERT_TRUE(Signal::parse("1", 44100, &one, &error)) << error;
  runner.setInput(runner.findPin("Input"), one);
  // A block size of 5 makes the run of 8 cross a block boundary inside the transient.
  runner.setBlockSize(5);
  runner.run(8);
  // Frequency and Q hold their defaults "5": 0.5 each.
  EXPECT_EQ((std::vector<float>{0.0156234019f, 0.0704870522f, 0.165116787f, 0.283996969f, 0.407677054f,
                                0.520079732f, 0.611170352f, 0.676876068f}),
            runner.recorded(3));
}

TEST(Runner, SleepHoldsTheOutputUntilAnInputChanges) {
  OldestLibrary lib;
  std::string error;
  ASSERT_TRUE(lib.open(besideExecutable("LadderFilter.wbp"), &error)) << error;
  OldestRunner runner(lib);
  ASSERT_TRUE(runner.create(&error)) << error;
  // Starting 256 samples before the 32-bit clock wraps puts the wrap inside the 512-sample run;
  // the log gives positions from the run's start, so the wrap does not appear in it.
  runner.setStartClock(0xFFFFFF00u);  // the clock wraps during the run
  Signal in;
  // The saw streams for samples 0 through 99 only, so its status turns to changed at 100.
  ASSERT_TRUE(Signal::parse("saw:441@0-100", 44100, &in, &error)) << error;
  runner.setInput(runner.findPin("0"), in);
  runner.run(512);
  // Every input's first status comes at 0, and the output follows the input
  // each time; run-out from 100 for one block of 64 ends inside [128, 192).
  const std::string streaming = "0: pin 4 (Output) streaming";
  EXPECT_EQ((std::vector<std::string>{streaming, streaming, streaming, streaming, "100: pin 4 (Output) changed",
                                      "192: sleep"}),
            runner.log());
  const std::vector<float>& out = runner.recorded(4);
  ASSERT_EQ(512u, out.size());
  // From the sleep at 192 on, every recorded output sample equals the last one rendered before it.
  for (size_t i = 192; i < out.size(); ++i)
    ASSERT_EQ(out[191], out[i]) << i;
}

TEST(Runner, FindsPinsByIndexOrName) {
  OldestLibrary lib;
  std::string error;
  ASSERT_TRUE(lib.open(besideExecutable("LadderFilter.wbp"), &error)) << error;
  OldestRunner runner(lib);
  ASSERT_TRUE(runner.create(&error)) << error;
  struct Case {
    const char* text;
    int pin;
  };
  // "5" is one past the five pins, and "" and the lowercase name match nothing, so all three give
  // -1.
  for (const Case& c : {Case{"0", 0}, Case{"4", 4}, Case{"Resonance", 2}, Case{"5", -1}, Case{"-1", -1},
                        Case{"resonance", -1}, Case{"", -1}})
    EXPECT_EQ(c.pin, runner.findPin(c.text)) << c.text;
}

}  // namespace
