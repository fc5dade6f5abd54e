// The panels the main timer keeps on every tick: the quote board over the trading panel, with
// "限制行情代码显示个数" bounding the board's height. The splitter's stretch stands for which
// panel is docked: the docked one keeps its height when the window changes.
#include <QSplitter>
#include <QTabWidget>

#include "onlinetrade/main/main_window.h"
#include "onlinetrade/main/panel_layout.h"

namespace deltrex {

void TfrmMain::SetBoardBounds() {
  // Without the limit the board loses only its maximum.
  pnlPriceList->setMinimumHeight(kBoardMinHeight);
  pnlPriceList->setMaximumHeight(Depth().ShowPriceLimit ? kBoardMaxHeight : QWIDGETSIZE_MAX);
}

void TfrmMain::ShowBoard(bool on) {
  model_.ticket.normal.quoteBoard.Visible = on;   // normal ticket: without quotes the code check gives the price
  pnlPriceList->setVisible(on);
  // Without the board the window's own height rules the trading panel.
  PageControlHalvix->setMinimumHeight(on ? kOrderPagesMinHeight : 0);
}

void TfrmMain::KeepPanelLayout() {
  if (!pnlPriceList || !SplitterPrice || SplitterPrice->count() < 2) return;
  const bool boardVisible = !pnlPriceList->isHidden();
  NextPanelDock(panelDock_, Depth().ShowPriceLimit, boardVisible, PageControlPrice->height(), PageControlHalvix->height());
  if (!boardVisible) return;
  SplitterPrice->setStretchFactor(0, panelDock_.TradeDocked ? 1 : 0);
  SplitterPrice->setStretchFactor(1, panelDock_.TradeDocked ? 0 : 1);
  const QList<int> sizes = SplitterPrice->sizes();
  if (sizes.size() < 2) return;
  const int total = sizes[0] + sizes[1];
  const int tradeMin = std::max(pnlTrade->minimumHeight(), pnlTrade->minimumSizeHint().height());
  const int board =
      BoardHeight(total, sizes[0], pnlPriceList->minimumHeight(), pnlPriceList->maximumHeight(), tradeMin);
  // Set even when unchanged: the splitter lays out again after a stretch change from the sizes it
  // was last given.
  SplitterPrice->setSizes({board, total - board});
}

}  // namespace deltrex
