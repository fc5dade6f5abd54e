/*
 * Works out from plain heights which panel is docked after a tick and how tall the board may be;
 * the caller keeps the PanelDock between ticks.
 */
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

int BoardHeight(int total, int board, int boardMin, int boardMax, int tradeMin) {
  // The outer max keeps clamp's bounds in order: total 400 with tradeMin 350 leaves 50, so high
  // becomes boardMin, say 120.
  const int high = std::max(boardMin, std::min(boardMax, total - tradeMin));
  return std::clamp(board, boardMin, high);
}

}  // namespace deltrex
