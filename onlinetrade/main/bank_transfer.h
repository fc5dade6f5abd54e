// The bank-futures transfer page: the fund-password proof that unlocks it, the bank and
// direction checks, the two input layouts (older back ends and "2006" with its bank-password
// mode), the transfer itself, its records with paging and the limits and kept funds it asks
// for. The answers (answers_bank, answers_client) write the page's controls in `SessionModel`;
// this side checks and asks. Passwords live in the page's controls only while the page needs
// them and are never logged. No widgets: the window binds them. GUI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "onlinetrade/protocol/answers_client.h"

namespace deltrex {

// Amounts in ten-thousandths of a yuan, so that typed amounts compare without float drift.
// Accepts an optional sign, digits, one '.', digits and thousands commas; blanks around are
// ignored; nothing else. Digits past the fourth decimal are dropped.
std::optional<std::int64_t> ParseAmount(std::string_view text);
// Two typed amounts that count as the same: less than 0.001 apart.
bool AmountsAgree(std::int64_t a, std::int64_t b);
// The amount as the back end takes it: two decimals, rounded half away from zero.
std::string AmountText(std::int64_t tenThousandths);

// What the certificate re-check before a transfer tells: whether the key's check passed and,
// when it did, the certificate as text for the comparison with the login's.
struct CertificateRecheck {
  bool Passed = false;
  std::string CertificateText;
};

// The text a combo shows: its selected item, or its own text when none is selected.
std::string ComboShownText(const SessionModel::Control& combo);

// The "2006" back end's bank-password mode: login answer field 32.
inline const std::string& BankPasswordMode(const TROperator& op) { return op.BillParam4; }
// The "2006" input layout: a "2006" back end whose bank-password mode is not "1".
bool UsesNewerBankLayout(const TROperator& op);

// The transfer bank table's entry for a bank id: its 5401 fields 3 and 1 joined by ','; empty
// when no entry before the table's closing empty one matches.
std::string FindTransferBank(const SessionModel& m, std::string_view bankId);

inline constexpr const char* kBankRegistryKey = "frmMainBank";

struct BankPageState {
  int CurrentsStart = 0, CurrentsEnd = 0;   // YYYYMMDD
  std::string KeyboardTarget;               // "1" fund password, "2" bank password
  bool LeaveToAmount = false;               // Enter in the fund password on the "2006" layout
  bool TransferDone = false;
  bool TransferAfterProof = false;          // 确认 proves a typed fund password first

};

class BankTransfer {
 public:
  // `now` counts seconds on a clock that never goes back; `recheck` runs the USB-key check
  // again (asking for the PIN) on a certificate session; `loginCertificate` is the text the
  // login's check left.
  BankTransfer(AnswerContext& c, std::function<double()> now, std::function<CertificateRecheck()> recheck = {},
               std::string loginCertificate = {});

  BankPageState& State() { return s_; }
  void SetLoginCertificate(std::string text) { loginCertificate_ = std::move(text); }

  // Request bodies.
  std::string FundPasswordBody() const;
  std::string TransferBody() const;   // empty when an amount is unreadable
  std::string CurrentsBody(std::string_view start, std::string_view end, std::string_view position) const;
  std::string LimitsBody() const;
  std::string GuaranteeBody() const;

  // Senders.
  bool QueryBankAccounts();
  bool QueryBankCurrents(std::string_view position = "999999999");
  bool QueryGuaranteeFund();
  bool QueryLimits();

  // The page locked as at start and after 取消 with empty amounts.
  void Lock();
  // The refresh command on this page: funds, banks and, once unlocked, the first records page.
  void Open(const std::function<bool()>& queryFund);
  // Enter in the fund password (and a click on the input panel on older back ends).
  bool ProveFundPassword();
  // The proof's answer: a transfer waiting for it goes out once it passed.
  void FundPasswordChecked(bool ok);
  // Up/Down/Enter in the fund password on the "2006" layout; true when handled here.
  bool FundPasswordKey(int key);
  // Leaving the bank combo: false (focus back at the fund password) when the bank is unknown.
  bool ComboBoxBankIdExit();
  bool ComboBoxBusinFlagExit();
  // The direction combo changed (both layouts).
  void ComboBoxZzTypeChange();
  // The registry checks of the amount and its confirmation when the user moves past them.
  bool AmountExit();
  bool ConfirmationExit();
  // The bank combo's registry check: 5404 for the chosen bank, or refused without banks.
  bool BankComboCheck();
  bool DirectionComboCheck();
  void btnBankReqClick();
  void btnBankCancelClick();
  void btnQueryBankCurrentsClick();
  // Down or PageDown on the records list; true when a next page was asked.
  bool dxTreeListBankCurrentsKeyDown(int key);
  void EdtClientMovePassEnter() { s_.KeyboardTarget = "1"; }
  void edtClientBankPassEnter() { s_.KeyboardTarget = "2"; }
  // The "2006" layout's rows and tab order at window creation; nothing on older layouts.
  void ResetTabsBankInput();
  bool Newer() const;

 private:
  bool Send(TFunctionNumber fn, std::string body);
  void Refuse(std::string_view text, BoxType type = BoxType::Warning);
  void StatusError(std::string_view text);
  bool HasBank(std::string_view id) const;
  const std::string* BankRow(std::string_view id) const;
  std::string BankId() const;
  std::string Direction() const;
  void Input(SessionModel::Control& input, bool enabled);
  void Layout(std::initializer_list<SessionModel::Control*> order);
  void BankPasswordCheck();
  // The "2006" layout's password rows and amounts for a direction.
  void NewerDirectionLayout(const std::string& dir);
  // The transfer carries the fund password: every direction of the older layout, 期转银 on the
  // "2006" one.
  bool FundPasswordAsked() const;
  // Overwrites a password field's bytes before emptying it.
  void WipeControl(SessionModel::Control& control);
  bool Throttle();

  AnswerContext& c_;
  SessionModel& m_;
  std::function<double()> now_;
  std::function<CertificateRecheck()> recheck_;
  std::string loginCertificate_;
  BankPageState s_;
  double lastQuery_ = 0;
  bool queried_ = false;
};

}  // namespace deltrex
