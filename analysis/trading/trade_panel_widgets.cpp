/*
 * Builds the trading panel's Qt widgets and handles painting and mouse input for the floating
 * frame and the bar above the docked panel. State is asked for and events are reported through
 * std::function members that the owner fills in; while they are unset, the frame counts as docked
 * and the link as up. The constructor makes only Panel7 and Splitter2. BuildTradingPages makes the
 * rest as descendants of Panel7, so those pointers are usable only after it and die with that
 * panel.
 */
#include "analysis/trading/trade_panel_widgets.h"

#include "analysis/trading/trade_order_panel.h"

#include <QMouseEvent>
#include <QPainter>
#include <QRegularExpression>
#include <QRegularExpressionValidator>

#include <algorithm>
#include <utility>

#include "analysis/trading/trade_panel.h"
#include "analysis/trading/trade_panel_captions.h"
#include "platform/text.h"

namespace zenterm {
namespace {

QString Q(const char* utf8) { return QString::fromUtf8(utf8); }

}  // namespace

// The parent owns the page. It starts hidden and appears only once a layout has given it a place.
QWidget* MakePanelPage(QWidget* parent, const char* name) {
  auto* page = new QWidget(parent);
  page->setObjectName(name);
  page->hide();
  return page;
}

QPushButton* MakePanelButton(QWidget* parent, const char* name, const char* caption) {
  auto* button = new QPushButton(Q(caption), parent);
  button->setObjectName(name);
  return button;
}

QLabel* MakePanelLabel(QWidget* parent, const char* name, const char* caption) {
  auto* label = new QLabel(Q(caption), parent);
  label->setObjectName(name);
  return label;
}

TradePanelFrame::TradePanelFrame(QWidget* parent) : QWidget(parent) {
  setObjectName("Panel7");
  // Without tracking, Qt reports moves only while a button is held, and the cursor would not
  // change on hover.
  setMouseTracking(true);
  setAutoFillBackground(false);
}

void TradePanelFrame::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const QRect r = rect();
  if (!docked || docked()) {
    p.fillRect(r, Qt::white);
    return;
  }
  // Three frames from the outside in, then the title band and the panel's colour.
  const QColor frames[3] = {QColor(0, 19, 140), QColor(0, 30, 160), QColor(0, 72, 241)};
  QRect inner = r;
  for (const QColor& c : frames) {
    p.setPen(c);
    // Drawn with a one pixel pen, drawRect reaches one pixel past the rectangle's width and
    // height, hence the -1. Three rounds give the 3 pixel border that TradePanelHitTest expects.
    p.drawRect(inner.adjusted(0, 0, -1, -1));
    inner.adjust(1, 1, -1, -1);
  }
  // 21 pixels below the 3 pixel border end at 24, the limit up to which TradePanelHitTest reports
  // the title. Change both together.
  p.fillRect(QRect(inner.left(), inner.top(), inner.width(), 21), QColor(0, 72, 241));
  p.fillRect(QRect(inner.left(), inner.top() + 21, inner.width(), std::max(0, inner.height() - 21)), Qt::white);
  QFont font(Q("宋体"));
  font.setPixelSize(12);
  font.setBold(true);
  p.setFont(font);
  const int state = connectionState ? connectionState() : 0;
  QString text;
  // A broken link replaces the title with a red message: -1 while reconnecting, -2 when the server
  // ended the session, and any other negative value for a failed new login.
  if (state < 0) {
    p.setPen(QColor(255, 0, 0));
    text = Q(state == -1   ? "交易服务器已断开。正在自动重连，请等待..."
             : state == -2 ? "您已被交易服务器断开。"
                           : "重新登录时出现错误。");
  } else {
    p.setPen(QColor(255, 255, 255));
    // Cut after the conversion, so the limit counts UTF-16 units and cannot split a UTF-8
    // sequence.
    text = QString::fromUtf8(title ? title() : std::string()).left(63);
  }
  // drawText takes the baseline at a point, so adding the ascent puts the top of the text 5 pixels
  // into the band.
  p.drawText(QPoint(inner.left() + 4, inner.top() + 5 + p.fontMetrics().ascent()), text);
}

void TradePanelFrame::resizeEvent(QResizeEvent*) {
  if (onResize) onResize();
}

