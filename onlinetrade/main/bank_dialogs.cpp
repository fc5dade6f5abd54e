/*
 * Builds and runs two modal dialogs, one asking for a password and an amount, the other for an old
 * password and a new one typed twice. Each Show function creates its form on the stack and returns
 * true only when it closes with `mrOk`. The first hands its entries back to the caller; the second
 * leaves the judgement to PasswordPages and stays open until that accepts or the user cancels.
 */
#include "onlinetrade/main/bank_dialogs.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/modal_form.h"

namespace deltrex {

namespace {

QLineEdit* MaskedEdit(QWidget* parent, const char* name, int maxLength) {
  auto* e = new QLineEdit(parent);
  e->setObjectName(name);
  // Only the display is masked; `text()` still returns the typed characters.
  e->setEchoMode(QLineEdit::Password);
  e->setMaxLength(maxLength);
  return e;
}

// Overwrites what a password field held before the dialog goes.
void Wipe(QLineEdit* e) {
  QString blank(e->text().size(), QChar(' '));
  e->setText(blank);
  e->clear();
}

}  // namespace

TfrmEnterFundPass::TfrmEnterFundPass(QWidget* parent) : QDialog(parent) {
  setObjectName("TfrmEnterFundPass");
  setWindowTitle(QString::fromUtf8("请输入资金密码："));
  auto* form = new QFormLayout(this);
  edt1 = MaskedEdit(this, "edt1", 32);
  edt2 = new QLineEdit(this);
  edt2->setObjectName("edt2");
  form->addRow(QString::fromUtf8("资金密码："), edt1);
  form->addRow(QString::fromUtf8("取款金额："), edt2);
  auto* buttons = new QHBoxLayout;
  btn1 = new QPushButton(QString::fromUtf8("确定"), this);
  btn2 = new QPushButton(QString::fromUtf8("取消"), this);
  btn1->setObjectName("btn1");
  btn2->setObjectName("btn2");
  buttons->addWidget(btn1);
  buttons->addWidget(btn2);
  form->addRow(buttons);
  // `done` closes the form with the platform's own result codes, which the Show functions compare
  // against.
  connect(btn1, &QPushButton::clicked, this, [this] { done(plat::mrOk); });
  connect(btn2, &QPushButton::clicked, this, [this] { done(plat::mrCancel); });
  connect(edt1, &QLineEdit::returnPressed, this, [this] { edt2->setFocus(); });
  edt2->installEventFilter(this);
}

TfrmEnterFundPass::~TfrmEnterFundPass() { Wipe(edt1); }

// Filters typing in the amount field: true drops a key, false lets the edit have it.
bool TfrmEnterFundPass::eventFilter(QObject* watched, QEvent* event) {
  if (watched == edt2 && event->type() == QEvent::KeyPress) {
    auto* k = static_cast<QKeyEvent*>(event);
    if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
      btn1->setFocus();
      // Swallowed so that the dialog does not also take Enter as a press of its default button.
      return true;
    }
    QString t = k->text();
    // Tested early because Backspace carries a control character as its text and might be dropped
    // below.
    if (k->key() == Qt::Key_Backspace) return false;
    // The limit of 128 keeps the cast to char exact. An é, code 233, fails it, has text and is
    // therefore dropped.
    if (t.size() == 1 && t[0].unicode() < 128 && WithdrawAmountKeyAccepted(static_cast<char>(t[0].unicode())))
      return false;
    // Navigation keys without text pass; every other typed key is dropped.
    return !t.isEmpty();
  }
  return QDialog::eventFilter(watched, event);
}

// `entry` works both ways: its amount fills the field, and both values are written back even after
// a cancel, so callers must look at the result first.
bool ShowEnterFundPass(QWidget* parent, FundPassEntry& entry) {
  TfrmEnterFundPass form(parent);
  form.edt2->setText(QString::fromStdString(entry.Amount));
  bool ok = plat::ShowModalForm(form) == plat::mrOk;
  entry.Password = form.edt1->text().toStdString();
  entry.Amount = form.edt2->text().toStdString();
  return ok;
}

TfrmModiMovePass::TfrmModiMovePass(PasswordPages& pages, QWidget* parent) : QDialog(parent), pages_(pages) {
  setObjectName("TfrmModiMovePass");
  setWindowTitle(QString::fromUtf8("转帐密码修改"));
  auto* form = new QFormLayout(this);
  EdtOrderPass = MaskedEdit(this, "EdtOrderPass", 12);
  EdtOrderNewPass = MaskedEdit(this, "EdtOrderNewPass", 12);
  EdtOrderNewPass2 = MaskedEdit(this, "EdtOrderNewPass2", 12);
  form->addRow(QString::fromUtf8("原密码："), EdtOrderPass);
  form->addRow(QString::fromUtf8("新密码："), EdtOrderNewPass);
  form->addRow(QString::fromUtf8("新密码："), EdtOrderNewPass2);
  auto* buttons = new QHBoxLayout;
  BtnOk = new QPushButton(QString::fromUtf8("确认"), this);
  btnCancel = new QPushButton(QString::fromUtf8("取消"), this);
  BtnOk->setObjectName("BtnOk");
  btnCancel->setObjectName("btnCancel");
  buttons->addWidget(BtnOk);
  buttons->addWidget(btnCancel);
  form->addRow(buttons);
  connect(BtnOk, &QPushButton::clicked, this, [this] { BtnOkClick(); });
  connect(btnCancel, &QPushButton::clicked, this, [this] { done(plat::mrCancel); });
  // The registry checks when the user moves past a field.
  QLineEdit* edits[] = {EdtOrderPass, EdtOrderNewPass, EdtOrderNewPass2};
  // The lambda copies the array of pointers, as the local one is gone when Enter is pressed. In
  // the last field, i = 2, the check still runs but the focus does not move.
  for (int i = 0; i < 3; ++i)
    connect(edits[i], &QLineEdit::returnPressed, this, [this, i, edits] {
      if (pages_.MovePassFieldCheck(i, Fields()) && i < 2) edits[i + 1]->setFocus();
    });
}

TfrmModiMovePass::~TfrmModiMovePass() {
  for (QLineEdit* e : {EdtOrderPass, EdtOrderNewPass, EdtOrderNewPass2}) Wipe(e);
}

// The order of old, new and repeated password matches the field indexes 0 to 2 used for checks and
// focus.
MovePassFields TfrmModiMovePass::Fields() const {
  return {EdtOrderPass->text().toStdString(), EdtOrderNewPass->text().toStdString(),
          EdtOrderNewPass2->text().toStdString()};
}

void TfrmModiMovePass::BtnOkClick() {
  // Must come back as 0 to 2, since it indexes the array below; 0, the old password, holds if the
  // refusal sets nothing.
  int focus = 0;
  if (!pages_.MovePassConfirm(Fields(), &focus)) {
    QLineEdit* edits[] = {EdtOrderPass, EdtOrderNewPass, EdtOrderNewPass2};
    edits[focus]->setFocus();
    return;
  }
  done(plat::mrOk);
}

bool ShowModiMovePass(PasswordPages& pages, QWidget* parent, bool stayOnTop) {
  TfrmModiMovePass form(pages, parent);
  // Set before the form is shown, because changing window flags hides a visible window.
  if (stayOnTop) form.setWindowFlag(Qt::WindowStaysOnTopHint, true);
  return plat::ShowModalForm(form) == plat::mrOk;
}

}  // namespace deltrex
