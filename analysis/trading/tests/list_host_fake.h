// A fake trading panel for the list actions: boxes answered from a queue and recorded.
#pragma once

#include <cstdio>
#include <deque>
#include <string>
#include <vector>

#include "analysis/trading/trade_library.h"
#include "analysis/trading/trade_order_panel.h"
#include "platform/msgbox.h"

namespace zenterm::testing {

// A position record as the position answers leave it.
inline InvestorPosition_Lite MakePosition(const char* code, char direction, std::uint8_t dateKind, int volume,
                                          int frozen, char hedge = '1') {
  InvestorPosition_Lite p{};
  // Cuts a code that is too long and still ends it with a null.
  std::snprintf(p.ContractCode, sizeof p.ContractCode, "%s", code);
  p.PosiDirection = direction;
  p.HedgeFlag = hedge;
  p.DateKind = dateKind;
  p.Volume = volume;
  p.FrozenVolume = frozen;
  return p;
}

// Serves as both the list host and the script host, so one object can record what either kind of
// action does. The script page calls are mostly ignored.
class FakeListHost : public OrderListHost, public OrderScriptHost {
 public:
  explicit FakeListHost(TradeLibrary& lib) : library(lib) {}
  TradeLibrary& Library() override { return library; }
  plat::HWND BoxOwner() const override { return 0; }
  void RefreshOrderList() override { ++refreshes; }
  void LogPendingSettings() override {}
  int ShowBox(std::string_view text, std::string_view caption, unsigned) override {
    // Each box is kept as "text|caption", recorded before its answer is chosen, so refused
    // questions show up too.
    shown.push_back(std::string(text) + "|" + std::string(caption));
    // With no reply queued the box answers yes; a test that needs a refusal must queue it
    // beforehand, in the order the boxes appear.
    if (replies.empty()) return plat::IDYES;
    const int r = replies.front();
    replies.pop_front();
    return r;
  }
  int PanelState() const override { return state; }
  void SetOrderHint(std::string_view error) override { hint = std::string(error); }
  void ReturnFocus() override { ++focusReturns; }
  // The script page.
  void ClearScriptPage() override {}
  void AddScriptLine(std::string_view) override {}
  void SetScriptButtonCaption(std::string_view) override {}
  int ScriptFailures() const override { return 0; }
  void SetScriptFailures(int) override {}
  void ShowScriptPage() override { ++scriptPages; }
  void PressScriptButton() override {}
  // Returns the member itself, so a change to settings takes effect at the next call.
  const OrderScriptSettings& ScriptSettings() const override { return settings; }
  ContractQuote QuoteOf(const CContractInfo&) override { return {12000, 12005, 0}; }

  std::vector<std::string> shown;
  std::deque<int> replies;
  int state = 12;
  // The starting text differs from an empty hint, so a test can tell a hint that was cleared from
  // one that was not touched.
  std::string hint = "unset";
  int refreshes = 0, focusReturns = 0, scriptPages = 0;
  OrderScriptSettings settings;
  // Not owned; the library must outlive this host.
  TradeLibrary& library;
};

}  // namespace zenterm::testing
