// Writes Deltrex.ini of a program folder for the simulated back end: the trade site (with its
// returns port) and the price site on 127.0.0.1 in the stored-text form, the packet key, the
// upgrade public key of the back end's signing key, and its SOCKS5 proxy set up but not in use.
// The back end's "key=value" lines (as deltrex_sim prints them, under a [Ports] line) come from --ports.
// The demo client's self-selected quote list starts with the contracts the back end picked, so
// the board shows quotes at the first start.
//
//   deltrex_demo_folder --folder DIR --ports FILE [--cipher-key KEY] [--client N]
#include <cstdio>
#include <string>

#include "onlinetrade/main/deltrex_ini.h"
#include "platform/files.h"
#include "platform/profile.h"
#include "platform/text.h"

namespace {

int Fail(const std::string& text) {
  std::fprintf(stderr, "deltrex_demo_folder: %s\n", text.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  std::string folder, portsFile, cipherKey(deltrex::kDefaultSessionCipherKey), client = "10001";
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string a = argv[i];
    if (a == "--folder") folder = argv[i + 1];
    else if (a == "--ports") portsFile = argv[i + 1];
    else if (a == "--cipher-key") cipherKey = argv[i + 1];
    else if (a == "--client") client = argv[i + 1];
    else return Fail("unknown option " + a);
  }
  if (folder.empty() || portsFile.empty() || argc % 2 == 0)
    return Fail("usage: --folder DIR --ports FILE [--cipher-key KEY] [--client N]");
  if (client.empty() || client.find_first_not_of("0123456789") != std::string::npos) return Fail("bad client " + client);
  if (folder.back() != '/') folder += '/';
  // The back end's lines under one section, as the script hands them over.
  auto port = [&](const char* key) { return plat::IniGetString(portsFile, "Ports", key, ""); };
  for (const char* key : {"trade", "returns", "price", "socks5", "upgrade_key"})
    if (port(key).empty()) return Fail(std::string("the back end named no ") + key + " in " + portsFile);
  if (!plat::MakeDirs(folder)) return Fail("cannot make " + folder);

  const std::string ini = folder + "Deltrex.ini";
  deltrex::WriteSites(ini, "Address", {{"模拟交易", "127.0.0.1", port("trade"), port("returns")}});
  deltrex::WriteSites(ini, "PriceAddress", {{"模拟行情", "127.0.0.1", port("price"), ""}});
  deltrex::ProxySettings proxy;
  proxy.host = "127.0.0.1";
  proxy.port = port("socks5");
  proxy.userCheck = true;
  proxy.user = "proxy";
  proxy.password = "proxy123";   // the simulated proxy's own account
  deltrex::WriteProxySettings(ini, proxy);
  bool ok = plat::IniWriteString(ini, "PriceAddress", "Index", "1");
  ok = plat::IniWriteString(ini, "Param", "SessionCipherKey", cipherKey) && ok;
  ok = plat::IniWriteString(ini, "Upgrade", "PublicKey", port("upgrade_key")) && ok;
  if (!ok || deltrex::ReadSites(ini, "Address").size() != 1) return Fail("cannot write " + ini);

  std::string picks = port("picks"), lines;
  for (std::size_t at = 0; at < picks.size();) {
    std::size_t end = picks.find(',', at);
    if (end == std::string::npos) end = picks.size();
    // Each pick is a row of the chosen list, code and name, and the file is GBK text.
    if (end > at) lines += plat::Utf8ToGbk(picks.substr(at, end - at)) + "\r\n";
    at = end + 1;
  }
  if (!lines.empty()) {
    const std::string clientDir = folder + client + "/";
    if (!plat::MakeDirs(clientDir) || !plat::WriteFileAtomic(clientDir + "SelectPriceCode.ini", lines))
      return Fail("cannot write " + clientDir + "SelectPriceCode.ini");
  }
  return 0;
}
