// Stands in for GetAdaptersInfo as the programs use it: the hardware address of the first
// network adapter.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

namespace plat {

// The six-byte hardware address of the first network interface (in interface order) that is not
// the loopback and has a non-zero address; nullopt when there is none.
std::optional<std::array<std::uint8_t, 6>> FirstAdapterMac();

}  // namespace plat
