/*
 * Splits the lists area into panels for the current page state and keeps the lists, buttons and
 * side tabs inside them in place. Free functions turn a state and a size into rectangles, and
 * TradeListArea applies them from the outside in: the outer panels and splitter, then the inner
 * panel, then the list with its buttons. A resize of a panel enters that chain at its own level
 * through the event filter, while the shared resizing_ flag keeps the area's own placements from
 * entering it again. Dragging the splitter stores a new share before the next layout reads it.
 * Side-tab clicks go through the radio buttons, so both ways of filtering orders share one state.
 */
#include "analysis/trading/trade_list_layout.h"

#include <QCursor>
#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>

#include <algorithm>
#include <cstdint>

#include "analysis/controls/xp_list_view.h"
#include "analysis/trading/trade_list_draw.h"
#include "analysis/trading/trade_list_views.h"
#include "platform/msgwindow.h"

namespace zenterm {
namespace {

constexpr int kTradingPage = 12;
constexpr int kOrderPage = 13;
constexpr int kPositionPage = 15;
// Room above a list on its own page: the buttons take y 2 to 24 and the hint y 26 to 44, so the
// list can start at 46. Changing either in the page layouts means changing this too.
constexpr int kButtonStrip = 46;

// Negative sizes become 0, so an area too small for its parts gives empty rectangles. The result
// counts as shown even then; a rectangle left at its default is hidden.
ListRect At(int x, int y, int w, int h) { return ListRect{x, y, std::max(0, w), std::max(0, h), true}; }

void Place(QWidget* widget, const ListRect& r) {
  if (!r.shown) {
    widget->hide();
    return;
  }
  widget->setGeometry(r.x, r.y, r.w, r.h);
  widget->show();
}

// OwnerDrawPanel2 and OwnerDrawPanel3: the side tab on the trading page.
class SideTabPanel : public QWidget {
 public:
  SideTabPanel(QWidget* parent, bool orders) : QWidget(parent), orders_(orders) {}
  std::function<bool()> tabShown;
  std::function<bool()> cancellableOnly;
  std::function<void(bool lowerHalf)> onClick;
  std::function<void(QPoint global)> onMenu;

 protected:
  void paintEvent(QPaintEvent*) override {
    // A missing tabShown counts as no tab, so nothing is painted until the area has set the
    // callback.
    if (!tabShown || !tabShown()) return;
    QPainter painter(this);
    const int h = height();
    const bool cancellable = cancellableOnly && cancellableOnly();
    PaintThroughDc(painter, QRect(0, 0, kSideTabWidth, h), [&](plat::HDC dc) {
      if (orders_) DrawOrderSideTab(dc, h, cancellable);
      else DrawPositionSideTab(dc, h);
    });
  }
  void mousePressEvent(QMouseEvent* e) override {
    // Only the order panel's tab reacts, and only its leftmost kSideTabWidth pixels; presses
    // elsewhere on the panel do nothing.
    if (!orders_ || !tabShown || !tabShown() || e->position().x() >= kSideTabWidth) return;
    if (e->button() == Qt::LeftButton && onClick) onClick(OrderTabLowerHalf(int(e->position().y()), height()));
    if (e->button() == Qt::RightButton && onMenu) onMenu(e->globalPosition().toPoint());
  }

 private:
  bool orders_;
};

// Splitter3: dragging it sizes the position panel above it, each panel keeping 64 pixels.
class ListSplitter : public QWidget {
 public:
  explicit ListSplitter(QWidget* parent) : QWidget(parent) { setCursor(Qt::SizeVerCursor); }
  std::function<void(int dy, bool done)> onDrag;

 protected:
  void mousePressEvent(QMouseEvent* e) override { pressY_ = int(e->globalPosition().y()); }
  void mouseMoveEvent(QMouseEvent* e) override {
    if (!(e->buttons() & Qt::LeftButton) || !onDrag) return;
    onDrag(int(e->globalPosition().y()) - pressY_, false);
  }
  void mouseReleaseEvent(QMouseEvent* e) override {
    if (onDrag) onDrag(int(e->globalPosition().y()) - pressY_, true);
  }

