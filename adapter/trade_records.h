// The records the adapter posts to the host with WM_TRADE_EVENT. They cross from the adapter's
// shared library into zenterm, so each is a packed little-endian layout whose size and field
// offsets are fixed; texts are NUL-terminated GBK, NUL-padded, unused bytes zero.
//
// The Build* functions turn one answer line (or push message) into a record; they touch no
// session state, so the host side and the tests can check them without a connection.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kobaltrader {

static_assert(std::endian::native == std::endian::little, "the posted records are little-endian");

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
inline constexpr std::size_t kBlockSize = 512;

#pragma pack(push, 1)
struct CZentrikOrderField {
  char ExchangeCode[8];
  char ContractCode[8];
  char reserved1[8];
  char StatusText[64];
  char OrderNo[13];
  char Direction;
  char OffsetFlag;
  char HedgeFlag;
  char SysOrderNo[21];
  char SubmitStatus;
  char OrderStatus;
  char PriceType;
  double LimitPrice;
  std::int32_t VolumeTotal;
  std::int32_t VolumeTraded;
  std::int32_t VolumeLeft;
  char reserved2[8];
  char InsertTime[9];
  char reserved3[35];
};

struct CZentrikTradeField {
  char ContractCode[8];
  char OrderNo[13];
  char TradeNo[21];
  char Direction;
  char SysOrderNo[21];
  char OffsetFlag;
  char HedgeFlag;
  char reserved1[6];
  double TradePrice;
  std::int32_t TradeVolume;
  char TradeTime[9];
  char reserved2[3];
};

struct CZentrikPositionField {
  char ContractCode[8];
  char PosiDirection;
  char HedgeFlag;
  std::uint8_t PriceMode;
  char reserved;
  std::int32_t Volume;
  double OpenAvgPrice;
  double PositionProfit;
  double ReferencePrice;
};

struct CZentrikContractField {
  char ContractCode[8];
  char ExchangeCode[8];
  char ContractText[16];
  std::int32_t VolumeMultiple;
  std::int32_t Attr6;
  double PriceTick;
  std::int32_t Valid;
  char reserved[4];
};

struct CZentrikTransferBankField {
  char reserved[4];
  char BankId[5];
  char BankName[48];
  char BankKey2[32];
};

struct CZentrikCfmmcField {
  char CompanyId[11];
  char UserId[13];
  std::int32_t KeyId;
  char Password[21];
  char reserved[3];
};

struct CZentrikMaxVolumeField {
  char ContractCode[8];
  char Direction;
  char OffsetFlag;
  char HedgeFlag;
  char reserved;
  std::int32_t MaxVolume;
};

struct CZentrikLoginField {
  char LoginFlag1;
  char LoginFlag2;
  char reserved[30];
  char CustomerFile[480];
};
#pragma pack(pop)

static_assert(sizeof(CZentrikOrderField) == 200 && offsetof(CZentrikOrderField, StatusText) == 24 &&
              offsetof(CZentrikOrderField, OrderNo) == 88 && offsetof(CZentrikOrderField, SysOrderNo) == 104 &&
              offsetof(CZentrikOrderField, LimitPrice) == 128 && offsetof(CZentrikOrderField, VolumeLeft) == 144 &&
              offsetof(CZentrikOrderField, InsertTime) == 156);
static_assert(sizeof(CZentrikTradeField) == 96 && offsetof(CZentrikTradeField, SysOrderNo) == 43 &&
              offsetof(CZentrikTradeField, TradePrice) == 72 && offsetof(CZentrikTradeField, TradeTime) == 84);
static_assert(sizeof(CZentrikPositionField) == 40 && offsetof(CZentrikPositionField, Volume) == 12 &&
              offsetof(CZentrikPositionField, ReferencePrice) == 32);
static_assert(sizeof(CZentrikContractField) == 56 && offsetof(CZentrikContractField, PriceTick) == 40 &&
              offsetof(CZentrikContractField, Valid) == 48);
static_assert(sizeof(CZentrikTransferBankField) == 89 && offsetof(CZentrikTransferBankField, BankKey2) == 57);
static_assert(sizeof(CZentrikCfmmcField) == 52 && offsetof(CZentrikCfmmcField, Password) == 28);
static_assert(sizeof(CZentrikMaxVolumeField) == 16 && offsetof(CZentrikMaxVolumeField, MaxVolume) == 12);
static_assert(sizeof(CZentrikLoginField) == kBlockSize && offsetof(CZentrikLoginField, CustomerFile) == 32);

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
