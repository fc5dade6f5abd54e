/*
 * Builds the table of tradable contracts in two stages and answers lookups in it. AddContract
 * takes one library answer at a time and appends the accepted contracts to a temporary file,
 * counting them in pending_; FinishList checks the file against that count, loads it and sorts it.
 * The flag loaded_ drops at the first accepted contract and comes back only after a complete load,
 * so lookups find nothing while a list is arriving.
 */
#include "analysis/trading/contract_table.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "analysis/core/market_registry.h"
#include "analysis/trading/trade_lists.h"
#include "platform/files.h"
#include "platform/profile.h"

namespace zenterm {

namespace {

constexpr const char* kTempFile = "Contract.dat";

// "%u,%u,%u"; missing numbers are 0, and the third counts only when the first is set.
void ReadStops(const std::string& ini, const char* section, const std::string& code, std::uint32_t* first,
               std::uint32_t* second, std::uint32_t* third) {
  const std::string value = plat::IniGetString(ini, section, code, "0,0,0");
  unsigned n[3] = {0, 0, 0};
  // Numbers that cannot be read stay 0. Fill processing uses the three as stop loss, take profit
  // and trailing distance in ticks, so a trailing distance without a stop loss is dropped:
  // "10,20,5" gives 10, 20, 5, but "0,20,5" gives 0, 20, 0.
  std::sscanf(value.c_str(), "%u,%u,%u", &n[0], &n[1], &n[2]);
  *first = n[0];
  *second = n[1];
  *third = n[0] == 0 ? 0 : n[2];
}

bool SameCode(const char* a, std::string_view b) {
  // The length is bounded because a code may fill all 8 bytes without a terminator.
  const std::size_t n = strnlen(a, 8);
  if (n != b.size()) return false;
  for (std::size_t i = 0; i < n; ++i) {
    auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

}  // namespace

std::string ContractTable::AddContract(const std::string& accountDir, const CZentrikContractField& record) {
  char code[8] = {};
  std::memcpy(code, record.ContractCode, 7);
  const NameTableEntry* entry = record.Valid != 0 ? markets_.FindPositionStock(code, 3) : nullptr;
  bool writeFailed = false;
  if (entry) {
    // The first accepted contract starts a new list: "wb" discards what an earlier list left in
    // the file, later contracts append.
    if (pending_ == 0) loaded_ = false;
    std::FILE* f = std::fopen((accountDir + kTempFile).c_str(), pending_ == 0 ? "wb" : "ab");
    if (!f) {
      writeFailed = true;
    } else {
      CContractInfo c{};
      std::memcpy(c.ContractCode, code, sizeof code);
      std::memcpy(c.ExchangeCode, record.ExchangeCode, 7);
      c.VolumeMultiple = record.VolumeMultiple;
      c.PriceTick = record.PriceTick;
      const std::string ini = accountDir + "Consign.ini";
      const std::string key(entry->code, strnlen(entry->code, sizeof entry->code));
      c.DefaultVolume = plat::IniGetInt(ini, "DefVol", key, 1);
      ReadStops(ini, "AutoBuyStop", key, &c.AutoBuyStop1, &c.AutoBuyStop2, &c.AutoBuyStop3);
      ReadStops(ini, "AutoSellStop", key, &c.AutoSellStop1, &c.AutoSellStop2, &c.AutoSellStop3);
      c.stock = STKPTR(3, 0, entry->ownIndex);
      // Counted before the write, so a failed write leaves the file shorter than FinishList
      // expects and the list is refused.
      ++pending_;
      if (std::fwrite(&c, sizeof c, 1, f) != 1) writeFailed = true;
      if (std::fclose(f) != 0) writeFailed = true;
    }
  }
  if (writeFailed) return "写入临时文件失败。";
  return "更新合约列表..." + std::to_string(pending_);
}

std::string ContractTable::FinishList(const std::string& accountDir) {
  const int count = pending_;
  // Reset ahead of every return, so the next list starts from an empty file even when this one
  // fails.
  pending_ = 0;
  const std::string path = accountDir + kTempFile;
  if (count <= 0) return "没有可以交易的合约。";
  const std::uint64_t want = std::uint64_t(count) * sizeof(CContractInfo);
  const auto bytes = plat::ReadFileBytes(path, want + 1);
  plat::RemoveFile(path);
  if (!bytes) return "读取临时文件失败。";
  // Three contracts must give exactly 3 * 64 = 192 bytes.
  if (bytes->size() != want) return "写入临时文件失败。";
  Release();
  table_.resize(std::size_t(count));
  std::memcpy(table_.data(), bytes->data(), bytes->size());
  // Read back through the name table: the group byte follows the market data as it is now.
  for (CContractInfo& c : table_) c.stock = STKPTR(c.stock.market, 0, c.stock.index);
  std::stable_sort(table_.begin(), table_.end(),
                   [](const CContractInfo& a, const CContractInfo& b) { return CompareContracts(a, b) < 0; });
  loaded_ = true;
  return {};
}

void ContractTable::Release() {
  table_.clear();
  table_.shrink_to_fit();
  loaded_ = false;
}

// The pointer leads into table_ and is good only until the next Release or FinishList.
const CContractInfo* ContractTable::FindCode(std::string_view code) const {
  for (int i = 0; i < Count(); ++i)
    if (SameCode(table_[std::size_t(i)].ContractCode, code)) return &table_[std::size_t(i)];
  return nullptr;
}

const CContractInfo* ContractTable::FindStock(const STKPTR& stock) const {
  for (int i = 0; i < Count(); ++i) {
    const STKPTR& s = table_[std::size_t(i)].stock;
    // Market and index alone decide; the middle part of the address is ignored.
    if (s.market == stock.market && s.index == stock.index) return &table_[std::size_t(i)];
  }
  return nullptr;
}

}  // namespace zenterm
