// UTF-16 text across the host boundary. A wide string's elements are UTF-16
// code units on every build; on Linux, where wchar_t has 32 bits, an element
// above 0xFFFF (a wide literal with such a character) becomes a surrogate
// pair on the way out so nothing is lost.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "wb_api.h"

namespace platform {

WB_PLATFORM_API std::u16string toUtf16(const wchar_t* text, size_t length);
WB_PLATFORM_API std::u16string toUtf16(const std::wstring& text);
WB_PLATFORM_API std::wstring fromUtf16(const char16_t* units, size_t count);
WB_PLATFORM_API std::wstring fromUtf16(const std::u16string& units);

}  // namespace platform
