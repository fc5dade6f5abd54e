/*
 * Cuts price stream text into records, builds display rows from them and works out cell colours
 * and the order ticket's follow price. Feed and FeedRelayed put the newest record of a contract
 * into keyed queues, and Take drains a queue in batches. QuoteFields splits a record for
 * ApplyRecord, which rewrites the contract's row and marks its changed cells, and for
 * ApplyTicketQuote, which refreshes a ticket. AgeFlashes later settles the marked cells, and
 * StyleOf tells how to paint them. Prices are compared as whole numbers of 1/10,000.
 */
#include "onlinetrade/main/quote_board.h"

#include "onlinetrade/entrust/default_hands.h"
#include "platform/text.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace deltrex {
namespace {

// Also the row stride of the flash cells: the cell of (row, column) sits at row * 15 + column.
constexpr int kColumns = 15;
// One kind character and five length digits: "000012" announces a quote with 12 payload
// characters.
constexpr std::size_t kHeader = 6;

std::string Field(const std::vector<std::string>& f, std::size_t i) { return i < f.size() ? f[i] : std::string(); }

std::string Trimmed(std::string_view s) { return std::string(plat::Trim(s, " \t")); }

// Five decimal digits; anything else announces no payload.
std::size_t PayloadLength(std::string_view digits) {
  std::size_t n = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return 0;
    n = n * 10 + static_cast<std::size_t>(c - '0');
  }
  return n;
}

std::string DashZero(const std::string& s) { return s == "0" ? std::string("-") : s; }

// change / previous settlement x 100, 0 when the division fails; nothing when not shown.
std::optional<double> ChangePercent(const std::vector<std::string>& f) {
  if (Field(f, 13) == "-" || Field(f, 1) == "0") return std::nullopt;
  double change = 0, settle = 0;
  if (!TryTextToFloat(Field(f, 13), change) || !TryTextToFloat(Field(f, 1), settle) || settle == 0) return 0.0;
  // Keeps four decimals: a change of 25 on 3000 gives 0.8333, which ApplyRecord scales to a whole
  // 8333.
  return std::round(change / settle * 100 * 10000) / 10000;
}

std::string TwoDecimals(long long fixed) {
  char b[48];
  std::snprintf(b, sizeof b, "%.2f", static_cast<double>(fixed) / 10000);
  return b;
}

}  // namespace

// The old node is erased first, and its stale iterator in slots_ is overwritten at the end.
// Iterators of other keys stay valid, since a list does not move its nodes.
void KeyedQueue::Put(const std::string& key, std::string line) {
  auto it = slots_.find(key);
  if (it != slots_.end()) lines_.erase(it->second);
  lines_.emplace_back(key, std::move(line));
  slots_[key] = std::prev(lines_.end());
}

bool KeyedQueue::Pop(std::string& line) {
  if (lines_.empty()) return false;
  line = std::move(lines_.front().second);
  // Only the line was moved out; the key in the front node is still needed here, so the slot goes
  // before the node.
  slots_.erase(lines_.front().first);
  lines_.pop_front();
  return true;
}

std::vector<std::string> KeyedQueue::Lines() const {
  std::vector<std::string> out;
  out.reserve(lines_.size());
  for (const auto& l : lines_) out.push_back(l.second);
  return out;
}

void KeyedQueue::Clear() {
  lines_.clear();
  slots_.clear();
}

std::vector<std::string> QuoteFields(std::string_view record) {
  std::vector<std::string> out;
  for (std::string_view v : SplitFields(record, ',')) out.emplace_back(v);
  return out;
}

void QuoteIntake::QueueQuote(const std::string& record) {
  const std::string code = record.substr(0, record.find(','));
  if (code.empty()) return;   // nothing a row could be found by
  QuoteQueue.Put(code, record);
  if (!CombinationPageShown) return;
  const std::vector<std::string> f = QuoteFields(record);
  if (Field(f, 46) == "F2" || Field(f, 46) == "2") {
    LegQuoteList.Put(code, code + "," + Field(f, 4) + "," + Field(f, 5) + "," + Field(f, 7) + "," + Field(f, 8) + ",");
    ArbiQuoteQueue.Put(code, record);
  }
}

