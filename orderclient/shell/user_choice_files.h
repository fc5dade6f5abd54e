// The user's small list files in the data folder that the main window loads at start and partly
// saves at close: the quote boards' contract lists, the hot keys, the switch codes, the volume
// multiples, the default volumes and the list tabs. Text files are GBK lines on disk (UTF-8
// here); every save replaces its file atomically, so a crash leaves the old list or the new one.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace corvord {

// The lines of a text file (CR LF or LF), without a last empty line; empty when missing.
std::vector<std::string> ReadListLines(const std::string& path);
// Writes the lines with CR LF; false when the file could not be replaced.
bool WriteListLines(const std::string& path, const std::vector<std::string>& lines);

// "name=value" lines as a map (the first '=' splits; a line without one is the name alone).
std::map<std::string, std::string> NameValueMap(const std::vector<std::string>& lines);

// ShowCommodity.dat: a line whose trimmed text is not a known contract is dropped.
std::vector<std::string> LoadShowCommodity(const std::string& path,
                                           const std::function<bool(const std::string&)>& knownContract);
// ShowCmbCommodity.dat: "leg1/leg2" lines; a line is dropped unless both legs are known.
std::vector<std::string> LoadShowCmbCommodity(
    const std::string& path, const std::function<bool(std::string_view, std::string_view)>& legsKnown);

// One 28-byte record of DownParam.dat: code (length byte, 18 characters, one unused byte), the
// opening and the closing volume (32-bit little-endian).
struct DownParamRecord {
  std::string code;
  std::int32_t openVol = 0;
  std::int32_t closeVol = 0;
};
inline constexpr std::size_t kDownParamSize = 28;
std::string EncodeDownParam(const DownParamRecord& rec);
// A file whose size is not a multiple of 28 gives nothing.
std::vector<DownParamRecord> DecodeDownParams(std::string_view bytes);
bool SaveDownParams(const std::string& path, const std::vector<DownParamRecord>& records);
// DownParam.dat of the data folder; without it the old CodeVolValue.dat ("code=volume" lines) is
// converted: each line gives both volumes (1 when not a number), DownParam.dat is written and
// the old file removed only once the new one is safely in place.
std::vector<DownParamRecord> LoadDownParam(const std::string& dataFolder);

}  // namespace corvord
