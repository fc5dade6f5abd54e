// A data root built in a temporary folder for tests of the market store, the registry and what
// builds on them: <tmp>/prog/bin is the program folder, so <tmp>/prog/ is the data root,
// <tmp>/prog/CFG/mkinfo.cfg the market list and <tmp>/prog/data/<folder>/ the market files.
// Also a recording information client and a window that records the messages it gets.
#pragma once

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "analysis/core/info_requests.h"
#include "analysis/core/market_registry.h"
#include "analysis/core/quote_feed.h"
#include "analysis/core/tests/notice_recorder.h"
#include "platform/clock.h"
#include "platform/messages.h"
#include "platform/text.h"
#include "settings_fixture.h"

namespace zenterm::testing {

// What the fake information client was asked, one line per call ("ticks 1 2 7").
struct InfoLog {
  std::vector<std::string> calls;
  bool destroyed = false;
  int nameTableResult = 0;
  std::function<void(int market)> onNameTable;
};

class FakeInfoClient : public IInfoRequests {
 public:
  explicit FakeInfoClient(InfoLog& log) : log_(log) {}
  ~FakeInfoClient() override { log_.destroyed = true; }
  int LoadNameTable(int market) override {
    Log("names", {market});
    if (log_.onNameTable) log_.onNameTable(market);
    return log_.nameTableResult;
  }
  void RequestHistory(int market, int index, int period, int multiplier, int older, std::uint32_t id) override {
    Log("history", {market, index, period, multiplier, older, static_cast<long long>(id)});
  }
  void RequestTicks(int market, int index, std::uint32_t id) override { Log("ticks", {market, index, id}); }
  void RequestMinutes(int market, int index, std::uint32_t id) override { Log("minutes", {market, index, id}); }
  void RequestRecentTicks(int market, int index, int count, std::uint32_t id) override {
    Log("recent", {market, index, count, id});
  }
  void RequestTrend(int market, int index, PackedTime date, std::uint32_t id) override {
    Log("trend", {market, index, date, id});
  }
  void RequestInstantMessage(int parameter) override { Log("instant", {parameter}); }

 private:
  void Log(const char* what, std::initializer_list<long long> args) {
    std::string line = what;
    for (long long a : args) line += " " + std::to_string(a);
    log_.calls.push_back(line);
  }
  InfoLog& log_;
};

// Records the private messages (WM_USER and above) it is sent; a handler may act on them.
class MessageLog : public plat::MessageWindow {
 public:
  struct Seen {
    plat::UINT msg;
    plat::WPARAM w;
    plat::LPARAM l;
    friend bool operator==(const Seen&, const Seen&) = default;
  };
  MessageLog() { Create(); }
  plat::LRESULT WndProc(plat::HWND h, plat::UINT msg, plat::WPARAM w, plat::LPARAM l) override {
    if (msg < plat::WM_USER) return plat::DefWindowProc(h, msg, w, l);
    seen.push_back({msg, w, l});
    if (onMessage) onMessage(msg, w, l);
    return 0;
  }
  std::vector<Seen> seen;
  std::function<void(plat::UINT, plat::WPARAM, plat::LPARAM)> onMessage;
};

inline std::int64_t UnixOf(int year, int month, int day, int hour, int minute) {
  return plat::UnixFromUtc({year, month, day, hour, minute});
}

// 09:00-10:15, 10:30-11:30, 13:30-15:00 (225 minutes); the day opens at 09:00, live data until 15:15.
inline MarketGroupRecord DayGroup(const char* nameUtf8) {
  MarketGroupRecord g{};
  plat::Utf8ToField(g.name, sizeof g.name, nameUtf8);
  g.sessionCount = 3;
  const std::uint16_t starts[] = {540, 630, 810};
  const std::uint16_t ends[] = {615, 690, 900};
  for (int i = 0; i < 3; ++i) {
    g.sessionStart[i] = starts[i];
    g.sessionEnd[i] = ends[i];
  }
  g.openMinute = 540;
  g.closeMinute = 915;
  return g;
}

// Adds a night session after the group's sessions: 21:00 to 02:30 of the next calendar day
// (1260-1590), with live data until 02:35.
inline void AddNightSession(MarketGroupRecord& g) {
  g.sessionStart[g.sessionCount] = 1260;
  g.sessionEnd[g.sessionCount] = 1590;
  ++g.sessionCount;
  g.closeMinute = 1595;
}

inline MarketInfoRecord Market(int type, const char* nameUtf8, const char* folder, const char* ext, int capacity,
                               int groups) {
  MarketInfoRecord m{};
  m.marketType = static_cast<std::uint8_t>(type);
  plat::Utf8ToField(m.name, sizeof m.name, nameUtf8);
  plat::CopyToField(m.folder, sizeof m.folder, folder);
  plat::CopyToField(m.extension, sizeof m.extension, ext);
  m.hourOffset = 8;
  m.instrumentCount = static_cast<std::uint16_t>(capacity);
  m.groupCount = static_cast<std::uint16_t>(groups);
  for (int g = 0; g < groups; ++g) m.groups[g] = DayGroup(("组" + std::to_string(g)).c_str());
  return m;
}

inline NameTableEntry Entry(const char* code, int group, std::uint32_t divisor = 100, std::uint32_t unit = 1) {
  NameTableEntry e{};
  e.group = static_cast<std::uint8_t>(group);
  std::memcpy(e.code, code, std::min(std::strlen(code), sizeof e.code));
  plat::Utf8ToField(e.name, sizeof e.name, std::string("名") + code);
  e.priceDivisor = divisor;
  e.volumeUnit = unit;
  e.ownIndex = 0xBEEF;   // the file loader sets the own index
  return e;
}


class DataRootFixture : public SettingsFixture {
 protected:
  // The stores the fixture's TDataIO loads.
  MarketRegistry& Markets() { return Context().Markets(); }
  void SetUp() override {
    SettingsFixture::SetUp();
    // Monday 2012-03-05 10:00 in markets at UTC+8.
    Context().Feed().clock = MakePackedTime(2012, 3, 5, 2, 0);
  }
  void TearDown() override {
    io.reset();
    Context().InfoClientSlot() = nullptr;
    SettingsFixture::TearDown();
  }

