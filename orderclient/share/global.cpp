#include "orderclient/share/global.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <vector>

#include "platform/clock.h"
#include "platform/netinfo.h"

namespace corvord {

TGlobal& Global() {
  static TGlobal g;
  return g;
}

TTrade* ExchangeOf(char code) {
  if (code < '1' || code > '5') return nullptr;
  return &Global().Trades[static_cast<std::size_t>(code - '1')];
}

bool IsUserInputMessage(plat::UINT message, plat::LPARAM lParam) {
  if ((message >= 0x100 && message <= 0x109) || (message >= 0x201 && message <= 0x20A)) return true;
  if (message != 0x200) return false;
  if (lParam == Global().LastMousePos) return false;
  Global().LastMousePos = lParam;
  return true;
}

double ExchangeTime(char code, double localSecondsOfDay) {
  if (code < '0' || code > '9') code = '1';
  const TTrade* t = ExchangeOf(code);
  return localSecondsOfDay + (t ? t->ClockOffset * 86400.0 : 0.0);
}

double ExchangeTime(char code) {
  plat::DateTime now = plat::LocalNow();
  return ExchangeTime(code, now.hour * 3600.0 + now.minute * 60.0 + now.second + now.millisecond / 1000.0);
}

bool IsExchangeClosed(char code, double localSecondsOfDay) {
  const TTrade* t = ExchangeOf(code < '0' || code > '9' ? '1' : code);
  if (!t || t->MarketStatusId != '7') return false;
  bool early = code == '1' || code == '2' || code == '3' || code == '5';
  double end = early ? 15 * 3600 + 3 : 15 * 3600 + 15 * 60 + 3;
  return ExchangeTime(code, localSecondsOfDay) >= end;
}

bool IsExchangeClosed(char code) {
  plat::DateTime now = plat::LocalNow();
  return IsExchangeClosed(code, now.hour * 3600.0 + now.minute * 60.0 + now.second + now.millisecond / 1000.0);
}

namespace {

// The numeric fields of "a.b.c"; false when a field is not a number.
bool VersionFields(std::string_view v, std::vector<long long>& out) {
  if (v.empty()) return false;
  std::size_t start = 0;
  for (;;) {
    std::size_t dot = v.find('.', start);
    std::string_view field = v.substr(start, dot == std::string_view::npos ? v.npos : dot - start);
    long long n = 0;
    auto [end, ec] = std::from_chars(field.data(), field.data() + field.size(), n);
    if (field.empty() || ec != std::errc() || end != field.data() + field.size() || n < 0) return false;
    out.push_back(n);
    if (dot == std::string_view::npos) return true;
    start = dot + 1;
  }
}

bool IsIPv4(std::string_view s) {
  int parts = 0;
  std::size_t i = 0;
  while (parts < 4) {
    std::size_t j = i;
    int value = 0;
    while (j < s.size() && s[j] >= '0' && s[j] <= '9' && j - i < 3) value = value * 10 + (s[j++] - '0');
    if (j == i || value > 255) return false;
    ++parts;
    if (parts < 4) {
      if (j >= s.size() || s[j] != '.') return false;
      ++j;
    } else if (j != s.size()) {
      return false;
    }
    i = j;
  }
  return true;
}

}  // namespace

bool VersionAtLeast(std::string_view version, std::string_view least) {
  std::vector<long long> have, want;
  if (!VersionFields(version, have) || !VersionFields(least, want)) return false;
  std::size_t n = std::max(have.size(), want.size());
  have.resize(n, 0);
  want.resize(n, 0);
  return have >= want;
}

int CompareVersions(std::string_view a, std::string_view b) {
  std::vector<long long> va, vb;
  bool oka = VersionFields(a, va), okb = VersionFields(b, vb);
  if (!oka || !okb) return oka == okb ? 0 : (oka ? 1 : -1);
  std::size_t n = std::max(va.size(), vb.size());
  va.resize(n, 0);
  vb.resize(n, 0);
  return va < vb ? -1 : va > vb ? 1 : 0;
}

bool ProtocolAtLeast22() { return VersionAtLeast(Global().ProtocolVersion, "2.2"); }

std::string MacOfAddress(std::string_view ipv4) {
  if (!IsIPv4(ipv4)) return {};
  // The adapter that holds the address reports its own hardware address; an address on none
  // (a login address set by hand) reports the first adapter's.
  if (auto adapters = plat::ListAdapters()) {
    for (const plat::AdapterInfo& a : *adapters) {
      if (a.macLength != 6 || std::find(a.ipv4.begin(), a.ipv4.end(), ipv4) == a.ipv4.end()) continue;
      char buf[13];
      std::snprintf(buf, sizeof buf, "%02X%02X%02X%02X%02X%02X", a.mac[0], a.mac[1], a.mac[2], a.mac[3], a.mac[4],
                    a.mac[5]);
      return buf;
    }
  }
  auto mac = plat::FirstAdapterMac();
  if (!mac) return {};
  char buf[13];
  std::snprintf(buf, sizeof buf, "%02X%02X%02X%02X%02X%02X", (*mac)[0], (*mac)[1], (*mac)[2], (*mac)[3], (*mac)[4],
                (*mac)[5]);
  return buf;
}

std::string LocalAddressText() {
  const std::string& addr = Global().LoginAddress;
  return addr + " " + MacOfAddress(addr);
}

std::string GetLocalMac(bool ofTradeLink) {
  return MacOfAddress(ofTradeLink ? Global().TradeLocalAddress : Global().LoginAddress);
}

}  // namespace corvord
