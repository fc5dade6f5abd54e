// Bank transfer page and margin-monitoring-centre events: optional library functions, masked
// account numbers, transfer results, the end of the login sequence and the centre's address.
#include "analysis/core/market_registry.h"
#include "analysis/trading/trade_bank_events.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "analysis/core/user_settings.h"
#include "analysis/trading/trade_adapter.h"
#include "analysis/trading/trade_library.h"
#include "platform/files.h"
#include "platform/profile.h"
#include "platform/testing/test_support.h"
#include "platform/text.h"

namespace zenterm {
namespace {

// Builds a bank record in the layout the library hands over. The struct is zeroed first, so a
// shorter text ends in a null byte. The name is copied without a bound, so its GBK form must stay
// shorter than BankName; the account number is cut to leave room for its terminator.
CZentrikTransferBankField Bank(const char* code, const char* nameUtf8, const char* account) {
  CZentrikTransferBankField b{};
  std::strncpy(b.reserved, code, sizeof b.reserved);
  std::strncpy(b.BankId, "1", sizeof b.BankId);
  // Library texts are GBK while the page holds UTF-8, so a name that comes out readable in an item
  // has also passed the conversion.
  const std::string gbk = plat::Utf8ToGbk(nameUtf8);
  std::memcpy(b.BankName, gbk.data(), gbk.size());
  std::strncpy(b.BankKey2, account, sizeof b.BankKey2 - 1);
  return b;
}

class FakeHost : public BankEventHost {
 public:
  TradeLibrary& Library() override { return library; }
  int PanelState() const override { return state; }
  bool ReloginRunning() const override { return relogin; }
  bool LoginReviewWanted() const override { return review; }
  // The two review calls leave different states, 9 and 12, so a test can tell from the state alone
  // which one the handler chose.
  void ShowLoginReview() override { state = 9; }
  void ConfirmLoginReview() override { state = 12; }
  void ShowProgress(std::string_view text) override { progress = std::string(text); }
  void PostEvent(std::uint32_t code) override { posted.push_back(code); }
  bool StatementTabShown() const override { return statementTab; }
  void ShowQueryNotice(std::string_view text, std::uint32_t color) override {
    queryNotice = std::string(text);
    queryColor = color;
  }
  int ShowBox(std::string_view text, std::string_view, unsigned) override {
    boxes.emplace_back(text);
    return 1;
  }
  std::string AccountConsign() const override { return ini; }
  // The address is recorded even when the browser is set to fail, so a test can check both the
  // attempt and the reaction to its failure.
  bool OpenAddress(const std::string& url) override {
    opened.push_back(url);
    return browserWorks;
  }

  int state = 5;
  bool relogin = false, review = false, statementTab = false, browserWorks = true;
  std::string progress, queryNotice, ini;
  std::uint32_t queryColor = 0;
  std::vector<std::uint32_t> posted;
  std::vector<std::string> boxes, opened;
  // The library takes the settings and markets in its constructor, and members are built in
  // declaration order, so these two must stay above it.
  UtilSettings settings;  // no user folder
  MarketRegistry markets;   // no markets loaded
  TradeLibrary library{settings, markets};
};

// Which optional bank functions the fake library has, and what they answer.
struct Library {
  // The function table holds plain function pointers, which can carry no object. The answers and
  // call records are therefore static, and SetUp must reset them or one test's values would leak
  // into the next.
  static inline int tradeSystem = 2;
  static inline int accountAnswer = 0, limitAnswer = 0;
  static inline std::vector<std::string> accountAsks;
  static inline int limitAsks = 0;
  static int ShortName(std::uint32_t*) { return tradeSystem; }
  static int AskAccount(const char* bankId) {
    accountAsks.emplace_back(bankId);
    return accountAnswer;
  }
  static int AskLimit(void*, void*) {
    ++limitAsks;
    return limitAnswer;
  }
};

class BankEvents : public ::testing::Test {
 protected:
  // Tests begin with the trade system's name as the one function installed. A test that wants the
  // account or limit query puts it into the table itself; otherwise the handlers see it as absent.
  void SetUp() override {
    host.library.Clear();
    Library::tradeSystem = 2;
    Library::accountAnswer = Library::limitAnswer = 0;
    Library::accountAsks.clear();
    Library::limitAsks = 0;
    host.library.Table().GetShortNameOfTradeSystem = &Library::ShortName;
    // Remembered bank names go to a file in the temporary folder, so tests share no names with
    // each other or with a real account.
    host.ini = dir / "Consign.ini";
  }
  void TearDown() override { host.library.Clear(); }

