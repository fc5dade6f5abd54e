/*
 * Translates the numbers and one-character codes of the trading protocol into display texts and
 * back, and holds small helpers for versions, dates, decimal texts and spread prices. The
 * functions keep no state beyond constant tables. Table texts pass through G and leave as GBK, so
 * texts compared with them must be GBK too; FunctionName and WinsockErrorText return their
 * literals unconverted. Unknown codes mostly fall back to a default text or an empty one, whereas
 * the two date checks throw EConvertError.
 */
#include "onlinetrade/protocol/trade_defs.h"

#include <algorithm>
#include <cstdio>
#include <map>

#include "onlinetrade/protocol/new_function.h"
#include "platform/text.h"

namespace deltrex {
namespace {

// The map is built on the first call and shared by FunctionName and IsKnownFunction, so a number
// is known exactly when it has a name. A number listed twice would keep its first name without any
// warning.
const std::map<int, const char*>& FunctionNames() {
  static const std::map<int, const char*> names = {
      {5100, "客户校验"}, {5101, "修改密码"}, {5102, "客户资金密码校验"}, {5103, "客户修改转帐密码"},
      {5105, "柜员登录校验"}, {5106, "柜员修改密码"}, {5200, "检查合约代码"}, {5201, "检查委托价格"},
      {5202, "委托确认"}, {5203, "委托撤单"}, {5300, "查资金"}, {5301, "查委托"}, {5302, "查成交"},
      {5303, "查持仓"}, {5304, "查资金存取"}, {5305, "查行情"}, {5306, "取账单"}, {5307, "账单确认"},
      {5308, "取合约代码"}, {5309, "取合约保证金设置"}, {5401, "取转帐帐户"}, {5402, "期银转帐请求"},
      {5403, "查询转帐请求"}, {5404, "查转帐资金"}, {5405, "查询转帐保底资金"}, {5420, "取关联交易信息"},
      {5421, "增加关联小组"}, {5422, "删除关联小组"}, {5423, "增加关联小组客户"}, {5424, "修改关联小组客户"},
      {5425, "删除关联小组客户"}, {5426, "关联委托"}, {5427, "关联委托撤单"}, {5428, "查询关联委托"},
      {5429, "检查关联委托价格"}, {5430, "查询关联委托明细"}, {5431, "设置代理客户顺序"}, {5432, "修改代理小组"},
      {5435, "维护止损止盈参数"}, {5436, "删除止损止盈参数"}, {5437, "查询止损止盈参数"}, {5438, "止损止盈委托"},
      {5439, "查询止损止盈委托"}, {5440, "修改止损止盈委托"}, {5441, "修改止损止盈委托状态"}, {5442, "行情触发委托"},
      {5443, "修改行情触发委托"}, {5444, "修改行情触发状态"}, {5445, "查询行情触发委托"}, {5446, "成交触发委托"},
      {5447, "修改成交触发委托"}, {5448, "修改成交触发状态"}, {5449, "查询成交触发委托"}, {5450, "套利委托"},
      {5451, "修改套利委托"}, {5452, "修改套利状态"}, {5453, "查询套利委托"}, {5454, "止损止盈撤消"},
      {5455, "检查委托价格2"}, {5456, "成交触发撤消"}, {5457, "批量委托确认"}, {5458, "批量委托查询"},
      {5501, "预约取款登记"}, {5502, "预约取款查询"}, {5503, "预约取款"}, {5504, "取银行号"},
      {5505, "预约取款废除"}, {5506, "取交易所时间差"}, {5507, "取CFMMC查询密码"}, {5508, "检查组合合约代码"},
      {5509, "期货组合委托确认"}, {5510, "取组合合约代码"}, {5998, "取系统信息"}, {9001, "查询最新版本"},
      {9002, "查询下载文件"}, {9003, "下载文件"},
  };
  return names;
}

std::string G(const char* utf8) { return plat::Utf8ToGbk(utf8); }

std::string Trim(std::string_view s) { return std::string(plat::Trim(s)); }

// Empty text fails, as do signs, points and blanks, so callers may index the first character or
// convert the text once this has passed.
bool AllDigits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Rounds to four decimals and then drops the zeros at the end: 5 becomes "5.0000" and then "5",
// 2.5 becomes "2.5".
std::string MoneyText(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.4f", v);
  return TrimDecimalZeros(buf);
}

std::string VolumeText(double v) { return MoneyText(v); }

}  // namespace

std::string FunctionName(TFunctionNumber number) {
  auto it = FunctionNames().find(number);
  if (it != FunctionNames().end()) return it->second;
  // The number stays readable in the fallback: 5999 gives "未定义[5999]".
  return "未定义[" + std::to_string(number) + "]";
}

bool IsKnownFunction(TFunctionNumber number) { return FunctionNames().count(number) != 0; }

std::string WinsockErrorText(int error) {
  static const std::map<int, const char*> texts = {
      {10048, "所指地址已被使用，错误号:"}, {10049, "本机无法获得所指定的地址，错误号:"},
      {10050, "网络子系统失效，错误号:"}, {10051, "网络不能到达，错误号:"}, {10052, "网络远端复位，错误号:"},
      {10053, "由于超时或其它错误导致虚电路终止，错误号:"}, {10054, "虚电路被远端复位，错误号:"},
      {10055, "无可用缓冲区空间，错误号:"}, {10060, "连接超时，错误号:"}, {10061, "连接请求被拒绝，错误号:"},
      {10064, "主机关闭，错误号:"}, {10065, "主机不能到达，错误号:"}, {11001, "主机找不到，错误号:"},
      {11004, "没有数据，错误号:"},
  };
  // Each text ends with the label for the number, which is why the number is appended for known
  // and unknown errors alike.
  auto it = texts.find(error);
  return std::string(it != texts.end() ? it->second : "连接发生错误，错误号:") + std::to_string(error);
}

std::string ExchangeName(std::string_view code) {
  if (code == "1") return G("郑州");
  if (code == "2") return G("大连");
  if (code == "3") return G("上海");
  if (code == "4") return G("中金");
  return G("未知");
}

// Drops every F before the lookup, so "F3" is read as "3". Unlike ExchangeName, an unknown code
// comes back as it is, less its F.
std::string QuoteExchangeName(std::string_view code) {
  std::string s;
  for (char c : code)
    if (c != 'F') s += c;
  if (s == "1" || s == "2" || s == "3" || s == "4") return ExchangeName(s);
  return s;
}

std::string BuySellText(std::string_view code) { return G(code == "1" ? "买入" : "卖出"); }
// Blanks around the text are ignored, and whatever is not the buy text, even an empty one, counts
// as a sale.
std::string BuySellCode(std::string_view text) { return Trim(text) == G("买入") ? "1" : "2"; }
std::string OpenCloseText(std::string_view code) { return G(code == "1" ? "开仓" : "平仓"); }
// The text is compared untrimmed, and anything but the two listed texts gives "4", as "平今" does.
std::string OpenCloseCode(std::string_view text) {
  if (text == G("开仓")) return "1";
  if (text == G("平仓")) return "2";
  return "4";
}
std::string HedgeText(std::string_view code) { return G(code == "1" ? "套保" : "投机"); }

std::string TimeConditionText(char c) {
  static const char* t[] = {"无", "即时全部成交", "即时部分成交", "当日有效", "取消前有效",
                            "指定日期前有效", "集合竞价有效", "本节有效"};
  // The range check protects the index: its upper end has to move together with the number of
  // entries above.
  return c >= '0' && c <= '7' ? G(t[c - '0']) : std::string();
}

std::string VolumeConditionText(char c) {
  static const char* t[] = {"无", "全部成交", "立即成交和撤消", "任何数量", "最小数量"};
  return c >= '0' && c <= '4' ? G(t[c - '0']) : std::string();
}

namespace {
// Looks a code up first as a number, then as a single capital letter, and otherwise takes the
// default. Out of ten numbered and five lettered texts, "9" takes the last numbered one, "A" the
// first lettered one, and "F" the default.
std::string CodedText(std::string_view code, std::span<const char* const> numbered,
                      std::span<const char* const> lettered, const char* otherwise) {
  std::string t = Trim(code);
  // Eight digits at most keep the value well inside unsigned; a longer number goes on to the
  // default.
  if (AllDigits(t) && t.size() < 9) {
    unsigned n = static_cast<unsigned>(std::stoul(t));
    if (n < numbered.size()) return G(numbered[n]);
  }
  if (t.size() == 1 && t[0] >= 'A' && t[0] < static_cast<char>('A' + lettered.size())) return G(lettered[t[0] - 'A']);
  return G(otherwise);
}
}  // namespace

std::string OrderKindText(std::string_view code) {
  static const char* const numbered[] = {"基本订单", "套利定单", "组合定单", "批量定单", "期权执行申请定单",
                                         "双边报价定单", "互换订单", "跨期套利", "跨品种套利", "期权垂直买权套利"};
  static const char* const lettered[] = {"期权垂直卖权套利", "期权水平买权套利", "期权水平卖权套利", "期权跨式套利",
                                         "期权宽跨式套利"};
  return CodedText(code, numbered, lettered, "基本订单");
}

// Numbers end at 7 here, so "8" and "9" fall back to the limit order text, as does an empty code.
std::string PriceTypeText(std::string_view code) {
  static const char* const numbered[] = {"限价单", "市价单", "止损定单", "止盈定单",
                                         "限价止损定单", "限价止盈定单", "止损", "组合定单"};
  static const char* const lettered[] = {"跨期套利确认", "持仓套保确认", "请求报价", "期权权力行使", "期权权力放弃"};
  return CodedText(code, numbered, lettered, "限价单");
}

// A kind of "-" or "0" says nothing, so the type is worked out from the legs: the same product
// gives a calendar spread, different ones an inter-product spread. A kind that is already a
// display text is mapped to its code first, and any kind but "IPS" ends as a calendar spread.
std::string CombinationTypeText(std::string_view kind, std::string_view leg1, std::string_view leg2) {
  std::string k(kind);
  if (k == "-" || k == "0") {
    auto product = [](std::string_view code) {
      std::string s;
      // Leaves the product letters: a0605 becomes a, m0605 becomes m.
      for (char c : code)
        if (c < '0' || c > '9') s += c;
      return Trim(s);
    };
    k = product(leg1) == product(leg2) ? "SPD" : "IPS";
  }
  if (k == G("跨期")) k = "SPD";
  if (k == G("跨品种")) k = "IPS";
  return G(k == "IPS" ? "跨品种" : "跨期");
}

// The same character means different things to the two back ends: 'C' is "已成" for the older one
// and "正报" for 2006. Only the exact text "2006" picks the newer column. A status the chosen column
// leaves blank, or one without a row, gives an empty text.
std::string OrderStatusText(char status, std::string_view serverVersion) {
  struct Row {
    char c;
    const char* older;
    const char* v2006;
  };
  static const Row rows[] = {
      {'0', "", "未报"},       {'1', "待撤", "待报"}, {'2', "正撤", "已报"},     {'3', "部撤", "已报待撤"},
      {'4', "已撤", "部成待撤"}, {'5', "未报", "部撤"}, {'6', "待报", "已撤"},     {'7', "正报", "部成"},
      {'8', "待查", "已成"},     {'9', "已查", "废单"}, {'A', "已报", ""},         {'B', "部成", "未报"},
      {'C', "已成", "正报"},     {'D', "查错", "撤废"}, {'E', "撤废", ""},         {'F', "废单", ""},
      {'G', "转帐", "单腿成交"}, {'W', "", "待确认"},
  };
  for (const Row& r : rows)
    if (r.c == status) return G(serverVersion == "2006" ? r.v2006 : r.older);
  return {};
}

// Reads fixed positions: the fifth character and up to four from the seventh on, so "6.1.3.0042"
// gives 3 * 10000 + 42 = 30042. The first two parts do not count. Text that is too short or has no
// digits in those places gives 0.
int VersionToNumber(std::string_view version) {
  if (version.size() < 7) return 0;
  std::string_view major = version.substr(4, 1), minor = version.substr(6, 4);
  if (!AllDigits(major) || !AllDigits(minor)) return 0;
  return (major[0] - '0') * 10000 + std::stoi(std::string(minor));
}

std::string TrimDecimalZeros(std::string_view number) {
  std::string s(number);
  // Without a point the zeros carry value: "120" has to stay as it is.
  if (s.find('.') == std::string::npos) return s;
  while (!s.empty() && s.back() == '0') s.pop_back();
  if (!s.empty() && s.back() == '.') s.pop_back();
  return s;
}

// Cuts the number's text after the fourth digit and drops the month's leading zero: 200603 becomes
// "20063". A number with fewer than six digits leaves no two-digit month and throws.
std::string CheckYearMonth(int yyyymm) {
  std::string t = std::to_string(yyyymm);
  std::string year = t.substr(0, std::min<std::size_t>(4, t.size()));
  std::string month = t.size() > 4 ? t.substr(4, 2) : std::string();
  if (month.size() != 2) throw EConvertError("'" + month + "' is not a valid month");
  return year + std::to_string(std::stoi(month));
}

std::chrono::year_month_day CheckedIntToDate(int yyyymmdd) {
  std::string t = std::to_string(yyyymmdd);
  std::string month = t.size() > 4 ? t.substr(4, 2) : std::string();
  std::string day = t.size() > 6 ? t.substr(6, 2) : std::string();
  // Has to come before the conversions, since std::stoi throws its own exception on empty text:
  // 2024011 leaves the day "1" and stops here.
  if (month.size() != 2 || day.size() != 2) throw EConvertError("'" + t + "' is not a valid date");
  std::chrono::year_month_day d{std::chrono::year(std::stoi(t.substr(0, 4))),
                                std::chrono::month(static_cast<unsigned>(std::stoi(month))),
                                std::chrono::day(static_cast<unsigned>(std::stoi(day)))};
  // Rejects what has the right length but is no calendar day, such as 20230229 or month 13.
  if (!d.ok()) throw EConvertError("'" + t + "' is not a valid date");
  return d;
}

// Of equal values the first one wins, here and in IndexOfMaxValue: {5, 9, 9} has its maximum at 1.
// An empty span gives -1, so check before indexing.
int IndexOfMinValue(std::span<const std::int64_t> values) {
  return values.empty() ? -1 : static_cast<int>(std::min_element(values.begin(), values.end()) - values.begin());
}

int IndexOfMaxValue(std::span<const std::int64_t> values) {
  return values.empty() ? -1 : static_cast<int>(std::max_element(values.begin(), values.end()) - values.begin());
}

// Takes the larger of c and a - b: 10, 5 and 4 give "5". Text that is no number counts as 0.
std::string MaxSpreadPrice(std::string_view a, std::string_view b, std::string_view c) {
  double d = TextToFloat(a, 0) - TextToFloat(b, 0);
  return MoneyText(std::max(TextToFloat(c, 0), d));
}

std::string MinSpreadPrice(std::string_view a, std::string_view b, std::string_view c) {
  double d = TextToFloat(a, 0) - TextToFloat(b, 0);
  return MoneyText(std::min(TextToFloat(c, 0), d));
}

namespace {
// sign > 0: the best is the larger spread, < 0 the smaller.
std::string VolumeAtSpread(int sign, std::string_view a, std::string_view b, std::string_view c,
                           std::string_view oldVolume, std::string_view v1, std::string_view v2) {
  // Compared on whole ten-thousandths, as money amounts are.
  auto money = [](double x) { return static_cast<long long>(x * 10000 + (x < 0 ? -0.5 : 0.5)); };
  // The cast cuts towards zero, so half a unit is added with the sign of the value first. 10.1 -
  // 5.05 and 5.05 both become 50500, although the doubles need not be equal.
  long long d = money(TextToFloat(a, 0) - TextToFloat(b, 0)), cv = money(TextToFloat(c, 0));
  // A spread needs both legs, so the smaller leg limits its volume.
  double smaller = std::min(TextToFloat(v1, 0), TextToFloat(v2, 0));
  double old = TextToFloat(oldVolume, 0);
  // At the same price the volumes add up: 7 + min(3, 4) = 10. This has to be settled first,
  // because the strict comparisons below would treat equal prices as a replacement.
  if (cv == d) return VolumeText(old + smaller);
  // If c is already the better price its volume stays; otherwise a - b takes over with the smaller
  // leg's volume.
  bool keep = sign > 0 ? cv > d : cv < d;
  return VolumeText(keep ? old : smaller);
}
}  // namespace

std::string VolumeAtMaxSpread(std::string_view a, std::string_view b, std::string_view c, std::string_view oldVolume,
                              std::string_view v1, std::string_view v2) {
  return VolumeAtSpread(1, a, b, c, oldVolume, v1, v2);
}

std::string VolumeAtMinSpread(std::string_view a, std::string_view b, std::string_view c, std::string_view oldVolume,
                              std::string_view v1, std::string_view v2) {
  return VolumeAtSpread(-1, a, b, c, oldVolume, v1, v2);
}

std::string ReplaceAllText(std::string_view text, std::string_view find, std::string_view replaceWith) {
  // An empty search text is found at every position without moving on, so the loop below would not
  // end.
  if (find.empty()) return std::string(text);
  std::string out;
  std::size_t pos = 0;
  // The search goes on behind the hit in the source text, so an inserted "--" is not searched for
  // "-" again.
  for (std::size_t hit; (hit = text.find(find, pos)) != std::string_view::npos; pos = hit + find.size())
    out.append(text.substr(pos, hit - pos)).append(replaceWith);
  out.append(text.substr(pos));
  return out;
}

}  // namespace deltrex
