/*
 * Carries the trade back end's details from the servers' printed lines into the adapter's ini
 * file. ParseTradeServer accepts them only as a complete, well-formed set, and WriteTradeSettings
 * stores that set as text without checking it again. InstallTradeAdapter is independent of both
 * and copies the library.
 */
#include "demo/demo_trade_settings.h"

#include <filesystem>
#include <system_error>

#include "demo/demo_deployment.h"
#include "platform/profile.h"

namespace zenterm {
namespace {

bool IsHex(std::string_view s, std::size_t bytes) {
  // Two digits make a byte, so a 140-byte key needs exactly 280 characters.
  if (s.size() != bytes * 2) return false;
  for (char c : s)
    if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

}  // namespace

std::optional<DemoTradeServer> ParseTradeServer(std::string_view lines) {
  DemoTradeServer server;
  for (const auto& [name, value] : NameValueLines(lines)) {
    if (name == "trade") {
      const std::optional<std::uint16_t> port = ParsePortLine(value);
      if (!port) return std::nullopt;
      server.port = *port;
    } else if (name == "trade_key") {
      server.publicKeyHex = value;
    } else if (name == "trade_tag") {
      server.tagHex = value;
    }
  }
  // A line that was absent leaves port 0 or an empty string, which fails here just as a malformed
  // value does.
  if (server.port == 0 || !IsHex(server.publicKeyHex, 140) || !IsHex(server.tagHex, 4)) return std::nullopt;
  return server;
}

bool WriteTradeSettings(const std::string& root, const DemoTradeServer& server, std::string* error) {
  const std::string path = root + "/cfg/Consign.ini";
  plat::IniFile ini(path);
  ini.SetString("qx", "s1", server.name);
  ini.SetString("qx", "s1a", server.address);
  ini.SetString("qx", "s1p", std::to_string(server.port));
  ini.SetString("qx", "PublicKey", server.publicKeyHex);
  ini.SetString("qx", "ServerTag", server.tagHex);
  if (ini.Save()) return true;
  if (error) *error = "cannot write " + path;
  return false;
}

bool InstallTradeAdapter(const std::string& root, const std::string& library, std::string* error) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::create_directories(fs::path(root) / "bin", ec);
  // copy_file sets ec anew, so the result is that of the copy; a bin folder that could not be made
  // shows up as a failed copy.
  fs::copy_file(library, fs::path(root) / "bin" / "libKobaltrader.so", fs::copy_options::overwrite_existing, ec);
  if (ec && error) *error = "cannot copy " + library + ": " + ec.message();
  return !ec;
}

}  // namespace zenterm
