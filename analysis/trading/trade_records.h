// The records the trading library posts (their packed layout is the library's) and the host's
// own trading records made from them.
#pragma once

#include <cstdint>

#include "analysis/core/market_records.h"

namespace zenterm {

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
static_assert(sizeof(CZentrikOrderField) == 200);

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
static_assert(sizeof(CZentrikTransferBankField) == 89);

// The answer of a maximum-volume query (event 15).
struct CZentrikMaxVolumeField {
  char ContractCode[8];
  char Direction;
  char OffsetFlag;
  char HedgeFlag;
  char reserved;
  std::int32_t MaxVolume;
};
static_assert(sizeof(CZentrikMaxVolumeField) == 16);
#pragma pack(pop)

// A fill as the trades list keeps it.
struct Trade_Lite {
  char ContractCode[8];
  char Direction;
  char OffsetFlag;
  char HedgeFlag;
  char OrderNo[13];
  char SysOrderNo[21];
  char TradeNo[21];
  char TradeTime[9];
  double TradePrice;
  std::int32_t TradeVolume;

  Trade_Lite() = default;
  explicit Trade_Lite(const CZentrikTradeField& f);
};
static_assert(sizeof(Trade_Lite) == 96);

struct StopStore;

// One position side and date of the account.
struct InvestorPosition_Lite {
  char ContractCode[8];
  char PosiDirection;       // '2' long, '3' short, '1' net
  char HedgeFlag;           // '1' speculation, '3' hedge
  std::uint8_t DateKind;    // 0 whole, 2 today's part, 1 the earlier part
  std::uint8_t RefreshWanted;   // its averages wait for a single-position query
  std::int32_t Volume;
  std::int32_t FrozenVolume;    // lots tied up in working closing orders
  std::int32_t CommittedVolume; // the stop engine's scratch: lots queued during one quote
  double OpenAvgPrice;
  double PositionAvgPrice;
  double OpenAvgPrice2;
  double PositionAvgPrice2;
  StopStore* stops;
  STKPTR stock;

  InvestorPosition_Lite() = default;
  explicit InvestorPosition_Lite(const CZentrikPositionField& f);
};

struct ShortContractName {
  char ShortCode[8];
  char ContractCode[8];
};

}  // namespace zenterm
