// The binding with an outside quote program: a fake outside program of the binding's window
// class exchanges copy-data blocks with a main window that hands its WM_COPYDATA to the binding.
#include "orderclient/engine/quote_binding.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "orderclient/engine/data_module.h"
#include "orderclient/engine/testing/quiet_hosts.h"
#include "orderclient/engine/tests/recording_ui.h"
#include "platform/ipc.h"
#include "platform/messages.h"
#include "platform/testing/test_support.h"
#include "platform/text.h"

namespace corvord {
namespace {

using Fields = std::map<int, std::string>;

// Copies the fields as text, so a test can look at them after the package is gone. Key 0 is free
// for "group:protocol" because the fields start at 1; group 2 with protocol 0x2001 gives "2:8193".
Fields Snapshot(const TISO8583Package& pkg) {
  Fields f;
  f[0] = std::to_string(pkg.group) + ":" + std::to_string(pkg.protocol);
  // An absent field gets no key. Tests read with operator[], which then yields "", so a comparison
  // with "" also passes for a field that was not set.
  for (int fid = 1; fid < 120; ++fid)
    if (pkg.HasField(fid)) f[fid] = pkg.FStr(fid);
  return f;
}

struct Contract {
  char exchange;
  char type;
  int decimals;
};

// The terminal around the binding: contract tables, the user's accounts, the order tickets,
// the trade link and the message box.
struct FakeTerminal : corvord::testing::QuietBindMarketHost {
  // The two exchanges and the differing decimals matter to the tests: cu and al prices are whole
  // numbers, IF prices have one decimal.
  std::map<std::string, Contract> contracts = {
      {"cu2606", {'3', '1', 0}}, {"cu2609", {'3', '1', 0}}, {"al2606", {'3', '1', 0}}, {"IF2612", {'1', '1', 1}}};
  std::string account = "80001";
  std::vector<std::string> userAccounts = {"80001"};
  // The confirmation question is off by default. Once it is on, `answer` decides its outcome, and
  // `sendOk` plays the state of the trade link.
  bool confirm = false;
  bool answer = true;
  bool sendOk = true;
  std::vector<std::string> asked, informed;
  std::vector<Fields> sent, quotes;
  // The bool is the combination flag, which tells the two kinds of order ticket apart.
  std::vector<std::pair<Fields, bool>> filled;

  // Ignores case and returns the spelling of the table, or an empty string for an unknown code.
  // The lookups below need that exact spelling.
  std::string ContractCode(std::string_view code) override {
    for (const auto& [k, c] : contracts)
      if (plat::AsciiUpper(k) == plat::AsciiUpper(code)) return k;
    return {};
  }
  char ExchangeOf(std::string_view code) override {
    auto it = contracts.find(std::string(code));
    return it == contracts.end() ? '\0' : it->second.exchange;
  }
  char ContractTypeOf(std::string_view code) override {
    auto it = contracts.find(std::string(code));
    return it == contracts.end() ? '\0' : it->second.type;
  }
  std::string FormatPrice(std::string_view code, double value) override {
    auto it = contracts.find(std::string(code));
    char b[64];
    // An unknown contract is formatted with two decimals, so its price 0.0001 becomes "0.00".
    std::snprintf(b, sizeof b, "%.*f", it == contracts.end() ? 2 : it->second.decimals, value);
    return b;
  }
  bool SendTrade(const TISO8583Package& pkg) override {
    // A failed send is not recorded, so `sent` holds what the link accepted.
    if (sendOk) sent.push_back(Snapshot(pkg));
    return sendOk;
  }
  void DispatchQuote(const TISO8583Package& pkg) override { quotes.push_back(Snapshot(pkg)); }
  std::string OrderAccount() override { return account; }
  bool IsUserAccount(std::string_view a) override {
    for (const std::string& u : userAccounts)
      if (u == a) return true;
    return false;
  }
  bool ConfirmOrders() override { return confirm; }
  bool AskOk(const std::string& text) override {
    asked.push_back(text);
    return answer;
  }
  void Inform(const std::string& text) override { informed.push_back(text); }
  void FillOrderTicket(const TISO8583Package& pkg, bool combination) override {
    filled.emplace_back(Snapshot(pkg), combination);
  }
};

// The main window: every WM_COPYDATA goes to the binding, its result is the message's.
class MainWindow : public plat::MessageWindow {
 public:
  explicit MainWindow(TBindMarket& bind) : bind_(bind) {}
  plat::LRESULT WndProc(plat::HWND h, plat::UINT msg, plat::WPARAM w, plat::LPARAM l) override {
    // The lParam of WM_COPYDATA carries the pointer to the block, and the 1 or 0 returned here is
    // what the sender gets as its reply.
    if (msg == plat::WM_COPYDATA) return bind_.OnCopyData(reinterpret_cast<const plat::COPYDATASTRUCT*>(l)) ? 1 : 0;
    return MessageWindow::WndProc(h, msg, w, l);
  }

