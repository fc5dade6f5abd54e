// What the bound trading library is: its table of entry points, its host setter, the module they
// came from, and the contracts the session may trade. One per program, made where the panel is
// made and handed to the panel and its parts; tests make their own. GUI thread only.
#pragma once

#include <string>
#include <string_view>

#include "analysis/trading/contract_table.h"
#include "analysis/trading/trade_adapter.h"
#include "platform/dynlib.h"

namespace zenterm {

class MarketRegistry;
struct UtilSettings;

class TradeLibrary {
 public:
  // settings: the user's, whose folder holds the account folders; markets: where the contracts'
  // instruments are found (both borrowed).
  TradeLibrary(const UtilSettings& settings, const MarketRegistry& markets) : settings_(settings), contracts_(markets) {}
  const UtilSettings& UserSettings() const { return settings_; }

  // All null until a binding succeeds and after one fails.
  TradeAdapterTable& Table() { return table_; }
  const TradeAdapterTable& Table() const { return table_; }
  // Slots 0-27 are set.
  bool Bound() const;
  // SetTradeHost of the bound library, null when unbound or absent.
  SetTradeHostFn HostSetter() const { return setHost_; }
  plat::HMODULE Module() const { return module_; }

  // Loads (or finds loaded) the library and fills the table. 1 when usable; else 0 after an error
  // box owned by `owner`, and the table is empty. The library is never unloaded. `library` is the
  // file name looked up in the program folder.
  int Bind(plat::HWND owner, std::string_view library = "Kobaltrader.dll");
  // Empties the table (the library stays loaded).
  void Clear();

  ContractTable& Contracts() { return contracts_; }
  const ContractTable& Contracts() const { return contracts_; }
  // The markets the contracts' instruments and quotes are found in.
  const MarketRegistry& Markets() const { return contracts_.Markets(); }
  // The contract of that code (case-insensitive), or null.
  const CContractInfo* FindContract(std::string_view code) const { return contracts_.FindCode(code); }

  // Where the logged-in account keeps its files: the user folder followed by the investor id the
  // library reports, with its trailing separator; empty while unbound, with no investor logged
  // in, or when the id could not name a folder (separators, "..", control characters).
  std::string AccountDir() const;
  // A file of the account folder ("%s%s\Consign.ini"); empty when the folder is.
  std::string AccountFile(const std::string& name) const;
  // The trading date the library reports as yyyymmdd text; empty while unbound or when it has none yet.
  std::string TradeDate() const;
  // The trading date as a number (yyyymmdd); 0 when unknown.
  unsigned TradeDateNumber() const;

 private:
  int Refuse(plat::HWND owner, std::string_view text);

  const UtilSettings& settings_;

  TradeAdapterTable table_{};
  SetTradeHostFn setHost_ = nullptr;
  plat::HMODULE module_ = nullptr;
  ContractTable contracts_;
};

}  // namespace zenterm
