// The K-line chart's two user files: "linerec.dat" with the self-drawn lines of every instrument,
// period and pane ("ZSL6", u32 count, 356-byte records) and "RefLine.dat" with the reference
// lines of the main-chart indicator per instrument ("ZSR1", u32 count, 160-byte records).
// Both files are shared by every instrument: a file whose magic is wrong is renamed aside
// (".bad" beside it) rather than deleted, and every rewrite replaces the file atomically.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zenterm {

inline constexpr int kMaxStoredRefLines = 16;

#pragma pack(push, 1)
struct LKEEPER {
  char indexName[16];        // first indicator of the line's pane, GBK
  std::int32_t cycle;        // ChartCycle 1..14
  char folder[9];            // market data folder
  char code[7];
  std::uint16_t kind;        // DrawToolType
  std::uint32_t time[2];     // packed times of the anchors
  std::uint8_t unused46[2];
  float value[2];
  char text[256];            // GBK, for the text tool
  std::int32_t fontHeight;
  std::uint32_t color;
  std::uint32_t fontStyle;   // 1 bold, 2 italic, 4 underline, 8 strike-out
  char fontName[32];         // GBK
};
struct RefLineRecord {
  char folder[9];
  char code[7];
  std::uint8_t decimals[kMaxStoredRefLines];
  double value[kMaxStoredRefLines];   // ends at the first NaN
};
#pragma pack(pop)
static_assert(sizeof(LKEEPER) == 356);
static_assert(sizeof(RefLineRecord) == 160);

// An instrument as the files key it: market folder and code (compared without regard to case).
struct StoreKey {
  std::string folder;
  std::string code;
};

// The whole-file forms. Parse answers nullopt for a wrong magic or a file too short for its
// header; a count larger than the records present yields the records present.
std::optional<std::vector<LKEEPER>> ParseLineFile(std::string_view bytes);
std::string BuildLineFile(const std::vector<LKEEPER>& records);
std::optional<std::vector<RefLineRecord>> ParseRefLineFile(std::string_view bytes);
std::string BuildRefLineFile(const std::vector<RefLineRecord>& records);

bool SameInstrument(const char (&folder)[9], const char (&code)[7], const StoreKey& key);

// linerec.dat: the instrument's records of the period (every pane), in file order.
std::vector<LKEEPER> LoadStoredLines(const std::string& path, const StoreKey& key, std::int32_t cycle);
// Replaces the instrument-and-period records by fresh ones (none: only removes). False when the
// file could not be written, or could not be read whole (it is then left as it is).
bool ReplaceStoredLines(const std::string& path, const StoreKey& key, std::int32_t cycle,
                        const std::vector<LKEEPER>& fresh);

// RefLine.dat: the instrument's first record.
std::optional<RefLineRecord> LoadStoredRefLines(const std::string& path, const StoreKey& key);
// Removes the instrument's first record and appends the fresh one when given.
bool ReplaceStoredRefLines(const std::string& path, const StoreKey& key, const std::optional<RefLineRecord>& fresh);

// The reference lines of a record, up to the terminator: decimals and value pairs.
std::vector<std::pair<int, double>> RefLinesOf(const RefLineRecord& record);
// A record of the lines (at most 16; a shorter list gets the NaN terminator after its last line).
RefLineRecord MakeRefLineRecord(const StoreKey& key, const std::vector<std::pair<int, double>>& lines);

// Where a file with a wrong magic goes (".bad1", ".bad2" ... when that is taken).
std::string AsidePath(const std::string& path);

}  // namespace zenterm
