// The trading panel's widgets by their form names: the panel Panel7 with its floating frame, the
// login page, the message page, the review page and the places of the trading pages. Private to
// the trading panel's sources. GUI thread only.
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
  std::function<int()> connectionState;   // Splitter2.Tag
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
  std::function<int()> connectionState;      // Splitter2.Tag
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
  // Login page.
  QWidget* Panel11;
  QLabel* Label26;
  QListWidget* XPListBox1;
  QLabel* Label7;
  QLineEdit* XPEdit4;
  QLabel* Label8;
  QLineEdit* XPEdit5;
  QCheckBox* XPCheckBox1;
  QPushButton* XPButton5;
  QPushButton* XPButton6;
  QLabel* Label10;
  QLabel* Label27;
  std::array<QPushButton*, 11> keypad{};   // XPButton7..XPButton16, XPButton17 "←退格"
  std::uint32_t label10Color = 0xFF0000;
  // Message page.
  QWidget* Panel13;
  QTextBrowser* XPRichEdit1;
  QPushButton* XPButton19;
  QPushButton* XPButton18;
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

  // Places the login page's controls with the block from the server list to the keypad's right
  // edge centred in the page.
  void Panel11Resize();
  // The message page's buttons and text for the panel state.
  void Panel13Resize(int state);
  void SetLabel10(const std::string& utf8, std::uint32_t color);
  // The message page's text (GBK bytes of a file) with its web addresses made links, which
  // open in the desktop's browser.
  void ShowText(const std::string& gbk);
};

}  // namespace zenterm
