/*
 * Builds a small window with two check boxes and passes their states to a callback. The
 * constructor fills the boxes from ShowModeBoxes and then connects both to one handler. That
 * handler reports the pair on each click, so the receiver need not remember the other box.
 */
#include "onlinetrade/main/show_mode.h"

#include <QCheckBox>
#include <QFrame>
#include <QVBoxLayout>

namespace deltrex {

TfrmShowMode::TfrmShowMode(QWidget* parent, const ShowModeBoxes& boxes, std::function<void(bool, bool)> changed)
    : QDialog(parent), changed_(std::move(changed)) {
  setObjectName("frmShowMode");
  setWindowTitle(QString::fromUtf8("显示选项"));
  setWindowFlags(Qt::Dialog | Qt::WindowStaysOnTopHint);
  // Qt deletes the window on close, so it must be created with new.
  setAttribute(Qt::WA_DeleteOnClose);
  setFixedSize(137, 75);
  auto* outer = new QVBoxLayout(this);
  auto* panel = new QFrame(this);
  panel->setFrameShape(QFrame::Panel);
  panel->setFrameShadow(QFrame::Sunken);
  outer->addWidget(panel);
  auto* layout = new QVBoxLayout(panel);
  CheckBoxShowPrice = new QCheckBox(QString::fromUtf8("显示行情"), panel);
  CheckBoxShowPrice->setObjectName("CheckBoxShowPrice");
  CheckBoxShowReal = new QCheckBox(QString::fromUtf8("显示回报"), panel);
  CheckBoxShowReal->setObjectName("CheckBoxShowReal");
  layout->addWidget(CheckBoxShowPrice);
  layout->addWidget(CheckBoxShowReal);
  CheckBoxShowPrice->setChecked(boxes.ShowPrice);
  CheckBoxShowReal->setChecked(boxes.ShowReal);
  // Only enabling depends on the permission; a disabled box still shows its given tick.
  CheckBoxShowPrice->setEnabled(boxes.ShowPriceEnabled);
  // Connected after the boxes are set, so that setting them changed nothing.
  for (QCheckBox* b : {CheckBoxShowPrice, CheckBoxShowReal})
    connect(b, &QCheckBox::clicked, this, [this] { CheckBoxShowRealClick(); });
}

void TfrmShowMode::CheckBoxShowRealClick() {
  // An empty callback is allowed and makes clicks do nothing.
  if (changed_) changed_(CheckBoxShowPrice->isChecked(), CheckBoxShowReal->isChecked());
}

}  // namespace deltrex
