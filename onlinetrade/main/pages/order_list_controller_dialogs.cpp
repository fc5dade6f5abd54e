// The re-pricing dialog "撤单改价" over the order list's dialog state: the contract, side and
// open/close shown, the new price and hands with their arrow buttons, and OK only when the state's
// checks pass (the limits come from the code check's answer while the dialog is open).
#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "onlinetrade/main/pages/order_list_controller.h"
#include "onlinetrade/main/pages/page_frame.h"
#include "onlinetrade/protocol/new_function.h"
#include "onlinetrade/protocol/session_model.h"
#include "platform/modal_form.h"
#include "platform/text.h"

namespace deltrex {

bool OrderListController::OrderListSteps::ContractSteps(std::string_view codeGbk, double& minOpenAmount, double& priceStep) {
  // The contract information page's list (5309): exchange|code|name|per hand|tick|min open|max open|margin|.
  // A contract it does not list keeps the dialog's own steps (one hand, a tick of 0.01).
  const std::string code = TrimText(codeGbk);
  for (const std::string& line : frame_.Model().marginRows.Lines) {
    if (TrimText(GetField(line, 1)) != code) continue;
    minOpenAmount = TextToFloat(TrimText(GetField(line, 5)), 0);
    priceStep = TextToFloat(TrimText(GetField(line, 4)), 0);
    return minOpenAmount > 0 && priceStep > 0;
  }
  return false;
}

bool OrderListController::OrderListSteps::ShowModiPrice(ModiPriceDialog& dialog) {
  QDialog form(frame_.Window());
  form.setObjectName(QString::fromUtf8(ModiPriceDialog::kName.data(), static_cast<int>(ModiPriceDialog::kName.size())));
  form.setWindowTitle(QString::fromUtf8("撤单改价"));
  auto* grid = new QGridLayout(&form);
  auto shown = [&](const char* caption, const char* name, const std::string& gbk, int row) {
    grid->addWidget(new QLabel(QString::fromUtf8(caption)), row, 0);
    auto* edit = new QLineEdit(QString::fromStdString(plat::GbkToUtf8(gbk)), &form);
    edit->setObjectName(name);
    edit->setReadOnly(true);
    grid->addWidget(edit, row, 1);
  };
  shown("合约：", "edtCode", dialog.Code, 0);
  shown("买卖：", "edtBs", dialog.Bs, 1);
  shown("开平：", "edtHd", dialog.Hd, 2);
  auto* price = new QLineEdit(QString::fromStdString(dialog.Price));
  price->setObjectName("edtPrice");
  auto* amount = new QLineEdit(QString::fromStdString(dialog.Amount));
  amount->setObjectName("edtAmount");
  auto arrows = [&form](const char* up, const char* down) {
    auto* box = new QHBoxLayout;
    auto* u = new QPushButton(QString::fromUtf8("↑"), &form);
    u->setObjectName(up);
    auto* d = new QPushButton(QString::fromUtf8("↓"), &form);
    d->setObjectName(down);
    box->addWidget(u);
    box->addWidget(d);
    return std::make_pair(box, std::make_pair(u, d));
  };
  grid->addWidget(new QLabel(QString::fromUtf8("价格：")), 3, 0);
  grid->addWidget(price, 3, 1);
  auto priceArrows = arrows("sbtnUpPrice", "sbtnDownPrice");
  grid->addLayout(priceArrows.first, 3, 2);
  grid->addWidget(new QLabel(QString::fromUtf8("手数：")), 4, 0);
  grid->addWidget(amount, 4, 1);
  auto amountArrows = arrows("sbtnUpAmount", "sbtnDownAmount");
  grid->addLayout(amountArrows.first, 4, 2);
  auto* ok = new QPushButton(QString::fromUtf8("确认"), &form);
  ok->setObjectName("BtnStopEntrust");
  auto* cancel = new QPushButton(QString::fromUtf8("取消"), &form);
  cancel->setObjectName("btnCancel");
  grid->addWidget(ok, 5, 1);
  grid->addWidget(cancel, 5, 2);

  // The edits and the state stay the same; a complaint is shown and the field keeps the focus.
  auto take = [&] {
    dialog.Price = price->text().trimmed().toStdString();
    dialog.Amount = amount->text().trimmed().toStdString();
  };
  auto complain = [&](const std::string& message, QLineEdit* field) {
    if (message.empty()) return false;
    frame_.CenteredMessageBox(message, BoxType::Warning, kButtonsOk);
    field->setFocus();
    return true;
  };
  auto step = [&](bool isPrice, bool up) {
    take();
    const std::string message = isPrice ? dialog.PriceArrow(up) : dialog.AmountArrow(up);
    if (complain(message, isPrice ? price : amount)) return;
    price->setText(QString::fromStdString(dialog.Price));
    amount->setText(QString::fromStdString(dialog.Amount));
  };
  QObject::connect(priceArrows.second.first, &QPushButton::clicked, &form, [&] { step(true, true); });
  QObject::connect(priceArrows.second.second, &QPushButton::clicked, &form, [&] { step(true, false); });
  QObject::connect(amountArrows.second.first, &QPushButton::clicked, &form, [&] { step(false, true); });
  QObject::connect(amountArrows.second.second, &QPushButton::clicked, &form, [&] { step(false, false); });
  QObject::connect(ok, &QPushButton::clicked, &form, [&] {
    take();
    dialog.ReadLimits(frame_.Model());
    const std::string message = dialog.ConfirmError();
    if (complain(message, message.find("手数") != std::string::npos ? amount : price)) return;
    form.accept();
  });
  QObject::connect(cancel, &QPushButton::clicked, &form, &QDialog::reject);
  return plat::ShowModalForm(form) == plat::mrOk;
}

}  // namespace deltrex
