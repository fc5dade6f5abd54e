// The data model behind the simulated quote servers: markets with their groups
// and sessions, instruments with their name-table data, live quotes, the day's
// ticks and minutes, bars, trend days, static and extended quotes, F10 texts,
// weights, news, notes, messages and the quote accounts. Tests script it
// directly; the demo fills it from the generators.
#pragma once

#include <array>
#include <bitset>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "sim/bytes.h"
#include "sim/packed_time.h"

namespace sim {

// Minutes of the market day; an end of 1440 or more runs past midnight.
struct TradingSession {
  uint16_t start = 0, end = 0;
};

struct GroupDef {
  std::string name;  // UTF-8; the first 8 GBK bytes name the client's block
  bool no_book = false;
  std::vector<TradingSession> sessions;  // 1-4, ascending
  uint16_t open_minute = 0;              // the group's trading day opens here
  uint16_t close_minute = 1440;          // live data are taken until here
};

struct MarketDef {
  uint8_t type = 2;  // 1, 6 stock-like; 2 futures; 3, 4, 7 every price change a trade
  std::string name;  // UTF-8
  std::string folder, extension;
  int16_t hour_offset = 8;  // market time = UTC + this
  uint16_t capacity = 0;    // 0: the number of instruments
  std::vector<GroupDef> groups;
};

struct InstrumentDef {
  std::string code;        // ASCII, at most 6 characters
  std::string name;        // UTF-8, at most 8 GBK bytes are sent
  std::string short_name;  // the back end's spelling; only market 3 serves them
  uint8_t group = 0;
  uint32_t divisor = 1;
  uint32_t volume_unit = 1;
  uint8_t decimals = 0;
  uint32_t tick = 0;        // the generated prices' step in price units; 0: about 0.05% of the price
  uint32_t trade_size = 1;  // scales the generated volumes (lots for futures, hands for indices)
};

struct Level {
  uint32_t price = 0;
  float volume = 0;
  friend bool operator==(const Level&, const Level&) = default;
};

struct Quote {
  uint32_t prev_close = 0, open = 0, high = 0, low = 0, last = 0;
  float volume = 0, amount = 0, last_volume = 0;  // amount: open interest for futures
  std::array<Level, 5> bids{}, asks{};
  uint32_t settlement = 0;
  friend bool operator==(const Quote&, const Quote&) = default;
};

// One trade; volume and amount are cumulative for the day.
struct Tick {
  uint32_t time = 0;  // packed, market time
  uint32_t price = 0;
  float volume = 0, amount = 0;
  uint8_t direction = 2;  // 0 buy, 1 sell, 2 neutral
};

struct MinuteHeader {
  float buy_volume = 0, sell_volume = 0;
  uint32_t reference_price = 0;
  float prev_open_interest = 0;
};

// Record 0 is before the first session, record j is trading minute j - 1.
struct Minute {
  uint32_t price = 0;
  float volume = 0, amount = 0, turnover = 0;  // cumulative
  uint32_t open = 0, high = 0, low = 0;
};

struct Bar {
  uint32_t time = 0;  // packed end of the bar; date only for day-based bars
  uint32_t close = 0, open = 0, high = 0, low = 0;
  float volume = 0, amount = 0;
  uint32_t settlement = 0;
};

struct TrendPoint {
  uint32_t price = 0;
  float volume = 0, amount = 0;
};

struct StaticData {
  uint8_t side = 0;  // 0 the long-side levels apply
  uint32_t balance = 0, long_stop = 0, long_profit = 0, short_stop = 0, short_cover = 0;
  float prev_open_interest = 0;
};

// A broker number (marker 0) or a price-level separator (marker not 0).
struct BrokerMark {
  uint8_t marker = 0;
  uint16_t number = 0;
};

struct ExtQuoteData {
  std::vector<BrokerMark> bid_side, ask_side;  // at most 40 each are sent
};

struct WeightEvent {
  uint32_t date = 0;  // packed
  uint32_t bonus = 0, rights = 0, rights_price = 0, dividend = 0, conversion = 0;
  uint32_t total_shares = 0, float_shares = 0;
};

// One entry of an F10 index with its text; the texts of a kind are laid out
// one after the other in that order.
struct F10Section {
  std::string title, key, text;  // UTF-8
  uint32_t stamp = 0;            // index bytes 3-6: yyyymmdd for kind 2, hhmmss otherwise
};

struct NewsItem {
  uint32_t id = 0;
  uint8_t category = 1;
  CivilTime time;           // market time of the item
  std::string title, text;  // UTF-8
};

struct NoteItem {
  uint8_t list = 0;
  uint8_t flags = 0;
  uint8_t market = 0;
  uint16_t param = 0;
  uint16_t word4 = 0;
  uint32_t stamp = 0;  // the 20-bit and 10-bit fields, passed through
  std::string title;   // UTF-8
  std::string key;     // letters and digits, at most 15
  std::string text;    // UTF-8
};

struct Account {
  std::string user, password;
  uint32_t rights_until = 20991231;  // yyyymmdd
  std::bitset<768> market_rights;    // bit market * 16 + group
  std::bitset<128> info_rights;      // bit category - 1
  std::string refusal;               // not empty: every login is refused with this text
  Account() {
    market_rights.set();
    info_rights.set();
  }
};

struct Instrument {
  InstrumentDef def;
  uint32_t day = 0;  // packed trading date the day's ticks and minutes belong to
  Quote quote;
  std::vector<Tick> ticks;
  MinuteHeader minute_header;
  std::vector<Minute> minutes;
  std::map<int, std::vector<Bar>> bars;                    // by bar kind; 1 and 8 are the sources of the others
  std::map<uint32_t, std::vector<TrendPoint>> trend_days;  // by packed date
  std::optional<StaticData> static_data;
  std::optional<ExtQuoteData> ext_quote;
  std::vector<WeightEvent> weights;
  std::map<int, std::vector<F10Section>> f10;  // by F10 kind
};

struct Market {
  MarketDef def;
  std::vector<Instrument> instruments;
};

// Everything the servers answer from. Reached only through MarketModel.
struct ModelData {
  std::vector<Market> markets;
  std::vector<Account> accounts;
  std::vector<NewsItem> news;  // ascending id
  std::vector<NoteItem> notes;
  std::string system_message;  // UTF-8
  uint32_t instant_number = 0;
  std::string instant_message;  // UTF-8
  uint32_t client_version = 20000137;
  std::vector<uint8_t> time_zone_file;   // systime.dat; empty: built from the markets
  uint32_t market_file_date = 20120101;  // yyyymmdd stamped on mkinfo.cfg
  uint32_t time_zone_file_date = 20120101;

