// The hidden message window: which window gets the text of each WM_REQUESTFAILED, the date
// question that only moves the program's own date, and the texts that travel with the message.
#include "orderclient/engine/msg_deal.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "orderclient/engine/testing/quiet_hosts.h"
#include "orderclient/engine/tests/recording_ui.h"
#include "orderclient/share/shared_utils.h"
#include "platform/clock.h"

namespace corvord {
namespace {

// Each test hands a message code and a text to the message window and checks which target took it.
// Targets keeps one open flag per window; Take records the text under that window's prefix and
// returns the flag, so a closed window refuses and the message can go on to another. The fixture
// builds the deal over its own windows, targets and ui, and counts beeps itself. Posted messages
// are handled only once plat::ProcessMessages runs, while OnRequestFailed routes at once.
struct Targets : corvord::testing::QuietMsgDealTargets {
  bool login = false, codePrice = false, depthLogin = false, changePass = false, main = false, ticket = false;
  std::vector<std::string> got;
  bool LoginStatusText(const std::string& t) override { return Take(login, "login " + t); }
  bool CodePriceResponse(const std::string& t) override { return Take(codePrice, "price " + t); }
  bool DepthLoginDone(int r) override { return Take(depthLogin, "depth " + std::to_string(r)); }
  bool ChangePasswordResult(const std::string& t) override { return Take(changePass, "password " + t); }
  bool CheckNewMessages() override { return Take(main, "messages"); }
  bool TicketHint(const std::string& t) override { return Take(ticket, "hint " + t); }
  std::string ExchangeDate() override { return "2030-01-02"; }
  bool Take(bool open, std::string what) {
    if (open) got.push_back(std::move(what));
    return open;
  }
};

class MsgDeal : public ::testing::Test {
 protected:
  void SetUp() override {
    deal = std::make_unique<TfrmMsgDeal>(windows, targets, ui);
    // Replaces the default beep, which goes through the ui, so the tests on the fixture's deal
    // read beeps and not ui.beeps.
    deal->SetBeep([this] { ++beeps; });
  }
  EngineWindows windows;
  Targets targets;
  testing::RecordingUi ui;
  int beeps = 0;
  // Declared last so that it is destroyed first: its destructor still writes windows.Message.
  std::unique_ptr<TfrmMsgDeal> deal;
};

TEST_F(MsgDeal, RegistersItselfWhileItLives) {
  EXPECT_NE(windows.Message, 0u);
  deal.reset();
  EXPECT_EQ(windows.Message, 0u);
}

TEST_F(MsgDeal, RoutesEachCodeToTheFirstWindowThatShowsIt) {
  struct Case {
    const char* name;
    plat::WPARAM code;
    std::string text;
    Targets open;
    std::string expect;   // empty: dropped
  };
  // Starts from a Targets with every window closed, so a row opens just the flags its lambda sets.
  auto with = [](auto set) {
    Targets t;
    set(t);
    return t;
  };
  // Rows with several open windows fix the order of preference. The depth login text is read as a
  // number after trimming, so " 3 " gives 3, and text without a number gives 1. The price window
  // gets a fixed failure text instead of the "7" that was sent.
  const Case cases[] = {
      {"login window first", 0x31020, "错误", with([](Targets& t) { t.login = t.codePrice = t.ticket = true; }),
       "login 错误"},
      {"failed depth query", 0x31020, "7", with([](Targets& t) { t.codePrice = t.ticket = true; }), "price 查询失败"},
      {"depth login number", 0x13001, " 3 ", with([](Targets& t) { t.depthLogin = true; }), "depth 3"},
      {"depth login no number", 0x13001, "x", with([](Targets& t) { t.depthLogin = true; }), "depth 1"},
      {"password error", 0x19002, "原密码错误", with([](Targets& t) { t.changePass = t.ticket = true; }),
       "password 原密码错误"},
      {"password changed", 0x13002, "", with([](Targets& t) { t.changePass = true; }), "password "},
      {"new message", 0x39015, "", with([](Targets& t) { t.main = t.ticket = true; }), "messages"},
      {"message before main window", 0x31016, "", with([](Targets& t) { t.ticket = true; }), "hint "},
      {"message without ticket", 0x39016, "", Targets{}, ""},
      {"order error", 0x23001, "资金不足", with([](Targets& t) { t.ticket = true; }), "hint 资金不足"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The deal keeps using the fixture's targets, so the flags are copied into that object one by
    // one.
    targets.login = c.open.login, targets.codePrice = c.open.codePrice, targets.depthLogin = c.open.depthLogin;
    targets.changePass = c.open.changePass, targets.main = c.open.main, targets.ticket = c.open.ticket;
    targets.got.clear();
    beeps = 0;
    ASSERT_TRUE(PostRequestFailed(windows.Message, c.code, &c.text));
    plat::ProcessMessages();
    // An empty expect means no window took the message, and then no beep may sound either. An
    // empty text that was delivered still leaves its prefix, as in "hint ".
    EXPECT_EQ(targets.got, c.expect.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.expect});
    EXPECT_EQ(beeps, c.expect.empty() ? 0 : 1);
  }
}

TEST_F(MsgDeal, BankHandlerTakesTransferTextsWhileRegistered) {
  std::string bank;
  targets.ticket = true;
  deal->SetBankHandler([&](const std::string& t) { bank = t; });
  // The ticket is open too, yet the final check finds only "hint later" in got, so the handler
  // took this text alone.
  deal->OnRequestFailed(0x19080, "银行帐号不存在");
  EXPECT_EQ(bank, "银行帐号不存在");
  deal->SetBankHandler(nullptr);
  deal->OnRequestFailed(0x13080, "later");
  EXPECT_EQ(targets.got, (std::vector<std::string>{"hint later"}));
}

TEST_F(MsgDeal, RoutedTextsBeepThroughTheUiUnlessReplaced) {
  EngineWindows own;
  Targets open;
  open.ticket = true;
  TfrmMsgDeal plain(own, open, ui);
  EXPECT_TRUE(plain.OnRequestFailed(0x23001, "委托超时"));
  // With every target closed the message is dropped and returns false without a beep, which leaves
  // the count at one from the routed text above.
  EXPECT_FALSE(TfrmMsgDeal(own, targets, ui).OnRequestFailed(0x23001, "dropped"));
  EXPECT_EQ(ui.beeps, 1);
  EXPECT_EQ(ui.count(), 0u);
}

TEST_F(MsgDeal, DateQuestionMovesOnlyTheProgramDateAndOnlyOnOk) {
  const int before = LocalDateOffsetDays();
  ui.Answer(false);
  deal->OnRequestFailed(TfrmMsgDeal::kDateQuestion, "本机日期与交易所日期不同,是否修改?");
  EXPECT_EQ(LocalDateOffsetDays(), before);
  ASSERT_EQ(ui.count(), 1u);
  EXPECT_EQ(ui.last().kind, testing::RecordingUi::Kind::Question);
  EXPECT_EQ(ui.last().text, "本机日期与交易所日期不同,是否修改?");
  ui.Answer(true);
  deal->OnRequestFailed(TfrmMsgDeal::kDateQuestion, "?");
  EXPECT_EQ(ProgramDateText(), "2030-01-02");
  // The date offset outlives the test, so the program date is set back to the clock's day for the
  // tests that follow.
  const plat::DateTime now = plat::LocalNow();
  char today[16];
  std::snprintf(today, sizeof today, "%04d-%02d-%02d", now.year, now.month, now.day);
  SetLocalDate(today);
}

TEST_F(MsgDeal, PostToAMissingWindowFreesItsText) {
  const std::string text = "gone";
  EXPECT_FALSE(PostRequestFailed(0, 0x23001, &text));
  // Ids that hold no text, zero and negative ones included, give an empty string.
  EXPECT_EQ(TakeRequestFailedText(0), "");
  EXPECT_EQ(TakeRequestFailedText(-5), "");
}

}  // namespace
}  // namespace corvord
