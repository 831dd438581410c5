// VariClockPulse through its exports: pulse lengths from tempo, divide and
// width, retriggers, the transport cut, Active and sleep.
#include <cmath>

#include "clock_rig.h"

using namespace clock_test;
using host::OlderRunner;

namespace {

enum : int { kTransport = 0, kTempo = 1, kDivide = 2, kWidth = 3, kClock = 4, kPulse = 5, kActive = 6 };

class VariClock : public ClockFixture {
 protected:
  VariClock() : ClockFixture("VariClockPulse.dll") {}

  // A trigger: the clock input goes to 1.0 at `at` (the host reports it).
  void triggerAt(int64_t at) {
    dsp_->run(at - dsp_->position());
    dsp_->setInput(kClock, constant(1.0f));
  }
};

TEST_F(VariClock, DescriptionAndPinTable) {
  const host::OlderModuleInfo& m = lib_.info();
  EXPECT_EQ("ZM_Vari_Clock_Pulse", m.name);
  EXPECT_EQ("Variable_Clock_Pulse_Signals_ZM2007", m.identifier);
  EXPECT_EQ(2240, m.kitVersion);
  EXPECT_EQ(0, m.moduleFlags);  // not written: what the host put there
  EXPECT_EQ(0, m.moduleFlags2);
  EXPECT_EQ(0u, m.about.find("Creates Variable Pulse Width Clock signals\nVer:2.90"));
  EXPECT_NE(std::string::npos, m.about.find("\n*For use with ZM_Host/Manual_Clock modules\n"
                                            "And Midi_to_CV:Gate as ZM_Clock input"));

  struct Row {
    const char* name;
    int32_t direction, datatype;
    const char* def;
    const char* list;
  };
  const Row rows[] = {
      {"Play/Transport Status", 0, 5, nullptr, nullptr},
      {"Tempo/BPM", 0, 5, "120", "240,30,240,30"},
      {"Clock Divide", 0, 0, "1",
       "x32=-32,x24=-24,x16=-16,x12=-12,x8=-8,x7=-7,x6=-6,x5=-5,x4=-4,x3=-3,x2=-2,1=1,2=2,3=3,4=4,5=5,6=6,7=7,8=8,"
       "9=9,10=10,12=12,16=16,24=24,32=32,64=64"},
      {"Clock Pulse Width %", 0, 5, "50", "99,1,99,1"},
      {"ZM_Clock (Pulse Mode only)", 0, 5, nullptr, nullptr},
      {"Vari Clock Pulse", 1, 5, nullptr, nullptr},
      {"Active", 0, 0, "1", "OFF,ON"},
  };
  const auto& pins = lib_.pins();
  ASSERT_EQ(std::size(rows), pins.size());
  for (size_t i = 0; i < pins.size(); ++i) {
    SCOPED_TRACE(rows[i].name);
    EXPECT_EQ(rows[i].name, pins[i].name);
    EXPECT_EQ(static_cast<int>(i), pins[i].dspIndex);
    EXPECT_EQ(rows[i].direction, pins[i].direction);
    EXPECT_EQ(rows[i].datatype, pins[i].datatype);
    EXPECT_EQ(0, pins[i].flags);
    EXPECT_EQ(rows[i].def != nullptr, pins[i].hasDefault);
    if (rows[i].def) {
      EXPECT_EQ(rows[i].def, pins[i].defaultText);
    }
    EXPECT_EQ(rows[i].list != nullptr, pins[i].hasList);
    if (rows[i].list) {
      EXPECT_EQ(rows[i].list, pins[i].listOrRange);
    }
  }
}

TEST_F(VariClock, PulseLengthFollowsTempoDivideAndWidth) {
  // length = 6 / tempo / rate-per-beat x width/10 x sample rate, truncated,
  // at least one sample.
  struct Case {
    float tempo;
    int divide;
    float width;
    float sampleRate;
    int length;
  };
  const Case cases[] = {
      {12.0f, 4, 5.0f, 48000.0f, 3000},   // 0.5 s per beat / 4 x 50 %
      {12.0f, 1, 5.0f, 48000.0f, 12000},
      {12.0f, -2, 5.0f, 48000.0f, 24000}, // x2: one period per two beats
      {12.0f, 0, 5.0f, 48000.0f, 12000},  // 0 counts as 1
      {9.0f, 3, 2.5f, 44100.0f, 2450},    // 6/9/3 x 0.25 x 44100 = 2450
      {3.0f, 1, 0.7f, 48000.0f, 6720},    // 6719.99989 in double; the float length is 6720
      {24.0f, 64, 0.1f, 8000.0f, 1},      // 0.3125 samples: one high sample
      {-12.0f, 4, 5.0f, 48000.0f, 1},     // a negative length too
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.tempo << " " << c.divide << " " << c.width);
    OlderRunner dsp(lib_);
    std::string error;
    ASSERT_TRUE(dsp.create(&error)) << error;
    dsp.setSampleRate(c.sampleRate);
    dsp.setBlockSize(64);
    dsp.setInput(kTempo, constant(c.tempo));
    dsp.setInput(kWidth, constant(c.width));
    dsp.setInt(kDivide, c.divide);
    dsp.open();
    dsp.run(1000);
    dsp.setInput(kClock, constant(1.0f));
    dsp.run(c.length + 200);
    EXPECT_EQ((std::vector<std::pair<int, int>>{{1000, 1000 + c.length}}), runsOf(dsp.recorded(kPulse), 1.0f));
    EXPECT_EQ((std::vector<uint32_t>{1000, static_cast<uint32_t>(1000 + c.length)}), reportClocks(dsp, kPulse));
  }
}

