// Deltrex.ini, the terminal's machine-wide settings beside the program: trade and price sites,
// the proxy, the login options and the packet key. Site addresses and the proxy password are
// kept in the stored-text form; the proxy password is protected for the user inside it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "onlinetrade/protocol/trade_defs.h"

namespace deltrex {

inline constexpr int kMaxSites = 64;

// The settings file beside the program (an existing file in another case is found).
std::string SettingsFilePath();

// Booleans are written "1"/"0" and read as any non-zero integer.
bool IniBool(const std::string& file, std::string_view section, std::string_view key, bool def);
void IniWriteBool(const std::string& file, std::string_view section, std::string_view key, bool value);

// One site as the settings dialog lists it; ports are texts (empty when the file has none).
struct SiteRow {
  std::string name;
  std::string address;   // plain; empty when the stored form does not unscramble
  std::string serverPort;
  std::string udpPort;   // trade sites only
  bool operator==(const SiteRow&) const = default;
};

// "Address" (trade sites) or "PriceAddress": each n = 1..64 whose "IP"+n exists, in order.
std::vector<SiteRow> ReadSites(const std::string& file, std::string_view section);
// Deletes every numbered site of the section and writes the rows as 1..k without gaps;
// price sites get no "UdpPort" keys.
void WriteSites(const std::string& file, std::string_view section, const std::vector<SiteRow>& rows);

struct ProxySettings {
  bool use = false;        // "UseProxy" "1"
  bool socks4 = false;     // "ProxyType" "2"
  std::string host, port;  // "ProxyIp", "ProxyPort"
  bool userCheck = false;  // "UserCheck" "1"
  std::string user;        // "UserName"
  std::string password;    // "UserPassword", plain in memory
};
ProxySettings ReadProxySettings(const std::string& file);
void WriteProxySettings(const std::string& file, const ProxySettings& proxy);

// The stored proxy password: the stored-text form around the user's protected value; an older
// file's scrambled plain text and a plain text that does not unscramble are read as they are.
std::string StoreProxyPassword(std::string_view plain);
std::string ReadStoredProxyPassword(std::string_view stored);

// [INIVersion] LastDate, default 20070516, as decimal text.
std::string GetIniVersionDate(const std::string& file);

// [Param] "SessionCipherKey": the key of ciphers '1' and '2' that the back end holds too; a
// file without it gets the deployment's value written.
inline constexpr std::string_view kDefaultSessionCipherKey = "Hx7#pQ2k";
std::string ReadSessionCipherKey(const std::string& file);

// The connection settings of trade site `index` (1-based) with its price site and the proxy,
// into the session record.
void ReadConnectParameters(const std::string& file, int index, TROperator& op);

}  // namespace deltrex
