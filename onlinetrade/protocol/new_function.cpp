/*
 * Reads and edits separator-delimited GBK rows, looks up and sorts lists of them, and turns
 * amounts, dates and times into display text and back. The field functions find their separators
 * through FindSeparator, which steps over two-byte characters, so a cut never lands inside one.
 * Sorting and the money formats build on the field reader and on one strict number parser that
 * leaves its output alone when it fails. Apart from the row index, which remembers positions
 * between searches, the functions keep nothing from call to call but a table of converted Chinese
 * texts.
 */
#include "onlinetrade/protocol/new_function.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>

#include "platform/clock.h"
#include "platform/text.h"

namespace deltrex {

namespace {

bool IsBlank(char c) { return static_cast<unsigned char>(c) <= ' '; }

// The Chinese texts of this unit in GBK, converted once.
struct GbkTexts {
  std::string total1 = plat::Utf8ToGbk("累计");
  std::string total2 = plat::Utf8ToGbk("小计");
  std::string year = plat::Utf8ToGbk("年");
  std::string month = plat::Utf8ToGbk("月");
  std::string day = plat::Utf8ToGbk("日");
  std::string zero = plat::Utf8ToGbk("零");
  std::string minus = plat::Utf8ToGbk("负");
  std::string whole = plat::Utf8ToGbk("整");
  std::vector<std::string> digits, units;
  GbkTexts() {
    for (const char* d : {"零", "壹", "贰", "叁", "肆", "伍", "陆", "柒", "捌", "玖"}) digits.push_back(plat::Utf8ToGbk(d));
    // One unit for each digit position from the highest down to 分 at index 14. MoneyToChineseText
    // right-aligns its digits against this table, so order and count must stay as they are.
    for (const char* u : {"万", "仟", "佰", "拾", "亿", "仟", "佰", "拾", "万", "仟", "佰", "拾", "元", "角", "分"})
      units.push_back(plat::Utf8ToGbk(u));
  }
};

// The table is built on the first call, so the GBK conversion does not run during static
// initialisation.
const GbkTexts& Texts() {
  static const GbkTexts texts;
  return texts;
}

// Field n of the text as a view (empty when missing).
std::string_view FieldView(std::string_view text, int n, char sep) {
  if (n < 0) return {};
  std::size_t start = 0;
  for (int i = 0; i < n; ++i) {
    std::size_t p = FindSeparator(text, start, sep);
    if (p == std::string_view::npos) return {};
    start = p + 1;
  }
  std::size_t end = FindSeparator(text, start, sep);
  return text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
}

// The rows' quicksort: middle pivot, both scans, swap and step; the smaller part recursed, the
// larger looped, so that an unlucky order never runs the stack deep.
template <typename Key>
void QuickSort(std::vector<Key>& keys, StringList& rows, int low, int high) {
  // keys and rows must be equally long, because each swap is made in both. The order of equal keys
  // is not kept.
  while (low < high) {
    int i = low, j = high;
    // The pivot is a copy: the swaps below may move the element it came from.
    Key pivot = keys[(low + high) / 2];
    while (i <= j) {
      while (keys[i] < pivot) ++i;
      while (pivot < keys[j]) --j;
      // Equality counts here: when the scans meet on one element, both must still step past it or
      // the outer loop would never end.
      if (i <= j) {
        std::swap(keys[i], keys[j]);
        std::swap(rows[i], rows[j]);
        ++i;
        --j;
      }
    }
    if (j - low < high - i) {
      if (low < j) QuickSort(keys, rows, low, j);
      low = i;
    } else {
      if (i < high) QuickSort(keys, rows, i, high);
      high = j;
    }
  }
}

// Text longer than n is cut to its first n bytes. The fill is added whole, so one of several bytes
// can overshoot: "7" padded on the left to 4 with "ab" gives "abab7".
std::string Pad(std::string_view text, std::string_view fill, int n, bool left) {
  if (n < 0) n = 0;
  std::string s(text.substr(0, static_cast<std::size_t>(n)));
  std::string f(fill.empty() ? std::string_view(" ") : fill);
  if (s.size() >= static_cast<std::size_t>(n)) return s;
  if (left) {
    std::string front;
    while (front.size() + s.size() < static_cast<std::size_t>(n)) front += f;
    return front + s;
  }
  while (s.size() < static_cast<std::size_t>(n)) s += f;
  return s;
}

}  // namespace

// A GBK trail byte can have the value of '|', so a plain byte search would split a character. A
// lead byte that ends the text has no trail and is compared like a single byte.
std::size_t FindSeparator(std::string_view text, std::size_t from, char sep) {
  for (std::size_t i = from; i < text.size(); ++i) {
    auto b = static_cast<std::uint8_t>(text[i]);
    if (plat::IsGbkLeadByte(b) && i + 1 < text.size()) {
      ++i;   // the trail byte is part of the character
      continue;
    }
    if (text[i] == sep) return i;
  }
  return std::string_view::npos;
}

// The parts are views into text and live no longer than it does. There is one more part than there
// are separators: "a|b|" gives "a", "b" and an empty one, and empty text gives one empty part.
std::vector<std::string_view> SplitFields(std::string_view text, char sep) {
  std::vector<std::string_view> out;
  std::size_t start = 0;
  for (;;) {
    std::size_t p = FindSeparator(text, start, sep);
    if (p == std::string_view::npos) {
      out.push_back(text.substr(start));
      return out;
    }
    out.push_back(text.substr(start, p - start));
    start = p + 1;
  }
}

std::string GetField(std::string_view text, int n, char sep) { return std::string(FieldView(text, n, sep)); }

// Rebuilds the row with a separator behind each field, the last included. Missing fields before n
// are added empty: "X" as field 3 of "a|b" gives "a|b||X|". A negative n replaces nothing.
std::string SetField(std::string_view text, std::string_view value, int n, char sep) {
  std::string result;
  std::string_view rest = text;
  for (int counter = 0; counter <= n || !rest.empty(); ++counter) {
    std::size_t p = FindSeparator(rest, 0, sep);
    std::string_view current = rest.substr(0, p);
    result += counter == n ? value : current;
    result += sep;
    rest = p == std::string_view::npos ? std::string_view() : rest.substr(p + 1);
  }
  return result;
}

void SetFieldInPlace(std::string& text, std::string_view value, int n, char sep) { text = SetField(text, value, n, sep); }

// Case and surrounding blanks do not count. A missing field reads as empty, so an empty search
// text finds the first row whose field is blank or absent.
int FindRowByField(const StringList& rows, int n, char sep, std::string_view text) {
  std::string wanted = plat::AsciiUpper(plat::Trim(text));
  for (std::size_t i = 0; i < rows.size(); ++i)
    if (plat::AsciiUpper(plat::Trim(FieldView(rows[i], n, sep))) == wanted) return static_cast<int>(i);
  return -1;
}

std::string TrimmedUpperKey(std::string_view field) { return plat::AsciiUpper(plat::Trim(field)); }

int FieldRowIndex::Scan(const StringList& rows, const std::string& key) const {
  for (std::size_t i = 0; i < rows.size(); ++i)
    if (keyOf_(FieldView(rows[i], n_, sep_)) == key) return static_cast<int>(i);
  return -1;
}

// A remembered position is used only while the row count is unchanged and the row there still
// carries the key; otherwise the index is rebuilt. A key the index does not know costs a scan of
// the list before -1 is returned.
int FieldRowIndex::Find(const StringList& rows, std::string_view text) {
  const std::string key = keyOf_(text);
  if (indexedRows_ == rows.size() && !rowOf_.empty()) {
    auto it = rowOf_.find(key);
    if (it == rowOf_.end()) {
      // Rows may have been rewritten in place since: a key found there means the index is stale.
      if (Scan(rows, key) < 0) return -1;
    } else if (static_cast<std::size_t>(it->second) < rows.size() &&
               keyOf_(FieldView(rows[static_cast<std::size_t>(it->second)], n_, sep_)) == key) {
      return it->second;
    }
  }
  rowOf_.clear();
  rowOf_.reserve(rows.size());
  // emplace keeps the first of several rows with the same key, the one Scan would return too.
  for (std::size_t i = 0; i < rows.size(); ++i) rowOf_.emplace(keyOf_(FieldView(rows[i], n_, sep_)), static_cast<int>(i));
  indexedRows_ = rows.size();
  auto it = rowOf_.find(key);
  return it == rowOf_.end() ? -1 : it->second;
}

// Sorts by number when the field reads as a number in each row, otherwise by its bytes, where "10"
// comes before "9". A last row holding 累计 or 小计 is taken out first and put back at the end,
// whatever the order.
void SortListByField(StringList& rows, int n, char sep, char order) {
  if (rows.empty()) return;
  std::string totals;
  bool hasTotals = rows.back().find(Texts().total1) != std::string::npos ||
                   rows.back().find(Texts().total2) != std::string::npos;
  if (hasTotals) {
    if (rows.size() == 1) return;
    totals = std::move(rows.back());
    rows.pop_back();
  }
  std::vector<double> numbers;
  numbers.reserve(rows.size());
  for (const std::string& row : rows) {
    double v = 0;
    // One unreadable or empty field is enough to leave numbers shorter than rows, which selects
    // the text sort below.
    if (!TryTextToFloat(RemoveCommas(FieldView(row, n, sep)), v)) break;
    numbers.push_back(v);
  }
  int high = static_cast<int>(rows.size()) - 1;
  if (numbers.size() == rows.size()) {
    QuickSort(numbers, rows, 0, high);
  } else {
    std::vector<std::string_view> keys;
    keys.reserve(rows.size());
    // Keys view the row texts; the rows move with their keys, so each view stays on its own row.
    StringList copy = rows;
    // The views must point into the copy: swapping short strings in rows can exchange their
    // characters in place, and views into rows would then show another row's text.
    for (const std::string& row : copy) keys.push_back(FieldView(row, n, sep));
    QuickSort(keys, rows, 0, high);
  }
  // '1' means descending; any other value leaves the list ascending.
  if (order == '1') std::reverse(rows.begin(), rows.end());
  if (hasTotals) rows.push_back(std::move(totals));
}

// The result is exactly n bytes long; longer text loses its end, not its front.
std::string PadLeftChar(std::string_view text, int n, char fill) {
  if (n < 0) n = 0;
  std::string s(text);
  if (s.size() < static_cast<std::size_t>(n)) s.insert(0, n - s.size(), fill);
  s.resize(static_cast<std::size_t>(n));
  return s;
}

std::string PadLeftStr(std::string_view text, std::string_view fill, int n) { return Pad(text, fill, n, true); }
std::string PadRightStr(std::string_view text, std::string_view fill, int n) { return Pad(text, fill, n, false); }

// Writes exactly n bytes and no terminating zero, so area must have room for n.
void PutPaddedText(char* area, int n, std::string_view text) {
  if (n <= 0) return;
  std::string s = PadRightStr(text, " ", n);
  std::copy_n(s.data(), n, area);
}

std::string GroupDigits(std::string_view digits) {
  std::string out;
  out.reserve(digits.size() + digits.size() / 3);
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // A comma goes in wherever the digits still to come are a multiple of three: "1234567" gets
    // one before the 2 and one before the 5. A sign would be counted as a digit, so callers pass
    // the absolute value.
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

std::string FormatMoney(double x, bool threeDecimals) {
  if (!std::isfinite(x)) return std::isnan(x) ? "NAN" : x > 0 ? "INF" : "-INF";
  // The largest double has 309 digits before the point, so 400 bytes hold any finite value with
  // its decimals.
  char buf[400];
  std::snprintf(buf, sizeof buf, threeDecimals ? "%.3f" : "%.2f", std::fabs(x));
  std::string_view s(buf);
  std::size_t point = FindSeparator(s, 0, '.');
  std::string out = GroupDigits(s.substr(0, point));
  if (point != std::string_view::npos) out += s.substr(point);
  return x < 0 ? "-" + out : out;
}

// Text that is not a number is shown as zero.
std::string FormatMoneyText(std::string_view text, bool threeDecimals) {
  return FormatMoney(TextToFloat(text, 0), threeDecimals);
}

std::string FormatGroupedInt(double x) {
  double a = std::trunc(std::fabs(x));
  // Past the 64-bit range (or not a number) the value is held at the range's end.
  constexpr double kLimit = 9223372036854775807.0;
  // As a double the limit is rounded up to 2^63, which no longer fits the integer, so the
  // comparison must be >= to keep the cast defined.
  std::int64_t v = std::isnan(a) ? 0 : a >= kLimit ? std::numeric_limits<std::int64_t>::max() : static_cast<std::int64_t>(a);
  std::string out = GroupDigits(std::to_string(v));
  return x < 0 ? "-" + out : out;
}

std::string RemoveCommas(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t start = 0;
  for (;;) {
    std::size_t p = FindSeparator(text, start, ',');
    out += text.substr(start, p == std::string_view::npos ? std::string_view::npos : p - start);
    if (p == std::string_view::npos) return out;
    start = p + 1;
  }
}

// The whole trimmed text must be one finite number: "12abc", "inf" and an overflowing value fail,
// while "1e5" passes. On failure value keeps what it held.
bool TryTextToFloat(std::string_view text, double& value) {
  std::string_view s = plat::Trim(text);
  // from_chars does not accept a leading plus, so it is taken off first.
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  if (s.empty() || s.front() == '+') return false;
  double v = 0;
  auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || ptr != s.data() + s.size() || !std::isfinite(v)) return false;
  value = v;
  return true;
}

// Stricter than TryTextToFloat: one optional sign, digits and at most one point, with at least one
// digit. "1e5" is refused here, while ".5" and "5." pass.
bool TryTypedNumber(std::string_view text, double& value) {
  std::string_view s = plat::Trim(text);
  if (!s.empty() && (s.front() == '+' || s.front() == '-')) s.remove_prefix(1);
  int digits = 0, points = 0;
  for (char c : s) {
    if (c >= '0' && c <= '9') ++digits;
    else if (c == '.' && ++points == 1) continue;
    else return false;
  }
  return digits > 0 && TryTextToFloat(text, value);
}

double TextToFloat(std::string_view text, double def) {
  double v = def;
  return TryTextToFloat(text, v) ? v : def;
}

std::chrono::year_month_day IntToDate(int yyyymmdd) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%08d", yyyymmdd);
  std::string_view s(buf);
  int y = 0;
  unsigned m = 0, d = 0;
  auto num = [&](std::size_t pos, std::size_t len, auto& out) {
    auto [ptr, ec] = std::from_chars(s.data() + pos, s.data() + pos + len, out);
    return ec == std::errc() && ptr == s.data() + pos + len;
  };
  // Built from zeros, so the date stays invalid, and the check below throws, when the number does
  // not have exactly eight characters.
  std::chrono::year_month_day date{std::chrono::year(y), std::chrono::month(m), std::chrono::day(d)};
  if (s.size() == 8 && num(0, 4, y) && num(4, 2, m) && num(6, 2, d))
    date = {std::chrono::year(y), std::chrono::month(m), std::chrono::day(d)};
  // Catches days the calendar lacks, such as 20230229, as well as 0 and negative numbers, whose
  // year part comes out below 1.
  if (y < 1 || !date.ok()) throw EConvertError("'" + std::string(s) + "' is not a valid date");
  return date;
}

