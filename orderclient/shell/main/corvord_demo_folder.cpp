// Lays out a program folder of Corvord for the simulated back end: Config.ini naming the
// simulated trade and quote servers, the remembered demo account with its password protected
// for this user, the UDP quote port and the upgrade hosts with their public key; Comm.ini with the
// server certificate's pin; Data/ServerList.dat; Data/ShowCommodity.dat with the contracts the
// back end names for the quote board, so it shows quotes at the first start; the event sounds
// with Data/SoundParam.dat and the on-screen keyboard's layout; the release notes VerFile.txt that
// the first start shows; the data and log folders. The back end's
// "key=value" lines (as corvord_sim prints them, under a [Ports] line) come from --ports, the password from the first
// line of standard input, so that it never shows on a command line.
//
//   corvord_demo_folder --folder DIR --ports FILE --account ID --udp-port P < password
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>

#include "orderclient/engine/links.h"
#include "orderclient/share/number_text.h"
#include "orderclient/share/shared_utils.h"
#include "orderclient/shell/main/demo_media.h"
#include "orderclient/shell/server_list.h"
#include "platform/files.h"
#include "platform/profile.h"
#include "platform/text.h"

namespace {

using namespace corvord;

int Fail(const std::string& text) {
  std::fprintf(stderr, "corvord_demo_folder: %s\n", text.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  std::string folder, portsFile, account = "80001", udpPort = "6188";
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string a = argv[i];
    if (a == "--folder") folder = argv[i + 1];
    else if (a == "--ports") portsFile = argv[i + 1];
    else if (a == "--account") account = argv[i + 1];
    else if (a == "--udp-port") udpPort = argv[i + 1];
    else return Fail("unknown option " + a);
  }
  if (folder.empty() || portsFile.empty() || argc % 2 == 0)
    return Fail("usage: --folder DIR --ports FILE [--account ID] [--udp-port P] < password");
  // The sounds and the keyboard are named by whole paths.
  std::error_code absent;
  folder = std::filesystem::absolute(folder, absent).lexically_normal().string();
  if (folder.empty() || absent) return Fail("no such folder name");
  if (folder.back() != '/') folder += '/';
  // The back end's lines under one section, as the script hands them over.
  auto port = [&](const char* key) { return plat::IniGetString(portsFile, "Ports", key, ""); };
  for (const char* key : {"trade", "quote", "fingerprint", "upgrade_key", "update_url1", "update_url2"})
    if (port(key).empty()) return Fail(std::string("the back end named no ") + key + " in " + portsFile);
  std::string password;
  if (!std::getline(std::cin, password) || password.empty()) return Fail("no password on standard input");

  const std::string data = folder + "Data/";
  if (!plat::MakeDirs(data) || !plat::MakeDirs(folder + "Log/")) return Fail("cannot make the folders in " + folder);

  const std::string ini = folder + "Config.ini";
  const std::string stored = CryptSavedPassword(password);
  WipeText(password);
  if (stored.empty()) return Fail("the platform cannot protect the password for this user");
  const std::pair<const char*, const char*> system[] = {{"NewServer", "1"},
                                                        {"交易主机名称", "模拟交易"},
                                                        {"行情主机名称", "模拟行情"},
                                                        {"记住帐号", "1"},
                                                        {"用户类型", "0"},
                                                        {"isSave", "1"},
                                                        {"IsDemo", "1"}};
  bool ok = true;
  for (const auto& [key, value] : system) ok = plat::IniWriteString(ini, "系统设置", key, value) && ok;
  ok = plat::IniWriteString(ini, "系统设置", "默认客户帐号", account) && ok;
  ok = plat::IniWriteString(ini, "系统设置", "Psd", stored) && ok;
  ok = plat::IniWriteString(ini, "Link", "SelfAutoOpenCfmmc", "0") && ok;
  // The upgrade hosts are named for the user's own check; none is asked at every start.
  ok = plat::IniWriteString(ini, "Update", "StartUpData", "0") && ok;
  ok = plat::IniWriteString(ini, "Update", "UpdateUrl1", port("update_url1")) && ok;
  ok = plat::IniWriteString(ini, "Update", "UpdateUrl2", port("update_url2")) && ok;
  ok = plat::IniWriteString(ini, "Update", "PublicKey", port("upgrade_key")) && ok;
  ok = plat::IniWriteString(ini, "UdpListenSocket", "Port", udpPort) && ok;
  ok = plat::IniWriteString(ini, "UdpListenSocket", "Interface", "127.0.0.1") && ok;
  ok = plat::IniWriteString(folder + "Comm.ini", "ClientSocket", "ServerCertSHA256", port("fingerprint")) && ok;
  if (!ok) return Fail("cannot write the settings in " + folder);

  ServerRecord trade, quote;
  trade.kind = kServerTrade;
  trade.name = "模拟交易";
  quote.kind = kServerQuote;
  quote.name = "模拟行情";
  trade.address = quote.address = "127.0.0.1";
  // A ports file not written by the back end is refused, not a crash.
  if (!ParseInt(port("trade"), trade.port) || !ParseInt(port("quote"), quote.port) || trade.port <= 0 ||
      quote.port <= 0 || trade.port > 65535 || quote.port > 65535)
    return Fail("the ports in " + portsFile + " are no port numbers");
  if (!SaveServerList({trade, quote}, data + "ServerList.dat")) return Fail("cannot write " + data + "ServerList.dat");

  const std::string board = port("board");
  std::string lines;
  for (std::size_t at = 0; at < board.size();) {
    std::size_t end = board.find(',', at);
    if (end == std::string::npos) end = board.size();
    if (end > at) lines += board.substr(at, end - at) + "\r\n";
    at = end + 1;
  }
  if (!lines.empty() && !plat::WriteFileAtomic(data + "ShowCommodity.dat", lines))
    return Fail("cannot write " + data + "ShowCommodity.dat");
  std::string error;
  if (!demo::WriteSounds(folder, error) || !demo::WriteKeyboard(folder, error)) return Fail(error);

  // The release notes an installation ships beside the program: two heading lines, an empty line,
  // then the entries, newest first, each headed by a line in brackets. GBK like every text file.
  const std::string notes = std::string("Corvord 版本信息\r\n最新的版本在最前面\r\n\r\n[") + kProgramVersion +
                            "]\r\n模拟环境演示版：交易、行情和升级服务器都是本机的模拟服务器。\r\n";
  if (!plat::WriteFileAtomic(folder + "VerFile.txt", plat::Utf8ToGbk(notes)))
    return Fail("cannot write " + folder + "VerFile.txt");
  return 0;
}
