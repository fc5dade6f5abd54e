// The program folder of the demo, zenterm against the simulated quote servers on this machine, as
// the run script and the end-to-end test make it, and the defaults an install lays out. Under the
// root: bin/ the program folder (SERVER.INI, version.txt, the skin), cfg/ the shared configuration
// (SETTING.INI, the system indicator library ZkIndexS.dat; the demo's UserPath.INI names user/, and
// its servers write mkinfo.cfg and systime.dat there) and, for the demo, user/ the user folder with the quote account, its password
// in the per-user protected form.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zenterm {

struct DemoServer {
  std::string name = "模拟行情";
  std::string address = "127.0.0.1";
  std::uint16_t dispatcher = 0, info = 0, realtime = 0;
};

struct DemoLogin {
  std::string user;
  std::string password;
};

// The "name=value" lines the simulated servers print, in order; other lines are skipped.
std::vector<std::pair<std::string_view, std::string_view>> NameValueLines(std::string_view lines);
// A port value of those lines: a decimal 1..65535 and nothing else.
std::optional<std::uint16_t> ParsePortLine(std::string_view digits);

// The ports from the "dispatcher=P", "info=P" and "realtime=P" lines the simulated servers
// print; nullopt when one is missing or not a port.
std::optional<DemoServer> ParseServerPorts(std::string_view lines);

// What a program folder needs besides the program and its skin, below root (made when missing):
// bin/version.txt, bin/SERVER.INI with an empty server list, cfg/SETTING.INI with the shared
// settings and a colour theme. An install lays these out; false with the reason in *error.
bool WriteProgramFolderDefaults(const std::string& root, std::string* error);

// Writes the demo deployment's files below root (made when missing): the defaults above and the
// demo's own, the system indicator library the build made, the start page cfg/Default.ppg and the
// news types cfg/NewsType.INI among them; false with the reason in *error when one cannot be written or the password cannot
// be protected.
bool WriteDemoDeployment(const std::string& root, const DemoServer& server, const DemoLogin& login,
                         std::string* error);

}  // namespace zenterm
