// The float display: the text it shows for a value and a decimals count,
// the peak it holds, and typed text read back into the float pin. Pins: 0
// value, 1 decimals, 2 text, 3 live. Texts of the tables come from
// expected_values.py.
#include "gui_pack_test.h"

#include <clocale>
#include <cstring>

using namespace gui_pack_test;

namespace {

const char16_t* const kDisplay = u"My KVO FloatHi";

// Text sends are described quoted, so a row's expected text is wrapped the same way under pin 2.
std::string quoted(const std::string& text) { return "2=t:\"" + text + "\""; }

struct Shown {
  const char* value;  // as the host sends it
  int decimals;
  const char* text;
};

// Each row delivers the decimals count and turns live on without notifying, then sets and notifies
// the value. For {"2.5", 3, "2.500"} the steps are "set:1=i:3 set:3=b:1 0=f:2.5", and exactly one
// send is expected.
void expectShown(const std::vector<Shown>& rows) {
  for (const Shown& row : rows) {
    const std::string steps =
        "set:1=i:" + std::to_string(row.decimals) + " set:3=b:1 0=f:" + row.value;
    SCOPED_TRACE(steps);
    EXPECT_EQ(strings{quoted(row.text)}, run(kDisplay, steps));
  }
}

// Read off the rows, the count follows the size: 0 shows one decimal; sizes below 0.1 show four;
// 0.1 to 10 show two; above 10 up to 100 show one; above 100 show none. The band is picked before
// rounding, so 99.99 shows "100.0".
TEST(FloatDisplay, AutomaticDecimalsFollowTheMagnitude) {
  expectShown({
      {"0", -1, "0.0"},
      {"0.05", -1, "0.0500"},
      {"-0.05", -1, "-0.0500"},
      {"0.00001", -1, "0.0000"},
      {"0.1", -1, "0.10"},  // not below 0.1
      {"0.125", -1, "0.12"},  // a tie rounds to even
      {"5", -1, "5.00"},
      {"10", -1, "10.00"},
      {"12.5", -1, "12.5"},
      {"99.99", -1, "100.0"},
      {"100", -1, "100.0"},
      {"100.5", -1, "100"},
      {"101", -1, "101"},
      {"3.4028235e38", -1, "340282346638528859811704183484516925440"},
      {"-3.4028235e38", -1, "-340282346638528859811704183484516925440"},
      {"-0", -1, "-0.0"},
      {"inf", -1, "inf"},
      {"-inf", -1, "-inf"},
      {"nan", -1, "nan"},
  });
}

// The 49-unit cap, worked through: "1." plus 47 decimals is 49 units, so 48 decimals are cut back
// to 47. -3.4028235e38 has 39 digits plus a sign and a point, which leaves 8 decimals; without the
// sign it gets 9.
TEST(FloatDisplay, AFixedCountAndCountsThatCannotBeShown) {
  expectShown({
      {"2.5", 3, "2.500"},
      {"2.4", 0, "2"},
      {"2.5", 0, "2"},
      // Any negative count is automatic.
      {"2.5", -7, "2.50"},
      {"2.5", -2147483648, "2.50"},
      // At most 49 units: fewer decimals where more would not fit.
      {"1", 47, "1.00000000000000000000000000000000000000000000000"},
      {"1", 48, "1.00000000000000000000000000000000000000000000000"},
      {"0.5", 2147483647, "0.50000000000000000000000000000000000000000000000"},
      {"1e-30", 2147483647, "0.00000000000000000000000000000100000000317107685"},
      {"3.4028235e38", 20, "340282346638528859811704183484516925440.000000000"},
      {"-3.4028235e38", 20, "-340282346638528859811704183484516925440.00000000"},
      {"-inf", 2147483647, "-inf"},
  });
}

// Rows without a delivered count show no decimals: 2.4 shows "2". 2.3 then rounds to the same "2"
// and is not sent, while 2.6 shows "3" and beats it.
TEST(FloatDisplay, HoldsTheHighestValueUnlessLive) {
  expectScripts(kDisplay, {
      {"a lower value leaves the text, a higher one replaces it", "set:1=i:-1 0=f:5 0=f:3 0=f:7",
       {quoted("5.00"), quoted("7.00")}},
      {"an empty text counts as 0", "set:1=i:-1 0=f:-3", {quoted("0.0")}},
      {"so does one without a number", "set:1=i:-1 set:2=t:volts 0=f:-3", {quoted("0.0")}},
      {"a text set from outside is the level to beat", "set:1=i:-1 set:2=t:50 0=f:20", {quoted("50.0")}},
      {"live shows the value at once; off again keeps the text",
       "set:1=i:-1 0=f:5 set:0=f:3 3=b:1 set:0=f:2 3=b:0", {quoted("5.00"), quoted("3.00")}},
      {"the level is what the text shows, rounded", "0=f:2.4 0=f:2.3 0=f:2.6", {quoted("2"), quoted("3")}},
      {"a NaN never beats the text", "set:1=i:-1 0=f:4 0=f:nan", {quoted("4.00")}},
      {"a new count reformats at once", "set:1=i:-1 0=f:2.5 1=i:3 1=i:-1", {quoted("2.50"), quoted("2.500"),
                                                                          quoted("2.50")}},
  });
}

// Text that reads as the value already shown sends nothing: "3.00" and "3" both equal the shown 3.
// The first row's echo "2.5" is skipped for the same reason, and the notify of pin 0 then
// reformats the value as "2.50".
TEST(FloatDisplay, TypedTextGoesToTheValueOnce) {
  expectScripts(kDisplay, {
      {"typed, echoed back, then reformatted", "set:1=i:-1 0=f:3 2=t:2.5 2=t:2.5 notify:0",
       {quoted("3.00"), "0=f:2.5", quoted("2.50")}},
      {"the module's own text coming back sends nothing", "set:1=i:-1 0=f:3 2=t:3.00 2=t:3", {quoted("3.00")}},
      {"text that is no number is 0", "set:1=i:-1 0=f:3 2=t:volts", {quoted("3.00"), "0=f:0"}},
      {"the longest number at the start", "2=t:7.25volts", {"0=f:7.25"}},
      {"a comma ends the number", "2=t:2,5", {"0=f:2"}},
      {"too large for a float", "2=t:1e39", {"0=f:inf"}},
      {"before any text was shown, 0 is taken as shown", "2=t:0 2=t:-0 2=t:none", {}},
      {"an edit is taken once, then it is what was shown", "2=t:4 2=t:4.0 2=t:5", {"0=f:4", "0=f:5"}},
  });
  // The vector form keeps the blanks and the tab inside one step. Leading whitespace is skipped,
  // and the word after the number is ignored.
  EXPECT_EQ(strings{"0=f:-1.5"}, run(kDisplay, std::vector<std::string>{"2=t:  \t-1.5 volts"}));
}

// A host may run with a locale whose decimal point is a comma; the module's
// texts, written and read, do not change with it.
TEST(FloatDisplay, TextsIgnoreTheProcessLocale) {
  // setlocale returns null for a locale that is not installed. A locale is kept only if its
  // decimal point really is a comma.
  const char* chosen = nullptr;
  for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "German_Germany.1252", "German"}) {
    if ((chosen = std::setlocale(LC_ALL, name)) && std::strcmp(std::localeconv()->decimal_point, ",") == 0)
      break;
    chosen = nullptr;
  }
  // The locale is reset to "C" before skipping, so later tests never run under a locale left
  // half-chosen by the search.
  if (!chosen) {
    std::setlocale(LC_ALL, "C");
    GTEST_SKIP() << "no locale with a decimal comma on this machine";
  }
  const strings sent = run(kDisplay, "set:1=i:-1 set:3=b:1 0=f:2.5 2=t:1,5 2=t:0.75");
  // The locale is restored before the comparison, so nothing after this line runs under the comma
  // locale, whatever the outcome.
  std::setlocale(LC_ALL, "C");
  // "1,5" gives 1 because the comma ends the number here just as it does under "C".
  EXPECT_EQ((strings{quoted("2.50"), "0=f:1", "0=f:0.75"}), sent) << "under " << chosen;
}

}  // namespace
