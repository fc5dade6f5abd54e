// The order options of the settings page: the normal ticket's own boxes, which store their
// [configs] key the moment they are clicked, and the display and order-list boxes of [Quick],
// which the window keeps on close. Every box takes effect at once.
#include <QCheckBox>
#include <QGridLayout>

#include <map>

#include "onlinetrade/main/main_window.h"

namespace deltrex {

namespace {

struct TicketOptionBox {
  const char* Box;
  const char* Caption;
};
constexpr TicketOptionBox kTicketOptionBoxes[] = {
    {"chkShowDefauBuySal", "下单默认显示买卖方向"},
    {"chkShdlshijia", "上海大连输入0转换涨跌停价格"},
    {"chkAutoorderToHold", "下单时切换到持仓页面"},
    {"chkNotClearlastOrderData", "下单不清空上次委托数据"},
    {"chkOpenAutoFitDropParmeter", "开仓成交后自动填平仓单"},
    {"CheckBoxSHowHedge", "显示套期保值委托"},
    {"ChkBoxDoubleClickWithdrw", "双击委托撤单提示"},
    {"CheckBoxWithdrwEntrust", "撤单后自动填单"},
    {"CheckBoxAllBatchChangePage", "批量委托完成前允许换页面"},
};

}  // namespace

void TfrmMain::AddTicketOptionBoxes(QWidget* page, QGridLayout* grid, int& place) {
  for (const TicketOptionBox& o : kTicketOptionBoxes) {
    auto* b = new QCheckBox(QString::fromUtf8(o.Caption), page);
    b->setObjectName(o.Box);
    grid->addWidget(b, place / 2, place % 2);
    ++place;
    optionBoxes_[o.Box] = b;
    pairedOptionBoxes_.push_back(b);
  }
}

// A box the login or the program does not offer leaves no hole in its page.
void TfrmMain::ReflowOptionBoxes() {
  std::map<QGridLayout*, int> places;
  for (QCheckBox* b : pairedOptionBoxes_) {
    auto* grid = qobject_cast<QGridLayout*>(b->parentWidget()->layout());
    if (!grid) continue;
    grid->removeWidget(b);
    if (b->isHidden()) continue;
    int& place = places[grid];
    grid->addWidget(b, place / 2, place % 2);
    ++place;
  }
}

void TfrmMain::ConnectTicketOptionBoxes() {
  // The ticket's handlers keep the flag and write the key; the settings follow for the close.
  for (auto [name, flag, click] :
       {std::tuple{"chkShowDefauBuySal", &ClientSettings::showDefaultBS, &NormalTicket::chkShowDefauBuySalClick},
        std::tuple{"chkShdlshijia", &ClientSettings::bShdlshijia, &NormalTicket::chkShdlshijiaClick},
        std::tuple{"chkAutoorderToHold", &ClientSettings::bAutoOrderToHold, &NormalTicket::chkAutoorderToHoldClick},
        std::tuple{"chkNotClearlastOrderData", &ClientSettings::bNotClearLastOrderData,
                   &NormalTicket::chkNotClearlastOrderDataClick}}) {
    QCheckBox* b = OptionBox(name);
    b->setChecked(settings_.*flag);
    connect(b, &QCheckBox::toggled, this, [this, flag = flag, click = click](bool on) {
      settings_.*flag = on;
      (ticket_->Ticket().*click)(on);
      SyncFromModel();
    });
  }
  // Offered only where the program's settings file asks for it; hidden, the option does nothing.
  OptionBox("chkShdlshijia")->setVisible(model_.ticket.chkShdlshijia.Visible);

  QCheckBox* prefill = OptionBox("chkOpenAutoFitDropParmeter");
  prefill->setChecked(settings_.bOpenAutoFitDropParmeter);
  connect(prefill, &QCheckBox::toggled, this, [this](bool on) {
    settings_.bOpenAutoFitDropParmeter = receiver_.PrefillCloseOption = orderLists_->OrderListOfTicket().Returns.PrefillCloseOption = on;
    WriteClientIniBool(clientIni_, "configs", "bOpenAutoFitDropParmeter", on);
  });

  QCheckBox* hedge = OptionBox("CheckBoxSHowHedge");
  hedge->setChecked(settings_.ShowHedge);
  ticket_->Ticket().CheckBoxSHowHedgeClick(settings_.ShowHedge);
  connect(hedge, &QCheckBox::toggled, this, [this](bool on) {
    settings_.ShowHedge = on;
    ticket_->Ticket().CheckBoxSHowHedgeClick(on);
    SyncFromModel();
    ticket_->RefreshNormalTicket();
    ArrangeTicketPanels();   // the buttons take the hedge box's place, or give it back
  });

  auto stored = [this](const char* name, bool ClientSettings::*flag, std::function<void(bool)> apply) {
    QCheckBox* b = OptionBox(name);
    b->setChecked(settings_.*flag);
    apply(settings_.*flag);
    connect(b, &QCheckBox::toggled, this, [this, flag, apply](bool on) {
      settings_.*flag = on;
      apply(on);
    });
  };
  stored("ChkBoxDoubleClickWithdrw", &ClientSettings::DoubleClickWithdrw,
         [this](bool on) { orderLists_->OrderListOfTicket().List.DoubleClickConfirm = on; });
  stored("CheckBoxWithdrwEntrust", &ClientSettings::WithdrwEntrust,
         [this](bool on) { orderLists_->OrderListOfTicket().List.FillTicketAfterCancel = on; });
  stored("CheckBoxAllBatchChangePage", &ClientSettings::AllBatchChangePage,
         [this](bool on) { batches_->BatchPage().AllowPageChange = on; });
  ticket_->RefreshNormalTicket();
  ReflowOptionBoxes();
}

}  // namespace deltrex
