/*
 * Feeds contract records one at a time into a ContractTable and checks the progress texts, the
 * temporary Contract.dat in the account directory and the finished table. Accepted contracts
 * collect in that file and the table stays empty until FinishList reads them back, sorts them and
 * removes the file. So a test adds first, finishes next, and only then looks anything up. The last
 * test resolves position records against the same markets.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "analysis/core/tests/market_fixture.h"
#include "analysis/trading/contract_table.h"
#include "analysis/trading/trade_lists.h"
#include "platform/files.h"
#include "platform/profile.h"

namespace zenterm {
namespace {

CZentrikContractField Contract(const char* code, int valid = 1, int multiple = 10, double tick = 1.0) {
  CZentrikContractField c{};
  std::strncpy(c.ContractCode, code, 7);
  std::strcpy(c.ExchangeCode, "CZCE");
  c.VolumeMultiple = multiple;
  c.PriceTick = tick;
  c.Valid = valid;
  return c;
}

// Market 3 of the fixture holds CF1601, TA1601, SR1601 and zz999.
class ContractTableTest : public testing::DataRootFixture {
 protected:
  void SetUp() override {
    DataRootFixture::SetUp();
    StartWithMarkets();
    account = tmp.path() + "user/8001/";
    ASSERT_TRUE(plat::MakeDirs(account));
  }
  std::string account;
  ContractTable table{Markets()};
};

TEST_F(ContractTableTest, KeepsKnownContractsWithTheirSettingsSortedByInstrument) {
  // The settings must be on disk before the list is built, because the table takes its stop ticks
  // and default volume from them.
  const std::string ini = account + "Consign.ini";
  ASSERT_TRUE(plat::IniWriteString(ini, "AutoBuyStop", "SR1601", "0,5,8"));
  ASSERT_TRUE(plat::IniWriteString(ini, "AutoSellStop", "SR1601", ""));
  ASSERT_TRUE(plat::IniWriteString(ini, "AutoBuyStop", "CF1601", "3,4,7"));
  ASSERT_TRUE(plat::IniWriteInt(ini, "DefVol", "CF1601", 4));

  // A table left over from an aborted login is replaced by the first accepted contract.
  ASSERT_TRUE(plat::WriteFileAtomic(account + "Contract.dat", std::string(64 * 3, 'x')));
  // The number in the text counts accepted contracts, so a refused one repeats the last number: 1,
  // 1, 1, then 2.
  EXPECT_EQ(table.AddContract(account, Contract("SR1601", 1, 10, 1.0)), "更新合约列表...1");
  EXPECT_EQ(table.AddContract(account, Contract("XX9999")), "更新合约列表...1");   // not in market 3
  EXPECT_EQ(table.AddContract(account, Contract("TA1601", 0)), "更新合约列表...1");   // not valid
  EXPECT_EQ(table.AddContract(account, Contract("CF1601", 1, 5, 5.0)), "更新合约列表...2");
  EXPECT_EQ(table.Count(), 0);   // nothing before the end of the list
  EXPECT_EQ(table.FinishList(account), "");
  EXPECT_FALSE(plat::FileExists(account + "Contract.dat"));

  ASSERT_EQ(table.Count(), 2);
  const CContractInfo& cf = table.Data()[0];
  const CContractInfo& sr = table.Data()[1];
  EXPECT_STREQ(cf.ContractCode, "CF1601");
  EXPECT_STREQ(sr.ContractCode, "SR1601");
  EXPECT_EQ(cf.DefaultVolume, 4);
  // SR1601 has no DefVol entry and falls back to 1.
  EXPECT_EQ(sr.DefaultVolume, 1);
  EXPECT_EQ(cf.VolumeMultiple, 5);
  EXPECT_EQ(cf.PriceTick, 5.0);
  EXPECT_EQ(cf.stock.market, 3);
  EXPECT_EQ(sr.stock.index, 2);
  EXPECT_EQ((std::vector<unsigned>{cf.AutoBuyStop1, cf.AutoBuyStop2, cf.AutoBuyStop3}),
            (std::vector<unsigned>{3, 4, 7}));
  // The ticks are stop, take profit and trailing. In "0,5,8" the stop is 0, so the trailing 8 is
  // dropped while the take profit 5 stays.
  EXPECT_EQ((std::vector<unsigned>{sr.AutoBuyStop1, sr.AutoBuyStop2, sr.AutoBuyStop3}),
            (std::vector<unsigned>{0, 5, 0}));
  EXPECT_EQ((std::vector<unsigned>{sr.AutoSellStop1, sr.AutoSellStop2, sr.AutoSellStop3}),
            (std::vector<unsigned>{0, 0, 0}));
  EXPECT_EQ(table.FindCode("sr1601"), &sr);
  EXPECT_EQ(table.FindCode("XX9999"), nullptr);
  EXPECT_EQ(table.FindStock(cf.stock), &cf);
}

TEST_F(ContractTableTest, EndStepFailures) {
  EXPECT_EQ(table.AddContract(account, Contract("XX9999")), "更新合约列表...0");
  EXPECT_EQ(table.FinishList(account), "没有可以交易的合约。");

  table.AddContract(account, Contract("CF1601"));
  ASSERT_TRUE(plat::RemoveFile(account + "Contract.dat"));
  EXPECT_EQ(table.FinishList(account), "读取临时文件失败。");

  table.AddContract(account, Contract("CF1601"));
  table.AddContract(account, Contract("SR1601"));
  // Two contracts were accepted, but the file now holds 64 bytes of other content. FinishList
  // answers with the write-failure text and still removes the file.
  ASSERT_TRUE(plat::WriteFileAtomic(account + "Contract.dat", std::string(64, 'x')));
  EXPECT_EQ(table.FinishList(account), "写入临时文件失败。");
  EXPECT_FALSE(plat::FileExists(account + "Contract.dat"));

  EXPECT_EQ(table.AddContract(tmp.path() + "missing/", Contract("CF1601")), "写入临时文件失败。");
}

TEST_F(ContractTableTest, PositionOfAnUnknownContractHasNoInstrument) {
  CZentrikPositionField f{};
  // All 8 bytes are used with no terminating null; the lite record keeps the first 7 characters
  // and ends the string itself.
  std::memcpy(f.ContractCode, "XX99999X", 8);
  f.PosiDirection = '2';
  f.Volume = 3;
  f.OpenAvgPrice = 10;
  f.PositionProfit = 11;
  const InvestorPosition_Lite unknown(f, Markets());
  EXPECT_STREQ(unknown.ContractCode, "XX99999");
  EXPECT_EQ(unknown.stock.market, 255);
  EXPECT_EQ(unknown.stock.group, 255);
  EXPECT_EQ(unknown.stock.index, 0xFFFF);
  // The value is the 11 put into PositionProfit, not the 10 of OpenAvgPrice.
  EXPECT_EQ(unknown.PositionAvgPrice2, 11);
  // The literal is exactly 8 bytes with its own null, so the copy stays inside it and overwrites
  // the whole old code.
  std::memcpy(f.ContractCode, "TA1601\0", 8);
  const InvestorPosition_Lite known(f, Markets());
  EXPECT_EQ(known.stock.market, 3);
  EXPECT_EQ(known.stock.index, 1);
}

}  // namespace
}  // namespace zenterm
