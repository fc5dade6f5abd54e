/*
 * Builds the bank transfer inputs and mirrors them with a TfrmBank, which holds the values and
 * carries out the steps. Most user actions go through Run: it copies the controls into the form,
 * calls one step and shows the form's fields again. Typing an amount takes a shorter path, in
 * which the form first judges the key and then may rewrite the edited text.
 */
#include "orderclient/shell/bank_pane.h"

#include <QComboBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include <functional>

#include "orderclient/windows/bank_transfer_window.h"

namespace corvord {

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

// The bank names arrive after the window opened: the list is filled again as it drops down.
class DropDownCombo : public QComboBox {
 public:
  using QComboBox::QComboBox;
  std::function<void()> onDropDown;
  // The callback runs before the base call, so the popup opens with the refilled list.
  void showPopup() override {
    if (onDropDown) onDropDown();
    QComboBox::showPopup();
  }
};

// Only the keys the window lets into an amount reach the edit.
class AmountEdit : public QLineEdit {
 public:
  AmountEdit(TfrmBank& form, QWidget* parent) : QLineEdit(parent), form_(form) {}

 protected:
  // Backspace and keys without a single printable character go straight to the edit. A character
  // outside ASCII is put to the form as '\0', since its check takes a plain char.
  void keyPressEvent(QKeyEvent* e) override {
    const QString t = e->text();
    if (e->key() != Qt::Key_Backspace && t.size() == 1 && t[0].isPrint()) {
      const char c = t[0].unicode() < 128 ? static_cast<char>(t[0].unicode()) : '\0';
      // The check receives only the new character, so the form's amount is first brought up to the
      // text before this key.
      form_.edTrMoney = text().toStdString();
      if (!form_.edTrMoneyKeyPress(c)) return;
      // The "0" an emptied amount gets back only holds the place: the first digit takes it over,
      // so an amount can be typed afresh without a leading zero.
      if (c >= '0' && c <= '9' && text() == QLatin1String("0")) selectAll();
    }
    QLineEdit::keyPressEvent(e);
  }

 private:
  TfrmBank& form_;
};

// The list is rebuilt only when its texts differ from the form's, as clearing it would close off
// the current choice for nothing. An index past the end selects nothing: with 3 items, ItemIndex 3
// becomes -1, while 2 picks the last one.
void FillCombo(QComboBox& box, const BankCombo& from) {
  QStringList items;
  for (const std::string& s : from.Items) items << Q(s);
  QStringList shown;
  for (int i = 0; i < box.count(); ++i) shown << box.itemText(i);
  if (shown != items) {
    box.clear();
    box.addItems(items);
  }
  box.setCurrentIndex(from.ItemIndex < box.count() ? from.ItemIndex : -1);
}

// Equal text is left alone because setText moves the cursor to the end and drops the selection and
// undo history, which would disturb someone typing.
void SetText(QLineEdit& edit, const std::string& text) {
  if (edit.text().toStdString() != text) edit.setText(Q(text));
}

}  // namespace

