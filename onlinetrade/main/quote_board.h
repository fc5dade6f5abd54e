// The quote board's plain side: the price stream's datagrams cut into records and queued (one
// record per contract, newest kept), the 34-field quote row built from a record, the changed
// cells' colours and flashes, and the ticket's quote hints and follow price. The main window
// feeds it from its price sockets and its 200 ms timer and paints the lists from it.
// GUI thread only.
#pragma once

#include <cstdint>
#include <deque>
#include <list>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "onlinetrade/protocol/new_function.h"
#include "onlinetrade/protocol/row_list.h"

namespace deltrex {

// Colours as the lists store them (blue in the high byte).
inline constexpr std::uint32_t kQuoteRed = 0x0000FF, kQuoteLime = 0x00FF00, kQuoteWhite = 0xFFFFFF,
                               kQuoteYellow = 0x00FFFF;

// Lines kept in arrival order, at most one per key; a new line of a key goes to the end.
class KeyedQueue {
 public:
  void Put(const std::string& key, std::string line);
  bool Pop(std::string& line);
  std::size_t Size() const { return lines_.size(); }
  bool Empty() const { return lines_.empty(); }
  std::vector<std::string> Lines() const;
  void Clear();
  // The line of a key, or null.
  const std::string* Find(const std::string& key) const {
    auto it = slots_.find(key);
    return it == slots_.end() ? nullptr : &it->second->second;
  }

 private:
  std::list<std::pair<std::string, std::string>> lines_;   // key, line
  std::unordered_map<std::string, std::list<std::pair<std::string, std::string>>::iterator> slots_;
};

// The price stream: kind '0' quote and kind '9' combination datagrams, 5-digit payload length.
class QuoteIntake {
 public:
  KeyedQueue QuoteQueue, ArbiQuoteQueue, LegQuoteList, ArbiBestQuoteList;
  std::string QuoteRemainder;
  bool QuotesReceived = false;
  bool CombinationPageShown = false;

  // A datagram text read from WSocketPrice (after the sender was checked).
  void Feed(std::string_view text);
  // A datagram text read through the relay: only its first kind '0' datagram, no remainder.
  void FeedRelayed(std::string_view text);
  // Moves up to `max` queued records, oldest first, to the end of `into`.
  static int Take(KeyedQueue& from, std::deque<std::string>& into, int max);

 private:
  void QueueQuote(const std::string& record);
  void QueueCombination(const std::string& record);
};

// The text as one '&'-free record's fields (',' separated).
std::vector<std::string> QuoteFields(std::string_view record);
// Red when reference < value, lime when value < reference, white when equal.
std::uint32_t PriceMoveColor(long long reference, long long value);
// "-" and "" become "0".
std::string DashToZero(std::string_view text);
// A price text in units of 1/10,000 (rounded); nothing for text that is no number.
std::optional<long long> FixedPoint(std::string_view text);
// The shortest text of a 1/10,000 amount ("3012.5", "-0.25", "7").
std::string FixedText(long long value);

// The 15 columns of the single-contract lists, in order; the 中金 list shows "昨结算" at 13.
std::vector<std::string> QuoteColumnCaptions(bool cffex);
// The 34-field row (without trailing separator handling: fields joined by '|', one at the end).
std::string BuildQuoteRow(const std::vector<std::string>& f, std::string_view name);

// The highlight of one cell.
struct FlashCell {
  int Row = 0, Column = 0;
  std::uint32_t Color = kQuoteYellow;
  int FontSize = 9;
  std::uint32_t FlashColor = kQuoteWhite;
  int FlashFontSize = 11;
  double Stamp = 0;   // seconds
  char State = '1';   // '0' flashing, '1' settled
};
struct CellStyle {
  std::uint32_t Color = 0;
  int FontSize = 0;
  bool Bold = false;
};

// One single-contract quote list: its rows (GBK, the model's) and a flash cell per (row, column).
class QuoteListState {
 public:
  QuoteListState(RowList& rows, bool cffex) : rows_(&rows), cffex_(cffex) {}
  std::uint32_t FontColor = kQuoteYellow;
  int FontSize = 9;

