// The conditional order pages of the main window: the stop-loss/take-profit page with its button
// row, list and parameter panel, the settings page of the stop-loss defaults, the dialog
// "止损止盈委托", and the keys, selection and cell colours of the four conditional lists. The
// widgets follow the SessionModel; the logic is the entrust library's.
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

#include "onlinetrade/main/dialog_model_sync.h"   // the dialog's widgets and model in step
#include "onlinetrade/main/focus_keys.h"
#include "onlinetrade/main/main_window.h"
#include "onlinetrade/widgets/new_list.h"
#include "platform/modal_form.h"
#include "platform/text.h"

namespace deltrex {
namespace {

QString Q(std::string_view gbk) { return QString::fromStdString(plat::GbkToUtf8(gbk)); }
std::string G(const QString& text) { return plat::Utf8ToGbk(text.toStdString()); }
QString T(const char* utf8) { return QString::fromUtf8(utf8); }

constexpr ConditionalKind kKinds[] = {ConditionalKind::Stop, ConditionalKind::PriceSpring, ConditionalKind::BusinSpring,
                                      ConditionalKind::Arbitrage};

void ButtonFace(QWidget* w, bool face) {
  QPalette p = w->palette();
  p.setColor(QPalette::Base, face ? w->palette().color(QPalette::Button) : QColor(Qt::white));
  w->setPalette(p);
}

// The count fields' EnterMovesFocus is the shared one (dialog_model_sync.h).

}  // namespace

// What the conditional answers and the stop orders ask of the window.
class TfrmMain::ConditionalHost : public ConditionalPages, public StopOrderHost {
 public:
  explicit ConditionalHost(TfrmMain& w) : w_(w) {}
  void QueryStopEntrust() override { w_.conditionalLists_->Query(ConditionalKind::Stop); }
  void QueryPriceSpringEntrust() override { w_.conditionalLists_->Query(ConditionalKind::PriceSpring); }
  void QueryBusinSpringEntrust() override { w_.conditionalLists_->Query(ConditionalKind::BusinSpring); }
  void QueryArbitrageEntrust() override { w_.conditionalLists_->Query(ConditionalKind::Arbitrage); }
  void ShowStopEntrustConfig() override { w_.stopDefaults_->ShowStopEntrustConfig(); }
  void ShowStopEntrustDetail() override { w_.stopOrders_->ShowStopEntrustDetail(); }
  bool ShowStopEntrust(StopEntrustDialog& dialog) override { return w_.ShowStopEntrustDialog(dialog); }

