/*
 * Checks host::Signal: parse turns a bare number or a dc:, sine:, saw:, noise:, step: or wav:
 * form, optionally limited to a sample range by @from-to, into a signal at a given rate, and its
 * error text quotes the bad input. render fills a block from any absolute sample index, and the
 * tests require each sample's value to be the same however the blocks are cut. It also checks the
 * WAV side: header words and the size limits a header can state, a sink that fails rather than
 * write an unstatable header, and formatSample, which must print exactly as printf's "%.9g".
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "signals.h"

using host::Signal;

namespace {

// The -99 fill makes any sample that render leaves unwritten show up as a mismatch.
std::vector<float> render(const Signal& s, int64_t start, int count) {
  std::vector<float> out(count, -99.0f);
  s.render(start, out.data(), count);
  return out;
}

TEST(Signal, ParsesEveryFormAndRejectsBadOnes) {
  struct Case {
    const char* text;
    bool ok;
    bool streaming;
  };
  // A bare number is a constant that does not stream; every accepted prefixed form streams, and a
  // range must be complete with its start below its end.
  const Case cases[] = {
      {"0.25", true, false},   {"-3", true, false},        {"dc:0.5", true, true},
      {"sine:440", true, true}, {"sine:440:0.5", true, true}, {"saw:100:2", true, true},
      {"noise", true, true},   {"noise:0.1:7", true, true}, {"step:10:0:1", true, true},
      {"dc:1@5-9", true, true},
      {"", false, false},      {"dc", false, false},       {"dc:x", false, false},
      {"sine", false, false},  {"sine:1:2:3", false, false}, {"step:10:0", false, false},
      {"square:10", false, false}, {"dc:1@9-5", false, false}, {"dc:1@5", false, false},
      {"wav:/nonexistent/file.wav", false, false}, {"nan", false, false},
      {"wav", false, false},   {"inf", false, false},      {"0x1p3", false, false}, {"dc:1e400", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Signal s;
    std::string error;
    // The error string is shown on a failed assertion, and for refused cases it must contain the
    // input text.
    ASSERT_EQ(c.ok, Signal::parse(c.text, 48000, &s, &error)) << error;
    if (c.ok)
      EXPECT_EQ(c.streaming, s.streaming());
    else
      EXPECT_NE(std::string::npos, error.find(c.text)) << "the error names the bad text: " << error;
  }
}

TEST(Signal, RendersFromAnyStart) {
  Signal step, saw, sine;
  // At 8 Hz the step comes at sample 3, from -1 to 2; rendering from sample 2 gives -1 then 2, so
  // the step sits at an absolute index, not at an offset into the block.
  ASSERT_TRUE(Signal::parse("step:3:-1:2", 8, &step, nullptr));
  EXPECT_EQ((std::vector<float>{-1, -1, -1, 2, 2}), render(step, 0, 5));
  EXPECT_EQ((std::vector<float>{-1, 2}), render(step, 2, 2));

  ASSERT_TRUE(Signal::parse("saw:2:1", 8, &saw, nullptr));  // 4 samples a period
  // Each sample rises by 0.5 from -1, and sample 4 starts the next period back at -1.
  EXPECT_EQ((std::vector<float>{-1, -0.5f, 0, 0.5f, -1}), render(saw, 0, 5));

  // At 4 Hz a 1 Hz sine is sampled a quarter period apart, giving 0, 2, 0, -2; sample 2 comes from
  // sin(pi) in floating point, so it is only near zero.
  ASSERT_TRUE(Signal::parse("sine:1:2", 4, &sine, nullptr));
  auto v = render(sine, 0, 4);
  EXPECT_FLOAT_EQ(0.0f, v[0]);
  EXPECT_FLOAT_EQ(2.0f, v[1]);
  EXPECT_NEAR(0.0, v[2], 1e-6);
  EXPECT_FLOAT_EQ(-2.0f, v[3]);
}

TEST(Signal, RangeStreamsOnlyInside) {
  Signal s;
  ASSERT_TRUE(Signal::parse("dc:0.5@2-4", 44100, &s, nullptr));
  EXPECT_EQ(2, s.streamFrom());
  EXPECT_EQ(4, s.streamTo());
  // The range is end-exclusive: @2-4 streams samples 2 and 3, and the signal is 0 outside it.
  EXPECT_EQ((std::vector<float>{0, 0, 0.5f, 0.5f, 0, 0}), render(s, 0, 6));
}

TEST(Signal, NoiseIsReproducibleAndBounded) {
  Signal a, b, other;
  ASSERT_TRUE(Signal::parse("noise:0.5:9", 44100, &a, nullptr));
  ASSERT_TRUE(Signal::parse("noise:0.5:9", 44100, &b, nullptr));
  ASSERT_TRUE(Signal::parse("noise:0.5:10", 44100, &other, nullptr));
  // Rendered from sample 100, so x[500] is sample 600; the later render from 600 must match it,
  // which means each noise value depends on its sample index alone, not on where rendering began.
  auto x = render(a, 100, 1000);
  EXPECT_EQ(x, render(b, 100, 1000));
  EXPECT_NE(x, render(other, 100, 1000));
  auto tail = render(a, 600, 10);
  EXPECT_EQ(std::vector<float>(x.begin() + 500, x.begin() + 510), tail) << "same sample, same value";
  // Amplitude 0.5 bounds every sample to the half-open range [-0.5, 0.5).
  for (float f : x)
    EXPECT_TRUE(f >= -0.5f && f < 0.5f) << f;
}

TEST(Wav, RoundTripsFloatSamples) {
  const std::string path = "signal_test_roundtrip.wav";
  const std::vector<float> samples = {0.0f, 0.5f, -1.0f, 1e-7f, 0.123456789f};
  std::string error;
  ASSERT_TRUE(host::writeWav(path, samples, 22050, &error)) << error;
  Signal s;
  ASSERT_TRUE(Signal::parse("wav:" + path, 22050, &s, &error)) << error;
  // The file's samples come back bit for bit, including 1e-7 and 0.123456789, and the sixth
  // sample, past the file's end, is 0.
  EXPECT_EQ((std::vector<float>{0.0f, 0.5f, -1.0f, 1e-7f, 0.123456789f, 0.0f}), render(s, 0, 6))
      << "exact samples, then silence";
  // Tests write their files into the working directory and remove them afterwards.
  std::remove(path.c_str());
}

// A header's sizes are 32-bit words: the RIFF size (36 more than the data),
// the data size and the byte rate, at four bytes a sample. Past the largest
// run and rate they can state there is no header, not a wrapped one.
TEST(Wav, HeaderStatesSizesUpToItsWordsAndRefusesBeyond) {
  // Worked limits at four bytes a sample: 1073741814 samples are 4294967256 data bytes
  // (0xFFFFFFD8), and adding 36 gives a RIFF size of 4294967292 (0xFFFFFFFC); one more sample
  // would make it 2^32, so that row is refused. A rate of 1073741823 gives a byte rate of
  // 4294967292, while 1073741824 would give 2^32.
  const struct {
    int64_t samples, rate;
    bool ok;
    uint32_t riffSize, byteRate, dataSize;
  } rows[] = {
      {0, 44100, true, 36, 176400, 0},
      {10, 48000, true, 76, 192000, 40},
      {1073741814, 1073741823, true, 0xFFFFFFFCu, 0xFFFFFFFCu, 0xFFFFFFD8u},
      {1073741815, 44100, false, 0, 0, 0},
      {1073741825, 44100, false, 0, 0, 0},  // 4 GiB and 4 bytes: a data size of 4 once wrapped
      {1, 1073741824, false, 0, 0, 0},      // a byte rate of 0 once wrapped
      {-1, 44100, false, 0, 0, 0},
      {1, 0, false, 0, 0, 0},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::to_string(row.samples) + " samples at " + std::to_string(row.rate));
    // wavLimit returns an empty string exactly when the header can state the run, otherwise a
    // message, and its verdict must agree with wavHeader's.
    EXPECT_EQ(row.ok, host::wavLimit(row.samples, row.rate).empty()) << host::wavLimit(row.samples, row.rate);
    uint8_t h[44];
    // The 0xEE fill detects whether a refused wavHeader wrote anything at all.
    std::memset(h, 0xEE, sizeof h);
    ASSERT_EQ(row.ok, host::wavHeader(h, row.samples, row.rate));
    if (!row.ok) {
      EXPECT_EQ(0xEE, h[0]) << "nothing written";
      continue;
    }
    auto word = [&](int at) {
      // Copying through memcpy reads a 32-bit field without an unaligned pointer cast.
      uint32_t v;
      std::memcpy(&v, h + at, 4);
      return v;
    };
    EXPECT_EQ(0, std::memcmp(h, "RIFF", 4));
    // The offsets follow the 44-byte PCM header: RIFF size at 4, sample rate at 24, byte rate at
    // 28, the "data" tag at 36 and the data size at 40.
    EXPECT_EQ(row.riffSize, word(4));
    EXPECT_EQ(static_cast<uint32_t>(row.rate), word(24));
    EXPECT_EQ(row.byteRate, word(28));
    EXPECT_EQ(0, std::memcmp(h + 36, "data", 4));
    EXPECT_EQ(row.dataSize, word(40));
  }
}

// A file whose header could not state it is a failure, never "written".
TEST(Wav, ASinkWhoseRateTheHeaderCannotStateFails) {
  const std::string path = "signal_test_rate.wav";
  // 1073741824 Hz is one past the largest rate whose byte rate fits in 32 bits, so write still
  // takes the samples but finish must refuse.
  host::WavSink sink(path, 1073741824);
  const float samples[] = {0.5f, 0.25f};
  sink.write(samples, 2);
  std::string error;
  EXPECT_FALSE(sink.finish(&error));
  // The whole message is fixed: the path, what the header cannot state, and the largest allowed
  // rate.
  EXPECT_EQ("cannot write " + path + ": a WAV header cannot state the byte rate of 1073741824 Hz (at most 1073741823)",
            error);
  std::remove(path.c_str());
}

TEST(Signal, AStretchRendersAsItsSamplesOneByOne) {
  // Stretches that start, end or cross the range, the step and the file's end.
  const std::string path = "signal_test_stretch.wav";
  std::string error;
  // Seven samples, so the file ends inside most of the stretches tried below.
  ASSERT_TRUE(host::writeWav(path, {0.25f, -0.5f, 0.75f, 1.0f, -1.0f, 0.125f, 0.5f}, 44100, &error)) << error;
  for (const std::string& text : std::vector<std::string>{"0.3", "dc:0.3@5-12", "sine:440:0.7@3-17", "saw:2000@0-9", "noise:0.5:3@7-30",
                                 "step:6:-1:2", "step:6:-1:2@8-10", "wav:" + path, "wav:" + path + "@2-6"}) {
    SCOPED_TRACE(text);
    Signal s;
    ASSERT_TRUE(Signal::parse(text, 44100, &s, &error)) << error;
    // The reference is rendered one sample per call for samples 0 through 29; every start and
    // length tried below stays within those 30 samples.
    std::vector<float> one(30);
    for (int n = 0; n < 30; ++n)
      s.render(n, &one[n], 1);
    for (int start : {0, 1, 4, 5, 7, 11}) {
      for (int count : {1, 3, 7, 13}) {
        const auto stretch = render(s, start, count);
        // memcmp compares bits, so even a value that compares equal but has a different bit
        // pattern counts as a difference.
        EXPECT_EQ(0, std::memcmp(stretch.data(), one.data() + start, sizeof(float) * count))
            << "from " << start << ", " << count << " samples";
      }
    }
  }
  std::remove(path.c_str());
}

TEST(FormatSample, NineSignificantDigits) {
  // 0.1f is 0.100000001490116 as a double, so nine significant digits show the float's rounding;
  // whole values print without a point and small ones with an exponent.
  EXPECT_EQ("0.100000001", host::formatSample(0.1f));
  EXPECT_EQ("-2", host::formatSample(-2.0f));
  EXPECT_EQ("1.00000001e-07", host::formatSample(1e-7f));
}

TEST(FormatSample, PrintsAsTheCLibraryPrintsNineDigits) {
  // Scripts compare printed runs with earlier ones: every form printf's
  // "%.9g" takes, from the same C library, exponent and NaN spelling included.
  using L = std::numeric_limits<float>;
  const float values[] = {0.0f, -0.0f, 1.0f, -1.0f, 0.1f, 1.0f / 3.0f, 1e-4f, 9.99999975e-05f, 1e-5f,
                          123456789.0f, 999999999.0f, 1e9f, 1e10f, 1e-10f, 4.43916654e+29f, -8.47481321e-33f,
                          L::min(), L::denorm_min(), -L::denorm_min(), 2.80259693e-45f, L::max(), -L::max(),
                          L::infinity(), -L::infinity(), L::quiet_NaN(), -L::quiet_NaN(), 0.5f, 100000000.0f,
                          16777216.0f, 16777217.0f, 0.000123456789f, 5e-324f,
                          2097152.125f, 2097152.375f, -2097152.625f, 999999999.5f, 99999999.5f, 1e-13f, 1e29f,
                          9.99999944e-14f, 0.00001f, 0.0001f, 1e8f, 99999995.0f, 999999936.0f};
  // PrintSink writes one formatted value per line into this anonymous temporary file, which is
  // read back afterwards.
  std::FILE* file = std::tmpfile();
  ASSERT_NE(nullptr, file);
  host::PrintSink sink(file);
  sink.write(values, static_cast<int>(std::size(values)));
  std::string error;
  ASSERT_TRUE(sink.finish(&error)) << error;
  std::string expected;
  for (float v : values) {
    char text[64];
    std::snprintf(text, sizeof text, "%.9g", static_cast<double>(v));
    EXPECT_EQ(text, host::formatSample(v));
    expected += text;
    expected += '\n';
  }
  std::rewind(file);
  // The buffer has 16 bytes more than expected, so any extra output shows up as a mismatch instead
  // of being cut off.
  std::string printed(expected.size() + 16, '\0');
  printed.resize(std::fread(printed.data(), 1, printed.size(), file));
  std::fclose(file);
  EXPECT_EQ(expected, printed);
}

TEST(FormatSample, AnyFloatAsTheCLibraryPrintsIt) {
  // Bit patterns spread over every exponent, signs and NaNs included.
  uint32_t state = 12345;
  int wrong = 0;
  // The loop stops after five mismatches, so a systematic error does not flood the log.
  for (int i = 0; i < 30000 && wrong < 5; ++i) {
    // A linear congruential step with a fixed seed, so every run checks the same bit patterns.
    state = state * 1664525u + 1013904223u;
    float v;
    std::memcpy(&v, &state, sizeof v);
    if (i % 2)  // and as many in the range of audio, where most samples are
      v = static_cast<float>(state >> 8) / 4194304.0f - 2.0f;
    char text[64];
    std::snprintf(text, sizeof text, "%.9g", static_cast<double>(v));
    if (host::formatSample(v) != text) {
      ++wrong;
      ADD_FAILURE() << text << " printed as " << host::formatSample(v);
    }
  }
}

}  // namespace
