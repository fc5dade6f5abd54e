/*
 * Checks that a trade log line lands as plain text in a daily .txt file and, enciphered piece by
 * piece, in a .dat twin beside it. Target() fixes the folder, day, key and clock, so the texts and
 * sizes expected here are exact. Read() fetches a written file, and ReadTwin() walks the twin's
 * records and gives back their lengths and deciphered texts. Two tests call TradeLogWrite, which
 * is handed the library instead of a target.
 */
#include "analysis/trading/trade_log_writer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "analysis/core/des_enc.h"
#include "analysis/trading/tests/order_fixture.h"

namespace zenterm {
namespace {

plat::DateTime NineThirty() {
  plat::DateTime t;
  t.year = 2026, t.month = 12, t.day = 18, t.hour = 9, t.minute = 30, t.second = 1, t.millisecond = 123;
  return t;
}

struct Piece {
  std::uint32_t length;
  std::string plain;  // deciphered, padding cut off
  std::size_t cipherBytes;
};

// Splits a twin into its records and deciphers each.
std::vector<Piece> ReadTwin(const std::string& bytes) {
  std::vector<Piece> pieces;
  const CDesEnc des(kTradeLogKeyText);
  for (std::size_t at = 0; at + 4 <= bytes.size();) {
    std::uint32_t n = 0;
    // The length field is four bytes, lowest first. Going through uint8_t keeps a byte of 0x80 or
    // more from being sign-extended into the higher bits where char is signed.
    for (int i = 0; i < 4; ++i) n |= std::uint32_t(std::uint8_t(bytes[at + i])) << (8 * i);
    // Rounds up to whole 8-byte blocks: 26 gives 32, 8 stays 8, and 0 gives 0, so an empty piece
    // is its length field alone.
    const std::size_t padded = (n + 7) / 8 * 8;
    // A record cut short ends the walk, and the caller sees fewer pieces.
    if (at + 4 + padded > bytes.size()) break;
    std::string plain(padded, '\0');
    des.Decrypt(plain.data(), bytes.data() + at + 4, padded);
    pieces.push_back({n, plain.substr(0, n), padded});
    at += 4 + padded;
  }
  return pieces;
}

class TradeLogWriterTest : public testing::OrderFixture {
 protected:
  TradeLogTarget Target() const { return {account, "20261218", kTradeLogKeyText, NineThirty}; }
  std::string Read(const std::string& name) const {
    // The marker tells a file that was not written from one that is empty.
    return plat::ReadFileBytes(account + "tradelog/" + name).value_or("<missing>");
  }
};

TEST_F(TradeLogWriterTest, StampedLineGoesToTheTextFileAndAsThreeRecordsToItsTwin) {
  AppendTradeLogLine(Target(), '1', "abc", true);
  EXPECT_EQ(Read("20261218tradere1.txt"), "<2026-12-18 09:30:01.123> abc\r\n");
  const std::string twin = Read("20261218tradere1.dat");
  EXPECT_EQ(twin.size(), 4 + 32 + 4 + 8 + 4 + 8u);
  const std::vector<Piece> pieces = ReadTwin(twin);
  ASSERT_EQ(pieces.size(), 3u);
  EXPECT_EQ(pieces[0].length, 26u);
  EXPECT_EQ(pieces[0].cipherBytes, 32u);
  EXPECT_EQ(pieces[0].plain, "<2026-12-18 09:30:01.123> ");
  EXPECT_EQ(pieces[1].plain, "abc");
  EXPECT_EQ(pieces[1].cipherBytes, 8u);
  EXPECT_EQ(pieces[2].plain, "\r\n");
  EXPECT_EQ(pieces[2].cipherBytes, 8u);
}

TEST_F(TradeLogWriterTest, RecordsCoverWholeBlocks) {
  struct Case {
    std::string text;
    std::size_t cipherBytes;
  };
  for (const Case& c : {Case{"", 0}, Case{"12345678", 8}, Case{"123456789", 16}}) {
    const std::string record = TradeLogCipherPiece(c.text, kTradeLogKeyText);
    EXPECT_EQ(record.size(), 4 + c.cipherBytes) << c.text;
    const std::vector<Piece> pieces = ReadTwin(record);
    ASSERT_EQ(pieces.size(), 1u);
    EXPECT_EQ(pieces[0].plain, c.text);
  }
  // An empty line without stamp: just CR LF, and the records of length 0 and 2.
  AppendTradeLogLine(Target(), 'c', "", false);
  EXPECT_EQ(Read("20261218traderec.txt"), "\r\n");
  const std::vector<Piece> pieces = ReadTwin(Read("20261218traderec.dat"));
  ASSERT_EQ(pieces.size(), 2u);
  EXPECT_EQ(pieces[0].length, 0u);
  EXPECT_EQ(pieces[1].length, 2u);
}

TEST_F(TradeLogWriterTest, WritesTheAccountsDailyFilesInGbk) {
  TradeLogWrite(tradeLibrary, '2', "条件单", false);
  TradeLogWrite(tradeLibrary, '2', "触发", true);
  const std::string text = Read("20261218tradere2.txt");
  EXPECT_EQ(text.substr(0, 8), plat::Utf8ToGbk("条件单\r\n"));
  // The first line takes 6 GBK bytes and CR LF, the second a 26-byte stamp, 4 bytes of text and CR
  // LF: 40 in all.
  EXPECT_EQ(text.size(), 8 + 26 + 4 + 2u);
  const std::vector<Piece> pieces = ReadTwin(Read("20261218tradere2.dat"));
  // Two records for the unstamped line and three for the stamped one, so index 2 is the second
  // line's stamp.
  ASSERT_EQ(pieces.size(), 5u);
  EXPECT_EQ(pieces[0].plain, plat::Utf8ToGbk("条件单"));
  EXPECT_EQ(pieces[2].length, 26u);
}

TEST_F(TradeLogWriterTest, AKeyTheCipherRefusesWritesNoTwin) {
  TradeLogTarget target = Target();
  // The cipher refuses a key text of 17 characters. The plain line must still be written.
  target.keyText = std::string(17, 'K');
  AppendTradeLogLine(target, 'c', "abc", false);
  EXPECT_EQ(Read("20261218traderec.txt"), "abc\r\n");
  EXPECT_EQ(Read("20261218traderec.dat"), "<missing>");
  EXPECT_EQ(TradeLogCipherPiece("abc", ""), "");
}

TEST_F(TradeLogWriterTest, NothingWithoutTheFolderOrAnAccount) {
  ASSERT_TRUE(plat::RemoveDir(account + "tradelog"));
  TradeLogWrite(tradeLibrary, 'c', "x", true);
  EXPECT_FALSE(plat::DirExists(account + "tradelog"));
  // The folder is back, so the missing account is now the sole reason for writing nothing.
  ASSERT_TRUE(plat::MakeDirs(account + "tradelog"));
  tradeLibrary.Table().GetInvestor = nullptr;
  TradeLogWrite(tradeLibrary, 'c', "x", true);
  EXPECT_FALSE(plat::FileExists(account + "tradelog/20261218traderec.txt"));
}

}  // namespace
}  // namespace zenterm