 private:
  int pressY_ = 0;
};

QPushButton* Button(QWidget* parent, const char* text, const std::function<void()>& run) {
  auto* b = new QPushButton(QString::fromUtf8(text), parent);
  // Pressing a button leaves the keyboard focus where it was, so a focused list keeps its
  // highlighted selection while the action runs on it.
  b->setFocusPolicy(Qt::NoFocus);
  // The lambda refers to the caller's function object and does not copy it. An action assigned
  // after the button is built therefore still runs, an empty one does nothing, and the object has
  // to outlive the button.
  QObject::connect(b, &QPushButton::clicked, [&run] {
    if (run) run();
  });
  return b;
}

QLabel* Link(QWidget* parent, const char* text, const std::function<void()>& run) {
  // The anchor needs some target for QLabel to emit linkActivated; the target itself is ignored
  // and run is called, held by reference as in Button.
  auto* l = new QLabel(QStringLiteral("<a href=\"#\">%1</a>").arg(QString::fromUtf8(text)), parent);
  QObject::connect(l, &QLabel::linkActivated, [&run] {
    if (run) run();
  });
  return l;
}

// The least width that shows a control's text whole.
int CompactWidth(QWidget* w) {
  auto* button = qobject_cast<QPushButton*>(w);
  if (!button) return w->sizeHint().width();
  // The text plus 16 pixels, but at least 40: a text 20 pixels wide gives 40, one of 48 gives 64.
  return std::max(40, button->fontMetrics().horizontalAdvance(button->text()) + 16);
}

// Buttons side by side from x at y, 22 pixels high; where the row would pass right, the buttons
// take no more than their texts need.
int Row(std::initializer_list<QWidget*> widgets, int x, int y, bool shown, int right) {
  int wide = x;
  for (QWidget* w : widgets) wide += std::max(64, w->sizeHint().width()) + 4;
  // The last gap does not count. From x 4, hints of 60 and 80 take 64 + 4 and 80 + 4, so wide is
  // 156 and the row ends at 152; it closes up when right is less than that. One decision holds for
  // the whole row, and even compact widths are not cut to right.
  const bool compact = wide - 4 > right;
  for (QWidget* w : widgets) {
    if (!shown) {
      w->hide();
      continue;
    }
    const int width = compact ? CompactWidth(w) : std::max(64, w->sizeHint().width());
    w->setGeometry(x, y, width, 22);
    w->show();
    x += width + 4;
  }
  // The x after the last gap, where a following group can start; for a hidden row, the x passed
  // in.
  return x;
}

}  // namespace

ListAreaLayout ComputeListArea(int state, int width, int height, int share) {
  ListAreaLayout l;
  switch (state) {
    case kTradingPage: {
      // Multiplied in 64 bits, since a share of 1000000 already overflows an int at a height of
      // 2148. The orders take what is left, so rounding loses no pixel: a share of 500000 of 603
      // gives 301 for positions, 3 for the splitter and 299 for orders.
      const int positions = int(std::int64_t(share) * height / 1000000);
      const int orders = height - positions - kListSplitterHeight;
      l.positions = At(0, 0, width, positions);
      l.splitter = At(0, positions, width, kListSplitterHeight);
      l.orders = At(0, positions + kListSplitterHeight, width, orders);
      break;
    }
    case kOrderPage: l.orders = At(0, 0, width, height); break;
    case kPositionPage: l.positions = At(0, 0, width, height); break;
    // Another state returns with changed false, which makes LayOutLists leave the panels as they
    // were.
    default: return l;
  }
  l.changed = true;
  return l;
}

int SplitterShare(int positionHeight, int areaHeight) {
  // The inverse of the split in ComputeListArea: 300 of 600 pixels is 500000. An area without
  // height gives 0 in place of a division by zero.
  return areaHeight > 0 ? int(std::int64_t(positionHeight) * 1000000 / areaHeight) : 0;
}

ListRect InnerPanelRect(int state, int width, int height) {
  return state == kTradingPage ? At(kSideTabWidth, 0, width - kSideTabWidth, height) : At(0, 0, width, height);
}

ListRect ListInPage(int state, int width, int height) {
  return state == kTradingPage ? At(0, 0, width, height) : At(0, kButtonStrip, width, height - kButtonStrip);
}

void ShowPositionRow(TXPListView& list, const EArray<InvestorPosition_Lite>& positions, const STKPTR& stock) {
  if (stock.IsEmpty()) return;
  // Row i of the list is taken to show record i, so the loop stops at the shorter of the two while
  // the list is being filled or emptied.
  for (int i = 0; i < positions.GetCount() && i < list.ItemCount(); ++i) {
    const STKPTR& s = positions.GetData()[i].stock;
    if (s.market == stock.market && s.index == stock.index) list.Tree()->scrollToItem(list.Item(i)->QtItem());
  }
}

// Re-lays the panels out when one of them changes size, unless the area lays them out itself.
class TradeListArea::Filter : public QObject {
 public:
  explicit Filter(TradeListArea& area) : area_(area) {}
  bool eventFilter(QObject* watched, QEvent* e) override {
    // Returns false in every case, so the widget still handles its own event. With resizing_ set,
    // the method that changed the size does the inner layout itself.
    if (e->type() != QEvent::Resize || area_.resizing_) return false;
    if (watched == area_.Panel4) area_.LayOutLists();
    else if (watched == area_.OwnerDrawPanel2) area_.LayOutOrderSide();
    else if (watched == area_.OwnerDrawPanel3) area_.LayOutPositionSide();
    else if (watched == area_.Panel8) area_.LayOutOrderPage();
    else if (watched == area_.Panel16) area_.LayOutPositionPage();
    return false;
  }

