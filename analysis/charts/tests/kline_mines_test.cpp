/*
 * Builds raw news records byte by byte and checks how they are parsed, searched by date range and
 * turned into tip text. The parsed list stays in file order, oldest first, and the search and the
 * tip both work from its end to favour the newest.
 */
#include "analysis/charts/kline_mines.h"

#include <gtest/gtest.h>

#include <cstring>

namespace zenterm {
namespace {

// Date at offset 3, title at offset 11, ended by a zero byte. The 0xEE filler makes a read from
// the wrong place show up.
std::vector<std::uint8_t> Records(std::uint32_t firstDate, int n) {
  std::vector<std::uint8_t> bytes(n * kInfoMineRecordSize, 0xEE);
  for (int i = 0; i < n; ++i) {
    std::uint8_t* r = bytes.data() + i * kInfoMineRecordSize;
    const std::uint32_t date = firstDate + i;
    std::memcpy(r + 3, &date, 4);
    const std::string title = "T" + std::to_string(i);
    std::memcpy(r + 11, title.c_str(), title.size() + 1);
  }
  return bytes;
}

TEST(InfoMines, KeepsTheNewest128WholeRecordsWithTitlesCutAtTheField) {
  std::vector<std::uint8_t> bytes = Records(20240101, 130);
  bytes.resize(bytes.size() + 100);   // a torn record at the end is not read
  // Record 129 is the last whole one. Its 80 letters overrun the title field, so the parser must
  // stop at 63.
  std::memset(bytes.data() + 129 * kInfoMineRecordSize + 11, 'A', 80);   // no terminator in the field
  const std::vector<InfoMine> mines = ParseInfoMines(bytes);
  ASSERT_EQ(mines.size(), 128u);
  // 130 whole records less 128 kept drops the first two, so the list starts at index 2.
  EXPECT_EQ(mines.front().date, 20240103u);
  EXPECT_EQ(mines.front().title, "T2");
  EXPECT_EQ(mines.back().title, std::string(63, 'A'));
  EXPECT_TRUE(ParseInfoMines({}).empty());
}

std::vector<InfoMine> Mines(std::initializer_list<std::uint32_t> dates) {
  std::vector<InfoMine> out;
  for (std::uint32_t d : dates) out.push_back({d, "M" + std::to_string(out.size())});
  return out;
}

TEST(InfoMines, FindGivesTheNewestInRange) {
  // Two records share a date; the later one, index 2, must win.
  const std::vector<InfoMine> m = Mines({20240105, 20240110, 20240110, 20240120});
  struct Case {
    std::uint32_t from, to;
    int index;
  } cases[] = {{20240101, 20240131, 3}, {20240110, 20240110, 2}, {20240111, 20240119, -1},
               {20240121, 20240131, -1}, {20240101, 20240104, -1}, {20240120, 20240101, -1}};
  for (const Case& c : cases) EXPECT_EQ(FindInfoMine(m, c.from, c.to), c.index) << c.from << "-" << c.to;
  EXPECT_EQ(FindInfoMine({}, 1, 2), -1);
}

TEST(InfoMines, SevenInRangeListTheSixNewestAndTheMoreLine) {
  const std::vector<InfoMine> m = Mines({20240101, 20240102, 20240103, 20240104, 20240105, 20240106, 20240107});
  EXPECT_EQ(InfoMineTipText(m, 20240101, 20240107),
            "历史信息地雷（双击标记查看）\r\n\r\nM6\r\nM5\r\nM4\r\nM3\r\nM2\r\nM1\r\n\r\n更多内容请双击标记查看。");
  EXPECT_EQ(InfoMineTipText(m, 20240102, 20240103), "历史信息地雷（双击标记查看）\r\n\r\nM2\r\nM1");
  EXPECT_TRUE(InfoMineTipText(m, 20240108, 20240109).empty());
}

TEST(InfoMines, PackedTimeToDateNumber) {
  // Hour and minute are dropped: 2024 x 10000 + 6 x 100 + 9.
  EXPECT_EQ(PackedToYmd((2024u << 20) | (6u << 16) | (9u << 11) | (10u << 6) | 30u), 20240609u);
}

}  // namespace
}  // namespace zenterm
