// wbhost on the clock libraries as a user types it, and the demo section.
#include <gtest/gtest.h>

#include <filesystem>

#include "library.h"
#include "run_wbhost.h"
#include "signals.h"
#include "test_signals.h"

namespace {

const std::string kHostClock = host::besideExecutable("HostMultiClock.dll");
const std::string kVariClock = host::besideExecutable("VariClockPulse.dll");

// Collects the indexes of lines that exactly equal value, in ascending order. The result is empty
// when nothing matches.
std::vector<int> indexesOf(const std::vector<std::string>& lines, const std::string& value) {
  std::vector<int> out;
  for (int i = 0; i < static_cast<int>(lines.size()); ++i)
    if (lines[i] == value)
      out.push_back(i);
  return out;
}

TEST(ClocksRun, HostClockFollowsTheTransportOptions) {
  CliResult r = wbhost({"run", kHostClock, "--rate", "48000", "--samples", "12001", "--tempo", "120", "--play",
                        "--int", "Clock 1 Active=ON", "--int", "Clock 1 Divide=4", "--print", "Clock 1"});
  ASSERT_EQ(0, r.code) << r.err;
  const auto lines = linesOf(r.out);
  // The output has one printed line per sample.
  ASSERT_EQ(12001u, lines.size());
  // At 48000 samples per second and 120 BPM a beat is 24000 samples, and Divide 4 gives a pulse
  // every 6000 samples. The run has 12001 samples so that index 12000, the third pulse, is
  // included.
  EXPECT_EQ((std::vector<int>{0, 6000, 12000}), indexesOf(lines, "1"));
}

TEST(ClocksRun, HostClockTempoOutputWithASignature) {
  struct Case {
    const char* support;
    const char* expected;
  };
  // Each case pairs a Time Signature Support setting with the single line printed for Tempo/BPM at
  // tempo 90 in 6/8. Only ON:a gives a value different from the others, twice theirs.
  for (const Case& c : {Case{"OFF", "9"}, Case{"ON:a", "18"}, Case{"ON:b", "9"}}) {
    SCOPED_TRACE(c.support);
    CliResult r = wbhost({"run", kHostClock, "--samples", "1", "--tempo", "90", "--signature", "6/8", "--int",
                          std::string("Time Signature Support=") + c.support, "--print", "Tempo/BPM"});
    ASSERT_EQ(0, r.code) << r.err;
    EXPECT_EQ((std::vector<std::string>{c.expected}), linesOf(r.out));
  }
}

TEST(ClocksRun, VariClockPulseOnAStreamedTrigger) {
  // 120 BPM, divide 4, 50 %: 3000 samples from the trigger at 1000.
  CliResult r = wbhost({"run", kVariClock, "--rate", "48000", "--samples", "5000", "--int", "Clock Divide=4", "--in",
                        "4=dc:1@1000-2000", "--print", "Vari Clock Pulse"});
  ASSERT_EQ(0, r.code) << r.err;
  const auto lines = linesOf(r.out);
  ASSERT_EQ(5000u, lines.size());
  const auto ones = indexesOf(lines, "1");
  // The run of ones covers indexes 1000 through 3999 inclusive, which makes 3000 samples.
  ASSERT_EQ(3000u, ones.size());
  EXPECT_EQ(1000, ones.front());
  EXPECT_EQ(3999, ones.back());
}

TEST(ClocksDemo, WritesEveryOutputAsAWavFile) {
  // The directory is cleared before the demo runs, so files left from an earlier run cannot
  // satisfy the reads below. It is cleared again at the end.
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "wbhost_clocks_demo";
  std::filesystem::remove_all(dir);
  CliResult r = wbhost({"demo", dir.string()});
  ASSERT_EQ(0, r.code) << r.err;
  std::vector<float> quarters, vari;
  std::string error;
  ASSERT_TRUE(host::readWav((dir / "hostmulticlock-1-quarter-pulses.wav").string(), &quarters, &error)) << error;
  ASSERT_TRUE(host::readWav((dir / "variclockpulse-25-percent.wav").string(), &vari, &error)) << error;
  // The demo names its files as OUTDIR/NAME.
  EXPECT_NE(std::string::npos, r.out.find("wrote " + dir.string() + "/hostmulticlock-1-quarter-pulses.wav: "));
  EXPECT_NE(std::string::npos, r.out.find("wrote " + dir.string() + "/variclockpulse-75-percent.wav: "));
  EXPECT_EQ((std::vector<int>{0, 24000, 48000, 72000, 96000, 120000, 144000, 168000}), pulsesIn(quarters));
  // A quarter of each beat high: 6000 samples from each pulse.
  ASSERT_EQ(quarters.size(), vari.size());
  // Index beat+5999 is the last high sample and beat+6000 the first low one. The check is made at
  // the first, a middle and the last of the eight beats.
  for (int beat : {0, 72000, 168000}) {
    EXPECT_EQ(1.0f, vari[beat + 5999]) << beat;
    EXPECT_EQ(0.0f, vari[beat + 6000]) << beat;
  }
  // Eight beats of 6000 high samples each make 48000.
  EXPECT_EQ(8u * 6000u, pulsesIn(vari).size());
  std::filesystem::remove_all(dir);
}

}  // namespace
