// Numbers typed or read as text, in the C locale's form whatever locale the application set:
// decimal only, no "inf", "nan" or hex, nothing after the number but blanks.
#pragma once

#include <string_view>

namespace corvord {

// False, value untouched, when the trimmed text is not a finite number.
bool ParseNumber(std::string_view text, double& value);
// False, value untouched, when the trimmed text is not an int.
bool ParseInt(std::string_view text, int& value);

}  // namespace corvord
