// wbhost run on a newest-generation library, as a user types it: what it
// prints, what it writes, and the one-line errors with their exit codes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "run_wbhost.h"
#include "library.h"
#include "signals.h"

namespace {

// Path of the probe library beside the test executable; every test runs it through the wbhost
// command line as the module "Kit Probe".
const std::string kProbe = host::besideExecutable("wbtest_kit.dll");

// The probe's routine A (action 1) copies in0 to out1, pin 3.
TEST(RunCommand, PrintsAnOutputOneSamplePerLine) {
  // Action 1 installs routine A, so pin 3 copies in0. dc:0.5@2-6 holds 0.5 from sample 2 up to,
  // but not including, sample 6, which gives four 0.5 lines with two zeros on each side.
  CliResult r = wbhost({"run", kProbe, "Kit Probe", "--samples", "8", "--block", "4", "--int", "4=1", "--in",
                     "0=dc:0.5@2-6", "--out", "2", "--print", "3"});
  EXPECT_EQ(0, r.code) << r.err;
  EXPECT_EQ("0\n0\n0.5\n0.5\n0.5\n0.5\n0\n0\n", r.out);
  EXPECT_EQ("", r.err);
}

// The module stops out0 and may sleep: it finishes its countdown of one
// host block, asks to sleep and is not run again; the output holds.
TEST(RunCommand, SleepingModuleHoldsItsOutputAndCallsAreListed) {
  // Action 36 is kSleepAfterA. in0 steps from 0.25 to 0.5 at sample 6, but the module sleeps after
  // its first block, so that change never reaches pin 3 and all eight printed samples stay 0.25.
  CliResult r = wbhost({"run", kProbe, "Kit Probe", "--samples=8", "--block=4", "--int=4=36",
                     "--in=0=step:6:0.25:0.5", "--out=2", "--print=3", "--calls"});
  EXPECT_EQ(0, r.code) << r.err;
  std::string samples;
  for (int i = 0; i < 8; ++i)
    samples += "0.25\n";
  // The sample lines come first and the --calls listing follows them in the same output, so only
  // the prefix is compared exactly and each listed line is searched for anywhere.
  ASSERT_EQ(samples, r.out.substr(0, samples.size()));
  for (const char* line : {"sample 0: pin 2 streams\n", "sample 0: pin 3 streams\n",
                           "sample 0: pin 6 value 0\n", "sample 0: pin 2 stops streaming\n",
                           "block at sample 0: requests sleep\n"})
    EXPECT_NE(std::string::npos, r.out.find(line)) << line;
  // With four-sample blocks, sample 4 starts the second host block, so its absence from the
  // listing shows no block ran after the sleep request.
  EXPECT_EQ(std::string::npos, r.out.find("block at sample 4")) << "the module ran after it slept";
}

TEST(RunCommand, WritesWav) {
  const std::string path = ::testing::TempDir() + "run_command_test.wav";
  // Removes a file left by an earlier run, so the read below sees only this run's output.
  std::remove(path.c_str());
  CliResult r = wbhost({"run", kProbe, "Kit Probe", "--samples", "8", "--int", "4=2", "--in", "0=step:3:1:-1", "--out",
                     "2", "--wav", "3=" + path});
  ASSERT_EQ(0, r.code) << r.err;
  EXPECT_NE(std::string::npos, r.out.find("wrote " + path)) << r.out;
  std::vector<float> samples;
  std::string error;
  ASSERT_TRUE(host::readWav(path, &samples, &error)) << error;
  // Routine B doubles in0.
  EXPECT_EQ((std::vector<float>{2, 2, 2, -2, -2, -2, -2, -2}), samples);
  std::remove(path.c_str());
}

// A WAV file the header cannot describe is refused before the run starts:
// no file is made, nothing renders (a billion samples would take minutes).
TEST(RunCommand, AWavTheHeaderCannotStateIsRefusedBeforeTheRun) {
  const std::string path = ::testing::TempDir() + "run_command_test_refused.wav";
  // Each row adds one option that makes the header impossible; the limits follow from 32-bit
  // fields and four bytes per sample: 1073741823 × 4 = 4294967292 is the last byte rate under
  // 2^32, and 1073741814 × 4 = 4294967256 is the last data size that still fits once 36 is added
  // for the RIFF size.
  const struct {
    std::vector<std::string> args;
    std::string message;
  } rows[] = {
      {{"--samples", "1073741815"},
       "wbhost: --wav: 1073741815 samples are more than a WAV header can state (at most 1073741814)\n"},
      {{"--rate", "1073741824", "--samples", "4"},
       "wbhost: --wav: a WAV header cannot state the byte rate of 1073741824 Hz (at most 1073741823)\n"},
      {{"--rate", "2147483647"},
       "wbhost: --wav: a WAV header cannot state the byte rate of 2147483647 Hz (at most 1073741823)\n"},
  };
  for (const auto& row : rows) {
    // Labels any failure with the value of the option that row adds.
    SCOPED_TRACE(row.args[1]);
    std::remove(path.c_str());
    std::vector<std::string> args = {"run", kProbe, "Kit Probe", "--int", "4=1", "--in", "0=saw:110", "--out", "2",
                                     "--wav", "3=" + path};
    args.insert(args.end(), row.args.begin(), row.args.end());
    CliResult r = wbhost(args);
    // Exit code 2 with empty stdout shows the refusal came while checking options, before anything
    // rendered.
    EXPECT_EQ(2, r.code);
    EXPECT_EQ("", r.out);
    EXPECT_EQ(row.message, r.err);
    // Opening for reading fails when no file exists, so a null handle shows nothing was created.
    std::FILE* made = std::fopen(path.c_str(), "rb");
    EXPECT_EQ(nullptr, made) << "the file was made";
    if (made)
      std::fclose(made);
  }
}

// A file whose data chunk claims more than it holds plays what it holds, on
// every build: here the probe copies its first four samples through.
TEST(RunCommand, ReadsAWavCutShortAsFarAsItGoes) {
  const std::string path = ::testing::TempDir() + "run_command_test_cut.wav";
  std::string error;
  ASSERT_TRUE(host::writeWav(path, {0.25f, 0.5f, 1.0f, 2.0f, 4.0f, 8.0f}, 44100, &error)) << error;
  {
    std::FILE* f = std::fopen(path.c_str(), "r+b");
    ASSERT_NE(nullptr, f);
    // The claim overwrites the data chunk's size field at byte 40 of the header, while only six
    // samples (24 bytes) actually follow it.
    const uint32_t claim = 4000;  // 1000 samples
    ASSERT_EQ(0, std::fseek(f, 40, SEEK_SET));
    ASSERT_EQ(1u, std::fwrite(&claim, 4, 1, f));
    std::fclose(f);
  }
  CliResult r = wbhost({"run", kProbe, "Kit Probe", "--int", "4=1", "--in", "0=wav:" + path, "--out", "2", "--print",
                        "3", "--samples", "8"});
  EXPECT_EQ(0, r.code) << r.err;
  // The six samples held pass through routine A unchanged; samples 7 and 8 lie past the end of the
  // file and read as 0.
  EXPECT_EQ("0.25\n0.5\n1\n2\n4\n8\n0\n0\n", r.out);
  std::remove(path.c_str());
}

// One failing command line: the arguments after the library path, the expected exit code, and the
// start of the single stderr line.
struct ErrorCase {
  std::vector<std::string> args;  // after the library
  int code;
  const char* message;
};

TEST(RunCommand, ErrorsAreOneLineWithANonZeroExit) {
  // Code 2 marks a command line rejected while parsing; code 1 marks a failure after parsing, such
  // as a missing module, an output the module never wrote, an unknown audio pin, or action 35
  // leaving the floating-point control changed.
  const ErrorCase cases[] = {
      {{}, 2, "wbhost: run needs a MODULE_ID after the library"},
      {{"--samples", "8"}, 2, "wbhost: run needs a MODULE_ID after the library"},
      {{"No Such Module"}, 1, "wbhost: no module 'No Such Module' in "},
      {{"Kit Probe", "--in", "0=bogus"}, 2, "wbhost: --in 0: "},
      {{"Kit Probe", "--in", "0"}, 2, "wbhost: --in takes ID=SIGNAL, not '0'"},
      {{"Kit Probe", "--in", "0=0.5", "--in", "0=0.25"}, 2, "wbhost: --in 0 given twice"},
      {{"Kit Probe", "--int", "4=x"}, 2, "wbhost: --int 4=x: not a whole number"},
      {{"Kit Probe", "--float", "5=x"}, 2, "wbhost: --float 5=x: not a number"},
      {{"Kit Probe", "--out", "-1"}, 2, "wbhost: --out -1: '-1' is not a pin number (newest-generation libraries do not"},
      {{"Kit Probe", "--int", "4=1", "--int", "4=2"}, 2, "wbhost: --int 4 given twice"},
      {{"Kit Probe", "--in", "0=wav"}, 2, "wbhost: --in 0: bad signal 'wav'"},
      {{"Kit Probe", "--float", "5=inf"}, 2, "wbhost: --float 5=inf: not a number"},
      {{"Kit Probe", "--float", "5=0x1p3"}, 2, "wbhost: --float 5=0x1p3: not a number"},
      {{"Kit Probe", "--float", "5=1e39"}, 2, "wbhost: --float 5=1e39: not a number"},
      {{"Kit Probe", "--block", "100000000"}, 2, "wbhost: --block takes a positive whole number of samples, at most"},
      {{"Kit Probe", "--in", "0=0", "--out", "2", "--print", "3"}, 1, "wbhost: the module wrote nothing to output 3"},
      {{"Kit Probe", "--print", "2", "--print", "3"}, 2, "wbhost: --print takes one output"},
      {{"Kit Probe", "--wav", "3"}, 2, "wbhost: --wav takes ID=FILE, not '3'"},
      {{"Kit Probe", "--rate", "0"}, 2, "wbhost: --rate takes a positive whole number"},
      {{"Kit Probe", "--block", "-4"}, 2, "wbhost: --block takes a positive whole number"},
      {{"Kit Probe", "--samples", "many"}, 2, "wbhost: --samples takes a whole number"},
      {{"Kit Probe", "--loud"}, 2, "wbhost: unknown or incomplete option '--loud'"},
      {{"Kit Probe", "--out", "33"}, 1, "wbhost: Kit Probe: the module has no audio pin 33"},
      {{"Kit Probe", "--out", "2", "--out", "3", "--in", "0=0", "--int", "4=35"},
       1,
       "wbhost: Kit Probe: process left the floating-point control changed"},
  };
  for (const ErrorCase& c : cases) {
    std::vector<std::string> args = {"run", kProbe};
    args.insert(args.end(), c.args.begin(), c.args.end());
    std::string line;
    for (const std::string& a : c.args)
      line += a + " ";
    SCOPED_TRACE(line);
    CliResult r = wbhost(args);
    EXPECT_EQ(c.code, r.code);
    // A find result of 0 means the message is a prefix, so lines ending in a library path or
    // further detail still match.
    EXPECT_EQ(0u, r.err.find(c.message)) << r.err;
    // Exactly one newline keeps every error to a single line.
    EXPECT_EQ(1, std::count(r.err.begin(), r.err.end(), '\n')) << r.err;
  }
}

}  // namespace
