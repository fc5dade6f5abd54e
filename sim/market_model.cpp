/*
 * Keeps the simulated markets behind one mutex and turns them into two binary configuration files.
 * ModelData's lookups take no lock themselves; MarketModel calls them from lambdas given to Read
 * or Write, which hold mu_ while the lambda runs. SetQuote stores a quote and queues its place in
 * touched; TakeChanges waits for that queue to fill and empties it. The clock has three modes held
 * in two optionals, and with neither set Now falls back to system time.
 */
#include "sim/market_model.h"

#include <strings.h>

#include <algorithm>
#include <ctime>

#include "sim/gbk.h"

namespace sim {

// The pointer leads into a vector, so it holds only under the model's lock and until a market or
// instrument is added, which may move the elements.
const Instrument* ModelData::Find(int market, int index) const {
  if (market < 0 || market >= int(markets.size())) return nullptr;
  const auto& v = markets[size_t(market)].instruments;
  if (index < 0 || index >= int(v.size())) return nullptr;
  return &v[size_t(index)];
}

Instrument* ModelData::Find(int market, int index) {
  return const_cast<Instrument*>(static_cast<const ModelData*>(this)->Find(market, index));
}

// A linear scan: if codes repeat, the lowest index wins.
int ModelData::IndexOf(int market, const std::string& code) const {
  if (market < 0 || market >= int(markets.size()) || code.empty()) return -1;
  const auto& v = markets[size_t(market)].instruments;
  for (size_t i = 0; i < v.size(); ++i)
    if (strcasecmp(v[i].def.code.c_str(), code.c_str()) == 0) return int(i);
  return -1;
}

const Account* ModelData::FindAccount(const std::string& user) const {
  for (const auto& a : accounts)
    if (a.user == user) return &a;
  return nullptr;
}

Account* ModelData::FindAccount(const std::string& user) {
  return const_cast<Account*>(static_cast<const ModelData*>(this)->FindAccount(user));
}

// The returned index is the market's number in later calls and its position in both files, so the
// order of markets must not change.
int MarketModel::AddMarket(MarketDef def) {
  return Write([&](ModelData& d) {
    d.markets.push_back(Market{std::move(def), {}});
    return int(d.markets.size()) - 1;
  });
}

int MarketModel::AddInstrument(int market, InstrumentDef def) {
  return Write([&](ModelData& d) {
    if (market < 0 || market >= int(d.markets.size())) return -1;
    auto& v = d.markets[size_t(market)].instruments;
    Instrument ins;
    ins.def = std::move(def);
    v.push_back(std::move(ins));
    return int(v.size()) - 1;
  });
}

void MarketModel::AddAccount(Account a) {
  Write([&](ModelData& d) {
    if (Account* old = d.FindAccount(a.user))
      *old = std::move(a);
    else
      d.accounts.push_back(std::move(a));
  });
}

int MarketModel::MarketCount() const {
  return Read([](const ModelData& d) { return int(d.markets.size()); });
}

// An unknown instrument is ignored. Setting an equal quote still queues it, as nothing is
// compared.
void MarketModel::SetQuote(int market, int index, const Quote& q) {
  Write([&](ModelData& d) {
    if (Instrument* ins = d.Find(market, index)) {
      ins->quote = q;
      d.Touch(market, index);
    }
  });
}

Quote MarketModel::GetQuote(int market, int index) const {
  return Read([&](const ModelData& d) {
    const Instrument* ins = d.Find(market, index);
    // An unknown instrument gives the same zero quote as one that has not been quoted yet.
    return ins ? ins->quote : Quote{};
  });
}

std::vector<std::pair<int, int>> MarketModel::TakeChanges(std::chrono::milliseconds wait) {
  std::unique_lock lock(mu_);
  // woken_ is part of the condition so that a Wake that came before the wait still ends it. It is
  // cleared below, so it does not cut short the next call too.
  changed_cv_.wait_for(lock, wait, [&] { return !data_.touched.empty() || woken_; });
  woken_ = false;
  std::vector<std::pair<int, int>> out;
  // The first position of a repeat counts: (0,3), (0,1), (0,3) gives (0,3), (0,1). After a
  // time-out with nothing queued the result is empty.
  for (const auto& c : data_.touched)
    if (std::find(out.begin(), out.end(), c) == out.end()) out.push_back(c);
  data_.touched.clear();
  return out;
}

void MarketModel::Wake() {
  std::lock_guard lock(mu_);
  woken_ = true;
  changed_cv_.notify_all();
}

void MarketModel::SetClock(const CivilTime& utc) {
  std::lock_guard lock(mu_);
  // Dropping the other mode keeps at most one optional set.
  running_clock_.reset();
  fixed_clock_ = utc;
}

void MarketModel::RunClockFrom(const CivilTime& utc) {
  std::lock_guard lock(mu_);
  fixed_clock_.reset();
  running_clock_ = RunningClock{UnixFromCivil(utc), std::chrono::steady_clock::now()};
}

void MarketModel::AdvanceClock(int minutes) {
  std::lock_guard lock(mu_);
  if (fixed_clock_) fixed_clock_ = AddMinutes(*fixed_clock_, minutes);
  // Moving the start shifts the running clock: 5 minutes add 300 seconds. On the system clock
  // neither branch applies and the call changes nothing.
  if (running_clock_) running_clock_->start_unix += int64_t(minutes) * 60;
}

void MarketModel::UseSystemClock() {
  std::lock_guard lock(mu_);
  fixed_clock_.reset();
  running_clock_.reset();
}

CivilTime MarketModel::Now() const {
  std::lock_guard lock(mu_);
  if (fixed_clock_) return *fixed_clock_;
  if (running_clock_) {
    // The steady clock ignores changes to the system time. The cast drops fractions: 2.9 seconds
    // after the start, 2 are added.
    const auto passed = std::chrono::steady_clock::now() - running_clock_->since;
    return CivilFromUnix(running_clock_->start_unix + std::chrono::duration_cast<std::chrono::seconds>(passed).count());
  }
  return CivilFromUnix(int64_t(std::time(nullptr)));
}

CivilTime MarketModel::MarketNow(int market) const {
  // Read must have released mu_ before Now takes it; calling Now inside the lambda would lock the
  // same non-recursive mutex twice. An unknown market gets offset 0, that is UTC.
  int offset = Read([&](const ModelData& d) {
    return market >= 0 && market < int(d.markets.size()) ? d.markets[size_t(market)].def.hour_offset : 0;
  });
  return AddMinutes(Now(), int64_t(offset) * 60);
}

namespace {

// 43 bytes of market fields and 15 groups of 102 bytes make 1573; zeros fill the remaining 17.
constexpr size_t kMarketRecord = 1590;
constexpr size_t kGroupRecord = 102;
constexpr int kMaxGroups = 15;
constexpr int kMaxMarkets = 48;

// Sessions 540-690 and 780-900 give 150 + 120 = 270.
uint16_t DayMinutes(const GroupDef& g) {
  int sum = 0;
  for (const auto& s : g.sessions) sum += s.end - s.start;
  return uint16_t(sum);
}

}  // namespace

Bytes MarketModel::BuildMarketInfoFile(const ModelData& d) {
  Bytes out;
  ByteWriter w(out);
  for (size_t m = 0; m < d.markets.size() && m < kMaxMarkets; ++m) {
    const MarketDef& s = d.markets[m].def;
    const size_t start = out.size();
    // The capacity is raised to the instrument count when set too low: 100 with 120 instruments
    // becomes 120.
    uint16_t capacity = std::max<uint16_t>(s.capacity, uint16_t(d.markets[m].instruments.size()));
    w.U8(uint8_t(m)).U8(s.type);
    w.Field(GbkCut(ToGbk(s.name), 14), 15).Field(s.folder, 9).Field(s.extension, 11);
    w.I16(s.hour_offset).U16(capacity).U16(uint16_t(std::min<size_t>(s.groups.size(), kMaxGroups)));
    for (int g = 0; g < kMaxGroups; ++g) {
      if (g >= int(s.groups.size())) {
        w.Zeros(kGroupRecord);
        continue;
      }
      const GroupDef& gs = s.groups[size_t(g)];
      const size_t n = std::min<size_t>(gs.sessions.size(), 4);
      w.U8(gs.no_book ? 1 : 0).Field(GbkCut(ToGbk(gs.name), 8), 9).U8(uint8_t(n));
      // The four starts come first, then the four ends, not pairs; missing sessions are zeros.
      for (size_t i = 0; i < 4; ++i) w.U16(i < n ? gs.sessions[i].start : 0);
      for (size_t i = 0; i < 4; ++i) w.U16(i < n ? gs.sessions[i].end : 0);
      w.Zeros(65).U16(0).U16(DayMinutes(gs)).U16(0).U16(gs.open_minute).U16(gs.close_minute);
    }
    w.Zeros(kMarketRecord - (out.size() - start));
  }
  return out;
}

namespace {

// The selectable display zones: zone 0 is each market's own time.
struct Zone {
  int8_t offset;
  const char* name;
};
constexpr Zone kZones[] = {{0, "市场时间"}, {8, "北京时间"}, {0, "格林威治时间"}, {9, "东京时间"}, {-5, "纽约时间"}};

}  // namespace

Bytes MarketModel::BuildTimeZoneFile(const ModelData& d) {
  // A file set in the model replaces the built one byte for byte.
  if (!d.time_zone_file.empty()) return d.time_zone_file;
  Bytes out;
  ByteWriter w(out);
  w.I32(int32_t(std::size(kZones))).I32(0);
  // Offsets go out as signed bytes, so -5 is written as 251.
  for (int m = 0; m < kMaxMarkets; ++m)
    w.U8(m < int(d.markets.size()) ? uint8_t(int8_t(d.markets[size_t(m)].def.hour_offset)) : 0);
  const std::string base = ToGbk(kZones[0].name);
  for (int m = 0; m < kMaxMarkets; ++m)
    for (int g = 0; g < kMaxGroups; ++g) {
      // Unused slots are written too, which fixes the size: 8 + 48 + 720 * 33 + 32 * 33 = 24872
      // bytes.
      bool used = m < int(d.markets.size()) && g < int(d.markets[size_t(m)].def.groups.size());
      w.U8(0).Field(used ? base : std::string(), 32);
    }
  for (size_t z = 0; z < 32; ++z) {
    if (z < std::size(kZones))
      w.U8(uint8_t(kZones[z].offset)).Field(ToGbk(kZones[z].name), 32);
    else
      w.Zeros(33);
  }
  return out;
}

}  // namespace sim