 private:
  TradeListArea& area_;
};

TradeListArea::TradeListArea(QWidget* listsArea, TradeListViews& views)
    : Panel4(listsArea), views_(views), filter_(std::make_unique<Filter>(*this)) {
  auto* orders = new SideTabPanel(listsArea, true);
  auto* positions = new SideTabPanel(listsArea, false);
  auto* splitter = new ListSplitter(listsArea);
  OwnerDrawPanel2 = orders;
  OwnerDrawPanel3 = positions;
  Splitter3 = splitter;
  Panel8 = new QWidget(orders);
  Panel16 = new QWidget(positions);
  for (SideTabPanel* p : {orders, positions}) p->tabShown = [this] { return State() == kTradingPage; };
  orders->cancellableOnly = [this] { return views_.CancellableOnly(); };
  orders->onClick = [this](bool lower) { OrderSideTabClicked(lower); };
  orders->onMenu = [this](QPoint at) {
    // A result of 0 means nothing was chosen and the filter stays; 2 is the lower half, another
    // value the upper.
    const int chosen = ShowOrderFilterMenu(views_.CancellableOnly(), plat::HandleOf(OwnerDrawPanel2),
                                                   plat::POINT{at.x(), at.y()});
    if (chosen) OrderSideTabClicked(chosen == 2);
  };
  splitter->onDrag = [this](int dy, bool) {
    const int area = Panel4->height();
    // In an area of 500 the position panel may take 64 to 433 pixels. Below 131 the outer max
    // lifts the upper bound back to 64, because std::clamp is undefined when its upper bound lies
    // under the lower one.
    const int top = std::clamp(OwnerDrawPanel3->height() + dy, kListSplitterMinimum,
                               std::max(kListSplitterMinimum, area - kListSplitterHeight - kListSplitterMinimum));
    if (top == OwnerDrawPanel3->height()) return;
    // The height is set before SplitterMoved, which reads it to store the share; LayOutLists then
    // places both panels and the splitter from that share.
    OwnerDrawPanel3->resize(OwnerDrawPanel3->width(), top);
    SplitterMoved();
    LayOutLists();
  };

  TradeListActions& a = views_.actions;
  XPButton4 = Button(Panel8, "刷新", a.RefreshOrders);
  XPButton1 = Button(Panel8, "撤单", a.CancelSelected);
  XPButton3 = Button(Panel8, "全部撤单", a.CancelAll);
  XPButton30 = Button(Panel8, "改单", a.ModifySelected);
  XPButton40 = Button(Panel8, "快捷平仓", a.CloseSelectedOrders);
  XPButton26 = Button(Panel8, "快捷反手", a.ReverseSelectedOrders);
  XPButton41 = Button(Panel8, "快捷锁仓", a.LockSelectedOrders);
  XPButton21 = Button(Panel16, "刷新", a.RefreshPositions);
  XPButton22 = Button(Panel16, "快捷平仓", a.CloseSelectedPositions);
  XPButton23 = Button(Panel16, "快捷反手", a.ReverseSelectedPositions);
  XPButton24 = Button(Panel16, "快捷锁仓", a.LockSelectedPositions);
  XPButton31 = Button(Panel16, "止损止盈", a.StopsOfSelectedPosition);
  LabelParams = Link(Panel16, "参数设置", a.OpenParameters);
  LabelHelp = Link(Panel16, "帮助", a.OpenHelp);
  for (QWidget* w : {static_cast<QWidget*>(views_.XPRadioButton1), static_cast<QWidget*>(views_.XPRadioButton2),
                     static_cast<QWidget*>(views_.Label13), static_cast<QWidget*>(&views_.XPListView1())})
    w->setParent(Panel8);
  for (QWidget* w : {static_cast<QWidget*>(views_.Label14), static_cast<QWidget*>(&views_.XPListView3())})
    w->setParent(Panel16);
  // The quick operations of the order page stay hidden until asked for.
  for (QPushButton* b : {XPButton40, XPButton26, XPButton41}) b->setVisible(false);

  TXPListView* lists[] = {&views_.XPListView1(), &views_.XPListView3()};
  for (int i = 0; i < 2; ++i) {
    QTreeWidget* tree = lists[i]->Tree();
    tree->setContextMenuPolicy(Qt::CustomContextMenu);
    const bool orderList = i == 0;
    QObject::connect(tree, &QWidget::customContextMenuRequested, tree, [this, tree, orderList](const QPoint& at) {
      // An item view reports the menu position in the coordinates of its viewport, not of the
      // tree, so mapping through the tree would be off by the header and frame.
      const QPoint global = tree->viewport()->mapToGlobal(at);
      const plat::POINT p{global.x(), global.y()};
      if (orderList) ShowOrderListMenu(views_.actions, plat::HandleOf(Panel8), p);
      else ShowPositionListMenu(views_.actions, plat::HandleOf(Panel16), p);
    });
  }
  // Installed once the panels and buttons exist, because a resize event reaching the filter
  // earlier would run a layout over pointers not yet set.
  for (QWidget* w : {Panel4, OwnerDrawPanel2, OwnerDrawPanel3, Panel8, Panel16}) w->installEventFilter(filter_.get());
  // pageState and positionShare cannot be set yet, so this first layout is the trading page split
  // in half. Setting them later takes effect at the next LayOutLists.
  LayOutLists();
}

// The panels go with the area: their buttons run the actions of the views, which go next.
TradeListArea::~TradeListArea() {
  for (QPointer<QWidget>& w : owned_) delete w.data();
}

int TradeListArea::State() const { return pageState ? pageState() : kTradingPage; }

int TradeListArea::Share() const { return positionShare ? *positionShare : 500000; }

void TradeListArea::LayOutLists() {
  const ListAreaLayout l = ComputeListArea(State(), Panel4->width(), Panel4->height(), Share());
  if (!l.changed) return;
  // Placing the panels raises resize events; the flag holds the filter back until all three have
  // their final geometry, and the inner layouts are then called once each for the panels shown.
  resizing_ = true;
  Place(OwnerDrawPanel3, l.positions);
  Place(Splitter3, l.splitter);
  Place(OwnerDrawPanel2, l.orders);
  resizing_ = false;
  if (l.orders.shown) LayOutOrderSide();
  if (l.positions.shown) LayOutPositionSide();
}

void TradeListArea::LayOutOrderSide() {
  PlaceInner(OwnerDrawPanel2, Panel8);
  LayOutOrderPage();
}

void TradeListArea::LayOutPositionSide() {
  PlaceInner(OwnerDrawPanel3, Panel16);
  LayOutPositionPage();
}

void TradeListArea::PlaceInner(QWidget* outer, QWidget* inner) {
  // The former value is put back, not false, so a call made while an outer placement is under way
  // does not end its protection.
  const bool was = resizing_;
  resizing_ = true;
  Place(inner, InnerPanelRect(State(), outer->width(), outer->height()));
  resizing_ = was;
  // The side tab depends on the page state, so the panel repaints even when its size stayed the
  // same.
  outer->update();
}

void TradeListArea::LayOutOrderPage() {
  const int state = State();
  const ListRect list = ListInPage(state, Panel8->width(), Panel8->height());
  views_.XPListView1().setGeometry(list.x, list.y, list.w, list.h);
  const bool page = state != kTradingPage;
  const int right = Panel8->width() - 4;
  int x = Row({views_.XPRadioButton1, views_.XPRadioButton2}, 4, 2, page, right);
  Row({XPButton4, XPButton1, XPButton3, XPButton30}, x + 8, 2, page, right);
  // On the order page these three are left as they are, since Row is not given them; the trading
  // page has no button strip and hides them.
  if (!page) for (QPushButton* b : {XPButton40, XPButton26, XPButton41}) b->hide();
  views_.Label13->setGeometry(4, 26, std::max(0, Panel8->width() - 8), 18);
  views_.Label13->setVisible(page);
}

void TradeListArea::LayOutPositionPage() {
  const int state = State();
  const ListRect list = ListInPage(state, Panel16->width(), Panel16->height());
  views_.XPListView3().setGeometry(list.x, list.y, list.w, list.h);
  const bool page = state != kTradingPage;
  // The links follow the buttons: when both would pass right, the buttons close up first.
  const int right = Panel16->width() - 4;
  // The width the links need, with 8 pixels before them. Two links of 64 need 144, so in a panel
  // 600 wide the buttons must end by 452; the links then start at 464 at the latest and end at
  // 596, which is right.
  int links = 8;
  for (QWidget* w : {LabelParams, LabelHelp}) links += std::max(64, w->sizeHint().width()) + 4;
  const int x = Row({XPButton21, XPButton22, XPButton23, XPButton24, XPButton31}, 4, 2, page, right - links);
  Row({LabelParams, LabelHelp}, x + 8, 2, page, right);
  views_.Label14->setGeometry(4, 26, std::max(0, Panel16->width() - 8), 18);
  views_.Label14->setVisible(page);
}

void TradeListArea::SplitterMoved() {
  const int share = SplitterShare(OwnerDrawPanel3->height(), Panel4->height());
  if (positionShare) *positionShare = share;
}

void TradeListArea::OrderSideTabClicked(bool lowerHalf) {
  QRadioButton* chosen = lowerHalf ? views_.XPRadioButton2 : views_.XPRadioButton1;
  // setChecked does not emit clicked, so the action is run by hand below, also when this half was
  // already chosen. The button is checked first so that the action finds the new choice.
  chosen->setChecked(true);
  if (views_.actions.OnOrderRadioClick) views_.actions.OnOrderRadioClick();
  OwnerDrawPanel2->update();
}

}  // namespace zenterm
