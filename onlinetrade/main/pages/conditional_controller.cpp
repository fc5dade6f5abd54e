// The conditional order pages: the stop-loss/take-profit page with its button row, list and
// parameter panel, the settings page of the stop-loss defaults, and the keys, selection and cell
// colours of the four conditional lists.
#include "onlinetrade/main/pages/conditional_controller.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include "onlinetrade/main/focus_keys.h"
#include "onlinetrade/main/pages/button_row.h"
#include "onlinetrade/main/focus_menu.h"
#include "onlinetrade/main/pages/page_frame.h"
#include "onlinetrade/protocol/answers_conditional.h"
#include "onlinetrade/widgets/input_fields.h"
#include "onlinetrade/widgets/new_list.h"
#include "platform/text.h"

namespace deltrex {
namespace {

// The model keeps its texts in GBK while the widgets take Unicode. Q converts on the way to a
// widget and G on the way back; T is for the UTF-8 literals in this source. Taking the wrong one
// garbles Chinese text.
QString Q(std::string_view gbk) { return QString::fromStdString(plat::GbkToUtf8(gbk)); }
std::string G(const QString& text) { return plat::Utf8ToGbk(text.toStdString()); }
QString T(const char* utf8) { return QString::fromUtf8(utf8); }

// The loops below go through this table, so a kind left out of it would get no key handling, no
// syncing and no refresh.
constexpr ConditionalKind kKinds[] = {ConditionalKind::Stop, ConditionalKind::PriceSpring, ConditionalKind::BusinSpring,
                                      ConditionalKind::Arbitrage};

// Gives a field the grey of a button when it cannot be edited and white when it can. The palette
// is changed in a copy and set back, as the widget hands out its own as read-only.
void ButtonFace(QWidget* w, bool face) {
  QPalette p = w->palette();
  p.setColor(QPalette::Base, face ? w->palette().color(QPalette::Button) : QColor(Qt::white));
  w->setPalette(p);
}

// The page is laid out here: the plain column its list was put in goes.
void ClearLayout(QWidget* page) { delete page->layout(); }

// Captions are greyed with their fields.
QLabel* Caption(const char* text, QWidget* parent, QWidget* field) {
  auto* l = new QLabel(T(text), parent);
  // The buddy link is what SyncStopDefaultsEditors follows from a caption to its field in order to
  // copy the enabled state.
  l->setBuddy(field);
  return l;
}

}  // namespace

// What the conditional answers and the stop orders ask of the pages.
class ConditionalController::AnswerPages : public ConditionalPages, public StopOrderHost {
 public:
  // Keeps the controller and not its parts, because it is made before lists_, stopDefaults_ and
  // stopOrders_ exist. The parts are looked up when a method is called.
  explicit AnswerPages(ConditionalController& c) : c_(c) {}
  void QueryStopOrders() override { c_.lists_->Query(ConditionalKind::Stop); }
  void QueryPriceTriggerOrders() override { c_.lists_->Query(ConditionalKind::PriceSpring); }
  void QueryFillTriggerOrders() override { c_.lists_->Query(ConditionalKind::BusinSpring); }
  void QueryArbitrageOrders() override { c_.lists_->Query(ConditionalKind::Arbitrage); }
  void ShowStopDefaults() override { c_.stopDefaults_->ShowStopDefaults(); }
  void ShowStopOrderDetail() override { c_.stopOrders_->ShowStopOrderDetail(); }
  bool ShowStopEntrust(StopEntrustDialog& dialog) override { return c_.ShowStopEntrustDialog(dialog); }

