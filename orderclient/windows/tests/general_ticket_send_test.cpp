// The general ticket's orders without its window: the request fields of each order type, the
// input checks, the batch split, the auto-cancels before a close and the pause after them, and
// the hand-over of local spreads.
#include <gtest/gtest.h>

#include "orderclient/share/global.h"
#include "orderclient/windows/auto_hit.h"
#include "orderclient/windows/auto_spread.h"
#include "orderclient/windows/general_ticket_send.h"
#include "orderclient/windows/testing/fake_auto_host.h"
#include "orderclient/windows/tests/general_fakes.h"
#include "platform/testing/test_support.h"

namespace corvord {
namespace {

using general_test::FakeGeneralEngine;
using general_test::ManualScheduler;
using general_test::ScriptedPrompter;

// Drives the sender against a fake engine that records packages and cancels, a prompter with
// scripted answers and a scheduler that runs delayed work when told to, so no window, connection
// or real waiting is involved.
class GeneralSend : public ::testing::Test {
 protected:
  void SetUp() override {
    // The options are process-wide and the tests write to them, so a copy is taken here and put
    // back in TearDown; otherwise one test's ceiling or cancel mode would leak into the next.
    saved_ = Global().Config;
    engine_.contracts = {"cu2601", "cu2603", "al2603"};
    engine_.pairs = {"cu2601/cu2603", "cu2601/al2603"};
  }
  void TearDown() override { Global().Config = saved_; }

  // Builds an input that passes the checks for the given type, starting from a buy of cu2601 at
  // 70000. The Enabled flags copy what the ticket does to its fields for that type, and the sender
  // leaves out a field whose flag is off.
  static GeneralOrderInput Input(char type) {
    GeneralOrderInput in;
    in.TypeCode = type;
    in.Contract1 = "cu2601";
    in.Direct = '1';
    in.Offset = '1';
    in.PriceText = "70000";
    in.ValidDate = "2026-12-18";
    switch (type) {
      case '2': in.PriceEnabled = false; in.PriceText = "0"; break;
      case '3': case '7': in.StopEnabled = true; in.StopText = "12.5"; break;
      case '4': case '8': case '9': case 'A': in.Contract2Enabled = true; in.Contract2 = "cu2603"; break;
      case '5': in.PriceEnabled = false; in.OffsetEnabled = false; in.Contract2Enabled = true;
                in.Contract2 = "cu2603"; in.PriceText.clear(); break;
      case '6': in.PriceEnabled = false; in.OffsetEnabled = false; in.PriceText.clear(); break;
      default: break;
    }
    return in;
  }
  // Expects exactly one recorded package, so a test that calls it again must clear
  // engine_.packages first. The result refers into that list and has to be read before the list is
  // cleared or added to.
  const general_test::SentPackage& SendOne(const GeneralOrderInput& in, char mode = kSubmitNormal) {
    sender_.PlaceOrder(in, "A1", "5", mode);
    EXPECT_EQ(engine_.packages.size(), 1u);
    return engine_.packages.back();
  }

