// The order ticket "委托下单": one row of input fields at the bottom of the main window (direction,
// contract, volume, price, open/close, an optional trigger, an account or batch group and the batch
// steps) and the buttons that submit it as a normal, parked or automatic order. The fields stand
// in the user's field order; the hint line shows what a field expects and what the engine reports.
// The submission itself is TicketSubmit's. GUI thread only.
#pragma once

#include <QDialog>
#include <QLineEdit>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "orderclient/share/own_edits.h"
#include "orderclient/windows/batch_groups.h"
#include "orderclient/windows/ticket_fields.h"
#include "orderclient/windows/ticket_submit.h"
#include "platform/wintypes.h"

class QCheckBox;
class QComboBox;
class QFrame;
class QKeyEvent;
class QLabel;
class QListWidget;
class QPushButton;
class QTimer;
class QToolButton;

namespace corvord {

class TsComboBox;
class TsEdit;
class TShapeBtn;

// What the main window does for the ticket.
class TicketHost {
 public:
  virtual ~TicketHost() = default;
  // The main window's action "显示下单栏" is checked.
  virtual bool OrderBarShown() = 0;
  // The main window is visible: the idle minutes count only then.
  virtual bool MainVisible() = 0;
  // Runs a main-window action by its caption ("所有挂单", "委托信息", "系统锁定").
  virtual void RunAction(const std::string& caption) = 0;
  virtual void SetHoldVolText(const std::string& text) = 0;
  virtual void SetHoldVolVisible(bool visible) = 0;
  // With ChgSelMarket on: the quote board focuses (or adds) the contract, the bound quote window
  // shows it.
  virtual void ShowContract(const std::string& code) = 0;
  // The ticket was entered: it is the current ticket.
  virtual void TicketEntered() = 0;
};

// A labelled edit: the label stands above the edit and moves with it.
// Typed or pasted whole or not at all (an account or a contract cut short is another one).
class TicketLabeledEdit : public TsEdit {
 public:
  TicketLabeledEdit(const QString& caption, int maxLength, QWidget* parent);
  QLabel* EditLabel;
};

// Two arrows that step their edit through its wheel handlers; the up-down never moves itself.
class TicketUpDown : public QWidget {
 public:
  explicit TicketUpDown(QWidget* parent);
  std::function<void(bool up)> OnStep;
  bool arrowKeys = true;
  QToolButton *up, *down;
};

class TDownOrder_Form : public QWidget {
 public:
  TDownOrder_Form(TicketEngine& engine, TicketPrompter& prompter, TicketTimer& timer, const TicketOptions& options,
                  BrtchGroupList& groups, TicketHost& host, std::string dataFolder, QWidget* parent = nullptr);
  ~TDownOrder_Form() override;
  // After the options dialog stored new values; with AutoLock off the idle count stops.
  void SetOptions(const TicketOptions& options);
  const TicketOptions& Options() const { return options_; }

  // ---- operations other windows call
  void btnEnterClick(const std::string& senderName);
  // adaptToday: 平今平昨自适应 holds for this order even when the option is off.
  void SubmitOrder(const std::string& account, const std::string& volText, bool market, char submitMode,
                   bool adaptToday = false);
  char GetOffset() const { return offset_; }
  char GetDirect() const { return direct_; }
  char GetTriggerCondition() const { return triggerCondition_; }
  std::string GetCode() const;
  // The contract the price field was last filled for; with 仅合约改变时获取价格 the price is
  // filled again only for another contract.
  const std::string& LastFilledCode() const { return lastFilled_; }
  void SetLastFilledCode(const std::string& code) { lastFilled_ = code; }
  void SetDirect(std::optional<std::string> text);
  void SetOffset(std::optional<std::string> text);
  void SetTriggerCondition(char c);
  void SetTriggerMode(char c);
  void SetCustomer(const std::string& text);
  void FillFromPackage(const TISO8583Package* pkg);
  void FillPrice(const RecSingleQuote& quote);
  void ClearInput();
  void FocusItem(int n);
  QWidget* GetNthInput(int n);
  QWidget* GetFirstInput();
  QWidget* GetLastInput();
  void SetHintText(const std::optional<std::string>& text, bool startTimer);
  void ShowAvailableVolume(const std::string& contract);
  void RefreshHoldVol();
  void ApplyHoldVolStyle();
  void SetHoldVolCaptions(std::int32_t buy, std::int32_t sell);
  void SetShowButtons(bool show);
  void SetArrowKeys(bool on);
  void SelectPriceTail(QLineEdit* edit);
  void SetQuickColors(bool on);
  // The field list was built or bound again: the labelled edits go back to the window colour
  // (quick mode recolours them when it is next switched).
  void WindowColourLabelledEdits();
  // ---- field order
  const std::vector<std::string>& FieldNames() const { return fieldNames_; }
  void SetFieldNames(std::vector<std::string> names);
  bool LoadDefaultFieldNames();   // from DefDownOrderList.dat; false: unchanged
  QWidget* FindFieldControl(const std::string& name) const;
  void ArrangeFields();
  // The left panel's minimum size: what its visible controls reach.
  void FitLeftPanel();
  void SaveFieldNames();
  std::string DataFolder() const { return dataFolder_; }
  // ---- idle lock: every message of the application while the main window shows
  void ServeIdleLock(bool userInput);
  void LockMinuteElapsed();
  IdleLock& Idle() { return idle_; }
  // ---- user actions the widgets run
  void cbxIfClick();
  void ckBrtchClick();
  void cbkQuickClick();
  void CodeExit();
  void CustomerExit();
  void PriceEnter(QLineEdit* edit);
  void VolumeEnter();
  // The ticket's panels were entered or clicked: it becomes the current ticket, and its account
  // or group field chooses the current account.
  void EnterTicket();
  void Step(QLineEdit* edit, bool up);
  TicketSubmit& Submitter() { return submit_; }