void TradePanelFrame::mousePressEvent(QMouseEvent* e) {
  const bool isDocked = !docked || docked();
  // The hit code doubles as the drag mode until the release. Code 1 becomes 0, no drag, and since
  // a docked panel always gives 1 it cannot be dragged.
  dragCode_ = TradePanelHitTest(int(e->position().x()), int(e->position().y()), width(), height(), isDocked);
  if (dragCode_ == 1) dragCode_ = 0;
  // Global coordinates, because the widget moves under the mouse and local ones would shift with
  // it.
  dragStart_ = e->globalPosition().toPoint();
  startGeometry_ = geometry();
}

void TradePanelFrame::mouseMoveEvent(QMouseEvent* e) {
  const bool isDocked = !docked || docked();
  // No drag is running, so the move only picks the cursor for the spot under the mouse.
  if (!dragCode_) {
    switch (TradePanelHitTest(int(e->position().x()), int(e->position().y()), width(), height(), isDocked)) {
      case 2: setCursor(Qt::SizeAllCursor); break;
      case 10: case 11: setCursor(Qt::SizeHorCursor); break;
      case 12: case 15: setCursor(Qt::SizeVerCursor); break;
      case 13: case 17: setCursor(Qt::SizeFDiagCursor); break;
      case 14: case 16: setCursor(Qt::SizeBDiagCursor); break;
      default: unsetCursor();
    }
    return;
  }
  // The floating frame moves by its title band and sizes by its borders, never below 320 x 265.
  const QPoint d = e->globalPosition().toPoint() - dragStart_;
  // Each move starts again from the geometry at the press, so rounding does not add up and an edge
  // held at the minimum rejoins the mouse when it comes back.
  QRect g = startGeometry_;
  constexpr int kMinW = 320, kMinH = 265;
  if (dragCode_ == 2) {
    g.translate(d);
  } else {
    // QRect's right is left + width - 1, hence the + 1. From left 100 and right 499, dragging 200
    // to the right gives min(300, 180), so left is 180 and the width exactly 320. A corner code
    // matches one horizontal and one vertical line and sizes both ways.
    if (dragCode_ == 10 || dragCode_ == 13 || dragCode_ == 16) g.setLeft(std::min(g.left() + d.x(), g.right() - kMinW + 1));
    if (dragCode_ == 11 || dragCode_ == 14 || dragCode_ == 17) g.setRight(std::max(g.right() + d.x(), g.left() + kMinW - 1));
    if (dragCode_ == 12 || dragCode_ == 13 || dragCode_ == 14) g.setTop(std::min(g.top() + d.y(), g.bottom() - kMinH + 1));
    if (dragCode_ == 15 || dragCode_ == 16 || dragCode_ == 17) g.setBottom(std::max(g.bottom() + d.y(), g.top() + kMinH - 1));
  }
  setGeometry(g);
}

void TradePanelFrame::mouseReleaseEvent(QMouseEvent*) { dragCode_ = 0; }

TradePanelSplitter::TradePanelSplitter(QWidget* parent) : QWidget(parent) {
  setObjectName("Splitter2");
  setCursor(Qt::SizeVerCursor);
  setFixedHeight(10);
}

void TradePanelSplitter::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), palette().window());
  const int state = connectionState ? connectionState() : 0;
  if (state >= 0) return;
  QFont font(Q("宋体"));
  font.setPixelSize(15);
  p.setFont(font);
  p.setPen(QColor(255, 0, 0));
  p.drawText(QRect(2, 0, width() - 4, height()), Qt::AlignVCenter | Qt::AlignLeft,
             Q(state == -1   ? "交易服务器已断开。正在自动重连，请等待..."
               : state == -2 ? "您已被交易服务器断开。"
                             : "重新登录时出现错误。"));
}

void TradePanelSplitter::mousePressEvent(QMouseEvent* e) { dragY_ = int(e->globalPosition().y()); }

void TradePanelSplitter::mouseMoveEvent(QMouseEvent* e) {
  if (!(e->buttons() & Qt::LeftButton)) return;
  const int y = int(e->globalPosition().y());
  // Screen y grows downwards, so a move from 500 to 490 reports 10, upwards.
  if (onDrag) onDrag(dragY_ - y);
  // Moving the start along makes each report the step since the last one, not the whole distance.
  dragY_ = y;
}

TradePanelWidgets::TradePanelWidgets(QWidget* parent) {
  Panel7 = new TradePanelFrame(parent);
  // The guard turns null by itself if the parent deletes the panel first.
  panelGuard = Panel7;
  Splitter2 = new TradePanelSplitter(parent);
  Splitter2->hide();
  splitterGuard = Splitter2;
}

