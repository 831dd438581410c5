// The stage editor's model through the library's exports: the first-use
// defaults, the pins read at initialize, each editor pin and the store cycle
// to the DSP object (edits that reach a running copy at once are in
// mouse_test.cpp). Each test runs once with a host that echoes the editor's
// pin writes back to it and once with one that does not: the results must
// not differ.
#include <bit>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>

#include "editor_fixture.h"

using namespace envelope_test;

namespace {

using Samples = std::vector<float>;
// A NaN pin value, used to show that NaN settings are refused or replaced by 0.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// The parameter turns on the echoing host; the name generator gives each instance the suffix Plain
// or Echoing.
class Editor : public ::testing::TestWithParam<bool> {};

INSTANTIATE_TEST_SUITE_P(Host, Editor, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Echoing" : "Plain"; });

// Builds the raw characters of the stage text so that fixed slices of it can be compared byte for
// byte.
std::string chars(std::initializer_list<int> list) {
  std::string s;
  for (int c : list)
    s.push_back(static_cast<char>(c));
  return s;
}

// With no pins preset, initialize fills in first-use defaults and a default stage text.
TEST_P(Editor, FirstUseDefaults) {
  EditorRig e(GetParam());
  e.create();
  e.initialize();
  const Set ints[] = {
      I(kEnvelopeRed, 255), I(kBoxesGreen, 255), I(kBandBlue, 255), I(kMarkerRed, 128), I(kTextRed, 255),
      I(kTextGreen, 255), I(kTextBlue, 255), I(kTextAlpha, 255), I(kBandAlpha, 255), I(kEnvelopeAlpha, 255),
      I(kMarkerAlpha, 255), I(kBoxesAlpha, 255), I(kBackgroundAlpha, 255), I(kDisplayActive, 1),
      I(kScreenInfo, 1), I(kLockMode, 3), I(kBoxSize, 3), I(kFxMode, 1), I(kLeftClick, 4),
      I(kShadingX, 100), I(kShadingY, 100), I(kActiveStages, 32), I(kSustain, 31), I(kRepeat, -1),
      // Untouched.
      I(kBackgroundRed, 0), I(kBandRed, 0), I(kEnvelopeGreen, 0), I(kMarkerGreen, 0), I(kShadingRed, 0),
      I(kShadingAlpha, 0), I(kDisplayMode, 0), I(kAmpMode, 0), I(kResolution, 0)};
  for (const Set& s : ints)
    EXPECT_EQ(s.word, e.word(s.pin)) << "pin " << s.pin;
  EXPECT_EQ(0.0f, e.real(kMinLevel));
  EXPECT_EQ(10.0f, e.real(kMaxLevel));
  EXPECT_EQ(0.0f, e.real(kMinAmpTime));

  // The default envelope: 32 stages rising by 1/32 in 1/32 each, sustain 31.
  const std::string text = e.storeText();
  // Fields are five characters long: levels start at 15, so level 31 sits at 15 + 31 * 5 = 170,
  // and times start at 175.
  ASSERT_EQ(443u, text.size());
  EXPECT_EQ(chars({0x20, 1, 1, 1, 1}), text.substr(0, 5));              // sustain 31
  EXPECT_EQ(chars({0x80, 0x80, 0x80, 0x80, 0x10}), text.substr(5, 5));  // repeat -1
  EXPECT_EQ(chars({1, 1, 1, 1, 1}), text.substr(10, 5));                 // start 0.0
  EXPECT_EQ(chars({1, 1, 1, 0x69, 4}), text.substr(15, 5));              // level 0 = 1/32
  EXPECT_EQ(chars({1, 1, 1, 0x7D, 4}), text.substr(15 + 31 * 5, 5));    // level 31 = 1.0
  EXPECT_EQ(chars({1, 1, 1, 0x69, 4}), text.substr(175, 5));             // time 0 = 1/32
  EXPECT_EQ(chars({0x21, 1}), text.substr(431, 2));                      // 32 active, AMP OFF
  EXPECT_EQ(chars({1, 1, 1, 1, 1, 1, 1, 1, 0x7D, 4}), text.substr(433)); // limits 0.0, 1.0
  // Initialize asks for one redraw and one resize to 200 x 100, and does not notify the DSP
  // object.
  EXPECT_EQ(1, e.callCount(kRedraw));
  EXPECT_EQ(0, e.callCount(kNotifyDsp));
  const auto resize = e.gui_.callsOf(kResize);
  ASSERT_EQ(1u, resize.size());
  EXPECT_EQ(200, resize[0].index);
  EXPECT_EQ(100, resize[0].value);

  // The first paint writes the same store again and shows the total.
  e.gui_.clearCalls();
  // Pins show stored values times ten: the 32 default times of 1/32 sum to 1.0, shown as a Total
  // Time of 10.0.
  e.paint();
  EXPECT_EQ(text, e.storeText());
  EXPECT_EQ(1, e.callCount(kWritePinText));
  EXPECT_EQ(10.0f, e.real(kTotalTime));
  EXPECT_EQ(0, e.callCount(kRedraw)) << "painting is no edit";
}

TEST_P(Editor, ThePinsReadAtInitialize) {
  struct Row {
    const char* what;
    std::vector<Set> before;
    std::vector<Set> after;
  };
  // Every row presets Maximum Level 10 and a four-stage text; the first row shows that, with these
  // held, initialize applies no first-use defaults.
  const Row rows[] = {
      {"an editor in use keeps its settings: no first-use defaults", {F(kMaxLevel, 10.0f), I(kShadingX, 5)},
       {I(kEnvelopeRed, 0), I(kDisplayActive, 0), I(kFxMode, 0), I(kLeftClick, 0), I(kShadingX, 5),
        I(kShadingY, 0)}},
      {"Background Red 256 or more switches to ON:Zoom", {F(kMaxLevel, 10.0f), I(kBackgroundRed, 300)},
       {I(kDisplayActive, 2)}},
      {"no shading on either axis becomes 100%", {F(kMaxLevel, 10.0f)}, {I(kShadingX, 100), I(kShadingY, 100)}},
      {"a negative minimum AMP time is 0", {F(kMaxLevel, 10.0f), F(kMinAmpTime, -3.0f)}, {F(kMinAmpTime, 0.0f)}},
      {"a NaN minimum AMP time is 0", {F(kMaxLevel, 10.0f), F(kMinAmpTime, kNaN)}, {F(kMinAmpTime, 0.0f)}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    EditorRig e(GetParam());
    e.create();
    // Written directly, without pinChanged, as a host holding saved pins before initialize would.
    for (const Set& s : r.before)
      e.gui_.setPinWord(s.pin, s.word);
    e.gui_.setPinText(0, envelope::encodeShapeStore(fourStages()));
    e.initialize();
    for (const Set& s : r.after)
      EXPECT_EQ(s.word, e.word(s.pin)) << "pin " << s.pin;
  }
}

// Each editor pin's effect on the four-stage envelope, seen on the pins and
// in the stage text of the next paint.
TEST_P(Editor, EachPinsEffect) {
  using Check = std::function<void(const envelope::ShapeStore&)>;
  struct Row {
    const char* what;
    std::vector<Set> edits;
    std::vector<Set> pins;  // as the host holds them after the paint
    Check stored;
  };
  // The factor of ten holds throughout: Maximum Level 5 stores 0.5, and a minimum AMP time of 2
  // raises time 0 from 0.125 to 0.2; a Sustain of 20 with four stages becomes 3, the last stage
  // index.
  const Row rows[] = {
      {"Maximum Level not above Minimum Level is refused", {F(kMaxLevel, 0.0f)}, {F(kMaxLevel, 10.0f)},
       [](auto& s) { EXPECT_EQ(1.0f, s.maxLevel); }},
      {"Maximum Level 5", {F(kMaxLevel, 5.0f)}, {F(kMaxLevel, 5.0f)}, [](auto& s) { EXPECT_EQ(0.5f, s.maxLevel); }},
      {"Minimum Level not below Maximum Level is refused", {F(kMinLevel, 12.0f)}, {F(kMinLevel, 0.0f)},
       [](auto& s) { EXPECT_EQ(0.0f, s.minLevel); }},
      {"Minimum Level NaN is refused", {F(kMinLevel, kNaN)}, {F(kMinLevel, 0.0f)},
       [](auto& s) { EXPECT_EQ(0.0f, s.minLevel); }},
      {"Minimum Level -5", {F(kMinLevel, -5.0f)}, {}, [](auto& s) { EXPECT_EQ(-0.5f, s.minLevel); }},
      {"Sustain Stage beyond the active stages is the last", {I(kSustain, 20)}, {I(kSustain, 3)},
       [](auto& s) { EXPECT_EQ(3, s.sustainStage); }},
      {"Sustain Stage with one active stage is OFF", {I(kActiveStages, 1), I(kSustain, 20)},
       {I(kSustain, -1), I(kActiveStages, 1)}, [](auto& s) { EXPECT_EQ(-1, s.sustainStage); }},
      {"Sustain Stage OFF", {I(kSustain, -1)}, {I(kSustain, -1)}, [](auto& s) { EXPECT_EQ(-1, s.sustainStage); }},
      {"Sustain Stage at or before the repeat stage is refused", {I(kRepeat, 1), I(kSustain, 1)},
       {I(kSustain, 2), I(kRepeat, 1)}, [](auto& s) { EXPECT_EQ(2, s.sustainStage); }},
      {"Repeat From Stage at the sustain stage is refused", {I(kRepeat, 2)}, {I(kRepeat, -1)},
       [](auto& s) { EXPECT_EQ(-1, s.repeatStage); }},
      {"Repeat From Stage Start is always taken", {I(kSustain, -1), I(kRepeat, 0)}, {I(kRepeat, 0)},
       [](auto& s) { EXPECT_EQ(0, s.repeatStage); }},
      {"Repeat From Stage beyond the active stages is refused with sustain OFF",
       {I(kSustain, -1), I(kRepeat, 4)}, {I(kRepeat, -1)}, [](auto& s) { EXPECT_EQ(-1, s.repeatStage); }},
      {"Active Stages raised: the new stages take the last stage's time", {I(kActiveStages, 6)}, {},
       [](auto& s) {
         EXPECT_EQ(6, s.activeStages);
         EXPECT_EQ((std::vector<float>{0.125f, 0.25f, 0.375f, 0.25f, 0.25f, 0.25f, 0.0f}),
                   std::vector<float>(s.times, s.times + 7));
         EXPECT_EQ(1.0f, s.levels[5]) << "the new stages stay at the last level";
       }},
      {"Active Stages lowered below the sustain and repeat stages", {I(kRepeat, 1), I(kActiveStages, 1)},
       {I(kSustain, -1), I(kRepeat, -1)}, [](auto& s) {
         EXPECT_EQ(1, s.activeStages);
         EXPECT_EQ(0.0f, s.times[1]);
         EXPECT_EQ(0.25f, s.levels[1]) << "the inactive stages hold the last active level";
       }},
      {"Active Stages 40 counts as 32", {I(kActiveStages, 40), I(kSustain, 20)},
       {I(kActiveStages, 32), I(kSustain, 20)}, [](auto& s) {
         EXPECT_EQ(32, s.activeStages);
         EXPECT_EQ(0.25f, s.times[31]);
       }},
      {"Total Time doubled doubles every active time", {F(kTotalTime, 20.0f)}, {F(kTotalTime, 20.0f)},
       [](auto& s) {
         EXPECT_EQ((std::vector<float>{0.25f, 0.5f, 0.75f, 0.5f, 0.0f}), std::vector<float>(s.times, s.times + 5));
       }},
      {"Total Time below 0.0001 is refused", {F(kTotalTime, 0.00005f)}, {F(kTotalTime, 10.0f)},
       [](auto& s) { EXPECT_EQ(0.125f, s.times[0]); }},
      {"Total Time NaN is refused", {F(kTotalTime, kNaN)}, {F(kTotalTime, 10.0f)},
       [](auto& s) { EXPECT_EQ(0.125f, s.times[0]); }},
      {"AMP End: the last active level is 0", {I(kAmpMode, 1)}, {I(kAmpMode, 1)}, [](auto& s) {
         EXPECT_EQ(1, s.ampMode);
         EXPECT_EQ((std::vector<float>{0.25f, 0.5f, 0.75f, 0.0f, 0.0f}), std::vector<float>(s.levels, s.levels + 5));
         EXPECT_EQ(0.0f, s.levels[31]);
         EXPECT_EQ(0.5f, s.startLevel);
       }},
      {"AMP Full: the start level is 0 and time 0 at least the minimum AMP time",
       {F(kMinAmpTime, 2.0f), I(kAmpMode, 2)}, {}, [](auto& s) {
         EXPECT_EQ(0.0f, s.startLevel);
         EXPECT_EQ(0.2f, s.times[0]);
         EXPECT_EQ(0.0f, s.levels[3]);
       }},
      {"Minimum AMP time raised in AMP Full lengthens time 0", {I(kAmpMode, 2), F(kMinAmpTime, 3.0f)}, {},
       [](auto& s) { EXPECT_EQ(0.3f, s.times[0]); }},
      {"Minimum AMP time below 0 is 0", {F(kMinAmpTime, -1.0f)}, {F(kMinAmpTime, 0.0f)},
       [](auto& s) { EXPECT_EQ(0.125f, s.times[0]); }},
      {"Stage pins without a selected box change nothing", {I(kShape, 5), F(kLevel, 3.0f), F(kTime, 3.0f)}, {},
       [](auto& s) {
         EXPECT_EQ(0, s.shapes[0]);
         EXPECT_EQ(0.25f, s.levels[0]);
         EXPECT_EQ(0.125f, s.times[0]);
       }},
  };
  // Each row paints once before its edits, so the first paint's store write is not counted with
  // the edits' effect, and paints again to write the result.
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    EditorRig e(GetParam());
    e.create();
    e.preset({F(kMaxLevel, 10.0f)});
    e.gui_.setPinText(0, envelope::encodeShapeStore(fourStages()));
    e.initialize();
    e.paint();
    // Edits go one at a time in the given order, each with pinChanged; order matters, since a
    // repeat of 1 set first is what makes a sustain of 1 refused.
    for (const Set& s : r.edits)
      e.set({s});
    e.paint();
    for (const Set& s : r.pins)
      EXPECT_EQ(s.word, e.word(s.pin)) << "pin " << s.pin;
    r.stored(e.stored());
  }
}

// Three editor pins changed before a paint bring a single redraw request; pins outside the
// editor's set bring none; after the paint a new edit asks again.
TEST_P(Editor, RedrawRequestsCoalesceUntilThePaint) {
  EditorRig e(GetParam());
  e.create();
  e.initialize();
  e.paint();
  e.gui_.clearCalls();
  e.set({I(kBackgroundGreen, 7), I(kDisplayMode, 1), F(kTotalTime, 20.0f)});
  EXPECT_EQ(1, e.callCount(kRedraw));
  e.set({I(1, 5), I(10, 1), I(kInfo, 3)});  // not the editor's pins
  EXPECT_EQ(1, e.callCount(kRedraw));
  e.paint();
  e.set({I(kBackgroundGreen, 8)});
  EXPECT_EQ(2, e.callCount(kRedraw));
}

// After Total Time 20 the next paint writes the scaled text; later paints write nothing, and time
// 0 is 1/32 doubled to 1/16, where a second scaling would give 1/8.
TEST_P(Editor, APaintWithoutEditsWritesNothing) {
  EditorRig e(GetParam());
  // With the echoing host this also shows that the editor's own writes of
  // the total and the store start no edit.
  e.create();
  e.initialize();
  e.paint();
  e.set({F(kTotalTime, 20.0f)});
  e.paint();
  const std::string text = e.storeText();
  e.gui_.clearCalls();
  e.paint();
  e.paint();
  EXPECT_EQ(0, e.callCount(kWritePinText));
  EXPECT_EQ(0, e.callCount(kWritePinValue));
  EXPECT_EQ(0, e.callCount(kRedraw));
  EXPECT_EQ(text, e.storeText());
  EXPECT_EQ(20.0f, e.real(kTotalTime));
  EXPECT_EQ(1.0f / 16.0f, e.stored().times[0]) << "scaled once";
}

TEST_P(Editor, StageTextsFromTheHost) {
  EditorRig e(GetParam());
  e.create();
  e.initialize();
  e.paint();
  e.gui_.clearCalls();

  // Loaded limits of -0.5 and 2.0 show as -5 and 20 on the pins, the same factor of ten.
  envelope::ShapeStore s = fourStages();
  s.ampMode = 1;
  s.minLevel = -0.5f;
  s.maxLevel = 2.0f;
  s.sustainStage = 3;
  s.repeatStage = 1;
  e.load(envelope::encodeShapeStore(s));
  EXPECT_EQ(-5.0f, e.real(kMinLevel));
  EXPECT_EQ(20.0f, e.real(kMaxLevel));
  EXPECT_EQ(1, e.word(kAmpMode));
  EXPECT_EQ(4, e.word(kActiveStages));
  EXPECT_EQ(3, e.word(kSustain));
  EXPECT_EQ(1, e.word(kRepeat));
  EXPECT_EQ(1, e.callCount(kRedraw));
  e.gui_.clearCalls();
  e.paint();
  EXPECT_EQ(0, e.callCount(kWritePinText)) << "a text from the host is no edit";

  // An active count outside 1 to 32 is read as 32.
  for (int c : {0x01, 0x22}) {
    std::string text = envelope::encodeShapeStore(fourStages());
    text[431] = static_cast<char>(c);
    e.load(text);
    EXPECT_EQ(32, e.word(kActiveStages)) << c;
  }
  // Stage numbers a text of 4 stages cannot hold are brought inside as the
  // pin handlers bring them, so what the editor writes after an edit is a
  // text the DSP object takes.
  struct Numbers {
    int32_t sustain, repeat, wantSustain, wantRepeat;
  };
  // Each row gives the sustain and repeat numbers put into the text and the values the pins must
  // take: 40 becomes the last stage 3, a sustain of 0 becomes OFF, and a repeat at or past the
  // sustain or the active stages becomes OFF.
  const Numbers numbers[] = {
      {40, -1, 3, -1},  {40, 2, 3, 2},       {0, -1, -1, -1},         {INT32_MIN, 2, -1, 2},
      {2, 30, 2, -1},   {3, 3, 3, -1},       {2, INT32_MIN, 2, -1},   {INT32_MAX, INT32_MAX, 3, -1},
  };
  for (const Numbers& n : numbers) {
    SCOPED_TRACE(testing::Message() << "sustain " << n.sustain << ", repeat " << n.repeat);
    envelope::ShapeStore bad = fourStages();
    bad.sustainStage = n.sustain;
    bad.repeatStage = n.repeat;
    e.load(envelope::encodeShapeStore(bad));
    EXPECT_EQ(n.wantSustain, e.word(kSustain));
    EXPECT_EQ(n.wantRepeat, e.word(kRepeat));
    // Changing the active stages counts as an edit, so the next paint writes a text, which
    // decodeStageData must accept with the same numbers.
    e.set({I(kActiveStages, 4)});
    e.paint();
    envelope::ShapeStore taken;
    ASSERT_TRUE(envelope::decodeStageData(e.storeText().c_str(), &taken));
    EXPECT_EQ(n.wantSustain, taken.sustainStage);
    EXPECT_EQ(n.wantRepeat, taken.repeatStage);
  }

  // A text cut short is not the editor's: it is left alone.
  e.load(envelope::encodeShapeStore(fourStages()));
  const std::string before = e.storeText();
  e.gui_.clearCalls();
  // The shortened text sets no pins, and the later edits and paint must not write over it.
  e.load(before.substr(0, 400));
  EXPECT_EQ(0, e.callCount(kWritePinValue));
  e.set({I(kBackgroundGreen, 1)});
  e.set({I(kActiveStages, 4)});
  e.paint();
  EXPECT_EQ(before, e.storeText());
}

TEST_P(Editor, InfoRecordOnPin38) {
  EditorRig e(GetParam());
  e.create();
  e.initialize();
  // The paint changes only the low two bits of the info word; the rest stays the same.
  const int32_t first = e.word(kInfo);
  e.paint();
  const int32_t second = e.word(kInfo);
  EXPECT_NE(first, second);
  EXPECT_EQ(first & ~3, second & ~3);
  if constexpr (sizeof(void*) == 4) {
    // A reader in the host's process finds the stage data there.
    struct InfoRecord {  // eight words, as a reader in the host's process sees them
      int32_t slotCount;
      float startLevel;
      const float* levels;
      const float* times;
      const uint16_t* shapes;
      int32_t sustainStage, repeatStage;
      float spare;
    };
    // The low two bits cleared, the word is the record's address in this process, which is only
    // checked when pointers are 32 bits wide.
    const auto* record = reinterpret_cast<const InfoRecord*>(static_cast<intptr_t>(second & ~3));
    EXPECT_EQ(32, record->slotCount);
    EXPECT_EQ(0.0f, record->startLevel);
    EXPECT_EQ(31, record->sustainStage);
    EXPECT_EQ(-1, record->repeatStage);
    EXPECT_EQ(0.0f, record->spare);
    EXPECT_EQ(1.0f / 32.0f, record->levels[0]);
    EXPECT_EQ(1.0f / 32.0f, record->times[31]);
    EXPECT_EQ(0, record->shapes[5]);
  }
}

// Editor edits reach the DSP object as the stage text of the next paint: it
// plays them. At 1000 Hz in Time(ms) a stored time T lasts T x 100 samples.
TEST_P(Editor, StoreCycleEndToEnd) {
  // The DSP object is prepared with a high gate before initialize, so it only plays once it is
  // opened after the edits.
  EditorRig e(GetParam());
  e.create();
  prepareDsp(e.dsp_);
  e.dsp_.setInput(kGate, signal("1"));
  e.initialize();
  // Two stages of the default envelope, one-shot, each 0.08 long.
  e.set({I(kActiveStages, 2), I(kSustain, -1)});
  e.paint();
  // Two stages of 1/32 each give 0.0625 stored, shown as 0.625.
  EXPECT_EQ(0.625f, e.real(kTotalTime));
  // 1.6 on the pin stores 0.16 in total, so each of the two stages takes 0.08, which is 8 samples
  // here.
  e.set({F(kTotalTime, 1.6f)});
  e.paint();
  e.dsp_.open();
  e.dsp_.run(20);
  Samples expected;
  // Each stage rises by 1/32 in 8 samples, one step of 1/256 per sample, so 16 ramp samples reach
  // 1/16 and the last 4 of the 20 hold there.
  for (int k = 0; k < 16; ++k)
    expected.push_back(static_cast<float>(k) / 256.0f);
  expected.insert(expected.end(), 4, 0.0625f);  // ends at the last active level
  EXPECT_EQ(expected, e.dsp_.recorded(kOut));
}

}  // namespace