  TConfig saved_;
  FakeGeneralEngine engine_;
  ScriptedPrompter prompter_;
  ManualScheduler scheduler_;
  // Declared last because it is bound to the three fakes above, which must be constructed before
  // it and outlive it.
  TGeneralSender sender_{engine_, prompter_, scheduler_};
};

struct FieldCase {
  const char* name;
  char type;
  const char* contract2;    // replaces contract 2 when set
  const char* match;
  int fid;
  const char* expected;     // "<none>" when the field must be absent
  std::uint16_t protocol;
};

// Each row sends one order and looks at one field and the protocol number, so a failure names the
// rule in the row that broke.
TEST_F(GeneralSend, EachOrderTypeSendsItsFields) {
  // Types 3 and 7 share protocol 0x2003 and differ in where the typed 12.5 goes: type 3 puts it in
  // field 34 with 0 in 35, type 7 the other way round. Field 19 follows the commodities: cu2601
  // with cu2603 gives 1, cu2601 with al2603 gives 2, a single contract 99.
  const FieldCase cases[] = {
      {"market has no price", '2', nullptr, "3", 30, "<none>", 0x2002},
      {"arbitrage has no price", '5', nullptr, "3", 30, "<none>", 0x2005},
      {"hedge has no price", '6', nullptr, "3", 30, "<none>", 0x2006},
      {"limit sends its price", '1', nullptr, "3", 30, "70000", 0x2001},
      {"take-profit: stop price in 35", '7', nullptr, "3", 35, "12.5", 0x2003},
      {"take-profit: 34 is 0", '7', nullptr, "3", 34, "0", 0x2003},
      {"stop-loss: stop price in 34", '3', nullptr, "3", 34, "12.5", 0x2003},
      {"stop-loss: 35 is 0", '3', nullptr, "3", 35, "0", 0x2003},
      {"limit has no stop fields", '1', nullptr, "3", 34, "<none>", 0x2001},
      {"combination of one commodity", '4', nullptr, "3", 19, "1", 0x2004},
      {"combination of two commodities", '4', "al2603", "3", 19, "2", 0x2004},
      {"single contract", '1', nullptr, "3", 19, "99", 0x2001},
      {"swap of one commodity", '8', nullptr, "3", 19, "1", 0x2004},
      {"IOC adds the minimum fill", '1', nullptr, "2", 88, "7", 0x2001},
      {"GFD has no minimum fill", '1', nullptr, "3", 88, "<none>", 0x2001},
      {"contract 2 only while enabled", '1', nullptr, "3", 20, "<none>", 0x2001},
      {"the hedge flag", '1', nullptr, "3", 27, "1", 0x2001},
      {"the order kind", '7', nullptr, "3", 24, "3", 0x2003},
  };
  // A value unlike the order volume of 5, so field 88 can be seen to come from this option and not
  // from the ticket.
  Global().Config.MinFillVolume = 7;
  for (const FieldCase& c : cases) {
    SCOPED_TRACE(c.name);
    engine_.packages.clear();
    GeneralOrderInput in = Input(c.type);
    if (c.contract2) in.Contract2 = c.contract2;
    in.MatchCondition = c.match;
    const auto& p = SendOne(in);
    EXPECT_EQ(p.At(c.fid), c.expected);
    EXPECT_EQ(p.protocol, c.protocol);
  }
}

// The unused stop field is an integer 0 while the used one carries the typed text, so the two
// differ in kind as well as in value.
TEST_F(GeneralSend, StopFieldsAreIntegerZerosBesideTheText) {
  const auto& p = SendOne(Input('7'));
  EXPECT_EQ(p.kind.at(34), FieldKind::Integer);
  EXPECT_EQ(p.kind.at(35), FieldKind::Text);
  EXPECT_EQ(p.At(21), "1");
  EXPECT_EQ(p.At(39), "2026-12-18");
  EXPECT_EQ(p.At(37), "5");
}

// The volume stands apart from the input because CheckGeneralOrder takes it as its own argument,
// just as PlaceOrder does.
struct CheckCase {
  const char* name;
  char type;
  const char* contract1;
  const char* contract2;
  char direct;
  const char* volume;
  bool batch;
  const char* message;
  GeneralField field;
};

// Every row must give a single fault with its exact message and the field to go back to. A signed
// volume such as +5 is refused like a fraction, and a blank batch total counts as empty.
TEST_F(GeneralSend, ChecksNameTheFirstFaultyField) {
  const CheckCase cases[] = {
      {"saved type B", 'B', "cu2601", "", '1', "1", false, "定单类型错误", GeneralField::OrderType},
      {"empty contract", '1', "", "", '1', "1", false, "合约1不能为空", GeneralField::Code1},
      {"unknown contract", '1', "xx1", "", '1', "1", false, "合约xx1没注册", GeneralField::Code1},
      {"combination without leg 2", '4', "cu2601", "", '1', "1", false, "合约2不能为空", GeneralField::Code2},
      {"unknown pair", '4', "cu2601", "zn2601", '1', "1", false, "合约cu2601 zn2601没注册", GeneralField::Code1},
      {"no direction", '1', "cu2601", "", '\0', "1", false, "买卖不能为空", GeneralField::Direct},
      {"zero volume", '1', "cu2601", "", '1', "0", false, "委托数量不能为零或空", GeneralField::Volume},
      {"batch total of 0", '1', "cu2601", "", '1', "0", true, "委托数量不能为零或空", GeneralField::Volume},
      {"empty batch total", '1', "cu2601", "", '1', " ", true, "委托数量不能为零或空", GeneralField::Volume},
      {"letters in the volume", '1', "cu2601", "", '1', "3x", false, "委托数量3x不是有效的整数", GeneralField::Volume},
      {"a fraction", '1', "cu2601", "", '1', "1.5", false, "委托数量1.5不是有效的整数", GeneralField::Volume},
      {"a negative volume", '1', "cu2601", "", '1', "-5", false, "委托数量-5不是有效的整数", GeneralField::Volume},
      {"a signed volume", '1', "cu2601", "", '1', "+5", false, "委托数量+5不是有效的整数", GeneralField::Volume},
      {"a fraction in a batch", '1', "cu2601", "", '1', "2.5", true, "委托数量2.5不是有效的整数",
       GeneralField::Volume},
  };
  for (const CheckCase& c : cases) {
    SCOPED_TRACE(c.name);
    // All rows start from the plain limit order and then replace the type code, so price and date
    // stay valid and the row's own fault is the one reported. The rows of type 4 show that
    // contract 2 is demanded because of the type code.
    GeneralOrderInput in = Input('1');
    in.TypeCode = c.type;
    in.Contract1 = c.contract1;
    in.Contract2 = c.contract2;
    in.Direct = c.direct;
    in.Batch = c.batch;
    const auto f = CheckGeneralOrder(in, "A1", c.volume, true, engine_);
    ASSERT_EQ(f.size(), 1u);
    EXPECT_EQ(f[0].Text, c.message);
    EXPECT_EQ(f[0].Field, c.field);
  }
  GeneralOrderInput stop = Input('3');
  // A stop price of zero is a fault although it is a valid number; the next two values fail as
  // text.
  stop.StopText = "0";
  ASSERT_EQ(CheckGeneralOrder(stop, "A1", "1", true, engine_).size(), 1u);
  stop.StopText = "1,5";
  ASSERT_EQ(CheckGeneralOrder(stop, "A1", "1", true, engine_).size(), 1u);
  stop.StopText = "1e3";
  ASSERT_EQ(CheckGeneralOrder(stop, "A1", "1", true, engine_).size(), 1u);
  EXPECT_EQ(CheckGeneralOrder(stop, "A1", "1", true, engine_)[0].Text, "止损价格1e3不是有效的数字");
  // Forms that a general number parser may take, such as 0x10 and 1e308, are refused along with
  // plain nonsense: a price has to be written as an ordinary decimal.
  for (const char* bad : {"abc", "1,5", "0x10", "1e308", "-", "1.2.5"}) {
    GeneralOrderInput priced = Input('1');
    priced.PriceText = bad;
    const auto f = CheckGeneralOrder(priced, "A1", "1", true, engine_);
    ASSERT_EQ(f.size(), 1u) << bad;
    EXPECT_EQ(f[0].Field, GeneralField::Price) << bad;
  }
  // The fourth argument switches the account check: the unknown account Z9 is a fault with true
  // and passes with false.
  EXPECT_EQ(CheckGeneralOrder(Input('1'), "Z9", "1", true, engine_).at(0).Field, GeneralField::Account);
  EXPECT_TRUE(CheckGeneralOrder(Input('1'), "Z9", "1", false, engine_).empty());
}

// The share is total x ratio / reference. 5 x 1 / 2 = 2.5 gives 2 and 7 x 1 / 2 = 3.5 gives 4, so
// a half goes to the even neighbour, and 1 x 1 / 2 = 0.5 gives 0. Other fractions round to the
// nearest: 10 x 2 / 3 = 6.67 gives 7.
TEST(GeneralBatchSplit, RoundsHalvesToEven) {
  struct {
    std::int64_t total, ratio, reference, expected;
  } cases[] = {{10, 7, 5, 14}, {10, 3, 5, 6}, {10, 5, 5, 10}, {5, 1, 2, 2}, {3, 1, 2, 2},
               {7, 1, 2, 4},   {1, 1, 2, 0},  {10, 1, 3, 3},  {10, 2, 3, 7}};
  for (const auto& c : cases)
    EXPECT_EQ(SplitBatchVolume(c.total, c.ratio, c.reference), c.expected)
        << c.total << " x " << c.ratio << " / " << c.reference;
}

// The reference account A1 has ratio 5 and the typed 10 is its volume, so A2 with ratio 7 gets 10
// x 7 / 5 = 14 and A3 with ratio 3 gets 6. Z9 is not a known account and A4 is switched off, so
// neither gets an order.
TEST_F(GeneralSend, BatchGivesEachMemberItsShareUnderOneClientKey) {
  engine_.groups["G1"] = {"G1", "A1", {{"A1", true, 5}, {"A2", true, 7}, {"A3", true, 3}, {"Z9", true, 5},
                                      {"A4", false, 5}}};
  // A4 is made a known account so that its false flag alone can be what keeps it out.
  engine_.accounts.insert("A4");
  GeneralOrderInput in = Input('1');
  in.Batch = true;
  in.BatchGroup = "G1";
  ASSERT_TRUE(sender_.PlaceOrder(in, "*", "10", kSubmitNormal));
  ASSERT_EQ(engine_.packages.size(), 3u);
  EXPECT_EQ(engine_.packages[0].At(8), "A1");
  EXPECT_EQ(engine_.packages[0].At(37), "10");
  EXPECT_EQ(engine_.packages[1].At(8), "A2");
  EXPECT_EQ(engine_.packages[1].At(37), "14");
  EXPECT_EQ(engine_.packages[2].At(8), "A3");
  EXPECT_EQ(engine_.packages[2].At(37), "6");
  // The client counter moves once for the whole batch, which is why all three packages below carry
  // equal tags in fields 46 and 57.
  EXPECT_EQ(engine_.counter, 1);
  const std::string tag = engine_.packages[0].At(46);
  EXPECT_NE(tag.find("G1"), std::string::npos);
  for (const auto& p : engine_.packages) {
    EXPECT_EQ(p.At(46), tag);
    EXPECT_EQ(p.At(57), engine_.packages[0].At(57));
  }
}

// With equal ratios each share is 6. A1 can close 4 and is cut to 4, A2 can close nothing and gets
// no package at all, and A3 can close 9 and keeps its 6.
TEST_F(GeneralSend, BatchClosesAreCappedAtEachMembersClosableVolume) {
  engine_.groups["G1"] = {"G1", "A1", {{"A1", true, 1}, {"A2", true, 1}, {"A3", true, 1}}};
  engine_.closable = {{"A1", 4}, {"A2", 0}, {"A3", 9}};
  GeneralOrderInput in = Input('1');
  in.Offset = '3';
  in.Batch = true;
  in.BatchGroup = "G1";
  sender_.PlaceOrder(in, "*", "6", kSubmitNormal);
  ASSERT_EQ(engine_.packages.size(), 2u);
  EXPECT_EQ(engine_.packages[0].At(37), "4");
  EXPECT_EQ(engine_.packages[1].At(8), "A3");
  EXPECT_EQ(engine_.packages[1].At(37), "6");
}

// Two ways to have no usable reference: the group names no reference account, or that account's
// ratio is 0, which would be the divisor of the split. Both are refused with a message before any
// member's order goes out, A2's valid ratio notwithstanding.
TEST_F(GeneralSend, BatchWithoutUsableReferenceSendsNothing) {
  GeneralOrderInput in = Input('1');
  in.Batch = true;
  in.BatchGroup = "G1";
  engine_.groups["G1"] = {"G1", "", {{"A1", true, 5}}};
  EXPECT_FALSE(sender_.PlaceOrder(in, "*", "10", kSubmitNormal));
  EXPECT_EQ(prompter_.informed.back(), "该组没有设置参照客户，不能进行批量下单");
  engine_.groups["G1"] = {"G1", "A1", {{"A1", true, 0}, {"A2", true, 5}}};
  EXPECT_FALSE(sender_.PlaceOrder(in, "*", "10", kSubmitNormal));
  EXPECT_EQ(prompter_.informed.size(), 2u);
  EXPECT_TRUE(engine_.packages.empty());
}

// Without 最大下单量 a volume above the default ceiling is refused with a message and nothing is
// sent; a ceiling of the option's own keeps its question.
TEST_F(GeneralSend, AVolumeAboveTheCeilingIsRefusedUnlessTheOptionSetsOne) {
  // Zero means the option is not set, and the built-in ceiling of 10000 applies.
  Global().Config.MaxOrderVolume = 0;
  sender_.PlaceOrder(Input('1'), "A1", "10001", kSubmitNormal);
  EXPECT_TRUE(engine_.packages.empty());
  EXPECT_EQ(prompter_.informed, (std::vector<std::string>{"委托数量10001超出单笔最大下单量10000，不能下单"}));
  EXPECT_TRUE(prompter_.asked.empty());
  // The ceiling itself is still allowed: 10000 goes out where 10001 did not.
  sender_.PlaceOrder(Input('1'), "A1", "10000", kSubmitNormal);
  EXPECT_EQ(engine_.packages.size(), 1u);
  Global().Config.MaxOrderVolume = 20000;
  sender_.PlaceOrder(Input('1'), "A1", "25000", kSubmitNormal);
  // No answer was scripted here, and the order goes out after the question, which brings the count
  // to two.
  EXPECT_EQ(prompter_.asked, (std::vector<std::string>{"委托数量25000超出最大下单量20000，您确定要下入这笔订单吗？"}));
  EXPECT_EQ(engine_.packages.size(), 2u);
  Global().Config.MaxOrderVolume = 0;
}

TEST_F(GeneralSend, RefusedConfirmationsStopThatOrderOnly) {
  Global().Config.MaxOrderVolume = 3;
  // Answers are used up in order: the first order is declined and dropped, the second, identical
  // one is accepted. A refusal leaves nothing behind in the sender.
  prompter_.answers = {false, true};
  sender_.PlaceOrder(Input('1'), "A1", "5", kSubmitNormal);
  EXPECT_TRUE(engine_.packages.empty());
  EXPECT_EQ(prompter_.asked.back(), "委托数量5超出最大下单量3，您确定要下入这笔订单吗？");
  sender_.PlaceOrder(Input('1'), "A1", "5", kSubmitNormal);
  EXPECT_EQ(engine_.packages.size(), 1u);

  // Back to the default ceiling, so a volume of 5 raises no question of its own and the scripted
  // refusal meets the self-match question.
  Global().Config.MaxOrderVolume = 0;
  TOrderRec& queued = engine_.AddOrder("00000042", "A1", "cu2601", '3', '1', "2");
  engine_.selfMatch = &queued;
  prompter_.answers = {false};
  sender_.PlaceOrder(Input('1'), "A1", "5", kSubmitNormal);
  EXPECT_EQ(prompter_.asked.back(),
            "客户【A1】的当前委托可能会与定单号为【00000042】的排队单自成交，您确定要完成该笔报单吗？");
  // Still the one package from the accepted order above.
  EXPECT_EQ(engine_.packages.size(), 1u);
}

// Adds working orders that differ from k1 in one or two respects, so the list of cancels shows
// which conditions the sender compares before it closes.
class GeneralCloseCancel : public GeneralSend {
 protected:
  void SetUp() override {
    // The base must run first: it saves the options before the two lines below change them, and
    // TearDown would otherwise restore the changed values.
    GeneralSend::SetUp();
    Global().Config.CloseCancels = true;
    // In mode 0 a close cancels the matching orders without regard to the closable volume; mode 1
    // is tested separately below.
    Global().Config.CloseCancelMode = 0;
    engine_.AddOrder("k1", "A1", "cu2601", '3', '3', "2");   // closes contract 1 on our side
    engine_.AddOrder("k2", "A1", "al2603", '3', '3', "2");   // another contract
    engine_.AddOrder("k3", "A1", "cu2603", '1', '3', "2");   // contract 2, opposite side
    engine_.AddOrder("k4", "A2", "cu2601", '3', '3', "2");   // another account
    engine_.AddOrder("k5", "A1", "cu2601", '3', '3', "5");   // already cancelled
  }
  GeneralOrderInput Close(char type) {
    GeneralOrderInput in = Input(type);
    in.Direct = '3';
    in.Offset = '3';
    return in;
  }
};

// Cancels go out at once, while the close itself is handed to the scheduler for kCancelPauseMs.
// Hence no package exists until RunAll, and the event list then shows the cancel ahead of the
// send.
TEST_F(GeneralCloseCancel, ContractOneAloneCancelsOnlyItsOwnCloses) {
  sender_.PlaceOrder(Close('1'), "A1", "2", kSubmitNormal);
  EXPECT_EQ(engine_.cancels, (std::vector<std::string>{"k1"}));
  EXPECT_TRUE(engine_.packages.empty());
  ASSERT_EQ(scheduler_.pending.size(), 1u);
  EXPECT_EQ(scheduler_.pending[0].first, TGeneralSender::kCancelPauseMs);
  scheduler_.RunAll();
  EXPECT_EQ(engine_.events, (std::vector<std::string>{"cancel k1", "send"}));
}

// The close sells cu2601 and so buys cu2603, which brings in k3 with its opposite direction. k2 is
// still left alone, since al2603 is neither leg.
TEST_F(GeneralCloseCancel, WithContractTwoItsOppositeCloseIsCancelledFirst) {
  sender_.PlaceOrder(Close('4'), "A1", "2", kSubmitNormal);
  scheduler_.RunAll();
  EXPECT_EQ(engine_.events, (std::vector<std::string>{"cancel k1", "cancel k3", "send"}));
}

// With 5 closable, a close of 2 fits and is sent immediately, without cancel or pause. A close of
// 8 exceeds it, so k1 is cancelled to free its volume.
TEST_F(GeneralCloseCancel, ShortModeCancelsOnlyWhenTheClosableVolumeIsShort) {
  Global().Config.CloseCancelMode = 1;
  engine_.closable["A1"] = 5;
  sender_.PlaceOrder(Close('1'), "A1", "2", kSubmitNormal);
  EXPECT_TRUE(engine_.cancels.empty());
  EXPECT_EQ(engine_.packages.size(), 1u);
  sender_.PlaceOrder(Close('1'), "A1", "8", kSubmitNormal);
  EXPECT_EQ(engine_.cancels, (std::vector<std::string>{"k1"}));
}

// On an exchange that keeps close-today apart, a working close-today order is cancelled for a close
// only when the ticket's own 平今平昨自适应 is on; the shared option value does not decide it.
TEST_F(GeneralCloseCancel, OtherCloseOffsetFollowsTheTicketsOwnAdaptiveChoice) {
  // The shared option is set opposite to the ticket's own in both rows, so a sender that read the
  // wrong one would fail both.
  struct Case {
    bool shared, own;
    std::vector<std::string> cancels;
  };
  const Case cases[] = {{true, false, {"k1"}}, {false, true, {"k1", "k6"}}};
  engine_.exchange = '3';
  // Like k1 except for its offset 2, so only the adaptive choice can decide whether it is
  // cancelled.
  engine_.AddOrder("k6", "A1", "cu2601", '3', '2', "2");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.own);
    // The fake still lists an order after its cancel, so k1 is expected again in the second round
    // and the record has to start empty.
    engine_.cancels.clear();
    Global().Config.CloseTodayAdaptive = c.shared;
    GeneralTicketOptions o;
    o.CloseTodayAdaptive = c.own;
    sender_.SetOptions(o);
    sender_.PlaceOrder(Close('1'), "A1", "2", kSubmitNormal);
    // Ends the pause of this round; an order placed while the sender waits would queue behind it
    // instead of cancelling at once.
    scheduler_.RunAll();
    EXPECT_EQ(engine_.cancels, c.cancels);
  }
}

