/*
 * Fills the client's settings from an ini file through a small reader that gives each key a type
 * and a default. ReadConfig goes through the start-up table section by section and calls
 * ReadQuickOrderKeys on the way; ReadMoreQuickOrderKeys adds further levels to the same key table
 * once the server's protocol is known. Values are stored as read, without range checks. A few keys
 * take a value read just before them as their default, so the order of the reads is part of the
 * result.
 */
#include "orderclient/engine/config.h"

#include <cstdlib>

#include "platform/profile.h"

namespace corvord {
namespace {

// Typed reads of one file, as the profile functions give them.
class Ini {
 public:
  // Keeps its own copy of the path, so the view passed in need not outlive the reader.
  explicit Ini(std::string_view file) : file_(file) {}
  std::string Text(const char* sec, const char* key, std::string_view def) const {
    return plat::IniGetString(file_, sec, key, def);
  }
  int Int(const char* sec, const char* key, int def) const { return plat::IniGetInt(file_, sec, key, def); }
  // Any non-zero number counts as true; the default travels through the integer read as 1 or 0.
  bool Bool(const char* sec, const char* key, bool def) const { return Int(sec, key, def ? 1 : 0) != 0; }
  // Keeps the low eight bits of the number: 256 reads as 0 and -1 as 255.
  unsigned char Byte(const char* sec, const char* key, int def) const {
    return static_cast<unsigned char>(Int(sec, key, def));
  }
  // Goes through the text because the number is parsed here: strtod takes the longest numeric
  // start, so "1.5x" gives 1.5, while text with no number at its start gives the default, as empty
  // text does.
  double Float(const char* sec, const char* key, double def) const {
    std::string t = Text(sec, key, "");
    if (t.empty()) return def;
    char* end = nullptr;
    double v = std::strtod(t.c_str(), &end);
    return end == t.c_str() ? def : v;
  }
  // The limit passed in carries the defaults and receives the result. The value is read even when
  // the switch is off, so a configured number is kept with a disabled limit.
  void Limit(const char* sec, const char* onKey, const char* valueKey, TLimit& l) const {
    l.On = Bool(sec, onKey, l.On);
    l.Value = Int(sec, valueKey, l.Value);
  }

