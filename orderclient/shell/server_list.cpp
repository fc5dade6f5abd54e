/*
 * Turns server records into fixed-size bytes and back, and keeps the proxies' passwords in a
 * second file. LoadServerList and SaveServerList join the two files by the record's position in
 * the whole list, so both must come from the same list. ReadServerListFile is the entry at start:
 * it converts the older layout through LoadOldServerList when needed, saves it and then loads as
 * usual.
 */
#include "orderclient/shell/server_list.h"

#include <charconv>
#include <cstring>

#include "orderclient/share/shared_utils.h"
#include "orderclient/share/trading_records.h"
#include "platform/files.h"
#include "platform/profile.h"
#include "platform/text.h"

namespace corvord {

namespace {

constexpr char kPasswordSection[] = "Proxy";

// A short string of max bytes at the offset: length byte, then the text (GBK).
void PutShort(std::string& rec, std::size_t at, std::size_t max, std::string_view utf8) {
  // The cut follows the conversion because max counts GBK bytes. The rest of the field keeps the
  // zeros the record was filled with.
  const std::string gbk = plat::GbkTruncate(plat::Utf8ToGbk(utf8), max);
  rec[at] = static_cast<char>(gbk.size());
  std::memcpy(rec.data() + at + 1, gbk.data(), gbk.size());
}

std::string GetShort(std::string_view rec, std::size_t at, std::size_t max) {
  std::size_t n = static_cast<std::uint8_t>(rec[at]);
  // A length byte larger than the field is held to max, so a damaged record cannot pull in the
  // next field.
  if (n > max) n = max;
  return plat::GbkToUtf8(rec.substr(at + 1, n));
}

// Fixed-width text: up to the first zero byte, trimmed.
std::string FixedText(std::string_view bytes) {
  if (auto nul = bytes.find('\0'); nul != std::string_view::npos) bytes = bytes.substr(0, nul);
  return TrimText(bytes);
}

// The whole text must be a number that fits: "8080" passes, while "80a", an empty text or an
// overflow gives nothing.
std::optional<std::int32_t> ParsePort(std::string_view text) {
  std::int32_t v = 0;
  if (text.empty()) return std::nullopt;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return v;
}

std::string PasswordFile(const std::string& datFile) {
  std::string f = datFile;
  // The extension goes only if its dot comes after the last slash: "data/List.dat" becomes
  // "data/List.psd", but "a.b/List" becomes "a.b/List.psd".
  if (auto dot = f.rfind('.'); dot != std::string::npos && f.find('/', dot) == std::string::npos) f.erase(dot);
  return f + ".psd";
}

}  // namespace

// A short string takes its length byte plus max, so the name fills 1-21, the address 22-37 and the
// domain 78-98. An offset changed here must change in DecodeServerRecord too.
std::string EncodeServerRecord(const ServerRecord& r) {
  std::string rec(kServerRecordSize, '\0');
  rec[0] = static_cast<char>(r.kind);
  PutShort(rec, 1, 20, r.name);
  PutShort(rec, 22, 15, r.address);
  const auto port = static_cast<std::uint32_t>(r.port);
  // Low byte first: 8080 is 0x1F90 and is stored as 90 1F 00 00.
  for (int i = 0; i < 4; ++i) rec[38 + i] = static_cast<char>((port >> (8 * i)) & 0xFF);
  if (r.kind == kServerProxy) {
    rec[42] = r.validate ? 1 : 0;
    PutShort(rec, 43, 16, r.user);
    // 60: the password field stays empty; the protected form is kept in the password file.
    rec[77] = static_cast<char>(r.proxyType);
    PutShort(rec, 78, 20, r.domain);
  }
  return rec;
}

ServerRecord DecodeServerRecord(std::string_view bytes) {
  ServerRecord r;
  // Too few bytes give the default record, whose kind 0 is none of the server kinds.
  if (bytes.size() < static_cast<std::size_t>(kServerRecordSize)) return r;
  r.kind = static_cast<std::uint8_t>(bytes[0]);
  r.name = GetShort(bytes, 1, 20);
  r.address = GetShort(bytes, 22, 15);
  std::uint32_t port = 0;
  for (int i = 0; i < 4; ++i) port |= static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes[38 + i])) << (8 * i);
  r.port = static_cast<std::int32_t>(port);
  if (r.kind == kServerProxy) {
    r.validate = bytes[42] == 1;
    r.user = GetShort(bytes, 43, 16);
    r.password = GetShort(bytes, 60, 16);   // only older files hold one, in clear
    r.proxyType = static_cast<std::uint8_t>(bytes[77]);
    r.domain = GetShort(bytes, 78, 20);
  }
  return r;
}