  // ---- controls
  QWidget *panLeft, *panClient;
  QCheckBox *cbxIf, *cbkEOL, *cbkQuick, *ckBrtch;
  QLabel* EHint;
  TicketLabeledEdit *EBs, *EOl, *ledTriggerCondition, *ledCustomer, *ECode;
  QFrame *panTriggerMode, *panVol, *panPrice, *panTriggerPrice, *panVolMultiple, *panDxVol, *panDxPrice, *panCount;
  TsComboBox* ledTriggerMode;
  TsEdit *EVol, *EPrice, *ledTriggerPrice, *sedVolMultiple, *sedDxVol, *sedDxPrice, *sedCount;
  TicketUpDown *udVol, *udPrice, *udTriggerPrice, *udVolMultiple, *UpDown1, *UpDown2, *UpDown3;
  QLabel* sbtnCode;
  QPushButton *btnEnter, *btnSetSort, *btnCover, *btnAuto, *btnBB, *btnBA, *btnAB, *btnAA;
  TShapeBtn *stBidHoldVol, *stAskHoldVol;
  QTimer *Timer1, *timLockSleep;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  // Enter, and the arrow keys the options make Tab keys, move to the next or previous field.
  bool MoveFocusByKey(QWidget* field, const QKeyEvent& key);

 private:
  QFrame* MakePanel(const QString& caption, QWidget* edit, QWidget* upDown);
  TsEdit* MakeEdit(int maxLength, const QString& text = {});
  bool BatchAvailable() const;
  bool GroupMode() const;
  TicketInput ReadInput() const;
  // The hint for a typed character the number field has no use for, nullptr when it takes it.
  const char* NumberFieldRefusing(QObject* field, char key) const;
  void InputFieldsFilter(QObject* watched, int key, const QString& text, bool& swallow);
  std::vector<QWidget*> Inputs();

  TicketEngine& engine_;
  TicketOptions options_;
  BrtchGroupList& groups_;
  TicketHost& host_;
  std::string dataFolder_;
  TicketSubmit submit_;
  IdleLock idle_;
  char direct_ = '\0';
  char offset_ = '\0';
  char triggerMode_ = '\0';
  char triggerCondition_ = '\0';
  double triggerPrice_ = -1.0;
  std::string lastFilled_;
  std::vector<std::string> fieldNames_;
  std::vector<QWidget*> formFields_;   // in the form's order
  std::function<bool(plat::MSG&)> previousHook_;
};

// "下单项顺序设置": the ticket's field names in order, moved up and down, the default order, and
// "确定" that gives the ticket the shown order, arranges it and saves it.
class TDownOrder_Setup_Form : public QDialog {
 public:
  TDownOrder_Setup_Form(TDownOrder_Form& ticket, QWidget* parent = nullptr);
  void Button1Click();   // 默认(&M)
  void Move(bool up);    // 前移↑ / 后移↓
  void Button4Click();   // 确定

  QListWidget* ListBox1;
  QPushButton *Button1, *Button2, *Button5, *Button4, *Button3;

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void Fill(const std::vector<std::string>& names, int selected);
  TDownOrder_Form& ticket_;
};

}  // namespace corvord
