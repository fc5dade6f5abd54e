// The transfer page "转帐F10", the scheduled-withdrawal page of "TabsServers" and the password
// page "密码F12": thin widgets bound to the fields of `BankModel` that BankTransfer,
// ScheduledWithdrawal, PasswordPages and the answers write.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "onlinetrade/main/bank_transfer.h"
#include "onlinetrade/main/pages/focus_targets.h"
#include "onlinetrade/main/password_pages.h"
#include "onlinetrade/main/withdrawal.h"
#include "onlinetrade/protocol/session_model.h"

class QBoxLayout;
class QDateEdit;
class QGridLayout;
class QLabel;
class QLineEdit;
class QObject;
class QPushButton;
class QTabWidget;
class QVBoxLayout;
class QWidget;

namespace deltrex {

class BankKeyboardTargets;
class PageFrame;
enum class FramePage;
class TCustomNewList;

// What the pages need of the window beyond the frame.
class BankHost {
 public:
  // A new page on a tab control of the window, found by name like the window's own pages.
  virtual QWidget* AddPage(QTabWidget* control, FramePage page, const char* caption) = 0;
  // The trading panel's page control: showing the transfer or the service page queries it.
  virtual QTabWidget* MainPageControl() = 0;
  // The list shows the rows of `state` from now on.
  virtual void BindListModel(TCustomNewList* list, ListState* state) = 0;

 protected:
  ~BankHost() = default;
};

class BankController {
 public:
  BankController(PageFrame& frame, BankHost& host);
  ~BankController();

  // The pages' widgets on the frame's pages, after the lists exist.
  void Build();
  // The widgets again from their fields.
  void Sync();

  BankTransfer& Transfer() { return *bankTransfer_; }
  ScheduledWithdrawal& Withdrawal() { return *withdrawal_; }
  PasswordPages& Passwords() { return *passwordPages_; }
  // The certificate text the login's check left; each transfer on a certificate session
  // compares the key's certificate with it.
  std::string LoginCertificateText;
  // The key check before a transfer (the PIN asked again); tests put a fake here.
  std::function<CertificateRecheck()> CertificateCheck;
  // The withdrawal's fund-password dialog; tests put a fake here.
  FundPassDialog EnterFundPass;
  // 修改 on the transfer page: the fund-password change dialog.
  void btnModiDrawPassClick();
  // SessionHost
  void QueryBankCurrents();
  void QueryGuaranteeFund();
  void BtnQueryBaspeakFundClick();
  void BankChosen();

 private:
  struct TransferFields;
  QWidget* Reg(QWidget* w, const char* name, const ControlState* state);
  // A button whose click runs the handler and repaints the window from the model.
  QPushButton* Button(QWidget* page, QBoxLayout* into, const char* name, const ControlState* state,
                      const char* caption, std::function<void()> onClick);
  // A date picker's name and the date it sets.
  using DateField = std::pair<const char*, int*>;
  // The query's start and end pickers, not yet placed.
  std::pair<QDateEdit*, QDateEdit*> DateRange(QWidget* page, DateField from, DateField to);
  void BuildBankPage();
  TransferFields BuildTransferFields(QWidget* page, QGridLayout* grid);
  void ConnectTransferFields(const TransferFields& f);
  void RegisterTransferChecks(const TransferFields& f);
  void PassMarks();
  void BuildTransferFigures(QWidget* page, QGridLayout* info);
  void BuildBankRecords(QWidget* page, QVBoxLayout* v);
  void BuildWithdrawalPage();
  void BuildReservationForm(QWidget* page, QVBoxLayout* v);
  void ConnectReservationEnter(QWidget* group, const std::vector<QWidget*>& lists, const std::vector<QLineEdit*>& edits);
  void BuildReservationList(QWidget* page, QVBoxLayout* v, QLabel* help);
  void BuildPasswordPage();
  CertificateRecheck RecheckCertificate();

  PageFrame& frame_;
  BankHost& host_;
  std::unique_ptr<BankTransfer> bankTransfer_;
  std::unique_ptr<ScheduledWithdrawal> withdrawal_;
  std::unique_ptr<PasswordPages> passwordPages_;
  std::unique_ptr<BankKeyboardTargets> bankKeyboard_;
  // Each widget of the pages with the field it shows.
  std::vector<std::pair<QWidget*, const ControlState*>> bankBindings_;
  // The bound widgets and the reservations list, for the focus requests.
  FocusTargets focus_;
  // The context of the pages' connections: gone before the members they use.
  std::unique_ptr<QObject> signals_;
};

}  // namespace deltrex
