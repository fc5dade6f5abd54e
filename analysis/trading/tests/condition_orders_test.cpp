/*
 * These tests drive condition orders through their whole life: read from the account's files,
 * checked against quotes, turned into order scripts, and written to the history of fired orders.
 * Most tests put orders into the shared tables or write raw file bytes, call one engine function,
 * then compare the tables, the exact file sizes and what the fake host recorded. The fixture
 * supplies the tables, the account folder and the contract table. Contracts are loaded before each
 * test body because adding an order looks up its instrument. Firing moves an order out of the
 * condition list and into the script list, so many tests check both counts together.
 */
#include "analysis/trading/condition_orders.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "analysis/core/mem_alloc.h"
#include "analysis/trading/order_script.h"
#include "analysis/trading/tests/helpers/engines_fixture.h"
#include "analysis/trading/trade_library.h"
#include "platform/files.h"

namespace zenterm {
namespace {

// Stands in for the program around the engine: each callback only counts or records, so a test can
// tell both that a notice was sent and how often. Message boxes are answered with OK at once and
// kept in order in boxes.
class FakeConditionHost : public ConditionOrderHost {
 public:
  explicit FakeConditionHost(TradeLibrary& lib) : library(lib) {}
  TradeLibrary& Library() override { return library; }
  int ShowBox(std::string_view text, std::string_view caption, unsigned flags) override {
    boxes.push_back({std::string(text), std::string(caption), flags});
    return plat::IDOK;
  }
  bool AutoOrdersEnabled() const override { return enabled; }
  void LogConditionSettings() override { ++settingsLogged; }
  void ConditionOrdersFired() override { ++firedNotices; }
  void ConditionInstrumentsChanged() override { ++subscriptionRenewals; }

  bool enabled = true;
  int settingsLogged = 0;
  int firedNotices = 0;
  int subscriptionRenewals = 0;
  std::vector<testing::ShownBox> boxes;
  TradeLibrary& library;
};

// Builds an order that differs from test to test only in what the test names. Compare 0 fires at
// or above the trigger and 1 at or below it; source 0 tests the last price, 1 the bid and 2 the
// ask. The fixed volume of 2 and adjustment of 3 reappear in the expected scripts.
ConditionOrder Condition(const char* code, double trigger, std::uint8_t compare = 0, std::uint8_t ticks = 1,
                     std::uint8_t source = 0) {
  ConditionOrder o{};
  // Copies at most seven characters into the zeroed struct, so the byte after them stays zero and
  // ends the string.
  std::strncpy(o.ContractCode, code, 7);
  o.Direction = '0';
  o.OffsetFlag = '0';
  o.HedgeFlag = '1';
  o.PriceSource = source;
  o.TickCount = ticks;
  o.Compare = compare;
  o.PriceMode = 1;
  o.Volume = 2;
  o.Adjust = 3;
  o.TimeOut = 10;
  o.TriggerPrice = trigger;
  // The third value is the day of the week and comes before the day of the month: 5 is Friday, 18
  // the date. The trigger report prints this as 2026-12-18 09:30:05.
  o.SetTime = StoredTime{2026, 12, 5, 18, 9, 30, 5, 0};
  return o;
}

// Makes file content by taking the first size bytes of each order. This works because older record
// layouts are prefixes of the current one, so one struct can produce a 72, 80, 88 or 104 byte
// record. The size must not exceed the struct.
std::string Records(const std::vector<ConditionOrder>& orders, std::size_t size) {
  std::string bytes;
  for (const ConditionOrder& o : orders) bytes.append(reinterpret_cast<const char*>(&o), size);
  return bytes;
}

class ConditionOrdersTest : public testing::EnginesFixture {
 protected:
  void SetUp() override {
    EnginesFixture::SetUp();
    LoadContracts();
  }
  std::string OrdersFile() const { return account + "DEALLIST.SET"; }
  // Fills in the instrument first, because the trigger check matches an order to a quote by it.
  // The ASSERT only leaves this helper, so a failed add does not end the calling test by itself.
  void Add(ConditionOrder o) {
    o.stock = Stock(o.ContractCode);
    ASSERT_GE(tables.conditionOrders.Add(o), 0);
  }
  // Feeds one quote to the engine and returns how many orders it fired. Successive calls on one
  // instrument form the run of quotes that an order's tick count is measured against.
  int Check(const char* code, double last, double bid = 0, double ask = 0) {
    const STKPTR s = Stock(code);
    return CheckConditionOrders(tables, account, s, Trade(s, last, bid, ask), host);
  }
  std::vector<std::string> ScriptCodes() const {
    std::vector<std::string> codes;
    for (int i = 0; i < tables.scripts.GetCount(); ++i) codes.push_back(tables.scripts.GetData()[i].ContractCode);
    return codes;
  }

