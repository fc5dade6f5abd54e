/*
 * Checks the trimming and bounded copy helpers, the calendar arithmetic on packed times, the tick
 * interval test and the choice of a chart scale step. The tests are tables of inputs and expected
 * results and need no fixture, settings or files. Most rows sit on a boundary: a full buffer, a
 * leap day, a year's end or a counter wrap.
 */
#include <gtest/gtest.h>

#include "analysis/core/date_util.h"
#include "analysis/core/text_util.h"

namespace zenterm {
namespace {

TEST(TextUtil, TrimRemovesControlCharactersBlanksAndDelOnly) {
  struct Case { std::string in, out; };
  // Bytes such as 0xb9 are negative where char is signed, so a plain "not above blank" test would
  // strip them; the GBK row catches that.
  for (const Case& c : {Case{" \tabc\x7f  ", "abc"}, Case{"   ", ""}, Case{"", ""},
                        Case{"\xb9\xc9 x \xb7\xdd", "\xb9\xc9 x \xb7\xdd"},   // GBK at both ends stays
                        Case{"\x01\x1f" "a b\r\n", "a b"}}) {
    std::string buf = c.in;
    // The pointer overload gets a writable array whose terminator is part of the string's own
    // contents.
    buf.push_back('\0');
    EXPECT_STREQ(TrimText(buf.data()), c.out.c_str()) << c.in;
    std::string s = c.in;
    TrimText(s);
    EXPECT_EQ(s, c.out);
  }
  char left[] = "  a ";
  EXPECT_STREQ(TrimLeft(left), "a ");
  char right[] = "  a ";
  EXPECT_STREQ(TrimRight(right), "  a");
  EXPECT_EQ(TrimText(static_cast<char*>(nullptr)), nullptr);
}

TEST(TextUtil, BoundedCopies) {
  char buf[4] = {'x', 'x', 'x', 'x'};
  // The size counts the terminator: 4 bytes take "abc" and the zero, and the result is the 3
  // characters copied.
  EXPECT_EQ(AnsiToBuffer("abcdef", buf, 4), 3);
  EXPECT_STREQ(buf, "abc");
  // Size 0 leaves no room even for a terminator, so the buffer must stay untouched.
  EXPECT_EQ(AnsiToBuffer("abc", buf, 0), 0);
  EXPECT_EQ(buf[0], 'a');
  std::string longText(600, 'q');
  EXPECT_EQ(std::string(AnsiToStatic(longText)), std::string(511, 'q'));
  EXPECT_STREQ(AnsiToStatic("next"), "next");
}

TEST(Calendar, WeekdaysAndNextDays) {
  // Weekdays count from Sunday as 0 to Saturday as 6.
  EXPECT_EQ(WeekdayOfDate(MakePackedTime(2000, 1, 1)), 6);
  EXPECT_EQ(WeekdayOfDate(MakePackedTime(2024, 2, 29)), 4);
  EXPECT_EQ(WeekdayOfDate(MakePackedTime(2012, 3, 4)), 0);
  struct Case { PackedTime from, to; };
  // 2000 is a leap year and 1900 is not, by the rule of 400. The time of day is carried along, and
  // a date with month 13 comes back unchanged.
  for (const Case& c : {Case{MakePackedTime(2000, 2, 28, 9, 30), MakePackedTime(2000, 2, 29, 9, 30)},
                        Case{MakePackedTime(1900, 2, 28), MakePackedTime(1900, 3, 1)},
                        Case{MakePackedTime(2009, 12, 31, 23, 59), MakePackedTime(2010, 1, 1, 23, 59)},
                        Case{MakePackedTime(2011, 4, 30), MakePackedTime(2011, 5, 1)},
                        Case{MakePackedTime(2011, 13, 5), MakePackedTime(2011, 13, 5)}}) {
    EXPECT_EQ(NextDay(c.from), c.to) << std::hex << c.from;
  }
}

TEST(Calendar, WeekMonthAndQuarterGrouping) {
  PackedTime sunday = MakePackedTime(2012, 3, 4);
  PackedTime saturday = MakePackedTime(2012, 3, 10, 15, 0);
  // Weeks run from Sunday to Saturday, and a Saturday is its own week end with its time kept.
  EXPECT_EQ(WeekEndOf(sunday), MakePackedTime(2012, 3, 10));
  EXPECT_EQ(WeekEndOf(saturday), saturday);
  EXPECT_TRUE(SameWeek(sunday, saturday));
  EXPECT_FALSE(SameWeek(saturday, MakePackedTime(2012, 3, 11)));
  // A week across the year's end.
  EXPECT_TRUE(SameWeek(MakePackedTime(2012, 12, 31), MakePackedTime(2013, 1, 5)));

  EXPECT_FALSE(SameQuarter(MakePackedTime(2012, 3, 31), MakePackedTime(2012, 4, 1)));
  EXPECT_TRUE(SameQuarter(MakePackedTime(2012, 4, 1), MakePackedTime(2012, 6, 30)));
  EXPECT_FALSE(SameQuarter(MakePackedTime(2011, 4, 1), MakePackedTime(2012, 4, 1)));
  EXPECT_TRUE(SameMonth(MakePackedTime(2012, 4, 1), MakePackedTime(2012, 4, 30, 23, 0)));
  EXPECT_FALSE(SameMonth(MakePackedTime(2011, 4, 1), MakePackedTime(2012, 4, 1)));
  EXPECT_TRUE(SameDay(MakePackedTime(2012, 4, 1, 9, 0), MakePackedTime(2012, 4, 1, 15, 0)));
  EXPECT_FALSE(SameDay(MakePackedTime(2012, 4, 1), MakePackedTime(2012, 4, 2)));
}

TEST(Calendar, ComparisonsIgnoreTheTimeOfDayWhenAsked) {
  EXPECT_EQ(CompareDateOnly(MakePackedTime(2012, 4, 1, 23, 59), MakePackedTime(2012, 4, 1, 0, 0)), 0);
  EXPECT_EQ(CompareDateOnly(MakePackedTime(2012, 4, 2, 0, 0), MakePackedTime(2012, 4, 1, 23, 59)), 1);
  EXPECT_EQ(CompareDateOnly(MakePackedTime(2012, 3, 31, 23, 0), MakePackedTime(2012, 4, 1, 1, 0)), -1);
  // As a signed number 0x80000000 would be below 1, so this row fails if the comparison is not
  // unsigned.
  EXPECT_EQ(CompareUInt(0x80000000u, 1u), 1);
  EXPECT_EQ(CompareUInt(1u, 2u), -1);
  EXPECT_EQ(CompareUInt(7u, 7u), 0);
}

TEST(Ticks, IntervalTestSurvivesTheCounterWrap) {
  std::uint32_t then = 0xFFFFFFFFu - 255;   // 256 ticks before the wrap
  // then is 0xFFFFFF00, so 256 - then is 512 in 32-bit unsigned arithmetic, which just reaches the
  // interval; a count of 255 gives 511 and does not.
  EXPECT_TRUE(IsTickElapsed(then, 256u, 512));
  EXPECT_FALSE(IsTickElapsed(then, 255u, 512));
  EXPECT_TRUE(IsTickElapsed(1000, 1000, 0));
  EXPECT_FALSE(IsTickElapsed(1000, 1999, 1000));
}

TEST(ScaleStep, StepsAreBroughtIntoHalfToFiveUnits) {
  // The second argument over the first, 1000 / 100 = 10, is moved by powers of ten until it lies
  // between half and five units of the third argument, here 1.
  EXPECT_DOUBLE_EQ(CalcScaleStep(100, 1000, 1), 1.0);
  EXPECT_NEAR(CalcScaleStep(100, 3, 1), 3.0, 1e-9);   // 0.03 -> 0.3 -> 3
  EXPECT_NEAR(CalcScaleStep(10, 1000, 0.01f), 0.01, 1e-9);
  EXPECT_FLOAT_EQ(static_cast<float>(CalcScaleStep(100, 1000, 0.00001f)), 0.00001f);
  EXPECT_FLOAT_EQ(static_cast<float>(CalcScaleStep(0.05f, 1000, 2)), 2.0f);
  EXPECT_FLOAT_EQ(static_cast<float>(CalcScaleStep(1, 2e15f, 1)), 1.0f);
}

}  // namespace
}  // namespace zenterm
