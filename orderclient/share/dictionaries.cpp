/*
 * Answers what an order status allows and how codes and texts are shown in the lists. Codes arrive
 * as decimal text and pass through CodeNumber; the status questions then test membership in small
 * sets, while GetDictText picks a dictionary by name and looks the number up in its table.
 * GetStatusColor works on the resulting display text and not on the code, so the texts in the
 * tables and in its colour list have to agree. The two row-limit checks read the global settings
 * at each call.
 */
#include "orderclient/share/dictionaries.h"

#include <charconv>
#include <initializer_list>
#include <utility>

#include "orderclient/share/global.h"
#include "platform/text.h"

namespace corvord {
namespace {

// StrToIntDef of a code: leading blanks, an optional sign and digits to the end.
int CodeNumber(std::string_view s, int def) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  // from_chars accepts a minus sign but no plus sign, so the plus is taken off first.
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  int v = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  // The number must reach the end of the text: "12a", an empty text and a value too large for int
  // all give def.
  if (s.empty() || ec != std::errc() || end != s.data() + s.size()) return def;
  return v;
}

// Text that is no number becomes 0, which is in none of the status sets below and has no rank.
int StatusNumber(std::string_view s) { return CodeNumber(s, 0); }

bool In(int v, std::initializer_list<int> set) {
  for (int x : set)
    if (x == v) return true;
  return false;
}

// Delphi's Trim: control characters and blanks at both ends; the ideographic space stays.
std::string Trim(std::string_view s) { return std::string(plat::Trim(s)); }

// Folds ASCII letters only. The bytes of Chinese UTF-8 characters lie outside A-Z, so such texts
// must match exactly.
bool EqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x + 32);
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y + 32);
    if (x != y) return false;
  }
  return true;
}

using Entry = std::pair<int, const char*>;
using Table = std::initializer_list<Entry>;

const Table kTrades = {{1, "郑交所"}, {2, "大交所"}, {3, "上交所"}, {4, "深交所"}, {5, "中金所"}};
// GetStatusColor compares with these texts; one reworded here must be reworded there too, or it
// loses its colour.
const Table kStatuses = {
    {0, "无效单"},       {1, "新单"},         {2, "已排队"},     {3, "完全成交"},   {4, "撤单请求"},
    {5, "已撤单"},       {6, "埋单"},         {7, "埋单删除"},   {8, "已发送"},     {9, "待撤"},
    {10, "部分成交"},    {11, "非交易时间"},  {12, "资金不足"},  {13, "交易关闭"},  {14, "指令失败"},
    {15, "撤单失败"},    {16, "系统删单"},    {17, "条件单"},    {18, "条件删除"},  {19, "挂起"},
    {20, "激活"},        {21, "已受理"},      {22, "自动单"},    {23, "自动单删除"}, {24, "止损单"},
    {25, "止赢单"},      {248, "条件挂起"},   {249, "①已待撤"},  {250, "①已发送"},  {251, "①已触发"},
    {252, "①已撤单"},    {253, "完全触发"},   {254, "部分触发"}, {255, "已撤余单"}};
const Table kOrderTypes = {{0, "限价"},       {1, "市价"},       {2, "互换"},       {3, "止损止赢"},
                           {7, "组合定单"},   {101, "套利申请"}, {102, "套保申请"}, {103, "请求报价"},
                           {104, "期权行使"}, {105, "报价请求"}, {106, "期权放弃"}};
// The ideographic space belongs to the text: Trim leaves it in place and GetStatusColor matches it
// as part of the word.
const Table kDirects = {{1, "买　"}, {3, "　卖"}};
const Table kOffsets = {{1, "开仓"}, {2, "平今"}, {3, "平仓"}};
const Table kHedges = {{1, "投机"}, {3, "保值"}};
const Table kManualFlags = {{1, "人工单"}, {2, "电子单"}};
const Table kCTypes = {{1, "期货"}, {2, "期权"}};
const Table kCmbTypes = {{0, "SPZ"}, {1, "跨期套利"}, {2, "品种套利"}, {3, "BUL期权"}, {4, "BER"},
                         {5, "BLT"}, {6, "BRT"},      {7, "STD"},      {8, "STG"},     {9, "有保护期权期货组合"},
                         {99, "单腿合约"}, {255, "本地套利"}};
const Table kMsgTypes = {{0, "交易所公告"}, {1, "公司公告"}, {2, "组内公告"},
                         {3, "强制接收"},   {4, "私人消息"}, {5, "登录消息"}};
const Table kOptionStatuses = {{0, "删除"}, {1, "挂起"}, {2, "激活"}};
const Table kMarginModes = {{1, "昨结算"}, {2, "成交价"}, {3, "最新价"}, {4, "今结算"}};
const Table kInOut = {{0, "出金"}, {1, "入金"}};
const Table kCash = {{0, "实金"}, {1, "虚金"}};
const Table kHoldStyles = {{0, "今仓"}, {1, "昨仓"}};

