// The run-time helpers that behave the same on every build.
#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <cmath>
#include <functional>
#include <limits>
#include <thread>
#include <vector>

#include "wb_crt.h"
#include "wb_rand.h"
#include "wb_text.h"

namespace {

// The target C library's sequence: seed = seed * 214013 + 2531011, value =
// bits 16..30 of the seed.
TEST(CrtRand, FollowsTheTargetLibrarysSequence) {
  // Worked example: seed 1 times 214013 plus 2531011 is 2745024, and 2745024 >> 16 is 41. Seed 0
  // gives 2531011 >> 16, which is 38.
  struct Row {
    unsigned seed;
    std::vector<int> values;
  };
  const Row rows[] = {
      {1, {41, 18467, 6334, 26500, 19169, 15724}},
      {12345, {7584, 19164, 25795, 22125}},
      {0, {38, 7719, 21238}},
  };
  // srand restarts the sequence for each row.
  for (const Row& row : rows) {
    crt::srand(row.seed);
    for (size_t i = 0; i < row.values.size(); ++i)
      EXPECT_EQ(row.values[i], crt::rand()) << "seed " << row.seed << " draw " << i;
  }
}

// Generator state is per thread. The new thread starts as if seeded with 1 and draws 41, and the
// main thread's seed of 12345 still gives 7584 afterwards.
TEST(CrtRand, EachThreadStartsUnseeded) {
  crt::srand(12345);
  int first = -1;
  std::thread([&] { first = crt::rand(); }).join();
  EXPECT_EQ(41, first);
  EXPECT_EQ(7584, crt::rand()) << "another thread's draws leave this one's sequence alone";
}

#if defined(_WIN32)
// The generator is our own so that the process's run time and ours move
// apart; both give the same numbers from the same seed.
TEST(CrtRand, MatchesTheRunTimesOwn) {
  std::thread([] {
    // 0xFFFFFFFF makes the first multiply wrap around 32 bits.
    for (unsigned seed : {1u, 12345u, 0xFFFFFFFFu}) {
      ::srand(seed);
      crt::srand(seed);
      for (int i = 0; i < 1000; ++i)
        ASSERT_EQ(::rand(), crt::rand()) << "seed " << seed << " draw " << i;
    }
  }).join();
}

// Draws from ::rand do not advance crt::rand, which still gives the seed-1 first value, 41.
TEST(CrtRand, TheRunTimesDrawsLeaveOursAlone) {
  int first = -1;
  std::thread([&] {
    ::rand();
    ::rand();
    first = crt::rand();
  }).join();
  EXPECT_EQ(41, first);
}
#endif

// consumed is end minus text, the number of characters read.
struct LongRow {
  const wchar_t* text;
  int base;
  long value;
  int consumed;
  bool range;  // ERANGE expected
};

TEST(CrtWcstol, ReadsAndSaturatesTo32Bits) {
  // The result saturates at 32 bits whatever the size of long. For example, "2147483648" gives
  // INT32_MAX with ERANGE and still consumes all ten digits. Leading whitespace is consumed too.
  // With no digits, end stays at the start. "0x" in base 16 consumes only the "0". Base 0 picks 16
  // after "0x" and 8 after a leading "0", so "017" is 15.
  const LongRow rows[] = {
      {L"42", 10, 42, 2, false},
      {L" \t-17xyz", 10, -17, 5, false},
      {L"+5", 10, 5, 2, false},
      {L"2147483647", 10, INT32_MAX, 10, false},
      {L"2147483648", 10, INT32_MAX, 10, true},
      {L"-2147483648", 10, INT32_MIN, 11, false},
      {L"-2147483649", 10, INT32_MIN, 11, true},
      {L"99999999999999999999999", 10, INT32_MAX, 23, true},
      {L"abc", 10, 0, 0, false},
      {L"", 10, 0, 0, false},
      {L"- 5", 10, 0, 0, false},
      {L"0x1F", 16, 31, 4, false},
      {L"0x1F", 0, 31, 4, false},
      {L"017", 0, 15, 3, false},
      {L"0x", 16, 0, 1, false},
      {L"zZ", 36, 35 * 36 + 35, 2, false},
      {L"1\u0661", 10, 1, 1, false},  // only ASCII digits count
  };
  for (const LongRow& row : rows) {
    wchar_t* end = nullptr;
    errno = 0;
    long v = crt::wcstol(row.text, &end, row.base);
    EXPECT_EQ(row.value, v) << "'" << row.text << "'";
    EXPECT_EQ(row.consumed, end - row.text) << "'" << row.text << "'";
    EXPECT_EQ(row.range, errno == ERANGE) << "'" << row.text << "'";
  }
}

TEST(CrtWcstol, RefusesABadBase) {
  const wchar_t text[] = L"12";
  wchar_t* end = nullptr;
  errno = 0;
  // Base 1 returns 0, sets end back to text and sets EINVAL.
  EXPECT_EQ(0, crt::wcstol(text, &end, 1));
  EXPECT_EQ(text, end);
  EXPECT_EQ(EINVAL, errno);
  // A null end pointer is accepted.
  EXPECT_EQ(0, crt::wcstol(text, nullptr, 37));
}

struct DoubleRow {
  const wchar_t* text;
  double value;
  int consumed;
  bool range;
};

TEST(CrtWcstod, ReadsDecimalTextOnly) {
  const double inf = std::numeric_limits<double>::infinity();
  // Only decimal text is read. "inf" and "nan" consume nothing, and "0x10" reads just the "0". An
  // exponent marker with no digits after it is left unread, so "1e" consumes 1. Overflow gives
  // ±infinity and underflow gives 0, both with ERANGE. A zero mantissa with a huge exponent is
  // exactly 0 and no range error.
  const DoubleRow rows[] = {
      {L"1.5", 1.5, 3, false},
      {L" -2.5e3x", -2500.0, 7, false},
      {L".5", 0.5, 2, false},
      {L"5.", 5.0, 2, false},
      {L"0.1", 0.1, 3, false},
      {L"1e-2", 0.01, 4, false},
      {L"123456789012345678901234567890", 123456789012345678901234567890.0, 30, false},
      {L"1e", 1.0, 1, false},
      {L"1e+", 1.0, 1, false},
      {L"1,5", 1.0, 1, false},  // a comma is never a decimal point
      {L"  +7", 7.0, 4, false},
      {L".", 0.0, 0, false},
      {L"", 0.0, 0, false},
      {L"inf", 0.0, 0, false},
      {L"nan", 0.0, 0, false},
      {L"0x10", 0.0, 1, false},
      {L"1e400", inf, 5, true},
      {L"-1e400", -inf, 6, true},
      {L"1e-400", 0.0, 6, true},
      {L"0.000e99999", 0.0, 11, false},
  };
  for (const DoubleRow& row : rows) {
    wchar_t* end = nullptr;
    errno = 0;
    double v = crt::wcstod(row.text, &end);
    EXPECT_EQ(row.value, v) << "'" << row.text << "'";
    EXPECT_EQ(row.consumed, end - row.text) << "'" << row.text << "'";
    EXPECT_EQ(row.range, errno == ERANGE) << "'" << row.text << "'";
  }
}

struct FormatRow {
  const wchar_t* expected;
  std::function<int(wchar_t*, size_t)> format;
};

TEST(CrtSwprintf, FormatsTheSubset) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // The float arguments widened from float still print as expected at their precision, for example
  // 0.1f as 0.10. Negative zero keeps its sign. A conversion outside the subset and a trailing
  // lone '%' are copied through unchanged.
  const FormatRow rows[] = {
      {L"%.2f", [](wchar_t* b, size_t n) { return crt::swprintf_s(b, n, L"%%.%df", 2); }},
      {L"5.00", [](wchar_t* b, size_t n) { return crt::swprintf_s(b, n, L"%.2f", 5.0); }},
      {L"0.10", [](wchar_t* b, size_t n) { return crt::swprintf_s(b, n, L"%.2f", double{0.1f}); }},
      {L"0.0500", [](wchar_t* b, size_t n) { return crt::swprintf_s(b, n, L"%.4f", double{0.05f}); }},
      {L"12.5", [](wchar_t* b, size_t n) { return crt::swprintf_s(b, n, L"%.1f", 12.5); }},
      {L"101", [](wchar_t* b, size_t n) { return crt::swprintf_s(b, n, L"%.0f", 101.0); }},
      {L"2", [](wchar_t* b, size_t n) { return crt::swprintf_s(b, n, L"%.0f", 2.4); }},
      {L"-0.00", [](wchar_t* b, size_t n) { return crt::swprintf_s(b, n, L"%.2f", -0.0); }},
      {L"1.500000", [](wchar_t* b, size_t n) { return crt::swprintf_s(b, n, L"%f", 1.5); }},
      {L"100000000000000000000.000", [](wchar_t* b, size_t n) { return crt::swprintf_s(b, n, L"%.3f", 1e20); }},
      {L"  3.1|", [](wchar_t* b, size_t n) { return crt::swprintf_s(b, n, L"%5.1f|", 3.14159); }},
      {L"1.2346", [](wchar_t* b, size_t n) { return crt::swprintf_s(b, n, L"%3.4f", 1.23456); }},
      {L"-003.5", [](wchar_t* b, size_t n) { return crt::swprintf_s(b, n, L"%06.1f", -3.5); }},
      {L"+1.0", [](wchar_t* b, size_t n) { return crt::swprintf_s(b, n, L"%+.1f", 1.0); }},
      {L"1.00", [](wchar_t* b, size_t n) { return crt::swprintf_s(b, n, L"%.*f", 2, 1.0); }},
      {L"inf -inf nan", [=](wchar_t* b, size_t n) { return crt::swprintf_s(b, n, L"%f %f %.2f", inf, -inf, nan); }},
      {L"42    |", [](wchar_t* b, size_t n) { return crt::swprintf_s(b, n, L"%-6d|", 42); }},
      {L"+5 -0042", [](wchar_t* b, size_t n) { return crt::swprintf_s(b, n, L"%+d %05d", 5, -42); }},
      {L"-2147483648", [](wchar_t* b, size_t n) { return crt::swprintf_s(b, n, L"%d", INT_MIN); }},
      {L"4294967295", [](wchar_t* b, size_t n) { return crt::swprintf_s(b, n, L"%u", 4294967295u); }},
      {L"007", [](wchar_t* b, size_t n) { return crt::swprintf_s(b, n, L"%.3d", 7); }},
      {L"   7", [](wchar_t* b, size_t n) { return crt::swprintf_s(b, n, L"%*d", 4, 7); }},
      {L"x", [](wchar_t* b, size_t n) { return crt::swprintf_s(b, n, L"%c", L'x'); }},
      {L"%x %", [](wchar_t* b, size_t n) { return crt::swprintf_s(b, n, L"%x %"); }},
  };
  for (const FormatRow& row : rows) {
    wchar_t buffer[50];
    // The return value counts the characters written, without the terminator.
    int n = row.format(buffer, 50);
    EXPECT_EQ(std::wstring(row.expected), buffer);
    EXPECT_EQ(static_cast<int>(std::wcslen(row.expected)), n) << "'" << row.expected << "'";
  }
}

