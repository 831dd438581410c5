#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "signals.h"

using host::Signal;

namespace {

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
    ASSERT_EQ(c.ok, Signal::parse(c.text, 48000, &s, &error)) << error;
    if (c.ok)
      EXPECT_EQ(c.streaming, s.streaming());
    else
      EXPECT_NE(std::string::npos, error.find(c.text)) << "the error names the bad text: " << error;
  }
}

TEST(Signal, RendersFromAnyStart) {
  Signal step, saw, sine;
  ASSERT_TRUE(Signal::parse("step:3:-1:2", 8, &step, nullptr));
  EXPECT_EQ((std::vector<float>{-1, -1, -1, 2, 2}), render(step, 0, 5));
  EXPECT_EQ((std::vector<float>{-1, 2}), render(step, 2, 2));

  ASSERT_TRUE(Signal::parse("saw:2:1", 8, &saw, nullptr));  // 4 samples a period
  EXPECT_EQ((std::vector<float>{-1, -0.5f, 0, 0.5f, -1}), render(saw, 0, 5));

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
  EXPECT_EQ((std::vector<float>{0, 0, 0.5f, 0.5f, 0, 0}), render(s, 0, 6));
}

TEST(Signal, NoiseIsReproducibleAndBounded) {
  Signal a, b, other;
  ASSERT_TRUE(Signal::parse("noise:0.5:9", 44100, &a, nullptr));
  ASSERT_TRUE(Signal::parse("noise:0.5:9", 44100, &b, nullptr));
  ASSERT_TRUE(Signal::parse("noise:0.5:10", 44100, &other, nullptr));
  auto x = render(a, 100, 1000);
  EXPECT_EQ(x, render(b, 100, 1000));
  EXPECT_NE(x, render(other, 100, 1000));
  auto tail = render(a, 600, 10);
  EXPECT_EQ(std::vector<float>(x.begin() + 500, x.begin() + 510), tail) << "same sample, same value";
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
  EXPECT_EQ((std::vector<float>{0.0f, 0.5f, -1.0f, 1e-7f, 0.123456789f, 0.0f}), render(s, 0, 6))
      << "exact samples, then silence";
  std::remove(path.c_str());
}

TEST(FormatSample, NineSignificantDigits) {
  EXPECT_EQ("0.100000001", host::formatSample(0.1f));
  EXPECT_EQ("-2", host::formatSample(-2.0f));
  EXPECT_EQ("1.00000001e-07", host::formatSample(1e-7f));
}

}  // namespace
