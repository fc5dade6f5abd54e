// The quote-server list of the connect dialog (".\SERVER.INI" [RIGHT], at most 32 entries),
// the selected server as the quote clients read it ([Server]), and the quote account and
// proxy settings of the user folder's SERVER.INI, with the one-time move of the values that
// older versions kept in the program folder. GUI thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zenterm {

class UnsavedQuoteAccount;
struct UtilSettings;

inline constexpr int kMaxServers = 32;
inline constexpr std::uint16_t kDefaultServerPort = 13130;
inline constexpr std::uint16_t kDefaultProxyPort = 1080;

// Network lines of an entry.
enum : std::uint8_t { kNetworkTelecom = 1, kNetworkUnicom = 2 };

struct ServerEntry {
  std::uint8_t network = kNetworkTelecom;
  std::uint16_t port = kDefaultServerPort;
  std::string address;       // at most 63 bytes
  std::string name;          // at most 31 bytes; shown in the list
  std::string loginServer;   // at most 63 bytes
  std::uint16_t loginPort = 0;
  std::string gcAddress;     // green channel, at most 63 bytes
  std::uint16_t gcPort = 0;

  bool HasGreenChannel() const { return !gcAddress.empty() && gcPort != 0; }
  friend bool operator==(const ServerEntry&, const ServerEntry&) = default;
};

// UTF-8 text cut so that its GBK form has at most n bytes (never half a character).
std::string CutText(std::string_view utf8, std::size_t n);
// A port typed as text: its leading decimal number, 0 when there is none or it is too large.
std::uint16_t ParsePort(std::string_view text);

class ServerList {
 public:
  // Reads [RIGHT] up to the first entry without address or name.
  static ServerList Load();
  // Replaces [RIGHT] with lastindex and the entries (up to one without address or name).
  bool Save(int lastIndex) const;

  int Count() const { return static_cast<int>(entries_.size()); }
  const ServerEntry& At(int i) const { return entries_.at(static_cast<std::size_t>(i)); }
  ServerEntry& At(int i) { return entries_.at(static_cast<std::size_t>(i)); }
  bool CanAdd() const { return Count() < kMaxServers; }
  // Inserts before selected (at the top when selected is not an entry), keeping the login
  // server and green channel of the entry that was selected. The new index, -1 when full.
  int Add(int selected, const ServerEntry& typed);
  // Removes entry i; the index to select afterwards (i, or 0), -1 when the list is empty.
  int Remove(int i);

 private:
  std::vector<ServerEntry> entries_;
};

// ".\SERVER.INI" [RIGHT] lastindex.
int ReadLastIndex();
// Writes the entry as the selected server ([Server] Address, Network, Port, LoginServer,
// LoginPort, GC, GCPort of ".\SERVER.INI").
bool WriteSelectedServer(const ServerEntry& entry);
// Writes [Server] Network of ".\SERVER.INI".
void WriteSelectedNetwork(int network);
// ".\SERVER.INI" [Server] NOJH is set: the information client logs in without a dispatcher.
bool DirectLoginMode();

// Moves the account ([Server]) and proxy ([ProxyServer]) values that an older version kept in
// the program folder's SERVER.INI into the user folder's, once per section: while the user
// file's Version is 0 or below the program folder's. Passwords arrive protected; the program
// folder keeps blank values.
void MoveOldServerValues(const UtilSettings& settings);

struct ProxyChoice {
  int useProxy = 0;            // 0 none, 1 SOCKS 5, 2 SOCKS 4, 3 HTTP
  std::string address;         // at most 127 bytes
  std::uint16_t port = kDefaultProxyPort;
  bool certUser = true;        // "代理需要身份验证"
  std::string userName;
  std::string password;        // never logged
  bool greenWay = false;
};

struct AccountChoice {
  std::string userName;        // at most 31 bytes
  std::string password;        // at most 31 bytes; never logged
  bool savePass = true;
};

// The longest user name and password a login carries (GBK bytes): the information login's
// record, or what the outside account library takes while it verifies the user.
inline constexpr std::size_t kLoginUserNameBytes = 15;
inline constexpr std::size_t kLoginPasswordBytes = 11;
inline constexpr std::size_t kLibraryAccountBytes = 31;
// The message that refuses a typed account before any login: an empty field, or one longer
// than the login carries (it is never cut and sent). Empty when the account can go.
std::string AccountProblem(const AccountChoice& account, bool accountLibrary);

// The user folder's SERVER.INI. The password is read only when asked (not while the outside
// account library verifies the user).
AccountChoice ReadAccount(const UtilSettings& settings, bool withPassword);
// Writes SavePass and UserName; the password is stored (protected) only with savePass and
// without the account library, else removed and kept for this run only (in unsaved).
void WriteAccount(const UtilSettings& settings, UnsavedQuoteAccount& unsaved, const AccountChoice& account,
                  bool accountLibrary);
ProxyChoice ReadProxyChoice(const UtilSettings& settings);
// GreenWay always; with a proxy its kind, address, user, password (protected), port and
// CertUser; without one UseProxy 0.
void WriteProxyChoice(const UtilSettings& settings, const ProxyChoice& proxy);

// "%sSETTING.INI" [Parameter] DownEach: download the market settings at login.
bool ReadDownEach(const UtilSettings& settings);
void WriteDownEach(const UtilSettings& settings, bool on);

}  // namespace zenterm
