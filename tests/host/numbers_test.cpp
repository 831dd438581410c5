/*
 * Checks the host's text-to-number parsers: a decimal must be the whole text, with no spaces, hex,
 * inf or nan, and must be finite in its target type, while whole numbers must fit int or int64_t
 * and lists must hold exactly the asked count. A refused text leaves the output untouched, and
 * each table seeds the value with -99 to check this. It also pins down voltsToSample, which scales
 * by a tenth and gives 0 for empty, unparsable or overflowing text, and findPin, which reads any
 * numeric text as an index.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <string>
#include <vector>

#include "numbers.h"

namespace {

TEST(Numbers, DecimalsOnlyAndFinite) {
  struct Case {
    const char* text;
    bool ok;
    double value;
  };
  const Case cases[] = {
      {"0.5", true, 0.5},   {"-3", true, -3.0},     {"+2", true, 2.0},    {"1e-3", true, 0.001},
      {".25", true, 0.25},  {"5.", true, 5.0},      {"-1.5E2", true, -150.0},
      {"", false, 0},       {"inf", false, 0},      {"-infinity", false, 0}, {"nan", false, 0},
      {"0x1p3", false, 0},  {"1e400", false, 0},    {"-1e400", false, 0}, {"1e", false, 0},
      {".", false, 0},      {"--1", false, 0},      {" 1", false, 0},     {"1 ", false, 0},
      {"1,5", false, 0},    {"e5", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // -99 is a value no accepted case parses to, so if it is still there after a refusal, nothing
    // was written.
    double v = -99;
    // ASSERT rather than EXPECT stops at a wrong verdict, since the value check after it would
    // only add noise.
    ASSERT_EQ(c.ok, host::parseNumber(c.text, &v));
    EXPECT_EQ(c.ok ? c.value : -99.0, v) << "a refused text leaves the value alone";
  }
}

TEST(Numbers, DecimalPointWhateverTheLocale) {
  // A null locale argument only queries; the name is copied into a string because the returned
  // pointer may be overwritten by the next setlocale call.
  const char* previous = std::setlocale(LC_NUMERIC, nullptr);
  const std::string saved = previous ? previous : "C";
  // A locale whose decimal separator is a comma, where the system has one.
  if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8") && !std::setlocale(LC_NUMERIC, "German_Germany.1252"))
    GTEST_SKIP() << "no locale with a decimal comma here";
  double v = 0;
  // Both parses run while the comma locale is active: accepting the point and refusing the comma
  // shows that parsing does not follow LC_NUMERIC.
  const bool point = host::parseNumber("2.5", &v);
  const bool comma = host::parseNumber("2,5", &v);
  // The saved locale comes back before any check runs, so a failed expectation cannot leave later
  // tests in the comma locale.
  std::setlocale(LC_NUMERIC, saved.c_str());
  EXPECT_TRUE(point);
  EXPECT_FALSE(comma);
  // The same text again under the restored locale, now also checking the parsed value.
  EXPECT_TRUE(host::parseNumber("2.5", &v));
  EXPECT_EQ(2.5, v);
}

TEST(Numbers, FloatMustBeFiniteAsAFloat) {
  float f = 0;
  // 3.4e38 is just under the largest float, about 3.4028e38, while 3.5e38 is just above it.
  EXPECT_TRUE(host::parseFloat("3.4e38", &f));
  EXPECT_FALSE(host::parseFloat("3.5e38", &f)) << "finite as a double, infinite as a float";
}

TEST(Numbers, WholeNumbersFitTheirType) {
  struct Case {
    const char* text;
    bool ok;
    int value;
  };
  const Case cases[] = {
      {"0", true, 0},       {"-7", true, -7},     {"+5", true, 5},      {"2147483647", true, 2147483647},
      {"-2147483648", true, -2147483647 - 1},    {"2147483648", false, 0}, {"5.0", false, 0},
      {"0x10", false, 0},   {"", false, 0},       {"+", false, 0},      {"+-1", false, 0}, {"1e3", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    int v = -99;
    ASSERT_EQ(c.ok, host::parseInt(c.text, &v));
    EXPECT_EQ(c.ok ? c.value : -99, v);
  }
  int64_t big = 0;
  // 4294967296 is 2^32, one past what 32 bits hold, so this passes only if parseInt64 keeps all 64
  // bits.
  EXPECT_TRUE(host::parseInt64("4294967296", &big));
  EXPECT_EQ(4294967296LL, big);
  std::vector<int> four;
  // A comma-separated list must hold exactly the asked count: three or five items against four
  // both fail.
  EXPECT_TRUE(host::parseInts("1,-2,3,4", 4, &four));
  EXPECT_EQ((std::vector<int>{1, -2, 3, 4}), four);
  EXPECT_FALSE(host::parseInts("1,2,3", 4, &four));
  EXPECT_FALSE(host::parseInts("1,2,3,4,5", 4, &four));
}

TEST(Numbers, DefaultVoltsAreATenth) {
  // Volts become samples at a tenth: 120 gives 12 and -5 gives -0.5.
  EXPECT_EQ(12.0f, host::voltsToSample("120"));
  EXPECT_EQ(-0.5f, host::voltsToSample("-5"));
  EXPECT_EQ(0.0f, host::voltsToSample(""));
  EXPECT_EQ(0.0f, host::voltsToSample("loud"));
  // Tenths beyond the largest float (3.4e38).
  EXPECT_EQ(0.0f, host::voltsToSample("4e39"));
  EXPECT_EQ(0.0f, host::voltsToSample("-4e39"));
  // 3e39 tenths is 3e38, which still fits a float, unlike the 4e39 cases above.
  EXPECT_EQ(3e38f, host::voltsToSample("3e39"));
}

TEST(Numbers, PinByIndexOrName) {
  struct Pin {
    std::string name;
  };
  // A pin literally named "7" shows how numeric text is treated.
  const std::vector<Pin> pins = {{"Input"}, {"Cutoff"}, {"7"}};
  EXPECT_EQ(0, host::findPin(pins, "0"));
  EXPECT_EQ(1, host::findPin(pins, "Cutoff"));
  EXPECT_EQ(-1, host::findPin(pins, "cutoff")) << "names are exact";
  // Index 3 is past the three pins and -1 is negative; both give -1, the not-found result.
  EXPECT_EQ(-1, host::findPin(pins, "3"));
  EXPECT_EQ(-1, host::findPin(pins, "-1"));
  EXPECT_EQ(-1, host::findPin(pins, "7")) << "a number is an index, never a name";
}

}  // namespace
