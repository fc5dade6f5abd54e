// zen_demo_deploy: writes the demo's program folder for zenterm against the simulated quote
// servers whose "name=port" lines are in the ports file. The quote account's password comes on
// standard input (one line), so that it shows in no command line. With --defaults it writes only
// what every program folder needs (the build does, for the install).
#include <QCoreApplication>
#include <cstdio>
#include <iostream>
#include <string>

#include "demo/demo_deployment.h"
#include "demo/demo_trade_settings.h"
#include "platform/files.h"

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: zen_demo_deploy --root DIR --ports FILE [--user NAME] [--adapter LIB]  (password on stdin)\n"
               "       zen_demo_deploy --defaults DIR\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  std::string root, portsFile, user = "demo";
  std::string defaults, adapter;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (i + 1 >= argc) return Usage();
    if (a == "--defaults") {
      defaults = argv[++i];
    } else if (a == "--root") {
      root = argv[++i];
    } else if (a == "--ports") {
      portsFile = argv[++i];
    } else if (a == "--user") {
      user = argv[++i];
    } else if (a == "--adapter") {
      adapter = argv[++i];
    } else {
      return Usage();
    }
  }
  if (!defaults.empty()) {
    std::string error;
    if (zenterm::WriteProgramFolderDefaults(defaults, &error)) return 0;
    std::fprintf(stderr, "zen_demo_deploy: %s\n", error.c_str());
    return 1;
  }
  if (root.empty() || portsFile.empty()) return Usage();

  const std::optional<std::string> lines = plat::ReadFileBytes(portsFile, 1 << 16);
  const std::optional<zenterm::DemoServer> server = lines ? zenterm::ParseServerPorts(*lines) : std::nullopt;
  if (!server) {
    std::fprintf(stderr, "zen_demo_deploy: no server ports in %s\n", portsFile.c_str());
    return 1;
  }
  zenterm::DemoLogin login{user, {}};
  std::getline(std::cin, login.password);
  std::string error;
  if (!zenterm::WriteDemoDeployment(root, *server, login, &error)) {
    std::fprintf(stderr, "zen_demo_deploy: %s\n", error.c_str());
    return 1;
  }
  // The trading adapter's server, key and tag, when the trade back end runs beside the quotes.
  if (const auto trade = zenterm::ParseTradeServer(*lines); trade && !zenterm::WriteTradeSettings(root, *trade, &error)) {
    std::fprintf(stderr, "zen_demo_deploy: %s\n", error.c_str());
    return 1;
  }
  if (!adapter.empty() && !zenterm::InstallTradeAdapter(root, adapter, &error)) {
    std::fprintf(stderr, "zen_demo_deploy: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