void TradePanelWidgets::BuildTradingPages() {
  Panel21 = MakePanelPage(Panel7, "Panel21");
  BuildTreeAndTabs();
  // The places the trading pages are made in.
  const std::pair<QWidget**, const char*> places[] = {{&Panel4, "Panel4"},
                                                      {&Panel14, "Panel14"},
                                                      {&XPTabControl2, "XPTabControl2"},
                                                      {&XPTabControl3, "XPTabControl3"},
                                                      {&XPTabControl4, "XPTabControl4"},
                                                      {&XPTabControl5, "XPTabControl5"}};
  // The array holds the addresses of the members, so the loop fills in the members themselves.
  for (auto [place, name] : places) *place = MakePanelPage(Panel7, name);
  BuildPanelButtons();
}

void TradePanelWidgets::BuildTreeAndTabs() {
  XPTreeView1 = new QListWidget(Panel7);
  XPTreeView1->setObjectName("XPTreeView1");
  // The order is fixed by ComputeTradeLayout, whose tab index is used as the row here and as the
  // tab below. The last node, 关闭交易, is row 10 and has no tab.
  for (const char* node : {"交易", "当日委托", "当日成交", "持仓", "条件单", "查询", "事件日志", "参数设置", "帮助及说明",
                           "银期转帐", "关闭交易"})
    XPTreeView1->addItem(Q(node));
  // CurrentLayout reads this width and the tab strip's height back, so changing either moves the
  // pages with it.
  XPTreeView1->setFixedWidth(120);
  XPTreeView1->hide();
  XPTabControl1 = new QTabBar(Panel7);
  XPTabControl1->setObjectName("XPTabControl1");
  XPTabControl1->setExpanding(false);
  XPTabControl1->setDrawBase(false);
  XPTabControl1->setFocusPolicy(Qt::StrongFocus);
  for (const char* tab : {"F1 交易", "F2 当日委托", "F3 当日成交", "F4 持仓", "F5 条件单", "F6 查询", "F7 事件日志",
                          "F8 参数设置", "F9 帮助及说明", "￥ 银期转帐"})
    XPTabControl1->addTab(Q(tab));
  XPTabControl1->setFixedHeight(22);
  XPTabControl1->hide();
}

void TradePanelWidgets::BuildPanelButtons() {
  // The main and the simple order panel both exist from the start; a layout shows at most one of
  // them.
  for (TOwnerDrawPanel** panel : {&Panel12, &Panel1012}) {
    *panel = new TOwnerDrawPanel(Panel7);
    (*panel)->setObjectName(panel == &Panel12 ? "Panel12" : "Panel1012");
    (*panel)->SetColor(clWhite);
    (*panel)->hide();
  }
  XPButton48 = new TXPButton(Panel7);
  XPButton48->setObjectName("XPButton48");
  // Reads collapseTag at each paint, so a new value needs only a repaint. The lambda holds this,
  // which stays valid because the destructor deletes Panel7 and the button with it.
  XPButton48->OnDrawCaption = [this](TObject*, plat::HDC dc, plat::RECT& r) {
    DrawCollapseChevron(dc, r, collapseTag != 0);
  };
  XPButton48->hide();
  Panel20 = MakePanelPage(Panel7, "Panel20");
  SpeedButton1 = MakePanelButton(Panel20, "SpeedButton1", "×");
  SpeedButton1->setToolTip(Q("关闭"));
  SpeedButton2 = MakePanelButton(Panel20, "SpeedButton2", "_");
  SpeedButton2->setToolTip(Q("隐藏"));
  SpeedButton3 = MakePanelButton(Panel20, "SpeedButton3", "□");
  SpeedButton3->setToolTip(Q("浮动"));
  for (int i = 0; i < 3; ++i) {
    QPushButton* b = i == 0 ? SpeedButton1 : i == 1 ? SpeedButton2 : SpeedButton3;
    // Squares of 18 pixels stacked downwards, at y 0, 18 and 36.
    b->setGeometry(0, i * 18, 18, 18);
  }
}

TradePanelWidgets::~TradePanelWidgets() {
  // A guard is null when the widget has already gone with its parent, and deleting null does
  // nothing, so neither is deleted twice.
  delete splitterGuard.data();
  delete panelGuard.data();
}

}  // namespace zenterm
