// Numbers from outside (answers, files, typed texts) become integers through these: a value the
// type cannot hold is refused or held at the type's end, never converted with undefined behaviour.
#pragma once

#include <charconv>
#include <cmath>
#include <concepts>
#include <limits>
#include <optional>
#include <string_view>

namespace plat {

// The integer a whole text spells: blanks around it, one optional sign, decimal digits. Nothing
// for an empty text, any other character (a point, an exponent, a comma) or a value T cannot hold.
template <std::integral T>
std::optional<T> TextToInteger(std::string_view text) {
  constexpr std::string_view blanks = " \t\n\v\f\r";
  const auto first = text.find_first_not_of(blanks);
  if (first == std::string_view::npos) return std::nullopt;
  text = text.substr(first, text.find_last_not_of(blanks) - first + 1);
  if (text.front() == '+') {
    text.remove_prefix(1);
    if (text.empty() || text.front() == '+' || text.front() == '-') return std::nullopt;
  }
  T value{};
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// The integer a text starts with, read as the C library's atoi reads it (blanks, a sign, digits,
// then anything), held at T's ends instead of overflowing; 0 when no digit comes first.
template <std::integral T>
T LeadingInteger(std::string_view text) {
  std::size_t i = text.find_first_not_of(" \t\n\v\f\r");
  if (i == std::string_view::npos) return 0;
  bool negative = false;
  if (text[i] == '+' || text[i] == '-') negative = text[i++] == '-';
  if constexpr (!std::numeric_limits<T>::is_signed) {
    if (negative) return 0;
  }
  constexpr T top = std::numeric_limits<T>::max(), bottom = std::numeric_limits<T>::min();
  T v = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    const T d = static_cast<T>(text[i] - '0');
    if (negative) {
      if (v < (bottom + d) / 10) return bottom;
      v = static_cast<T>(v * 10 - d);
    } else {
      if (v > (top - d) / 10) return top;
      v = static_cast<T>(v * 10 + d);
    }
  }
  return v;
}

// Toward zero; nothing for NaN, an infinity or a value T cannot hold.
template <std::integral T>
std::optional<T> FloatToInteger(double v) {
  if (!std::isfinite(v)) return std::nullopt;
  const double t = std::trunc(v);
  // 2^digits is exact in a double, so both ends compare without rounding.
  const double upper = std::ldexp(1.0, std::numeric_limits<T>::digits);
  const double lower = std::numeric_limits<T>::is_signed ? -upper : 0.0;
  if (t < lower || t >= upper) return std::nullopt;
  return static_cast<T>(t);
}

// Toward zero, held at T's ends; NaN gives nan.
template <std::integral T>
T FloatToIntegerClamped(double v, T nan = 0) {
  if (std::isnan(v)) return nan;
  if (const auto t = FloatToInteger<T>(v)) return *t;
  return v < 0 ? std::numeric_limits<T>::min() : std::numeric_limits<T>::max();
}

// To the nearest integer, halves away from zero (as lround); nothing when T cannot hold it.
template <std::integral T>
std::optional<T> RoundToInteger(double v) {
  return std::isfinite(v) ? FloatToInteger<T>(std::round(v)) : std::nullopt;
}

// To the nearest integer, halves away from zero, held at T's ends; NaN gives nan.
template <std::integral T>
T RoundToIntegerClamped(double v, T nan = 0) {
  return std::isnan(v) ? nan : FloatToIntegerClamped<T>(std::round(v), nan);
}

}  // namespace plat
