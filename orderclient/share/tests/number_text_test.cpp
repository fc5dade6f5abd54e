/*
 * Checks that text counts as a number only if all of it, apart from blanks around it, is plain
 * decimal, and that refused text leaves the caller's variable unchanged.
 */
#include "orderclient/share/number_text.h"

#include <gtest/gtest.h>

namespace corvord {
namespace {

TEST(NumberText, OnlyWholeDecimalTextIsANumber) {
  struct Case {
    const char* text;
    bool number;
    double value;
  };
  const Case cases[] = {
      {" 12.5 ", true, 12.5}, {"-3", true, -3}, {"0", true, 0},   {"", false, 0},      {"abc", false, 0},
      {"1,5", false, 0},      {"1.5x", false, 0}, {"inf", false, 0}, {"nan", false, 0}, {"0x10", false, 0},
  };
  for (const Case& c : cases) {
    double v = -99;
    EXPECT_EQ(ParseNumber(c.text, v), c.number) << c.text;
    EXPECT_EQ(v, c.number ? c.value : -99) << c.text;
  }
  int n = -1;
  EXPECT_TRUE(ParseInt(" 7000 ", n));
  EXPECT_EQ(n, 7000);
  // 99999999999 does not fit a 32-bit int and is refused, not clamped.
  for (const char* bad : {"", "70a", "1.5", "99999999999", "port"}) {
    EXPECT_FALSE(ParseInt(bad, n)) << bad;
    EXPECT_EQ(n, 7000) << bad;
  }
}

}  // namespace
}  // namespace corvord
