// The Config.ini values the order terminal reads at start-up (the data module reads them; the
// option dialogs write them back and update these). Defaults are those of a missing file.
#pragma once

#include <array>
#include <string>

namespace corvord {

// One quick-order level: its buy and sell hot keys and its tick offset.
struct TQuickLevel {
  std::string BuyKey;
  std::string SellKey;
  int Ticks = 0;
};

// Quick orders: levels through the counter price (1-3) and at the queue price (1-4), and the
// state of a key sequence being typed.
struct TQuickOrderKeys {
  std::array<TQuickLevel, 3> Counter;
  std::array<TQuickLevel, 4> Queue;
  std::string PendingKey;
  std::string PendingText;
  int PendingCount = 0;
  int PendingRepeat = 0;
};

// A warning limit: on or off and its value.
struct TLimit {
  bool On = false;
  int Value = 0;
};

struct TConfig {
  // Exterior (folders as written, each ending in a backslash)
  std::string StylePath = "InterfaceStyle\\";
  std::string DataFolder = "Data\\";
  std::string LogFolder = "Log\\";
  // Update, Comm, Position
  bool StartUpData = true;
  int MinReConnectSleep = 3;
  int TradeSleep = 50;
  // 系统设置
  std::string Title = "Corvane下单";
  bool AutoLock = false;
  int AutoLockSleep = 30;
  int StatusBarHoldKind = 0;   // 状态栏持仓类型
  bool IsCheckLocalData = false;
  unsigned char HotkeyStype = 0;
  TLimit FDel{false, 490}, FOpen{true, 490}, FSelfMatch{false, 5};
  TLimit ZDel{false, 490}, ZBigDel{false, 9}, ZSelfMatch{false, 5};
  int ZBigDelCount = 500;
  TLimit DDel{false, 490}, DBigDel{false, 9}, DSelfMatch{false, 5};
  int DBigDelCount = 500;
  TLimit SDel{false, 500}, SBigDel{false, 48}, SSelfMatch{false, 5};
  int SBigDelCount = 300;
  int MaxTradeWaring = 1;
  bool BindMarket = false;
  bool ChgSelMarket = true;
  // 公司设置
  std::string CompanySite = "https://www.corvane.example.com/";
  // 下单设置
  int QuickCancelMode = 1;            // 快速撤单方式
  std::string CancelOpenKey = "-";    // 快键撤单键
  std::string CancelCloseKey = "-";   // 撤平仓单快键键
  bool ConfirmQuickOrder = false;     // 快速下单确认
  bool MarketOrder = true;
  bool OrderHide = true;
  TLimit CloseOverPrice{false, 1};    // 平开超价, 平开超价点数
  bool OverPriceProtect = false;      // 超价挂单保护
  double VolMulDot = 1.0;
  bool AutoMatchCheck = false;
  bool IgnoreUncertainty = true;
  bool GreenVersion = false;
  int MaxOrderVolume = 0;             // 最大下单量
  int MaxPriceDistance = 0;           // 委价与最新价价差范围
  int MaxClosePriceDistance = 0;      // 平仓时委价与最新价价差范围
  bool ClickFillsTicket = false;      // 单击行情即填单
  bool CloseTodayAdaptive = false;    // 平今平昨自适应
  bool OpenNumStyle = false;
  TQuickOrderKeys QuickKeys;
  bool TwoColumns = false;            // 双列显示
  unsigned char TwoColumnMode = 1;    // 双列显示方式
  bool PriceOnContractChange = false; // 仅合约改变时获取价格
  int ActiveDownIndex = 1;
  bool ClearDirection = true;         // 清空买卖
  bool HighlightBack = true;          // 背景高亮
  bool HighlightVolume = true;        // 买卖量高亮
  bool AutoClearOrder = false;
  bool AutoOpenVol = false;
  bool ShowHoldVolInOrderBar = false;
  bool HitDefOpen = false;
  bool CloseCancels = false;          // 平仓撤单
  unsigned char CloseMode = 0;        // 平仓方式
  bool UpDownIsTab = true;
  bool LeftRightIsTab = false;
  bool VolumeFromQuote = false;       // 取行情买卖量
  bool ContinuousOpen = false;        // 连续开仓
  bool HideBtn = false;
  int QuickPriceOffset = 0;           // 快速买卖价差
  int QuickClosePriceOffset = 0;      // 快速平仓买卖价差
  bool LivePrice = false;             // 价格实时刷新
  bool DefaultOpen = true;            // 默认开仓
  int MinFillVolume = 0;              // 最小成量
  bool ConfirmCancel = true;          // 撤单确认
  bool DoubleClickCancel = false;     // 双击撤单
  bool ReturnToOrder = false;         // 自动返回委托
  int CloseCancelMode = 1;            // 平仓撤单方式
  bool SwitchCode = false;            // 切换代码
  bool RetakeCoveStyle = false;
  std::string ClearAllKey;            // 快速清仓键
  unsigned char ClearAllPriceKind = 3;  // 快速清仓价格类型
  int ClearAllTicks = 0;              // 快速清仓超价点数
  bool CancelWhenFull = false;        // 开满撤单
  // Link
  std::string Cfmmc =
      "https://investorservice.cfmmc.example.com/loginByKey.do?companyID=%S&keyid=%D&userid=%S&passwd=%S";
  bool SelfAutoOpenCfmmc = true;
  // OtherHotKey (shortcuts: key code in the low byte, 0x2000 Shift, 0x4000 Ctrl, 0x8000 Alt)
  int CancelOfSysNo = 16451;
  int SwitchDownForm = 32800;
  bool HideCmdDown = false;
};

}  // namespace corvord
