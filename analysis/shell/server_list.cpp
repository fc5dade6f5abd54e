/*
 * Carries the server list, the selected server, the account and the proxy settings between plain
 * structs and the two SERVER.INI files. The program folder's file holds the list and the selected
 * server, the user folder's the account and proxy. Functions open the files anew on each call, so
 * only a ServerList in memory holds unsaved edits, and they last only if Save is called.
 * MoveOldServerValues has to run before ReadAccount and ReadProxyChoice, which look in the user
 * file alone. Passwords go through ReadStoredPassword and WriteStoredPassword, apart from the
 * other keys.
 */
#include "analysis/shell/server_list.h"

#include <algorithm>
#include <cstdio>

#include "analysis/core/secret_wipe.h"
#include "analysis/core/stored_password.h"
#include "analysis/core/user_settings.h"
#include "platform/profile.h"
#include "platform/text.h"

namespace zenterm {
namespace {

constexpr char kRight[] = "RIGHT";
// The same section name serves both files: in the program folder it holds the selected server and
// NOJH, in the user folder the account (UserName, Password, SavePass) and the Version that marks a
// finished move.
constexpr char kServer[] = "Server";
constexpr char kProxy[] = "ProxyServer";

std::string ProgramIni() { return ProgramFile(".\\SERVER.INI"); }
std::string UserIni(const UtilSettings& settings) { return UserFile(settings, "SERVER.INI"); }

// Entry numbers are appended from 0, so Key("svrport", 3) is "svrport3". The longest name used,
// "loginport" with two digits, fits the buffer easily.
std::string Key(const char* name, int i) {
  char key[32];
  std::snprintf(key, sizeof key, "%s%d", name, i);
  return key;
}

std::uint16_t PortOf(int value) { return static_cast<std::uint16_t>(value); }

// A value of the program folder's section moves to the user file and is blanked there; def is
// what the user file gets when neither file has one.
struct MovedKey {
  const char* key;
  const char* def;
};

// A user file without a Version counts as 0 and needs the move. With 1 there and 3 in the program
// folder it is needed again; afterwards both say 3 and the answer is false.
bool NeedsMove(const UtilSettings& settings, const std::string& section) {
  const int userVersion = plat::IniGetInt(UserIni(settings), section, "Version", 0);
  return userVersion <= 0 || userVersion < plat::IniGetInt(ProgramIni(), section, "Version", 0);
}

// Has to read the old password first, because the loop below blanks it in the program file along
// with the other keys.
void MoveSection(const UtilSettings& settings, const std::string& section, std::initializer_list<MovedKey> keys, bool savePassword) {
  // Clear text or protected, whatever the old file held; it is written protected only.
  const std::string password = ReadStoredPassword(ProgramIni(), section, "Password");
  plat::IniFile user(UserIni(settings));
  plat::IniFile program(ProgramIni());
  for (const MovedKey& k : keys) {
    // A value the program folder does not have never blanks one the user file has.
    const std::string value = program.GetString(section, k.key, "");
    // Password is in the key list only so that it gets blanked in the program file. Copying it
    // here would put the old file's raw text, perhaps clear, into the user file.
    if (std::string_view(k.key) != "Password") {
      if (!value.empty()) {
        user.SetString(section, k.key, value);
      } else if (user.GetString(section, k.key, "").empty()) {
        // Reached only when both files lack the value, so a setting the user already has is kept.
        user.SetString(section, k.key, k.def);
      }
    }
    program.SetString(section, k.key, "");
  }
  // The user file takes the program folder's version (at least 1): with "1" alone, a program
  // folder of a higher version would move its blanked values again at every start.
  user.SetInt(section, "Version", std::max(1, program.GetInt(section, "Version", 0)));
  program.Save();
  user.Save();
  // With no old password to bring over, whatever password the user file already has stays.
  if (password.empty()) return;
  // If the password must not be kept, or storing it fails, the user file's key is blanked so that
  // no earlier password is left beside the moved user name.
  if (!savePassword || !WriteStoredPassword(UserIni(settings), section, "Password", password)) {
    plat::IniWriteString(UserIni(settings), section, "Password", "");
  }
}

}  // namespace

// The limit counts GBK bytes, not UTF-8 ones: "电信主站" takes 8 bytes in GBK, so a limit of 7 leaves
// "电信主".
std::string CutText(std::string_view utf8, std::size_t n) {
  return plat::GbkToUtf8(plat::GbkTruncate(plat::Utf8ToGbk(utf8), n));
}

std::uint16_t ParsePort(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  unsigned value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = value * 10 + static_cast<unsigned>(text[i] - '0');
    // Checked after every digit, so value never grows far enough to overflow, however long the
    // text. "65535" passes, "65536" gives 0, and "80abc" gives 80 because the loop ends at the
    // first non-digit.
    if (value > 65535) return 0;
  }
  return static_cast<std::uint16_t>(value);
}