TEST(CrtSwprintf, NeverWritesPastTheBuffer) {
  struct Row {
    size_t count;
    std::function<int(wchar_t*, size_t)> format;
    int result;
    const wchar_t* text;
  };
  // The count includes the terminator, so 12345 needs 6. With a count of 5 the call returns -1 and
  // leaves an empty string. A huge width or precision, or output longer than the buffer, fails the
  // same way.
  const Row rows[] = {
      {6, [](wchar_t* b, size_t n) { return crt::swprintf_s(b, n, L"%d", 12345); }, 5, L"12345"},
      {5, [](wchar_t* b, size_t n) { return crt::swprintf_s(b, n, L"%d", 12345); }, -1, L""},
      {5, [](wchar_t* b, size_t n) { return crt::swprintf_s(b, n, L"abcdefgh"); }, -1, L""},
      {50, [](wchar_t* b, size_t n) { return crt::swprintf_s(b, n, L"%.1000000000f", 1.0); }, -1, L""},
      {50, [](wchar_t* b, size_t n) { return crt::swprintf_s(b, n, L"%2000000000d", 1); }, -1, L""},
      {50, [](wchar_t* b, size_t n) { return crt::swprintf_s(b, n, L"%.40f", 1e30); }, -1, L""},
  };
  for (const Row& row : rows) {
    // The four extra '#' cells past count catch any write beyond the buffer.
    std::vector<wchar_t> buffer(row.count + 4, L'#');
    EXPECT_EQ(row.result, row.format(buffer.data(), row.count));
    EXPECT_EQ(std::wstring(row.text), buffer.data());
    for (size_t i = row.count; i < buffer.size(); ++i)
      EXPECT_EQ(L'#', buffer[i]) << "written past the buffer at " << i;
  }
  wchar_t one[1] = {L'#'};
  // With a count of 0, not even the terminator is written.
  EXPECT_EQ(-1, crt::swprintf_s(one, 0, L"x"));
  EXPECT_EQ(L'#', one[0]) << "a count of 0 writes nothing";
}

TEST(CrtSprintf, FormatsEightBitText) {
  char buffer[40];
  // 17 is the 11 characters of "Total Time:" plus the 6 of "1.5000".
  EXPECT_EQ(17, crt::sprintf_s(buffer, sizeof buffer, "Total Time:%3.4f", 1.5));
  EXPECT_STREQ("Total Time:1.5000", buffer);
}

// toUtf16 splits the supplementary character into two units, and fromUtf16 with a length reads
// only that many units.
TEST(Utf16, WideTextCrossesAsUtf16Units) {
  const std::wstring wide = L"a\u00e9\U0001F600";
  const std::u16string units = u"a\u00e9\U0001F600";  // the last is a surrogate pair
  EXPECT_EQ(units, platform::toUtf16(wide));
  EXPECT_EQ(units, platform::toUtf16(platform::fromUtf16(units)));
  EXPECT_EQ(std::wstring(L"x"), platform::fromUtf16(u"xyz", 1));
}

}  // namespace