// Shares ArbiQuoteQueue with QueueQuote, so a combination record replaces a waiting quote record
// of the same code, and the other way round. The best-quote line has the layout of QueueQuote's
// leg line, but its values sit one field further along: 5, 6, 8 and 9 instead of 4, 5, 7 and 8.
void QuoteIntake::QueueCombination(const std::string& record) {
  std::vector<std::string> f = QuoteFields(record);
  const std::string code = Field(f, 0);
  if (code.empty()) return;
  ArbiQuoteQueue.Put(code, record);
  if (Field(f, 1) == "2")
    ArbiBestQuoteList.Put(code, code + "," + Field(f, 5) + "," + Field(f, 6) + "," + Field(f, 8) + "," + Field(f, 9) + ",");
}

void QuoteIntake::Feed(std::string_view text) {
  text = text.substr(0, text.find('\0'));
  if (!text.empty()) QuotesReceived = true;
  std::string s = std::move(QuoteRemainder);
  QuoteRemainder.clear();
  s.append(text);
  std::size_t pos = 0;
  for (;;) {
    const std::size_t left = s.size() - pos;
    // Too short for a header: these characters wait for the next call. At the exact end of the
    // text the remainder is empty.
    if (left < kHeader) {
      QuoteRemainder = s.substr(pos);
      return;
    }
    // A length with a non-digit reads as 0, so only the six header characters are stepped over.
    // The position grows by at least six in each pass, which ends the loop.
    const std::size_t n = PayloadLength(std::string_view(s).substr(pos + 1, 5));
    // A datagram that announces more than it carries spoils the rest of the text.
    if (left - kHeader < n) return;
    const std::string_view payload = std::string_view(s).substr(pos + kHeader, n);
    // A quote keeps what precedes the first '&', a combination its first two '&' parts. Other
    // kinds are skipped by their length.
    if (s[pos] == '0') {
      QueueQuote(std::string(payload.substr(0, payload.find('&'))));
    } else if (s[pos] == '9') {
      std::string record = GetField(payload, 0, '&') + "&" + GetField(payload, 1, '&');
      QueueCombination(record);
    }
    pos += n + kHeader;
  }
}

// Leaves QuoteRemainder alone, so relayed text cannot mix with a partial header that Feed has
// kept.
void QuoteIntake::FeedRelayed(std::string_view text) {
  text = text.substr(0, text.find('\0'));
  if (!text.empty()) QuotesReceived = true;
  if (text.size() < kHeader || text[0] != '0') return;
  const std::size_t n = PayloadLength(text.substr(1, 5));
  if (text.size() - kHeader < n) return;
  const std::string_view payload = text.substr(kHeader, n);
  QueueQuote(std::string(payload.substr(0, payload.find('&'))));
}

int QuoteIntake::Take(KeyedQueue& from, std::deque<std::string>& into, int max) {
  int moved = 0;
  std::string line;
  // The limit is tested before Pop, which removes the line; the other order would lose a record
  // once max is reached.
  while (moved < max && from.Pop(line)) {
    into.push_back(std::move(line));
    ++moved;
  }
  return moved;
}

std::uint32_t PriceMoveColor(long long reference, long long value) {
  if (reference < value) return kQuoteRed;
  if (value < reference) return kQuoteLime;
  return kQuoteWhite;
}

std::string DashToZero(std::string_view text) {
  return text == "-" || text.empty() ? std::string("0") : std::string(text);
}

std::optional<long long> FixedPoint(std::string_view text) { return ToPriceUnits(text); }

std::string FixedText(long long value) {
  const bool negative = value < 0;
  // Negating as unsigned also covers the smallest long long, whose magnitude does not fit the
  // signed type.
  unsigned long long a = negative ? 0ULL - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
  std::string text = std::to_string(a / 10000);
  unsigned long long frac = a % 10000;
  if (frac != 0) {
    char b[8];
    // Padding keeps leading zeros: for a value of 500 the digits are "0500", trimmed to "05",
    // giving "0.05" and not "0.5". The trimming stops because a non-zero remainder has a non-zero
    // digit.
    std::snprintf(b, sizeof b, "%04llu", frac);
    std::string d = b;
    while (d.back() == '0') d.pop_back();
    text += "." + d;
  }
  return negative ? "-" + text : text;
}

