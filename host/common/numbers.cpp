/*
 * Reads numbers from command-line and pin texts, always requiring the whole text to be the number.
 * Whole numbers go through one from_chars template in base 10. Decimals are first checked
 * character by character, then converted by from_chars and refused when not finite. parseFloat,
 * parseInts and voltsToSample are built on those two readers.
 */
#include "numbers.h"

#include <charconv>
#include <cmath>

namespace host {

namespace {

template <class T>
bool whole(const std::string& text, T* value) {
  const char* first = text.data();
  const char* last = first + text.size();
  // from_chars refuses a leading '+', so a single one is skipped; "+-5" keeps its '+' and fails,
  // and "+" alone is not skipped and fails as no number.
  if (first != last && *first == '+' && last - first > 1 && first[1] != '-')
    ++first;
  T v{};
  auto [end, ec] = std::from_chars(first, last, v, 10);
  // end != last refuses trailing text such as "12x"; an out-of-range ec refuses "3000000000" for
  // int32_t.
  if (first == last || ec != std::errc() || end != last)
    return false;
  *value = v;
  return true;
}

// The NUL that ends c_str() stops the scan, so p never runs past the text.
bool digits(const char*& p) {
  const char* start = p;
  while (*p >= '0' && *p <= '9')
    ++p;
  return p != start;
}

}  // namespace

bool parseInt(const std::string& text, int* value) {
  int32_t v = 0;
  if (!whole(text, &v))
    return false;
  *value = v;
  return true;
}

bool parseInt64(const std::string& text, int64_t* value) { return whole(text, value); }

bool parseNumber(const std::string& text, double* value) {
  // The decimal form is checked first: strtod alone would take "inf", "nan"
  // and hexadecimal.
  const char* p = text.c_str();
  if (*p == '+' || *p == '-')
    ++p;
  bool mantissa = digits(p);
  if (*p == '.') {
    ++p;
    // "5." and ".5" both pass, since digits on either side of the point count; "." alone fails.
    mantissa = digits(p) || mantissa;
  }
  if (!mantissa)
    return false;
  if (*p == 'e' || *p == 'E') {
    ++p;
    if (*p == '+' || *p == '-')
      ++p;
    if (!digits(p))
      return false;
  }
  if (p != text.c_str() + text.size())
    return false;
  // from_chars, not strtod: the decimal point is '.' whatever the locale.
  double v = 0;
  const char* first = text.c_str() + (text[0] == '+' ? 1 : 0);
  auto [end, ec] = std::from_chars(first, text.c_str() + text.size(), v);
  if (ec != std::errc() || end != text.c_str() + text.size() || !std::isfinite(v))
    return false;
  *value = v;
  return true;
}

bool parseFloat(const std::string& text, float* value) {
  double d = 0;
  // A double such as 1e39 passes parseNumber but is infinite as a float, so it is refused.
  if (!parseNumber(text, &d) || !std::isfinite(static_cast<float>(d)))
    return false;
  *value = static_cast<float>(d);
  return true;
}

bool parseInts(const std::string& text, size_t count, std::vector<int>* out) {
  out->clear();
  size_t from = 0;
  for (size_t i = 0; i < count; ++i) {
    // The last number runs to the end, so "1,2,3" with count 2 fails on "2,3"; too few commas
    // gives npos.
    size_t comma = i + 1 < count ? text.find(',', from) : text.size();
    int v = 0;
    if (comma == std::string::npos || !parseInt(text.substr(from, comma - from), &v))
      return false;
    out->push_back(v);
    from = comma + 1;
  }
  return true;
}

float voltsToSample(const std::string& volts) {
  double v = 0;
  if (!parseNumber(volts, &v))
    return 0.0f;
  // "120" gives 120 / 10 = 12.0.
  const float sample = static_cast<float>(v / 10.0);
  return std::isfinite(sample) ? sample : 0.0f;
}

}  // namespace host
