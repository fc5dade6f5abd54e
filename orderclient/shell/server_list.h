// The server list of the login window: trade servers, quote servers and proxies kept in
// ServerList.dat as 99-byte records (the older 44-byte records are converted once). A proxy's
// password is never written into its record: the record's password field stays empty and the
// protected password is kept beside the list, in ServerList.psd, by the record's position.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corvord {

enum : std::uint8_t { kServerTrade = 1, kServerQuote = 2, kServerProxy = 3 };

inline constexpr int kServerRecordSize = 99;
inline constexpr int kOldServerRecordSize = 44;

// In memory the texts are UTF-8; the file holds them as GBK short strings.
struct ServerRecord {
  std::uint8_t kind = 0;
  std::string name;        // at most 20 bytes in the file
  std::string address;     // dotted IPv4, at most 15
  std::int32_t port = 0;
  // Proxies only.
  bool validate = false;
  std::string user;        // at most 16
  std::string password;    // the stored (protected) form, as CryptSavedPassword gives it
  std::uint8_t proxyType = 0;   // 1 "Socket5", 2 "Http", 3 "Ftp"
  std::string domain;      // at most 20
  bool operator==(const ServerRecord&) const = default;
};

using ServerList = std::vector<ServerRecord>;

// One 99-byte record and back (the password field is written empty).
std::string EncodeServerRecord(const ServerRecord& r);
ServerRecord DecodeServerRecord(std::string_view bytes);
// One 44-byte record; nothing for a kind or port that is no number.
std::optional<ServerRecord> ConvertOldServerRecord(std::string_view bytes);

// The proxy type's text and back ("Socket5", "Http", "Ftp"; empty and 0 otherwise).
std::string ProxyTypeText(std::uint8_t type);
std::uint8_t ProxyTypeOf(std::string_view text);

// ServerList.dat and its password file ServerList.psd beside it. Loading a file whose size is
// no multiple of the record size gives an empty list. A clear password found in an older record
// is taken into the protected store.
ServerList LoadServerList(const std::string& datFile);
bool SaveServerList(const ServerList& list, const std::string& datFile);
// The older file read as 44-byte records and converted (records that cannot be converted are
// left out); a missing file gives an empty list.
ServerList LoadOldServerList(const std::string& datFile);
// What the login window does at start: the file converted and written back once (newServer
// false), then read as 99-byte records. newServer becomes true.
ServerList ReadServerListFile(const std::string& datFile, bool& newServer);

// The first record of the kind whose trimmed name equals the text.
const ServerRecord* FindServer(const ServerList& list, std::uint8_t kind, std::string_view name);

}  // namespace corvord
