// The stage text: its characters, its round trip and what the DSP side
// refuses; the module description and pin table through the exports.
#include <bit>
#include <cstring>

#include "envelope_fixture.h"

using namespace envelope_test;

namespace {

// Returns n characters from position at.
std::string chars(const std::string& text, size_t at, size_t n) { return text.substr(at, n); }
// Builds a string from character values, so the expected text can include control characters.
std::string bytes(std::initializer_list<int> list) {
  std::string s;
  for (int c : list)
    s.push_back(static_cast<char>(c));
  return s;
}

// The editor's default envelope: 32 rising stages of 1/32, sustain 31.
envelope::ShapeStore defaultStore() {
  // Only sustain, repeat, levels and times are set. Everything else keeps ShapeStore's defaults,
  // which the text shows as start level 0.0 and 32 active stages.
  envelope::ShapeStore s;
  s.sustainStage = 31;
  s.repeatStage = -1;
  for (int k = 0; k < 32; ++k) {
    s.levels[k] = static_cast<float>(k + 1) / 32.0f;
    s.times[k] = 1.0f / 32.0f;
  }
  return s;
}

// Offsets used below: five characters per field from 0 (sustain, repeat, start), level k at 15 +
// 5k, shape k at 335 + 3k, and the count as the single character at 431.
TEST(ShapeStoreText, CharactersOfKnownValues) {
  envelope::ShapeStore s = defaultStore();
  s.shapes[3] = 13;
  const std::string text = envelope::encodeShapeStore(s);
  ASSERT_EQ(443u, text.size());
  // strlen stops at the first NUL, so matching 443 shows the text holds no NUL and survives as a C
  // string.
  EXPECT_EQ(443u, std::strlen(text.c_str()));
  EXPECT_EQ(bytes({0x20, 1, 1, 1, 1}), chars(text, 0, 5));              // sustain 31
  EXPECT_EQ(bytes({0x80, 0x80, 0x80, 0x80, 0x10}), chars(text, 5, 5));  // repeat -1
  EXPECT_EQ(bytes({1, 1, 1, 1, 1}), chars(text, 10, 5));                 // start level 0.0
  EXPECT_EQ(bytes({1, 1, 1, 0x69, 4}), chars(text, 15, 5));              // level 0 = 1/32
  EXPECT_EQ(bytes({1, 1, 1, 0x7D, 4}), chars(text, 15 + 31 * 5, 5));     // level 31 = 1.0
  EXPECT_EQ(bytes({0x0E, 1, 1}), chars(text, 335 + 3 * 3, 3));           // shape 3 Step
  EXPECT_EQ(bytes({0x21}), chars(text, 431, 1));                         // 32 active
}

// Compares bit patterns through bit_cast, because == would call -0.0 equal to 0.0 and any NaN
// unequal to itself, including the all-ones pattern used here.
TEST(ShapeStoreText, ExtremeValuesHaveNoNulAndComeBack) {
  envelope::ShapeStore s = defaultStore();
  s.sustainStage = -1;
  s.repeatStage = 0;
  s.startLevel = -0.0f;
  s.levels[0] = std::bit_cast<float>(0xFFFFFFFFu);
  s.levels[1] = std::bit_cast<float>(0x80000000u);
  s.times[5] = 123.456f;
  s.shapes[31] = 13;
  // With only one stage active, the values in times[5] and shapes[31] still come back, so inactive
  // slots are written and read too.
  s.activeStages = 1;
  s.ampMode = 2;
  s.maxLevel = std::bit_cast<float>(0x7F7FFFFFu);
  const std::string text = envelope::encodeShapeStore(s);
  EXPECT_EQ(443u, std::strlen(text.c_str()));
  envelope::ShapeStore back;
  ASSERT_TRUE(envelope::decodeStageData(text.c_str(), &back));
  EXPECT_EQ(-1, back.sustainStage);
  EXPECT_EQ(0, back.repeatStage);
  EXPECT_EQ(0x80000000u, std::bit_cast<uint32_t>(back.startLevel));
  EXPECT_EQ(0xFFFFFFFFu, std::bit_cast<uint32_t>(back.levels[0]));
  EXPECT_EQ(0x80000000u, std::bit_cast<uint32_t>(back.levels[1]));
  EXPECT_EQ(123.456f, back.times[5]);
  EXPECT_EQ(13, back.shapes[31]);
  EXPECT_EQ(1, back.activeStages);
}

TEST(ShapeStoreText, TextsOutsideTheLayoutAreRefused) {
  const std::string good = envelope::encodeShapeStore(defaultStore());
  // Copies the good text and overwrites characters from position at with the given values, so each
  // case breaks just one field.
  auto with = [&](size_t at, std::initializer_list<int> list) {
    std::string t = good;
    t.replace(at, list.size(), bytes(list));
    return t;
  };
  const struct {
    const char* what;
    std::string text;
  } cases[] = {
      {"shorter than the stage data", good.substr(0, 431)},
      {"count 0", with(431, {0x01})},
      {"count 33", with(431, {0x22})},
      {"sustain 0", with(0, {1, 1, 1, 1, 1})},
      {"sustain 32", with(0, {0x21, 1, 1, 1, 1})},
      {"repeat 31", with(5, {0x20, 1, 1, 1, 1})},
      {"repeat -2", with(5, {0x7F, 0x80, 0x80, 0x80, 0x10})},
      {"shape 14", with(335, {0x0F, 1, 1})},
  };
  for (const auto& c : cases) {
    envelope::ShapeStore s;
    // The start level is preset, so the check at 414 shows a refused text writes nothing into the
    // store.
    s.startLevel = 0.75f;
    EXPECT_FALSE(envelope::decodeStageData(c.text.c_str(), &s)) << c.what;
    EXPECT_EQ(0.75f, s.startLevel) << c.what << ": untouched";
  }
  envelope::ShapeStore s;
  // 432 characters end just after the count, so the fields after it may be absent.
  EXPECT_TRUE(envelope::decodeStageData(good.substr(0, 432).c_str(), &s)) << "limits are not needed";
}

TEST(EnvelopeLibrary, DescriptionAndPinTable) {
  host::OlderLibrary lib;
  std::string error;
  // Opens the built library found through the fixture's libraryPath, and stops the test if that
  // fails.
  ASSERT_TRUE(lib.open(libraryPath(), &error)) << error;
  const host::OlderModuleInfo& info = lib.info();
  EXPECT_EQ("ZM_GUI_EnvelopeV2_32", info.name);
  EXPECT_EQ("GUI_Edit_EnvelopeV2_32_StageB_ZM2008", info.identifier);
  // find returning 0 means the about text begins with that line.
  EXPECT_EQ(0, info.about.find("Multi-Stage Envelope Generator with GUI EDITING\nVer:4.01"));
  EXPECT_NE(std::string::npos, info.about.find("\n\nGate/Trigger: When High (non zero)"));
  EXPECT_NE(std::string::npos, info.about.find("\nActive: Off,On\n\n"));
  EXPECT_EQ(0x180, info.moduleFlags2);
  EXPECT_EQ(2240, info.kitVersion);

  const std::vector<host::OlderPin>& pins = lib.pins();
  // All 61 pins are checked for count, but only a sample is checked field by field. A null
  // defaultText or list in a row means the pin must report none.
  ASSERT_EQ(61u, pins.size());
  struct Row {
    int index;
    const char* name;
    int32_t direction, datatype, flags;
    const char* defaultText;
    const char* list;
    int dspIndex;
  };
  const Row rows[] = {
      {0, "Env_Shape_Store", 0, 1, 0x8500, nullptr, nullptr, 0},
      {1, "Gate/Trigger", 0, 5, 0, "0.0", nullptr, 1},
      {2, "Time Scaler (Ratio/Latched)", 0, 5, 0, "1.00", "2,0,2,0", 2},
      {3, "Level Scaler (*Latched)", 0, 5, 0, "10.00", nullptr, 3},
      {4, "Env.Out", 1, 5, 0, nullptr, nullptr, 4},
      {6, "ReTrigger Mode", 0, 0, 0x4000, "0", "ReStart,PickUp", 6},
      {10, "Active", 0, 0, 0, "0", "OFF,ON", 10},
      {23, "Display Mode", 0, 0, 0x400, nullptr,
       "Solid,Line 1,Line 2, Line 3,Solid/FixY,Line 1/FixY,Line 2/FixY, Line 3/FixY", -1},
      {28, "Sustain Stage", 0, 0, 0x400, nullptr,
       "OFF=-1,1=1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,24,25,26,27,28,29,30,31", -1},
      {38, "ZM_Envelope Info>", 1, 8, 0x400, nullptr, nullptr, -1},
      {47, "Min AMP:Full mode Time#1", 0, 6, 0x400, nullptr, nullptr, -1},
      {60, "Shading Y%", 0, 8, 0x400, nullptr, nullptr, -1},
  };
  for (const Row& r : rows) {
    const host::OlderPin& p = pins[r.index];
    EXPECT_EQ(r.name, p.name) << r.index;
    EXPECT_EQ(r.direction, p.direction) << r.index;
    EXPECT_EQ(r.datatype, p.datatype) << r.index;
    EXPECT_EQ(r.flags, p.flags) << r.index;
    EXPECT_EQ(r.defaultText != nullptr, p.hasDefault) << r.index;
    if (r.defaultText) {
      EXPECT_EQ(r.defaultText, p.defaultText) << r.index;
    }
    EXPECT_EQ(r.list != nullptr, p.hasList) << r.index;
    if (r.list) {
      EXPECT_EQ(r.list, p.listOrRange) << r.index;
    }
    EXPECT_EQ(r.dspIndex, p.dspIndex) << r.index;
  }
  // Only the first eleven pins have a member behind them.
  for (const host::OlderPin& p : pins)
    EXPECT_EQ(p.index <= 10, p.variable != nullptr) << p.index;
  // enumValue looks up a name in pin 29's list text; "Start" must map to 0.
  int32_t v = 0;
  EXPECT_TRUE(host::older::enumValue(pins[29].listOrRange, "Start", &v));
  EXPECT_EQ(0, v);
}

TEST(EnvelopeLibrary, ExportsAnswerOnlyTheirIndexAndKinds) {
  host::OlderLibrary lib;
  std::string error;
  ASSERT_TRUE(lib.open(libraryPath(), &error)) << error;
  unsigned char record[64];
  // The record is filled with 0x5A so any byte written for index 1 would show up. Index 1 must
  // return 0 and leave all 64 bytes as they were.
  std::memset(record, 0x5A, sizeof record);
  EXPECT_EQ(0, lib.getModuleProperties(1, record));
  for (unsigned char byte : record)
    EXPECT_EQ(0x5A, byte);
  host::older::ModuleProperties props{};
  // moduleFlags is preset and must come back unchanged, while moduleFlags2 is filled in by the
  // library.
  props.moduleFlags = 0x1234;
  ASSERT_EQ(1, lib.getModuleProperties(0, &props));
  EXPECT_EQ(0x1234, props.moduleFlags) << "the first flag word is the host's";
  EXPECT_EQ(0x180, props.moduleFlags2);

  // Only module index 0 with kind 2 is accepted here: kind 3, or index 1 with kind 1, yields null.
  EXPECT_EQ(nullptr, lib.makeModule(0, 3, host::older::hostCallback, 0));
  EXPECT_EQ(nullptr, lib.makeModule(1, 1, host::older::hostCallback, 0));

  // A GUI object made outside the host's own bookkeeping: no host answers
  // it, and a paint without a context record answers 0 all the same.
  void* gui = lib.makeModule(0, 2, host::older::hostCallback, 0);
  ASSERT_NE(nullptr, gui);
  auto* rec = static_cast<host::older::GuiRecord*>(gui);
  EXPECT_EQ(0x5742504D, rec->magic);
  EXPECT_EQ(0, rec->dispatcher(host::older::named(rec), 2, 0, 0, nullptr, 0));
  // With the same empty arguments, dispatcher call 1 answers 1.
  EXPECT_EQ(1, rec->dispatcher(host::older::named(rec), 1, 0, 0, nullptr, 0));
}

TEST_F(EnvelopeFixture, PinDescriptionsOutsideTheTableAreRefused) {
  int32_t description[8] = {};
  // 61 is one past the last pin and -1 is below the first; both must answer 0.
  for (int index : {61, -1})
    EXPECT_EQ(0, dsp_.dispatch(6, index, 0, description)) << index;
}

}  // namespace