  plat::testing::TempDir dir;
  FakeHost host;
  // The handlers work on this array through a reference, so a test can check the records here next
  // to the texts in the page. It must be declared before the events that refer to it.
  EArray<CZentrikTransferBankField> banks{4};
  TradeBankEvents events{host, banks};
};

TEST(BankAccountMask, KeepsTheLastFourCharacters) {
  // Each character before the last four becomes one asterisk: 16 digits give 12 asterisks and
  // 7890, five give one. Numbers of four characters or fewer are shown whole.
  struct Case {
    const char* account;
    const char* shown;
  } cases[] = {{"6222021234567890", "************7890"}, {"1234", "1234"}, {"123", "123"}, {"", ""},
               {"12345", "*2345"}};
  for (const Case& c : cases) EXPECT_EQ(MaskBankAccount(c.account), c.shown) << c.account;
  EXPECT_EQ(BankItemText(Bank("", "工商银行", "6222021234567890"), true), "工商银行 ************7890");
  // With the flag off the number is left out completely, not masked.
  EXPECT_EQ(BankItemText(Bank("", "工商银行", "6222021234567890"), false), "工商银行");
}

TEST_F(BankEvents, WithoutOptionalFunctionsTheListEndGoesStraightToTheLimitEvent) {
  // The panel posts 0x40017 when it cannot ask for banks: the error variant without a text.
  events.OnBank(true, nullptr);
  // A failed bank list shows its notice but does not stop the login sequence. With neither the
  // account nor the limit query in the table, both steps are skipped and 0x40024 is posted at
  // once.
  EXPECT_EQ(events.page.notice, "查询银行列表失败，系统内存不足。");
  EXPECT_EQ(events.page.noticeColor, kBankRed);
  ASSERT_EQ(host.posted, std::vector<std::uint32_t>{0x40024});
  // 0x40024 comes back as the limit's error variant and ends the login sequence.
  events.OnTransferLimit(true, nullptr);
  EXPECT_EQ(host.state, 12);
  EXPECT_EQ(events.page.minimum, 0);

  host.state = 5;
  // With a review wanted the sequence ends in state 9 instead of 12.
  host.review = true;
  events.OnTransferLimit(true, nullptr);
  EXPECT_EQ(host.state, 9);
  // A silent re-login skips the review.
  host.state = 5;
  // The review is still wanted here, so this also proves that a running re-login takes precedence
  // over it.
  host.relogin = true;
  events.OnTransferLimit(true, nullptr);
  EXPECT_EQ(host.state, 12);
  // A limit answered after the login sequence changes no page.
  host.state = 13;
  // The limit arrives as a pointer to a 32-bit integer. It is stored whatever the panel's state,
  // and just the page change depends on the state.
  const std::int32_t limit = 20000;
  events.OnTransferLimit(false, &limit);
  EXPECT_EQ(host.state, 13);
  EXPECT_EQ(events.page.minimum, 20000);
}

TEST_F(BankEvents, BankListRemembersNamesAndFormsItemsByTradeSystem) {
  struct Case {
    int tradeSystem;
    const char* item;
  } cases[] = {{2, "建设银行 ********5678"}, {1, "建设银行 ********5678"}, {0, "建设银行"}};
  for (const Case& c : cases) {
    // Each case needs an empty list, because the checks below expect exactly one item at index 0.
    events.Reset();
    host.posted.clear();
    Library::tradeSystem = c.tradeSystem;
    const CZentrikTransferBankField b = Bank("", "建设银行", "123456785678");
    events.OnBank(false, &b);
    // A null record without the error flag marks the end of the list. It moves the sequence on,
    // here straight to 0x40024 because no further query is installed.
    events.OnBank(false, nullptr);
    ASSERT_EQ(events.page.items.size(), 1u);
    EXPECT_EQ(events.page.items[0], c.item) << c.tradeSystem;
    EXPECT_EQ(events.page.selected, 0);
    EXPECT_EQ(host.posted, std::vector<std::uint32_t>{0x40024});
  }
  // The shipped library's banks have no code: all remembered under "B".
  EXPECT_EQ(plat::IniGetString(host.ini, "Bank", "B", ""), "建设银行");
}

TEST_F(BankEvents, AccountNumbersAskedOneBankAtATimeAndUnansweredBanksGo) {
  host.library.Table().QueryBankAccount = &Library::AskAccount;
  host.library.Table().QueryFutureToBankLimit = &Library::AskLimit;
  // In this system a listed bank shows its name alone, and the masked number joins the item when
  // the account answer arrives.
  Library::tradeSystem = 0;
  const CZentrikTransferBankField first = Bank("01", "工商银行", ""), second = Bank("02", "农业银行", "");
  events.OnBank(false, &first);
  events.OnBank(false, &second);
  events.OnBank(false, nullptr);
  EXPECT_EQ(host.progress, "正在查询银行帐号...");
  // Two banks are waiting but one request has gone out; the next has to wait for the end of the
  // first answer.
  ASSERT_EQ(Library::accountAsks.size(), 1u);

  // The answer carries no name, so the item must keep the one from the list and gain just the
  // masked number.
  const CZentrikTransferBankField answer = Bank("01", "", "6222021234567890");
  events.OnBankAccount(false, &answer);
  EXPECT_EQ(events.page.items[0], "工商银行 ************7890");
  events.OnBankAccount(false, nullptr);   // asks for the second bank
  EXPECT_EQ(Library::accountAsks.size(), 2u);
  // The limit is not asked for while a bank is still waiting for its account number.
  EXPECT_EQ(Library::limitAsks, 0);
  events.OnBankAccount(false, nullptr);   // no answer for it: removed, then the limit
  // The unanswered bank leaves the record array and the item list together, so an index means the
  // same bank in both.
  ASSERT_EQ(banks.GetCount(), 1);
  EXPECT_EQ(events.page.items, std::vector<std::string>{"工商银行 ************7890"});
  EXPECT_EQ(events.page.selected, 0);
  EXPECT_EQ(Library::limitAsks, 1);
  EXPECT_EQ(host.progress, "正在查询转帐限额...");
  // The limit request was accepted, so its answer will continue the login. Posting 0x40024 here as
  // well would end the sequence twice.
  EXPECT_TRUE(host.posted.empty());

  // A refused limit request goes on without it.
  Library::limitAnswer = -1;
  // An error in the account step also leads on to the limit. When that request is refused no
  // answer will come, so the handler posts the event itself and the login does not hang.
  events.OnBankAccount(true, nullptr);
  EXPECT_EQ(host.posted, std::vector<std::uint32_t>{0x40024});
}

TEST_F(BankEvents, BankChangesAddUpdateAndRemove) {
  // A change record may come without a name. The item then takes the name remembered under B and
  // the bank code, here B07.
  plat::IniWriteString(host.ini, "Bank", "B07", "招商银行");
  const CZentrikTransferBankField added = Bank("07", "", "955512345678");
  events.OnBankChanged(&added);
  ASSERT_EQ(events.page.items.size(), 1u);
  EXPECT_EQ(events.page.items[0], "招商银行 ********5678");
  EXPECT_EQ(events.page.selected, 0);
  // No name is remembered for code 08, so its item is an empty name, a space and the number, which
  // at four digits is unmasked.
  const CZentrikTransferBankField other = Bank("08", "", "1111");
  events.OnBankChanged(&other);
  const CZentrikTransferBankField renumbered = Bank("07", "", "955500009999");
  events.OnBankChanged(&renumbered);
  EXPECT_EQ(events.page.items[0], "招商银行 ********9999");
  // An empty account number for a known bank means removal. Bank 08 moves up to index 0, and the
  // selection stays valid on it.
  const CZentrikTransferBankField gone = Bank("07", "", "");
  events.OnBankChanged(&gone);
  ASSERT_EQ(banks.GetCount(), 1);
  EXPECT_EQ(events.page.items, std::vector<std::string>{" 1111"});
  EXPECT_EQ(events.page.selected, 0);
}

TEST_F(BankEvents, TransferResultsAndBalances) {
  events.page.amount = "500";
  events.page.futuresBalance = "1000.00";
  events.page.bankBalance = "2000.00";
  // A successful transfer needs no text. Both balances are now out of date and go back to the not
  // yet queried mark, and the amount is emptied.
  events.OnTransferDone(true, false, nullptr);
  EXPECT_EQ(events.page.notice, "转帐（银行转期货）成功。");
  EXPECT_EQ(events.page.noticeColor, kBankBlue);
  EXPECT_EQ(events.page.futuresBalance, "待查");
  EXPECT_EQ(events.page.bankBalance, "待查");
  EXPECT_EQ(events.page.amount, "");

  struct Case {
    bool toFutures;
    const char* text;
    const char* notice;
  } failures[] = {{true, nullptr, "转帐（银行转期货）失败，系统内存不足。"},
                  {false, nullptr, "转帐（期货转银行）失败，系统内存不足。"}};
  // An error without a text falls back to a fixed message, where the first argument picks the
  // direction named in it.
  for (const Case& c : failures) {
    events.page.amount = "7";
    events.OnTransferDone(c.toFutures, true, c.text);
    EXPECT_EQ(events.page.notice, c.notice);
    EXPECT_EQ(events.page.noticeColor, kBankRed);
    EXPECT_EQ(events.page.amount, "7");   // a failed transfer keeps the amount
  }
  // A text from the library replaces the fixed message and is converted from GBK first.
  const std::string refusal = plat::Utf8ToGbk("银行密码错误");
  events.OnTransferDone(false, true, refusal.c_str());
  EXPECT_EQ(events.page.notice, "银行密码错误");

  // The handler reads the balance as a double at byte 16 of the record, hence 16 + 8 = 24 bytes.
  // The page shows it rounded to two decimals, 12345.678 as 12345.68.
  char balance[24] = {};
  const double value = 12345.678;
  std::memcpy(balance + 16, &value, sizeof value);
  events.page.minimum = 3000;
  events.OnBankBalance(false, balance);
  EXPECT_EQ(events.page.bankBalance, "12345.68");
  EXPECT_EQ(events.page.notice, "交易期间，出金下限为3000元。");
  // With no lower limit the balance answer clears the notice, so the earlier limit text does not
  // stay behind.
  events.page.minimum = 0;
  events.OnBankBalance(false, balance);
  EXPECT_EQ(events.page.notice, "");
  // A null record is a failure here even without the error flag, unlike in a transfer result,
  // because there is no balance to read.
  events.OnBankBalance(false, nullptr);
  EXPECT_EQ(events.page.notice, "查银行资金失败，系统内存不足。");
  EXPECT_EQ(events.page.noticeColor, kBankRed);
}

TEST_F(BankEvents, TransferRecordFileIsShownAndDeleted) {
  const std::string file = dir / "detail.txt";
  // The event carries a file path, not the text. The handler reads the GBK file into the page as
  // UTF-8 and then deletes it, so it can be read just once.
  dir.Write("detail.txt", plat::Utf8ToGbk("流水 1 银行转期货 500.00\r\n"));
  events.OnTransferDetail(false, file.c_str());
  EXPECT_EQ(events.page.record, "流水 1 银行转期货 500.00\r\n");
  EXPECT_FALSE(plat::FileExists(file));
  events.OnTransferDetail(true, nullptr);
  EXPECT_EQ(events.page.record, "查转帐记录失败，系统内存不足。");
}

// Builds a centre record with zeroed fields, each text cut one byte short so that it stays
// terminated.
CZentrikCfmmcField Centre(const char* company, const char* user, int key, const char* password) {
  CZentrikCfmmcField c{};
  std::strncpy(c.CompanyId, company, sizeof c.CompanyId - 1);
  std::strncpy(c.UserId, user, sizeof c.UserId - 1);
  c.KeyId = key;
  std::strncpy(c.Password, password, sizeof c.Password - 1);
  return c;
}

// An unescaped & or # in the password would end the value early, so it becomes %26 or %23. A slash
// already at the end of the site is not doubled.
TEST(CfmmcAddress, EncodesEveryValueAndTakesOnlyWebSites) {
  const CZentrikCfmmcField c = Centre("0001", "8001 a", 7, "p&w=d?#%");
  EXPECT_EQ(CfmmcAddress("https://centre.example/", c),
            "https://centre.example/loginByKey.do?companyID=0001&userid=8001%20a&keyid=7&passwd=p%26w%3Dd%3F%23%25");
  EXPECT_EQ(PercentEncode("\xD6\xD0-._~"), "%D6%D0-._~");
  // Other schemes, an empty text, a space, or a site that already has a query give an empty
  // address, which callers must take as a refusal.
  for (const char* site : {"file:///etc/passwd", "xterm -e sh", "", "https://a b", "https://x?y=1"})
    EXPECT_EQ(CfmmcAddress(site, c), "") << site;
}

TEST_F(BankEvents, CentreAccountOpensTheSiteEveryTimeItArrives) {
  const CZentrikCfmmcField c = Centre("0001", "8001", 1, "cfmmc8001");
  events.OnCfmmc(false, &c);
  events.OnCfmmc(false, &c);
  ASSERT_EQ(host.opened.size(), 2u);
  EXPECT_EQ(host.opened[0], std::string(kDefaultCfmmcSite) + "/loginByKey.do?companyID=0001&userid=8001&keyid=1&passwd=cfmmc8001");
  EXPECT_TRUE(host.boxes.empty());

  // A browser that fails to start is reported in a box just while the statement tab is shown;
  // during login the failure stays silent.
  host.browserWorks = false;
  events.OnCfmmc(false, &c);   // at login: no box
  EXPECT_TRUE(host.boxes.empty());
  host.statementTab = true;
  events.OnCfmmc(false, &c);
  EXPECT_EQ(host.boxes, std::vector<std::string>{"无法启动浏览器。  "});
  events.OnCfmmc(true, nullptr);
  EXPECT_EQ(host.queryNotice, "系统内存不足。");
  EXPECT_EQ(host.queryColor, kBankRed);
}

}  // namespace
}  // namespace zenterm
