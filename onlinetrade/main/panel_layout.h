// The quote board over the trading panel: which of the two keeps its height while the other
// takes what the window gives, and the heights the main timer keeps them at.
#pragma once

#include <utility>

namespace deltrex {

// The order pages never get shorter than this while the board shares the window with them.
inline constexpr int kOrderPagesMinHeight = 350;
// "限制行情代码显示个数": the board stays between these heights.
inline constexpr int kBoardMinHeight = 120, kBoardMaxHeight = 270;
// A board shorter than this gives the window's changes to itself again.
inline constexpr int kBoardSwapHeight = 266;

struct PanelDock {
  bool TradeDocked = true;    // the trading panel keeps its height, the board takes the rest
  bool SwapPending = false;   // the order pages reached their minimum: the board gives way next
};

// One tick of the dock: with the limit, a tall board keeps its height and the trading panel
// takes the rest until the order pages are down to their minimum; then, one tick later, the
// trading panel keeps its height and the board shrinks. Without the limit the trading panel
// always keeps its height. A hidden board leaves the dock alone.
void NextPanelDock(PanelDock& dock, bool limitOn, bool boardVisible, int pricePagesHeight, int orderPagesHeight);

// The board's and the trading panel's heights in `total` pixels: the docked one keeps its
// current height, the other fills the rest; the board keeps within [boardMin, boardMax] and
// leaves the trading panel at least tradeMin where the total allows.
std::pair<int, int> DockedHeights(const PanelDock& dock, int total, int board, int trade, int boardMin, int boardMax,
                                  int tradeMin);

}  // namespace deltrex
