// The data module's side of the quote boards: which contracts and combinations are watched, the
// quotes they show with each changed price and volume marked as risen or fallen, the marks faded
// every 160 ms, the copies kept for a board that is hidden, and the quote questions the tickets
// ask (a quote, a level's price or volume, the price of a quick order).
//
// Main thread only, like the boards; the pending copies are guarded by the data lock, under which
// the boards take them.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "orderclient/comm/containers.h"
#include "orderclient/engine/derived_quotes.h"
#include "orderclient/engine/quote_records.h"
#include "orderclient/engine/quotes.h"
#include "platform/messages.h"
#include "platform/sync.h"

namespace corvord {

// The contract and commodity tables and the automatic engines, as the quote side asks them.
class QuoteLookups {
 public:
  virtual ~QuoteLookups() = default;
  virtual bool ContractExists(std::string_view code) const = 0;
  // The contract's exchange code; '1' when the contract is unknown.
  virtual char GetExchangeOf(std::string_view code) const = 0;
  // The contract's type; a blank when unknown.
  virtual char GetContractType(std::string_view code) const = 0;
  // The FuturesTick of the contract's commodity; 0 when unknown.
  virtual double GetPriceTick(std::string_view code) const = 0;
  // The automatic-spread engine's ratios of a pair (m1 for leg 1); false without a pair record.
  virtual bool GetSpreadRatios(std::string_view leg1, std::string_view leg2, int& m1, int& m2) const = 0;
  // The re-pricing engine's quote hook, when that engine exists.
  virtual void QuoteChanged(const RecSingleQuote& rec, const RecSingleQuote& before) = 0;
};

// The two boards and the main window's market tab (0 futures, 1 combinations, 2 both).
class QuoteBoards {
 public:
  virtual ~QuoteBoards() = default;
  virtual int MarketTabIndex() const = 0;
  virtual bool FuturesBoardExists() const = 0;
  virtual bool FuturesBoardVisible() const = 0;
  virtual void UpdateFuturesRow(RecSingleQuote& rec) = 0;
  virtual void RepaintFuturesGrid() = 0;
  // Stops (true) or lets (false) the futures grid repaint.
  virtual void SetFuturesGridUpdating(bool updating) = 0;
  virtual bool CmbBoardExists() const = 0;
  virtual bool CmbBoardVisible() const = 0;
  virtual void UpdateCmbRow(RecCmbQuote& rec) = 0;
  virtual void RepaintCmbGrid() = 0;
};

// Before the data module hands its own: no contract tables, no boards.
QuoteLookups& NoQuoteLookups();
QuoteBoards& NoQuoteBoards();

// The two settings the marks follow: 涨跌参照 ([系统设置], 0 against the previous value, other
// values against PreSettle) and 买卖量高亮 ([下单设置], volumes are marked too).
struct QuoteMarkSettings {
  int PriceReference = 0;
  bool HighlightVolume = true;
};

// Text comparison of the watched set: without ASCII letter case.
struct NoCaseLess {
  using is_transparent = void;
  bool operator()(std::string_view a, std::string_view b) const;
};

class TQuoteFeed : public CmbDeriveHost {
 public:
  static constexpr int kMarketTimerMs = 160;

  // Installs its callbacks on the quote module (the single-quote callback and the derived-quote
  // handler). lookups and boards stay the caller's; dataLock guards the pending copies.
  TQuoteFeed(TQuoteModule& quotes, QuoteLookups& lookups, QuoteBoards& boards, plat::CriticalSection& dataLock);
  ~TQuoteFeed() override;
  TQuoteFeed(const TQuoteFeed&) = delete;
  TQuoteFeed& operator=(const TQuoteFeed&) = delete;

  void SetSettings(const QuoteMarkSettings& s) { settings_ = s; }
  const QuoteMarkSettings& Settings() const { return settings_; }
  void SetLookups(QuoteLookups& lookups) { lookups_ = &lookups; }
  QuoteLookups& Lookups() const { return *lookups_; }
  void SetBoards(QuoteBoards& boards) { boards_ = &boards; }

  // The board's lists (ShowCommodity.dat, ShowCmbCommodity.dat), set by the main window.
  std::vector<std::string>& SingleList() { return singleList_; }
  std::vector<std::string>& CmbList() { return cmbList_; }
  bool HasWatchedQuotes() const { return !singleList_.empty() || !cmbList_.empty(); }

