// What the automatic order engines (timed cancellation, re-pricing, spread orders) need from the
// data module: the link id, cancels and sends, the contract and commodity tables, quotes, closable
// volumes, the trading date and the working orders. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "orderclient/comm/field_package.h"
#include "orderclient/engine/quote_records.h"
#include "orderclient/share/trading_records.h"
#include "platform/clock.h"
#include "platform/messages.h"

namespace corvord {

class AutoHost {
 public:
  virtual ~AutoHost() = default;
  // The server speaks protocol 2.2 or later.
  virtual bool Available() = 0;
  // Below 0 while the trade link is down.
  virtual std::int32_t LinkID() = 0;
  // True when the cancel request went out.
  virtual bool CancelOrder(TOrderRec& order) = 0;
  virtual bool SendOrderRecord(TOrderRec& rec, std::uint16_t protocol) = 0;
  virtual void SetTradeHeader(TISO8583Package& pkg, std::uint16_t protocol) = 0;
  virtual bool SendTrade(const TISO8583Package& pkg) = 0;
  virtual bool ContractExists(std::string_view code) = 0;
  virtual bool CommodityExists(std::string_view code) = 0;
  // A contract's code as the exchange registered it, else a commodity's, found whatever the
  // case was typed; empty when neither is known.
  virtual std::string RegisteredCode(std::string_view code) = 0;
  virtual char GetExchangeOf(std::string_view code) = 0;
  virtual char GetContractType(std::string_view code) = 0;
  // The minimum price change of the contract's commodity; 0 when unknown.
  virtual double GetPriceTick(std::string_view code) = 0;
  virtual RecSingleQuote* SingleQuote(std::string_view code) = 0;
  virtual RecCmbQuote* CmbQuote(std::string_view leg1, std::string_view leg2) = 0;
  // Today's closable volume of the contract for the account on the given position side.
  virtual std::int32_t CanCloseToday(char side, const std::string& account, const std::string& contract) = 0;
  virtual bool CloseTodayAdaptive() = 0;
  // The trading date of the login reply, "YYYY-MM-DD".
  virtual std::string TradingDate() = 0;
  virtual plat::DateTime Now() = 0;
  virtual TOrderRec* FindOrder(std::string_view key) = 0;
  virtual std::vector<TOrderRec*> Orders() = 0;
};

// A one-second round on the calling thread's message loop (a window timer).
class SecondTimer : private plat::WindowProc {
 public:
  explicit SecondTimer(std::function<void()> onTick);
  ~SecondTimer() override;
  SecondTimer(const SecondTimer&) = delete;
  SecondTimer& operator=(const SecondTimer&) = delete;

 private:
  plat::LRESULT WndProc(plat::HWND hwnd, plat::UINT msg, plat::WPARAM wParam, plat::LPARAM lParam) override;
  std::function<void()> onTick_;
  plat::HWND hwnd_ = 0;
};

// "YYYY-MM-DD" and "HH:MM:SS" of a clock reading.
std::string DateText(const plat::DateTime& t);
std::string TimeText(const plat::DateTime& t);
// Little-endian 32-bit integers in a record's bytes (the caller keeps at + 4 within them).
void PutLE32(std::string& out, std::size_t at, std::int32_t v);
std::int32_t GetLE32(std::string_view in, std::size_t at);
// Nearest integer, halves to even.
std::int64_t RoundHalfEven(double v);

}  // namespace corvord
