// The bank-futures transfer logic behind the transfer window: the group 1 0x2080 requests, the
// replies (0x3080) and the pushes of transfers started at the bank (0x9080), the customer's bank
// accounts and the transfer records, and the texts of the bank's codes. Main thread only; the
// lock still guards the two maps as the window reads them.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "orderclient/comm/field_package.h"
#include "orderclient/share/trading_records.h"
#include "platform/clock.h"

namespace corvord {

enum class BankTextKind { Organiger, Direct, DeviceId, State, Msg, BankId };

// What the transfer needs of the engine. The passwords it hands out are never logged or shown.
class BankTransferLink {
 public:
  virtual ~BankTransferLink() = default;
  // The group 1 request header (FIDs 1, 2, 3, 4 and 7).
  virtual void SetUserHeader(TISO8583Package& pkg) = 0;
  virtual bool SendTrade(const TISO8583Package& pkg) = 0;
  virtual std::string LoginAccount() = 0;
  // The trading password of the login session.
  virtual std::string SessionPassword() = 0;
  // The customer map's name of the account; empty when unknown.
  virtual std::string CustomerName(const std::string& account) = 0;
  // Data folder + Config.ini [系统设置] ErrorFile (default "ErrorCode.dat").
  virtual std::string ErrorCodeFile() = 0;
  // What FID 13 carries when the bank takes no password from the terminal (7 ASCII characters
  // agreed with the transfer server; Config.ini [系统设置] BankPasswordPlaceholder).
  virtual std::string BankPasswordPlaceholder() = 0;
  // The failed-request window's handler of failed transfer replies and pushes; empty clears it.
  virtual void SetFailedSink(std::function<void(const std::string&)> sink) = 0;
  virtual plat::DateTime Now() = 0;
};

// The key, section and default of the placeholder in Config.ini.
inline constexpr const char* kBankPasswordPlaceholderKey = "BankPasswordPlaceholder";
inline constexpr const char* kBankPasswordPlaceholderDefault = "0000000";

class TDM;
class TfrmMsgDeal;

// The data module and the failed-request window as the transfer sees them.
class DataModuleBankLink final : public BankTransferLink {
 public:
  DataModuleBankLink(TDM& dm, TfrmMsgDeal& msgDeal) : dm_(dm), msgDeal_(msgDeal) {}
  void SetUserHeader(TISO8583Package& pkg) override;
  bool SendTrade(const TISO8583Package& pkg) override;
  std::string LoginAccount() override;
  std::string SessionPassword() override;
  std::string CustomerName(const std::string& account) override;
  std::string ErrorCodeFile() override;
  std::string BankPasswordPlaceholder() override;
  void SetFailedSink(std::function<void(const std::string&)> sink) override;
  plat::DateTime Now() override { return plat::LocalNow(); }

 private:
  TDM& dm_;
  TfrmMsgDeal& msgDeal_;
};

class TBankTrans {
 public:
  // Sends the "67" and "66" requests at once.
  explicit TBankTrans(BankTransferLink& link);
  ~TBankTrans();
  TBankTrans(const TBankTrans&) = delete;
  TBankTrans& operator=(const TBankTrans&) = delete;

  std::function<void(const std::string& amount, const std::string& message)> OnMessage;
  std::function<void(const TBankCash& record)> OnCash;
  std::function<void(const std::vector<const TBankCash*>& records)> OnCashList;

  void QueryAccountsAndRecords();
  bool SendRequest(const std::string& bankName, const std::string& bankAccount, const std::string& password,
                   const std::string& amount, const std::string& code);
  void HandleReply(const TISO8583Package& pkg);

  // For Msg the bank id picks the error-code file's section.
  std::string BankText(BankTextKind kind, std::string_view code, std::string_view bankId = {}) const;
  static std::string TableText(BankTextKind kind, std::string_view code);
  // "0" to "5".
  static std::string BankIdOf(std::string_view bankName);
  std::string ErrorText(std::string_view bankId, std::string_view code) const;

  std::vector<std::string> GetBankNames() const;
  std::vector<std::string> GetBankAccounts(std::string_view bankName) const;
  void ReportAllRecords();
  const TBankCustomer* FindBankAccount(const std::string& key) const;
  const TBankCash* FindRecord(const std::string& key) const;
  int RecordCount() const;

 private:
  void AddCashRecord(const TISO8583Package& pkg);
  void HandleBalance(const TISO8583Package& pkg);
  void AddBankAccount(const TISO8583Package& pkg);

  BankTransferLink& link_;
  mutable std::recursive_mutex lock_;
  std::map<std::string, std::unique_ptr<TBankCustomer>> accounts_;
  std::map<std::string, std::unique_ptr<TBankCash>> records_;
};

}  // namespace corvord