 private:
  TBindMarket& bind_;
};

// The outside program's window: records what reaches it and answers with `answer`.
class OutsideProgram : public plat::MessageWindow {
 public:
  struct Block {
    plat::ULONG_PTR kind;
    std::string bytes;
  };
  plat::LRESULT WndProc(plat::HWND h, plat::UINT msg, plat::WPARAM w, plat::LPARAM l) override {
    if (msg == plat::WM_COPYDATA) {
      auto* cds = reinterpret_cast<const plat::COPYDATASTRUCT*>(l);
      // The bytes are copied because the block is valid only while the message is handled. The
      // explicit length keeps the NULs inside a record.
      got.push_back({cds->dwData, std::string(static_cast<const char*>(cds->lpData), cds->cbData)});
      return answer;
    }
    return MessageWindow::WndProc(h, msg, w, l);
  }
  // The handle in its shared form, as an introduction carries it and as BoundWindow() reports it.
  plat::HWND Shared() { return plat::ShareWindow(Handle()); }
  std::vector<Block> got;
  plat::LRESULT answer = 1;
};

// Writes the low byte first. Going through an unsigned value makes negatives plain bytes: -12 is
// stored as F4 FF FF FF.
void Put32(std::string& rec, std::size_t at, std::int32_t v) {
  for (int i = 0; i < 4; ++i) rec[at + i] = static_cast<char>(static_cast<std::uint32_t>(v) >> (8 * i));
}

// Two codes of ten bytes each lead the record, followed by one-byte flags and unaligned 32-bit
// numbers, which is why it is filled by offset and not through a struct. The price is in
// ten-thousandths: 705000000 stands for 70500.
std::string OrderRecord(const std::string& leg1, const std::string& leg2, std::int32_t price, int type = 0,
                        std::size_t size = kBindOrderSize) {
  std::string r(size, '\0');
  std::memcpy(r.data(), leg1.data(), std::min<std::size_t>(leg1.size(), 10));
  std::memcpy(r.data() + 10, leg2.data(), std::min<std::size_t>(leg2.size(), 10));
  r[20] = '1';
  r[21] = '1';
  r[22] = '1';
  Put32(r, 23, price);
  r[27] = '3';
  Put32(r, 28, 5);
  r[32] = static_cast<char>(type);
  r[33] = '1';
  Put32(r, 35, 11);
  Put32(r, 39, -12);
  std::memcpy(r.data() + 43, " note   ", 8);
  return r;
}

std::string QuoteRecord(const std::string& code, std::size_t size = kBindQuoteSize) {
  std::string r(size, '\0');
  std::memcpy(r.data(), code.data(), std::min<std::size_t>(code.size(), 20));
  // A shorter record gets its code alone, since the numbers reach up to byte 67.
  if (size >= kBindQuoteSize) {
    // Ten prices that differ by one each, so a slot read into the wrong field shows up. The
    // largest, 70009 * 10000 = 700090000, still fits in 32 bits.
    for (int i = 0; i < 10; ++i) Put32(r, 20 + 4 * i, (70000 + i) * 10000);
    Put32(r, 60, 7);
    Put32(r, 64, 9);
  }
  return r;
}

class QuoteBinding : public ::testing::Test {
 protected:
  void SetUp() override {
    // The tests start with the binding on and its own window known, but with no outside program
    // running.
    bind.SetEnabled(true);
    ASSERT_TRUE(main.Create("TfrmMain", "main"));
    bind.SetOwnWindow(main.Handle());
    ASSERT_NE(bind.OwnWindow(), kNotBound);
  }
  // Kept out of SetUp so that a test can run without the outside program. The binding finds the
  // window by its class name.
  void StartOutside() {
    ASSERT_TRUE(outside.Create(kBindClassName, "outside"));
    outsideHandle = outside.Shared();
    ASSERT_NE(outsideHandle, 0u);
  }
  // A block from the outside program to the main window over the copy-data channel.
  plat::LRESULT FromOutside(plat::ULONG_PTR kind, const std::string& rec) {
    // Starts at -1, so a block that was not delivered cannot pass for a refusal (0) or an
    // acceptance (1).
    plat::LRESULT reply = -1;
    EXPECT_TRUE(plat::SendCopyData(bind.OwnWindow(), outside.Handle(), kind, rec.data(), rec.size(), &reply));
    return reply;
  }
  // An introduction carries the sender's window handle in its first four bytes, and the rest stays
  // zero.
  std::string Hello(plat::HWND handle) {
    std::string r(kBindRecordSize, '\0');
    Put32(r, 0, static_cast<std::int32_t>(handle));
    return r;
  }