// The captions must stay in step with positions 0 to 14 of BuildQuoteRow, as a cell's column
// number is its position in the row.
std::vector<std::string> QuoteColumnCaptions(bool cffex) {
  return {"合约代码", "合约名称", "最新价", "买价", "买量", "卖价", "卖量", "成交量",
          "持仓量",   "涨跌",     "涨跌幅", "最高", "最低", cffex ? "昨结算" : "均价", "开盘价"};
}

// Positions 0 to 14 are the captioned columns, 15 to 30 hold record fields 30 to 45, and 31 to 33
// hold fields 17 to 19. ApplyRecord and ReadPickRow read rows by these positions, so a field put
// in between shifts what they see.
std::string BuildQuoteRow(const std::vector<std::string>& f, std::string_view name) {
  std::string row;
  row.reserve(256);
  auto add = [&row](const std::string& v) {
    row += v;
    row += '|';
  };
  add(Field(f, 0));
  add(std::string(name));
  for (std::size_t i : {3, 4, 5, 7, 8, 14, 15}) add(DashZero(Field(f, i)));
  add(Field(f, 13));
  if (std::optional<double> pct = ChangePercent(f)) {
    char b[48];
    std::snprintf(b, sizeof b, "%8.2f", *pct);
    add(Trimmed(b) + "%");
  } else {
    add("-");
  }
  add(DashZero(Field(f, 10)));
  add(DashZero(Field(f, 11)));
  // With "4" in field 19 this column shows field 1, the settlement that ChangePercent divides by.
  add(DashZero(Field(f, Field(f, 19) == "4" ? 1 : 12)));
  add(Field(f, 2));
  for (std::size_t i = 30; i <= 45; ++i) add(Field(f, i));
  for (std::size_t i : {17, 18, 19}) add(Field(f, i));
  return row;
}

void QuoteListState::MakeFlashCells() {
  cells_.clear();
  // The list holds positions in cells_, so it cannot outlive the old cells; flashes in progress
  // end here.
  flashing_.clear();
  cellRows_ = rows_->size();
  cells_.reserve(cellRows_ * kColumns);
  for (std::size_t r = 0; r < cellRows_; ++r)
    for (int c = 0; c < kColumns; ++c) {
      FlashCell cell;
      cell.Row = static_cast<int>(r);
      cell.Column = c;
      cell.Color = FontColor;
      cell.FontSize = FontSize;
      cell.FlashFontSize = FontSize + 2;
      cells_.push_back(cell);
    }
}

bool QuoteListState::StoreFlashCell(int& index, const FlashCell& cell) {
  // Cells are unique per (row, column) and lie row by row, so the cell's own slot is tried first.
  const std::size_t guess = static_cast<std::size_t>(cell.Row) * kColumns + static_cast<std::size_t>(cell.Column);
  // Row 3, column 9 is tried at 3 * 15 + 9 = 54. A hit must also lie at or after index, as the
  // scan below demands.
  if (cell.Row >= 0 && cell.Column >= 0 && guess < cells_.size() && cells_[guess].Row == cell.Row &&
      cells_[guess].Column == cell.Column && (index < 0 || guess >= static_cast<std::size_t>(index))) {
    Store(guess, cell);
    index = static_cast<int>(guess);
    return true;
  }
  for (std::size_t i = index >= 0 ? static_cast<std::size_t>(index) : 0; i < cells_.size(); ++i)
    if (cells_[i].Row == cell.Row && cells_[i].Column == cell.Column) {
      Store(i, cell);
      index = static_cast<int>(i);
      return true;
    }
  return false;
}

int QuoteListState::FindRow(std::string_view code) { return rowOfCode_.Find(*rows_, code); }

