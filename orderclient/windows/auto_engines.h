// The automatic engines of a session over the data module: made after a login on a server of
// protocol 2.2 or later, installed in the data module (order changes, single and derived quote
// changes, pair ratios) and driven by one one-second window timer; freed at logout.
#pragma once

#include <memory>

#include "orderclient/engine/data_module.h"
#include "orderclient/windows/auto_hit.h"
#include "orderclient/windows/auto_spread.h"

namespace corvord {

// The data module as the engines see it.
class TdmAutoHost : public AutoHost {
 public:
  explicit TdmAutoHost(TDM& dm) : dm_(dm) {}
  bool Available() override;
  std::int32_t LinkID() override { return dm_.LinkID(); }
  bool CancelOrder(TOrderRec& order) override { return dm_.OrderWork().CancelOrder(&order); }
  bool SendOrderRecord(TOrderRec& rec, std::uint16_t protocol) override {
    return dm_.OrderWork().SendOrderRecord(rec, protocol);
  }
  void SetTradeHeader(TISO8583Package& pkg, std::uint16_t protocol) override { dm_.SetTradeHeader(pkg, protocol); }
  bool SendTrade(const TISO8583Package& pkg) override { return dm_.SendTrade(pkg); }
  bool ContractExists(std::string_view code) override { return dm_.OrderWork().ContractExists(code); }
  bool CommodityExists(std::string_view code) override { return dm_.Tables().Commodities.Get(code) != nullptr; }
  std::string RegisteredCode(std::string_view code) override;
  char GetExchangeOf(std::string_view code) override { return dm_.OrderWork().GetExchangeOf(code); }
  char GetContractType(std::string_view code) override { return dm_.OrderWork().GetContractType(code); }
  double GetPriceTick(std::string_view code) override { return dm_.OrderWork().GetPriceTick(code); }
  RecSingleQuote* SingleQuote(std::string_view code) override { return dm_.GetSingleQuote(code); }
  RecCmbQuote* CmbQuote(std::string_view leg1, std::string_view leg2) override { return dm_.GetCmbQuote(leg1, leg2); }
  std::int32_t CanCloseToday(char side, const std::string& account, const std::string& contract) override {
    return dm_.OrderWork().GetCanCloseVol(side, account, contract, true, false, false);
  }
  bool CloseTodayAdaptive() override;
  std::string TradingDate() override { return dm_.LoginReply().exchangeDate; }
  TOrderRec* FindOrder(std::string_view key) override { return dm_.Tables().Orders.Get(key); }
  std::vector<TOrderRec*> Orders() override { return dm_.Tables().Orders.Values(); }
  plat::DateTime Now() override { return plat::LocalNow(); }

 private:
  TDM& dm_;
};

class TAutoEngines : public TDM::AutoEngineHooks {
 public:
  // Null below protocol 2.2. timer: the one-second round runs on the message loop (tests drive
  // OnTick themselves).
  static std::unique_ptr<TAutoEngines> Start(TDM& dm, bool timer = true);
  TAutoEngines(TDM& dm, std::unique_ptr<AutoHost> host, bool timer);
  ~TAutoEngines() override;
  TAutoEngines(const TAutoEngines&) = delete;
  TAutoEngines& operator=(const TAutoEngines&) = delete;

  TAutoHit& Hit() { return *hit_; }
  TAutoSpread& Spread() { return *spread_; }
  void OnTick();

  void OrderChanged(TOrderRec& order) override;
  void QuoteChanged(const RecSingleQuote& rec, const RecSingleQuote& before) override;
  void CmbQuoteChanged(RecCmbQuote& cmb, const RecSingleQuote& leg1, const RecSingleQuote& leg2) override;
  bool GetSpreadRatios(std::string_view leg1, std::string_view leg2, int& m1, int& m2) const override;

 private:
  TDM& dm_;
  std::unique_ptr<AutoHost> host_;
  std::unique_ptr<TAutoHit> hit_;
  std::unique_ptr<TAutoSpread> spread_;
  std::unique_ptr<SecondTimer> timer_;
};

}  // namespace corvord
