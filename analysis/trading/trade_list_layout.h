// How the order and position lists share the lists area: positions above a draggable splitter and
// orders below on the trading page (the positions' share of the height kept in millionths), one
// list alone on the order and position pages, the side tabs on the trading page, and the buttons
// above each list on their own pages. GUI thread only.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include <QPointer>
#include <QWidget>

#include "analysis/core/market_records.h"
#include "analysis/trading/trade_lists.h"
#include "analysis/trading/trade_list_menus.h"

class QLabel;
class QPushButton;

namespace zenterm {

class TXPListView;
class TradeListViews;

struct ListRect {
  int x = 0, y = 0, w = 0, h = 0;
  bool shown = false;
  bool operator==(const ListRect&) const = default;
};

// The panels of the lists area in a page state; changed false: the state leaves them alone.
struct ListAreaLayout {
  bool changed = false;
  ListRect positions, splitter, orders;   // OwnerDrawPanel3, Splitter3, OwnerDrawPanel2
};
ListAreaLayout ComputeListArea(int state, int width, int height, int share);
// The positions' share in millionths after the splitter left them `positionHeight` pixels.
int SplitterShare(int positionHeight, int areaHeight);
// The inner panel (Panel8, Panel16) inside its side-tab panel.
ListRect InnerPanelRect(int state, int width, int height);
// The list inside its inner panel; the buttons and hint above it show where it starts lower.
ListRect ListInPage(int state, int width, int height);
constexpr int kListSplitterMinimum = 64;
constexpr int kListSplitterHeight = 3;

// Scrolls every position row of the instrument into view, the last one winning.
void ShowPositionRow(TXPListView& list, const EArray<InvestorPosition_Lite>& positions, const STKPTR& stock);

// The panels, splitter and buttons of the lists area, built around the lists of TradeListViews.
class TradeListArea {
 public:
  TradeListArea(QWidget* listsArea, TradeListViews& views);
  ~TradeListArea();
  TradeListArea(const TradeListArea&) = delete;
  TradeListArea& operator=(const TradeListArea&) = delete;

  // The trading panel's state and its PPercent; without them the area behaves as on the trading page.
  std::function<int()> pageState;
  int* positionShare = nullptr;

  void LayOutLists();
  void LayOutOrderSide();
  void LayOutPositionSide();
  void LayOutOrderPage();
  void LayOutPositionPage();
  // The splitter left the position panel this high.
  void SplitterMoved();
  // Side-tab clicks and its menu: lower (可撤单) or upper half (全部).
  void OrderSideTabClicked(bool lowerHalf);

  QWidget* Panel4;
  QWidget* OwnerDrawPanel2;
  QWidget* OwnerDrawPanel3;
  QWidget* Panel8;
  QWidget* Panel16;
  QWidget* Splitter3;
  QPushButton *XPButton1, *XPButton3, *XPButton30, *XPButton4, *XPButton40, *XPButton26, *XPButton41;
  QPushButton *XPButton21, *XPButton22, *XPButton23, *XPButton24, *XPButton31;
  QLabel *LabelParams, *LabelHelp;

 private:
  int State() const;
  // The inner panel in its side-tab panel, its own resize handler left to the caller.
  void PlaceInner(QWidget* outer, QWidget* inner);
  int Share() const;
  TradeListViews& views_;
  bool resizing_ = false;
  class Filter;
  std::unique_ptr<Filter> filter_;
  std::vector<QPointer<QWidget>> owned_;
};

}  // namespace zenterm
