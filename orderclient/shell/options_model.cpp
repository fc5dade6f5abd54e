/*
 * Holds every setting of the options dialog as one row of a static table and moves the values
 * between Config.ini and a string map keyed by control name. LoadOptions walks the table in order,
 * fills defaults and then lets live session state and older key names override what it read;
 * SaveOptions walks the same table back to the file. While a key field is edited, CaptureKey tests
 * the pressed key against the values of its group, and CheckOptions tests the finished set once
 * more. Nothing is cached between calls: the table, page list and key groups are constant, and the
 * functions work on the context and values they are given.
 */
#include "orderclient/shell/options_model.h"

#include <algorithm>
#include <cctype>
#include <map>

#include "platform/profile.h"
#include "platform/text.h"

namespace corvord {

namespace {

// Ini section names shared by the table rows; the first one is also used directly by LoadOptions
// for the older quick-order key names. They are on-disk names, so changing one makes the stored
// settings under it unreachable.
constexpr char O[] = "下单设置";
constexpr char S[] = "系统设置";
constexpr char H[] = "OtherHotKey";

using K = OptKind;

// Row order matters: a default such as "@edQuickCancelOKey" copies the value already loaded for
// that control, so the row it names must come first. Rows read as numbers need a default that
// std::stoi accepts once any "@" is resolved, otherwise loading throws. The limits at the end of
// the Int rows are not applied by LoadOptions or SaveOptions, so a stored number outside them
// passes through unchanged.
const std::vector<OptionDef> kTable = {
    // 常规
    {"常规", "ECursorPos", "价格光标位置:", O, "价格光标位置", K::Int, "20", "", 0, 20},
    {"常规", "EFillPrice", "默认价格:", O, "填入价格类型", K::ComboPlus1, "1", "最新价|对盘价|不默认|挂单价"},
    {"常规", "cbxTb", "委托下单类型:", O, "开投标志", K::Hedge, "1", "投机|保值"},
    {"常规", "sedMinCVol", "中金所最小成交数量:", O, "最小成量", K::Int, "@最小成交量", "", 0, 2000000000},
    {"常规", "ckAutoBack", "下单后返回委托界面", O, "自动返回委托", K::Bool, "0"},
    {"常规", "ckDbClikCancel", "双击排队单则撤销该笔委托", O, "双击撤单", K::Bool, "0"},
    {"常规", "ckOlJAutoDel", "平仓自动撤单", O, "平仓撤单", K::Bool, "0"},
    {"常规", "cbxOlDelStyle", "平仓撤单方式:", O, "平仓撤单方式", K::Combo, "1", "逐笔撤单|平满撤单"},
    {"常规", "ckGetMarketVol", "双击行情获取买卖量", O, "取行情买卖量", K::Bool, "0"},
    {"常规", "ckDefOpen", "双击行情默认开仓", O, "默认开仓", K::Bool, "1"},
    {"常规", "ckUpDownIsTab", "上下键＝Tab键", O, "UpDownIsTab", K::Bool, "1"},
    {"常规", "ckLeftRightIsTab", "左右键＝Tab键", O, "LeftRightIsTab", K::Bool, "0"},
    {"常规", "ckDoubleCol", "委托列表双列显示", O, "双列显示", K::Bool, "0"},
    {"常规", "cbDbShowStyle", "双列显示方式:", O, "双列显示方式", K::Combo, "1", "挂单/委托|挂单/成交|挂单/持仓"},
    {"常规", "ckRealRefPrice", "委托价格与行情同步刷新", O, "价格实时刷新", K::Bool, "0"},
    {"常规", "ckOnlyGetPrice", "仅合约代码改变时获取价格", O, "仅合约改变时获取价格", K::Bool, "0"},
    {"常规", "ckShowShortCut", "显示标签栏标签项的快捷键", "Tab", "ShowShortCut", K::Bool, "1"},
    {"常规", "ckAutoLock", "离开", S, "AutoLock", K::Bool, "0"},
    {"常规", "sedAutoLockSleep", "分钟后锁定系统", S, "AutoLockSleep", K::Int, "30", "", 1, 1000},
    {"常规", "ckOLdxPrice", "平开时超出平仓", O, "平开超价", K::Bool, "0"},
    {"常规", "sedOLdxPrice", "个价位发出开仓", O, "平开超价点数", K::Int, "1", "", -100, 100},
    {"常规", "ckSClick", "单击行情或持仓即自动填单", O, "单击行情即填单", K::Bool, "0"},
    {"常规", "sedActiveDownItem", "委托窗口默认焦点位于第", O, "ActiveDownIndex", K::Int, "1", "", 1, 12},
    {"常规", "ckCheckNew", "系统启动时自动检查新版本", "Update", "StartUpData", K::Bool, "1"},
    {"常规", "ckMarketOrder", "委托价格为零即可下入市价单", O, "MarketOrder", K::Bool, "1"},
    {"常规", "cbHoldStyle", "状态栏持仓量:", S, "状态栏持仓类型", K::Combo, "0", "单笔持仓|全部持仓|不显持仓"},
    {"常规", "cbWarning", "连接状态报警:", O, "主机状态报警", K::Combo, "2", "声音报警|窗口报警|无需报警"},
    {"常规", "tbAlpha", "窗口透明度:", "Position", "Alpha", K::Alpha, "255"},
    {"常规", "ckAutoOffset", "平今平昨自适应", O, "平今平昨自适应", K::Bool, "0"},
    {"常规", "ckOpenAutoDel", "开满自动撤单", O, "开满撤单", K::Bool, "0"},
    {"常规", "ckOpenCfmmc", "当天首次登录时自动登录保证金监控中心网站", "Link", "AutoOpenCfmmc", K::AlwaysOn, "1"},
    {"常规", "ckSelMarket", "合约代码改变时同步选中相应行情", S, "ChgSelMarket", K::Bool, "1"},
    {"常规", "ckDefCoveVol", "", O, "启用默认平仓量", K::Hidden, "0"},
    {"常规", "sedDefCoveVol", "", O, "默认平仓量", K::Hidden, "1"},
    // 下单快捷键
    {"下单快捷键", "edDxAB1", "卖价买进1:", O, "超卖价买进1", K::Key, "1"},
    {"下单快捷键", "edDxBA1", "买价卖出1:", O, "超买价卖出1", K::Key, "3"},
    {"下单快捷键", "sedABOutPrice1", "超价点数1:", O, "快速对盘超价点数1", K::Int, "0", "", -100, 100},
    {"下单快捷键", "edDxBB1", "买价买进1:", O, "超买价买进1", K::Key, ""},
    {"下单快捷键", "edDxAA1", "卖价卖出1:", O, "超卖价卖出1", K::Key, ""},
    {"下单快捷键", "sedAAOutPrice1", "超价点数1:", O, "快速挂单超价点数1", K::Int, "1", "", -100, 100},
    {"下单快捷键", "edDxAB2", "卖价买进2:", O, "超卖价买进2", K::Key, ""},
    {"下单快捷键", "edDXBA2", "买价卖出2:", O, "超买价卖出2", K::Key, ""},
    {"下单快捷键", "sedABOutPrice2", "超价点数2:", O, "快速对盘超价点数2", K::Int, "1", "", -100, 100},
    {"下单快捷键", "edDxBB2", "买价买进2:", O, "超买价买进2", K::Key, "2"},
    {"下单快捷键", "edDxAA2", "卖价卖出2:", O, "超卖价卖出2", K::Key, "4"},
    {"下单快捷键", "sedAAOutPrice2", "超价点数2:", O, "快速挂单超价点数2", K::Int, "0", "", -100, 100},
    {"下单快捷键", "edDxAB3", "卖价买进3:", O, "超卖价买进3", K::Key, ""},
    {"下单快捷键", "edDxBA3", "买价卖出3:", O, "超买价卖出3", K::Key, ""},
    {"下单快捷键", "sedABOutPrice3", "超价点数3:", O, "快速对盘超价点数3", K::Int, "2", "", -100, 100},
    {"下单快捷键", "edDxBB3", "买价买进3:", O, "超买价买进3", K::Key, ""},
    {"下单快捷键", "edDxAA3", "卖价卖出3:", O, "超卖价卖出3", K::Key, ""},
    {"下单快捷键", "sedAAOutPrice3", "超价点数3:", O, "快速挂单超价点数3", K::Int, "-1", "", -100, 100},
    {"下单快捷键", "edDxBB4", "买价买进4:", O, "超买价买进4", K::Key, ""},
    {"下单快捷键", "edDxAA4", "卖价卖出4:", O, "超卖价卖出4", K::Key, ""},
    {"下单快捷键", "sedAAOutPrice4", "超价点数4:", O, "快速挂单超价点数4", K::Int, "-2", "", -100, 100},
    {"下单快捷键", "cbxCoverStyle", "快速平仓方式:", O, "平仓方式", K::Combo, "0", "分笔|全部"},
    {"下单快捷键", "ckRetakeCoveStyle", "按住Ctrl键快速平仓方式临时取反", O, "RetakeCoveStyle", K::Bool, "0"},
    {"下单快捷键", "ckReOpen", "按住空格键连续开仓", O, "连续开仓", K::Bool, "0"},
    {"下单快捷键", "edQuickCancelOKey", "撤开仓单快捷键:", O, "快键撤单键", K::Key, "-"},
    {"下单快捷键", "edQuickCancelLKey", "撤平仓单快捷键:", O, "撤平仓单快键键", K::Key, "@edQuickCancelOKey"},
    {"下单快捷键", "cbxQuickCancelType", "撤单选项:", O, "快速撤单方式", K::Combo, "1", "撤选中|撤全部"},
    // 其他快捷键
    {"其他快捷键", "hkSwitch", "使用热键:", H, "SwitchDownForm", K::ShortCut, "32800"},
    {"其他快捷键", "cbHideCmdDown", "切换到单腿时组合窗口自动隐藏", H, "HideCmdDown", K::Bool, "0"},
    {"其他快捷键", "hkCancelOfSysNo", "按系统号撤单:", H, "CancelOfSysNo", K::ShortCut, "16451"},
    {"其他快捷键", "ckHotKey", "交易查询快捷键切换", S, "HotkeyStype", K::Bool, "0"},
    {"其他快捷键", "EBsB", "买进:", O, "买卖买", K::Key, "1"},
    {"其他快捷键", "EBsS", "卖出:", O, "买卖卖", K::Key, "3"},
    {"其他快捷键", "EOlO", "开仓:", O, "开平开", K::Key, "1"},
    {"其他快捷键", "EOLL", "平仓:", O, "开平平", K::Key, "3"},
    {"其他快捷键", "EOLJ", "平今:", O, "开平今", K::Key, "2"},
    {"其他快捷键", "ledNew", "最新价:", O, "最新价", K::Key, "1"},
    {"其他快捷键", "ledBuy", "买价:", O, "买价", K::Key, "2"},
    {"其他快捷键", "ledSale", "卖价:", O, "卖价", K::Key, "3"},
    {"其他快捷键", "ledBig", "> =:", O, "大于等于", K::Key, "1"},
    {"其他快捷键", "ledSmall", "< =:", O, "小于等于", K::Key, "2"},
    {"其他快捷键", "edDxCoverKey", "快捷键:", O, "快速清仓键", K::Key, ""},
    {"其他快捷键", "cbDxCoverPriceType", "价格类型:", O, "快速清仓价格类型", K::Combo, "3", "最新价|市价|反向停板|对盘超价|挂单超价"},
    {"其他快捷键", "sedDxCoverOutPrice", "超价点数:", O, "快速清仓超价点数", K::Int, "0", "", -100, 100},
    {"其他快捷键", "ckAutoClearOrder", "清仓时自动撤单", O, "AutoClearOrder", K::Bool, "0"},
    // 自动追价 (the parameter blocks belong to the re-pricing engine)
    {"自动追价", "ckHitDefOpen", "双击行情填本地套利或先后套利时自动选中追价选项", O, "HitDefOpen", K::Bool, "0"},
    // 风险控制
    {"风险控制", "dckClearBuy", "下单后清空买卖", O, "清空买卖", K::Bool, "1"},
    {"风险控制", "ckQuickDownAffirm", "快速下单需确认", O, "快速下单确认", K::Bool, "0"},
    {"风险控制", "ckisDel", "撤单时弹出确认信息", O, "撤单确认", K::Bool, "1"},
    {"风险控制", "ckOutOrderProtect", "超价挂单保护", O, "超价挂单保护", K::Bool, "0"},
    {"风险控制", "ckOrderHide", "下单窗口隐藏时不允许下单", O, "OrderHide", K::Bool, "1"},
    {"风险控制", "sedQuickDockO", "快速开仓买卖价差范围:", O, "快速买卖价差", K::Int, "0", "", 0, 100},
    {"风险控制", "sedQuickDockL", "快速平仓买卖价差范围:", O, "快速平仓买卖价差", K::Int, "@sedQuickDockO", "", 0, 100},
    {"风险控制", "sedDxPriceO", "开仓时委价与最新价价差范围:", O, "委价与最新价价差范围", K::Int, "0", "", 0, 100},
    {"风险控制", "sedDxPriceL", "平仓时委价与最新价价差范围:", O, "平仓时委价与最新价价差范围", K::Int, "@sedDxPriceO", "", 0, 100},
    {"风险控制", "sedMaxVol", "单笔最大下单量:", O, "最大下单量", K::Int, "0", "", 0, 1000},
    // 交易员
    {"交易员", "ckAutoUserNo", "帐号自动补齐", O, "帐号补齐", K::Bool, "0"},
    {"交易员", "edUserNoChar", "帐号前缀字符:", O, "补充字符", K::Text, "0"},
    {"交易员", "sedUserNoLeng", "帐号总长度:", O, "帐号长度", K::Int, "6", "", 1, 20},
    // 高级
    {"高级", "ckBindMarket", "与Corvane行情分析绑定", S, "BindMarket", K::Bool, "0"},
    {"高级", "ckLog", "记录下单日志", O, "记录日志", K::Bool, "1"},
    {"高级", "sedLogSaveDay", "日志保存期限:", "DelLog", "SaveDay", K::Int, "5", "", 0, 365},
    {"高级", "sedListMaxCount", "委托列表最大记录数:", S, "ListMaxCount", K::Int, "5000", "", 200, 2000000000},
    {"高级", "ckHideBtn", "隐藏普通下单栏埋单、自动单和顺序按钮", O, "HideBtn", K::Bool, "0"},
    {"高级", "ckOnlyDelSelf", "撤单时只撤本机发出去的定单", O, "OnlyDelSelf", K::AlwaysOff, "0"},
    {"高级", "ckAutoOpenVol", "资金不足时开仓量自动调整为可开数量", O, "AutoOpenVol", K::Bool, "0"},
    {"高级", "ckShowHoldVolInOrderBar", "在委托栏显示持买持卖", O, "ShowHoldVolInOrderBar", K::Bool, "0"},
    {"高级", "ckOpenNumStyle", "下单可开数量按委托价计算", O, "OpenNumStyle", K::Bool, "0"},
    // 交易所
    {"交易所", "ckZSelfMatchLimit", "郑商所自成交警戒次数", S, "IsZSelfMatchLimit", K::Bool, "0"},
    {"交易所", "edZSelfMatchLimit", "", S, "ZSelfMatchLimit", K::Int, "5", "", 1, 2000000000},
    {"交易所", "edZBigDelCount", "郑商所单笔大额撤单手数", S, "ZBigDelCount", K::Int, "500", "", 1, 2000000000},
    {"交易所", "ckZDelLimit", "郑商所撤单警戒次数", S, "IsZDelLimit", K::Bool, "0"},
    {"交易所", "spZDelLimit", "", S, "ZDelLimit", K::Int, "490", "", 1, 2000000000},
    {"交易所", "ckZBigDelLimit", "郑商所大额撤单警戒次数", S, "IsZBigDellimit", K::Bool, "0"},
    {"交易所", "edZBigDelLimit", "", S, "ZBigDellimit", K::Int, "9", "", 1, 2000000000},
    {"交易所", "ckDSelfMatchLimit", "大商所自成交警戒次数", S, "IsDSelfMatchLimit", K::Bool, "0"},
    {"交易所", "edDSelfMatchLimit", "", S, "DSelfMatchLimit", K::Int, "5", "", 1, 2000000000},
    {"交易所", "edDBigDelCount", "大商所单笔大额撤单手数", S, "DBigDelCount", K::Int, "500", "", 1, 2000000000},
    {"交易所", "ckDDelLimit", "大商所撤单警戒次数", S, "IsDDelLimit", K::Bool, "0"},
    {"交易所", "edDDelLimit", "", S, "DDelLimit", K::Int, "490", "", 1, 2000000000},
    {"交易所", "ckDBigDelLimit", "大商所大额撤单警戒次数", S, "IsDBigDellimit", K::Bool, "0"},
    {"交易所", "edDBigDelLimit", "", S, "DBigDellimit", K::Int, "9", "", 1, 2000000000},
    {"交易所", "ckSSelfMatchLimit", "上期所自成交警戒次数", S, "IsSSelfMatchLimit", K::Bool, "0"},
    {"交易所", "edSSelfMatchLimit", "", S, "SSelfMatchLimit", K::Int, "5", "", 1, 2000000000},
    {"交易所", "edSBigDelCount", "上期所单笔大额撤单手数", S, "SBigDelCount", K::Int, "300", "", 1, 2000000000},
    {"交易所", "ckSDelLimit", "上期所撤单警戒次数", S, "IsSDelLimit", K::Bool, "0"},
    {"交易所", "edSDelLimit", "", S, "SDelLimit", K::Int, "500", "", 1, 2000000000},
    {"交易所", "ckSBigDelLimit", "上期所大额撤单警戒次数", S, "IsSBigDellimit", K::Bool, "0"},
    {"交易所", "edSBigDelLimit", "", S, "SBigDellimit", K::Int, "48", "", 1, 2000000000},
    {"交易所", "ckFSelfMatchLimit", "中金所自成交警戒次数", S, "IsFSelfMatchLimit", K::Bool, "0"},
    {"交易所", "spFSelfMatchLimit", "", S, "FSelfMatchLimit", K::Int, "5", "", 1, 2000000000},
    {"交易所", "ckFOpenLimit", "中金所开仓成交警戒量", S, "IsFOpenLimit", K::Bool, "1"},
    {"交易所", "spFOpenLimit", "", S, "FOpenLimit", K::Int, "490", "", 1, 2000000000},
    {"交易所", "ckFDelLimit", "中金所撤单警戒次数", S, "IsFDelLimit", K::Bool, "0"},
    {"交易所", "spFDelLimit", "", S, "FDelLimit", K::Int, "490", "", 1, 2000000000},
    {"交易所", "ckAutoMatchCheck", "下单时判断自成交，并在有自成交可能时提示", O, "AutoMatchCheck", K::Bool, "0"},
    {"交易所", "ckIgnoreUncertainty", "判断自成交时忽略套利关联成交和市价单", O, "IgnoreUncertainty", K::Bool, "1"},
    {"交易所", "sedMaxTradeWaring", "最大警戒次数", S, "MaxTradeWaring", K::Int, "1", "", 1, 2000000000},
};

// These strings are identifiers as well as captions: the table rows carry them in their first
// column and PageVisible compares against two of them, so a renamed page must be changed in all
// three places.
const std::vector<std::string> kPages = {"常规", "下单快捷键", "其他快捷键", "自动追价",
                                         "风险控制", "交易员", "高级", "交易所"};

// The quick-order group: fields checked and the name a conflict shows.
struct GroupField {
  // Control name as spelled in the table; it is the lookup key into OptionValues.
  const char* control;
  // Text for the user, not unique: the three 卖价买进 rows share one name, so a warning tells the kind
  // of order but not the row number.
  const char* name;
};
// Spelling must match the table exactly, because control names are compared case-sensitively; note
// "edDXBA2" with its capital X. A misspelt entry would find no value and silently drop out of the
// conflict check.
const std::vector<GroupField> kQuickChecked = {
    {"edQuickCancelOKey", "撤开仓单快捷键"}, {"edQuickCancelLKey", "撤平仓单快捷键"},
    {"edDxAB1", "超点位卖价买进"}, {"edDxAB2", "超点位卖价买进"}, {"edDxAB3", "超点位卖价买进"},
    {"edDxBB1", "超点位买价买进"}, {"edDxBB2", "超点位买价买进"}, {"edDxBB3", "超点位买价买进"},
    {"edDxBB4", "超点位买价买进"},
    {"edDxBA1", "超点位买价卖出"}, {"edDXBA2", "超点位买价卖出"}, {"edDxBA3", "超点位买价卖出"},
    {"edDxAA1", "超点位卖价卖出"}, {"edDxAA2", "超点位卖价卖出"}, {"edDxAA3", "超点位卖价卖出"},
    {"edDxAA4", "超点位卖价卖出"},
    {"edDxCoverKey", "一键清仓"},
};
// These small groups are independent of each other and of the quick-order group, so one key may
// serve in several: by default "1" is 买进 in EBsB, 开仓 in EOlO and > = in ledBig. Only a repeat
// inside one group is a conflict.
const std::vector<GroupField> kBuySell = {{"EBsB", "买入"}, {"EBsS", "卖出"}};
const std::vector<GroupField> kOpenClose = {{"EOlO", "开仓"}, {"EOLL", "平仓"}, {"EOLJ", "平今"}};
const std::vector<GroupField> kCondition = {{"ledBig", "> ="}, {"ledSmall", "< ="}};

// Compares text, not pointers, since the left side is a std::string.
bool InGroup(const std::vector<GroupField>& g, const std::string& control) {
  return std::any_of(g.begin(), g.end(), [&](const GroupField& f) { return control == f.control; });
}

// This pair gets two special rules: GroupConflict lets them hold the same key, and CaptureKey
// refuses letters and digits for them.
bool IsQuickCancel(const std::string& c) { return c == "edQuickCancelOKey" || c == "edQuickCancelLKey"; }

// Fields that capture against the quick-order group.
bool CapturesWithQuickGroup(const std::string& c) {
  // The three price fields are tested against the quick-order keys but are not members of that
  // group, so the test runs one way: a key held by ledNew does not block a quick-order field,
  // while a key held by edDxAB1 does block ledNew.
  return InGroup(kQuickChecked, c) || c == "ledNew" || c == "ledBuy" || c == "ledSale";
}

// A missing control reads as an empty string. That lets rows 3 and 4, which are left out of the
// map for older servers, count as unassigned in the conflict checks.
std::string Value(const OptionValues& v, const std::string& c) {
  auto it = v.find(c);
  return it == v.end() ? std::string() : it->second;
}

// Returns the display name of the first group member, in list order, that already holds the key,
// or nullopt. For example, with edDxAB1 holding "1", offering "1" to edDxBB2 yields 超点位卖价买进.
std::optional<std::string> GroupConflict(const std::vector<GroupField>& g, const OptionValues& v,
                                         const std::string& control, const std::string& key) {
  for (const GroupField& f : g) {
    // A field never conflicts with itself, so pressing the key it already has is accepted.
    if (control == f.control) continue;
    // The two quick-cancel fields may share one key (both equal cancels every order).
    if (IsQuickCancel(control) && IsQuickCancel(f.control)) continue;
    // Unassigned fields are skipped, so any number of them may stay blank.
    const std::string held = Value(v, f.control);
    if (!held.empty() && plat::Utf8EqualNoCase(held, key)) return std::string(f.name);
  }
  return std::nullopt;
}

// Wraps a group name or a multiple's label alike; 开仓 becomes 与【开仓】的快捷键冲突.
std::string Conflict(const std::string& name) { return "与【" + name + "】的快捷键冲突"; }

}  // namespace

// The reference points at a namespace-scope vector, so a static initialiser in another source file
// must not call this: the table may not have been built yet.
const std::vector<OptionDef>& OptionTable() { return kTable; }
const std::vector<std::string>& OptionPages() { return kPages; }

// The returned pointer stays valid for the life of the program because the table is constant; an
// unknown or differently cased name gives nullptr.
const OptionDef* FindOption(const std::string& control) {
  for (const OptionDef& d : kTable)
    if (control == d.control) return &d;
  return nullptr;
}

// Supplies the words that follow a field on screen; controls without an entry get an empty string.
std::string OptionSuffix(const std::string& control) {
  static const std::map<std::string, std::string> kSuffix = {
      {"sedActiveDownItem", "项（左起）"}, {"sedLogSaveDay", "天"}, {"sedListMaxCount", "笔"}};
  auto it = kSuffix.find(control);
  return it == kSuffix.end() ? std::string() : it->second;
}

// Tries three sources in order: the text from OptionMeaning, a whole sentence for fields embedded
// in one, and last a hint derived from the caption and choices. For cbxTb the last route turns
// "委托下单类型:" and "投机|保值" into 委托下单类型：投机、保值. A row with an empty caption ends with an empty hint.
std::string OptionHint(const OptionDef& d) {
  if (std::string meaning = OptionMeaning(d.control); !meaning.empty()) return meaning;
  // Sentences with the field inside them: both of their controls tell the whole sentence.
  static const std::map<std::string, std::string> kSentence = {
      {"ckAutoLock", "离开…分钟后锁定系统"},    {"sedAutoLockSleep", "离开…分钟后锁定系统"},
      {"ckOLdxPrice", "平开时超出平仓…个价位发出开仓"}, {"sedOLdxPrice", "平开时超出平仓…个价位发出开仓"},
      {"sedActiveDownItem", "委托窗口默认焦点位于第…项（左起）"}};
  if (auto it = kSentence.find(d.control); it != kSentence.end()) return it->second;
  std::string hint = d.caption;
  while (!hint.empty() && (hint.back() == ':' || hint.back() == ' ')) hint.pop_back();
  // The full-width colon takes three bytes in UTF-8, so it is compared and cut as a unit; removing
  // single bytes would leave a broken character.
  if (hint.size() >= 3 && hint.compare(hint.size() - 3, 3, "：") == 0) hint.resize(hint.size() - 3);
  const std::vector<std::string> items = SplitItems(d.items);
  // Choices are added only behind a caption, so the hint never starts with a bare colon.
  if (!hint.empty() && !items.empty()) {
    hint += "：";
    for (std::size_t i = 0; i < items.size(); ++i) hint += (i ? "、" : "") + items[i];
  }
  return hint;
}

// Cuts at each bar and keeps empty pieces, so positions match the combo indexes: "分笔|全部" gives 分笔
// at 0 and 全部 at 1.
std::vector<std::string> SplitItems(const char* items) {
  std::vector<std::string> out;
  std::string s(items);
  // Without this return an empty list would come back as one empty item, and OptionHint would add
  // a colon to fields that have no choices.
  if (s.empty()) return out;
  std::size_t start = 0;
  for (;;) {
    std::size_t bar = s.find('|', start);
    // The last piece has no closing bar, so it runs to the end of the string, and the loop stops
    // after storing it.
    out.push_back(s.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
    if (bar == std::string::npos) break;
    start = bar + 1;
  }
  return out;
}

// The three user-type sets overlap: '4' is both a trader and an own-account user, while '8' and
// '9' are both own-account and personal. Test each property separately instead of treating them as
// exclusive.
bool IsTraderUser(char t) { return t == '2' || t == '3' || t == '4'; }
bool IsOwnAccountUser(char t) { return t == '4' || t == '8' || t == '9'; }
bool IsPersonalUser(char t) { return t == '8' || t == '9'; }

// LoadOptions and SaveOptions both skip by this list when protocol22 is off. A new control in
// these rows must be added here, or it would be read and written for older servers too.
bool IsQuickRow34(const std::string& c) {
  static const std::vector<std::string> rows = {"edDxAB3", "edDxBA3", "sedABOutPrice3", "edDxBB3", "edDxAA3",
                                                "sedAAOutPrice3", "edDxBB4", "edDxAA4", "sedAAOutPrice4"};
  return std::find(rows.begin(), rows.end(), c) != rows.end();
}

// Affects display only: LoadOptions and SaveOptions handle the rows of a hidden page as well. A
// page name not tested here is visible.
bool PageVisible(const std::string& page, const OptionsContext& ctx) {
  if (page == "交易员") return IsTraderUser(ctx.userType);
  if (page == "自动追价") return ctx.hasRepricing;
  return true;
}

// Builds the complete map in three passes whose order matters: table rows with their defaults,
// then the live session flags, then the older quick-order names. Later passes overwrite earlier
// ones.
OptionValues LoadOptions(const OptionsContext& ctx) {
  OptionValues v;
  const std::string& ini = ctx.configIni;
  for (const OptionDef& d : kTable) {
    if (!ctx.protocol22 && IsQuickRow34(d.control)) continue;  // the engine loaded none for older servers
    std::string def = d.def;
    // This marker names another ini key, not a control, so it must be tested before the general
    // "@" case; there the lookup would find no such control and hand std::stoi an empty string.
    // With 最小成交量=3 stored and 最小成量 absent, the result is "3".
    if (def == "@最小成交量") {
      def = std::to_string(plat::IniGetInt(ini, d.section, "最小成交量", 0));
    } else if (!def.empty() && def[0] == '@') {
      // Takes the value loaded a few rows earlier, not its table default: if 快速买卖价差 is stored as 4
      // and 快速平仓买卖价差 is absent, sedQuickDockL starts at 4 as well.
      def = Value(v, def.substr(1));
    }
    // Replaces the table default by user type; a stored number of days still wins, because this is
    // only the fallback.
    if (std::string(d.control) == "sedLogSaveDay") def = IsPersonalUser(ctx.userType) ? "30" : "5";
    switch (d.kind) {
      case OptKind::Bool:
      case OptKind::Hidden:
      case OptKind::Int:
      case OptKind::Combo:
      case OptKind::ComboPlus1:
      case OptKind::ShortCut:
        // The default is converted even when the key is stored, so a non-numeric default throws in
        // either case. Combo indexes are kept exactly as stored; no shift is made here for
        // ComboPlus1.
        v[d.control] = std::to_string(plat::IniGetInt(ini, d.section, d.key, std::stoi(def)));
        break;
      case OptKind::Text:
      case OptKind::Key:
      case OptKind::Hedge:
        v[d.control] = plat::IniGetString(ini, d.section, d.key, def);
        break;
      // The slider starts from the window's present transparency, so the stored Alpha is not
      // consulted.
      case OptKind::Alpha: v[d.control] = std::to_string(ctx.currentAlpha); break;
      // The two fixed kinds ignore the file, so a hand-edited value has no effect on what the
      // dialog gets.
      case OptKind::AlwaysOn: v[d.control] = "1"; break;
      case OptKind::AlwaysOff: v[d.control] = "0"; break;
    }
    // Folds any non-zero number to "1", so a stored -1 or 2 counts as on. SaveOptions accepts only
    // "1" as true and would otherwise write such a value back as off.
    if (d.kind == OptKind::Bool) v[d.control] = v[d.control] != "0" ? "1" : "0";
  }
  // The running state of the log and the quote binding outranks the file. These lines must follow
  // the loop, which has just stored the ini values under the same names.
  v["ckLog"] = ctx.logOn ? "1" : "0";
  v["ckBindMarket"] = ctx.bindOn ? "1" : "0";
  // Rows 1 and 2 as the engine reads them, older key names included.
  if (plat::IniGetString(ini, O, "超卖价买进2", "NULL") == "NULL") {
    v["edDxAB1"] = plat::IniGetString(ini, O, "卖价买进", "1");
    v["edDxBA1"] = plat::IniGetString(ini, O, "买价卖出", "3");
    // For this pair the unnumbered offset belongs to row 2, so row 1 is fixed at 0.
    v["sedABOutPrice1"] = "0";
    v["edDxBB1"] = plat::IniGetString(ini, O, "买价买进", "");
    v["edDxAA1"] = plat::IniGetString(ini, O, "卖价卖出", "");
    // Here the assignment is the reverse: the unnumbered 挂单 offset goes to row 1 and row 2 is
    // fixed at 0, as in the table defaults of 1 and 0.
    v["sedAAOutPrice1"] = std::to_string(plat::IniGetInt(ini, O, "快速挂单超价点数", 1));
    v["edDxAB2"] = plat::IniGetString(ini, O, "超卖价买进", "");
    v["edDXBA2"] = plat::IniGetString(ini, O, "超买价卖出", "");
    v["sedABOutPrice2"] = std::to_string(plat::IniGetInt(ini, O, "快速对盘超价点数", 1));
    v["edDxBB2"] = plat::IniGetString(ini, O, "超买价买进", "2");
    v["edDxAA2"] = plat::IniGetString(ini, O, "超卖价卖出", "4");
    v["sedAAOutPrice2"] = "0";
  }
  return v;
}

// Expects a full map, such as LoadOptions returns with edits applied. A control missing from it is
// not skipped: its key is overwritten with an empty string, or with "0" for the on/off kinds.
bool SaveOptions(const OptionsContext& ctx, const OptionValues& values) {
  bool ok = true;
  for (const OptionDef& d : kTable) {
    // Rows 3 and 4 were never loaded for an older server: their stored keys stay as they are.
    if (!ctx.protocol22 && IsQuickRow34(d.control)) continue;
    std::string value = Value(values, d.control);
    if (d.kind == OptKind::AlwaysOff) value = "0";
    // Only the exact text "1" counts as on; anything else, including a missing value, is stored as
    // "0".
    if (d.kind == OptKind::Bool || d.kind == OptKind::AlwaysOn) value = value == "1" ? "1" : "0";
    // The write stands before "&& ok" so that it still runs after an earlier failure. One failed
    // key makes the result false, but the remaining keys are attempted.
    ok = plat::IniWriteString(ctx.configIni, d.section, d.key, value) && ok;
  }
  return ok;
}

// Position 1 gives 10*25+5 = 255, fully opaque, and position 10 gives 1*25+5 = 30. There is no
// clamping, so the caller must keep the position within the slider's range.
int AlphaFromPosition(int p) { return (10 - p + 1) * 25 + 5; }
// Inverse of AlphaFromPosition on its own steps of 25; other values are cut by the integer
// division. Alpha 100 gives 95/25 = 3 and so position 8, which maps back to 80.
int PositionFromAlpha(int a) { return 10 - (a - 5) / 25 + 1; }

// Looks at the quick-order group first and the volume multiples second, and reports only the first
// clash. The result is a finished warning text.
std::optional<std::string> QuickKeyConflict(const OptionValues& values, const std::string& control,
                                            const std::string& key, const VolMultipleList& multiples) {
  if (auto name = GroupConflict(kQuickChecked, values, control, key)) return Conflict(*name);
  // This comparison is exact, unlike the case-insensitive one for the group, so the key should
  // arrive in upper case, as CaptureKey passes it.
  for (const auto& [k, multiple] : multiples)
    if (k == key) return Conflict("数量倍率:" + multiple);
  return std::nullopt;
}

// Has three outcomes: a key that is not usable is ignored without a message, a clash fills the
// warning, and a free key sets take. The values are only read, so applying the key is left to the
// caller.
KeyCapture CaptureKey(const OptionValues& values, const std::string& control, char key,
                      const VolMultipleList& multiples) {
  KeyCapture r;
  // Accepts '!' to '~' only. The casts matter where char is signed: a byte above 0x7F would
  // otherwise be negative.
  if (key == ' ' || static_cast<unsigned char>(key) < 0x21 || static_cast<unsigned char>(key) > 0x7E) return r;
  // Letters and digits are dropped silently for the two cancel fields, while a sign such as the
  // default "-" passes.
  if (IsQuickCancel(control) && std::isalnum(static_cast<unsigned char>(key))) return r;
  // Upper case gives each letter one form, so 'a' is tested as "A". The inner cast is required
  // because toupper is undefined for negative values other than EOF.
  const std::string k(1, static_cast<char>(std::toupper(static_cast<unsigned char>(key))));
  std::optional<std::string> warning;
  if (CapturesWithQuickGroup(control)) {
    warning = QuickKeyConflict(values, control, k, multiples);
  } else {
    // Iterates over pointers to avoid copying the vectors. The three groups share no control, so
    // at most one of them can set the warning.
    for (const auto* g : {&kBuySell, &kOpenClose, &kCondition})
      if (InGroup(*g, control))
        if (auto name = GroupConflict(*g, values, control, k)) warning = Conflict(*name);
  }
  if (warning) {
    r.warning = *warning;
  } else {
    r.take = true;
  }
  return r;
}

// Checks the finished set as a whole, which also catches duplicates that came from the file and
// never passed through CaptureKey. The first problem found is returned with the control it
// concerns. Repeats across the two groups are allowed, as the defaults of EBsB and EOlO show, and
// blank fields get no exemption here, unlike in GroupConflict.
std::optional<OptionsProblem> CheckOptions(const OptionValues& v) {
  auto same = [&](const char* a, const char* b) { return plat::Utf8EqualNoCase(Value(v, a), Value(v, b)); };
  if (same("EBsB", "EBsS")) return OptionsProblem{"买入卖出健值不能相同", "EBsB"};
  // Three fields need all three pairings. The reported control is EOlO in each case, even when the
  // clash is between EOLL and EOLJ.
  if (same("EOlO", "EOLL") || same("EOlO", "EOLJ") || same("EOLL", "EOLJ"))
    return OptionsProblem{"开平键值不能相同", "EOlO"};
  return std::nullopt;
}

}  // namespace corvord
