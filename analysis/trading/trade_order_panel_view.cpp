/*
 * Builds the controls of both order panels at fixed positions, writes OrderPanel values into them
 * and turns their events into calls of the std::function handlers. The constructor creates the
 * widgets first, because the later steps attach painters and handlers through the stored control
 * pointers. Values come in through Show and LoadContracts, which hold showing_ true while they
 * write; the edit, choice and check box handlers test it, so a value put in by the program is not
 * reported as the trader's. What the trader does goes out through onEdited, onStep, onOrderButton
 * and their like. Captions are painted from keyboardOp_ and the two hint strings, so a change to
 * those needs just a repaint.
 */
#include "analysis/trading/trade_order_panel_view.h"

#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>

#include <utility>

#include "analysis/trading/contract_table.h"
#include "analysis/trading/trade_panel_captions.h"

namespace zenterm {

namespace {

// TColor keeps red in the low byte, then green, then blue: 0x008000 gives (0, 128, 0) and 0x0000FF
// gives (255, 0, 0).
QColor QColorOf(TColor c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

// The parent given here owns the widget and deletes it in the usual Qt way, so the view's raw
// pointers own nothing. The position is in the parent's own coordinates.
template <typename T>
T* Make(QWidget* parent, const char* name, int x, int y, int w, int h) {
  T* widget = new T(parent);
  widget->setObjectName(name);
  widget->setGeometry(x, y, w, h);
  return widget;
}

// The colour is kept in the button's font, and the caption painters read it back from there
// through Font().Color().
TXPButton* Button(QWidget* parent, const char* name, const char* caption, int x, int y, int w, int h, TColor colour) {
  TXPButton* b = Make<TXPButton>(parent, name, x, y, w, h);
  b->SetCaption(caption);
  b->Font().SetColor(colour);
  return b;
}

// The background has to match the panel under the box; when the simple panel changes colour, Show
// recolours its check boxes along with it.
TCheckBox* Check(QWidget* parent, const char* name, const char* caption, int x, int y, int w, TColor back) {
  TCheckBox* box = Make<TCheckBox>(parent, name, x, y, w, 20);
  box->SetCaption(caption);
  box->SetColor(back);
  return box;
}

// The up-downs step by the direction they report and keep no position of their own.
template <typename UpDown>
UpDown* Stepper(QWidget* parent, const char* name, int x, int y) {
  UpDown* u = Make<UpDown>(parent, name, x, y, 16, 22);
  // With the position at 0 between -1 and 1 there is room for one step either way, and
  // OnChangingEx refuses the move itself, so the next press finds the same room again.
  u->SetMin(-1);
  u->SetMax(1);
  u->SetPosition(0);
  return u;
}

// No pointer to the label is kept: the text is fixed and the parent owns it.
QLabel* Caption(QWidget* parent, const char* text, int x, int y) {
  QLabel* l = Make<QLabel>(parent, "", x, y, 40, 22);
  l->setText(QString::fromUtf8(text));
  return l;
}

// The remembered control if it still exists, else the contract box; the tag is used once.
void FocusTagged(plat::HWND& tag, QWidget* contractBox) {
  // The tag is cleared before the handle is looked up, so a handle whose widget is gone is tried
  // once and the next click goes straight to the contract box.
  const plat::HWND remembered = std::exchange(tag, plat::HWND(0));
  QWidget* target = remembered ? plat::WidgetOf(remembered) : nullptr;
  (target ? target : contractBox)->setFocus(Qt::MouseFocusReason);
}

// Show runs after every change, also after the trader's own typing. Leaving an equal text alone
// keeps the caret and the selection in the field being typed in.
void SetText(TXPEdit* edit, const std::string& text) {
  if (edit->Text() != text) edit->SetText(text);
}

void SetBox(QComboBox* box, const OrderEntryValues& v) {
  const QString t = QString::fromUtf8(v.contract.c_str());
  // Only a text the program put in moves the caret; while the trader types it stays where they are.
  if (box->currentText() == t) return;
  box->setEditText(t);
  // A caret inside the text is used as it is, any other value means the end: for a text of 6
  // characters, 2 stays 2, while 0 and 7 both give 6. A box without the focus keeps whatever caret
  // the new text left.
  if (box->lineEdit() && box->hasFocus())
    box->lineEdit()->setCursorPosition(v.caret > 0 && v.caret <= int(t.size()) ? v.caret : int(t.size()));
}

// The open/close choice: each item in its own colour on the box's background, a selected one
// in the highlight colours.
void DrawOffsetChoiceItem(QPainter& painter, const QRect& rect, int index, const QString& text, bool selected,
                          const QPalette& palette) {
  // The painter is shared by the items of the list, so the pen set here must not carry over to the
  // next one.
  painter.save();
  painter.fillRect(rect, selected ? palette.highlight() : palette.base());
  painter.setPen(selected ? palette.highlightedText().color() : QColorOf(OffsetChoiceColour(index)));
  painter.drawText(rect.adjusted(2, 0, -2, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
  painter.restore();
}

// The row number is the offset choice, so the items of ComboBox1002 must stay in the order that
// OffsetChoiceColour counts in.
class OffsetChoiceDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    DrawOffsetChoiceItem(*painter, option.rect, index.row(), index.data().toString(),
                         option.state & QStyle::State_Selected, option.palette);
  }
};

// The closed box shows the chosen item in its colour.
void ShowOffsetChoice(QComboBox* box, int choice) {
  // Both the colour and the index are compared. When the trader picks an item, the index has
  // already moved while the palette still has the old item's colour, so the index alone would
  // leave the closed box in the wrong colour.
  QPalette palette = box->palette();
  const QColor colour = QColorOf(OffsetChoiceColour(choice));
  if (palette.color(QPalette::Text) == colour && box->currentIndex() == choice) return;
  palette.setColor(QPalette::Text, colour);
  palette.setColor(QPalette::ButtonText, colour);
  box->setPalette(palette);
  // This raises currentIndexChanged, which stays unreported because Show has set showing_.
  box->setCurrentIndex(choice);
}

}  // namespace

// The two Build steps must come first: the control pointers have no value until then, and the
// steps after them use nearly all of those pointers.
OrderPanelView::OrderPanelView(TOwnerDrawPanel* p, TOwnerDrawPanel* s) : Panel12(p), Panel1012(s) {
  BuildMainPanel(p);
  BuildSimplePanel(s);
  DrawCaptions();
  ConnectClicks();
  ConnectEdits();
  ConnectButtons();
}

// Rows are 26 apart, at 4, 30, 56 and 82, and the button area begins at the next step, 108.
// Controls inside that area count from its own corner, so a button at 26 there stands at 134 on
// the panel.
void OrderPanelView::BuildMainPanel(TOwnerDrawPanel* p) {
  p->SetColor(clWhite);
  Caption(p, "合约", 4, 4);
  ComboBox1 = Make<QComboBox>(p, "ComboBox1", 44, 4, 96, 22);
  ComboBox1->setEditable(true);
  Caption(p, "手数", 4, 30);
  XPEdit1 = Make<TXPEdit>(p, "XPEdit1", 44, 30, 80, 22);
  UpDown1 = Stepper<TUpDown>(p, "UpDown1", 124, 30);
  Caption(p, "类型", 4, 56);
  ComboBox5 = Make<QComboBox>(p, "ComboBox5", 44, 56, 96, 22);
  // The item's position is the order type: Show passes orderType to setCurrentIndex, so 0 must
  // stay the limit item and 1 the market item. ComboBox1005 on the simple panel follows the same
  // order.
  ComboBox5->addItems({QString::fromUtf8("1.限价"), QString::fromUtf8("3.市价")});
  Caption(p, "价格", 4, 82);
  XPEdit2 = Make<TXPEdit>(p, "XPEdit2", 44, 82, 80, 22);
  XPUpDown3 = Stepper<TXPUpDown>(p, "XPUpDown3", 124, 82);
  Caption(p, "买价:", 150, 4);
  Label20 = Make<ClickLabel>(p, "Label20", 190, 4, 70, 22);
  Label20->setStyleSheet("color: #008000");
  Caption(p, "卖价:", 150, 30);
  Label36 = Make<ClickLabel>(p, "Label36", 190, 30, 70, 22);
  Label36->setStyleSheet("color: #FF0000");
  Caption(p, "可开:", 150, 56);
  XPEdit7 = Make<TXPEdit>(p, "XPEdit7", 190, 56, 70, 22);
  // The field is for display; ConnectEdits attaches no handler to it and Show fills it from
  // openable.
  XPEdit7->SetReadOnly(true);

  OwnerDrawPanel1 = Make<TOwnerDrawPanel>(p, "OwnerDrawPanel1", 0, 108, kOrderPanelMaxWidth, 84);
  OwnerDrawPanel1->SetColor(clWhite);
  // The buttons and check boxes must be children of the area itself, since ButtonAreaFocusCheck
  // decides by parentage whether the focus is still inside.
  QWidget* a = OwnerDrawPanel1;
  CheckBox4 = Check(a, "CheckBox4", "保值", 4, 2, 56, clWhite);
  CheckBox1 = Check(a, "CheckBox1", "一键下单", 64, 2, 80, clWhite);
  // First row 卖开仓, 买平今, 买平仓; second row 买开仓, 卖平今, 卖平仓.
  XPButton33 = Button(a, "XPButton33", "卖开仓", 4, 26, 64, 26, kOrderGreen);
  XPButton34 = Button(a, "XPButton34", "买平今", 72, 26, 64, 26, kOrderRed);
  XPButton37 = Button(a, "XPButton37", "买平仓", 140, 26, 64, 26, kOrderRed);
  XPButton32 = Button(a, "XPButton32", "买开仓", 4, 54, 64, 26, kOrderRed);
  XPButton2 = Button(a, "XPButton2", "卖平今", 72, 54, 64, 26, kOrderGreen);
  XPButton35 = Button(a, "XPButton35", "卖平仓", 140, 54, 64, 26, kOrderGreen);
  XPButton38 = Button(a, "XPButton38", "全部撤单", 212, 26, 74, 26, clBlack);
  XPButton39 = Button(a, "XPButton39", "查可开", 212, 54, 74, 26, clBlack);
}

void OrderPanelView::BuildSimplePanel(TOwnerDrawPanel* s) {
  // The simple panel stacks its rows tighter than the main one: the message line under the
  // buttons has to fit in the docked panel's least height.
  Panel1012->SetColor(SimplePanelColour(0));
  // Fields are 22 high, so 24 leaves 2 between rows and puts the five of them at 4, 28, 52, 76 and
  // 100.
  constexpr int kRow = 24;
  Caption(s, "合约", 4, 4);
  ComboBox1001 = Make<QComboBox>(s, "ComboBox1001", 44, 4, 96, 22);
  ComboBox1001->setEditable(true);
  Caption(s, "开平", 4, 4 + kRow);
  ComboBox1002 = Make<QComboBox>(s, "ComboBox1002", 44, 4 + kRow, 96, 22);
  ComboBox1002->addItems({QString::fromUtf8("1.开仓"), QString::fromUtf8("2.平今"), QString::fromUtf8("3.平仓")});
  // A combo box does not own its delegate, so the box is made the delegate's parent and they go
  // together.
  ComboBox1002->setItemDelegate(new OffsetChoiceDelegate(ComboBox1002));
  Caption(s, "手数", 4, 4 + 2 * kRow);
  XPEdit1001 = Make<TXPEdit>(s, "XPEdit1001", 44, 4 + 2 * kRow, 80, 22);
  UpDown1001 = Stepper<TUpDown>(s, "UpDown1001", 124, 4 + 2 * kRow);
  Caption(s, "类型", 4, 4 + 3 * kRow);
  ComboBox1005 = Make<QComboBox>(s, "ComboBox1005", 44, 4 + 3 * kRow, 96, 22);
  ComboBox1005->addItems({QString::fromUtf8("1.限价"), QString::fromUtf8("3.市价")});
  Caption(s, "价格", 4, 4 + 4 * kRow);
  XPEdit1002 = Make<TXPEdit>(s, "XPEdit1002", 44, 4 + 4 * kRow, 80, 22);
  XPUpDown1003 = Stepper<TXPUpDown>(s, "XPUpDown1003", 124, 4 + 4 * kRow);
  // With rows of 24 the check boxes land at 124, the buttons at 146 and the message line at 192.
  // The two small buttons, 21 each with a gap of 2, fill the same 44 as the large ones beside
  // them.
  const int checks = 4 + 5 * kRow, buttons = checks + 22;
  // The boxes copy the panel's current colour, so the panel must have been given its colour before
  // this.
  CheckBox1004 = Check(s, "CheckBox1004", "保值", 4, checks, 56, Panel1012->Color());
  CheckBox1001 = Check(s, "CheckBox1001", "一键下单", 64, checks, 80, Panel1012->Color());
  XPButton1032 = Button(s, "XPButton1032", "买入", 4, buttons, 70, 44, kOrderRed);
  XPButton1033 = Button(s, "XPButton1033", "卖出", 78, buttons, 70, 44, kOrderGreen);
  XPButton1026 = Button(s, "XPButton1026", "查可开数量", 152, buttons, 90, 21, clBlack);
  XPButton1002 = Button(s, "XPButton1002", "复位", 152, buttons + 23, 90, 21, clBlack);
  // The order panels are this wide from the least floating width up; funds follow the volume.
  Label1005 = Make<QLabel>(s, "Label1005", 4, buttons + 46, kOrderPanelMaxWidth - 8, 20);
  Label1005->setStyleSheet("color: #0000FF");
}

// Each handler reads caption, colour and hint when the button is painted, so Show has no text to
// hand over and just invalidates the button.
void OrderPanelView::DrawCaptions() {
  struct KeyButton {
    TXPButton* button;
    int key;
  };
  // The key numbers lie as on a numeric keypad, 4 5 6 above 1 2 3. The pair is captured by value
  // because k is gone after each round of the loop.
  for (KeyButton k : {KeyButton{XPButton33, 4}, KeyButton{XPButton34, 5}, KeyButton{XPButton37, 6},
                      KeyButton{XPButton32, 1}, KeyButton{XPButton2, 2}, KeyButton{XPButton35, 3}})
    k.button->OnDrawCaption = [this, k](TObject*, plat::HDC dc, plat::RECT& r) { PaintOrderKeyCaption(*k.button, k.key, dc, r); };
  XPButton38->OnDrawCaption = [this](TObject*, plat::HDC dc, plat::RECT& r) { PaintHintKeyCaption(*XPButton38, "^0", dc, r); };
  XPButton39->OnDrawCaption = [this](TObject*, plat::HDC dc, plat::RECT& r) { PaintHintKeyCaption(*XPButton39, "^.", dc, r); };
  XPButton1032->OnDrawCaption = [this](TObject*, plat::HDC dc, plat::RECT& r) { PaintPriceCaption(*XPButton1032, buyHint_, dc, r); };
  XPButton1033->OnDrawCaption = [this](TObject*, plat::HDC dc, plat::RECT& r) { PaintPriceCaption(*XPButton1033, sellHint_, dc, r); };
}

void OrderPanelView::ConnectClicks() {
  // The button area's colour follows the focus.
  for (TWinControl* c : ButtonArea()) {
    // Entering colours the area at once, while leaving is just reported: the focus may be moving
    // to a neighbour inside the area, so the colour is taken back by ButtonAreaFocusCheck once the
    // new focus is known.
    c->OnEnter = [this](TObject*) { ButtonAreaEntered(); };
    c->OnExit = [this](TObject*) {
      if (onButtonAreaLeft) onButtonAreaLeft();
    };
  }
  // A click on the bare part of the area moves the focus into it, and XPButton39's OnEnter then
  // gives the area its warm colour.
  OwnerDrawPanel1->OnClick = [this](TObject*) { XPButton39->SetFocus(); };
  // The captions pass their clicks on to the panel.
  Panel12->OnClick = [this](TObject*) { FocusMainPanel(); };
  Panel1012->OnClick = [this](TObject*) { FocusSimplePanel(); };

  // The cast holds because both labels are created as ClickLabel in BuildMainPanel. The text is
  // read at the click, so the price reported is the one on display then.
  for (QLabel* label : {Label20, Label36})
    static_cast<ClickLabel*>(label)->onClick = [this, label] {
      if (onBestPrice) onBestPrice(label->text().toStdString());
    };
  // editingFinished comes on Enter as well as on loss of focus. Using alive_ as the context object
  // cuts the connection when the view is destroyed, though the edit may live on.
  for (TXPEdit* price : {XPEdit2, XPEdit1002})
    QObject::connect(price->Editor(), &QLineEdit::editingFinished, &alive_, [this] {
      // Disabling a price field that has the focus, as Show can do, makes it lose the focus; that
      // is not the trader leaving it.
      if (!showing_ && onPriceLeft) onPriceLeft();
    });
}

void OrderPanelView::ConnectEdits() {
  auto edited = [this](TradeCtl c, TXPEdit* e) {
    // textEdited is raised by the user's editing and not by setText, so neither SetText in Show
    // nor the correction below comes back in here.
    QObject::connect(e->Editor(), &QLineEdit::textEdited, &alive_, [this, c, e](const QString& typed) {
      QString t = typed;
      // "当前价" is a placeholder: what the trader types takes its place.
      const QString placeholder = QString::fromUtf8(kCurrentPriceText);
      // Typing 5 behind the placeholder gives "当前价5", which becomes "5". The placeholder alone is
      // let through unchanged, and so is a text in which part of it has been deleted, because that
      // no longer contains the whole.
      if ((c == TradeCtl::XPEdit2 || c == TradeCtl::XPEdit1002) && t != placeholder && t.contains(placeholder)) {
        t.remove(placeholder);
        e->Editor()->setText(t);
        e->Editor()->setCursorPosition(int(t.size()));
      }
      // The corrected text is reported, not the one the signal carried.
      if (!showing_ && onEdited) onEdited(c, t.toStdString());
    });
  };
  edited(TradeCtl::XPEdit1, XPEdit1);
  edited(TradeCtl::XPEdit2, XPEdit2);
  edited(TradeCtl::XPEdit1001, XPEdit1001);
  edited(TradeCtl::XPEdit1002, XPEdit1002);
  // Refusing the change keeps the position at 0; the press goes on as +1 or -1, and the new volume
  // or price comes back through Show.
  for (auto [u, c] : {std::pair<TUpDown*, TradeCtl>{UpDown1, TradeCtl::UpDown1}, {XPUpDown3, TradeCtl::XPUpDown3},
                      {UpDown1001, TradeCtl::UpDown1001}, {XPUpDown1003, TradeCtl::XPUpDown1003}})
    u->OnChangingEx = [this, c = c](TObject*, bool& allow, short, TUpDownDirection direction) {
      allow = false;
      if (direction != updNone && onStep) onStep(c, direction == updUp ? 1 : -1);
    };
  for (auto [box, c] : {std::pair{ComboBox1, TradeCtl::ComboBox1}, std::pair{ComboBox1001, TradeCtl::ComboBox1001}}) {
    QObject::connect(box, &QComboBox::editTextChanged, &alive_, [this, c = c](const QString& t) {
      // Refilling the list and writing a new contract both change the edit text; neither is an
      // edit by the trader.
      if (showing_) return;
      // The box completes a code inline: a text the trader did not type is not yet theirs.
      contractCompleted_ = t != typedContract_;
      if (onEdited) onEdited(c, t.toStdString());
      if (onContractEdited) onContractEdited();
    });
    // QLineEdit raises textEdited before the textChanged behind editTextChanged, so the typed text
    // is up to date when the two are compared. After typing IF both are IF; when the box then
    // fills in IF2406, the texts differ and the change counts as completed. A pick from the list
    // differs in the same way. Both contract boxes share this one string.
    QObject::connect(box->lineEdit(), &QLineEdit::textEdited, &alive_, [this](const QString& t) { typedContract_ = t; });
    QObject::connect(box->lineEdit(), &QLineEdit::editingFinished, &alive_, [this] {
      if (!showing_ && onContractLeft) onContractLeft();
    });
  }
  // currentIndexChanged is also raised by setCurrentIndex, hence the test of showing_. The new
  // text is reported before onBoxChanged, so that handler runs with the value already passed on.
  for (auto [box, c] : {std::pair{ComboBox5, TradeCtl::ComboBox5}, std::pair{ComboBox1005, TradeCtl::ComboBox1005},
                        std::pair{ComboBox1002, TradeCtl::ComboBox1002}}) {
    QObject::connect(box, &QComboBox::currentIndexChanged, &alive_, [this, box = box, c = c](int) {
      if (showing_) return;
      if (onEdited) onEdited(c, box->currentText().toStdString());
      if (onBoxChanged) onBoxChanged(c);
    });
  }
}

// The handlers are looked up at the click and not here, because the trading panel can set them
// after the view is constructed; until then a click does nothing.
void OrderPanelView::ConnectButtons() {
  for (auto [b, c] : {std::pair{XPButton32, TradeCtl::XPButton32}, std::pair{XPButton33, TradeCtl::XPButton33},
                      std::pair{XPButton34, TradeCtl::XPButton34}, std::pair{XPButton2, TradeCtl::XPButton2},
                      std::pair{XPButton37, TradeCtl::XPButton37}, std::pair{XPButton35, TradeCtl::XPButton35},
                      std::pair{XPButton1032, TradeCtl::XPButton1032}, std::pair{XPButton1033, TradeCtl::XPButton1033}})
    b->OnClick = [this, c = c](TObject*) {
      if (onOrderButton) onOrderButton(c);
    };
  XPButton38->OnClick = [this](TObject*) {
    if (onCancelAll) onCancelAll();
  };
  XPButton39->OnClick = [this](TObject*) {
    if (onQueryOpenable) onQueryOpenable();
  };
  XPButton1026->OnClick = [this](TObject*) {
    if (onSimpleQuery) onSimpleQuery();
  };
  XPButton1002->OnClick = [this](TObject*) {
    if (onSimpleReset) onSimpleReset();
  };
  for (TCheckBox* box : {CheckBox1, CheckBox1001})
    box->OnClick = [this, box](TObject*) {
      // The reference is taken at the click, so a handler assigned after construction is the one
      // that runs.
      const auto& handler = box == CheckBox1 ? onExpress : onSimpleExpress;
      if (!showing_ && handler) handler(box->Checked());
    };
  for (TCheckBox* box : {CheckBox4, CheckBox1004})
    box->OnClick = [this, box](TObject*) {
      // Both hedge boxes report under CheckBox4's id, so the receiver gets one hedge control for
      // the two panels. The state travels as "1" or "0" because onEdited carries text.
      if (!showing_ && onEdited) onEdited(TradeCtl::CheckBox4, box->Checked() ? "1" : "0");
    };
}

void LoadContractBox(QComboBox* box, const ContractTable& t) {
  // clear() empties the edit field too, so the text is saved first and put back last.
  const QString text = box->currentText();
  box->clear();
  // At most 8 bytes of the code are read, so a code that fills the field without a terminating
  // zero does not run into what follows it.
  for (int i = 0; i < t.Count(); ++i)
    box->addItem(QString::fromUtf8(std::string(t.Data()[i].ContractCode, strnlen(t.Data()[i].ContractCode, 8)).c_str()));
  // An empty combo box selects the first item added to it. The selection is dropped before the
  // text is restored, since dropping it clears the field.
  box->setCurrentIndex(-1);
  box->setEditText(text);
}

void OrderPanelView::LoadContracts(const ContractTable& contracts) {
  // Clearing, filling and restoring the boxes each raise edit signals, which would otherwise be
  // reported as contract edits.
  showing_ = true;
  for (QComboBox* box : {ComboBox1, ComboBox1001}) LoadContractBox(box, contracts);
  showing_ = false;
}

void OrderPanelView::Show(const OrderPanel& o) {
  // This is a plain flag, not a counter: it must stay set until the last control is written, and a
  // nested call would clear it too early.
  showing_ = true;
  SetBox(ComboBox1, o.main);
  SetText(XPEdit1, o.main.volume);
  ComboBox5->setCurrentIndex(o.main.orderType);
  SetText(XPEdit2, o.main.price);
  XPEdit2->SetEnabled(o.main.priceEnabled);
  Label36->setText(QString::fromUtf8(o.main.askLabel.c_str()));
  Label20->setText(QString::fromUtf8(o.main.bidLabel.c_str()));
  SetText(XPEdit7, o.openable);
  CheckBox4->SetChecked(o.main.hedge);
  SetBox(ComboBox1001, o.simple);
  ShowOffsetChoice(ComboBox1002, o.simple.offsetChoice);
  XPButton1026->setVisible(o.simple.offsetChoice == 0);
  // The check boxes paint their own background, so they change colour with the panel. The
  // comparison spares them a repaint on the many calls that leave the choice as it was.
  const TColor back = SimplePanelColour(o.simple.offsetChoice);
  if (Panel1012->Color() != back)
    for (TWinControl* c : std::initializer_list<TWinControl*>{Panel1012, CheckBox1004, CheckBox1001}) c->SetColor(back);
  SetText(XPEdit1001, o.simple.volume);
  ComboBox1005->setCurrentIndex(o.simple.orderType);
  SetText(XPEdit1002, o.simple.price);
  XPEdit1002->SetEnabled(o.simple.priceEnabled);
  CheckBox1004->SetChecked(o.simple.hedge);
  CheckBox1->SetChecked(o.express);
  CheckBox1001->SetChecked(o.express);
  // The keyboard mode shows in the captions of these eight buttons alone, so they are repainted
  // when it flips and left alone otherwise.
  if (keyboardOp_ != o.keyboardOp) {
    keyboardOp_ = o.keyboardOp;
    for (TXPButton* b : {XPButton33, XPButton34, XPButton37, XPButton32, XPButton2, XPButton35, XPButton38, XPButton39})
      b->Invalidate();
  }
  // The buttons carry the prices of their hints in their captions. A "^" hint is never a tooltip:
  // one would stand under the pointer 改单 puts there, with the price of before.
  if (buyHint_ != o.simple.buyHint) buyHint_ = o.simple.buyHint, XPButton1032->Invalidate();
  // The comma keeps both the assignment and the repaint under the one condition, and the hint is
  // stored before the button is asked to paint it.
  if (sellHint_ != o.simple.sellHint) sellHint_ = o.simple.sellHint, XPButton1033->Invalidate();
  Label1005->setText(QString::fromUtf8(o.simpleInfo.c_str()));
  Label1005->setStyleSheet(o.simpleInfoRed ? "color: #FF0000" : "color: #0000FF");
  showing_ = false;
}

OrderPanelView::~OrderPanelView() {
  // These handlers capture the view, and a button can lose the focus after the view is gone, while
  // the window closes.
  for (TWinControl* c : ButtonArea()) c->OnEnter = c->OnExit = nullptr;
}

// ConnectClicks sets the focus handlers over this list and the destructor clears them over the
// same list, so a control added to the area belongs here too, with the array size raised.
std::array<TWinControl*, 10> OrderPanelView::ButtonArea() const {
  return {XPButton33, XPButton34, XPButton37, XPButton32, XPButton2, XPButton35, XPButton38, XPButton39, CheckBox4,
          CheckBox1};
}

// Accepting the press makes Qt send the matching release to this label. Other buttons are left
// unaccepted and go on to the parent.
void ClickLabel::mousePressEvent(QMouseEvent* e) { e->setAccepted(e->button() == Qt::LeftButton); }

void ClickLabel::mouseReleaseEvent(QMouseEvent* e) {
  // A press that is dragged off the label and released outside reports nothing.
  if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && onClick) onClick();
}

void OrderPanelView::FocusMainPanel() { FocusTagged(mainFocusTag, ComboBox1); }

void OrderPanelView::FocusSimplePanel() { FocusTagged(simpleFocusTag, ComboBox1001); }

void OrderPanelView::ButtonAreaEntered() { OwnerDrawPanel1->SetColor(kButtonAreaFocused); }

void OrderPanelView::ButtonAreaLeft() { OwnerDrawPanel1->SetColor(clWhite); }

void OrderPanelView::ButtonAreaFocusCheck() {
  QWidget* focus = QApplication::focusWidget();
  // No focus widget at all, as when another application is active, counts as outside.
  if (!focus || !OwnerDrawPanel1->isAncestorOf(focus)) ButtonAreaLeft();
}

void OrderPanelView::PaintOrderKeyCaption(TXPButton& b, int key, plat::HDC dc, const plat::RECT& r) const {
  // The saver has to live until the drawing is done, so it is a named local and not a temporary.
  plat::DcSaver saved(dc, b.Font().Handle());
  DrawOrderKeyCaption(dc, r, key, b.Caption(), b.Font().Color(), keyboardOp_);
}

void OrderPanelView::PaintHintKeyCaption(TXPButton& b, const char* hint, plat::HDC dc, const plat::RECT& r) const {
  plat::DcSaver saved(dc, b.Font().Handle());
  DrawHintKeyCaption(dc, r, hint, b.Caption(), b.Font().Color(), keyboardOp_);
}

void OrderPanelView::PaintPriceCaption(TXPButton& b, const std::string& hint, plat::HDC dc,
                                             const plat::RECT& r) const {
  // Keyboard mode plays no part in this caption, which is why Show does not repaint the two price
  // buttons when the mode flips.
  plat::DcSaver saved(dc, b.Font().Handle());
  DrawPriceCaption(dc, r, hint, b.Caption(), b.Font().Color());
}

QWidget* OrderPanelView::Widget(TradeCtl c) const {
  switch (c) {
    case TradeCtl::ComboBox1: return ComboBox1;
    case TradeCtl::XPEdit1: return XPEdit1;
    case TradeCtl::UpDown1: return UpDown1;
    case TradeCtl::XPUpDown3: return XPUpDown3;
    case TradeCtl::OwnerDrawPanel1: return OwnerDrawPanel1;
    case TradeCtl::UpDown1001: return UpDown1001;
    case TradeCtl::XPUpDown1003: return XPUpDown1003;
    case TradeCtl::ComboBox5: return ComboBox5;
    case TradeCtl::XPEdit2: return XPEdit2;
    case TradeCtl::XPEdit7: return XPEdit7;
    case TradeCtl::CheckBox4: return CheckBox4;
    case TradeCtl::CheckBox1: return CheckBox1;
    case TradeCtl::XPButton32: return XPButton32;
    case TradeCtl::XPButton33: return XPButton33;
    case TradeCtl::XPButton34: return XPButton34;
    case TradeCtl::XPButton2: return XPButton2;
    case TradeCtl::XPButton37: return XPButton37;
    case TradeCtl::XPButton35: return XPButton35;
    case TradeCtl::XPButton38: return XPButton38;
    case TradeCtl::XPButton39: return XPButton39;
    case TradeCtl::ComboBox1001: return ComboBox1001;
    case TradeCtl::ComboBox1002: return ComboBox1002;
    case TradeCtl::XPEdit1001: return XPEdit1001;
    case TradeCtl::ComboBox1005: return ComboBox1005;
    case TradeCtl::XPEdit1002: return XPEdit1002;
    case TradeCtl::XPButton1032: return XPButton1032;
    case TradeCtl::XPButton1033: return XPButton1033;
    // The simple panel's check boxes, XPButton1026 and XPButton1002 have no case above, so callers
    // that work through ids cannot reach them.
    default: return nullptr;
  }
}

}  // namespace zenterm