TEST_F(VariClock, ZeroTempoHoldsThePulseUntilTheNextTrigger) {
  dsp_->setInput(kTempo, constant(0.0f));
  dsp_->open();
  triggerAt(100);
  dsp_->run(20000);
  EXPECT_EQ((std::vector<std::pair<int, int>>{{100, 20100}}), runsOf(dsp_->recorded(kPulse), 1.0f));
  EXPECT_EQ(std::vector<uint32_t>{100}, reportClocks(*dsp_, kPulse));
}

TEST_F(VariClock, TriggerWhileHighRestartsWithOneLowSample) {
  // The reports of one run go out in sample order, also when the new pulse
  // ends inside the run that its low first sample begins.
  struct Case {
    int divide;
    float width;
    int retriggerAt;
    std::vector<std::pair<int, int>> high;
    std::vector<uint32_t> reports;
  };
  const Case cases[] = {
      // 3000 samples at 120 BPM, 50 %, 48 kHz.
      {4, 5.0f, 2000, {{1000, 2000}, {2001, 5000}}, {1000, 2000, 2001, 5000}},
      // 1 % of a Divide 64 period: 3 samples, ending at 1005.
      {64, 0.1f, 1002, {{1000, 1002}, {1003, 1005}}, {1000, 1002, 1003, 1005}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.divide);
    fresh();
    dsp_->setInt(kDivide, c.divide);
    dsp_->setInput(kWidth, constant(c.width));
    dsp_->open();
    triggerAt(1000);
    triggerAt(c.retriggerAt);
    dsp_->run(4000);
    EXPECT_EQ(c.high, runsOf(dsp_->recorded(kPulse), 1.0f));
    EXPECT_EQ(c.reports, reportClocks(*dsp_, kPulse));
  }
}

TEST_F(VariClock, TransportRiseCutsThePulse) {
  dsp_->setInt(kDivide, 4);
  dsp_->open();
  triggerAt(1000);
  dsp_->run(500);
  dsp_->setInput(kTransport, constant(1.0f));
  dsp_->run(4000);
  EXPECT_EQ((std::vector<std::pair<int, int>>{{1000, 1500}}), runsOf(dsp_->recorded(kPulse), 1.0f));
  EXPECT_EQ((std::vector<uint32_t>{1000, 1500}), reportClocks(*dsp_, kPulse));
}

TEST_F(VariClock, TriggerAtTheSampleOfACutStartsLow) {
  dsp_->setInt(kDivide, 4);
  dsp_->open();
  triggerAt(1000);
  dsp_->run(1000);
  dsp_->setInput(kTransport, constant(1.0f));  // cut at 2000 ...
  dsp_->setInput(kClock, constant(1.0f));      // ... and a trigger there
  dsp_->run(4000);
  EXPECT_EQ((std::vector<std::pair<int, int>>{{1000, 2000}, {2001, 5000}}), runsOf(dsp_->recorded(kPulse), 1.0f));
  EXPECT_EQ((std::vector<uint32_t>{1000, 2000, 2000, 2001, 5000}), reportClocks(*dsp_, kPulse));
}

