#include "platform/netinfo.h"

#include <cstring>
#include <ifaddrs.h>
#include <linux/if_packet.h>
#include <net/if.h>
#include <sys/socket.h>

namespace plat {

std::optional<std::array<std::uint8_t, 6>> FirstAdapterMac() {
  ifaddrs* list = nullptr;
  if (::getifaddrs(&list) != 0) return std::nullopt;
  std::optional<std::array<std::uint8_t, 6>> found;
  unsigned bestIndex = 0;
  for (ifaddrs* i = list; i; i = i->ifa_next) {
    if (!i->ifa_addr || i->ifa_addr->sa_family != AF_PACKET || (i->ifa_flags & IFF_LOOPBACK)) continue;
    auto* ll = reinterpret_cast<const sockaddr_ll*>(i->ifa_addr);
    if (ll->sll_halen != 6) continue;
    std::array<std::uint8_t, 6> mac;
    std::memcpy(mac.data(), ll->sll_addr, 6);
    if (mac == std::array<std::uint8_t, 6>{}) continue;
    unsigned index = static_cast<unsigned>(ll->sll_ifindex);
    if (!found || index < bestIndex) {
      found = mac;
      bestIndex = index;
    }
  }
  ::freeifaddrs(list);
  return found;
}

}  // namespace plat
