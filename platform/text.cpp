/*
 * Converts wide text to UTF-16 and back: outward, an element above 0xFFFF becomes a surrogate pair
 * and one beyond 0x10FFFF becomes U+FFFD; inward, each unit becomes one wide element, with pairs
 * left unjoined.
 */
#include "wb_text.h"

namespace platform {

std::u16string toUtf16(const wchar_t* text, size_t length) {
  std::u16string out;
  out.reserve(length);
  for (size_t i = 0; i < length; ++i) {
    auto c = static_cast<uint32_t>(text[i]);
    if (c < 0x10000) {
      out += static_cast<char16_t>(c);
    } else if (c < 0x110000) {
      // For example, 0x1F600 less 0x10000 is 0xF600, which gives the units 0xD83D and 0xDE00.
      c -= 0x10000;
      out += static_cast<char16_t>(0xD800 + (c >> 10));
      out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
    } else {
      out += u'\uFFFD';
    }
  }
  return out;
}

std::u16string toUtf16(const std::wstring& text) { return toUtf16(text.data(), text.size()); }

std::wstring fromUtf16(const char16_t* units, size_t count) {
  std::wstring out(count, L'\0');
  for (size_t i = 0; i < count; ++i)
    out[i] = static_cast<wchar_t>(units[i]);
  return out;
}

std::wstring fromUtf16(const std::u16string& units) { return fromUtf16(units.data(), units.size()); }

}  // namespace platform
