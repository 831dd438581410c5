// The envelope library loaded through the host's older-generation side, and
// stage data written as the editor writes it.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "envelope_pins.h"
#include "older.h"
#include "shape_store.h"
#include "test_signals.h"

namespace envelope_test {

using namespace envelope::pin;

inline std::string libraryPath() { return host::besideExecutable("MultiStageEnvelope.dll"); }

// The envelope tests run at 1 kHz.
inline host::Signal signal(const std::string& text, int rate = 1000) { return testSignal(text, rate); }

struct Stage {
  float level;
  float time;
  uint16_t shape = 0;
};

// Stages after the active ones keep the last level and time 0, as the editor
// leaves them.
inline std::string store(const std::vector<Stage>& stages, int sustain, int repeat, float start = 0.0f) {
  envelope::ShapeStore s;
  s.sustainStage = sustain;
  s.repeatStage = repeat;
  s.startLevel = start;
  for (int k = 0; k < envelope::kSlotCount; ++k) {
    const bool active = k < static_cast<int>(stages.size());
    s.levels[k] = active ? stages[k].level : stages.back().level;
    s.times[k] = active ? stages[k].time : 0.0f;
    s.shapes[k] = active ? stages[k].shape : 0;
  }
  s.activeStages = static_cast<uint8_t>(stages.size());
  return envelope::encodeShapeStore(s);
}

// A DSP object at 1000 Hz in Time(ms), so a stored time T lasts T x 100
// samples at a time scaler of 1; Active ON, level scaler 1, gate low.
inline void prepareDsp(host::OlderRunner& dsp) {
  dsp.setSampleRate(1000.0f);
  dsp.setBlockSize(16);
  dsp.setInt(kTimeMode, 1);
  dsp.setInt(kActive, 1);
  dsp.setInput(kTimeScaler, signal("1"));
  dsp.setInput(kLevelScaler, signal("1"));
  dsp.setInput(kGate, signal("0"));
}

class EnvelopeFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(lib_.open(libraryPath(), &error)) << error;
    ASSERT_TRUE(dsp_.create(&error)) << error;
    prepare(dsp_);
  }
  void prepare(host::OlderRunner& dsp) { prepareDsp(dsp); }
  // A DSP object just made and prepared, in place of the test's own: each
  // row of a table starts from a new module.
  ::testing::AssertionResult renew() {
    made_.emplace(lib_);
    std::string error;
    if (!dsp_.create(&error))
      return ::testing::AssertionFailure() << error;
    prepare(dsp_);
    return ::testing::AssertionSuccess();
  }
  std::vector<float> out(size_t from, size_t count) const {
    const std::vector<float>& r = dsp_.recorded(kOut);
    EXPECT_GE(r.size(), from + count);
    return std::vector<float>(r.begin() + static_cast<long>(from),
                              r.begin() + static_cast<long>(std::min(r.size(), from + count)));
  }
  // (status, sample clock from which it applies) sent for the output.
  std::vector<std::pair<int32_t, uint32_t>> statuses() const {
    std::vector<std::pair<int32_t, uint32_t>> s;
    for (const host::OlderStatusReport& r : dsp_.statusReports())
      if (r.pin == kOut)
        s.emplace_back(r.status, r.from);
    return s;
  }

  host::OlderLibrary lib_;
  std::optional<host::OlderRunner> made_{std::in_place, lib_};
  host::OlderRunner& dsp_ = *made_;  // emplace reuses the storage: the name holds
};

}  // namespace envelope_test
