// The bank-futures transfer page's events and the margin-monitoring centre's account: the banks
// of the transfer at login (their list, account numbers and changes), the minimum that stays in
// the futures account (which ends the login sequence), balances, transfer results and the
// transfer record, and the centre's statement site opened in the desktop's browser.
//
// The handlers work on the session's bank array and a model of the bank page; what they need of
// the trading panel comes through BankEventHost. The dispatcher hands every posted record back
// after the handler. GUI thread only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/core/earray.h"
#include "analysis/trading/trade_records.h"

namespace zenterm {

class TradeLibrary;

// Every character but the last four as '*'; four characters or fewer stay whole.
std::string MaskBankAccount(std::string_view account);
// The bank box's item: "name masked-number" (full) or the name alone; UTF-8.
std::string BankItemText(const CZentrikTransferBankField& bank, bool full);
// Every byte outside the unreserved set (letters, digits, "-._~") as %XX.
std::string PercentEncode(std::string_view bytes);
// The statement site's address for the account; empty unless site is an http or https address.
std::string CfmmcAddress(std::string_view site, const CZentrikCfmmcField& account);
// The centre's site: [UI] CFMMCSite of the program-wide Consign.ini.
inline constexpr char kDefaultCfmmcSite[] = "https://investorservice.cfmmc.com";
std::string CfmmcSite();

// What the bank handlers need of the trading panel.
class BankEventHost {
 public:
  virtual ~BankEventHost() = default;
  // The library the bank requests go through.
  virtual TradeLibrary& Library() = 0;
  virtual int PanelState() const = 0;
  virtual bool ReloginRunning() const = 0;
  // Condition orders, pending orders or stop items wait for the user's review.
  virtual bool LoginReviewWanted() const = 0;
  // Fills the review list and shows the review page (state 9).
  virtual void ShowLoginReview() = 0;
  // The review page's 确认 without the user: automatic orders on, the first trading tab.
  virtual void ConfirmLoginReview() = 0;
  // The login page's progress label.
  virtual void ShowProgress(std::string_view text) = 0;
  // Posts WM_TRADE_EVENT with the code and LPARAM 0 to the frame.
  virtual void PostEvent(std::uint32_t code) = 0;
  // The query page shows its statement tab (state 16, second tab).
  virtual bool StatementTabShown() const = 0;
  virtual void ShowQueryNotice(std::string_view text, std::uint32_t color) = 0;   // Label22
  virtual int ShowBox(std::string_view text, std::string_view caption, unsigned flags) = 0;
  // The account's Consign.ini; empty without an account.
  virtual std::string AccountConsign() const = 0;
  // Opens an address in the desktop's browser; false when it could not be started.
  virtual bool OpenAddress(const std::string& url) = 0;
};

// The bank page as the handlers leave it.
struct BankPage {
  std::vector<std::string> items;   // XPComboBoxBank, one per bank of the array
  int selected = -1;
  std::string notice;               // LabelBankNotice
  std::uint32_t noticeColor = 0xFF0000;
  std::string futuresBalance = "待查";   // PanelBank2
  std::string bankBalance = "待查";      // PanelBank3
  std::string amount;               // XPPriceEditBank2
  std::string record;               // XPMemoBank
  int minimum = 0;                  // PanelBank.Tag: yuan that stay in the futures account
};

inline constexpr std::uint32_t kBankRed = 0x0000FF;
inline constexpr std::uint32_t kBankBlue = 0xFF0000;

class TradeBankEvents {
 public:
  TradeBankEvents(BankEventHost& host, EArray<CZentrikTransferBankField>& banks) : host_(host), banks_(banks) {}

  // Event 23: one bank, or the end of the list (also its error variant).
  void OnBank(bool error, const void* record);
  // Event 37: the account number of one bank, or the end.
  void OnBankAccount(bool error, const void* record);
  // Event 38: a bank's data changed.
  void OnBankChanged(const void* record);
  // Event 36: the minimum that stays in the account; ends the login sequence.
  void OnTransferLimit(bool error, const void* record);
  void OnBankBalance(bool error, const void* record);      // 24
  void OnTransferDetail(bool error, const char* payload);  // 25: file name
  // 26 (bank to futures) and 27 (futures to bank).
  void OnTransferDone(bool toFutures, bool error, const char* text);
  void OnCfmmc(bool error, const void* record);            // 35

  // A new login empties the banks.
  void Reset();

  BankPage page;

 private:
  void BankListEnd();
  void LimitStep();
  int FirstBankWithoutAccount() const;
  int FindBank(const char* code) const;
  void RemoveBank(int index);
  void SetNotice(std::string text, std::uint32_t color);

  BankEventHost& host_;
  EArray<CZentrikTransferBankField>& banks_;
};

}  // namespace zenterm
