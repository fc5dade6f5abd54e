/*
 * Runs the quote lists as a source of picks, the separate price depth window, the option boxes for
 * quotes and the page of default hands. Build must come first: it creates the default hands table,
 * styles the lists and connects their clicks. A click on a list goes with the row, the mouse
 * position and the current options to the pick logic, which works through the host; afterwards the
 * widgets are refreshed from the model. The depth window takes its values from a row of the quote
 * lists or from an incoming record, and only for the code it shows. Options changed here are kept
 * in the settings or the model and mostly written to the client's ini file.
 */
#include "onlinetrade/main/pages/depth_controller.h"
#include "onlinetrade/main/pages/page_layout.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include "onlinetrade/entrust/normal_ticket.h"
#include "onlinetrade/main/client_settings.h"
#include "onlinetrade/main/depth_window.h"
#include "onlinetrade/main/list_layouts.h"
#include "onlinetrade/main/pages/page_frame.h"
#include "onlinetrade/protocol/answers_system_base.h"
#include "onlinetrade/protocol/main_timer.h"
#include "onlinetrade/protocol/session.h"
#include "onlinetrade/widgets/new_list.h"
#include "platform/gdi.h"
#include "platform/text.h"

namespace deltrex {

namespace {

// The position in this array is the list number used by the click handlers and the pick logic, so
// the order matters. The first kQuoteListCount entries also record their cell positions, which the
// combination list at the end does not.
constexpr FrameList kPickLists[] = {FrameList::PickedQuotes,    FrameList::ShanghaiQuotes,
                                    FrameList::DalianQuotes,    FrameList::ZhengzhouQuotes,
                                    FrameList::FinancialQuotes, FrameList::CombinationQuotes};
constexpr int kQuoteListCount = 5;

QString U(const char* utf8) { return QString::fromUtf8(utf8); }

// Remembers the mouse position over a quote list for the click that follows.
class MouseXFilter : public QObject {
 public:
  // Keeps a reference, so the integer has to outlive the filter. The filter itself belongs to the
  // list it is created for.
  MouseXFilter(QObject* parent, int& x) : QObject(parent), x_(x) {}
  bool eventFilter(QObject* watched, QEvent* event) override {
    const QEvent::Type t = event->type();
    if (t == QEvent::MouseMove || t == QEvent::MouseButtonPress || t == QEvent::MouseButtonDblClick)
      x_ = static_cast<int>(static_cast<QMouseEvent*>(event)->position().x());
    // The base class returns false, so the event still reaches the list and selection and clicks
    // work as usual.
    return QObject::eventFilter(watched, event);
  }

