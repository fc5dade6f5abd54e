// The trading library "Kobaltrader.dll" (libKobaltrader.so in the program folder), loaded at
// run time when the trading panel is set up and reached through one table of function pointers
// (TradeLibrary::Table). Every caller tests its slot (or Bound()) first: an unbound table means
// no trading.
// GUI thread only.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/wintypes.h"

namespace kobaltrader {
struct CZentrikOrderField;
}

namespace zenterm {

inline constexpr int kTradeAdapterVersion = 17;
inline constexpr int kTradeAdapterSlots = 37;
inline constexpr int kTradeAdapterRequiredSlots = 28;

using kobaltrader::CZentrikOrderField;

// What the host hands the library before TradeInitialize: its event post and its message box.
using TradeHostPostFn = bool (*)(std::uintptr_t window, std::uint32_t message, std::uintptr_t wParam,
                                 std::intptr_t lParam);
using TradeHostMessageBoxFn = int (*)(std::uintptr_t owner, const char* text, const char* caption, unsigned flags);

struct TradeAdapterTable {
  int (*GetTraderDllVersion)();
  int (*GetNameOfTradeSystem)(char* out);
  int (*GetShortNameOfTradeSystem)(std::uint32_t* cell);
  int (*GetServerCount)();
  int (*GetServerName)(int index, char* out, int size);
  int (*TradeInitialize)(std::uintptr_t window, std::uint32_t message, int serverIndex, const char* investor,
                         const char* password, const char* settingsPath);
  int (*TradeFinalize)();
  void (*TraderDllFree)(void* record);
  int (*GetTradeDate)(char* out);
  int (*GetInvestor)(char* customerName, char* investor, char* password);
  int (*QueryMoneyHistory)(const char* from, const char* to);
  int (*QuerySettlementInfo)(const char* date, int kind, int blocking);
  int (*SettlementInfoConfirm)();
  int (*QueryContract)();
  int (*QueryMaxOrderVolume)(const char* contract, const char* exchange, double price, int direction, int offset,
                             int hedge);
  // The order number and the note buffers each come with their size.
  int (*OrderInsert)(const char* contract, const char* exchange, double price, int volume, int direction,
                     int offset, int hedge, char* orderNo, int orderNoSize, char* note, int noteSize);
  int (*OrderAction)(const CZentrikOrderField* order, const char* note);
  int (*QueryTradeStatistics)(void*, void*);
  int (*QueryTradingAccount)(const char* date, int blocking);
  int (*QueryInvestorPosition)(int blocking);
  int (*QuerySinglePosition)(const char* contract, int posiDirection, int hedge, int blocking);
  int (*QueryTrade)(const char* from, const char* to, int blocking);
  int (*QueryOrder)(int blocking);
  int (*QuerySingleOrder)(void*);
  int (*ChangePassword)(int kind, const char* oldPassword, const char* newPassword);
  int (*ProcessCloseToday)(const char* exchange);
  int (*QueryInvestorPositionDetail)();
  int (*QueryBrokerNotice)();
  int (*GetExchangeID)(const char* contract, char* exchange);
  int (*QueryBank)();
  int (*QueryBankAccount)(const char* bankId);
  int (*QueryBankBalance)(const void*, const char* bankId, const char* first, const char* second);
  int (*QueryBankTransferDetail)(void*, void*);
  int (*QueryFutureToBankLimit)(void*, void*);
  int (*TransferBankToFuture)(const void*, const char* bankId, const char* first, const char* second, double amount);
  int (*TransferFutureToBank)(const void*, const char* bankId, const char* first, const char* second, double amount);
  int (*QueryCFMMC)();
};
static_assert(sizeof(TradeAdapterTable) == kTradeAdapterSlots * sizeof(void*));

// The library's SetTradeHost.
using SetTradeHostFn = void (*)(TradeHostPostFn post, TradeHostMessageBoxFn box);

// The login generation the library stamps on every event (WPARAM bits 32-47). Events of an
// earlier login than the current one are stale and dropped.
inline std::uint32_t TradeEventGeneration(plat::WPARAM wParam) {
  return std::uint32_t((std::uint64_t(wParam) >> 32) & 0xFFFFu);
}
inline bool TradeEventIsCurrent(plat::WPARAM wParam, std::uint32_t currentGeneration) {
  return TradeEventGeneration(wParam) == (currentGeneration & 0xFFFFu);
}

// The library's look-up names, in slot order.
extern const char* const kTradeAdapterNames[kTradeAdapterSlots];

}  // namespace zenterm