  // The quote callbacks.
  void OnSingleQuoteUpdate(RecSingleQuote& rec, const RecSingleQuote& before) override;
  void OnCmbQuoteUpdate(RecCmbQuote& rec, const RecCmbQuote& before);
  void ShowSingleQuote(RecSingleQuote& rec, const RecSingleQuote& before);
  void ShowCmbQuote(RecCmbQuote& rec, const RecCmbQuote& before);
  void MarkSingleQuoteChanges(RecSingleQuote& rec, const RecSingleQuote& before) const;
  void MarkCmbQuoteChanges(RecCmbQuote& rec, const RecCmbQuote& before) const;
  static std::uint8_t MarkAgainstReference(std::uint8_t oldMark, double reference, double oldValue, double newValue);
  static std::uint8_t MarkAgainstPrevious(std::uint8_t oldMark, double oldValue, double newValue);
  // Adds 3 unless the mark's run has ended; true when this step ended it.
  static bool FadeMark(std::uint8_t& mark);

  // One tick of the 160 ms board timer; StartMarketTimer runs it on a timer of the calling thread.
  void timRefMarketTimer();
  bool StartMarketTimer();
  void StopMarketTimer();

  void RebuildWatchedList();
  bool IsWatchedContract(std::string_view code) override;
  bool AddWatchedContract(std::string_view code);
  RecSingleQuote* SubscribeSingleQuote(std::string_view code);
  RecCmbQuote* SubscribeCmbQuote(std::string_view leg1, std::string_view leg2);
  void RefreshWatchedQuotes(int kind);
  void RefreshAllWatchedQuotes();
  void RepaintQuoteBoard();
  void DropQuotes(int kind);

  RecSingleQuote* GetSingleQuote(std::string_view code) override;
  RecCmbQuote* GetCmbQuote(std::string_view leg1, std::string_view leg2) override;
  static double GetQuoteLevelPrice(const RecSingleQuote* rec, int level, char side);
  static std::int32_t GetQuoteLevelVolume(const RecSingleQuote* rec, int level, char side);
  double GetQuickPrice(std::string_view code, char side, int ticks, int kind);

  // The copies kept while a board was hidden, taken (and removed) by the board.
  std::vector<RecSingleQuote> TakePendingSingleQuotes();
  std::vector<RecCmbQuote> TakePendingCmbQuotes();
  int PendingSingleCount();
  int PendingCmbCount();
  int ShownSingleCount() const { return static_cast<int>(shownSingle_.size()); }
  int ShownCmbCount() const { return static_cast<int>(shownCmb_.size()); }
  bool SingleBoardUpdated() const { return singleUpdated_; }
  bool CmbBoardUpdated() const { return cmbUpdated_; }

  // CmbDeriveHost
  void AddToWatchedSet(std::string_view code) override;
  void SubscribeLeg(std::string_view code) override { SubscribeSingleQuote(code); }
  double GetPriceTick(std::string_view code) override { return lookups_->GetPriceTick(code); }
  bool GetSpreadRatios(std::string_view leg1, std::string_view leg2, int& m1, int& m2) override {
    return lookups_->GetSpreadRatios(leg1, leg2, m1, m2);
  }

 private:
  class TimerWindow;
  static void SingleThunk(void* data, RecSingleQuote& rec, const RecSingleQuote& before);
  static void CmbThunk(void* data, RecCmbQuote& rec, const RecCmbQuote& before);
  bool FuturesTabShown() const;
  bool CmbTabShown() const;

  TQuoteModule& quotes_;
  QuoteLookups* lookups_;
  QuoteBoards* boards_;
  plat::CriticalSection& dataLock_;
  QuoteMarkSettings settings_;
  std::vector<std::string> singleList_, cmbList_;
  std::optional<std::set<std::string, NoCaseLess>> watched_;
  std::unordered_map<std::string, RecSingleQuote*, TextKeyHash, std::equal_to<>> shownSingle_;
  std::unordered_map<std::string, RecCmbQuote*, TextKeyHash, std::equal_to<>> shownCmb_;
  std::map<std::string, RecSingleQuote> pendingSingle_;   // guarded by dataLock_
  std::map<std::string, RecCmbQuote> pendingCmb_;         // guarded by dataLock_
  bool singleUpdated_ = false;
  bool cmbUpdated_ = false;
  std::unique_ptr<TimerWindow> timer_;
};

}  // namespace corvord
