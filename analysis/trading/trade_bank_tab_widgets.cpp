/*
 * Builds the bank page's Qt widgets at fixed positions and keeps them in step with the tab's view
 * and the page's texts. Typing writes straight into those strings, while a tab change, a bank
 * change or a button click calls a BankTab handler and then Render, which copies the state back
 * into the widgets. rendering_ is set while Render runs, so that signals raised by its own setters
 * are not taken for user input. The widgets are owned through Qt parents that lead up to the
 * place.
 */
#include "analysis/trading/trade_bank_tab_widgets.h"

#include <QEvent>
#include <QScrollBar>
#include <QSignalBlocker>

#include <algorithm>

namespace zenterm {
namespace {

QString Q(const std::string& utf8) { return QString::fromUtf8(utf8.data(), int(utf8.size())); }
QString Q(const char* utf8) { return QString::fromUtf8(utf8); }

template <typename W>
W* Named(W* widget, const char* name) {
  widget->setObjectName(name);
  return widget;
}

// The lowest byte is red: 0x0000FF gives (255, 0, 0) and 0xFF0000 gives (0, 0, 255).
QColor FromColorRef(std::uint32_t bgr) { return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF); }

class ResizeFilter : public QObject {
 public:
  ResizeFilter(QObject* parent, std::function<void()> onResize) : QObject(parent), onResize_(std::move(onResize)) {}
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Resize) onResize_();
    // The event is only watched; false lets the place handle it as usual.
    return false;
  }

 private:
  std::function<void()> onResize_;
};

// target and rendering are captured by reference, so both must outlive the edit. The edit is also
// the connection's context, which ends the connection together with it.
QLineEdit* Masked(QWidget* parent, const char* name, std::string& target, const bool& rendering) {
  auto* edit = Named(new QLineEdit(parent), name);
  edit->setEchoMode(QLineEdit::Password);
  edit->setMaxLength(63);
  QObject::connect(edit, &QLineEdit::textEdited, edit, [&target, &rendering](const QString& text) {
    if (!rendering) target = text.toStdString();
  });
  return edit;
}

}  // namespace

