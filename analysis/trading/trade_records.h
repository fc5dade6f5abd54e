// The host's own trading records, made from the records the trading library posts.
#pragma once

#include <cstdint>

#include "adapter/exports/trade_event_records.h"
#include "analysis/core/market_records.h"

namespace zenterm {

// The library's records, as its exported header lays them out.
using kobaltrader::CZentrikCfmmcField;
using kobaltrader::CZentrikContractField;
using kobaltrader::CZentrikLoginField;
using kobaltrader::CZentrikMaxVolumeField;
using kobaltrader::CZentrikOrderField;
using kobaltrader::CZentrikPositionField;
using kobaltrader::CZentrikTradeField;
using kobaltrader::CZentrikTransferBankField;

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

class MarketRegistry;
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
  // The instrument is looked up in markets (market 3).
  InvestorPosition_Lite(const CZentrikPositionField& f, const MarketRegistry& markets);
};

struct ShortContractName {
  char ShortCode[8];
  char ContractCode[8];
};

}  // namespace zenterm
