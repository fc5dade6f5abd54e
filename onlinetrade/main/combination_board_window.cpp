// The main window's general order form and combination quote board: the "通用委托" button, the
// form's answers, picks into the form, the list lst_Arbit with its records and flashes, and the
// settings page "组合行情设置" that chooses its codes.
#include <QComboBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>

#include "onlinetrade/main/list_layouts.h"
#include "onlinetrade/main/main_window.h"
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

void TfrmMain::ConnectGeneralFormAndCombinations() {
  BuildCombinationPages();
  connect(btnNewCombineEntrust, &QPushButton::clicked, this, [this] { btnNewCombineEntrustClick(); });
  GeneralFormOpen = [this] { return frmNewCombineEntrust_ != nullptr; };
  FillGeneralForm = [this](const GeneralFormPick& p) {
    if (!frmNewCombineEntrust_) return;
    frmNewCombineEntrust_->Form().FillFromPick(p.ExchangeIndex, p.ListExchangeIndex, p.Code, p.SideIndex, p.Price,
                                               p.Amount);
    frmNewCombineEntrust_->Refresh();
  };
  AnswerReception::Handler system = reception_.HandlerOf(AnswerFamily::System);
  reception_.SetHandler(AnswerFamily::System, [this, system](TFunctionNumber fn) {
    if (system) system(fn);
    if (fn == 5510) ShowAvailableCombinationCodes();
  });
  RegisterGeneralFormAnswers(
      reception_, [this]() -> GeneralForm* { return frmNewCombineEntrust_ ? &frmNewCombineEntrust_->Form() : nullptr; },
      [this] {
        SyncFromModel();   // the contract check fills the main window's account and limit labels
        if (frmNewCombineEntrust_) frmNewCombineEntrust_->Refresh();
      });
  pickTimer_.setSingleShot(true);
  pickTimer_.setInterval(100);
  connect(&pickTimer_, &QTimer::timeout, this, [this] { tmrCombinationPickTimer(); });
}

void TfrmMain::BuildCombinationPages() {
  StringList& rows = model_.system.lst_Arbit.Rows;
  combinationBoard_ = std::make_unique<CombinationBoard>(rows);
  combinationBoard_->Cells().FontSize = kArbitFontSize;
  combinationBoard_->Cells().FontColor = kQuoteYellow;

  if (QWidget* page = Page("tsArbitrade")) {
    auto* list = new TNewList(page);
    list->setObjectName("lst_Arbit");
    list->Loaded("frmMain");
    auto* layout = page->layout() ? page->layout() : new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(list);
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
      board->RecordCell(tag, left, left + list->columnWidth(d.column) - 1);
      if (!CombinationListShown()) return;
      const CellStyle style = board->Cells().StyleOf(d.row, tag - 1);
      d.text = style.Color;
      plat::LOGFONT font;
      font.lfHeight = -(style.FontSize * 96 + 36) / 72;
      font.lfWeight = style.Bold ? plat::FW_BOLD : plat::FW_NORMAL;
      d.font = font;
    };
    connect(list->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
      if (timerEnabled_) timerState_.QuoteCodesChanged = true;
    });
    lists_["lst_Arbit"] = list;
    // Made after the window loaded the other lists' layouts: its own is loaded here.
    LoadTreeListLayout(*list, "lst_Arbit", layoutStore_);
  }
  combinationBoard_->Cells().MakeFlashCells();

  QWidget* page = Page("TabSNewCombine");
  if (!page || page->layout()) return;
  auto* column = new QVBoxLayout(page);
  CboCombineFutuExchType = new QComboBox(page);
  CboCombineFutuExchType->setObjectName("CboCombineFutuExchType");
  for (const char* item : {"F1 郑州交易所", "F2 大连交易所", "F3 上海交易所", "F4 中国金融交易所"})
    CboCombineFutuExchType->addItem(QString::fromUtf8(item));
  CboCombineFutuExchType->setCurrentIndex(-1);
  column->addWidget(CboCombineFutuExchType);
  auto* row = new QHBoxLayout;
  column->addLayout(row);
  auto codeList = [&](const char* name) {
    auto* list = new TNewList(page);
    list->setObjectName(name);
    list->Loaded("frmMain");
    list->Fields = {"code|ftString", "exchange|ftString"};
    list->AddColumn("code", "合约代码", 1, 140);
    list->AddColumn("exchange", "交易类别", 2, 80);
    list->SetMultiSelect(true);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    lists_[name] = list;
    return list;
  };
  TCustomNewList* from = codeList("dxTreeListUnSelectPriceCodeCombine");
  TCustomNewList* to = codeList("dxTreeListSelectPriceCodeCombine");
  to->AddLines(model_.system.dxTreeListSelectPriceCodeCombine.Rows);
  row->addWidget(from);
  auto* buttons = new QVBoxLayout;
  row->addLayout(buttons);
  row->addWidget(to);
  auto button = [&](const char* name, const char* caption, std::function<void()> run) {
    auto* b = new QPushButton(QString::fromUtf8(caption), page);
    b->setObjectName(name);
    buttons->addWidget(b);
    connect(b, &QPushButton::clicked, this, std::move(run));
    return b;
  };
  button("btnPriceRightCombine", "右移     >", [this] { MoveCombinationCodes(&QuoteCodeLists::MoveRight); });
  button("btnPriceRightAllCombine", "全部右移 >>", [this] { MoveCombinationCodes(&QuoteCodeLists::MoveRightAll); });
  button("btnPriceLeftCombine", "左移     <", [this] { MoveCombinationCodes(&QuoteCodeLists::MoveLeft); });
  button("btnPriceLeftAllCombine", "全部左移 <<", [this] { MoveCombinationCodes(&QuoteCodeLists::MoveLeftAll); });
  button("btnPriceUpCombine", "", [this] { MoveCombinationCodesUpDown(true); })->setIcon(style()->standardIcon(QStyle::SP_ArrowUp));
  button("btnPriceDownCombine", "", [this] { MoveCombinationCodesUpDown(false); })
      ->setIcon(style()->standardIcon(QStyle::SP_ArrowDown));
  btnPriceSaveCombine = button("btnPriceSaveCombine", "保存[&O]", [this] { btnPriceSaveCombineClick(); });
  btnPriceSaveCombine->setEnabled(false);
  connect(CboCombineFutuExchType, qOverload<int>(&QComboBox::activated), this, [this] { CboCombineFutuExchTypeChange(); });
  // Choosing this settings page shows the first exchange's combinations, from the cache or asked for.
  connect(PageControlConfig, &QTabWidget::currentChanged, this, [this, page] {
    if (PageControlConfig->currentWidget() != page) return;
    CboCombineFutuExchType->setCurrentIndex(0);
    CboCombineFutuExchTypeChange();
    SyncFromModel();
  });
  // These lists come after the window loaded the others' layouts; they keep theirs the same way.
  for (TCustomNewList* list : {from, to}) LoadTreeListLayout(*list, list->objectName().toStdString(), layoutStore_);
}

