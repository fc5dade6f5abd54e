// The combination quote board: the chosen combination codes kept in SelectPriceArbiCode.ini,
// the rows of lst_Arbit built from them, the combination records of the price stream applied to
// the rows (大连's best prices derived from the two legs and the exchange's own quote, in
// 1/10,000 units), and a row pick handed to the general order form. Plain code over the
// model's rows (GBK); the main window paints and feeds it. GUI thread only.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "onlinetrade/entrust/general_form.h"
#include "onlinetrade/main/quote_board.h"

namespace deltrex {

inline constexpr const char* kCombinationCodeFile = "SelectPriceArbiCode.ini";

// Leg 1 (between the first blank and '&', or all before '&') and leg 2 (after '&').
struct ComboLegs {
  std::string Leg1, Leg2;
};
ComboLegs SplitComboCode(std::string_view code);

// One side's quote in 1/10,000 units.
struct SpreadQuote {
  long long Bid = 0, BidVolume = 0, Ask = 0, AskVolume = 0;
};
// "code,bid,bid volume,ask,ask volume," lines of the leg and exchange stores; non-numbers count as 0.
SpreadQuote ParseSpreadLine(std::string_view line);
// The exchange's own quote when the store has none.
inline constexpr SpreadQuote kNoExchangeQuote{-100000 * 10000LL, 0, 100000 * 10000LL, 0};
// The best bid is the larger of the exchange bid and bid1 - ask2 (volumes add when equal); the
// best ask the smaller of the exchange ask and ask1 - bid2.
SpreadQuote BestSpread(const SpreadQuote& leg1, const SpreadQuote& leg2, const SpreadQuote& exchange);

// Writes the chosen lines (CR LF each) over the file at once and gives the list's rows, each
// with its own legs; false when the file cannot be written (rows untouched).
bool SaveCombinationCodes(const std::string& path, const StringList& chosen, StringList& rows);

// The codes the price server is asked for by rows top..bottom (clipped): each combination code
// and, for 大连 rows, both legs.
std::vector<std::string> CombinationSubscriptionCodes(const StringList& rows, int top, int bottom);

// The 5510 request body for an exchange "F1".."F4" (no '|' after it).
std::string CombineCodeListBody(const TROperator& op, std::string_view exchange);
// The exchange word of the settings page's item; anything but F1-F3 counts as F4.
std::string CombineExchangeCode(std::string_view item);
// Index of the exchange's list in the code cache (0-3).
int CombineCacheIndex(std::string_view exchange);
// False when less than a third of the interval passed since the last query; else notes now.
bool QueryAllowed(std::optional<std::uint32_t>& last, std::uint32_t now, int intervalMs);

class CombinationBoard {
 public:
  explicit CombinationBoard(RowList& rows) : rows_(rows), cells_(rows, false) {}

  QuoteListState& Cells() { return cells_; }
  bool FlashOn = true;

  // One record of the combination queue. `shown`: the quote tab shows this list; top..bottom
  // the visible rows. True when a row was rewritten.
  bool ApplyArbiPriceRecord(std::string_view record, const KeyedQueue& legs, const KeyedQueue& exchangeQuotes,
                            bool shown, int top, int bottom, double now);

  // The last drawn edges of the bid, bid volume, ask and ask volume cells (tags 4, 5, 7, 8).
  void RecordCell(int tag, int left, int right);
  // A click at x over the bid or its volume sells.
  bool SellAt(int x) const;

 private:
  void Flash(int row, int column, std::string_view oldText, std::string_view newText, int& index, double now);
  bool Rewrite(int row, const std::string& newRow, std::initializer_list<int> flashed, double now);

  RowList& rows_;
  QuoteListState cells_;
  struct Span {
    int Left = 0, Right = -1;
  };
  Span spans_[9];
};

// What a row pick writes into the form once the wait after its check request is over.
struct CombinationPickRest {
  std::string Price, Amount, ComboCode;   // UTF-8
};
// The first part of a row pick (GBK row of lst_Arbit): exchange, lists, contracts and the 5508
// check; the time and volume conditions end disabled at "0". Nothing to finish for exchanges
// other than 郑州 and 大连.
std::optional<CombinationPickRest> StartCombinationPick(GeneralForm& form, std::string_view row, bool sell, int today);
void FinishCombinationPick(GeneralForm& form, const CombinationPickRest& rest);

}  // namespace deltrex
