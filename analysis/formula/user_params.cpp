/*
 * Copies parameter values between indicators and a file image held as one byte string; there is no
 * parsed table in between. Loading walks the indicator chain, finds each record by name and copies
 * one slot's values out through Bounded. Saving builds a full record for one indicator, then puts
 * all of it or one slot of it into the image, or appends it, and ends in a single write of the
 * whole image. In both directions HasVersion must pass before FindRecord scans the records.
 */
#include "analysis/formula/user_params.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <optional>
#include <string_view>

#include "analysis/core/user_settings.h"
#include "analysis/formula/index_library_file.h"
#include "platform/files.h"
#include "platform/text.h"

namespace zenterm {
namespace {

static_assert(std::endian::native == std::endian::little, "values are copied as they lie in memory");

constexpr std::uint32_t kVersion = 1;
constexpr std::size_t kHead = 4;
constexpr std::size_t kNameSize = 16;

// The size test comes first because the copy reads four bytes; an empty or shorter file counts as
// another version.
bool HasVersion(const std::string& file) {
  if (file.size() < kHead) return false;
  std::uint32_t version = 0;
  std::memcpy(&version, file.data(), kHead);
  return version == kVersion;
}

// Counted from the start of the record, so callers add the record's position. Parameter 2 in slot
// 5 lies at 16 + (2 x 16 + 5) x 8 = 312.
std::size_t ValueOffset(std::uint32_t param, std::uint32_t slot) {
  return kNameSize + (std::size_t{param} * kUserParamSlots + slot) * sizeof(double);
}

// Offset of the record of that name among the file's whole records, if any.
std::optional<std::size_t> FindRecord(std::string_view file, const CZkIndex& index) {
  const std::string name = plat::FieldToString(index.Name, sizeof index.Name);
  // The first record whose name matches wins; a later one of the same name is neither read nor
  // updated.
  for (std::size_t at = kHead; at + kUserParamRecordSize <= file.size(); at += kUserParamRecordSize) {
    if (SameIndexName(plat::FieldToString(file.data() + at, kNameSize), name)) return at;
  }
  return std::nullopt;
}

bool HasParams(const CZkIndex& index) { return index.Name[0] != 0 && index.ParamCount > 0; }

// The library's current value of the parameter, or fallback when it has none.
double LibraryValue(const CZkIndex* library, std::uint32_t param, double fallback) {
  return library && param < library->ParamCount ? library->Params[param].Value : fallback;
}

const CZkIndex* LibraryIndex(const CZkIndexManager& library, const CZkIndex& index) {
  return library.FindIndex(plat::FieldToString(index.Name, sizeof index.Name));
}

// The finite test must come first: a NaN compares false with both bounds and would otherwise be
// returned as it is.
double Bounded(const CZkIndexParam& p, double v) {
  if (!std::isfinite(v)) return p.DefaultValue;
  if (v > p.MaxValue) return p.MaxValue;
  if (v < p.MinValue) return p.MinValue;
  return v;
}

}  // namespace

std::string UserParamFilePath(const UtilSettings& settings) { return UserFile(settings, "iparam.dat"); }

void LoadUserParams(CZkIndex& index, std::uint32_t slot, const CZkIndexManager& library, const std::string& path) {
  if (slot >= kUserParamSlots) return;
  const std::optional<std::string> file = plat::ReadFileBytes(path, kMaxUserParamFileBytes);
  if (file && !HasVersion(*file)) {
    SetUnreadFileAside(path);
    return;
  }
  for (CZkIndex* i = &index; i; i = i->Next.get()) {
    if (!HasParams(*i)) continue;
    if (!file) {
      const CZkIndex* own = LibraryIndex(library, *i);
      for (std::uint32_t p = 0; p < i->ParamCount; ++p) i->Params[p].Value = LibraryValue(own, p, i->Params[p].Value);
      continue;
    }
    const std::optional<std::size_t> at = FindRecord(*file, *i);
    // Unlike a missing file, a file without this indicator's record leaves the values alone; the
    // library is not asked.
    if (!at) continue;
    for (std::uint32_t p = 0; p < i->ParamCount; ++p) {
      double v = 0;
      // Values begin 20 bytes into the file, which is no multiple of 8, so they are copied out and
      // not read through a double pointer.
      std::memcpy(&v, file->data() + *at + ValueOffset(p, slot), sizeof v);
      i->Params[p].Value = Bounded(i->Params[p], v);
    }
  }
}

bool SaveUserParams(const CZkIndex& index, std::uint32_t slot, const CZkIndexManager& library, const std::string& path) {
  if (slot >= kUserParamSlots) return false;
  if (!HasParams(index)) return true;

  std::string record(kUserParamRecordSize, '\0');
  std::memcpy(record.data(), index.Name, kNameSize);
  const CZkIndex* own = LibraryIndex(library, index);
  for (std::uint32_t p = 0; p < index.ParamCount; ++p) {
    const double current = index.Params[p].Value;
    for (std::uint32_t s = 0; s < kUserParamSlots; ++s) {
      // Saving slot 3 puts the current value in column 3 and library values in the other 15. Those
      // matter only if the record turns out to be new.
      const double v = slot == 0 || s == slot ? current : LibraryValue(own, p, current);
      std::memcpy(record.data() + ValueOffset(p, s), &v, sizeof v);
    }
  }

  std::optional<std::string> file = plat::ReadFileBytes(path, kMaxUserParamFileBytes + 1);
  // Reading one byte past the limit tells a file that is too large from one exactly at it; the
  // former is left untouched.
  if (file && file->size() > kMaxUserParamFileBytes) return false;
  if (file && HasVersion(*file)) {
    if (const std::optional<std::size_t> at = FindRecord(*file, index)) {
      if (slot == 0) {
        file->replace(*at, kUserParamRecordSize, record);
      } else {
        // Only this slot's column is replaced, so values saved earlier for other periods survive.
        for (std::uint32_t p = 0; p < index.ParamCount; ++p) {
          const std::size_t offset = ValueOffset(p, slot);
          file->replace(*at + offset, sizeof(double), record, offset, sizeof(double));
        }
      }
    } else {
      // The bytes of a record cut short at the end give way to the new one.
      file->resize(kHead + (file->size() - kHead) / kUserParamRecordSize * kUserParamRecordSize);
      // A file of 5000 bytes holds (5000 - 4) / 2064 = 2 whole records and is cut to 4132, so the
      // new record starts where FindRecord looks.
      file->append(record);
    }
  } else {
    // The old file must be moved before the write below, which goes to the same path.
    if (file) SetUnreadFileAside(path);
    file.emplace(kHead, '\0');
    std::memcpy(file->data(), &kVersion, kHead);
    file->append(record);
  }
  return plat::WriteFileAtomic(path, *file);
}

}  // namespace zenterm
