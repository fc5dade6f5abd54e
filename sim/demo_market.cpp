#include "sim/demo_market.h"

#include <cstdio>

#include "sim/feed.h"

namespace sim {
namespace {

// Contract months are counted from the demo's date, so the codes look current
// whenever it runs: the first listed month at least `ahead` months away.
struct DemoProduct {
  const char* product;  // code letters
  const char* stem;     // name before the month digits
  const char* months;   // listed months, as in "1,5,9"; empty: every month
  int ahead;
  double price;  // in currency units
  uint32_t divisor;
  uint8_t decimals;
  uint8_t group;
  uint32_t tick;  // price units
  uint32_t trade_size;
};

enum class Codes { LowerYymm, UpperYymm, UpperYmm, Fixed };

struct DemoExchange {
  MarketDef def;
  Codes codes;
  std::vector<DemoProduct> products;
};

// Day sessions 09:00-10:15, 10:30-11:30, 13:30-15:00, and the night session that follows
// them from 21:00: to 23:00, or past midnight to 01:00 (base metals) or 02:30 (gold, silver).
const std::vector<TradingSession> kDay = {{540, 615}, {630, 690}, {810, 900}};
std::vector<TradingSession> DayAndNight(uint16_t night_end) {
  std::vector<TradingSession> sessions = kDay;
  sessions.push_back({1260, night_end});
  return sessions;
}
constexpr uint16_t k2300 = 1380, k0100 = 1440 + 60, k0230 = 1440 + 150;
// Index futures and the stock indices 09:30-11:30, 13:00-15:00; bond futures until 15:15.
const std::vector<TradingSession> kStockHours = {{570, 690}, {780, 900}};
const std::vector<TradingSession> kBondHours = {{570, 690}, {780, 915}};

std::vector<DemoExchange> Exchanges() {
  // Live data until a quarter of an hour after the last session.
  auto night = [](const char* name, uint16_t end = k2300) {
    return GroupDef{name, false, DayAndNight(end), 535, uint16_t(end + 15)};
  };
  auto day = [](const char* name) { return GroupDef{name, false, kDay, 535, 915}; };
  auto index = [](const char* name) { return GroupDef{name, true, kStockHours, 565, 905}; };
  return {
      {{1, "上海证券", "SH", "sh", 8, 0, {index("上证指数")}},
       Codes::Fixed,
       {{"000001", "上证指数", "", 0, 3350.00, 100, 2, 0, 0, 20000},
        {"000016", "上证50", "", 0, 2750.00, 100, 2, 0, 0, 5000},
        {"000300", "沪深300", "", 0, 3950.00, 100, 2, 0, 0, 15000},
        {"000905", "中证500", "", 0, 5900.00, 100, 2, 0, 0, 8000}}},
      {{1, "深圳证券", "SZ", "sz", 8, 0, {index("深证指数")}},
       Codes::Fixed,
       {{"399001", "深证成指", "", 0, 10500.00, 100, 2, 0, 0, 25000},
        {"399006", "创业板指", "", 0, 2150.00, 100, 2, 0, 0, 9000},
        {"399005", "中小板指", "", 0, 6600.00, 100, 2, 0, 0, 7000},
        {"399106", "深证综指", "", 0, 2000.00, 100, 2, 0, 0, 25000}}},
      {{2, "上海期货", "SHFE", "shf", 8, 0,
        {night("上期夜盘"), day("上期日盘"), night("上期有色", k0100), night("上期金银", k0230)}},
       Codes::LowerYymm,
       {{"cu", "沪铜", "", 2, 75000, 1, 0, 2, 10, 1},
        {"al", "沪铝", "", 2, 20500, 1, 0, 2, 5, 2},
        {"zn", "沪锌", "", 2, 23500, 1, 0, 2, 5, 1},
        {"ni", "沪镍", "", 2, 125000, 1, 0, 2, 10, 1},
        {"au", "沪金", "6,12", 1, 620.00, 100, 2, 3, 2, 1},
        {"ag", "沪银", "6,12", 1, 7800, 1, 0, 3, 1, 3},
        {"rb", "螺纹", "1,5,10", 1, 3300, 1, 0, 0, 1, 5},
        {"hc", "热卷", "1,5,10", 1, 3400, 1, 0, 0, 1, 3},
        {"ru", "橡胶", "1,5,9", 1, 15000, 1, 0, 0, 5, 1},
        {"wr", "线材", "", 1, 3600, 1, 0, 1, 1, 1}}},
      {{2, "郑州商品", "CZCE", "zce", 8, 0, {night("郑商夜盘"), day("郑商日盘")}},
       Codes::UpperYmm,
       {{"SR", "白糖", "1,5,9", 1, 5900, 1, 0, 0, 1, 2},
        {"CF", "棉花", "1,5,9", 1, 14200, 1, 0, 0, 5, 1},
        {"TA", "PTA", "1,5,9", 1, 4900, 1, 0, 0, 2, 4},
        {"MA", "甲醇", "1,5,9", 1, 2500, 1, 0, 0, 1, 4},
        {"RM", "菜粕", "1,5,9", 1, 2500, 1, 0, 0, 1, 3},
        {"OI", "菜油", "1,5,9", 1, 9000, 1, 0, 0, 1, 1},
        {"FG", "玻璃", "1,5,9", 1, 1200, 1, 0, 0, 1, 3},
        {"SA", "纯碱", "1,5,9", 1, 1500, 1, 0, 0, 1, 3},
        {"AP", "苹果", "1,5,10", 1, 7600, 1, 0, 1, 1, 1},
        {"CJ", "红枣", "1,5,9", 1, 10500, 1, 0, 1, 5, 1}}},
      {{2, "大连商品", "DCE", "dce", 8, 0, {night("大商夜盘"), day("大商日盘")}},
       Codes::LowerYymm,
       {{"m", "豆粕", "1,5,9", 1, 2900, 1, 0, 0, 1, 5},
        {"y", "豆油", "1,5,9", 1, 7800, 1, 0, 0, 2, 2},
        {"p", "棕榈", "1,5,9", 1, 8200, 1, 0, 0, 2, 2},
        {"i", "铁矿", "1,5,9", 1, 780.0, 10, 1, 0, 5, 2},
        {"j", "焦炭", "1,5,9", 1, 1900.0, 10, 1, 0, 5, 1},
        {"pp", "聚丙", "1,5,9", 1, 7300, 1, 0, 0, 1, 2},
        {"v", "PVC", "1,5,9", 1, 5200, 1, 0, 0, 1, 2},
        {"c", "玉米", "1,5,9", 1, 2300, 1, 0, 1, 1, 4},
        {"jd", "鸡蛋", "1,5,9", 1, 3500, 1, 0, 1, 1, 1}}},
      {{2, "中金所", "CFFEX", "cfe", 8, 0,
        {{"股指期货", false, kStockHours, 565, 905}, {"国债期货", false, kBondHours, 565, 920}}},
       Codes::UpperYymm,
       {{"IF", "沪深", "", 1, 3950.0, 10, 1, 0, 2, 1},
        {"IH", "上证", "", 1, 2750.0, 10, 1, 0, 2, 1},
        {"IC", "中证", "", 1, 5900.0, 10, 1, 0, 2, 1},
        {"T", "十债", "3,6,9,12", 1, 108.500, 1000, 3, 1, 5, 2},
        {"TF", "五债", "3,6,9,12", 1, 105.800, 1000, 3, 1, 5, 2}}},
  };
}

bool Listed(const char* months, int month) {
  if (!*months) return true;
  int m = 0;
  for (const char* p = months;; ++p) {
    if (*p >= '0' && *p <= '9') {
      m = m * 10 + (*p - '0');
      continue;
    }
    if (m == month) return true;
    m = 0;
    if (!*p) return false;
  }
}

// The contract's year and month: the first listed one at least p.ahead months after today.
std::pair<int, int> ContractMonth(const DemoProduct& p, const CivilTime& today) {
  int year = today.year, month = today.month + p.ahead;
  for (;; ++month) {
    if (month > 12) {
      month -= 12;
      ++year;
    }
    if (Listed(p.months, month)) return {year, month};
  }
}

// Code, name and short name (the trading back end's spelling, with four year digits).
struct Naming {
  std::string code, name, short_name;
};

Naming NameOf(const DemoProduct& p, Codes codes, const CivilTime& today) {
  if (codes == Codes::Fixed) return {p.product, p.stem, ""};
  const auto [year, month] = ContractMonth(p, today);
  char yymm[16], ymm[16];
  std::snprintf(yymm, sizeof yymm, "%02d%02d", year % 100, month);
  std::snprintf(ymm, sizeof ymm, "%d%02d", year % 10, month);
  std::string letters = p.product;
  if (codes != Codes::LowerYymm)
    for (char& c : letters) c = char(c >= 'a' && c <= 'z' ? c - 32 : c);
  const std::string digits = codes == Codes::UpperYmm ? ymm : yymm;
  return {letters + digits, p.stem + digits, letters + yymm};
}

// The client keeps the trading back end's short names for its market in slot 3 only.
constexpr int kShortNameMarket = 3;

// yyyymmdd of a packed time.
uint32_t DateNumber(uint32_t packed) {
  return (packed >> 20) * 10000 + ((packed >> 16) & 0xF) * 100 + ((packed >> 11) & 0x1F);
}

// Two ex-rights events on day bars of the instrument's history: a bonus with a dividend and a
// rights issue.
void AddDemoWeights(Instrument& ins) {
  const auto& days = ins.bars.at(8);
  if (days.size() < 200) return;
  const uint32_t price = days[days.size() - 60].close;
  ins.weights = {{days[days.size() - 180].time & ~0x7FFu, 30000, 0, 0, price / 50, 0, 120000, 80000},
                 {days[days.size() - 60].time & ~0x7FFu, 0, 20000, price * 3 / 4, 0, 10000, 150000, 100000}};
}

// Seven dated news items for the K-line's information mines (F10 kind 2), on bar dates.
void AddDemoInfoMines(Instrument& ins, const std::string& name) {
  const auto& days = ins.bars.at(8);
  if (days.size() < 40) return;
  static const char* const kTitles[] = {"交易所发布风险提示", "持仓报告：主力增仓", "库存周报", "期现价差走扩",
                                        "交割月临近提示", "行业会议纪要", "保证金调整通知"};
  std::vector<F10Section>& mines = ins.f10[2];
  for (int k = 7; k >= 1; --k) {
    const uint32_t date = DateNumber(days[days.size() - size_t(5 * k)].time);
    const std::string title = kTitles[7 - k];
    mines.push_back({title, "xxdl" + std::to_string(date), name + "：" + title + "。", date});
  }
}

// The further sections the F10 view's tabs show for a few contracts.
void AddDemoF10Sections(Instrument& ins, const std::string& name) {
  std::vector<F10Section>& sections = ins.f10[1];
  sections.push_back({"交易规则", "jygz", name + "：交易时间、涨跌停板与最小变动价位。\r\n详见 http://www.example.com/rules", 0});
  sections.push_back({"交割细则", "jgxz", name + "：交割月份、交割方式与交割品级。", 0});
  sections.push_back({"保证金", "bzj", name + "：交易保证金比例与调整记录。", 0});
  sections.push_back({"持仓分析", "ccfx", name + "：主要会员持仓变化。", 0});
  sections.push_back({"行业资讯", "hyzx", name + "：上下游供需与库存。", 0});
  sections.push_back({"研究报告", "yjbg", name + "：机构观点摘要。", 0});
}

}  // namespace

void BuildDemoMarket(MarketModel& model, uint64_t seed, const CivilTime& utc_now, const DemoAccount& account) {
  Account a;
  a.user = account.user;
  a.password = account.password;
  model.AddAccount(a);
  const CivilTime today = AddMinutes(utc_now, 8 * 60);
  int serial = 0;
  for (const auto& ex : Exchanges()) {
    const int m = model.AddMarket(ex.def);
    for (const auto& p : ex.products) {
      const Naming n = NameOf(p, ex.codes, today);
      InstrumentDef def{n.code, n.name, m == kShortNameMarket ? n.short_name : "", p.group, p.divisor, 1, p.decimals,
                        p.tick, p.trade_size};
      const int i = model.AddInstrument(m, def);
      const uint32_t base = uint32_t(p.price * p.divisor);
      model.Write([&](ModelData& d) {
        GenerateHistory(d, m, i, base, utc_now, seed * 1000 + uint64_t(++serial), 250, kDemoMinuteDays);
        Instrument& ins = *d.Find(m, i);
        const uint32_t pc = ins.quote.prev_close;
        ins.static_data = StaticData{0, pc, pc - pc / 50, pc + pc / 25, pc + pc / 50, pc - pc / 25, ins.quote.amount};
        ins.f10[1] = {{"公司概况", "gsgk", n.name + "：合约概况与交易规则。", 0},
                      {"最新动态", "zxdt", n.name + "：近期市场动态。", 0}};
        if (ex.def.type == 1 && n.code == "000016") AddDemoWeights(ins);
        const std::string product = p.product;
        if (product == "cu" || product == "m" || product == "IF") {
          AddDemoInfoMines(ins, n.name);
          AddDemoF10Sections(ins, n.name);
        }
        // The chart asks for information mines on the two stock markets only.
        if (ex.def.type == 1 && n.code == "000001") AddDemoInfoMines(ins, n.name);
      });
    }
  }
  model.Write([&](ModelData& d) {
    const CivilTime t = AddMinutes(utc_now, 8 * 60);
    // News over three days and three categories, oldest first (ascending ids).
    d.news = {{1, 3, AddMinutes(AddDays(t, -2), -30), "交易所调整保证金比例", "自下一交易日起调整部分合约保证金比例。"},
              {2, 2, AddMinutes(AddDays(t, -1), -60), "期货市场早间综述", "今日期货市场早间综述：金属板块小幅走强。"},
              {3, 1, AddMinutes(t, -10), "午间收评", "午间收盘，主力合约涨跌互现。"}};
    // Note stamps: a date number ending in mmdd in bits 0-19, hhmm in bits 20-31.
    auto stamp = [](const CivilTime& c) {
      return uint32_t((c.year % 100) * 10000 + c.month * 100 + c.day) | uint32_t(c.hour * 100 + c.minute) << 20;
    };
    const CivilTime yesterday = AddDays(t, -1);
    d.notes = {{0, 0, 0, 1, 0, stamp(yesterday), "上证信息：交易时间调整", "sh0001", "上海市场交易时间调整的说明。"},
               {0, 0, 0, 2, 0, stamp(AddMinutes(t, -30)), "上证信息：新品种上市", "sh0002", "新品种上市首日安排。"},
               {2, 0, 2, 1, 0, stamp(AddMinutes(t, -45)), "深证信息：结算价说明", "sz0001", "结算价计算方法的说明。"}};
    d.system_message = "欢迎使用模拟行情服务器。";
    d.instant_number = 1;
    d.instant_message = "URL:http://www.example.com/demo\r\n模拟行情：数据仅供演示。";
    d.touched.clear();
  });
}

}  // namespace sim