 private:
  std::string file_;
};

}  // namespace

void ReadQuickOrderKeys(std::string_view file, TQuickOrderKeys& k) {
  Ini ini(file);
  const char* s = kSecOrder;
  // The default is a marker word, so any other text, even an empty one, chooses the numbered
  // names.
  if (ini.Text(s, "超卖价买进2", "NULL") != "NULL") {
    // Each level is filled as buy key, sell key, points.
    k.Counter[0] = {ini.Text(s, "超卖价买进1", "1"), ini.Text(s, "超买价卖出1", "3"), ini.Int(s, "快速对盘超价点数1", 0)};
    k.Counter[1] = {ini.Text(s, "超卖价买进2", ""), ini.Text(s, "超买价卖出2", ""), ini.Int(s, "快速对盘超价点数2", 1)};
    k.Queue[0] = {ini.Text(s, "超买价买进1", ""), ini.Text(s, "超卖价卖出1", ""), ini.Int(s, "快速挂单超价点数1", 1)};
    k.Queue[1] = {ini.Text(s, "超买价买进2", "2"), ini.Text(s, "超卖价卖出2", "4"), ini.Int(s, "快速挂单超价点数2", 0)};
  } else {
    // The older names have no points key for this level and for the second queue level, so both
    // are fixed at 0. The other defaults equal those of the numbered form, so a file with neither
    // set of names gets the same four levels.
    k.Counter[0] = {ini.Text(s, "卖价买进", "1"), ini.Text(s, "买价卖出", "3"), 0};
    k.Queue[0] = {ini.Text(s, "买价买进", ""), ini.Text(s, "卖价卖出", ""), ini.Int(s, "快速挂单超价点数", 1)};
    k.Counter[1] = {ini.Text(s, "超卖价买进", ""), ini.Text(s, "超买价卖出", ""), ini.Int(s, "快速对盘超价点数", 1)};
    k.Queue[1] = {ini.Text(s, "超买价买进", "2"), ini.Text(s, "超卖价卖出", "4"), 0};
  }
  k.PendingKey.clear();
  k.PendingText.clear();
  k.PendingCount = 0;
  k.PendingRepeat = 0;
}

void ReadMoreQuickOrderKeys(std::string_view file, TQuickOrderKeys& k, bool protocolAtLeast22) {
  // Levels 3 and 4 keep what they held before; they are not cleared for an older server.
  if (!protocolAtLeast22) return;
  Ini ini(file);
  const char* s = kSecOrder;
  // The default points continue the series of the first two levels: 0, 1, 2 on the counter side
  // and 1, 0, -1, -2 on the queue side. The keys default to empty.
  k.Counter[2] = {ini.Text(s, "超卖价买进3", ""), ini.Text(s, "超买价卖出3", ""), ini.Int(s, "快速对盘超价点数3", 2)};
  k.Queue[2] = {ini.Text(s, "超买价买进3", ""), ini.Text(s, "超卖价卖出3", ""), ini.Int(s, "快速挂单超价点数3", -1)};
  k.Queue[3] = {ini.Text(s, "超买价买进4", ""), ini.Text(s, "超卖价卖出4", ""), ini.Int(s, "快速挂单超价点数4", -2)};
}

void ReadConfig(std::string_view file, TConfig& c, TSystemSettings& st) {
  Ini ini(file);
  // The folder defaults are relative and end in a backslash; the data module turns them into full
  // paths with '/' below the program folder.
  c.StylePath = ini.Text(kSecExterior, "StylePath", "InterfaceStyle\\");
  c.DataFolder = ini.Text(kSecExterior, "DataFolder", "Data\\");
  c.LogFolder = ini.Text(kSecExterior, "LogFolder", "Log\\");
  c.StartUpData = ini.Bool(kSecUpdate, "StartUpData", true);
  c.MinReConnectSleep = ini.Int("Comm", "MinReConnectSleep", 3);
  c.TradeSleep = ini.Int("Position", "TradeSleep", 50);

  const char* s = kSecSystem;
  c.Title = ini.Text(s, "Title", "Corvane下单");
  c.AutoLock = ini.Bool(s, "AutoLock", false);
  c.AutoLockSleep = ini.Int(s, "AutoLockSleep", 30);
  c.StatusBarHoldKind = ini.Int(s, "状态栏持仓类型", 0);
  st.MaxRefCount = ini.Int(s, "MaxRefCount", 5000);
  st.IsDemo = ini.Bool(s, "IsDemo", false);
  c.IsCheckLocalData = ini.Bool(s, "IsCheckLocalData", false);
  c.HotkeyStype = ini.Byte(s, "HotkeyStype", 0);
  st.ListMaxCount = ini.Int(s, "ListMaxCount", 5000);
  // The assignment in the last argument sets the defaults first and then passes the same member on
  // to be overwritten. A file with just FDelLimit=300 therefore gives {false, 300}.
  ini.Limit(s, "IsFDelLimit", "FDelLimit", c.FDel = {false, 490});
  ini.Limit(s, "IsFOpenLimit", "FOpenLimit", c.FOpen = {true, 490});
  ini.Limit(s, "IsFSelfMatchLimit", "FSelfMatchLimit", c.FSelfMatch = {false, 5});
  ini.Limit(s, "IsZDelLimit", "ZDelLimit", c.ZDel = {false, 490});
  c.ZBigDelCount = ini.Int(s, "ZBigDelCount", 500);
  ini.Limit(s, "IsZBigDellimit", "ZBigDellimit", c.ZBigDel = {false, 9});
  ini.Limit(s, "IsZSelfMatchLimit", "ZSelfMatchLimit", c.ZSelfMatch = {false, 5});
  ini.Limit(s, "IsDDelLimit", "DDelLimit", c.DDel = {false, 490});
  c.DBigDelCount = ini.Int(s, "DBigDelCount", 500);
  ini.Limit(s, "IsDBigDellimit", "DBigDellimit", c.DBigDel = {false, 9});
  ini.Limit(s, "IsDSelfMatchLimit", "DSelfMatchLimit", c.DSelfMatch = {false, 5});
  ini.Limit(s, "IsSDelLimit", "SDelLimit", c.SDel = {false, 500});
  c.SBigDelCount = ini.Int(s, "SBigDelCount", 300);
  ini.Limit(s, "IsSBigDellimit", "SBigDellimit", c.SBigDel = {false, 48});
  ini.Limit(s, "IsSSelfMatchLimit", "SSelfMatchLimit", c.SSelfMatch = {false, 5});
  c.MaxTradeWaring = ini.Int(s, "MaxTradeWaring", 1);
  c.BindMarket = ini.Bool(s, "BindMarket", false);
  c.ChgSelMarket = ini.Bool(s, "ChgSelMarket", true);
  // The default comes from a fresh TConfig, not from c, so reading again into a used config does
  // not keep an earlier site.
  c.CompanySite = ini.Text("公司设置", "公司网址", TConfig{}.CompanySite);

  // From here s names the order section. A read moved across this assignment would look in the
  // other section and quietly get its default.
  s = kSecOrder;
  c.QuickCancelMode = ini.Int(s, "快速撤单方式", 1);
  c.CancelOpenKey = ini.Text(s, "快键撤单键", "-");
  // Falls back to the cancel key read one line above: with that key set to "/" and this one
  // missing, "/" serves both.
  c.CancelCloseKey = ini.Text(s, "撤平仓单快键键", c.CancelOpenKey);
  c.ConfirmQuickOrder = ini.Bool(s, "快速下单确认", false);
  c.MarketOrder = ini.Bool(s, "MarketOrder", true);
  c.OrderHide = ini.Bool(s, "OrderHide", true);
  ini.Limit(s, "平开超价", "平开超价点数", c.CloseOverPrice = {false, 1});
  c.OverPriceProtect = ini.Bool(s, "超价挂单保护", false);
  c.VolMulDot = ini.Float(s, "VolMulDot", 1.0);
  c.AutoMatchCheck = ini.Bool(s, "AutoMatchCheck", false);
  c.IgnoreUncertainty = ini.Bool(s, "IgnoreUncertainty", true);
  c.GreenVersion = ini.Bool(s, "GreenVersion", false);
  c.MaxOrderVolume = ini.Int(s, "最大下单量", 0);
  c.MaxPriceDistance = ini.Int(s, "委价与最新价价差范围", 0);
  // Without its own key the closing distance follows the general one: 20 there gives 20 here,
  // while an explicit 0 here stays 0.
  c.MaxClosePriceDistance = ini.Int(s, "平仓时委价与最新价价差范围", c.MaxPriceDistance);
  c.ClickFillsTicket = ini.Bool(s, "单击行情即填单", false);
  c.CloseTodayAdaptive = ini.Bool(s, "平今平昨自适应", false);
  c.OpenNumStyle = ini.Bool(s, "OpenNumStyle", false);
  ReadQuickOrderKeys(file, c.QuickKeys);
  c.TwoColumns = ini.Bool(s, "双列显示", false);
  c.TwoColumnMode = ini.Byte(s, "双列显示方式", 1);
  c.PriceOnContractChange = ini.Bool(s, "仅合约改变时获取价格", false);
  c.ActiveDownIndex = ini.Int(s, "ActiveDownIndex", 1);
  c.ClearDirection = ini.Bool(s, "清空买卖", true);
  c.HighlightBack = ini.Bool(s, "背景高亮", true);
  c.HighlightVolume = ini.Bool(s, "买卖量高亮", true);
  c.AutoClearOrder = ini.Bool(s, "AutoClearOrder", false);
  c.AutoOpenVol = ini.Bool(s, "AutoOpenVol", false);
  c.ShowHoldVolInOrderBar = ini.Bool(s, "ShowHoldVolInOrderBar", false);
  c.HitDefOpen = ini.Bool(s, "HitDefOpen", false);
  c.CloseCancels = ini.Bool(s, "平仓撤单", false);
  c.CloseMode = ini.Byte(s, "平仓方式", 0);
  c.UpDownIsTab = ini.Bool(s, "UpDownIsTab", true);
  c.LeftRightIsTab = ini.Bool(s, "LeftRightIsTab", false);
  c.VolumeFromQuote = ini.Bool(s, "取行情买卖量", false);
  c.ContinuousOpen = ini.Bool(s, "连续开仓", false);
  c.HideBtn = ini.Bool(s, "HideBtn", false);
  c.QuickPriceOffset = ini.Int(s, "快速买卖价差", 0);
  // Needs QuickPriceOffset to be read first, since that is its default.
  c.QuickClosePriceOffset = ini.Int(s, "快速平仓买卖价差", c.QuickPriceOffset);
  c.LivePrice = ini.Bool(s, "价格实时刷新", false);
  c.DefaultOpen = ini.Bool(s, "默认开仓", true);
  c.MinFillVolume = ini.Int(s, "最小成量", 0);
  c.ConfirmCancel = ini.Bool(s, "撤单确认", true);
  c.DoubleClickCancel = ini.Bool(s, "双击撤单", false);
  c.ReturnToOrder = ini.Bool(s, "自动返回委托", false);
  c.CloseCancelMode = ini.Int(s, "平仓撤单方式", 1);
  c.SwitchCode = ini.Bool(s, "切换代码", false);
  c.RetakeCoveStyle = ini.Bool(s, "RetakeCoveStyle", false);
  c.ClearAllKey = ini.Text(s, "快速清仓键", "");
  c.ClearAllPriceKind = ini.Byte(s, "快速清仓价格类型", 3);
  c.ClearAllTicks = ini.Int(s, "快速清仓超价点数", 0);
  c.CancelWhenFull = ini.Bool(s, "开满撤单", false);

  // As with the company site, the default is the one TConfig itself declares.
  c.Cfmmc = ini.Text("Link", "Cfmmc", TConfig{}.Cfmmc);
  c.SelfAutoOpenCfmmc = ini.Bool("Link", "SelfAutoOpenCfmmc", true);
  c.CancelOfSysNo = ini.Int("OtherHotKey", "CancelOfSysNo", 16451);
  c.SwitchDownForm = ini.Int("OtherHotKey", "SwitchDownForm", 32800);
  c.HideCmdDown = ini.Bool("OtherHotKey", "HideCmdDown", false);
}

}  // namespace corvord
