// The trading panel's widgets by their form names: the panel Panel7 with its floating frame, the
// review page and the places of the trading pages. Private to the trading panel's sources. GUI
// thread only.
#pragma once

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTabBar>
#include <QTextBrowser>
#include <QWidget>

#include <array>
#include <functional>
#include <string>

#include "analysis/controls/owner_draw_panel.h"
#include "analysis/controls/xp_button.h"

namespace zenterm {

// Panel7: paints the floating frame and its title, answers the frame's hit codes with the move
// and size cursors, and lays its pages out when its size changes.
class TradePanelFrame : public QWidget {
 public:
  explicit TradePanelFrame(QWidget* parent);
  std::function<void()> onResize;
  std::function<bool()> docked;
  std::function<int()> connectionState;   // the trade link; below 0 it is down
  std::function<std::string()> title;

 protected:
  void paintEvent(QPaintEvent*) override;
  void resizeEvent(QResizeEvent*) override;
  void mousePressEvent(QMouseEvent*) override;
  void mouseMoveEvent(QMouseEvent*) override;
  void mouseReleaseEvent(QMouseEvent*) override;

 private:
  int dragCode_ = 0;
  QPoint dragStart_;
  QRect startGeometry_;
};

// Splitter2: the bar above the docked panel. Dragging it sizes the panel (never below 214
// pixels); while the trade link is down it is 22 pixels high and says so in red.
class TradePanelSplitter : public QWidget {
 public:
  explicit TradePanelSplitter(QWidget* parent);
  std::function<int()> connectionState;      // the trade link; below 0 it is down
  std::function<void(int delta)> onDrag;     // pixels the bar moved up

 protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent*) override;
  void mouseMoveEvent(QMouseEvent*) override;

 private:
  int dragY_ = 0;
};

class TradePanelWidgets {
 public:
  explicit TradePanelWidgets(QWidget* parent);
  ~TradePanelWidgets();

  TradePanelFrame* Panel7;
  TradePanelSplitter* Splitter2;
  QPointer<QWidget> splitterGuard;
  // Panel7 goes with the frame's window when that goes first.
  QPointer<QWidget> panelGuard;
  // Review page: its list and buttons are the review page's own (login_review.h).
  QWidget* Panel21;
  // Trading pages, tree and tab strip, order panels and the panel's own buttons.
  QListWidget* XPTreeView1;
  QTabBar* XPTabControl1;     // tabs 0..9 stand for the tree's nodes 0..9
  QWidget* Panel4;
  QWidget* Panel14;
  QWidget* XPTabControl2;
  QWidget* XPTabControl3;
  QWidget* XPTabControl4;
  QWidget* XPTabControl5;
  TOwnerDrawPanel* Panel12;
  TOwnerDrawPanel* Panel1012;
  // "<": collapses the order panel; its chevron points right while collapseTag is 1.
  TXPButton* XPButton48;
  int collapseTag = 0;
  QWidget* Panel20;
  QPushButton* SpeedButton1;   // 关闭
  QPushButton* SpeedButton2;   // 隐藏
  QPushButton* SpeedButton3;   // 浮动

  // The pages after the login and message pages (which the login page makes in Panel7 first).
  void BuildTradingPages();

 private:
  void BuildTreeAndTabs();
  void BuildPanelButtons();
};

// The panel's widgets of a form name; pages start hidden.
QWidget* MakePanelPage(QWidget* parent, const char* name);
QPushButton* MakePanelButton(QWidget* parent, const char* name, const char* caption);
QLabel* MakePanelLabel(QWidget* parent, const char* name, const char* caption);

}  // namespace zenterm
