/*
 * Runs the two dialogs in which the user picks the contracts and the combinations a quote board
 * shows. ChoiceDialog builds the widgets and most of their wiring; the lists themselves live in a
 * model, and an action changes the model and then redraws the chosen list from it rather than
 * editing rows in place. A derived dialog supplies the model, fills the list to pick from and
 * handles the confirm button. The functions at the end open a dialog over its board and tell the
 * board whether it was confirmed.
 */
#include "orderclient/windows/board_dialogs.h"

#include <QComboBox>
#include <QDropEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>

#include <algorithm>

#include "orderclient/share/shared_ui.h"
#include "orderclient/share/trading_records.h"
#include "platform/vkeys.h"

namespace corvord {

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }
QPushButton* Button(const char* caption, QWidget* parent) { return new QPushButton(QString::fromUtf8(caption), parent); }

}  // namespace

// A derived class passes its model member before that member is constructed, so nothing here may
// call into it: the derived constructors make the first TradeChanged and Show calls once the model
// exists.
ChoiceDialog::ChoiceDialog(ChoiceLists& lists, const char* caption, QWidget* parent) : QDialog(parent), lists_(lists) {
  setWindowTitle(QString::fromUtf8(caption));
  cbTrade = new QComboBox(this);
  for (const char* item : {"郑交所", "大交所", "上交所", "中金所"}) cbTrade->addItem(QString::fromUtf8(item));
  lbCodes = new QListWidget(this);
  lbCodes->setSelectionMode(QAbstractItemView::ExtendedSelection);
  lbSelects = new QListWidget(this);
  lbSelects->setSelectionMode(QAbstractItemView::ExtendedSelection);
  lbSelects->installEventFilter(this);
  // Codes are dragged onto the chosen list or within it; the drop itself goes through the model.
  lbCodes->setDragEnabled(true);
  lbCodes->setDragDropMode(QAbstractItemView::DragOnly);
  lbSelects->setDragEnabled(true);
  lbSelects->setDragDropMode(QAbstractItemView::DragDrop);
  lbSelects->viewport()->setAcceptDrops(true);
  lbSelects->viewport()->installEventFilter(this);
  Button1 = Button("添加>>", this);
  Button2 = Button("<<删除", this);
  Button3 = Button("添加全部", this);
  Button4 = Button("删除全部", this);
  Button13 = Button("上移↑", this);
  Button14 = Button("下移↓", this);
  Button15 = Button("确定", this);
  Button16 = Button("取消", this);
  Button15->setDefault(true);
  auto* grid = new QGridLayout(this);
  grid->addWidget(new QLabel(QString::fromUtf8("选择交易所:"), this), 0, 0);
  grid->addWidget(cbTrade, 1, 0);
  grid->addWidget(new QLabel(QString::fromUtf8("待选合约:"), this), 2, 0);
  grid->addWidget(lbCodes, 3, 0, 8, 1);
  int row = 3;
  for (QPushButton* b : {Button1, Button2, Button3, Button4, Button13, Button14, Button15, Button16})
    grid->addWidget(b, row++, 1);
  grid->addWidget(new QLabel(QString::fromUtf8("己选合约:"), this), 2, 2);
  grid->addWidget(lbSelects, 3, 2, 8, 1);
  // Connected after the items are added: the first addItem already changes the index, and
  // TradeChanged would then run without a model.
  QObject::connect(cbTrade, &QComboBox::currentIndexChanged, this, [this](int i) { TradeChanged(i); });
  QObject::connect(Button1, &QPushButton::clicked, this, [this] { AddClicked(); });
  QObject::connect(lbCodes, &QListWidget::itemDoubleClicked, this, [this] { AddClicked(); });
  QObject::connect(Button2, &QPushButton::clicked, this, [this] {
    lists_.Delete(Picked(lbSelects));
    Show();
  });
  QObject::connect(lbSelects, &QListWidget::itemDoubleClicked, this, [this] { SelectsDoubleClicked(); });
  QObject::connect(Button3, &QPushButton::clicked, this, [this] {
    lists_.AddAll();
    Show();
  });
  QObject::connect(Button4, &QPushButton::clicked, this, [this] {
    lists_.DeleteAll();
    Show();
  });
  QObject::connect(Button13, &QPushButton::clicked, this, [this] { Show(lists_.Move(lbSelects->currentRow(), true)); });
  QObject::connect(Button14, &QPushButton::clicked, this, [this] { Show(lists_.Move(lbSelects->currentRow(), false)); });
  // The result is 1 from the confirm button of the derived dialogs and 2 from cancel; the callers
  // test for 1 alone, so closing with Esc counts as cancel.
  QObject::connect(Button16, &QPushButton::clicked, this, [this] { done(2); });
}

