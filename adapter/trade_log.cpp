/*
 * Prepares an account's folder and keeps its trade log there, once as plain text and once as
 * encrypted records. SettingsFolder and AccountFolder build the paths, and PrepareAccountFolder
 * creates the folder and fills it from the shared settings. TradeLog::Write then appends each
 * entry to both files under one lock, and needs Open to have set folder and key.
 */
#include "adapter/trade_log.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <system_error>
#include <vector>

#include "analysis/core/des_enc.h"
#include "platform/files.h"

namespace kobaltrader {
namespace {

namespace fs = std::filesystem;
constexpr std::size_t kMaxAccountPath = 4089;

// Keeps the name a single folder level, with no separators, drive colon or dot names. The cast
// matters: as signed chars, bytes from 0x80 up would be negative and count as control characters.
bool PlainName(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  for (char c : name)
    if (c == '/' || c == '\\' || c == ':' || static_cast<unsigned char>(c) < 0x20) return false;
  return true;
}

// A file already in the account folder is kept. Errors land in ec and are dropped, so a failed
// copy does not stop the rest.
void CopyIfMissing(const fs::path& from, const fs::path& to) {
  std::error_code ec;
  if (fs::is_regular_file(from, ec) && !fs::exists(to, ec)) fs::copy_file(from, to, fs::copy_options::skip_existing, ec);
}

void CopyFolderFiles(const fs::path& from, const fs::path& to) {
  std::error_code ec;
  // Created even when the source folder is missing: Write opens its files in tradelog, and fopen
  // makes no folders.
  fs::create_directory(to, ec);
  for (fs::directory_iterator it(from, ec), end; !ec && it != end; it.increment(ec))
    if (it->is_regular_file(ec)) CopyIfMissing(it->path(), to / it->path().filename());
}

// An entry is dropped silently when the file cannot be opened. Closing after each append hands the
// bytes to the system at once.
void Append(const std::string& path, const std::string& bytes) {
  if (std::FILE* f = std::fopen(path.c_str(), "ab")) {
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
}

std::string Stamp() {
  const auto now = std::chrono::system_clock::now();
  const std::time_t t = std::chrono::system_clock::to_time_t(now);
  // Taken from the same clock reading as the seconds, so the two parts agree.
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
  std::tm tm{};
  localtime_r(&t, &tm);
  char text[64];
  std::snprintf(text, sizeof text, "<%u-%02u-%02u %02u:%02u:%02u.%03u> ", unsigned(tm.tm_year + 1900),
                unsigned(tm.tm_mon + 1), unsigned(tm.tm_mday), unsigned(tm.tm_hour), unsigned(tm.tm_min),
                unsigned(tm.tm_sec), unsigned(ms));
  return text;
}

}  // namespace

std::string SettingsFolder(std::string_view settingsPath) {
  const std::size_t cut = settingsPath.find_last_of("\\/");
  if (cut == std::string_view::npos) return "./";
  std::string folder = plat::MapPath(settingsPath.substr(0, cut + 1));
  if (folder.empty() || folder.back() != '/') folder += '/';
  return folder;
}

std::string AccountFolder(const std::string& settingsFolder, std::string_view investor) {
  if (!PlainName(investor)) return {};
  std::string folder = settingsFolder + std::string(investor) + "/";
  // The length includes the closing slash. The empty result is refused by PrepareAccountFolder.
  return folder.size() > kMaxAccountPath ? std::string() : folder;
}

bool PrepareAccountFolder(const std::string& settingsFolder, const std::string& accountFolder) {
  std::error_code ec;
  if (accountFolder.empty()) return false;
  fs::create_directories(accountFolder, ec);
  if (!fs::is_directory(accountFolder, ec)) return false;
  const fs::path from(settingsFolder), to(accountFolder);
  const fs::path marker = to / "FilesCop.ied";
  // The marker makes the copying a one-time step: a file deleted from the account folder later is
  // not brought back.
  if (fs::exists(marker, ec)) return true;
  if (std::FILE* f = std::fopen(marker.c_str(), "wb")) std::fclose(f);
  for (const char* name : {"Consign.ini", "ordrtime.ini", "scriptorder.ini", "Dealed.dat", "DEALLIST.SET", "pcorder.dat",
                           "stopordr.ini"})
    CopyIfMissing(from / name, to / name);
  CopyFolderFiles(from / "stoporder", to / "stoporder");
  CopyFolderFiles(from / "tradelog", to / "tradelog");
  return true;
}

// A record is the plain length in four little-endian bytes, then the text zero-padded to whole
// 8-byte DES blocks. Ten characters give 0A 00 00 00 and 16 encrypted bytes, 20 in all; the length
// tells a reader where the padding starts.
std::string TradeLogCipherRecord(std::string_view plain, const char* keyText) {
  const std::uint32_t length = std::uint32_t(plain.size());
  const std::size_t padded = (plain.size() + 7) / 8 * 8;
  std::string record(4 + padded, '\0');
  for (int i = 0; i < 4; ++i) record[i] = char((length >> (8 * i)) & 0xFF);
  std::vector<char> block(padded, '\0');
  std::copy(plain.begin(), plain.end(), block.begin());
  const zenterm::CDesEnc des(keyText);
  des.Encrypt(record.data() + 4, block.data(), padded);
  return record;
}

void TradeLog::Open(std::string folder, std::string keyText) {
  std::lock_guard lock(mu_);
  folder_ = std::move(folder);
  key_ = std::move(keyText);
}

void TradeLog::SetTradeDate(std::string date) {
  std::lock_guard lock(mu_);
  date_ = std::move(date);
}

void TradeLog::Write(std::string_view entry, bool stamp) {
  std::lock_guard lock(mu_);
  // Without a folder the log is off.
  if (folder_.empty()) return;
  const std::string base = folder_ + "tradelog/" + date_;
  const std::string head = stamp ? Stamp() : std::string();
  Append(base + "tradeodr.txt", head + std::string(entry) + "\r\n");
  std::string records;
  // Stamp, entry and line end are separate records, so a stamped entry adds three and an unstamped
  // one two. Decrypted in order they give the same bytes as the text file.
  if (!head.empty()) records += TradeLogCipherRecord(head, key_.c_str());
  records += TradeLogCipherRecord(entry, key_.c_str());
  records += TradeLogCipherRecord("\r\n", key_.c_str());
  Append(base + "tradeodr.dat", records);
}

}  // namespace kobaltrader
