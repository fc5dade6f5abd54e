// The program folder of the demo: zenterm against the simulated quote servers on this machine,
// as the run script and the end-to-end test make it. Under the root: bin/ the program folder
// (SERVER.INI with the one server, version.txt, the skin of demo_skin.h), cfg/ the shared configuration
// (SETTING.INI, UserPath.INI naming user/; the servers write mkinfo.cfg and systime.dat there)
// and user/ the user folder with the quote account, its password in the per-user protected form.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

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

// The ports from the "dispatcher=P", "info=P" and "realtime=P" lines the simulated servers
// print; nullopt when one is missing or not a port.
std::optional<DemoServer> ParseServerPorts(std::string_view lines);

// Writes the deployment's files below root (made when missing); false with the reason in
// *error when one cannot be written or the password cannot be protected.
bool WriteDemoDeployment(const std::string& root, const DemoServer& server, const DemoLogin& login,
                         std::string* error);

}  // namespace zenterm
