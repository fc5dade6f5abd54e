/*
 * Exercises the stop items of positions from adding through sorting and trimming to saving and
 * loading. Records of one contract, direction and hedge flag share a counted store, so tests add
 * through one record and often check through another. The file tests plant byte images in the
 * account's stoporder folder, load them, and read back what loading or saving wrote. Stores left
 * on the fixture's positions are freed in its TearDown; a test that uses its own array or releases
 * a store by hand has to clean up itself.
 */
#include "analysis/trading/stop_store.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "analysis/trading/tests/stop_fixture.h"
#include "platform/files.h"
#include "platform/profile.h"

namespace zenterm {
namespace {

// Builds a file as raw bytes: 8 bytes of magic, then the items. The magic needs 8 readable bytes,
// which "zkstop2" has with its closing zero. A smaller itemSize writes only the start of each
// item, as the older form with 48-byte items needs.
std::string FileImage(const char* magic, const std::vector<StopItem>& items, std::size_t itemSize = sizeof(StopItem)) {
  std::string bytes(magic, 8);
  for (const StopItem& i : items) bytes.append(reinterpret_cast<const char*>(&i), itemSize);
  return bytes;
}

using testing::CountingLog;
using testing::Item;
using testing::ItemsOf;
using testing::Position;
using testing::Volumes;

class StopStoreTest : public testing::StopFixture {
 protected:
  // The fixture creates only the tradelog folder, so this one is made here. A failed ASSERT leaves
  // this helper but not the calling test.
  void WriteSto(const std::string& name, const std::string& bytes) {
    ASSERT_TRUE(plat::MakeDirs(account + "stoporder"));
    ASSERT_TRUE(plat::WriteFileAtomic(account + "stoporder/" + name, bytes));
  }
  // The fallback text is 9 bytes long, so a missing file cannot pass for a bare 8-byte header in
  // the size checks.
  std::string ReadSto(const std::string& name) {
    return plat::ReadFileBytes(account + "stoporder/" + name).value_or("<missing>");
  }