// Changed cells are collected first and stored only when no value has failed to convert, so a
// rejected record leaves no half-coloured row.
bool QuoteListState::ApplyRecord(const std::vector<std::string>& record, bool flash, double now) {
  if (rows_->size() != cellRows_) MakeFlashCells();
  std::vector<std::string> f = record;
  if (f.size() < 20) f.resize(20);
  const int row = FindRow(f[0]);
  if (row < 0) return false;
  // Done before the change and the row are derived, so text and colour agree on a change of 0.
  if (f[3] == "0") f[13] = "0";
  std::optional<long long> last = FixedPoint(f[3]), change = FixedPoint(f[13]);
  // Last price less change gives back the previous settlement: 30125000 - 125000 = 30000000, or
  // 3000. Without both numbers the open price in field 2 stands in.
  long long reference = last && change ? *last - *change : FixedPoint(f[2]).value_or(0);

  const std::string newRow = BuildQuoteRow(f, GetField((*rows_)[row], 1));
  const std::vector<std::string_view> now_ = SplitFields(newRow);
  // These views point into the stored row, so it may be replaced only after the comparison.
  const std::vector<std::string_view> old = SplitFields((*rows_)[row]);
  auto at = [](const std::vector<std::string_view>& v, std::size_t i) { return i < v.size() ? v[i] : std::string_view(); };

  std::vector<FlashCell> changed;
  for (int pos = 2; pos <= 13; ++pos) {
    const std::string_view value = at(now_, pos);
    if (value == at(old, pos)) continue;
    std::uint32_t color = FontColor;
    if (pos == 9) {
      if (value != "-") {
        if (!change) return false;
        color = PriceMoveColor(0, *change);
      }
    } else if (pos == 10) {
      const bool shown = f[19] == "4" ? f[13] != "-" : f[12] != "0" && f[1] != "0";
      if (shown) color = PriceMoveColor(0, std::llround(ChangePercent(f).value_or(0) * 10000));
    } else if (pos != 4 && pos != 6 && pos != 7 && pos != 8 && value != "-") {
      // Reached by the price columns 2, 3, 5, 11, 12 and 13; the amounts at 4, 6, 7 and 8 keep the
      // plain colour.
      std::optional<long long> v = FixedPoint(value);
      if (!v) return false;
      color = PriceMoveColor(reference, *v);
    }
    FlashCell cell;
    cell.Row = row;
    cell.Column = pos;   // the column captioned for this position
    cell.Color = color;
    cell.FontSize = FontSize;
    cell.FlashFontSize = FontSize + 2;
    cell.Stamp = now;
    cell.State = flash ? '0' : '1';
    changed.push_back(cell);
  }
  int index = -1;
  for (const FlashCell& c : changed) StoreFlashCell(index, c);
  (*rows_)[row] = newRow;
  return true;
}

void QuoteListState::Store(std::size_t at, const FlashCell& cell) {
  // A cell that is already flashing has its entry and only gets the newer stamp.
  if (cell.State == '0' && cells_[at].State != '0') flashing_.push_back(at);
  cells_[at] = cell;
}

bool QuoteListState::AgeFlashes(double now) {
  // Only the flashing cells are visited: the list may hold thousands of settled ones.
  bool settled = false;
  std::size_t kept = 0;
  for (std::size_t at : flashing_) {
    FlashCell& c = cells_[at];
    // The cell was overwritten as settled after it was listed; its entry is dropped.
    if (c.State != '0') continue;
    // A clock that went back, as a time of day does at midnight, settles the cell at once;
    // otherwise it would flash until the clock caught up.
    if (now - c.Stamp >= 1.0 || now < c.Stamp) {
      c.State = '1';
      settled = true;
    } else {
      flashing_[kept++] = at;
    }
  }
  flashing_.resize(kept);
  return settled;
}

CellStyle QuoteListState::StyleOf(int row, int column) const {
  const std::size_t guess = static_cast<std::size_t>(row) * kColumns + static_cast<std::size_t>(column);
  // Without the column bound, a column of 15 or more would read a cell of a later row.
  if (row >= 0 && column >= 0 && column < kColumns && guess < cells_.size()) {
    const FlashCell& c = cells_[guess];
    if (c.State == '0') return {c.FlashColor, c.FlashFontSize, true};
    return {c.Color, c.FontSize, false};
  }
  return {FontColor, FontSize, false};
}

std::optional<std::string> DefaultHandsOverPrice(const StringList& rows, const std::string& code) {
  for (const std::string& row : rows) {
    if (TrimText(GetField(row, 0)) != TrimText(code)) continue;
    std::string over = TrimText(GetField(row, 3));
    // The first row with the code decides, even when it has no over-price.
    if (over.empty() || over == "0") return std::nullopt;
    return over;
  }
  return std::nullopt;
}

