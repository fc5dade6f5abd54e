// The batch pages taken over from the window: the tickets made, the order answers handed on,
// the batch timer, and the question before a running batch's page is left.
#include "onlinetrade/main/pages/batch_controller.h"

#include <QAbstractItemView>
#include <QMouseEvent>
#include <QTabBar>
#include <QCheckBox>
#include <QTabWidget>

#include <cmath>
#include <utility>

#include "onlinetrade/entrust/agent_orders.h"
#include "onlinetrade/main/client_settings.h"
#include "onlinetrade/main/pages/batch_pages_view.h"
#include "onlinetrade/protocol/answer_reception.h"
#include "onlinetrade/protocol/new_function.h"
#include "onlinetrade/widgets/new_list.h"
#include "platform/profile.h"

namespace deltrex {
namespace {

// Asks its function before a mouse press on another tab changes the page; true eats the press.
class TabClickGuard : public QObject {
 public:
  // The filter doesn't own the bar. Its parent deletes it, and Qt drops a deleted event filter
  // from the bar by itself.
  TabClickGuard(QTabBar* bar, QObject* parent, std::function<bool(int)> refuse)
      : QObject(parent), bar_(bar), refuse_(std::move(refuse)) {}
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() != QEvent::MouseButtonPress) return false;
    // tabAt gives -1 for a press beside the tabs, so the function handed in has to cope with a
    // negative index.
    return refuse_(bar_->tabAt(static_cast<QMouseEvent*>(e)->position().toPoint()));
  }

 private:
  QTabBar* bar_;
  std::function<bool(int)> refuse_;
};

}  // namespace

BatchController::BatchController(PageFrame& frame, BatchHost& host) : frame_(frame), host_(host) {}

BatchController::~BatchController() = default;

// The order counts: signals_ comes first because it is the context of the connections below, and
// the two tickets exist before the answer handlers and page callbacks that use them. The saved
// pre-entered orders are loaded last, once their page is built and SaveSelectAll is set.
void BatchController::Connect() {
  signals_ = std::make_unique<QObject>();
  ClientSettings& settings = frame_.Settings();
  batchTicket_ = std::make_unique<BatchTicket>(frame_.Context());
  batchTicket_->KeepLastOrder = settings.bbatchOrderNotClearLastOrderData;
  if (QCheckBox* keep = frame_.OptionBox(FrameOption::BatchKeepsLastOrder))   // from the click on
    QObject::connect(keep, &QCheckBox::toggled, signals_.get(), [this](bool on) { batchTicket_->KeepLastOrder = on; });
  batchTicket_->AllowPageChange = settings.AllBatchChangePage;
  preEntered_ = std::make_unique<PreEnteredOrders>(frame_.Context(), frame_.ClientDir() + kPreEntrustFileName);
  // Model text is GBK while these literals are UTF-8, hence the conversion. A stored "0" gives the
  // caption 全部选中, any other value 全部清除.
  frame_.Model().ticket.pre.selectAll.Text = plat::Utf8ToGbk(settings.PreAllSelectOrNot == "0" ? "全部选中" : "全部清除");
  // The new value goes both to the settings in memory and to the client's ini, so the running
  // window and the next start agree.
  preEntered_->SaveSelectAll = [this](const std::string& value) {
    frame_.Settings().PreAllSelectOrNot = value;
    plat::IniWriteString(frame_.ClientIni(), "configs", "PreAllSelectOrNot", value);
  };
  ConnectAnswers();

  // The timer repeats, and it isn't started here: Sync starts and stops it from the model's timer
  // control.
  TmrBatch.setSingleShot(false);
  QObject::connect(&TmrBatch, &QTimer::timeout, signals_.get(), [this] {
    batchTicket_->TmrBatchTimer();
    frame_.SyncFromModel();
  });

  BuildBatchTicket();
  BuildPreEnteredPage();
  GuardPageChanges();
  preEntered_->LoadPreEntrustList();
}

void BatchController::ConnectAnswers() {
  // The order answers go through the window's handling first; the batch learns its answer, the
  // pre-entered orders theirs by sequence number.
  AnswerReception& reception = host_.Reception();
  // The handler already installed is copied before SetHandler replaces it. Without this copy the
  // window's own handling of order answers would be lost.
  AnswerReception::Handler orders = reception.HandlerOf(AnswerFamily::OrderConfirm);
  reception.SetHandler(AnswerFamily::OrderConfirm, [this, orders](TFunctionNumber fn) {
    if (orders) orders(fn);
    batchTicket_->OrderAnswered(fn);
    preEntered_->OrderAnswered(fn);
  });
  // The detail of a batch is asked under its batch number, as the agent ticket asks its own.
  AgentTicket& agent = host_.AgentTicketPage();
  // The earlier function is kept and still answers for rows of other pages; if there was none,
  // those rows get false.
  auto previous = agent.DetailKeyOf;
  agent.DetailKeyOf = [previous](TradeView page, const std::string& row, std::string& date,
                                 std::string& serial) {
    if (page != TradeView::BatchOrders) return previous && previous(page, row, date, serial);
    // A batch row carries its number in field 0. The date is left as it came in, and a blank
    // number returns false, so no key is given.
    serial = TrimText(GetField(row, 0));
    return !serial.empty();
  };
}

