/*
 * Marks which prices and volumes of a quote rose or fell, then draws the quote on a market board
 * or holds it for later. Quote callbacks arrive through the thunks, pass the watched-contract
 * filter and get their marks. A visible board has its row updated, and otherwise a copy goes into
 * a pending map for the TakePending methods. The board timer ages the marks through the record
 * pointers kept in the shown maps, so those records must outlive their entries. dataLock_ covers
 * the pending maps, while the shown maps, watched set and update flags are used without it, so
 * updates and timer ticks must share one thread.
 */
#include "orderclient/engine/board_feed.h"

#include <cmath>

#include "platform/text.h"
#include "platform/wintypes.h"

namespace corvord {
namespace {

// Tolerance for comparing prices and lots held as doubles: a difference of 0.00005 is no change,
// one of 0.005 is.
constexpr double kSame = 0.0001;
constexpr plat::UINT_PTR kMarketTimerId = 1;

bool Same(double a, double b) { return std::fabs(a - b) < kSame; }

// Drops padding after the first NUL, which would otherwise make equal codes differ as map keys.
// Without a NUL, find gives npos and substr keeps the whole string.
std::string CutAtNul(const std::string& s) { return s.substr(0, s.find('\0')); }

// The same record with every value zero: what a repaint compares against.
RecSingleQuote ZeroedLike(const RecSingleQuote& rec) {
  RecSingleQuote z;
  z.Trade = rec.Trade;
  z.Commodity = rec.Commodity;
  return z;
}

// Before the data module hands its tables and boards: no contract is known and no board exists.
class NoLookups final : public QuoteLookups {
 public:
  bool ContractExists(std::string_view) const override { return false; }
  // A usable exchange character, unlike ' ' or 0, which callers take as "no exchange"; lookups in
  // the quote module therefore still go ahead.
  char GetExchangeOf(std::string_view) const override { return '1'; }
  char GetContractType(std::string_view) const override { return ' '; }
  double GetPriceTick(std::string_view) const override { return 0; }
  bool GetSpreadRatios(std::string_view, std::string_view, int&, int&) const override { return false; }
  void QuoteChanged(const RecSingleQuote&, const RecSingleQuote&) override {}
};

// With no board reported, updates of watched contracts land in the pending maps and timer ticks
// fade nothing.
class NoBoards final : public QuoteBoards {
 public:
  int MarketTabIndex() const override { return 0; }
  bool FuturesBoardExists() const override { return false; }
  bool FuturesBoardVisible() const override { return false; }
  void UpdateFuturesRow(RecSingleQuote&) override {}
  void RepaintFuturesGrid() override {}
  void SetFuturesGridUpdating(bool) override {}
  bool CmbBoardExists() const override { return false; }
  bool CmbBoardVisible() const override { return false; }
  void UpdateCmbRow(RecCmbQuote&) override {}
  void RepaintCmbGrid() override {}
};

}  // namespace

// Codes that differ only in letter case are neither less nor greater, so a container ordered by
// this treats them as one key.
bool NoCaseLess::operator()(std::string_view a, std::string_view b) const { return plat::Utf8CompareNoCase(a, b) < 0; }

QuoteLookups& NoQuoteLookups() {
  // A static local, so the address a feed keeps stays valid after this call returns.
  static NoLookups none;
  return none;
}

QuoteBoards& NoQuoteBoards() {
  static NoBoards none;
  return none;
}

// The 160 ms board timer on a message-only window of the thread that starts it.
class TQuoteFeed::TimerWindow : public plat::MessageWindow {
 public:
  explicit TimerWindow(TQuoteFeed& feed) : feed_(feed) {}
  plat::LRESULT WndProc(plat::HWND hwnd, plat::UINT msg, plat::WPARAM wParam, plat::LPARAM lParam) override {
    // Timer messages with another id go on to the base class.
    if (msg == plat::WM_TIMER && wParam == kMarketTimerId) {
      feed_.timRefMarketTimer();
      return 0;
    }
    return plat::MessageWindow::WndProc(hwnd, msg, wParam, lParam);
  }