std::optional<ServerRecord> ConvertOldServerRecord(std::string_view bytes) {
  if (bytes.size() < static_cast<std::size_t>(kOldServerRecordSize)) return std::nullopt;
  const char kind = bytes[0];
  if (kind < '1' || kind > '3') return std::nullopt;
  auto port = ParsePort(FixedText(bytes.substr(38, 6)));
  if (!port) return std::nullopt;
  ServerRecord r;
  // The older layout keeps the kind as a digit: '2' becomes 2, kServerQuote. A proxy converted
  // here has no user, password or type.
  r.kind = static_cast<std::uint8_t>(kind - '0');
  r.name = plat::GbkToUtf8(plat::GbkTruncate(TrimText(FixedText(bytes.substr(1, 21))), 20));
  r.address = plat::GbkToUtf8(plat::GbkTruncate(FixedText(bytes.substr(22, 16)), 15));
  r.port = *port;
  return r;
}

std::string ProxyTypeText(std::uint8_t type) {
  switch (type) {
    case 1: return "Socket5";
    case 2: return "Http";
    case 3: return "Ftp";
    default: return "";
  }
}

std::uint8_t ProxyTypeOf(std::string_view text) {
  // A new type needs this upper bound raised as well as a case in ProxyTypeText.
  for (std::uint8_t t = 1; t <= 3; ++t)
    if (text == ProxyTypeText(t)) return t;
  return 0;
}

ServerList LoadServerList(const std::string& datFile) {
  ServerList list;
  std::vector<std::string> raw;
  if (!LoadRecordList(raw, kServerRecordSize, datFile)) return list;
  const std::string psd = PasswordFile(datFile);
  for (std::size_t i = 0; i < raw.size(); ++i) {
    ServerRecord r = DecodeServerRecord(raw[i]);
    if (r.kind == kServerProxy) {
      const std::string clear = r.password;
      // The key counts all records, not just proxies: behind one trade server the first proxy
      // reads key "1". A clear password from the record is used only when the password file has
      // none.
      r.password = plat::IniGetString(psd, kPasswordSection, std::to_string(i), "");
      if (r.password.empty() && !clear.empty()) r.password = CryptSavedPassword(clear);
    }
    list.push_back(std::move(r));
  }
  return list;
}

bool SaveServerList(const ServerList& list, const std::string& datFile) {
  std::vector<std::string> raw;
  plat::IniPairs passwords;
  for (const ServerRecord& r : list) {
    if (r.kind == kServerProxy && !r.password.empty())
      passwords.emplace_back(std::to_string(raw.size()), r.password);
    raw.push_back(EncodeServerRecord(r));
  }
  // The records go first; if that fails, the password file is left as it was.
  if (!SaveRecordList(raw, kServerRecordSize, datFile)) return false;
  const std::string psd = PasswordFile(datFile);
  if (passwords.empty()) {
    // A leftover file would give its entries to whatever proxies later take those positions.
    if (plat::FileExists(psd)) plat::RemoveFile(psd);
    return true;
  }
  return plat::IniWriteSection(psd, kPasswordSection, passwords);
}

ServerList LoadOldServerList(const std::string& datFile) {
  ServerList list;
  std::vector<std::string> raw;
  if (!LoadRecordList(raw, kOldServerRecordSize, datFile)) return list;
  for (const std::string& bytes : raw)
    if (auto r = ConvertOldServerRecord(bytes)) list.push_back(std::move(*r));
  return list;
}

namespace {

// A file already in the current layout (its first kind a byte 1-3, not a digit) is never
// converted again: read as 44-byte records it would come out empty or garbled.
bool IsCurrentLayout(const std::string& datFile) {
  const std::optional<std::string> head = plat::ReadFileBytes(datFile, 1);
  const auto size = plat::FileSizeOf(datFile);
  // The size alone cannot decide: 396 bytes are four records of 99 or nine of 44, so the first
  // byte is checked too.
  if (!head || head->empty() || !size || *size % kServerRecordSize != 0) return false;
  return (*head)[0] >= 1 && (*head)[0] <= 3;
}

}  // namespace

ServerList ReadServerListFile(const std::string& datFile, bool& newServer) {
  if (!newServer) {
    if (!IsCurrentLayout(datFile)) SaveServerList(LoadOldServerList(datFile), datFile);
    newServer = true;
  }
  return LoadServerList(datFile);
}

// Only the stored name is trimmed, so the text must come without outer blanks. The pointer leads
// into the list and holds until the list changes.
const ServerRecord* FindServer(const ServerList& list, std::uint8_t kind, std::string_view name) {
  for (const ServerRecord& r : list)
    if (r.kind == kind && TrimText(r.name) == name) return &r;
  return nullptr;
}

}  // namespace corvord
