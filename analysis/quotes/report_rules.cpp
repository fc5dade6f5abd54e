// The quote list's rules that need no window: hidden codes, the change clock, row and page moves,
// the product jump and the tabs a list opens with.
#include <algorithm>
#include <cstring>

#include "analysis/quotes/report.h"

namespace zenterm {

namespace {
constexpr std::size_t kHiddenValueLimit = 4096;
constexpr char kMarketSuffix[] = "市场";
}  // namespace

// A match counts only as a whole comma-separated entry: 6000 is not found inside 600000, but in
// 600000,6000 the search goes on to position 7 and succeeds.
bool CodeListed(std::string_view value, std::string_view code) {
  if (code.empty()) return false;
  for (std::size_t at = value.find(code); at != std::string_view::npos; at = value.find(code, at + 1)) {
    const std::size_t end = at + code.size();
    if ((at == 0 || value[at - 1] == ',') && (end == value.size() || value[end] == ',')) return true;
  }
  return false;
}

// An empty or already listed code leaves the value as it was. So does a code that would bring the
// result to kHiddenValueLimit bytes, so 4095 is the longest list an addition can make.
std::string WithCodeListed(std::string_view value, std::string_view code) {
  if (code.empty() || CodeListed(value, code)) return std::string(value);
  std::string next(value);
  if (!next.empty()) next += ',';
  next += code;
  return next.size() < kHiddenValueLimit ? next : std::string(value);
}

std::uint16_t NextChangeClock(std::uint16_t clock) {
  return clock + 1 >= kChangeClockPeriod ? 0 : static_cast<std::uint16_t>(clock + 1);
}

bool ChangeIsFresh(std::uint16_t clock, std::uint16_t stamp) {
  // The remainder can be negative after the clock has wrapped, so the period is added and taken
  // off again: clock 1 and stamp kChangeClockPeriod - 1 give age 2.
  const int age = ((static_cast<int>(clock) - stamp) % kChangeClockPeriod + kChangeClockPeriod) % kChangeClockPeriod;
  return age < kFreshTicks;
}

std::string BlockTabTitle(std::string_view name) {
  const std::size_t n = std::strlen(kMarketSuffix);
  if (name.size() >= n && name.substr(name.size() - n) == kMarketSuffix) name.remove_suffix(n);
  return std::string(name);
}

// Rows count from 1 and the moves wrap at both ends; an empty list gives row 1.
int RowAfterDown(int row, int rowCount) { return row >= rowCount ? 1 : row + 1; }
int RowAfterUp(int row, int rowCount) { return row <= 1 ? std::max(rowCount, 1) : row - 1; }

PageMove PageDownMove(int topRow, int row, int rowCount, int visible) {
  visible = std::max(visible, 1);
  const int lastTop = std::max(1, rowCount - visible + 1);
  // The cursor keeps its distance from the top row. With 25 rows and 10 visible the last top is
  // 16, so tops run 1, 11, 16 and back to 1, and row 3 goes to 13.
  const int top = topRow >= lastTop ? 1 : std::min(topRow + visible, lastTop);
  return {top, std::clamp(top + (row - topRow), 1, std::max(rowCount, 1))};
}

PageMove PageUpMove(int topRow, int row, int rowCount, int visible) {
  visible = std::max(visible, 1);
  const int lastTop = std::max(1, rowCount - visible + 1);
  const int top = topRow > 1 ? std::max(1, topRow - visible) : lastTop;
  return {top, std::clamp(top + (row - topRow), 1, std::max(rowCount, 1))};
}

namespace {
bool SameProduct(const std::string& a, const std::string& b) { return a.compare(0, 4, b, 0, 4) == 0; }
// A contract whose fifth character is 2 never wins the product jump.
double JumpWeight(const ProductRow& r) { return r.code.size() > 4 && r.code[4] == '2' ? 0 : r.weight; }
}  // namespace

// Relies on the rows of one product standing together, since each group is walked from one end
// until the first four characters change.
int ProductJump(const std::vector<ProductRow>& rows, int current, bool forward) {
  const int n = static_cast<int>(rows.size());
  if (n == 0 || current < 0 || current >= n) return current;
  const std::string& here = rows[static_cast<std::size_t>(current)].code;
  if (forward) {
    int start = current + 1;
    while (start < n && SameProduct(rows[static_cast<std::size_t>(start)].code, here)) ++start;
    if (start >= n) start = 0;
    int best = start;
    for (int i = start + 1; i < n && SameProduct(rows[static_cast<std::size_t>(i)].code, rows[static_cast<std::size_t>(start)].code); ++i) {
      if (JumpWeight(rows[static_cast<std::size_t>(i)]) > JumpWeight(rows[static_cast<std::size_t>(best)])) best = i;
    }
    return best;
  }
  int last = current - 1;
  while (last >= 0 && SameProduct(rows[static_cast<std::size_t>(last)].code, here)) --last;
  if (last < 0) last = n - 1;
  int best = last;
  const std::string& group = rows[static_cast<std::size_t>(last)].code;
  for (int i = last - 1; i >= 0 && SameProduct(rows[static_cast<std::size_t>(i)].code, group); --i) {
    // Ties keep the row nearest the bottom here, and the first one in the forward walk.
    if (JumpWeight(rows[static_cast<std::size_t>(i)]) > JumpWeight(rows[static_cast<std::size_t>(best)])) best = i;
  }
  return best;
}

// count is clamped before ids is read; ids that exists refuses are dropped, the others keep their
// order and duplicates.
std::vector<std::uint16_t> OpenTabs(const std::uint16_t* ids, int count, const std::function<bool(int)>& exists) {
  std::vector<std::uint16_t> tabs;
  count = std::clamp(count, 0, kMaxReportTabs);
  for (int i = 0; i < count; ++i) {
    if (exists(ids[i])) tabs.push_back(ids[i]);
  }
  return tabs;
}

}  // namespace zenterm
