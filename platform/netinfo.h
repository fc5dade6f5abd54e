// Stands in for GetAdaptersInfo as the programs use it: the network adapters with their IPv4
// addresses and hardware addresses, and the hardware address of the first adapter.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace plat {

// The six-byte hardware address of the first network interface (in interface order) that is not
// the loopback and has a non-zero address; nullopt when there is none.
std::optional<std::array<std::uint8_t, 6>> FirstAdapterMac();

// One adapter: its IPv4 addresses in dotted form, in the order the system lists them, and its
// hardware address (length 0 when it has none).
struct AdapterInfo {
  std::string name;
  std::vector<std::string> ipv4;
  std::array<std::uint8_t, 8> mac{};
  int macLength = 0;
};

// Every adapter but the loopback, in interface order; nullopt when the system refused the list.
std::optional<std::vector<AdapterInfo>> ListAdapters();

}  // namespace plat
