/*
 * Keeps the drawn lines and reference lines of many instruments in two binary files, each a 4-byte
 * magic, a 4-byte count and raw fixed-size records. Loading reads the whole file and picks the
 * records of one instrument. Replacing reads it, drops that instrument's old records, appends the
 * new ones and writes everything back in one atomic step, so the other instruments' records pass
 * through unchanged. A file that cannot be read whole stops a replace before it writes.
 */
#include "analysis/charts/line_store.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "platform/files.h"
#include "platform/text.h"

namespace zenterm {
namespace {

constexpr std::string_view kLineMagic = "ZSL6";
constexpr std::string_view kRefMagic = "ZSR1";
// Far more than 128 lines of every instrument ever need; a larger file is not ours to parse.
constexpr std::uint64_t kMaxStoreBytes = 64ull << 20;

template <typename Record>
std::optional<std::vector<Record>> ParseStore(std::string_view bytes, std::string_view magic) {
  if (bytes.size() < 8 || bytes.substr(0, 4) != magic) return std::nullopt;
  std::uint32_t count = 0;
  std::memcpy(&count, bytes.data() + 4, 4);
  const std::size_t present = (bytes.size() - 8) / sizeof(Record);
  // The count is only an upper bound: a header that says 5 over bytes for three and a half records
  // yields 3, and the broken tail is dropped. Only a short header or a wrong magic gives nullopt.
  const std::size_t n = std::min<std::size_t>(count, present);
  std::vector<Record> records(n);
  if (n) std::memcpy(records.data(), bytes.data() + 8, n * sizeof(Record));
  return records;
}

// Records go out as their bytes in memory, so a change to a record's layout makes existing files
// unreadable in their old form and calls for a new magic.
template <typename Record>
std::string BuildStore(const std::vector<Record>& records, std::string_view magic) {
  std::string out(magic);
  const auto count = static_cast<std::uint32_t>(records.size());
  out.append(reinterpret_cast<const char*>(&count), 4);
  if (!records.empty()) out.append(reinterpret_cast<const char*>(records.data()), records.size() * sizeof(Record));
  return out;
}

// The file's records; a missing file has none; a foreign one is moved aside so that nothing of
// another instrument is lost, and counts as empty. nullopt: the file is there but cannot be read
// whole, and must not be rewritten from what could be read.
template <typename Record>
std::optional<std::vector<Record>> ReadStore(const std::string& path, std::string_view magic) {
  if (!plat::FileExists(path)) return std::vector<Record>{};
  const std::optional<std::uint64_t> size = plat::FileSizeOf(path);
  if (!size || *size > kMaxStoreBytes) return std::nullopt;
  const std::optional<std::string> bytes = plat::ReadFileBytes(path, kMaxStoreBytes);
  // A length other than the size asked for earlier means the file changed or was read short, and
  // rewriting from it could lose records.
  if (!bytes || bytes->size() != *size) return std::nullopt;
  std::optional<std::vector<Record>> records = ParseStore<Record>(*bytes, magic);
  if (records) return records;
  // An earlier file set aside stays: the new one takes the first free name.
  std::string aside = AsidePath(path);
  // The names tried are ".bad", then ".bad1" up to ".bad99", where the search ends.
  for (int n = 1; plat::FileExists(aside) && n < 100; ++n) aside = AsidePath(path) + std::to_string(n);
  (void)plat::RenameFile(path, aside);
  return std::vector<Record>{};
}

}  // namespace

std::string AsidePath(const std::string& path) { return path + ".bad"; }

std::optional<std::vector<LKEEPER>> ParseLineFile(std::string_view bytes) { return ParseStore<LKEEPER>(bytes, kLineMagic); }
std::string BuildLineFile(const std::vector<LKEEPER>& records) { return BuildStore(records, kLineMagic); }
std::optional<std::vector<RefLineRecord>> ParseRefLineFile(std::string_view bytes) {
  return ParseStore<RefLineRecord>(bytes, kRefMagic);
}
std::string BuildRefLineFile(const std::vector<RefLineRecord>& records) { return BuildStore(records, kRefMagic); }

// The fields come in as array references so that sizeof gives 9 and 7, not the size of a pointer.
// ASCII case is ignored, so "sh" and "SH" are the same folder.
bool SameInstrument(const char (&folder)[9], const char (&code)[7], const StoreKey& key) {
  return plat::AsciiUpper(plat::FieldToString(folder, sizeof folder)) == plat::AsciiUpper(key.folder) &&
         plat::AsciiUpper(plat::FieldToString(code, sizeof code)) == plat::AsciiUpper(key.code);
}

std::vector<LKEEPER> LoadStoredLines(const std::string& path, const StoreKey& key, std::int32_t cycle) {
  std::vector<LKEEPER> out;
  // An unreadable file looks the same as one without lines here; ReplaceStoredLines is the call
  // that reports it.
  for (const LKEEPER& r : ReadStore<LKEEPER>(path, kLineMagic).value_or(std::vector<LKEEPER>{}))
    if (r.cycle == cycle && SameInstrument(r.folder, r.code, key)) out.push_back(r);
  return out;
}

bool ReplaceStoredLines(const std::string& path, const StoreKey& key, std::int32_t cycle,
                        const std::vector<LKEEPER>& fresh) {
  // Must be asked before ReadStore, which may move a foreign file aside. If that happened, the
  // test below finds existed true but the path empty, and a new file is written even without fresh
  // lines.
  const bool existed = plat::FileExists(path);
  std::optional<std::vector<LKEEPER>> read = ReadStore<LKEEPER>(path, kLineMagic);
  if (!read) return false;
  std::vector<LKEEPER>& records = *read;
  const std::size_t before = records.size();
  std::erase_if(records, [&](const LKEEPER& r) { return r.cycle == cycle && SameInstrument(r.folder, r.code, key); });
  // Nothing to write: an absent file stays absent, an unchanged one untouched.
  if (fresh.empty() && records.size() == before && (!existed || plat::FileExists(path))) return true;
  // Fresh records are appended as they are, with no check of their instrument or cycle against key
  // and cycle.
  records.insert(records.end(), fresh.begin(), fresh.end());
  return plat::WriteFileAtomic(path, BuildLineFile(records));
}

std::optional<RefLineRecord> LoadStoredRefLines(const std::string& path, const StoreKey& key) {
  for (const RefLineRecord& r : ReadStore<RefLineRecord>(path, kRefMagic).value_or(std::vector<RefLineRecord>{}))
    if (SameInstrument(r.folder, r.code, key)) return r;
  return std::nullopt;
}

bool ReplaceStoredRefLines(const std::string& path, const StoreKey& key, const std::optional<RefLineRecord>& fresh) {
  const bool existed = plat::FileExists(path);
  std::optional<std::vector<RefLineRecord>> read = ReadStore<RefLineRecord>(path, kRefMagic);
  if (!read) return false;
  std::vector<RefLineRecord>& records = *read;
  bool removed = false;
  // An instrument has one record here, without a cycle, so the search ends at the first match; the
  // break also avoids using the iterator after erase.
  for (auto it = records.begin(); it != records.end(); ++it) {
    if (!SameInstrument(it->folder, it->code, key)) continue;
    records.erase(it);
    removed = true;
    break;
  }
  if (!fresh && !removed && (!existed || plat::FileExists(path))) return true;
  if (fresh) records.push_back(*fresh);
  return plat::WriteFileAtomic(path, BuildRefLineFile(records));
}

std::vector<std::pair<int, double>> RefLinesOf(const RefLineRecord& record) {
  std::vector<std::pair<int, double>> out;
  for (int i = 0; i < kMaxStoredRefLines; ++i) {
    double v;
    std::memcpy(&v, reinterpret_cast<const char*>(&record) + 32 + 8 * i, 8);
    // A NaN ends the list; a full record has none and ends at kMaxStoredRefLines.
    if (std::isnan(v)) break;
    out.emplace_back(record.decimals[i], v);
  }
  return out;
}

RefLineRecord MakeRefLineRecord(const StoreKey& key, const std::vector<std::pair<int, double>>& lines) {
  RefLineRecord r;
  // Clearing the whole record also zeroes padding and unused slots, so the bytes written to the
  // file are defined.
  std::memset(&r, 0, sizeof r);
  plat::CopyToField(r.folder, sizeof r.folder, key.folder);
  plat::CopyToField(r.code, sizeof r.code, key.code);
  const std::size_t n = std::min<std::size_t>(lines.size(), kMaxStoredRefLines);
  for (std::size_t i = 0; i < n; ++i) {
    r.decimals[i] = static_cast<std::uint8_t>(lines[i].first);
    std::memcpy(reinterpret_cast<char*>(&r) + 32 + 8 * i, &lines[i].second, 8);
  }
  // Eight 0xFF bytes form a NaN, the end mark RefLinesOf looks for. Two lines fill offsets 32 and
  // 40 and the mark goes to 48; without it the zeroed slots would read as lines at price 0.
  if (n < kMaxStoredRefLines) std::memset(reinterpret_cast<char*>(&r) + 32 + 8 * n, 0xFF, 8);
  return r;
}

}  // namespace zenterm