TEST_F(VariClock, TransportRiseWhileLowChangesNothing) {
  dsp_->setInt(kDivide, 4);
  dsp_->open();
  dsp_->run(500);
  dsp_->setInput(kTransport, constant(1.0f));
  triggerAt(1000);
  dsp_->run(4000);
  EXPECT_EQ((std::vector<std::pair<int, int>>{{1000, 4000}}), runsOf(dsp_->recorded(kPulse), 1.0f));
  EXPECT_EQ((std::vector<uint32_t>{1000, 4000}), reportClocks(*dsp_, kPulse));
}

TEST_F(VariClock, SleepsOneBlockAfterTheOutputSettles) {
  dsp_->setBlockSize(64);
  dsp_->setInt(kDivide, 64);  // 187.5 samples: 187
  dsp_->open();
  dsp_->run(64);
  EXPECT_EQ(std::vector<uint32_t>{0}, dsp_->sleepRequests());
  triggerAt(1000);  // wakes it
  dsp_->run(1000);
  // The end at 1187 restarts the countdown; one block later it sleeps.
  ASSERT_EQ(2u, dsp_->sleepRequests().size());
  // Blocks run from 1000 on: the end falls in [1128, 1192), so the block
  // from 1192 brings the countdown to 0.
  EXPECT_EQ(1192u, dsp_->sleepRequests()[1]);
  EXPECT_TRUE(dsp_->sleeping());

  // A run once the countdown is out writes nothing and asks again.
  float* out = dsp_->buffer(kPulse);
  std::fill(out, out + 64, 7.0f);
  dsp_->process(0, 64);
  EXPECT_EQ(7.0f, out[0]);
  EXPECT_EQ(7.0f, out[63]);
  EXPECT_EQ(3u, dsp_->sleepRequests().size());
}

TEST_F(VariClock, ActiveOffHoldsTheOutputLowAndSleeps) {
  dsp_->setBlockSize(64);
  dsp_->setInt(kDivide, 4);
  dsp_->open();
  const host::older::ProcessEntry pulse = dsp_->routine();
  triggerAt(1000);
  dsp_->run(100);
  dsp_->setInt(kActive, 0);
  dsp_->run(1000);
  EXPECT_NE(pulse, dsp_->routine());
  EXPECT_EQ((std::vector<std::pair<int, int>>{{1000, 1100}}), runsOf(dsp_->recorded(kPulse), 1.0f));
  EXPECT_TRUE(dsp_->sleeping());

  dsp_->setInt(kActive, 1);
  dsp_->run(10);
  EXPECT_EQ(pulse, dsp_->routine());
  triggerAt(3000);
  dsp_->run(3100);
  EXPECT_EQ((std::vector<std::pair<int, int>>{{1000, 1100}, {3000, 6000}}), runsOf(dsp_->recorded(kPulse), 1.0f));
}

TEST_F(VariClock, ActiveOffReportsTheDropOfAHighOutput) {
  // A 3000-sample pulse from 1000; Active goes OFF while it is high, or
  // after it ended. Only a drop is a change the host must hear of.
  struct Case {
    int offAt;
    std::vector<uint32_t> reports;
  };
  for (const Case& c : {Case{1100, {1000, 1100}}, Case{5000, {1000, 4000}}}) {
    SCOPED_TRACE(c.offAt);
    fresh();
    dsp_->setInt(kDivide, 4);
    dsp_->open();
    triggerAt(1000);
    dsp_->run(c.offAt - 1000);
    dsp_->setInt(kActive, 0);
    dsp_->run(1000);
    EXPECT_EQ(c.reports, reportClocks(*dsp_, kPulse));
  }
}

TEST_F(VariClock, InactiveCountdownHoldsAtTheBottomOfItsRange) {
  // A host that ignores the sleep requests and calls the inactive routine on
  // and on: past 2^31 samples it still asks to sleep after every call.
  constexpr int kBlock = 8192;
  dsp_->setBlockSize(kBlock);
  dsp_->open();
  dsp_->setInt(kActive, 0);
  dsp_->run(1);
  dsp_->keepCalls(false);
  for (int64_t done = 0; done < (int64_t{1} << 31) + 2 * kBlock; done += kBlock)
    dsp_->process(0, kBlock);
  dsp_->keepCalls(true);
  const size_t before = dsp_->sleepRequests().size();
  dsp_->process(0, kBlock);
  EXPECT_EQ(before + 1, dsp_->sleepRequests().size());
}

