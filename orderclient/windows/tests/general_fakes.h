// A fake data module for the general ticket, the modify-price window and the cancel by system
// number: contracts, orders, accounts and groups the test sets up; every package, cancel and
// re-sent record captured in one event list so that their order shows. A scripted prompter and
// a scheduler whose pauses the test ends by hand.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "orderclient/windows/general_ticket_engine.h"

namespace corvord::general_test {

// Stands in for the trading engine, the user's answers and the send timer, so that ticket code can
// run without a server or dialogs. The fake engine answers from plain fields that a test sets
// beforehand, and it copies what is sent into lists the test reads afterwards. Sends, cancels and
// re-sends also go into one shared events list, which shows their order across the three kinds.
// Where sending is spread out by pauses, ManualScheduler holds the calls back until RunAll.
struct SentPackage {
  std::uint16_t protocol = 0;
  std::map<int, std::string> text;
  std::map<int, FieldKind> kind;
  bool Has(int fid) const { return text.count(fid) > 0; }
  std::string At(int fid) const {
    auto it = text.find(fid);
    return it == text.end() ? std::string("<none>") : it->second;
  }
};

// The side, contract and offset arguments are mostly ignored, so one field governs the answer for
// all of them. Sending and cancelling report success without changing the order's status; a test
// that needs a new status has to set it on the record.
struct FakeGeneralEngine : GeneralEngine {
  std::set<std::string> contracts;
  std::set<std::string> pairs;                  // leg1 + "/" + leg2
  std::set<std::string> accounts{"A1", "A2", "A3"};
  // Owned here; AddOrder, Orders and FindOrder hand out plain references and pointers. Adding a
  // second order under the same key destroys the first and leaves those dangling.
  std::map<std::string, std::unique_ptr<TOrderRec>> orders;
  std::map<std::string, GeneralBatchGroup> groups;
  // An account without an entry counts as having 1000 lots, so a test names only the accounts it
  // wants to limit.
  std::map<std::string, std::int32_t> closable;  // account -> closable volume
  int openable = -1;
  TOrderRec* selfMatch = nullptr;
  std::string current = "A1";
  char userType = '4';
  std::int32_t linkId = 0x1A2B;
  int counter = 0;
  double tick = 1;
  TAutoSpread* spread = nullptr;
  TAutoHit* hit = nullptr;

  std::vector<SentPackage> packages;
  // Copies taken at the moment of sending, so later changes to the caller's record do not show
  // here.
  std::vector<std::pair<TOrderRec, std::uint16_t>> resent;
  std::vector<std::string> cancels;             // order keys
  std::vector<std::string> events;              // "send", "cancel <key>", "resend"

  // The key also serves as the order number. The reference stays valid when more orders are added,
  // so a test can go on changing the order through it.
  TOrderRec& AddOrder(const std::string& key, const std::string& account, const std::string& contract, char direct,
                      char offset, const std::string& status) {
    auto o = std::make_unique<TOrderRec>();
    o->Key = key;
    o->OrderNO = key;
    o->UserNO = account;
    o->Commodity = contract;
    o->Direct = direct;
    o->Offset = offset;
    o->OrderStatus = status;
    o->CmbType = 99;
    TOrderRec& ref = *o;
    orders[key] = std::move(o);
    return ref;
  }

