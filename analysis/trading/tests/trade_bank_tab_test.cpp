// The bank transfer page's buttons: what each tab shows, the amount check, the requests with the
// bank's identifying text, and the notices of accepted and refused requests.
#include "analysis/core/market_registry.h"
#include "analysis/trading/trade_bank_tab.h"
#include "analysis/trading/trade_bank_tab_widgets.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "analysis/core/user_settings.h"
#include "analysis/trading/trade_adapter.h"
#include "analysis/trading/trade_library.h"

namespace zenterm {
namespace {

// One recorded call to a fake. The fields keep what each function received, so their meaning
// shifts for the account query: there key is the date and fund the blocking flag as text.
struct BankCall {
  std::string what, key, fund, secret;
  double amount = 0;
  const void* bank = nullptr;
};
std::vector<BankCall> g_calls;
// The answer of the request fakes: 0 accepts a request, and another value refuses it with that
// code.
int g_result = 0;
int g_tradeSystem = 1;

int FakeToFuture(const void* bank, const char* key, const char* fund, const char* secret, double amount) {
  g_calls.push_back({"toFuture", key, fund, secret, amount, bank});
  return g_result;
}
int FakeToBank(const void* bank, const char* key, const char* fund, const char* secret, double amount) {
  g_calls.push_back({"toBank", key, fund, secret, amount, bank});
  return g_result;
}
int FakeBalance(const void* bank, const char* key, const char* fund, const char* secret) {
  g_calls.push_back({"balance", key, fund, secret, 0, bank});
  return g_result;
}
// The table passes the bank's key as an untyped pointer here; the fake reads it as text, so the
// tab must pass a terminated string.
int FakeDetail(void* bank, void* key) {
  g_calls.push_back({"detail", static_cast<const char*>(key), "", "", 0, bank});
  return g_result;
}
int FakeAccount(const char* date, int blocking) {
  g_calls.push_back({"account", date, std::to_string(blocking), "", 0, nullptr});
  return g_result;
}
// The caller's buffer must hold nine bytes, eight digits and the terminator.
int FakeDate(char* out) {
  std::strcpy(out, "20261218");
  return 0;
}
// The tab tests use this function for its presence in the table, which decides between the bank
// page and the fallback.
int FakeQueryBank() { return 0; }
int FakeSystem(std::uint32_t*) { return g_tradeSystem; }

class BankTabTest : public ::testing::Test {
 protected:
  void SetUp() override {
    library.Clear();
    TradeAdapterTable& t = library.Table();
    t.QueryBank = FakeQueryBank;
    t.TransferBankToFuture = FakeToFuture;
    t.TransferFutureToBank = FakeToBank;
    t.QueryBankBalance = FakeBalance;
    t.QueryBankTransferDetail = FakeDetail;
    t.QueryTradingAccount = FakeAccount;
    t.GetTradeDate = FakeDate;
    t.GetShortNameOfTradeSystem = FakeSystem;
    g_calls.clear();
    g_result = 0;
    g_tradeSystem = 1;
    CZentrikTransferBankField b{};
    // The bank gets a different BankId and BankKey2, so a recorded key shows which of the two the
    // tab sent.
    std::strcpy(b.BankId, "03");
    std::strcpy(b.BankKey2, "6222000011112222");
    banks.Add(b);
    // Items and bank records are parallel lists sharing one index. No list event runs here, so the
    // test must fill both itself.
    page.items = {"农业银行"};
    page.selected = 0;
    tab.view.fundPassword = "fund";
    tab.view.bankPassword = "bank";
  }
  void TearDown() override { library.Clear(); }

