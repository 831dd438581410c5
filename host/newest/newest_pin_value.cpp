/*
 * Converts pin values between typed command-line text, byte vectors and one-line descriptions. The
 * makers store a type letter and the value's bytes in machine order; parse checks the
 * two-character prefix and calls them. describe reads bytes back as the given type, falls back to
 * hex when the size does not fit, and guesses a reading when the type is 0.
 */
#include "newest_pin_value.h"

#include <charconv>
#include <cstdio>
#include <cstring>
#include <limits>

#include "numbers.h"
#include "utf16.h"

namespace host {

namespace {

template <class T>
std::vector<uint8_t> bytesOf(const T& v) {
  // This copies the object's representation, so ints and floats come out in the machine's byte
  // order.
  std::vector<uint8_t> out(sizeof v);
  std::memcpy(out.data(), &v, sizeof v);
  return out;
}

std::string hex(const std::vector<uint8_t>& bytes) {
  std::string out = "x:";
  char digits[3];
  for (uint8_t b : bytes) {
    // Three chars hold the two hex digits plus the terminator snprintf writes.
    std::snprintf(digits, sizeof digits, "%02x", b);
    out += digits;
  }
  return out;
}

std::string shortest(float v) {
  char buffer[32];
  // to_chars with no format gives the shortest text that reads back as the same float, e.g. 0.1f
  // gives "0.1".
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, v);
  return ec == std::errc() ? std::string(buffer, end) : "?";
}

}  // namespace

PinValue PinValue::boolean(bool v) { return {'b', {static_cast<uint8_t>(v ? 1 : 0)}}; }
PinValue PinValue::integer(int32_t v) { return {'i', bytesOf(v)}; }
PinValue PinValue::real(float v) { return {'f', bytesOf(v)}; }
PinValue PinValue::raw(std::vector<uint8_t> bytes) { return {0, std::move(bytes)}; }

PinValue PinValue::text(const std::u16string& v) {
  // Two bytes per UTF-16 unit, copied as the string stores them; an empty string gives an empty
  // byte vector.
  PinValue p{'t', std::vector<uint8_t>(v.size() * 2)};
  if (!v.empty())
    std::memcpy(p.bytes.data(), v.data(), p.bytes.size());
  return p;
}

bool PinValue::parse(const std::string& typed, PinValue* out, std::string* error) {
  auto bad = [&](const std::string& why) {
    if (error)
      *error = "bad value '" + typed + "': " + why;
    return false;
  };
  // The form is a type letter, a colon, then the value, e.g. "i:-4" gives type i and value "-4"; a
  // lone letter or a missing colon fails before the switch.
  if (typed.size() < 2 || typed[1] != ':')
    return bad("write b:1, i:4, f:0.5 or t:text");
  std::string v = typed.substr(2);
  switch (typed[0]) {
    case 'b':
      // Only the exact strings 0 and 1 pass, so "true" or "01" fail.
      if (v != "0" && v != "1")
        return bad("a bool is 0 or 1");
      *out = boolean(v == "1");
      return true;
    case 'i': {
      int i = 0;
      if (!parseInt(v, &i))
        return bad("not a 32-bit integer");
      *out = integer(i);
      return true;
    }
    case 'f': {
      // A pin value may be any float: besides finite decimals, the words
      // a hostile host sends by name.
      float f = 0;
      // These names must match exactly, in lower case; anything else has to parse as a float.
      if (v == "nan")
        f = std::numeric_limits<float>::quiet_NaN();
      else if (v == "inf" || v == "-inf")
        f = v[0] == '-' ? -std::numeric_limits<float>::infinity() : std::numeric_limits<float>::infinity();
      else if (!parseFloat(v, &f))
        return bad("not a number (a decimal, nan, inf or -inf)");
      *out = real(f);
      return true;
    }
    case 't':
      *out = text(toUtf16(v));
      return true;
    default:
      return bad("the type is b, i, f or t");
  }
}

namespace {

// Text a person would type: printable units, no surrogates or controls.
bool looksLikeText(const std::vector<uint8_t>& bytes) {
  // An odd size cannot be UTF-16, and fewer than two bytes hold no unit.
  if (bytes.size() < 2 || bytes.size() % 2)
    return false;
  for (size_t i = 0; i < bytes.size(); i += 2) {
    // Units are read low byte first.
    unsigned unit = bytes[i] | bytes[i + 1] << 8;
    // C0 controls, DEL, C1 controls and any surrogate half are refused, so characters outside the
    // basic plane are not taken as text either.
    if (unit < 0x20 || (unit >= 0x7F && unit < 0xA0) || (unit >= 0xD800 && unit < 0xE000))
      return false;
  }
  return true;
}

}  // namespace

std::string PinValue::describe(char type, const std::vector<uint8_t>& bytes) {
  if (type == 0) {
    // Unknown pin type: the reading the size suggests, the bytes beside it
    // where more than one reading fits.
    if (bytes.size() == 1)
      return describe('b', bytes);
    // Four bytes fit both an int and a float, so both readings are shown; on a little-endian
    // machine 00 00 80 3f gives x:0000803f (i:1065353216 f:1).
    if (bytes.size() == 4)
      return hex(bytes) + " (" + describe('i', bytes) + " " + describe('f', bytes) + ")";
    if (looksLikeText(bytes))
      return describe('t', bytes);
    return hex(bytes);
  }
  switch (type) {
    case 'b':
      if (bytes.size() == 1)
        return "b:" + std::to_string(bytes[0]);
      break;
    case 'i':
      if (bytes.size() == 4) {
        int32_t i;
        std::memcpy(&i, bytes.data(), 4);
        return "i:" + std::to_string(i);
      }
      break;
    case 'f':
      if (bytes.size() == 4) {
        float f;
        std::memcpy(&f, bytes.data(), 4);
        return "f:" + shortest(f);
      }
      break;
    case 't':
      // Any even size reads as text, so an empty vector gives t:"".
      if (bytes.size() % 2 == 0) {
        std::u16string s(bytes.size() / 2, u'\0');
        if (!s.empty())
          std::memcpy(s.data(), bytes.data(), bytes.size());
        return "t:\"" + toUtf8(s) + "\"";
      }
      break;
  }
  // A size that does not fit the asked type, or an unknown type letter, falls to hex.
  return hex(bytes);
}

}  // namespace host
