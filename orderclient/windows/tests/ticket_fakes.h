// Fakes for the order ticket's tests: an engine with customers, contracts, quotes, closable
// volumes and working orders that records every cancel and request it is given, a prompter that
// answers from a script and records what it was asked, and single-shot timers fired by hand.
#pragma once

#include <algorithm>
#include <deque>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "orderclient/windows/ticket_engine.h"
#include "platform/text.h"

namespace corvord::ticket_test {

// What is left of a package once it was sent: its protocol and its fields as text, read out during
// the call so that a test does not depend on the package afterwards.
struct SentRequest {
  std::uint16_t protocol = 0;
  std::vector<int> fids;   // in the order they were put
  TISO8583Package* copy = nullptr;
  // An absent field and a field that was put empty both give an empty string; look in fids to tell
  // them apart.
  std::string Str(int fid) const { return values.count(fid) ? values.at(fid) : std::string(); }
  // Throws when the field is absent or not a number, which fails the running test instead of
  // passing as 0.
  double Num(int fid) const { return std::stod(Str(fid)); }
  std::map<int, std::string> values;
};

struct FakeContract {
  char exchange = '1';
  char type = '1';
  double tick = 1;
};

// Answers from public members that a test fills in, and keeps sent requests and cancels for it to
// inspect. It does no bookkeeping of its own: neither a cancel nor a request changes the orders,
// volumes or holdings it reports.
class FakeTicketEngine : public TicketEngine {
 public:
  char userType = '4';
  bool protocol22 = true;
  std::string account = "8001";
  std::set<std::string> customers{"8001", "8002", "8003"};
  std::map<std::string, FakeContract> contracts;
  std::map<std::string, RecSingleQuote> quotes;
  // (side, account, contract, today) -> closable volume.
  std::map<std::tuple<char, std::string, std::string, bool>, std::int32_t> closable;
  // (account, offset) -> closable by offset.
  std::map<std::pair<std::string, char>, std::int32_t> closableByOffset;
  // Returned whatever the arguments of FindSelfMatchOrder are; null means that no order would
  // match. The test owns the order.
  TOrderRec* selfMatch = nullptr;
  // Handed back by CalcOrderMargin on every call. A test sets a negative value to play one of the
  // failure codes.
  int openable = 100;
  std::vector<TOrderRec*> orders;
  std::map<std::string, std::int32_t> defaultVol;
  std::int32_t holdBuy = 0, holdSell = 0;
  // "cancel <OrderNO>" and "send <protocol>" in the order they happened.
  std::vector<std::string> log;
  std::vector<SentRequest> sent;
  int stamps = 0;

  void AddContract(const std::string& code, char exchange, double tick = 1) { contracts[code] = {exchange, '1', tick}; }
  // Makes the quote on first use and returns the same one later. The reference stays good while
  // other quotes are added, since map nodes do not move, but not after quotes is cleared.
  RecSingleQuote& Quote(const std::string& code) {
    RecSingleQuote& q = quotes[code];
    q.Commodity = code;
    return q;
  }