enum class Dict {
  Trade, OrderStatus, OrderType, Direct, Offset, Hedge, TriggerMode, TriggerCondition, ManualFlag, CType, CmbType,
  MsgType, CStatus, Options, OptionStatus, MarginMode, DealStatus, OrderEcho, InOutFlag, CashVirtual, HoldStyle,
  SCType, STrade, SDirect, SOffset, SHedge, SManualFlag, CoverType, BaseStyle, CoverStyle, StopStyle, TickStyle,
  Event, LockType, MatchCondition, ChangePosition, SMTrade, None
};

// A new dictionary needs its name here and its value in Dict, then either a table in TableOf or a
// case of its own in GetDictText; without one of these its codes are shown as they came.
constexpr std::pair<const char*, Dict> kDictNames[] = {
    {"Trade", Dict::Trade},           {"OrderStatus", Dict::OrderStatus},
    {"OrderType", Dict::OrderType},   {"Direct", Dict::Direct},
    {"Offset", Dict::Offset},         {"Hedge", Dict::Hedge},
    {"TriggerMode", Dict::TriggerMode}, {"TriggerCondition", Dict::TriggerCondition},
    {"ManualFlag", Dict::ManualFlag}, {"CType", Dict::CType},
    {"CmbType", Dict::CmbType},       {"MsgType", Dict::MsgType},
    {"CStatus", Dict::CStatus},       {"Options", Dict::Options},
    {"OptionStatus", Dict::OptionStatus}, {"MarginMode", Dict::MarginMode},
    {"DealStatus", Dict::DealStatus}, {"OrderEcho", Dict::OrderEcho},
    {"InOutFlag", Dict::InOutFlag},   {"CashVirtual", Dict::CashVirtual},
    {"HoldStyle", Dict::HoldStyle},   {"SCType", Dict::SCType},
    {"STrade", Dict::STrade},         {"SDirect", Dict::SDirect},
    {"SOffset", Dict::SOffset},       {"SHedge", Dict::SHedge},
    {"SManualFlag", Dict::SManualFlag}, {"CoverType", Dict::CoverType},
    {"BaseStyle", Dict::BaseStyle},   {"CoverStyle", Dict::CoverStyle},
    {"StopStyle", Dict::StopStyle},   {"TickStyle", Dict::TickStyle},
    {"Event", Dict::Event},           {"LockType", Dict::LockType},
    {"MatchCondition", Dict::MatchCondition}, {"ChangePosition", Dict::ChangePosition},
    {"SMTrade", Dict::SMTrade},
};

// The name comes without its two-letter prefix, and case does not matter. An unknown name gives
// None, for which TableOf has no table.
Dict DictOf(std::string_view name) {
  for (const auto& [n, d] : kDictNames)
    if (EqualNoCase(n, name)) return d;
  return Dict::None;
}

// Several names share one table, such as Trade, STrade and SMTrade. nullptr stands both for the
// dictionaries GetDictText words itself, such as TriggerMode, and for those without texts, such as
// Event.
const Table* TableOf(Dict d) {
  switch (d) {
    case Dict::Trade: case Dict::STrade: case Dict::SMTrade: return &kTrades;
    case Dict::OrderStatus: case Dict::OrderEcho: return &kStatuses;
    case Dict::OrderType: return &kOrderTypes;
    case Dict::Direct: case Dict::SDirect: return &kDirects;
    case Dict::Offset: case Dict::SOffset: return &kOffsets;
    case Dict::Hedge: case Dict::SHedge: return &kHedges;
    case Dict::ManualFlag: case Dict::SManualFlag: return &kManualFlags;
    case Dict::CType: case Dict::SCType: return &kCTypes;
    case Dict::CmbType: return &kCmbTypes;
    case Dict::MsgType: return &kMsgTypes;
    case Dict::OptionStatus: case Dict::DealStatus: return &kOptionStatuses;
    case Dict::MarginMode: return &kMarginModes;
    case Dict::InOutFlag: return &kInOut;
    case Dict::CashVirtual: return &kCash;
    case Dict::HoldStyle: return &kHoldStyles;
    default: return nullptr;
  }
}

// nullptr for a code that is not listed lets the caller keep the code text.
const char* Find(const Table& t, int code) {
  for (const auto& [c, text] : t)
    if (c == code) return text;
  return nullptr;
}

// Rank of a status in the order it normally goes through; 0 for none.
int StatusRank(int s) {
  if (In(s, {6, 17, 22})) return 1;
  if (s == 8) return 2;
  if (In(s, {24, 25})) return 3;
  if (s == 2) return 4;
  if (s == 21) return 5;
  if (s == 10) return 6;
  if (s == 9) return 7;
  // The end states share the highest rank, so one may still replace another (3 by 5), but no lower
  // rank may follow them.
  if (In(s, {3, 5, 7, 12, 14, 15, 16, 18, 255})) return 8;
  return 0;
}

// Shared by three of the status questions below, so a status added here counts as working and as
// cancelable as well.
constexpr std::initializer_list<int> kExchangeWorking = {1, 2, 4, 9, 10, 15, 19, 20, 21};

}  // namespace

