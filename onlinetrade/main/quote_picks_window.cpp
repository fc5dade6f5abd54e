// The main window's depth window, the picks from the quote lists into the tickets, the quote
// board's option boxes and colours, and the default-hands table of the ticket settings page.
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include "onlinetrade/main/depth_window.h"
#include "onlinetrade/main/list_layouts.h"
#include "onlinetrade/main/main_window.h"
#include "onlinetrade/protocol/answers_system_base.h"
#include "onlinetrade/widgets/new_list.h"
#include "platform/gdi.h"
#include "platform/text.h"

namespace deltrex {
namespace {

constexpr const char* kPickLists[] = {"dxTreeListPriceSelected", "dxTreeListPriceSh", "dxTreeListPriceDl",
                                      "dxTreeListPriceZz", "dxTreeListPriceSj", "lst_Arbit"};

QString U(const char* utf8) { return QString::fromUtf8(utf8); }

// Remembers the mouse position over a quote list for the click that follows.
class MouseXFilter : public QObject {
 public:
  MouseXFilter(QObject* parent, int& x) : QObject(parent), x_(x) {}
  bool eventFilter(QObject* watched, QEvent* event) override {
    const QEvent::Type t = event->type();
    if (t == QEvent::MouseMove || t == QEvent::MouseButtonPress || t == QEvent::MouseButtonDblClick)
      x_ = static_cast<int>(static_cast<QMouseEvent*>(event)->position().x());
    return QObject::eventFilter(watched, event);
  }

 private:
  int& x_;
};

}  // namespace

class TfrmMain::QuotePickWindowHost : public QuotePickHost {
 public:
  explicit QuotePickWindowHost(TfrmMain& w) : w_(w) {}
  SessionModel& Model() override { return w_.model_; }
  void ShowPage(std::string_view page) override {
    if (QWidget* p = w_.Page(page)) w_.PageControlHalvix->setCurrentWidget(p);
    w_.model_.ActivePage = std::string(page);
  }
  void ShowEntrustPage(std::string_view page) override {
    if (QWidget* p = w_.Page(page)) w_.PageControlEntrust->setCurrentWidget(p);
    w_.model_.ActiveEntrustPage = std::string(page);
  }
  void ShowEntrustHoldPage(std::string_view page) override {
    w_.model_.ActiveEntrustHoldPage = std::string(page);
    w_.ShowEntrustHoldPage();
  }
  void NormalEntrustCodeChange(const TicketField& control) override {
    if (w_.normalTicket_) w_.normalTicket_->ComboBoxNormalEntrustCodeChange(control);
  }
  void CheckNormalEntrustCode() override { w_.CheckNormalEntrustCode(); }
  void QueryHold() override { w_.QueryHold(); }
  bool GeneralFormOpen() override { return w_.GeneralFormOpen && w_.GeneralFormOpen(); }
  void FillGeneralForm(const GeneralFormPick& pick) override {
    if (w_.FillGeneralForm) w_.FillGeneralForm(pick);
  }
  void PickCombination(const std::string& row) override { w_.PickCombination(row); }