  void SetTradeHeader(TISO8583Package& pkg, std::uint16_t protocol) override {
    pkg.group = 2;
    pkg.protocol = protocol;
  }
  bool SendTrade(const TISO8583Package& pkg) override {
    SentPackage s;
    s.protocol = pkg.protocol;
    // Walks the whole range of field numbers and keeps just the fields present, with their kind,
    // so that a test can check the type a field was sent with as well as its text.
    for (int fid = 0; fid < TISO8583Package::kMaxFid; ++fid)
      if (pkg.HasField(fid)) {
        s.text[fid] = pkg.FStr(fid);
        s.kind[fid] = pkg.GetField(fid).kind();
      }
    packages.push_back(std::move(s));
    events.push_back("send");
    return true;
  }
  bool SendOrderRecord(TOrderRec& rec, std::uint16_t protocol) override {
    resent.emplace_back(rec, protocol);
    events.push_back("resend");
    return true;
  }
  void StampNewOrder(std::string_view tag, TOrderRec& rec) override {
    SetTagLinkID(rec, static_cast<std::uint32_t>(linkId));
    // Raised before use, so the first order stamped gets serial 1 and each later one the next
    // number.
    SetTagSerial(rec, ++counter);
    SetTagUser(rec, tag);
  }
  bool CancelOrder(TOrderRec& order) override {
    cancels.push_back(order.Key.str());
    events.push_back("cancel " + order.Key.str());
    return true;
  }
  std::vector<bool> asked;
  // Notes whether a question was wanted but does not ask it. The cancel goes through CancelOrder,
  // so it appears in cancels and events like any other.
  bool CancelOrderWithConfirm(TOrderRec& order, bool ask) override {
    asked.push_back(ask);
    return CancelOrder(order);
  }
  bool ContractExists(std::string_view code) override { return contracts.count(std::string(code)) > 0; }
  std::string RegisteredCode(std::string_view code) override { return std::string(code); }
  bool ContractOrCmbExists(std::string_view l1, std::string_view l2) override {
    // The order of the legs counts: with "A/B" in pairs, asking for B and A finds nothing.
    return pairs.count(std::string(l1) + "/" + std::string(l2)) > 0;
  }
  char exchange = '1';
  std::int32_t today = 0;     // today's closable volume
  std::int32_t applied = 0;   // working arbitrage requests
  char GetExchangeOf(std::string_view) override { return exchange; }
  std::int32_t GetCanCloseVol(char side, const std::string& account, const std::string& contract, bool t) override {
    // With t set the answer is today, the same for all accounts; without it, the account's entry
    // in closable or 1000.
    return t ? today : GetCanCloseVolByOffset(side, account, contract, exchange, '3');
  }
  std::int32_t GetCmbPendingVol(char, const std::string&, const std::string&, const std::string&) override {
    return applied;
  }
  char GetContractType(std::string_view) override { return '1'; }
  double PriceTick(std::string_view) override { return tick; }
  std::int32_t GetCanCloseVolByOffset(char, const std::string& account, const std::string&, char, char) override {
    auto it = closable.find(account);
    return it == closable.end() ? 1000 : it->second;
  }
  std::int32_t GetCmbCanCloseVol(char side, const std::string& account, const std::string& l1,
                                 const std::string&) override {
    // Only the account decides, so a pair has the same closable volume as a single contract of
    // that account.
    return GetCanCloseVolByOffset(side, account, l1, '1', '3');
  }
  int CalcOrderMargin(const std::string&, const std::string&, double, const std::string&) override { return openable; }
  TOrderRec* FindSelfMatchOrder(const std::string&, const std::string&, const std::string&, double, char,
                                int) override {
    return selfMatch;
  }
  std::vector<TOrderRec*> Orders() override {
    std::vector<TOrderRec*> out;
    // The pointers come in the order of the keys, not in the order the orders were added.
    for (auto& [k, o] : orders) out.push_back(o.get());
    return out;
  }
  TOrderRec* FindOrder(std::string_view key) override {
    auto it = orders.find(std::string(key));
    return it == orders.end() ? nullptr : it->second.get();
  }
  bool MayTrade(const std::string& account) override { return accounts.count(account) > 0; }
  std::string CurrentAccount() override { return current; }
  void SetCurrentAccount(const std::string& a) override { current = a; }
  char UserType() override { return userType; }
  std::optional<GeneralBatchGroup> FindBrtchGroup(const std::string& number) override {
    auto it = groups.find(number);
    if (it == groups.end()) return std::nullopt;
    return it->second;
  }
  std::vector<std::string> BrtchGroupNumbers() override {
    std::vector<std::string> out;
    for (auto& [k, g] : groups) out.push_back(k);
    return out;
  }
  TAutoSpread* Spread() override { return spread; }
  TAutoHit* Hit() override { return hit; }
  bool TranslateShortCode(std::string&) override { return false; }
  RecSingleQuote* SingleQuote(std::string_view) override { return nullptr; }
  std::int32_t GetDefaultOrderVol(std::string_view, char) override { return 0; }
  PriceFormat PriceEditFormat(std::string_view) override { return {}; }
  // Plain numbers and whole steps: the tests' contracts have a tick of 1.
  std::string FormatPrice(std::string_view, double price) override {
    char buf[64];
    // "%g" keeps six significant digits: 3500 gives "3500", but 1234567 gives "1.23457e+06", so
    // test prices should stay short.
    std::snprintf(buf, sizeof buf, "%g", price);
    return buf;
  }
  std::string StepPrice(std::string_view, std::string_view text, bool allowNegative, bool up) override {
    // Text that is not a number counts as 0, so a step up from an empty box gives "1". A step down
    // from "0" gives "-1" where negative prices are allowed and stays at "0" where not.
    double v = std::atof(std::string(text).c_str()) + (up ? 1 : -1);
    if (v < 0 && !allowNegative) v = 0;
    return FormatPrice({}, v);
  }
};

// Answers questions from a script (确定 when it runs out) and records every text shown.
struct ScriptedPrompter : Prompter {
  std::deque<bool> answers;
  std::vector<std::string> asked, warned, informed;
  bool Confirm(const std::string& text) override {
    asked.push_back(text);
    if (answers.empty()) return true;
    // Copied before the pop, which destroys the element that front refers to.
    const bool a = answers.front();
    answers.pop_front();
    return a;
  }
  void Warn(const std::string& text) override { warned.push_back(text); }
  void Inform(const std::string& text) override { informed.push_back(text); }
};

// Pauses that end only when the test says so.
struct ManualScheduler : SendScheduler {
  // The length of each pause is kept for the test to check; it has no effect on when or in what
  // order the calls run.
  std::vector<std::pair<int, std::function<void()>>> pending;
  void After(int ms, std::function<void()> call) override { pending.emplace_back(ms, std::move(call)); }
  // Ends every pause now (and those the calls start in turn).
  void RunAll() {
    while (!pending.empty()) {
      auto call = std::move(pending.front().second);
      // The entry is taken out before the call runs, because the call may ask for another pause,
      // and growing the vector would move its elements. Calls run in the order they were asked
      // for; one that keeps asking for a new pause would keep this loop going.
      pending.erase(pending.begin());
      call();
    }
  }
};

}  // namespace corvord::general_test