bool IsExchangeWorkingStatus(std::string_view s) { return In(StatusNumber(s), kExchangeWorking); }
// Adds the orders held as parked (6, 17, 22) and the stop orders (24, 25) to those at the
// exchange.
bool IsWorkingStatus(std::string_view s) {
  int v = StatusNumber(s);
  return In(v, kExchangeWorking) || In(v, {6, 17, 22, 24, 25});
}
// Differs from IsWorkingStatus in leaving out the parked statuses 6, 17 and 22.
bool IsCancelableStatus(std::string_view s) {
  int v = StatusNumber(s);
  return In(v, kExchangeWorking) || In(v, {24, 25});
}
bool IsFinalStatus(std::string_view s) { return In(StatusNumber(s), {3, 5, 7, 16, 18, 23, 255}); }
bool IsParkedStatus(std::string_view s) { return In(StatusNumber(s), {6, 17, 22}); }
bool IsParkedOrStopStatus(std::string_view s) { return In(StatusNumber(s), {6, 17, 22, 24, 25}); }

// From 2 to 10 is rank 4 to 6 and passes; from 10 back to 2 does not. Equal ranks pass, so a
// repeated status is accepted.
bool StatusMayFollow(std::string_view current, std::string_view next) {
  int from = StatusRank(StatusNumber(current));
  int to = StatusRank(StatusNumber(next));
  return from == 0 || to == 0 || from <= to;
}

// For "dxOrderStatus" and "2" the prefix is dropped, DictOf finds OrderStatus, and kStatuses gives
// 已排队.
std::string GetDictText(std::string_view dictName, std::string_view code) {
  // A blank stands in for an empty code so that text[0] below is a real character; the final Trim
  // removes it again.
  std::string text = code.empty() ? std::string(" ") : std::string(code);
  // A name of two characters or fewer is left whole.
  if (dictName.size() > 2) dictName.remove_prefix(2);
  Dict d = DictOf(dictName);
  // The default is -1 because 0 is a real code in several tables: text that is no number must not
  // turn into 无效单.
  int number = CodeNumber(text, -1);
  switch (d) {
    // Here and in the next two cases an unlisted code does not stay visible: it becomes 无, or an
    // empty text for CoverType.
    case Dict::TriggerMode:
      text = number == 1 ? "最新价" : number == 2 ? "买价" : number == 3 ? "卖价" : "无";
      break;
    case Dict::TriggerCondition:
      text = number == 1 ? ">=" : number == 2 ? "<=" : "无";
      break;
    case Dict::CoverType:
      text = number == 4 ? "强制平仓" : "";
      break;
    case Dict::CStatus:
      // Letter codes are told apart by their first character alone; another letter keeps the code
      // text.
      if (text[0] == 'D') text = "删除";
      else if (text[0] == 'N') text = "正常";
      else if (text[0] == 'S') text = "挂起";
      break;
    case Dict::Options:
      if (text[0] == 'C') text = "买权";
      else if (text[0] == 'P') text = "卖权";
      break;
    default:
      if (const Table* t = TableOf(d))
        if (const char* found = Find(*t, number)) text = found;
      break;
  }
  return Trim(text);
}

// Looks for the whole text in the colour list first and tries it as a number only after that: "15"
// turns red, while "0", "-3" and an unlisted word get defaultColor.
std::uint32_t GetStatusColor(std::string_view text, std::uint32_t defaultColor) {
  struct Colour {
    std::uint32_t rgb;
    std::initializer_list<const char*> texts;
  };
  // Blue is the high byte, so 0xFF0000 is blue and 0x0000FF red. The first match wins, so a text
  // belongs in one row only.
  static const Colour kColours[] = {
      {0xFF0000, {"已排队", "条件单", "埋单", "自动单", "已受理", "激活", "止损单", "止赢单", "条件挂起"}},
      {0x008000, {"完全成交", "　卖", "平仓", "平今", "锁仓", "完全触发"}},
      {0x808000, {"部分成交", "挂起", "①已触发", "部分触发"}},
      {0x008080, {"已撤单", "埋单删除", "条件删除", "自动单删除", "系统删单", "已撤余单", "①已撤单"}},
      {0x800080, {"新单", "已发送", "待撤", "撤单请求"}},
      {0x0000FF, {"无效单", "指令失败", "撤单失败", "交易关闭", "非交易时间", "买　", "开仓", "今仓"}},
      {0x000080, {"资金不足", "昨仓"}},
  };
  for (const Colour& c : kColours)
    for (const char* t : c.texts)
      if (EqualNoCase(t, text)) return c.rgb;
  return CodeNumber(text, 0) > 0 ? 0x0000FF : defaultColor;
}

// The limit itself does not count: 90000 gives an empty text, 90001 gives 强平.
std::string ForceCloseText(std::int64_t number) { return number > 90000 ? "强平" : ""; }

bool WithinMaxRefCount(int rowCount) { return Global().Settings.MaxRefCount >= rowCount; }

// With a limit of 50 the answer is false for any row count; with 51 it turns true at the 51st row.
bool ReachedListMaxCount(int rowCount) {
  int limit = Global().Settings.ListMaxCount;
  return limit > 50 && rowCount >= limit;
}

}  // namespace corvord
