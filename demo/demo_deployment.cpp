/*
 * Builds a program folder on disk from a root path and, for the demo, from a server and a login.
 * Both public writers first make the bin and cfg folders and lay down the defaults; the demo
 * writer then adds its own files on top, so the defaults must come first where both write the same
 * file. The parsing functions are a separate path: they turn the simulated servers' printed lines
 * into the port numbers the demo writer later stores. Every writing step reports by bool and an
 * optional error string, and the first failure ends the sequence, leaving the files already
 * written in place.
 */
#include "demo/demo_deployment.h"

#include <charconv>
#include <optional>
#include <string>
#include <vector>

#include "analysis/core/stored_password.h"
#include "analysis/core/theme_colors.h"
#include "analysis/shell/main_frame.h"
#include "demo/demo_skin.h"
#include "demo/demo_start_page.h"
#include "platform/files.h"
#include "platform/profile.h"

namespace zenterm {
namespace {

// One setting for WriteIni. The section is a bare pointer, so it must outlive the Key, as the
// string literals used here do; key and value are owned because some are built at run time.
struct Key {
  const char* section;
  std::string key;
  std::string value;
};

// Sets the keys in the order given, so a repeated section and key ends with the last value, and
// saves once at the end. The error pointer may be null.
bool WriteIni(const std::string& path, const std::vector<Key>& keys, std::string* error) {
  plat::IniFile ini(path);
  for (const Key& k : keys) ini.SetString(k.section, k.key, k.value);
  if (ini.Save()) return true;
  if (error) *error = "cannot write " + path;
  return false;
}

bool WriteFile(const std::string& path, std::string_view bytes, std::string* error) {
  if (plat::WriteFileAtomic(path, bytes)) return true;
  if (error) *error = "cannot write " + path;
  return false;
}

// Works on the text alone: "." and ".." stay as they are. With the current folder /work, "demo"
// becomes "/work/demo", and an empty path becomes "/work/". The user folder's path is later stored
// in UserPath.INI, so a relative root would tie that entry to the folder the program is started
// from.
std::string Absolute(const std::string& path) {
  if (!path.empty() && path[0] == '/') return path;
  std::string dir = plat::CurrentDir();
  if (!dir.empty() && dir.back() != '/') dir += '/';
  return dir + path;
}

// The program's shared settings, copied into the user folder at the first start: the largest
// series, the refresh intervals, the download of the market settings at login, and the dark theme
// with every colour the views read.
std::vector<Key> SharedSettings() {
  std::vector<Key> keys = {
      {"Parameter", "MaxDataRecords", "15000"}, {"Parameter", "SortTime", "30"},
      {"Parameter", "PageTime", "15"},          {"Parameter", "RefreshTime", "30"},
      {"Parameter", "DownEach", "1"},           {"Color0", "Name", "经典黑"},
  };
  // Colour numbers start at 1 and are padded to two digits: 9 gives COLOR09, 10 gives COLOR10. The
  // values are written in decimal.
  for (int n = 1; n <= kThemeColorCount; ++n)
    keys.push_back({"Color0", (n < 10 ? "COLOR0" : "COLOR") + std::to_string(n), std::to_string(DefaultThemeColor(n))});
  return keys;
}

// The root's bin/ and cfg/ folders, ending in '/'.
struct Folders {
  std::string bin, cfg;
};

std::optional<Folders> MakeFolders(const std::string& rootPath, std::string* error) {
  // Trailing slashes are dropped before the folder names are joined on, so "/work/demo//" gives
  // "/work/demo/bin/". The size test keeps a root of "/" from becoming empty.
  std::string root = Absolute(rootPath);
  while (root.size() > 1 && root.back() == '/') root.pop_back();
  Folders f{root + "/bin/", root + "/cfg/"};
  for (const std::string& dir : {f.bin, f.cfg}) {
    if (!plat::MakeDirs(dir)) {
      if (error) *error = "cannot make " + dir;
      return std::nullopt;
    }
  }
  return f;
}

bool WriteDefaults(const Folders& f, std::string* error) {
  // An empty server list: the user adds the servers in the login dialog, or lists them here.
  return WriteFile(f.bin + "version.txt", std::to_string(kZentermVersion), error) &&
         WriteIni(f.bin + "SERVER.INI", {{"RIGHT", "lastindex", "0"}}, error) &&
         WriteIni(f.cfg + "SETTING.INI", SharedSettings(), error);
}

}  // namespace

// The returned views point into the caller's text, which must stay alive as long as they are used.
// Names and values are not trimmed, apart from a carriage return at the line's end.
std::vector<std::pair<std::string_view, std::string_view>> NameValueLines(std::string_view lines) {
  std::vector<std::pair<std::string_view, std::string_view>> out;
  while (!lines.empty()) {
    // Without a final newline, end is npos and substr takes the whole rest; lines then becomes
    // empty, which ends the loop.
    const std::size_t end = lines.find('\n');
    std::string_view line = lines.substr(0, end);
    lines = end == std::string_view::npos ? std::string_view() : lines.substr(end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // The first '=' splits the line, so "a=b=c" gives "a" and "b=c".
    const std::size_t eq = line.find('=');
    if (eq != std::string_view::npos) out.emplace_back(line.substr(0, eq), line.substr(eq + 1));
  }
  return out;
}

std::optional<std::uint16_t> ParsePortLine(std::string_view digits) {
  unsigned value = 0;
  const auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  // The pointer test rejects trailing characters: "80x" parses as 80 but stops at the x. Empty
  // text and numbers too large for unsigned come back as an error code, while 70000 parses and
  // fails the range test.
  if (ec != std::errc() || ptr != digits.data() + digits.size() || value == 0 || value > 65535) return std::nullopt;
  return static_cast<std::uint16_t>(value);
}

std::optional<DemoServer> ParseServerPorts(std::string_view lines) {
  DemoServer server;
  struct Want {
    std::string_view name;
    std::uint16_t* port;
  };
  // Ties each expected name to the field it fills, so a further port needs one more entry here.
  // Unknown names are passed over, and when a name repeats, the last value stays, but one bad
  // value fails the whole parse.
  Want wants[] = {{"dispatcher", &server.dispatcher}, {"info", &server.info}, {"realtime", &server.realtime}};
  for (const auto& [name, value] : NameValueLines(lines)) {
    for (Want& w : wants) {
      if (name != w.name) continue;
      const std::optional<std::uint16_t> port = ParsePortLine(value);
      if (!port) return std::nullopt;
      *w.port = *port;
    }
  }
  // Zero can stand for "not seen" because ParsePortLine never returns it.
  for (const Want& w : wants) {
    if (*w.port == 0) return std::nullopt;
  }
  return server;
}

bool WriteProgramFolderDefaults(const std::string& root, std::string* error) {
  const std::optional<Folders> f = MakeFolders(root, error);
  // The && keeps *f from being read when the folders could not be made; the error text is then
  // already set.
  return f && WriteDefaults(*f, error);
}

bool WriteDemoDeployment(const std::string& rootPath, const DemoServer& server, const DemoLogin& login,
                         std::string* error) {
  const std::optional<Folders> f = MakeFolders(rootPath, error);
  if (!f || !WriteDefaults(*f, error)) return false;
  const std::string& bin = f->bin;
  const std::string& cfg = f->cfg;
  // Cuts the four characters "bin/" off the end: "/work/bin/" becomes "/work/" and then
  // "/work/user/". This relies on MakeFolders ending the path in exactly that.
  const std::string user = bin.substr(0, bin.size() - 4) + "user/";
  for (const std::string& dir : {bin + "skin/default", user}) {
    if (!plat::MakeDirs(dir)) {
      if (error) *error = "cannot make " + dir;
      return false;
    }
  }

  // The program folder's server list with the one server, selected, and the servers' ports; the
  // quote row on the futures of Shanghai and the menu bar's caption.
  const std::string dispatcher = std::to_string(server.dispatcher);
  if (!WriteIni(bin + "SERVER.INI",
                {{"RIGHT", "lastindex", "0"},
                 {"RIGHT", "company0", server.name},
                 {"RIGHT", "svraddr0", server.address},
                 {"RIGHT", "svrport0", dispatcher},
                 {"RIGHT", "Network0", "1"},
                 {"Server", "Address", server.address},
                 {"Server", "Port", dispatcher},
                 {"Server", "Port1", std::to_string(server.info)},
                 {"Server", "Port2", std::to_string(server.realtime)},
                 {"Server", "Network", "1"},
                 {"Server", "NOJH", "0"}},
                error) ||
      !WriteDemoSkin(bin + "skin/default/", error) ||
      !WriteIni(cfg + "SETTING.INI",
                {{"Parameter", "QuoteBoard", "1"},
                 {"Parameter", "QuoteCol", "4"},
                 {"Parameter", "QuoteBlock", "上海期货"},
                 {"PARAMETER", "Caption", "模拟行情演示"}},
                error) ||
      !WriteIni(cfg + "UserPath.INI", {{"Path", "UserPath", user}}, error) ||
      // The demo server's news categories as news types, each with a tab.
      !WriteIni(cfg + "NewsType.INI",
                {{"NEWSTYPE", "ID1", "市场评论"},
                 {"NEWSTYPE", "ID1_BRANCH1", "收评,收评,收盘"},
                 {"NEWSTYPE", "ID2", "早间综述"},
                 {"NEWSTYPE", "ID2_BRANCH1", "金属,金属,铜"},
                 {"NEWSTYPE", "ID3", "交易所公告"},
                 {"NEWSTYPE", "Filter", "7,0,0,0"}},
                error)) {
    return false;
  }
  if (!plat::CopyFileTo(ZEN_SYSTEM_INDEX_LIBRARY, cfg + "ZkIndexS.dat", false)) {
    if (error) *error = "cannot copy the system indicator library " ZEN_SYSTEM_INDEX_LIBRARY " to " + cfg;
    return false;
  }
  if (!WriteDemoStartPage(cfg, error)) return false;

  // The quote account, already in the user's file so that nothing moves it from the program
  // folder; the password only in protected form.
  const std::string account = user + "SERVER.INI";
  if (!WriteIni(account,
                {{"Server", "Version", "1"},
                 {"Server", "UserName", login.user},
                 {"Server", "SavePass", "1"},
                 {"ProxyServer", "Version", "1"},
                 {"ProxyServer", "UseProxy", "0"},
                 {"ProxyServer", "GreenWay", "0"}},
                error)) {
    return false;
  }
  // Kept apart from the WriteIni call above, which would store the password exactly as given.
  if (!WriteStoredPassword(account, "Server", "Password", login.password)) {
    if (error) *error = "cannot store the password in protected form in " + account;
    return false;
  }
  return true;
}

}  // namespace zenterm
