/*
 * Turns the list from getifaddrs into adapter records. That list holds one entry per interface and
 * address family, so an adapter's hardware address (AF_PACKET) and its IPv4 addresses (AF_INET)
 * arrive apart: ListAdapters joins them by interface name, while FirstAdapterMac reads the
 * hardware entries alone. Both skip the loopback, go by interface index and copy what they need
 * before the list is freed.
 */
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
    // The list's own order is not relied on: entries with index 3, then 2, leave the address of 2.
    if (!found || index < bestIndex) {
      found = mac;
      bestIndex = index;
    }
  }
  ::freeifaddrs(list);
  return found;
}

}  // namespace plat

#include <algorithm>
#include <arpa/inet.h>
#include <netinet/in.h>

namespace plat {

std::optional<std::vector<AdapterInfo>> ListAdapters() {
  ifaddrs* list = nullptr;
  if (::getifaddrs(&list) != 0) return std::nullopt;
  struct Found {
    unsigned index;
    AdapterInfo info;
  };
  std::vector<Found> found;
  // Finds or adds the adapter's record. The reference lasts only until the next push_back on
  // found, so callers use it at once.
  auto slot = [&](const char* name) -> AdapterInfo& {
    for (auto& f : found)
      if (f.info.name == name) return f.info;
    found.push_back({::if_nametoindex(name), AdapterInfo{}});
    found.back().info.name = name;
    return found.back().info;
  };
  for (ifaddrs* i = list; i; i = i->ifa_next) {
    if (!i->ifa_addr || !i->ifa_name || (i->ifa_flags & IFF_LOOPBACK)) continue;
    if (i->ifa_addr->sa_family == AF_PACKET) {
      auto* ll = reinterpret_cast<const sockaddr_ll*>(i->ifa_addr);
      AdapterInfo& a = slot(i->ifa_name);
      // sll_addr and mac hold 8 bytes, yet a link may report more: a length of 20 is cut to 8.
      a.macLength = std::min<int>(ll->sll_halen, static_cast<int>(a.mac.size()));
      std::memcpy(a.mac.data(), ll->sll_addr, static_cast<std::size_t>(a.macLength));
    } else if (i->ifa_addr->sa_family == AF_INET) {
      char text[INET_ADDRSTRLEN] = {};
      auto* in = reinterpret_cast<const sockaddr_in*>(i->ifa_addr);
      if (::inet_ntop(AF_INET, &in->sin_addr, text, sizeof text)) slot(i->ifa_name).ipv4.push_back(text);
    }
  }
  ::freeifaddrs(list);
  std::stable_sort(found.begin(), found.end(), [](const Found& a, const Found& b) { return a.index < b.index; });
  std::vector<AdapterInfo> out;
  for (auto& f : found) out.push_back(std::move(f.info));
  return out;
}

}  // namespace plat
