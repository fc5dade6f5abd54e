/*
 * Lets the user choose which combinations to watch, paints their quotes with flashing cells, and
 * turns a picked quote row into a filled order form. Build makes the widgets and hooks the
 * answers, and it has to run before a method that uses the board, which does not exist until then.
 * Price records then enter through ApplyArbiPriceRecord, which updates the board and redraws the
 * list if needed. Code answers are shown from the model's choices, from where the move methods
 * carry them to the chosen rows. Those stay apart from the board's rows until
 * btnPriceSaveCombineClick hands both to the save.
 */
#include "onlinetrade/main/pages/combination_controller.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QTabWidget>
#include <QVBoxLayout>

#include <functional>
#include <set>

#include "onlinetrade/main/client_settings.h"
#include "onlinetrade/main/list_layouts.h"
#include "onlinetrade/main/navigation.h"
#include "onlinetrade/main/pages/page_frame.h"
#include "onlinetrade/protocol/answer_reception.h"
#include "onlinetrade/protocol/main_timer.h"
#include "onlinetrade/protocol/session.h"
#include "onlinetrade/widgets/new_list.h"
#include "platform/clock.h"
#include "platform/text.h"

namespace deltrex {
namespace {

constexpr const char* kArbitCaptions[] = {"第一腿",   "第二腿",       "组合类型", "最高买价", "最高买价买量",
                                          "全部买量", "最低卖价",     "最低卖价卖量", "全部卖量", "最高价",
                                          "最低价",   "涨停价",       "跌停价",   "组合代码", "交易所"};
constexpr int kArbitFontSize = 11;   // "宋体" of height -14

}  // namespace

CombinationController::CombinationController(PageFrame& frame, CombinationHost& host)
    : frame_(frame), host_(host), signals_(std::make_unique<QObject>()) {}

// Members are destroyed in reverse order of declaration, so signals_, declared last, goes first
// and cuts the connections whose lambdas use the board, the timer and the pick.
CombinationController::~CombinationController() = default;

// Meant to be called once: a second call would wrap the System handler again and connect the order
// button twice, so that one click ran its step two times.
void CombinationController::Build() {
  BuildBoardList();
  BuildCodePage();
  if (QPushButton* button = host_.NewCombineEntrustButton())
    QObject::connect(button, &QPushButton::clicked, signals_.get(), [this] { btnNewCombineEntrustClick(); });
  AnswerReception& reception = host_.Reception();
  // The handler set earlier is taken out and called first, so its work on the answer is done
  // before the list is redrawn from the model. Setting the new one without it would lose the
  // family's other answers. 5510 is the function CboCombineFutuExchTypeChange sends.
  AnswerReception::Handler system = reception.HandlerOf(AnswerFamily::System);
  reception.SetHandler(AnswerFamily::System, [this, system](TFunctionNumber fn) {
    if (system) system(fn);
    if (fn == 5510) ShowAvailableCombinationCodes();
  });
  // The form is looked up anew for each answer through a QPointer, so an answer that arrives after
  // the form is gone finds null instead of a dead object.
  RegisterGeneralFormAnswers(
      reception, [this]() -> GeneralForm* { return frmNewCombineEntrust_ ? &frmNewCombineEntrust_->Form() : nullptr; },
      [this] {
        frame_.SyncFromModel();   // the contract check fills the main window's account and limit labels
        if (frmNewCombineEntrust_) frmNewCombineEntrust_->Refresh();
      });
  // Single-shot, so one start gives one fill of the form. PickCombination stops and starts it
  // again, so a second pick within the 100 ms begins the wait anew.
  pickTimer_.setSingleShot(true);
  pickTimer_.setInterval(100);
  QObject::connect(&pickTimer_, &QTimer::timeout, signals_.get(), [this] { tmrCombinationPickTimer(); });
}

// The board on "tsArbitrade", drawn in the board's colours and flashes.
void CombinationController::BuildBoardList() {
  // The board and the list widget are both filled from these model rows, so a row number means the
  // same combination in either as long as the list is kept in step by ShowCombinationRows.
  RowList& rows = frame_.Model().system.combinations.Rows;
  combinationBoard_ = std::make_unique<CombinationBoard>(rows);
  combinationBoard_->Cells().FontSize = kArbitFontSize;
  combinationBoard_->Cells().FontColor = kQuoteYellow;

  // The board is made even without this page; records can then still be applied, with no list to
  // draw them in.
  if (QWidget* page = frame_.Page(FramePage::CombinationQuotes)) {
    auto* list = new TNewList(page);
    list->setObjectName("lst_Arbit");
    list->Loaded("frmMain");
    auto* layout = page->layout() ? page->layout() : new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(list);
    // The number given to a column is one above its index, and the drawing code takes one off the
    // tag again to find the board's cell: "最低卖价" has index 6 and number 7. The last two columns,
    // 13 and 14, are hidden, but their fields with the code and the exchange remain part of the
    // line.
    for (int i = 0; i < 15; ++i) {
      list->Fields.push_back(std::string("F") + std::to_string(i) + "|ftString");
      const int c = list->AddColumn("F" + std::to_string(i), kArbitCaptions[i], i + 1);
      if (i >= 13) list->SetColumnVisible(c, false);
    }
    SetUpListBands(*list, "lst_Arbit");
    list->AddLines(rows);
    CombinationBoard* board = combinationBoard_.get();
    list->onCustomDrawCell = [this, list, board](plat::TreeListCellDraw& d) {
      if (d.column < 0 || d.column >= list->ColumnCount()) return;
      const int tag = list->Column(d.column).tag;
      const int left = list->columnViewportPosition(d.column);
      // The column's pixel span is recorded at drawing time because scrolling and resizing move
      // it: a column starting at 120 and 80 wide gives 120 to 199. This comes before the check on
      // the shown page, and PickCombination later asks the board with a mouse x which side was
      // picked.
      board->RecordCell(tag, left, left + list->columnWidth(d.column) - 1);
      if (!CombinationListShown()) return;
      const CellStyle style = board->Cells().StyleOf(d.row, tag - 1);
      d.text = style.Color;
      plat::LOGFONT font;
      // Points become pixels at 96 dpi, with 36, half of the divisor, added for rounding; a
      // negative LOGFONT height means the height of the characters. For 11 points this is -(1056 +
      // 36) / 72 = -15.
      font.lfHeight = -(style.FontSize * 96 + 36) / 72;
      font.lfWeight = style.Bold ? plat::FW_BOLD : plat::FW_NORMAL;
      d.font = font;
    };
    // Scrolling changes the rows on screen and with them the result of VisibleCombinationCodes, so
    // the quote codes are marked as changed. While the timer is not running the mark is left
    // alone.
    QObject::connect(list->verticalScrollBar(), &QScrollBar::valueChanged, signals_.get(), [this] {
      if (host_.TimerRunning()) host_.TimerState().QuoteCodesChanged = true;
    });
    host_.AddList(FrameList::CombinationQuotes, list);
    // Made after the window loaded the other lists' layouts: its own is loaded here.
    LoadTreeListLayout(*list, ListObjectName(FrameList::CombinationQuotes), host_.LayoutStore());
  }
  // Called after the rows are in place, and again after a save, when the set of rows may have
  // changed.
  combinationBoard_->Cells().MakeFlashCells();
}

// Both code lists get the same two fields in the same order, so a line can go from one to the
// other unchanged. Registering the list under its id is what lets the move and save methods fetch
// it from the frame.
TCustomNewList* CombinationController::AddCodeList(QWidget* page, FrameList id) {
  auto* list = new TNewList(page);
  list->setObjectName(ListObjectName(id));
  list->Loaded("frmMain");
  list->Fields = {"code|ftString", "exchange|ftString"};
  list->AddColumn("code", "合约代码", 1, 140);
  list->AddColumn("exchange", "交易类别", 2, 80);
  // Several whole rows can be selected because the move buttons work on SelectedRows of the two
  // lists.
  list->SetMultiSelect(true);
  list->setSelectionBehavior(QAbstractItemView::SelectRows);
  host_.AddList(id, list);
  return list;
}

void CombinationController::AddCodeButtons(QWidget* page, QVBoxLayout* buttons) {
  // Unlike StepButtonRow, this helper does not sync the frame after the click: the steps bound
  // here redraw the lists they change themselves. It returns the button so that an icon can be set
  // or the pointer kept.
  auto button = [&](const char* name, const char* caption, std::function<void()> run) {
    auto* b = new QPushButton(QString::fromUtf8(caption), page);
    b->setObjectName(name);
    buttons->addWidget(b);
    QObject::connect(b, &QPushButton::clicked, signals_.get(), std::move(run));
    return b;
  };
  QStyle* style = frame_.Window()->style();
  // The four sideways moves differ just in the QuoteCodeLists method passed on; copying the lists
  // in, reporting a refusal and writing the result back are shared.
  button("btnPriceRightCombine", "右移     >", [this] { MoveCombinationCodes(&QuoteCodeLists::MoveRight); });
  button("btnPriceRightAllCombine", "全部右移 >>", [this] { MoveCombinationCodes(&QuoteCodeLists::MoveRightAll); });
  button("btnPriceLeftCombine", "左移     <", [this] { MoveCombinationCodes(&QuoteCodeLists::MoveLeft); });
  button("btnPriceLeftAllCombine", "全部左移 <<", [this] { MoveCombinationCodes(&QuoteCodeLists::MoveLeftAll); });
  button("btnPriceUpCombine", "", [this] { MoveCombinationCodesUpDown(true); })
      ->setIcon(style->standardIcon(QStyle::SP_ArrowUp));
  button("btnPriceDownCombine", "", [this] { MoveCombinationCodesUpDown(false); })
      ->setIcon(style->standardIcon(QStyle::SP_ArrowDown));
  btnPriceSaveCombine = button("btnPriceSaveCombine", "保存[&O]", [this] { btnPriceSaveCombineClick(); });
  // Save stays off until a move changes the codes, and goes off again once they are written.
  btnPriceSaveCombine->setEnabled(false);
}

// "组合行情设置": the exchange choice over the available and the chosen codes.
void CombinationController::BuildCodePage() {
  QWidget* page = frame_.Page(FramePage::CombinationSettings);
  // A page that already has a layout counts as built and is left alone. When the method returns
  // here on the first call, the exchange box and the save button stay null.
  if (!page || page->layout()) return;
  auto* column = new QVBoxLayout(page);
  CboCombineFutuExchType = new QComboBox(page);
  CboCombineFutuExchType->setObjectName("CboCombineFutuExchType");
  for (const char* item : {"F1 郑州交易所", "F2 大连交易所", "F3 上海交易所", "F4 中国金融交易所"})
    CboCombineFutuExchType->addItem(QString::fromUtf8(item));
  // No exchange is chosen while the page is being built, so nothing is asked for until the user
  // brings the page forward.
  CboCombineFutuExchType->setCurrentIndex(-1);
  column->addWidget(CboCombineFutuExchType);
  auto* row = new QHBoxLayout;
  column->addLayout(row);
  // Each list in its group, captioned as the user knows them.
  auto grouped = [&](FrameList id, const char* caption) {
    auto* group = new QGroupBox(QString::fromUtf8(caption), page);
    group->setObjectName(QString::fromUtf8(ListObjectName(id)) + "Group");
    auto* inside = new QVBoxLayout(group);
    TCustomNewList* list = AddCodeList(group, id);
    inside->addWidget(list);
    return std::pair{group, list};
  };
  auto [fromGroup, from] = grouped(FrameList::UnpickedCombinationCodes, "可选组合行情代码");
  auto [toGroup, to] = grouped(FrameList::PickedCombinationCodes, "已选组合行情代码");
  // The right list starts with the codes already chosen in the model; the left one stays empty
  // until an exchange's codes are shown.
  to->AddLines(frame_.Model().system.chosenCombinations.Rows);
  row->addWidget(fromGroup);
  auto* buttons = new QVBoxLayout;
  row->addLayout(buttons);
  row->addWidget(toGroup);
  AddCodeButtons(page, buttons);
  // The activated signal comes from the user's choice and not from setCurrentIndex, so setting the
  // index in code does not send a query by itself.
  QObject::connect(CboCombineFutuExchType, qOverload<int>(&QComboBox::activated), signals_.get(),
                   [this] { CboCombineFutuExchTypeChange(); });
  // Choosing this settings page shows the first exchange's combinations, from the cache or asked for.
  QTabWidget* config = host_.ConfigPages();
  QObject::connect(config, &QTabWidget::currentChanged, signals_.get(), [this, config, page] {
    if (config->currentWidget() != page) return;
    // Since setCurrentIndex does not run the handler, it is called by hand on the next line.
    // Coming back to this page therefore starts again at the first exchange, whatever was chosen
    // before.
    CboCombineFutuExchType->setCurrentIndex(0);
    CboCombineFutuExchTypeChange();
    frame_.SyncFromModel();
  });
  // These lists come after the window loaded the others' layouts; they keep theirs the same way.
  for (auto [list, id] : {std::pair{from, FrameList::UnpickedCombinationCodes}, std::pair{to, FrameList::PickedCombinationCodes}})
    LoadTreeListLayout(*list, ListObjectName(id), host_.LayoutStore());
}

// --- general order form ---

TfrmnewCombineEntrust* CombinationController::OpenGeneralForm(bool clearAfterOrder) {
  // There is one form at a time. If it is open it is returned as it stands, and clearAfterOrder is
  // ignored; the argument counts for a new form alone. The QPointer turns null when the form is
  // deleted, after which the next call makes a fresh one.
  if (frmNewCombineEntrust_) return frmNewCombineEntrust_;
  auto* form = new TfrmnewCombineEntrust(frame_.Context(), LoadGeneralFormLists(frame_.ProgramDir() + "Deltrex.ini"),
                                         frame_.Today(), frame_.Window());
  form->Form().ClearAfterOrder = clearAfterOrder;
  // After an order the order list is asked for again.
  form->Form().OnOrderSent = [this] { host_.StartRecvTimer(); };
  frmNewCombineEntrust_ = form;
  form->show();
  return form;
}

void CombinationController::btnNewCombineEntrustClick() {
  if (frmNewCombineEntrust_) return;
  // The setting is worded as "do not clear", so it is turned round: true there gives
  // ClearAfterOrder false. A form opened by PickCombination gets false whatever the setting says.
  OpenGeneralForm(!frame_.Settings().bNotClearCommEntrustData);
}

// --- combination quote board ---

bool CombinationController::CombinationListShown() const {
  QWidget* page = frame_.Page(FramePage::CombinationQuotes);
  // The page is tested for null first, because a missing page would otherwise equal a null current
  // page and count as shown.
  return page && host_.CurrentQuotePage() == page;
}

void CombinationController::ShowCombinationRows() {
  TCustomNewList* list = frame_.List(FrameList::CombinationQuotes);
  if (!list) return;
  const StringList& rows = frame_.Model().system.combinations.Rows;
  // A different count means the set of combinations changed, and the list is filled afresh. With
  // equal counts just the lines that differ are set, so a price record for one combination does
  // not refill the whole list.
  if (list->Lines().size() != rows.size()) {
    list->ClearLines();
    list->AddLines(rows);
  } else {
    for (std::size_t i = 0; i < rows.size(); ++i)
      if (list->Lines()[i] != rows[i]) list->SetLine(static_cast<int>(i), rows[i]);
  }
  // Colours and flashes come from the board's cell styles, which can change while the text stays
  // the same, so the viewport is repainted even if no line was set.
  list->viewport()->update();
}

void CombinationController::ApplyArbiPriceRecord(const std::string& record) {
  TCustomNewList* list = frame_.List(FrameList::CombinationQuotes);
  const StringList& rows = frame_.Model().system.combinations.Rows;
  // The range starts as all rows and is narrowed to those on screen when the list is visible. With
  // no rows bottom is -1, which makes the range empty.
  int top = 0, bottom = static_cast<int>(rows.size()) - 1;
  if (list && list->isVisible()) {
    top = std::max(list->rowAt(0), 0);
    // rowAt gives -1 where no row lies, as when the rows end above the lower edge. With 8 rows in
    // a view that has room for 20, last is -1 and bottom keeps its value 7.
    const int last = list->rowAt(std::max(list->viewport()->height() - 1, 0));
    if (last >= 0) bottom = last;
  }
  combinationBoard_->FlashOn = host_.TimerState().QuoteFlashOption;
  const QuoteIntake& intake = host_.PriceIntake();
  // The time of day is a fraction of a day, and 86400 turns it into seconds: 0.5 becomes 43200.
  // AgeCombinationFlashes uses the same scale, so the start of a flash and its aging can be
  // compared.
  if (combinationBoard_->ApplyArbiPriceRecord(record, intake.LegQuoteList, intake.ArbiBestQuoteList,
                                              CombinationListShown(), top, bottom, host_.TimeOfDay() * 86400))
    ShowCombinationRows();
}

void CombinationController::AgeCombinationFlashes(double timeOfDay) {
  // Aging works on the cell styles and not on the rows, so a repaint is enough and the lines are
  // not set again. When AgeFlashes reports no change, nothing is drawn.
  if (!combinationBoard_->Cells().AgeFlashes(timeOfDay * 86400)) return;
  if (TCustomNewList* list = frame_.List(FrameList::CombinationQuotes)) list->viewport()->update();
}

std::vector<std::string> CombinationController::VisibleCombinationCodes() {
  TCustomNewList* list = frame_.List(FrameList::CombinationQuotes);
  const StringList& rows = frame_.Model().system.combinations.Rows;
  // With no visible list there is no window of rows to go by, so the range covers all of them. A
  // visible list narrows it to the rows on screen: rows 40 to 62 showing out of 200 make a range
  // of 23.
  if (!list || !list->isVisible()) return CombinationSubscriptionCodes(rows, 0, static_cast<int>(rows.size()) - 1);
  const int top = std::max(list->rowAt(0), 0);
  int bottom = list->rowAt(std::max(list->viewport()->height() - 1, 0));
  if (bottom < 0) bottom = static_cast<int>(rows.size()) - 1;
  return CombinationSubscriptionCodes(rows, top, bottom);
}

void CombinationController::PickCombination(const std::string& row) {
  TfrmnewCombineEntrust* form = OpenGeneralForm(false);
  GeneralForm& f = form->Form();
  f.PickCheckPending = true;
  // A new pick replaces one still waiting: the timer is stopped and pickRest_ overwritten, so the
  // earlier pick's price and amount do not reach the form. If StartCombinationPick returns nothing
  // to finish, the timer is not started.
  pickTimer_.stop();
  pickRest_ = StartCombinationPick(f, row, combinationBoard_->SellAt(host_.PickMouseX()), frame_.Today());
  form->Refresh();
  if (pickRest_) pickTimer_.start();
}

void CombinationController::tmrCombinationPickTimer() {
  pickTimer_.stop();
  // The rest is taken out and cleared before it is used, so CombinationPickWaiting turns false
  // even if the form was closed during the wait, and one pick cannot be finished twice.
  std::optional<CombinationPickRest> rest = std::exchange(pickRest_, std::nullopt);
  if (!rest || !frmNewCombineEntrust_) return;
  FinishCombinationPick(frmNewCombineEntrust_->Form(), *rest);
  frmNewCombineEntrust_->Refresh();
}

// --- combination codes ---

void CombinationController::ShowAvailableCombinationCodes() {
  TCustomNewList* list = frame_.List(FrameList::UnpickedCombinationCodes);
  if (!list) return;
  list->ClearLines();
  list->AddLines(frame_.Model().combineCodeChoices.Lines);
}

bool CombinationController::CboCombineFutuExchTypeChange() {
  PageNavigator& nav = host_.Navigator();
  // The pace check stands before the cache lookup, so a choice that needs no query can be refused
  // as well.
  if (!QueryAllowed(nav.LastQueryTime, plat::TickCount(), nav.QueryIntervalMs)) {
    frame_.CenteredMessageBox(kTooFastText, BoxType::Warning, kButtonsOk);
    return false;
  }
  SessionModel& m = frame_.Model();
  const std::string exchange = CombineExchangeCode(CboCombineFutuExchType->currentText().toStdString());
  const StringList& cached = m.CombineCodeCache[static_cast<std::size_t>(CombineCacheIndex(exchange))];
  // An empty cache slot counts as not yet fetched, so an exchange without combinations is asked
  // for each time. On a miss the method returns true once the request is sent, and the list is
  // filled later by the 5510 handler set in Build.
  if (!cached.empty()) {
    m.combineCodeChoices.Lines = cached;
    ShowAvailableCombinationCodes();
  } else {
    SendFollowUp(frame_.Context(), 5510, CombineCodeListBody(frame_.Operator(), exchange));
  }
  return true;
}

void CombinationController::MoveCombinationCodes(std::string (QuoteCodeLists::*move)()) {
  TCustomNewList* from = frame_.List(FrameList::UnpickedCombinationCodes);
  TCustomNewList* to = frame_.List(FrameList::PickedCombinationCodes);
  if (!from || !to) return;
  QuoteCodeLists& c = combinationCodes_;
  // The move works on copies: lines and selected rows go into combinationCodes_, the step runs
  // there, and the result is written back. Whatever that object held from an earlier move is
  // overwritten first.
  c.Selectable = from->Lines();
  c.Selected = to->Lines();
  const std::vector<int> a = from->SelectedRows(), b = to->SelectedRows();
  c.SelectableMarks = std::set<int>(a.begin(), a.end());
  c.SelectedMarks = std::set<int>(b.begin(), b.end());
  const std::string message = (c.*move)();
  // A text from the step means it was refused. Returning here leaves the model, both lists and the
  // save button as they were.
  if (!message.empty()) {
    frame_.CenteredMessageBox(message, BoxType::Information, kButtonsOk);
    return;
  }
  SessionModel& m = frame_.Model();
  // Model and widgets get the same lines, so a later redraw from the model does not bring back the
  // state before the move.
  m.combineCodeChoices.Lines = c.Selectable;
  m.system.chosenCombinations.Rows = c.Selected;   // the list the page shows until saved
  from->ClearLines();
  from->AddLines(c.Selectable);
  to->ClearLines();
  to->AddLines(c.Selected);
  btnPriceSaveCombine->setEnabled(true);
}

void CombinationController::MoveCombinationCodesUpDown(bool up) {
  TCustomNewList* to = frame_.List(FrameList::PickedCombinationCodes);
  if (!to) return;
  QuoteCodeLists& c = combinationCodes_;
  c.Selected = to->Lines();
  const std::vector<int> b = to->SelectedRows();
  // Without a selection nothing moves, and the save button is not switched on for an unchanged
  // order.
  if (b.empty()) return;
  c.SelectedMarks = std::set<int>(b.begin(), b.end());
  up ? c.MoveUp() : c.MoveDown();
  frame_.Model().system.chosenCombinations.Rows = c.Selected;
  to->ClearLines();
  to->AddLines(c.Selected);
  // Refilling the list loses the selection, so the rows in SelectedMarks are selected again and
  // the user can press the button repeatedly to carry the same codes further.
  for (int r : c.SelectedMarks) to->SelectRow(r);
  btnPriceSaveCombine->setEnabled(true);
}

bool CombinationController::btnPriceSaveCombineClick() {
  SessionModel& m = frame_.Model();
  TCustomNewList* to = frame_.List(FrameList::PickedCombinationCodes);
  // The codes on screen are what is saved; without the list the chosen rows of the model stand in
  // for them.
  const StringList chosen = to ? to->Lines() : m.system.chosenCombinations.Rows.All();
  const std::string path = frame_.ClientDir() + kCombinationCodeFile;
  if (!SaveCombinationCodes(path, chosen, m.system.combinations.Rows.Edit())) {
    frame_.CenteredMessageBox("不能写入文件 " + path, BoxType::Error, kButtonsOk);
    return false;
  }
  if (btnPriceSaveCombine) btnPriceSaveCombine->setEnabled(false);
  // The flash cells are remade for the new rows before ShowCombinationRows repaints, because
  // drawing looks up a style by row number. The changed flag in between makes the new codes count
  // for the quote subscription.
  combinationBoard_->Cells().MakeFlashCells();
  host_.TimerState().QuoteCodesChanged = true;
  ShowCombinationRows();
  return true;
}

}  // namespace deltrex
