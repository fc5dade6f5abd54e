// The Qt window of the general order form "通用下单": modeless and above all other windows,
// widgets named as the form's controls, copied from the model after every action and answer
// (Refresh), their events handed to the model. Closing it (退出, Esc, the close box) deletes it.
#pragma once

#include <QWidget>

#include <functional>

#include "onlinetrade/entrust/general_form.h"
#include "onlinetrade/protocol/answers_system.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace deltrex {

class TfrmnewCombineEntrust : public QWidget {
 public:
  TfrmnewCombineEntrust(AnswerContext& context, GeneralFormLists lists, int today, QWidget* parent = nullptr);
  ~TfrmnewCombineEntrust() override;

  GeneralForm& Form() { return form_; }
  // Copies the model to the widgets and moves the focus the last handler asked for.
  void Refresh();
  // What the order answer's focus rule reads of the widgets; the focus it chooses there moves on
  // the next Refresh.
  GeneralFormAnswerState& OrderAnswerState();
  // Runs when the window goes (the main window forgets it).
  std::function<void()> OnClosed;

  QComboBox *ComboBoxExchtype = nullptr, *comboxfutuentrustprop = nullptr, *ComboBoxNewCombineEntrustBs = nullptr,
            *ComboBoxNewCombineEntrustHd = nullptr, *ComboBoxweavetype = nullptr, *ComboBoxtimecondition = nullptr,
            *ComboBoxvolumecondition = nullptr;
  QLineEdit *edtstopPrice = nullptr, *edtcontractcode = nullptr, *edtsecondcode = nullptr,
            *edtnewCombineEntrustPrice = nullptr, *edtnewCombineEntrustAmount = nullptr;
  QDateEdit* DateTimevaliddate = nullptr;
  QCheckBox* chkEntrustHedge = nullptr;
  QPushButton *btnNewCombineEntrust = nullptr, *btnNewEntrustCancel = nullptr, *btnExit = nullptr;
  QToolButton *UpDownStopLossUp = nullptr, *UpDownStopLossDown = nullptr;
  QLabel* StatxHint = nullptr;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QLabel* AddRow(QGridLayout* grid, int row, int column, const FormLabel& label, QWidget* field);
  void Connect();
  QWidget* AnswerFocusWidget(GeneralFormFocus field) const;
  // The widget of a field of the form's model; null for a field without one.
  QWidget* WidgetOf(ModelField field) const;
  // Runs a handler of the model, then refreshes.
  void Run(const std::function<void()>& handler);

  GeneralForm form_;
  GeneralFormAnswerState answerState_;
  std::vector<std::pair<QLabel*, const FormLabel*>> labels_;
  bool refreshing_ = false;
};

}  // namespace deltrex