 private:
  TQuoteFeed& feed_;
};

// Keeps addresses of the arguments, so the quote module, lookups, boards and lock must outlive the
// feed. The callbacks are registered with this as their data, which the thunks cast back.
TQuoteFeed::TQuoteFeed(TQuoteModule& quotes, QuoteLookups& lookups, QuoteBoards& boards,
                       plat::CriticalSection& dataLock)
    : quotes_(quotes), lookups_(&lookups), boards_(&boards), dataLock_(dataLock) {
  quotes_.SetQuoteCallback(&TQuoteFeed::SingleThunk, this);
  quotes_.SetCmbDeriveCallback(*this, &TQuoteFeed::CmbThunk, this);
}

// The timer goes first, because its window holds a reference to this feed. Each callback is
// cleared only while it still carries this feed's pointer, so a feed that registered later keeps
// its own.
TQuoteFeed::~TQuoteFeed() {
  StopMarketTimer();
  if (quotes_.QuoteCallbackData() == this) quotes_.SetQuoteCallback(nullptr, nullptr);
  if (TCmbDeriveQuote* d = quotes_.DeriveEngine(); d && d->UpdateHandlerData() == this) d->SetUpdateHandler(nullptr, nullptr);
}

void TQuoteFeed::SingleThunk(void* data, RecSingleQuote& rec, const RecSingleQuote& before) {
  static_cast<TQuoteFeed*>(data)->OnSingleQuoteUpdate(rec, before);
}

void TQuoteFeed::CmbThunk(void* data, RecCmbQuote& rec, const RecCmbQuote& before) {
  static_cast<TQuoteFeed*>(data)->OnCmbQuoteUpdate(rec, before);
}

// Tab 2 counts for both kinds of board: tab 0 shows futures, tab 1 combinations, tab 2 both.
bool TQuoteFeed::FuturesTabShown() const {
  const int tab = boards_->MarketTabIndex();
  return tab == 0 || tab == 2;
}

bool TQuoteFeed::CmbTabShown() const {
  const int tab = boards_->MarketTabIndex();
  return tab == 1 || tab == 2;
}

// ---- quote callbacks

void TQuoteFeed::OnSingleQuoteUpdate(RecSingleQuote& rec, const RecSingleQuote& before) {
  ShowSingleQuote(rec, before);
  lookups_->QuoteChanged(rec, before);
}

void TQuoteFeed::OnCmbQuoteUpdate(RecCmbQuote& rec, const RecCmbQuote& before) { ShowCmbQuote(rec, before); }

void TQuoteFeed::ShowSingleQuote(RecSingleQuote& rec, const RecSingleQuote& before) {
  const std::string code = CutAtNul(rec.Commodity);
  if (!IsWatchedContract(code)) return;
  // Stores the address, not a copy: the timer later changes the marks in this same record.
  shownSingle_[code] = &rec;
  MarkSingleQuoteChanges(rec, before);
  if (boards_->FuturesBoardExists() && boards_->FuturesBoardVisible() && FuturesTabShown()) {
    boards_->UpdateFuturesRow(rec);
    // Tells the next timer tick that a row was drawn, so that tick skips its full repaint.
    singleUpdated_ = true;
    return;
  }
  plat::AutoLock hold(dataLock_);
  // Keyed by exchange character plus code, so a newer update replaces the one still waiting and a
  // reader gets just the latest state.
  pendingSingle_[std::string(1, rec.Trade) + code] = rec;
}

void TQuoteFeed::ShowCmbQuote(RecCmbQuote& rec, const RecCmbQuote& before) {
  const std::string leg1 = CutAtNul(rec.Commodity), leg2 = CutAtNul(rec.Commodity2);
  // The watched set holds combinations as "leg1/leg2", while the shown and pending maps join the
  // legs without the slash.
  if (!IsWatchedContract(leg1 + "/" + leg2)) return;
  shownCmb_[leg1 + leg2] = &rec;
  MarkCmbQuoteChanges(rec, before);
  if (boards_->CmbBoardExists() && boards_->CmbBoardVisible() && CmbTabShown()) {
    boards_->UpdateCmbRow(rec);
    cmbUpdated_ = true;
    return;
  }
  plat::AutoLock hold(dataLock_);
  pendingCmb_[leg1 + leg2] = rec;
}

void TQuoteFeed::MarkSingleQuoteChanges(RecSingleQuote& rec, const RecSingleQuote& before) const {
  auto& m = rec.Marks;
  const auto& old = before.Marks;
  // The setting picks the yardstick. With PreSettle 100 and a price going from 98 to 99, the mark
  // is fallen against the reference but risen against the previous price.
  auto price = [&](int slot, double was, double now) {
    m[slot] = settings_.PriceReference != 0 ? MarkAgainstReference(old[slot], rec.PreSettle, was, now)
                                            : MarkAgainstPrevious(old[slot], was, now);
  };
  price(kMarkLastPrice, before.LastPrice, rec.LastPrice);
  for (int n = 1; n <= 5; ++n) {
    const QuoteLevel& b = before.Levels[static_cast<std::size_t>(n - 1)];
    const QuoteLevel& l = rec.Levels[static_cast<std::size_t>(n - 1)];
    price(MarkAskPriceSlot(n), b.AskPrice, l.AskPrice);
    price(MarkBidPriceSlot(n), b.BidPrice, l.BidPrice);
    // With highlighting off the lot marks are left as they are in the record, though the timer
    // still ages them.
    if (settings_.HighlightVolume) {
      m[MarkAskLotSlot(n)] = MarkAgainstPrevious(old[MarkAskLotSlot(n)], b.AskLot, l.AskLot);
      m[MarkBidLotSlot(n)] = MarkAgainstPrevious(old[MarkBidLotSlot(n)], b.BidLot, l.BidLot);
    }
  }
  // Measured against zero whatever the setting: a change going from +2 to +1 is still marked
  // risen, as it stays above zero.
  m[kMarkPriceChange] = MarkAgainstReference(old[kMarkPriceChange], 0, before.PriceChange, rec.PriceChange);
}

void TQuoteFeed::MarkCmbQuoteChanges(RecCmbQuote& rec, const RecCmbQuote& before) const {
  auto& m = rec.Marks;
  const auto& old = before.Marks;
  m[kCmbMarkAskPrice] = MarkAgainstPrevious(old[kCmbMarkAskPrice], before.AskPrice, rec.AskPrice);
  m[kCmbMarkBidPrice] = MarkAgainstPrevious(old[kCmbMarkBidPrice], before.BidPrice, rec.BidPrice);
  m[kCmbMarkDeriveBidPrice] =
      MarkAgainstPrevious(old[kCmbMarkDeriveBidPrice], before.DeriveBidPrice, rec.DeriveBidPrice);
  m[kCmbMarkDeriveAskPrice] =
      MarkAgainstPrevious(old[kCmbMarkDeriveAskPrice], before.DeriveAskPrice, rec.DeriveAskPrice);
  if (!settings_.HighlightVolume) return;
  m[kCmbMarkAskLot] = MarkAgainstPrevious(old[kCmbMarkAskLot], before.AskLot, rec.AskLot);
  m[kCmbMarkBidLot] = MarkAgainstPrevious(old[kCmbMarkBidLot], before.BidLot, rec.BidLot);
  m[kCmbMarkDeriveBidLot] = MarkAgainstPrevious(old[kCmbMarkDeriveBidLot], before.DeriveBidLot, rec.DeriveBidLot);
  m[kCmbMarkDeriveAskLot] = MarkAgainstPrevious(old[kCmbMarkDeriveAskLot], before.DeriveAskLot, rec.DeriveAskLot);
}

std::uint8_t TQuoteFeed::MarkAgainstReference(std::uint8_t oldMark, double reference, double oldValue, double newValue) {
  // An unchanged value keeps its old mark, so fading carries on where it was. The NaN tests matter
  // because comparisons with NaN are false, which would otherwise end in the fallen mark.
  if (std::isnan(reference) || std::isnan(oldValue) || std::isnan(newValue) || Same(newValue, oldValue)) return oldMark;
  if (Same(newValue, reference)) return kMarkEqual;
  return newValue > reference ? kMarkRisen : kMarkFallen;
}

std::uint8_t TQuoteFeed::MarkAgainstPrevious(std::uint8_t oldMark, double oldValue, double newValue) {
  if (std::isnan(oldValue) || std::isnan(newValue) || Same(newValue, oldValue)) return oldMark;
  return newValue > oldValue ? kMarkRisen : kMarkFallen;
}

// Ages a mark by 3 per tick and returns true just once, on the step that reaches an end value. A
// mark of 3 goes 6, 9, 12 and stops; 10 goes 13, 16; 11 goes straight to 14. Finished marks return
// false, so they cause no more repaints.
bool TQuoteFeed::FadeMark(std::uint8_t& mark) {
  if (mark == 12 || mark >= 14) return false;
  mark = static_cast<std::uint8_t>(mark + 3);
  return mark == 12 || mark >= 14;
}

// ---- the board timer

void TQuoteFeed::timRefMarketTimer() {
  // Marks stand still while their tab is not shown, and resume fading when it is.
  if (boards_->FuturesBoardExists() && FuturesTabShown()) {
    bool ended = false;
    auto fade = [&ended](std::uint8_t& mark) {
      if (FadeMark(mark)) ended = true;
    };
    for (auto& [code, rec] : shownSingle_) {
      auto& m = rec->Marks;
      fade(m[kMarkLastPrice]);
      for (int n = 1; n <= 5; ++n) {
        fade(m[MarkAskPriceSlot(n)]);
        fade(m[MarkBidPriceSlot(n)]);
        fade(m[MarkBidLotSlot(n)]);
        fade(m[MarkAskLotSlot(n)]);
      }
      fade(m[kMarkPriceChange]);
    }
    // One repaint serves all marks that ended in this tick; intermediate steps ask for none.
    if (ended && !singleUpdated_) boards_->RepaintFuturesGrid();
  }
  if (boards_->CmbBoardExists() && CmbTabShown()) {
    bool ended = false;
    for (auto& [key, rec] : shownCmb_)
      for (int slot : {kCmbMarkAskPrice, kCmbMarkBidPrice, kCmbMarkAskLot, kCmbMarkBidLot, kCmbMarkDeriveBidPrice,
                       kCmbMarkDeriveAskPrice, kCmbMarkDeriveBidLot, kCmbMarkDeriveAskLot})
        if (FadeMark(rec->Marks[static_cast<std::size_t>(slot)])) ended = true;
    if (ended && !cmbUpdated_) boards_->RepaintCmbGrid();
  }
  singleUpdated_ = false;
  cmbUpdated_ = false;
}

bool TQuoteFeed::StartMarketTimer() {
  if (timer_) return true;
  auto w = std::make_unique<TimerWindow>(*this);
  // timer_ is set only after both steps succeed. On failure the local pointer destroys the window,
  // and a later call can try again.
  if (!w->Create("TQuoteFeedTimer") || plat::SetTimer(w->Handle(), kMarketTimerId, kMarketTimerMs) == 0) return false;
  timer_ = std::move(w);
  return true;
}

void TQuoteFeed::StopMarketTimer() {
  if (!timer_) return;
  // The timer is stopped while the window handle still exists.
  plat::KillTimer(timer_->Handle(), kMarketTimerId);
  timer_.reset();
}

// ---- watched contracts and subscriptions

void TQuoteFeed::RebuildWatchedList() {
  if (!watched_) watched_.emplace();
  watched_->clear();
  for (const std::string& code : singleList_) watched_->insert(code);
  for (const std::string& line : cmbList_) watched_->insert(TrimCode(line));
}

// Until the first RebuildWatchedList there is no set, and all codes count as watched.
bool TQuoteFeed::IsWatchedContract(std::string_view code) { return !watched_ || watched_->count(code) != 0; }

void TQuoteFeed::AddToWatchedSet(std::string_view code) {
  if (watched_) watched_->insert(std::string(code));
}

bool TQuoteFeed::AddWatchedContract(std::string_view code) {
  // Also returns false before the first rebuild, since all codes then pass as watched. Getting
  // past this line therefore proves that watched_ exists, which the insert below relies on.
  if (IsWatchedContract(code) || !lookups_->ContractExists(code)) return false;
  singleList_.emplace_back(code);
  watched_->insert(std::string(code));
  // The code must already be in the set, or the update would be filtered out. Passing the record
  // as its own predecessor shows it without changing its marks.
  if (RecSingleQuote* q = GetSingleQuote(code)) OnSingleQuoteUpdate(*q, *q);
  SubscribeSingleQuote(code);
  return true;
}

RecSingleQuote* TQuoteFeed::SubscribeSingleQuote(std::string_view code) {
  const char trade = lookups_->GetExchangeOf(code);
  if (trade == ' ' || trade == 0 || !quotes_.HasLink()) return nullptr;
  TSingleQuote* q = quotes_.SubscribeSingleQuote(trade, code, lookups_->GetContractType(code));
  return q ? &q->Rec : nullptr;
}

RecCmbQuote* TQuoteFeed::SubscribeCmbQuote(std::string_view leg1, std::string_view leg2) {
  // The first leg's exchange stands for the whole combination.
  const char trade = lookups_->GetExchangeOf(leg1);
  if (trade == ' ' || trade == 0 || !quotes_.HasLink()) return nullptr;
  TCmbQuote* q = quotes_.SubscribeCmbQuote(trade, leg1, leg2);
  return q ? &q->Rec : nullptr;
}

// Kind 0 renews single contracts and kind 1 combinations; another kind only rebuilds the set. The
// rebuild comes first because the updates below are filtered by it.
void TQuoteFeed::RefreshWatchedQuotes(int kind) {
  RebuildWatchedList();
  if (kind == 0) {
    if (quotes_.HasLink())
      for (char c = '1'; c <= '5'; ++c) quotes_.UnsubscribeAllSingle(c, '1');
    // Loops over a copy, because the update calls out to the lookups, and a contract added from
    // there would grow singleList_ and invalidate the iteration.
    const std::vector<std::string> codes = singleList_;
    for (const std::string& code : codes) {
      if (RecSingleQuote* q = GetSingleQuote(code)) OnSingleQuoteUpdate(*q, *q);
      SubscribeSingleQuote(code);
    }
  } else if (kind == 1) {
    if (quotes_.HasLink())
      for (char c = '1'; c <= '5'; ++c) quotes_.UnsubscribeAllCmb(c);
    const std::vector<std::string> lines = cmbList_;
    for (const std::string& line : lines) {
      const std::size_t slash = line.find('/');
      const std::string leg1 = TrimCode(line.substr(0, slash));
      // "a/b" gives legs "a" and "b"; a line without a slash becomes the first leg, with an empty
      // second one.
      const std::string leg2 = slash == std::string::npos ? std::string() : TrimCode(line.substr(slash + 1));
      if (RecCmbQuote* q = GetCmbQuote(leg1, leg2)) OnCmbQuoteUpdate(*q, *q);
      SubscribeCmbQuote(leg1, leg2);
    }
  }
}

void TQuoteFeed::RefreshAllWatchedQuotes() {
  RefreshWatchedQuotes(0);
  RefreshWatchedQuotes(1);
}

void TQuoteFeed::RepaintQuoteBoard() {
  // Read once, so that switching the grid's updating state on and off stays paired.
  const bool board = boards_->FuturesBoardExists();
  if (board) boards_->SetFuturesGridUpdating(true);
  const std::vector<std::string> codes = singleList_;
  for (const std::string& code : codes) {
    const char trade = lookups_->GetExchangeOf(code);
    if (trade == ' ' || trade == 0) continue;
    // Against zeroed values each non-zero price counts as changed and gets a fresh mark. Lookups
    // are notified too, and with the board hidden the record goes to the pending map.
    if (RecSingleQuote* q = GetSingleQuote(code)) OnSingleQuoteUpdate(*q, ZeroedLike(*q));
  }
  if (board) boards_->SetFuturesGridUpdating(false);
}

void TQuoteFeed::DropQuotes(int kind) {
  plat::AutoLock hold(dataLock_);
  if (kind == 1 || kind == 2) {
    // Kind 2 becomes '2' and removes pending singles of that exchange; kinds other than 1 and 2
    // clear the pending combinations. Shown records stay.
    const char trade = static_cast<char>('0' + kind);
    std::erase_if(pendingSingle_, [trade](const auto& item) { return item.second.Trade == trade; });
  } else {
    pendingCmb_.clear();
  }
}

// Moves the records out and empties the map under one lock, so an update arriving meanwhile goes
// into the next batch instead of being lost.
std::vector<RecSingleQuote> TQuoteFeed::TakePendingSingleQuotes() {
  plat::AutoLock hold(dataLock_);
  std::vector<RecSingleQuote> out;
  out.reserve(pendingSingle_.size());
  for (auto& [key, rec] : pendingSingle_) out.push_back(std::move(rec));
  pendingSingle_.clear();
  return out;
}

std::vector<RecCmbQuote> TQuoteFeed::TakePendingCmbQuotes() {
  plat::AutoLock hold(dataLock_);
  std::vector<RecCmbQuote> out;
  out.reserve(pendingCmb_.size());
  for (auto& [key, rec] : pendingCmb_) out.push_back(std::move(rec));
  pendingCmb_.clear();
  return out;
}

int TQuoteFeed::PendingSingleCount() {
  plat::AutoLock hold(dataLock_);
  return static_cast<int>(pendingSingle_.size());
}

int TQuoteFeed::PendingCmbCount() {
  plat::AutoLock hold(dataLock_);
  return static_cast<int>(pendingCmb_.size());
}

// ---- quote questions

RecSingleQuote* TQuoteFeed::GetSingleQuote(std::string_view code) {
  const char trade = lookups_->GetExchangeOf(code);
  if (trade == ' ' || trade == 0) return nullptr;
  return quotes_.FindSingleQuote(trade, code);
}

RecCmbQuote* TQuoteFeed::GetCmbQuote(std::string_view leg1, std::string_view leg2) {
  const char trade = lookups_->GetExchangeOf(leg1);
  if (trade == ' ' || trade == 0) return nullptr;
  return quotes_.FindCmbQuote(trade, leg1, leg2);
}

double TQuoteFeed::GetQuoteLevelPrice(const RecSingleQuote* rec, int level, char side) {
  if (!rec) return 0;
  // A level outside 2 to 5 falls back to the best level: 3 reads Levels[2], while 0 or 7 reads
  // Levels[0]. GetQuoteLevelVolume returns 0 for out-of-range levels instead.
  const QuoteLevel& l = rec->Levels[static_cast<std::size_t>(level >= 2 && level <= 5 ? level - 1 : 0)];
  return side == '1' ? l.BidPrice : side == '3' ? l.AskPrice : 0;
}

std::int32_t TQuoteFeed::GetQuoteLevelVolume(const RecSingleQuote* rec, int level, char side) {
  if (!rec || level < 1 || level > 5) return 0;
  const QuoteLevel& l = rec->Levels[static_cast<std::size_t>(level - 1)];
  return side == '1' ? l.BidLot : side == '3' ? l.AskLot : 0;
}

// Returns -1 without a quote. Ticks worsen the price for the caller in kinds 3 and 4: buying at
// kind 3 with ask 100, tick 0.5 and 2 ticks gives 101. A side other than '1' counts as selling.
double TQuoteFeed::GetQuickPrice(std::string_view code, char side, int ticks, int kind) {
  const RecSingleQuote* q = GetSingleQuote(code);
  if (!q) return -1;
  const double t = ticks * lookups_->GetPriceTick(code);
  const QuoteLevel& l = q->Levels[0];
  const bool buy = side == '1';
  double base;
  switch (kind) {
    case 1: return 0;
    case 2: return buy ? q->LimitUp : q->LimitDown;
    case 3: base = buy ? l.AskPrice : l.BidPrice; break;   // counter price
    case 4: base = buy ? l.BidPrice : l.AskPrice; break;   // queue price
    default: return q->LastPrice;
  }
  const double result = buy ? base + t : base - t;
  // No usable price on that side (the market sits at a limit): judged on the book's price, so
  // that the added ticks do not pass for a price.
  if (std::fabs(base) <= 1) {
    // At limit up with an ask of 0, a kind 3 buy gets the bid, which equals the limit, without
    // ticks. If neither limit matches, the computed result stands.
    if (Same(l.BidPrice, q->LimitUp)) return l.BidPrice;
    if (Same(l.AskPrice, q->LimitDown)) return l.AskPrice;
  }
  return result;
}

}  // namespace corvord
