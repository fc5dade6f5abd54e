// The depth price-level cache: the levels the server answers for a contract's price-level query,
// kept per contract, judged complete and handed sorted to the price-level window. Everything
// runs on the GUI thread (the depth link's packages are handed over to it first).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "orderclient/engine/trade_tables.h"
#include "platform/messages.h"

namespace corvord {

using PriceLevels = std::vector<TCommodityPrice*>;
// The window's display: buy levels by price descending, sell levels by price ascending. The
// levels stay the cache's; they are valid until the next answer of the contract arrives.
using DepthDisplay = std::function<void(const PriceLevels& buy, const PriceLevels& sell)>;

class TDeepPrice {
 public:
  // Stores the code and the decimals of its tick: the tick's shortest text, its length minus 2
  // when it has a point.
  void SetContract(const std::string& code, double tick);
  // Idle: empties the levels, marks the answer outstanding and sends the query; false (nothing
  // sent) while an answer is outstanding.
  bool ResetAndRequest(const std::function<bool(const std::string&)>& query);
  // Replaces the level of the same side and price or adds a copy.
  void AddLevel(const TCommodityPrice& level);
  void Build();
  // Builds when needed and shows the levels.
  void Publish();

  const std::string& Code() const { return code_; }
  int Decimals() const { return decimals_; }
  bool Built() const { return built_; }
  const PriceLevels& BuyList() const { return buyList_; }
  const PriceLevels& SellList() const { return sellList_; }
  DepthDisplay display;

 private:
  std::string code_;
  int decimals_ = 0;
  bool built_ = true;
  RecordTable<TCommodityPrice> buy_{1024};
  RecordTable<TCommodityPrice> sell_{1024};
  PriceLevels buyList_, sellList_;
};

class TDeepsPrice : private plat::MessageWindow {
 public:
  static constexpr int kTimerMs = 200;
  static constexpr int kNoAnswerMs = 5000;

  // query sends the level request of a code (true when sent); tick gives a contract's price tick.
  TDeepsPrice(std::function<bool(const std::string&)> query, std::function<double(const std::string&)> tick);
  ~TDeepsPrice() override;

  // The customer's price-level right: a timer then decides when an answer is complete.
  void SetPriceLevelMode(bool on) { priceLevelMode_ = on; }
  bool PriceLevelMode() const { return priceLevelMode_; }
  void SetCurrentCode(std::string code) { current_ = std::move(code); }
  const std::string& CurrentCode() const { return current_; }
  void SetDisplay(DepthDisplay display) { display_ = std::move(display); }

  // Asks for the current contract's levels; false while its previous answer is outstanding.
  bool Refresh();
  void OnPriceLevel(const TCommodityPrice& level);
  // Shows the current contract's levels (no messages are pumped meanwhile).
  void Show();
  // One step of the completion timer.
  void OnTimer();
  bool TimerRunning() const { return timerOn_; }
  TDeepPrice* Find(const std::string& code) const { return contracts_.Get(code); }

 private:
  plat::LRESULT WndProc(plat::HWND hwnd, plat::UINT msg, plat::WPARAM wParam, plat::LPARAM lParam) override;
  TDeepPrice& FindOrCreate(const std::string& code);
  void StartTimer();
  void StopTimer();

  std::function<bool(const std::string&)> query_;
  std::function<double(const std::string&)> tick_;
  RecordTable<TDeepPrice> contracts_{1024};
  std::string current_;
  DepthDisplay display_;
  bool priceLevelMode_ = false;
  bool timerOn_ = false;
  std::uint32_t lastLevelTick_ = 0;
  int countedMs_ = 0;
};

}  // namespace corvord
