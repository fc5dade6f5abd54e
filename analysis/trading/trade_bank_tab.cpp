/*
 * Turns the bank page's tab switches and button clicks into view flags, page texts and calls
 * through the library's function table. A request takes the chosen bank, cuts the passwords to the
 * box length, makes the call and writes the outcome into the notice, or into the record text for
 * the transfer record. Where its table entry is missing, a request returns -1 without a call. The
 * balance texts are only reset here, since a result of 0 means that the request has started and
 * not that an answer is there.
 */
#include "analysis/trading/trade_bank_tab.h"

#include <cmath>
#include <cstdlib>

#include "analysis/trading/trade_adapter.h"
#include "analysis/trading/trade_library.h"
#include "analysis/trading/trade_log_writer.h"

namespace zenterm {
namespace {

constexpr std::size_t kBoxChars = 63;

// Counts UTF-8 bytes, while the edits limit their text to 63 characters, so text outside ASCII can
// still be cut here.
std::string Boxed(const std::string& text) { return text.substr(0, kBoxChars); }

// A table without this entry counts as system 0, which makes BankRequestKey choose BankId.
int TradeSystem(const TradeAdapterTable& t) {
  return t.GetShortNameOfTradeSystem ? t.GetShortNameOfTradeSystem(nullptr) : 0;
}

}  // namespace

// Returns the record's own text without a copy, so use it only while the record lives.
const char* BankRequestKey(const CZentrikTransferBankField& bank, int tradeSystem) {
  return tradeSystem == 1 ? bank.BankKey2 : bank.BankId;
}

// Trailing blanks are allowed but no other rest: "12.5  " gives 12.5, while "12x", "-3" and an
// empty text give 0.
double ReadTransferAmount(const std::string& text) {
  const std::string boxed = Boxed(text);
  const char* begin = boxed.c_str();
  char* end = nullptr;
  const double value = std::strtod(begin, &end);
  if (end == begin) return 0;
  while (*end == ' ') ++end;
  // strtod also accepts "inf" and "nan" and turns "1e999" into infinity, hence the finite test.
  if (*end != 0 || !std::isfinite(value) || value <= 0) return 0;
  return value;
}

void BankTab::Open() {
  view.fundPassword.clear();
  view.bankPassword.clear();
  page_.amount.clear();
  page_.futuresBalance = "待查";
  page_.bankBalance = "待查";
  // Called although the tab stays the same, because it derives the shown flags and, on tab 0,
  // replaces an old notice.
  TabChange(view.tab);
}

void BankTab::TabChange(int tab) {
  view.tab = tab;
  // QueryBank stands for the whole set of bank functions. The two inner flags keep their values
  // here, which does not show while the panel around them is hidden.
  if (!library_.Table().QueryBank) {
    view.pageShown = false;
    view.fallbackShown = true;
    return;
  }
  if (tab == 0) {
    // A minimum of 0 gives an empty text, which also clears the message of an earlier request.
    Notice(page_.minimum != 0 ? TradeFormat("交易期间，出金下限为%i元。", page_.minimum) : std::string(), kBankBlue);
    view.transferShown = true;
    view.recordShown = false;
  } else {
    view.transferShown = false;
    view.recordShown = true;
  }
  view.fallbackShown = false;
  view.pageShown = true;
}

void BankTab::BankChange(int index) {
  page_.selected = index;
  // The balance belonged to the bank chosen before; the futures balance does not depend on the
  // bank and stays.
  page_.bankBalance = "待查";
}

const CZentrikTransferBankField* BankTab::SelectedBank() const {
  // Covers both -1, when nothing is chosen, and an index past a list that has become shorter.
  if (page_.selected < 0 || page_.selected >= banks_.GetCount()) return nullptr;
  return &banks_.GetData()[page_.selected];
}

void BankTab::Notice(std::string text, std::uint32_t color) {
  page_.notice = std::move(text);
  page_.noticeColor = color;
}

// failure is a format with one %i for the result, progress is shown as it is. The result is handed
// through so that callers can return it.
int BankTab::Reported(int result, const char* failure, const char* progress) {
  if (result != 0)
    Notice(TradeFormat(failure, result), kBankRed);
  else
    Notice(progress, kBankBlue);
  return result;
}

int BankTab::Transfer(bool toFutures) {
  const TradeAdapterTable& t = library_.Table();
  const auto call = toFutures ? t.TransferBankToFuture : t.TransferFutureToBank;
  const CZentrikTransferBankField* bank = SelectedBank();
  if (!call || !bank) return -1;
  // Named copies keep the c_str pointers valid until the call has returned.
  const std::string fund = Boxed(view.fundPassword), secret = Boxed(view.bankPassword);
  const double amount = ReadTransferAmount(page_.amount);
  // Unlike a missing function or bank, which leaves the notice alone, a bad amount is told to the
  // user.
  if (amount <= 0) {
    Notice("请正确填写转帐金额。", kBankRed);
    return -1;
  }
  return Reported(call(bank, BankRequestKey(*bank, TradeSystem(t)), fund.c_str(), secret.c_str(), amount),
                  "转帐失败 (%i) ", toFutures ? "正在执行转帐（银行转期货）..." : "正在执行转帐（期货转银行）...");
}

int BankTab::QueryBankBalance() {
  const TradeAdapterTable& t = library_.Table();
  const CZentrikTransferBankField* bank = SelectedBank();
  if (!t.QueryBankBalance || !bank) return -1;
  const std::string fund = Boxed(view.fundPassword), secret = Boxed(view.bankPassword);
  return Reported(t.QueryBankBalance(bank, BankRequestKey(*bank, TradeSystem(t)), fund.c_str(), secret.c_str()),
                  "查银行资金失败 (%i) ", "正在查询银行资金...");
}

int BankTab::QueryFuturesBalance() {
  const TradeAdapterTable& t = library_.Table();
  if (!t.QueryTradingAccount) return -1;
  // Zeroed, so the date is an empty string when the table has no GetTradeDate.
  char date[16] = {};
  if (t.GetTradeDate) t.GetTradeDate(date);
  // Ends the text even if the library filled the whole buffer.
  date[sizeof date - 1] = 0;
  return Reported(t.QueryTradingAccount(date, 0), "查期货资金失败 (%i) ", "正在查询期货资金...");
}

int BankTab::QueryTransferRecord() {
  const TradeAdapterTable& t = library_.Table();
  const CZentrikTransferBankField* bank = SelectedBank();
  if (!t.QueryBankTransferDetail || !bank) return -1;
  auto* record = const_cast<CZentrikTransferBankField*>(bank);
  const int r = t.QueryBankTransferDetail(record, const_cast<char*>(BankRequestKey(*bank, TradeSystem(t))));
  // Goes to the record text because the notice is hidden on the record tab.
  page_.record = r != 0 ? TradeFormat("查询转帐记录失败 (%i) ", r) : std::string("正在查询转帐记录...");
  return r;
}

}  // namespace zenterm