  RowList& Rows() { return *rows_; }
  bool Cffex() const { return cffex_; }
  // One settled cell for every (row, column), made afresh when the row count changed.
  void MakeFlashCells();
  const std::vector<FlashCell>& FlashCells() const { return cells_; }
  // Finds the cell of (Row, Column) from `index` on (-1: from the start), overwrites it, leaves
  // the found position in `index`; false when there is none.
  bool StoreFlashCell(int& index, const FlashCell& cell);
  // The first row whose code is `code` (blanks around it and letter case aside), -1 when none.
  int FindRow(std::string_view code);
  // Rewrites the row of the record's contract; false when the list has no such row or a field
  // does not convert (then the row is left as it was).
  bool ApplyRecord(const std::vector<std::string>& f, bool flash, double now);
  // Flashing cells at least one second old settle; true when one did.
  bool AgeFlashes(double now);
  CellStyle StyleOf(int row, int column) const;

 private:
  void Store(std::size_t at, const FlashCell& cell);

  RowList* rows_;
  bool cffex_;
  std::vector<FlashCell> cells_;
  std::size_t cellRows_ = 0;
  std::vector<std::size_t> flashing_;   // the cells whose State is '0', each once
  FieldRowIndex rowOfCode_{0, '|', TrimmedUpperKey};
};

// The order ticket that shows a contract: what a quote record refreshes on it. The main window
// connects the normal ticket; a ticket page that is not shown gives an empty code.
class QuoteTicket {
 public:
  virtual ~QuoteTicket() = default;
  virtual std::string TicketCode() = 0;   // trimmed, GBK; empty when the ticket is not shown
  // The price edit's whole text is selected (an empty edit counts as selected).
  virtual bool PriceWhollySelected() = 0;
  virtual std::string PriceText() = 0;
  virtual std::string SideText() = 0;   // first word of the side box: "1" buy, "2" sell
  // Replaces the price and selects it.
  virtual void SetPrice(const std::string& text) = 0;
  // The over-price of the contract's default-hands row, when it has one.
  virtual std::optional<std::string> OverPrice(const std::string& code) = 0;
  // Limits: lower, upper ("0.00"), and "lower~upper"; empty texts are left alone.
  virtual void ShowLimits(const std::string& down, const std::string& up, const std::string& range) = 0;
};

// A ticket that also shows the record's best prices and amounts and its last price beside its
// fields (the normal ticket; the agent ticket has no such hints).
class QuoteHintTicket : public QuoteTicket {
 public:
  virtual void ShowQuoteHints(const std::string& buyPrice, const std::string& buyAmount, const std::string& salePrice,
                              const std::string& saleAmount, const std::string& lastPrice) = 0;
};

// The over-price of a contract's row in the default-hands list, when it has one ("0" is none).
std::optional<std::string> DefaultHandsOverPrice(const StringList& rows, const std::string& code);
// Follow price and limits of the ticket for one record (with the hints, for a ticket that shows
// them). The price never passes the limits. The normal ticket shows its limits with two
// decimals, the agent ticket as they come.
void ApplyTicketQuote(QuoteTicket& ticket, const std::vector<std::string>& f, bool follow, bool quoteLink,
                      bool formatLimits = true);
void ApplyTicketQuote(QuoteHintTicket& ticket, const std::vector<std::string>& f, bool follow, bool quoteLink,
                      bool formatLimits = true);

// The left and right edges of the last drawn cell of each column a click can pick from
// (tags 1 code, 4 bid, 5 bid volume, 6 ask, 7 ask volume); only the edges matter.
class BoardCellRects {
 public:
  static bool Recorded(int tag) { return tag == 1 || (tag >= 4 && tag <= 7); }
  void Record(int tag, int left, int right);
  // The tag of the column whose edges hold x (inclusive), 0 when none does.
  int ColumnAt(int x) const;

 private:
  struct Span {
    int Left = 0, Right = -1;
  };
  Span spans_[8];
};

// The black scheme of the quote lists: background, text, header, header text and grid lines.
inline constexpr std::uint32_t kQuoteListBack = 0x000000, kQuoteHeaderBack = 0x808000, kQuoteGridLines = 0x000080;

// The codes of rows top..bottom (inclusive, clipped), in row order.
std::vector<std::string> VisibleRowCodes(const StringList& rows, int top, int bottom);

}  // namespace deltrex
