/*
 * Takes price datagrams from the configured server into an intake, moves a limited number of
 * records to the main timer's queues before a tick, and hands each applied record to the tickets,
 * the depth window and the list in front. The rows to show live in list states made by Build,
 * which has to run first; ShowQuoteLists brings the widgets in line with them. Tab changes,
 * scrolling and saving do not register codes themselves but raise QuoteCodesChanged for the timer.
 * The code settings page works on quoteCodes_, reloaded from its two lists at each button press,
 * and saving replaces the first list's rows.
 */
#include "onlinetrade/main/pages/quote_board_controller.h"

#include <QAbstractItemView>
#include <QBoxLayout>
#include <QGroupBox>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QTabWidget>

#include <algorithm>
#include <limits>
#include <set>

#include "onlinetrade/main/client_settings.h"
#include "onlinetrade/main/pages/page_frame.h"
#include "onlinetrade/protocol/main_timer.h"
#include "onlinetrade/protocol/udp_returns.h"
#include "onlinetrade/widgets/new_list.h"
#include "platform/gdi.h"

namespace deltrex {

namespace {
// Indexed by page number, so the order must match the rows table in CreateQuoteList and the tabs
// of the page control.
constexpr FrameList kQuoteLists[] = {FrameList::PickedQuotes, FrameList::ShanghaiQuotes, FrameList::DalianQuotes,
                                     FrameList::ZhengzhouQuotes, FrameList::FinancialQuotes};
constexpr int kQuoteListFontSize = 11;   // "宋体" of height -14
// Upper bound for each of the timer's two record queues when FeedQuoteTimer tops them up.
constexpr int kRecordsPerTick = 51;
// The tab after the five lists 0 to 4. It has no entry in quoteLists_, so code indexing by the
// active page checks the range first.
constexpr int kCombinationPage = 5;
}  // namespace

QuoteBoardController::QuoteBoardController(PageFrame& frame, QuoteBoardHost& host) : f_(frame), host_(host) {}

QuoteBoardController::~QuoteBoardController() = default;

void QuoteBoardController::Build() {
  for (int i = 0; i < 5; ++i) CreateQuoteList(i);
  SessionModel& m = f_.Model();
  // The assignments run right to left: the system's chosen codes go to the picked codes of the
  // model and from there to the working copy the settings page edits.
  quoteCodes_.Selected = m.pickedQuoteCodes.Lines = m.system.chosenCodes.Rows;
  CreateQuoteCodePage();
  QObject::connect(host_.QuotePageControl(), &QTabWidget::currentChanged, &signals_,
                   [this] { host_.TimerState().QuoteCodesChanged = true; });
}

void QuoteBoardController::CreateQuoteList(int page) {
  SessionModel& m = f_.Model();
  // Same order as kQuoteLists; a page whose two entries disagreed would show one exchange's rows
  // in another's list.
  RowList* rows[] = {&m.system.quoteContracts.Rows, &m.quotesShanghai.rows.Lines,
                        &m.quotesDalian.rows.Lines, &m.quotesZhengzhou.rows.Lines,
                        &m.quotesCffex.rows.Lines};
  auto state = std::make_unique<QuoteListState>(*rows[page], page == 4);
  state->FontSize = kQuoteListFontSize;
  state->MakeFlashCells();
  TCustomNewList* list = f_.List(kQuoteLists[page]);
  // The frame may have no widget for the page. The state is still added below, so positions in
  // quoteLists_ stay equal to page numbers.
  if (list) {
    // Prices and amounts, from the last price on, read right-aligned.
    for (int c = 2; c < list->ColumnCount(); ++c) list->SetColumnAlign(c, plat::CellAlign::Right);
    // The callback keeps the plain pointer because the unique_ptr is moved into quoteLists_ below.
    // Moving it leaves the state at the same address, also when the vector grows.
    QuoteListState* st = state.get();
    list->onCustomDrawCell = [st](plat::TreeListCellDraw& d) {
      const CellStyle style = st->StyleOf(d.row, d.column);
      d.text = style.Color;
      plat::LOGFONT font;
      // Points to pixels at 96 dpi; adding 36, half of 72, rounds to the nearest. Size 11 gives
      // -(1056 + 36) / 72 = -15, and the minus sign asks for a character height rather than a cell
      // height.
      font.lfHeight = -(style.FontSize * 96 + 36) / 72;
      font.lfWeight = style.Bold ? plat::FW_BOLD : plat::FW_NORMAL;
      d.font = font;
    };
  }
  quoteLists_.push_back(std::move(state));
  // Scrolling shows other rows: the next tick registers them while the timer runs.
  if (list)
    QObject::connect(list->verticalScrollBar(), &QScrollBar::valueChanged, &signals_, [this] {
      // With the timer stopped a scroll leaves no mark.
      if (host_.TimerRunning()) host_.TimerState().QuoteCodesChanged = true;
    });
}

// The "自选行情" settings page: the two code lists with the move buttons between them.
void QuoteBoardController::CreateQuoteCodePage() {
  QWidget* page = f_.Page(FramePage::QuoteSettings);
  TCustomNewList* from = f_.List(FrameList::UnpickedQuoteCodes);
  TCustomNewList* to = f_.List(FrameList::PickedQuoteCodes);
  // Leaving here keeps btnPriceSave and the move buttons null, which is why later code tests
  // btnPriceSave before using it.
  if (!page || !from || !to) return;
  // A widget holds one layout at a time, so the old one must go before the QHBoxLayout is made on
  // the page. Deleting a layout does not delete the widgets in it.
  delete page->layout();   // the plain column the lists were put in when made
  from->SetMultiSelect(true);
  to->SetMultiSelect(true);
  auto* row = new QHBoxLayout(page);
  auto group = [&](const char* title, QWidget* list) {
    // Adding the list to the box's layout makes the box its parent. The stretch of 1 on both boxes
    // shares the spare width between them, while the button columns keep their own.
    auto* box = new QGroupBox(QString::fromUtf8(title), page);
    (new QVBoxLayout(box))->addWidget(list);
    row->addWidget(box, 1);
  };
  group("可选行情代码", from);
  auto* moves = new QVBoxLayout;
  row->addLayout(moves);
  moveRight_ = QuoteCodeButton("btnPriceRight", "右移     >", moves, &QuoteCodeLists::MoveRight);
  QuoteCodeButton("btnPriceRightAll", "全部右移 >>", moves, &QuoteCodeLists::MoveRightAll);
  moveLeft_ = QuoteCodeButton("btnPriceLeft", "左移     <", moves, &QuoteCodeLists::MoveLeft);
  QuoteCodeButton("btnPriceLeftAll", "全部左移 <<", moves, &QuoteCodeLists::MoveLeftAll);
  group("已选行情代码", to);
  auto* order = new QVBoxLayout;
  row->addLayout(order);
  // A null move marks an ordering button; QuoteCodeButton then tells up from down by the object
  // name.
  QuoteCodeButton("btnPriceUp", "", order, nullptr);
  QuoteCodeButton("btnPriceDown", "", order, nullptr);
  btnPriceSave = new QPushButton(QString::fromUtf8("保存[&O]"), page);
  btnPriceSave->setObjectName("btnPriceSave");
  // Nothing to save yet; PutQuoteCodes sets the button from SaveEnabled after a change.
  btnPriceSave->setEnabled(false);
  order->addWidget(btnPriceSave);
  QObject::connect(btnPriceSave, &QPushButton::clicked, &signals_, [this] { btnPriceSaveClick(); });
  // A double click moves the selected rows across, as the single move buttons do.
  QObject::connect(from, &QAbstractItemView::doubleClicked, &signals_, [this] {
    // Going through click() runs the button's own handler, so messages and updates are the same as
    // for the button.
    if (!f_.List(FrameList::UnpickedQuoteCodes)->Lines().empty()) moveRight_->click();
  });
  QObject::connect(to, &QAbstractItemView::doubleClicked, &signals_, [this] {
    if (!f_.List(FrameList::PickedQuoteCodes)->Lines().empty()) moveLeft_->click();
  });
}

QPushButton* QuoteBoardController::QuoteCodeButton(const char* name, const char* caption, QBoxLayout* column,
                                                   std::string (QuoteCodeLists::*move)()) {
  auto* button = new QPushButton(QString::fromUtf8(caption), f_.Page(FramePage::QuoteSettings));
  button->setObjectName(name);
  // Matters only for a null move: it picks the arrow here and the direction in the click handler.
  const bool up = std::string_view(name) == "btnPriceUp";
  if (!move) button->setIcon(f_.Window()->style()->standardIcon(up ? QStyle::SP_ArrowUp : QStyle::SP_ArrowDown));
  column->addWidget(button);
  QObject::connect(button, &QPushButton::clicked, &signals_, [this, move, up] {
    TCustomNewList* from = f_.List(FrameList::UnpickedQuoteCodes);
    TCustomNewList* to = f_.List(FrameList::PickedQuoteCodes);
    // The widgets are the source at each click: rows and selection are read afresh, so quoteCodes_
    // acts on what the user sees and not on marks left from an earlier click.
    quoteCodes_.Selectable = from->Lines();
    quoteCodes_.Selected = to->Lines();
    const std::vector<int> a = from->SelectedRows(), b = to->SelectedRows();
    quoteCodes_.SelectableMarks = std::set<int>(a.begin(), a.end());
    quoteCodes_.SelectedMarks = std::set<int>(b.begin(), b.end());
    if (move) {
      const std::string message = (quoteCodes_.*move)();
      if (!message.empty()) {
        // Returning here skips PutQuoteCodes, so the model and the widgets keep their rows. The
        // next click loads quoteCodes_ from the widgets again.
        f_.CenteredMessageBox(message, BoxType::Information, kButtonsOk);
        return;
      }
    } else if (up) {
      quoteCodes_.MoveUp();
    } else {
      quoteCodes_.MoveDown();
    }
    PutQuoteCodes();
  });
  return button;
}

void QuoteBoardController::PutQuoteCodes() {
  SessionModel& m = f_.Model();
  // Both copies of the unpicked codes change together, so ShowQuoteLists finds them equal. The
  // picked codes go to the system list here; pickedQuoteCodes takes them when they are saved.
  m.system.otherCodes.Rows = m.unpickedQuoteCodes.Lines = quoteCodes_.Selectable;
  m.system.chosenCodes.Rows = quoteCodes_.Selected;
  if (btnPriceSave) btnPriceSave->setEnabled(quoteCodes_.SaveEnabled);
  f_.SyncFromModel();
  TCustomNewList* to = f_.List(FrameList::PickedQuoteCodes);
  // Selected after the sync, once the new rows are in the list, so the marks land on the moved
  // codes and a further click on an arrow moves the same ones.
  for (int r : quoteCodes_.SelectedMarks) to->SelectRow(r);
}

// Qt gives -1 when there is no current tab, so callers check both ends of the range.
int QuoteBoardController::ActiveQuotePage() const { return host_.QuotePageControl()->currentIndex(); }
void QuoteBoardController::SetActiveQuotePage(int page) { host_.QuotePageControl()->setCurrentIndex(page); }

void QuoteBoardController::PriceDatagram(std::string_view bytes, std::uint32_t address, std::uint16_t port) {
  // The sender is checked before a byte is parsed; other datagrams are dropped without a message.
  if (!IsFromPriceServer(f_.Operator(), address, port)) return;
  quoteIntake_.Feed(bytes);
}

// Applies the same sender check as PriceDatagram, but hands the bytes to the intake's relay entry.
void QuoteBoardController::RelayedPriceDatagram(std::string_view bytes, std::uint32_t address, std::uint16_t port) {
  if (!IsFromPriceServer(f_.Operator(), address, port)) return;
  quoteIntake_.FeedRelayed(bytes);
}

void QuoteBoardController::FeedQuoteTimer() {
  if (!f_.Operator().ShowQuotes) return;
  MainTimerState& timer = host_.TimerState();
  quoteIntake_.CombinationPageShown = ActiveQuotePage() == kCombinationPage;
  // Raised but not lowered here, so an arrival already noted in the timer state is not lost.
  if (quoteIntake_.QuotesReceived) timer.QuotesArrived = true;
  timer.SubscribeVisibleRows = host_.BoardShown();
  // The room is what is missing to 51: with 20 records waiting it is 31, and with 51 or more
  // nothing is taken and the rest stays in the intake. The cast keeps the subtraction signed;
  // unsigned, a longer queue would wrap to a huge room.
  const int room = kRecordsPerTick - static_cast<int>(timer.PriceRecordQueue.size());
  if (room > 0) QuoteIntake::Take(quoteIntake_.QuoteQueue, timer.PriceRecordQueue, room);
  const int arbiRoom = kRecordsPerTick - static_cast<int>(timer.ArbiPriceRecordQueue.size());
  if (arbiRoom > 0) QuoteIntake::Take(quoteIntake_.ArbiQuoteQueue, timer.ArbiPriceRecordQueue, arbiRoom);
}

void QuoteBoardController::ApplyPriceRecord(const std::string& record) {
  // Split once, and the same fields serve each receiver below.
  const std::vector<std::string> f = QuoteFields(record);
  const ClientSettings& settings = f_.Settings();
  host_.ApplyPreEnteredQuote(f);
  if (QuoteHintTicket* ticket = host_.NormalTicketQuotes())
    ApplyTicketQuote(*ticket, f, settings.EntrustPriceChangFlag, host_.CombinePriceChecked());
  host_.ApplyBatchQuote(f);
  if (AgentTicketQuotes)
    ApplyTicketQuote(*AgentTicketQuotes, f, settings.AgentPriceChangFlag, host_.CombinePriceChecked(), false);
  host_.FillDepthFromRecord(f);
  // Among the five lists just the one in front takes the record. On the combination page, or with
  // no tab, none does. The time of day is a fraction of a day, so 0.5 becomes 43200 seconds for
  // the flash.
  const int page = ActiveQuotePage();
  if (page >= 0 && page < static_cast<int>(quoteLists_.size()))
    quoteLists_[static_cast<std::size_t>(page)]->ApplyRecord(f, host_.TimerState().QuoteFlashOption,
                                                             host_.TimeOfDay() * 86400);
}

void QuoteBoardController::AgeQuoteFlashes(double timeOfDay) {
  if (host_.CombinationListShown()) return host_.AgeCombinationFlashes(timeOfDay);
  const int page = ActiveQuotePage();
  if (page < 0 || page >= static_cast<int>(quoteLists_.size())) return;
  // Only a cell that settled is painted again: an idle board repaints nothing.
  if (!quoteLists_[static_cast<std::size_t>(page)]->AgeFlashes(timeOfDay * 86400)) return;
  // Queues a repaint, in which the draw callback asks StyleOf for the cell colours again.
  if (TCustomNewList* list = f_.List(kQuoteLists[page])) list->viewport()->update();
}

std::vector<std::string> QuoteBoardController::VisibleQuoteCodes() {
  if (host_.CombinationListShown()) return host_.VisibleCombinationCodes();
  const int page = ActiveQuotePage();
  if (page < 0 || page >= static_cast<int>(quoteLists_.size())) return {};
  // The widget must hold the current rows first, since the row numbers read from it below are used
  // as positions in the state's rows.
  ShowQuoteLists();
  TCustomNewList* list = f_.List(kQuoteLists[page]);
  const StringList& rows = quoteLists_[static_cast<std::size_t>(page)]->Rows();
  // A list not on screen (minimised window, no layout yet) has no visible band: all its rows count.
  if (!list || !list->isVisible()) return VisibleRowCodes(rows, 0, static_cast<int>(rows.size()) - 1);
  // rowAt gives -1 where there is no row, as in an empty list; the top then becomes 0.
  const int top = std::max(list->rowAt(0), 0);
  int bottom = list->rowAt(std::max(list->viewport()->height() - 1, 0));
  // The rows end above the lower edge. With 8 rows in a view tall enough for 20, rowAt gives -1
  // and the bottom becomes 7, the last row.
  if (bottom < 0) bottom = static_cast<int>(rows.size()) - 1;
  return VisibleRowCodes(rows, top, bottom);
}

std::vector<std::string> QuoteBoardController::TicketCodes() {
  QuoteTicket* ticket = host_.NormalTicketQuotes();
  if (!ticket) return {};
  // The emptiness test is needed besides the comparison, as an empty ticket code would equal an
  // empty NormalQuoteCode.
  std::string code = ticket->TicketCode();
  // Only a code the back end accepted is asked of the price server, never a half-typed one.
  if (code.empty() || code != f_.Model().NormalQuoteCode) return {};
  return {code};
}

void QuoteBoardController::ShowQuoteLists() {
  SessionModel& m = f_.Model();
  // Comparing two stamps spares comparing the rows at each call. A change on either side, the
  // source or the copy, leads to a new check.
  const std::pair copiedFrom{m.unpickedQuoteCodes.Lines.Stamp(), m.system.otherCodes.Rows.Stamp()};
  if (copiedFrom != otherCodesCopied_) {
    if (m.system.otherCodes.Rows != m.unpickedQuoteCodes.Lines) m.system.otherCodes.Rows = m.unpickedQuoteCodes.Lines;
    // The stamps are read again after the copy, because assigning may have changed that of the
    // copy; keeping the earlier pair could make the next call check again.
    otherCodesCopied_ = {m.unpickedQuoteCodes.Lines.Stamp(), m.system.otherCodes.Rows.Stamp()};
  }
  for (std::size_t i = 0; i < quoteLists_.size(); ++i) {
    TCustomNewList* list = f_.List(kQuoteLists[i]);
    const RowList& rows = quoteLists_[i]->Rows();
    if (!list || list->ShowsRowsOf(rows.Stamp())) continue;
    const StringList& shown = list->Lines();
    // A different row count refills the list. With equal counts only the lines that differ are
    // set, so one changed price in 40 rows touches one line.
    if (rows.size() != shown.size()) {
      list->ClearLines();
      list->AddLines(rows);
    } else {
      for (std::size_t r = 0; r < rows.size(); ++r)
        if (rows[r] != shown[r]) list->SetLine(static_cast<int>(r), rows[r]);
    }
    // Noted last, when the widget really holds these rows; the test at the top of the loop skips
    // the list until the stamp changes.
    list->NoteRowsShown(rows.Stamp());
  }
}

void QuoteBoardController::chkEntrustPriceChangeClick(bool on) {
  // ApplyPriceRecord reads this flag for each record, so the normal ticket follows the choice from
  // the next one on.
  f_.Settings().EntrustPriceChangFlag = on;
  WriteClientIniBool(f_.ClientIni(), "EntrustFlag", "EntrustPriceChangFlag", on);
}

void QuoteBoardController::chkFlashPriceClick(bool on) {
  // ApplyPriceRecord takes the option from the timer state, so that copy must change together with
  // the setting. On switching off, the largest double is passed as the present time, which is
  // later than any flash's end.
  f_.Settings().FlashPriceFlag = host_.TimerState().QuoteFlashOption = on;
  WriteClientIniBool(f_.ClientIni(), "Configs", "FlashPriceFlag", on);
  // The timer ages flashes only while the option is on: cells caught flashing settle now.
  if (!on)
    for (auto& list : quoteLists_) list->AgeFlashes(std::numeric_limits<double>::max());
}

bool QuoteBoardController::btnPriceSaveClick() {
  const std::string file = f_.ClientDir() + "SelectPriceCode.ini";
  StringList quoteRows;
  // On failure nothing in the model has changed and the Save button stays as it was, so the user
  // can try again.
  if (!quoteCodes_.Save(file, quoteRows)) {
    f_.CenteredMessageBox("不能写入文件 " + file, BoxType::Error, kButtonsOk);
    return false;
  }
  SessionModel& m = f_.Model();
  m.system.chosenCodes.Rows = m.pickedQuoteCodes.Lines = quoteCodes_.Selected;
  // quoteRows was filled by Save and is not used again, so it can be moved.
  m.system.quoteContracts.Rows = std::move(quoteRows);
  if (btnPriceSave) btnPriceSave->setEnabled(false);
  // List 0 was made over quoteContracts, so its flash cells are made anew after those rows were
  // replaced. The timer then has to register the new codes.
  quoteLists_.at(0)->MakeFlashCells();
  host_.TimerState().QuoteCodesChanged = true;
  f_.SyncFromModel();
  return true;
}

}  // namespace deltrex