// Creates the widgets, then connects them, then lays them out. The model's values are not copied
// in here; that happens at the first Render.
BankTabWidgets::BankTabWidgets(QWidget* placeWidget, BankTab& tab, BankPage& page)
    : place(placeWidget), tab_(tab), page_(page) {
  XPTabControl3 = Named(new QTabBar(place), "XPTabControl3");
  // Adding the first tab makes it current and emits currentChanged. The signal is connected
  // further down, so this does not reach TabChange.
  XPTabControl3->addTab(Q("转帐"));
  XPTabControl3->addTab(Q("查转帐记录"));
  PanelBank1 = Named(new QWidget(place), "PanelBank1");
  Label18 = Named(new QLabel(PanelBank1), "Label18");
  Label18->setGeometry(16, 16, 480, 24);
  PanelBank = Named(new QWidget(place), "PanelBank");

  const char* captions[6] = {"转帐银行:", "资金密码:", "银行密码:", "转帐金额:", "期货资金:", "银行资金:"};
  const char* names[6] = {"LabelBank1", "LabelBank2", "LabelBank3", "LabelBank4", "LabelBank5", "LabelBank6"};
  // Rows close enough that the notice under them fits the docked panel's least height.
  constexpr int kRow = 25;
  // Row 0 starts at 8 and row 6, the notice, at 8 + 25 * 6 = 158. Boxes 22 high leave 3 pixels
  // between rows.
  const auto row = [](int i) { return 8 + kRow * i; };
  for (int i = 0; i < 6; ++i) {
    LabelBank[i] = Named(new QLabel(Q(captions[i]), PanelBank), names[i]);
    LabelBank[i]->setGeometry(8, row(i), 64, 22);
  }
  XPComboBoxBank = Named(new QComboBox(PanelBank), "XPComboBoxBank");
  XPComboBoxBank->setGeometry(76, row(0), 180, 22);
  // Makes sizeHint follow the widest item, which Render needs to widen the box.
  XPComboBoxBank->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  XPEditBank1 = Masked(PanelBank, "XPEditBank1", tab_.view.fundPassword, rendering_);
  XPEditBank1->setGeometry(76, row(1), 180, 22);
  XPEditBank2 = Masked(PanelBank, "XPEditBank2", tab_.view.bankPassword, rendering_);
  XPEditBank2->setGeometry(76, row(2), 180, 22);
  XPPriceEditBank2 = Named(new QLineEdit(PanelBank), "XPPriceEditBank2");
  XPPriceEditBank2->setMaxLength(63);
  XPPriceEditBank2->setGeometry(76, row(3), 180, 22);
  PanelBank2 = Named(new QLabel(PanelBank), "PanelBank2");
  PanelBank2->setGeometry(76, row(4), 120, 22);
  PanelBank3 = Named(new QLabel(PanelBank), "PanelBank3");
  PanelBank3->setGeometry(76, row(5), 120, 22);
  // The button numbers run against the rows: XPButtonBank4 stands beside the futures balance in
  // row 4, XPButtonBank3 beside the bank balance in row 5.
  XPButtonBank4 = Named(new QPushButton(Q("查询"), PanelBank), "XPButtonBank4");
  XPButtonBank4->setGeometry(200, row(4), 56, 22);
  XPButtonBank3 = Named(new QPushButton(Q("查询"), PanelBank), "XPButtonBank3");
  XPButtonBank3->setGeometry(200, row(5), 56, 22);
  XPButtonBank1 = Named(new QPushButton(Q("银行 -> 期货"), PanelBank), "XPButtonBank1");
  XPButtonBank1->setGeometry(272, row(1) - 1, 110, 24);
  XPButtonBank2 = Named(new QPushButton(Q("期货 -> 银行"), PanelBank), "XPButtonBank2");
  XPButtonBank2->setGeometry(272, row(2) + 4, 110, 24);
  LabelBankNotice = Named(new QLabel(PanelBank), "LabelBankNotice");
  LabelBankNotice->setGeometry(8, row(6), 480, 22);
  XPButtonBankQuery = Named(new QPushButton(Q("查询"), PanelBank), "XPButtonBankQuery");
  XPButtonBankQuery->setGeometry(264, 7, 64, 24);
  XPMemoBank = Named(new QPlainTextEdit(PanelBank), "XPMemoBank");
  XPMemoBank->setReadOnly(true);
  // Only the position is fixed; Resize gives the memo its size.
  XPMemoBank->move(8, 40);

  QObject::connect(XPTabControl3, &QTabBar::currentChanged, place, [this](int index) {
    if (rendering_) return;
    tab_.TabChange(index);
    Render();
  });
  QObject::connect(XPComboBoxBank, &QComboBox::currentIndexChanged, place, [this](int index) {
    // Render's clear and addItem change the current index too. Without this test they would
    // overwrite page_.selected while the list is being refilled.
    if (rendering_) return;
    tab_.BankChange(index);
    Render();
  });
  // Needs no rendering_ test, because textEdited is emitted for typing and not for setText.
  QObject::connect(XPPriceEditBank2, &QLineEdit::textEdited, place,
                   [this](const QString& text) { page_.amount = text.toStdString(); });
  // The connection holds its own copy of action, since the parameter is gone once click returns.
  // Render follows the action so that the notice it left is shown at once.
  auto click = [this](QPushButton* button, std::function<void()> action) {
    QObject::connect(button, &QPushButton::clicked, place, [this, action] {
      action();
      Render();
    });
  };
  click(XPButtonBank1, [this] { tab_.Transfer(true); });
  click(XPButtonBank2, [this] { tab_.Transfer(false); });
  click(XPButtonBank3, [this] { tab_.QueryBankBalance(); });
  click(XPButtonBank4, [this] { tab_.QueryFuturesBalance(); });
  click(XPButtonBankQuery, [this] { tab_.QueryTransferRecord(); });
  // Installed after the widgets exist, because its callback sets the geometry of several of them.
  auto* filter = new ResizeFilter(place, [this] { Resize(); });
  place->installEventFilter(filter);
  resizeFilter_ = filter;
  Resize();
}

// The filter's callback uses this object, so the filter must not outlive it. If the place has
// already deleted its child filter, the QPointer is null and the delete does nothing.
BankTabWidgets::~BankTabWidgets() { delete resizeFilter_.data(); }

