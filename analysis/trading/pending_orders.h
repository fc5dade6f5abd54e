// Pending orders: orders the back end refused because the market was not open, kept as order
// records of status 'p' in the session's order list and in the account's Pending.dat ("ZKPO01"
// and the 200-byte records), and sent again when trading starts. Also the order send that
// manual orders, order scripts and pending orders share. GUI thread only.
#pragma once

#include <string>
#include <string_view>

#include "analysis/core/earray.h"
#include "analysis/trading/trade_records.h"
#include "platform/clock.h"
#include "platform/wintypes.h"

namespace zenterm {

struct CContractInfo;
struct TradingTables;
class TradeLibrary;
struct TradeAdapterTable;

inline constexpr char kPendingMagic[] = "ZKPO01";
inline constexpr char kPendingStatus = 'p';

// What the pending-order functions need of the trading panel.
class PendingOrderHost {
 public:
  virtual ~PendingOrderHost() = default;
  // The library the orders go through, with its contract table.
  virtual TradeLibrary& Library() = 0;
  // Owner of the boxes shown.
  virtual plat::HWND BoxOwner() const = 0;
  // The order list changed: rebuild its view.
  virtual void RefreshOrderList() = 0;
  // The dump of the pending-order settings to the 's' log that follows every save.
  virtual void LogPendingSettings() = 0;
};

// The next pending-order reference of the account: Consign.ini [Config] Pending, from
// 10000001, counted on in the file. 0 without an account folder.
unsigned NextPendingNumber(const TradeLibrary& library);

// A pending order as the order list keeps it. price -1 is a market order.
CZentrikOrderField MakePendingOrder(const CContractInfo& contract, char direction, char offset, char hedge,
                                    double price, int volume, unsigned number, const plat::DateTime& now);

bool HasPendingOrders(const EArray<CZentrikOrderField>& orders);

// Replaces the pending orders of the list with those of the account's Pending.dat. Records that
// could not be sent as they stand (another status, a contract that is not tradable, a price or
// volume out of range, unterminated texts) are left out with a log line; a file of another
// format is set aside under a new name and an empty file is written in its place.
void LoadPendingOrders(TradingTables& tables, PendingOrderHost& host);
// Rewrites Pending.dat (through a temporary file) with every pending order of the list. False
// when it could not be written (after the log line and the box).
bool SavePendingOrders(const TradingTables& tables, PendingOrderHost& host);
// Removes the pending orders whose submit status the user set to '1'.
void PurgeCancelledPendingOrders(TradingTables& tables, PendingOrderHost& host);
// Deletes the pending order at index of the order list (a double click on it).
void DeletePendingOrder(TradingTables& tables, PendingOrderHost& host, int index);
// Sends the pending orders of the exchange (all when exchange is empty) when automatic orders
// are enabled; those refused for a closed market stay.
void SendPendingOrders(TradingTables& tables, PendingOrderHost& host, std::string_view exchange,
                       bool autoOrdersEnabled);
// The seat-open event: logs the opening and sends that exchange's pending orders.
void OnExchangeOpened(TradingTables& tables, PendingOrderHost& host, std::string_view exchange, bool autoOrdersEnabled);

// One OrderInsert through the library of `adapter`. direction 1 buy / 0 sell; offset 0 open, 1 close,
// 2 close today; speculation 1 / hedge 0. text: the remark (UTF-8) on entry, the library's error
// text on a refusal. orderNo (16 bytes) receives the reference when given. Result 0 accepted.
int InsertOrder(const TradeAdapterTable& adapter, const char* contract, const char* exchange, double price, int volume,
                int direction, int offset, int speculation, char* orderNo, std::string& text);
// The text without the technical tail the back end appends after "Server message:".
std::string CutServerMessage(std::string text);
// The refusal says that the market is not open.
bool IsMarketClosedText(std::string_view text);

// "开仓", "平仓", "平今" of an offset flag; "买入"/"卖出" of a direction.
const char* OffsetText(char offset);
// The library's offset code of an offset flag: 0 open, 1 close, 2 close today.
int OffsetCode(char offset);

}  // namespace zenterm