  // The order of these members matters: the binding refers to the terminal and the main window to
  // the binding. Destruction runs backwards, so the window goes before the binding it hands its
  // messages to.
  FakeTerminal terminal;
  TBindMarket bind{terminal};
  MainWindow main{bind};
  OutsideProgram outside;
  plat::HWND outsideHandle = 0;
};

TEST_F(QuoteBinding, WithoutTheOutsideProgramNothingIsSent) {
  EXPECT_FALSE(bind.SendContract(kBindQuote, "cu2606", ""));
  EXPECT_FALSE(bind.SendContract(kBindContract, "cu2606", ""));
  EXPECT_FALSE(bind.IsBound());
}

TEST_F(QuoteBinding, IntroducesItselfThenSendsTheTicketsContract) {
  StartOutside();
  ASSERT_TRUE(bind.SendContract(kBindContract, "cu2606", ""));
  // One call, two blocks: the binding finds the window, introduces itself, and sends the contract
  // after the introduction has been accepted.
  ASSERT_EQ(outside.got.size(), 2u);
  const std::string& hello = outside.got[0].bytes;
  EXPECT_EQ(outside.got[0].kind, static_cast<plat::ULONG_PTR>(kBindHello));
  ASSERT_EQ(hello.size(), kBindRecordSize);
  std::uint32_t own = 0;
  // Each byte passes through an unsigned type before the shift. A plain char of 0x80 or more could
  // be sign-extended and spoil the upper bits.
  for (int i = 0; i < 4; ++i) own |= std::uint32_t{static_cast<std::uint8_t>(hello[i])} << (8 * i);
  EXPECT_EQ(own, bind.OwnWindow());
  const std::string& contract = outside.got[1].bytes;
  EXPECT_EQ(outside.got[1].kind, static_cast<plat::ULONG_PTR>(kBindContract));
  ASSERT_EQ(contract.size(), kBindRecordSize);
  // A contract record leaves the four handle bytes zero, and the code follows at offset 4.
  EXPECT_EQ(contract.substr(0, 4), std::string(4, '\0'));
  EXPECT_EQ(std::string(contract.c_str() + 4), "cu2606");
  EXPECT_EQ(contract[24], '\0');
  EXPECT_TRUE(bind.IsBound());

  // A code longer than its field stays NUL-terminated inside it.
  outside.got.clear();
  // The fourteen letters are cut to nine, which leaves room for the NUL in a ten-byte field. A
  // single block goes out this time because the binding is already made.
  ASSERT_TRUE(bind.SendContract(kBindQuote, "ABCDEFGHIJKLMN", ""));
  ASSERT_EQ(outside.got.size(), 1u);
  EXPECT_EQ(std::string(outside.got[0].bytes.c_str() + 4), "ABCDEFGHI");
}

TEST_F(QuoteBinding, ARefusedIntroductionLeavesItUnbound) {
  StartOutside();
  // The window exists but answers the introduction with 0, so the contract is not sent and no
  // handle is kept.
  outside.answer = 0;
  EXPECT_FALSE(bind.SendContract(kBindContract, "cu2606", ""));
  EXPECT_EQ(bind.BoundWindow(), kNotBound);
}

TEST_F(QuoteBinding, AClosedOutsideProgramIsLookedForAgain) {
  StartOutside();
  ASSERT_TRUE(bind.SendContract(kBindContract, "cu2606", ""));
  outside.Destroy();
  // The remembered handle is dead and no other window of the class exists, so the send fails.
  EXPECT_FALSE(bind.SendContract(kBindContract, "cu2606", ""));
  OutsideProgram restarted;
  ASSERT_TRUE(restarted.Create(kBindClassName, "outside"));
  ASSERT_TRUE(bind.SendContract(kBindContract, "cu2609", ""));
  // The new window has not met the binding yet, so it gets an introduction before the contract.
  // The call that finds it delivers both.
  ASSERT_EQ(restarted.got.size(), 2u);
  EXPECT_EQ(restarted.got[0].kind, static_cast<plat::ULONG_PTR>(kBindHello));
  EXPECT_EQ(std::string(restarted.got[1].bytes.c_str() + 4), "cu2609");
}

TEST_F(QuoteBinding, TheOutsideProgramsIntroductionBindsOnlyALiveWindow) {
  StartOutside();
  // The handle is made up: 1 | 512 is 513. A handle taken from a block is checked before it is
  // bound, and a refusal leaves the binding as it was.
  EXPECT_EQ(FromOutside(kBindHello, Hello(1 | 1u << 9)), 0);   // no window of that program
  EXPECT_EQ(bind.BoundWindow(), kNotBound);
  EXPECT_EQ(FromOutside(kBindHello, Hello(outsideHandle)), 1);
  EXPECT_EQ(bind.BoundWindow(), outsideHandle);
  // Bound now: a send goes straight to it without another introduction.
  ASSERT_TRUE(bind.SendContract(kBindContract, "IF2612", ""));
  // Being introduced from the other side counts as well, so the contract is the first block to
  // arrive.
  ASSERT_EQ(outside.got.size(), 1u);
  EXPECT_EQ(outside.got[0].kind, static_cast<plat::ULONG_PTR>(kBindContract));
}

TEST_F(QuoteBinding, ShortOrUnknownBlocksAreRefusedUnread) {
  StartOutside();
  // The first four blocks are too short for their kind. The last two are long enough but of a kind
  // that is not accepted from outside: a contract block, and the unknown kind 9.
  const struct {
    plat::ULONG_PTR kind;
    std::string rec;
  } cases[] = {
      {kBindHello, Hello(outsideHandle).substr(0, 27)},
      {kBindFillOrder, OrderRecord("cu2606", "", 35000000, 0, 50)},
      {kBindSendOrder, OrderRecord("cu2606", "", 35000000, 0, 50)},
      {kBindQuote, QuoteRecord("cu2606", 67)},
      {kBindContract, std::string(kBindQuoteSize, 'A')},
      {9, std::string(kBindQuoteSize, 'A')},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    EXPECT_EQ(FromOutside(c.kind, c.rec), 0);
  }
  plat::COPYDATASTRUCT empty;
  // The kind and the size are right but no data is attached, so the size alone does not get a
  // block accepted.
  empty.dwData = kBindQuote;
  empty.cbData = kBindQuoteSize;
  EXPECT_FALSE(bind.OnCopyData(&empty));
  EXPECT_FALSE(bind.OnCopyData(nullptr));
  // A refusal must leave no trace: nothing bound, quoted, filled or sent.
  EXPECT_EQ(bind.BoundWindow(), kNotBound);
  EXPECT_TRUE(terminal.quotes.empty());
  EXPECT_TRUE(terminal.filled.empty());
  EXPECT_TRUE(terminal.sent.empty());
}

TEST_F(QuoteBinding, DisabledRefusesEveryBlockAndSend) {
  StartOutside();
  bind.SetEnabled(false);
  EXPECT_EQ(FromOutside(kBindQuote, QuoteRecord("cu2606")), 0);
  EXPECT_EQ(FromOutside(kBindSendOrder, OrderRecord("cu2606", "", 35000000)), 0);
  // Even an introduction with a live handle is refused while the binding is off, so the outside
  // program cannot bind itself in advance.
  EXPECT_EQ(FromOutside(kBindHello, Hello(outsideHandle)), 0);
  EXPECT_FALSE(bind.SendContract(kBindContract, "cu2606", ""));
  EXPECT_TRUE(outside.got.empty());
  EXPECT_TRUE(terminal.quotes.empty());
  EXPECT_TRUE(terminal.sent.empty());
}

TEST_F(QuoteBinding, AQuoteRecordBecomesAQuotePackageOfTheKnownContract) {
  StartOutside();
  // The exchange spells the code in lower case; the record's upper-case code still finds it.
  ASSERT_EQ(FromOutside(kBindQuote, QuoteRecord("CU2606")), 1);
  ASSERT_EQ(terminal.quotes.size(), 1u);
  Fields q = terminal.quotes[0];
  EXPECT_EQ(q[0], "3:" + std::to_string(0x1011));
  EXPECT_EQ(q[10], "3");
  EXPECT_EQ(q[20], "cu2606");
  EXPECT_EQ(q[22], "1");
  // The fields in the order of the record's price slots, which start at byte 20 and are four bytes
  // apart. Slot 3, at byte 32, holds 700030000 and must arrive in field 62 as 70003.
  const int priceFids[] = {58, 59, 61, 62, 63, 65, 47, 44, 38, 39};
  for (int i = 0; i < 10; ++i) EXPECT_EQ(q[priceFids[i]], std::to_string(70000 + i)) << priceFids[i];
  EXPECT_EQ(q[40], "7");
  EXPECT_EQ(q[41], "9");
  EXPECT_EQ(bind.LastContract(), "cu2606");

  // Asking for the other program's contract forgets the last one received.
  ASSERT_TRUE(bind.SendContract(kBindQuote, "", ""));
  EXPECT_EQ(bind.LastContract(), "");

  // A contract of no known exchange, or no code at all, is refused.
  EXPECT_EQ(FromOutside(kBindQuote, QuoteRecord("ZZ9999")), 0);
  EXPECT_EQ(FromOutside(kBindQuote, QuoteRecord("   ")), 0);
  // A code filling its whole field without a NUL is read inside the field.
  EXPECT_EQ(FromOutside(kBindQuote, QuoteRecord(std::string(20, 'X'))), 0);
  // Still the one quote from the start: none of the refused records was passed on.
  EXPECT_EQ(terminal.quotes.size(), 1u);
}

TEST_F(QuoteBinding, PricesTakeTheContractsDecimals) {
  // The raw value is divided by 10000 and then rounded to the contract's decimals. 35125600 is
  // 3512.56, which IF2612 rounds to 3512.6; 705049999 is 70504.9999, which cu2606 rounds to 70505.
  // The unknown "ZZ" takes two decimals, and 0.0001 becomes 0.
  const struct {
    const char* code;
    std::int32_t raw;
    double price;
  } cases[] = {
      {"IF2612", 35125000, 3512.5}, {"IF2612", 35125600, 3512.6}, {"cu2606", 705049999, 70505}, {"ZZ", 1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.code) + " " + std::to_string(c.raw));
    EXPECT_DOUBLE_EQ(bind.ScaledPrice(c.code, c.raw), c.price);
  }
}

TEST_F(QuoteBinding, FillOrdersGoToTheTicketOfTheirKind) {
  StartOutside();
  // A second leg makes the order a combination. Its type is "1" when both legs are of one product,
  // as cu with cu, and "2" for cu with al. A single order carries "2" as well, so the flag, not
  // the type, tells them apart.
  const struct {
    const char* leg1;
    const char* leg2;
    bool combination;
    const char* cmbType;
    const char* code2;
  } cases[] = {
      {"cu2606", "", false, "2", ""},
      {"CU2606", "cu2609", true, "1", "cu2609"},
      {"cu2606", "AL2606", true, "2", "al2606"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.leg1) + "/" + c.leg2);
    terminal.filled.clear();
    ASSERT_EQ(FromOutside(kBindFillOrder, OrderRecord(c.leg1, c.leg2, 705000000, 0)), 1);
    ASSERT_EQ(terminal.filled.size(), 1u);
    Fields f = terminal.filled[0].first;
    EXPECT_EQ(terminal.filled[0].second, c.combination);
    // Both legs come out in the spelling of the contract table, whatever case the record used.
    EXPECT_EQ(f[18], "cu2606");
    EXPECT_EQ(f[20], c.code2);
    EXPECT_EQ(f[19], c.cmbType);
    EXPECT_EQ(f[10], "3");
    EXPECT_EQ(f[81], "1");
    // 705000000 / 10000 = 70500, written without decimals because cu2606 has none.
    EXPECT_EQ(f[30], "70500");
    EXPECT_EQ(f[37], "5");
    EXPECT_EQ(f[34], "11");
    EXPECT_EQ(f[35], "-12");
    // The record holds " note   "; the spaces on both sides are dropped.
    EXPECT_EQ(f[39], "note");
    EXPECT_EQ(f[8], "80001");
  }
  // Filling a ticket sends nothing; that is left to the user. A record whose first leg is empty is
  // refused even though it names a second one.
  EXPECT_TRUE(terminal.sent.empty());
  EXPECT_EQ(FromOutside(kBindFillOrder, OrderRecord("", "cu2606", 1)), 0);
}