std::string IntToDateText(int yyyymmdd) {
  // Widened before the sign is dropped, because the smallest int has no positive counterpart in
  // int.
  long long v = yyyymmdd;
  std::string s = PadLeftStr(std::to_string(v < 0 ? -v : v), "0", 8);
  const GbkTexts& t = Texts();
  std::string out = s.substr(0, 4) + t.year + s.substr(4, 2) + t.month + s.substr(6, 2) + t.day;
  return v < 0 ? "-" + out : out;
}

// Padding restores the zero that an integer time loses before ten o'clock: 93005 becomes
// "09:30:05". The parts are not checked for range.
std::string IntToTimeText(int hhmmss) {
  long long v = hhmmss;
  std::string s = PadLeftStr(std::to_string(v < 0 ? -v : v), "0", 6);
  std::string out = s.substr(0, 2) + ":" + s.substr(2, 2) + ":" + s.substr(4, 2);
  return v < 0 ? "-" + out : out;
}

int TodayAsInt() {
  plat::DateTime now = plat::LocalNow();
  return now.year * 10000 + now.month * 100 + now.day;
}

int NowTimeAsInt() {
  plat::DateTime now = plat::LocalNow();
  return now.hour * 10000 + now.minute * 100 + now.second;
}

// Spells the amount rounded to 分. 1050.20 becomes the digits 105020, which start at 仟, and reads
// 壹仟零伍拾元零贰角整. Amounts above 100,000,000,000 come back as grouped figures without their sign, and
// those under 0.01 as 零.
std::string MoneyToChineseText(double amount) {
  const GbkTexts& t = Texts();
  double a = std::fabs(amount);
  if (std::isnan(a)) return t.zero;
  if (a > 100000000000.0) return FormatMoney(a, false);
  if (a < 0.01) return t.zero;
  std::string out = amount < 0 ? t.minus : "";
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.0f", a * 100);
  std::string digits(buf);
  const int len = static_cast<int>(digits.size());
  // The position of the first digit in the 15 units. The limit above allows at most 14 digits, so
  // this is never below 1.
  const int first = 15 - len;
  auto digitAt = [&](int p) { return digits[p - first] - '0'; };
  for (int p = first; p < 15; ++p) {
    int d = digitAt(p);
    if (d != 0) {
      out += t.digits[d] + t.units[p];
      continue;
    }
    // 亿 and 元 close their group even when their own digit is zero, as in 拾元.
    if (p == 4 || p == 12) out += t.units[p];
    if (p == 8) {
      bool any = false;
      // 万 is written for a zero digit only if its group has a nonzero digit higher up: 100000
      // reads 壹拾万元整, but 100000000 reads 壹亿元整. Starting at first keeps digitAt inside the text.
      for (int q = std::max(5, first); q < 8; ++q) any = any || digitAt(q) != 0;
      if (any) out += t.units[p];
    }
    // Only the last zero of a run writes 零, so 1001 reads 壹仟零壹元整, and zeros at the end write none.
    if (p < 14 && digitAt(p + 1) != 0) out += t.zero;
  }
  if (digits.back() == '0') out += t.whole;
  return out;
}

}  // namespace deltrex
