// The quote board's height limit, kept by the main timer on every tick.
#include <QHeaderView>
#include <QPoint>
#include <QSplitter>

#include "onlinetrade/main/main_window.h"
#include "onlinetrade/main/quote_board.h"
#include "onlinetrade/protocol/new_list.h"

namespace deltrex {

void TfrmMain::KeepPanelLayout() {
  if (!ShowPriceLimit || !pnlPriceList || !pnlPriceList->isVisible()) return;
  QWidget* page = PageControlPrice->currentWidget();
  TCustomNewList* list = page ? page->findChild<TCustomNewList*>() : nullptr;
  if (!list || !list->isVisible()) return;
  const QList<int> sizes = SplitterPrice->sizes();
  if (sizes.size() < 2) return;
  // Everything of the panel above the list's rows: tabs, header and frames.
  const int chrome = list->mapTo(pnlPriceList, QPoint(0, 0)).y() + list->height() - list->viewport()->height();
  const int bounded = LimitedBoardHeight(sizes[0], chrome, list->verticalHeader()->defaultSectionSize());
  if (bounded >= sizes[0]) return;
  // The trading panel takes what the board gives up.
  SplitterPrice->setSizes({bounded, sizes[1] + sizes[0] - bounded});
}

}  // namespace deltrex