// --- general order form ---

TfrmnewCombineEntrust* TfrmMain::OpenGeneralForm(bool clearAfterOrder) {
  if (frmNewCombineEntrust_) return frmNewCombineEntrust_;
  auto* form = new TfrmnewCombineEntrust(context_, LoadGeneralFormLists(programDir_ + "Deltrex.ini"), Today(), this);
  form->Form().ClearAfterOrder = clearAfterOrder;
  // After an order the order list is asked for again.
  form->Form().OnOrderSent = [this] { Queries().Pages().StartRecvTimer(); };
  frmNewCombineEntrust_ = form;
  form->show();
  return form;
}

void TfrmMain::btnNewCombineEntrustClick() {
  if (frmNewCombineEntrust_) return;
  OpenGeneralForm(!settings_.bNotClearCommEntrustData);
}

// --- combination quote board ---

bool TfrmMain::CombinationListShown() const {
  QWidget* page = Page("tsArbitrade");
  return page && PageControlPrice->currentWidget() == page;
}

void TfrmMain::ShowCombinationRows() {
  TCustomNewList* list = List("lst_Arbit");
  if (!list) return;
  const StringList& rows = model_.system.lst_Arbit.Rows;
  if (list->Lines().size() != rows.size()) {
    list->ClearLines();
    list->AddLines(rows);
  } else {
    for (std::size_t i = 0; i < rows.size(); ++i)
      if (list->Lines()[i] != rows[i]) list->SetLine(static_cast<int>(i), rows[i]);
  }
  list->viewport()->update();
}

void TfrmMain::ApplyArbiPriceRecord(const std::string& record) {
  TCustomNewList* list = List("lst_Arbit");
  const StringList& rows = model_.system.lst_Arbit.Rows;
  int top = 0, bottom = static_cast<int>(rows.size()) - 1;
  if (list && list->isVisible()) {
    top = std::max(list->rowAt(0), 0);
    const int last = list->rowAt(std::max(list->viewport()->height() - 1, 0));
    if (last >= 0) bottom = last;
  }
  combinationBoard_->FlashOn = timerState_.QuoteFlashOption;
  QuoteIntake& intake = QuoteBoard().PriceIntake();
  if (combinationBoard_->ApplyArbiPriceRecord(record, intake.LegQuoteList, intake.ArbiBestQuoteList,
                                              CombinationListShown(), top, bottom, TimeOfDay() * 86400))
    ShowCombinationRows();
}

void TfrmMain::AgeCombinationFlashes(double timeOfDay) {
  combinationBoard_->Cells().AgeFlashes(timeOfDay * 86400);
  if (TCustomNewList* list = List("lst_Arbit")) list->viewport()->update();
}

std::vector<std::string> TfrmMain::VisibleCombinationCodes() {
  TCustomNewList* list = List("lst_Arbit");
  const StringList& rows = model_.system.lst_Arbit.Rows;
  if (!list || !list->isVisible()) return CombinationSubscriptionCodes(rows, 0, static_cast<int>(rows.size()) - 1);
  const int top = std::max(list->rowAt(0), 0);
  int bottom = list->rowAt(std::max(list->viewport()->height() - 1, 0));
  if (bottom < 0) bottom = static_cast<int>(rows.size()) - 1;
  return CombinationSubscriptionCodes(rows, top, bottom);
}

