// The pre-entered orders page: its ticket and hints, its list with the send and revoke items,
// the filters kept in the client's settings, and the dialog that changes a kept order.
#include <QAbstractItemView>
#include <QAction>
#include <QCheckBox>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QComboBox>
#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include <tuple>

#include "onlinetrade/main/client_settings.h"
#include "onlinetrade/main/pages/batch_controller.h"
#include "onlinetrade/main/pages/batch_pages_view.h"
#include "onlinetrade/main/pages/page_frame.h"
#include "onlinetrade/widgets/new_list.h"
#include "platform/modal_form.h"
#include "platform/profile.h"
#include "platform/text.h"

namespace deltrex {
namespace {

// Builds the pre-entered orders page and the dialog that changes a kept order. BuildPreEnteredPage
// makes the view first, then the fields, hints, buttons, filters and list connections that depend
// on it. Each widget writes the trader's input into a control of the shared ticket model, a step
// of preEntered_ works on that model, and SyncFromModel then brings the result back to the screen.
// The list keeps its own focused row, so its handlers copy that row into the model before they run
// a step. Model text is GBK and Qt's is Unicode, hence the two converters.
QString Q(const std::string& gbk) { return QString::fromStdString(plat::GbkToUtf8(gbk)); }
std::string Gbk(const QString& text) { return plat::Utf8ToGbk(text.toStdString()); }

// The text comes from the dialog's data as GBK, while the caption is a UTF-8 literal, so each
// takes its own conversion. The label needs no parent here: the grid is the form's layout and
// gives it the form as parent.
QLineEdit* ModifyEdit(QDialog& form, QGridLayout* grid, const char* name, const char* caption, const std::string& text,
                      int row) {
  auto* e = new QLineEdit(Q(text), &form);
  e->setObjectName(name);
  grid->addWidget(new QLabel(QString::fromUtf8(caption)), row, 0);
  grid->addWidget(e, row, 1);
  return e;
}

// The index is a position in the items, not the digit an item's caption starts with; -1 leaves the
// box without a choice.
QComboBox* ModifyCombo(QDialog& form, QGridLayout* grid, const char* name, const char* caption, QStringList items,
                       int index, int row) {
  auto* c = new QComboBox(&form);
  c->setObjectName(name);
  c->addItems(items);
  c->setCurrentIndex(index);
  grid->addWidget(new QLabel(QString::fromUtf8(caption)), row, 0);
  grid->addWidget(c, row, 1);
  return c;
}

}  // namespace

// When the frame has no such page, preView_ stays null and PreEnteredField answers null. The order
// of the calls matters: the hints and buttons dereference preView_, and the filters can only be
// restored once BuildPreEnteredButtons has stored their boxes.
void BatchController::BuildPreEnteredPage() {
  QWidget* page = frame_.Page(FramePage::PreEntered);
  if (!page) return;
  preView_ = new BatchPagesView(frame_, host_, kPreEntrustKey, TradeView::PreEntered, signals_.get());
  BatchPagesView& v = *preView_;
  PreEnteredOrders& p = *preEntered_;
  TicketModel& m = frame_.Model().ticket;
  QGridLayout* g = v.Grid(page);
  QWidget* code = v.CodeEdit(g, "EdtPreEntrustCode", m.pre.code, "合约", 0);
  // A code typed anew owns none of the last contract's figures: its price is judged by the
  // limits its own check brings, never by the last contract's.
  QObject::connect(qobject_cast<QLineEdit*>(code), &QLineEdit::textEdited, signals_.get(), [this] {
    // textEdited comes from typing, not from setText, so copying the model back does not clear the
    // figures again. This handler was connected after the two of CodeEdit, and Qt calls them in
    // that order, so the model already holds the typed or expanded code when it is synced.
    TicketModel& t = frame_.Model().ticket;
    // The figures are held twice, for the side panel and for the bar under the fields, and both
    // copies have to go.
    for (ControlState* l : {&t.pre.downLimit, &t.pre.upLimit, &t.pre.bar.limits, &t.pre.maxAmount,
                            &t.pre.bar.maxAmount, &t.pre.bidPrice, &t.pre.bidVolume, &t.pre.askPrice,
                            &t.pre.askVolume, &t.pre.bar.lastPrice})
      l->Text.clear();
    frame_.SyncFromModel();
  });
  v.Combo(g, "ComboBoxPreEntrustBs", m.pre.side, "买卖", 1);
  v.Combo(g, "ComboBoxPreEntrustHd", m.pre.openClose, "开平", 2);
  QWidget* amount = v.Edit(g, "EdtPreEntrustAmount", m.pre.amount, "手数", 3);
  QWidget* price = v.Edit(g, "EdtPreEntrustPrice", m.pre.price, "价格", 4);
  v.Check(g, "chkEntrustHedgePre", m.pre.hedge, "套保", 5, 0);
  BuildPreEnteredHints(page, g);
  BuildPreEnteredButtons(g);
  // The result of each check decides whether its field may be left. The two combos are not
  // registered; the view's event filter runs the checks of the fields before them when they take
  // the focus.
  v.Register(code, [&p] { return p.CheckPreEntrustCode(); });
  v.Register(amount, [&p] { return p.CheckPreEntrustAmount(); });
  v.Register(price, [&p] { return p.CheckPreEntrustPrice(); });
  KeepPreEnteredFilters(page);
  KeepPreEnteredPageOption();
  ConnectPreEnteredList();
}

// The hint panel beside the fields (the vertical style's), with the best bid and ask of the code,
// and the one under them (the horizontal style's), as the answers fill them.
QWidget* BatchController::PreEnteredField(const TicketField& field) const {
  // Only inputs placed through Edit, CodeEdit or Combo are found; labels, buttons and check boxes
  // are kept in other lists of the view and give null.
  return preView_ ? preView_->WidgetOf(frame_.Model().ticket[field]) : nullptr;
}

void BatchController::BuildPreEnteredHints(QWidget* page, QGridLayout* g) {
  BatchPagesView& v = *preView_;
  TicketModel& m = frame_.Model().ticket;
  auto* side = new QWidget(page);
  side->setObjectName("pnlHintHPre");
  preEnteredSideHint_ = side;
  auto* sides = new QGridLayout(side);
  sides->setContentsMargins(0, 0, 0, 0);
  // Label puts the caption in the given column and the value in the next, so this group fills
  // columns 0 and 1 and the bid and ask group starts at column 2.
  v.Label(sides, "lblAccountPre", m.pre.account, "交易码", 0, 0);
  v.Label(sides, "lblEnableBalaPre", m.pre.available, "可用金", 1, 0);
  v.Label(sides, "lblDownLimitedPre", m.pre.downLimit, "跌停价", 2, 0);
  v.Label(sides, "lblUpLimitedPre", m.pre.upLimit, "涨停价", 3, 0);
  v.Label(sides, "lblMaxAmountPre", m.pre.maxAmount, "最大量", 4, 0);
  v.Label(sides, "lblprebuyprice", m.pre.bidPrice, "买价", 0, 2);
  v.Label(sides, "lblprebuyamount", m.pre.bidVolume, "买量", 1, 2);
  v.Label(sides, "lblpresaleprice", m.pre.askPrice, "卖价", 2, 2);
  v.Label(sides, "lblpresaleamount", m.pre.askVolume, "卖量", 3, 2);
  // Spans rows 0 to 5 and columns 2 to 5, beside the six field rows, whose captions and inputs
  // take columns 0 and 1.
  g->addWidget(side, 0, 2, 6, 4);
  auto* hint = new QWidget(page);
  hint->setObjectName("pnlHintVPre");
  preEnteredUnderHint_ = hint;
  auto* hints = new QGridLayout(hint);
  int at = 0;
  for (auto [name, state, caption] : std::initializer_list<std::tuple<const char*, ControlState*, const char*>>{
           {"StatAccountPre", &m.pre.bar.account, "交易码"},
           {"StatEnableBalaPre", &m.pre.bar.available, "可用金"},
           {"StatLastPricePre", &m.pre.bar.lastPrice, "最新价"},
           {"StatUpDownLimitedPre", &m.pre.bar.limits, "停板价"},
           {"StatMaxAmountPre", &m.pre.bar.maxAmount, "最大量"}}) {
    v.Label(hints, name, *state, caption, 0, at);
    // A caption and its value take two columns: the captions stand at 0, 2, 4, 6 and 8, the values
    // at 1, 3, 5, 7 and 9.
    at += 2;
  }
  g->addWidget(hint, 10, 0, 1, 6);
}

// The ticket's buttons, the list's buttons and the list's filters under the fields.
void BatchController::BuildPreEnteredButtons(QGridLayout* g) {
  BatchPagesView& v = *preView_;
  PreEnteredOrders& p = *preEntered_;
  TicketModel& m = frame_.Model().ticket;
  auto* ticket = new QHBoxLayout;
  // The enter step runs on focus, so when a press moves the focus to this button,
  // BtnPreEntrustEnter has run before BtnPreEntrustClick.
  v.OnEnter(v.Button(ticket, "BtnPreEntrust", m.pre.enter, "确认", [&p] { p.BtnPreEntrustClick(); }),
            [&p] { p.BtnPreEntrustEnter(); });
  v.Button(ticket, "BrnPreEntrustCancel", m.pre.clear, "取消", [&p] { p.BrnPreEntrustCancelClick(); });
  g->addLayout(ticket, 6, 0, 1, 4);
  g->addWidget(new QLabel(QString::fromUtf8("『未发送』送有效！")), 7, 0, 1, 2);
  auto* list = new QHBoxLayout;
  v.Button(list, "btnSingelSend", m.pre.sendOne, "发送", [&p] { p.mnuPreEntrustSingelSendClick(); });
  // Kept hidden on the page; the same command is offered by the list's pop-up menu.
  v.Button(list, "btnAllSend", m.pre.sendAll, "全部发送", [&p] { p.mnuPreEntrustAllSendClick(); })->hide();
  // The focused row has to reach the model before the revoke step. No sync is needed here, as the
  // view's Run does it after each button's step.
  v.Button(list, "btnSingleRevoke", m.pre.cancelOne, "单笔作废", [this] {
    TakePreSelection();
    preEntered_->mnuPreEntrustSingelRevokeClick();
  });
  v.Button(list, "btnAllRevoke", m.pre.cancelAll, "全部作废", [this] {
    TakePreSelection();
    preEntered_->mnuPreEntrustAllRevokeClick();
  });
  v.Button(list, "btnSelectAll", m.pre.selectAll, "全部选中", [&p] { p.btnSelectAllClick(); });
  g->addLayout(list, 8, 0, 1, 4);
  // Check stores the new state in the model before it calls the reload, so the list is loaded with
  // the filter just chosen. The resend box has no reload, and its toggle only records the state.
  // The array's order is the one KeepPreEnteredFilters relies on.
  preEnteredFilters_[0] =
      v.Check(g, "CheckBoxAlreadySend", m.pre.showSent, "显示已发送", 9, 0, [&p] { p.LoadPreEntrustList(); });
  preEnteredFilters_[1] = v.Check(g, "CheckBoxRevoke", m.pre.showCancelled, "显示作废", 9, 1, [&p] { p.LoadPreEntrustList(); });
  preEnteredFilters_[2] = v.Check(g, "ChkAllowReSend", m.pre.allowResend, "允许再次发送", 9, 2);
}

// The filter boxes keep their state in the client's settings.
void BatchController::KeepPreEnteredFilters(QWidget* page) {
  TicketModel& m = frame_.Model().ticket;
  for (auto [box, state, b] : {std::tuple{"CheckBoxAlreadySend", &m.pre.showSent, preEnteredFilters_[0]},
                               std::tuple{"CheckBoxRevoke", &m.pre.showCancelled, preEnteredFilters_[1]},
                               std::tuple{"ChkAllowReSend", &m.pre.allowResend, preEnteredFilters_[2]}}) {
    // A missing entry reads as "0", and anything other than "1" leaves the box off. The model
    // takes the value even when there is no box to show it.
    state->Checked = plat::IniGetString(frame_.ClientIni(), "FormSize", box, "0") == "1";
    if (b && page->isAncestorOf(b)) {
      // Set before the writing handler is connected, so restoring a state does not write it back.
      // The handler made by Check is already connected, so a filter restored from off to on
      // reloads the list here.
      b->setChecked(state->Checked);
      QObject::connect(b, &QCheckBox::toggled, signals_.get(),
              [this, box = box](bool on) { plat::IniWriteString(frame_.ClientIni(), "FormSize", box, on ? "1" : "0"); });
    }
  }
}

// "预埋单发送完不切换到委托界面" holds from the start and from the moment its box is clicked.
void BatchController::KeepPreEnteredPageOption() {
  // Without an option box the value taken from the settings here stays in force.
  frame_.Model().KeepPreEntrustPage = frame_.Settings().bPreEntrustPageTransEntrstPage;
  if (QCheckBox* stay = frame_.OptionBox(FrameOption::PreEnteredToTickets))
    QObject::connect(stay, &QCheckBox::toggled, signals_.get(), [this](bool on) { frame_.Model().KeepPreEntrustPage = on; });
}

// The last answer of a send run names the normal ticket as the page; the window shows it. The
// switch is the program's, not the trader's: the page-change handlers (their throttle and their
// refresh) stay out of it, as the answer has asked for the ticket's orders itself.
void BatchController::FollowFinishedPreEnteredRun() {
  const SessionModel& m = frame_.Model();
  QWidget* pre = frame_.Page(FramePage::PreEntered);
  QWidget* entrust = frame_.Page(FramePage::Tickets);
  QWidget* normal = frame_.Page(FramePage::NormalTicket);
  // QTabWidget keeps its pages in an inner stacked widget, so the tab widget is two parents up
  // from a page.
  auto* pages = pre ? qobject_cast<QTabWidget*>(pre->parentWidget()->parentWidget()) : nullptr;
  // Nothing is switched unless the trader still has the pre-entered page in front and the model
  // names the tickets page, so someone who has moved elsewhere is not pulled away.
  if (!pages || !entrust || !normal || pages->currentWidget() != pre || m.ActivePage != TradeView::Tickets) return;
  auto* tickets = qobject_cast<QTabWidget*>(normal->parentWidget()->parentWidget());
  // Only the tab widget's own signals are held back, until the function returns; its inner tab bar
  // and stack still work, so the page does change.
  const QSignalBlocker quietPages(pages);
  pages->setCurrentWidget(entrust);
  if (tickets && m.ActiveEntrustPage == TradeView::NormalTicket) {
    const QSignalBlocker quietTickets(tickets);
    tickets->setCurrentWidget(normal);
  }
}

void BatchController::ConnectPreEnteredList() {
  TCustomNewList* rows = frame_.List(FrameList::PreEntered);
  if (!rows) return;
  // A click in the "是否选中" column (the first field) flips the row's choice.
  QObject::connect(rows, &QAbstractItemView::clicked, signals_.get(), [this](const QModelIndex& at) {
    // The click step works from the model's selection, so it must be refreshed first.
    TakePreSelection();
    preEntered_->dxTreeListPreEntrustClick(at.isValid() && at.column() == 0);
    frame_.SyncFromModel();
  });
  QObject::connect(rows, &QAbstractItemView::doubleClicked, signals_.get(), [this] {
    TakePreSelection();
    // The step is handed the form as a callback: it fills the dialog's data, and the callback
    // answers true only when the trader confirmed.
    preEntered_->dxTreeListPreEntrustDblClick([this](PreEntrustModifyDialog& d) { return ShowPreEntrustModify(d); });
    frame_.SyncFromModel();
  });
  // The send and revoke items show on the list's own pop-up menu.
  rows->setContextMenuPolicy(Qt::ActionsContextMenu);
  // The list owns each action and shows them in the order they were added. `run` is copied into
  // the handler because the parameter is gone by the time the item is chosen.
  auto item = [this, rows](const char* name, const char* caption, std::function<void()> run) {
    auto* a = new QAction(QString::fromUtf8(caption), rows);
    a->setObjectName(name);
    rows->addAction(a);
    QObject::connect(a, &QAction::triggered, signals_.get(), [this, run] {
      TakePreSelection();
      run();
      frame_.SyncFromModel();
    });
  };
  item("mnuPreEntrustSingelSend", "选中发送", [this] { preEntered_->mnuPreEntrustSingelSendClick(); });
  item("mnuPreEntrustAllSend", "全部发送", [this] { preEntered_->mnuPreEntrustAllSendClick(); });
  item("mnuPreEntrustSingelRevoke", "单笔作废", [this] { preEntered_->mnuPreEntrustSingelRevokeClick(); });
  item("mnuPreEntrustAllRevoke", "全部作废", [this] { preEntered_->mnuPreEntrustAllRevokeClick(); });
  // The earlier hook is copied out before the new one replaces it, so the new one can still call
  // it.
  auto draw = rows->onCustomDrawCell;
  rows->onCustomDrawCell = [rows, draw](plat::TreeListCellDraw& d) {
    if (draw) draw(d);
    if (d.row < 0 || d.row >= static_cast<int>(rows->Lines().size()) || d.column >= rows->ColumnCount()) return;
    const std::string& line = rows->Lines()[d.row];
    const bool focused = d.selected && rows->FocusedRow() == d.row;
    // The column's tag counts fields from 1 and GetField is given one less, so tag 1 asks for
    // index 0. This runs after the earlier hook, so a colour found here wins; with none, the
    // earlier colour stays.
    if (auto color = PreEntrustCellColor(line, GetField(line, rows->Column(d.column).tag - 1), focused)) d.text = *color;
  };
}

// The form lives on the stack and is shown modally, so its handlers may hold the locals and `d` by
// reference. `d` carries the values in and out.
bool BatchController::ShowPreEntrustModify(PreEntrustModifyDialog& d) {
  QDialog form(frame_.Window());
  form.setObjectName("frmModiPreEntrust");
  form.setWindowTitle(QString::fromUtf8("修改预埋单参数"));
  auto* grid = new QGridLayout(&form);
  QLineEdit* code = ModifyEdit(form, grid, "edtPrecode", "合约代码：", d.Code, 0);
  code->setEnabled(false);
  QComboBox* bs = ModifyCombo(form, grid, "EntrustBsPre", "买卖方向：", {QString::fromUtf8("1 买入"), QString::fromUtf8("2 卖出")}, d.SideIndex, 1);
  // OpenCloseIndex is the position in this list: index 2 is the item whose caption starts with 4.
  QComboBox* hd = ModifyCombo(form, grid, "EntrustHdPre", "开平方向：",
                        {QString::fromUtf8("1 开仓"), QString::fromUtf8("2 平仓"), QString::fromUtf8("4 平今仓")},
                        d.OpenCloseIndex, 2);
  QLineEdit* price = ModifyEdit(form, grid, "edtPrice", "委托价格：", d.Price, 3);
  QLineEdit* amount = ModifyEdit(form, grid, "edtAmount", "委托手数：", d.Amount, 4);
  auto* hedge = new QCheckBox(QString::fromUtf8("套保"), &form);
  hedge->setObjectName("chkEntrustHedgePre");
  hedge->setChecked(d.Hedge);
  grid->addWidget(hedge, 5, 0);
  // Copies the whole form into `d`; it has to come before any step of `d`, which would otherwise
  // work on stale values.
  auto take = [&] {
    d.Price = Gbk(price->text());
    d.Amount = Gbk(amount->text());
    d.SideIndex = bs->currentIndex();
    d.OpenCloseIndex = hd->currentIndex();
    d.Hedge = hedge->isChecked();
  };
  // Writes back only price and amount, then moves the focus if a step asked for it. The request is
  // cleared, so a later show does not pull the focus again.
  auto show = [&] {
    price->setText(Q(d.Price));
    amount->setText(Q(d.Amount));
    if (d.Focused == PreEntrustModifyDialog::Field::Price) price->setFocus();
    if (d.Focused == PreEntrustModifyDialog::Field::Amount) amount->setFocus();
    d.Focused = PreEntrustModifyDialog::Field::None;
  };
  auto arrow = [&](const char* name, const char* caption, int row, int col, std::function<void()> run) {
    auto* b = new QToolButton(&form);
    b->setObjectName(name);
    b->setText(QString::fromUtf8(caption));
    grid->addWidget(b, row, col);
    // Without the take first, show would overwrite a freshly typed price or amount with the old
    // one.
    QObject::connect(b, &QToolButton::clicked, &form, [&, run] {
      take();
      run();
      show();
    });
  };
  arrow("sbtnUpPrice", "↑", 3, 2, [&] { d.PriceButton(true); });
  arrow("sbtnDownPrice", "↓", 3, 3, [&] { d.PriceButton(false); });
  arrow("sbtnUpAmount", "↑", 4, 2, [&] { d.AmountButton(true); });
  arrow("sbtnDownAmount", "↓", 4, 3, [&] { d.AmountButton(false); });
  // editingFinished comes on Enter as well as on leaving the field.
  QObject::connect(price, &QLineEdit::editingFinished, &form, [&] {
    take();
    d.PriceExit();
  });
  auto* ok = new QPushButton(QString::fromUtf8("确认"), &form);
  ok->setObjectName("BtnModPreEntrust");
  auto* cancel = new QPushButton(QString::fromUtf8("取消"), &form);
  cancel->setObjectName("btnCancel");
  grid->addWidget(ok, 6, 0);
  grid->addWidget(cancel, 6, 1);
  QObject::connect(ok, &QPushButton::clicked, &form, [&] {
    take();
    // A refused confirmation leaves the form open, and the show after it puts the focus on the
    // field `d` names.
    if (d.Confirm()) form.accept();
    show();
  });
  QObject::connect(cancel, &QPushButton::clicked, &form, &QDialog::reject);
  const bool accepted = plat::ShowModalForm(form) == plat::mrOk;
  if (accepted) take();
  // After a cancel `d` may already hold edits, since the arrows and the price exit take into it;
  // the false result is what tells the caller not to use them.
  return accepted;
}

// Without a list the model's selection stays as it was.
void BatchController::TakePreSelection() {
  if (TCustomNewList* rows = frame_.List(FrameList::PreEntered))
    frame_.Model().ticket.pre.rows.Selected = rows->FocusedRow();
}

}  // namespace deltrex
