// wbhost run on Ostrand.dll as a user types it: audio, int and float pins,
// MIDI sent in and what the MIDI and integer outputs send back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include "run_wbhost.h"
#include "library.h"

namespace {

// The library sits beside the test executable; the path is built once when the program starts.
const std::string kOstrand = host::besideExecutable("Ostrand.dll");

TEST(OstrandRun, AudioIntAndFloatPins) {
  struct Case {
    std::vector<std::string> args;  // after the library
    const char* out;
  };
  const Case cases[] = {
      {{"My JY Volts2Hz", "--in", "0=dc:0.6", "--print", "1", "--samples", "2"}, "88\n88\n"},
      // Mode 1 doubles: s = 2 * 0.5 * 1, halved at the end.
      {{"My Jy Foldback2", "--int", "0=1", "--in", "1=dc:0.5", "--in", "2=dc:1", "--print", "3", "--samples", "1"},
       "0.421083838\n"},
      {{"My JY DSP", "--in", "0=step:1:2:-3", "--float", "1=0.5", "--float", "2=-0.25", "--print", "3", "--samples", "2"},
       "0.5\n-0.25\n"},
  };
  // Each case's arguments follow "run <library>", and stdout holds one printed value per line for
  // each sample of the printed pin.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0]);
    std::vector<std::string> args = {"run", kOstrand};
    args.insert(args.end(), c.args.begin(), c.args.end());
    CliResult r = wbhost(args);
    // The error stream is shown only when the exit code is not zero.
    EXPECT_EQ(0, r.code) << r.err;
    EXPECT_EQ(c.out, r.out);
  }
}

// Note pin 1 is 60: the note-on with velocity passes as sent, the note-off gets 0x3c (60), and the
// program change at the same sample follows it unchanged; both "--midi x" and "--midi=x" are
// accepted.
TEST(OstrandRun, MidiInAndWhatTheMidiOutputSends) {
  CliResult r = wbhost({"run", kOstrand, "My JY MIDI Transpose", "--int", "1=60", "--samples", "64", "--midi",
                     "0=904064@10", "--midi=0=8f4000@20", "--midi", "0=C005@20"});
  EXPECT_EQ(0, r.code) << r.err;
  EXPECT_EQ(
      "sample 10: pin 2 message 90 40 64\n"
      "sample 20: pin 2 message 8f 3c 00\n"
      "sample 20: pin 2 message c0 05\n",
      r.out);
}

// With --calls the host calls print too; the start sends the held 0 and then -3.7 truncates to -3,
// both at sample 0.
TEST(OstrandRun, IntegerOutputValuesWithCalls) {
  CliResult r = wbhost({"run", kOstrand, "My JY Int to Index", "--float", "0=-3.7", "--samples", "64", "--calls"});
  EXPECT_EQ(0, r.code) << r.err;
  // An integer output's values print as integers, nothing else.
  for (const char* line : {"sample 0: pin 1 value 0\n", "sample 0: pin 1 value -3\n",
                           "block at sample 0: requests sleep"})
    EXPECT_NE(std::string::npos, r.out.find(line)) << line << "\n" << r.out;
}

// Missing '@', empty sample, bad hex digit, odd digit count, no bytes, negative sample,
// non-numeric pin, and a sample at or past the 64-sample run must each fail with exit code 2.
TEST(OstrandRun, BadMidiIsAOneLineUsageError) {
  const std::vector<std::string> specs[] = {
      {"--midi", "0=803c00"},      {"--midi", "0=80@"},        {"--midi", "0=8g00@1"},
      {"--midi", "0=803@1"},       {"--midi", "0=@5"},         {"--midi", "0=803c00@-1"},
      {"--midi", "x=803c00@1"},    {"--midi", "0=803c00@64"},  // past the run
  };
  for (const auto& spec : specs) {
    SCOPED_TRACE(spec[1]);
    std::vector<std::string> args = {"run", kOstrand, "My JY MIDI Transpose", "--samples", "64"};
    args.insert(args.end(), spec.begin(), spec.end());
    CliResult r = wbhost(args);
    EXPECT_EQ(2, r.code);
    // The message must start with this prefix and fit on exactly one line.
    EXPECT_EQ(0u, r.err.find("wbhost: --midi ")) << r.err;
    EXPECT_EQ(1, std::count(r.err.begin(), r.err.end(), '\n')) << r.err;
  }
}

}  // namespace
