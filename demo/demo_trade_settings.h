// The trading adapter's settings for the demo's simulated trade back end: its address and port
// as server 1 of section qx of cfg/Consign.ini, with the back end's public key and server tag,
// both made per run and printed by the simulated servers as "trade=P", "trade_key=HEX" and
// "trade_tag=HEX" lines.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zenterm {

struct DemoTradeServer {
  std::string name = "模拟交易";
  std::string address = "127.0.0.1";
  std::uint16_t port = 0;
  std::string publicKeyHex;  // DER RSAPublicKey, 140 bytes
  std::string tagHex;        // 4 bytes
};

// nullopt when a line is missing or malformed.
std::optional<DemoTradeServer> ParseTradeServer(std::string_view lines);

// Writes root/cfg/Consign.ini section qx: s1, s1a, s1p, PublicKey and ServerTag; false with the
// reason in *error.
bool WriteTradeSettings(const std::string& root, const DemoTradeServer& server, std::string* error);

// Copies the trading adapter library to root/bin/libKobaltrader.so, beside zenterm, where the
// program loads it from; false with the reason in *error.
bool InstallTradeAdapter(const std::string& root, const std::string& library, std::string* error);

}  // namespace zenterm
