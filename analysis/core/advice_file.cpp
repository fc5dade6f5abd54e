/*
 * Merges a batch of time-ordered fixed-size records into a file by the cheapest route that keeps
 * the order: write the batch alone, append it, or rebuild the file. The batch is checked before
 * the file is touched, and the file's own records are taken to be in order already.
 */
#include "analysis/core/advice_file.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string_view>

#include "analysis/core/file_util.h"
#include "platform/files.h"

namespace zenterm {
namespace {

// An advice file never grows past this by appending.
constexpr std::uint64_t kLargestAdviceFile = 16u << 20;

// Copied out because a record in a byte buffer need not be aligned for a 32-bit read.
std::uint32_t KeyOf(const std::uint8_t* record) {
  std::uint32_t key;
  std::memcpy(&key, record, sizeof key);
  return key;
}

bool WriteWhole(const std::string& path, const std::uint8_t* records, std::size_t count) {
  return plat::WriteFileAtomic(
      path, std::string_view(reinterpret_cast<const char*>(records), count * kAdviceRecordSize));
}

}  // namespace

bool MergeAdviceFile(const std::string& path, const std::uint8_t* records, int count) {
  if (!records || count <= 0) return false;
  for (int i = 1; i < count; ++i) {
    if (KeyOf(records + i * kAdviceRecordSize) < KeyOf(records + (i - 1) * kAdviceRecordSize)) return false;
  }
  std::optional<std::string> existing = plat::ReadFileBytes(path, kLargestAdviceFile);
  // The division drops an incomplete record at the end: 250 bytes count as 2 records.
  const int held = existing ? static_cast<int>(existing->size() / kAdviceRecordSize) : 0;
  if (held == 0) return WriteWhole(path, records, static_cast<std::size_t>(count));

  const auto* old = reinterpret_cast<const std::uint8_t*>(existing->data());
  // Appending behind an incomplete record would shift all later ones off their 108-byte grid, so
  // such a file is rebuilt instead.
  const bool whole = existing->size() % kAdviceRecordSize == 0;
  if (whole && KeyOf(records) >= KeyOf(old + (held - 1) * kAdviceRecordSize)) {
    if (existing->size() + static_cast<std::uint64_t>(count) * kAdviceRecordSize > kLargestAdviceFile) return false;
    const int h = FileOpen(path.c_str(), "ab");
    if (h <= 0) return false;
    const std::size_t bytes = static_cast<std::size_t>(count) * kAdviceRecordSize;
    const bool ok = FileWrite(h, records, 1, bytes) == bytes;
    FileClose(h);
    return ok;
  }

  // Both runs from their newest end; a new record goes after an existing one of the same time.
  const int kept = std::min(held, kMaxAdviceRecords);
  const std::uint8_t* keptStart = old + (held - kept) * kAdviceRecordSize;
  // Filled from the back, so the result starts at out. Old times 10, 20, 30 and new 20, 40 end
  // with out at 1019 and five records: 10, old 20, new 20, 30, 40. Equal times are all kept.
  std::string merged(static_cast<std::size_t>(kMaxAdviceRecords) * kAdviceRecordSize, '\0');
  int i = kept - 1;
  int j = count - 1;
  int out = kMaxAdviceRecords;
  while (out > 0 && (i >= 0 || j >= 0)) {
    const std::uint8_t* take = nullptr;
    if (j >= 0 && (i < 0 || KeyOf(records + j * kAdviceRecordSize) >= KeyOf(keptStart + i * kAdviceRecordSize))) {
      take = records + j-- * kAdviceRecordSize;
    } else {
      take = keptStart + i-- * kAdviceRecordSize;
    }
    std::memcpy(merged.data() + --out * kAdviceRecordSize, take, kAdviceRecordSize);
  }
  return plat::WriteFileAtomic(path, std::string_view(merged).substr(static_cast<std::size_t>(out) * kAdviceRecordSize));
}

}  // namespace zenterm
