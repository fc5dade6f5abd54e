// A fake data module for the automatic engines: contracts, commodities, quotes and orders the
// test sets up, and every cancel, resent order and trade package captured.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "orderclient/windows/auto_host.h"

namespace corvord::testing {

// Each present field is kept both as text and as a number, so a test can compare a price without
// depending on its formatting.
struct SentPackage {
  std::uint16_t protocol = 0;
  std::map<int, std::string> text;
  std::map<int, double> number;
};

// Holds the tables the engines read and captures what they send. Sending or cancelling succeeds
// but changes no order: the test plays the server by setting the new status and reporting it to
// the engine.
struct FakeAutoHost : AutoHost {
  bool available = true;
  std::int32_t linkId = 0x1A2B;
  std::map<std::string, double> ticks;        // contract -> tick
  std::map<std::string, char> exchanges;      // contract -> exchange
  std::vector<std::string> commodities;
  // Held by pointer so that a record keeps its address. Engines may be given the same quote again
  // after its prices were changed.
  std::map<std::string, std::unique_ptr<RecSingleQuote>> quotes;
  std::map<std::string, std::unique_ptr<RecCmbQuote>> cmbs;
  std::map<std::string, std::unique_ptr<TOrderRec>> orders;
  std::vector<std::string> cancels;           // order keys
  // Copies taken at the moment of sending, each with its protocol; later changes to the engine's
  // record do not reach them.
  std::vector<std::pair<TOrderRec, std::uint16_t>> resent;
  std::vector<SentPackage> trades;
  std::int32_t closableToday = 0;
  bool adaptive = false;
  std::string tradingDate = "2026-12-18";

  bool Available() override { return available; }
  std::int32_t LinkID() override { return linkId; }
  // Only the key is noted. The order keeps its status until the test confirms the cancel.
  bool CancelOrder(TOrderRec& order) override {
    cancels.push_back(order.Key.str());
    return true;
  }
  bool SendOrderRecord(TOrderRec& rec, std::uint16_t protocol) override {
    resent.emplace_back(rec, protocol);
    return true;
  }
  void SetTradeHeader(TISO8583Package& pkg, std::uint16_t protocol) override {
    pkg.group = 2;
    pkg.protocol = protocol;
  }
  bool SendTrade(const TISO8583Package& pkg) override {
    SentPackage s;
    s.protocol = pkg.protocol;
    for (int fid = 0; fid < TISO8583Package::kMaxFid; ++fid)
      if (pkg.HasField(fid)) {
        s.text[fid] = pkg.FStr(fid);
        s.number[fid] = pkg.FFloat(fid);
      }
    trades.push_back(std::move(s));
    return true;
  }
  bool ContractExists(std::string_view code) override { return ticks.count(std::string(code)) > 0; }
  bool CommodityExists(std::string_view code) override {
    for (const auto& c : commodities)
      if (c == code) return true;
    return false;
  }
  // A known contract or commodity comes back unchanged, and an unknown code as an empty text. The
  // comparison is exact, including upper and lower case.
  std::string RegisteredCode(std::string_view code) override {
    return ContractExists(code) || CommodityExists(code) ? std::string(code) : std::string();
  }
  char GetExchangeOf(std::string_view code) override {
    auto it = exchanges.find(std::string(code));
    return it == exchanges.end() ? '1' : it->second;
  }
  char GetContractType(std::string_view) override { return '1'; }
  double GetPriceTick(std::string_view code) override {
    auto it = ticks.find(std::string(code));
    return it == ticks.end() ? 0 : it->second;
  }
  RecSingleQuote* SingleQuote(std::string_view code) override {
    auto it = quotes.find(std::string(code));
    return it == quotes.end() ? nullptr : it->second.get();
  }
  // The key is both leg codes joined in order, as Cmb stores them, so swapped legs are not found.
  RecCmbQuote* CmbQuote(std::string_view leg1, std::string_view leg2) override {
    auto it = cmbs.find(std::string(leg1) + std::string(leg2));
    return it == cmbs.end() ? nullptr : it->second.get();
  }
  // One figure for every account, contract and direction; the test sets it before the engine asks.
  std::int32_t CanCloseToday(char, const std::string&, const std::string&) override { return closableToday; }
  bool CloseTodayAdaptive() override { return adaptive; }
  std::string TradingDate() override { return tradingDate; }
  // A fixed clock on the same day as the default trading date, so results do not depend on when
  // the tests run.
  plat::DateTime Now() override { return plat::DateTime{2026, 12, 18, 9, 30, 15, 0, 5}; }
  TOrderRec* FindOrder(std::string_view key) override {
    auto it = orders.find(std::string(key));
    return it == orders.end() ? nullptr : it->second.get();
  }
  std::vector<TOrderRec*> Orders() override {
    std::vector<TOrderRec*> out;
    for (auto& [k, o] : orders) out.push_back(o.get());
    return out;
  }

  // ---- set-up helpers
  void AddContract(const std::string& code, double tick, char exchange = '1') {
    ticks[code] = tick;
    exchanges[code] = exchange;
  }
  // An argument of 0 means "derive it". With bid 3001 and ask 3002 alone, the last price is 3001.5
  // and the limits are 3102 and 2901. A price of exactly 0 therefore cannot be given for these
  // three.
  RecSingleQuote& Quote(const std::string& code, double bid, double ask, double last = 0, double up = 0,
                        double down = 0) {
    auto& q = quotes[code];
    // A second call for the same code updates the existing record, so pointers handed out earlier
    // see the new prices.
    if (!q) q = std::make_unique<RecSingleQuote>();
    q->Commodity = code;
    q->Levels[0].BidPrice = bid;
    q->Levels[0].AskPrice = ask;
    q->LastPrice = last ? last : (bid + ask) / 2;
    q->LimitUp = up ? up : ask + 100;
    q->LimitDown = down ? down : bid - 100;
    return *q;
  }
  RecCmbQuote& Cmb(const std::string& leg1, const std::string& leg2, double dBid, double dAsk, int bidLot, int askLot) {
    auto& c = cmbs[leg1 + leg2];
    if (!c) c = std::make_unique<RecCmbQuote>();
    c->Commodity = leg1;
    c->Commodity2 = leg2;
    c->DeriveBidPrice = dBid;
    c->DeriveAskPrice = dAsk;
    c->DeriveBidLot = bidLot;
    c->DeriveAskLot = askLot;
    return *c;
  }
  // Adds an order or resets the fields below on an existing one. Other fields, such as offset,
  // tags and cancelled volume, keep their values when a key is used again.
  TOrderRec& Order(const std::string& key, const std::string& contract, char direct, double price, int vol,
                   const std::string& status) {
    auto& o = orders[key];
    if (!o) o = std::make_unique<TOrderRec>();
    o->Key = key;
    o->Commodity = contract;
    o->Direct = direct;
    o->Price = price;
    o->Vol = vol;
    o->OrderStatus = status;
    o->CmbType = 99;
    return *o;
  }
};

}  // namespace corvord::testing
