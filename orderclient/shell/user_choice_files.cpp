/*
 * Reads and writes the list files, turning bytes on disk into lines or records and back. Text
 * passes through ReadListLines and WriteListLines, which convert between GBK and UTF-8, and the
 * quote board loaders then filter those lines through the caller's checks. The default volumes use
 * fixed-size binary records instead, and LoadDownParam falls back on the older text list when the
 * binary file does not exist. The functions share no state, and each file name is appended
 * directly to dataFolder, which must therefore end with a separator.
 */
#include "orderclient/shell/user_choice_files.h"

#include <cstdlib>
#include <cstring>

#include "orderclient/share/trading_records.h"
#include "platform/files.h"
#include "platform/text.h"

namespace corvord {

namespace {

constexpr std::uint64_t kListFileLimit = 16u << 20;
// Code bytes fill offsets 1 to 18 of a record; a longer code would run towards the volumes at 20
// and 24.
constexpr std::size_t kCodeMax = 18;

// Writes the low byte first whatever the machine's own order: 300 becomes 2C 01 00 00. The caller
// provides four bytes from `at`.
void PutInt32(std::string& out, std::size_t at, std::int32_t v) {
  const auto u = static_cast<std::uint32_t>(v);
  for (int i = 0; i < 4; ++i) out[at + i] = static_cast<char>((u >> (8 * i)) & 0xFF);
}

std::int32_t GetInt32(std::string_view in, std::size_t at) {
  std::uint32_t u = 0;
  // Without the cast to uint8_t a byte of 0x80 or more could be sign-extended and overwrite the
  // higher bits.
  for (int i = 0; i < 4; ++i) u |= static_cast<std::uint32_t>(static_cast<std::uint8_t>(in[at + i])) << (8 * i);
  return static_cast<std::int32_t>(u);
}

}  // namespace

// Splits the bytes before converting them, which works because the second byte of a GBK character
// is never CR or LF. Empty lines in the middle are kept: "a", CR LF, CR LF, "b" gives three lines.
// A file that can't be read looks the same as an empty one.
std::vector<std::string> ReadListLines(const std::string& path) {
  std::vector<std::string> lines;
  const auto bytes = plat::ReadFileBytes(plat::MapPath(path), kListFileLimit);
  if (!bytes) return lines;
  std::size_t start = 0;
  const std::string& b = *bytes;
  while (start < b.size()) {
    std::size_t end = b.find('\n', start);
    if (end == std::string::npos) end = b.size();
    std::size_t stop = end;
    if (stop > start && b[stop - 1] == '\r') --stop;
    lines.push_back(plat::GbkToUtf8(std::string_view(b).substr(start, stop - start)));
    start = end + 1;
  }
  return lines;
}

bool WriteListLines(const std::string& path, const std::vector<std::string>& lines) {
  std::string out;
  for (const auto& line : lines) {
    out += plat::Utf8ToGbk(line);
    out += "\r\n";
  }
  return plat::WriteFileAtomic(plat::MapPath(path), out);
}

// The first of two lines with the same name wins, as emplace does not overwrite. "a=1=2" maps "a"
// to "1=2", and blanks are kept.
std::map<std::string, std::string> NameValueMap(const std::vector<std::string>& lines) {
  std::map<std::string, std::string> map;
  for (const auto& line : lines) {
    const auto eq = line.find('=');
    if (eq == std::string::npos) map.emplace(line, std::string());
    else map.emplace(line.substr(0, eq), line.substr(eq + 1));
  }
  return map;
}

std::vector<std::string> LoadShowCommodity(const std::string& path,
                                           const std::function<bool(const std::string&)>& knownContract) {
  auto lines = ReadListLines(path);
  // Goes from the back so that erasing a line does not shift those still to be checked. Trimming
  // serves the check only; a kept line is returned with its blanks.
  for (std::size_t i = lines.size(); i-- > 0;)
    if (!knownContract(TrimText(lines[i]))) lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(i));
  return lines;
}

