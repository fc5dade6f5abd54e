// The logged-in quote account and the window the quote clients report to. The application
// context holds them, so that the market data core reaches them before and without the frame.
// GUI thread.
#pragma once

#include <cstdint>

#include "platform/wintypes.h"

namespace zenterm {

#pragma pack(push, 1)
struct QuoteUserInfo {
  std::uint8_t marketRights[96];   // bit market * 16 + group, most significant bit first
  std::uint8_t infoRights[16];     // bit category - 1
  char userName[32];               // GBK, zero-terminated
  char password[32];               // GBK, zero-terminated; never logged
};
#pragma pack(pop)
static_assert(sizeof(QuoteUserInfo) == 176);

// The quote account of an application context (AppContext::Account()): the rights the login
// gave, their date and the frame's window the core posts to.
struct QuoteAccount {
  QuoteUserInfo user{};
  // (year - 2000) * 10000 + month * 100 + day.
  std::int32_t rightsDate = 0;
  // 0 while there is none: link events, quote data and answer notices are posted or sent there.
  plat::HWND mainFrame = 0;

  // Takes the bitmaps and the rights date from a 128-byte login answer (dsinfo.dat).
  void SetRights(const std::uint8_t* accountInfo);
  // Market 0-47, group 0-14; false outside.
  bool HasMarketRight(std::uint32_t market, std::uint32_t group) const;
  // Category 1-128; false outside.
  bool HasInfoRight(std::uint32_t category) const;
};

}  // namespace zenterm
