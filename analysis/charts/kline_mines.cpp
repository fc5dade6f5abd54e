/*
 * Turns an instrument's index file into a list of dated titles and answers date-range questions
 * about that list. Parsing keeps the file's order, and the range queries bisect it, so the records
 * must already ascend by date; nothing here sorts or checks them. An unreadable file, an empty
 * list or a range without records gives an empty result or -1 instead of an error.
 */
#include "analysis/charts/kline_mines.h"

#include <algorithm>
#include <cstring>

#include "analysis/core/packed_time.h"
#include "platform/files.h"
#include "platform/text.h"

namespace zenterm {

namespace {

constexpr std::size_t kDateOffset = 3;
constexpr std::size_t kTitleOffset = 11;
constexpr std::size_t kTitleBytes = 63;   // byte 74 is the title's terminator
// The view reads the newest records only; a larger file is read no further than this.
constexpr std::uint64_t kMaxIndexFileBytes = 64ull << 20;

bool RangeMisses(std::span<const InfoMine> mines, std::uint32_t from, std::uint32_t to) {
  return from > to || mines.empty() || to < mines.front().date || from > mines.back().date;
}

// Index one past the last record dated on or before to.
std::size_t EndOnOrBefore(std::span<const InfoMine> mines, std::uint32_t to) {
  return std::partition_point(mines.begin(), mines.end(), [&](const InfoMine& m) { return m.date <= to; }) -
         mines.begin();
}

}  // namespace

std::vector<InfoMine> ParseInfoMines(std::span<const std::uint8_t> bytes) {
  const std::size_t n = bytes.size() / kInfoMineRecordSize;
  const std::size_t keep = std::min(n, kMaxInfoMines);
  std::vector<InfoMine> out;
  out.reserve(keep);
  // The newest records are at the end: 300 records with a limit of 128 give i from 172 to 299. The
  // division has already dropped a partial record at the tail.
  for (std::size_t i = n - keep; i < n; ++i) {
    const std::uint8_t* r = bytes.data() + i * kInfoMineRecordSize;
    InfoMine m;
    // The date lies at an odd offset, so it is copied instead of read through a cast pointer.
    std::memcpy(&m.date, r + kDateOffset, sizeof m.date);
    m.title = plat::FieldToUtf8(reinterpret_cast<const char*>(r + kTitleOffset), kTitleBytes);
    out.push_back(std::move(m));
  }
  return out;
}

std::vector<InfoMine> ReadInfoMineFile(const std::string& path) {
  if (path.empty()) return {};
  const std::optional<std::string> bytes = plat::ReadFileBytes(plat::MapPath(path), kMaxIndexFileBytes);
  if (!bytes) return {};
  return ParseInfoMines({reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size()});
}

int FindInfoMine(std::span<const InfoMine> mines, std::uint32_t from, std::uint32_t to) {
  if (RangeMisses(mines, from, to)) return -1;
  const std::size_t end = EndOnOrBefore(mines, to);
  // The range may fall into a gap: with records on 20240105 and 20240110, the range 20240106 to
  // 20240109 gives end 1, and that record predates from.
  if (end == 0 || mines[end - 1].date < from) return -1;
  return static_cast<int>(end - 1);
}

std::string InfoMineTipText(std::span<const InfoMine> mines, std::uint32_t from, std::uint32_t to) {
  if (RangeMisses(mines, from, to)) return {};
  const std::size_t first =
      std::partition_point(mines.begin(), mines.end(), [&](const InfoMine& m) { return m.date < from; }) -
      mines.begin();
  const std::size_t end = EndOnOrBefore(mines, to);
  if (end <= first) return {};
  std::string text = "历史信息地雷（双击标记查看）\r\n\r\n";
  constexpr std::size_t kShown = 6;
  // Counts down from end, so the newest title comes first. With first 2 and end 10 it lists
  // records 9 to 4, and as 8 > 6 the closing line follows.
  for (std::size_t i = end, shown = 0; i-- > first && shown < kShown; ++shown) text += mines[i].title + "\r\n";
  if (end - first > kShown)
    text += "\r\n更多内容请双击标记查看。";
  else
    text.resize(text.size() - 2);
  return text;
}

std::uint32_t PackedToYmd(std::uint32_t packed) {
  return PackedYear(packed) * 10000 + PackedMonth(packed) * 100 + PackedDay(packed);
}

}  // namespace zenterm