  const Instrument* Find(int market, int index) const;
  Instrument* Find(int market, int index);
  // The instrument of a code in a market (exact, case-insensitive); -1 when absent.
  int IndexOf(int market, const std::string& code) const;
  const Account* FindAccount(const std::string& user) const;
  Account* FindAccount(const std::string& user);
  // Queues an instrument's live quote for the real-time push.
  void Touch(int market, int index) { touched.emplace_back(market, index); }

  std::vector<std::pair<int, int>> touched;
};

// Thread-safe holder of the model and of its clock. Servers read it on their
// own threads; writes mark the instruments whose live quote changed so the
// real-time server pushes them.
class MarketModel {
 public:
  MarketModel() = default;
  MarketModel(const MarketModel&) = delete;
  MarketModel& operator=(const MarketModel&) = delete;

  template <class F>
  auto Read(F&& f) const {
    std::lock_guard lock(mu_);
    return f(static_cast<const ModelData&>(data_));
  }
  template <class F>
  auto Write(F&& f) {
    std::unique_lock lock(mu_);
    struct Notify {
      MarketModel& m;
      ~Notify() {
        if (!m.data_.touched.empty()) m.changed_cv_.notify_all();
      }
    } notify{*this};
    return f(data_);
  }

  // Read and Write run f under the model's lock; Write wakes the real-time
  // push when f touched a quote.

  // Structure.
  int AddMarket(MarketDef def);
  int AddInstrument(int market, InstrumentDef def);
  void AddAccount(Account a);
  int MarketCount() const;

  // Live quotes: setting one queues it for the real-time push.
  void SetQuote(int market, int index, const Quote& q);
  Quote GetQuote(int market, int index) const;
  // Waits up to `wait` for changed quotes and takes them, oldest first, each once.
  std::vector<std::pair<int, int>> TakeChanges(std::chrono::milliseconds wait);
  // Wakes a waiting TakeChanges (used when stopping).
  void Wake();

  // Clock: the system's UTC clock unless fixed or set running. A fixed clock
  // moves only when told; a running one starts at the given time and moves
  // with the seconds that pass.
  void SetClock(const CivilTime& utc);
  void RunClockFrom(const CivilTime& utc);
  void AdvanceClock(int minutes);
  void UseSystemClock();
  CivilTime Now() const;
  CivilTime MarketNow(int market) const;

  // mkinfo.cfg and systime.dat as the information server sends them.
  Bytes MarketInfoFile() const { return Read(BuildMarketInfoFile); }
  Bytes TimeZoneFile() const { return Read(BuildTimeZoneFile); }
  static Bytes BuildMarketInfoFile(const ModelData& d);
  static Bytes BuildTimeZoneFile(const ModelData& d);

 private:
  mutable std::mutex mu_;
  ModelData data_;
  std::condition_variable changed_cv_;
  bool woken_ = false;
  std::optional<CivilTime> fixed_clock_;
  struct RunningClock {
    int64_t start_unix = 0;
    std::chrono::steady_clock::time_point since;
  };
  std::optional<RunningClock> running_clock_;
};

}  // namespace sim
