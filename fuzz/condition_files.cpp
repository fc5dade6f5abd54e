// The condition-order files of an account: DEALLIST.SET of every version, pcorder.dat and
// Dealed.dat, picked by the first byte. A list that loads is saved in the current form and must
// load again whole.
#include <cstdlib>
#include <cstring>

#include "analysis/core/market_registry.h"
#include "analysis/core/user_settings.h"
#include "analysis/trading/condition_list.h"
#include "analysis/trading/condition_orders.h"
#include "analysis/trading/contract_table.h"
#include "analysis/trading/trade_library.h"
#include "analysis/trading/trade_lists.h"
#include "fuzz/fuzz_support.h"

using namespace zenterm;

namespace {

// Stands in for the program around the condition orders. Boxes are answered 1 at once, so nothing
// waits for a user, and log calls and notifications are dropped. The library is the one part with
// content, which LoadContracts puts there before a file is read.
class Host : public ConditionOrderHost {
 public:
  int ShowBox(std::string_view, std::string_view, unsigned) override { return 1; }
  bool AutoOrdersEnabled() const override { return true; }
  void LogConditionSettings() override {}
  void ConditionOrdersFired() override {}
  void ConditionInstrumentsChanged() override {}
  TradeLibrary& Library() override { return library; }

  UtilSettings settings;   // no user folder
  MarketRegistry markets;   // no markets loaded
  // Must stay below settings and markets: members are built in declaration order, and the library
  // is constructed from both.
  TradeLibrary library{settings, markets};
};

// Two tradable contracts, so that records naming them are kept.
void LoadContracts(ContractTable& table, const std::string& account) {
  for (const char* code : {"CF1601", "SR1601"}) {
    // Zeroed for each contract, so fields not set below don't carry over from the previous one.
    CZentrikContractField c{};
    // Seven bytes hold a six-character code such as CF1601 and its terminating null; a longer code
    // would be copied without one.
    std::strncpy(c.ContractCode, code, 7);
    std::strncpy(c.ExchangeCode, "CZCE", 7);
    c.VolumeMultiple = 10;
    c.PriceTick = 1.0;
    c.Valid = 1;
    table.AddContract(account, c);
  }
  table.FinishList(account);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0 || size > (1u << 20)) return 0;
  fuzz::ClearPrivateFolder();
  // The folder path, ending in '/', serves both as the account under which the contracts are
  // stored and as the prefix of the file names below.
  const std::string account = fuzz::PrivateFolder();
  const std::string_view bytes = fuzz::AsText(data + 1, size - 1);
  Host host;
  LoadContracts(host.library.Contracts(), account);
  TradingTables tables;
  // The remainder picks the file: a first byte of 4 gives 1, so the rest is written as
  // pcorder.dat.
  switch (data[0] % 3) {
    case 0: {
      fuzz::WriteFile(account + "DEALLIST.SET", bytes);
      LoadConditionOrders(tables, account, 20121205, host);
      const int loaded = tables.conditionOrders.GetCount();
      if (loaded > 0 && SaveConditionOrders(tables, account, host)) {
        LoadConditionOrders(tables, account, 20121205, host);
        // The second load goes into the same tables, so it has to replace the list and not add to
        // it: 3 orders must be 3 again, where 6 or 2 would abort.
        if (tables.conditionOrders.GetCount() != loaded) std::abort();
      }
      break;
    }
    case 1:
      fuzz::WriteFile(account + "pcorder.dat", bytes);
      LoadConditionPresets(tables, account, host);
      SaveConditionPresets(tables, account, host);
      // Reads what the save just wrote; no counts are compared here, so only a crash or a
      // sanitizer report would show a failure.
      LoadConditionPresets(tables, account, host);
      break;
    default:
      fuzz::WriteFile(account + "Dealed.dat", bytes);
      for (const FiredCondition& f : ReadConditionHistory(account)) {
        ConditionText(f.order, 2);
        ConditionPriceText(f.order, 2);
        ConditionVolumeText(f.order);
      }
      break;
  }
  return 0;
}
