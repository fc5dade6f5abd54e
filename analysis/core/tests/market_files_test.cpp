/*
 * Exercises a market store's files on disk: ticks, recent ticks, minutes, trend days and bars.
 * Each test writes raw records into a temporary data root, then reads them back through the SHFE
 * store or through the registry that holds it. The simulated clock stands at Monday 10:00 market
 * time, so file stamps matter as much as contents. Trend days take an extra step: a day file has
 * to be merged into the instrument's .trn file before it can be read.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "analysis/core/file_util.h"
#include "analysis/core/market_registry.h"
#include "analysis/core/mem_alloc.h"
#include "market_fixture.h"
#include "platform/files.h"

namespace zenterm {
namespace {

// Market 1 of BuildMarkets is SHFE, with cu0601, al0601 and ru0601 as instruments 0 to 2. The shfe
// pointer is borrowed from the registry and is never freed here.
class MarketFiles : public testing::DataRootFixture {
 protected:
  void SetUp() override {
    // The base SetUp has to run first: it sets the feed clock that the stores start from.
    DataRootFixture::SetUp();
    StartWithMarkets();
    shfe = Markets().GetMarket(1);
  }
  std::string Tick(const char* name) const { return DataFile("SHFE", std::string("tick/") + name); }
  // The four bytes of "junk" imitate a record cut off while being written. Freshen is needed
  // because a new file carries the machine's real date, not the simulated Monday.
  void WriteTicks(const char* name, int n) {
    std::vector<TickRecord> ticks(n);
    for (int i = 0; i < n; ++i) ticks[i].price = 100 + i;
    WriteRecords(Tick(name), ticks, "junk");
    Freshen(Tick(name));
  }

  // Layout is one header, n zeroed records and a stray byte that must not count as a record. Only
  // the buy value varies; the fixed 777 and 3.0 are what the loader test expects back.
  void WriteMinutes(int n, float buy) {
    MinuteFileHeader header{buy, 2.0f, 777, 3.0f};
    std::string bytes(reinterpret_cast<const char*>(&header), sizeof header);
    std::vector<MinuteRecord> minutes(n);
    bytes.append(reinterpret_cast<const char*>(minutes.data()), n * sizeof(MinuteRecord));
    tmp.Write("prog/data/SHFE/tick/cu0601.trd", bytes + "x");
    Freshen(Tick("cu0601.trd"));
  }
  // Trend-day file of SHFE's cu0601 (226 records a day) with records of the given prices.
  void WriteTrendDay(PackedTime date, const std::vector<std::uint32_t>& prices, float volume = 1) {
    std::vector<TrendRecord> records;
    // The amount is the price plus 50, so a copied amount shows which minute it came from: 150
    // belongs to price 100, 152 to price 102.
    for (std::uint32_t p : prices) records.push_back({p, volume, 50.0f + p});
    WriteRecords(DataFile("SHFE", "trend/cu0601" + std::to_string(date) + ".trn"), records);
  }
  void WriteBars(const char* code, const char* sub, const char* suffix, int n, const std::string& tail = "") {
    std::vector<BarRecord> bars(n);
    for (int i = 0; i < n; ++i) {
      // Months are cut at 28 days so that each date exists: bar 30 falls on 3 February. This holds
      // for up to 336 bars, after which the month would pass 12.
      bars[i].time = MakePackedTime(2011, 1 + i / 28, 1 + i % 28);
      bars[i].open = 1000 + i;
      bars[i].close = 2000 + i;
    }
    WriteRecords(DataFile("SHFE", std::string(sub) + "/" + code + suffix), bars, tail);
  }

  TMarketData* shfe = nullptr;
};

TEST_F(MarketFiles, StaleTickAndMinuteFilesAreDeletedBeforeTheyAreRead) {
  struct Case {
    const char* what;
    std::int64_t written;   // UTC; the market runs at UTC+8, the group's day opens at 09:00
    bool kept;
  };
  // In market time the three stamps are Sunday 14:00, Monday 08:50 and Monday 09:30. Only the last
  // lies after the 09:00 open.
  for (const Case& c : {Case{"yesterday", testing::UnixOf(2012, 3, 4, 6, 0), false},
                        Case{"today before the open", testing::UnixOf(2012, 3, 5, 0, 50), false},
                        Case{"today after the open", testing::UnixOf(2012, 3, 5, 1, 30), true}}) {
    WriteTicks("cu0601.tik", 5);
    WriteTicks("cu0601.nnt", 3);
    WriteMinutes(4, 1.0f);
    // This replaces the stamp set by Freshen and must come before the counts, since counting is
    // what deletes a stale file.
    for (const char* f : {"cu0601.tik", "cu0601.nnt", "cu0601.trd"}) plat::SetFileModifiedTime(Tick(f), c.written);
    EXPECT_EQ(shfe->CountTicks(0), c.kept ? 5 : 0) << c.what;   // the partial tail is no record
    EXPECT_EQ(shfe->CountRecentTicks(0), c.kept ? 3 : 0) << c.what;
    EXPECT_EQ(shfe->CountMinutes(0), c.kept ? 4 : 0) << c.what;
    EXPECT_EQ(plat::FileExists(Tick("cu0601.tik")), c.kept) << c.what;
  }
  // Outside a trading day (Sunday) only the date counts.
  Context().Feed().clock = MakePackedTime(2012, 3, 4, 2, 0);
  // The store keeps its own clock, so changing the feed clock alone would leave it on Monday.
  shfe->SetMarketClock(ToMarketTime(Context().Feed().clock, 8));
  WriteTicks("cu0601.tik", 5);
  // 00:30 UTC is 08:30 market time, before the open, yet the file is kept because its date
  // matches.
  plat::SetFileModifiedTime(Tick("cu0601.tik"), testing::UnixOf(2012, 3, 4, 0, 30));
  EXPECT_EQ(shfe->CountTicks(0), 5);
  EXPECT_EQ(shfe->CountTicks(3), 0);   // no such instrument
}

TEST_F(MarketFiles, LoadersReadIntoGrowingBuffersAndAskTheServer) {
  Connect();
  testing::InfoLog& log = infoLog;
  TickRecord* ticks = nullptr;
  int count = -1;
  ASSERT_EQ(Markets().LoadTicks(ticks, STKPTR(1, 0, 0), count, 7, Context().InfoClient()), 1);   // no file: only the server is asked
  EXPECT_EQ(count, 0);
  EXPECT_EQ(ticks, nullptr);

  WriteTicks("cu0601.tik", 6);
  // Room for two records only, so loading six has to replace the buffer. The loader takes the
  // pointer by reference, and the caller frees whatever it ends up holding.
  ticks = static_cast<TickRecord*>(MemAlloc(2 * sizeof(TickRecord)));
  ASSERT_EQ(Markets().LoadTicks(ticks, STKPTR(1, 0, 0), count, 7, Context().InfoClient()), 1);
  EXPECT_EQ(count, 6);
  EXPECT_GE(MemSize(ticks), 6 * sizeof(TickRecord));
  EXPECT_EQ(ticks[5].price, 105u);
  ASSERT_EQ(Markets().LoadTicks(ticks, STKPTR(1, 0, 0), count, 0, Context().InfoClient()), 1);   // tag 0: the server is not asked
  EXPECT_EQ(Markets().CountTicksOf(STKPTR(1, 0, 0)), 6);

  WriteTicks("cu0601.nnt", 2);
  ASSERT_EQ(Markets().LoadRecentTicks(ticks, STKPTR(1, 0, 0), count, 8, Context().InfoClient()), 1);
  EXPECT_EQ(count, 2);
  MemFree(ticks);

  WriteMinutes(3, 9.5f);
  MinuteRecord* minutes = nullptr;
  float buy = -1, sell = -1, openInterest = -1;
  std::uint32_t reference = 0;
  ASSERT_EQ(Markets().LoadMinutes(minutes, STKPTR(1, 0, 0), count, buy, sell, reference, openInterest, 9, Context().InfoClient()), 1);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(buy, 9.5f);
  EXPECT_EQ(reference, 777u);
  EXPECT_EQ(openInterest, 3.0f);
  MemFree(minutes);
  // Instrument 9 does not exist: the load fails and, as the log below shows, the server is not
  // asked either.
  EXPECT_EQ(Markets().LoadMinutes(minutes, STKPTR(1, 0, 9), count, buy, sell, reference, openInterest, 9, Context().InfoClient()), 0);

  // Two tick requests for three tick loads: the one with tag 0 leaves no entry. The 50 in the
  // recent request is the count the loader asks for, not the two records on disk.
  EXPECT_EQ(log.calls, (std::vector<std::string>{"ticks 1 0 7", "ticks 1 0 7", "recent 1 0 50 8", "minutes 1 0 9"}));
}

TEST_F(MarketFiles, TrendDaysMergeInDateOrderAndReadBack) {
  const PackedTime d1 = MakePackedTime(2012, 2, 27), d2 = MakePackedTime(2012, 2, 28), d3 = MakePackedTime(2012, 3, 1);
  const int perDay = 226;
  std::vector<std::uint32_t> full(perDay, 300);
  WriteTrendDay(d3, full);
  WriteTrendDay(d1, {100, 0, 102});   // short day with a minute without trades
  WriteTrendDay(d2, full);
  // The newest day goes in first and d2 goes in twice, so the merge has to insert before existing
  // days and replace a day already present.
  for (PackedTime d : {d3, d1, d2, d2}) EXPECT_TRUE(shfe->MergeTrendDayFile(0, d));

  std::string trend = DataFile("SHFE", "trend/cu0601.trn");
  // A 4-byte file header, then for each day a 4-byte date and 226 records of 12 bytes: 4 + 3 *
  // 2716 = 8152 bytes.
  EXPECT_EQ(plat::FileSizeOf(trend), 4u + 3 * (4 + 12 * perDay));   // merging d2 twice keeps one block
  std::vector<TrendRecord> day(perDay);
  std::uint32_t n = 0;
  ASSERT_EQ(shfe->ReadTrendDay(0, d1 | (10 << 6), day.data(), n, Context().TrendFiles()), 1);   // the time of the date does not count
  EXPECT_EQ(n, static_cast<std::uint32_t>(perDay));
  EXPECT_EQ(day[1].price, 100u);   // the zero price takes the previous minute's, with no volume
  EXPECT_EQ(day[1].volume, 0.0f);
  EXPECT_EQ(day[1].amount, 150.0f);   // futures: the previous open interest
  EXPECT_EQ(day[2].price, 102u);
  EXPECT_EQ(day[perDay - 1].price, 102u);   // missing minutes repeat the last one
  EXPECT_EQ(day[perDay - 1].volume, 0.0f);
  EXPECT_EQ(day[perDay - 1].amount, 152.0f);
  for (PackedTime d : {d2, d3}) EXPECT_EQ(shfe->ReadTrendDay(0, d, day.data(), n, Context().TrendFiles()), 1);

  auto before = plat::ReadFileBytes(trend);
  // Misses are tried between two stored days, before the first and after the last; none may alter
  // the file.
  EXPECT_EQ(shfe->ReadTrendDay(0, MakePackedTime(2012, 2, 29), day.data(), n, Context().TrendFiles()), 0);   // between two days
  EXPECT_EQ(shfe->ReadTrendDay(0, MakePackedTime(2012, 2, 1), day.data(), n, Context().TrendFiles()), 0);
  EXPECT_EQ(shfe->ReadTrendDay(0, MakePackedTime(2012, 3, 2), day.data(), n, Context().TrendFiles()), 0);
  EXPECT_EQ(plat::ReadFileBytes(trend), before);

  // A day file without one whole record changes nothing.
  tmp.Write("prog/data/SHFE/trend/cu0601" + std::to_string(MakePackedTime(2012, 3, 2)) + ".trn", std::string(11, '\1'));
  // Eleven bytes are one short of a 12-byte record.
  EXPECT_FALSE(shfe->MergeTrendDayFile(0, MakePackedTime(2012, 3, 2)));
  EXPECT_EQ(plat::ReadFileBytes(trend), before);

  // A file of another day length reads as nothing and is rebuilt by the next merge.
  std::string other = *before;
  // The day length sits at the start of the file, so changing its first byte makes the blocks
  // unusable.
  other[0] = 99;
  ASSERT_TRUE(plat::WriteFileAtomic(trend, other));
  EXPECT_EQ(shfe->ReadTrendDay(0, d2, day.data(), n, Context().TrendFiles()), 0);
  EXPECT_TRUE(shfe->MergeTrendDayFile(0, d2));
  // The rebuilt file holds d2 alone; d1 and d3 are gone until they are merged again. The merge can
  // be repeated because the day file of d2 is still there.
  EXPECT_EQ(plat::FileSizeOf(trend), 4u + (4 + 12 * perDay));
}

// Trend days are read from memory once a file has been read twice; whatever happens to the
// file afterwards, the next read gives what the file holds then.
TEST_F(MarketFiles, TrendDaysFollowTheFileThroughEveryChange) {
  const int perDay = 226;
  const PackedTime d1 = MakePackedTime(2012, 2, 27), d2 = MakePackedTime(2012, 2, 28);
  WriteTrendDay(d1, std::vector<std::uint32_t>(perDay, 100));
  WriteTrendDay(d2, std::vector<std::uint32_t>(perDay, 200));
  ASSERT_TRUE(shfe->MergeTrendDayFile(0, d1));
  ASSERT_TRUE(shfe->MergeTrendDayFile(0, d2));
  const std::string trend = DataFile("SHFE", "trend/cu0601.trn");
  const std::size_t block = 4 + 12 * perDay;
  std::vector<TrendRecord> day(perDay);
  std::uint32_t n = 0;
  // Gives the price of the day's last minute, or 0 when the read fails. The buffer is cleared
  // first so that prices left from an earlier call cannot pass for a fresh read.
  auto priceOf = [&](PackedTime d) -> std::uint32_t {
    std::fill(day.begin(), day.end(), TrendRecord{});
    return shfe->ReadTrendDay(0, d, day.data(), n, Context().TrendFiles()) == 1 ? day[perDay - 1].price : 0;
  };
  auto setPrice = [&](std::string& bytes, int dayIndex, std::uint32_t price) {
    // Skips the file header, the earlier day blocks and this block's date; the price is the first
    // field of each 12-byte record.
    for (int k = 0; k < perDay; ++k) std::memcpy(bytes.data() + 4 + dayIndex * block + 4 + k * 12, &price, 4);
  };
  // Three rounds take the reads past the second one, so the changes below meet a file already held
  // in memory.
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(priceOf(d1), 100u);
    EXPECT_EQ(priceOf(d2), 200u);
  }

  // Written over in place: same file, same size.
  std::string bytes = *plat::ReadFileBytes(trend);
  setPrice(bytes, 1, 201);
  int h = FileOpen(trend.c_str(), "r+b");
  ASSERT_GT(h, 0);
  FileWrite(h, bytes.data(), bytes.size(), 1);
  FileClose(h);
  EXPECT_EQ(priceOf(d2), 201u);
  // The repeated read checks that the refreshed copy, too, holds the new price.
  EXPECT_EQ(priceOf(d2), 201u);

  // Replaced by another file of the same size.
  setPrice(bytes, 0, 101);
  ASSERT_TRUE(plat::WriteFileAtomic(trend, bytes));
  EXPECT_EQ(priceOf(d1), 101u);
  EXPECT_EQ(priceOf(d1), 101u);

  // Grown by a merged day, cut short, removed.
  const PackedTime d3 = MakePackedTime(2012, 3, 1);
  WriteTrendDay(d3, std::vector<std::uint32_t>(perDay, 300));
  ASSERT_TRUE(shfe->MergeTrendDayFile(0, d3));
  EXPECT_EQ(priceOf(d3), 300u);
  EXPECT_EQ(priceOf(d2), 201u);
  // Keeps the header and the first block only, so d1 survives and d2 must no longer be served from
  // memory.
  ASSERT_TRUE(plat::WriteFileAtomic(trend, bytes.substr(0, 4 + block)));
  EXPECT_EQ(priceOf(d2), 0u);
  EXPECT_EQ(priceOf(d1), 101u);
  ASSERT_TRUE(plat::RemoveFile(trend));
  EXPECT_EQ(priceOf(d1), 0u);
  EXPECT_EQ(priceOf(d1), 0u);
}

TEST_F(MarketFiles, FuturesTrendMinutesBeforeTheFirstTradeTakeItsOpenInterest) {
  const PackedTime d = MakePackedTime(2012, 3, 2);
  std::vector<TrendRecord> records(226, TrendRecord{100, 0, 0});
  // A non-zero amount in a minute without volume shows that the value is overwritten, not just
  // filled in where it is zero. The first trade is record 3, so minutes 0 to 2 take its 900.
  records[0].amount = 1;
  records[3] = {101, 5, 900};
  WriteRecords(DataFile("SHFE", "trend/cu0601" + std::to_string(d) + ".trn"), records);
  ASSERT_TRUE(shfe->MergeTrendDayFile(0, d));
  std::vector<TrendRecord> day(226);
  std::uint32_t n = 0;
  ASSERT_EQ(shfe->ReadTrendDay(0, d, day.data(), n, Context().TrendFiles()), 1);
  for (int j = 0; j <= 3; ++j) EXPECT_EQ(day[j].amount, 900.0f) << j;
}

TEST_F(MarketFiles, BarFilesReadTheirTailWithRoomForTheDay) {
  // The longest SHFE day is 225 minutes, so the room is 241 records.
  const int room = shfe->longestDay + 16;
  WriteBars("cu0601", "day", ".day", 100, std::string(31, '\0'));
  struct Case { int wanted; int read; };
  // The wanted count includes the room: 251 gives 10 bars and 241 gives none. Zero means the whole
  // file, and asking for more than the file has gives its 100 bars.
  for (const Case& c : {Case{0, 100}, Case{room, 0}, Case{room + 10, 10}, Case{room + 500, 100}}) {
    BarRecord* bars = nullptr;
    int read = -1;
    // The upper-case code must find the lower-case file cu0601.day.
    ASSERT_EQ(shfe->ReadBarFile(bars, "CU0601", read, 8, c.wanted), 1) << c.wanted;
    EXPECT_EQ(read, c.read) << c.wanted;
    EXPECT_EQ(MemSize(bars), (c.read + room) * sizeof(BarRecord)) << c.wanted;
    if (read > 0) {
      EXPECT_EQ(bars[read - 1].open, 1099u);
    }
    MemFree(bars);
  }
  // A given buffer never takes more than it holds.
  auto* small = static_cast<BarRecord*>(MemAlloc(4 * sizeof(BarRecord)));
  int read = 0;
  ASSERT_EQ(shfe->ReadBarFile(small, "cu0601", read, 8, 0), 1);
  EXPECT_EQ(read, 4);
  // With room for four of the 100 bars, the newest are kept: bars 96 to 99, so the first opens at
  // 1096.
  EXPECT_EQ(small[0].open, 1096u);
  MemFree(small);

  BarRecord* bars = nullptr;
  EXPECT_EQ(shfe->ReadBarFile(bars, "cu0601", read, 5, 0), 0);   // no such kind
  EXPECT_EQ(shfe->ReadBarFile(bars, "al0601", read, 1, 0), 1);   // missing file: room only
  EXPECT_EQ(read, 0);
  EXPECT_EQ(MemSize(bars), room * sizeof(BarRecord));
  MemFree(bars);
  WriteBars("al0601", "hour", ".hr", 3);
  bars = nullptr;
  ASSERT_EQ(shfe->ReadBarFile(bars, "al0601", read, 7, 0), 1);
  EXPECT_EQ(read, 3);
  MemFree(bars);
}

TEST_F(MarketFiles, DayBarPairsGiveThePreviousDay) {
  WriteBars("cu0601", "day", ".day", 10);
  BarRecord pair[2] = {};
  // A marker value: with no previous day, only the close of pair[0] is filled in and the other
  // fields stay as the caller left them.
  pair[0].high = 55;
  ASSERT_EQ(Markets().ReadDayBar(1, "cu0601", MakePackedTime(2011, 1, 1), pair), 1);
  EXPECT_EQ(pair[1].open, 1000u);
  EXPECT_EQ(pair[0].close, 1000u);   // before the first day: its open
  EXPECT_EQ(pair[0].high, 55u);
  ASSERT_EQ(Markets().ReadDayBar(1, "cu0601", MakePackedTime(2011, 1, 5), pair), 1);
  // 5 January is bar 4, closing at 2004; the bar before it closes at 2003.
  EXPECT_EQ(pair[0].close, 2003u);
  EXPECT_EQ(pair[1].close, 2004u);
  EXPECT_EQ(Markets().ReadDayBar(1, "cu0601", MakePackedTime(2011, 1, 5, 9, 0), pair), 0);   // exact times only
  EXPECT_EQ(Markets().ReadDayBar(1, "", MakePackedTime(2011, 1, 5), pair), 0);
  EXPECT_EQ(Markets().ReadDayBar(4, "cu0601", MakePackedTime(2011, 1, 5), pair), 0);
  EXPECT_EQ(Markets().ReadDayBar(1, "cu0601", MakePackedTime(2011, 1, 5), nullptr), 0);
}

TEST_F(MarketFiles, TrendDataAsksForAMissingDay) {
  Connect();
  testing::InfoLog& log = infoLog;
  std::vector<TrendRecord> day(226);
  std::uint32_t n = 0;
  const PackedTime d = MakePackedTime(2012, 3, 2);
  // Tag 0 reports the missing day without a request; the same call with tag 12 sends the only one
  // in the log.
  EXPECT_EQ(Markets().LoadTrendData(Context().TrendFiles(), STKPTR(1, 0, 1), d, day.data(), n, 0, Context().InfoClient()), 0);
  EXPECT_EQ(Markets().LoadTrendData(Context().TrendFiles(), STKPTR(1, 0, 1), d, day.data(), n, 12, Context().InfoClient()), 0);
  WriteRecords(DataFile("SHFE", "trend/al0601" + std::to_string(d) + ".trn"), std::vector<TrendRecord>(226));
  Markets().MergeTrendDay(STKPTR(1, 0, 1), d);
  // Once the day is merged it is read from disk, so even tag 12 causes no second request.
  EXPECT_EQ(Markets().LoadTrendData(Context().TrendFiles(), STKPTR(1, 0, 1), d, day.data(), n, 12, Context().InfoClient()), 1);
  EXPECT_EQ(log.calls, (std::vector<std::string>{"trend 1 1 " + std::to_string(d) + " 12"}));
}

}  // namespace
}  // namespace zenterm