  char UserType() override { return userType; }
  bool ProtocolAtLeast22() override { return protocol22; }
  std::string CurrentAccount() override { return account; }
  void SetCurrentAccount(const std::string& a) override { account = a; }
  bool IsCustomer(const std::string& a) override { return customers.count(a) > 0; }
  std::string Today() override { return "2026-12-18"; }
  bool ContractExists(std::string_view code) override { return contracts.count(std::string(code)) > 0; }
  // Compares without regard to ASCII case and returns the spelling under which the contract was
  // added, so "sr605" gives "SR605". An unknown code comes back as it was given.
  std::string RegisteredCode(std::string_view code) override {
    for (const auto& [key, c] : contracts)
      if (plat::AsciiUpper(key) == plat::AsciiUpper(code)) return key;
    return std::string(code);
  }
  // An unknown contract counts as exchange '1' here, while its type is '\0' and its tick 0 in the
  // two methods below.
  char GetExchangeOf(std::string_view code) override {
    auto it = contracts.find(std::string(code));
    return it == contracts.end() ? '1' : it->second.exchange;
  }
  char GetContractType(std::string_view code) override {
    auto it = contracts.find(std::string(code));
    return it == contracts.end() ? '\0' : it->second.type;
  }
  double GetPriceTick(std::string_view code) override {
    auto it = contracts.find(std::string(code));
    return it == contracts.end() ? 0 : it->second.tick;
  }
  RecSingleQuote* SingleQuote(std::string_view code) override {
    auto it = quotes.find(std::string(code));
    return it == quotes.end() ? nullptr : &it->second;
  }
  // Zero is shown as zeroText, unless that is the marker "UnUses", which asks for the number
  // itself. %g keeps six significant digits: 100.5 stays "100.5", but 1234567 would become
  // "1.23457e+06", so keep test prices short.
  std::string FormatPrice(std::string_view, double value, std::string_view zeroText) override {
    if (value == 0 && zeroText != "UnUses") return std::string(zeroText);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%g", value);
    return buf;
  }
  // Moves the price by one tick; text that is no number counts as 0. With a tick of 10, "5"
  // stepped down gives -5, which becomes "0" unless negative prices are allowed. An unknown
  // contract has tick 0 and does not move.
  std::string StepPrice(std::string_view code, std::string_view text, bool allowNegative, bool up) override {
    double v = 0;
    try {
      v = std::stod(std::string(text));
    } catch (...) {
    }
    v += (up ? 1 : -1) * GetPriceTick(code);
    if (!allowNegative && v < 0) v = 0;
    return FormatPrice(code, v, "UnUses");
  }
  std::int32_t GetDefaultOrderVol(std::string_view code, char) override {
    auto it = defaultVol.find(std::string(code));
    return it == defaultVol.end() ? 0 : it->second;
  }
  // Only side, account, contract and the today flag pick the volume; the last two flags are
  // ignored. A combination that was not set has nothing to close.
  std::int32_t GetCanCloseVol(char side, const std::string& acc, const std::string& contract, bool today, bool,
                              bool) override {
    auto it = closable.find({side, acc, contract, today});
    return it == closable.end() ? 0 : it->second;
  }
  // Looks at account and offset alone, so one entry holds for all contracts and sides.
  std::int32_t GetCanCloseVolByOffset(char, const std::string& acc, const std::string&, bool, char,
                                      char offset) override {
    auto it = closableByOffset.find({acc, offset});
    return it == closableByOffset.end() ? 0 : it->second;
  }
  TOrderRec* FindSelfMatchOrder(const std::string&, const std::string&, double, char, int) override { return selfMatch; }
  bool CustomerInfoAllowed() override { return false; }
  std::string CustomerInfo(const std::string&) override { return {}; }
  bool Closing() override { return false; }
  bool TranslateShortCode(std::string&) override { return false; }
  bool PriceEditFormat(std::string_view, const RecSingleQuote*, int&, int&) override { return false; }
  // Goes from none to '1', then back and forth between '1' and '2'; another character gives none.
  char NextTriggerCondition(char c) override { return c == '\0' ? '1' : c == '1' ? '2' : c == '2' ? '1' : '\0'; }
  int CalcOrderMargin(const std::string&, const std::string&, double, double) override { return openable; }
  void GetBuySellHold(std::int32_t& buy, std::int32_t& sell, const std::string&) override {
    buy = holdBuy;
    sell = holdSell;
  }
  std::vector<TOrderRec*> Orders() override { return orders; }
  bool CancelOrder(TOrderRec& order) override {
    log.push_back("cancel " + std::string(order.OrderNO.view()));
    return true;
  }
  // The running number makes the tags of every call differ: the first call with tag "A" gives
  // "T1A" and "S1". Requests with equal tags therefore come from one stamp.
  void StampNewOrder(std::string_view tag, TOrderRec& rec) override {
    ++stamps;
    SetClientTag(rec, "T" + std::to_string(stamps) + std::string(tag));
    SetClientTag2(rec, "S" + std::to_string(stamps));
  }
  void SetTradeHeader(TISO8583Package& pkg, std::uint16_t protocol) override {
    pkg.group = 2;
    pkg.protocol = protocol;
  }
  bool SendTrade(const TISO8583Package& pkg) override {
    SentRequest r;
    r.protocol = pkg.protocol;
    auto& p = const_cast<TISO8583Package&>(pkg);
    // Scanning by number finds the fields in numeric order, so each is paired with its position in
    // the package and sorted by that. Fields put as 8, 18, 10 are found as 8, 10, 18 and listed as
    // 8, 18, 10 again.
    std::vector<std::pair<int, int>> pos;
    for (int fid = 0; fid < TISO8583Package::kMaxFid; ++fid)
      if (p.HasField(fid)) pos.push_back({p.GetFieldPos(fid), fid});
    std::sort(pos.begin(), pos.end());
    for (auto [at, fid] : pos) {
      r.fids.push_back(fid);
      r.values[fid] = p.FStr(fid);
    }
    sent.push_back(r);
    log.push_back("send " + std::to_string(pkg.protocol));
    return true;
  }
};

// Takes one scripted answer per question and says yes once the script is used up. A script of a
// single false thus refuses the first question only. The entries of sounds match those of asked by
// index.
class ScriptedPrompter : public TicketPrompter {
 public:
  std::deque<bool> answers;   // then yes
  std::vector<std::string> asked, told;
  std::vector<bool> sounds;
  bool Ask(const std::string& text, bool sound) override {
    asked.push_back(text);
    sounds.push_back(sound);
    if (answers.empty()) return true;
    const bool a = answers.front();
    answers.pop_front();
    return a;
  }
  void Tell(const std::string& text) override { told.push_back(text); }
};

// Holds the calls until a test fires them. No time passes; the milliseconds are only recorded for
// checking.
class ManualTimer : public TicketTimer {
 public:
  std::vector<std::pair<int, std::function<void()>>> pending;
  void SingleShot(int ms, std::function<void()> call) override { pending.push_back({ms, std::move(call)}); }
  // Fires every timer due now, and those they set, until none is left.
  void FireAll() {
    while (!pending.empty()) {
      // The call is moved out and its entry removed before it runs, because it may set a new
      // timer, and growing the vector would pull the entry from under it.
      auto call = std::move(pending.front().second);
      pending.erase(pending.begin());
      call();
    }
  }
};

// Sets only what the competing-order rules compare; the second contract and all other fields keep
// their defaults and are for the test to fill in.
inline TOrderRec MakeOrder(const std::string& no, const std::string& account, const std::string& contract, char direct,
                           char offset, const std::string& status) {
  TOrderRec r;
  r.OrderNO = no;
  r.UserNO = account;
  r.Commodity = contract;
  r.Direct = direct;
  r.Offset = offset;
  r.OrderStatus = status;
  return r;
}

}  // namespace corvord::ticket_test
