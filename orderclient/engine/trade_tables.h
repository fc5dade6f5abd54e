// The data module's in-memory trading tables: customers, funds, contracts, orders, fills and
// their sums, closes, positions, messages, statements and the returned-message list. The maps
// are the engine's text-keyed maps; a RecordTable owns its records (they live until removed or
// the table is emptied), an IndexTable only points at records another table owns. Records stay
// where they are when updated, so windows may hold their addresses. Main thread only, except the
// returned messages, which the data lock guards.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "orderclient/comm/str2ptr.h"
#include "orderclient/share/trading_records.h"

namespace corvord {

template <class T>
class RecordTable {
 public:
  explicit RecordTable(int buckets) : map_(buckets) {}
  ~RecordTable() { Clear(); }
  RecordTable(const RecordTable&) = delete;
  RecordTable& operator=(const RecordTable&) = delete;

  T* Get(std::string_view key) const { return static_cast<T*>(map_.Get(key)); }
  // Copies the record over the stored one of the key, or stores a new copy; the stored record.
  T* Store(std::string_view key, const T& rec) {
    if (T* p = Get(key)) {
      *p = rec;
      return p;
    }
    T* p = new T(rec);
    map_.Put(key, p);
    return p;
  }
  // Takes the record under the key, freeing one stored before.
  T* Adopt(std::string_view key, std::unique_ptr<T> rec) {
    T* raw = rec.release();
    delete static_cast<T*>(map_.Put(key, raw));
    return raw;
  }
  // Frees the record of the key.
  void Remove(std::string_view key) {
    T* p = Get(key);
    map_.Remove(key);
    delete p;
  }
  // Frees every record.
  void Clear() {
    map_.ForEach([](std::string_view, void* v, bool&) { delete static_cast<T*>(v); });
    map_.Clear();
  }
  int Count() const { return map_.Count(); }
  std::vector<T*> Values() const {
    std::vector<void*> raw;
    map_.GetValues(raw);
    std::vector<T*> out;
    out.reserve(raw.size());
    for (void* v : raw) out.push_back(static_cast<T*>(v));
    return out;
  }
  // The map itself, for the windows that walk it.
  const TStr2PtrMap& Map() const { return map_; }

 private:
  TStr2PtrMap map_;
};

template <class T>
class IndexTable {
 public:
  explicit IndexTable(int buckets) : map_(buckets) {}
  T* Get(std::string_view key) const { return static_cast<T*>(map_.Get(key)); }
  void Put(std::string_view key, T* rec) { map_.Put(key, rec); }
  void Remove(std::string_view key) { map_.Remove(key); }
  void Clear() { map_.Clear(); }
  int Count() const { return map_.Count(); }
  const TStr2PtrMap& Map() const { return map_; }

 private:
  TStr2PtrMap map_;
};

struct TTradeTables {
  RecordTable<TCustomer> Customers{1024};
  RecordTable<TMoney> Funds{1024};
  RecordTable<TRent> ContractParams{1024};
  RecordTable<TDepositRent> MarginParams{1024};
  RecordTable<TCommodity> Contracts{1024};
  // The contracts whose point value the server set: present means the flag is on, Unit the value.
  RecordTable<TDot> PointValues{1024};
  RecordTable<TCmbCommodity> CmbContracts{1024};
  RecordTable<TGoodsInfor> Commodities{1024};
  RecordTable<TOrderRec> Orders{102400};
  IndexTable<TOrderRec> OrdersBySysNo{102400};   // records of Orders
  IndexTable<TOrderRec> WorkingOrders{1024};     // records of Orders
  RecordTable<TOrderRec> Fills{102400};
  RecordTable<TOrderRec> FillSumsBySide{1024};
  RecordTable<TOrderRec> FillSumsByPrice{5120};
  RecordTable<TOrderRec> Closes{51200};
  RecordTable<TOrderRec> Positions{1024};
  RecordTable<TOrderRec> CmbPositions{1024};
  TMultStr2PtrMap CmbMatch{51200};               // CmbMatchNO -> records of CmbPositions
  RecordTable<TSumHold> PositionSums{1024};
  RecordTable<TSelfMatch> SelfMatches{512};
  RecordTable<TReturnMsgHint> ReturnMsgs{1024};
  RecordTable<TMyMsg> Messages{1024};
  RecordTable<TBalance> Settlements{1024};
  RecordTable<TMemberMoney> SeatFunds{1024};
  std::int32_t TotalBuyVolume = 0;
  std::int32_t TotalSellVolume = 0;

  // Empties what a full refresh asks the server for again: orders with both of their indexes
  // (no working order may outlive its record), fills and their sums, closes, positions,
  // combination positions with their match index, position sums and funds; the records are
  // freed and the account's volume totals zeroed.
  void ClearTradingData();
};

// The fill-sum keys: by side (account + contract cut at 24 + direction + offset) and by price
// ("account^contract^direction^offset^price with 2 decimals").
std::string FillSideKey(const TOrderRec& fill);
std::string FillPriceKey(const TOrderRec& fill);

}  // namespace corvord