  CountingLog log;
};

TEST_F(StopStoreTest, TodayAndEarlierRecordsShareOneStore) {
  Add(Position("CF1601", '2', 2, 2));
  Add(Position("cf1601", '2', 3, 1));   // codes compare without case
  Add(Position("CF1601", '3', 4, 0));   // the other direction keeps its own
  ASSERT_TRUE(AddStopItem(Markets(), positions, At(0), 3, 3400, 0, 0, 0, 0));
  EXPECT_EQ(At(0).stops, At(1).stops);
  EXPECT_EQ(At(0).stops->shareCount, 2);
  EXPECT_EQ(At(2).stops, nullptr);
  EXPECT_EQ(CountStopItems(At(1)), 1);
  EXPECT_EQ(Volumes(At(1)), std::vector<std::int32_t>{3});
  // An item added through the other record shows in the first one's list.
  ASSERT_TRUE(AddStopItem(Markets(), positions, At(1), 1, 0, 0, 3600, 0, 20120305));
  EXPECT_EQ(CountStopItems(At(0)), 2);
  EXPECT_EQ(StopStorePositionVolume(positions, At(0).stops), 5);

  // Releasing gives up one share and returns true only for the last one. It does not delete the
  // store, so the test does, and then clears both pointers to keep TearDown from releasing it
  // again.
  EXPECT_FALSE(ReleaseStopStore(At(0).stops));
  EXPECT_EQ(CountStopItems(At(1)), 2);   // still held by the other record
  EXPECT_TRUE(ReleaseStopStore(At(1).stops));
  delete At(1).stops;
  At(0).stops = At(1).stops = nullptr;
}

// AddStopItem returns true even when it adds nothing, so the count shows whether an item was
// taken. Prices of 0.00005 and 0.0001 count as not set. The quote 350050 / 100 gives the reference
// 3500.50 when none is passed.
TEST_F(StopStoreTest, AddStopItemKeepsOnlyWhatMakesSense) {
  Markets().GetMarket(3)->quotes[0].last = 350050;   // 3500.50
  InvestorPosition_Lite& p = Add(Position("CF1601", '2', 5));
  p.stock = STKPTR(3, 0, 0);
  struct Case {
    std::int32_t volume;
    double stop, trailing, take, reference;
    bool added;
    double wantTrailing, wantReference;
  } cases[] = {
      {0, 3400, 0, 0, 0, false, 0, 0},          // no lots
      {2, 0.00005, 5, 0.0001, 0, false, 0, 0},  // neither price is set
      {2, 3400, 5, 0, 0, true, 5, 3500.50},     // trailing from the last price
      {2, 3400, 5, 0, 3450, true, 5, 3450},     // a given reference stays
      {2, 0, 5, 3600, 0, true, 0, 0},           // no trailing without a stop-loss
  };
  for (const Case& c : cases) {
    // The items of earlier cases stay in the store, so each case compares with the count before
    // it.
    const int before = CountStopItems(p);
    ASSERT_TRUE(AddStopItem(Markets(), positions, p, c.volume, c.stop, c.trailing, c.take, c.reference, 0));
    ASSERT_EQ(CountStopItems(p), before + (c.added ? 1 : 0)) << c.volume << " " << c.stop;
    if (!c.added) continue;
    // A new item goes to the end of the list; adding does not sort, so back() is the one just
    // added.
    const StopItem last = ItemsOf(p).back();
    EXPECT_EQ(last.trailing, c.wantTrailing);
    EXPECT_DOUBLE_EQ(last.reference, c.wantReference);
    EXPECT_NE(last.setTime, 0u);
  }
}

// The item itself is still accepted. With no quote for market 255 its reference stays 0, and index
// 4000 in a market of three instruments must give a price of 0, not a read past the end.
TEST_F(StopStoreTest, TrailingItemOfAContractOutsideTheMarketsGetsNoReference) {
  InvestorPosition_Lite& p = Add(Position("XX9999", '2', 5));   // market 255: no quote to read
  ASSERT_TRUE(AddStopItem(Markets(), positions, p, 1, 3400, 5, 0, 0, 0));
  EXPECT_EQ(ItemsOf(p)[0].reference, 0);
  p.stock = STKPTR(3, 0, 4000);   // an index beyond the market's instruments
  EXPECT_EQ(PositionLastPrice(Markets(), p), 0);
}

// For a long position the highest stop comes first: the items at 95 (3, 5, 6) in the order they
// were added, then 90 (1), then items with only a take-profit from the lowest, 110 (4) before 120
// (2). A short turns both orders round, and direction '1' sorts like '3'. Item 6 has both prices
// and is placed by its stop.
TEST_F(StopStoreTest, SortPutsTheItemTheMarketReachesFirstAtTheHead) {
  struct Case {
    char direction;
    std::vector<std::int32_t> want;   // volumes identify the items
  } cases[] = {
      // stops 90 (1), none/take 120 (2), 95 (3), none/take 110 (4), 95 (5), 95+take 130 (6)
      {'2', {3, 5, 6, 1, 4, 2}},
      {'3', {1, 3, 5, 6, 2, 4}},
      {'1', {1, 3, 5, 6, 2, 4}},
  };
  for (const Case& c : cases) {
    InvestorPosition_Lite& p = Add(Position("CF1601", c.direction, 50));
    for (const StopItem& i : {Item(1, 90, 0), Item(2, 0, 120), Item(3, 95, 0), Item(4, 0, 110), Item(5, 95, 0),
                              Item(6, 95, 130)})
      ASSERT_TRUE(AddStopItem(Markets(), positions, p, i.volume, i.stopLoss, 0, i.takeProfit, 0, 0));
    SortStopItems(p);
    EXPECT_EQ(Volumes(p), c.want) << c.direction;
  }
}

// Stop lots are summed against the position of 5. In the first case 4 + 3 = 7, so the head gives
// up 2 and keeps 2. In the second 1 + 6 = 7: the head has only 1 to give and disappears, and the
// next item loses the other lot, leaving 5.
TEST_F(StopStoreTest, TrimTakesTheExcessFromTheHead) {
  // Take-profit lots are summed separately, over items with and without a stop. In the third case
  // 5 + 2 + 3 = 10 is 5 too many; the cut falls on the two items without a stop, and the one with
  // both prices keeps its 5 lots. In the fourth only 4 lots have a take-profit, so nothing
  // changes.
  struct Case {
    const char* name;
    std::vector<StopItem> items;   // in list order
    std::vector<std::int32_t> want;
    bool changed;
  } cases[] = {
      {"stop excess from the nearest", {Item(4, 97, 0), Item(3, 95, 0)}, {2, 3}, true},
      {"an item cut to 0 goes", {Item(1, 97, 0), Item(6, 95, 0)}, {5}, true},
      {"take-profit-only items trimmed", {Item(5, 95, 110), Item(2, 0, 105), Item(3, 0, 108)}, {5}, true},
      {"stop-only items never count for the take-profit", {Item(5, 95, 0), Item(4, 0, 105)}, {5, 4}, false},
      {"within the position", {Item(2, 95, 0), Item(3, 94, 120)}, {2, 3}, false},
  };
  for (const Case& c : cases) {
    EArray<InvestorPosition_Lite> split{4};
    // A split long position of 5: today's 2 and the earlier 3 hold one store.
    split.Add(Position("CF1601", '2', 2, 2));
    split.Add(Position("CF1601", '2', 3, 1));
    for (const StopItem& i : c.items)
      ASSERT_TRUE(AddStopItem(Markets(), split, split.GetData()[0], i.volume, i.stopLoss, 0, i.takeProfit, 0, 0));
    // Trimming through the earlier record's store must still measure against 2 + 3 = 5 lots, not
    // against the 3 of that record.
    EXPECT_EQ(TrimStopItems(split, split.GetData()[1].stops), c.changed) << c.name;
    EXPECT_EQ(Volumes(split.GetData()[1]), c.want) << c.name;
    // This array is local, so the fixture's TearDown does not reach its stores.
    FreeStopStores(split);
  }
}

TEST_F(StopStoreTest, LoadDropsItemsOfAnEarlierDayAndReadsTheOlderMagic) {
  Add(Position("CF1601", '2', 10, 2));
  Add(Position("CF1601", '2', 10, 1));
  Add(Position("SR1601", '3', 10, 0, '3'));
  // The second item expires on the load date itself and so is still valid that day. The third has
  // neither price and is dropped whatever its date.
  WriteSto("CF160121.sto", FileImage("zkstop2", {Item(1, 95, 0, 0), Item(2, 94, 0, 20120305), Item(3, 0, 0, 0)}));
  WriteSto("SR160133.sto", FileImage("zkstop1", {Item(4, 105, 0, 0), Item(5, 0, 90, 0)}, 48));

  // The log is called once for the whole load, although more than one file is read.
  ASSERT_EQ(LoadStopStores(positions, account, 20120305, &log), 0);
  EXPECT_EQ(Volumes(At(0)), (std::vector<std::int32_t>{1, 2}));   // the dead item of 3 lots is not kept
  EXPECT_EQ(At(0).stops, At(1).stops);
  EXPECT_EQ(Volumes(At(2)), (std::vector<std::int32_t>{4, 5}));
  EXPECT_EQ(log.calls, 1);

  // Written back in the current form, links zeroed, the older items valid until they fire.
  std::vector<StopItem> want = {Item(4, 105, 0, 0), Item(5, 0, 90, 0)};
  // Item fills link with a marker value, so a zero read back proves that writing cleared it.
  for (StopItem& i : want) i.link = 0;
  const std::string sr = ReadSto("SR160133.sto");
  ASSERT_EQ(sr.size(), 8 + 2 * sizeof(StopItem));
  EXPECT_EQ(sr.substr(0, 8), std::string("zkstop2", 8));
  for (std::size_t k = 0; k < 2; ++k) {
    StopItem got;
    std::memcpy(&got, sr.data() + 8 + k * sizeof(StopItem), sizeof got);
    EXPECT_EQ(got.volume, want[k].volume);
    EXPECT_EQ(got.stopLoss, want[k].stopLoss);
    EXPECT_EQ(got.takeProfit, want[k].takeProfit);
    EXPECT_EQ(got.expiry, 0);
    EXPECT_EQ(got.link, 0u);
  }

  // The next day the day-only item is gone.
  ASSERT_EQ(LoadStopStores(positions, account, 20120306, nullptr), 0);
  EXPECT_EQ(Volumes(At(1)), std::vector<std::int32_t>{1});
  EXPECT_EQ(ReadSto("CF160121.sto").size(), 8 + sizeof(StopItem));
}

TEST_F(StopStoreTest, LoadSortsAndTrimsAndSetsAnUnreadableFileAside) {
  Add(Position("CF1601", '2', 5));
  Add(Position("TA1601", '2', 5));
  Add(Position("SR1601", '2', 5));
  // The file lists the farther stop first. Sorting has to come before trimming: 97 moves to the
  // head and gives up the excess of 3 + 4 - 5 = 2 lots, leaving 2 and 3. Trimmed in file order,
  // the stop at 95 would have lost them.
  WriteSto("CF160121.sto", FileImage("zkstop2", {Item(3, 95, 0), Item(4, 97, 0)}));
  WriteSto("TA160121.sto", "garbage!and more");
  // Volumes no position holds, whose sum does not fit 32 bits.
  WriteSto("SR160121.sto", FileImage("zkstop2", {Item(INT32_MAX, 95, 99), Item(INT32_MAX, 0, 99)}));
  // A file with an unknown header does not count as a failure. Its bytes are kept under the added
  // .bad ending, and a file with just the header takes its place.
  ASSERT_EQ(LoadStopStores(positions, account, 20120305, nullptr), 0);
  EXPECT_EQ(Volumes(At(0)), (std::vector<std::int32_t>{2, 3}));
  EXPECT_EQ(Volumes(At(2)), std::vector<std::int32_t>{5});
  EXPECT_EQ(CountStopItems(At(1)), 0);
  EXPECT_EQ(ReadSto("TA160121.sto.bad"), "garbage!and more");
  EXPECT_EQ(ReadSto("TA160121.sto"), std::string("zkstop2", 8));
}

TEST_F(StopStoreTest, OlderSettingsFileIsMigratedOnceEveryFileIsWritten) {
  Add(Position("CF1601", '2', 2, 2));
  Add(Position("CF1601", '2', 3, 1));
  Add(Position("SR1601", '3', 1));
  // An ini entry lists stop-loss, trailing, take-profit and reference, as the checks below show.
  // It has no volume, so the item gets the whole position, 2 + 3 = 5 lots. A trailing distance
  // alone, as for SR1601, makes no item.
  const std::string ini = account + "stopordr.ini";
  ASSERT_TRUE(plat::IniWriteString(ini, "Stop", "CF160121", "95.5,2,120,100,"));
  ASSERT_TRUE(plat::IniWriteString(ini, "Stop", "SR160131", "0,3,0,0,"));   // nothing set: no item

  // The first load cannot write its files: the ini stays for the next one.
  ASSERT_TRUE(plat::WriteFileAtomic(account + "stoporder", "a file in the folder's place"));
  ASSERT_EQ(LoadStopStores(positions, account, 20120305, nullptr), 0);
  EXPECT_TRUE(plat::FileExists(ini));
  // The blocking file has to go before WriteSto can create the folder of the same name.
  ASSERT_TRUE(plat::RemoveFile(account + "stoporder"));

  // The stop at 80 makes the source visible: if this file were read, the checks below would find
  // 80 and 1 lot instead of 95.5 and 5.
  WriteSto("CF160121.sto", FileImage("zkstop2", {Item(1, 80, 0)}));   // ignored while the ini exists
  ASSERT_EQ(LoadStopStores(positions, account, 20120305, nullptr), 0);
  EXPECT_FALSE(plat::FileExists(ini));
  const std::vector<StopItem> cf = ItemsOf(At(1));
  ASSERT_EQ(cf.size(), 1u);
  EXPECT_EQ(cf[0].volume, 5);   // the whole position
  EXPECT_EQ(cf[0].stopLoss, 95.5);
  EXPECT_EQ(cf[0].trailing, 2);
  EXPECT_EQ(cf[0].takeProfit, 120);
  EXPECT_EQ(cf[0].reference, 100);
  EXPECT_EQ(cf[0].expiry, 0);
  EXPECT_EQ(CountStopItems(At(2)), 0);
  EXPECT_EQ(ReadSto("CF160121.sto").size(), 8 + sizeof(StopItem));
}

TEST_F(StopStoreTest, SaveWritesOneFilePerPositionAndReportsFailures) {
  Add(Position("CF1601", '2', 2, 2));
  Add(Position("CF1601", '2', 3, 1));
  // This position has no items, so its file will hold only the header. Its hedge flag '9' appears
  // as 0 at the end of the file name.
  Add(Position("TA1601", '1', 1, 0, '9'));
  Add(Position("../x", '2', 1));   // a server's code that would leave the folder
  ASSERT_TRUE(AddStopItem(Markets(), positions, At(0), 2, 95, 0, 0, 0, 0));

  EXPECT_EQ(SaveStopStore(positions, &At(0), account, &log), 0);
  EXPECT_EQ(log.calls, 1);
  EXPECT_EQ(ReadSto("CF160121.sto").size(), 8 + sizeof(StopItem));

  // A null record saves every position, and the result counts the failures: the unsafe code gives
  // 1, while the TA1601 file is still written.
  EXPECT_EQ(SaveStopStore(positions, nullptr, account, nullptr), 1);   // the unsafe code
  EXPECT_EQ(ReadSto("TA160110.sto"), std::string("zkstop2", 8));
  EXPECT_EQ(StopStoreFile(account, At(3)), "");
  // Joined to the stoporder folder, "../x" would end up here, one level higher.
  EXPECT_FALSE(plat::FileExists(account + "x21.sto"));

  EXPECT_EQ(SaveStopStore(positions, &At(1), "", nullptr), 1);   // no account folder
  // The folder is emptied and removed so that a plain file can take its name and make the next
  // save fail.
  ASSERT_TRUE(plat::RemoveFile(account + "stoporder/CF160121.sto"));
  ASSERT_TRUE(plat::RemoveFile(account + "stoporder/TA160110.sto"));
  ASSERT_TRUE(plat::RemoveDir(account + "stoporder"));
  ASSERT_TRUE(plat::WriteFileAtomic(account + "stoporder", "a file in the folder's place"));
  EXPECT_EQ(SaveStopStore(positions, &At(1), account, nullptr), 1);
}

}  // namespace
}  // namespace zenterm
