// The price-triggered, fill-triggered and arbitrage pages of the main window with their button
// rows and dialogs, and the orders made from the holdings lists (double click, "反向开仓",
// "行情触发"). The widgets follow the SessionModel; the logic is the entrust library's.
#include <QAbstractItemView>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include "onlinetrade/main/dialog_model_sync.h"
#include "onlinetrade/main/main_window.h"
#include "onlinetrade/widgets/new_list.h"
#include "platform/modal_form.h"
#include "platform/text.h"
#include "platform/date_picker.h"

namespace deltrex {
namespace {

QString T(const char* utf8) { return QString::fromUtf8(utf8); }

enum class Kind { Edit, Combo, Spin, Date, Label };

}  // namespace

// One field of a trigger dialog: its widget's name and model control, caption and place; its check.
struct TfrmMain::TriggerField {
  struct Control {
    const char* name;
    ControlState* field;
  } control;
  Kind kind;
  const char* caption;
  int row, column;
  int low = 0, high = 0;   // spin range, or the edit's most characters in `high`
  std::function<void(bool&)> check = {};
  std::function<void()> change = {};   // a list's own change step
};

// What the trigger orders and the holdings ask of the window.
class TfrmMain::TriggerHost : public TriggerOrderHost, public FillTriggerHost, public ArbitrageHost,
                              public HoldingsHost {
 public:
  explicit TriggerHost(TfrmMain& w) : w_(w) {}
  bool ShowPriceSpringEntrust(PriceSpringEntrustDialog& d) override { return w_.ShowPriceSpringDialog(d); }
  bool ShowBusinSpringEntrust(BusinSpringEntrustDialog& d) override { return w_.ShowBusinSpringDialog(d); }
  bool ShowArbitrageEntrust(ArbitrageEntrustDialog& d) override { return w_.ShowArbitrageDialog(d); }
  void ShowNormalTicket() override { Show("TabsNormalEntrust"); }
  bool AgentPageInUse() override { return w_.PageShown("TabsCombineEntrust"); }
  void ShowAgentTicket() override { Show("TabsCombineEntrust"); }
  void ShowPriceSpringPage() override { Show("TabsPriceSpringEntrust"); }
  void QueryHold() override { w_.QueryHold(); }

 private:
  void Show(const char* sub) {
    if (QWidget* page = w_.Page("TabsEntrust")) w_.PageControlHalvix->setCurrentWidget(page);
    if (QWidget* page = w_.Page(sub)) w_.PageControlEntrust->setCurrentWidget(page);
    w_.model_.ActivePage = "TabsEntrust";
    w_.model_.ActiveEntrustPage = sub;
  }
  TfrmMain& w_;
};

void TfrmMain::BuildTriggerPages() {
  triggerSignals_ = std::make_unique<QObject>();
  triggerHost_ = std::make_shared<TriggerHost>(*this);
  priceSpringOrders_ = std::make_unique<PriceSpringOrders>(context_, Conditionals().Lists(), *triggerHost_);
  businSpringOrders_ = std::make_unique<BusinSpringOrders>(context_, *triggerHost_);
  arbitrageOrders_ = std::make_unique<ArbitrageOrders>(context_, Conditionals().Lists(), *triggerHost_);
  closeFromHoldings_ = std::make_unique<CloseFromHoldings>(context_, *normalTicket_, *triggerHost_);

  BuildTriggerPage(ConditionalKind::PriceSpring, "btnPriceSpringEntrustAdd", "btnPriceSpringEntrustModi",
                   "btnPriceSpringEntrustDetail", "btnPriceSpringEntrustWithdrw",
                   [this] { priceSpringOrders_->btnPriceSpringEntrustAddClick(); },
                   [this] { priceSpringOrders_->btnPriceSpringEntrustModiClick(); });
  BuildTriggerPage(ConditionalKind::BusinSpring, "btnBusinSpringEntrustAdd", nullptr, "btnBusinSpringEntrustDetail",
                   "BtnBusinSpringEntrustWotdrw", [this] { businSpringOrders_->btnBusinSpringEntrustAddClick(); },
                   nullptr);
  BuildTriggerPage(ConditionalKind::Arbitrage, "btnArbitrageEntrustAdd", "btnArbitrageEntrustModi",
                   "btnArbitrageEntrustDetail", "btnArbitrageEntrustCancel",
                   [this] { arbitrageOrders_->btnArbitrageEntrustAddClick(); },
                   [this] { arbitrageOrders_->btnArbitrageEntrustModiClick(); });

  // The holdings lists: a double click closes from the clicked cell.
  for (const char* name : {"dxTreeListHoldsInfo", "NewListHoldInfo"})
    if (TCustomNewList* list = List(name))
      connect(list, &QAbstractItemView::doubleClicked, triggerSignals_.get(),
              [this, list](const QModelIndex& index) { HoldingsDoubleClick(list, index); });
  // The merged lists close one side of the contract, by the clicked column.
  for (const char* name : {"lstCombinehold", "lstCombineNewListHoldInfo"})
    if (TCustomNewList* list = List(name))
      connect(list, &QAbstractItemView::doubleClicked, triggerSignals_.get(), [this, list](const QModelIndex& index) {
        const int row = index.row();
        if (row < 0 || row >= static_cast<int>(list->Lines().size()) || index.column() >= list->ColumnCount()) return;
        const std::string line = list->Lines()[row];
        closeFromHoldings_->lstCombineholdDblClick(&line, list->Column(index.column()).tag);
        SyncFromModel();
      });
  if (auto* hold = qobject_cast<QVBoxLayout*>(pnlHold->layout()); hold && hold->count() > 0)
    if (auto* bar = qobject_cast<QHBoxLayout*>(hold->itemAt(0)->layout())) {
      auto button = [&](const char* name, const char* caption, auto handler) {
        auto* b = new QPushButton(T(caption), pnlHold);
        b->setObjectName(name);
        bar->insertWidget(1, b);
        connect(b, &QPushButton::clicked, triggerSignals_.get(), [this, handler] {
          if (TCustomNewList* list = List("dxTreeListHoldsInfo"))
            model_.bank.dxTreeListHoldsInfo.Selected = list->FocusedRow();
          handler();
          SyncFromModel();
        });
        return b;
      };
      btnPriceSpring = button("btnPriceSpring", "行情触发", [this] { closeFromHoldings_->btnPriceSpringClick(); });
      btnDropOpen = button("btnDropOpen", "反向开仓", [this] { closeFromHoldings_->btnDropOpenClick(); });
    }
  SyncTriggerPages();
}

void TfrmMain::BuildTriggerPage(ConditionalKind kind, const char* addName, const char* modiName,
                                const char* detailName, const char* cancelName, std::function<void()> add,
                                std::function<void()> modify) {
  QWidget* page = Page(KindInfo(kind).page);
  TCustomNewList* list = List(KindInfo(kind).list);
  if (!page || !list) return;
  ClearPageLayout(page);
  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* buttons = new QHBoxLayout;
  auto button = [&](const char* name, const char* caption, std::function<void()> handler) {
    auto* b = new QPushButton(T(caption), page);
    b->setObjectName(name);
    buttons->addWidget(b);
    connect(b, &QPushButton::clicked, triggerSignals_.get(), [this, handler] {
      handler();
      SyncFromModel();
    });
  };
  button(addName, "生成触发单", add);
  if (modiName) button(modiName, "修改触发单", modify);
  auto detail = [this, kind] {
    if (Conditionals().Lists().OnOrderDetail) Conditionals().Lists().OnOrderDetail(kind);
  };
  auto cancel = [this, kind] { Conditionals().Lists().Cancel(kind); };
  // The arbitrage row has its cancel before its detail.
  if (kind == ConditionalKind::Arbitrage) button(cancelName, "撤消指令", cancel), button(detailName, "委托明细", detail);
  else button(detailName, "委托明细", detail), button(cancelName, "撤消指令", cancel);
  buttons->addStretch();
  layout->addLayout(buttons);
  layout->addWidget(list, 1);
  if (modify)
    connect(list, &QAbstractItemView::doubleClicked, triggerSignals_.get(), [this, modify] {
      modify();
      SyncFromModel();
    });
}

void TfrmMain::SyncTriggerPages() {
  if (btnPriceSpring) btnPriceSpring->setVisible(model_.dialogs.btnPriceSpring.Visible);
  // Only with the reverse-open option, and not over the merged holdings.
  if (btnDropOpen) btnDropOpen->setVisible(settings_.ShowDropOpen && model_.bank.btnDropOpen.Visible);
  if (triggerDialogRefresh_) triggerDialogRefresh_();
}

void TfrmMain::HoldingsDoubleClick(TCustomNewList* list, const QModelIndex& index) {
  const int row = index.row();
  if (row < 0 || row >= static_cast<int>(list->Lines().size()) || index.column() >= list->ColumnCount()) return;
  const std::string line = list->Lines()[row];
  // The columns carry their design position as their tag.
  const int column = list->Column(index.column()).tag;
  const HoldingFields f = list->objectName() == "NewListHoldInfo" ? HoldingFields::TicketList() : HoldingFields();
  closeFromHoldings_->dxTreeListHoldsInfoDblClick(&line, f, column);
  SyncFromModel();
}

bool TfrmMain::RunTriggerDialog(const std::string& key, const char* title, const std::vector<TriggerField>& fields,
                                std::function<bool()> confirm) {
  QDialog form(this);
  form.setObjectName(QString::fromStdString(key));
  form.setWindowTitle(T(title));
  auto* grid = new QGridLayout(&form);
  DialogModelSync sync(model_, inputFields_, key);
  auto* spinKeys = new EnterMovesFocus(&form);
  std::vector<QWidget*> order;
  auto refresh = [&] { sync.Refresh(); };
  auto take = [&] { sync.Take(); };
  // While a check or the confirm works on the model, what it sets (the other side, the price
  // kinds) is not yet in the widgets: a refresh from a request sent meanwhile must not take the
  // widgets back over it. The step's own refresh follows.
  bool working = false;
  auto work = [&](const std::function<void()>& step) {
    take();
    const bool was = working;
    working = true;
    step();
    working = was;
    refresh();
  };

  inputFields_.UnregisterInputFields(key);
  for (const TriggerField& f : fields) {
    const std::string name = key + '.' + f.control.name;
    if (f.caption && *f.caption) grid->addWidget(new QLabel(T(f.caption), &form), f.row, f.column * 2);
    QWidget* w = nullptr;
    switch (f.kind) {
      case Kind::Label: {
        auto* l = new QLabel(&form);
        sync.AddLabel(name, *f.control.field, l);
        w = l;
        break;
      }
      case Kind::Edit: {
        auto* e = new QLineEdit(&form);
        if (f.high > 0) e->setMaxLength(f.high);
        connect(e, &QLineEdit::textEdited, &form, [&, e, field = std::string(f.control.name)] {
          inputFields_.InputFieldChanged(key, e);
          if (field.find("Code") != std::string::npos) ExpandQuickCode(e, field);
        });
        w = e;
        break;
      }
      case Kind::Combo: {
        auto* cb = new QComboBox(&form);
        connect(cb, &QComboBox::activated, &form, [&, cb, change = f.change] {
          take();
          inputFields_.InputFieldChanged(key, cb);
          if (change) change();
          refresh();
        });
        w = cb;
        break;
      }
      case Kind::Spin: {
        auto* s = new QSpinBox(&form);
        s->setRange(f.low, f.high);
        s->installEventFilter(spinKeys);
        w = s;
        break;
      }
      case Kind::Date: {
        auto* de = plat::NewDatePicker(QDate(), &form);
        w = de;
        break;
      }
    }
    w->setObjectName(f.control.name);
    grid->addWidget(w, f.row, f.column * 2 + 1);
    if (f.kind == Kind::Label) continue;
    sync.Add(name, *f.control.field, w);
    order.push_back(w);
    if (f.check)
      inputFields_.RegisterInputField(key, w, [&, check = f.check](QWidget*, bool& accepted) {
        work([&] { check(accepted); });
      });
  }
  auto* ok = new QPushButton(T("确认"), &form);
  ok->setObjectName("BtnStopEntrust");
  auto* cancel = new QPushButton(T("取消"), &form);
  cancel->setObjectName("btnCancel");
  const int last = grid->rowCount();
  grid->addWidget(ok, last, 1);
  grid->addWidget(cancel, last, 3);
  order.push_back(ok);
  order.push_back(cancel);
  for (std::size_t i = 1; i < order.size(); ++i) QWidget::setTabOrder(order[i - 1], order[i]);
  connect(ok, &QPushButton::clicked, &form, [&] {
    take();
    if (!inputFields_.CheckPriorInputFields(key, ok)) return;
    bool done = true;
    if (confirm) work([&] { done = confirm(); });
    if (done) form.accept();
  });
  connect(cancel, &QPushButton::clicked, &form, &QDialog::reject);

  refresh();
  // An answer arriving meanwhile must not undo what the user typed.
  triggerDialogRefresh_ = [&] {
    if (working) return;
    take();
    refresh();
  };
  const int result = plat::ShowModalForm(form);
  take();
  triggerDialogRefresh_ = nullptr;
  inputFields_.UnregisterInputFields(key);
  return result == plat::mrOk;
}

bool TfrmMain::ShowPriceSpringDialog(PriceSpringEntrustDialog& d) {
  namespace p = price_trigger;
  using D = PriceSpringEntrustDialog;
  using M = PriceSpringEntrustDialogModel;
  auto check = [&d](void (D::*m)(bool&)) { return [&d, m](bool& ok) { (d.*m)(ok); }; };
  auto at = [&d](D::Field f) { return TriggerField::Control{ControlName(f).data(), &d.Ctl(f)}; };
  const std::vector<TriggerField> fields = {
      {at(p::Code), Kind::Edit, "合约代码", 0, 0, 0, 6, check(&D::CheckCode)},
      {at(p::PriceType), Kind::Combo, "触 发 价", 1, 0},
      {at(p::Compare), Kind::Combo, "", 1, 1},
      {at(p::ComparePrice), Kind::Edit, "", 1, 2, 0, 6, check(&D::CheckTriggerPrice)},
      {at(p::Count), Kind::Spin, "点到次数", 2, 0, 1, 20},
      {at(p::ValidDate), Kind::Date, "有效期至", 3, 0, 0, 0, check(&D::CheckValidDate)},
      {at(p::Side), Kind::Combo, "买卖方向", 4, 0},
      {at(p::OpenClose), Kind::Combo, "开 平 仓", 5, 0},
      {at(p::Amount), Kind::Edit, "委托手数", 6, 0, 0, 4, check(&D::CheckAmount)},
      {at(p::LimitPrice), Kind::Edit, "委托限价", 7, 0, 0, 6, check(&D::CheckLimitPrice)},
      {at(&M::lblEnableBala), Kind::Label, "可用金:", 8, 0},
      {at(p::DownLimited), Kind::Label, "跌停价:", 8, 1},
      {at(p::UpLimited), Kind::Label, "涨停价:", 9, 0},
      {at(&M::lblMaxAmount), Kind::Label, "最大量:", 9, 1},
  };
  return RunTriggerDialog(d.Name(), "行情触发委托", fields, nullptr);
}

bool TfrmMain::ShowBusinSpringDialog(BusinSpringEntrustDialog& d) {
  namespace b = fill_trigger;
  using D = BusinSpringEntrustDialog;
  using M = BusinSpringEntrustDialogModel;
  auto check = [&d](void (D::*m)(bool&)) { return [&d, m](bool& ok) { (d.*m)(ok); }; };
  auto at = [&d](D::Field f) { return TriggerField::Control{ControlName(f).data(), &d.Ctl(f)}; };
  const std::vector<TriggerField> fields = {
      {at(b::Code), Kind::Edit, "合约代码", 0, 0, 0, 6, check(&D::CheckCode)},
      {at(b::Side), Kind::Combo, "买卖方向", 1, 0},
      {at(b::OpenClose), Kind::Combo, "开 平 仓", 2, 0},
      {at(b::Amount), Kind::Edit, "委托手数", 3, 0, 0, 4, check(&D::CheckAmount)},
      {at(b::Price), Kind::Edit, "委托价格", 4, 0, 0, 6, check(&D::CheckPrice)},
      {at(b::Code2), Kind::Edit, "合约代码", 0, 2, 0, 6, check(&D::CheckCode2)},
      {at(b::Side2), Kind::Combo, "买卖方向", 1, 2},
      {at(b::OpenClose2), Kind::Combo, "开 平 仓", 2, 2},
      {at(b::Amount2), Kind::Edit, "委托手数", 3, 2, 0, 4, check(&D::CheckAmount2)},
      {at(b::LimitPrice), Kind::Edit, "委托价格", 4, 2, 0, 6, check(&D::CheckPrice2)},
      {at(&M::lblEnableBala), Kind::Label, "可用金:", 5, 0},
      {at(&M::lblDownLimited), Kind::Label, "跌停价:", 6, 0},
      {at(&M::lblUpLimited), Kind::Label, "涨停价:", 7, 0},
      {at(&M::lblMaxAmount), Kind::Label, "最大量:", 8, 0},
      {at(&M::lblEnableBala2), Kind::Label, "可用金:", 5, 2},
      {at(&M::lblDownLimited2), Kind::Label, "跌停价:", 6, 2},
      {at(&M::lblUpLimited2), Kind::Label, "涨停价:", 7, 2},
      {at(&M::lblMaxAmount2), Kind::Label, "最大量:", 8, 2},
  };
  return RunTriggerDialog(d.Name(), "成交触发委托", fields, nullptr);
}

bool TfrmMain::ShowArbitrageDialog(ArbitrageEntrustDialog& d) {
  namespace a = arbitrage;
  using D = ArbitrageEntrustDialog;
  using M = ArbitrageEntrustDialogModel;
  auto check = [&d](void (D::*m)(bool&)) { return [&d, m](bool& ok) { (d.*m)(ok); }; };
  auto accept = [](bool&) {};
  auto at = [&d](D::Field f) { return TriggerField::Control{ControlName(f).data(), &d.Ctl(f)}; };
  d.Text(&M::lblWarning) = plat::Utf8ToGbk(
      "警示： 请您注意，套利委托有单边成交的可能，请密切关注套利触发单的成交情况，如果出现单边成交的状况，请及时做出相应的处理！！！");
  const std::vector<TriggerField> fields = {
      {at(&M::lblWarning), Kind::Label, "", 14, 0},
      {at(a::OpenClose), Kind::Combo, "开 平 仓", 0, 0, 0, 0, nullptr, [&d] { d.CBoHdChange(); }},
      {at(a::Kind), Kind::Combo, "套利类型", 1, 0, 0, 0, nullptr, [&d] { d.CboArbitrageChange(); }},
      {at(a::ConditionLabel), Kind::Label, "", 2, 0},
      {at(a::Spread), Kind::Spin, "", 2, 1, 0, 90000},
      {at(a::Distance), Kind::Spin, "偏离板价", 3, 0, 0, 10000},
      {at(a::ValidDate), Kind::Date, "有效期至", 4, 0, 0, 0, check(&D::CheckValidDate)},
      {at(a::Code), Kind::Edit, "合约代码1", 5, 0, 0, 6, check(&D::CheckCode)},
      {at(a::Side), Kind::Combo, "买卖方向", 6, 0, 0, 0, check(&D::CheckSide)},
      {at(a::Amount), Kind::Edit, "委托手数", 7, 0, 0, 4, check(&D::CheckAmount)},
      {at(a::PriceKind), Kind::Combo, "价格类别", 8, 0},
      {at(a::PriceDiff), Kind::Spin, "委托价差", 9, 0, 0, 1000, accept},
      {at(a::Code2), Kind::Edit, "合约代码2", 5, 2, 0, 6, check(&D::CheckCode2)},
      {at(a::Side2), Kind::Combo, "买卖方向", 6, 2, 0, 0, check(&D::CheckSide2)},
      {at(a::Amount2), Kind::Edit, "委托手数", 7, 2, 0, 4, check(&D::CheckAmount2)},
      {at(a::PriceKind2), Kind::Combo, "价格类别", 8, 2},
      {at(a::PriceDiff2), Kind::Spin, "委托价差", 9, 2, 0, 1000, accept},
      {at(&M::lblEnableBala), Kind::Label, "可用资金:", 10, 0},
      {at(&M::lblDownLimited), Kind::Label, "跌停价:", 11, 0},
      {at(&M::lblUpLimited), Kind::Label, "涨停价:", 12, 0},
      {at(&M::lblMaxAmount), Kind::Label, "最大量:", 13, 0},
      {at(&M::lblDownLimited2), Kind::Label, "跌停价:", 11, 2},
      {at(&M::lblUpLimited2), Kind::Label, "涨停价:", 12, 2},
      {at(&M::lblMaxAmount2), Kind::Label, "最大量:", 13, 2},
  };
  return RunTriggerDialog(d.Name(), "套利委托", fields, [&d] { return d.BtnStopEntrustClick(); });
}

}  // namespace deltrex
