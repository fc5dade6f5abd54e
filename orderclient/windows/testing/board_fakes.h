// Fakes for the quote boards' tests: an engine with contracts, combinations and quote records
// that records what it was asked, a main window with the displayed lists and the two tickets,
// and tickets that record what was filled into them.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "orderclient/windows/board_host.h"

namespace corvord::board_test {

// The defaults describe a contract a test does not care about; the tick of 1 makes price steps
// easy to count.
struct Contract {
  char exchange = '1';
  char type = '1';
  double tick = 1;
  std::string name;
};

// Answers the boards' questions from public maps that the test fills directly or through the
// helpers below. Requests are written to the log or to the sent packages and change none of those
// maps, so a test that expects an effect has to set it up itself.
class FakeBoardEngine : public BoardEngine {
 public:
  std::map<std::string, Contract> contracts;
  std::map<std::string, RecSingleQuote> quotes;
  // The key is the ordered pair of legs: a quote stored for (A, B) is not found as (B, A). The
  // combination contracts below follow the same rule.
  std::map<std::pair<std::string, std::string>, RecCmbQuote> cmbQuotes;
  std::map<std::pair<std::string, std::string>, BoardCmbContract> cmbContracts;
  // Keyed by contract and offset, so opening and closing can have different default volumes.
  std::map<std::pair<std::string, char>, std::int32_t> defaultVol;
  std::set<std::string> accounts{"8001"};
  std::vector<RecSingleQuote> pendingSingle;
  std::vector<RecCmbQuote> pendingCmb;
  bool v22 = true;
  bool spreadEngine = true;
  // One text per request in the order of the calls, such as "watch cu2601", "rebuild" or "refresh
  // 1", so a test can check both the content and the sequence.
  std::vector<std::string> log;
  // One map per package, from field number to the field's text. Key -1 holds the protocol number.
  std::vector<std::map<int, std::string>> sent;
  // Counts lookups of single and combination quotes together, whether or not a quote was found.
  // The set-up helpers do not add to it.
  int quoteLookups = 0;

  // Replaces an existing entry of the same code. The exchange defaults to '3' here, unlike the '1'
  // reported for an unknown contract, so the two cases can be told apart.
  void AddContract(const std::string& code, char exchange = '3', double tick = 1, char type = '1') {
    contracts[code] = {exchange, type, tick, code + "名"};
  }
  // Creates the quote on first use and returns the same record afterwards. Map entries do not
  // move, so the reference stays valid while other quotes are added.
  RecSingleQuote& Quote(const std::string& code) {
    RecSingleQuote& q = quotes[code];
    q.Commodity = code;
    return q;
  }
  RecCmbQuote& CmbQuote(const std::string& l1, const std::string& l2) {
    RecCmbQuote& q = cmbQuotes[{l1, l2}];
    q.Commodity = l1;
    q.Commodity2 = l2;
    return q;
  }

