#include "wb_crt.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace crt {

namespace {

// The C locale's white space, whatever the process locale says.
template <class C>
bool isSpace(C c) {
  return c == ' ' || (c >= '\t' && c <= '\r');
}

template <class C>
bool isDigit(C c) {
  return c >= '0' && c <= '9';
}

int digitValue(wchar_t c) {
  if (c >= '0' && c <= '9')
    return c - '0';
  if (c >= 'a' && c <= 'z')
    return c - 'a' + 10;
  if (c >= 'A' && c <= 'Z')
    return c - 'A' + 10;
  return 99;
}

// Skips white space and reads an optional sign.
const wchar_t* skipSpaceAndSign(const wchar_t* p, bool* negative) {
  while (isSpace(*p))
    ++p;
  *negative = *p == '-';
  if (*p == '+' || *p == '-')
    ++p;
  return p;
}

template <class C>
void setEnd(C** end, const C* at) {
  if (end)
    *end = const_cast<C*>(at);
}

// Whether out-of-range decimal text (digits, point, exponent) is too large
// rather than too small: the power of ten of its first nonzero digit.
bool isOverflow(const std::string& number) {
  int64_t exponent = 0;
  size_t e = number.find_first_of("eE");
  if (e != std::string::npos) {
    size_t i = e + 1;
    bool negative = i < number.size() && number[i] == '-';
    if (i < number.size() && (number[i] == '-' || number[i] == '+'))
      ++i;
    for (; i < number.size(); ++i)
      if (exponent < 1000000000)
        exponent = exponent * 10 + (number[i] - '0');
    if (negative)
      exponent = -exponent;
  }
  std::string mantissa = number.substr(0, e);
  size_t point = mantissa.find('.');
  int64_t integerDigits = static_cast<int64_t>(point == std::string::npos ? mantissa.size() : point);
  int64_t position = 0;  // index of the first nonzero digit, the point skipped
  for (char c : mantissa) {
    if (c == '.')
      continue;
    if (c != '0')
      break;
    ++position;
  }
  return integerDigits - 1 - position + exponent >= 0;
}

}  // namespace

long wcstol(const wchar_t* text, wchar_t** end, int base) {
  if (!text || base < 0 || base == 1 || base > 36) {
    errno = EINVAL;
    setEnd(end, text);
    return 0;
  }
  bool negative = false;
  const wchar_t* p = skipSpaceAndSign(text, &negative);
  if ((base == 0 || base == 16) && p[0] == '0' && (p[1] == 'x' || p[1] == 'X') && digitValue(p[2]) < 16) {
    p += 2;
    base = 16;
  } else if (base == 0) {
    base = p[0] == '0' ? 8 : 10;
  }
  const uint64_t limit = negative ? uint64_t{1} << 31 : (uint64_t{1} << 31) - 1;
  const wchar_t* digits = p;
  uint64_t magnitude = 0;
  bool overflow = false;
  for (; digitValue(*p) < base; ++p) {
    if (overflow)
      continue;
    magnitude = magnitude * base + digitValue(*p);
    overflow = magnitude > limit;
  }
  if (p == digits) {
    setEnd(end, text);
    return 0;
  }
  setEnd(end, p);
  if (overflow) {
    errno = ERANGE;
    return negative ? INT32_MIN : INT32_MAX;
  }
  int64_t value = negative ? -static_cast<int64_t>(magnitude) : static_cast<int64_t>(magnitude);
  return static_cast<long>(value);
}

double wcstod(const wchar_t* text, wchar_t** end) {
  if (!text) {
    setEnd(end, text);
    return 0.0;
  }
  bool negative = false;
  const wchar_t* p = skipSpaceAndSign(text, &negative);
  std::string number;
  size_t mantissaDigits = 0;
  for (; isDigit(*p); ++p, ++mantissaDigits)
    number += static_cast<char>(*p);
  if (*p == '.') {
    const wchar_t* q = p + 1;
    std::string fraction;
    for (; isDigit(*q); ++q)
      fraction += static_cast<char>(*q);
    if (mantissaDigits + fraction.size() > 0) {
      number += '.';
      number += fraction;
      mantissaDigits += fraction.size();
      p = q;
    }
  }
  if (mantissaDigits == 0) {
    setEnd(end, text);
    return 0.0;
  }
  if (*p == 'e' || *p == 'E') {
    const wchar_t* q = p + 1;
    std::string exponent = "e";
    if (*q == '+' || *q == '-')
      exponent += static_cast<char>(*q++);
    if (isDigit(*q)) {
      for (; isDigit(*q); ++q)
        exponent += static_cast<char>(*q);
      number += exponent;
      p = q;
    }
  }
  setEnd(end, p);
  double value = 0.0;
  auto [rest, ec] = std::from_chars(number.data(), number.data() + number.size(), value);
  (void)rest;
  if (ec == std::errc::result_out_of_range) {
    errno = ERANGE;
    value = isOverflow(number) ? HUGE_VAL : 0.0;
  }
  return negative ? -value : value;
}