// The second order opens another contract and needs no cancel, yet it waits as well. Sent at once
// it would overtake the close that was asked for first.
TEST_F(GeneralCloseCancel, OrdersAskedDuringThePauseFollowInTheirOrder) {
  sender_.PlaceOrder(Close('1'), "A1", "2", kSubmitNormal);
  GeneralOrderInput open = Input('1');
  open.Contract1 = "al2603";
  sender_.PlaceOrder(open, "A1", "1", kSubmitNormal);
  EXPECT_TRUE(sender_.Waiting());
  EXPECT_TRUE(engine_.packages.empty());
  scheduler_.RunAll();
  ASSERT_EQ(engine_.packages.size(), 2u);
  EXPECT_EQ(engine_.packages[0].At(18), "cu2601");
  EXPECT_EQ(engine_.packages[1].At(18), "al2603");
  EXPECT_FALSE(sender_.Waiting());
}

// An openable volume of -1 means unknown and leaves the typed 5 as it is; a known 2 replaces it.
// Treating -1 as a volume would spoil the order.
TEST_F(GeneralSend, AutoOpenVolumeKeepsTheTypedVolumeWhenUnknown) {
  Global().Config.AutoOpenVol = true;
  engine_.openable = -1;
  EXPECT_EQ(SendOne(Input('1')).At(37), "5");
  engine_.packages.clear();
  engine_.openable = 2;
  EXPECT_EQ(SendOne(Input('1')).At(37), "2");
}