void ChoiceDialog::Show(int current) {
  // The chosen list shows the model's order; the list to pick from is sorted.
  lbSelects->clear();
  for (const std::string& s : lists_.Chosen()) lbSelects->addItem(Q(s));
  // clear dropped the selection, so after a move the item's new row is chosen again and the next
  // click moves it on; a row out of range chooses nothing.
  if (current >= 0 && current < lbSelects->count()) {
    lbSelects->setCurrentRow(current);
    lbSelects->item(current)->setSelected(true);
  }
}

void ChoiceDialog::ShowWaiting() {
  lbCodes->clear();
  for (const std::string& c : lists_.Waiting()) lbCodes->addItem(Q(c));
}

std::vector<int> ChoiceDialog::Picked(QListWidget* box) const {
  std::vector<int> out;
  for (int i = 0; i < box->count(); ++i)
    if (box->item(i)->isSelected()) out.push_back(i);
  return out;
}

void ChoiceDialog::AddClicked() {
  std::string message;
  if (!lists_.Add(Picked(lbCodes), &message)) {
    MsgBox(message);
    return;
  }
  Show();
}

void ChoiceDialog::SelectsDoubleClicked() {
  lists_.Delete(Picked(lbSelects));
  Show();
}

// at is the row under the pointer, -1 when dropped on empty space. An entry from the list to pick
// from goes by its text, a chosen one by its row. Only the current item is taken, even if several
// are selected; other sources are ignored.
void ChoiceDialog::DropOnSelects(const QObject* source, int at) {
  if (source == lbCodes) {
    const QListWidgetItem* item = lbCodes->currentItem();
    if (!item) return;
    lists_.DropEntry(item->text().toStdString(), at);
    Show();
  } else if (source == lbSelects) {
    lists_.DropMove(lbSelects->currentRow(), at);
    Show();
  }
}

