// The general order ticket `TCmbDownOrder_Form` ("通用下单"): a small tool window on top of the
// main window for the order kinds the plain ticket does not place (market, stop-loss and
// take-profit orders, combinations and swaps, arbitrage and hedge requests, the terminal's own
// local and sequential spreads), for one account or every member of a batch group. It builds
// the request and hands it to the engine through TGeneralSender. Its geometry, order type and
// locks live in Config.ini [组合窗口]; it frees itself when closed.
#pragma once

#include <QDateEdit>
#include <QImage>
#include <QDialog>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "orderclient/share/base_form.h"
#include "orderclient/windows/general_ticket_send.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;

namespace corvord {

class TsComboBox;
class TsEdit;

// The glyph of the two lock buttons: a closed padlock (locked) or an open one.
QImage LockGlyph(bool locked);

// What the ticket asks of the main window; an absent call does nothing.
struct GeneralTicketHost {
  // The list panel in screen coordinates: the default place of the ticket's bottom-right corner.
  std::function<QRect()> ListPanelRect;
  // "所有挂单" (two columns) or "委托信息" after an order when 自动返回委托 is on.
  std::function<void(bool twoColumns)> ShowOrderList;
  // The ticket became the current ticket (true) or stopped being it.
  std::function<void(bool active)> SetActiveTicket;
  // The active quote board's selected row: contract 1 and, for a combination, contract 2.
  std::function<std::optional<std::pair<std::string, std::string>>()> SelectedQuote;
  std::function<void()> Closed;
};

class TCmbDownOrder_Form : public TXpFatherForm {
 public:
  // prompter and scheduler: the program's message box and timers when none are given.
  TCmbDownOrder_Form(GeneralEngine& engine, std::string configFile, GeneralTicketHost host = {},
                     QWidget* owner = nullptr, Prompter* prompter = nullptr, SendScheduler* scheduler = nullptr);
  ~TCmbDownOrder_Form() override;

  // ---- what other windows call
  void SetOrderType(int orderKind, double stopPrice);
  void SetDirect(const char* text);
  void SetOffset(const char* text);
  char GetOffset() const { return offset_; }
  char GetDirect() const { return direct_; }
  void SetCustomer(const std::string& account);
  bool ClearInput();
  bool FocusInput(QWidget* control);
  bool FocusFirstInput();
  void FillFromPackage(const TISO8583Package& pkg);
  void SetArrowKeys(bool on) { arrowKeys_ = on; }
  // The options dialog rewrote Config.ini: the ticket's own keys are read again.
  void ReloadOptions(const std::string& configIni = {});
  void SetShowButtons(bool show);
  void PlaceOrder(const std::string& account, const std::string& volumeText, char mode);
  bool IsPlainOrderType() const;
  bool IsHotKeyChar(QChar c) const;
  // Writes "总持仓:%d 挂单:%d 可平:%d" and the like into the hint memo.
  void SetHintText(const std::string& text);

  // The ticket's input as an order.
  GeneralOrderInput Input() const;
  char OrderTypeCode() const;
  TGeneralSender& Sender() { return *sender_; }

  // ---- handlers
  void btnEnterClick(char mode);
  void EOrderTypeChange();
  void EMatchConditionChange();
  void ckBrtchClick();
  void ledUserNoExit();
  void ShowVolumeHint();
  void LeaveContract(QLineEdit* edit);

  // ---- controls
  QLabel* lbUserNo = nullptr;
  TsEdit* ledUserNo = nullptr;
  QLabel* lbOrderType = nullptr;
  TsComboBox* EOrderType = nullptr;
  QToolButton* sbtnLockOrderType = nullptr;
  TsEdit* ECode1 = nullptr;
  TsEdit* ECode2 = nullptr;
  QLineEdit* EBs = nullptr;
  QLineEdit* EOl = nullptr;
  QLabel* lbStopLose = nullptr;
  TsEdit* EStopLosePrice = nullptr;
  QWidget* udStopLosePrice = nullptr;
  QLabel* lbPrice = nullptr;
  TsEdit* EPrice = nullptr;
  QWidget* udPrice = nullptr;
  QLabel* lbMatchCondition = nullptr;
  TsComboBox* EMatchCondition = nullptr;
  QToolButton* sbtnLockMatchType = nullptr;
  QLabel* lbEValidTime = nullptr;
  QDateEdit* EValidTime = nullptr;
  TsEdit* EVol = nullptr;
  QWidget* udVol = nullptr;
  QPlainTextEdit* EHint = nullptr;
  QCheckBox* ckBrtch = nullptr;
  QCheckBox* ckHit = nullptr;
  // Quick mode: the quick-order keys may place orders from this ticket.
  QCheckBox* cbkQuick = nullptr;
  QPushButton* btnEnter = nullptr;
  QPushButton* btnCover = nullptr;
  QPushButton* btnAuto = nullptr;
  QPushButton* btnClear = nullptr;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  TsEdit* LabelledEdit(const char* name, const char* caption, QLabel** label = nullptr);
  QWidget* UpDown(const char* name, std::function<void(bool up)> step);
  void Layout();
  void ReadSettings();
  void WriteSettings();
  void ShowHint(const std::vector<std::string>& lines);
  // Leaving the direction or offset field: the waiting lines, emptying the list.
  void ShowPendingHints();
  void SetLock(QToolButton* button, bool locked);
  void StepPrice(TsEdit* edit, bool up);
  void StepVolume(bool up);
  bool PriceKey(TsEdit* edit, QKeyEvent* k);
  void SetDirectCode(char d);
  void SetOffsetCode(char o);
  void KeepOnScreen();

  GeneralEngine& engine_;
  std::string configFile_;
  GeneralTicketHost host_;
  std::unique_ptr<Prompter> ownPrompter_;
  std::unique_ptr<SendScheduler> ownScheduler_;
  std::unique_ptr<TGeneralSender> sender_;
  char direct_ = '\0';
  char offset_ = '\0';
  bool arrowKeys_ = false;
  bool buttonsShown_ = true;
  // The message on show (an engine or refusal hint), and the lines waiting under the key letters.
  std::string message_;
  std::vector<std::string> hintList_;
};

}  // namespace corvord