  // The tab is built from the page, the banks and the library, so these must be declared before
  // it.
  EArray<CZentrikTransferBankField> banks{4};
  BankPage page;
  UtilSettings settings;  // no user folder
  MarketRegistry markets;   // no markets loaded
  TradeLibrary library{settings, markets};
  BankTab tab{page, banks, library};
};

TEST_F(BankTabTest, TabsShowTheirControlsAndTheLowerLimit) {
  page.minimum = 5000;
  tab.TabChange(0);
  EXPECT_TRUE(tab.view.pageShown && tab.view.transferShown);
  EXPECT_FALSE(tab.view.fallbackShown || tab.view.recordShown);
  EXPECT_EQ(page.notice, "交易期间，出金下限为5000元。");
  EXPECT_EQ(page.noticeColor, kBankBlue);
  tab.TabChange(1);
  EXPECT_TRUE(tab.view.pageShown && tab.view.recordShown);
  EXPECT_FALSE(tab.view.transferShown);
  // Without a limit, returning to the transfer tab must clear the notice left from the first
  // visit.
  page.minimum = 0;
  tab.TabChange(0);
  EXPECT_EQ(page.notice, "");
}

TEST_F(BankTabTest, WithoutBankFunctionsOnlyTheFallbackShows) {
  // The other bank functions stay in the table, so this shows that a missing QueryBank alone hides
  // the page on both tabs.
  library.Table().QueryBank = nullptr;
  for (int t : {0, 1}) {
    tab.TabChange(t);
    EXPECT_FALSE(tab.view.pageShown);
    EXPECT_TRUE(tab.view.fallbackShown);
  }
}

// Opening drops what was typed before, passwords included, and marks both balances as not yet
// queried, so no old figure passes for a current one.
TEST_F(BankTabTest, OpeningEmptiesTheBoxesAndAsksForBalancesAgain) {
  page.amount = "100";
  page.futuresBalance = "1.00";
  page.bankBalance = "2.00";
  tab.Open();
  EXPECT_EQ(page.amount, "");
  EXPECT_EQ(tab.view.fundPassword, "");
  EXPECT_EQ(tab.view.bankPassword, "");
  EXPECT_EQ(page.futuresBalance, "待查");
  EXPECT_EQ(page.bankBalance, "待查");
}

// The futures balance does not belong to a bank, so it outlives a change of bank.
TEST_F(BankTabTest, ChangingTheBankResetsOnlyItsBalance) {
  page.futuresBalance = "1.00";
  page.bankBalance = "2.00";
  tab.BankChange(0);
  EXPECT_EQ(page.bankBalance, "待查");
  EXPECT_EQ(page.futuresBalance, "1.00");
}

TEST_F(BankTabTest, AmountMustBeAPositiveNumber) {
  // Text after the digits makes 12abc invalid as a whole. The words inf and nan can parse as
  // floating-point values, so being a number is not enough: the amount must also be finite and
  // above zero.
  for (const char* amount : {"", "0", "-5", "abc", "12abc", "inf", "nan"}) {
    page.amount = amount;
    // Clearing the notice makes each pass prove that the message was set anew.
    page.notice.clear();
    EXPECT_EQ(tab.Transfer(true), -1) << amount;
    EXPECT_EQ(page.notice, "请正确填写转帐金额。") << amount;
    EXPECT_EQ(page.noticeColor, kBankRed);
  }
  EXPECT_TRUE(g_calls.empty());
}

// System 1 identifies the bank by its account number in BankKey2, system 2 by its BankId. The
// system is looked up for each transfer, so the change between the two calls takes effect at once.
TEST_F(BankTabTest, TransfersNameTheBankByTradeSystem) {
  page.amount = "1500.5";
  EXPECT_EQ(tab.Transfer(true), 0);
  EXPECT_EQ(page.notice, "正在执行转帐（银行转期货）...");
  EXPECT_EQ(page.noticeColor, kBankBlue);
  g_tradeSystem = 2;
  EXPECT_EQ(tab.Transfer(false), 0);
  EXPECT_EQ(page.notice, "正在执行转帐（期货转银行）...");
  ASSERT_EQ(g_calls.size(), 2u);
  EXPECT_EQ(g_calls[0].what, "toFuture");
  EXPECT_EQ(g_calls[0].key, "6222000011112222");
  EXPECT_EQ(g_calls[0].fund, "fund");
  EXPECT_EQ(g_calls[0].secret, "bank");
  EXPECT_DOUBLE_EQ(g_calls[0].amount, 1500.5);
  // The library receives the address of the record inside the array, not of a copy.
  EXPECT_EQ(g_calls[0].bank, banks.GetData());
  EXPECT_EQ(g_calls[1].what, "toBank");
  EXPECT_EQ(g_calls[1].key, "03");
}

TEST_F(BankTabTest, RefusedRequestsShowTheirCodeInRed) {
  g_result = 7;
  page.amount = "10";
  tab.Transfer(true);
  EXPECT_EQ(page.notice, "转帐失败 (7) ");
  EXPECT_EQ(page.noticeColor, kBankRed);
  tab.QueryBankBalance();
  EXPECT_EQ(page.notice, "查银行资金失败 (7) ");
  tab.QueryFuturesBalance();
  EXPECT_EQ(page.notice, "查期货资金失败 (7) ");
  // The record query reports in the record box, so its failure leaves the notice alone.
  tab.QueryTransferRecord();
  EXPECT_EQ(page.record, "查询转帐记录失败 (7) ");
}

TEST_F(BankTabTest, QueriesSayTheyAreUnderWay) {
  tab.QueryBankBalance();
  EXPECT_EQ(page.notice, "正在查询银行资金...");
  tab.QueryFuturesBalance();
  EXPECT_EQ(page.notice, "正在查询期货资金...");
  EXPECT_EQ(page.noticeColor, kBankBlue);
  tab.QueryTransferRecord();
  EXPECT_EQ(page.record, "正在查询转帐记录...");
  ASSERT_EQ(g_calls.size(), 3u);
  // The futures balance needs no bank: the call carries the trading date from GetTradeDate and a
  // blocking flag of 0.
  EXPECT_EQ(g_calls[1].key, "20261218");
  EXPECT_EQ(g_calls[1].fund, "0");
  EXPECT_EQ(g_calls[2].key, "6222000011112222");
}

TEST_F(BankTabTest, WithoutABankOrAFunctionTheButtonsDoNothing) {
  // The amount is valid, so the -1 results below come from the missing bank or function and not
  // from the amount check.
  page.amount = "10";
  page.selected = -1;
  EXPECT_EQ(tab.Transfer(true), -1);
  EXPECT_EQ(tab.QueryBankBalance(), -1);
  EXPECT_EQ(tab.QueryTransferRecord(), -1);
  page.selected = 3;   // past the list
  EXPECT_EQ(tab.Transfer(false), -1);
  // With the selection valid again, the missing function is the one reason left to refuse. Such
  // refusals are silent, hence the empty notice at the end.
  page.selected = 0;
  library.Table().TransferFutureToBank = nullptr;
  EXPECT_EQ(tab.Transfer(false), -1);
  EXPECT_TRUE(g_calls.empty());
  EXPECT_EQ(page.notice, "");
}

}  // namespace
}  // namespace zenterm

