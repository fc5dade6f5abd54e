// Advice files ("%sData\%s\advice\%s.adv"): 108-byte records in ascending order of their
// first u32 (a time), written by the information answer and the real-time push alike.
#pragma once

#include <cstdint>
#include <string>

namespace zenterm {

inline constexpr int kAdviceRecordSize = 108;
inline constexpr int kMaxAdviceRecords = 1024;

// Merges count records (ascending, else nothing is written) into the file at path: a missing
// or empty file becomes the records, records not older than the file's last one are
// appended, anything else keeps the 1024 newest of both. True when the file was written.
bool MergeAdviceFile(const std::string& path, const std::uint8_t* records, int count);

}  // namespace zenterm
