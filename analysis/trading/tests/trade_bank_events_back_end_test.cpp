// The bank page's events from the real trading library and the simulated back end: the demo
// account's bank with its masked number, and a transfer from the bank that shows its result.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analysis/trading/tests/back_end_fixture.h"
#include "analysis/trading/trade_bank_events.h"
#include "analysis/trading/trade_library.h"

namespace zenterm {
namespace {

class Host : public BankEventHost {
 public:
  explicit Host(TradeLibrary& lib) : library(lib) {}
  TradeLibrary& Library() override { return library; }
  int PanelState() const override { return 17; }
  bool ReloginRunning() const override { return false; }
  bool LoginReviewWanted() const override { return false; }
  void ShowLoginReview() override {}
  void ConfirmLoginReview() override {}
  void ShowProgress(std::string_view) override {}
  void PostEvent(std::uint32_t code) override { posted.push_back(code); }
  bool StatementTabShown() const override { return false; }
  void ShowQueryNotice(std::string_view, std::uint32_t) override {}
  int ShowBox(std::string_view, std::string_view, unsigned) override { return 1; }
  std::string AccountConsign() const override { return library.AccountFile("Consign.ini"); }
  bool OpenAddress(const std::string& url) override { return opened.push_back(url), true; }
  std::vector<std::uint32_t> posted;
  std::vector<std::string> opened;
  TradeLibrary& library;
};

class BankWithBackEnd : public testing::BackEndFixture {
 protected:
  void SetUp() override {
    DataRootFixture::SetUp();
    StartWithMarkets();
    sim::TradeServerOptions opt{{{"8001", "pw"}}, {}};
    opt.transfer_delay_ms = 100;   // a few polls before the result
    StartBackEnd(opt);
  }
  // Hands the event to its handler and the record back to the library, as the dispatcher does.
  void Deliver(const testing::PostedEvent& e, void (*handler)(TradeBankEvents&, bool, const void*)) {
    handler(events, e.Error(), reinterpret_cast<const void*>(e.lParam));
    if (e.lParam) tradeLibrary.Table().TraderDllFree(reinterpret_cast<void*>(e.lParam));
  }

  Host host{tradeLibrary};
  EArray<CZentrikTransferBankField> banks{4};
  TradeBankEvents events{host, banks};
};

TEST_F(BankWithBackEnd, TheDemoBankIsListedAndATransferFromItShowsItsResult) {
  const TradeAdapterTable& t = tradeLibrary.Table();
  ASSERT_NE(t.QueryBank, nullptr);
  std::size_t mark = PostedCount();
  ASSERT_EQ(t.QueryBank(), 0);
  ASSERT_TRUE(WaitForEvent(23, false, mark, true));   // the list's end
  for (const testing::PostedEvent& e : PostedSince(mark))
    if (e.Code() == 23) Deliver(e, [](TradeBankEvents& b, bool error, const void* r) { b.OnBank(error, r); });
  EXPECT_EQ(events.page.items, std::vector<std::string>{"模拟银行 ************8001"});

  ASSERT_NE(t.TransferBankToFuture, nullptr);
  mark = PostedCount();
  const CZentrikTransferBankField& bank = banks.GetData()[0];
  ASSERT_EQ(t.TransferBankToFuture(&bank, bank.BankId, "pw", "bankpw", 500.0), 0);
  const auto done = WaitForEvent(26, false, mark);
  ASSERT_TRUE(done);
  Deliver(*done, [](TradeBankEvents& b, bool error, const void* r) {
    b.OnTransferDone(true, error, static_cast<const char*>(r));
  });
  EXPECT_EQ(events.page.noticeColor, kBankBlue);
  EXPECT_NE(events.page.notice.find("成功"), std::string::npos) << events.page.notice;
  EXPECT_EQ(events.page.bankBalance, "待查");
  EXPECT_TRUE(Sent("4004"));   // its passwords are never recorded
}

}  // namespace
}  // namespace zenterm
