// The account folder and the daily trade log: the one-time seeding from the host's files, the
// enciphered record form the host reads back, and a log that is skipped without its folder.
#include "adapter/trade_log.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "analysis/core/des_enc.h"
#include "platform/testing/test_support.h"

namespace kobaltrader {
namespace {

namespace fs = std::filesystem;

std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

TEST(TradeLog, CipherRecordsCoverWholeBlocks) {
  struct Case {
    std::size_t plain, record;
  } cases[] = {{2, 4 + 8}, {5, 4 + 8}, {8, 4 + 8}, {9, 4 + 16}, {0, 4}};
  for (const Case& c : cases) {
    const std::string plain(c.plain, 'x');
    const std::string record = TradeLogCipherRecord(plain, zenterm::kTradeLogKeyText);
    ASSERT_EQ(record.size(), c.record) << c.plain;
    EXPECT_EQ(std::uint8_t(record[0]) | std::uint8_t(record[1]) << 8, int(c.plain));
    // The host reads it back with the same key: the text, then zero padding.
    std::string back(record.size() - 4, '\0');
    zenterm::CDesEnc(zenterm::kTradeLogKeyText).Decrypt(back.data(), record.data() + 4, back.size());
    EXPECT_EQ(back.substr(0, c.plain), plain);
    EXPECT_EQ(back.substr(c.plain), std::string(back.size() - c.plain, '\0'));
    if (c.plain) EXPECT_NE(record.substr(4, c.plain), plain);
  }
}

TEST(TradeLog, EntriesGoToBothFilesOfTheTradeDate) {
  plat::testing::TempDir dir;
  fs::create_directories(dir / "tradelog");
  TradeLog log;
  log.Open(dir.path(), zenterm::kTradeLogKeyText);
  log.SetTradeDate("20261217");
  log.Write("hello", false);
  log.Write("stamped");
  const std::string text = Read(dir / "tradelog/20261217tradeodr.txt");
  ASSERT_EQ(text.substr(0, 7), "hello\r\n");
  EXPECT_EQ(text[7], '<');
  EXPECT_EQ(text.substr(text.size() - 9), "stamped\r\n");
  // Unstamped: the entry and the line end, 12 bytes each; stamped: one record more.
  const std::string records = Read(dir / "tradelog/20261217tradeodr.dat");
  EXPECT_EQ(records.substr(0, 24), TradeLogCipherRecord("hello", zenterm::kTradeLogKeyText) +
                                       TradeLogCipherRecord("\r\n", zenterm::kTradeLogKeyText));
  EXPECT_EQ(records.size(), 24 + 4 + 32 + 12 + 12u);  // the stamp is 30 bytes
}

TEST(TradeLog, NoLogWithoutItsFolder) {
  plat::testing::TempDir dir;
  TradeLog log;
  log.Open(dir.path(), zenterm::kTradeLogKeyText);
  log.Write("entry");
  EXPECT_FALSE(fs::exists(dir / "tradelog"));
  EXPECT_TRUE(fs::is_empty(dir.path()));
}

TEST(AccountFolder, OnlyPlainInvestorNamesMakeFolders) {
  EXPECT_EQ(AccountFolder("/s/", "123"), "/s/123/");
  for (const char* bad : {"", ".", "..", "a/b", "..\\x"}) EXPECT_EQ(AccountFolder("/s/", bad), "") << bad;
  EXPECT_EQ(AccountFolder("/" + std::string(4085, 's') + "/", "123"), "");
  EXPECT_EQ(SettingsFolder("Consign.ini"), "./");
}

TEST(AccountFolder, SeededOnceWithoutOverwriting) {
  plat::testing::TempDir dir;
  dir.Write("Consign.ini", "host");
  dir.Write("Dealed.dat", "dealed");
  dir.Write("stoporder/a.ini", "a");
  dir.Write("stoporder/sub/b.ini", "b");
  dir.Write("tradelog/20261216host.txt", "old");
  dir.Write("123/Dealed.dat", "mine");
  const std::string account = AccountFolder(dir.path(), "123");
  ASSERT_TRUE(PrepareAccountFolder(dir.path(), account));
  EXPECT_EQ(Read(account + "Consign.ini"), "host");
  EXPECT_EQ(Read(account + "Dealed.dat"), "mine");
  EXPECT_TRUE(fs::exists(account + "FilesCop.ied"));
  EXPECT_EQ(Read(account + "stoporder/a.ini"), "a");
  EXPECT_FALSE(fs::exists(account + "stoporder/sub"));
  EXPECT_EQ(Read(account + "tradelog/20261216host.txt"), "old");
  EXPECT_FALSE(fs::exists(account + "stopordr.ini"));

  // A second login copies nothing, even files added since.
  dir.Write("pcorder.dat", "new");
  fs::remove_all(account + "tradelog");
  ASSERT_TRUE(PrepareAccountFolder(dir.path(), account));
  EXPECT_FALSE(fs::exists(account + "pcorder.dat"));
  EXPECT_FALSE(fs::exists(account + "tradelog"));
}

}  // namespace
}  // namespace kobaltrader
