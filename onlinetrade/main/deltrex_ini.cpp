/*
 * Reads and writes the site, proxy and key settings in an ini file that callers name by path. Site
 * addresses and the proxy password pass through the stored-text scrambling, and are UTF-8 in
 * memory but GBK inside the scrambled form. The readers go to the file key by key, while the site
 * and proxy writers gather their changes in one IniFile and put them out with a final Save.
 * ReadConnectParameters joins several of these readers to fill the session record for one trade
 * site.
 */
#include "onlinetrade/main/deltrex_ini.h"

#include "onlinetrade/protocol/stored_text.h"
#include "platform/files.h"
#include "platform/profile.h"
#include "platform/protect.h"
#include "platform/text.h"

namespace deltrex {
namespace {

// What a protected value starts with once unscrambled; one that no longer unprotects (another
// user, a changed key) is no password at all rather than the protected text itself.
constexpr std::string_view kProtectedMark = "ZP1:";

std::string Numbered(std::string_view key, int n) { return std::string(key) + std::to_string(n); }

std::string Get(const std::string& file, std::string_view section, std::string_view key, std::string_view def = {}) {
  return plat::IniGetString(file, section, key, def);
}

// Text that does not unscramble gives an empty string, so a damaged address reads as none instead
// of as scrambled bytes.
std::string Unscrambled(std::string_view stored) {
  auto plain = UnscrambleStoredText(stored);
  return plain ? plat::GbkToUtf8(*plain) : std::string();
}

}  // namespace

std::string SettingsFilePath() { return plat::MapPath(plat::ProgramDir() + "Deltrex.ini"); }

bool IniBool(const std::string& file, std::string_view section, std::string_view key, bool def) {
  return plat::IniGetInt(file, section, key, def ? 1 : 0) != 0;
}

void IniWriteBool(const std::string& file, std::string_view section, std::string_view key, bool value) {
  plat::IniWriteString(file, section, key, value ? "1" : "0");
}

std::vector<SiteRow> ReadSites(const std::string& file, std::string_view section) {
  const bool trade = section == "Address";
  std::vector<SiteRow> rows;
  const auto keys = plat::IniKeyNames(file, section);
  // Key names are compared without regard to case, so "ip3" in the file counts as IP3.
  auto exists = [&](const std::string& key) {
    for (const auto& k : keys)
      if (plat::Utf8CompareNoCase(k, key) == 0) return true;
    return false;
  };
  for (int n = 1; n <= kMaxSites; ++n) {
    // A gap is skipped and does not end the scan: with only IP1 and IP3 in the file, the result is
    // two rows, the second being site 3. A row's position is therefore not its number in the file
    // until WriteSites has renumbered the section. The key's presence decides, so a site whose IP
    // value is empty still gives a row.
    if (!exists(Numbered("IP", n))) continue;
    SiteRow r;
    r.name = Get(file, section, Numbered("Name", n));
    r.address = Unscrambled(Get(file, section, Numbered("IP", n)));
    r.serverPort = Get(file, section, Numbered("ServerPort", n));
    if (trade) r.udpPort = Get(file, section, Numbered("UdpPort", n));
    rows.push_back(std::move(r));
  }
  return rows;
}

void WriteSites(const std::string& file, std::string_view section, const std::vector<SiteRow>& rows) {
  const bool trade = section == "Address";
  plat::IniFile ini(file);
  // All the numbers are cleared first, so a list that became shorter leaves no old sites behind
  // for ReadSites to find.
  for (int n = 1; n <= kMaxSites; ++n)
    for (const char* key : {"Name", "IP", "ServerPort", "UdpPort"}) ini.DeleteKey(section, Numbered(key, n));
  int n = 0;
  for (const SiteRow& r : rows) {
    // Rows past the 64th are dropped; ReadSites would not look for them.
    if (++n > kMaxSites) break;
    ini.SetString(section, Numbered("Name", n), r.name);
    ini.SetString(section, Numbered("IP", n), ScrambleStoredText(plat::Utf8ToGbk(r.address)));
    ini.SetString(section, Numbered("ServerPort", n), r.serverPort);
    if (trade) ini.SetString(section, Numbered("UdpPort", n), r.udpPort);
  }
  ini.Save();
}

std::string StoreProxyPassword(std::string_view plain) {
  std::string gbk = plat::Utf8ToGbk(plain);
  if (gbk.empty()) return {};
  // The stored-text form holds 255 bytes: a password too long to protect inside it is kept
  // scrambled alone, never in clear.
  if (auto sealed = plat::Protect(gbk); sealed && sealed->size() <= 255) return ScrambleStoredText(*sealed);
  // Reached when protecting failed or gave more than 255 bytes. The cut counts bytes, not
  // characters.
  if (gbk.size() > 255) gbk.resize(255);
  return ScrambleStoredText(gbk);
}

std::string ReadStoredProxyPassword(std::string_view stored) {
  auto inner = UnscrambleStoredText(stored);
  if (!inner) return plat::GbkToUtf8(stored);   // a plain password in an older file
  // Unscrambled text without the mark is the older form, the password itself. With the mark it
  // goes to Unprotect whole, mark included.
  if (!inner->starts_with(kProtectedMark)) return plat::GbkToUtf8(*inner);
  auto plain = plat::Unprotect(*inner);
  return plain ? plat::GbkToUtf8(*plain) : std::string();
}

ProxySettings ReadProxySettings(const std::string& file) {
  ProxySettings p;
  p.use = Get(file, "Address", "UseProxy", "2") == "1";
  // The proxy values use "1" and "2", not the "1" and "0" of IniWriteBool. A missing ProxyType
  // defaults to "1", which is SOCKS5; any value other than "1" means SOCKS4. The two switches are
  // on only for exactly "1".
  p.socks4 = Get(file, "Address", "ProxyType", "1") != "1";
  p.host = Get(file, "Address", "ProxyIp");
  p.port = Get(file, "Address", "ProxyPort");
  p.userCheck = Get(file, "Address", "UserCheck", "2") == "1";
  p.user = Get(file, "Address", "UserName");
  // The stored password is handled as GBK bytes, so this undoes the GbkToUtf8 that
  // WriteProxySettings applies before saving.
  p.password = ReadStoredProxyPassword(plat::Utf8ToGbk(Get(file, "Address", "UserPassword")));
  return p;
}

void WriteProxySettings(const std::string& file, const ProxySettings& p) {
  plat::IniFile ini(file);
  ini.SetString("Address", "UseProxy", p.use ? "1" : "2");
  ini.SetString("Address", "ProxyType", p.socks4 ? "2" : "1");
  ini.SetString("Address", "ProxyIp", p.host);
  ini.SetString("Address", "ProxyPort", p.port);
  ini.SetString("Address", "UserCheck", p.userCheck ? "1" : "2");
  ini.SetString("Address", "UserName", p.user);
  ini.SetString("Address", "UserPassword", plat::GbkToUtf8(StoreProxyPassword(p.password)));
  ini.Save();
}

std::string GetIniVersionDate(const std::string& file) {
  return std::to_string(plat::IniGetInt(file, "INIVersion", "LastDate", 20070516));
}

std::string ReadSessionCipherKey(const std::string& file) {
  std::string key = Get(file, "Param", "SessionCipherKey");
  // An empty value is treated like a missing key, so reading it also overwrites it in the file
  // with the default.
  if (!key.empty()) return key;
  // A missing file stays missing: the login reports it.
  if (plat::FileExists(file)) plat::IniWriteString(file, "Param", "SessionCipherKey", kDefaultSessionCipherKey);
  return std::string(kDefaultSessionCipherKey);
}

void ReadConnectParameters(const std::string& file, int index, TROperator& op) {
  const std::string i = std::to_string(index);
  op.ServerPort = plat::IniGetInt(file, "Address", "ServerPort" + i, 0);
  op.ServerAddress = Unscrambled(Get(file, "Address", "IP" + i));
  op.UdpServerPort = plat::IniGetInt(file, "Address", "UdpPort" + i, 0);
  // With ExchangeAndPrice on, the price site has the trade site's number; otherwise [PriceAddress]
  // Index names it, as text and "1" by default. For index 3 the keys are ServerPort3 and IP3 when
  // it is on, but ServerPort2 and IP2 when it is off and Index is 2.
  const std::string p = IniBool(file, "Address", "ExchangeAndPrice", false)
                            ? i
                            : Get(file, "PriceAddress", "Index", "1");
  op.PriceServerPort = plat::IniGetInt(file, "PriceAddress", "ServerPort" + p, 0);
  op.PriceServerAddress = Unscrambled(Get(file, "PriceAddress", "IP" + p));

  const ProxySettings proxy = ReadProxySettings(file);
  op.UseProxy = proxy.use;
  if (proxy.use) {
    op.SocksLevel = proxy.socks4 ? "4" : "5";
    op.ProxyHost = proxy.host;
    op.ProxyPort = proxy.port;
    op.ProxyAuth = proxy.userCheck;
    // The file may keep a user and password while the check is off; they are not handed to the
    // session then.
    op.ProxyUser = proxy.userCheck ? proxy.user : std::string();
    op.ProxyPassword = proxy.userCheck ? proxy.password : std::string();
  } else {
    // Clears what an earlier call may have put into the same record. SocksLevel, ProxyHost and
    // ProxyPort keep their previous values, so they mean something only while UseProxy is true.
    op.ProxyAuth = false;
    op.ProxyUser.clear();
    op.ProxyPassword.clear();
  }
}

}  // namespace deltrex