ServerList ServerList::Load() {
  ServerList list;
  plat::IniFile ini(ProgramIni());
  for (int i = 0; i < kMaxServers; ++i) {
    ServerEntry e;
    e.network = static_cast<std::uint8_t>(ini.GetInt(kRight, Key("Network", i), kNetworkTelecom));
    e.port = PortOf(ini.GetInt(kRight, Key("svrport", i), kDefaultServerPort));
    e.address = CutText(ini.GetString(kRight, Key("svraddr", i), ""), 63);
    e.name = CutText(ini.GetString(kRight, Key("company", i), ""), 31);
    e.loginServer = CutText(ini.GetString(kRight, Key("login", i), ""), 63);
    e.loginPort = PortOf(ini.GetInt(kRight, Key("loginport", i), 0));
    e.gcAddress = CutText(ini.GetString(kRight, Key("GC", i), ""), 63);
    e.gcPort = PortOf(ini.GetInt(kRight, Key("GCPort", i), 0));
    // An incomplete entry ends the list, so entries numbered after a gap are not loaded. Save
    // stops by the same test.
    if (e.address.empty() || e.name.empty()) break;
    list.entries_.push_back(std::move(e));
  }
  return list;
}

bool ServerList::Save(int lastIndex) const {
  plat::IniPairs pairs;
  // IniWriteSection replaces the whole section, so lastindex has to be written together with the
  // entries or it would be lost. Entries beyond a shortened list disappear the same way.
  pairs.emplace_back("lastindex", std::to_string(lastIndex));
  for (int i = 0; i < Count(); ++i) {
    const ServerEntry& e = At(i);
    if (e.address.empty() || e.name.empty()) break;
    pairs.emplace_back(Key("Network", i), std::to_string(e.network));
    pairs.emplace_back(Key("svrport", i), std::to_string(e.port));
    pairs.emplace_back(Key("svraddr", i), e.address);
    pairs.emplace_back(Key("company", i), e.name);
    pairs.emplace_back(Key("login", i), e.loginServer);
    pairs.emplace_back(Key("loginport", i), std::to_string(e.loginPort));
    pairs.emplace_back(Key("GC", i), e.gcAddress);
    pairs.emplace_back(Key("GCPort", i), std::to_string(e.gcPort));
  }
  return plat::IniWriteSection(ProgramIni(), kRight, pairs);
}

int ServerList::Add(int selected, const ServerEntry& typed) {
  if (!CanAdd()) return -1;
  // The new entry takes the selected one's place and pushes it down: with 2 selected, the new one
  // is at 2 and the old one at 3.
  const int at = selected >= 0 && selected < Count() ? selected : 0;
  ServerEntry e = typed;
  if (selected >= 0 && selected < Count()) {
    // The reference must be used up before the insert below, which can move the vector's elements.
    const ServerEntry& was = At(selected);
    e.loginServer = was.loginServer;
    e.loginPort = was.loginPort;
    e.gcAddress = was.gcAddress;
    e.gcPort = was.gcPort;
  }
  entries_.insert(entries_.begin() + at, std::move(e));
  return at;
}

int ServerList::Remove(int i) {
  // An index that is no entry removes nothing, but still yields something to select.
  if (i < 0 || i >= Count()) return Count() > 0 ? 0 : -1;
  entries_.erase(entries_.begin() + i);
  if (entries_.empty()) return -1;
  // The entry that followed now has index i. Removing 2 from three entries leaves 0 and 1, so the
  // selection goes to 0.
  return i < Count() ? i : 0;
}

// Returned as stored, without comparing it with the length of the list.
int ReadLastIndex() { return plat::IniGetInt(ProgramIni(), kRight, "lastindex", 0); }

bool WriteSelectedServer(const ServerEntry& e) {
  // Sets single keys instead of replacing the section, because NOJH lives there too.
  plat::IniFile ini(ProgramIni());
  ini.SetString(kServer, "Address", e.address);
  ini.SetInt(kServer, "Network", e.network);
  ini.SetInt(kServer, "Port", e.port);
  ini.SetString(kServer, "LoginServer", e.loginServer);
  ini.SetInt(kServer, "LoginPort", e.loginPort);
  ini.SetString(kServer, "GC", e.gcAddress);
  ini.SetInt(kServer, "GCPort", e.gcPort);
  return ini.Save();
}

void WriteSelectedNetwork(int network) { plat::IniWriteInt(ProgramIni(), kServer, "Network", network); }

bool DirectLoginMode() { return plat::IniGetInt(ProgramIni(), kServer, "NOJH", 0) != 0; }

void MoveOldServerValues(const UtilSettings& settings) {
  if (NeedsMove(settings, kServer)) {
    // Must be read before MoveSection, which blanks SavePass in the program file. A missing key
    // counts as yes.
    const bool save = plat::IniGetInt(ProgramIni(), kServer, "SavePass", 1) != 0;
    MoveSection(settings, kServer, {{"UserName", ""}, {"Password", ""}, {"SavePass", "1"}}, save);
  }
  if (NeedsMove(settings, kProxy)) {
    // A proxy without a stored password gets none (not a made-up one).
    MoveSection(settings, kProxy,
                {{"UseProxy", "0"}, {"Address", ""}, {"Port", "0"}, {"CertUser", "0"}, {"UserName", ""},
                 {"Password", ""}, {"GreenWay", "0"}},
                true);
  }
}