namespace {

struct Spec {
  bool left = false, plus = false, space = false, zero = false;
  int width = 0;
  int precision = -1;  // -1: none given
};

// Pads a converted field (sign and digits as text) to the conversion's width.
std::string pad(std::string body, const Spec& spec, bool numeric) {
  if (static_cast<int>(body.size()) >= spec.width)
    return body;
  size_t fill = spec.width - body.size();
  if (spec.left)
    return body + std::string(fill, ' ');
  if (spec.zero && numeric) {
    size_t sign = !body.empty() && (body[0] == '-' || body[0] == '+' || body[0] == ' ') ? 1 : 0;
    return body.insert(sign, fill, '0');
  }
  return std::string(fill, ' ') + body;
}

std::string signPrefix(bool negative, const Spec& spec) {
  return negative ? "-" : spec.plus ? "+" : spec.space ? " " : "";
}

std::string formatInteger(uint64_t magnitude, bool negative, Spec spec) {
  std::string digits = std::to_string(magnitude);
  if (spec.precision >= 0) {
    spec.zero = false;
    if (spec.precision == 0 && magnitude == 0)
      digits.clear();
    if (static_cast<int>(digits.size()) < spec.precision)
      digits.insert(0, spec.precision - digits.size(), '0');
  }
  return pad(signPrefix(negative, spec) + digits, spec, true);
}

std::string formatFixed(double v, const Spec& spec) {
  bool negative = std::signbit(v);
  if (std::isnan(v))
    return pad(signPrefix(false, spec) + "nan", spec, false);
  if (std::isinf(v))
    return pad(signPrefix(negative, spec) + "inf", spec, false);
  int precision = spec.precision < 0 ? 6 : spec.precision;
  std::string digits(320 + precision, '\0');  // 309 integer digits at the most
  auto [last, ec] = std::to_chars(digits.data(), digits.data() + digits.size(), std::fabs(v),
                                  std::chars_format::fixed, precision);
  if (ec != std::errc())
    return std::string();
  digits.resize(last - digits.data());
  return pad(signPrefix(negative, spec) + digits, spec, true);
}

template <class C>
int vformat(C* buffer, size_t count, const C* format, va_list args) {
  if (!buffer || count == 0)
    return -1;
  buffer[0] = 0;
  if (!format)
    return -1;
  std::basic_string<C> out;
  auto append = [&](const std::string& s) {
    for (char c : s)
      out += static_cast<C>(static_cast<unsigned char>(c));
  };
  // Anything at least as long as the buffer cannot fit: stop before
  // formatting it, so a huge width or precision never allocates.
  auto tooLong = [&](int64_t n) { return n < 0 || static_cast<uint64_t>(n) >= count; };
  for (const C* p = format; *p && out.size() < count; ++p) {
    if (*p != '%') {
      out += *p;
      continue;
    }
    const C* start = p++;
    Spec spec;
    for (;; ++p) {
      if (*p == '-') spec.left = true;
      else if (*p == '+') spec.plus = true;
      else if (*p == ' ') spec.space = true;
      else if (*p == '0') spec.zero = true;
      else break;
    }
    if (*p == '*') {
      int w = va_arg(args, int);
      if (w < 0) {
        spec.left = true;
        w = w == INT32_MIN ? INT32_MAX : -w;
      }
      spec.width = w;
      ++p;
    } else {
      int64_t w = 0;
      for (; isDigit(*p); ++p)
        w = std::min<int64_t>(w * 10 + (*p - '0'), INT32_MAX);
      spec.width = static_cast<int>(w);
    }
    if (*p == '.') {
      ++p;
      if (*p == '*') {
        int precision = va_arg(args, int);
        spec.precision = precision < 0 ? -1 : precision;
        ++p;
      } else {
        int64_t precision = 0;
        for (; isDigit(*p); ++p)
          precision = std::min<int64_t>(precision * 10 + (*p - '0'), INT32_MAX);
        spec.precision = static_cast<int>(precision);
      }
    }
    int longs = 0;
    bool shorts = false;
    for (; *p == 'l' || *p == 'h'; ++p) {
      if (*p == 'l')
        ++longs;
      else
        shorts = true;
    }
    if (tooLong(spec.width) || (spec.precision >= 0 && tooLong(spec.precision))) {
      out.resize(count);
      break;
    }
    switch (*p) {
      case 'd':
      case 'i': {
        int64_t v = longs >= 2 ? va_arg(args, long long) : longs == 1 ? va_arg(args, long) : va_arg(args, int);
        if (shorts && longs == 0)
          v = static_cast<short>(v);
        uint64_t magnitude = v < 0 ? uint64_t{0} - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
        append(formatInteger(magnitude, v < 0, spec));
        break;
      }
      case 'u': {
        uint64_t v = longs >= 2   ? va_arg(args, unsigned long long)
                     : longs == 1 ? va_arg(args, unsigned long)
                                  : va_arg(args, unsigned int);
        if (shorts && longs == 0)
          v = static_cast<unsigned short>(v);
        spec.plus = spec.space = false;
        append(formatInteger(v, false, spec));
        break;
      }
      case 'f':
      case 'F':
        append(formatFixed(va_arg(args, double), spec));
        break;
      case 'c': {
        C c = static_cast<C>(va_arg(args, int));
        std::basic_string<C> field(1, c);
        if (spec.width > 1)
          field.insert(spec.left ? field.size() : 0, spec.width - 1, ' ');
        out += field;
        break;
      }
      case '%':
        out += '%';
        break;
      default:
        // Not one of ours: the text stands as written.
        if (!*p)
          --p;
        out.append(start, p + 1);
        break;
    }
  }
  if (out.size() + 1 > count)
    return -1;
  out.copy(buffer, out.size());
  buffer[out.size()] = 0;
  return static_cast<int>(out.size());
}

}  // namespace

int swprintf_s(wchar_t* buffer, size_t count, const wchar_t* format, ...) {
  va_list args;
  va_start(args, format);
  int n = vformat(buffer, count, format, args);
  va_end(args);
  return n;
}

int sprintf_s(char* buffer, size_t count, const char* format, ...) {
  va_list args;
  va_start(args, format);
  int n = vformat(buffer, count, format, args);
  va_end(args);
  return n;
}

}  // namespace crt
