// Timed cancellation and re-pricing against a fake data module, driven by a manual one-second
// ticker: what is registered or watched, which cancels go out, and that a chased order goes out
// again only after its cancel is confirmed, at the right price and volume.
#include <gtest/gtest.h>

#include <string>

#include "orderclient/windows/auto_hit.h"
#include "orderclient/windows/testing/fake_auto_host.h"
#include "orderclient/windows/time_delete.h"
#include "platform/files.h"
#include "platform/testing/test_support.h"

namespace corvord {
namespace {

using testing::FakeAutoHost;

// Register is used both to enter an order and to report a change to it, so its effect depends on
// the status the order has at that moment.
TEST(TimeDelete, RegistersWorkingOrdersOnlyAndCancelsEachOnce) {
  FakeAutoHost host;
  TTimeDelete td(host);
  TOrderRec& sending = host.Order("A", "cu2601", '1', 100, 5, "8");
  td.Register(sending);
  EXPECT_EQ(td.Count(), 0u) << "an order still being sent is not registered";
  sending.OrderStatus = "2";
  td.Register(sending);
  td.Register(sending);
  EXPECT_EQ(td.Count(), 1u);
  td.OnTick();
  ASSERT_EQ(host.cancels, std::vector<std::string>{"A"});
  EXPECT_TRUE(sending.AutoCancelled);
  td.OnTick();
  EXPECT_EQ(host.cancels.size(), 1u) << "the register empties at the round";

  TOrderRec& done = host.Order("B", "cu2601", '1', 100, 5, "2");
  td.Register(done);
  // The order was entered while working; registering it again with status "3" takes it out. The
  // single cancel counted below is still the one for order A.
  done.OrderStatus = "3";
  td.Register(done);
  td.OnTick();
  EXPECT_EQ(host.cancels.size(), 1u) << "a finished order is removed, not cancelled";
}

// Sets up one contract with tick 1, so price differences are also tick counts, and a parameter
// file in a temporary directory.
class AutoHitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    file_ = dir_ / "HitParam.dat";
    host_.AddContract("cu2601", 1);
  }
  // The stamp must come before the change is reported, because the engine recognises an order to
  // watch by its tags. The order is working, with a volume of 5.
  TOrderRec& Stamped(TAutoHit& hit, const std::string& key, char direct, double price, char offset = '1') {
    TOrderRec& o = host_.Order(key, "cu2601", direct, price, 5, "2");
    o.Offset = offset;
    hit.StampOrder(o);
    hit.OrderChanged(o);
    return o;
  }
  // The resent copy enters the order table under a key of its own, working.
  TOrderRec& Echo(const TOrderRec& copy, const std::string& key) {
    TOrderRec& o = host_.Order(key, copy.Commodity.str(), copy.Direct, copy.Price, copy.Vol, "2");
    o.Tags = copy.Tags;
    o.Offset = copy.Offset;
    return o;
  }
  plat::testing::TempDir dir_;
  std::string file_;
  FakeAutoHost host_;
};

