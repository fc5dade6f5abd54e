// What the F10 text view and the information-mine dialog share: the 256-byte entries of an
// information index file, reading one entry's text from the text file, the tab strip's geometry
// and the save name rule. The files are written by the information client; the views only read.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/core/market_records.h"

namespace plat {
class Printer;
}

namespace zenterm {

class MarketRegistry;

struct TimeZoneTable;

inline constexpr std::size_t kF10EntrySize = 256;
inline constexpr std::size_t kF10IndexImage = 4096;   // the F10 view's first 16 entries
inline constexpr std::uint32_t kWholeTextFile = 0xFFFFFFFF;

// One index entry over its 256 bytes (the caller keeps them alive).
class F10IndexEntry {
 public:
  explicit F10IndexEntry(const std::uint8_t* bytes) : bytes_(bytes) {}

  // The first title byte is 0: neither drawn nor selectable.
  bool Empty() const { return bytes_[11] == 0; }
  // Title (bytes 11-74) and key (75-154) as GBK up to their terminating zero.
  std::string TitleGbk() const { return Field(11, 64); }
  std::string KeyGbk() const { return Field(75, 80); }
  // Bytes 3-6: yyyymmdd in the information-mine list, hhmmss otherwise.
  std::uint32_t Stamp() const { return U32(3); }
  std::uint32_t Offset() const { return U32(155); }
  std::uint32_t Length() const { return U32(159); }

 private:
  std::string Field(std::size_t at, std::size_t size) const;
  std::uint32_t U32(std::size_t at) const;
  const std::uint8_t* bytes_;
};

// "<market folder>base\<code><number>.idx" / ".txt" of the instrument; empty when it has no
// market, no entry or a code that may not name a file.
std::string InfoFilePath(const MarketRegistry& markets, const STKPTR& stock, int number, std::string_view extension);

// The text of an entry: nullopt when the text file cannot be opened; otherwise the bytes copied
// (offset 0xFFFFFFFF: the whole file), read in pieces of at most 4096 bytes and ending at the
// first short read. noText holds for a length of 0, nothing read, or text starting with a NUL.
struct EntryText {
  std::string gbk;
  bool noText = true;
};
std::optional<EntryText> ReadEntryText(const std::string& textFile, std::uint32_t offset, std::uint32_t length);

// The text split into lines at CR LF, LF or CR, converted to UTF-8.
std::string EntryTextUtf8(const std::string& gbk);
// HTML for a read-only text box: the text escaped, http and https addresses made links whose
// targets are their numbers in links (the addresses exactly as the text spells them).
std::string TextWithLinksHtml(std::string_view utf8, std::vector<std::string>& links);

// Prints the copyright line, a rule of 41 '-' and the lines in "宋体" 9 points, each line
// (w div P + 1.2) line heights below the one before it. A line that would pass the bottom margin
// starts a new page, or with pageBreaks false ends the print (a list prints one page).
void PrintTextLines(plat::Printer& printer, const std::vector<std::string>& lines, bool pageBreaks = true);

// The "  m/dd hh:mm " prefix of a news or note line from its stamp (bits 0-19 a date number
// yymmdd, bits 20-31 hhmm), shifted into the active time zone of market 0.
std::string StampLinePrefix(const TimeZoneTable& zones, std::uint32_t stamp);

// The save dialog's name: ".txt" appended unless a '.' comes after the last path separator.
std::string WithTextExtension(std::string name);

// The F10 view's tab strip over a form of the width: columns of 75 pixels after 210 (0..8); two
// rows, section k at column k mod c, row k div c.
int TabColumns(int formWidth);
// The section under a point, or -1.
int TabAt(int x, int y, int columns);
// -1 on the upper (previous), +1 on the lower (next) button, 0 elsewhere.
int NeighbourButtonAt(int x, int y, int columns);

}  // namespace zenterm
