/*
 * Pins down three ways of getting an integer without overflow: strict parsing of a whole text,
 * lenient parsing of its leading digits, and conversion from floating point. The strict forms
 * answer nullopt when the value does not fit, while the lenient and clamped ones stop at the
 * nearest end of the type. Each test runs a table of cases for one signed type, then tries other
 * widths and unsigned types, where wrapping would show.
 */
#include "platform/checked_number.h"

#include <cstdint>
#include <limits>
#include <string>

#include <gtest/gtest.h>

namespace {

constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
// Sixty digits are far beyond long long, so parsing must notice overflow while it reads, not by
// going through a wider integer.
const std::string kSixtyNines(60, '9');

TEST(CheckedNumber, AWholeTextIsAnIntegerOnlyWhenItFitsAndHasNothingElse) {
  // Blanks around the number and one sign are accepted; a second sign, an inner blank, a point, an
  // exponent or a separator gives nullopt. 2147483648 is one past the end of int.
  struct Case {
    std::string text;
    std::optional<int> want;
  } cases[] = {{"42", 42},          {" -17\t", -17},   {"+8", 8},           {"2147483647", 2147483647},
               {"-2147483648", std::numeric_limits<int>::min()},           {"2147483648", {}},
               {"-2147483649", {}}, {kSixtyNines, {}}, {"", {}},           {"  ", {}},
               {"+", {}},           {"-", {}},         {"++1", {}},        {"+-1", {}},
               {"7e4", {}},         {"1.5", {}},       {"1,000", {}},      {"12abc", {}},
               {"0x10", {}},        {"1 2", {}}};
  for (const Case& c : cases) EXPECT_EQ(plat::TextToInteger<int>(c.text), c.want) << c.text;
  EXPECT_EQ(plat::TextToInteger<std::uint16_t>("65535"), 65535);
  EXPECT_EQ(plat::TextToInteger<std::uint16_t>("65536"), std::nullopt);
  // A wrapping conversion would give 4294967295 here.
  EXPECT_EQ(plat::TextToInteger<unsigned>("-1"), std::nullopt);
  EXPECT_EQ(plat::TextToInteger<long long>(kSixtyNines), std::nullopt);
}

TEST(CheckedNumber, ALeadingIntegerReadsAsAtoiDoesButStopsAtTheTypesEnds) {
  // Reading stops at the first character that cannot continue the integer, so "7e4" gives 7 and
  // "1.9" gives 1; a text without leading digits gives 0.
  struct Case {
    std::string text;
    int want;
  } cases[] = {{"42", 42},       {"  -17abc", -17}, {"+8 lots", 8},           {"abc", 0},
               {"", 0},          {"-", 0},          {"2147483647", 2147483647}, {"2147483648", 2147483647},
               {kSixtyNines, 2147483647},           {"-" + kSixtyNines, std::numeric_limits<int>::min()},
               {"7e4", 7},       {"1.9", 1}};
  for (const Case& c : cases) EXPECT_EQ(plat::LeadingInteger<int>(c.text), c.want) << c.text;
  EXPECT_EQ(plat::LeadingInteger<std::uint8_t>("300"), 255);
  EXPECT_EQ(plat::LeadingInteger<unsigned>("-5"), 0u);
  EXPECT_EQ(plat::LeadingInteger<long long>(kSixtyNines), std::numeric_limits<long long>::max());
}

TEST(CheckedNumber, AFloatBecomesAnIntegerOnlyInsideTheTypesRange) {
  constexpr long long kMax = std::numeric_limits<long long>::max(), kMin = std::numeric_limits<long long>::min();
  // Halves round away from zero: 72140.5 gives 72141 and -2.5 gives -3. The ends differ: -2^63 is
  // an exact double and fits, but kMax has no exact double and converts to 2^63, so a plain v <=
  // kMax check would let 2^63 through.
  struct Case {
    double v;
    std::optional<long long> truncated, rounded;
    long long clamped, roundClamped;
  } cases[] = {{72140.5, 72140, 72141, 72140, 72141},
               {-2.5, -2, -3, -2, -3},
               {-0.4, 0, 0, 0, 0},
               {9223372036854775808.0, {}, {}, kMax, kMax},   // 2^63: one past the end
               {-9223372036854775808.0, kMin, kMin, kMin, kMin},
               {1e60, {}, {}, kMax, kMax},
               {-1e60, {}, {}, kMin, kMin},
               {kInf, {}, {}, kMax, kMax},
               {-kInf, {}, {}, kMin, kMin},
               {kNan, {}, {}, 0, 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(plat::FloatToInteger<long long>(c.v), c.truncated) << c.v;
    EXPECT_EQ(plat::RoundToInteger<long long>(c.v), c.rounded) << c.v;
    EXPECT_EQ(plat::FloatToIntegerClamped<long long>(c.v), c.clamped) << c.v;
    EXPECT_EQ(plat::RoundToIntegerClamped<long long>(c.v), c.roundClamped) << c.v;
  }
  // Range is judged after the fraction is dealt with: 2147483647.9 truncates to the largest int,
  // while 2147483647.5 rounds up to 2147483648 and no longer fits.
  EXPECT_EQ(plat::FloatToInteger<int>(2147483647.9), 2147483647);
  EXPECT_EQ(plat::FloatToInteger<int>(2147483648.0), std::nullopt);
  EXPECT_EQ(plat::RoundToInteger<int>(2147483647.5), std::nullopt);
  EXPECT_EQ(plat::FloatToInteger<unsigned>(-0.9), 0u);
  EXPECT_EQ(plat::FloatToInteger<unsigned>(-1.0), std::nullopt);
  EXPECT_EQ(plat::FloatToIntegerClamped<std::int16_t>(1e9), 32767);
  // The second argument is the result for NaN, which is 0 when left out, as in the table.
  EXPECT_EQ(plat::FloatToIntegerClamped<int>(kNan, -1), -1);
}

}  // namespace
