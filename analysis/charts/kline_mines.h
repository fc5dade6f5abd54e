// Information mines (信息地雷): dated news items of an instrument from its index file
// "<market folder>base\<code>2.idx" (256-byte records ascending by date), shown as marks over the
// main pane with a tooltip.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace zenterm {

constexpr std::size_t kInfoMineRecordSize = 256;
constexpr std::size_t kMaxInfoMines = 128;
constexpr std::uint32_t kInfoMineIndexKind = 2;

struct InfoMine {
  std::uint32_t date = 0;   // yyyymmdd
  std::string title;        // UTF-8
};

// The newest 128 records of the file; empty when it is missing or holds none.
std::vector<InfoMine> ReadInfoMineFile(const std::string& path);
// The records of the bytes (whole records only, the newest 128).
std::vector<InfoMine> ParseInfoMines(std::span<const std::uint8_t> bytes);

// Index of the newest record dated within [from, to], -1 when none.
int FindInfoMine(std::span<const InfoMine> mines, std::uint32_t from, std::uint32_t to);
// The tooltip: the six newest titles in range, and a line pointing to the dialog when there are
// more; empty when no record is in range.
std::string InfoMineTipText(std::span<const InfoMine> mines, std::uint32_t from, std::uint32_t to);

// yyyymmdd of a packed time.
std::uint32_t PackedToYmd(std::uint32_t packed);

}  // namespace zenterm