TEST_F(QuoteBinding, SentOrdersNameTheUsersAccountAndFollowTheConfirmation) {
  StartOutside();
  const std::string rec = OrderRecord("cu2606", "", 705000000, 0);
  // A declined order ends quietly, since the user has just answered. The other failures inform the
  // user once, and the account is checked without a question being asked.
  const struct {
    const char* what;
    std::string account;
    bool confirm;
    bool answer;
    bool sendOk;
    plat::LRESULT result;
    std::size_t sent, asked, informed;
  } cases[] = {
      {"sent at once", "80001", false, true, true, 1, 1, 0, 0},
      {"confirmed", "80001", true, true, true, 1, 1, 1, 0},
      {"declined", "80001", true, false, true, 0, 0, 1, 0},
      {"query account", "*", false, true, true, 0, 0, 0, 1},
      {"no account", "", false, true, true, 0, 0, 0, 1},
      {"another user's account", "99999", false, true, true, 0, 0, 0, 1},
      {"link down", "80001", false, true, false, 0, 0, 0, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    terminal.sent.clear();
    terminal.asked.clear();
    terminal.informed.clear();
    terminal.account = c.account;
    terminal.confirm = c.confirm;
    terminal.answer = c.answer;
    terminal.sendOk = c.sendOk;
    EXPECT_EQ(FromOutside(kBindSendOrder, rec), c.result);
    // Fatal on a wrong count, because the first entry is read below.
    ASSERT_EQ(terminal.sent.size(), c.sent);
    EXPECT_EQ(terminal.asked.size(), c.asked);
    EXPECT_EQ(terminal.informed.size(), c.informed);
    if (c.sent) {
      Fields f = terminal.sent[0];
      EXPECT_EQ(f[0], "2:" + std::to_string(0x2001));
      EXPECT_EQ(f[8], c.account);
      EXPECT_EQ(f[18], "cu2606");
    }
  }
  // An order type without a request protocol is not sent either.
  terminal.account = "80001";
  // The last case left the link down. It is set up again so that the refusal can only come from
  // order type 77.
  terminal.sendOk = true;
  terminal.sent.clear();
  terminal.informed.clear();
  EXPECT_EQ(FromOutside(kBindSendOrder, OrderRecord("cu2606", "", 705000000, 77)), 0);
  EXPECT_TRUE(terminal.sent.empty());
  EXPECT_EQ(terminal.informed.size(), 1u);
}

// One object plays both hosts that TDM takes, which is why `host` is passed twice below. The
// upgrade answers are all no, so nothing is installed during the test.
struct QuietHost : corvord::testing::QuietDataModuleHost, UpgradeHost {
  bool AskBeginUpgrade(const std::string&, const std::string&) override { return false; }
  bool CloseOtherInstances(const std::string&) override { return false; }
  void Message(const std::string&, int) override {}
  void InstallUpdate(const std::string&) override {}
};

TEST(DataModuleBinding, FollowsTheSettingAndFeedsTheQuoteContainers) {
  plat::testing::TempDir dir;
  QuietHost host;
  testing::RecordingUi ui;
  TDM dm(host, host, ui, {dir.path(), false, false});
  TCommodity contract;
  // The key is in lower case and the record's code in upper case, so the quote is found only if
  // the table's spelling is used all the way through.
  contract.Key = contract.Commodity = "if2612";
  contract.Trade = '1';
  contract.CType = '1';
  contract.Tick = 0.2;
  // The contract has to be in the table before the quote arrives, as a quote for an unknown
  // contract is refused.
  dm.Tables().Contracts.Store(contract.Key, contract);
  const std::string rec = QuoteRecord("IF2612");
  plat::COPYDATASTRUCT cds;
  cds.dwData = kBindQuote;
  cds.cbData = static_cast<plat::DWORD>(rec.size());
  // The block only points at the record, so `rec` has to outlive both calls.
  cds.lpData = rec.data();

  EXPECT_FALSE(dm.BindMarket().Enabled());   // "BindMarket" is off unless Config.ini turns it on
  EXPECT_FALSE(dm.BindMarket().OnCopyData(&cds));
  // The refused block left no quote behind, so the one found later comes from the second call.
  EXPECT_EQ(dm.QuoteModule().FindSingleQuote('1', "if2612"), nullptr);

  dm.BindMarket().SetEnabled(true);
  ASSERT_TRUE(dm.BindMarket().OnCopyData(&cds));
  const RecSingleQuote* q = dm.QuoteModule().FindSingleQuote('1', "if2612");
  ASSERT_NE(q, nullptr);
  // Slot 3 of the record is the upper limit and slot 7 the last price, hence 70003 and 70007. This
  // follows the values past the package and into the quote container.
  EXPECT_DOUBLE_EQ(q->LimitUp, 70003);
  EXPECT_DOUBLE_EQ(q->LastPrice, 70007);
  EXPECT_EQ(dm.BindMarket().LastContract(), "if2612");
}

}  // namespace
}  // namespace corvord