// Drag events reach the viewport and key presses the list itself, so both are watched. Returning
// true keeps the list's own handling away, which would change the rows without the model.
bool ChoiceDialog::eventFilter(QObject* watched, QEvent* event) {
  if (watched == lbSelects->viewport()) {
    const QEvent::Type t = event->type();
    if (t == QEvent::DragEnter || t == QEvent::DragMove) {
      // QDragEnterEvent derives from QDragMoveEvent, so one cast serves both event types.
      auto* e = static_cast<QDragMoveEvent*>(event);
      if (e->source() == lbCodes || e->source() == lbSelects) e->acceptProposedAction();
      else e->ignore();
      return true;
    }
    if (t == QEvent::Drop) {
      auto* e = static_cast<QDropEvent*>(event);
      // Found before the drop is carried out, since the redraw replaces the rows.
      const QModelIndex under = lbSelects->indexAt(e->position().toPoint());
      // A copy, so the dragging list removes nothing itself: the rows are rebuilt from the model.
      e->setDropAction(Qt::CopyAction);
      e->accept();
      DropOnSelects(e->source(), under.isValid() ? under.row() : -1);
      return true;
    }
  }
  if (watched == lbSelects && event->type() == QEvent::KeyPress) {
    // Every key of the chosen list is taken; Up and Down move the item.
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Up) Button13->click();
    if (key == Qt::Key_Down) Button14->click();
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

// ---- 期货合约设置

TCodeSetup_Form::TCodeSetup_Form(BoardEngine& engine, BoardHost& host, QWidget* parent)
    : ChoiceDialog(model_, "期货合约设置", parent), host_(host), model_(engine, host.DisplayedContracts()) {
  resize(440, 397);
  lbCodes->setSortingEnabled(true);
  // Confirm runs before the dialog closes, so the model has acted by the time the caller's modal
  // call returns.
  QObject::connect(Button15, &QPushButton::clicked, this, [this] {
    Button7Click();
    done(1);
  });
  // The combo box already stands on item 0 and sends no signal for it, so the first exchange is
  // loaded by hand.
  TradeChanged(0);
  Show();
}

void TCodeSetup_Form::TradeChanged(int item) {
  model_.cbTradeChange(item);
  ShowWaiting();
}

void TCodeSetup_Form::Button7Click() { model_.Confirm(host_.DisplayedContracts(), host_.PreviousContracts()); }

// ---- 组合合约设置

TCmbCodeSetup_Form::TCmbCodeSetup_Form(BoardEngine& engine, BoardHost& host, QWidget* parent)
    : ChoiceDialog(model_, "组合合约设置", parent), host_(host), model_(engine, host.DisplayedCmbs()) {
  resize(441, 395);
  lbCodes->setSortingEnabled(true);
  pgWaitSel = new QTabWidget(this);
  auto* exchangePage = new QWidget(pgWaitSel);
  auto* localPage = new QWidget(pgWaitSel);
  edCode1 = new QLineEdit(localPage);
  edCode2 = new QLineEdit(localPage);
  auto* local = new QGridLayout(localPage);
  local->addWidget(new QLabel(QString::fromUtf8("第一腿"), localPage), 0, 0);
  local->addWidget(edCode1, 0, 1);
  local->addWidget(new QLabel(QString::fromUtf8("第二腿"), localPage), 1, 0);
  local->addWidget(edCode2, 1, 1);
  local->addWidget(new QLabel(QString::fromUtf8("本地套利合约以蓝色显示，以便与交易所组合合约有所区别"), localPage), 2, 0, 1, 2);
  pgWaitSel->addTab(exchangePage, QString::fromUtf8("交易所"));
  // Without its tab the local page is still a child of the tab widget and is hidden by hand. Its
  // edits exist in either case, and the current page can then not be 1.
  if (model_.LocalPageShown()) pgWaitSel->addTab(localPage, QString::fromUtf8("本地套利"));
  else localPage->hide();
  static_cast<QGridLayout*>(layout())->addWidget(pgWaitSel, 11, 0, 1, 3);
  QObject::connect(Button15, &QPushButton::clicked, this, [this] {
    Button7Click();
    done(1);
  });
  TradeChanged(0);
  Show();
}

void TCmbCodeSetup_Form::TradeChanged(int item) {
  model_.cbTradeChange(item);
  ShowWaiting();
}

void TCmbCodeSetup_Form::AddClicked() {
  // Page 1 is the local one, where the two typed legs are added instead of the selected codes; a
  // refusal shows the model's message and puts the focus on the edit it names.
  if (pgWaitSel->currentIndex() != 1) return ChoiceDialog::AddClicked();
  std::string message, focus;
  if (!model_.AddLocalCombination(edCode1->text().toUpper().toStdString(), edCode2->text().toUpper().toStdString(),
                                  &message, &focus)) {
    MsgBox(message, 0, kMsgWarning);
    (focus == "edCode2" ? edCode2 : edCode1)->setFocus();
    return;
  }
  Show(model_.Selected());
  // Local entries are drawn blue.
  for (int i = 0; i < lbSelects->count(); ++i)
    if (TCmbCodeSetupModel::IsLocalEntry(model_.Sel()[i])) lbSelects->item(i)->setForeground(Qt::blue);
}

// Replaces the plain delete of the base dialog. When the model returns two legs and the local page
// is there, they go back into the edits to be changed and added again. EditEntry comes first in
// the test, so it runs even without the page.
void TCmbCodeSetup_Form::SelectsDoubleClicked() {
  std::string leg1, leg2;
  const int index = lbSelects->currentRow();
  if (index < 0) return;
  if (model_.EditEntry(index, &leg1, &leg2) && model_.LocalPageShown()) {
    pgWaitSel->setCurrentIndex(1);
    edCode1->setText(Q(leg1));
    edCode2->setText(Q(leg2));
  }
  Show();
}

void TCmbCodeSetup_Form::Button7Click() { model_.Confirm(host_.DisplayedCmbs()); }

void ChooseBoardContracts(TMarketPrice_Form& board, BoardEngine& engine, BoardHost& host) {
  // The focus is kept as a code and read before the dialog opens, as a row number may name another
  // contract once the choice has changed; it is empty when no row has the focus.
  const int r = board.Grid().FocusedRow();
  const std::string focused = r >= 0 ? board.RowCode(r) : std::string();
  TCodeSetup_Form dialog(engine, host, &board);
  board.ContractsChosen(ShowModalForm(dialog) == 1, focused);
}

void ChooseBoardCombinations(TCmbMarketPrice_Form& board, BoardEngine& engine, BoardHost& host) {
  TCmbCodeSetup_Form dialog(engine, host, &board);
  board.ContractsChosen(ShowModalForm(dialog) == 1);
}

}  // namespace corvord
