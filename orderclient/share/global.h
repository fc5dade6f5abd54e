// The process-wide state of the order terminal that every unit reads: the configuration values,
// the five exchanges, the server's protocol version and the trade link's addresses; and the small
// questions asked everywhere about them (user activity, closed exchanges, protocol level).
// Written on the main thread (the data module, the login, the option dialogs), read there.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "orderclient/share/config_values.h"
#include "platform/wintypes.h"

namespace corvord {

// One exchange's state (group 3, exchange states); five of them, by exchange code 1-5.
struct TTrade {
  std::string Key;              // the exchange code
  char Trade = '\0';
  std::string MarketName;
  char MarketStatusId = '\0';   // '7': closed for the day
  std::string Date;
  std::string Time;
  std::string StateText;
  double ClockOffset = 0;       // exchange clock minus local clock, in days
  std::int32_t OpenFillVolume = 0;
  std::int32_t OpenWarningsShown = 0;
  std::int32_t SelfTradeCount = 0;
  std::uint8_t Spare = 0;
};

// The Config.ini values read here (section "系统设置").
struct TSystemSettings {
  int MaxRefCount = 5000;
  int ListMaxCount = 5000;
  bool IsDemo = false;
};

struct TGlobal {
  std::array<TTrade, 5> Trades;       // exchange code c at Trades[c - '1']
  std::string ProtocolVersion;        // FID 9 of the login reply
  std::string LoginAddress;           // the address the trade requests report
  std::string TradeLocalAddress;      // the trade link's local IPv4 address
  TSystemSettings Settings;
  TConfig Config;                     // Config.ini, read when the data module is made
  plat::LPARAM LastMousePos = 0;
};

// The one instance, from program start to exit.
TGlobal& Global();

// The record of an exchange code '1'-'5'; nullptr for any other code.
TTrade* ExchangeOf(char code);

// Keys, mouse buttons and the wheel; a mouse move only when the pointer moved since the last one.
bool IsUserInputMessage(plat::UINT message, plat::LPARAM lParam);

// Seconds since local midnight plus the exchange's clock offset; a code that is not a digit
// counts as '1'. The form with the local time of day given is for callers that hold one.
double ExchangeTime(char code);
double ExchangeTime(char code, double localSecondsOfDay);
// The exchange reported "closed" (state '7') and its clock is past the day's end: 15:00:03 for
// '1', '2', '3' and '5', 15:15:03 for '4' and any other code.
bool IsExchangeClosed(char code);
bool IsExchangeClosed(char code, double localSecondsOfDay);

// The server speaks protocol 2.2 or later: versions compare field by field as numbers, so 2.10
// and 10.0 are later than 2.2; an empty or non-numeric version is not.
bool ProtocolAtLeast22();
bool VersionAtLeast(std::string_view version, std::string_view least);
// -1, 0, 1 comparing "a.b.c.d" field by field as numbers (missing fields are 0); a text that
// is not such a version compares below every version.
int CompareVersions(std::string_view a, std::string_view b);

// The hardware address reported with an address: twelve upper-case hex digits of the adapter
// that holds it, else of the first adapter; empty when the address is no IPv4 address or the
// machine has no adapter.
std::string MacOfAddress(std::string_view ipv4);
// The login address and its hardware address, "addr MAC": what the login and trade requests send.
std::string LocalAddressText();
// The hardware address of the trade link's local address (true) or of the login address.
std::string GetLocalMac(bool ofTradeLink);

}  // namespace corvord