TEST_F(AutoHitTest, ChasesWithinRangeAfterTheCancelIsConfirmedThenLetsGo) {
  TAutoHit hit(host_, file_);
  // The values are mode, price type, ticks, range and interval, in that order.
  hit.OpenBlock() = HitBlock{1, 3, 1, 5, 0};
  TOrderRec& o = Stamped(hit, "A", '1', 3000);
  ASSERT_TRUE(hit.IsWatched(o));
  // The buy order goes to the ask plus one tick: 3002 + 1 = 3003. That is 3 ticks from 3000 and
  // within the range of 5.
  RecSingleQuote& q = host_.Quote("cu2601", 3001, 3002, 3001, 3200, 2800);
  hit.QuoteChanged(&q, &q);
  ASSERT_EQ(host_.cancels, std::vector<std::string>{"A"});
  EXPECT_TRUE(host_.resent.empty()) << "nothing goes out before the cancel is confirmed";
  EXPECT_FALSE(hit.IsWatched(o));

  o.OrderStatus = "255";
  // One of the 5 lots counts as cancelled in the record, which leaves 4 for the replacement.
  o.CVol = 1;
  hit.OrderChanged(o);
  ASSERT_EQ(host_.resent.size(), 1u);
  TOrderRec copy = host_.resent[0].first;
  EXPECT_EQ(copy.Price, 3003);
  EXPECT_EQ(copy.Vol, 4) << "the volume left";
  EXPECT_EQ(GetTagStyle(copy), 3) << "ticks moved";
  EXPECT_TRUE(GetTagFlag1(copy));

  TOrderRec& again = Echo(copy, "B");
  hit.OrderChanged(again);
  ASSERT_TRUE(hit.IsWatched(again));
  // The next target is 3005 + 1 = 3006. Measured from the replacement's 3003 it would be only 3
  // ticks away and allowed; the range counts from the first price, 3000.
  RecSingleQuote& q2 = host_.Quote("cu2601", 3004, 3005, 3004, 3200, 2800);
  hit.QuoteChanged(&q2, &q2);
  EXPECT_EQ(host_.cancels.size(), 1u) << "6 ticks beyond the original price exceed the range of 5";
  EXPECT_FALSE(hit.IsWatched(again));
}

TEST_F(AutoHitTest, ReplacementDroppedWhenTheOrderFillsInstead) {
  TAutoHit hit(host_, file_);
  hit.OpenBlock() = HitBlock{1, 3, 1, 5, 0};
  TOrderRec& o = Stamped(hit, "A", '1', 3000);
  RecSingleQuote& q = host_.Quote("cu2601", 3001, 3002, 3001, 3200, 2800);
  hit.QuoteChanged(&q, &q);
  o.OrderStatus = "3";
  hit.OrderChanged(o);
  // The fill has already discarded the replacement, so a cancel status arriving afterwards must
  // not bring it back.
  o.OrderStatus = "5";
  hit.OrderChanged(o);
  EXPECT_TRUE(host_.resent.empty());
}

TEST_F(AutoHitTest, PriceTypesGiveTheirPrices) {
  struct Case {
    std::uint8_t type;
    char direct;
    double expected;
    bool watchedAfter;
  } cases[] = {
      {2, '1', 3200, false},   // opposite limit, once only, beyond the range
      {2, '3', 2800, false},
      {1, '1', 3200, true},    // market: the limit on the side that can fill
      {1, '3', 2800, true},
      {0, '1', 3002, true},    // last + 1
      {4, '3', 3001, true},    // own best: ask - 1
  };
  for (const Case& c : cases) {
    // A host of its own for each case, so the first resent order belongs to that case.
    FakeAutoHost host;
    host.AddContract("cu2601", 1);
    TAutoHit hit(host, file_);
    // The whole block is assigned because the engine of the previous case wrote its settings to
    // the same file. The range of 500 leaves room for the largest move here, from 2990 to 3200.
    hit.OpenBlock() = HitBlock{1, c.type, 1, 500, 0};
    TOrderRec& o = host.Order("A", "cu2601", c.direct, 2990, 5, "2");
    o.Offset = '1';
    hit.StampOrder(o);
    hit.OrderChanged(o);
    RecSingleQuote& q = host.Quote("cu2601", 3000, 3002, 3001, 3200, 2800);
    // The limits lie 210 and 190 ticks from 2990, far outside a range of 1. The order must still
    // go out once, and its copy must no longer be marked for watching.
    if (c.type == 2) hit.OpenBlock().Range = 1;
    hit.QuoteChanged(&q, &q);
    o.OrderStatus = "5";
    hit.OrderChanged(o);
    ASSERT_EQ(host.resent.size(), 1u) << int(c.type) << c.direct;
    EXPECT_EQ(host.resent[0].first.Price, c.expected) << int(c.type) << c.direct;
    EXPECT_EQ(GetTagFlag1(host.resent[0].first), c.watchedAfter) << int(c.type) << c.direct;
  }
}

