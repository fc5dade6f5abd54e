/*
 * Builds the order, fill, journal and funds/holdings query pages and keeps their widgets and the
 * session model in step. Each control writes its value into the state of pages_ or into the model,
 * calls a method of pages_ and then f_.SyncFromModel(), so results reach the screen from the model
 * and not from the handler. Build() wires everything and depends on its own order of steps. Sync()
 * copies the other way: footers, visible and enabled lists, order detail, focus. Text in the model
 * is GBK and Qt's is Unicode, so it is converted wherever the two meet.
 */
#include "onlinetrade/main/pages/query_controller.h"

#include <QCheckBox>
#include <QDate>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QVBoxLayout>

#include <initializer_list>

#include "onlinetrade/main/client_settings.h"
#include "onlinetrade/main/pages/page_frame.h"
#include "onlinetrade/widgets/list_export.h"
#include "onlinetrade/widgets/new_list.h"
#include "platform/clock.h"
#include "platform/date_picker.h"
#include "platform/dialogs.h"
#include "platform/msgwindow.h"
#include "platform/text.h"

namespace deltrex {

namespace {

// For the UTF-8 literals of this file; text from the model goes through Gbk() instead.
QString Text(const char* utf8) { return QString::fromUtf8(utf8); }
QString Gbk(std::string_view gbk) { return QString::fromStdString(plat::GbkToUtf8(gbk)); }
// Dates are kept as yyyymmdd integers: 20240315 gives 20240315 / 10000 = 2024, 202403 % 100 = 3
// and 20240315 % 100 = 15. A value of 0 gives an invalid QDate.
QDate ToDate(int d) { return QDate(d / 10000, d / 100 % 100, d % 100); }
// The inverse of ToDate(): 2024 * 10000 + 3 * 100 + 15 = 20240315.
int FromDate(const QDate& d) { return d.year() * 10000 + d.month() * 100 + d.day(); }

// The order detail fields below the order query list: control, caption, the ticket's field.
struct OrderDetailLabel {
  // The field is a plain function pointer, so the table's lambdas must capture nothing. It returns
  // a reference because BuildOrderDetail() keeps the address of the control state and
  // SyncOrderDetail() reads it again later.
  const char *name, *caption;
  ControlState& (*field)(TicketModel&);
};
// The order of the entries is the order on screen, left to right. An empty caption means no
// caption label, and that entry's text gets the spare width of the row.
constexpr OrderDetailLabel kOrderDetailLabels[] = {
    {"StxtEntrustFrozen", "强平原因：", [](TicketModel& t) -> ControlState& { return t.orders.detail.frozen; }},
    {"StxtEntrustConfirmSerial", "主场单号：",
     [](TicketModel& t) -> ControlState& { return t.orders.detail.confirmSerial; }},
    {"StxtEntrustHedge", "套期保值：", [](TicketModel& t) -> ControlState& { return t.orders.detail.hedge; }},
    {"StxtEntrustType", "委托类型：", [](TicketModel& t) -> ControlState& { return t.orders.detail.type; }},
    {"StxtEntrustAccount", "交易编码：", [](TicketModel& t) -> ControlState& { return t.orders.detail.account; }},
    {"StaticText1", "", [](TicketModel& t) -> ControlState& { return t.orders.detail.error; }}};

// The query lists with their fields of the bank model.
constexpr std::pair<FrameList, QueryList> kQueryLists[] = {
    {FrameList::OrderQuery, &QueryPagesModel::orders},
    {FrameList::FillQuery, &QueryPagesModel::fills},
    {FrameList::CashFlow, &QueryPagesModel::journal},
    {FrameList::Holdings, &QueryPagesModel::holdings},
    {FrameList::CombinationHoldings, &QueryPagesModel::combinedHoldings},
    {FrameList::Funds, &QueryPagesModel::funds}};

}  // namespace

QueryController::QueryController(PageFrame& frame, QueryHost& host) : f_(frame), host_(host) {
  // Seconds of the tick count: the throttle must not follow changes of the wall clock.
  pages_ = std::make_unique<QueryPages>(f_.Context(), [] { return plat::TickCount() / 1000.0; });
}

QueryController::~QueryController() = default;

// The order matters. The bars read the page state that ApplySettings() fills (hide boxes, split
// mode). ConnectListEvents() skips lists that do not exist yet, so the funds list must be made
// before it. BuildOrderDetail() comes last because BarredPage() deletes the page's layout, and a
// panel added earlier would lose its place. Call it once: a second run would connect every handler
// again.
void QueryController::Build() {
  ApplySettings();
  AddFundList();
  ConnectListEvents();
  QTabWidget* pages = host_.MainPageControl();
  QObject::connect(pages, &QTabWidget::currentChanged, &signals_, [this, pages](int) {
    QWidget* page = pages->currentWidget();
    // The tab control has no current widget once its last page is removed.
    if (!page) return;
    // ExportList() picks its list by this value, so it has to follow the tab. A page the frame
    // does not know becomes TradeView::None.
    f_.Model().ActivePage = ViewOfWidget(f_, page);
    pages_->PageChange();
    f_.SyncFromModel();
  });
  // The timer never stops; whether a tick does anything is decided by RecvTimerEnabled in
  // tmrRecvMessageTimer().
  tmrRecvMessage.setInterval(1000);
  QObject::connect(&tmrRecvMessage, &QTimer::timeout, &signals_, [this] { tmrRecvMessageTimer(); });
  tmrRecvMessage.start();
  BuildQueryBars();
  BuildOrderDetail();
}

// Copies the user's, the program's and the operator's settings into the page state before any bar
// is built from it.
void QueryController::ApplySettings() {
  const ClientSettings& settings = f_.Settings();
  const TROperator& op = f_.Operator();
  QueryPageState& s = pages_->State();
  s.ShowTotal = settings.ShowTotal;
  s.HideCancelled = settings.ListOption("委托查询隐藏已撤");
  s.HideFilled = settings.ListOption("委托查询隐藏已成");
  s.SplitMode = f_.Program().SplitFundsHolds;
  // The saved mode counts only on a "2006" server; others start at "0". The next line then
  // overrides both with "1" when the program does not allow the whole journal.
  s.QueryMode = op.ServerVersion == "2006" ? settings.sQueryMode : "0";
  if (!f_.Program().JournalAllowAll) s.QueryMode = "1";
  // On a "2006" server the model's option is left as it is, and BuildHoldingsBar() hides the check
  // box there as well.
  if (op.ServerVersion != "2006") f_.Model().CombinedHoldingsOption = settings.bshowCombinehold;
  // toggled fires when the button goes off as well as on, so choosing the other journal kind sets
  // "0" without a handler of its own.
  QObject::connect(host_.FundJournalButton(), &QRadioButton::toggled, &signals_,
                   [this](bool fund) { pages_->State().QueryMode = fund ? "1" : "0"; });
}

// The funds summary: six untitled columns of label/value pairs.
void QueryController::AddFundList() {
  // Keeps a funds list the window already has, so that there are never two bound to the same rows.
  if (f_.List(FrameList::Funds)) return;
  QWidget* panel = host_.FundPanel();
  auto* fund = new TNewList(panel);
  fund->setObjectName(ListObjectName(FrameList::Funds));
  if (!panel->layout()) new QVBoxLayout(panel);
  panel->layout()->addWidget(fund);
  fund->Loaded("frmMain");
  fund->SetHeaderShown(false);   // label and value pairs: nothing to head
  // Odd columns (1, 3, 5) are 110 wide and even ones (2, 4, 6) 130. The tag is the one-based
  // number of the field; the drawing handler subtracts 1 to find the field in a row's text.
  for (int tag = 1; tag <= 6; ++tag) {
    fund->Fields.push_back("Col" + std::to_string(tag) + "|ftString");
    fund->AddColumn("dxTreeListQueryFundColumn" + std::to_string(tag), "", tag, tag % 2 ? 110 : 130);
  }
  host_.AddList(FrameList::Funds, fund, &f_.Model().bank.query.funds);
}

// The further pages on the lists' keys and the cells' colours by their values.
void QueryController::ConnectListEvents() {
  // Extends the handlers the lists already have instead of replacing them: the old one is copied
  // first and called from the new one. A list that was not made is skipped.
  for (auto [id, member] : kQueryLists) {
    TCustomNewList* list = f_.List(id);
    if (!list) continue;
    focus_.Add(f_.Model().bank.query.*member, list);
    // The list's own handlers (sideways scrolling, row tint) run first.
    auto keys = list->onKeyDown;
    // If the list's own handler consumes the key, paging is not tried. Otherwise the model gets
    // the selected row before ListKeyDown() runs; the key has not moved the selection yet, so this
    // is the row the user was on. The binding is captured as member = member because C++17 does
    // not let a lambda capture a structured binding by name.
    list->onKeyDown = [this, list, keys, member = member](int vk, bool shift, bool ctrl, bool alt) {
      if (keys && keys(vk, shift, ctrl, alt)) return true;
      (f_.Model().bank.query.*member).Selected = list->SelectedIndexOrNone();
      pages_->ListKeyDown(member, vk);
      f_.SyncFromModel();
      return false;   // the key still moves the selection
    };
    auto draw = list->onCustomDrawCell;
    list->onCustomDrawCell = [list, draw, member = member](plat::TreeListCellDraw& d) {
      if (draw) draw(d);
      // The indexes are checked before Lines() and Column() are used, so a cell outside the
      // present rows or columns keeps its default colours.
      if (d.row < 0 || d.row >= static_cast<int>(list->Lines().size()) || d.column >= list->ColumnCount()) return;
      int field = list->Column(d.column).tag - 1;
      // Indexed by the numeric value of CellColor, so the table and that enum must change
      // together.
      static constexpr plat::COLORREF kColors[] = {0, plat::RGB(0, 0, 0), plat::RGB(255, 0, 0), plat::RGB(0, 128, 0),
                                                   plat::RGB(0, 0, 255), plat::RGB(128, 128, 0), plat::RGB(0, 0, 128),
                                                   plat::RGB(128, 0, 0)};
      CellColor c = QueryCellColor(member, field, GetField(list->Lines()[d.row], field, list->MaskChar));
      // A selected row keeps its own text colour, so the value colours cannot clash with the
      // highlight.
      if (c != CellColor::None && !d.selected) d.text = kColors[static_cast<int>(c)];
    };
  }
}

// The filter bars over the query lists and the footers under them.
void QueryController::BuildQueryBars() {
  BuildOrderBar();
  BuildFillBar();
  BuildJournalBar();
  BuildHoldingsBar();
}

// Page layout: bar, list, footer.
QueryController::Bar QueryController::BarredPage(FramePage page, FrameList listId) {
  // Without the page or its list an empty Bar is returned; the builders test bar and leave the
  // page alone.
  QWidget* w = f_.Page(page);
  TCustomNewList* list = f_.List(listId);
  if (!w || !list) return {};
  // Deleting a layout leaves its widgets alive as children of the page. It has to go first,
  // because Qt refuses a second layout on a widget that still has one.
  delete w->layout();   // the plain column the list was put in when made
  auto* v = new QVBoxLayout(w);
  v->setContentsMargins(0, 0, 0, 0);
  auto* bar = new QHBoxLayout;
  v->addLayout(bar);
  // Stretch 1 gives the list all the spare height; bar and footer keep their natural size.
  v->addWidget(list, 1);
  auto* footer = new QLabel(w);
  footer->setObjectName(std::string(ListObjectName(listId)).append("Footer").c_str());
  v->addWidget(footer);
  return {bar, footer};
}

// Binds a date picker to an integer date: it starts from *value and writes each change back, so
// picking 15 March 2024 stores 20240315. The pointer is kept by the connection, so it must point
// to something that lives as long as the picker, such as a field of the page state.
QDateEdit* QueryController::DateEdit(QWidget* parent, const char* name, int* value) {
  auto* e = plat::NewDatePicker(ToDate(*value), parent);
  e->setObjectName(name);
  focus_.Add(*value, e);
  QObject::connect(e, &QDateEdit::dateChanged, &signals_, [value](const QDate& d) { *value = FromDate(d); });
  return e;
}

// Every button made here syncs the widgets after its action, so an onClick only has to change the
// state or the model and need not sync itself.
QPushButton* QueryController::Button(QWidget* parent, const char* name, const char* caption,
                                     std::function<void()> onClick) {
  auto* b = new QPushButton(Text(caption), parent);
  b->setObjectName(name);
  QObject::connect(b, &QPushButton::clicked, &signals_, [this, onClick = std::move(onClick)] {
    onClick();
    f_.SyncFromModel();
  });
  return b;
}

// A flat button that looks like a label. The path ExportQueryList() returns is dropped here, since
// the user has already seen the dialogs.
QPushButton* QueryController::ExportLabel(QWidget* parent, const char* name, const char* caption) {
  QPushButton* b = Button(parent, name, caption, [this] { ExportQueryList(); });
  b->setFlat(true);
  return b;
}

// The two dates and the query button start hidden and follow the box. from and to are kept by the
// handlers and must outlive the widgets.
QCheckBox* QueryController::HistoryBox(QWidget* parent, QHBoxLayout* bar, const char* box, const char* start,
                                       const char* end, const char* query, int* from, int* to,
                                       std::function<void(bool)> onToggle, std::function<void()> onQuery) {
  auto* his = new QCheckBox(Text("查历史"), parent);
  his->setObjectName(box);
  QDateEdit* a = DateEdit(parent, start, from);
  QDateEdit* b = DateEdit(parent, end, to);
  QPushButton* go = Button(parent, query, "查询", std::move(onQuery));
  for (QWidget* x : std::initializer_list<QWidget*>{his, a, b, go}) bar->addWidget(x);
  for (QWidget* x : std::initializer_list<QWidget*>{a, b, go}) x->setVisible(false);
  QObject::connect(his, &QCheckBox::toggled, &signals_,
                   [this, a, b, go, from, to, onToggle = std::move(onToggle)](bool on) {
                     // Runs before the pickers are set, so dates that onToggle changes in *from
                     // and *to are the ones shown.
                     onToggle(on);
                     for (QWidget* x : std::initializer_list<QWidget*>{a, b, go}) x->setVisible(on);
                     a->setDate(ToDate(*from));
                     b->setDate(ToDate(*to));
                     f_.SyncFromModel();
                   });
  return his;
}

// Puts a contract filter on the bar. orders tells CodeEditEnter() which page Enter was pressed on:
// true from the order bar, false from the fill bar.
void QueryController::CodeEdit(QWidget* parent, QHBoxLayout* bar, const char* name, std::string* code, bool orders) {
  bar->addWidget(new QLabel(Text("合约"), parent));
  auto* e = new QLineEdit(parent);
  e->setObjectName(name);
  bar->addWidget(e);
  // textChanged, unlike textEdited, also fires for text set by code, so *code follows whatever
  // ends up in the edit. It is stored as GBK like the rest of the model's text.
  QObject::connect(e, &QLineEdit::textChanged, &signals_,
                   [code](const QString& t) { *code = plat::Utf8ToGbk(t.toStdString()); });
  QObject::connect(e, &QLineEdit::textEdited, &signals_, [this, e] { host_.ExpandQuickCode(e, e); });
  QObject::connect(e, &QLineEdit::returnPressed, &signals_, [this, orders] {
    pages_->CodeEditEnter(orders);
    f_.SyncFromModel();
  });
}

void QueryController::BuildOrderBar() {
  auto [bar, footer] = BarredPage(FramePage::OrderQuery, FrameList::OrderQuery);
  if (!bar) return;
  QueryPageState& s = pages_->State();
  QWidget* page = f_.Page(FramePage::OrderQuery);
  CodeEdit(page, bar, "EdtQueryEntrustCode", &s.EntrustCode, true);
  HistoryBox(page, bar, "chkboxEntrustHis", "DateTimeQueryEntrustStart", "DateTimeQueryEntrustEnd", "btnQueryEntrust",
             &s.EntrustStart, &s.EntrustEnd, [this](bool on) { pages_->chkboxEntrustHisClick(on); },
             [this] { pages_->btnQueryEntrustClick(); });
  auto* hideCancelled = new QCheckBox(Text("隐藏撤消"), page);
  hideCancelled->setObjectName("CheckBoxHideWitdrw");
  auto* hideFilled = new QCheckBox(Text("隐藏已成"), page);
  hideFilled->setObjectName("CheckBoxHideBusin");
  hideCancelled->setChecked(s.HideCancelled);
  hideFilled->setChecked(s.HideFilled);
  // Either box passes the state of both, so HideBoxClick() always gets the full pair. Setting the
  // initial checks above does not call it, as setChecked() emits no clicked.
  for (QCheckBox* box : {hideCancelled, hideFilled}) {
    bar->addWidget(box);
    QObject::connect(box, &QCheckBox::clicked, &signals_, [this, hideCancelled, hideFilled] {
      pages_->HideBoxClick(hideCancelled->isChecked(), hideFilled->isChecked());
      f_.SyncFromModel();
    });
  }
  bar->addWidget(Button(page, "btnWidthdrwAll", "全部撤单", [this] { host_.WithdrawAllOrders(); }));
  bar->addStretch(1);
  bar->addWidget(ExportLabel(page, "lblExportQryEntrust", "导出委托查询数据"));
  // true makes Sync() fill this footer from the order totals; the fill page registers false.
  queryFooters_.emplace_back(footer, true);
}

void QueryController::BuildFillBar() {
  auto [bar, footer] = BarredPage(FramePage::FillQuery, FrameList::FillQuery);
  if (!bar) return;
  QueryPageState& s = pages_->State();
  QWidget* page = f_.Page(FramePage::FillQuery);
  CodeEdit(page, bar, "EdtQueryBusinCode", &s.BusinCode, false);
  QCheckBox* his = HistoryBox(
      page, bar, "chkboxRealHis", "DateTimeQueryBusinStart", "DateTimeQueryBusinEnd", "BtnQueryBusin", &s.BusinStart,
      &s.BusinEnd,
      [this](bool on) {
        pages_->chkboxRealHisClick(on);
        // History and the summary modes exclude each other: while history is on, modes 1 to 3 are
        // disabled and mode 0 is checked. The buttons are created after this lambda, which works
        // because it reads queryBusinModes_ only when the box is toggled. setChecked() emits no
        // clicked, so FillModeClick() is not run from here.
        for (std::size_t i = 1; i < queryBusinModes_.size(); ++i) queryBusinModes_[i]->setEnabled(!on);
        if (on && !queryBusinModes_.empty()) queryBusinModes_[0]->setChecked(true);
      },
      [this] { pages_->BtnQueryBusinClick(); });
  // The position in this table is cast to FillMode in the click handler, so its order must match
  // that enum. Position 0 is also the only mode that allows history.
  const std::pair<const char*, const char*> kModes[] = {{"rbtnBusinDetail", "分笔成交明细"},
                                                        {"rbtnBusinEntrust", "按委托汇总"},
                                                        {"rbtnBusinPrice", "按成交价位汇总"},
                                                        {"rbtncode", "按合约汇总"}};
  for (int i = 0; i < 4; ++i) {
    auto* r = new QRadioButton(Text(kModes[i].second), page);
    r->setObjectName(kModes[i].first);
    r->setChecked(i == 0);
    bar->addWidget(r);
    queryBusinModes_.push_back(r);
    QObject::connect(r, &QRadioButton::clicked, &signals_, [this, i, his] {
      if (i != 0 && his->isChecked()) {
        QSignalBlocker quiet(his);
        his->setChecked(false);
      }
      pages_->FillModeClick(static_cast<FillMode>(i));
      // The other half of the exclusion: the history box can be used only in mode 0.
      his->setEnabled(i == 0);
      f_.SyncFromModel();
    });
  }
  bar->addStretch(1);
  bar->addWidget(ExportLabel(page, "lblExportQryBusin", "导出成交查询数据"));
  queryFooters_.emplace_back(footer, false);
}

void QueryController::BuildJournalBar() {
  auto [bar, footer] = BarredPage(FramePage::CashFlow, FrameList::CashFlow);
  if (!bar) return;
  QueryPageState& s = pages_->State();
  QWidget* page = f_.Page(FramePage::CashFlow);
  bar->addWidget(DateEdit(page, "DateTimeQueryCurrentStart", &s.CurrentStart));
  bar->addWidget(DateEdit(page, "DateTimeQueryCurrentEnd", &s.CurrentEnd));
  bar->addWidget(Button(page, "BtnQueryCurrent", "查询", [this] { pages_->BtnQueryCurrentClick(); }));
  bar->addStretch(1);
  // This footer is not put in queryFooters_, so Sync() never shows it again.
  footer->setVisible(false);
}

void QueryController::BuildHoldingsBar() {
  QWidget* panel = host_.HoldPanel();
  auto* hold = qobject_cast<QVBoxLayout*>(panel->layout());
  // The bar and the hint need the panel's vertical layout; with none, or one of another kind,
  // nothing is added.
  if (!hold) return;
  auto* bar = new QHBoxLayout;
  hold->insertLayout(0, bar);
  if (pages_->State().SplitMode) {
    // Split, the funds keep their refresh on their page and the holdings get their own.
    QWidget* funds = host_.FundPanel();
    // AddFundList() has given the panel a layout if it had none. Index 0 puts the refresh bar
    // above the funds list.
    if (auto* column = qobject_cast<QBoxLayout*>(funds->layout())) {
      auto* fundBar = new QHBoxLayout;
      column->insertLayout(0, fundBar);
      fundBar->addWidget(Button(funds, "btnRefreshFundHold", "刷新资金", [this] { pages_->btnRefreshFundHoldClick(); }));
      fundBar->addStretch(1);
    }
    bar->addWidget(Button(panel, "btnQueryHold", "刷新持仓", [this] { pages_->btnQueryHoldClick(); }));
  } else {
    // Unsplit, one button refreshes both and carries the same object name as the funds button of
    // the split layout; only one of the two is ever made.
    bar->addWidget(Button(panel, "btnRefreshFundHold", "刷新资金/持仓", [this] { pages_->btnRefreshFundHoldClick(); }));
  }
  auto* combine = new QCheckBox(Text("持仓合并"), panel);
  combine->setObjectName("chkCombinehold");
  combine->setChecked(f_.Model().CombinedHoldingsOption);
  combine->setVisible(f_.Operator().ServerVersion != "2006");
  // Connected to clicked, so only the user's own change is stored. It goes to the settings in
  // memory and to the client's ini file, from which the choice can be read at a later start.
  QObject::connect(combine, &QCheckBox::clicked, &signals_, [this](bool on) {
    pages_->chkCombineholdClick(on);
    f_.Settings().bshowCombinehold = on;
    WriteClientIniBool(f_.ClientIni(), "configs", "bshowCombinehold", on);
    f_.SyncFromModel();
  });
  bar->addWidget(combine);
  bar->addStretch(1);
  bar->addWidget(ExportLabel(panel, "lblExportQryHold", "导出持仓查询数据"));
  auto* note = new QLabel(Text("四交易所均可双击『今开可用』或『历史开仓可用』进行平仓，郑州、大连还可双击『总可用』平仓。"), panel);
  note->setObjectName("lblHoldCloseHint");
  note->setWordWrap(true);
  hold->addWidget(note);
}

// The order detail: captions and texts below the order query list; a click or a new current
// row (keys) shows the selected order.
void QueryController::BuildOrderDetail() {
  // The panel goes on whatever widget holds the list and is appended to its layout, so after
  // BarredPage() it stands below the footer.
  TCustomNewList* orders = f_.List(FrameList::OrderQuery);
  if (!orders || !orders->parentWidget()) return;
  QWidget* page = orders->parentWidget();
  auto* panel = new QWidget(page);
  panel->setObjectName("pnlEntrustDetail");
  auto* row = new QHBoxLayout(panel);
  row->setContentsMargins(0, 0, 0, 0);
  for (auto [name, caption, field] : kOrderDetailLabels) {
    if (*caption) row->addWidget(new QLabel(QString::fromUtf8(caption), panel));
    auto* label = new QLabel(panel);
    label->setObjectName(name);
    row->addWidget(label, *caption ? 0 : 1);   // the message takes the rest
    // Pairs the label with the address of a control state inside the model; the model must stay at
    // that address while the labels live.
    orderDetailLabels_.emplace_back(label, &field(f_.Model().ticket));
  }
  if (!page->layout()) new QVBoxLayout(page);
  page->layout()->addWidget(panel);
  orderDetail_ = panel;
  auto selected = [this, orders] {
    // Rows replaced by an answer leave no selection; the last detail stays.
    const std::vector<int> rows = orders->SelectedRows();
    if (rows.empty()) return;
    // ShowQueriedOrder() works from the model's selection and not from the widget, so the row is
    // stored first. With several rows selected the first one counts.
    f_.Model().bank.query.orders.Selected = rows.front();
    ShowQueriedOrder();
  };
  // clicked also catches a click on the row already selected, which changes no selection; the next
  // connection covers the keys. A click on a new row runs the handler twice with the same result.
  QObject::connect(orders, &QAbstractItemView::clicked, &signals_, selected);
  // The selection model belongs to the item model the list has now. Giving the list another item
  // model later would create a new selection model, and this connection would not follow.
  QObject::connect(orders->selectionModel(), &QItemSelectionModel::selectionChanged, &signals_, selected);
  SyncOrderDetail();
}

void QueryController::SyncOrderDetail() {
  // Sync() may come before the panel is built, or with no order list to build it for.
  if (!orderDetail_) return;
  for (auto [label, state] : orderDetailLabels_) {
    // Set only when different, so a sync that changes nothing leaves the label alone.
    if (label->text() != Gbk(state->Text)) label->setText(Gbk(state->Text));
    label->setToolTip(Gbk(state->Hint));
  }
  if (TCustomNewList* orders = f_.List(FrameList::OrderQuery))
    orders->setToolTip(Gbk(f_.Model().ticket.orders.detail.error.Hint));
}

void QueryController::ShowQueriedOrder() {
  SessionModel& m = f_.Model();
  const SessionModel::List& orders = m.bank.query.orders;
  // An answer can replace the rows and leave an old index behind: Selected = 5 with 3 rows returns
  // here, and the detail shown before stays.
  if (orders.Rows.empty() || orders.Selected < 0 || orders.Selected >= static_cast<int>(orders.Rows.size())) return;
  const OrderDetail d = pages_->SelectedOrderDetail();
  m.ticket.orders.detail.frozen.Text = d.ForceCloseReason;
  m.ticket.orders.detail.confirmSerial.Text = d.ConfirmSerial;
  m.ticket.orders.detail.hedge.Text = d.Hedge;
  m.ticket.orders.detail.type.Text = d.Kind;
  m.ticket.orders.detail.account.Text = d.Account;
  ControlState& error = m.ticket.orders.detail.error;
  // The message is also the hint, so SyncOrderDetail() can show it in full as a tooltip when the
  // label is too narrow for it.
  error.Text = error.Hint = d.ErrorMessage;
  SyncOrderDetail();
}

// Only copies from the model and the page state to the widgets, so it can be repeated after any
// change.
void QueryController::Sync() {
  SessionModel& m = f_.Model();
  // The holdings panel shows the merged holdings in place of the holdings while 持仓合并 is on.
  const bool merged = m.CombinedHoldingsOption;
  if (TCustomNewList* l = f_.List(FrameList::CombinationHoldings)) l->setVisible(merged);
  if (TCustomNewList* l = f_.List(FrameList::Holdings)) l->setVisible(!merged);
  // The pieces are joined in GBK and converted once at the end. That is why the UTF-8 literals go
  // through Utf8ToGbk() first: mixed encodings in one string would come out garbled.
  for (auto& [label, orders] : queryFooters_) {
    std::string t;
    if (orders)
      t = pages_->OrderFooter(0) + "  " + plat::Utf8ToGbk("委手 ") + pages_->OrderFooter(7) + "  " +
          plat::Utf8ToGbk("成手 ") + pages_->OrderFooter(8);
    else
      t = pages_->FillFooter(0) + "  " + plat::Utf8ToGbk("手数 ") + pages_->FillFooter(8);
    label->setVisible(pages_->State().ShowTotal);
    label->setText(QString::fromStdString(plat::GbkToUtf8(t)));
  }
  for (auto [id, state] : {std::pair{FrameList::FillQuery, &m.bank.query.fills},
                           std::pair{FrameList::OrderQuery, &m.bank.query.orders}})
    if (TCustomNewList* list = f_.List(id)) list->setEnabled(state->Enabled);
  SyncOrderDetail();
  // Last, once the lists are shown and enabled, because Qt gives no keyboard focus to a disabled
  // widget.
  focus_.Apply(m.Focused);
}

// An idle tick returns before the sync, so the pages are not refreshed every second for nothing.
void QueryController::tmrRecvMessageTimer() {
  if (!pages_->State().RecvTimerEnabled) return;
  pages_->TmrRecvMessageTimer();
  f_.SyncFromModel();
}

std::optional<FrameList> QueryController::ExportList() const {
  const TradeView page = f_.Model().ActivePage;
  if (page == TradeView::OrderQuery) return FrameList::OrderQuery;
  if (page == TradeView::FillQuery) return FrameList::FillQuery;
  // Follows the same option as Sync(), so the holdings list written is the one on screen. A page
  // with no export, such as the cash flow, gives nullopt.
  if (page == TradeView::FundsAndHoldings || page == TradeView::HoldingsQuery)
    return f_.Model().CombinedHoldingsOption ? FrameList::CombinationHoldings : FrameList::Holdings;
  return std::nullopt;
}

// Returns an empty path when the page has no list to export, when the list has no rows (after a
// message) and when the user cancels the file dialog.
std::string QueryController::ExportQueryList() {
  const std::optional<FrameList> id = ExportList();
  TCustomNewList* list = id ? f_.List(*id) : nullptr;
  if (!list) return {};
  // Also handed to ExportListToCsvPath(), so its messages appear centred on the main window like
  // the one below.
  auto box = [this](std::string_view text, bool error) {
    f_.CenteredMessageBox(text, error ? BoxType::Error : BoxType::Information, kButtonsOk);
  };
  if (list->Lines().empty()) {
    box("没有数据可以导出！", false);
    return {};
  }
  plat::OPENFILENAME ofn;
  ofn.hwndOwner = plat::HandleOf(f_.Window());
  ofn.filters = {{"CSV文件(*.csv)", "*.csv"}};
  ofn.initialDir = DocumentsFolder();
  // Folder and name are joined with nothing between them, so the folder text has to end with a
  // separator. The suggested name is made from the list's name and today's date.
  ofn.file = ofn.initialDir + ExportFileName(ListObjectName(*id), f_.Today());
  ofn.defExt = "csv";
  // The dialog asks before an existing file is replaced and accepts only a folder that exists.
  ofn.flags = plat::OFN_OVERWRITEPROMPT | plat::OFN_PATHMUSTEXIST;
  if (!plat::GetSaveFileName(ofn)) return {};
  return ExportListToCsvPath(*list, ofn.file, box);
}

}  // namespace deltrex