TEST_F(VariClock, TwoObjectsAtDifferentRatesKeepTheirOwnRate) {
  // 120 BPM, Divide 4, 50 %: 2756.25 samples at 44.1 kHz, 3000 at 48 kHz,
  // whichever object opened last.
  OlderRunner slow(lib_);
  std::string error;
  ASSERT_TRUE(slow.create(&error)) << error;
  slow.setSampleRate(44100.0f);
  slow.setInt(kDivide, 4);
  slow.open();
  dsp_->setInt(kDivide, 4);
  dsp_->open();
  for (OlderRunner* d : {&slow, dsp_.get()}) {
    d->run(1000);
    d->setInput(kClock, constant(1.0f));
    d->run(4000);
  }
  EXPECT_EQ((std::vector<std::pair<int, int>>{{1000, 3756}}), runsOf(slow.recorded(kPulse), 1.0f));
  EXPECT_EQ((std::vector<std::pair<int, int>>{{1000, 4000}}), runsOf(dsp_->recorded(kPulse), 1.0f));
  slow.close();
}

TEST_F(VariClock, TriggersWhileInactiveDoNothing) {
  dsp_->setInt(kDivide, 4);
  dsp_->setInt(kActive, 0);
  dsp_->open();
  triggerAt(1000);
  dsp_->run(4000);
  EXPECT_TRUE(runsOf(dsp_->recorded(kPulse), 1.0f).empty());
  EXPECT_TRUE(reportClocks(*dsp_, kPulse).empty());

  dsp_->setInt(kActive, 1);
  triggerAt(6000);
  dsp_->run(4000);
  EXPECT_EQ((std::vector<std::pair<int, int>>{{6000, 9000}}), runsOf(dsp_->recorded(kPulse), 1.0f));
  EXPECT_EQ((std::vector<uint32_t>{6000, 9000}), reportClocks(*dsp_, kPulse));
}

TEST_F(VariClock, AnInputReportedFirstAtSampleZeroGetsTheFullPulse) {
  // A host that reports the clock input at sample 0 before the transport
  // input (which clears the cut marker) and, in the second case, before the
  // divide: 120 BPM, Divide 1, 50 %, a 12000-sample pulse high from sample 0.
  for (bool divideFirst : {true, false}) {
    SCOPED_TRACE(divideFirst);
    fresh();
    dsp_->setReportInputsAtOpen(false);
    dsp_->open();
    if (divideFirst)
      dsp_->setInt(kDivide, 1);
    dsp_->setInput(kClock, constant(1.0f));
    dsp_->run(13000);
    EXPECT_EQ((std::vector<std::pair<int, int>>{{0, 12000}}), runsOf(dsp_->recorded(kPulse), 1.0f));
    EXPECT_EQ((std::vector<uint32_t>{0, 12000}), reportClocks(*dsp_, kPulse));
  }
}

TEST_F(VariClock, PulsesEndOnTimeAtAndAcrossTheClockWrap) {
  // 3000-sample pulses triggered at sample 1000: ending on the clock's last
  // value, and ending 2000 samples after the wrap.
  struct Case {
    uint32_t startClock;
    uint32_t endClock;
  };
  for (const Case& c : {Case{0xFFFFFFFFu - 4000, 0xFFFFFFFFu}, Case{0xFFFFFFFFu - 1999, 2000}}) {
    SCOPED_TRACE(c.startClock);
    fresh();
    dsp_->setStartClock(c.startClock);
    dsp_->setInt(kDivide, 4);
    dsp_->open();
    triggerAt(1000);
    dsp_->run(4000);
    EXPECT_EQ((std::vector<std::pair<int, int>>{{1000, 4000}}), runsOf(dsp_->recorded(kPulse), 1.0f));
    EXPECT_EQ((std::vector<uint32_t>{c.startClock + 1000, c.endClock}), reportClocks(*dsp_, kPulse));
  }
}

}  // namespace