void TfrmMain::PickCombination(const std::string& row) {
  TfrmnewCombineEntrust* form = OpenGeneralForm(false);
  GeneralForm& f = form->Form();
  f.PickCheckPending = true;
  pickTimer_.stop();
  pickRest_ = StartCombinationPick(f, row, combinationBoard_->SellAt(picks_.MouseX), Today());
  form->Refresh();
  if (pickRest_) pickTimer_.start();
}

void TfrmMain::tmrCombinationPickTimer() {
  pickTimer_.stop();
  std::optional<CombinationPickRest> rest = std::exchange(pickRest_, std::nullopt);
  if (!rest || !frmNewCombineEntrust_) return;
  FinishCombinationPick(frmNewCombineEntrust_->Form(), *rest);
  frmNewCombineEntrust_->Refresh();
}

// --- combination codes ---

void TfrmMain::ShowAvailableCombinationCodes() {
  TCustomNewList* list = List("dxTreeListUnSelectPriceCodeCombine");
  if (!list) return;
  list->ClearLines();
  list->AddLines(model_.dxTreeListUnSelectPriceCodeCombine.Lines);
}

bool TfrmMain::CboCombineFutuExchTypeChange() {
  if (!QueryAllowed(Navigator().LastQueryTime, plat::TickCount(), Navigator().QueryIntervalMs)) {
    CenteredMessageBox(kTooFastText, BoxType::Warning, kButtonsOk);
    return false;
  }
  const std::string exchange = CombineExchangeCode(CboCombineFutuExchType->currentText().toStdString());
  const StringList& cached = model_.CombineCodeCache[static_cast<std::size_t>(CombineCacheIndex(exchange))];
  if (!cached.empty()) {
    model_.dxTreeListUnSelectPriceCodeCombine.Lines = cached;
    ShowAvailableCombinationCodes();
  } else {
    SendFollowUp(context_, 5510, CombineCodeListBody(op_, exchange));
  }
  return true;
}

void TfrmMain::MoveCombinationCodes(std::string (QuoteCodeLists::*move)()) {
  TCustomNewList* from = List("dxTreeListUnSelectPriceCodeCombine");
  TCustomNewList* to = List("dxTreeListSelectPriceCodeCombine");
  if (!from || !to) return;
  QuoteCodeLists& c = combinationCodes_;
  c.Selectable = from->Lines();
  c.Selected = to->Lines();
  const std::vector<int> a = from->SelectedRows(), b = to->SelectedRows();
  c.SelectableMarks = std::set<int>(a.begin(), a.end());
  c.SelectedMarks = std::set<int>(b.begin(), b.end());
  const std::string message = (c.*move)();
  if (!message.empty()) {
    CenteredMessageBox(message, BoxType::Information, kButtonsOk);
    return;
  }
  model_.dxTreeListUnSelectPriceCodeCombine.Lines = c.Selectable;
  model_.system.dxTreeListSelectPriceCodeCombine.Rows = c.Selected;   // the list the page shows until saved
  from->ClearLines();
  from->AddLines(c.Selectable);
  to->ClearLines();
  to->AddLines(c.Selected);
  btnPriceSaveCombine->setEnabled(true);
}

void TfrmMain::MoveCombinationCodesUpDown(bool up) {
  TCustomNewList* to = List("dxTreeListSelectPriceCodeCombine");
  if (!to) return;
  QuoteCodeLists& c = combinationCodes_;
  c.Selected = to->Lines();
  const std::vector<int> b = to->SelectedRows();
  if (b.empty()) return;
  c.SelectedMarks = std::set<int>(b.begin(), b.end());
  up ? c.MoveUp() : c.MoveDown();
  model_.system.dxTreeListSelectPriceCodeCombine.Rows = c.Selected;
  to->ClearLines();
  to->AddLines(c.Selected);
  for (int r : c.SelectedMarks) to->SelectRow(r);
  btnPriceSaveCombine->setEnabled(true);
}

bool TfrmMain::btnPriceSaveCombineClick() {
  TCustomNewList* to = List("dxTreeListSelectPriceCodeCombine");
  const StringList chosen = to ? to->Lines() : model_.system.dxTreeListSelectPriceCodeCombine.Rows;
  const std::string path = clientDir_ + kCombinationCodeFile;
  if (!SaveCombinationCodes(path, chosen, model_.system.lst_Arbit.Rows)) {
    CenteredMessageBox("不能写入文件 " + path, BoxType::Error, kButtonsOk);
    return false;
  }
  if (btnPriceSaveCombine) btnPriceSaveCombine->setEnabled(false);
  combinationBoard_->Cells().MakeFlashCells();
  timerState_.QuoteCodesChanged = true;
  ShowCombinationRows();
  return true;
}

}  // namespace deltrex
