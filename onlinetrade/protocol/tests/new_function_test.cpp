/*
 * Checks the text helpers for separated fields, row lookup and sorting, padding, numbers, dates
 * and Chinese money amounts. Most tests run a table of inputs against exact results, with the edge
 * cases next to the ordinary ones. Field text is GBK, so several cases use a double-byte character
 * whose second byte looks like a separator. Related functions are checked against each other as
 * well: the splitter against the single-field getter, the in-place setter against the copying one,
 * and the row index against a plain scan.
 */
#include "onlinetrade/protocol/new_function.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "platform/text.h"

namespace deltrex {
namespace {

// G turns a literal into the GBK the functions work on, and U turns results back so that failures
// print readably.
std::string G(const char* utf8) { return plat::Utf8ToGbk(utf8); }
std::string U(const std::string& gbk) { return plat::GbkToUtf8(gbk); }

// A double-byte character whose trail byte is '|'.
const std::string kPipeTrail = "\x81\x7C";

// Fields count from zero, and a number below zero or past the end gives an empty text rather than
// an error. A '|' that is the second byte of a double-byte character does not separate fields.
TEST(GetField, FieldsByNumber) {
  struct Case {
    std::string text;
    int n;
    std::string want;
  } cases[] = {
      {"a|b|c", 0, "a"}, {"a|b|c", 2, "c"},  {"a|b|c", 3, ""},   {"a|b|", 2, ""},  {"", 0, ""},
      {"abc", 0, "abc"}, {"a|b|c", -1, ""},  {"|x|", 0, ""},     {"|x|", 1, "x"},
      {"a" + kPipeTrail + "b|c", 0, "a" + kPipeTrail + "b"},   {"a" + kPipeTrail + "b|c", 1, "c"},
      // A lead byte at the very end has no trail byte to hide a separator.
      {"a\x81", 0, "a\x81"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GetField(c.text, c.n), c.want) << c.text << " #" << c.n;
    auto all = SplitFields(c.text);
    // The bounds test lets an absent field count as empty, so both functions are held to the same
    // expected value.
    EXPECT_EQ(c.n >= 0 && c.n < static_cast<int>(all.size()) ? std::string(all[c.n]) : "", c.want) << c.text;
  }
  EXPECT_EQ(GetField("a&b&c", 1, '&'), "b");
}

// Missing fields are created on the way: setting field 3 of "a" gives "a|||X|". A last field
// without a separator gets one even when another field is set.
TEST(SetField, EveryFieldEndsWithTheSeparator) {
  struct Case {
    std::string text;
    int n;
    std::string want;
  } cases[] = {
      {"a|b|c|", 1, "a|X|c|"}, {"a|b|c", 1, "a|X|c|"}, {"a", 3, "a|||X|"}, {"", 0, "X|"},
      {"a|b", 0, "X|b|"},      {kPipeTrail + "|b", 1, kPipeTrail + "|X|"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SetField(c.text, "X", c.n), c.want) << c.text;
    std::string inPlace = c.text;
    SetFieldInPlace(inPlace, "X", c.n);
    EXPECT_EQ(inPlace, c.want);
  }
}

// Both the key and the field are trimmed and compared without case, and the first match wins: "cd
// " finds row 1 although row 2 matches too.
TEST(FindRowByField, TrimsAndIgnoresAsciiCase) {
  StringList rows = {"1| ab |x", "2|CD|y", "3|cd|z"};
  EXPECT_EQ(FindRowByField(rows, 1, '|', "cd "), 1);
  EXPECT_EQ(FindRowByField(rows, 1, '|', "AB"), 0);
  EXPECT_EQ(FindRowByField(rows, 1, '|', "zz"), -1);
  EXPECT_EQ(FindRowByField({}, 0, '|', ""), -1);
}

// The index answers as a fresh scan would, whatever happened to the rows between two lookups.
TEST(FieldRowIndex, AnswersAsAScanWhileTheRowsChange) {
  StringList rows = {"1| ab |x", "2|CD|y", "3|cd|z", "4|ef|w"};
  // One index lives through all the steps, so anything it remembers from earlier rows would show
  // as a difference from the scan.
  FieldRowIndex index(1, '|', TrimmedUpperKey);
  struct Step {
    const char* what;
    std::function<void()> change;
    std::vector<const char*> keys;
  };
  const std::vector<Step> steps = {
      {"first lookups", [] {}, {"cd ", "AB", "ef", "zz", ""}},
      {"a row rewritten in place with a new key", [&] { rows[3] = "4|gh|w"; }, {"gh", "ef", "cd"}},
      {"two rows swapped", [&] { std::swap(rows[0], rows[3]); }, {"ab", "gh", "cd"}},
      {"the first of two equal keys removed", [&] { rows.erase(rows.begin() + 1); }, {"cd", "ab"}},
      {"an equal key put in front", [&] { rows.insert(rows.begin(), "0|CD|v"); }, {"cd", "gh"}},
      {"the rows replaced, as many as before", [&] { rows = {"9|ab|", "8|xx|", "7|yy|", "5|cd|"}; },
       {"xx", "zz", "cd", "gh", "ab"}},
      {"no rows", [&] { rows.clear(); }, {"ab", ""}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.change();
    for (const char* key : step.keys) EXPECT_EQ(index.Find(rows, key), FindRowByField(rows, 1, '|', key)) << key;
  }
}

StringList Col(const StringList& rows) {
  StringList out;
  for (const auto& r : rows) out.push_back(GetField(r, 1));
  return out;
}

// '0' sorts upwards and '1' downwards. Commas are allowed in numbers, so "1,200" counts as 1200.
// One field that is no number, an empty one included, switches the whole column to text order,
// where "1,200" comes before "300".
TEST(SortListByField, NumericUntilOneFieldIsNoNumber) {
  StringList rows = {"a|1,200|", "b|300|", "c|45.5|"};
  SortListByField(rows, 1, '|', '0');
  EXPECT_EQ(Col(rows), (StringList{"45.5", "300", "1,200"}));
  SortListByField(rows, 1, '|', '1');
  EXPECT_EQ(Col(rows), (StringList{"1,200", "300", "45.5"}));

  StringList textual = {"a|1,200|", "b|300|", "d|abc|", "c|45.5|"};
  SortListByField(textual, 1, '|', '0');
  EXPECT_EQ(Col(textual), (StringList{"1,200", "300", "45.5", "abc"}));
  StringList withEmpty = {"a|1,200|", "b|300|", "d||", "c|45.5|"};
  SortListByField(withEmpty, 1, '|', '0');
  EXPECT_EQ(Col(withEmpty), (StringList{"", "1,200", "300", "45.5"}));
}

// A last row whose sort field holds either totals word is set aside and keeps its place in both
// directions, also when it is the only row.
TEST(SortListByField, TotalsRowStaysLastBothWays) {
  for (const char* word : {"累计", "小计"}) {
    std::string totals = "x|" + G(word) + "|999";
    for (char order : {'0', '1'}) {
      StringList rows = {"a|3|", "b|1|", "c|2|", totals};
      SortListByField(rows, 2 - 1, '|', order);
      ASSERT_EQ(rows.size(), 4u);
      EXPECT_EQ(rows.back(), totals);
      EXPECT_EQ(GetField(rows[0], 1), order == '1' ? "3" : "1");
    }
    StringList only = {totals};
    SortListByField(only, 1, '|', '1');
    EXPECT_EQ(only, StringList{totals});
  }
  // Any other last row is sorted with the rest.
  StringList rows = {"a|3|", "b|1|"};
  SortListByField(rows, 1, '|', '0');
  EXPECT_EQ(Col(rows), (StringList{"1", "3"}));
}

// Many equal keys and fully reversed input are the cases where a simple quicksort becomes slow or
// recurses deeply. The second list also shows numeric order, since as text "999" would come last,
// not "5000".
TEST(SortListByField, LargeListsWithManyEqualKeys) {
  StringList rows;
  for (int i = 0; i < 5000; ++i) rows.push_back("r|" + std::to_string(i % 7) + "|" + std::to_string(i));
  SortListByField(rows, 1, '|', '0');
  for (std::size_t i = 1; i < rows.size(); ++i) ASSERT_LE(GetField(rows[i - 1], 1), GetField(rows[i], 1));
  // Already sorted and reversed input.
  StringList desc;
  for (int i = 5000; i > 0; --i) desc.push_back("r|" + std::to_string(i));
  SortListByField(desc, 1, '|', '0');
  EXPECT_EQ(GetField(desc.front(), 1), "1");
  EXPECT_EQ(GetField(desc.back(), 1), "5000");
}

// Text that is too long keeps its first bytes, even when padding goes on the left. A fill of
// several bytes is added whole until the width is reached, so "7" with "ab" to width 4 ends at
// five bytes. An empty fill means blanks.
TEST(Padding, ByteCountsAndFills) {
  EXPECT_EQ(PadLeftChar("123456", 5, ' '), "12345");
  EXPECT_EQ(PadLeftChar("12", 5, ' '), "   12");
  EXPECT_EQ(PadLeftStr("7", "ab", 4), "abab7");
  EXPECT_EQ(PadLeftStr("12345", "0", 3), "123");
  EXPECT_EQ(PadLeftStr("7", "", 3), "  7");
  EXPECT_EQ(PadRightStr("7", "ab", 4), "7abab");
  EXPECT_EQ(PadRightStr("abc", "", 5), "abc  ");
  // The two bytes past the field of four show that neither padding nor cutting writes beyond it,
  // not even a terminating zero.
  char area[6];
  std::memset(area, '#', sizeof area);
  PutPaddedText(area, 4, "ab");
  EXPECT_EQ(std::string(area, 6), "ab  ##");
  PutPaddedText(area, 4, "abcdefg");
  EXPECT_EQ(std::string(area, 6), "abcd##");
}

// The flag picks three decimals instead of two. A minus sign survives rounding to zero, and whole
// numbers are cut, not rounded: 1234567.9 gives 1,234,567.
TEST(Numbers, GroupingAndMoney) {
  EXPECT_EQ(GroupDigits("1234567"), "1,234,567");
  EXPECT_EQ(GroupDigits("123"), "123");
  EXPECT_EQ(GroupDigits("1234"), "1,234");
  EXPECT_EQ(GroupDigits(""), "");
  EXPECT_EQ(FormatMoney(1234567.891, true), "1,234,567.891");
  EXPECT_EQ(FormatMoney(-0.001, false), "-0.00");
  EXPECT_EQ(FormatMoney(-1234.5, false), "-1,234.50");
  EXPECT_EQ(FormatMoneyText("x", false), "0.00");
  EXPECT_EQ(FormatMoneyText(" 1000 ", true), "1,000.000");
  EXPECT_EQ(FormatGroupedInt(-0.5), "-0");
  EXPECT_EQ(FormatGroupedInt(1234567.9), "1,234,567");
  // Past the 64-bit range the value is held at its end rather than overflowing.
  EXPECT_EQ(FormatGroupedInt(1e30), "9,223,372,036,854,775,807");
  // The second comma follows a lead byte, so it counts as half of a character and stays.
  EXPECT_EQ(RemoveCommas("1,2" + kPipeTrail.substr(0, 1) + ",3"), "12" + kPipeTrail.substr(0, 1) + ",3");
  EXPECT_EQ(RemoveCommas("1,234,5"), "12345");
  EXPECT_EQ(TextToFloat("", 3), 3);
  EXPECT_EQ(TextToFloat("x", 3), 3);
  EXPECT_EQ(TextToFloat(" -2.5 ", 3), -2.5);
  // A number followed by other text is refused as a whole and gives the default, not 1.5.
  EXPECT_EQ(TextToFloat("1.5x", 3), 3);
  EXPECT_EQ(MaxFloat(1, 2), 2);
}

TEST(Dates, TextsAndConversions) {
  EXPECT_EQ(U(IntToDateText(20240105)), "2024年01月05日");
  EXPECT_EQ(U(IntToDateText(-20240105)), "-2024年01月05日");
  EXPECT_EQ(IntToTimeText(93005), "09:30:05");
  EXPECT_EQ(IntToTimeText(5), "00:00:05");
  EXPECT_EQ(IntToTimeText(-5), "-00:00:05");
  auto d = IntToDate(20240229);
  EXPECT_EQ(static_cast<int>(d.year()), 2024);
  EXPECT_EQ(static_cast<unsigned>(d.month()), 2u);
  EXPECT_EQ(static_cast<unsigned>(d.day()), 29u);
  // The text functions only split digits, but IntToDate demands a real calendar day: zero, 29
  // February in a common year, month 13, a negative value and nine digits all throw.
  for (int bad : {0, 20230229, 20241301, -20240101, 123456789}) EXPECT_THROW(IntToDate(bad), EConvertError) << bad;
  int today = TodayAsInt();
  EXPECT_NO_THROW(IntToDate(today));
  int now = NowTimeAsInt();
  EXPECT_GE(now, 0);
  EXPECT_LT(now, 240000);
}

// A gap of zeros is read as one zero word, as in 10001 or 10.05, and the closing word for "exact"
// appears when there are no fen. 0.004 rounds to plain zero, and 200,000,000,000 is past the range
// for words, so it comes out as grouped digits.
TEST(MoneyToChineseText, CapitalAmounts) {
  struct Case {
    double amount;
    const char* want;
  } cases[] = {
      {10001, "壹万零壹元整"},         {-12.3, "负壹拾贰元叁角整"}, {0.01, "壹分"},
      {0.004, "零"},                   {105000000, "壹亿零伍佰万元整"}, {10.05, "壹拾元零伍分"},
      {0.5, "伍角整"},                 {100000000, "壹亿元整"},      {1000000, "壹佰万元整"},
      {99999999999.99, "玖佰玖拾玖亿玖仟玖佰玖拾玖万玖仟玖佰玖拾玖元玖角玖分"},
      {200000000000.0, "200,000,000,000.00"},
  };
  for (const Case& c : cases) EXPECT_EQ(U(MoneyToChineseText(c.amount)), c.want) << c.amount;
}

}  // namespace
}  // namespace deltrex