// A running batch asks before its page is left; No keeps the page.
void BatchController::GuardPageChanges() {
  // Handles a change that has already happened. currentChanged reports just the new index, so the
  // index before it is remembered in `last`, shared because the connected lambda outlives this
  // method.
  auto guard = [this](QTabWidget* tabs, bool entrustPages) {
    auto last = std::make_shared<int>(tabs->currentIndex());
    QObject::connect(tabs, &QTabWidget::currentChanged, signals_.get(), [this, tabs, entrustPages, last](int now) {
      // Putting the old page back emits currentChanged again; the flag makes that nested call
      // return at once instead of asking a second time.
      if (vetoing_) return;
      const int before = std::exchange(*last, now);
      QWidget* left = tabs->widget(before);
      // On the entrust tabs just leaving the batch page counts, on the main tabs leaving whichever
      // page is current. The null test keeps a missing widget from matching a missing page.
      const bool fromBatch = !entrustPages || (left && left == frame_.Page(FramePage::BatchOrders));
      // MayLeave stands last so that the question comes up only while a batch is sending and its
      // page is really being left.
      if (!fromBatch || !batchTicket_->Sending() || batchTicket_->MayLeave(entrustPages)) {
        frame_.SyncFromModel();
        return;
      }
      vetoing_ = true;
      // Going from tab 2 to 4 has already set `last` to 4. The nested signal returns early and
      // doesn't correct it, so it is set back to 2 by hand below.
      tabs->setCurrentIndex(before);
      *last = before;
      vetoing_ = false;
      frame_.SyncFromModel();
    });
  };
  // A click on another tab is refused before the page changes, so that nothing the new page
  // starts runs for a page that is not left; changes made by code are undone afterwards.
  auto clicks = [this](QTabWidget* tabs, bool entrustPages) {
    auto* filter = new TabClickGuard(tabs->tabBar(), signals_.get(), [this, tabs, entrustPages](int index) {
      QWidget* left = tabs->currentWidget();
      const bool fromBatch = !entrustPages || (left && left == frame_.Page(FramePage::BatchOrders));
      // Presses beside the tabs or on the current tab leave no page, so they pass without a
      // question, as do presses while nothing is being sent.
      if (index < 0 || index == tabs->currentIndex() || !fromBatch || !batchTicket_->Sending()) return false;
      const bool refused = !batchTicket_->MayLeave(entrustPages);
      frame_.SyncFromModel();
      return refused;
    });
    tabs->tabBar()->installEventFilter(filter);
  };
  clicks(host_.EntrustPages(), true);
  clicks(host_.MainPages(), false);
  guard(host_.EntrustPages(), true);
  guard(host_.MainPages(), false);
}