// The flag is checked by a round trip: the sent fields 46 and 57 are read back into an order
// record through the tag functions, as the flag and the automatic number are packed inside the tag
// text.
TEST_F(GeneralSend, ReplacingFlagGoesOutInTheClientTags) {
  plat::testing::TempDir dir;
  testing::FakeAutoHost host;
  TAutoHit hit(host, dir / "HitParam.dat");
  engine_.hit = &hit;
  GeneralOrderInput in = Input('1');
  EXPECT_FALSE(SendOne(in).Has(46));   // an unflagged single order carries no tags
  engine_.packages.clear();
  in.Hit = true;
  const auto& p = SendOne(in);
  ASSERT_TRUE(p.Has(46));
  TOrderRec back;
  SetClientTag(back, p.At(46));
  SetClientTag2(back, p.At(57));
  EXPECT_TRUE(GetTagFlag1(back));
  EXPECT_EQ(GetTagAutoNo(back), 1);
}

// For type 5 the volume still open to application is the position less what was applied for, 9 - 2
// = 7. On exchange 3 the closable 9 splits into 4 of today and 9 - 4 = 5 of before.
TEST_F(GeneralSend, VolumeHintLines) {
  engine_.closable["A1"] = 9;
  engine_.today = 4;
  engine_.applied = 2;
  engine_.openable = 6;
  using Lines = std::vector<std::string>;
  EXPECT_EQ(VolumeHintLines(Input('1'), "A1", engine_), (Lines{"可开:6", "可平:9"}));
  EXPECT_EQ(VolumeHintLines(Input('4'), "A1", engine_), (Lines{"可开:6", "可平:9"}));
  EXPECT_EQ(VolumeHintLines(Input('5'), "A1", engine_), (Lines{"可申请量:7", "总持仓量:9", "已申请量:2"}));
  engine_.exchange = '3';
  EXPECT_EQ(VolumeHintLines(Input('1'), "A1", engine_), (Lines{"可开:6", "可平今:4", "可平昨:5"}));
  // An unknown openable volume replaces all lines with the one message, even though the closable
  // volumes are known.
  engine_.openable = -1;
  EXPECT_EQ(VolumeHintLines(Input('8'), "A1", engine_), (Lines{"找不到行情"}));
}

// Types 9 and A run locally, so a normal submission adds them to the spread engine and sends
// nothing. Parked, the same type 9 order goes out as a package, with 5 in field 21 and kind 250 in
// field 24.
TEST_F(GeneralSend, LocalSpreadsGoToTheSpreadEngineOnlyWhenSentNormally) {
  plat::testing::TempDir dir;
  testing::FakeAutoHost host;
  TAutoSpread spread(host, dir / "Spread.dat", dir / "SpreadParam.dat", dir / "Config.ini");
  engine_.spread = &spread;
  for (char type : {'9', 'A'}) {
    sender_.PlaceOrder(Input(type), "A1", "5", kSubmitNormal);
  }
  EXPECT_TRUE(engine_.packages.empty());
  ASSERT_EQ(spread.All().size(), 2u);
  const auto& p = SendOne(Input('9'), kSubmitParked);
  EXPECT_EQ(p.protocol, 0x2004);
  EXPECT_EQ(p.At(21), "5");
  EXPECT_EQ(p.At(24), "250");
}

}  // namespace
}  // namespace corvord
