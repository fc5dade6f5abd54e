// Quote and bar floats (volumes, amounts, open interest) taken as integers. The values come
// from servers and files, so NaN, infinities and values past the integer range are possible;
// converting those directly is undefined behaviour.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

namespace zenterm {

// v truncated toward zero; NaN reads as 0, and values past the range of std::int64_t as its
// nearest end.
inline std::int64_t QuoteInteger(float v) {
  if (std::isnan(v)) return 0;
  // 2^63 is exact as a float; every float below it converts without overflow.
  constexpr float kLimit = 9223372036854775808.0f;
  if (v >= kLimit) return std::numeric_limits<std::int64_t>::max();
  if (v < -kLimit) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(v);
}

}  // namespace zenterm
