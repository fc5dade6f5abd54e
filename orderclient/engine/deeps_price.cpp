/*
 * Collects the price levels of a depth query per contract and shows them once the answer seems
 * complete. Refresh empties the current contract and sends the query, and OnPriceLevel stores each
 * level. In price-level mode a timer ends the wait, and Show then sorts the lists and passes them
 * to the display. The built_ flag links these steps: while it is false, no new query goes out.
 */
#include "orderclient/engine/deeps_price.h"

#include <algorithm>
#include <cstdio>

#include "platform/clock.h"

namespace corvord {

namespace {

std::string TickText(double tick) {
  char b[64];
  std::snprintf(b, sizeof b, "%.15g", tick);
  return b;
}

}  // namespace

void TDeepPrice::SetContract(const std::string& code, double tick) {
  code_ = code;
  // A tick of 0.02 gives "0.02", 4 characters less the "0." makes 2 decimals; a tick of 5 has no
  // point and gives 0.
  const std::string t = TickText(tick);
  decimals_ = t.find('.') != std::string::npos ? std::max(0, static_cast<int>(t.size()) - 2) : 0;
}

bool TDeepPrice::ResetAndRequest(const std::function<bool(const std::string&)>& query) {
  if (!built_) return false;
  buy_.Clear();
  sell_.Clear();
  // The lists point into the tables just cleared, so they must be emptied too.
  buyList_.clear();
  sellList_.clear();
  built_ = false;
  if (query) query(code_);
  return true;
}

void TDeepPrice::AddLevel(const TCommodityPrice& level) {
  (level.Side == '1' ? buy_ : sell_).Store(DepthPriceKey(level), level);
  // The sorted lists no longer match the tables, so the next Publish rebuilds them.
  built_ = false;
}

void TDeepPrice::Build() {
  buyList_ = buy_.Values();
  sellList_ = sell_.Values();
  // Prices within 0.0001 of each other are one price.
  std::stable_sort(buyList_.begin(), buyList_.end(),
                   [](const TCommodityPrice* a, const TCommodityPrice* b) { return a->Price > b->Price + 0.0001; });
  std::stable_sort(sellList_.begin(), sellList_.end(),
                   [](const TCommodityPrice* a, const TCommodityPrice* b) { return a->Price < b->Price - 0.0001; });
  built_ = true;
}

void TDeepPrice::Publish() {
  if (!built_) Build();
  if (display) display(buyList_, sellList_);
}

TDeepsPrice::TDeepsPrice(std::function<bool(const std::string&)> query, std::function<double(const std::string&)> tick)
    : query_(std::move(query)), tick_(std::move(tick)) {}

TDeepsPrice::~TDeepsPrice() { StopTimer(); }

TDeepPrice& TDeepsPrice::FindOrCreate(const std::string& code) {
  if (TDeepPrice* p = contracts_.Get(code)) return *p;
  auto fresh = std::make_unique<TDeepPrice>();
  fresh->SetContract(code, tick_ ? tick_(code) : 0.0);
  return *contracts_.Adopt(code, std::move(fresh));
}

bool TDeepsPrice::Refresh() {
  lastLevelTick_ = 0;
  // The wait starts over even when the query is held back.
  countedMs_ = 0;
  bool sent = FindOrCreate(current_).ResetAndRequest(query_);
  if (priceLevelMode_) StartTimer();
  return sent;
}

void TDeepsPrice::OnPriceLevel(const TCommodityPrice& level) {
  lastLevelTick_ = plat::TickCount();
  if (lastLevelTick_ == 0) lastLevelTick_ = 1;   // 0 means no level yet
  if (priceLevelMode_) StartTimer();
  FindOrCreate(level.Commodity).AddLevel(level);
}

void TDeepsPrice::Show() {
  TDeepPrice* p = contracts_.Get(current_);
  if (!p) return;
  p->display = display_;
  p->Publish();
}

void TDeepsPrice::OnTimer() {
  const bool quietAfterLevels = lastLevelTick_ != 0 && plat::TickCount() - lastLevelTick_ > kTimerMs;
  // countedMs_ grows after this test, so with no level the 27th step ends the wait (5200 > 5000);
  // building the empty lists allows a new query.
  const bool noAnswer = lastLevelTick_ == 0 && countedMs_ > kNoAnswerMs;
  if (quietAfterLevels || noAnswer) {
    // Stopped first, so that a Refresh from within the display keeps the timer it starts.
    StopTimer();
    Show();
  }
  countedMs_ += kTimerMs;
}

void TDeepsPrice::StartTimer() {
  if (timerOn_) return;
  if (!Handle()) Create("TDeepsPrice");
  if (Handle()) plat::SetTimer(Handle(), 1, kTimerMs);
  timerOn_ = true;
}

void TDeepsPrice::StopTimer() {
  if (timerOn_ && Handle()) plat::KillTimer(Handle(), 1);
  timerOn_ = false;
}

plat::LRESULT TDeepsPrice::WndProc(plat::HWND hwnd, plat::UINT msg, plat::WPARAM wParam, plat::LPARAM lParam) {
  if (msg == plat::WM_TIMER) {
    // A WM_TIMER already queued can still arrive after KillTimer.
    if (timerOn_) OnTimer();
    return 0;
  }
  return plat::MessageWindow::WndProc(hwnd, msg, wParam, lParam);
}

}  // namespace corvord
