// The contracts the logged-in account may trade and the local market data of market 3 knows,
// with what the order panels need of each. Built once per login from the library's contract
// answers: collected in the account's Contract.dat while they arrive, loaded and sorted by
// instrument at the end of the list. GUI thread only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/core/market_records.h"
#include "analysis/trading/trade_records.h"

namespace zenterm {

class MarketRegistry;

#pragma pack(push, 1)
struct CContractInfo {
  char ContractCode[8];
  char ExchangeCode[8];
  std::int32_t VolumeMultiple;
  std::int32_t DefaultVolume;
  double PriceTick;
  std::uint32_t AutoBuyStop1;
  std::uint32_t AutoSellStop1;
  std::uint32_t AutoBuyStop2;
  std::uint32_t AutoSellStop2;
  std::uint32_t AutoBuyStop3;
  std::uint32_t AutoSellStop3;
  STKPTR stock;
  std::uint32_t reserved;
};
#pragma pack(pop)
static_assert(sizeof(CContractInfo) == 64);

class ContractTable {
 public:
  // markets: where the contracts' instruments are found (borrowed; it outlives the table).
  explicit ContractTable(const MarketRegistry& markets) : markets_(markets) {}
  const MarketRegistry& Markets() const { return markets_; }

  // accountDir: the account's folder with its trailing separator (Consign.ini, Contract.dat).
  // One contract answer. The progress text: "更新合约列表...%i" or "写入临时文件失败。".
  std::string AddContract(const std::string& accountDir, const CZentrikContractField& record);
  // The end of the list: empty on success, else the text the session ends with.
  std::string FinishList(const std::string& accountDir);
  // Released at the statement confirmation and when the session closes.
  void Release();

  int Count() const { return loaded_ ? int(table_.size()) : 0; }
  const CContractInfo* Data() const { return table_.data(); }
  // The options dialog edits default volumes and automatic stops in place.
  CContractInfo* Data() { return table_.data(); }
  const CContractInfo* FindCode(std::string_view code) const;
  const CContractInfo* FindStock(const STKPTR& stock) const;

 private:
  const MarketRegistry& markets_;
  int pending_ = 0;   // accepted contracts written to Contract.dat
  bool loaded_ = false;
  std::vector<CContractInfo> table_;
};

}  // namespace zenterm
