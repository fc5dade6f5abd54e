// Quick orders: the decision of one key against fake quotes and volumes (sides, ticks, closable
// volumes, the spread and over-price checks, one-key close), and the key handler over a fake main
// window: sending or waiting for confirmation, keys that pass through, the bound quote window's
// answer awaited without blocking, cancel and clear keys, volume multiples and switch codes.
#include "orderclient/windows/quick_orders.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <tuple>

#include <QApplication>
#include <QCheckBox>
#include <QPushButton>

#include "orderclient/windows/general_ticket.h"
#include "orderclient/windows/order_ticket.h"
#include "orderclient/windows/testing/board_fakes.h"
#include "orderclient/windows/tests/general_fakes.h"
#include "orderclient/windows/tests/ticket_fakes.h"
#include "orderclient/windows/ticket_board_port.h"
#include "orderclient/windows/testing/quiet_ticket_host.h"
#include "platform/testing/test_support.h"
#include "platform/messages.h"
#include "platform/vkeys.h"

namespace corvord::board_test {
namespace {

// Stands in for the position book. The contract name and the last flag are ignored, so a test sets
// one number per side and horizon and it holds for whatever contract the plan asks about.
class FakeVolumes : public QuickVolumes {
 public:
  // A key that was never set reads as 0 closable lots through CanCloseVol, which makes the plan
  // open instead of close. A test therefore fills in just the entries that should cause a close.
  std::map<std::tuple<char, bool>, std::int32_t> closable;   // (side, today only)
  std::int32_t cmbClosable = 0;
  std::int32_t defaultVol = 5;
  std::int32_t CanCloseVol(char side, const std::string&, bool today, bool) override {
    auto it = closable.find({side, today});
    return it == closable.end() ? 0 : it->second;
  }
  std::int32_t CmbCanCloseVol(char, const std::string&, const std::string&) override { return cmbClosable; }
  std::int32_t DefaultOrderVol(const std::string&, char) override { return defaultVol; }
};

// Builds a single-contract quote: name and leg1 are the same code, and no second leg is set. The
// name matters because refusal texts quote it, as in the missing default volume message below.
QuickQuote Q(double bid, double ask, double tick = 1) {
  QuickQuote q;
  q.name = q.leg1 = "CU0805";
  q.bid = bid;
  q.ask = ask;
  q.tick = tick;
  return q;
}

// Runs one plan per row with nothing closable, so the volumes play no part and just side, price
// and the two checks differ. A refused row still expects its side and price, because the plan
// works those out before it says no.
TEST(QuickOrderPlan, SidesTicksAndChecks) {
  struct Case {
    int index;
    QuickQuote quote;
    int ticks;
    int spread;
    bool protect;
    bool go;
    char side;
    double price;
    const char* message;
  };
  // Indexes 1 and 3 start from the opposite quote and 2 and 4 from the own side. Index 2 with one
  // tick bids 100 + 1 = 101, which meets the ask and is refused under protect; index 3 with two
  // ticks of 0.2 sells at 100 - 0.4 = 99.6. A spread of 104 - 100 = 4 exceeds the limit 2 for
  // index 1, while a limit of 0 lets the spread of 1 through.
  const Case cases[] = {
      {2, Q(100, 101), 1, 0, true, false, '1', 101, "超价挂单保护，买入价格101.00>=卖出价101.00"},
      {2, Q(100, 101), 0, 0, true, true, '1', 100, ""},
      {4, Q(100, 101), 1, 0, true, false, '3', 100, "超价挂单保护，卖出价格100.00<=买入价100.00"},
      {1, Q(100, 104), 0, 2, false, false, '1', 104, "快速委托买卖价差越界"},
      {2, Q(100, 104), 0, 2, false, true, '1', 100, ""},   // not checked for the spread
      {1, Q(100, 101), 0, 0, false, true, '1', 101, ""},   // ticks 0: the ask
      {3, Q(100, 101, 0.2), 2, 0, false, true, '3', 99.6, ""},
      {13, Q(100, 101), 1, 0, false, true, '1', 101, ""},
  };
  for (const Case& k : cases) {
    QuickKeyOptions o;
    // The key's index is also its slot in the tick offsets. Options are rebuilt for each row, so
    // an offset set for one key cannot leak into the next case.
    o.ticks[k.index] = k.ticks;
    // Both limits get the same number, so the row's result does not depend on whether the plan
    // compares the opening or the closing one.
    o.spread = o.closeSpread = k.spread;
    o.protect = k.protect;
    FakeVolumes v;
    const QuickPlan p = PlanQuickOrder(k.index, k.quote, o, v, false, false);
    EXPECT_EQ(p.go, k.go) << k.index;
    EXPECT_EQ(p.side, k.side) << k.index;
    // A tolerance is needed because 0.2 has no exact binary form, so 100 - 2 * 0.2 may differ from
    // the literal 99.6 in its last bits.
    EXPECT_NEAR(p.price, k.price, 1e-9) << k.index;
    EXPECT_EQ(p.message, k.message) << k.index;
  }
}

// Covers the choice between opening and closing and the number of lots. The offset is '1' for an
// opening order and '2' for these closes, which rest on volume found under the today-only key.
TEST(QuickOrderPlan, ClosableVolumesChooseOffsetAndVolume) {
  struct Case {
    int closable, defaultVol, closeStyle;
    bool ctrl, retake, space, continuous;
    char offset;
    int volume;
  };
  // With close style 0 the plan takes the smaller of closable and default volume: 3 and 5 give 3,
  // 2 and 1 give 1. With style 1 it takes all that is closable, 2 against a default of 1. With
  // nothing closable it opens with the default volume.
  const Case cases[] = {
      {3, 5, 0, false, false, false, false, '2', 3},
      {2, 1, 0, false, false, false, false, '2', 1},
      {2, 1, 1, false, false, false, false, '2', 2},
      {2, 1, 0, true, true, false, false, '2', 2},    // Ctrl inverts the close style
      {2, 1, 1, true, true, false, false, '2', 1},
      {2, 1, 0, true, false, false, false, '2', 1},   // without RetakeCoveStyle Ctrl does nothing
      {3, 5, 0, false, false, true, true, '1', 5},    // Space with 连续开仓 opens
      {3, 5, 0, false, false, true, false, '2', 3},
      {0, 5, 0, false, false, false, false, '1', 5},
  };
  for (const Case& k : cases) {
    QuickKeyOptions o;
    o.closeStyle = k.closeStyle;
    o.retakeCoverStyle = k.retake;
    o.continuousOpen = k.continuous;
    FakeVolumes v;
    v.closable[{'3', true}] = k.closable;   // a buy closes sell positions
    v.defaultVol = k.defaultVol;
    // The plan takes Space before Ctrl, while the table lists ctrl first. Both are bool, so
    // swapping them would compile and quietly test the wrong key.
    const QuickPlan p = PlanQuickOrder(1, Q(100, 101), o, v, k.space, k.ctrl);
    EXPECT_TRUE(p.go);
    EXPECT_EQ(p.offset, k.offset) << k.closable << k.defaultVol << k.closeStyle;
    EXPECT_EQ(p.volume, k.volume) << k.closable << k.defaultVol << k.closeStyle;
  }
  // Here nothing is closable and the default volume is 0, so there is no number to open with. The
  // plan refuses with a text naming the contract instead of planning an order of 0 lots.
  QuickKeyOptions o;
  FakeVolumes v;
  v.defaultVol = 0;
  EXPECT_EQ(PlanQuickOrder(1, Q(100, 101), o, v, false, false).message, "合约CU0805没有默认数量，无法进行此操作");
}

// Index 0 compares what a sell can close, key '1', with what a buy can close, key '3', and trades
// against the larger. Its price starts on the opposite quote from keys 1 and 3: the ticks are
// added to the bid for a sell and taken from the ask for a buy.
TEST(QuickOrderPlan, OneKeyCloseSellsTheLargerSide) {
  QuickKeyOptions o;
  o.ticks[0] = 2;
  FakeVolumes v;
  v.closable[{'1', true}] = 3;
  v.closable[{'3', true}] = 1;
  QuickPlan p = PlanQuickOrder(0, Q(100, 101), o, v, false, false);
  EXPECT_TRUE(p.go);
  EXPECT_EQ(p.side, '3');
  EXPECT_EQ(p.price, 102);   // bid + ticks
  EXPECT_EQ(p.offset, '2');
  EXPECT_EQ(p.volume, 5);   // the default volume unless 平仓方式 is 1
  o.closeStyle = 1;
  // With close style 1 the volume is the difference of the two sides, 3 - 1 = 2, which leaves the
  // position even.
  EXPECT_EQ(PlanQuickOrder(0, Q(100, 101), o, v, false, false).volume, 2);
  v.closable[{'1', true}] = 1;
  v.closable[{'3', true}] = 3;
  p = PlanQuickOrder(0, Q(100, 101), o, v, false, false);
  EXPECT_EQ(p.side, '1');
  EXPECT_EQ(p.price, 99);   // ask - ticks
  // Equal sides leave nothing to even out. The plan does not go and carries no message, so a
  // caller must read go and cannot take an empty message as success.
  v.closable[{'3', true}] = 1;
  p = PlanQuickOrder(0, Q(100, 101), o, v, false, false);
  EXPECT_FALSE(p.go);
  EXPECT_EQ(p.message, "");
}

// NextSwitchCode stops at both ends of the list and does not wrap: C1 stays C1 going forward, A1
// stays A1 going back. A code outside the list starts at the first entry going forward and is kept
// going back.
TEST(QuickOrderPlan, SwitchCodesAndKeyCharacters) {
  QuickKeyOptions o;
  o.switchCodes = {"A1", "B1", "C1"};
  EXPECT_EQ(NextSwitchCode(o, "A1", true), "");   // switching off
  o.switchCode = true;
  EXPECT_EQ(NextSwitchCode(o, "", true), "A1");
  EXPECT_EQ(NextSwitchCode(o, "A1", true), "B1");
  EXPECT_EQ(NextSwitchCode(o, "C1", true), "C1");
  EXPECT_EQ(NextSwitchCode(o, "A1", false), "A1");
  EXPECT_EQ(NextSwitchCode(o, "X9", false), "X9");
  EXPECT_EQ(NextSwitchCode(o, "X9", true), "A1");
  // Main-row and keypad keys must give the same character, so one configured text matches both:
  // 0x61 is the keypad 1. A key without a character, such as an arrow, gives '\0'.
  EXPECT_EQ(QuickKeyChar('Q'), 'Q');
  EXPECT_EQ(QuickKeyChar(0x61), '1');
  EXPECT_EQ(QuickKeyChar(0xBD), '-');
  EXPECT_EQ(QuickKeyChar(plat::VK_UP), '\0');
}

// Plays the main window for the key handler. Its fields are the window state a test sets up, and
// its calls are recorded as text or kept in lists, so a test reads afterwards what the handler did
// and in which order.
class FakeQuickHost : public QuickOrderHost {
 public:
  FakeOrderTicket ticket;
  FakeGeneralTicket general;
  FakeVolumes volumes;
  bool hasGeneral = false, bankActive = false, bound = false, ordersWindow = true, working = false;
  bool ctrl = false, space = false;
  int tab = 0;
  std::string boundCode = "AL0806";
  // Quotes looked up by code, as needed for a contract named by the bound window. The board's own
  // selection does not come from here but from the three texts below, so the two sources can give
  // different prices in one test.
  std::map<std::string, std::pair<double, double>> quotes{{"AL0806", {200, 201}}};
  std::string boardCode = "CU0805", bidText = "100", askText = "101";
  std::vector<std::string> messages, actions;
  // Time-outs are kept and not run. A test calls them by hand, which lets it fire one late, after
  // the answer, or in place of an answer.
  std::vector<std::function<void()>> timeouts;
  QuickField field = QuickField::Other;

