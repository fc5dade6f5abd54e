// The records libKobaltrader.so posts to its host with WM_TRADE_EVENT: the contract between the
// library and zenterm, which includes this header and nothing else of the adapter. Each is a
// packed little-endian layout whose size and field offsets never change; texts are NUL-terminated
// GBK, NUL-padded, unused bytes zero. A posted record lives in a block of the library's pool: the
// host hands it back with TraderDllFree once it has read it, and the library frees it.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

namespace kobaltrader {

// Defines the byte layout of the records passed to the host, which reads them in place through a
// cast pointer. One-byte packing removes hidden padding, so the reserved members supply the gaps
// explicitly. The assertions after the structs fix sizes and offsets, and a changed member stops
// the build instead of shifting what the host reads. Numbers are stored in native order, hence the
// check for a little-endian machine here.
static_assert(std::endian::native == std::endian::little, "the posted records are little-endian");

// The size of a pool block, which the largest record fills.
inline constexpr std::size_t kBlockSize = 512;

#pragma pack(push, 1)
// One order, 200 bytes. The host also hands this record back to OrderAction, which takes the
// number to cancel from OrderNo.
struct CZentrikOrderField {
  char ExchangeCode[8];
  char ContractCode[8];
  char reserved1[8];
  char StatusText[64];
  // Room for 12 characters and a NUL. The odd length puts the next member at 88 + 13 = 101.
  char OrderNo[13];
  // A character in the server's coding: an order placed with the host's direction 1 comes back as
  // '0'.
  char Direction;
  char OffsetFlag;
  // Not the wire value: an order placed with hedge 1 is sent with 0 but shows '1' here.
  char HedgeFlag;
  char SysOrderNo[21];
  char SubmitStatus;
  char OrderStatus;
  char PriceType;
  // The text fields before it add up to 128, so the double lies on a multiple of 8 even in the
  // packed layout.
  double LimitPrice;
  std::int32_t VolumeTotal;
  std::int32_t VolumeTraded;
  std::int32_t VolumeLeft;
  char reserved2[8];
  char InsertTime[9];
  // Fills the record from 165 up to 200 bytes.
  char reserved3[35];
};

// One fill. Both sides of a self-trade can carry the same TradeNo, so a fill is identified by
// number and Direction together.
struct CZentrikTradeField {
  char ContractCode[8];
  char OrderNo[13];
  char TradeNo[21];
  char Direction;
  char SysOrderNo[21];
  char OffsetFlag;
  char HedgeFlag;
  // Six bytes that bring TradePrice from 66 to 72, a multiple of 8.
  char reserved1[6];
  double TradePrice;
  std::int32_t TradeVolume;
  char TradeTime[9];
  char reserved2[3];
};

// One position, 40 bytes: four single bytes after the code bring Volume to 12 and the doubles to
// 16.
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

// One contract on offer. A copper contract carries multiple 5 and tick 10, a bond contract 10000
// and 0.005, so the tick has to be a double.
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

// Only characters, so its size is the plain sum 4 + 5 + 48 + 32 = 89.
struct CZentrikTransferBankField {
  char reserved[4];
  char BankId[5];
  char BankName[48];
  char BankKey2[32];
};

// The margin-monitoring centre's account of the investor (event 35).
struct CZentrikCfmmcField {
  char CompanyId[11];
  char UserId[13];
  // The two texts before it take 11 + 13 = 24 bytes, which places the number on a multiple of 4
  // without a filler.
  std::int32_t KeyId;
  char Password[21];
  char reserved[3];
};

// The answer of a maximum-volume query (event 15).
struct CZentrikMaxVolumeField {
  char ContractCode[8];
  char Direction;
  // In the answer's coding, not the request's: a query with offset 2 comes back as '3'.
  char OffsetFlag;
  char HedgeFlag;
  char reserved;
  std::int32_t MaxVolume;
};

// Fills a pool block exactly: 2 flags, 30 reserved bytes and 480 for the path.
struct CZentrikLoginField {
  char LoginFlag1;
  char LoginFlag2;
  char reserved[30];
  // The path of a file holding the customer's details, not the details themselves; it may take 479
  // bytes and a NUL.
  char CustomerFile[480];
};
#pragma pack(pop)

// Host and library are built separately, so a size or offset changed here also needs a host built
// with the same header.
static_assert(sizeof(CZentrikOrderField) == 200);
static_assert(offsetof(CZentrikOrderField, ExchangeCode) == 0);
static_assert(offsetof(CZentrikOrderField, ContractCode) == 8);
static_assert(offsetof(CZentrikOrderField, reserved1) == 16);
static_assert(offsetof(CZentrikOrderField, StatusText) == 24);
static_assert(offsetof(CZentrikOrderField, OrderNo) == 88);
static_assert(offsetof(CZentrikOrderField, Direction) == 101);
static_assert(offsetof(CZentrikOrderField, OffsetFlag) == 102);
static_assert(offsetof(CZentrikOrderField, HedgeFlag) == 103);
static_assert(offsetof(CZentrikOrderField, SysOrderNo) == 104);
static_assert(offsetof(CZentrikOrderField, SubmitStatus) == 125);
static_assert(offsetof(CZentrikOrderField, OrderStatus) == 126);
static_assert(offsetof(CZentrikOrderField, PriceType) == 127);
static_assert(offsetof(CZentrikOrderField, LimitPrice) == 128);
static_assert(offsetof(CZentrikOrderField, VolumeTotal) == 136);
static_assert(offsetof(CZentrikOrderField, VolumeTraded) == 140);
static_assert(offsetof(CZentrikOrderField, VolumeLeft) == 144);
static_assert(offsetof(CZentrikOrderField, reserved2) == 148);
static_assert(offsetof(CZentrikOrderField, InsertTime) == 156);
static_assert(offsetof(CZentrikOrderField, reserved3) == 165);

static_assert(sizeof(CZentrikTradeField) == 96);
static_assert(offsetof(CZentrikTradeField, ContractCode) == 0);
static_assert(offsetof(CZentrikTradeField, OrderNo) == 8);
static_assert(offsetof(CZentrikTradeField, TradeNo) == 21);
static_assert(offsetof(CZentrikTradeField, Direction) == 42);
static_assert(offsetof(CZentrikTradeField, SysOrderNo) == 43);
static_assert(offsetof(CZentrikTradeField, OffsetFlag) == 64);
static_assert(offsetof(CZentrikTradeField, HedgeFlag) == 65);
static_assert(offsetof(CZentrikTradeField, reserved1) == 66);
static_assert(offsetof(CZentrikTradeField, TradePrice) == 72);
static_assert(offsetof(CZentrikTradeField, TradeVolume) == 80);
static_assert(offsetof(CZentrikTradeField, TradeTime) == 84);
static_assert(offsetof(CZentrikTradeField, reserved2) == 93);

static_assert(sizeof(CZentrikPositionField) == 40);
static_assert(offsetof(CZentrikPositionField, ContractCode) == 0);
static_assert(offsetof(CZentrikPositionField, PosiDirection) == 8);
static_assert(offsetof(CZentrikPositionField, HedgeFlag) == 9);
static_assert(offsetof(CZentrikPositionField, PriceMode) == 10);
static_assert(offsetof(CZentrikPositionField, reserved) == 11);
static_assert(offsetof(CZentrikPositionField, Volume) == 12);
static_assert(offsetof(CZentrikPositionField, OpenAvgPrice) == 16);
static_assert(offsetof(CZentrikPositionField, PositionProfit) == 24);
static_assert(offsetof(CZentrikPositionField, ReferencePrice) == 32);

static_assert(sizeof(CZentrikContractField) == 56);
static_assert(offsetof(CZentrikContractField, ContractCode) == 0);
static_assert(offsetof(CZentrikContractField, ExchangeCode) == 8);
static_assert(offsetof(CZentrikContractField, ContractText) == 16);
static_assert(offsetof(CZentrikContractField, VolumeMultiple) == 32);
static_assert(offsetof(CZentrikContractField, Attr6) == 36);
static_assert(offsetof(CZentrikContractField, PriceTick) == 40);
static_assert(offsetof(CZentrikContractField, Valid) == 48);
static_assert(offsetof(CZentrikContractField, reserved) == 52);

static_assert(sizeof(CZentrikTransferBankField) == 89);
static_assert(offsetof(CZentrikTransferBankField, reserved) == 0);
static_assert(offsetof(CZentrikTransferBankField, BankId) == 4);
static_assert(offsetof(CZentrikTransferBankField, BankName) == 9);
static_assert(offsetof(CZentrikTransferBankField, BankKey2) == 57);

static_assert(sizeof(CZentrikCfmmcField) == 52);
static_assert(offsetof(CZentrikCfmmcField, CompanyId) == 0);
static_assert(offsetof(CZentrikCfmmcField, UserId) == 11);
static_assert(offsetof(CZentrikCfmmcField, KeyId) == 24);
static_assert(offsetof(CZentrikCfmmcField, Password) == 28);
static_assert(offsetof(CZentrikCfmmcField, reserved) == 49);

static_assert(sizeof(CZentrikMaxVolumeField) == 16);
static_assert(offsetof(CZentrikMaxVolumeField, ContractCode) == 0);
static_assert(offsetof(CZentrikMaxVolumeField, Direction) == 8);
static_assert(offsetof(CZentrikMaxVolumeField, OffsetFlag) == 9);
static_assert(offsetof(CZentrikMaxVolumeField, HedgeFlag) == 10);
static_assert(offsetof(CZentrikMaxVolumeField, reserved) == 11);
static_assert(offsetof(CZentrikMaxVolumeField, MaxVolume) == 12);

// Ties the largest record to the block size: lengthening CustomerFile without raising kBlockSize
// stops the build. The other records, at most 200 bytes, fit with room to spare.
static_assert(sizeof(CZentrikLoginField) == kBlockSize);
static_assert(offsetof(CZentrikLoginField, LoginFlag1) == 0);
static_assert(offsetof(CZentrikLoginField, LoginFlag2) == 1);
static_assert(offsetof(CZentrikLoginField, reserved) == 2);
static_assert(offsetof(CZentrikLoginField, CustomerFile) == 32);

}  // namespace kobaltrader