void BatchController::BuildBatchTicket() {
  QWidget* page = frame_.Page(FramePage::BatchOrders);
  if (!page) return;
  batchView_ = new BatchPagesView(frame_, host_, kBatchTicketKey, TradeView::BatchOrders, signals_.get());
  BatchPagesView& v = *batchView_;
  // The button and check lambdas capture this reference, which binds to the ticket itself and not
  // to the local name. They stay valid after the method returns for as long as batchTicket_ holds
  // the same object.
  BatchTicket& t = *batchTicket_;
  TicketModel& m = frame_.Model().ticket;
  QGridLayout* g = v.Grid(page);
  // Three groups of five rows and the buttons under them, beside the list: the whole ticket
  // fits the upright style's fixed page height.
  g->setContentsMargins(2, 2, 2, 2);
  g->setVerticalSpacing(2);
  QWidget* code = v.CodeEdit(g, "EdtBatchEntrustCode", m.batch.code, "合约代码", 0);
  v.Combo(g, "ComboBoxBatchEntrustBs", m.batch.side, "买卖方向", 1);
  v.Combo(g, "ComboBoxBatchEntrustHd", m.batch.openClose, "开 平 仓", 2);
  QWidget* price = v.Edit(g, "EdtBatchEntrustPrice", m.batch.price, "委托价格", 3);
  QWidget* amount = v.Edit(g, "EdtBatchEntrustAmount", m.batch.amount, "委托手数", 4);
  QWidget* count = v.Edit(g, "SpinEdtBatchCount", m.batch.count, "拆分笔数", 0, 2);
  v.Edit(g, "SpinEdtBatchInternal", m.batch.interval, "每笔间隔(秒)", 1, 2);
  QWidget* step = v.Edit(g, "SpinEdtBatchPriceStep", m.batch.priceStep, "每笔价差", 2, 2);
  auto* steps = new QHBoxLayout;
  v.Button(steps, "UpDownStopLossUp", m.batch.stepUp, "▲", [&t] { t.UpDownStopLossClick(true); });
  v.Button(steps, "UpDownStopLossDown", m.batch.stepDown, "▼", [&t] { t.UpDownStopLossClick(false); });
  // The middle group has no field in row 3, so the two arrows sit there, just under the price step
  // they change.
  g->addLayout(steps, 3, 3);
  v.Check(g, "CheckBoxBathHideWithdrw", m.batch.cancellableOnly, "显示可撤委托", 4, 2, [&t] { t.QueryBatchEntrust(); });
  v.Label(g, "lblDownLimitedBatch", m.batch.downLimit, "跌停价:", 0, 4);
  v.Label(g, "lblUpLimitedBatch", m.batch.upLimit, "涨停价:", 1, 4);
  v.Label(g, "lblEnableBalaBatch", m.batch.available, "可用金:", 2, 4);
  v.Label(g, "lblBatchMaxAmount", m.batch.maxAmount, "最大量:", 3, 4);
  v.Label(g, "lblBatchStatus", m.batch.status, "", 4, 4);
  auto* buttons = new QHBoxLayout;
  v.Button(buttons, "BtnBatchOk", m.batch.send, "确认", [&t] { t.BtnBatchOkClick(); });
  v.Button(buttons, "BtnBatchCancel", m.batch.stop, "取消", [&t] { t.BtnBatchCancelClick(); });
  v.Button(buttons, "btnBatchEntrustWitdrw", m.batch.cancelOrders, "撤消委托", [this] { BatchCancelSelected(); });
  v.Button(buttons, "btnBatchEntrustDetail", m.batch.showDetail, "委托明细", [this] { BatchDetail(); });
  g->addLayout(buttons, 5, 0, 1, 6);
  // The empty row 6 takes the spare height and keeps the rows above it together.
  g->setRowStretch(6, 1);
  PlaceBatchList(page, g->parentWidget());
  v.Register(code, [&t] { return t.CheckBatchContract(); });
  v.Register(price, [&t] { return t.CheckBatchPrice(); });
  v.Register(amount, [&t] { return t.CheckBatchAmount(); });
  v.Register(count, [&t] { return t.CheckBatchSplit(); });
  v.Register(step, [&t] { return t.CheckBatchStepPrice(); });
  ConnectBatchList();
}

// The ticket beside the page's list, the two over the rest of the column.
void BatchController::PlaceBatchList(QWidget* page, QWidget* ticket) {
  // A page without a vertical box layout keeps its arrangement: ticket and list stay where they
  // are.
  auto* column = qobject_cast<QVBoxLayout*>(page->layout());
  if (!column) return;
  auto* row = new QHBoxLayout;
  // removeWidget only takes the ticket out of the layout; the widget lives on and can be added to
  // the row.
  column->removeWidget(ticket);
  row->addWidget(ticket);
  // The list moves only if it lies directly in this column. Its stretch of 1 gives it the width
  // the ticket doesn't need.
  if (TCustomNewList* list = frame_.List(FrameList::BatchOrders); list && column->indexOf(list) >= 0) {
    column->removeWidget(list);
    row->addWidget(list, 1);
  }
  column->insertLayout(0, row, 1);
}

void BatchController::ConnectBatchList() {
  TCustomNewList* list = frame_.List(FrameList::BatchOrders);
  if (!list) return;
  list->onKeyDown = [this](int vk, bool, bool, bool) {
    if (vk == 0x2E) BatchCancelSelected();   // Delete cancels
    else if (vk == 0x20) BatchDetail();      // Space shows the detail
    return vk == 0x2E || vk == 0x20;
  };
  // A double click cancels, like Delete; it does not open the detail.
  QObject::connect(list, &QAbstractItemView::doubleClicked, signals_.get(), [this] { BatchCancelSelected(); });
}

void BatchController::BatchCancelSelected() {
  // The ticket works from the model's ItemIndex, not from the widget, so the focused row is copied
  // over first. Otherwise the cancel would go by an older index.
  if (TCustomNewList* list = frame_.List(FrameList::BatchOrders)) frame_.Model().batchOrderRows.ItemIndex = list->FocusedRow();
  batchTicket_->btnBatchEntrustWitdrwClick();
  frame_.SyncFromModel();
}