  // Hands out the stored record itself: a later change through Quote is visible to a board that
  // kept the pointer. Null means that the test set up no quote.
  RecSingleQuote* GetSingleQuote(std::string_view code) override {
    ++quoteLookups;
    auto it = quotes.find(std::string(code));
    return it == quotes.end() ? nullptr : &it->second;
  }
  RecCmbQuote* GetCmbQuote(std::string_view l1, std::string_view l2) override {
    ++quoteLookups;
    auto it = cmbQuotes.find({std::string(l1), std::string(l2)});
    return it == cmbQuotes.end() ? nullptr : &it->second;
  }
  bool ContractExists(std::string_view code) override { return contracts.count(std::string(code)) > 0; }
  // The name comes with a blank on each side, so a caller that needs the bare name has to trim it.
  // An unknown code gives an empty text without blanks.
  std::string ContractName(std::string_view code) override {
    auto it = contracts.find(std::string(code));
    return it == contracts.end() ? std::string() : " " + it->second.name + " ";
  }
  // The two answers differ so that a test can see whether the code was known: "0.00" for a
  // contract, "0" for anything else.
  std::string GetContractAttrText(std::string_view code) override { return ContractExists(code) ? "0.00" : "0"; }
  // Two decimals whatever the contract or its tick: 3000 becomes "3000.00". Expected texts in the
  // tests must be written that way.
  std::string FormatPrice(std::string_view, double value) override {
    char b[64];
    std::snprintf(b, sizeof b, "%.2f", value);
    return b;
  }
  // An unknown contract has tick 0, which a caller must rule out before dividing by it.
  double GetPriceTick(std::string_view code) override {
    auto it = contracts.find(std::string(code));
    return it == contracts.end() ? 0 : it->second.tick;
  }
  char GetExchangeOf(std::string_view code) override {
    auto it = contracts.find(std::string(code));
    return it == contracts.end() ? '1' : it->second.exchange;
  }
  // The NUL character marks an unknown contract, as no type given to AddContract by default has
  // that value.
  char GetContractType(std::string_view code) override {
    auto it = contracts.find(std::string(code));
    return it == contracts.end() ? '\0' : it->second.type;
  }
  // 0 stands for no default volume; the contract itself need not exist.
  std::int32_t GetDefaultOrderVol(std::string_view code, char offset) override {
    auto it = defaultVol.find({std::string(code), offset});
    return it == defaultVol.end() ? 0 : it->second;
  }
  // The list is built anew at each call and comes in code order, because the map is sorted, not in
  // the order the contracts were added.
  std::vector<BoardContract> Contracts() override {
    std::vector<BoardContract> out;
    for (auto& [code, c] : contracts) out.push_back({code, c.exchange, c.type});
    return out;
  }
  std::vector<BoardCmbContract> CmbContracts() override {
    std::vector<BoardCmbContract> out;
    for (auto& [k, c] : cmbContracts) out.push_back(c);
    return out;
  }
  // The type is optional and is written only when the pair is found; otherwise the caller's
  // variable keeps its value.
  bool FindCmbContract(std::string_view l1, std::string_view l2, int* type) override {
    auto it = cmbContracts.find({std::string(l1), std::string(l2)});
    if (it == cmbContracts.end()) return false;
    if (type) *type = it->second.cmbType;
    return true;
  }
  bool ProtocolAtLeast22() override { return v22; }
  bool HasSpreadEngine() override { return spreadEngine; }
  // The request is logged even when the code is unknown and the answer is false.
  bool AddWatchedContract(std::string_view code) override {
    log.push_back("watch " + std::string(code));
    return ContractExists(code);
  }
  void RebuildWatchedList() override { log.push_back("rebuild"); }
  void RefreshWatchedQuotes(int kind) override { log.push_back("refresh " + std::to_string(kind)); }
  // Hands over the waiting quotes and leaves the list empty, so a second call returns nothing
  // until the test adds more.
  std::vector<RecSingleQuote> TakePendingSingleQuotes() override { return std::exchange(pendingSingle, {}); }
  std::vector<RecCmbQuote> TakePendingCmbQuotes() override { return std::exchange(pendingCmb, {}); }
  void DropQuotes(int kind) override { log.push_back("drop " + std::to_string(kind)); }
  bool IsUserAccount(std::string_view a) override { return accounts.count(std::string(a)) > 0; }
  void SetTradeHeader(TISO8583Package& pkg, std::uint16_t protocol) override {
    pkg.group = 2;
    pkg.protocol = protocol;
  }
  // Keeps only the fields that are present, so a missing field can be told from an empty one. The
  // send is reported as successful in every case.
  bool SendTrade(const TISO8583Package& pkg) override {
    std::map<int, std::string> fields;
    auto& p = const_cast<TISO8583Package&>(pkg);
    for (int fid = 0; fid < TISO8583Package::kMaxFid; ++fid)
      if (p.HasField(fid)) fields[fid] = p.FStr(fid);
    // Field numbers start at 0, so -1 cannot collide with a real field.
    fields[-1] = std::to_string(pkg.protocol);
    sent.push_back(fields);
    return true;
  }
};

// Each setter stores its value for the matching getter and has no side effect on other fields.
// Setting a code, for example, fills in no price and resets no volume.
class FakeOrderTicket : public BoardOrderTicket {
 public:
  char direct = '\0', offset = '\0', triggerMode = '\0';
  std::string code, price, volume = "1", triggerPrice, hint;
  int focusItem = 0;
  bool quick = false, enterFocused = false, firstFocused = false;
  double multiple = 1;
  std::vector<std::string> submitted;   // "account vol"
  int filledPrices = 0;
  std::string lastFilled;
  int priceEntered = 0;