TEST_F(AutoHitTest, TimedBlockChecksAtItsIntervalAndResentOrdersWaitAgain) {
  TAutoHit hit(host_, file_);
  hit.OpenBlock() = HitBlock{0, 3, 1, 50, 3};
  // The quote is only stored, not reported through QuoteChanged: in this mode the ticks alone
  // start the check.
  host_.Quote("cu2601", 3001, 3002, 3001, 3200, 2800);
  TOrderRec& o = Stamped(hit, "A", '1', 3000);
  hit.OnTick();
  hit.OnTick();
  EXPECT_TRUE(host_.cancels.empty());
  hit.OnTick();
  ASSERT_EQ(host_.cancels.size(), 1u) << "checked at the third round";
  o.OrderStatus = "5";
  hit.OrderChanged(o);
  ASSERT_EQ(host_.resent.size(), 1u);
  // The successor starts a full wait of three rounds: two ticks bring no cancel, the third does.
  // Its new target, 3006, is well within the range of 50.
  TOrderRec& again = Echo(host_.resent[0].first, "B");
  hit.OrderChanged(again);
  host_.Quote("cu2601", 3004, 3005, 3004, 3200, 2800);
  hit.OnTick();
  hit.OnTick();
  EXPECT_EQ(host_.cancels.size(), 1u);
  hit.OnTick();
  EXPECT_EQ(host_.cancels.size(), 2u);
}

TEST_F(AutoHitTest, ParameterFileIsReadAndWrittenFieldByField) {
  // The file the terminal writes: "1.0", NUL, the opening block, the closing block.
  std::string golden(36, '\0');
  // The length is 4 bytes of version text with its NUL and two blocks of 16, 36 in all.
  golden.replace(0, 3, "1.0");
  const unsigned char open[16] = {1, 3, 0, 0, 2, 0, 0, 0, 9, 0, 0, 0, 30, 0, 0, 0};
  const unsigned char close[16] = {0, 4, 0, 0, 0xFE, 0xFF, 0xFF, 0xFF, 5, 0, 0, 0, 0x10, 0x0E, 0, 0};
  golden.replace(4, 16, reinterpret_cast<const char*>(open), 16);
  golden.replace(20, 16, reinterpret_cast<const char*>(close), 16);
  ASSERT_TRUE(plat::WriteFileAtomic(file_, golden));
  {
    TAutoHit hit(host_, file_);
    EXPECT_EQ(hit.OpenBlock().Mode, 1);
    EXPECT_EQ(hit.OpenBlock().PriceType, 3);
    EXPECT_EQ(hit.OpenBlock().Ticks, 2);
    EXPECT_EQ(hit.OpenBlock().Range, 9);
    // A negative tick offset has to come back with its sign.
    EXPECT_EQ(hit.CloseBlock().Ticks, -2);
    EXPECT_EQ(hit.CloseBlock().Interval, 3600);
    // Spoils the file while the engine is alive, so the comparison after the block can only
    // succeed if the engine writes all its settings when it is destroyed.
    ASSERT_TRUE(plat::WriteFileAtomic(file_, "junk"));
  }
  EXPECT_EQ(plat::ReadFileBytes(file_).value_or(""), golden) << "written back at the end";

  struct Bad {
    const char* what;
    // Each case departs from the good file in one respect: the first only in length, the second
    // only in the version, still at 36 bytes.
    std::string bytes;
  } bad[] = {{"40 bytes", golden + std::string(4, '\0')}, {"another version", "2.0" + golden.substr(3)}};
  for (const Bad& b : bad) {
    // Written anew for each case, since the engine of the previous round saves over the file when
    // it goes.
    ASSERT_TRUE(plat::WriteFileAtomic(file_, b.bytes));
    TAutoHit hit(host_, file_);
    EXPECT_EQ(hit.OpenBlock().PriceType, 0) << b.what;
    EXPECT_EQ(hit.CloseBlock().Interval, 0) << b.what;
  }
}

}  // namespace
}  // namespace corvord
