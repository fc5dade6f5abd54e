/*
 * Holds an account's condition orders between their file and the quotes, and turns those that fire
 * into queued order scripts. LoadConditionOrders fills tables.conditionOrders, converting older
 * record layouts; CheckConditionOrders tests that list on a quote and hands passing orders to
 * ConditionOrderTrigger. The trigger queues the script first, then appends to the fired history,
 * removes the order and writes the list again; running the script is left to the host. Order and
 * preset files are rewritten whole from memory, while the history grows by appending. The contract
 * table has to be loaded before the orders, since orders without a contract are dropped.
 */
#include "analysis/trading/condition_orders.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>

#include "analysis/core/market_data.h"
#include "analysis/core/market_registry.h"
#include "analysis/trading/contract_table.h"
#include "analysis/trading/order_script.h"
#include "analysis/trading/trade_library.h"
#include "analysis/trading/trade_lists.h"
#include "analysis/trading/trade_log_writer.h"
#include "platform/filehandle.h"
#include "platform/files.h"
#include "platform/msgbox.h"

namespace zenterm {

namespace {

constexpr std::string_view kOrdersFile = "DEALLIST.SET";
constexpr std::string_view kFiredFile = "Dealed.dat";
constexpr std::string_view kPresetsFile = "pcorder.dat";
constexpr std::string_view kCurrentMagic = "ZKDL14";
constexpr std::string_view kFiredMagic = "ZKDD11";
constexpr std::string_view kPresetMagic = "ZKPCO1";
constexpr std::size_t kMagicSize = 6;
constexpr std::size_t kFiredHeadSize = 72;   // the order up to its valid-through date
constexpr unsigned kErrorBox = plat::MB_ICONWARNING | plat::MB_TOPMOST;

// The versions DEALLIST.SET has had, the newest first.
struct StoredVersion {
  std::string_view magic;
  int version;
  std::size_t recordSize;
};
// Records of each version are copied to the front of a zeroed ConditionOrder, so a shorter layout
// has to be a leading part of it. The first entry has to agree with kCurrentMagic and
// kConditionRecordSize, which the save uses.
constexpr StoredVersion kVersions[] = {
    {"ZKDL14", 14, 104}, {"ZKDL13", 13, 88}, {"ZKDL12", 12, 80}, {"ZKDL11", 11, 72}, {"ZKDL10", 10, 72},
};

// strnlen copes with a code that fills all eight bytes without a terminator. The view points into
// the record and must not outlive it.
std::string_view CodeOf(const char (&code)[8]) { return {code, strnlen(code, sizeof code)}; }

int DecimalsOf(const MarketRegistry& markets, const STKPTR& stock) {
  const NameTableEntry* entry = stock.IsEmpty() ? nullptr : markets.GetNameEntry(stock.Packed());
  return entry ? std::min<int>(entry->decimals, 8) : 2;
}

// Keeps the bytes of an unreadable file under another name before it is replaced.
void SetAside(const std::string& path) { plat::RenameFile(path, path + ".bad"); }

// Widens one stored record of an older version; false when it has run out before tradeDate.
bool WidenRecord(ConditionOrder& order, int version, std::uint32_t tradeDate) {
  // Layouts up to version 12 start with the protection prices at 0 and with Reorder on.
  if (version <= 12) {
    order.StopLossPrice = order.TakeProfitPrice = order.TrailingDistance = 0;
    order.Reorder = 1;
  }
  // Version 10 counted price modes one lower: its 1, the specified price, is 2 today.
  if (version == 10) ++order.PriceMode;
  // An order valid through the trading date itself is kept, and a ValidDate of 0 does not expire.
  if (version >= 12 && order.ValidDate != 0 && order.ValidDate < tradeDate) return false;
  return true;
}

// One quote value of the order's price source, in real price; 0 stays 0.
double HistoryValue(const QuoteHistory& history, std::uint8_t source, int k, double divisor) {
  const std::uint32_t* values = source == 1 ? history.bidPrices : source == 2 ? history.askPrices : history.lastPrices;
  // Quotes are stored as whole numbers: 300050 with a divisor of 100 is 3000.5.
  return values[k] / divisor;
}

bool Passes(std::uint8_t compare, double value, double trigger) {
  return compare == 0 ? value >= trigger : value <= trigger;
}

bool ConditionHolds(const ConditionOrder& order, const RealQuote& quote, const QuoteHistory* history,
                    double divisor) {
  const double last = quote.last / divisor;
  double current = last;
  // Without a bid, or below without an ask, the last price is tested instead.
  if (order.PriceSource == 1 && quote.bids[0].price != 0) current = quote.bids[0].price / divisor;
  if (order.PriceSource == 2 && quote.asks[0].price != 0) current = quote.asks[0].price / divisor;
  if (!Passes(order.Compare, current, order.TriggerPrice)) return false;
  // The current quote counts as one: TickCount 3 also needs history entries 0 and 1 to pass, while
  // 0 or 1 needs none. The cap of 6 means at most five entries are read.
  const int count = std::min<int>(order.TickCount, 6);
  for (int k = 1; k < count; ++k) {
    if (!history) return false;
    const double value = HistoryValue(*history, order.PriceSource, k - 1, divisor);
    // A history value of 0 stands for no price; without this test it would pass a <= comparison
    // with a positive trigger.
    if (value == 0 || !Passes(order.Compare, value, order.TriggerPrice)) return false;
  }
  return true;
}

// Appends the fired order to the history, with the time it fired.
void AppendFired(const std::string& accountDir, const ConditionOrder& order) {
  if (accountDir.empty()) return;
  const std::string path = accountDir + std::string(kFiredFile);
  int file = plat::FileHandleOpen(path, true, true, plat::FileDisposition::OpenAlways);
  if (file < 0) return;
  char magic[kMagicSize] = {};
  const std::int64_t size = plat::FileHandleSize(file);
  const bool known = size >= std::int64_t(kMagicSize) && plat::FileHandleRead(file, magic, kMagicSize) == 6 &&
                     std::string_view(magic, kMagicSize) == kFiredMagic;
  if (!known) {
    // An empty file is just new; anything else is kept aside, not overwritten.
    if (size > 0) {
      // Closed before the rename, since Windows can refuse to rename a file that is still open.
      plat::FileHandleClose(file);
      SetAside(path);
      file = plat::FileHandleOpen(path, true, true, plat::FileDisposition::CreateAlways);
      if (file < 0) return;
    }
    plat::FileHandleSeek(file, 0, plat::FILE_BEGIN);
    if (plat::FileHandleWrite(file, kFiredMagic.data(), kMagicSize) != std::int64_t(kMagicSize)) {
      plat::FileHandleClose(file);
      return;
    }
  } else {
    // A record cut short by an earlier crash would shift every record after it.
    const std::int64_t whole = std::int64_t(kMagicSize) + (size - std::int64_t(kMagicSize)) /
                                                              std::int64_t(kFiredRecordSize) * std::int64_t(kFiredRecordSize);
    // Two and a half records are cut back to two: whole is computed by rounding down, and
    // FileHandleSetEnd cuts at the position this seek leaves.
    plat::FileHandleSeek(file, whole, plat::FILE_BEGIN);
    if (whole != size) plat::FileHandleSetEnd(file);
  }
  char record[kFiredRecordSize] = {};
  std::memcpy(record, &order, kFiredHeadSize);
  const StoredTime now = ToStoredTime(plat::LocalNow());
  std::memcpy(record + kFiredHeadSize, &now, sizeof now);
  plat::FileHandleWrite(file, record, sizeof record);
  plat::FileHandleClose(file);
}

}  // namespace

const char* PriceSourceName(std::uint8_t source) {
  return source == 1 ? "买一价" : source == 2 ? "卖一价" : "最新价";
}

const char* CompareName(std::uint8_t compare) { return compare == 0 ? ">=" : "<="; }

StoredTime ToStoredTime(const plat::DateTime& t) {
  // The weekday stands between month and day, as in the Windows SYSTEMTIME; the braces fill the
  // fields by position, so the order matters.
  return StoredTime{std::uint16_t(t.year),   std::uint16_t(t.month),  std::uint16_t(t.weekday),
                    std::uint16_t(t.day),    std::uint16_t(t.hour),   std::uint16_t(t.minute),
                    std::uint16_t(t.second), std::uint16_t(t.millisecond)};
}

void LoadConditionOrders(TradingTables& tables, const std::string& accountDir, std::uint32_t tradeDate,
                         ConditionOrderHost& host) {
  EArray<ConditionOrder>& list = tables.conditionOrders;
  // Emptied before anything can return, so a former account's orders cannot remain.
  list.RemoveAll();
  if (accountDir.empty()) return;
  const std::string path = accountDir + std::string(kOrdersFile);
  const std::optional<std::string> bytes = plat::ReadFileBytes(path);
  if (!bytes) {
    host.ConditionInstrumentsChanged();
    return;
  }

  const StoredVersion* version = nullptr;
  if (bytes->size() >= kMagicSize) {
    for (const StoredVersion& v : kVersions) {
      if (std::string_view(*bytes).substr(0, kMagicSize) == v.magic) version = &v;
    }
  }
  if (version) {
    const std::size_t wanted = (bytes->size() - kMagicSize) / version->recordSize;
    int reached = 0;
    if (wanted > 0) {
      const int n = wanted > std::size_t(INT_MAX) ? INT_MAX : int(wanted);
      list.SetSize(n);
      // SetSize can fall short of memory, so the count reached, not the count wanted, bounds the
      // loop.
      reached = list.GetCount();
      if (reached < n) host.ShowBox("内存不足，部分条件单未能读入。  ", "错误", kErrorBox);
    }
    int kept = 0;
    const char* record = bytes->data() + kMagicSize;
    for (int i = 0; i < reached; ++i, record += version->recordSize) {
      // Zeroed first, so fields a shorter record lacks are 0.
      ConditionOrder order{};
      std::memcpy(static_cast<void*>(&order), record, version->recordSize);
      order.ContractCode[7] = 0;
      if (!WidenRecord(order, version->version, tradeDate)) continue;
      const CContractInfo* contract = host.Library().FindContract(CodeOf(order.ContractCode));
      // An order whose code the contract table lacks is dropped from memory; a current-version
      // file keeps it until the next save.
      if (!contract) continue;
      order.stock = contract->stock;
      list.GetData()[kept++] = order;
    }
    list.SetSize(kept);
  } else if (!bytes->empty()) {
    // A file with an unknown magic is renamed, because the save that follows writes a new one
    // under its name.
    SetAside(path);
  }
  // Replaced in one step, so a failed write leaves the older file to convert at the next login.
  if (!version || version->version != 14) SaveConditionOrders(tables, accountDir, host);
  host.ConditionInstrumentsChanged();
}

bool SaveConditionOrders(const TradingTables& tables, const std::string& accountDir, ConditionOrderHost& host) {
  // With no contracts loaded LoadConditionOrders drops every order, and saving then would replace
  // the file with an empty one. Skipping is not a failure, hence true.
  if (host.Library().Contracts().Count() == 0 || accountDir.empty()) return true;
  const EArray<ConditionOrder>& list = tables.conditionOrders;
  std::string bytes(kCurrentMagic);
  bytes.reserve(kMagicSize + kConditionRecordSize * std::size_t(list.GetCount()));
  for (int i = 0; i < list.GetCount(); ++i) {
    bytes.append(reinterpret_cast<const char*>(list.GetData() + i), kConditionRecordSize);
  }
  if (!plat::WriteFileAtomic(accountDir + std::string(kOrdersFile), bytes)) {
    host.ShowBox("写文件失败，条件单无法保存。  ", "错误", kErrorBox);
    return false;
  }
  host.LogConditionSettings();
  return true;
}

void LoadConditionPresets(TradingTables& tables, const std::string& accountDir, ConditionOrderHost& host) {
  EArray<ConditionOrderPreset>& list = tables.presets;
  list.RemoveAll();
  if (accountDir.empty()) return;
  const std::optional<std::string> bytes = plat::ReadFileBytes(accountDir + std::string(kPresetsFile));
  // Unlike the order file, an unknown preset file is neither renamed nor rewritten here; the
  // presets just stay empty.
  if (!bytes || bytes->size() < kMagicSize || std::string_view(*bytes).substr(0, kMagicSize) != kPresetMagic) return;
  const std::size_t wanted = (bytes->size() - kMagicSize) / kPresetRecordSize;
  if (wanted == 0) return;
  const int n = wanted > std::size_t(INT_MAX) ? INT_MAX : int(wanted);
  list.SetSize(n);
  if (list.GetCount() < n) host.ShowBox("内存不足，部分预设条件单未能读入。  ", "错误", kErrorBox);
  for (int i = 0; i < list.GetCount(); ++i) {
    ConditionOrderPreset& preset = list.GetData()[i];
    std::memcpy(&preset, bytes->data() + kMagicSize + std::size_t(i) * kPresetRecordSize, kPresetRecordSize);
    preset.ContractCode[7] = 0;
    preset.Name[31] = 0;
  }
}

bool SaveConditionPresets(const TradingTables& tables, const std::string& accountDir, ConditionOrderHost& host) {
  if (accountDir.empty()) return true;
  const EArray<ConditionOrderPreset>& list = tables.presets;
  std::string bytes(kPresetMagic);
  // One copy of the whole array: it needs ConditionOrderPreset to be exactly kPresetRecordSize
  // bytes.
  bytes.append(reinterpret_cast<const char*>(list.GetData()), kPresetRecordSize * std::size_t(list.GetCount()));
  if (!plat::WriteFileAtomic(accountDir + std::string(kPresetsFile), bytes)) {
    host.ShowBox("写文件失败，预设条件单无法保存。  ", "错误", kErrorBox);
    return false;
  }
  return true;
}

int CheckConditionOrders(TradingTables& tables, const std::string& accountDir, const STKPTR& stock,
                         const RealQuote& quote, ConditionOrderHost& host) {
  EArray<ConditionOrder>& list = tables.conditionOrders;
  // The common case, no waiting order on this instrument, costs one pass over the instruments.
  int i = 0;
  while (i < list.GetCount() && !(list.GetData()[i].stock == stock)) ++i;
  if (i == list.GetCount() || quote.last == 0 || !host.AutoOrdersEnabled()) return 0;

  const MarketRegistry& markets = host.Library().Markets();
  const TMarketData* store = markets.GetMarket(stock.market);
  const NameTableEntry* entry = markets.GetNameEntry(stock.Packed());
  // The divisor falls back to 1 so that the prices are never divided by 0.
  const double divisor = entry && entry->priceDivisor != 0 ? entry->priceDivisor : 1.0;
  const QuoteHistory* history = store && store->history && stock.index < store->capacity
                                    ? store->history + stock.index
                                    : nullptr;
  int fired = 0;
  // Carries on from the first match instead of starting over. The count is read again each round
  // because a trigger removes its order.
  while (i < list.GetCount()) {
    const ConditionOrder& order = list.GetData()[i];
    const CContractInfo* contract = order.stock == stock ? host.Library().FindContract(CodeOf(order.ContractCode)) : nullptr;
    // The contract is passed along non-null, so a false result from the trigger means the order is
    // still at place i; stepping over it is then right.
    if (contract && ConditionHolds(order, quote, history, divisor) &&
        ConditionOrderTrigger(tables, accountDir, i, contract, host)) {
      ++fired;   // the next order moved into place i
    } else {
      ++i;
    }
  }
  if (fired > 0) host.ConditionOrdersFired();
  return fired;
}

bool ConditionOrderTrigger(TradingTables& tables, const std::string& accountDir, int index,
                           const CContractInfo* contract, ConditionOrderHost& host) {
  EArray<ConditionOrder>& list = tables.conditionOrders;
  if (index < 0 || index >= list.GetCount()) return false;
  ConditionOrder& order = list.GetData()[index];
  const std::string code(CodeOf(order.ContractCode));
  if (!contract) contract = host.Library().FindContract(code);
  if (!contract) {
    const std::string text = TradeFormat("合约 %s 不可交易。  ", code.c_str());
    list.RemoveAt(index, 1);
    TradeLogWrite(host.Library(), 's', "条件单触发，但合约不可交易。", true);
    SaveConditionOrders(tables, accountDir, host);
    host.ConditionInstrumentsChanged();
    // The box comes last, after the table and the host have been brought up to date.
    host.ShowBox(text, "提示", plat::MB_ICONERROR | plat::MB_TOPMOST);
    return false;
  }

  const int decimals = DecimalsOf(host.Library().Markets(), order.stock);
  const char* source = PriceSourceName(order.PriceSource);
  const char* compare = CompareName(order.Compare);

  OrderScript script{};
  std::memcpy(script.ContractCode, order.ContractCode, sizeof script.ContractCode);
  SetOrderScriptDescription(
      script, TradeFormat("条件单: %s(%s) %s %.*f", code.c_str(), source, compare, decimals, order.TriggerPrice));
  script.Direction = order.Direction;
  script.OffsetFlag = order.OffsetFlag;
  script.HedgeFlag = order.HedgeFlag;
  script.volume = order.Volume;
  script.priceMode = order.PriceMode;
  script.kind = kScriptCondition;
  // A specified price or a TimeOut of 0 gives -1; otherwise the value goes through, 30 as 30.
  script.timeOut = order.PriceMode == 2 || order.TimeOut == 0 ? -1 : order.TimeOut;
  // The meaning follows the mode: in mode 1 the price is an offset, so Adjust 2 with a tick of 0.2
  // gives 0.4; in mode 2 it is the price itself.
  script.price = order.PriceMode == 1   ? order.Adjust * contract->PriceTick
                 : order.PriceMode == 2 ? order.OrderPrice
                                        : 0.0;
  if (order.OffsetFlag == '0') {
    script.stopLoss = order.StopLossPrice;
    script.takeProfit = order.TakeProfitPrice;
    script.trailing = order.TrailingDistance;
  }
  script.reInput = order.Reorder;
  if (tables.scripts.Add(script) < 0) {
    // The order stays armed; the box comes once, not on every quote that passes.
    const std::string text = TradeFormat("内存不足，条件单 %s 未能下单，仍在等待触发。  ", code.c_str());
    TradeLogWrite(host.Library(), 'c', text, true);
    TradeLogWrite(host.Library(), '2', text, true);
    if (order.reserved108[0] == 0) {
      // Marked before the box opens, so quotes handled while it is up do not open a second one.
      order.reserved108[0] = 1;
      host.ShowBox(text, "错误", kErrorBox);
    }
    return false;
  }

  const StoredTime& set = order.SetTime;
  // Built before the removal, because order refers into the list; the same holds for AppendFired
  // below.
  const std::string report =
      TradeFormat("条件单 %s(%s) %s %.*f 已触发，设置时间: %u-%02u-%02u %02u:%02u:%02u。", code.c_str(), source, compare,
             decimals, order.TriggerPrice, unsigned(set.year), unsigned(set.month), unsigned(set.day),
             unsigned(set.hour), unsigned(set.minute), unsigned(set.second));
  TradeLogWrite(host.Library(), 'c', report, true);
  TradeLogWrite(host.Library(), '2', report, true);
  AppendFired(accountDir, order);
  // Removed only after the script is queued, so a failed Add cannot lose the order.
  list.RemoveAt(index, 1);
  // Without this save the fired order would be armed again at the next load.
  SaveConditionOrders(tables, accountDir, host);
  host.ConditionInstrumentsChanged();
  return true;
}

}  // namespace zenterm
