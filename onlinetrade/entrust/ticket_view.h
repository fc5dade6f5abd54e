// The Qt face of the normal order ticket and of the order log page: widgets named as the main
// window's controls, copied from the model after every action and answer (Refresh), and their
// events handed to the ticket. No logic of its own.
#pragma once

#include <QWidget>

#include <functional>
#include <utility>
#include <string>
#include <utility>
#include <vector>

#include "onlinetrade/entrust/normal_ticket.h"
#include "onlinetrade/entrust/order_log_viewer.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace deltrex {

class InputFieldRegistry;

class NormalTicketView : public QWidget {
 public:
  // `registry` (may be null) gets the code, amount and price checks under the ticket's form key.
  NormalTicketView(NormalTicket& ticket, AnswerContext& context, InputFieldRegistry* registry,
                   QWidget* parent = nullptr);

  // Copies the model's controls to the widgets and hands pending re-check marks to the registry.
  void Refresh();
  // The label of a ticket field; null for others.
  QLabel* FieldLabel(const TicketField& field) const;
  // The input of a ticket field; null for others.
  QWidget* FieldWidget(const TicketField& field) const;

  QComboBox *ComboBoxNormalEntrustCode = nullptr, *ComboBoxNormalEntrustBs = nullptr,
            *ComboBoxNormalEntrustHd = nullptr;
  QLineEdit *EdtNormalEntrustAmount = nullptr, *EdtNormalEntrustPrice = nullptr;
  QCheckBox* chkEntrustHedge = nullptr;
  QPushButton *BtnNormalEntrust = nullptr, *BrnNormalEntrustCancel = nullptr;
  // The contract's figures beside the fields, and the horizontal style's row of them.
  QWidget *hintPanel = nullptr, *acrossPanel = nullptr;

 protected:
  // Entering a ticket field rebuilds the open/close list.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // The constructor's steps: the fields in their grid, the two hint panels, the fields' signals,
  // the checks as the fields are left.
  void BuildFields(QGridLayout* grid);
  QWidget* Stepper(const char* name, QLineEdit* edit, std::function<void(bool)> click);
  void BuildHintPanel(QGridLayout* grid);
  void BuildAcrossPanel(QGridLayout* grid);
  void ConnectFields();
  void RegisterChecks();
  QLabel* AddLabel(const char* name, const ControlState& state);
  void Edited(const TicketField& field, const QString& text);
  QWidget* WidgetOf(ModelField field) const;
  void Entered(QObject* watched);

  NormalTicket& ticket_;
  AnswerContext& c_;
  InputFieldRegistry* registry_;
  std::vector<std::pair<QLabel*, const ControlState*>> labels_;
  // Each field's widget and the caption beside it.
  struct FieldRow {
    TicketField field;
    QWidget* widget;
    QLabel* label;
  };
  std::vector<FieldRow> fieldRows_;
  bool refreshing_ = false;
};

// The page "委托日志": date picker, query button and the memo.
class OrderLogPage : public QWidget {
 public:
  OrderLogPage(AnswerContext& context, QWidget* parent = nullptr);
  void BitBtnQueryOrderLogClick();

  QDateEdit* DateTimePickerOrderLog = nullptr;
  QPushButton* BitBtnQueryOrderLog = nullptr;
  QPlainTextEdit* mmoOrder = nullptr;

 private:
  AnswerContext& c_;
};

}  // namespace deltrex
