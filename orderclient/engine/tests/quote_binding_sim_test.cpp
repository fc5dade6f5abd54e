// An order record from the outside program reaches the simulated back end as an order of the
// account the ticket names, also for a trader whose query account is "*".
#include <gtest/gtest.h>

#include <cstring>

#include "orderclient/engine/quote_binding.h"
#include "orderclient/engine/testing/quiet_hosts.h"
#include "orderclient/engine/tests/receive_fixture.h"
#include "orderclient/engine/tests/sim_trade_link.h"
#include "platform/testing/test_support.h"
#include "platform/text.h"

namespace corvord {
namespace {

// A trader logged in on the trade link, with the contract and customer tables of the receive path.
struct TraderTerminal : corvord::testing::QuietBindMarketHost {
  // Both pointers are borrowed: SetUp fills them once the back end has started, and a null link
  // makes SendTrade return false.
  TCommClientE* link = nullptr;
  TTradeTables* tables = nullptr;
  std::string account;
  int sent = 0;
  std::string ContractCode(std::string_view code) override {
    // The search ignores case because the outside program writes "CU2701" where the table has
    // "cu2701". The table's spelling is returned, and an unknown code gives an empty string.
    for (TCommodity* c : tables->Contracts.Values())
      if (plat::AsciiUpper(c->Key) == plat::AsciiUpper(code)) return c->Key;
    return {};
  }
  char ExchangeOf(std::string_view code) override {
    // Looks the code up as it stands, so it expects the spelling that ContractCode returned.
    const TCommodity* c = tables->Contracts.Get(code);
    return c ? c->Trade : '\0';
  }
  char ContractTypeOf(std::string_view code) override {
    const TCommodity* c = tables->Contracts.Get(code);
    return c ? c->CType : '\0';
  }
  void SetTradeHeader(TISO8583Package& pkg, std::uint16_t protocol) override {
    // The header names the trader's login 20001, which differs from the account the order is for.
    testing::PutSimTradeHeader(pkg, protocol, "20001");
  }
  bool SendTrade(const TISO8583Package& pkg) override {
    // Counted before the link is tried, so a count of zero shows that the order was turned down
    // earlier.
    ++sent;
    return link && link->Send(pkg);
  }
  std::string OrderAccount() override { return account; }
  bool IsUserAccount(std::string_view a) override { return tables->Customers.Get(a) != nullptr; }
  void Inform(const std::string&) override {}
  bool AskOk(const std::string& text) override {
    ADD_FAILURE() << "asked: " << text;   // these runs confirm nothing
    return false;
  }
};

class QuoteBindingSim : public testing::ReceiveTest {
 protected:
  void SetUp() override {
    testing::ReceiveTest::SetUp();
    backEnd.Start({{"80001", "888888", '8'}, {"20001", "222222", '2'}}, *rx);
    // A fatal failure in a called function ends that function alone, so it is checked here before
    // the link is used.
    if (HasFatalFailure()) return;
    terminal.link = backEnd.link.get();
    terminal.tables = &T();
    ASSERT_TRUE(Query(1, 0x2001, "20001", [](TISO8583Package& p) { p.PutField(13, "222222"); }));
    ASSERT_TRUE(plat::testing::PumpUntil([&] { return services.Count("login") == 1; }));
    rx->Session().Initialised = true;
    rx->Session().UserType = '2';
    ASSERT_TRUE(Query(3, 0x0004, "*"));
    ASSERT_TRUE(Query(3, 0x0005, "*"));
    ASSERT_TRUE(Query(1, 0x0004, "*"));
    // The replies arrive through the message pump. Orders need the contract and the customer, so
    // the binding is switched on after both are in the tables.
    ASSERT_TRUE(plat::testing::PumpUntil([&] { return T().Contracts.Get("cu2701") && T().Customers.Get("80001"); }));
    bind.SetEnabled(true);
  }
  void TearDown() override {
    // The back end was started on the receiver of the base fixture, so it stops first.
    backEnd.Stop();
    testing::ReceiveTest::TearDown();
  }
  // The default type is needed because a default argument takes no part in template deduction.
  template <class Fill = void (*)(TISO8583Package&)>
  bool Query(int group, int protocol, const char* account, Fill fill = [](TISO8583Package&) {}) {
    return backEnd.Query("20001", group, protocol, account, fill);
  }
  bool SendOrderRecord() {
    // A market buy to open one lot of cu2701, as the outside program lays it out.
    std::string r(kBindOrderSize, '\0');
    std::memcpy(r.data(), "CU2701", 6);
    r[20] = '1';
    r[21] = '1';
    r[22] = '1';
    r[27] = '3';
    // The low byte of a little-endian 32-bit quantity, with the other three left zero.
    r[28] = 1;
    r[32] = 1;
    r[33] = '1';
    plat::COPYDATASTRUCT cds;
    cds.dwData = kBindSendOrder;
    cds.cbData = static_cast<plat::DWORD>(r.size());
    cds.lpData = r.data();
    return bind.OnCopyData(&cds);
  }
  TOrderRec* OrderOf(const std::string& account) {
    // Null until the order has come back from the back end, which is why the test polls it.
    for (TOrderRec* o : T().Orders.Values())
      if (o->UserNO == account) return o;
    return nullptr;
  }

  testing::SimTradeLink backEnd;
  // Declared before `bind`, which keeps a reference to it.
  TraderTerminal terminal;
  TBindMarket bind{terminal};
};

TEST_F(QuoteBindingSim, ATradersOrderIsPlacedForTheTicketsAccount) {
  terminal.account = "*";
  // The query account "*" cannot hold an order: the record is refused and nothing reaches the
  // link.
  EXPECT_FALSE(SendOrderRecord());
  EXPECT_EQ(terminal.sent, 0);

  terminal.account = "80001";
  ASSERT_TRUE(SendOrderRecord());
  ASSERT_TRUE(plat::testing::PumpUntil([&] { return OrderOf("80001") != nullptr; }));
  EXPECT_EQ(OrderOf("80001")->Commodity.str(), "cu2701");
}

}  // namespace
}  // namespace corvord