void BatchController::BatchDetail() {
  if (TCustomNewList* list = frame_.List(FrameList::BatchOrders)) frame_.Model().batchOrderRows.ItemIndex = list->FocusedRow();
  // The agent ticket's detail request serves batch rows too, through the DetailKeyOf extended in
  // ConnectAnswers.
  host_.AgentTicketPage().mnuCombineEntrustDetailClick();
  frame_.SyncFromModel();
}

void BatchController::Sync() {
  FollowFinishedPreEnteredRun();
  SessionModel& model = frame_.Model();
  const SessionModel::Control& timer = model.ticket.batch.timer;
  // The model's control drives the real timer: Enabled switches it and Tag is the interval in
  // milliseconds. Starting a running timer begins its wait anew, so one already running at 3000
  // with a Tag of 3000 is left alone; otherwise frequent syncs could keep putting off the tick.
  if (!timer.Enabled) {
    TmrBatch.stop();
  } else if (!TmrBatch.isActive() || TmrBatch.interval() != timer.Tag) {
    // Qt fires a zero interval on each pass of the event loop, so a Tag of zero or below becomes
    // 100 ms.
    TmrBatch.start(timer.Tag > 0 ? timer.Tag : 100);
  }
  // The rows are copied before the views sync, so that the views find the current lines.
  model.ticket.batch.rows.Rows = model.batchOrderRows.Lines;
  if (batchView_) batchView_->Sync();
  if (preView_) preView_->Sync();
  if (TCustomNewList* rows = frame_.List(FrameList::PreEntered)) {
    const SessionModel::List& l = model.ticket.pre.rows;
    // The selection may be negative or lie past the rows the list holds, so both ends are checked.
    // An unchanged row isn't focused again.
    if (l.Selected >= 0 && l.Selected < rows->RowCount() && rows->FocusedRow() != l.Selected) rows->SetFocusedRow(l.Selected);
  }
}

void BatchController::QueryBatchEntrust() { batchTicket_->QueryBatchEntrust(); }

void BatchController::SetPreEntrustStatus(int number, char status) { preEntered_->StatusNamedByAnswer(number, status); }

void BatchController::LoadPreEntrustList() { preEntered_->LoadPreEntrustList(); }

namespace {

// Text that doesn't read as a number counts as 0: "12.5" passes, "0.00" and "--" don't.
bool AboveZero(const std::string& text) { return TextToFloat(TrimText(text), 0) > 0; }

// A limit label takes the record's figure unless both read as numbers within 0.001 of each other.
void TakeLimit(ControlState& label, const std::string& figure) {
  double shown = 0, given = 0;
  // A label showing "3500" keeps its text when "3500.00" arrives, while "3510" replaces it. If
  // either side isn't a number, the figure is taken as it is.
  if (TryTextToFloat(TrimText(label.Text), shown) && TryTextToFloat(TrimText(figure), given) &&
      std::fabs(shown - given) <= 0.001)
    return;
  label.Text = figure;
}

}  // namespace

void BatchController::ApplyPreEnteredQuote(const std::vector<std::string>& f) {
  TicketModel& t = frame_.Model().ticket;
  // Field 18 is the highest one read, so at least 19 are needed. A quote that comes while another
  // main page is showing is dropped.
  if (f.size() < 19 || host_.MainPages()->currentWidget() != frame_.Page(FramePage::PreEntered)) return;
  // The empty test keeps a record without a code from matching a ticket whose code is still blank.
  if (f[0].empty() || t.pre.code.Text != f[0]) return;
  t.pre.bidPrice.Text = f[4];
  t.pre.bidVolume.Text = f[5];
  t.pre.askPrice.Text = f[7];
  t.pre.askVolume.Text = f[8];
  TakeLimit(t.pre.upLimit, f[17]);
  TakeLimit(t.pre.downLimit, f[18]);
}

// Only the model is written here; showing the new figures is left to a later sync.
void BatchController::ApplyBatchQuote(const std::vector<std::string>& f) {
  TicketModel& t = frame_.Model().ticket;
  // The batch page is a tab within the tickets page, so both tab controls must show it.
  if (f.size() < 19 || host_.MainPages()->currentWidget() != frame_.Page(FramePage::Tickets) ||
      host_.EntrustPages()->currentWidget() != frame_.Page(FramePage::BatchOrders))
    return;
  if (f[0].empty() || t.batch.code.Text != f[0]) return;
  // Unlike TakeLimit, a limit that is zero or unreadable leaves the earlier figure standing.
  if (AboveZero(f[18])) t.batch.downLimit.Text = f[18];
  if (AboveZero(f[17])) t.batch.upLimit.Text = f[17];
  // The range needs both limits and puts the lower first: "3300" and "3700" give "3300~3700". It
  // goes to the normal ticket's bar, not to the batch fields.
  if (AboveZero(f[18]) && AboveZero(f[17])) t.normal.bar.limits.Text = TrimText(f[18]) + "~" + TrimText(f[17]);
}

}  // namespace deltrex