AccountChoice ReadAccount(const UtilSettings& settings, bool withPassword) {
  AccountChoice a;
  a.userName = CutText(plat::IniGetString(UserIni(settings), kServer, "UserName", ""), 31);
  // Without withPassword the field stays empty, which AccountProblem would report as a missing
  // password.
  if (withPassword) a.password = CutText(ReadStoredPassword(UserIni(settings), kServer, "Password"), 31);
  a.savePass = plat::IniGetInt(UserIni(settings), kServer, "SavePass", 1) != 0;
  return a;
}

void WriteAccount(const UtilSettings& settings, UnsavedQuoteAccount& unsaved, const AccountChoice& a,
                  bool accountLibrary) {
  const std::string ini = UserIni(settings);
  plat::IniFile file(ini);
  file.SetInt(kServer, "SavePass", a.savePass ? 1 : 0);
  file.SetString(kServer, "UserName", CutText(a.userName, 31));
  file.Save();
  // With the account library the password counts as empty, so the else branch below clears both
  // the stored and the unsaved one.
  const std::string password = accountLibrary ? std::string() : CutText(a.password, 31);
  // The password ends up in one place at most: stored with the unsaved copy cleared, or held in
  // unsaved with the stored key blanked.
  if (a.savePass && !password.empty()) {
    WriteStoredPassword(ini, kServer, "Password", password);
    unsaved.SetUnsavedPassword("");
  } else {
    plat::IniWriteString(ini, kServer, "Password", "");
    unsaved.SetUnsavedPassword(password);
  }
}

std::string AccountProblem(const AccountChoice& a, bool accountLibrary) {
  if (a.userName.empty()) return "请输入用户名。  ";
  if (a.password.empty()) return "请输入密码。  ";
  // Limits are in GBK bytes. For a login name of at most 15, seven Chinese characters (14 bytes)
  // pass and eight (16) are refused.
  const std::size_t userMax = accountLibrary ? kLibraryAccountBytes : kLoginUserNameBytes;
  const std::size_t passwordMax = accountLibrary ? kLibraryAccountBytes : kLoginPasswordBytes;
  auto tooLong = [](const char* what, std::size_t max) {
    return std::string(what) + "过长，最多" + std::to_string(max) + "个字节（一个汉字占两个字节）。  ";
  };
  if (plat::Utf8ToGbk(a.userName).size() > userMax) return tooLong("用户名", userMax);
  std::string password = plat::Utf8ToGbk(a.password);
  const bool longPassword = password.size() > passwordMax;
  // The converted copy is wiped before either return, which is why the comparison is kept in a
  // bool first.
  WipeSecret(password);
  if (longPassword) return tooLong("密码", passwordMax);
  return {};
}

ProxyChoice ReadProxyChoice(const UtilSettings& settings) {
  const std::string ini = UserIni(settings);
  ProxyChoice p;
  p.useProxy = plat::IniGetInt(ini, kProxy, "UseProxy", 0);
  p.address = CutText(plat::IniGetString(ini, kProxy, "Address", ""), 127);
  p.port = PortOf(plat::IniGetInt(ini, kProxy, "Port", kDefaultProxyPort));
  p.certUser = plat::IniGetInt(ini, kProxy, "CertUser", 1) != 0;
  p.userName = plat::IniGetString(ini, kProxy, "UserName", "");
  p.password = ReadStoredPassword(ini, kProxy, "Password");
  p.greenWay = plat::IniGetInt(ini, kProxy, "GreenWay", 0) != 0;
  return p;
}

void WriteProxyChoice(const UtilSettings& settings, const ProxyChoice& p) {
  const std::string ini = UserIni(settings);
  plat::IniFile file(ini);
  file.SetInt(kProxy, "GreenWay", p.greenWay ? 1 : 0);
  const bool proxy = p.useProxy >= 1 && p.useProxy <= 3;
  file.SetInt(kProxy, "UseProxy", proxy ? p.useProxy : 0);
  // With no proxy, the address, user, port and password already in the file are left alone, so
  // they are there again when a proxy is next chosen.
  if (proxy) {
    file.SetString(kProxy, "Address", CutText(p.address, 127));
    file.SetString(kProxy, "UserName", p.userName);
    file.SetInt(kProxy, "Port", p.port);
    file.SetInt(kProxy, "CertUser", p.certUser ? 1 : 0);
  }
  file.Save();
  // Stored after file.Save(), since it writes to the same ini file by path and not through the
  // open IniFile.
  if (proxy) WriteStoredPassword(ini, kProxy, "Password", p.password);
}

bool ReadDownEach(const UtilSettings& settings) {
  return plat::IniGetInt(UserFile(settings, "SETTING.INI"), "Parameter", "DownEach", 1) != 0;
}

void WriteDownEach(const UtilSettings& settings, bool on) {
  plat::IniWriteInt(UserFile(settings, "SETTING.INI"), "Parameter", "DownEach", on ? 1 : 0);
}

}  // namespace zenterm
