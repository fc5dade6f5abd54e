#include <gtest/gtest.h>

#include "analysis/core/market_registry.h"
#include "analysis/core/mem_alloc.h"
#include "analysis/core/zen_messages.h"
#include "market_fixture.h"
#include "platform/files.h"

namespace zenterm {
namespace {

using Seen = testing::MessageLog::Seen;
using testing::Entry;
using testing::Market;

class Registry : public testing::DataRootFixture {};

std::string Code(const NameTableEntry* e) { return e ? std::string(e->code) : "(none)"; }

// A quote finds its instrument by code; the name table may be rewritten under the lookups.
TEST_F(Registry, CodeLookupsFollowANameTableRewrittenInPlace) {
  StartWithMarkets();
  TMarketData& shfe = *Markets().GetMarket(1);
  const auto rename = [&](int i, const char* code) { plat::CopyToField(shfe.nameTable[i].code, sizeof shfe.nameTable[i].code, code); };
  const auto expect = [&](std::initializer_list<std::pair<const char*, int>> cases) {
    for (const auto& [code, index] : cases) EXPECT_EQ(shfe.FindCodeIndex(code), index) << code;
  };
  expect({{"CU0601", 0}, {"al0601", 1}, {"Ru0601", 2}, {"zz0601", -1}, {"", -1}});
  rename(0, "zz0601");
  rename(2, "cu0601");
  expect({{"cu0601", 2}, {"ZZ0601", 0}, {"ru0601", -1}, {"al0601", 1}});
  rename(1, "CU0601");
  shfe.NameTableWritten();
  expect({{"cu0601", 1}, {"Cu0601", 1}, {"al0601", -1}, {"zz0601", 0}});
  shfe.instrumentCount = 1;
  expect({{"cu0601", -1}, {"zz0601", 0}});
}

TEST_F(Registry, LoadsTheDataRootWithCountsTrimsAndProgress) {
  BuildMarkets();
  testing::MessageLog window;
  Start(window.Handle());
  ASSERT_EQ(io->status, 0);
  EXPECT_FALSE(io->firstInit);
  EXPECT_EQ(window.seen, (std::vector<Seen>{{LOGIN_PROGRESS_MARKET, 4, 0}, {LOGIN_PROGRESS_MARKET, 4, 1},
                                            {LOGIN_PROGRESS_MARKET, 4, 2}, {LOGIN_PROGRESS_MARKET, 4, 3},
                                            {LOGIN_PROGRESS_DONE, 0, 0}}));
  ASSERT_EQ(Markets().MarketCount(), 4);   // the 1000-byte tail of mkinfo.cfg is no market

  TMarketData* sh = Markets().GetMarket(0);
  EXPECT_EQ(sh->instrumentCount, 30);   // 33 in the file, room for 30
  EXPECT_STREQ(sh->nameTable[0].code, "600010");
  EXPECT_EQ(sh->nameTable[29].ownIndex, 29);
  EXPECT_EQ(sh->shortNames, nullptr);
  EXPECT_EQ(Markets().GetMarket(1)->quotes[2].last, 1002u);   // whole quote file read
  EXPECT_EQ(Markets().GetMarket(2)->quotes[0].last, 0u);      // a quote file of the wrong size is ignored
  ASSERT_NE(Markets().GetMarket(3)->shortNames, nullptr);

  // Lookups by packed reference and code.
  EXPECT_EQ(Code(Markets().GetNameEntry(1 | (2u << 16))), "ru0601");
  EXPECT_EQ(Markets().GetNameEntry(47 | (0u << 16)), nullptr);
  EXPECT_EQ(Markets().GetNameEntry(1 | (3u << 16)), nullptr);   // index = instrument count
  EXPECT_STREQ(Markets().GetShortNameEntry(3 | (2u << 16))->code, "SR1601");
  EXPECT_EQ(Markets().GetShortNameEntry(1 | (0u << 16)), nullptr);
  std::uint16_t market = 1;
  EXPECT_EQ(Markets().FindStockByCode("ZZ999", market, false), nullptr);
  EXPECT_EQ(Code(Markets().FindStockByCode("ZZ999", market, true)), "zz999");
  EXPECT_EQ(market, 3);
  std::uint32_t from = 0;
  EXPECT_EQ(Code(Markets().FindCodeFrom("AL0601", from)), "al0601");
  EXPECT_EQ(from, 1u);
  from = 2;
  EXPECT_EQ(Markets().FindCodeFrom("al0601", from), nullptr);
  EXPECT_EQ(Markets().FindMarketByName("shfe"), Markets().GetMarket(1));
  EXPECT_EQ(Markets().FindMarketByName(""), nullptr);
  EXPECT_EQ(Markets().GetMarket(1)->FindCodeIndex("RU0601"), 2);

  // Trading positions against the short names: a one-digit year matches group 2 only.
  struct Position { char code[7]; char rest[40]; };
  auto position = [](const char* code) {
    Position p{};
    std::memcpy(p.code, code, std::strlen(code));
    return p;
  };
  Position sr = position("SR601"), cf = position("CF601"), exact = position("ta1601"), none = position("");
  EXPECT_EQ(Code(Markets().FindPositionStock(&sr, 3)), "SR1601");
  EXPECT_EQ(Markets().FindPositionStock(&cf, 3), nullptr);
  EXPECT_EQ(Code(Markets().FindPositionStock(&exact, 3)), "TA1601");
  EXPECT_EQ(Markets().FindPositionStock(&none, 3), nullptr);
  EXPECT_EQ(Markets().FindPositionStock(&sr, 1), nullptr);   // no short names there

  // The registry answers STKPTR's group: an index beyond the table gives the last group.
  EXPECT_EQ(STKPTR(3, 0, 2).group, 2);
  EXPECT_EQ(STKPTR(1, 0, 9).group, 1);
  EXPECT_EQ(STKPTR(9, 0, 0).group, 255);
  EXPECT_EQ(GetNextStock(STKPTR(1, 0, 2), *Markets().GetMarket(1)).index, 0);
  EXPECT_EQ(GetPrevStock(STKPTR(1, 0, 0), *Markets().GetMarket(1)).index, 2);
  EXPECT_EQ(GetNextStock(STKPTR(0, 0, 2), *Markets().GetMarket(1)).index, 2);   // another market: unchanged
}

TEST_F(Registry, OfflineStartWithoutANameTableFails) {
  BuildMarkets();
  plat::RemoveFile(DataFile("HK", "nametbl.hk"));
  testing::MessageLog window;
  Start(window.Handle());
  EXPECT_EQ(io->status, -1);
  ASSERT_EQ(notices.count(), 1u);
  EXPECT_EQ(notices.last().text, "市场信息不存在，不能脱机浏览。请连接服务器查看。  ");
  EXPECT_EQ(notices.last().caption, "错误");
  EXPECT_EQ(window.seen.back(), (Seen{LOGIN_PROGRESS_ERROR, 0, 0}));
  EXPECT_NE(Markets().GetMarket(1), nullptr);   // the stores built so far stay

  // No market list at all.
  plat::RemoveFile(Cfg("mkinfo.cfg"));
  io.reset();
  Start();
  EXPECT_EQ(io->status, -1);
}

TEST_F(Registry, OnlineStartDownloadsNameTablesAndGoesOfflineOnALinkFailure) {
  BuildMarkets();
  testing::InfoLog& log = infoLog;
  log.onNameTable = [&](int m) {
    // The client fills the table as the download does.
    TMarketData* store = Markets().GetMarket(m);
    store->nameTable[0] = Entry("dl0001", 0);
    store->instrumentCount = 1;
  };
  Connect();
  Start();
  ASSERT_EQ(io->status, 0);
  EXPECT_EQ(log.calls, (std::vector<std::string>{"names 0", "names 1", "names 2", "names 3"}));
  EXPECT_STREQ(Markets().GetMarket(2)->nameTable[0].code, "dl0001");

  log.nameTableResult = -1;
  EXPECT_EQ(io->InitMarkets(true, 0), 0);
  EXPECT_TRUE(log.destroyed);
  EXPECT_EQ(Context().InfoClient(), nullptr);
  ASSERT_EQ(notices.count(), 1u);
  EXPECT_EQ(notices.last().text, "网络故障，下载市场信息失败。  ");
}

TEST_F(Registry, AStoreWithoutMemoryFailsTheStart) {
  BuildMarkets();
  // The quote table of the 10 instruments of market 1 cannot be had.
  testhooks::SetMemAllocFailure([](std::size_t n) { return n == 10 * sizeof(RealQuote); });
  testing::MessageLog window;
  Start(window.Handle());
  testhooks::SetMemAllocFailure(nullptr);
  EXPECT_EQ(io->status, -1);
  EXPECT_EQ(window.seen.back(), (Seen{LOGIN_PROGRESS_ERROR, 0, 0}));
  ASSERT_EQ(notices.count(), 1u);
  EXPECT_EQ(notices.last().text, "内存不足，初始化失败。  ");
  EXPECT_EQ(Markets().GetMarket(1), nullptr);
}

TEST_F(Registry, UnsafeNamesFromTheServerNameNoFiles) {
  BuildMarkets();
  std::vector<MarketInfoRecord> markets = {Market(1, "上海A股", "SH", "sh", 30, 1), Market(2, "坏", "../up", "x", 5, 1),
                                           Market(2, "坏", "C:", "x", 5, 1), Market(2, "坏", "OK", "a/b", 5, 1)};
  WriteMarketList(markets);
  tmp.Write("prog/up/nametbl.x", std::string(32, '\0'));
  // An instrument code that would leave its folder.
  WriteRecords(DataFile("SH", "nametbl.sh"), std::vector<NameTableEntry>{Entry("..", 0), Entry("a\\b", 0), Entry("ok", 0)});
  tmp.Write("prog/data/SH/day/...day", std::string(64, '\1'));
  Start();
  ASSERT_EQ(io->status, 0);   // bad markets stay empty, the start goes on
  for (int m = 1; m < 4; ++m) {
    EXPECT_FALSE(Markets().GetMarket(m)->HasSafeNames()) << m;
    EXPECT_EQ(Markets().GetMarket(m)->instrumentCount, 0) << m;
    EXPECT_EQ(Markets().GetMarket(m)->MarketFile("real"), "") << m;
  }
  TMarketData* sh = Markets().GetMarket(0);
  ASSERT_EQ(sh->instrumentCount, 3);
  EXPECT_EQ(sh->InstrumentFile(0, "tick", ".tik"), "");
  EXPECT_EQ(sh->InstrumentFile(1, "tick", ".tik"), "");
  EXPECT_NE(sh->InstrumentFile(2, "tick", ".tik"), "");
  BarRecord* bars = nullptr;
  int read = -1;
  EXPECT_EQ(sh->ReadBarFile(bars, "..", read, 8, 0), 1);   // as a missing file
  EXPECT_EQ(read, 0);
  MemFree(bars);
  io.reset();
  EXPECT_FALSE(plat::FileExists(Root() + "up/real.x"));
}

TEST_F(Registry, GroupsClearedTogetherWriteTheQuoteFileOnceOrWhenAsked) {
  BuildMarkets();
  Start();
  TMarketData* shfe = Markets().GetMarket(1);
  for (int i = 0; i < 3; ++i) shfe->quotes[i].amount = 500.0f + i;
  const auto before = plat::ReadFileBytes(DataFile("SHFE", "real.shf"));
  // Held back: the quotes go at once, the file keeps what it had until it is written.
  ASSERT_EQ(shfe->ClearGroupsQuotes(2, false), 1);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(shfe->quotes[i].last, 0u) << i;
    EXPECT_EQ(shfe->quotes[i].amount, 500.0f + i) << i;   // futures keep their open interest
  }
  EXPECT_EQ(plat::ReadFileBytes(DataFile("SHFE", "real.shf")), before);
  ASSERT_TRUE(shfe->WriteQuotes());
  auto file = plat::ReadFileBytes(DataFile("SHFE", "real.shf"));
  ASSERT_TRUE(file);
  ASSERT_EQ(file->size(), 10u * sizeof(RealQuote));
  RealQuote q;
  std::memcpy(&q, file->data() + sizeof(RealQuote), sizeof q);
  EXPECT_EQ(q.last, 0u);
  // Together and written at once, as group by group.
  shfe->quotes[1].last = 77;
  ASSERT_EQ(shfe->ClearGroupsQuotes(2), 1);
  file = plat::ReadFileBytes(DataFile("SHFE", "real.shf"));
  std::memcpy(&q, file->data() + sizeof(RealQuote), sizeof q);
  EXPECT_EQ(q.last, 0u);
}

TEST_F(Registry, QuoteFileIsWrittenByLoadedStoresAndClearedByGroup) {
  BuildMarkets();
  Start();
  TMarketData* shfe = Markets().GetMarket(1);
  for (int i = 0; i < 3; ++i) {
    shfe->quotes[i].amount = 500.0f + i;
    shfe->history[i].lastPrices[0] = 7;
  }
  ASSERT_EQ(shfe->ClearGroupQuotes(0), 1);
  EXPECT_EQ(shfe->quotes[0].last, 0u);
  EXPECT_EQ(shfe->quotes[0].amount, 500.0f);   // futures keep their open interest
  EXPECT_EQ(shfe->history[0].lastPrices[0], 0u);
  EXPECT_EQ(shfe->quotes[1].last, 1001u);      // group 1 untouched
  EXPECT_EQ(shfe->history[1].lastPrices[0], 7u);
  EXPECT_EQ(plat::FileSizeOf(DataFile("SHFE", "real.shf")), 10u * sizeof(RealQuote));

  Markets().GetMarket(0)->staticInfo[3].loaded = 1;
  Markets().GetMarket(0)->ClearGroup(0);
  EXPECT_EQ(Markets().GetMarket(0)->staticInfo[3].loaded, 0);

  shfe->quotes[1].last = 4242;
  io.reset();   // each store writes instrument count x 124 bytes
  auto file = plat::ReadFileBytes(DataFile("SHFE", "real.shf"));
  ASSERT_EQ(file->size(), 3u * sizeof(RealQuote));
  RealQuote q;
  std::memcpy(&q, file->data() + sizeof(RealQuote), sizeof q);
  EXPECT_EQ(q.last, 4242u);

  // A start that fails before a market loads leaves that market's quote file alone.
  WriteRecords(DataFile("HK", "real.hk"), std::vector<RealQuote>(3), "odd");
  plat::RemoveFile(DataFile("HK", "nametbl.hk"));
  Start();
  io.reset();
  EXPECT_EQ(plat::FileSizeOf(DataFile("HK", "real.hk")), 3u * sizeof(RealQuote) + 3);
}

TEST(LowerBound, FindsTheFirstKeyNotBelow) {
  const std::uint32_t keys[] = {10, 0xAA, 20, 0xBB, 20, 0xCC, 30, 0xDD};   // stride 8: key, payload
  struct Case { std::uint32_t key; int count; int index; };
  for (const Case& c : {Case{5, 4, 0}, Case{10, 4, 0}, Case{15, 4, 1}, Case{20, 4, 1}, Case{25, 4, 3},
                        Case{30, 4, 3}, Case{31, 4, 4}, Case{7, 0, 0}}) {
    EXPECT_EQ(LowerBoundByKey(keys, c.count, 8, c.key), c.index) << c.key;
  }
}

}  // namespace
}  // namespace zenterm