 private:
  int& x_;
};

}  // namespace

// The object in signals_ is the context of the connections made here. Destroying it cuts them, so
// no handler runs on a controller that is gone.
DepthController::DepthController(PageFrame& frame, DepthHost& host)
    : frame_(frame), host_(host), signals_(std::make_unique<QObject>()) {}

DepthController::~DepthController() = default;

void DepthController::Build() {
  // The table works directly on the rows in the model, so a changed entry appears on screen after
  // SyncFromModel. It has to exist before the page's buttons can be used.
  defaultHands_ = std::make_unique<DefaultHandsTable>(frame_.Model().ticket.defaultHands.rows.Rows,
                                                      frame_.ClientDir() + kDefaultAmountFile);
  StyleQuoteLists();
  BuildQuoteOptionBoxes();
  BuildDefaultHandsPage();
}

void DepthController::StyleQuoteLists() {
  plat::LOGFONT font;
  font.lfHeight = -14;
  font.lfFaceName = "宋体";
  for (int i = 0; i < 6; ++i) {
    TCustomNewList* list = frame_.List(kPickLists[i]);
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
    // Without tracking Qt sends move events only while a button is held, and the remembered
    // position would not follow the pointer.
    list->viewport()->setMouseTracking(true);
    list->viewport()->installEventFilter(new MouseXFilter(list, picks_.MouseX));
    if (i < kQuoteListCount) {
      // The handler already installed is kept and called first, so that its drawing is not lost
      // when the new one takes its place.
      auto draw = list->onCustomDrawCell;
      list->onCustomDrawCell = [this, list, draw](plat::TreeListCellDraw& d) {
        if (draw) draw(d);
        if (d.column < 0 || d.column >= list->ColumnCount()) return;
        const int tag = list->Column(d.column).tag;
        const int left = list->columnViewportPosition(d.column);
        // The cell's extent is recorded while painting, under the column's tag and not its index,
        // in the viewport coordinates that the mouse position uses too. Both ends are inclusive: a
        // column at 120 with a width of 60 covers 120 to 179.
        picks_.CellRects.Record(tag, left, left + list->columnWidth(d.column) - 1);
      };
    }
    QObject::connect(list, &QAbstractItemView::clicked, signals_.get(), [this, i] { dxTreeListPriceSelectedClick(i); });
    QObject::connect(list, &QAbstractItemView::doubleClicked, signals_.get(),
                     [this, i] { dxTreeListPriceSelectedDblClick(i); });
  }
}

// --- depth window ---

void DepthController::mnuPriceListClick() {
  if (!frame_.Operator().ShowQuotes) return;
  // The command is a toggle: with the window open it only closes it.
  if (frmPriceList_) {
    frmPriceList_->close();
    return;
  }
  QWidget* main = frame_.Window();
  auto* window = new TfrmPriceList(main, frame_.StayOnTop());
  window->OnClosed = [this] { host_.TimerState().QuoteCodesChanged = true; };
  frmPriceList_ = window;
  // The size is settled before the placement, which needs the window's width.
  window->adjustSize();
  // A width of zero or less from the host means it is not known. The primary screen's usable width
  // is taken then, or 1024 when there is no screen.
  int screenWidth = host_.Screen().Width;
  if (screenWidth <= 0) {
    QScreen* s = QGuiApplication::primaryScreen();
    screenWidth = s ? s->availableGeometry().width() : 1024;
  }
  const QRect g = main->geometry();
  const DepthPlacement p =
      PlaceDepthWindow(screenWidth, {g.x(), g.y(), g.width(), g.height()}, window->width(), host_.TradePanelTop());
  // The placement counts in client coordinates, while move() sets the outer frame, so the offset
  // between the two is kept. With the frame at 200, the client area at 208 and a wanted left of
  // 100, the frame goes to 92 and the client area lands on 100.
  if (p.MainLeft != g.x()) main->move(main->x() + p.MainLeft - g.x(), main->y());   // move() places the frame
  window->move(p.Left, p.Top);
  window->show();
}

std::string DepthController::GetCurrentEntrustCode() { return ActiveEntrustCode(frame_.Model()); }

// Returns the code only when the window has just been switched to it. An empty result also covers
// the case where the code is on display already, so it is no sign of failure.
std::string DepthController::ShowPriceDepth(const std::string& code) {
  if (code.empty() || !frame_.Operator().ShowQuotes || !frmPriceList_ || code == frmPriceList_->CurrentCode) return {};
  std::vector<const StringList*> lists;
  // Pointers to the lists' own rows are collected, not copies, and used only within this call.
  for (int i = 0; i < kQuoteListCount; ++i) lists.push_back(&host_.QuoteBoardList(i).Rows().All());
  const std::optional<std::string> row = FindQuoteRow(lists, code);
  if (!row) return {};
  const int page = host_.ActiveQuotePage();
  frmPriceList_->ShowLabels(DepthFromRow(*row, page >= 0 && page <= 3));
  // Set only once a row was found. For an unknown code the window keeps its old contents, and the
  // next call searches again.
  frmPriceList_->CurrentCode = code;
  return code;
}

std::string DepthController::ShowPriceDepth() {
  if (!frmPriceList_) return {};
  return ShowPriceDepth(GetCurrentEntrustCode());
}

// The placeholder of a window without a code is turned into an empty string, so callers need to
// test for that alone.
std::string DepthController::DepthWindowCode() {
  if (!frmPriceList_ || frmPriceList_->CurrentCode == kNoDepthCode) return {};
  return frmPriceList_->CurrentCode;
}

// The first field is the record's code, and a record for another code is ignored. The current
// labels are handed in along with the record when the new ones are made.
void DepthController::FillDepthFromRecord(const std::vector<std::string>& fields) {
  if (!frmPriceList_ || fields.empty() || fields[0] != frmPriceList_->CurrentCode) return;
  frmPriceList_->ShowLabels(DepthFromRecord(fields, frmPriceList_->Labels()));
}

// --- picks ---

std::optional<std::string> DepthController::ClickedQuoteRow(int list) {
  std::optional<std::string> row;
  if (TCustomNewList* l = frame_.List(kPickLists[list])) {
    const std::vector<int> selected = l->SelectedRows();
    // The focused row counts only if it is selected as well, otherwise the first of the selection
    // is taken. With rows 2 and 5 selected, a focus on 5 gives 5 and a focus on 7 gives 2. Without
    // a selection the result stays empty.
    const int at = selected.empty() ? -1 : l->FocusedRow() >= 0 && l->IsRowSelected(l->FocusedRow()) ? l->FocusedRow()
                                                                                                     : selected.front();
    if (at >= 0 && at < static_cast<int>(l->Lines().size())) row = l->Lines()[static_cast<std::size_t>(at)];
  }
  return row;
}

QCheckBox* DepthController::CombinePriceBox() const { return frame_.OptionBox(FrameOption::CombinationPrice); }

// Put together anew for each click, so a changed setting or box applies to the next pick.
PickOptions DepthController::CurrentPickOptions() {
  const ClientSettings& settings = frame_.Settings();
  PickOptions o;
  o.DoubleClickPickPrice = settings.bCheckDoubleClickPickPrice;
  o.QuoteLink = CombinePriceBox()->isChecked();
  o.AutoOrderToHold = host_.AutoOrderToHold();
  o.PickToGeneral = settings.bPickOrderToNewEntrust;
  return o;
}

// The pick changes the model through the host, and the two calls after it bring the widgets and
// the normal ticket up to date. The handler is called even when no row is selected, with an empty
// row.
void DepthController::dxTreeListPriceSelectedClick(int list) {
  if (list < 0 || list >= 6) return;
  picks_.Click(host_, CurrentPickOptions(), list, ClickedQuoteRow(list),
               frame_.Model().ticket.defaultHands.rows.Rows);
  frame_.SyncFromModel();
  host_.RefreshNormalTicket();
}

// Qt reports the first click of a double click as clicked, so the single click handler has already
// run for this row when this one starts.
void DepthController::dxTreeListPriceSelectedDblClick(int list) {
  if (list < 0 || list >= 6) return;
  picks_.DoubleClick(host_, CurrentPickOptions(), list, ClickedQuoteRow(list),
                     frame_.Model().ticket.defaultHands.rows.Rows);
  frame_.SyncFromModel();
  host_.RefreshNormalTicket();
}

// --- option boxes ---

void DepthController::BuildQuoteOptionBoxes() {
  QWidget* page = host_.ExtraOptionsPanel();
  auto* grid = page ? qobject_cast<QGridLayout*>(page->layout()) : nullptr;
  // Without the panel, or with a layout other than a grid, no boxes are made and the labels below
  // keep their text.
  if (!grid) return;
  SessionModel& m = frame_.Model();
  const ClientSettings& settings = frame_.Settings();
  int row = grid->rowCount();
  auto box = [&](FrameOption option, const ControlState& state, const char* caption, bool on, auto onClick) {
    auto* b = new QCheckBox(U(caption), page);
    b->setObjectName(OptionObjectName(option));
    // The starting state is set before the signal is connected, so building the page neither calls
    // the handlers nor writes the ini file.
    b->setChecked(on);
    b->setVisible(state.Visible);
    grid->addWidget(b, row, 0, 1, 2);
    ++row;
    // The registration makes the box available through OptionBox, which the loop at the end of
    // this method and the double click on the price label depend on.
    host_.AddOptionBox(option, b);
    QObject::connect(b, &QCheckBox::toggled, signals_.get(), onClick);
  };
  box(FrameOption::PriceFollowsQuote, m.system.priceFollowsQuote, "委托下单时价格是否随行情变动",
      settings.EntrustPriceChangFlag, [this](bool on) {
    host_.chkEntrustPriceChangeClick(on);
    frame_.Model().ticket.normal.priceMode.Text = plat::Utf8ToGbk(on ? "跟随价" : "固定价");
  });
  box(FrameOption::FlashQuotes, m.system.flashQuotes, "行情闪动", settings.FlashPriceFlag,
      [this](bool on) { host_.chkFlashPriceClick(on); });
  box(FrameOption::QuoteCount, m.system.quoteCount, "限制行情代码显示个数", ShowPriceLimit,
      [this](bool on) { chkPriceListCountClick(on); });
  box(FrameOption::AgentZeroToLimit, m.agent.ticket.zeroPriceToLimit, "代理委托时上海大连输入0转换为涨跌停",
      settings.AgentZeroToLimit, [this](bool on) { chkTransSHDLPriceClick(on); });
  // No toggled signal has come from the boxes yet, so the two labels get their first text here.
  // The model holds GBK text, hence the conversion of the literals.
  m.ticket.normal.priceMode.Text = plat::Utf8ToGbk(settings.EntrustPriceChangFlag ? "跟随价" : "固定价");
  m.ticket.normal.depthPriceMode.Text = plat::Utf8ToGbk(settings.AgentPriceChangFlag ? "跟随价" : "固定价");
  for (FrameOption option : {FrameOption::PriceFollowsQuote, FrameOption::FlashQuotes, FrameOption::QuoteCount})
    frame_.OptionBox(option)->setEnabled(frame_.Operator().ShowQuotes);
}

void DepthController::StaticTextPriceDblClick() {
  SessionModel& m = frame_.Model();
  // The label's text is the state: reading the fixed price caption means switching to following,
  // and any other text means switching back. The comparison has to use the same GBK bytes that
  // were stored.
  const bool follow = m.ticket.normal.priceMode.Text == plat::Utf8ToGbk("固定价");
  frame_.OptionBox(FrameOption::PriceFollowsQuote)->setChecked(follow);   // writes the key and the label
  // Only when following is switched on with a code entered is the code change handled again, after
  // which the price is selected and gets the focus.
  if (follow && !TrimText(m.ticket.normal.code.Text).empty()) {
    host_.NormalEntrustCodeChange(ticket::Side);
    m.ticket.normal.price.TextSelected = true;
    m.FocusIfEnabled(ticket::Price);
  }
  frame_.SyncFromModel();
  host_.RefreshNormalTicket();
}

// Toggles the agent ticket's mode by its label text in the same way. No check box stands behind
// this one, so the label, the setting and the ini entry are all written here.
void DepthController::txtLinkEntrustPriceDblClick() {
  SessionModel& m = frame_.Model();
  SessionModel::Control& label = m.ticket.normal.depthPriceMode;
  const bool follow = label.Text == plat::Utf8ToGbk("固定价");
  label.Text = plat::Utf8ToGbk(follow ? "跟随价" : "固定价");
  frame_.Settings().AgentPriceChangFlag = follow;
  if (follow && !TrimText(m.agent.ticket.code.Text).empty()) m.agent.ticket.price.TextSelected = true;
  WriteClientIniBool(frame_.ClientIni(), "EntrustFlag", "代理委托价格随行情变动", follow);
  frame_.SyncFromModel();
}

void DepthController::chkPriceListCountClick(bool on) {
  ShowPriceLimit = on;
  host_.SetBoardBounds();
  WriteClientIniBool(frame_.ClientIni(), "Configs", "ShowPriceLimitFlag", on);
}

void DepthController::chkTransSHDLPriceClick(bool on) {
  frame_.Settings().AgentZeroToLimit = on;   // the agent ticket reads it there
  WriteClientIniBool(frame_.ClientIni(), "configs", "代理委托上海大连价格遇零转换为涨跌停", on);
}

// The group box does not exist until the default hands page is built, and before that only the
// model's flags change. These are set along with the group, so that the rows and the three buttons
// are disabled in the model too.
void DepthController::CheckBoxCombinePriceClick(bool on) {
  if (groupBoxEntrustAmountLimited_) groupBoxEntrustAmountLimited_->setEnabled(on);
  TicketModel& t = frame_.Model().ticket;
  t.defaultHands.rows.Enabled = on;
  for (ControlState* b : {&t.defaultHands.modify, &t.defaultHands.add, &t.defaultHands.remove}) b->Enabled = on;
}

// --- default hands ---

void DepthController::BuildDefaultHandsPage() {
  QWidget* page = frame_.Page(FramePage::TicketSettings);
  TCustomNewList* list = frame_.List(FrameList::DefaultAmounts);
  if (!page || !list) return;
  ClearPageLayout(page);   // the page's panels keep their own places
  auto* group = new QGroupBox(U("默认手数设置"), page);
  group->setObjectName("GroupBoxEntrustAmountLimited");
  groupBoxEntrustAmountLimited_ = group;
  auto* layout = new QVBoxLayout(group);
  // The list already exists and is moved into the group, so disabling the group disables the list
  // with it.
  list->setParent(group);
  layout->addWidget(list);
  auto* buttons = new QHBoxLayout;
  layout->addLayout(buttons);
  auto button = [&](const char* name, const char* caption, void (DepthController::*run)()) {
    auto* b = new QPushButton(U(caption), group);
    b->setObjectName(name);
    buttons->addWidget(b);
    QObject::connect(b, &QPushButton::clicked, signals_.get(), [this, run] { (this->*run)(); });
  };
  button("btnDefaultAmountAdd", "增加", &DepthController::btnDefaultAmountAddClick);
  button("btnDefaultAmountModi", "修改", &DepthController::btnDefaultAmountModiClick);
  button("btnDefaultAmountDel", "删除", &DepthController::btnDefaultAmountDelClick);
  QObject::connect(list, &QAbstractItemView::doubleClicked, signals_.get(), [this] { btnDefaultAmountModiClick(); });
  QCheckBox* combinePrice = CombinePriceBox();
  QObject::connect(combinePrice, &QCheckBox::toggled, signals_.get(), [this](bool on) { CheckBoxCombinePriceClick(on); });
  // Brings the page to the box's present state, since connecting sends no signal. An operator
  // without quotes starts with the group disabled even if the box is checked.
  CheckBoxCombinePriceClick(frame_.Operator().ShowQuotes && combinePrice->isChecked());
}

bool DepthController::RunDefaultAmountDialog(TfrmDefaultAmount& dialog) {
  // A handler set here replaces the modal dialog, and its result counts as the user's answer.
  if (OnDefaultAmountDialog) return OnDefaultAmountDialog(dialog);
  return dialog.exec() == QDialog::Accepted;
}

int DepthController::SelectedDefaultRow() {
  TCustomNewList* list = frame_.List(FrameList::DefaultAmounts);
  const std::vector<int> rows = list ? list->SelectedRows() : std::vector<int>{};
  // The selection in the widget goes first, and with several rows its first one counts. The
  // model's own selection is the fallback, also when there is no list.
  return rows.empty() ? frame_.Model().ticket.defaultHands.rows.Selected : rows.front();
}

void DepthController::btnDefaultAmountAddClick() {
  TfrmDefaultAmount dialog(frame_.Context(), frame_.Window(), frame_.StayOnTop());
  if (!RunDefaultAmountDialog(dialog)) return;
  // The table answers with the text of a refusal, and an empty one means the entry was accepted.
  // The dialog is not opened again after a refusal.
  const std::string refusal = defaultHands_->Add(dialog.Values());
  if (!refusal.empty()) frame_.CenteredMessageBox(refusal, BoxType::Information, kButtonsOk);
  frame_.SyncFromModel();
}

void DepthController::btnDefaultAmountModiClick() {
  const int selected = SelectedDefaultRow();
  // Asked before the dialog opens, because the row number is used as an index into the rows right
  // after.
  if (std::string refusal = defaultHands_->CanEdit(selected); !refusal.empty()) {
    frame_.CenteredMessageBox(refusal, BoxType::Information, kButtonsOk);
    return;
  }
  TfrmDefaultAmount dialog(frame_.Context(), frame_.Window(), frame_.StayOnTop());
  dialog.ForModify(ParseDefaultAmountLine(defaultHands_->Rows()[static_cast<std::size_t>(selected)]));
  if (!RunDefaultAmountDialog(dialog)) return;
  const std::string refusal = defaultHands_->Modify(selected, dialog.Values());
  if (!refusal.empty()) frame_.CenteredMessageBox(refusal, BoxType::Information, kButtonsOk);
  frame_.SyncFromModel();
  // The row is selected again after the refresh, so that the user stays on the entry just edited.
  if (TCustomNewList* list = frame_.List(FrameList::DefaultAmounts)) list->SelectRow(selected);
}

void DepthController::btnDefaultAmountDelClick() {
  const int selected = SelectedDefaultRow();
  if (std::string refusal = defaultHands_->CanEdit(selected); !refusal.empty()) {
    frame_.CenteredMessageBox(refusal, BoxType::Information, kButtonsOk);
    return;
  }
  if (frame_.CenteredMessageBox(kAskDeleteDefault, BoxType::Information, kButtonsYesNo) != kAnswerYes) return;
  const std::string refusal = defaultHands_->Delete(selected);
  if (!refusal.empty()) frame_.CenteredMessageBox(refusal, BoxType::Information, kButtonsOk);
  // The remembered row is cleared because the rows after a deleted one move up, and the old number
  // would point at a different entry.
  frame_.Model().ticket.defaultHands.rows.Selected = -1;
  frame_.SyncFromModel();
}

}  // namespace deltrex