  void SetDirect(char s) override { direct = s; }
  char Direct() override { return direct; }
  // The text follows from the direction character: '1' and '3' have a text, any other value gives
  // an empty one.
  std::string DirectText() override { return direct == '1' ? "买入" : direct == '3' ? "卖出" : ""; }
  void SetOffset(char o) override { offset = o; }
  char Offset() override { return offset; }
  void SetCode(const std::string& c) override { code = c; }
  std::string Code() override { return code; }
  void SetPrice(const std::string& t) override { price = t; }
  std::string PriceText() override { return price; }
  void SetVolume(const std::string& t) override { volume = t; }
  std::string VolumeText() override { return volume; }
  void SetTriggerMode(char m) override { triggerMode = m; }
  void SetTriggerPrice(const std::string& t) override { triggerPrice = t; }
  void FocusItem(int i) override { focusItem = i; }
  void FocusFirstInput() override { firstFocused = true; }
  void FocusEnterButton() override { enterFocused = true; }
  bool QuickChecked() override { return quick; }
  void SetVolMultiple(double v) override { multiple = v; }
  double VolMultiple() override { return multiple; }
  // Only the call is counted; the price text stays as it was, so a test can tell filling by the
  // ticket from a price set by the board.
  void FillPrice(const RecSingleQuote&) override { ++filledPrices; }
  void SetLastFilledCode(const std::string& c) override { lastFilled = c; }
  void EnterPrice() override { ++priceEntered; }
  // An adapting order gets a suffix: account 8001 with volume 2 is kept as "8001 2 adapt", without
  // adapting as "8001 2".
  void SubmitOrder(const std::string& account, const std::string& vol, bool adapt) override {
    submitted.push_back(account + " " + vol + (adapt ? " adapt" : ""));
  }
  void ShowHint(const std::string& t) override { hint = t; }
};

// As with the order ticket, values are stored and not checked. Whether the type is plain and
// whether the second leg is enabled are separate switches: neither SetOrderType nor SetLeg2
// changes them.
class FakeGeneralTicket : public BoardGeneralTicket {
 public:
  char direct = '\0', offset = '\0';
  // -1 means that no order type has been chosen by the board yet.
  int orderType = -1;
  std::string leg1, leg2, price, volume;
  bool plain = true, leg2Enabled = false, quick = false, active = false, enterFocused = false;
  int focus = -1;   // 1 offset field, 0 direction field
  std::vector<std::string> placed;

  void SetDirect(char s) override { direct = s; }
  void SetOffset(char o) override { offset = o; }
  char Offset() override { return offset; }
  void SetOrderType(int i) override { orderType = i; }
  bool IsPlainOrderType() override { return plain; }
  void SetLeg1(const std::string& c) override { leg1 = c; }
  void SetLeg2(const std::string& c) override { leg2 = c; }
  bool Leg2Enabled() override { return leg2Enabled; }
  void SetPrice(const std::string& t) override { price = t; }
  std::string PriceText() override { return price; }
  void SetVolume(const std::string& t) override { volume = t; }
  std::string DirectText() override { return direct == '1' ? "买入" : direct == '3' ? "卖出" : ""; }
  void FocusInput(bool offsetField) override { focus = offsetField ? 1 : 0; }
  void FocusEnterButton() override { enterFocused = true; }
  bool QuickChecked() override { return quick; }
  bool IsActive() override { return active; }
  void PlaceOrder(const std::string& account, const std::string& vol) override { placed.push_back(account + " " + vol); }
};

// Owns both tickets and the lists a board works on. The tickets are members, so the pointers
// handed out stay valid as long as the host lives, and the test can inspect a ticket even while
// the host reports it as absent.
class FakeBoardHost : public BoardHost {
 public:
  // Returned by reference: what a board adds or removes shows up here, and what the test changes
  // is what the board sees next.
  std::vector<std::string> displayed, previous, cmbs;
  bool hasTicket = true, hasGeneral = false;
  FakeOrderTicket ticket;
  FakeGeneralTicket general;
  CurrentTicketKind current = CurrentTicketKind::None;
  std::string account = "8001";
  std::string styleFolder, configFile;
  std::vector<std::string> told, warned, priceQueries;
  int generalShown = 0;
  // Borrowed pointers, valid only as long as the boxes themselves.
  std::vector<TEditBox*> keyboardBoxes;

  std::vector<std::string>& DisplayedContracts() override { return displayed; }
  void AttachKeyboard(TEditBox& box) override { keyboardBoxes.push_back(&box); }
  std::vector<std::string>& PreviousContracts() override { return previous; }
  std::vector<std::string>& DisplayedCmbs() override { return cmbs; }
  BoardOrderTicket* OrderTicket() override { return hasTicket ? &ticket : nullptr; }
  BoardGeneralTicket* GeneralTicket() override { return hasGeneral ? &general : nullptr; }
  // From here on GeneralTicket returns the ticket too, as if the window had been opened. The
  // active flag and the current ticket kind are left to the test.
  BoardGeneralTicket* ShowGeneralTicket() override {
    hasGeneral = true;
    ++generalShown;
    return &general;
  }
  CurrentTicketKind CurrentTicket() override { return current; }
  void SelectPriceContract(const std::string& code) override { priceQueries.push_back(code); }
  std::string CurrentAccount() override { return account; }
  std::string StyleFolder() override { return styleFolder; }
  std::string ConfigFile() override { return configFile; }
  void Inform(const std::string& t) override { told.push_back(t); }
  void Warn(const std::string& t) override { warned.push_back(t); }
  void SetActiveQuoteBoard(TMarketPrice_Form*, TCmbMarketPrice_Form*) override {}
  void BoardClosed(const void*) override {}
  void ShowColumnHeads(plat::TreeList&) override {}
  void RunAction(const std::string&) override {}
  void SetDictColumns(plat::TreeList&) override {}
};

}  // namespace corvord::board_test
