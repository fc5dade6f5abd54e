// The quote records the terminal keeps per contract and per combination: what the quote link,
// the UDP feed and the outside quote window write, what the boards and tickets read. One record
// lives in its quote object for the whole run (never freed while the program runs); copies of it
// stand for "the record before this update".
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace corvord {

// One price level of the book.
struct QuoteLevel {
  double AskPrice = 0;
  double BidPrice = 0;
  std::int32_t AskLot = 0;
  std::int32_t BidLot = 0;
};

// Change marks: 4 risen, 2 fallen, 0 equal to the reference; each tick of the board timer adds 3
// until a run ends (12, or 14 and more): the boards colour a cell by its mark.
enum : std::uint8_t { kMarkRisen = 4, kMarkFallen = 2, kMarkEqual = 0 };

// Slots of RecSingleQuote::Marks.
inline constexpr int kMarkLastPrice = 0;
inline constexpr int MarkAskPriceSlot(int level) { return 6 + 4 * (level - 1); }   // level 1-5
inline constexpr int MarkBidPriceSlot(int level) { return 7 + 4 * (level - 1); }
inline constexpr int MarkAskLotSlot(int level) { return 8 + 4 * (level - 1); }
inline constexpr int MarkBidLotSlot(int level) { return 9 + 4 * (level - 1); }
inline constexpr int kMarkPriceChange = 26;
inline constexpr int kSingleMarkCount = 30;

struct RecSingleQuote {
  char Trade = 0;               // exchange code '1'-'5', set at creation
  std::string Commodity;        // contract code, set at creation
  char CType = 0;               // contract type used in subscriptions; '1' once updated
  std::string CName;            // UTF-8
  double SettlePrice = 0;
  double PreSettle = 0;
  double PreClose = 0;
  std::int32_t PreOpenInterest = 0;
  double OpenPrice = 0;
  double LimitUp = 0;
  double LimitDown = 0;
  double ClosePrice = 0;
  double ClearPrice = 0;
  double AveragePrice = 0;
  double HighPrice = 0;
  double LifeHigh = 0;
  double LifeLow = 0;
  double LastPrice = 0;         // 0 while OpenPrice is below 0.001
  double LowPrice = 0;
  std::int32_t OpenInterest = 0;
  std::int32_t TradeLot = 0;    // total volume
  std::int32_t LastTradeLot = 0;
  double TurnOver = 0;
  std::array<QuoteLevel, 5> Levels;
  double PriceChange = 0;       // LastPrice - PreSettle
  std::int32_t InterestChange = 0;
  std::int32_t CancelCount = 0;       // this login's cancels on the contract
  std::int32_t LargeCancelCount = 0;  // of them, those at the exchange's large-cancel volume
  std::array<std::uint8_t, kSingleMarkCount> Marks = {};
};

// Slots of RecCmbQuote::Marks.
inline constexpr int kCmbMarkAskPrice = 0;
inline constexpr int kCmbMarkBidPrice = 1;
inline constexpr int kCmbMarkAskLot = 2;
inline constexpr int kCmbMarkBidLot = 3;
inline constexpr int kCmbMarkDeriveBidPrice = 10;
inline constexpr int kCmbMarkDeriveAskPrice = 11;
inline constexpr int kCmbMarkDeriveBidLot = 12;
inline constexpr int kCmbMarkDeriveAskLot = 13;
inline constexpr int kCmbMarkCount = 14;

struct RecCmbQuote {
  char Trade = 0;
  std::int32_t CmbType = 0;
  std::string Commodity;        // leg 1, set at creation
  std::string Commodity2;       // leg 2, set at creation
  double AskPrice = 0;
  double BidPrice = 0;
  std::int32_t AskLot = 0;
  std::int32_t BidLot = 0;
  std::int32_t VolAskLot = 0;
  std::int32_t VolBidLot = 0;
  double DeriveBidPrice = 0;    // from the legs, merged with the exchange's own book
  double DeriveAskPrice = 0;
  std::int32_t DeriveBidLot = 0;
  std::int32_t DeriveAskLot = 0;
  double SettlePrice = 0;       // only the UDP feed writes it
  std::array<std::uint8_t, kCmbMarkCount> Marks = {};
};

// Called with the updated record and a copy of it from before the update.
using SingleQuoteProc = void (*)(void* data, RecSingleQuote& rec, const RecSingleQuote& before);
using CmbQuoteProc = void (*)(void* data, RecCmbQuote& rec, const RecCmbQuote& before);

}  // namespace corvord