  FakeConditionHost host{tradeLibrary};
};

// --- DEALLIST.SET ---------------------------------------------------------------------------

TEST_F(ConditionOrdersTest, OlderFileKeepsItsValidRecordsAndIsRewrittenCurrent) {
  ConditionOrder kept = Condition("CF1601", 3000);
  // The date equals the one passed to the load below, so an order is still good on its last valid
  // day. The next order, dated one day earlier, is dropped.
  kept.ValidDate = 20121205;
  ConditionOrder expired = Condition("SR1601", 5000);
  expired.ValidDate = 20121204;
  ConditionOrder unknown = Condition("XX9999", 10);
  // Version 13 records are 88 bytes. The current 104 add the 16 byte set time, which is why the
  // loaded year is 0.
  ASSERT_TRUE(plat::WriteFileAtomic(OrdersFile(), "ZKDL13" + Records({kept, expired, unknown}, 88)));

  LoadConditionOrders(tables, account, 20121205, host);

  ASSERT_EQ(tables.conditionOrders.GetCount(), 1);
  const ConditionOrder& loaded = tables.conditionOrders.GetData()[0];
  EXPECT_STREQ(loaded.ContractCode, "CF1601");
  EXPECT_EQ(loaded.stock, Stock("CF1601"));
  EXPECT_EQ(loaded.SetTime.year, 0);   // version 13 has no set time
  const auto bytes = plat::ReadFileBytes(OrdersFile());
  ASSERT_TRUE(bytes);
  ASSERT_EQ(bytes->size(), 6u + 104u);
  EXPECT_EQ(bytes->substr(0, 6), "ZKDL14");
  // The first 88 bytes must survive the rewrite unchanged, even though loading has filled in the
  // order's instrument.
  EXPECT_EQ(bytes->substr(6, 88), Records({kept}, 88));
  // Converting an older file logs the settings once; loading a current one logs nothing, as the
  // next test checks.
  EXPECT_EQ(host.settingsLogged, 1);
  EXPECT_TRUE(host.boxes.empty());
}

TEST_F(ConditionOrdersTest, CurrentFileIsNeverRewrittenByLoading) {
  ConditionOrder expired = Condition("CF1601", 3000);
  expired.ValidDate = 20121204;
  // The content gives loading two temptations to rewrite: an expired record, and four stray bytes
  // at the end. SR1601 has no valid date, and a date of 0 does not expire, so it alone is loaded.
  const std::string content = "ZKDL14" + Records({Condition("SR1601", 5000), expired}, 104) + "tail";
  ASSERT_TRUE(plat::WriteFileAtomic(OrdersFile(), content));

  LoadConditionOrders(tables, account, 20121205, host);

  EXPECT_EQ(tables.conditionOrders.GetCount(), 1);
  EXPECT_EQ(tables.conditionOrders.GetData()[0].SetTime.year, 2026);
  EXPECT_EQ(plat::ReadFileBytes(OrdersFile()), content);
  EXPECT_EQ(host.settingsLogged, 0);
}

// Covers how each older version is converted. Version 10 also renumbers the price mode, so a
// stored 1 becomes 2. Versions 10 to 12 come out without stop, take and trailing values but with
// re-order on, while 13 keeps what was stored.
TEST_F(ConditionOrdersTest, OlderVersionsWidenTheirRecords) {
  struct Case {
    const char* magic;
    std::size_t size;
    std::uint8_t priceMode;   // as loaded from a stored 1
    bool widened;             // protection dropped, re-order set
    std::uint32_t validDate;  // as loaded
  };
  const Case cases[] = {
      {"ZKDL10", 72, 2, true, 0},
      {"ZKDL11", 72, 1, true, 0},
      {"ZKDL12", 80, 1, true, 20121205},
      {"ZKDL13", 88, 1, false, 20121205},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.magic);
    // The same filled order serves every version; only the number of bytes written differs. A 72
    // byte record ends before the valid date, so it loads as 0, whereas 80 bytes are enough to
    // carry it.
    ConditionOrder o = Condition("CF1601", 3000);
    o.StopLossPrice = 2990;
    o.TakeProfitPrice = 3100;
    o.TrailingDistance = 5;
    o.ValidDate = 20121205;
    ASSERT_TRUE(plat::WriteFileAtomic(OrdersFile(), c.magic + Records({o}, c.size)));

    LoadConditionOrders(tables, account, 20121205, host);

    // The count stays at 1 on each pass without clearing the table, because loading replaces the
    // list instead of adding to it.
    ASSERT_EQ(tables.conditionOrders.GetCount(), 1);
    const ConditionOrder& loaded = tables.conditionOrders.GetData()[0];
    EXPECT_EQ(loaded.PriceMode, c.priceMode);
    EXPECT_EQ(loaded.Reorder, c.widened ? 1 : 0);
    EXPECT_EQ(loaded.StopLossPrice, c.widened ? 0 : 2990);
    EXPECT_EQ(loaded.TakeProfitPrice, c.widened ? 0 : 3100);
    EXPECT_EQ(loaded.TrailingDistance, c.widened ? 0 : 5);
    EXPECT_EQ(loaded.ValidDate, c.validDate);
    EXPECT_EQ(plat::ReadFileBytes(OrdersFile())->substr(0, 6), "ZKDL14");
  }
}

TEST_F(ConditionOrdersTest, UnknownFileIsSetAsideNotLost) {
  // The body is exactly one current record long, so the version mark alone is what makes the file
  // unknown.
  const std::string content = "ZKDL99" + std::string(104, 'x');
  ASSERT_TRUE(plat::WriteFileAtomic(OrdersFile(), content));

  LoadConditionOrders(tables, account, 20121205, host);

  EXPECT_EQ(tables.conditionOrders.GetCount(), 0);
  // A bare version mark is a valid empty list. The old bytes must be found unchanged under the
  // .bad name.
  EXPECT_EQ(plat::ReadFileBytes(OrdersFile()), "ZKDL14");
  EXPECT_EQ(plat::ReadFileBytes(OrdersFile() + ".bad"), content);
}

TEST_F(ConditionOrdersTest, MissingFileLoadsNothingAndWritesNothing) {
  // An order is put in first to show that loading empties the list even when there is no file to
  // read.
  tables.conditionOrders.Add(Condition("CF1601", 1));
  LoadConditionOrders(tables, account, 20121205, host);
  EXPECT_EQ(tables.conditionOrders.GetCount(), 0);
  EXPECT_FALSE(plat::FileExists(OrdersFile()));
}

TEST_F(ConditionOrdersTest, SavingNeedsTheContractTableAndReportsAFailedWrite) {
  Add(Condition("CF1601", 3000));
  tradeLibrary.Contracts().Release();
  // Without contracts a save reports success but writes nothing, so an unloaded contract table
  // cannot replace the file. Callers must not read true as proof that a file exists.
  EXPECT_TRUE(SaveConditionOrders(tables, account, host));
  EXPECT_FALSE(plat::FileExists(OrdersFile()));

  LoadContracts();
  ASSERT_TRUE(plat::MakeDirs(OrdersFile()));   // a folder in the file's place
  EXPECT_FALSE(SaveConditionOrders(tables, account, host));
  ASSERT_EQ(host.boxes.size(), 1u);
  EXPECT_EQ(host.boxes[0].text, "写文件失败，条件单无法保存。  ");
  EXPECT_EQ(host.boxes[0].caption, "错误");
  EXPECT_EQ(host.settingsLogged, 0);
}

// --- pcorder.dat ----------------------------------------------------------------------------

TEST_F(ConditionOrdersTest, PresetsRoundTripWithALongName) {
  ConditionOrderPreset p{};
  const ConditionOrder source = Condition("CF1601", 3000);
  // A preset starts with the same 88 bytes as an order, followed by a 32 byte name, which gives
  // the 120 byte record checked below. Validity is set after this copy because it lies within
  // those 88 bytes and would be overwritten.
  std::memcpy(&p, &source, 88);
  p.Validity = 1;
  // Thirty-one characters and the terminator fill the name field exactly, so this is the longest
  // name that fits.
  const std::string name(31, 'n');
  std::memcpy(p.Name, name.c_str(), 32);
  tables.presets.Add(p);
  ASSERT_TRUE(SaveConditionPresets(tables, account, host));
  EXPECT_EQ(plat::FileSizeOf(account + "pcorder.dat"), 6u + 120u);

  // A record cut short at the end is not read.
  plat::WriteFileAtomic(account + "pcorder.dat", *plat::ReadFileBytes(account + "pcorder.dat") + "short");
  LoadConditionPresets(tables, account, host);
  ASSERT_EQ(tables.presets.GetCount(), 1);
  EXPECT_EQ(tables.presets.GetData()[0].Name, name);
  EXPECT_EQ(tables.presets.GetData()[0].TriggerPrice, 3000);
  EXPECT_EQ(tables.presets.GetData()[0].Validity, 1u);

  // One full record follows the foreign mark, so the length cannot be the reason for rejection.
  // The preset loaded before must disappear as well.
  plat::WriteFileAtomic(account + "pcorder.dat", "ZKPCO2" + std::string(120, 'x'));
  LoadConditionPresets(tables, account, host);
  EXPECT_EQ(tables.presets.GetCount(), 0);
}

// --- the trigger check ----------------------------------------------------------------------

TEST_F(ConditionOrdersTest, EqualValueFiresGreaterOrEqual) {
  Add(Condition("CF1601", 3000, 0));
  EXPECT_EQ(Check("CF1601", 2999), 0);
  EXPECT_EQ(Check("CF1601", 3000), 1);
  EXPECT_EQ(tables.conditionOrders.GetCount(), 0);
  EXPECT_EQ(tables.scripts.GetCount(), 1);
  EXPECT_EQ(host.firedNotices, 1);
  const std::string report = "条件单 CF1601(最新价) >= 3000 已触发，设置时间: 2026-12-18 09:30:05。";
  // The same sentence goes to two logs, under kinds 2 and c.
  EXPECT_EQ(LogLines('2'), std::vector<std::string>{report});
  EXPECT_EQ(LogLines('c'), std::vector<std::string>{report});
}

TEST_F(ConditionOrdersTest, ConsecutiveQuotesAndPriceSources) {
  struct Case {
    const char* name;
    std::uint8_t compare, ticks, source;
    std::vector<std::array<double, 3>> quotes;   // last, bid, ask
    int firesAt;                                 // quote index, -1 never
  };
  // In the run broken by 2999, three passing quotes are needed in a row: 3000 and 3001 are lost,
  // and 3000, 3002, 3003 complete the run at index 5. Nine ticks are capped at six, so the sixth
  // equal quote, also index 5, fires. With a bid of 0 the last price is tested instead: 2990 fails
  // and 3000 passes at index 1.
  const Case cases[] = {
      {"one tick decides alone", 1, 1, 0, {{3001, 0, 0}, {3000, 0, 0}}, 1},
      {"first quote has no history", 0, 2, 0, {{3000, 0, 0}, {3001, 0, 0}}, 1},
      {"a failing quote between breaks the run", 0, 3, 0, {{3000, 0, 0}, {3001, 0, 0}, {2999, 0, 0}, {3000, 0, 0}, {3002, 0, 0}, {3003, 0, 0}}, 5},
      {"more than six ticks count as six", 0, 9, 0, {{3000, 0, 0}, {3000, 0, 0}, {3000, 0, 0}, {3000, 0, 0}, {3000, 0, 0}, {3000, 0, 0}}, 5},
      {"bid of zero tests the last price", 0, 1, 1, {{2990, 0, 3005}, {3000, 0, 3005}}, 1},
      {"bid decides over the last price", 0, 1, 1, {{3010, 2999, 3011}, {2990, 3000, 3001}}, 1},
      {"ask history", 1, 2, 2, {{2990, 2989, 3001}, {2990, 2989, 3000}, {2990, 2989, 2999}}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    tables.conditionOrders.RemoveAll();
    // The quote and its history live in the fixture's tables, not in the order. Left over from the
    // case before, they could complete a run too early.
    QuoteOf(Stock("CF1601")) = RealQuote{};
    HistoryOf(Stock("CF1601")) = QuoteHistory{};
    Add(Condition("CF1601", 3000, c.compare, c.ticks, c.source));
    int firedAt = -1;
    for (std::size_t i = 0; i < c.quotes.size(); ++i) {
      // Keeps the first firing index only and feeds the remaining quotes all the same.
      if (Check("CF1601", c.quotes[i][0], c.quotes[i][1], c.quotes[i][2]) > 0 && firedAt < 0) firedAt = int(i);
    }
    EXPECT_EQ(firedAt, c.firesAt);
  }
}

TEST_F(ConditionOrdersTest, OrdersPassingOnOneQuoteFireInListOrder) {
  Add(Condition("CF1601", 3000, 0));
  Add(Condition("SR1601", 1, 0));   // another instrument stays
  ConditionOrder second = Condition("CF1601", 2900, 0);
  // The volume is the only way to tell the two CF1601 scripts apart, so 2 before 7 proves the list
  // order.
  second.Volume = 7;
  Add(second);
  Add(Condition("CF1601", 3100, 0));   // does not pass

  EXPECT_EQ(Check("CF1601", 3050), 2);

  ASSERT_EQ(tables.scripts.GetCount(), 2);
  EXPECT_EQ(tables.scripts.GetData()[0].volume, 2u);
  EXPECT_EQ(tables.scripts.GetData()[1].volume, 7u);
  // Elements 0 and 2 fire at 3050. The remaining two close up and keep their order, so removal
  // during the pass neither skips nor misplaces a neighbour.
  ASSERT_EQ(tables.conditionOrders.GetCount(), 2);
  EXPECT_STREQ(tables.conditionOrders.GetData()[0].ContractCode, "SR1601");
  EXPECT_EQ(tables.conditionOrders.GetData()[1].TriggerPrice, 3100);
  EXPECT_EQ(host.firedNotices, 1);
  // The file holds what is left.
  EXPECT_EQ(plat::FileSizeOf(OrdersFile()), 6u + 2u * 104u);
}

TEST_F(ConditionOrdersTest, NothingFiresWhileSwitchedOffOrWithoutATrade) {
  // With a trigger of 0 any price passes, so only the switch or the missing trade can hold the
  // order back.
  Add(Condition("CF1601", 0, 0));
  host.enabled = false;
  EXPECT_EQ(Check("CF1601", 3000), 0);
  host.enabled = true;
  const STKPTR s = Stock("CF1601");
  // A copy of the current quote with its last price set to 0 stands for an instrument that has not
  // traded.
  RealQuote quote = QuoteOf(s);
  quote.last = 0;
  EXPECT_EQ(CheckConditionOrders(tables, account, s, quote, host), 0);
  EXPECT_EQ(tables.conditionOrders.GetCount(), 1);
}

// The automatic check leaves an order whose contract is not tradable in the list, without a
// message. Firing it by hand removes it, as the last test here shows.
TEST_F(ConditionOrdersTest, OrderWhoseContractLeftTheTableWaits) {
  Add(Condition("CF1601", 0, 0));
  const STKPTR cf = Stock("CF1601");
  tradeLibrary.Contracts().Release();
  LoadContracts({"SR1601"});
  EXPECT_EQ(CheckConditionOrders(tables, account, cf, Trade(cf, 3000), host), 0);
  EXPECT_EQ(tables.conditionOrders.GetCount(), 1);
}

// --- firing ---------------------------------------------------------------------------------

TEST_F(ConditionOrdersTest, FiringBuildsTheOrderScript) {
  struct Case {
    const char* name;
    char offset;
    std::uint8_t priceMode;
    std::int32_t timeOut;
    double price;            // expected script price
    std::int32_t scriptTimeOut;
    double stopLoss;         // expected in the script
  };
  // In price mode 1 the script price is a distance, not a price: an adjustment of 3 times SR1601's
  // tick of 0.5 gives 1.5. Mode 2 takes the order price 5001.5 as it is. A time-out of -1 means
  // none, used when 0 was given or the price is specified.
  const Case cases[] = {
      {"opening at the opposite price", '0', 1, 10, 3 * 0.5, 10, 4990},
      {"no time-out given", '0', 1, 0, 3 * 0.5, -1, 4990},
      {"specified price has no time-out", '0', 2, 10, 5001.5, -1, 4990},
      {"closing carries no protection", '1', 1, 10, 3 * 0.5, 10, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    tables.scripts.RemoveAll();
    ConditionOrder o = Condition("SR1601", 5000);
    o.OffsetFlag = c.offset;
    o.PriceMode = c.priceMode;
    o.TimeOut = c.timeOut;
    o.OrderPrice = 5001.5;
    o.StopLossPrice = 4990;
    o.TakeProfitPrice = 5100;
    o.TrailingDistance = 4;
    o.Reorder = 1;
    o.HedgeFlag = '3';
    Add(o);
    // Fires element 0 directly, with no quote and no price test.
    ASSERT_TRUE(ConditionOrderTrigger(tables, account, 0, nullptr, host));
    ASSERT_EQ(tables.scripts.GetCount(), 1);
    const OrderScript& s = tables.scripts.GetData()[0];
    EXPECT_STREQ(s.ContractCode, "SR1601");
    EXPECT_EQ(s.Direction, '0');
    EXPECT_EQ(s.OffsetFlag, c.offset);
    EXPECT_EQ(s.HedgeFlag, '3');
    EXPECT_EQ(s.volume, 2u);
    EXPECT_EQ(s.priceMode, c.priceMode);
    EXPECT_EQ(s.kind, kScriptCondition);
    EXPECT_EQ(s.reInput, 1);
    EXPECT_EQ(s.timeOut, c.scriptTimeOut);
    EXPECT_DOUBLE_EQ(s.price, c.price);
    EXPECT_EQ(s.stopLoss, c.stopLoss);
    // Take profit and trailing follow the stop: an opening order carries 5100 and 4, a closing one
    // carries 0 for both.
    EXPECT_EQ(s.takeProfit, c.stopLoss == 0 ? 0 : 5100);
    EXPECT_EQ(s.trailing, c.stopLoss == 0 ? 0 : 4);
    EXPECT_EQ(std::string(s.Description), "条件单: SR1601(最新价) >= 5000");
    EXPECT_EQ(tables.conditionOrders.GetCount(), 0);
  }
}

TEST_F(ConditionOrdersTest, OrderStaysArmedWhenItsScriptCannotBeQueued) {
  Add(Condition("CF1601", 3000));
  while (tables.scripts.GetCount() < tables.scripts.GetCapacity()) tables.scripts.Add(OrderScript{});
  // With the count equal to the capacity, the next script needs memory, which is what the hook
  // below refuses.
  const int queued = tables.scripts.GetCount();
  // Fails every allocation until reset. The checks in between are EXPECTs, because an ASSERT would
  // return early and leave the hook on for later tests.
  testhooks::SetMemAllocFailure([](std::size_t) { return true; });
  EXPECT_EQ(Check("CF1601", 3000), 0);
  EXPECT_EQ(Check("CF1601", 3001), 0);
  testhooks::SetMemAllocFailure(nullptr);
  EXPECT_EQ(tables.conditionOrders.GetCount(), 1);
  EXPECT_EQ(tables.scripts.GetCount(), queued);
  ASSERT_EQ(host.boxes.size(), 1u);   // once, not on every quote
  EXPECT_EQ(host.boxes[0].text, "内存不足，条件单 CF1601 未能下单，仍在等待触发。  ");
  EXPECT_FALSE(plat::FileExists(account + "Dealed.dat"));

  // Once memory is available the next passing quote fires the order, with no need to arm it again.
  EXPECT_EQ(Check("CF1601", 3002), 1);
  EXPECT_EQ(tables.conditionOrders.GetCount(), 0);
  EXPECT_EQ(tables.scripts.GetCount(), queued + 1);
}

// The history has its own version mark and 88 byte records, added at the end as orders fire, so
// each size below is 6 plus a multiple of 88.
TEST_F(ConditionOrdersTest, FiredOrdersGoToTheHistory) {
  const std::string history = account + "Dealed.dat";
  Add(Condition("CF1601", 3000));
  ASSERT_TRUE(ConditionOrderTrigger(tables, account, 0, nullptr, host));
  ASSERT_EQ(plat::FileSizeOf(history), 6u + 88u);
  const std::string first = *plat::ReadFileBytes(history);
  EXPECT_EQ(first.substr(0, 6), "ZKDD11");
  EXPECT_EQ(first.substr(6, 8), std::string("CF1601\0\0", 8));

  // A record cut short by a crash is dropped before the next one is appended.
  ASSERT_TRUE(plat::WriteFileAtomic(history, first + "cut"));
  Add(Condition("SR1601", 3000));
  ASSERT_TRUE(ConditionOrderTrigger(tables, account, 0, nullptr, host));
  const std::string both = *plat::ReadFileBytes(history);
  ASSERT_EQ(both.size(), 6u + 2u * 88u);
  EXPECT_EQ(both.substr(6 + 88, 6), "SR1601");

  // A history of an unknown kind is kept aside.
  ASSERT_TRUE(plat::WriteFileAtomic(history, "other!"));
  Add(Condition("TA1601", 3000));
  ASSERT_TRUE(ConditionOrderTrigger(tables, account, 0, nullptr, host));
  // The new history holds only the TA1601 record; the two earlier ones were already overwritten by
  // the test.
  EXPECT_EQ(plat::FileSizeOf(history), 6u + 88u);
  EXPECT_EQ(plat::ReadFileBytes(history + ".bad"), "other!");
}

TEST_F(ConditionOrdersTest, FiringAnUntradableContractRemovesIt) {
  Add(Condition("CF1601", 3000));
  Add(Condition("SR1601", 3000));
  tradeLibrary.Contracts().Release();
  LoadContracts({"SR1601"});
  // False means that no script was made, yet the list still changed: CF1601 is gone. A caller
  // walking the list by index must allow for that.
  EXPECT_FALSE(ConditionOrderTrigger(tables, account, 0, nullptr, host));
  EXPECT_FALSE(ConditionOrderTrigger(tables, account, 5, nullptr, host));   // outside the list
  ASSERT_EQ(tables.conditionOrders.GetCount(), 1);
  EXPECT_STREQ(tables.conditionOrders.GetData()[0].ContractCode, "SR1601");
  EXPECT_EQ(tables.scripts.GetCount(), 0);
  // The call with index 5 added no second box and removed nothing.
  ASSERT_EQ(host.boxes.size(), 1u);
  EXPECT_EQ(host.boxes[0].text, "合约 CF1601 不可交易。  ");
  EXPECT_EQ(host.boxes[0].caption, "提示");
  EXPECT_EQ(plat::FileSizeOf(OrdersFile()), 6u + 104u);
}

}  // namespace
}  // namespace zenterm