void ApplyTicketQuote(QuoteHintTicket& ticket, const std::vector<std::string>& record, bool follow, bool quoteLink,
                      bool formatLimits) {
  std::vector<std::string> f = record;
  if (f.size() < 20) f.resize(20);
  // Comes before the price selection test of the other overload, so the hints keep moving while
  // the user types a price.
  if (!Trimmed(f[0]).empty() && ticket.TicketCode() == f[0]) ticket.ShowQuoteHints(f[4], f[5], f[7], f[8], f[3]);
  // The cast picks the QuoteTicket overload; without it this function would call itself.
  ApplyTicketQuote(static_cast<QuoteTicket&>(ticket), record, follow, quoteLink, formatLimits);
}

void ApplyTicketQuote(QuoteTicket& ticket, const std::vector<std::string>& record, bool follow, bool quoteLink,
                      bool formatLimits) {
  std::vector<std::string> f = record;
  if (f.size() < 20) f.resize(20);
  const std::string code = Trimmed(f[0]);
  // A ticket that is not shown gives an empty code, which would equal the empty code of a bad
  // record.
  if (code.empty() || ticket.TicketCode() != f[0]) return;
  if (!ticket.PriceWhollySelected()) return;   // the user is typing a price

  const std::optional<long long> up = FixedPoint(f[17]), down = FixedPoint(f[18]);
  const std::string side = ticket.SideText();
  if (side == "1" || side == "2") {
    const bool buy = side == "1";
    // A buyer takes the ask in field 7, a seller the bid in field 4.
    const std::string& best = buy ? f[7] : f[4];
    const std::optional<long long> bestValue = FixedPoint(best);
    const bool bestUsable = bestValue && *bestValue > 1;
    std::string price = ticket.PriceText();
    if (follow)
      price = bestUsable ? best : f[3];
    else if (Trimmed(price).empty())
      price = f[3];
    if (follow && quoteLink && bestUsable) {
      if (std::optional<std::string> over = ticket.OverPrice(code)) {
        // A buy moves up and a sell down: best 3012.5 with an over-price of 1 is 30125000 + 10000,
        // so "3013.5". If the upper limit is 3013.5 too, the price stays at 3012.5. A limit of 0
        // or less does not bind, but one that is no number blocks the over-price.
        const long long p = *bestValue + (buy ? 1 : -1) * FixedPoint(*over).value_or(0);
        // The over-priced price must stay strictly inside both limits.
        const bool inside = up && down && (*up <= 0 || p < *up) && (*down <= 0 || p > *down) && p > 0;
        if (inside) price = FixedText(p);
      }
    }
    // SetPrice leaves the text selected, so the next record passes the PriceWhollySelected test
    // and the price goes on following.
    ticket.SetPrice(price);
  }
  const bool upShown = up && *up > 0, downShown = down && *down > 0;
  auto limit = [formatLimits](long long value, const std::string& text) {
    return formatLimits ? TwoDecimals(value) : text;
  };
  ticket.ShowLimits(downShown ? limit(*down, f[18]) : std::string(), upShown ? limit(*up, f[17]) : std::string(),
                    upShown && downShown ? Trimmed(f[18]) + "~" + Trimmed(f[17]) : std::string());
}

void BoardCellRects::Record(int tag, int left, int right) {
  if (!Recorded(tag)) return;
  spans_[tag] = {left, right};
}

int BoardCellRects::ColumnAt(int x) const {
  // A column not drawn yet spans 0 to -1 and holds no x. On a shared edge the lower tag wins.
  for (int tag : {1, 4, 5, 6, 7})
    if (spans_[tag].Left <= x && x <= spans_[tag].Right) return tag;
  return 0;
}

std::vector<std::string> VisibleRowCodes(const StringList& rows, int top, int bottom) {
  std::vector<std::string> codes;
  if (top < 0) top = 0;
  for (int r = top; r <= bottom && r < static_cast<int>(rows.size()); ++r) codes.push_back(GetField(rows[r], 0));
  return codes;
}

}  // namespace deltrex