  std::int32_t CanCloseVol(char s, const std::string& c, bool t, bool cc) override { return volumes.CanCloseVol(s, c, t, cc); }
  std::int32_t CmbCanCloseVol(char s, const std::string& a, const std::string& b) override {
    return volumes.CmbCanCloseVol(s, a, b);
  }
  std::int32_t DefaultOrderVol(const std::string& n, char o) override { return volumes.DefaultOrderVol(n, o); }
  bool MainVisible() override { return true; }
  bool ModalOpen() override { return false; }
  bool MainActive() override { return true; }
  char UserType() override { return '8'; }
  BoardOrderTicket* OrderTicket() override { return &ticket; }
  BoardGeneralTicket* GeneralTicket() override { return hasGeneral ? &general : nullptr; }
  bool OrdersWindowExists() override { return ordersWindow; }
  bool WorkingOrdersActive() override { return working; }
  bool BankWindowActive() override { return bankActive; }
  void CancelAllWithConfirm(char key) override { actions.push_back(std::string("cancel all ") + key); }
  void CancelSelected(bool w, char) override { actions.push_back(w ? "cancel working" : "cancel orders"); }
  void CancelAllOrders() override { actions.push_back("cancel every"); }
  void CloseAllPositions(int type, int ticks) override {
    actions.push_back("close " + std::to_string(type) + " " + std::to_string(ticks));
  }
  int MarketTabIndex() override { return tab; }
  bool FuturesBoardShown() override { return true; }
  bool LastClickedCmbBoard() override { return false; }
  void ShowCmbDownOrder() override { actions.push_back("show general"); }
  std::string CurrentAccount() override { return "8001"; }
  // Just Ctrl and Space can be reported as held, the two keys that change a plan. Any other key
  // reads as up.
  bool KeyDown(int vk) override { return (vk == plat::VK_CONTROL && ctrl) || (vk == plat::VK_SPACE && space); }
  bool RequestBoundContract() override { return bound; }
  std::string BoundContract() override { return boundCode; }
  // A code without an entry returns false and leaves bid and ask untouched, so the handler must
  // look at the result before it uses the numbers.
  bool QuoteOf(const std::string& code, double& bid, double& ask) override {
    auto it = quotes.find(code);
    if (it == quotes.end()) return false;
    bid = it->second.first;
    ask = it->second.second;
    return true;
  }
  // The texts are copied out even when nothing is selected; an empty code is what makes the result
  // false. An empty bid text with a code set is a different state, a contract without a quote.
  bool BoardSelection(std::string& code, std::string& bid, std::string& ask) override {
    code = boardCode;
    bid = bidText;
    ask = askText;
    return !code.empty();
  }
  bool CmbBoardSelection(bool& exists, std::string&, std::string&, std::string&, std::string&) override {
    exists = false;
    return false;
  }
  // Just these two codes exist. A refusal test puts another code on the board to reach the check
  // for an unknown contract.
  bool ContractExists(const std::string& code) override { return code == "CU0805" || code == "AL0806"; }
  double PriceTick(const std::string&) override { return 1; }
  // %g drops trailing zeros, so the tests expect "101" and not "101.00" as the ticket's price
  // text.
  std::string FormatPrice(const std::string&, double price) override {
    char b[32];
    std::snprintf(b, sizeof b, "%g", price);
    return b;
  }
  void StartTimeout(int, std::function<void()> call) override { timeouts.push_back(std::move(call)); }
  void ShowQuickOrderMessage(const std::string& text, bool) override { messages.push_back(text); }
  QuickField FocusedField() override { return field; }
  void SetTicketContract(const std::string& code) override { ticket.code = code; }
  bool GeneralClaimsKey(char c) override { return generalClaims == c; }
  void StepField(QuickField f, bool forward) override { steps.push_back({f, forward}); }
  void FocusLastInput() override { ++lastInputs; }
  char generalClaims = '\0';
  std::vector<std::pair<QuickField, bool>> steps;
  int lastInputs = 0;
};

class QuickKeysTest : public ::testing::Test {
 protected:
  // Key 4 is stored in lower case on purpose, so that pressing 'W' shows the comparison ignoring
  // case. The ticket starts in quick mode because outside it the keys pass through.
  void SetUp() override {
    options.keys[1] = "Q";   // 超卖价买进1
    options.keys[4] = "w";   // 超卖价卖出1
    options.clearKey = "*";
    options.volMultiples['M'] = "3";
    host.ticket.quick = true;
  }
  // Builds a new handler for each key, so options changed between two presses take effect and no
  // pending request survives. Tests about waiting hold one handler themselves.
  bool Press(int vk) {
    TQuickOrders q(host, options);
    plat::MSG m;
    m.message = plat::WM_KEYDOWN;
    m.wParam = static_cast<plat::WPARAM>(vk);
    const bool taken = q.AppMessageHook(m);
    // A key that was taken must leave the message zeroed, so that nothing after the hook handles
    // the same key press again.
    if (taken) {
      EXPECT_EQ(m.message, 0u);
    }
    return taken;
  }
  QuickKeyOptions options;
  FakeQuickHost host;
};

TEST_F(QuickKeysTest, KeySendsAtOnceOrWaitsForConfirmation) {
  EXPECT_TRUE(Press('Q'));
  // The record is the account and the volume: the host's current account 8001 and the default of 5
  // lots. The price 101 is the board's ask, since key 1 buys there with no tick offset.
  EXPECT_EQ(host.ticket.submitted, std::vector<std::string>{"8001 5"});
  EXPECT_EQ(host.ticket.code, "CU0805");
  EXPECT_EQ(host.ticket.price, "101");
  EXPECT_EQ(host.ticket.direct, '1');
  EXPECT_EQ(host.ticket.triggerMode, '1');
  options.confirm = true;
  host.ticket.submitted.clear();
  EXPECT_TRUE(Press('W'));   // key texts compare without case
  EXPECT_TRUE(host.ticket.enterFocused);
  EXPECT_EQ(host.ticket.direct, '3');
  EXPECT_TRUE(host.ticket.submitted.empty());
}

TEST_F(QuickKeysTest, InstalledHookLetsTheTicketsHookSeeTheKeyFirst) {
  std::vector<unsigned> seen;
  // Puts a recording hook in place first and keeps the one it replaced. It returns false, so the
  // key goes on to the quick orders installed after it.
  auto before = plat::SetPreDispatchHook([&](plat::MSG& m) {
    seen.push_back(m.message);
    return false;
  });
  {
    TQuickOrders quick(host, options);
    quick.Install();
    plat::MSG m;
    m.message = plat::WM_KEYDOWN;
    m.wParam = 'Q';
    EXPECT_TRUE(plat::RunPreDispatchHook(m));
    EXPECT_EQ(host.ticket.submitted.size(), 1u);
  }
  // The recorder saw WM_KEYDOWN and not 0, which proves that it ran before the quick orders took
  // the key and cleared the message.
  EXPECT_EQ(seen, std::vector<unsigned>{plat::WM_KEYDOWN});
  // The recorder holds a reference to the local seen, so it must be replaced before this test
  // returns. Putting the earlier hook back also keeps later tests unaffected.
  plat::SetPreDispatchHook(std::move(before));
}

// Each condition is switched off again before the next is tried, so every refusal to take the key
// has one cause: the bank window, a ticket outside quick mode, then a key nobody configured.
TEST_F(QuickKeysTest, KeysPassWhereTheyAreNotQuickKeys) {
  host.bankActive = true;
  EXPECT_FALSE(Press('Q'));
  host.bankActive = false;
  host.ticket.quick = false;
  EXPECT_FALSE(Press('Q'));
  host.ticket.quick = true;
  EXPECT_FALSE(Press('Z'));
  EXPECT_TRUE(Press('M'));   // a volume multiple
  EXPECT_EQ(host.ticket.multiple, 3);
  EXPECT_TRUE(host.ticket.submitted.empty());
}

// Four presses, four causes: no bid text, no selection, an unknown contract, a bid of 0. The key
// counts as taken each time, so a refused order does not turn into typed text in some field.
TEST_F(QuickKeysTest, RefusalsGoToTheTicketHint) {
  host.bidText = "";
  EXPECT_TRUE(Press('Q'));
  host.boardCode = "";
  EXPECT_TRUE(Press('Q'));
  host.boardCode = "SR999";
  // The bid gets a text again so that the unknown contract is the cause here and not the missing
  // quote of the first press.
  host.bidText = "1";
  EXPECT_TRUE(Press('Q'));
  host.boardCode = "CU0805";
  host.askText = "0";
  host.bidText = "0";
  EXPECT_TRUE(Press('Q'));
  EXPECT_EQ(host.messages, (std::vector<std::string>{"合约CU0805没有行情，无法进行此操作", "没有选中行情，不能进行此操作",
                                                     "下单失败,合约SR999信息不存在", "合约CU0805买入价为0，无法进行此操作"}));
  EXPECT_TRUE(host.ticket.submitted.empty());
}

TEST_F(QuickKeysTest, BoundWindowAnswerIsAwaitedWithoutBlocking) {
  host.bound = true;
  // One handler serves the whole test, because the pending request lives in it and Press would
  // drop it between the steps.
  TQuickOrders q(host, options);
  EXPECT_TRUE(q.KeyDown('Q'));
  EXPECT_TRUE(q.Waiting());
  EXPECT_TRUE(host.ticket.submitted.empty());
  q.BoundAnswered();   // the outside program's answer arrived
  EXPECT_EQ(host.ticket.code, "AL0806");
  EXPECT_EQ(host.ticket.price, "201");
  EXPECT_EQ(host.ticket.submitted.size(), 1u);
  // The time-out was started with the request and stays in the list after the answer. The size
  // must hold before the list is indexed.
  ASSERT_EQ(host.timeouts.size(), 1u);
  host.timeouts[0]();   // the time-out of an answered request does nothing
  EXPECT_EQ(host.ticket.submitted.size(), 1u);
  // No answer: the time-out goes on with the binding's contract, which has no quote here.
  host.boundCode = "ZN0807";
  EXPECT_TRUE(q.KeyDown('Q'));
  // The second request put its own entry at index 1. Firing it ends the wait, and since ZN0807 is
  // not in the host's quotes the key ends in a message and not in an order.
  host.timeouts[1]();
  EXPECT_FALSE(q.Waiting());
  EXPECT_EQ(host.messages, std::vector<std::string>{"合约ZN0807没有行情，不能进行此操作"});
}

// The main-row and the keypad minus, 0xBD and 0x6D, both cancel. Which cancel runs depends on
// cancelStyle and on the working orders being active; without an orders window the key passes
// through.
TEST_F(QuickKeysTest, CancelAndClearKeys) {
  EXPECT_TRUE(Press(0xBD));   // '-'
  options.cancelStyle = 0;
  host.working = true;
  EXPECT_TRUE(Press(0x6D));
  host.ordersWindow = false;
  EXPECT_FALSE(Press(0xBD));
  options.autoClearOrder = true;
  EXPECT_TRUE(Press(0x6A));   // '*'
  // The clear key leaves two entries, and their order is part of the check: the orders are
  // cancelled first and the positions closed after that.
  EXPECT_EQ(host.actions, (std::vector<std::string>{"cancel all -", "cancel working", "cancel every", "close 3 0"}));
}

// The same arrow means different things by field and option. With upDownIsTab off, Down on the
// contract field steps through the switch codes; with it on, the same press is not taken.
TEST_F(QuickKeysTest, ArrowKeysOnTheFields) {
  options.upDownIsTab = false;
  options.switchCode = true;
  options.switchCodes = {"A1", "B1"};
  host.field = QuickField::Contract;
  host.ticket.code = "A1";
  EXPECT_TRUE(Press(plat::VK_DOWN));
  EXPECT_EQ(host.ticket.code, "B1");
  EXPECT_EQ(host.ticket.priceEntered, 1) << "the switched contract gets its price";
  EXPECT_FALSE(Press(plat::VK_LEFT));   // LeftRightIsTab off
  host.field = QuickField::FirstInput;
  options.leftRightIsTab = true;
  EXPECT_TRUE(Press(plat::VK_LEFT));
  options.upDownIsTab = true;
  host.field = QuickField::Contract;
  EXPECT_FALSE(Press(plat::VK_DOWN));   // moves the focus like Tab instead
}

// The real order ticket behind a quick key: filled, then sent through its own pipeline or left
// for the user on "btnEnter".
class TicketQuickHost : public FakeQuickHost {
 public:
  // Not owned, and null until the test sets it. The inherited fake ticket stays in the host but is
  // no longer what OrderTicket returns.
  BoardOrderTicket* port = nullptr;
  BoardOrderTicket* OrderTicket() override { return port; }
};

// The real order ticket on the ticket's fake engine; Open() after the options are set.
class QuickOrderTicket : public ::testing::Test {
 protected:
  // A second call replaces the form and leaves the reference from the first one dangling, so each
  // test calls it once.
  TDownOrder_Form& Open() {
    form_ = std::make_unique<TDownOrder_Form>(engine, prompter, timer, ticketOptions, groups, ticketHost, dir.path());
    return *form_;
  }
  plat::testing::TempDir dir;
  ticket_test::FakeTicketEngine engine;
  ticket_test::ScriptedPrompter prompter;
  ticket_test::ManualTimer timer;
  TicketOptions ticketOptions;
  BrtchGroupList groups;
  testing::QuietTicketHost ticketHost;
  // Declared last so that it is destroyed first: the form is built on the engine, prompter, timer
  // and host above, which must outlive it.
  std::unique_ptr<TDownOrder_Form> form_;
};

TEST_F(QuickOrderTicket, KeyFillsTheTicketAndSendsOrWaitsOnEnter) {
  engine.AddContract("CU0805", '3');
  engine.defaultVol["CU0805"] = 5;
  TDownOrder_Form& form = Open();
  form.show();
  form.activateWindow();
  // The focus check below reads QApplication::focusWidget(), which gives no widget unless a window
  // of this application is active.
  QApplication::setActiveWindow(&form);
  OrderTicketOnBoard port(form);
  TicketQuickHost host;
  host.port = &port;
  form.cbkQuick->setChecked(true);
  QuickKeyOptions options;
  options.keys[1] = "Q";
  options.confirm = true;
  TQuickOrders quick(host, options);
  EXPECT_TRUE(quick.KeyDown('Q'));
  EXPECT_EQ(port.Code(), "CU0805");
  EXPECT_EQ(port.PriceText(), "101");
  EXPECT_EQ(port.Direct(), '1');
  EXPECT_EQ(port.Offset(), '1');
  EXPECT_EQ(port.VolumeText(), "5");
  EXPECT_EQ(QApplication::focusWidget(), form.btnEnter);
  EXPECT_TRUE(engine.sent.empty());
  options.confirm = false;
  quick.SetOptions(options);
  EXPECT_TRUE(quick.KeyDown('Q'));
  // The ticket's timers run by hand here, so the sent orders are looked at after this call and not
  // right after the key.
  timer.FireAll();
  ASSERT_FALSE(engine.sent.empty());
  EXPECT_EQ(engine.sent.back().Str(8), "8001");
}

// 快速时平今平昨自适应 holds through the ticket's whole pipeline: a quick close of 5 lots with
// 2 of today's splits into a close-today and a close, with the option itself off.
TEST_F(QuickOrderTicket, ForcedCloseTodayAdaptationSplitsTheClose) {
  engine.AddContract("CU0805", '3');
  // The engine's key is side, account, contract and today only. The 5 lots are the total and the 2
  // lots are the part of today, which leaves 3 for the second order.
  engine.closable[{'3', "8001", "CU0805", false}] = 5;
  engine.closable[{'3', "8001", "CU0805", true}] = 2;
  TDownOrder_Form& form = Open();
  form.cbkQuick->setChecked(true);
  OrderTicketOnBoard port(form);
  TicketQuickHost host;
  host.port = &port;
  // The host's fake reports the 5 lots for the total alone, so the plan hands the ticket one close
  // of 5. The split comes from the engine's numbers further down the pipeline.
  host.volumes.closable[{'3', false}] = 5;
  host.volumes.defaultVol = 5;
  QuickKeyOptions options;
  options.keys[1] = "Q";
  options.quickAdaptToday = true;
  TQuickOrders quick(host, options);
  EXPECT_TRUE(quick.KeyDown('Q'));
  timer.FireAll();
  ASSERT_EQ(engine.sent.size(), 2u);
  // Field 37 holds the lots, 2 and 3, which add up to the planned 5. Field 28 holds the offset:
  // '2' for the part of today, sent first, and '3' for the rest.
  EXPECT_EQ(engine.sent[0].Str(28), "2");
  EXPECT_EQ(engine.sent[0].Str(37), "2");
  EXPECT_EQ(engine.sent[1].Str(28), "3");
  EXPECT_EQ(engine.sent[1].Str(37), "3");
}

// 仅合约改变时获取价格: the price typed for the contract last filled stays; another contract fills.
TEST_F(QuickOrderTicket, PriceFillsOnlyForANewContract) {
  engine.AddContract("CU0805", '3');
  engine.AddContract("AL0806", '3');
  engine.Quote("CU0805").LastPrice = 100;
  engine.Quote("AL0806").LastPrice = 200;
  ticketOptions.PriceOnContractChange = true;
  TDownOrder_Form& form = Open();
  OrderTicketOnBoard port(form);
  port.SetCode("CU0805");
  // Marks CU0805 as already filled. EnterPrice finds the same code and leaves the 99 alone,
  // although the last price is 100; for AL0806 it fills 200 and moves the mark along.
  port.SetLastFilledCode("CU0805");
  port.SetPrice("99");
  port.EnterPrice();
  EXPECT_EQ(port.PriceText(), "99");
  EXPECT_EQ(form.LastFilledCode(), "CU0805");
  port.SetCode("AL0806");
  port.EnterPrice();
  EXPECT_EQ(port.PriceText(), "200");
  EXPECT_EQ(form.LastFilledCode(), "AL0806");
}

// A quick key with the general ticket as the target places the general ticket's order, mode '1'.
TEST(QuickOrderGeneral, KeyPlacesTheGeneralTicketsOrder) {
  plat::testing::TempDir dir;
  general_test::FakeGeneralEngine engine;
  engine.contracts = {"CU0805"};
  engine.accounts = {"8001"};
  general_test::ScriptedPrompter prompter;
  general_test::ManualScheduler scheduler;
  auto* form = new TCmbDownOrder_Form(engine, dir / "Config.ini", {}, nullptr, &prompter, &scheduler);
  GeneralTicketOnBoard port(*form);
  // Saying that the combination board was clicked last makes the general ticket the target.
  // GeneralTicket is overridden as well, so the base's hasGeneral flag has no effect here.
  struct Host : FakeQuickHost {
    BoardGeneralTicket* port = nullptr;
    BoardGeneralTicket* GeneralTicket() override { return port; }
    bool LastClickedCmbBoard() override { return true; }
  } host;
  host.port = &port;
  host.ticket.quick = true;   // quick mode through the main window
  form->cbkQuick->setChecked(true);
  QuickKeyOptions options;
  options.keys[1] = "Q";
  TQuickOrders quick(host, options);
  EXPECT_TRUE(quick.KeyDown('Q'));
  EXPECT_TRUE(host.ticket.submitted.empty()) << "the order ticket was not the target";
  ASSERT_EQ(engine.packages.size(), 1u);
  const auto& p = engine.packages[0];
  EXPECT_EQ(p.At(8), "8001");
  // The contract and the price 101 are those of the futures board, as the fake reports no
  // combination board to select from. The 5 lots are the fake's default volume.
  EXPECT_EQ(p.At(18), "CU0805");
  EXPECT_EQ(p.At(21), "1");
  EXPECT_EQ(p.At(30), "101");
  EXPECT_EQ(p.At(37), "5");
  // Deleted by hand while the engine, prompter and scheduler it was given are still in scope.
  delete form;
}

}  // namespace
}  // namespace corvord::board_test
