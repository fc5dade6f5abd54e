/*
 * Checks how numbers turn into dialog text and back: one table runs doubles through
 * FormatIndexNumber, the other runs strings through ReadIndexNumber, which takes the leading
 * number and gives 0 where there is none.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "analysis/formula/dialogs/formula_dialog_util.h"

namespace zenterm {
namespace {

TEST(FormatIndexNumber, GeneralFormWithFifteenDigits) {
  // As a double, 0.1 + 0.2 is 0.30000000000000004, so "0.3" comes out because the text stops at
  // fifteen significant digits.
  const std::pair<double, const char*> cases[] = {
      {20, "20"},       {0.5, "0.5"},      {-0.5, "-0.5"},     {0.1 + 0.2, "0.3"},
      {1e20, "1e+20"},  {1.5e-7, "1.5e-07"}, {123456789012345678.0, "1.23456789012346e+17"},
      {0, "0"},
  };
  for (const auto& [value, text] : cases) EXPECT_EQ(FormatIndexNumber(value), text) << value;
}

TEST(ReadIndexNumber, ReadsAsAtofDoes) {
  const double inf = std::numeric_limits<double>::infinity();
  const std::pair<const char*, double> cases[] = {
      {"12", 12},      {" \t-3.5", -3.5}, {"+7", 7},      {".5", 0.5},   {"5.", 5},     {"1e3", 1000},
      {"12abc", 12},   {"1-2", 1},        {"abc", 0},     {"", 0},       {"-", 0},      {"--5", 0},
      {"+-5", 0},      {"- 5", 0},        {"1e999", inf}, {"-1e999", -inf}, {"1e-999", 0}, {"0.5日", 0.5},
  };
  for (const auto& [text, value] : cases) EXPECT_EQ(ReadIndexNumber(text), value) << text;
}

}  // namespace
}  // namespace zenterm
