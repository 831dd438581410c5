// C run-time services that behave the same on every build: number text that
// ignores the process locale (a host may set a locale whose decimal point is
// a comma; module texts never change with it). Names and signatures are the
// run time's, in namespace crt. rand is in wb_rand.h.
#pragma once

#include <cstddef>

#include "wb_api.h"

namespace crt {

// wcstol with the target's 32-bit long: white space, sign, digits of base
// 2..36 (0 picks 8, 10 or 16 from the prefix). Text beyond the 32-bit range
// saturates to its nearest end and sets errno to ERANGE. No digits: 0 with
// *end = text. A bad base: 0, *end = text, errno EINVAL.
WB_PLATFORM_API long wcstol(const wchar_t* text, wchar_t** end, int base);

// wcstod for decimal text only: white space, sign, digits with an optional
// point, an optional exponent; correctly rounded. No hexadecimal, infinity or
// not-a-number forms. Overflow gives +-HUGE_VAL, underflow +-0, both ERANGE.
// No number: 0.0 with *end = text.
WB_PLATFORM_API double wcstod(const wchar_t* text, wchar_t** end);

// A printf subset: flags - + space 0, width and precision (digits or *),
// length h hh l ll, conversions d i u f F c %. Any other conversion is copied
// as it stands. Infinite and not-a-number values print as inf and nan.
// count is the buffer size in characters including the terminator; output
// that does not fit leaves an empty string (when count > 0) and returns -1,
// so nothing is ever written past the buffer. Otherwise returns the length.
WB_PLATFORM_API int swprintf_s(wchar_t* buffer, size_t count, const wchar_t* format, ...);
WB_PLATFORM_API int sprintf_s(char* buffer, size_t count, const char* format, ...);

}  // namespace crt
