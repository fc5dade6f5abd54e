// The panels the main timer keeps on every tick: the quote board over the trading panel, with
// "限制行情代码显示个数" bounding the board's height. The splitter's stretch stands for which
// panel is docked: the docked one keeps its height when the window changes.
#include <QLayout>
#include <QSplitter>
#include <QTabWidget>
#include <QVBoxLayout>

#include "onlinetrade/main/main_window.h"
#include "onlinetrade/main/panel_layout.h"
#include "onlinetrade/protocol/new_list.h"

namespace deltrex {

void TfrmMain::BuildPanelLayout() {
  // The quote lists fill their pages, so the board's height decides how many rows show.
  for (const char* name : {"TabSSelectedPrice", "TabSShPrice", "TabSDlPrice", "TabSZzPrice", "TabSSjPrice"}) {
    QWidget* page = Page(name);
    if (!page || page->layout()) continue;
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    for (QObject* child : page->children())
      if (auto* list = dynamic_cast<TCustomNewList*>(child)) layout->addWidget(list);
  }
}

void TfrmMain::KeepPanelLayout() {
  if (!pnlPriceList || !SplitterPrice || SplitterPrice->count() < 2) return;
  const bool boardVisible = !pnlPriceList->isHidden();
  // Without the board the window's own height rules the trading panel.
  PageControlHalvix->setMinimumHeight(boardVisible ? kOrderPagesMinHeight : 0);
  for (QWidget* w : {pnlPriceList, static_cast<QWidget*>(PageControlPrice)}) {
    if (ShowPriceLimit) {
      w->setMinimumHeight(kBoardMinHeight);
      w->setMaximumHeight(kBoardMaxHeight);
    } else {
      w->setMaximumHeight(QWIDGETSIZE_MAX);
    }
  }
  NextPanelDock(panelDock_, ShowPriceLimit, boardVisible, PageControlPrice->height(), PageControlHalvix->height());
  if (!boardVisible) return;
  SplitterPrice->setStretchFactor(0, panelDock_.TradeDocked ? 1 : 0);
  SplitterPrice->setStretchFactor(1, panelDock_.TradeDocked ? 0 : 1);
  const QList<int> sizes = SplitterPrice->sizes();
  if (sizes.size() < 2) return;
  const int tradeMin = std::max(pnlTrade->minimumHeight(), pnlTrade->minimumSizeHint().height());
  const auto [board, trade] = DockedHeights(panelDock_, sizes[0] + sizes[1], sizes[0], sizes[1],
                                            pnlPriceList->minimumHeight(), pnlPriceList->maximumHeight(), tradeMin);
  // Set even when unchanged: the splitter lays out again after a stretch change from the sizes it
  // was last given.
  SplitterPrice->setSizes({board, trade});
}

}  // namespace deltrex
