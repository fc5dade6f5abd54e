// One transfer against the simulated back end: the window's opening requests bring the bank
// accounts, a bank-to-futures transfer goes out on the trade link and its record comes back
// through the receive path into the grid.
#include <gtest/gtest.h>

#include "orderclient/comm/refresh_threads.h"
#include "orderclient/engine/testing/quiet_hosts.h"
#include "orderclient/engine/tests/receive_fixture.h"
#include "orderclient/engine/tests/sim_trade_link.h"
#include "orderclient/windows/bank_transfer_window.h"
#include "orderclient/windows/list_window_kinds.h"
#include "orderclient/windows/tests/list_fakes.h"
#include "platform/testing/test_support.h"

namespace corvord::list_test {
namespace {

// Gives the transfer window a real connection in place of the recording fake: headers carry the
// current time and packages go out on the simulated trade link. CustomerName has no answer, so
// names must come from the bank account replies.
struct SimBankLink : BankTransferLink {
  TCommClientE* link = nullptr;
  std::function<void(const std::string&)> sink;
  void SetUserHeader(TISO8583Package& pkg) override {
    pkg.group = 1;
    pkg.PutField(1, "80001");
    pkg.PutField(2, 0);
    pkg.PutField(3, "OK");
    pkg.PutChar(4, '0');
    pkg.PutField(7, plat::LocalNow());
  }
  bool SendTrade(const TISO8583Package& pkg) override { return link && link->Send(pkg); }
  std::string LoginAccount() override { return "80001"; }
  std::string SessionPassword() override { return "888888"; }
  std::string CustomerName(const std::string&) override { return {}; }
  std::string ErrorCodeFile() override { return "/nonexistent/ErrorCode.dat"; }
  std::string BankPasswordPlaceholder() override { return kBankPasswordPlaceholderDefault; }
  void SetFailedSink(std::function<void(const std::string&)> s) override { sink = std::move(s); }
  plat::DateTime Now() override { return plat::LocalNow(); }
};

struct BankViews : corvord::testing::QuietTradeViews {
  ListNotifier* notifier = nullptr;
  bool ReceiveBankPackage(TISO8583Package& pkg) override { return notifier->ReceiveBankPackage(pkg); }
};

class BankSim : public testing::ReceiveTest {
 protected:
  void SetUp() override {
    testing::ReceiveTest::SetUp();
    // The views pass bank packages on through this pointer without a null check, so it is set
    // before they are installed on the receive path.
    bankViews.notifier = &notifier;
    rx->SetViews(&bankViews);
    refresh = std::make_unique<TRefreshThread>(
        true, [](void* d, std::vector<TISO8583Package*>& l) { static_cast<TReceivePath*>(d)->OnTradeBatch(l); },
        rx.get(), ExceptLogSettings{sim.dir.path(), 0, ""});
    refresh->SetPeriod(20);
    refresh->Resume();
    rx->SetRefreshThread(refresh.get());
    sim.Start({{"80001", "888888", '8'}}, *rx);
    ASSERT_TRUE(sim.link);
    bankLink.link = sim.link.get();
    ASSERT_TRUE(sim.Query(nullptr, 1, 0x2001, "80001", [](TISO8583Package& p) { p.PutField(13, "888888"); }));
    ASSERT_TRUE(plat::testing::PumpUntil([&] { return services.Count("login") == 1; }));
    rx->Session().Initialised = true;
    rx->Session().UserType = '8';
    // The window asks the fake engine for the user type and the receive path uses its session, so
    // both get the same value.
    engine.userType = '8';
  }
  void TearDown() override {
    // The test's window is a local of the test body and is gone by now. The pointer is cleared
    // first, so that a late package cannot be handed to it.
    notifier.bank = nullptr;
    sim.Stop();
    refresh.reset();
    rx->SetViews(&views);
    testing::ReceiveTest::TearDown();
  }

  testing::SimTradeLink sim;
  SimBankLink bankLink;
  BankViews bankViews;
  ListNotifier notifier;
  FakeEngine engine;
  FakeMainWindow host;
  std::unique_ptr<TRefreshThread> refresh;
};

TEST_F(BankSim, BankToFuturesTransferComesBackAsASuccessfulRecord) {
  TfrmBank form(engine, host, bankLink);
  // The constructor has already sent the opening requests. The window is registered before the
  // pumping starts, so that their replies can reach it.
  notifier.bank = &form;
  ASSERT_TRUE(plat::testing::PumpUntil([&] { return form.BankTrans()->GetBankNames().size() == 2; }));
  // Records are put into the grid only while the window is the current one. Without this line the
  // row awaited below would not appear.
  host.current = &form;
  form.DoShow();
  // The dropdown fills the bank list, and the change handler then fills the accounts and selects
  // the single one of that bank. The handlers are called by hand because no user works the
  // controls.
  form.cbBankNameDropDown();
  ASSERT_EQ(form.cbBankName.Items, (std::vector<std::string>{"工商银行", "建设银行"}));
  form.cbBankName.ItemIndex = 0;
  form.cbBankNameChange();
  ASSERT_EQ(form.cbBankAcc.Text(), "6222020200112233");
  form.cbTrType.ItemIndex = 0;
  form.edBankPsw = "135246";
  // The funds password is the one used for the login above, as the window compares it with the
  // session's password.
  form.edMoneyPsw = "888888";
  form.edTrMoney = "100";
  form.btnSendClick();
  plat::TreeList& g = form.dxTreeList();
  // A refused transfer reports its reason in the state line, so that text is printed if the row
  // does not arrive.
  ASSERT_TRUE(plat::testing::PumpUntil([&] { return g.RowCount() == 1; })) << form.lbState;
  EXPECT_EQ(g.Cell(0, g.ColumnByName("dxState")), "转帐成功");
  EXPECT_EQ(g.Cell(0, g.ColumnByName("dxDirect")), "银行→期货");
  EXPECT_EQ(g.Cell(0, g.ColumnByName("dxMoney")), "100.00");
  EXPECT_EQ(g.Cell(0, g.ColumnByName("dxOrganiger")), "期货");
  EXPECT_TRUE(form.lbState.empty());
}

}  // namespace
}  // namespace corvord::list_test