  std::string Root() const { return tmp.path() + "prog/"; }
  std::string DataFile(const std::string& folder, const std::string& relative) const {
    return Root() + "data/" + folder + "/" + relative;
  }
  template <typename T>
  void WriteRecords(const std::string& path, const std::vector<T>& records, const std::string& tail = "") {
    std::string bytes(reinterpret_cast<const char*>(records.data()), records.size() * sizeof(T));
    plat::MakeDirs(path.substr(0, path.rfind('/')));
    ASSERT_TRUE(plat::WriteFileAtomic(path, bytes + tail));
  }
  void WriteMarketList(const std::vector<MarketInfoRecord>& markets, const std::string& tail = "") {
    WriteRecords(Cfg("mkinfo.cfg"), markets, tail);
  }

  // Four markets: 0 stock-like SH (capacity 30, a name file of 33), 1 futures SHFE (2 groups,
  // 3 quotes), 2 type-6 HK (a quote file of the wrong size), 3 futures CZCE with short names.
  void BuildMarkets() {
    WriteMarketList({Market(1, "上海A股", "SH", "sh", 30, 1), Market(2, "上期所", "SHFE", "shf", 10, 2),
                     Market(6, "港股", "HK", "hk", 5, 1), Market(2, "郑商所", "CZCE", "czc", 8, 3)},
                    std::string(1000, 'x'));
    std::vector<NameTableEntry> sh;
    for (int i = 0; i < 33; ++i) sh.push_back(Entry(("6000" + std::to_string(10 + i) + " ").c_str(), 0));
    WriteRecords(DataFile("SH", "nametbl.sh"), sh);
    WriteRecords(DataFile("SHFE", "nametbl.shf"), std::vector<NameTableEntry>{Entry("cu0601 ", 0), Entry("al0601", 1),
                                                                           Entry("ru0601", 0, 1, 10)});
    std::vector<RealQuote> quotes(3);
    for (int i = 0; i < 3; ++i) quotes[i].last = 1000 + i;
    WriteRecords(DataFile("SHFE", "real.shf"), quotes);
    WriteRecords(DataFile("HK", "nametbl.hk"), std::vector<NameTableEntry>{Entry("00001", 0)});
    WriteRecords(DataFile("HK", "real.hk"), quotes, "odd");
    WriteRecords(DataFile("CZCE", "nametbl.czc"),
                 std::vector<NameTableEntry>{Entry("CF1601", 0), Entry("TA1601", 1), Entry("SR1601", 2), Entry("zz999", 2)});
    std::vector<ShortNameEntry> shorts(4);
    const char* shortCodes[] = {"CF1601", "TA1601", "SR1601", "ZZ999"};
    for (int i = 0; i < 4; ++i) std::memcpy(shorts[i].code, shortCodes[i], std::strlen(shortCodes[i]));
    WriteRecords(DataFile("CZCE", "nametble.czc"), shorts);
  }

  void Start(plat::HWND window = 0) {
    io = std::make_unique<TDataIO>(Context(), window, &notices);
  }
  // BuildMarkets and a successful offline start.
  void StartWithMarkets() {
    BuildMarkets();
    Start();
    ASSERT_EQ(io->status, 0);
  }
  // Stamps a file as written today (market time 09:30), after the day opened.
  static void Freshen(const std::string& path) { plat::SetFileModifiedTime(path, UnixOf(2012, 3, 5, 1, 30)); }
  // Installs a fake information client that records into infoLog.
  void Connect() { Context().InfoClientSlot() = std::make_unique<FakeInfoClient>(infoLog); }

  NoticeRecorder notices;   // before the store that reports to it
  std::unique_ptr<TDataIO> io;
  InfoLog infoLog;
};

}  // namespace zenterm::testing