// A place of 400 x 300 gives panels of 394 x 270 and a memo of 378 x 222. The max calls keep a
// very small place from producing negative sizes.
void BankTabWidgets::Resize() {
  XPTabControl3->setGeometry(0, 0, place->width(), 24);
  const int w = std::max(place->width() - 6, 0), h = std::max(place->height() - 30, 0);
  PanelBank->setGeometry(3, 27, w, h);
  PanelBank1->setGeometry(3, 27, w, h);
  XPMemoBank->resize(std::max(w - 16, 0), std::max(h - 48, 0));
}

void BankTabWidgets::Render() {
  rendering_ = true;
  // A hidden place gets its resize events only once shown.
  Resize();
  const BankTabView& v = tab_.view;
  if (XPTabControl3->currentIndex() != v.tab) XPTabControl3->setCurrentIndex(v.tab);
  // Calling an empty std::function throws, so an unset fallbackText gives an empty label.
  Label18->setText(Q(fallbackText ? fallbackText() : std::string()));
  PanelBank1->setVisible(v.fallbackShown);
  PanelBank->setVisible(v.pageShown);
  // The bank box keeps its items while they are the page's.
  bool same = XPComboBoxBank->count() == int(page_.items.size());
  // The loop is skipped when the counts differ, so page_.items is not read past its end.
  for (int i = 0; same && i < XPComboBoxBank->count(); ++i) same = XPComboBoxBank->itemText(i) == Q(page_.items[i]);
  if (!same) {
    XPComboBoxBank->clear();
    for (const std::string& item : page_.items) XPComboBoxBank->addItem(Q(item));
    // The box shows a bank with its account whole; the record tab's 查询 stands after it.
    XPComboBoxBank->resize(std::max(180, XPComboBoxBank->sizeHint().width()), XPComboBoxBank->height());
    // right() is the last pixel inside the box: at the least width it is 76 + 180 - 1 = 255, and
    // adding 9 gives 264, the button's first position.
    XPButtonBankQuery->move(XPComboBoxBank->geometry().right() + 9, XPButtonBankQuery->y());
  }
  // A selection past the last item shows as no choice.
  XPComboBoxBank->setCurrentIndex(page_.selected < XPComboBoxBank->count() ? page_.selected : -1);
  LabelBankNotice->setText(Q(page_.notice));
  QPalette palette = LabelBankNotice->palette();
  palette.setColor(QPalette::WindowText, FromColorRef(page_.noticeColor));
  LabelBankNotice->setPalette(palette);
  // setText moves the cursor to the end, so the edits are written only when the text differs.
  // Otherwise a Render would disturb the user's place in the text.
  if (XPEditBank1->text().toStdString() != v.fundPassword) XPEditBank1->setText(Q(v.fundPassword));
  if (XPEditBank2->text().toStdString() != v.bankPassword) XPEditBank2->setText(Q(v.bankPassword));
  if (XPPriceEditBank2->text().toStdString() != page_.amount) XPPriceEditBank2->setText(Q(page_.amount));
  PanelBank2->setText(Q(page_.futuresBalance));
  PanelBank3->setText(Q(page_.bankBalance));
  for (QWidget* w : std::initializer_list<QWidget*>{LabelBankNotice, XPEditBank1, XPEditBank2, XPPriceEditBank2,
                                                    PanelBank2, PanelBank3, XPButtonBank1, XPButtonBank2,
                                                    XPButtonBank3, XPButtonBank4})
    w->setVisible(v.transferShown);
  // Starts at 1 because the bank label, like the bank box, serves both tabs and stays visible.
  for (int i = 1; i < 6; ++i) LabelBank[i]->setVisible(v.transferShown);
  XPButtonBankQuery->setVisible(v.recordShown);
  XPMemoBank->setVisible(v.recordShown);
  // An unchanged record is left alone, which keeps the reader's scroll position; a new one is
  // scrolled to its end.
  if (XPMemoBank->toPlainText().toStdString() != page_.record) {
    XPMemoBank->setPlainText(Q(page_.record));
    XPMemoBank->verticalScrollBar()->setValue(XPMemoBank->verticalScrollBar()->maximum());
  }
  rendering_ = false;
}

}  // namespace zenterm
