// Orders for option contracts, whose codes run longer than futures codes, through the order ticket
// of the main window over the real data module and the simulated trade server: the order goes out
// for the code typed, the orders list shows it whole, and the parked order sent again from its
// record names the same contract; a code too long for the order record is refused before
// anything is sent.
#include <gtest/gtest.h>

#include <QLineEdit>

#include <cstdio>
#include <string>

#include "orderclient/engine/data_module.h"
#include "orderclient/shell/tests/main_window_sim.h"
#include "orderclient/windows/order_ticket.h"

namespace corvord {
namespace {

using plat::testing::PumpUntil;

constexpr const char* kCall = "SR701C5400";
// Longer than any order record can hold.
constexpr const char* kOverLong = "SR701C5400-ABCDEF";

sim::corvord::Contract Option(const char* code) {
  sim::corvord::Contract c;
  c.exchange = '1';
  c.code = code;
  c.name = "白糖701购5400";
  c.goods = "SR";
  c.goods_name = "白糖";
  c.month = "701";
  c.base = 120;
  c.ctype = '2';
  c.underlying = "SR701";
  c.option_kind = 'C';
  c.strike = 5400;
  return c;
}

class OptionOrdersSim : public testing::MainWindowSim {
 protected:
  OptionOrdersSim() { extraContracts = {Option(kCall), Option(kOverLong)}; }
  void SetUp() override {
    MainWindowSim::SetUp();
    if (HasFatalFailure()) return;
    const sim::corvord::Quote q = server->GetMarket().QuoteOf(kCall);
    char text[32];
    std::snprintf(text, sizeof text, "%.0f", (q.limit_up + q.limit_down) / 2);
    price = text;
  }
  // One buy-open lot of the contract, sent with the ticket's button of that name.
  void Order(const std::string& contract, const char* button) {
    TDownOrder_Form* t = kit->Ticket();
    ASSERT_NE(t, nullptr);
    t->SetDirect("1");
    t->ECode->setText(QString::fromStdString(contract));
    t->CodeExit();
    t->EVol->setText("1");
    t->EPrice->setText(QString::fromStdString(price));
    t->SetOffset("1");
    t->btnEnterClick(button);
  }
  int DeskOrdersOf(const std::string& contract) {
    int n = 0;
    server->WithDesk([&](sim::corvord::Desk& d) {
      for (const sim::corvord::Order& o : d.Orders()) n += o.commodity == contract;
    });
    return n;
  }
  TOrderRec* Parked() {
    for (TOrderRec* o : dm->Tables().Orders.Values())
      if (o->OrderStatus == "6") return o;
    return nullptr;
  }
};

TEST_F(OptionOrdersSim, AnOptionOrderGoesOutAndShowsWithItsWholeCode) {
  Order(kCall, "btnEnter");
  ASSERT_TRUE(PumpUntil([&] { return OrdersListShows(kCall); }, 15000)) << (boxes.count() ? boxes.last().text : "");
  EXPECT_EQ(DeskOrdersOf(kCall), 1);
  // A parked order sent again from its record, as the parked-order cycle does, names the same
  // contract and the desk takes it.
  Order(kCall, "btnCover");
  ASSERT_TRUE(PumpUntil([&] { return Parked() != nullptr; }, 15000));
  EXPECT_EQ(Parked()->Commodity.str(), kCall);
  EXPECT_EQ(DeskOrdersOf(kCall), 2);
  ASSERT_TRUE(dm->OrderWork().SendParkedOrder(*Parked()));
  EXPECT_TRUE(PumpUntil([&] { return DeskOrdersOf(kCall) == 3; }, 15000))
      << (boxes.count() ? boxes.last().text : "");
}

TEST_F(OptionOrdersSim, ACodeTooLongForTheOrderRecordIsRefusedBeforeSending) {
  const std::size_t before = boxes.count();
  Order(kOverLong, "btnEnter");
  ASSERT_EQ(boxes.count(), before + 1);
  EXPECT_NE(boxes.last().text.find("合约代码SR701C5400-ABCDEF超过16个字符，不能下单"), std::string::npos)
      << boxes.last().text;
  plat::ProcessMessages();
  EXPECT_EQ(OrdersSent(), 0u);
  EXPECT_EQ(DeskOrdersOf(kOverLong), 0);
}

}  // namespace
}  // namespace corvord