namespace zenterm {
namespace {

// The page's widgets follow the model and send their clicks through the tab's handlers.
TEST_F(BankTabTest, WidgetsShowThePageAndRunItsButtons) {
  QWidget place;
  place.resize(600, 260);
  place.show();
  BankTabWidgets w(&place, tab, page);
  w.fallbackText = [] { return std::string("请使用模拟网上交易软件的银期转帐功能。"); };
  page.minimum = 100;
  tab.Open();
  w.Render();
  EXPECT_TRUE(w.PanelBank->isVisibleTo(&place));
  EXPECT_FALSE(w.PanelBank1->isVisibleTo(&place));
  // The panel is 6 narrower and 30 lower than its parent: 600 - 6 = 594 and 260 - 30 = 230.
  EXPECT_EQ(w.PanelBank->width(), 594);
  EXPECT_EQ(w.PanelBank->height(), 230);
  EXPECT_EQ(w.XPComboBoxBank->count(), 1);
  EXPECT_EQ(w.LabelBankNotice->text().toStdString(), "交易期间，出金下限为100元。");
  EXPECT_FALSE(w.XPMemoBank->isVisibleTo(&place));

  w.XPEditBank1->setText("f1");
  // Qt's setText does not emit textEdited, the signal for typing by the user, so the test emits it
  // to bring the text into the model.
  emit w.XPEditBank1->textEdited("f1");
  w.XPPriceEditBank2->setText("");
  w.XPButtonBank1->click();
  EXPECT_EQ(w.LabelBankNotice->text().toStdString(), "请正确填写转帐金额。");
  w.XPPriceEditBank2->setText("20");
  emit w.XPPriceEditBank2->textEdited("20");
  w.XPButtonBank1->click();
  // One call after two clicks: the first, with an empty amount, was stopped before it reached the
  // library.
  ASSERT_EQ(g_calls.size(), 1u);
  EXPECT_EQ(g_calls[0].fund, "f1");
  EXPECT_EQ(w.LabelBankNotice->text().toStdString(), "正在执行转帐（银行转期货）...");

  w.XPTabControl3->setCurrentIndex(1);
  EXPECT_EQ(tab.view.tab, 1);
  EXPECT_TRUE(w.XPMemoBank->isVisibleTo(&place));
  EXPECT_FALSE(w.XPButtonBank1->isVisibleTo(&place));
  // The record box must follow a resize: the panel becomes 494 by 170, and the box takes 16 off
  // the width and 48 off the height.
  place.resize(500, 200);
  EXPECT_EQ(w.XPMemoBank->width(), 494 - 16);
  EXPECT_EQ(w.XPMemoBank->height(), 170 - 48);

  library.Table().QueryBank = nullptr;
  tab.TabChange(0);
  // The tab was changed directly and not through a widget, so the widgets show the new state after
  // an explicit Render.
  w.Render();
  EXPECT_FALSE(w.PanelBank->isVisibleTo(&place));
  EXPECT_TRUE(w.PanelBank1->isVisibleTo(&place));
  EXPECT_EQ(w.Label18->text().toStdString(), "请使用模拟网上交易软件的银期转帐功能。");
}

}  // namespace
}  // namespace zenterm
