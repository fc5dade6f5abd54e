// An order panel's host for tests: notes the boxes and the panel's calls and answers a fixed
// quote.
#pragma once

#include <string>
#include <vector>

#include "analysis/trading/trade_library.h"
#include "analysis/trading/trade_order_panel.h"
#include "platform/msgbox.h"

namespace zenterm::testing {

class FakeOrderPanelHost : public OrderPanelHost {
 public:
  explicit FakeOrderPanelHost(TradeLibrary& lib) : library(lib) {}
  TradeLibrary& Library() override { return library; }
  int ShowBox(std::string_view text, std::string_view caption, unsigned) override {
    boxes.push_back(std::string(text) + "|" + std::string(caption));
    return answer;
  }
  void ContractChanged(const STKPTR& s) override { frameCopy = s; }
  void FocusVolume() override { ++volumeFocus; }
  void FocusAway() override { ++focusAway; }
  void QueryOpenable() override { ++openableQueries; }
  void SyncContract(const STKPTR&) override { ++syncs; }
  void ShowPositionsOf(const STKPTR&) override { ++positionScrolls; }
  void SaveExpressOrder(bool on) override { saved.push_back(on); }
  ContractQuote LiveQuote(const CContractInfo&) override { return quote; }

  std::vector<std::string> boxes;
  int answer = plat::IDYES;
  STKPTR frameCopy{0, 0, 0};
  int volumeFocus = 0, focusAway = 0, openableQueries = 0, syncs = 0, positionScrolls = 0;
  std::vector<bool> saved;
  ContractQuote quote{12000, 12005, 0};
  TradeLibrary& library;
};

}  // namespace zenterm::testing
