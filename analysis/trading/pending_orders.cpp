/*
 * Holds orders back until their exchange opens, then sends them. A waiting order is an ordinary
 * record in tables.orders, told apart by kPendingStatus, so it shares the list with live orders
 * and each loop here tests that status. Pending.dat mirrors the waiting records: loading replaces
 * them in the list, and the functions that remove some of them refresh the view and write the file
 * again. An exchange opening leads through SendPendingOrders to InsertOrder, which calls the
 * library's OrderInsert. The number for a new record comes from a counter in the account's
 * Consign.ini.
 */
#include "analysis/trading/pending_orders.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "analysis/trading/contract_table.h"
#include "analysis/trading/trade_adapter.h"
#include "analysis/trading/trade_library.h"
#include "analysis/trading/trade_lists.h"
#include "analysis/trading/trade_log_writer.h"
#include "platform/files.h"
#include "platform/msgbox.h"
#include "platform/profile.h"
#include "platform/text.h"

namespace zenterm {

namespace {

constexpr unsigned kFirstPendingNumber = 10000001;
constexpr int kMaxPendingVolume = 1000000;
constexpr double kMaxPendingPrice = 1e9;
// Far more than an account ever keeps; a bigger file is not one of ours.
constexpr std::uint64_t kMaxPendingFile = 6 + 200ull * 100000;

constexpr unsigned kErrorBox = plat::MB_TOPMOST | plat::MB_ICONWARNING;

// strnlen returns size when there is no NUL inside the field, so a completely filled field counts
// as unterminated.
bool Terminated(const char* text, std::size_t size) { return strnlen(text, size) < size; }

// An empty field fails too, so a record without a number is rejected.
bool AllDigits(const char* text, std::size_t size) {
  const std::size_t n = strnlen(text, size);
  if (n == 0) return false;
  for (std::size_t i = 0; i < n; ++i)
    if (text[i] < '0' || text[i] > '9') return false;
  return true;
}

// A stored record that may go to the back end as it stands.
bool Sendable(const CZentrikOrderField& o, const TradeLibrary& library) {
  if (o.OrderStatus != kPendingStatus) return false;
  // '1' marks a pending order as cancelled; it is still read in, and PurgeCancelledPendingOrders
  // takes it out.
  if (o.SubmitStatus != '0' && o.SubmitStatus != '1') return false;
  if (!Terminated(o.OrderNo, sizeof o.OrderNo) || !AllDigits(o.OrderNo, sizeof o.OrderNo)) return false;
  if (!Terminated(o.ExchangeCode, sizeof o.ExchangeCode) || o.ExchangeCode[0] == 0) return false;
  if (o.Direction != '0' && o.Direction != '1') return false;
  if (o.OffsetFlag != '0' && o.OffsetFlag != '1' && o.OffsetFlag != '3') return false;
  if (o.HedgeFlag != '1' && o.HedgeFlag != '3') return false;
  // The finite test is needed because NaN compares false with everything and would pass both range
  // checks.
  if (!std::isfinite(o.LimitPrice) || o.LimitPrice > kMaxPendingPrice) return false;
  // Exactly -1.0 is the one negative price let through; -0.5 is refused, while 0 is accepted.
  if (o.LimitPrice < 0 && o.LimitPrice != -1.0) return false;
  if (o.VolumeTotal <= 0 || o.VolumeTotal > kMaxPendingVolume) return false;
  // The contract must still be known and still belong to the stored exchange, since both codes are
  // sent together.
  const CContractInfo* c = library.FindContract(plat::FieldToString(o.ContractCode, sizeof o.ContractCode));
  return c != nullptr && plat::FieldToString(c->ExchangeCode, sizeof c->ExchangeCode) ==
                             plat::FieldToString(o.ExchangeCode, sizeof o.ExchangeCode);
}

void Box(PendingOrderHost& host, const char* text) { plat::MessageBox(host.BoxOwner(), text, "错误", kErrorBox); }

// Keeps a file that is not ours under a name of its own instead of wiping it.
void SetAside(const TradeLibrary& library, const std::string& path) {
  for (int i = 0; i < 100; ++i) {
    const std::string aside = path + ".bad" + (i ? std::to_string(i) : std::string());
    if (plat::FileExists(aside)) continue;
    if (plat::RenameFile(path, aside))
      TradeLogWrite(library, 'c', TradeFormat("预埋单文件格式不符，已改名为 %s。", aside.c_str()), true);
    return;
  }
  plat::RemoveFile(path);
}

// Ignores the case of ASCII letters, so an exchange name matches however it is capitalised.
bool SameText(std::string_view a, std::string_view b) { return plat::AsciiUpper(a) == plat::AsciiUpper(b); }

}  // namespace

const char* OffsetText(char offset) { return offset == '3' ? "平今" : offset == '1' ? "平仓" : "开仓"; }

// The number OrderInsert takes for the offset: 0 open, 1 close, 2 close today. Unknown characters
// count as open, as in OffsetText.
int OffsetCode(char offset) { return offset == '3' ? 2 : offset == '1' ? 1 : 0; }

// Drops the marker and everything after it; text without the marker comes back unchanged.
std::string CutServerMessage(std::string text) {
  const std::size_t cut = text.find("Server message:");
  if (cut != std::string::npos) text.erase(cut);
  return text;
}

// Expects UTF-8, which InsertOrder's error text already is. SendPendingOrders relies on a match to
// keep the order waiting instead of dropping it, so a changed wording in the library would need to
// be added here.
bool IsMarketClosedText(std::string_view text) {
  return text.find("未处于开盘状态") != std::string_view::npos || text.find("不是交易时间") != std::string_view::npos;
}

// Returns 0 on success. text goes in as the order's remark and is replaced by the error in UTF-8
// on failure; on success it stays as it was. direction is 1 for buy and 0 for sell, speculation 1
// or 0 for hedge. orderNo may be null, otherwise it must have room for 16 bytes.
int InsertOrder(const TradeAdapterTable& adapter, const char* contract, const char* exchange, double price, int volume,
                int direction, int offset, int speculation, char* orderNo, std::string& text) {
  const auto fn = adapter.OrderInsert;
  if (!fn) {
    text = "交易接口未连接。";
    return -1;
  }
  // The library writes up to 256 bytes of error text; the remark goes in GBK.
  char note[1024] = {};
  // One buffer serves both ways: it carries the remark in and the library's error text out.
  plat::CopyToField(note, sizeof note, plat::Utf8ToGbk(text));
  char number[16] = {};
  const int result =
      fn(contract, exchange, price, volume, direction, offset, speculation, number, sizeof number, note, sizeof note);
  // Guarantees an end for the conversion below, whatever the call left in the buffer.
  note[sizeof note - 1] = 0;
  if (result == 0) {
    if (orderNo) std::memcpy(orderNo, number, sizeof number - 1), orderNo[sizeof number - 1] = 0;
  } else {
    text = plat::GbkToUtf8(note);
  }
  return result;
}

// The ini value is the next number to hand out: with 10000005 stored, this returns 10000005 and
// stores 10000006. A stored 12 is below the range, so the result is 10000001. Returns 0, which is
// no valid number, when the account has no ini path.
unsigned NextPendingNumber(const TradeLibrary& library) {
  const std::string ini = library.AccountFile("Consign.ini");
  if (ini.empty()) return 0;
  const std::string stored = plat::IniGetString(ini, "Config", "Pending", "");
  char* end = nullptr;
  const unsigned long value = std::strtoul(stored.c_str(), &end, 10);
  // A missing, broken or worn-out counter starts over where the back end's numbers never reach.
  const unsigned number =
      (stored.empty() || end == stored.c_str() || value < kFirstPendingNumber || value >= 0xFFFFFFFFul)
          ? kFirstPendingNumber
          : unsigned(value);
  // Written before the number is used, so the next call gets a different one. The upper limit
  // above keeps number + 1 from wrapping to 0.
  plat::IniWriteString(ini, "Config", "Pending", std::to_string(number + 1));
  return number;
}

// Only builds the record; adding it to the list, sorting and saving are left to the caller.
CZentrikOrderField MakePendingOrder(const CContractInfo& contract, char direction, char offset, char hedge,
                                    double price, int volume, unsigned number, const plat::DateTime& now) {
  // Zeroing matters because the record is saved byte for byte and the fields not set here must be
  // empty.
  CZentrikOrderField o{};
  std::memcpy(o.ExchangeCode, contract.ExchangeCode, sizeof o.ExchangeCode);
  std::memcpy(o.ContractCode, contract.ContractCode, sizeof o.ContractCode);
  plat::Utf8ToField(o.StatusText, 15, "开盘后自动申报");
  std::snprintf(o.OrderNo, sizeof o.OrderNo, "%u", number);
  o.Direction = direction;
  o.OffsetFlag = offset;
  o.HedgeFlag = hedge;
  o.SubmitStatus = '0';
  o.OrderStatus = kPendingStatus;
  o.PriceType = price == 0 ? '1' : '2';
  o.LimitPrice = price;
  o.VolumeTotal = volume;
  // The remainders keep each part at two digits, so the text is always eight characters.
  std::snprintf(o.InsertTime, sizeof o.InsertTime, "%02u:%02u:%02u", unsigned(now.hour) % 100u,
                unsigned(now.minute) % 100u, unsigned(now.second) % 100u);
  return o;
}

bool HasPendingOrders(const EArray<CZentrikOrderField>& orders) {
  for (int i = 0; i < orders.GetCount(); ++i)
    if (orders.GetData()[i].OrderStatus == kPendingStatus) return true;
  return false;
}

namespace {
// Runs from the end so that a removal does not shift entries still to be checked.
void RemovePending(EArray<CZentrikOrderField>& orders) {
  for (int i = orders.GetCount() - 1; i >= 0; --i)
    if (orders.GetData()[i].OrderStatus == kPendingStatus) orders.RemoveAt(i, 1);
}
}  // namespace

// Waiting orders in the list are dropped first, so loading twice gives no duplicates and a missing
// file leaves none. Live orders stay.
void LoadPendingOrders(TradingTables& tables, PendingOrderHost& host) {
  RemovePending(tables.orders);
  const std::string path = host.Library().AccountFile("Pending.dat");
  if (path.empty() || !plat::FileExists(path)) return;
  // Asking for one byte over the limit lets the size check below tell a file that is too big from
  // one that just fits.
  const auto bytes = plat::ReadFileBytes(path, kMaxPendingFile + 1);
  if (!bytes) return;
  if (bytes->size() < 6 || bytes->size() > kMaxPendingFile || bytes->compare(0, 6, kPendingMagic) != 0) {
    SetAside(host.Library(), path);
    // The pending orders were removed above, so this writes a file holding just the six magic
    // bytes.
    SavePendingOrders(tables, host);
    return;
  }
  // The division ignores an incomplete record at the end.
  const std::size_t n = (bytes->size() - 6) / sizeof(CZentrikOrderField);
  for (std::size_t i = 0; i < n; ++i) {
    CZentrikOrderField o;
    // Copied out because records start after a six-byte header and are not aligned for direct
    // access.
    std::memcpy(&o, bytes->data() + 6 + i * sizeof o, sizeof o);
    // A rejected record is skipped and the rest still load; it disappears from the file at the
    // next save, which writes what the list holds.
    if (!Sendable(o, host.Library())) {
      TradeLogWrite(host.Library(), 'c', TradeFormat("预埋单文件第 %zu 项无效，未读入。", i + 1), true);
      continue;
    }
    if (tables.orders.Add(o) < 0) {
      TradeLogWrite(host.Library(), 'c', "内存不足，部分预埋单未能读入。", true);
      Box(host, "内存不足，部分预埋单未能读入。  ");
      break;
    }
  }
  SortOrders(tables.orders);
}

// Rewrites the whole file from the list: the magic, then each pending record as raw memory. A
// change to the layout of CZentrikOrderField therefore makes existing files unreadable. Without an
// account path it returns false and shows no message.
bool SavePendingOrders(const TradingTables& tables, PendingOrderHost& host) {
  const std::string path = host.Library().AccountFile("Pending.dat");
  if (path.empty()) return false;
  std::string bytes(kPendingMagic, 6);
  for (int i = 0; i < tables.orders.GetCount(); ++i) {
    const CZentrikOrderField& o = tables.orders.GetData()[i];
    if (o.OrderStatus == kPendingStatus) bytes.append(reinterpret_cast<const char*>(&o), sizeof o);
  }
  const bool ok = plat::WriteFileAtomic(path, bytes);
  if (!ok) {
    TradeLogWrite(host.Library(), 'c', "写文件失败，预埋单无法保存。", true);
    Box(host, "写文件失败，预埋单无法保存。  ");
  }
  host.LogPendingSettings();
  return ok;
}

void PurgeCancelledPendingOrders(TradingTables& tables, PendingOrderHost& host) {
  bool removed = false;
  for (int i = 0; i < tables.orders.GetCount();) {
    const CZentrikOrderField& o = tables.orders.GetData()[i];
    if (o.OrderStatus == kPendingStatus && o.SubmitStatus == '1') {
      // Taken before RemoveAt, after which the reference o no longer refers to this order.
      const std::string number = plat::FieldToString(o.OrderNo, sizeof o.OrderNo);
      TradeLogWrite(host.Library(), 'c', TradeFormat("预埋单 %s 已被删除。", number.c_str()), true);
      tables.orders.RemoveAt(i, 1);
      removed = true;
    } else {
      ++i;
    }
  }
  if (!removed) return;
  host.RefreshOrderList();
  SavePendingOrders(tables, host);
}

// index counts in tables.orders. An index out of range or a live order is ignored, so this cannot
// remove an order already sent.
void DeletePendingOrder(TradingTables& tables, PendingOrderHost& host, int index) {
  if (index < 0 || index >= tables.orders.GetCount()) return;
  const CZentrikOrderField& o = tables.orders.GetData()[index];
  if (o.OrderStatus != kPendingStatus) return;
  const std::string number = plat::FieldToString(o.OrderNo, sizeof o.OrderNo);
  tables.orders.RemoveAt(index, 1);
  TradeLogWrite(host.Library(), 'c', TradeFormat("预埋单 %s 已被删除。", number.c_str()), true);
  host.RefreshOrderList();
  SavePendingOrders(tables, host);
}

// An empty exchange means all exchanges. An order leaves the list once it is accepted or refused
// for good, and stays if its market is still closed.
void SendPendingOrders(TradingTables& tables, PendingOrderHost& host, std::string_view exchange,
                       bool autoOrdersEnabled) {
  if (!autoOrdersEnabled) return;
  bool removed = false, failed = false;
  for (int i = 0; i < tables.orders.GetCount();) {
    const CZentrikOrderField o = tables.orders.GetData()[i];
    if (o.OrderStatus != kPendingStatus ||
        (!exchange.empty() && !SameText(plat::FieldToString(o.ExchangeCode, sizeof o.ExchangeCode), exchange))) {
      ++i;
      continue;
    }
    const std::string number = plat::FieldToString(o.OrderNo, sizeof o.OrderNo);
    const std::string code = plat::FieldToString(o.ContractCode, sizeof o.ContractCode);
    const std::string exchangeId = plat::FieldToString(o.ExchangeCode, sizeof o.ExchangeCode);
    // Logged here, then passed to InsertOrder as the remark; after a failure it holds the error
    // text tested below.
    std::string text = TradeFormat("预埋单 %s 触发，%s以%.2f%s%s%s%i手。", number.c_str(), code.c_str(), o.LimitPrice,
                                   o.Direction == '0' ? "买" : "卖", OffsetText(o.OffsetFlag),
                                   o.HedgeFlag == '3' ? "保值" : "投机", o.VolumeTotal);
    TradeLogWrite(host.Library(), 'c', text, true);
    const int result =
        InsertOrder(host.Library().Table(), code.c_str(), exchangeId.c_str(), o.LimitPrice, o.VolumeTotal,
                    o.Direction == '0' ? 1 : 0, OffsetCode(o.OffsetFlag), o.HedgeFlag == '3' ? 0 : 1, nullptr, text);
    // Must come before the general failure branch, which drops the order.
    if (result != 0 && IsMarketClosedText(text)) {
      TradeLogWrite(host.Library(), 'c', "预埋单下单出错，席位仍未开盘。", true);
      ++i;
      continue;
    }
    if (result != 0) {
      TradeLogWrite(host.Library(), 'c', TradeFormat("错误: %s，%s", number.c_str(), CutServerMessage(text).c_str()), true);
      failed = true;
    } else {
      TradeLogWrite(host.Library(), 'c', "下单完毕。", true);
    }
    // i stays put because the next order moves into this place: after removing index 2, the former
    // index 3 is looked at next.
    tables.orders.RemoveAt(i, 1);
    removed = true;
  }
  // Refreshed and saved once for the whole pass, and before the box, which may wait for the user.
  if (removed) {
    host.RefreshOrderList();
    SavePendingOrders(tables, host);
  }
  if (failed) Box(host, "预埋单执行完毕但有错误发生，请至“事件日志”中查看原因。  ");
}

void OnExchangeOpened(TradingTables& tables, PendingOrderHost& host, std::string_view exchange,
                      bool autoOrdersEnabled) {
  // Needed because SendPendingOrders would take an empty name as every exchange and send all
  // waiting orders.
  if (exchange.empty()) return;
  // Logged even when automatic sending is off, in which case the call below does nothing. The
  // length is given explicitly because a string_view need not end in NUL.
  TradeLogWrite(host.Library(), 'c',
                TradeFormat("席位 %.*s 开盘，预埋单已%s。", int(exchange.size()), exchange.data(),
                            autoOrdersEnabled ? "启用" : "禁用"),
                true);
  SendPendingOrders(tables, host, exchange, autoOrdersEnabled);
}

}  // namespace zenterm
