/*
 * Forwards the feed's row updates, repaints and visibility questions to the futures and
 * combination boards. While a board's pointer is null, its updates are dropped and it counts as
 * not visible.
 */
#include "orderclient/windows/board_feed_bridge.h"

#include "orderclient/windows/combination_board.h"
#include "orderclient/windows/quote_board_window.h"

namespace corvord {

bool BoardsOnFeed::FuturesBoardVisible() const { return futures_ && futures_->isVisible(); }

void BoardsOnFeed::UpdateFuturesRow(RecSingleQuote& rec) {
  if (futures_) futures_->UpdateQuoteRow(rec);
}

void BoardsOnFeed::RepaintFuturesGrid() {
  if (futures_) futures_->Grid().viewport()->update();
}

void BoardsOnFeed::SetFuturesGridUpdating(bool updating) {
  if (!futures_) return;
  // A repeated true keeps the lock already held, so a single false releases it.
  if (updating && !futuresLock_) futuresLock_ = std::make_unique<GridUpdateLock>(futures_->Grid());
  if (!updating) futuresLock_.reset();
}

bool BoardsOnFeed::CmbBoardVisible() const { return cmb_ && cmb_->isVisible(); }

void BoardsOnFeed::UpdateCmbRow(RecCmbQuote& rec) {
  if (cmb_) cmb_->UpdateQuoteRow(rec);
}

void BoardsOnFeed::RepaintCmbGrid() {
  if (cmb_) cmb_->Grid().viewport()->update();
}

}  // namespace corvord
