// The colour theme's default table: every COLORnn a view reads, so that a theme section that
// lacks a key (an older or hand-made SETTING.INI) still draws readable text.
#pragma once

#include <cstdint>

namespace zenterm {

inline constexpr int kThemeColorCount = 64;

// The shipped dark theme, 0x00BBGGRR; entry 0 is COLOR01.
extern const std::uint32_t kDefaultThemeColors[kThemeColorCount];

// COLOR01..COLOR64 of the default table; 0 outside.
std::uint32_t DefaultThemeColor(int number);

}  // namespace zenterm
