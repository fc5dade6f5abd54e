// The event codes the adapter posts to the host with WM_TRADE_EVENT, and the builders of the
// records they carry (the layouts are in adapter/exports/trade_event_records.h).
//
// The Build* functions turn one answer line (or push message) into a record; they touch no
// session state, so the host side and the tests can check them without a connection.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "adapter/exports/trade_event_records.h"

namespace kobaltrader {

// Event codes posted with WM_TRADE_EVENT (WPARAM bits 0-15).
enum TradeEventCode : std::uint32_t {
  kEventConnection = 2,
  kEventSettlementReady = 4,
  kEventSettlementConfirmed = 5,
  kEventCancel = 7,
  kEventContract = 8,
  kEventLogin = 9,
  kEventReport = 10,
  kEventPosition = 11,
  kEventTrade = 12,
  kEventOrder = 13,
  kEventPasswordChanged = 14,
  kEventMaxVolume = 15,
  kEventSinglePosition = 16,
  kEventOrderChanged = 21,
  kEventNewFill = 22,
  kEventBank = 23,
  kEventBankBalance = 24,
  kEventTransferDetail = 25,
  kEventBankToFutures = 26,
  kEventFuturesToBank = 27,
  kEventPrompt = 29,        // a text of the trading system for the user: the host shows it in a box
  kEventInformation = 30,   // value 0 asks the host to log in again; never posted for a text
  kEventCfmmc = 35,
};
// Bit 18: the error variant of an event; its LPARAM is an error text block or 0.
inline constexpr std::uint32_t kEventError = 0x40000;

// Copies text into a field of n bytes: at most n - 1 bytes, never a split GBK character, the
// rest NUL.
void PutText(char* field, std::size_t n, std::string_view text);
template <std::size_t N>
void PutText(char (&field)[N], std::string_view text) {
  PutText(field, N, text);
}

// The one-letter mappings of the answers.
char DirectionChar(std::string_view field);                          // '0' stays, else '1'
char OffsetChar(std::string_view field, std::string_view offsetText);  // with the text step
char HedgeChar(std::string_view field);                              // '0' gives '1', else '3'
struct StatusLetter {
  char orderStatus, submitStatus;
  const char* pushText;  // UTF-8
};
StatusLetter StatusOfLetter(char letter);
// "HH:MM:SS" of a number HHMMSS.
std::string ClockText(long hhmmss);

// Built from one answer line of 6019, 6013, 6014, 6018, 6042, 4006 or 6011, or a push message.
CZentrikOrderField OrderFromAnswer(std::string_view line);
CZentrikOrderField OrderFromPush(std::string_view message);
CZentrikTradeField TradeFromAnswer(std::string_view line);
// localTime is "HH:MM:SS", stamped on a fill the server pushed.
CZentrikTradeField TradeFromPush(std::string_view message, std::string_view localTime);
CZentrikPositionField PositionFromAnswer(std::string_view line);
// Whether a position goes to the host at all.
bool PositionIsHeld(const CZentrikPositionField& p);
CZentrikContractField ContractFromAnswer(std::string_view line);
CZentrikTransferBankField BankFromAnswer(std::string_view line);
CZentrikCfmmcField CfmmcFromAnswer(std::string_view line, std::string_view investor);
CZentrikLoginField LoginFromAnswer(std::string_view line, std::string_view investor);

}  // namespace kobaltrader
