/*
 * Exercises the life of a pending order: numbering, building its record, saving and loading it,
 * deleting it, and sending it when an exchange opens. Pending orders share one list with the real
 * orders and are mirrored in the account's Pending.dat, a 6-byte mark followed by 200-byte
 * records. The tests therefore check list and file together after a change. Sent orders end in a
 * fake back end, whose answers decide whether an order leaves the list or waits on.
 */
#include "analysis/trading/pending_orders.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "analysis/trading/tests/order_fixture.h"
#include "analysis/trading/trade_library.h"
#include "platform/profile.h"

namespace zenterm {
namespace {

// Counts the list refreshes and the settings dumps, so a test can tell that an operation reported
// its change.
class FakePendingHost : public PendingOrderHost {
 public:
  explicit FakePendingHost(TradeLibrary& lib) : library(lib) {}
  TradeLibrary& Library() override { return library; }
  plat::HWND BoxOwner() const override { return 0; }
  void RefreshOrderList() override { ++refreshes; }
  void LogPendingSettings() override { ++settingsDumps; }
  int refreshes = 0, settingsDumps = 0;
  TradeLibrary& library;
};

class PendingOrdersTest : public testing::OrderFixture {
 protected:
  // The contract is dereferenced unchecked, so the code must be one that the fixture's table
  // knows. The price of 3000 and the volume of 2 reappear in the expected orders and remarks.
  CZentrikOrderField Pending(const char* code, unsigned number, char direction = '0', char offset = '0') {
    const CContractInfo* c = tradeLibrary.FindContract(code);
    return MakePendingOrder(*c, direction, offset, '1', 3000, 2, number, plat::LocalNow());
  }
  // Writes the records as raw memory behind the mark, the layout the loader reads. The tail lets a
  // test end the file in the middle of a record.
  void WriteFile(const std::vector<CZentrikOrderField>& records, const std::string& tail = "") {
    std::string bytes = kPendingMagic;
    for (const auto& r : records) bytes.append(reinterpret_cast<const char*>(&r), sizeof r);
    ASSERT_TRUE(plat::WriteFileAtomic(account + "Pending.dat", bytes + tail));
  }
  std::vector<std::string> OrderNumbers() const {
    std::vector<std::string> numbers;
    for (int i = 0; i < tables.orders.GetCount(); ++i) numbers.push_back(tables.orders.GetData()[i].OrderNo);
    return numbers;
  }
  FakePendingHost host{tradeLibrary};
};

TEST_F(PendingOrdersTest, NumbersStartAt10000001AndNeverRepeat) {
  EXPECT_EQ(NextPendingNumber(tradeLibrary), 10000001u);
  EXPECT_EQ(NextPendingNumber(tradeLibrary), 10000002u);
  // The file holds the next free number, not the last one used: after 10000001 and 10000002 it
  // says 10000003.
  EXPECT_EQ(plat::IniGetString(account + "Consign.ini", "Config", "Pending", ""), "10000003");
  // A counter broken by hand starts over where the back end's numbers never reach.
  ASSERT_TRUE(plat::IniWriteString(account + "Consign.ini", "Config", "Pending", "x7"));
  EXPECT_EQ(NextPendingNumber(tradeLibrary), 10000001u);
}

// The negative price of -1 must give price type '2' and stay in the record as it is, while a price
// of 0 gives type '1'. The contract is looked up in lower case, but the record takes the table's
// spelling.
TEST_F(PendingOrdersTest, RecordOfAPendingOrder) {
  const CZentrikOrderField market = MakePendingOrder(*tradeLibrary.FindContract("cf1601"), '1', '3', '3', -1.0, 4, 10000007,
                                                     plat::DateTime{2026, 12, 18, 9, 5, 7, 0, 5});
  EXPECT_STREQ(market.ExchangeCode, "CZCE");
  EXPECT_STREQ(market.ContractCode, "CF1601");
  EXPECT_EQ(plat::FieldToUtf8(market.StatusText, 15), "开盘后自动申报");
  EXPECT_STREQ(market.OrderNo, "10000007");
  // In order: direction 1, offset 3, hedge 3, submit status 0, order status p and price type 2.
  // The status p is what sets a pending order apart from a real one.
  EXPECT_EQ(std::string() + market.Direction + market.OffsetFlag + market.HedgeFlag + market.SubmitStatus +
                market.OrderStatus + market.PriceType,
            "1330p2");
  EXPECT_EQ(market.LimitPrice, -1.0);
  EXPECT_EQ(market.VolumeTotal, 4);
  EXPECT_STREQ(market.InsertTime, "09:05:07");
  EXPECT_EQ(MakePendingOrder(*tradeLibrary.FindContract("CF1601"), '0', '0', '1', 0, 1, 1, {}).PriceType, '1');
}

TEST_F(PendingOrdersTest, LoadKeepsWholeRecordsBehindTheRealOrdersAndNeverDuplicates) {
  // 6 + 2 x 200 + 100 bytes: two orders.
  WriteFile({Pending("SR1601", 10000002), Pending("CF1601", 10000001)}, std::string(100, 'x'));
  // A real order is already listed, so the loaded ones have to go behind it. They come out by
  // number, although the file has 10000002 first.
  ASSERT_GE(tables.orders.Add(Order("00000012", '3')), 0);
  LoadPendingOrders(tables, host);
  // The second load reads the same file again and must leave the list as it was.
  LoadPendingOrders(tables, host);
  EXPECT_EQ(OrderNumbers(), (std::vector<std::string>{"00000012", "10000001", "10000002"}));
  EXPECT_TRUE(HasPendingOrders(tables.orders));
}

// Each of the first six records breaks one rule and is otherwise good, so a check that goes
// missing lets exactly one wrong number into the list. The seventh shows that bad records do not
// end the loading.
TEST_F(PendingOrdersTest, LoadLeavesOutRecordsThatCannotBeSent) {
  CZentrikOrderField notPending = Pending("CF1601", 10000001);
  notPending.OrderStatus = '3';
  CZentrikOrderField noVolume = Pending("CF1601", 10000002);
  noVolume.VolumeTotal = 0;
  CZentrikOrderField badPrice = Pending("CF1601", 10000003);
  badPrice.LimitPrice = std::numeric_limits<double>::quiet_NaN();
  CZentrikOrderField unknown = Pending("CF1601", 10000004);
  // Seven bytes copy the six characters and the terminator, so the code is well formed but not in
  // the table.
  std::memcpy(unknown.ContractCode, "XX9999", 7);
  CZentrikOrderField unterminated = Pending("CF1601", 10000005);
  // Filling the whole field leaves no terminator; reading it as a string would run into the next
  // field.
  std::memset(unterminated.OrderNo, '9', sizeof unterminated.OrderNo);
  CZentrikOrderField otherExchange = Pending("CF1601", 10000006);
  // CF1601 is known, but at CZCE, so the pair of exchange and contract does not match.
  std::memcpy(otherExchange.ExchangeCode, "DCE\0", 4);
  WriteFile({notPending, noVolume, badPrice, unknown, unterminated, otherExchange, Pending("SR1601", 10000009)});
  LoadPendingOrders(tables, host);
  EXPECT_EQ(OrderNumbers(), (std::vector<std::string>{"10000009"}));
  // The log counts records from 1, so item 1 is the first in the file and item 6 the one with the
  // other exchange.
  EXPECT_TRUE(Logged("预埋单文件第 1 项无效，未读入。"));
  EXPECT_TRUE(Logged("预埋单文件第 6 项无效，未读入。"));
}

TEST_F(PendingOrdersTest, AFileOfAnotherFormatIsSetAsideAndReplaced) {
  ASSERT_TRUE(plat::WriteFileAtomic(account + "Pending.dat", "ZKPO02something"));
  // This pending order is only in memory. Loading replaces the pending part of the list, so it
  // goes even though the file gives nothing in return.
  ASSERT_GE(tables.orders.Add(Pending("CF1601", 10000001)), 0);
  LoadPendingOrders(tables, host);
  EXPECT_EQ(tables.orders.GetCount(), 0);
  EXPECT_EQ(plat::ReadFileBytes(account + "Pending.dat.bad"), "ZKPO02something");
  EXPECT_EQ(plat::ReadFileBytes(account + "Pending.dat"), "ZKPO01");
  // A second bad file does not replace the first one set aside.
  ASSERT_TRUE(plat::WriteFileAtomic(account + "Pending.dat", "ZK"));
  LoadPendingOrders(tables, host);
  // The name .bad is taken, so the second file gets .bad1 and both contents survive.
  EXPECT_EQ(plat::ReadFileBytes(account + "Pending.dat.bad1"), "ZK");
  EXPECT_EQ(plat::ReadFileBytes(account + "Pending.dat.bad"), "ZKPO02something");
}

TEST_F(PendingOrdersTest, SaveWritesOnlyPendingOrdersAndPurgeDropsTheCancelledOnes) {
  ASSERT_GE(tables.orders.Add(Order("00000003", '3')), 0);
  ASSERT_GE(tables.orders.Add(Pending("CF1601", 10000001)), 0);
  ASSERT_GE(tables.orders.Add(Pending("SR1601", 10000002)), 0);
  ASSERT_TRUE(SavePendingOrders(tables, host));
  // Two records make 406 bytes: the real order at the front of the list is not written.
  EXPECT_EQ(plat::FileSizeOf(account + "Pending.dat"), 6 + 2 * 200u);
  EXPECT_EQ(host.settingsDumps, 1);

  // The user cancelled one: it goes without a word to the back end.
  tables.orders.GetData()[1].SubmitStatus = '1';
  PurgeCancelledPendingOrders(tables, host);
  EXPECT_EQ(OrderNumbers(), (std::vector<std::string>{"00000003", "10000002"}));
  EXPECT_EQ(plat::FileSizeOf(account + "Pending.dat"), 6 + 200u);
  EXPECT_TRUE(Logged("预埋单 10000001 已被删除。"));
  EXPECT_TRUE(backEnd.sent.empty());
  EXPECT_EQ(host.refreshes, 1);

  DeletePendingOrder(tables, host, 0);  // a real order is not deleted
  DeletePendingOrder(tables, host, 1);
  EXPECT_EQ(OrderNumbers(), (std::vector<std::string>{"00000003"}));
  EXPECT_EQ(plat::ReadFileBytes(account + "Pending.dat"), "ZKPO01");
}

// Opening an exchange takes its own orders out of the list and sends them in list order. The order
// that does not belong to it stays in the list and in the file.
TEST_F(PendingOrdersTest, AnExchangeOpeningSendsOnlyItsOwnOrders) {
  ASSERT_GE(tables.orders.Add(Pending("CF1601", 10000001, '0', '3')), 0);
  ASSERT_GE(tables.orders.Add(Pending("TA1601", 10000002)), 0);
  ASSERT_GE(tables.orders.Add(Pending("SR1601", 10000003, '1', '1')), 0);

  // With false the opening is only logged: nothing is sent, and the orders remain for the next
  // call.
  OnExchangeOpened(tables, host, "CZCE", false);
  EXPECT_TRUE(Logged("席位 CZCE 开盘，预埋单已禁用。"));
  EXPECT_TRUE(backEnd.sent.empty());

  // The exchange name matches without regard to case.
  OnExchangeOpened(tables, host, "czce", true);
  ASSERT_EQ(backEnd.sent.size(), 2u);
  const testing::SentOrder& first = backEnd.sent[0];
  EXPECT_EQ(first.contract, "CF1601");
  EXPECT_EQ(first.exchange, "CZCE");
  EXPECT_EQ(first.price, 3000);
  EXPECT_EQ(first.volume, 2);
  // The library's numbers differ from the record's characters: direction '0' becomes 1 and offset
  // '3' becomes 2. The second order shows the other pair, direction '1' as 0 and offset '1' as 1.
  EXPECT_EQ((std::vector<int>{first.direction, first.offset, first.speculation}), (std::vector<int>{1, 2, 1}));
  EXPECT_EQ(first.remark, "预埋单 10000001 触发，CF1601以3000.00买平今投机2手。");
  EXPECT_EQ((std::vector<int>{backEnd.sent[1].direction, backEnd.sent[1].offset}), (std::vector<int>{0, 1}));
  EXPECT_EQ(OrderNumbers(), (std::vector<std::string>{"10000002"}));
  EXPECT_EQ(plat::FileSizeOf(account + "Pending.dat"), 6 + 200u);
  EXPECT_TRUE(boxes.empty());
}

TEST_F(PendingOrdersTest, StillClosedStaysOtherRefusalsGoWithOneBox) {
  ASSERT_GE(tables.orders.Add(Pending("CF1601", 10000001)), 0);
  ASSERT_GE(tables.orders.Add(Pending("SR1601", 10000002)), 0);
  ASSERT_GE(tables.orders.Add(Pending("CF1601", 10000003)), 0);
  // The answers are used up in sending order. The codes are all -9, so only the text tells a
  // closed market, where the order waits, from a refusal that removes it.
  backEnd.answers = {{-9, "合约未处于开盘状态"}, {-9, "资金不足Server message: 1234"}, {-9, "价格超出涨跌停板"}};
  SendPendingOrders(tables, host, "", true);
  EXPECT_EQ(OrderNumbers(), (std::vector<std::string>{"10000001"}));
  EXPECT_TRUE(Logged("预埋单下单出错，席位仍未开盘。"));
  // The text from "Server message" on is cut off before the reason is logged.
  EXPECT_TRUE(Logged("错误: 10000002，资金不足"));
  // Two orders were refused for good, yet one box at the end covers them both.
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "预埋单执行完毕但有错误发生，请至“事件日志”中查看原因。  ");
  EXPECT_EQ(boxes[0].caption, "错误");
}

}  // namespace
}  // namespace zenterm