// Run finds the control to focus by object name, so the names given here must match those the form
// puts into FocusedControl.
TBankInputPanel::TBankInputPanel(TfrmBank& form, QWidget* parent) : QWidget(parent), form_(form) {
  setObjectName("panBank");
  auto label = [this](const char* name, const char* caption) {
    auto* l = new QLabel(QString::fromUtf8(caption), this);
    l->setObjectName(name);
    return l;
  };
  auto password = [this](const char* name) {
    auto* e = new QLineEdit(this);
    e->setObjectName(name);
    e->setEchoMode(QLineEdit::Password);
    return e;
  };
  auto* bankName = new DropDownCombo(this);
  bankName->onDropDown = [this] { Run(&TfrmBank::cbBankNameDropDown); };
  cbBankName = bankName;
  cbBankName->setObjectName("cbBankName");
  cbBankAcc = new QComboBox(this);
  cbBankAcc->setObjectName("cbBankAcc");
  edBankPsw = password("edBankPsw");
  edMoneyPsw = password("edMoneyPsw");
  cbTrType = new QComboBox(this);
  cbTrType->setObjectName("cbTrType");
  cbTrType->setToolTip(QString::fromUtf8("切换转帐方向即可刷新可转资金"));
  sbtRefMoney = new QToolButton(this);
  sbtRefMoney->setObjectName("sbtRefMoney");
  sbtRefMoney->setText(QString::fromUtf8("可转资金:"));
  sbtRefMoney->setToolTip(QString::fromUtf8("单击刷新可转资金"));
  sbtRefMoney->setAutoRaise(true);
  edUseMoney = new QLineEdit(this);
  edUseMoney->setObjectName("edUseMoney");
  edUseMoney->setReadOnly(true);
  edTrMoney = new AmountEdit(form_, this);
  edTrMoney->setObjectName("edTrMoney");
  btnSend = new QPushButton(QString::fromUtf8("执行"), this);
  btnSend->setObjectName("btnSend");
  lbBankPsw = label("lbBankPsw", "银行密码:");
  auto* note = label("Label1", "注： 银行密码连续输错3次，该银行帐号就会被银行锁定，需到银行办理相关手续才能继续使用。");
  note->setWordWrap(true);
  note->setStyleSheet("color: blue");
  lbState = label("lbState", "");
  QFont bold = lbState->font();
  bold.setBold(true);
  lbState->setFont(bold);

  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(4, 4, 4, 4);
  grid->addWidget(label("lbBankName", "银行简称:"), 0, 0);
  grid->addWidget(cbBankName, 0, 1);
  grid->addWidget(label("lbBankAccount", "银行帐号:"), 0, 2);
  grid->addWidget(cbBankAcc, 0, 3);
  grid->addWidget(lbBankPsw, 0, 4);
  grid->addWidget(edBankPsw, 0, 5);
  grid->addWidget(label("lbMoneyPsw", "交易密码:"), 0, 6);
  grid->addWidget(edMoneyPsw, 0, 7);
  grid->addWidget(label("lbTrType", "转帐方向:"), 1, 0);
  grid->addWidget(cbTrType, 1, 1);
  grid->addWidget(sbtRefMoney, 1, 2);
  grid->addWidget(edUseMoney, 1, 3);
  grid->addWidget(label("lbTransferMoney", "转帐金额:"), 1, 4);
  grid->addWidget(edTrMoney, 1, 5);
  grid->addWidget(btnSend, 1, 7);
  grid->addWidget(note, 2, 0, 1, 5);
  grid->addWidget(lbState, 2, 5, 1, 3);

  // The activated signal comes only from a user's choice, not from setCurrentIndex, so refilling
  // the lists in ShowFields starts no step.
  connect(cbBankName, &QComboBox::activated, this, [this] { Run(&TfrmBank::cbBankNameChange); });
  connect(cbBankAcc, &QComboBox::activated, this, [this] { TakeFields(); });
  connect(cbTrType, &QComboBox::activated, this, [this] { Run(&TfrmBank::cbTrTypeChange); });
  connect(sbtRefMoney, &QToolButton::clicked, this, [this] { Run(&TfrmBank::sbtRefMoneyClick); });
  connect(btnSend, &QPushButton::clicked, this, [this] { Run(&TfrmBank::btnSendClick); });
  // textEdited is not emitted by setText, so writing the form's corrected amount back does not
  // call this again.
  connect(edTrMoney, &QLineEdit::textEdited, this, [this] {
    form_.edTrMoney = edTrMoney->text().toStdString();
    form_.edTrMoneyChange();
    SetText(*edTrMoney, form_.edTrMoney);
  });
  ShowFields();
}

// While ShowFields is at work the controls are a mix of old and new values; copying them now would
// overwrite fields not yet shown.
void TBankInputPanel::TakeFields() {
  if (showing_) return;
  form_.cbBankName.ItemIndex = cbBankName->currentIndex();
  form_.cbBankAcc.ItemIndex = cbBankAcc->currentIndex();
  form_.cbTrType.ItemIndex = cbTrType->currentIndex();
  form_.edBankPsw = edBankPsw->text().toStdString();
  form_.edMoneyPsw = edMoneyPsw->text().toStdString();
  form_.edTrMoney = edTrMoney->text().toStdString();
}

void TBankInputPanel::ShowFields() {
  showing_ = true;
  FillCombo(*cbBankName, form_.cbBankName);
  FillCombo(*cbBankAcc, form_.cbBankAcc);
  FillCombo(*cbTrType, form_.cbTrType);
  edBankPsw->setEnabled(form_.edBankPswEnabled);
  lbBankPsw->setEnabled(form_.edBankPswEnabled);
  // A sent transfer wiped the passwords: the edits follow.
  if (form_.edBankPsw.empty()) edBankPsw->clear();
  // A password travels from the form to the edit only as a wipe; a non-empty one is not written
  // back.
  if (form_.edMoneyPsw.empty()) edMoneyPsw->clear();
  SetText(*edUseMoney, form_.edUseMoney);
  SetText(*edTrMoney, form_.edTrMoney);
  lbState->setText(Q(form_.lbState));
  showing_ = false;
}

// The order matters: the step must see what the user entered, and its changes must reach the
// controls before the focus moves. ShowFields may enable the bank password edit, and a disabled
// edit cannot take the focus.
void TBankInputPanel::Run(void (TfrmBank::*step)()) {
  TakeFields();
  // Cleared first, so a name left by an earlier step does not move the focus after this one.
  form_.FocusedControl.clear();
  (form_.*step)();
  ShowFields();
  if (form_.FocusedControl.empty()) return;
  if (auto* w = findChild<QWidget*>(Q(form_.FocusedControl))) w->setFocus();
}

}  // namespace corvord
