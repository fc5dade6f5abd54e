// The ticket's engine over the data module: the session account, the customer map, the contract
// table and the order table as the data module holds them, and a request that reaches no link.
#include "orderclient/windows/ticket_links.h"

#include <gtest/gtest.h>

#include "orderclient/engine/data_module.h"
#include "orderclient/engine/testing/quiet_hosts.h"
#include "orderclient/engine/tests/recording_ui.h"
#include "orderclient/windows/order_ticket_kit.h"
#include "orderclient/windows/testing/quiet_ticket_host.h"
#include "platform/files.h"
#include "platform/profile.h"
#include "platform/testing/test_support.h"

#include <QCheckBox>

namespace corvord::ticket_test {
namespace {

struct QuietHost : corvord::testing::QuietDataModuleHost, UpgradeHost {
  bool AskBeginUpgrade(const std::string&, const std::string&) override { return false; }
  bool CloseOtherInstances(const std::string&) override { return false; }
  void Message(const std::string&, int) override {}
  void InstallUpdate(const std::string&) override {}
};

// A data module in a folder of its own, logged in as user 8001 of type '4'.
class TicketLinks : public ::testing::Test {
 protected:
  TicketLinks() { dm.SetLogin("8001", '4'); }
  plat::testing::TempDir dir;
  QuietHost host;
  testing::RecordingUi ui;
  TDM dm{host, host, ui, {dir.path(), false, false}};
};

TEST_F(TicketLinks, TheDataModuleAnswersTheTicket) {
  TCustomer customer;
  customer.UserNO = "8001";
  customer.UserName = "甲";
  dm.Tables().Customers.Store("8001", customer);
  TCommodity contract;
  contract.Trade = '3';
  contract.CType = '1';
  dm.Tables().Contracts.Store("cu2602", contract);
  TOrderRec order;
  order.OrderNO = "1";
  dm.Tables().Orders.Store("k1", order);

  DataModuleTicketEngine engine(dm);
  EXPECT_EQ(engine.UserType(), '4');
  engine.SetCurrentAccount("8001");
  EXPECT_EQ(engine.CurrentAccount(), "8001");
  EXPECT_TRUE(engine.IsCustomer("8001"));
  EXPECT_FALSE(engine.IsCustomer("8002"));
  EXPECT_TRUE(engine.ContractExists("cu2602"));
  EXPECT_FALSE(engine.ContractExists("zz"));
  EXPECT_EQ(engine.GetExchangeOf("cu2602"), '3');
  ASSERT_EQ(engine.Orders().size(), 1u);
  EXPECT_EQ(engine.Orders()[0]->OrderNO, "1");
  EXPECT_EQ(engine.Today().size(), 10u);

  // Without a trade link nothing goes out.
  PackagePtr pkg = AllocatePackageHeld();
  engine.SetTradeHeader(*pkg, 0x2001);
  EXPECT_EQ(pkg->protocol, 0x2001);
  EXPECT_FALSE(engine.SendTrade(*pkg));
}

TEST_F(TicketLinks, TheKitReadsTheLoginAccountsGroupsAndMakesTheTicket) {
  BrtchGroupList groups;
  groups.groups.push_back(std::make_unique<BrtchGroupRecord>());
  groups.groups[0]->GroupNo = "G1";
  ASSERT_TRUE(plat::MakeDirs(dm.DataFolder()));
  ASSERT_TRUE(SaveBrtchGroups(groups, dm.DataFolder() + "8001.brt"));
  plat::IniWriteString(dm.ConfigFile(), "下单设置", "NewBrtch", "1");

  OrderTicketKit kit(dm);
  ASSERT_EQ(kit.Groups().groups.size(), 1u);
  EXPECT_EQ(kit.Groups().groups[0]->GroupNo, "G1");
  testing::QuietTicketHost ticketHost;
  std::unique_ptr<TDownOrder_Form> ticket(kit.CreateTicket(ticketHost, nullptr));
  EXPECT_TRUE(ticket->ckBrtch->isVisibleTo(ticket.get()));
}

}  // namespace
}  // namespace corvord::ticket_test
