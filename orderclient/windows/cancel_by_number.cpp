/*
 * Cancels an order picked by its system number. The dialog takes the number, and its confirm
 * button hands the text to the search together with the ConfirmCancel setting, then closes the
 * dialog.
 */
#include "orderclient/windows/cancel_by_number.h"

#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>

#include "orderclient/share/global.h"
#include "orderclient/share/shared_ui.h"
#include "platform/text.h"

namespace corvord {

TOrderRec* CancelBySysNo(GeneralEngine& engine, const std::string& typed, bool ask) {
  const std::string wanted = TrimText(typed);
  std::vector<TOrderRec*> orders = engine.Orders();
  // Several orders may carry the same system number; sorting by key makes the choice independent
  // of the order the engine lists them in. Only this local list of pointers is rearranged.
  std::sort(orders.begin(), orders.end(), [](TOrderRec* a, TOrderRec* b) {
    return plat::Utf8CompareNoCase(a->Key.Utf8(), b->Key.Utf8()) < 0;
  });
  for (TOrderRec* o : orders) {
    if (o->SysNO.Utf8() != wanted) continue;
    engine.CancelOrderWithConfirm(*o, ask);
    // A non-null result means a matching order was found and passed to the engine, not that the
    // cancel went through.
    return o;
  }
  return nullptr;
}

TSysNoCancel_Form::TSysNoCancel_Form(GeneralEngine& engine, QWidget* owner) : QDialog(owner), engine_(engine) {
  setObjectName("SysNoCancel_Form");
  setWindowTitle(QString::fromUtf8("按系统号撤单"));
  setFixedSize(296, 114);
  auto* box = new QGroupBox(this);
  box->setGeometry(8, 4, 280, 62);
  auto* label = new QLabel(QString::fromUtf8("系统号:"), box);
  label->setGeometry(12, 24, 52, 22);
  ESysNo = new QLineEdit(box);
  ESysNo->setObjectName("ESysNo");
  ESysNo->setGeometry(66, 24, 200, 22);
  label->setBuddy(ESysNo);
  Button1 = new QPushButton(QString::fromUtf8("确定"), this);
  Button1->setObjectName("Button1");
  Button1->setDefault(true);
  Button1->setGeometry(122, 76, 75, 28);
  Button2 = new QPushButton(QString::fromUtf8("取消"), this);
  Button2->setObjectName("Button2");
  Button2->setGeometry(210, 76, 75, 28);
  connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
  connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
  if (owner) {
    const QRect o = owner->frameGeometry();
    // Half the fixed 296 by 114 size is 148 and 57, so an owner centred at (500, 400) puts the
    // dialog's corner at (352, 343).
    move(o.center() - QPoint(width() / 2, height() / 2));
  }
}

void TSysNoCancel_Form::Button1Click() {
  CancelBySysNo(engine_, ESysNo->text().toStdString(), Global().Config.ConfirmCancel);
  accept();
}

// Enter in the number field moves the focus on instead of pressing the default button, so
// confirming from the keyboard takes a further key press there.
void TSysNoCancel_Form::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Return: case Qt::Key_Enter: case Qt::Key_Down:
      // Enter on a button presses it; elsewhere it moves on like Tab.
      if (event->key() != Qt::Key_Down && focusWidget() && qobject_cast<QPushButton*>(focusWidget())) break;
      focusNextPrevChild(true);
      return;
    case Qt::Key_Up:
      focusNextPrevChild(false);
      return;
    default:
      break;
  }
  // Keys not used for moving the focus keep the standard dialog behaviour, such as Escape
  // rejecting.
  QDialog::keyPressEvent(event);
}

void ShowSysNoCancel(GeneralEngine& engine, QWidget* owner) {
  TSysNoCancel_Form form(engine, owner);
  ShowModalForm(form);
}

}  // namespace corvord