std::vector<std::string> LoadShowCmbCommodity(
    const std::string& path, const std::function<bool(std::string_view, std::string_view)>& legsKnown) {
  auto lines = ReadListLines(path);
  for (std::size_t i = lines.size(); i-- > 0;) {
    const std::string& line = lines[i];
    // The first slash splits, so "a/b/c" is checked as "a" and "b/c"; the legs are not trimmed.
    const auto slash = line.find('/');
    const bool keep = slash != std::string::npos &&
                      legsKnown(std::string_view(line).substr(0, slash), std::string_view(line).substr(slash + 1));
    if (!keep) lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(i));
  }
  return lines;
}

// The string starts as zeros, so the bytes after a short code are always zero and equal records
// encode equally.
std::string EncodeDownParam(const DownParamRecord& rec) {
  std::string out(kDownParamSize, '\0');
  const std::string code = rec.code.substr(0, kCodeMax);
  out[0] = static_cast<char>(code.size());
  std::memcpy(out.data() + 1, code.data(), code.size());
  PutInt32(out, 20, rec.openVol);
  PutInt32(out, 24, rec.closeVol);
  return out;
}

std::vector<DownParamRecord> DecodeDownParams(std::string_view bytes) {
  std::vector<DownParamRecord> out;
  if (bytes.size() % kDownParamSize != 0) return out;
  for (std::size_t at = 0; at < bytes.size(); at += kDownParamSize) {
    const std::string_view rec = bytes.substr(at, kDownParamSize);
    // The cap keeps a wrong length byte inside its own record: 200 reads 18 characters, not the
    // volumes or the next record.
    const std::size_t n = std::min<std::size_t>(static_cast<std::uint8_t>(rec[0]), kCodeMax);
    out.push_back({std::string(rec.substr(1, n)), GetInt32(rec, 20), GetInt32(rec, 24)});
  }
  return out;
}

bool SaveDownParams(const std::string& path, const std::vector<DownParamRecord>& records) {
  std::string out;
  out.reserve(records.size() * kDownParamSize);
  for (const auto& r : records) out += EncodeDownParam(r);
  return plat::WriteFileAtomic(plat::MapPath(path), out);
}

// An existing DownParam.dat decides alone: if it can't be read or has a wrong size, the result is
// empty and the old list is not consulted.
std::vector<DownParamRecord> LoadDownParam(const std::string& dataFolder) {
  const std::string file = plat::MapPath(dataFolder + "DownParam.dat");
  if (plat::FileExists(file)) {
    const auto bytes = plat::ReadFileBytes(file, kListFileLimit);
    return bytes ? DecodeDownParams(*bytes) : std::vector<DownParamRecord>{};
  }
  const std::string legacy = plat::MapPath(dataFolder + "CodeVolValue.dat");
  if (!plat::FileExists(legacy)) return {};
  std::vector<DownParamRecord> records;
  for (const auto& line : ReadListLines(legacy)) {
    const auto eq = line.find('=');
    // Without '=' eq is npos, and substr then takes the whole line as the code.
    const std::string code = line.substr(0, eq);
    const std::string value = eq == std::string::npos ? std::string() : TrimText(line.substr(eq + 1));
    char* end = nullptr;
    const long v = value.empty() ? 0 : std::strtol(value.c_str(), &end, 10);
    // The whole value must be a number: "3" gives 3 and "0" gives 0, while "12x" and an empty
    // value give 1.
    const bool number = !value.empty() && end && *end == '\0' && v >= INT32_MIN && v <= INT32_MAX;
    const std::int32_t vol = number ? static_cast<std::int32_t>(v) : 1;
    records.push_back({code.substr(0, kCodeMax), vol, vol});
  }
  // The old list goes only once its records are safely in the new file.
  if (SaveDownParams(file, records)) plat::RemoveFile(legacy);
  // The records are returned even if saving failed; the old file then remains and the next call
  // converts it again.
  return records;
}

}  // namespace corvord
