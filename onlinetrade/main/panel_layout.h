// The quote board over the trading panel: which of the two keeps its height while the other
// takes what the window gives, and the heights the main timer keeps them at.
#pragma once

namespace deltrex {

// The order pages never get shorter than this while the board shares the window with them.
inline constexpr int kOrderPagesMinHeight = 350;
// "限制行情代码显示个数": the board stays between these heights.
inline constexpr int kBoardMinHeight = 120, kBoardMaxHeight = 270;
// Quote pages under this height mean the window has pressed the board below its maximum, and the
// trading panel keeps its height again. It sits 4 pixels under the maximum so a board held at
// the maximum, give or take a frame's width around its pages, still counts as full.
inline constexpr int kBoardSwapHeight = kBoardMaxHeight - 4;

struct PanelDock {
  bool TradeDocked = true;    // the trading panel keeps its height, the board takes the rest
  bool SwapPending = false;   // the order pages reached their minimum: the board gives way next
};

// One tick of the dock: with the limit, a tall board keeps its height and the trading panel
// takes the rest until the order pages are down to their minimum; then, one tick later, the
// trading panel keeps its height and the board shrinks. Without the limit the trading panel
// always keeps its height. A hidden board leaves the dock alone.
void NextPanelDock(PanelDock& dock, bool limitOn, bool boardVisible, int pricePagesHeight, int orderPagesHeight);

// The board's height in `total` pixels shared with the trading panel: its current height kept
// within [boardMin, boardMax], leaving the trading panel at least tradeMin where the total allows.
int BoardHeight(int total, int board, int boardMin, int boardMax, int tradeMin);

}  // namespace deltrex
