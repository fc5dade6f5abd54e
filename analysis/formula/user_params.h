// The user's parameter values per chart period: "iparam.dat" in the user folder, plain and
// little-endian: u32 version 1, then records of 2064 bytes to the end of the file, each the
// indicator's 16-byte name and 16 x 16 f64 values, parameter p for period slot s at p x 16 + s.
// The slot is the chart period code (1 to 14 in use); slot 0 stands for all periods when saving.
// GUI thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "analysis/formula/index_manager.h"

namespace zenterm {

inline constexpr std::uint32_t kUserParamSlots = 16;
inline constexpr std::size_t kUserParamRecordSize = 16 + kMaxIndexParams * kUserParamSlots * sizeof(double);
static_assert(kUserParamRecordSize == 2064);
// A larger file is not one this program wrote; it is read no further and never rewritten.
inline constexpr std::uint64_t kMaxUserParamFileBytes = 32ull << 20;

// The user folder's "iparam.dat".
std::string UserParamFilePath(const UtilSettings& settings);

// Sets the values of the parameters of index and of every indicator chained after it from the
// file's slot: a value that is no finite number becomes the default, one outside its range the
// nearer bound. Without a file, the values of the library's indicators of the same names. A file
// of another version (or too short to hold one) is renamed aside (".bad") and the values stay.
void LoadUserParams(CZkIndex& index, std::uint32_t slot, const CZkIndexManager& library, const std::string& path);

// Stores the current values of index (this indicator only) for the slot, or for every slot with
// slot 0; a new record takes the library's values for the other slots. A file of another version
// is renamed aside and a new one begun. False when the file could not be written (it is then as
// it was) or the slot is above 15.
bool SaveUserParams(const CZkIndex& index, std::uint32_t slot, const CZkIndexManager& library, const std::string& path);

}  // namespace zenterm