 private:
  ConditionalController& c_;
};

ConditionalController::ConditionalController(PageFrame& frame, ConditionalHost& host)
    : frame_(frame), host_(host), signals_(std::make_unique<QObject>()) {
  // The order matters: StopOrders receives references to *lists_ and *answerPages_, so both must
  // have been made before it.
  answerPages_ = std::make_unique<AnswerPages>(*this);
  lists_ = std::make_unique<ConditionalLists>(frame_.Context());
  stopDefaults_ = std::make_unique<StopDefaults>(frame_.Context());
  stopOrders_ = std::make_unique<StopOrders>(frame_.Context(), *lists_, *answerPages_);
}

FrameList ConditionalOrdersList(ConditionalKind kind) {
  switch (kind) {
    case ConditionalKind::Stop: return FrameList::StopOrders;
    case ConditionalKind::PriceSpring: return FrameList::PriceTriggers;
    case ConditionalKind::BusinSpring: return FrameList::FillTriggers;
    case ConditionalKind::Arbitrage: return FrameList::ArbitrageOrders;
  }
  // Reached by a value outside the four kinds alone; it gives the function a result on that path.
  return FrameList::StopOrders;
}

ConditionalController::~ConditionalController() = default;

void ConditionalController::Build() {
  // The answers reach these pages from now on.
  answers_ = std::make_unique<ConditionalAnswers>(frame_.Context(), *answerPages_);
  answers_->Register(host_.Reception());
  // A window without one of the lists is allowed: that kind is skipped here, and Sync passes over
  // it too.
  for (ConditionalKind kind : kKinds)
    if (TCustomNewList* list = frame_.List(ConditionalOrdersList(kind))) ConnectList(kind, list);
  BuildStopEntrustPage();
  BuildStopDefaultsPage();
  ConnectSettingsPages();
  // Comes last because it fills the parameter labels and the editors that the build steps above
  // have just made.
  Sync();
}

void ConditionalController::ConnectList(ConditionalKind kind, TCustomNewList* list) {
  // The handler already on the list is kept and asked first. If it takes the key, the conditional
  // step is not run and the model is left alone.
  auto keys = list->onKeyDown;
  list->onKeyDown = [this, list, keys, kind](int vk, bool shift, bool ctrl, bool alt) {
    if (keys && keys(vk, shift, ctrl, alt)) return true;
    // KeyDown works on the row in the model, so the focused row is copied there first. The window
    // is synced afterwards even when the key was not taken, and the result tells the list whether
    // it was.
    lists_->Rows(kind).ItemIndex = list->FocusedRow();
    const bool taken = lists_->KeyDown(kind, vk);
    frame_.SyncFromModel();
    return taken;
  };
  // The earlier drawing runs first and the conditional colour is set over it. Where
  // ConditionalCellColor gives no colour, the earlier one stands.
  auto draw = list->onCustomDrawCell;
  list->onCustomDrawCell = [list, draw](plat::TreeListCellDraw& d) {
    if (draw) draw(d);
    // Drawing can be asked for a cell that has no line or column behind it; such a cell is left
    // before the line is indexed.
    if (d.row < 0 || d.row >= static_cast<int>(list->Lines().size()) || d.column >= list->ColumnCount()) return;
    const std::string& line = list->Lines()[d.row];
    // Column tags are one above the field they show: a column with tag 3 reads field 2 of the
    // line. The colour is chosen from that text, the row's status field and whether the cell is
    // selected.
    const int field = list->Column(d.column).tag - 1;
    if (auto color = ConditionalCellColor(GetField(line, field, list->MaskChar),
                                          GetField(line, conditional_row::Status, list->MaskChar), d.selected))
      d.text = *color;
  };
  auto selected = [this, list, kind] {
    // Sync moves the focused row itself, which brings the same signal. Without this check the
    // handler would write a half-synced state back to the model.
    if (syncing_) return;
    lists_->Rows(kind).ItemIndex = list->FocusedRow();
    // Stop orders have a parameter panel below their list. Its fields in the model are renewed
    // first, so that the Sync that follows puts them into the labels.
    if (kind == ConditionalKind::Stop) stopOrders_->ShowStopOrderDetail();
    Sync();
  };
  QObject::connect(list->selectionModel(), &QItemSelectionModel::currentRowChanged, signals_.get(), selected);
}

// The defaults are read when their settings page comes forward.
void ConditionalController::ConnectSettingsPages() {
  QTabWidget* config = host_.ConfigPages();
  QObject::connect(config, &QTabWidget::currentChanged, signals_.get(), [this, config] {
    QWidget* page = config->currentWidget();
    // The inner tab can change while the settings themselves are not in front, so the host is
    // asked as well whether the page is really shown before the defaults are read.
    if (page && page == frame_.Page(FramePage::StopSettings) && host_.PageShown(FramePage::StopSettings))
      stopDefaults_->SettingsPageShown();
  });
  QTabWidget* main = host_.MainPages();
  // Coming back to the settings leaves the inner tab as it was, so config sends no signal. This
  // connection covers that case: the stop defaults page was already the inner tab when the main
  // tab changed.
  QObject::connect(main, &QTabWidget::currentChanged, signals_.get(), [this, main, config] {
    QWidget* page = main->currentWidget();
    QWidget* shown = config->currentWidget();
    if (page && page == frame_.Page(FramePage::Settings) && shown && shown == frame_.Page(FramePage::StopSettings) &&
        host_.PageShown(FramePage::StopSettings))
      stopDefaults_->SettingsPageShown();
  });
}

// Asks for the list of the conditional page in front and returns true. False means that no such
// page is shown and nothing was queried, so the caller can turn to other lists.
bool ConditionalController::RefreshShownList() {
  const SessionModel& m = frame_.Model();
  if (m.ActivePage != TradeView::Tickets) return false;
  for (ConditionalKind kind : kKinds)
    if (m.ActiveEntrustPage == KindInfo(kind).page) {
      lists_->Query(kind);
      frame_.SyncFromModel();
      return true;
    }
  return false;
}

bool ConditionalController::OrderListItem(FocusMenuItem item) {
  const SessionModel& m = frame_.Model();
  // Two menu items are dealt with here, and just while the tickets view is active; for others the
  // result is false and the model is not touched.
  if ((item != FocusMenuItem::Cancel && item != FocusMenuItem::OrderDetail) || m.ActivePage != TradeView::Tickets)
    return false;
  for (ConditionalKind kind : kKinds)
    if (m.ActiveEntrustPage == KindInfo(kind).page) {
      // The detail handler is optional. If none is set the item still counts as taken: the window
      // is synced and the result is true.
      if (item == FocusMenuItem::Cancel) lists_->Cancel(kind);
      else if (lists_->OnOrderDetail) lists_->OnOrderDetail(kind);
      frame_.SyncFromModel();
      return true;
    }
  return false;
}

void ConditionalController::BuildStopEntrustPage() {
  QWidget* page = frame_.Page(FramePage::StopOrders);
  TCustomNewList* list = frame_.List(FrameList::StopOrders);
  if (!page || !list) return;
  // This replaces the page's layout, so it has to come before BuildStopParameters, which adds its
  // panel to the end of the new one.
  QHBoxLayout* buttons = ButtonRowOverList(page, list);
  StepButtonRow row(frame_, signals_.get(), page, buttons);
  row.Add("btnStopEntrustAdd", "生成指令", [this] { stopOrders_->btnStopEntrustAddClick(); });
  row.Add("btnStopEntrustModi", "修改指令", [this] { stopOrders_->btnStopEntrustModiClick(); });
  row.Add("btnStopEntrustDetail", "委托明细", [this] {
    if (lists_->OnOrderDetail) lists_->OnOrderDetail(ConditionalKind::Stop);
  });
  row.Add("BtnStopEntrustWithdrw", "撤消指令", [this] { lists_->Cancel(ConditionalKind::Stop); });
  buttons->addStretch();
  // A double click does the same as the modify button, but it does not pass through StepButtonRow
  // and so must sync the frame itself.
  QObject::connect(list, &QAbstractItemView::doubleClicked, signals_.get(), [this] {
    stopOrders_->btnStopEntrustModiClick();
    frame_.SyncFromModel();
  });
  BuildStopParameters(page);
}

// The selected stop order's parameters below its list.
void ConditionalController::BuildStopParameters(QWidget* page) {
  auto* panel = new QWidget(page);
  panel->setObjectName("Panel18");
  auto* grid = new QGridLayout(panel);
  DialogModel& d = frame_.Model().dialogs;
  // The field member is a reference into the model. That is why &p.field, stored in
  // stopParameters_ below, is the address of the model's field and stays good after this local
  // table is gone.
  const struct {
    const char* name;
    ControlState& field;
    const char* caption;
  } kParams[] = {
      {"StxtStopLossSpringPrice", d.stopLossShown.trigger, "止损触发价"},
      {"StxtStopLossSpringPriceDiff", d.stopLossShown.diff, "止损预估价差"},
      {"StxtStopLossSpringCount", d.stopLossShown.count, "止损点到次数"},
      {"StxtStopLossEntrustPrice", d.stopLossShown.price, "止损委托价"},
      {"StxtStopProfitSpringPrice", d.stopProfitShown.trigger, "止盈触发价"},
      {"StxtStopProfitSpringPriceDiff", d.stopProfitShown.diff, "止盈预估价差"},
      {"StxtStopProfitSpringCount", d.stopProfitShown.count, "止盈点到次数"},
      {"StxtStopProfitEntrustPrice", d.stopProfitShown.price, "止盈委托价"},
  };
  int at = 0;
  for (const auto& p : kParams) {
    grid->addWidget(new QLabel(T(p.caption), panel), at / 4, (at % 4) * 2);
    auto* value = new QLabel(panel);
    value->setObjectName(p.name);
    grid->addWidget(value, at / 4, (at % 4) * 2 + 1);
    stopParameters_.emplace_back(value, &p.field);
    ++at;
  }
  page->layout()->addWidget(panel);
}

void ConditionalController::BuildStopDefaultsPage() {
  QWidget* page = frame_.Page(FramePage::StopSettings);
  TCustomNewList* list = frame_.List(FrameList::StopCodes);
  if (!page || !list) return;
  // A Qt widget takes one layout, and a new one is refused while the old is there. Deleting the
  // layout leaves the list widget itself alive, and it is placed again below.
  ClearLayout(page);
  auto* layout = new QHBoxLayout(page);
  layout->addWidget(BuildStopDefaultsEditors(page));
  layout->addWidget(list, 1);
  // Must follow BuildStopDefaultsEditors, since it connects the editor widgets created there.
  ConnectStopDefaultsEditors(list);
}

// The editors of one contract's defaults, their buttons and the page's explanation.
QWidget* ConditionalController::BuildStopDefaultsEditors(QWidget* page) {
  auto* panel = new QWidget(page);
  panel->setObjectName("Panel26");
  auto* grid = new QGridLayout(panel);
  EdtStopEntrustCodeConfig = new QLineEdit(panel);
  EdtStopEntrustCodeConfig->setObjectName("EdtStopEntrustCodeConfig");
  EdtStopEntrustCodeConfig->setMaxLength(6);
  CboStopEntrustDefaultConfig = new QComboBox(panel);
  CboStopEntrustDefaultConfig->setObjectName("CboStopEntrustDefaultConfig");
  // The model stores the index and not the text, so the order of the items matters: 0 is "1 启用"
  // and 1 is "2 不启用".
  for (const QString& item : {T("1 启用"), T("2 不启用")}) CboStopEntrustDefaultConfig->addItem(item);
  // Ties a control of the model to its widget, so that Sync can put the keyboard focus where the
  // model's Focused says.
  stopDefaultsFocus_.Add(frame_.Model().dialogs.stopDefaultsCode, EdtStopEntrustCodeConfig);
  stopDefaultsFocus_.Add(frame_.Model().stopDefaults.codes, CboStopEntrustDefaultConfig);
  auto spin = [&](const char* name, int most) {
    auto* s = new QSpinBox(panel);
    s->setObjectName(name);
    // A spin box holds values set from code within its range as well: an amount of 0 in the model
    // shows as 1, and 25 ticks show as 20. The handler ignores changes made during Sync, so the
    // model keeps its own number.
    s->setRange(1, most);
    return s;
  };
  SpinEdtStopEntrustAmountConfig = spin("SpinEdtStopEntrustAmountConfig", 10000);
  SpinEdtStopLossCountConfig = spin("SpinEdtStopLossCountConfig", 20);
  SpinEdtStopProfitCountConfig = spin("SpinEdtStopProfitCountConfig", 20);
  grid->addWidget(Caption("合约代码：", panel, EdtStopEntrustCodeConfig), 0, 0);
  grid->addWidget(EdtStopEntrustCodeConfig, 0, 1);
  grid->addWidget(Caption("启用默认：", panel, CboStopEntrustDefaultConfig), 1, 0);
  grid->addWidget(CboStopEntrustDefaultConfig, 1, 1);
  grid->addWidget(Caption("默认手数：", panel, SpinEdtStopEntrustAmountConfig), 2, 0);
  grid->addWidget(SpinEdtStopEntrustAmountConfig, 2, 1);
  // Makes a titled box over both grid columns. The two boxes carry the same caption inside, so it
  // is the title that tells the loss count from the profit count.
  auto count = [&](const char* title, QSpinBox* field, int row) {
    auto* box = new QGroupBox(T(title), panel);
    auto* boxLayout = new QHBoxLayout(box);
    boxLayout->addWidget(Caption("点到次数：", box, field));
    boxLayout->addWidget(field);
    grid->addWidget(box, row, 0, 1, 2);
  };
  // The boxes take grid rows 3 and 4. AddStopDefaultsButtons puts its buttons in row 5 and the
  // explanation follows in row 6, so the three places must be changed together.
  count("止损触发参数", SpinEdtStopLossCountConfig, 3);
  count("止赢触发参数", SpinEdtStopProfitCountConfig, 4);
  AddStopDefaultsButtons(panel);
  auto* help = new QPlainTextEdit(panel);
  help->setObjectName("RichEdtStopEntrust");
  help->setReadOnly(true);
  help->setPlainText(
      T("说明：某合约设置了启用的默认值后，止损止盈委托输入该合约代码时自动填入默认手数和止损、止盈的点到次数。\n"
        "触发价差：触发价与委托价的差。\n点到次数：行情满足触发条件的次数达到后才触发。\n"
        "止损价格类型：按委托价或按最新价。\n反向价差：止损委托价相对触发价的差。\n后三项参数在本页不能设置。"));
  grid->addWidget(help, 6, 0, 1, 2);
  return panel;
}

void ConditionalController::AddStopDefaultsButtons(QWidget* panel) {
  auto* buttons = new QHBoxLayout;
  StepButtonRow row(frame_, signals_.get(), panel, buttons);
  // Turns a StopDefaults method into a step for the button row; the object is reached through the
  // controller when the button is clicked.
  auto click = [this](void (StopDefaults::*step)()) { return [this, step] { ((*stopDefaults_).*step)(); }; };
  // The add and modify buttons start without captions because SyncStopDefaultsEditors writes them
  // from the model on every sync. The delete caption is fixed.
  btnStopEntrustConfigAdd = row.Add("btnStopEntrustConfigAdd", "", click(&StopDefaults::btnStopEntrustConfigAddClick));
  btnStopEntrustConfigModi =
      row.Add("btnStopEntrustConfigModi", "", click(&StopDefaults::btnStopEntrustConfigModiClick));
  row.Add("btnStopEntrustConfigDele", "删除", click(&StopDefaults::btnStopEntrustConfigDeleClick));
  // The cast is unchecked and relies on the panel having been given a QGridLayout, as
  // BuildStopDefaultsEditors does before calling this method.
  static_cast<QGridLayout*>(panel->layout())->addLayout(buttons, 5, 0, 1, 2);
}

void ConditionalController::ConnectStopDefaultsEditors(TCustomNewList* list) {
  SessionModel& m = frame_.Model();
  InputFieldRegistry& fields = frame_.InputFields();
  fields.UnregisterInputFields("frmMainStopEntrust");
  // The editors write the model as the user works them, so that an answer arriving meanwhile
  // redraws what the user typed.
  QObject::connect(EdtStopEntrustCodeConfig, &QLineEdit::textEdited, signals_.get(), [this, &m, &fields] {
    fields.InputFieldChanged("frmMainStopEntrust", EdtStopEntrustCodeConfig);
    host_.ExpandQuickCode(EdtStopEntrustCodeConfig, EdtStopEntrustCodeConfig);
    m.dialogs.stopDefaultsCode.Text = G(EdtStopEntrustCodeConfig->text());
  });
  MoveFocusOnKeys(signals_.get(), {EdtStopEntrustCodeConfig});
  QObject::connect(CboStopEntrustDefaultConfig, &QComboBox::activated, signals_.get(),
                   [&m](int index) { m.stopDefaults.codes.ItemIndex = index; });
  // Each box is paired with the model member it edits. The member pointer is captured as value =
  // value, since a name from a structured binding cannot be captured directly before C++20.
  for (auto [spin, value] : {std::pair{SpinEdtStopEntrustAmountConfig, &SessionModel::StopDefaults::amount},
                             std::pair{SpinEdtStopLossCountConfig, &SessionModel::StopDefaults::lossTicks},
                             std::pair{SpinEdtStopProfitCountConfig, &SessionModel::StopDefaults::profitTicks}})
    QObject::connect(spin, &QSpinBox::valueChanged, signals_.get(), [this, &m, value = value](int v) {
      // valueChanged is sent for setValue too, unlike the signals used for the code and the choice
      // box, so changes that Sync makes are kept out of the model here.
      if (!syncing_) m.stopDefaults.*value = v;
    });
  // Selecting a contract passes through the model: the focused row is recorded, ShowStopDefaults
  // runs for it, and Sync brings the editors up to the result.
  auto show = [this, list] {
    if (syncing_) return;
    stopDefaults_->List().ItemIndex = list->FocusedRow();
    stopDefaults_->ShowStopDefaults();
    Sync();
  };
  QObject::connect(list->selectionModel(), &QItemSelectionModel::currentRowChanged, signals_.get(), show);
  QObject::connect(list, &QAbstractItemView::doubleClicked, signals_.get(), [this] {
    stopDefaults_->btnStopEntrustConfigModiClick();
    frame_.SyncFromModel();
  });
}

void ConditionalController::Sync() {
  if (syncing_) return;
  // Moving a focused row or setting a spin box below sends signals whose handlers look at this
  // flag. The last line clears it, so a return added in between would leave it set: later calls of
  // Sync would do nothing and changes in the spin boxes would be dropped.
  syncing_ = true;
  auto rows = [this](FrameList id, const ListRows& r) {
    TCustomNewList* list = frame_.List(id);
    if (!list) return;
    // The lines are replaced just when they differ, so a sync with nothing new does not disturb
    // the list the user is working in.
    if (list->Lines() != r.Lines) {
      list->ClearLines();
      list->AddLines(r.Lines);
    }
    // An index of -1, or one past the last row, leaves the focus where it is. A list that already
    // has the right row is not touched, which saves a needless signal.
    if (r.ItemIndex >= 0 && r.ItemIndex < list->RowCount() && list->FocusedRow() != r.ItemIndex)
      list->SetFocusedRow(r.ItemIndex);
  };
  for (ConditionalKind kind : kKinds) rows(ConditionalOrdersList(kind), lists_->Rows(kind));
  rows(FrameList::StopCodes, stopDefaults_->List());
  for (auto& [label, field] : stopParameters_) label->setText(Q(field->Text));
  // The editors are null when their page or list was not there to build on, so this part is passed
  // over.
  if (EdtStopEntrustCodeConfig) {
    SyncStopDefaultsEditors();
    stopDefaultsFocus_.Apply(frame_.Model().Focused);
  }
  // An optional hook that runs with syncing_ still set, so a Sync call made from inside it returns
  // at once.
  if (stopDialogRefresh_) stopDialogRefresh_();
  syncing_ = false;
}

void ConditionalController::SyncStopDefaultsEditors() {
  const SessionModel& m = frame_.Model();
  const bool editing = m.stopDefaults.editable;
  // The text is compared first because setText moves the cursor to the end, which would disturb
  // the user in the middle of typing a code.
  if (EdtStopEntrustCodeConfig->text() != Q(m.dialogs.stopDefaultsCode.Text))
    EdtStopEntrustCodeConfig->setText(Q(m.dialogs.stopDefaultsCode.Text));
  // The code field follows its own rule, CodeEnabled, while the other four editors follow the
  // model's editable flag.
  EdtStopEntrustCodeConfig->setEnabled(stopDefaults_->CodeEnabled());
  ButtonFace(EdtStopEntrustCodeConfig, !stopDefaults_->CodeEnabled());
  CboStopEntrustDefaultConfig->setCurrentIndex(m.stopDefaults.codes.ItemIndex);
  // These calls send valueChanged when the number differs, so this method relies on Sync having
  // set syncing_ before calling it.
  SpinEdtStopEntrustAmountConfig->setValue(m.stopDefaults.amount);
  SpinEdtStopLossCountConfig->setValue(m.stopDefaults.lossTicks);
  SpinEdtStopProfitCountConfig->setValue(m.stopDefaults.profitTicks);
  for (QWidget* w : {static_cast<QWidget*>(CboStopEntrustDefaultConfig),
                     static_cast<QWidget*>(SpinEdtStopEntrustAmountConfig),
                     static_cast<QWidget*>(SpinEdtStopLossCountConfig),
                     static_cast<QWidget*>(SpinEdtStopProfitCountConfig)}) {
    w->setEnabled(editing);
    ButtonFace(w, !editing);
  }
  // The search goes through nested widgets too, so the captions inside the two group boxes are
  // found. Labels without a buddy are left as they are. It runs after the fields were switched,
  // since it copies their state.
  for (QLabel* l : EdtStopEntrustCodeConfig->parentWidget()->findChildren<QLabel*>())
    if (l->buddy()) l->setEnabled(l->buddy()->isEnabled());
  // These two captions are read as UTF-8 and so do not go through Q, which expects GBK.
  btnStopEntrustConfigAdd->setText(QString::fromStdString(m.stopDefaults.addCaption));
  btnStopEntrustConfigModi->setText(QString::fromStdString(m.stopDefaults.modifyCaption));
}

}  // namespace deltrex
