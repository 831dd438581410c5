// Signals for tests: a test signal from its text, as wbhost's --in takes it,
// and where a rendered signal pulses.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "signals.h"

// The test fails where the text does not parse.
inline host::Signal testSignal(const std::string& text, int rate = 44100) {
  host::Signal s;
  std::string error;
  EXPECT_TRUE(host::Signal::parse(text, rate, &s, &error)) << text << ": " << error;
  return s;
}

// The samples that are exactly 1: a pulse output's high samples.
inline std::vector<int> pulsesIn(const std::vector<float>& samples) {
  std::vector<int> out;
  for (int i = 0; i < static_cast<int>(samples.size()); ++i)
    if (samples[i] == 1.0f)
      out.push_back(i);
  return out;
}
