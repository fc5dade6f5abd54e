// The quote feed and the boards joined: the feed writes into the futures and combination boards
// through QuoteBoards (while they exist and their market tab shows), and the boards read the
// feed's records, watch list and waiting copies through the quote half of BoardEngine. The
// contract tables, prices and sends stay for the data module to give. Main thread only.
#pragma once

#include <functional>
#include <memory>

#include "orderclient/engine/board_feed.h"
#include "orderclient/windows/board_host.h"
#include "orderclient/windows/quote_board_window.h"

namespace corvord {

class TCmbMarketPrice_Form;

class BoardsOnFeed : public QuoteBoards {
 public:
  // tab: the main window's market tab (0 futures, 1 combinations, 2 both).
  explicit BoardsOnFeed(std::function<int()> tab) : tab_(std::move(tab)) {}
  // The boards as the main window creates and closes them (nullptr: none).
  void SetFuturesBoard(TMarketPrice_Form* board) {
    futuresLock_.reset();
    futures_ = board;
  }
  void SetCmbBoard(TCmbMarketPrice_Form* board) { cmb_ = board; }

  int MarketTabIndex() const override { return tab_ ? tab_() : 0; }
  bool FuturesBoardExists() const override { return futures_ != nullptr; }
  bool FuturesBoardVisible() const override;
  void UpdateFuturesRow(RecSingleQuote& rec) override;
  void RepaintFuturesGrid() override;
  void SetFuturesGridUpdating(bool updating) override;
  bool CmbBoardExists() const override { return cmb_ != nullptr; }
  bool CmbBoardVisible() const override;
  void UpdateCmbRow(RecCmbQuote& rec) override;
  void RepaintCmbGrid() override;

 private:
  std::function<int()> tab_;
  TMarketPrice_Form* futures_ = nullptr;
  TCmbMarketPrice_Form* cmb_ = nullptr;
  std::unique_ptr<GridUpdateLock> futuresLock_;
};

// The quote half of BoardEngine over the feed; the data module adds the contract tables.
class FeedBoardEngine : public BoardEngine {
 public:
  explicit FeedBoardEngine(TQuoteFeed& feed) : feed_(feed) {}
  RecSingleQuote* GetSingleQuote(std::string_view code) override { return feed_.GetSingleQuote(code); }
  RecCmbQuote* GetCmbQuote(std::string_view leg1, std::string_view leg2) override {
    return feed_.GetCmbQuote(leg1, leg2);
  }
  bool AddWatchedContract(std::string_view code) override { return feed_.AddWatchedContract(code); }
  void RebuildWatchedList() override { feed_.RebuildWatchedList(); }
  void RefreshWatchedQuotes(int kind) override { feed_.RefreshWatchedQuotes(kind); }
  std::vector<RecSingleQuote> TakePendingSingleQuotes() override { return feed_.TakePendingSingleQuotes(); }
  std::vector<RecCmbQuote> TakePendingCmbQuotes() override { return feed_.TakePendingCmbQuotes(); }
  void DropQuotes(int kind) override { feed_.DropQuotes(kind); }
  TQuoteFeed& Feed() { return feed_; }

 private:
  TQuoteFeed& feed_;
};

}  // namespace corvord
