// Condition orders: a price condition on one contract that, once it holds on the current quote and
// the quotes before it, becomes an order script with the side, offset, volume and price rule the
// user set. The waiting list lives in DEALLIST.SET of the account folder, the fired ones in
// Dealed.dat, the editor's named presets in pcorder.dat. GUI thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "analysis/core/earray.h"
#include "analysis/core/market_records.h"
#include "platform/clock.h"

namespace zenterm {

class TradeLibrary;

struct TradingTables;
struct CContractInfo;

#pragma pack(push, 1)
// The 16-byte local time stamp the files keep: year, month, day of week, day, hour, minute,
// second, milliseconds.
struct StoredTime {
  std::uint16_t year;
  std::uint16_t month;
  std::uint16_t dayOfWeek;
  std::uint16_t day;
  std::uint16_t hour;
  std::uint16_t minute;
  std::uint16_t second;
  std::uint16_t milliseconds;
};

// One waiting condition order. Bytes 0-103 are the record of DEALLIST.SET; the instrument is
// taken from the contract table whenever a record enters the list.
struct ConditionOrder {
  char ContractCode[8];
  char Direction;              // '0' buy, '1' sell
  char OffsetFlag;             // '0' open, '1' close, '3' close today
  char HedgeFlag;              // '1' speculation, '3' hedge
  std::uint8_t PriceSource;    // 0 last, 1 bid 1, 2 ask 1
  std::uint8_t TickCount;      // quotes in a row the condition must hold on, 1-6
  std::uint8_t Compare;        // 0 ">=", else "<="
  std::uint8_t PriceMode;      // 1 opposite best price plus Adjust ticks, 2 OrderPrice
  std::uint8_t reserved15;
  std::uint32_t Volume;
  std::int32_t Adjust;         // ticks beyond the opposite best price
  std::int32_t TimeOut;        // seconds until an unfilled order is cancelled; -1 none
  std::uint8_t reserved28[4];
  double TriggerPrice;
  double OrderPrice;           // price mode 2
  double StopLossPrice;        // opening orders; 0 none
  double TakeProfitPrice;      // opening orders; 0 none
  double TrailingDistance;     // opening orders; 0 none
  std::uint32_t ValidDate;     // trade date yyyymmdd it is valid through; 0 permanent
  std::uint8_t reserved76[4];
  std::uint8_t Reorder;        // 1: placed again after a time-out cancel
  std::uint8_t reserved81[7];
  StoredTime SetTime;          // when it was added
  STKPTR stock;
  std::uint8_t reserved108[4];
};

// One named preset of the condition editor (pcorder.dat).
struct ConditionOrderPreset {
  char ContractCode[8];        // the box text, at most 7 characters, unchecked
  char Direction;
  char OffsetFlag;
  char HedgeFlag;
  std::uint8_t PriceSource;
  std::uint8_t TickCount;
  std::uint8_t Compare;
  std::uint8_t PriceMode;
  std::uint8_t reserved15;
  std::uint32_t Volume;
  std::int32_t Adjust;
  std::int32_t TimeOut;
  std::uint8_t reserved28[4];
  double TriggerPrice;
  double OrderPrice;
  double StopLossPrice;
  double TakeProfitPrice;
  double TrailingDistance;
  std::uint32_t Validity;      // 0 permanent, 1 the trading day (the editor's choice, not a date)
  std::uint8_t reserved76[4];
  std::uint8_t Reorder;
  std::uint8_t reserved81[7];
  char Name[32];               // at most 31 characters, not empty
};
#pragma pack(pop)
static_assert(sizeof(StoredTime) == 16);
static_assert(sizeof(ConditionOrder) == 112 && offsetof(ConditionOrder, TriggerPrice) == 32 &&
              offsetof(ConditionOrder, ValidDate) == 72 && offsetof(ConditionOrder, Reorder) == 80 &&
              offsetof(ConditionOrder, SetTime) == 88 && offsetof(ConditionOrder, stock) == 104);
static_assert(sizeof(ConditionOrderPreset) == 120 && offsetof(ConditionOrderPreset, Validity) == 72 &&
              offsetof(ConditionOrderPreset, Name) == 88);

// Stored sizes.
inline constexpr std::size_t kConditionRecordSize = 104;   // DEALLIST.SET version 14
inline constexpr std::size_t kFiredRecordSize = 88;        // Dealed.dat
inline constexpr std::size_t kPresetRecordSize = 120;      // pcorder.dat

// What the condition orders need of the trading panel.
class ConditionOrderHost {
 public:
  virtual ~ConditionOrderHost() = default;
  // The library the orders go through, with the contract table the records are checked against.
  virtual TradeLibrary& Library() = 0;
  // A modal box (UTF-8 text and caption, plat::MB_* flags); the button pressed.
  virtual int ShowBox(std::string_view text, std::string_view caption, unsigned flags) = 0;
  // The switch the user turns on at the login-time review; off, no condition order fires.
  virtual bool AutoOrdersEnabled() const = 0;
  // After every save: the dump of the current condition-order settings to the trade log.
  virtual void LogConditionSettings() = 0;
  // Condition orders fired on a quote: the condition list is rebuilt when it shows.
  virtual void ConditionOrdersFired() = 0;
  // The set of instruments with waiting condition orders may have changed: the real-time
  // subscription is renewed (WM_SUBSCRIBE).
  virtual void ConditionInstrumentsChanged() = 0;
};

// DEALLIST.SET: replaces tables.conditionOrders with the file's records whose contract is
// tradable and whose validity has not run out before tradeDate (yyyymmdd). An older version is
// rewritten as the current one; a file with an unknown magic is kept beside as
// DEALLIST.SET.bad before the empty list is written.
void LoadConditionOrders(TradingTables& tables, const std::string& accountDir, std::uint32_t tradeDate,
                         ConditionOrderHost& host);
// Writes the whole list as the current version; nothing while the contract table is empty.
// False when the file could not be written (the box has been shown).
bool SaveConditionOrders(const TradingTables& tables, const std::string& accountDir, ConditionOrderHost& host);

// pcorder.dat.
void LoadConditionPresets(TradingTables& tables, const std::string& accountDir, ConditionOrderHost& host);
bool SaveConditionPresets(const TradingTables& tables, const std::string& accountDir, ConditionOrderHost& host);

// The check of one real-time quote, run after the quote and the instrument's history were
// stored: fires, in list order, every condition order of that instrument whose condition holds
// on the quote and on its last TickCount - 1 history values. Costs one pass over the list's
// instruments and allocates nothing when no condition order waits on the instrument. The number
// fired.
int CheckConditionOrders(TradingTables& tables, const std::string& accountDir, const STKPTR& stock,
                         const RealQuote& quote, ConditionOrderHost& host);

// Fires condition order `index`: logs it, queues its order script, appends it to Dealed.dat,
// removes it and saves the list. contract null: looked up by code ("立即下单"). False when nothing
// was queued; an order whose script could not be queued stays in the list.
bool ConditionOrderTrigger(TradingTables& tables, const std::string& accountDir, int index,
                           const CContractInfo* contract, ConditionOrderHost& host);

// Names the lists and the log lines use.
const char* PriceSourceName(std::uint8_t source);   // "最新价", "买一价", "卖一价"
const char* CompareName(std::uint8_t compare);      // ">=", "<="

// The stored time of a local clock reading.
StoredTime ToStoredTime(const plat::DateTime& time);

}  // namespace zenterm
