#include "sim/demo_market.h"

#include "sim/feed.h"

namespace sim {
namespace {

struct DemoInstrument {
  const char* code;
  const char* name;
  double price;  // in currency units
  uint32_t divisor;
  uint8_t decimals;
  uint8_t group;
};

struct DemoExchange {
  MarketDef def;
  std::vector<DemoInstrument> instruments;
};

// Day sessions 09:00-10:15, 10:30-11:30, 13:30-15:00; the night one 21:00-23:00.
const std::vector<TradingSession> kDay = {{540, 615}, {630, 690}, {810, 900}};
const std::vector<TradingSession> kDayAndNight = {{540, 615}, {630, 690}, {810, 900}, {1260, 1380}};

std::vector<DemoExchange> Exchanges() {
  const GroupDef night{"夜盘品种", false, kDayAndNight, 535, 1395};
  const GroupDef day{"日盘品种", false, kDay, 535, 915};
  return {
      {{2, "上海期货", "SHFE", "shf", 8, 0, {night, day}},
       {{"cu2409", "沪铜2409", 68000, 1, 0, 0},
        {"al2409", "沪铝2409", 19000, 1, 0, 0},
        {"zn2409", "沪锌2409", 22000, 1, 0, 0},
        {"au2410", "沪金2410", 480.00, 100, 2, 0},
        {"ag2410", "沪银2410", 5800, 1, 0, 0},
        {"rb2410", "螺纹2410", 3600, 1, 0, 0},
        {"wr2409", "线材2409", 3900, 1, 0, 1}}},
      {{2, "大连商品", "DCE", "dce", 8, 0, {night, day}},
       {{"m2409", "豆粕2409", 3200, 1, 0, 0},
        {"y2409", "豆油2409", 7800, 1, 0, 0},
        {"i2409", "铁矿2409", 800.0, 10, 1, 0},
        {"c2409", "玉米2409", 2400, 1, 0, 1},
        {"jd2409", "鸡蛋2409", 3700, 1, 0, 1}}},
      {{2, "郑州商品", "CZCE", "zce", 8, 0, {night, day}},
       {{"SR409", "白糖409", 6000, 1, 0, 0},
        {"CF409", "棉花409", 15000, 1, 0, 0},
        {"TA409", "PTA409", 5800, 1, 0, 0},
        {"MA409", "甲醇409", 2500, 1, 0, 0},
        {"AP410", "苹果410", 7500, 1, 0, 1}}},
      {{2, "中金所", "CFFEX", "cfe", 8, 0, {{"股指期货", false, {{570, 690}, {780, 900}}, 565, 905}}},
       {{"IF2409", "沪深2409", 3500.0, 10, 1, 0},
        {"IH2409", "上证2409", 2400.0, 10, 1, 0},
        {"IC2409", "中证2409", 5200.0, 10, 1, 0}}},
      {{1, "指数", "INDEX", "idx", 8, 0, {{"指数", true, {{570, 690}, {780, 900}}, 565, 905}}},
       {{"000001", "上证指数", 3000.00, 100, 2, 0},
        {"399001", "深证成指", 9500.00, 100, 2, 0},
        {"000300", "沪深300", 3500.00, 100, 2, 0},
        {"399006", "创业板指", 1800.00, 100, 2, 0}}},
  };
}

}  // namespace

void BuildDemoMarket(MarketModel& model, uint64_t seed, const CivilTime& utc_now, const DemoAccount& account) {
  Account a;
  a.user = account.user;
  a.password = account.password;
  model.AddAccount(a);
  int serial = 0;
  for (const auto& ex : Exchanges()) {
    const int m = model.AddMarket(ex.def);
    for (const auto& di : ex.instruments) {
      InstrumentDef def{di.code, di.name, m == 3 ? di.code : "", di.group, di.divisor, 1, di.decimals};
      const int i = model.AddInstrument(m, def);
      const uint32_t base = uint32_t(di.price * di.divisor);
      model.Write([&](ModelData& d) {
        GenerateHistory(d, m, i, base, utc_now, seed * 1000 + uint64_t(++serial));
        Instrument& ins = *d.Find(m, i);
        const uint32_t pc = ins.quote.prev_close;
        ins.static_data = StaticData{0, pc, pc - pc / 50, pc + pc / 25, pc + pc / 50, pc - pc / 25, ins.quote.amount};
        ins.f10[1] = {{"公司概况", "gsgk", std::string(di.name) + "：合约概况与交易规则。", 0},
                      {"最新动态", "zxdt", std::string(di.name) + "：近期市场动态。", 0}};
      });
    }
  }
  model.Write([&](ModelData& d) {
    const CivilTime t = AddMinutes(utc_now, 8 * 60);
    d.news = {{1, 1, AddMinutes(t, -120), "期货市场早间综述", "今日期货市场早间综述：金属板块小幅走强。"},
              {2, 2, AddMinutes(t, -60), "交易所调整保证金比例", "自下一交易日起调整部分合约保证金比例。"},
              {3, 1, AddMinutes(t, -10), "午间收评", "午间收盘，主力合约涨跌互现。"}};
    d.notes = {{0, 0, 0, 0, 0, 0, "交易笔记：铜价走势", "note0001", "关注铜价在前高附近的表现。"},
               {0, 0, 1, 0, 0, 0, "交易笔记：豆粕", "note0002", "豆粕库存回落。"}};
    d.system_message = "欢迎使用模拟行情服务器。";
    d.instant_number = 1;
    d.instant_message = "模拟行情：数据仅供演示。";
    d.touched.clear();
  });
}

}  // namespace sim