 private:
  TfrmMain& w_;
};

void TfrmMain::ConnectDepthAndPicks() {
  pickHost_ = std::make_shared<QuotePickWindowHost>(*this);
  defaultHands_ =
      std::make_unique<DefaultHandsTable>(model_.ticket.NewListDefaultAmount.Rows, clientDir_ + kDefaultAmountFile);
  OnDepthWindow = [this] { mnuPriceListClick(); };

  plat::LOGFONT font;
  font.lfHeight = -14;
  font.lfFaceName = "宋体";
  for (int i = 0; i < 6; ++i) {
    TCustomNewList* list = List(kPickLists[i]);
    if (!list) continue;
    // The board's black scheme: yellow text, teal header with yellow text, maroon grid lines.
    list->SetColor(kQuoteListBack);
    list->SetHeaderColor(kQuoteHeaderBack);
    list->SetListFont(font);
    list->SetHeaderFont(font, kQuoteYellow);
    for (int c = 0; c < list->ColumnCount(); ++c) FitColumnToHeading(*list, c);   // in the board's font
    list->SetGridLines(true);
    list->setStyleSheet("QTableView { gridline-color: #800000; }");
    list->SetMultiSelect(true);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->viewport()->setMouseTracking(true);
    list->viewport()->installEventFilter(new MouseXFilter(list, picks_.MouseX));
    if (i < 5) {
      auto draw = list->onCustomDrawCell;
      list->onCustomDrawCell = [this, list, draw](plat::TreeListCellDraw& d) {
        if (draw) draw(d);
        if (d.column < 0 || d.column >= list->ColumnCount()) return;
        const int tag = list->Column(d.column).tag;
        const int left = list->columnViewportPosition(d.column);
        picks_.CellRects.Record(tag, left, left + list->columnWidth(d.column) - 1);
      };
    }
    connect(list, &QAbstractItemView::clicked, this, [this, i] { dxTreeListPriceSelectedClick(i); });
    connect(list, &QAbstractItemView::doubleClicked, this, [this, i] { dxTreeListPriceSelectedDblClick(i); });
  }
  BuildQuoteOptionBoxes();
  BuildDefaultHandsPage();
}

// --- depth window ---

void TfrmMain::mnuPriceListClick() {
  if (!op_.ShowQuotes) return;
  if (frmPriceList_) {
    frmPriceList_->close();
    return;
  }
  auto* window = new TfrmPriceList(this, StayOnTop());
  window->OnClosed = [this] { timerState_.QuoteCodesChanged = true; };
  frmPriceList_ = window;
  window->adjustSize();
  int screenWidth = options_.Screen.Width;
  if (screenWidth <= 0) {
    QScreen* s = QGuiApplication::primaryScreen();
    screenWidth = s ? s->availableGeometry().width() : 1024;
  }
  const QRect g = geometry();
  const DepthPlacement p = PlaceDepthWindow(screenWidth, {g.x(), g.y(), g.width(), g.height()}, window->width(),
                                            pnlTrade->mapTo(this, QPoint(0, 0)).y());
  if (p.MainLeft != g.x()) move(x() + p.MainLeft - g.x(), y());   // move() places the frame
  window->move(p.Left, p.Top);
  window->show();
}

std::string TfrmMain::GetCurrentEntrustCode() { return ActiveEntrustCode(model_); }

std::string TfrmMain::ShowPriceDepth(const std::string& code) {
  if (code.empty() || !op_.ShowQuotes || !frmPriceList_ || code == frmPriceList_->CurrentCode) return {};
  std::vector<const StringList*> lists;
  for (const auto& list : quoteLists_) lists.push_back(&list->Rows());
  const std::optional<std::string> row = FindQuoteRow(lists, code);
  if (!row) return {};
  frmPriceList_->ShowLabels(DepthFromRow(*row, ActiveQuotePage() >= 0 && ActiveQuotePage() <= 3));
  frmPriceList_->CurrentCode = code;
  return code;
}

std::string TfrmMain::ShowPriceDepth() {
  if (!frmPriceList_) return {};
  return ShowPriceDepth(GetCurrentEntrustCode());
}

std::string TfrmMain::DepthWindowCode() {
  if (!frmPriceList_ || frmPriceList_->CurrentCode == kNoDepthCode) return {};
  return frmPriceList_->CurrentCode;
}

void TfrmMain::FillDepthFromRecord(const std::vector<std::string>& fields) {
  if (!frmPriceList_ || fields.empty() || fields[0] != frmPriceList_->CurrentCode) return;
  frmPriceList_->ShowLabels(DepthFromRecord(fields, frmPriceList_->Labels()));
}

// --- picks ---

std::optional<std::string> TfrmMain::ClickedQuoteRow(int list) {
  std::optional<std::string> row;
  if (TCustomNewList* l = List(kPickLists[list])) {
    const std::vector<int> selected = l->SelectedRows();
    const int at = selected.empty() ? -1 : l->FocusedRow() >= 0 && l->IsRowSelected(l->FocusedRow()) ? l->FocusedRow()
                                                                                                     : selected.front();
    if (at >= 0 && at < static_cast<int>(l->Lines().size())) row = l->Lines()[static_cast<std::size_t>(at)];
  }
  return row;
}

PickOptions TfrmMain::CurrentPickOptions() {
  PickOptions o;
  o.DoubleClickPickPrice = settings_.bCheckDoubleClickPickPrice;
  o.QuoteLink = CheckBoxCombinePrice->isChecked();
  o.AutoOrderToHold = normalTicket_ ? normalTicket_->Options.AutoOrderToHoldOn : settings_.bAutoOrderToHold;
  o.PickToGeneral = settings_.bPickOrderToNewEntrust;
  return o;
}

void TfrmMain::dxTreeListPriceSelectedClick(int list) {
  if (list < 0 || list >= 6) return;
  picks_.Click(*pickHost_, CurrentPickOptions(), list, ClickedQuoteRow(list), model_.ticket.NewListDefaultAmount.Rows);
  SyncFromModel();
  RefreshNormalTicket();
}

void TfrmMain::dxTreeListPriceSelectedDblClick(int list) {
  if (list < 0 || list >= 6) return;
  picks_.DoubleClick(*pickHost_, CurrentPickOptions(), list, ClickedQuoteRow(list),
                     model_.ticket.NewListDefaultAmount.Rows);
  SyncFromModel();
  RefreshNormalTicket();
}

// --- option boxes ---

void TfrmMain::BuildQuoteOptionBoxes() {
  QWidget* page = pnlExtraOptions;
  auto* grid = page ? qobject_cast<QGridLayout*>(page->layout()) : nullptr;
  if (!grid) return;
  int row = grid->rowCount();
  auto box = [&](const char* name, const ControlState& state, const char* caption, bool on, auto onClick) {
    auto* b = new QCheckBox(U(caption), page);
    b->setObjectName(name);
    b->setChecked(on);
    b->setVisible(state.Visible);
    grid->addWidget(b, row, 0, 1, 2);
    ++row;
    settingsPages_->AddOptionBox(name, b);
    connect(b, &QCheckBox::toggled, this, onClick);
  };
  box("chkEntrustPriceChange", model_.system.chkEntrustPriceChange, "委托下单时价格是否随行情变动",
      settings_.EntrustPriceChangFlag, [this](bool on) {
    chkEntrustPriceChangeClick(on);
    model_.ticket.StaticTextPrice.Text = plat::Utf8ToGbk(on ? "跟随价" : "固定价");
  });
  box("chkFlashPrice", model_.system.chkFlashPrice, "行情闪动", settings_.FlashPriceFlag,
      [this](bool on) { chkFlashPriceClick(on); });
  box("chkPriceListCount", model_.system.chkPriceListCount, "限制行情代码显示个数", ShowPriceLimit,
      [this](bool on) { chkPriceListCountClick(on); });
  box("chkTransSHDLPrice", model_.agent.chkTransSHDLPrice, "代理委托时上海大连输入0转换为涨跌停",
      settings_.AgentZeroToLimit, [this](bool on) { chkTransSHDLPriceClick(on); });
  model_.ticket.StaticTextPrice.Text = plat::Utf8ToGbk(settings_.EntrustPriceChangFlag ? "跟随价" : "固定价");
  model_.ticket.txtLinkEntrustPrice.Text = plat::Utf8ToGbk(settings_.AgentPriceChangFlag ? "跟随价" : "固定价");
  for (const char* name : {"chkEntrustPriceChange", "chkFlashPrice", "chkPriceListCount"})
    OptionBox(name)->setEnabled(op_.ShowQuotes);
}

void TfrmMain::StaticTextPriceDblClick() {
  const bool follow = model_.ticket.StaticTextPrice.Text == plat::Utf8ToGbk("固定价");
  OptionBox("chkEntrustPriceChange")->setChecked(follow);   // writes the key and the label
  if (follow && !TrimText(model_.ticket.ComboBoxNormalEntrustCode.Text).empty()) {
    if (normalTicket_) normalTicket_->ComboBoxNormalEntrustCodeChange(ticket::Side);
    model_.ticket.EdtNormalEntrustPrice.TextSelected = true;
    model_.FocusIfEnabled(ticket::Price);
  }
  SyncFromModel();
  RefreshNormalTicket();
}

void TfrmMain::txtLinkEntrustPriceDblClick() {
  SessionModel::Control& label = model_.ticket.txtLinkEntrustPrice;
  const bool follow = label.Text == plat::Utf8ToGbk("固定价");
  label.Text = plat::Utf8ToGbk(follow ? "跟随价" : "固定价");
  settings_.AgentPriceChangFlag = follow;
  if (follow && !TrimText(model_.agent.EdtCombineEntrustCode.Text).empty())
    model_.agent.EdtCombineEntrustPrice.TextSelected = true;
  WriteClientIniBool(clientIni_, "EntrustFlag", "代理委托价格随行情变动", follow);
  SyncFromModel();
}

void TfrmMain::chkPriceListCountClick(bool on) {
  ShowPriceLimit = on;
  SetBoardBounds();
  WriteClientIniBool(clientIni_, "Configs", "ShowPriceLimitFlag", on);
}

void TfrmMain::chkTransSHDLPriceClick(bool on) {
  settings_.AgentZeroToLimit = on;   // the agent ticket reads it there
  WriteClientIniBool(clientIni_, "configs", "代理委托上海大连价格遇零转换为涨跌停", on);
}

void TfrmMain::CheckBoxCombinePriceClick(bool on) {
  if (GroupBoxEntrustAmountLimited) GroupBoxEntrustAmountLimited->setEnabled(on);
  model_.ticket.NewListDefaultAmount.Enabled = on;
  TicketModel& t = model_.ticket;
  for (ControlState* b : {&t.btnDefaultAmountModi, &t.btnDefaultAmountAdd, &t.btnDefaultAmountDel}) b->Enabled = on;
}

// --- default hands ---

void TfrmMain::BuildDefaultHandsPage() {
  QWidget* page = Page("TabsEntrustOrder");
  TCustomNewList* list = List("NewListDefaultAmount");
  if (!page || !list) return;
  ClearPageLayout(page);   // the page's panels keep their own places
  auto* group = new QGroupBox(U("默认手数设置"), page);
  group->setObjectName("GroupBoxEntrustAmountLimited");
  GroupBoxEntrustAmountLimited = group;
  auto* layout = new QVBoxLayout(group);
  list->setParent(group);
  layout->addWidget(list);
  auto* buttons = new QHBoxLayout;
  layout->addLayout(buttons);
  auto button = [&](const char* name, const char* caption, void (TfrmMain::*run)()) {
    auto* b = new QPushButton(U(caption), group);
    b->setObjectName(name);
    buttons->addWidget(b);
    connect(b, &QPushButton::clicked, this, [this, run] { (this->*run)(); });
  };
  button("btnDefaultAmountAdd", "增加", &TfrmMain::btnDefaultAmountAddClick);
  button("btnDefaultAmountModi", "修改", &TfrmMain::btnDefaultAmountModiClick);
  button("btnDefaultAmountDel", "删除", &TfrmMain::btnDefaultAmountDelClick);
  connect(list, &QAbstractItemView::doubleClicked, this, [this] { btnDefaultAmountModiClick(); });
  connect(CheckBoxCombinePrice, &QCheckBox::toggled, this, [this](bool on) { CheckBoxCombinePriceClick(on); });
  CheckBoxCombinePriceClick(op_.ShowQuotes && CheckBoxCombinePrice->isChecked());
}

bool TfrmMain::RunDefaultAmountDialog(TfrmDefaultAmount& dialog) {
  if (OnDefaultAmountDialog) return OnDefaultAmountDialog(dialog);
  return dialog.exec() == QDialog::Accepted;
}

int TfrmMain::SelectedDefaultRow() {
  TCustomNewList* list = List("NewListDefaultAmount");
  const std::vector<int> rows = list ? list->SelectedRows() : std::vector<int>{};
  return rows.empty() ? model_.ticket.NewListDefaultAmount.Selected : rows.front();
}

void TfrmMain::btnDefaultAmountAddClick() {
  TfrmDefaultAmount dialog(context_, this, StayOnTop());
  if (!RunDefaultAmountDialog(dialog)) return;
  const std::string refusal = defaultHands_->Add(dialog.Values());
  if (!refusal.empty()) CenteredMessageBox(refusal, BoxType::Information, kButtonsOk);
  SyncFromModel();
}

void TfrmMain::btnDefaultAmountModiClick() {
  const int selected = SelectedDefaultRow();
  if (std::string refusal = defaultHands_->CanEdit(selected); !refusal.empty()) {
    CenteredMessageBox(refusal, BoxType::Information, kButtonsOk);
    return;
  }
  TfrmDefaultAmount dialog(context_, this, StayOnTop());
  dialog.ForModify(ParseDefaultAmountLine(defaultHands_->Rows()[static_cast<std::size_t>(selected)]));
  if (!RunDefaultAmountDialog(dialog)) return;
  const std::string refusal = defaultHands_->Modify(selected, dialog.Values());
  if (!refusal.empty()) CenteredMessageBox(refusal, BoxType::Information, kButtonsOk);
  SyncFromModel();
  if (TCustomNewList* list = List("NewListDefaultAmount")) list->SelectRow(selected);
}

void TfrmMain::btnDefaultAmountDelClick() {
  const int selected = SelectedDefaultRow();
  if (std::string refusal = defaultHands_->CanEdit(selected); !refusal.empty()) {
    CenteredMessageBox(refusal, BoxType::Information, kButtonsOk);
    return;
  }
  if (CenteredMessageBox(kAskDeleteDefault, BoxType::Information, kButtonsYesNo) != kAnswerYes) return;
  const std::string refusal = defaultHands_->Delete(selected);
  if (!refusal.empty()) CenteredMessageBox(refusal, BoxType::Information, kButtonsOk);
  model_.ticket.NewListDefaultAmount.Selected = -1;
  SyncFromModel();
}

}  // namespace deltrex