 private:
  TfrmMain& w_;
};

void TfrmMain::BuildConditionalPages() {
  conditionalSignals_ = std::make_unique<QObject>();
  conditionalHost_ = std::make_shared<ConditionalHost>(*this);
  conditionalLists_ = std::make_unique<ConditionalLists>(context_);
  stopDefaults_ = std::make_unique<StopDefaults>(context_);
  stopOrders_ = std::make_unique<StopOrders>(context_, *conditionalLists_, *conditionalHost_);
  // The answers reach these pages from now on.
  conditionalAnswers_ = std::make_unique<ConditionalAnswers>(context_, *conditionalHost_);
  conditionalAnswers_->Register(reception_);

  for (ConditionalKind kind : kKinds) {
    TCustomNewList* list = List(KindInfo(kind).list);
    if (!list) continue;
    auto keys = list->onKeyDown;
    list->onKeyDown = [this, list, keys, kind](int vk, bool shift, bool ctrl, bool alt) {
      if (keys && keys(vk, shift, ctrl, alt)) return true;
      conditionalLists_->Rows(kind).ItemIndex = list->FocusedRow();
      const bool taken = conditionalLists_->KeyDown(kind, vk);
      SyncFromModel();
      return taken;
    };
    auto draw = list->onCustomDrawCell;
    list->onCustomDrawCell = [list, draw](plat::TreeListCellDraw& d) {
      if (draw) draw(d);
      if (d.row < 0 || d.row >= static_cast<int>(list->Lines().size()) || d.column >= list->ColumnCount()) return;
      const std::string& line = list->Lines()[d.row];
      const int field = list->Column(d.column).tag - 1;
      if (auto color = ConditionalCellColor(GetField(line, field, list->MaskChar),
                                            GetField(line, conditional_row::Status, list->MaskChar), d.selected))
        d.text = *color;
    };
    auto selected = [this, list, kind] {
      if (syncingConditional_) return;
      conditionalLists_->Rows(kind).ItemIndex = list->FocusedRow();
      if (kind == ConditionalKind::Stop) stopOrders_->ShowStopEntrustDetail();
      SyncConditionalPages();
    };
    connect(list->selectionModel(), &QItemSelectionModel::currentRowChanged, conditionalSignals_.get(), selected);
  }
  BuildStopEntrustPage();
  BuildStopDefaultsPage();

  // The refresh command and a change of the order sub-page query a shown conditional list.
  auto refresh = OnRefreshActivePage;
  OnRefreshActivePage = [this, refresh] {
    if (model_.ActivePage == "TabsEntrust")
      for (ConditionalKind kind : kKinds)
        if (model_.ActiveEntrustPage == KindInfo(kind).page) {
          conditionalLists_->Query(kind);
          return SyncFromModel();
        }
    if (refresh) refresh();
  };
  // The order lists' cancel command cancels the shown conditional order; the detail item shows it.
  auto item = OnOrderListItem;
  OnOrderListItem = [this, item](std::string_view name) {
    if ((name == "mnuEntrustDel" || name == "mnuCombineEntrustDetail") && model_.ActivePage == "TabsEntrust")
      for (ConditionalKind kind : kKinds)
        if (model_.ActiveEntrustPage == KindInfo(kind).page) {
          if (name == "mnuEntrustDel") conditionalLists_->Cancel(kind);
          else if (conditionalLists_->OnOrderDetail) conditionalLists_->OnOrderDetail(kind);
          return SyncFromModel();
        }
    if (item) item(name);
  };
  connect(PageControlConfig, &QTabWidget::currentChanged, conditionalSignals_.get(), [this] {
    QWidget* page = PageControlConfig->currentWidget();
    if (page && page->objectName() == "TabSStopEntrustConfig" && PageShown("TabSStopEntrustConfig"))
      stopDefaults_->SettingsPageShown();
  });
  connect(PageControlHalvix, &QTabWidget::currentChanged, conditionalSignals_.get(), [this] {
    QWidget* page = PageControlHalvix->currentWidget();
    QWidget* config = PageControlConfig->currentWidget();
    if (page && page->objectName() == "TabSConfig" && config && config->objectName() == "TabSStopEntrustConfig" &&
        PageShown("TabSStopEntrustConfig"))
      stopDefaults_->SettingsPageShown();
  });
  SyncConditionalPages();
}

void TfrmMain::BuildStopEntrustPage() {
  QWidget* page = Page("TabsStopEntrust");
  TCustomNewList* list = List("dxTreeListStopEntrust");
  if (!page || !list) return;
  ClearPageLayout(page);
  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* buttons = new QHBoxLayout;
  auto button = [&](const char* name, const char* caption, auto handler) {
    auto* b = new QPushButton(T(caption), page);
    b->setObjectName(name);
    buttons->addWidget(b);
    connect(b, &QPushButton::clicked, conditionalSignals_.get(), [this, handler] {
      handler();
      SyncFromModel();
    });
  };
  button("btnStopEntrustAdd", "生成指令", [this] { stopOrders_->btnStopEntrustAddClick(); });
  button("btnStopEntrustModi", "修改指令", [this] { stopOrders_->btnStopEntrustModiClick(); });
  button("btnStopEntrustDetail", "委托明细", [this] {
    if (conditionalLists_->OnOrderDetail) conditionalLists_->OnOrderDetail(ConditionalKind::Stop);
  });
  button("BtnStopEntrustWithdrw", "撤消指令", [this] { conditionalLists_->Cancel(ConditionalKind::Stop); });
  buttons->addStretch();
  layout->addLayout(buttons);
  layout->addWidget(list, 1);
  connect(list, &QAbstractItemView::doubleClicked, conditionalSignals_.get(), [this] {
    stopOrders_->btnStopEntrustModiClick();
    SyncFromModel();
  });

  auto* panel = new QWidget(page);
  panel->setObjectName("Panel18");
  auto* grid = new QGridLayout(panel);
  DialogModel& d = model_.dialogs;
  const struct {
    const char* name;
    ControlState& field;
    const char* caption;
  } kParams[] = {
      {"StxtStopLossSpringPrice", d.StxtStopLossSpringPrice, "止损触发价"},
      {"StxtStopLossSpringPriceDiff", d.StxtStopLossSpringPriceDiff, "止损预估价差"},
      {"StxtStopLossSpringCount", d.StxtStopLossSpringCount, "止损点到次数"},
      {"StxtStopLossEntrustPrice", d.StxtStopLossEntrustPrice, "止损委托价"},
      {"StxtStopProfitSpringPrice", d.StxtStopProfitSpringPrice, "止盈触发价"},
      {"StxtStopProfitSpringPriceDiff", d.StxtStopProfitSpringPriceDiff, "止盈预估价差"},
      {"StxtStopProfitSpringCount", d.StxtStopProfitSpringCount, "止盈点到次数"},
      {"StxtStopProfitEntrustPrice", d.StxtStopProfitEntrustPrice, "止盈委托价"},
  };
  int at = 0;
  for (const auto& p : kParams) {
    grid->addWidget(new QLabel(T(p.caption), panel), at / 4, (at % 4) * 2);
    auto* value = new QLabel(panel);
    value->setObjectName(p.name);
    grid->addWidget(value, at / 4, (at % 4) * 2 + 1);
    conditionalLabels_.emplace_back(value, &p.field);
    ++at;
  }
  layout->addWidget(panel);
}

void TfrmMain::BuildStopDefaultsPage() {
  QWidget* page = Page("TabSStopEntrustConfig");
  TCustomNewList* list = List("dxTreeListStopEntrustCodes");
  if (!page || !list) return;
  ClearPageLayout(page);
  auto* layout = new QHBoxLayout(page);
  auto* panel = new QWidget(page);
  panel->setObjectName("Panel26");
  auto* grid = new QGridLayout(panel);
  EdtStopEntrustCodeConfig = new QLineEdit(panel);
  EdtStopEntrustCodeConfig->setObjectName("EdtStopEntrustCodeConfig");
  EdtStopEntrustCodeConfig->setMaxLength(6);
  CboStopEntrustDefaultConfig = new QComboBox(panel);
  CboStopEntrustDefaultConfig->setObjectName("CboStopEntrustDefaultConfig");
  auto spin = [&](const char* name, int most) {
    auto* s = new QSpinBox(panel);
    s->setObjectName(name);
    s->setRange(1, most);
    return s;
  };
  SpinEdtStopEntrustAmountConfig = spin("SpinEdtStopEntrustAmountConfig", 10000);
  SpinEdtStopLossCountConfig = spin("SpinEdtStopLossCountConfig", 20);
  SpinEdtStopProfitCountConfig = spin("SpinEdtStopProfitCountConfig", 20);
  auto caption = [](const char* text, QWidget* parent, QWidget* field) {
    auto* l = new QLabel(T(text), parent);
    l->setBuddy(field);   // greyed with its field
    return l;
  };
  grid->addWidget(caption("合约代码：", panel, EdtStopEntrustCodeConfig), 0, 0);
  grid->addWidget(EdtStopEntrustCodeConfig, 0, 1);
  grid->addWidget(caption("启用默认：", panel, CboStopEntrustDefaultConfig), 1, 0);
  grid->addWidget(CboStopEntrustDefaultConfig, 1, 1);
  grid->addWidget(caption("默认手数：", panel, SpinEdtStopEntrustAmountConfig), 2, 0);
  grid->addWidget(SpinEdtStopEntrustAmountConfig, 2, 1);
  auto* loss = new QGroupBox(T("止损触发参数"), panel);
  auto* lossLayout = new QHBoxLayout(loss);
  lossLayout->addWidget(caption("点到次数：", loss, SpinEdtStopLossCountConfig));
  lossLayout->addWidget(SpinEdtStopLossCountConfig);
  auto* profit = new QGroupBox(T("止赢触发参数"), panel);
  auto* profitLayout = new QHBoxLayout(profit);
  profitLayout->addWidget(caption("点到次数：", profit, SpinEdtStopProfitCountConfig));
  profitLayout->addWidget(SpinEdtStopProfitCountConfig);
  grid->addWidget(loss, 3, 0, 1, 2);
  grid->addWidget(profit, 4, 0, 1, 2);
  auto* buttons = new QHBoxLayout;
  auto button = [&](const char* name, void (StopDefaults::*click)()) {
    auto* b = new QPushButton(panel);
    b->setObjectName(name);
    buttons->addWidget(b);
    connect(b, &QPushButton::clicked, conditionalSignals_.get(), [this, click] {
      ((*stopDefaults_).*click)();
      SyncFromModel();
    });
    return b;
  };
  btnStopEntrustConfigAdd = button("btnStopEntrustConfigAdd", &StopDefaults::btnStopEntrustConfigAddClick);
  btnStopEntrustConfigModi = button("btnStopEntrustConfigModi", &StopDefaults::btnStopEntrustConfigModiClick);
  button("btnStopEntrustConfigDele", &StopDefaults::btnStopEntrustConfigDeleClick)->setText(T("删除"));
  grid->addLayout(buttons, 5, 0, 1, 2);
  auto* help = new QPlainTextEdit(panel);
  help->setObjectName("RichEdtStopEntrust");
  help->setReadOnly(true);
  help->setPlainText(
      T("说明：某合约设置了启用的默认值后，止损止盈委托输入该合约代码时自动填入默认手数和止损、止盈的点到次数。\n"
        "触发价差：触发价与委托价的差。\n点到次数：行情满足触发条件的次数达到后才触发。\n"
        "止损价格类型：按委托价或按最新价。\n反向价差：止损委托价相对触发价的差。\n后三项参数在本页不能设置。"));
  grid->addWidget(help, 6, 0, 1, 2);
  layout->addWidget(panel);
  layout->addWidget(list, 1);
  for (const QString& item : {T("1 启用"), T("2 不启用")}) CboStopEntrustDefaultConfig->addItem(item);

  inputFields_.UnregisterInputFields("frmMainStopEntrust");
  // The editors write the model as the user works them, so that an answer arriving meanwhile
  // redraws what the user typed.
  connect(EdtStopEntrustCodeConfig, &QLineEdit::textEdited, conditionalSignals_.get(), [this] {
    inputFields_.InputFieldChanged("frmMainStopEntrust", EdtStopEntrustCodeConfig);
    ExpandQuickCode(EdtStopEntrustCodeConfig, "EdtStopEntrustCodeConfig");
    model_.dialogs.EdtStopEntrustCodeConfig.Text = G(EdtStopEntrustCodeConfig->text());
  });
  MoveFocusOnKeys(conditionalSignals_.get(), {EdtStopEntrustCodeConfig});
  connect(CboStopEntrustDefaultConfig, &QComboBox::activated, conditionalSignals_.get(),
          [this](int index) { model_.CboStopEntrustDefaultConfig.ItemIndex = index; });
  for (auto [spin, value] : {std::pair{SpinEdtStopEntrustAmountConfig, &SessionModel::SpinEdtStopEntrustAmountConfig},
                             std::pair{SpinEdtStopLossCountConfig, &SessionModel::SpinEdtStopLossCountConfig},
                             std::pair{SpinEdtStopProfitCountConfig, &SessionModel::SpinEdtStopProfitCountConfig}})
    connect(spin, &QSpinBox::valueChanged, conditionalSignals_.get(), [this, value](int v) {
      if (!syncingConditional_) model_.*value = v;
    });
  auto show = [this, list] {
    if (syncingConditional_) return;
    stopDefaults_->List().ItemIndex = list->FocusedRow();
    stopDefaults_->ShowStopEntrustConfig();
    SyncConditionalPages();
  };
  connect(list->selectionModel(), &QItemSelectionModel::currentRowChanged, conditionalSignals_.get(), show);
  connect(list, &QAbstractItemView::doubleClicked, conditionalSignals_.get(), [this] {
    stopDefaults_->btnStopEntrustConfigModiClick();
    SyncFromModel();
  });
}

void TfrmMain::SyncConditionalPages() {
  if (!conditionalLists_ || syncingConditional_) return;
  syncingConditional_ = true;
  auto rows = [this](const char* name, const ListRows& r) {
    TCustomNewList* list = List(name);
    if (!list) return;
    if (list->Lines() != r.Lines) {
      list->ClearLines();
      list->AddLines(r.Lines);
    }
    if (r.ItemIndex >= 0 && r.ItemIndex < list->RowCount() && list->FocusedRow() != r.ItemIndex)
      list->SetFocusedRow(r.ItemIndex);
  };
  for (ConditionalKind kind : kKinds) rows(KindInfo(kind).list, conditionalLists_->Rows(kind));
  rows("dxTreeListStopEntrustCodes", stopDefaults_->List());
  for (auto& [label, field] : conditionalLabels_) label->setText(Q(field->Text));
  if (EdtStopEntrustCodeConfig) {
    const bool editing = model_.StopEntrustConfigEditorsEnabled;
    if (EdtStopEntrustCodeConfig->text() != Q(model_.dialogs.EdtStopEntrustCodeConfig.Text))
      EdtStopEntrustCodeConfig->setText(Q(model_.dialogs.EdtStopEntrustCodeConfig.Text));
    EdtStopEntrustCodeConfig->setEnabled(stopDefaults_->CodeEnabled());
    ButtonFace(EdtStopEntrustCodeConfig, !stopDefaults_->CodeEnabled());
    CboStopEntrustDefaultConfig->setCurrentIndex(model_.CboStopEntrustDefaultConfig.ItemIndex);
    SpinEdtStopEntrustAmountConfig->setValue(model_.SpinEdtStopEntrustAmountConfig);
    SpinEdtStopLossCountConfig->setValue(model_.SpinEdtStopLossCountConfig);
    SpinEdtStopProfitCountConfig->setValue(model_.SpinEdtStopProfitCountConfig);
    for (QWidget* w : {static_cast<QWidget*>(CboStopEntrustDefaultConfig),
                       static_cast<QWidget*>(SpinEdtStopEntrustAmountConfig),
                       static_cast<QWidget*>(SpinEdtStopLossCountConfig),
                       static_cast<QWidget*>(SpinEdtStopProfitCountConfig)}) {
      w->setEnabled(editing);
      ButtonFace(w, !editing);
    }
    for (QLabel* l : EdtStopEntrustCodeConfig->parentWidget()->findChildren<QLabel*>())
      if (l->buddy()) l->setEnabled(l->buddy()->isEnabled());
    btnStopEntrustConfigAdd->setText(QString::fromStdString(model_.btnStopEntrustConfigAddCaption));
    btnStopEntrustConfigModi->setText(QString::fromStdString(model_.btnStopEntrustConfigModiCaption));
  }
  if (stopDialogRefresh_) stopDialogRefresh_();
  syncingConditional_ = false;
}

bool TfrmMain::ShowStopEntrustDialog(StopEntrustDialog& dialog) {
  namespace d = stop_dialog;
  using M = StopEntrustDialogModel;
  const std::string key(d::Name);
  StopEntrustDialogModel& controls = dialog.Controls();
  QDialog form(this);
  form.setObjectName(QString::fromStdString(key));
  form.setWindowTitle(T("止损止盈委托"));
  auto* grid = new QGridLayout(&form);
  std::vector<std::pair<StopEntrustField, QWidget*>> fields;
  auto add = [&](QWidget* w, StopEntrustField field, int row, int column) {
    w->setObjectName(QString::fromUtf8(ControlName(field)));
    fields.emplace_back(field, w);
    grid->addWidget(w, row, column);
    return w;
  };
  auto edit = [&](StopEntrustField field, int row, int column) {
    return static_cast<QLineEdit*>(add(new QLineEdit(&form), field, row, column));
  };
  auto combo = [&](StopEntrustField field, int row, int column) {
    return static_cast<QComboBox*>(add(new QComboBox(&form), field, row, column));
  };
  auto spin = [&](StopEntrustField field, int row, int column) {
    auto* s = static_cast<QSpinBox*>(add(new QSpinBox(&form), field, row, column));
    s->setRange(1, 20);
    return s;
  };
  // Each caption names the field right of it.
  std::vector<std::pair<QLabel*, QPoint>> captions;
  auto label = [&](const char* caption, int row, int column) {
    auto* l = new QLabel(T(caption), &form);
    grid->addWidget(l, row, column);
    captions.emplace_back(l, QPoint(column + 1, row));
  };
  auto arrows = [&](const char* name, int row, int column) {
    auto* box = new QWidget(&form);
    box->setObjectName(name);
    auto* h = new QHBoxLayout(box);
    h->setContentsMargins(0, 0, 0, 0);
    auto* up = new QToolButton(box);
    up->setArrowType(Qt::UpArrow);
    up->setFocusPolicy(Qt::NoFocus);
    auto* down = new QToolButton(box);
    down->setArrowType(Qt::DownArrow);
    down->setFocusPolicy(Qt::NoFocus);
    h->addWidget(up);
    h->addWidget(down);
    grid->addWidget(box, row, column);
    return std::make_pair(up, down);
  };

  auto* loss = static_cast<QCheckBox*>(add(new QCheckBox(&form), &M::CheckBoxLoss, 0, 0));
  auto* profit = static_cast<QCheckBox*>(add(new QCheckBox(&form), &M::CheckBoxProfit, 0, 2));
  label("合约代码", 1, 0);
  QLineEdit* code = edit(&M::EdtStopEntrustCode, 1, 1);
  label("买卖方向", 2, 0);
  QComboBox* side = combo(&M::CBoStopEntrustBs, 2, 1);
  label("开 平 仓", 3, 0);
  QComboBox* openClose = combo(&M::CBoStopEntrustHd, 3, 1);
  label("委托手数", 4, 0);
  QLineEdit* amount = edit(&M::EdtStopEntrustAmount, 4, 1);
  label("委托价格", 5, 0);
  QLineEdit* price = edit(&M::EdtStopEntrustPrice, 5, 1);
  struct InstructionWidgets {
    QLineEdit *trigger, *diff, *price;
    QSpinBox* count;
    std::pair<QToolButton*, QToolButton*> arrows, diffArrows;
  };
  auto instruction = [&](int row, StopEntrustField trigger, StopEntrustField diff, StopEntrustField count,
                         StopEntrustField price, const char* arrowsName, const char* diffArrowsName,
                         const char* priceCaption) {
    InstructionWidgets w;
    label("触发价格：", row, 0);
    w.trigger = edit(trigger, row, 1);
    w.arrows = arrows(arrowsName, row, 2);
    label("预估价差：", row + 1, 0);
    w.diff = edit(diff, row + 1, 1);
    w.diffArrows = arrows(diffArrowsName, row + 1, 2);
    label("点到次数：", row + 2, 0);
    w.count = spin(count, row + 2, 1);
    label(priceCaption, row + 3, 0);
    w.price = edit(price, row + 3, 1);
    return w;
  };
  const InstructionWidgets lossFields =
      instruction(6, &M::EdtLossSpringPrice, &M::SpinEdtStopLossDiff, &M::SpinEdtStopLossCount,
                  &M::EdtStopLossEntrustPrice, "UpDownStopLoss", "UpDownDiffLoss", "止损价格：");
  const InstructionWidgets profitFields =
      instruction(10, &M::EdtProfitSpringPrice, &M::SpinEdtStopProfitDiff, &M::SpinEdtStopProfitCount,
                  &M::EdtStopProfitEntrustPrice, "UpDownStopProfit", "UpDownDiffProfit", "止盈价格：");
  QLineEdit *lossTrigger = lossFields.trigger, *lossPrice = lossFields.price;
  QLineEdit *profitTrigger = profitFields.trigger, *profitPrice = profitFields.price;
  auto* ok = new QPushButton(T("确认"), &form);
  ok->setObjectName("BtnStopEntrust");
  auto* cancel = new QPushButton(T("取消"), &form);
  cancel->setObjectName("btnCancel");
  grid->addWidget(ok, 14, 1);
  grid->addWidget(cancel, 14, 2);
  std::vector<std::pair<StopEntrustField, QLabel*>> labels;
  int at = 0;
  for (const auto& [field, caption] : std::initializer_list<std::pair<StopEntrustField, const char*>>{
           {&M::lblEnableBalaStop, "可用金:"}, {&M::lblDownLimitedStop, "跌停价:"},
           {&M::lblUpLimitedStop, "涨停价:"}, {&M::lblMaxAmountStop, "最大量:"}}) {
    label(caption, 15 + at, 0);
    auto* l = new QLabel(&form);
    l->setObjectName(QString::fromUtf8(ControlName(field)));
    grid->addWidget(l, 15 + at++, 1);
    labels.emplace_back(field, l);
  }
  QWidget* order[] = {loss,        profit,           code,      side,          openClose,          amount,
                      price,       lossTrigger,      lossFields.count, lossPrice, profitTrigger,
                      profitFields.count, profitPrice, ok,        cancel};
  for (std::size_t i = 1; i < std::size(order); ++i) QWidget::setTabOrder(order[i - 1], order[i]);
  for (QLineEdit* e : {lossFields.diff, profitFields.diff}) e->setFocusPolicy(Qt::NoFocus);
  auto* enter = new EnterMovesFocus(&form);
  for (QSpinBox* count : {lossFields.count, profitFields.count}) count->installEventFilter(enter);

  for (auto& [l, at] : captions)
    if (QLayoutItem* item = grid->itemAtPosition(at.y(), at.x()); item && item->widget()) l->setBuddy(item->widget());

  // The dialog's widgets and model kept in step.
  DialogModelSync sync(model_, inputFields_, key);
  for (auto& [field, w] : fields) sync.Add(StopEntrustDialog::Key(field), controls.*field, w);
  for (auto& [field, l] : labels) sync.AddLabel(StopEntrustDialog::Key(field), controls.*field, l);
  auto refresh = [&] { sync.Refresh(); };
  // Widgets into the model before a check reads it.
  auto take = [&] { sync.Take(); };
  auto run = [&](auto step) {
    take();
    step();
    refresh();
  };
  auto check = [&](QWidget* w, void (StopEntrustDialog::*method)(bool&)) {
    inputFields_.RegisterInputField(key, w, [&, method](QWidget*, bool& accepted) {
      take();
      (dialog.*method)(accepted);
      refresh();
    });
  };
  inputFields_.UnregisterInputFields(key);
  check(code, &StopEntrustDialog::CheckCode);
  check(side, &StopEntrustDialog::CheckSide);
  check(amount, &StopEntrustDialog::CheckAmount);
  check(price, &StopEntrustDialog::CheckPrice);
  check(lossTrigger, &StopEntrustDialog::CheckLossTrigger);
  check(lossPrice, &StopEntrustDialog::CheckLossPrice);
  check(profitTrigger, &StopEntrustDialog::CheckProfitTrigger);
  check(profitPrice, &StopEntrustDialog::CheckProfitPrice);
  connect(code, &QLineEdit::textEdited, &form, [&] { ExpandQuickCode(code, "EdtStopEntrustCode"); });
  connect(loss, &QCheckBox::clicked, &form, [&] { run([&] { dialog.CheckBoxLossClick(); }); });
  connect(profit, &QCheckBox::clicked, &form, [&] { run([&] { dialog.CheckBoxProfitClick(); }); });
  struct ArrowPair {
    std::pair<QToolButton*, QToolButton*> buttons;
    bool loss, diff;
  };
  for (const ArrowPair& a : {ArrowPair{lossFields.arrows, true, false}, ArrowPair{lossFields.diffArrows, true, true},
                             ArrowPair{profitFields.arrows, false, false},
                             ArrowPair{profitFields.diffArrows, false, true}})
    for (bool up : {true, false})
      connect(up ? a.buttons.first : a.buttons.second, &QToolButton::clicked, &form, [&, a, up] {
        run([&] { a.loss ? dialog.UpDownLossClick(a.diff, up) : dialog.UpDownProfitClick(a.diff, up); });
      });
  connect(ok, &QPushButton::clicked, &form, [&] {
    take();
    if (!inputFields_.CheckPriorInputFields(key, ok)) return;
    take();
    if (dialog.BtnStopEntrustClick()) form.accept();
    refresh();
  });
  connect(cancel, &QPushButton::clicked, &form, &QDialog::reject);

  refresh();
  dialog.FormActivate();
  refresh();
  // An answer arriving meanwhile must not undo what the user typed.
  stopDialogRefresh_ = [&] {
    take();
    refresh();
  };
  const int result = plat::ShowModalForm(form);
  take();
  stopDialogRefresh_ = nullptr;
  inputFields_.UnregisterInputFields(key);
  return result == plat::mrOk;
}

}  // namespace deltrex
