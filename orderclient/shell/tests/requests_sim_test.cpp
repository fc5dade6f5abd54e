// Requests that are not orders, from the general ticket to the simulated back end and back: an
// arbitrage request shows as applied in the ticket's hint and then as a combination position in
// the positions window; a hedge request moves the lots to a hedged position. The account's own
// margin ratio and the contracts' point values reach the engine.
#include <gtest/gtest.h>

#include <QPlainTextEdit>

#include <map>

#include "orderclient/shell/tests/main_window_sim.h"
#include "orderclient/windows/general_ticket.h"
#include "orderclient/windows/positions_window.h"

namespace corvord {
namespace {

using plat::testing::PumpUntil;

class RequestsSim : public testing::MainWindowSim {
 protected:
  void SetUp() override {
    MainWindowSim::SetUp();
    if (HasFatalFailure()) return;
    for (const auto& c : server->GetMarket().Contracts())
      if (c.goods == "SR") (near.empty() ? near : far) = c.code;
    ASSERT_FALSE(far.empty());
    ASSERT_NE(server->GetMarket().FindCombination(near, far), nullptr);
  }
  // Lots the back end holds for the account from before today; the engine asks for them again.
  void Hold(const std::string& contract, char direct, int vol, double price) {
    server->WithDesk([&](sim::corvord::Desk& d) {
      sim::corvord::Position p;
      p.account = "80001";
      p.exchange = '1';
      p.commodity = contract;
      p.direct = direct;
      p.vol = vol;
      p.avg_price = price;
      d.AddPosition(p);
    });
  }
  void Requery() {
    ASSERT_TRUE(dm->QueryFromStream(0x0023, 0));
    ASSERT_TRUE(PumpUntil([&] { return dm->Tables().Positions.Count() >= 2; }, 15000));
  }
  TCmbDownOrder_Form* Ticket(int kind, char direct, const std::string& leg1, const std::string& leg2, int vol) {
    if (!main->Execute("actGroupDown")) return nullptr;
    GeneralTicketPort* port = kit->ShowGeneralTicket();
    if (!port) return nullptr;
    port->SetOrderType(kind, 0);
    port->OrderTypeChanged();
    port->SetDirect(direct);
    port->SetLeg1(leg1);
    if (!leg2.empty()) port->SetLeg2(leg2);
    port->SetVolume(std::to_string(vol));
    return kit->GeneralTicket();
  }
  TOrderRec* RequestOf(int orderType) {
    for (TOrderRec* o : dm->Tables().Orders.Values())
      if (o->OrderType == orderType) return o;
    return nullptr;
  }
  std::string StatusOf(int orderType) {
    std::lock_guard guard(dm->Receive().DataLock());
    TOrderRec* o = RequestOf(orderType);
    return o ? o->OrderStatus.str() : "";
  }
  std::string near, far;
};

TEST_F(RequestsSim, ArbitrageRequestIsAppliedThenShownAsACombinationPosition) {
  Hold(near, '3', 3, 5400);
  Hold(far, '1', 3, 5450);
  Requery();
  TCmbDownOrder_Form* g = Ticket(101, '1', near, far, 2);
  ASSERT_NE(g, nullptr);
  g->btnEnterClick('1');
  ASSERT_TRUE(PumpUntil([&] { return StatusOf(101) == "2"; }, 15000)) << (boxes.count() ? boxes.last().text : "");
  kit->ShowGeneralTicket()->SetDirect('1');   // the send cleared it
  g->ShowVolumeHint();
  const std::string hint = g->EHint->toPlainText().toStdString();
  EXPECT_NE(hint.find("已申请量:2"), std::string::npos) << hint;
  EXPECT_NE(hint.find("总持仓量:3"), std::string::npos) << hint;
  EXPECT_NE(hint.find("可申请量:1"), std::string::npos) << hint;

  server->StepFeed();
  ASSERT_TRUE(PumpUntil([&] { return StatusOf(101) == "3" && dm->Tables().CmbPositions.Count() == 2; }, 15000));
  ASSERT_TRUE(main->Execute("actAllHold"));
  auto* w = static_cast<TAllHoldFind_Form*>(kit->ListWindow(ListKind::Positions));
  ASSERT_NE(w, nullptr);
  plat::TreeList& grid = w->dxTreeList();
  const int cMatch = grid.ColumnByName("dxMatchNo"), cCode = grid.ColumnByName("dxCommodity");
  const int cVol = grid.ColumnByName("dxCVol");
  std::map<std::string, std::string> paired;   // leg -> volume of the rows under the pair's number
  std::string matchNo;
  {
    std::lock_guard guard(dm->Receive().DataLock());
    matchNo = dm->Tables().CmbPositions.Values()[0]->CmbMatchNO.str();
  }
  ASSERT_TRUE(PumpUntil([&] {
    paired.clear();
    for (int r = 0; r < grid.RowCount(); ++r)
      if (grid.Cell(r, cMatch) == matchNo) paired[grid.Cell(r, cCode)] = grid.Cell(r, cVol);
    return paired.size() == 2;
  }, 15000));
  EXPECT_EQ(paired[near], "2");
  EXPECT_EQ(paired[far], "2");
  g->close();
}

TEST_F(RequestsSim, HedgeRequestMovesTheLotsToAHedgedPosition) {
  Hold(near, '1', 3, 5400);
  Hold(far, '1', 1, 5450);
  Requery();
  TCmbDownOrder_Form* g = Ticket(102, '3', near, "", 2);
  ASSERT_NE(g, nullptr);
  g->btnEnterClick('1');
  ASSERT_TRUE(PumpUntil([&] { return StatusOf(102) == "2"; }, 15000)) << (boxes.count() ? boxes.last().text : "");
  server->StepFeed();
  auto volumes = [&] {
    std::lock_guard guard(dm->Receive().DataLock());
    std::map<char, std::int32_t> by;
    for (TOrderRec* p : dm->Tables().Positions.Values())
      if (p->Commodity.view() == near) by[p->Hedge] += p->CVol;
    return by;
  };
  ASSERT_TRUE(PumpUntil([&] { return volumes()['3'] == 2; }, 15000));
  EXPECT_EQ(volumes()['1'], 1);
  g->close();
}

TEST_F(RequestsSim, AccountsOwnMarginRatioAndPointValuesReachTheEngine) {
  // The point values are the initialisation's last query: their answer may come after it ended.
  const int contracts = static_cast<int>(server->GetMarket().Contracts().size());
  EXPECT_TRUE(PumpUntil([&] { return dm->Tables().PointValues.Count() == contracts; }, 15000));
  const auto& c = server->GetMarket().Contracts().front();
  server->WithDesk([&](sim::corvord::Desk& d) { d.FindAccount("80001")->margin_rates[c.goods] = 0.5; });
  TCalcParam p;
  ASSERT_TRUE(dm->OrderWork().GetCalcParam("80001", c.code, p));   // the contract's own, and asks
  EXPECT_DOUBLE_EQ(p.Margin, c.margin_rate);
  ASSERT_TRUE(PumpUntil([&] {
    return dm->OrderWork().GetCalcParam("80001", c.code, p) && p.Margin == 0.5;
  }, 15000)) << p.Margin;
}

}  // namespace
}  // namespace corvord
