#include "onlinetrade/main/panel_layout.h"

#include <algorithm>

namespace deltrex {

void NextPanelDock(PanelDock& dock, bool limitOn, bool boardVisible, int pricePagesHeight, int orderPagesHeight) {
  if (!boardVisible) return;
  if (!limitOn) {
    dock.TradeDocked = true;
    return;
  }
  if (pricePagesHeight < kBoardSwapHeight || dock.SwapPending) {
    dock.SwapPending = false;
    dock.TradeDocked = true;
    return;
  }
  if (orderPagesHeight == kOrderPagesMinHeight) dock.SwapPending = true;
  dock.TradeDocked = false;
}

std::pair<int, int> DockedHeights(const PanelDock& dock, int total, int board, int trade, int boardMin, int boardMax,
                                  int tradeMin) {
  int height = dock.TradeDocked ? total - trade : board;
  const int high = std::max(boardMin, std::min(boardMax, total - tradeMin));
  height = std::clamp(height, boardMin, high);
  return {height, total - height};
}

}  // namespace deltrex
