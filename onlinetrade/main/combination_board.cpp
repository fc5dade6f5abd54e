/*
 * Keeps a list of combination quotes current and turns a picked row into order form entries. A
 * rewritten row is a '|' text of 15 columns, with bid and bid volume in 3 and 4, ask and ask
 * volume in 6 and 7, the combination code in 13 and the exchange name in 14; rows are found by
 * column 13. ApplyArbiPriceRecord merges a price record with the stored leg and exchange quotes
 * through BestSpread, then Rewrite marks the changed cells through Flash before it replaces the
 * text. A pick runs in two halves: StartCombinationPick returns values that FinishCombinationPick
 * enters later.
 */
#include "onlinetrade/main/combination_board.h"

#include <algorithm>
#include <cmath>

#include "onlinetrade/main/client_settings.h"
#include "onlinetrade/protocol/new_function.h"
#include "platform/checked_number.h"
#include "platform/files.h"
#include "platform/text.h"

namespace deltrex {
namespace {

// Rows are GBK while the literals here and the form's texts are UTF-8, so a literal compared with
// a row goes through G, and a name or code leaving a row for the form goes through U.
std::string G(std::string_view utf8) { return plat::Utf8ToGbk(utf8); }
std::string U(std::string_view gbk) { return plat::GbkToUtf8(gbk); }

// Whole 1/10,000 units (12.5 is 125000) let prices be compared exactly, which the equal-price case
// of BestSpread relies on.
long long Units(std::string_view text) { return FixedPoint(text).value_or(0); }

// The old cell as a whole number, -1000 when it is none.
long long OldWhole(std::string_view text) {
  // A decimal point also makes the text no whole number: "3450" gives 3450, "3450.5" gives -1000.
  std::string t = TrimText(text);
  std::size_t i = !t.empty() && t[0] == '-' ? 1 : 0;
  // Refuses an empty text and a lone '-'; the limit of 15 digits keeps stoll below in range, so it
  // cannot throw.
  if (i == t.size() || t.size() - i > 15) return -1000;
  for (std::size_t k = i; k < t.size(); ++k)
    if (t[k] < '0' || t[k] > '9') return -1000;
  return std::stoll(t);
}

// The record field as a number written back, "0" for "-" or a non-number.
std::string NumberText(std::string_view text) { return FixedText(Units(text)); }

}  // namespace

// "SP a2405&a2409" gives "a2405" and "a2409". Without '&' the whole text is the head and Leg2
// stays empty. The blank is searched for only before the '&', so one in the second part stays in
// Leg2.
ComboLegs SplitComboCode(std::string_view code) {
  const std::size_t amp = code.find('&');
  const std::string_view head = code.substr(0, amp);
  const std::size_t blank = head.find(' ');
  ComboLegs legs;
  legs.Leg1 = std::string(blank == std::string_view::npos ? head : head.substr(blank + 1));
  if (amp != std::string_view::npos) legs.Leg2 = std::string(code.substr(amp + 1));
  return legs;
}

// Field 0 is the code and is skipped; a line that ends early gives 0 for the values it lacks.
SpreadQuote ParseSpreadLine(std::string_view line) {
  const std::vector<std::string_view> f = SplitFields(line, ',');
  auto at = [&](std::size_t i) { return i < f.size() ? Units(f[i]) : 0; };
  return {at(1), at(2), at(3), at(4)};
}

SpreadQuote BestSpread(const SpreadQuote& leg1, const SpreadQuote& leg2, const SpreadQuote& exchange) {
  SpreadQuote best;
  // Selling the spread sells leg 1 at its bid and buys leg 2 at its ask, and the scarcer side
  // limits the volume. With leg 1 at 100/102 and leg 2 at 90/91 the legs give a bid of 100 - 91 =
  // 9 and an ask of 102 - 90 = 12.
  const long long bid = leg1.Bid - leg2.Ask, bidVolume = std::min(leg1.BidVolume, leg2.AskVolume);
  best.Bid = std::max(exchange.Bid, bid);
  best.BidVolume = exchange.Bid > bid    ? exchange.BidVolume
                   : exchange.Bid == bid ? exchange.BidVolume + bidVolume
                                         : bidVolume;
  const long long ask = leg1.Ask - leg2.Bid, askVolume = std::min(leg1.AskVolume, leg2.BidVolume);
  best.Ask = std::min(exchange.Ask, ask);
  best.AskVolume = exchange.Ask < ask    ? exchange.AskVolume
                   : exchange.Ask == ask ? exchange.AskVolume + askVolume
                                         : askVolume;
  return best;
}

// The file is written first, so a failed write leaves the list as it was. chosen and rows must be
// different objects, because rows is cleared before chosen is read again.
bool SaveCombinationCodes(const std::string& path, const StringList& chosen, StringList& rows) {
  std::string bytes;
  for (const std::string& line : chosen) bytes += line + "\r\n";
  if (!plat::WriteFileAtomic(path, bytes)) return false;
  // The file's loader builds the same rows, so a reload shows every row with its own legs.
  rows.clear();
  for (const std::string& line : chosen) rows.push_back(CombinationQuoteRow(line));
  return true;
}

std::vector<std::string> CombinationSubscriptionCodes(const StringList& rows, int top, int bottom) {
  std::vector<std::string> codes;
  // The size is cast before the 1 is taken off, so an empty list gives -1 and the loop does not
  // run.
  const int last = std::min(bottom, static_cast<int>(rows.size()) - 1);
  for (int r = std::max(top, 0); r <= last; ++r) {
    const std::string& row = rows[static_cast<std::size_t>(r)];
    const std::string code = TrimText(GetField(row, 13));
    if (code.empty()) continue;
    codes.push_back(code);
    // The exchange name in the row is GBK, so the literal is converted before the search. These
    // rows need their legs' prices too, as ApplyArbiPriceRecord derives the best quote from them.
    if (GetField(row, 14).find(G("大连")) == std::string::npos) continue;
    const ComboLegs legs = SplitComboCode(code);
    for (const std::string* leg : {&legs.Leg1, &legs.Leg2})
      if (!leg->empty()) codes.push_back(*leg);
  }
  return codes;
}

std::string CombineCodeListBody(const TROperator& op, std::string_view exchange) {
  return RequestPrefix(op) + std::string(exchange);
}

std::string CombineExchangeCode(std::string_view item) {
  const std::string word = FirstWord(item);
  return word == "F1" || word == "F2" || word == "F3" ? word : "F4";
}

// Whatever is not F1 to F3 shares index 3, in line with CombineExchangeCode's fallback to F4.
int CombineCacheIndex(std::string_view exchange) {
  return exchange == "F1" ? 0 : exchange == "F2" ? 1 : exchange == "F3" ? 2 : 3;
}

// The unsigned difference stays right when the tick count wraps. A refused call leaves last alone,
// so repeated attempts do not prolong the wait: with an interval of 3000 a query passes again 1000
// ms after the last accepted one.
bool QueryAllowed(std::optional<std::uint32_t>& last, std::uint32_t now, int intervalMs) {
  if (last && now - *last < static_cast<std::uint32_t>(intervalMs / 3)) return false;
  last = now;
  return true;
}

void CombinationBoard::Flash(int row, int column, std::string_view oldText, std::string_view newText, int& index,
                             double now) {
  if (oldText == newText) return;
  FlashCell cell;
  cell.Row = row;
  cell.Column = column;
  if (newText == "-") {
    cell.Color = cells_.FontColor;
  } else {
    double v = 0;
    // A text that is no number, or whose size is 9e15 or more, is compared as 0.
    const long long value =
        TryTextToFloat(TrimText(newText), v) && std::fabs(v) < 9e15 ? plat::FloatToIntegerClamped<long long>(v) : 0;
    cell.Color = PriceMoveColor(OldWhole(oldText), value);
  }
  cell.FontSize = cells_.FontSize;
  cell.FlashColor = kQuoteWhite;
  cell.FlashFontSize = cells_.FontSize + 2;
  cell.Stamp = now;
  cell.State = FlashOn ? '0' : '1';
  cells_.StoreFlashCell(index, cell);
}

// row must be a valid index. Column texts are compared as strings, so only a flashed column whose
// text differs gets a flash cell.
bool CombinationBoard::Rewrite(int row, const std::string& newRow, std::initializer_list<int> flashed, double now) {
  // There are 15 flash cells to a row; when the row count has changed since they were made, they
  // are made anew.
  if (rows_.size() != cells_.FlashCells().size() / 15) cells_.MakeFlashCells();
  std::string& old = rows_[static_cast<std::size_t>(row)];
  const std::vector<std::string_view> before = SplitFields(old), after = SplitFields(newRow);
  auto at = [](const std::vector<std::string_view>& v, int i) {
    return i < static_cast<int>(v.size()) ? v[static_cast<std::size_t>(i)] : std::string_view();
  };
  // One index is carried through all the columns of this row. The views in before point into the
  // old row, so the flashing has to be done before that row is overwritten.
  int index = -1;
  for (int column : flashed) Flash(row, column, at(before, column), at(after, column), index, now);
  old = newRow;
  return true;
}

// A code without '&' is a single contract and can change several combinations in the visible
// range; a code with '&' updates its own row. Nothing is rewritten while the list is not shown.
bool CombinationBoard::ApplyArbiPriceRecord(std::string_view record, const KeyedQueue& legs,
                                            const KeyedQueue& exchangeQuotes, bool shown, int top, int bottom,
                                            double now) {
  const std::vector<std::string> f = QuoteFields(record);
  auto field = [&](std::size_t i) { return i < f.size() ? f[i] : std::string(); };
  const std::string code = field(0);
  if (code.find("WWW") != std::string::npos) return false;
  auto legQuote = [&](const std::string& leg) {
    const std::string* line = legs.Find(leg);
    return line ? ParseSpreadLine(*line) : SpreadQuote{};
  };
  // Each part gets its own '|', so a row ends with one. The views may refer to temporaries, which
  // live until the full expression with the call ends; the result is a string of its own.
  auto join = [](std::initializer_list<std::string_view> parts) {
    std::string row;
    for (std::string_view p : parts) (row += p) += '|';
    return row;
  };

  if (code.find('&') == std::string::npos) {
    if (field(46) != "F2" || rows_.empty()) return false;
    const SpreadQuote own{Units(field(4)), Units(field(5)), Units(field(7)), Units(field(8))};
    bool changed = false;
    const int last = std::min(bottom, static_cast<int>(rows_.size()) - 1);
    for (int r = std::max(top, 0); r <= last; ++r) {
      const std::string combo = GetField(rows_[static_cast<std::size_t>(r)], 13);
      const ComboLegs l = SplitComboCode(combo);
      SpreadQuote q1, q2;
      // The record's own quote stands for the leg it names, and the store supplies the other. If
      // both legs have the same code, the leg 1 branch takes it.
      if (code == l.Leg2 && code != l.Leg1) {
        q2 = own;
        q1 = legQuote(l.Leg1);
      } else if (code == l.Leg1) {
        q1 = own;
        q2 = legQuote(l.Leg2);
      } else {
        continue;
      }
      const std::string* ex = exchangeQuotes.Find(combo);
      const SpreadQuote best = BestSpread(q1, q2, ex ? ParseSpreadLine(*ex) : kNoExchangeQuote);
      const int row = FindRowByField(rows_, 13, '|', combo);
      if (row < 0) return changed;
      if (!shown) continue;
      const std::vector<std::string_view> old = SplitFields(rows_[static_cast<std::size_t>(row)]);
      auto o = [&](std::size_t i) { return i < old.size() ? old[i] : std::string_view(); };
      // A leg's record says nothing about the remaining columns of the combination, so 5 and 8 to
      // 12 are carried over from the old row.
      const std::string newRow =
          join({o(0), o(1), CombinationTypeText(o(2), l.Leg1, l.Leg2), FixedText(best.Bid), FixedText(best.BidVolume),
                o(5), FixedText(best.Ask), FixedText(best.AskVolume), o(8), o(9), o(10), o(11), o(12), combo,
                ExchangeName("2")});
      // Rewrite has to stand left of the ||; on the right it would be skipped for every row after
      // the first change.
      changed = Rewrite(row, newRow, {3, 6}, now) || changed;
    }
    return changed;
  }

  const int row = FindRowByField(rows_, 13, '|', code);
  if (row < 0 || !shown) return false;
  const ComboLegs l = SplitComboCode(code);
  const std::string type = CombinationTypeText(field(4), l.Leg1, l.Leg2);
  std::string newRow;
  if (field(1) != "2") {
    newRow = join({l.Leg1, l.Leg2, type});
    // Record fields 5 to 14 become columns 3 to 12, the same layout the derived rows use.
    for (std::size_t i = 5; i <= 14; ++i) (newRow += field(i)) += '|';
    newRow += join({code, ExchangeName(field(1))});
  } else {
    const SpreadQuote ex{Units(field(5)), Units(field(6)), Units(field(8)), Units(field(9))};
    // Here the exchange quote comes from the record itself, and both legs come from the store.
    const SpreadQuote best = BestSpread(legQuote(l.Leg1), legQuote(l.Leg2), ex);
    newRow = join({l.Leg1, l.Leg2, type, FixedText(best.Bid), FixedText(best.BidVolume), field(7), FixedText(best.Ask),
                   FixedText(best.AskVolume), field(10), field(11), field(12), field(13), field(14), code,
                   ExchangeName("2")});
  }
  // Columns 9 and 10 flash here too, since this record brings new values for them; a leg's record
  // leaves them unchanged.
  return Rewrite(row, newRow, {3, 6, 9, 10}, now);
}

// The tag check also keeps the index within the nine spans.
void CombinationBoard::RecordCell(int tag, int left, int right) {
  if (tag == 4 || tag == 5 || tag == 7 || tag == 8) spans_[tag] = {left, right};
}

// Both edges count as inside. A span not yet recorded runs from 0 to -1 and so contains no x.
bool CombinationBoard::SellAt(int x) const {
  for (int tag : {4, 5})
    if (x >= spans_[tag].Left && x <= spans_[tag].Right) return true;
  return false;
}

std::optional<CombinationPickRest> StartCombinationPick(GeneralForm& form, std::string_view row, bool sell, int today) {
  const std::vector<std::string_view> f = SplitFields(row);
  auto at = [&](std::size_t i) { return std::string(i < f.size() ? f[i] : std::string_view()); };
  const std::string name = U(TrimText(at(14)));
  // Starts from no selection, so an exchange name that matches no item does not leave the previous
  // pick's exchange selected.
  form.ComboBoxExchtype.Index = -1;
  for (std::size_t i = 0; i < form.ComboBoxExchtype.Items.size(); ++i) {
    const std::string& item = form.ComboBoxExchtype.Items[i];
    const std::size_t blank = item.find(' ');
    if (blank != std::string::npos && item.substr(blank + 1) == name) form.ComboBoxExchtype.Index = static_cast<int>(i);
  }
  const std::string ex = form.ComboBoxExchtype.Code();
  std::optional<CombinationPickRest> rest;
  if (ex == "1" || ex == "2") {
    form.ComboBoxNewCombineEntrustHd.Fill({"1 开仓", "2 平仓"}, 0);
    form.ComboBoxNewCombineEntrustBs.Fill({"1 买入", "2 卖出"}, sell ? 1 : 0);
    if (ex == "2") {
      form.comboxfutuentrustprop.Fill({"0 限价", "1 市价", "2 市价止损", "3 市价止盈", "4 限价止损", "5 限价止盈"}, 0);
      form.ComboBoxvolumecondition.Fill({"0 无", "1 全部成交", "2 立即成交和撤消"}, -1);
      form.ComboBoxtimecondition.Clear();
      form.comboxfutuentrustpropChange(false);
      form.ComboBoxweavetype.SetText("1 套利定单");
    } else {
      form.comboxfutuentrustprop.Fill({"0 限价", "1 市价", "6 止损", "7 组合定单"}, 3);
      form.ComboBoxtimecondition.Fill(
          {"1 即时全部成交", "3 当日有效", "4 取消前有效", "5 指定日期前有效", "6 集合竞价有效", "7 本节有效"}, 1);
      form.ValidDate = today;
      form.ComboBoxvolumecondition.Clear();
      form.comboxfutuentrustpropChange(false);
      const bool calendar = CombinationTypeText(at(2), at(0), at(1)) == G("跨期");
      // Item 0 is for 跨期 and item 1 for other types; a list too short for the wanted item gets -1
      // instead of an index past its end.
      form.ComboBoxweavetype.Index = form.ComboBoxweavetype.Items.size() > (calendar ? 0u : 1u) ? (calendar ? 0 : 1) : -1;
    }
    form.edtcontractcode.Text = U(at(0));
    form.edtsecondcode.Text = U(at(1));
    form.ValidArbicodeId(ex, form.edtcontractcode.Text, form.edtsecondcode.Text, U(at(13)),
                         form.ComboBoxNewCombineEntrustHd.Code(), form.ComboBoxNewCombineEntrustBs.Code());
    // A sale takes the bid and its volume (columns 3 and 4), a purchase the ask and its volume (6
    // and 7). They are returned, not entered, because they belong in the form only after the
    // check's wait.
    rest = CombinationPickRest{NumberText(at(sell ? 3 : 6)), NumberText(at(sell ? 4 : 7)), U(at(13))};
  }
  // Runs for every exchange and after the fills above, which would otherwise put their own choice
  // back in place of "0".
  form.ComboBoxtimecondition.Enabled = form.lbltimecondition.Enabled = false;
  form.ValidDateEnabled = form.lblvalidetime.Enabled = false;
  form.ComboBoxvolumecondition.Enabled = form.lblvolumecondition.Enabled = false;
  form.ComboBoxtimecondition.SetText("0");
  form.ComboBoxvolumecondition.SetText("0");
  return rest;
}

// Call it only with a value that StartCombinationPick returned for the same form.
void FinishCombinationPick(GeneralForm& form, const CombinationPickRest& rest) {
  form.edtnewCombineEntrustPrice.Text = rest.Price;
  form.edtnewCombineEntrustAmount.Text = rest.Amount;
  form.ComboCode = rest.ComboCode;
}

}  // namespace deltrex
