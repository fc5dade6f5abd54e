/*
 * Shows the query dialog and turns its controls into a QueryChoice. The item order of each drop
 * list is its meaning: the index goes into the result as it is, with 0 for 全部. Ask runs the dialog
 * modally and reads Choice only after 确定, while an event filter on the controls handles digits,
 * Enter and the up and down keys.
 */
#include "orderclient/windows/list_query_dialog.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "orderclient/share/trading_records.h"

namespace corvord {

namespace {

QComboBox* DropList(QWidget* parent, std::initializer_list<const char*> items) {
  auto* box = new QComboBox(parent);
  for (const char* i : items) box->addItem(QString::fromUtf8(i));
  box->setCurrentIndex(0);
  return box;
}

}  // namespace

QLineEdit* UpperEdit(QWidget* parent, int maxLength) {
  auto* e = new QLineEdit(parent);
  e->setMaxLength(maxLength);
  // setText puts the cursor at the end, so its place is saved and put back for typing in the
  // middle. It emits no textEdited, so the handler does not call itself.
  QObject::connect(e, &QLineEdit::textEdited, e, [e](const QString& t) {
    const int pos = e->cursorPosition();
    e->setText(t.toUpper());
    e->setCursorPosition(pos);
  });
  return e;
}

TOrderQuery_Form::TOrderQuery_Form(bool operatorRow, QWidget* owner) : QDialog(owner) {
  setWindowTitle(QString::fromUtf8("查询"));
  gbBox = new QGroupBox(this);
  auto* grid = new QGridLayout(gbBox);
  ETrade = DropList(gbBox, {"全部", "郑交所", "大交所", "上交所", "深交所", "中金所"});
  ECode = UpperEdit(gbBox, 18);
  EBs = DropList(gbBox, {"全部", "买入", "卖出"});
  EOl = DropList(gbBox, {"全部", "开仓", "平今", "平仓"});
  lbOperNo = new QLabel(QString::fromUtf8("下单人:"), gbBox);
  edOperNo = UpperEdit(gbBox, 18);
  grid->addWidget(new QLabel(QString::fromUtf8("交易所:"), gbBox), 0, 0);
  grid->addWidget(ETrade, 0, 1);
  grid->addWidget(new QLabel(QString::fromUtf8("合约:"), gbBox), 1, 0);
  grid->addWidget(ECode, 1, 1);
  grid->addWidget(new QLabel(QString::fromUtf8("买　卖:"), gbBox), 2, 0);
  grid->addWidget(EBs, 2, 1);
  grid->addWidget(new QLabel(QString::fromUtf8("开平:"), gbBox), 3, 0);
  grid->addWidget(EOl, 3, 1);
  grid->addWidget(lbOperNo, 4, 0);
  grid->addWidget(edOperNo, 4, 1);
  // Not a list of orders: the box ends above the operator row.
  lbOperNo->setVisible(operatorRow);
  // Choice asks isHidden of this edit, so the flag set here also decides whether an operator is
  // handed back.
  edOperNo->setVisible(operatorRow);
  Button1 = new QPushButton(QString::fromUtf8("确定"), this);
  Button1->setDefault(true);
  Button2 = new QPushButton(QString::fromUtf8("取消"), this);
  connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
  connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(Button1);
  buttons->addWidget(Button2);
  for (QWidget* w : std::initializer_list<QWidget*>{ETrade, ECode, EBs, EOl, edOperNo, Button1, Button2})
    w->installEventFilter(this);
  auto* outer = new QVBoxLayout(this);
  outer->addWidget(gbBox);
  outer->addLayout(buttons);
}

bool TOrderQuery_Form::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress) return QDialog::eventFilter(watched, event);
  const auto* key = static_cast<QKeyEvent*>(event);
  auto* list = qobject_cast<QComboBox*>(watched);
  const QString text = key->text();
  // A digit in a list is used up even when no item has that index: 7 in a list of three changes
  // nothing and does not reach the list's own key search.
  if (list && text.size() == 1 && text[0].isDigit()) {
    PickByDigit(list, static_cast<char>(text[0].toLatin1()));
    return true;
  }
  switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Down:
      focusNextChild();
      break;
    case Qt::Key_Up:
      focusPreviousChild();
      break;
    default:
      break;
  }
  return QDialog::eventFilter(watched, event);
}

bool TOrderQuery_Form::PickByDigit(QComboBox* list, char key) {
  // A digit outside Latin-1 arrives as 0, gives index -48 and is refused like an index past the
  // end.
  const int index = key - '0';
  if (index < 0 || index >= list->count()) return false;
  list->setCurrentIndex(index);
  return true;
}

QueryChoice TOrderQuery_Form::Choice() const {
  QueryChoice c;
  // An index of -1, a list with nothing picked, counts as 0.
  c.exchange = ETrade->currentIndex() > 0 ? ETrade->currentIndex() : 0;
  c.contract = TrimText(ECode->text().toStdString());
  c.direct = EBs->currentIndex() > 0 ? EBs->currentIndex() : 0;
  c.offset = EOl->currentIndex() > 0 ? EOl->currentIndex() : 0;
  // isHidden and not isVisible: exec has closed the dialog by now, so no control is visible, while
  // isHidden still tells what the constructor set.
  if (!edOperNo->isHidden()) c.operatorNo = TrimText(edOperNo->text().toStdString());
  return c;
}

std::optional<QueryChoice> TOrderQuery_Form::Ask(bool operatorRow, QWidget* owner) {
  TOrderQuery_Form dialog(operatorRow, owner);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return dialog.Choice();
}

}  // namespace corvord
