// The settings of one client on this machine (HalvixNormal.ini in the client folder), the keys of
// Deltrex.ini beside the program that the main window reads and writes itself, the window's
// sizing rules, and the client folder's housekeeping at start and close. No widgets: the main
// window applies the values. Paths use '/'; texts are UTF-8 (the INI layer stores GBK).
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace deltrex {

// HalvixNormal.ini's values (defaults as a first login on a machine gets them).
struct ClientSettings {
  // [FormSize]
  bool ShowTotal = true;
  bool EntrustStyle = false;   // true: horizontal tickets
  bool CombinePrice = true;
  int Heigth = 610, Width = 700, Top = 0, Left = 0;
  int EntrustHeight = 280;
  int pnlEnTrustBottomHeight = 50;
  bool ShowQuoteBoard = true;     // 是否显示行情
  bool ShowReturnsPanel = true;   // 是否显示回报
  // The list-option boxes of [FormSize], in the file's order.
  struct ListOption {
    const char* Key;
    bool Value;
  };
  std::array<ListOption, 11> ListOptions{{{"普通委托部分显示", false},
                                          {"批量委托部分显示", false},
                                          {"代理委托隐藏已撤", true},
                                          {"代理委托隐藏已成", true},
                                          {"代理委托锁定价格数量", false},
                                          {"代理委托确认显示明细", true},
                                          {"委托查询隐藏已撤", false},
                                          {"委托查询隐藏已成", false},
                                          {"预委托显示已发送", false},
                                          {"预委托显示作废", false},
                                          {"预委托重复发送", false}}};
  bool ListOption(std::string_view key) const;
  void SetListOption(std::string_view key, bool value);
  // [EntrustOrder] Order as the five field names in the user's order.
  std::vector<std::string> EntrustOrder;
  // [Configs]
  bool FlashPriceFlag = false;
  bool LockScreenFlag = false;
  int LockTime = 600;   // seconds, at most kMaxLockSeconds
  // [Sound]
  int SoundSource = 0, SoundSwitch = 0;
  std::array<std::string, 7> SoundFiles;
  // [AlphaBlend]
  bool AlphaBlend = false;
  int AlphaBlendValue = 50;
  // [Quick]
  bool ShowHedge = true, DoubleClickWithdrw = true, WithdrwEntrust = false, ShowDropOpen = false,
       ShowDropTodayDrop = false, AllBatchChangePage = false, QuickCode = true, QuickCodeType = false;
  // [QuickCode] and [QuickCodeType] "0" to "9".
  std::array<std::string, 10> QuickCodes, QuickProducts;
  // [configs]
  bool showDefaultBS = true, bShdlshijia = false, AgentZeroToLimit = false, bAutoOrderToHold = false,
       bNotClearLastOrderData = false, bNotClearCommEntrustData = false, bCombineOrderNotClearLastOrderData = false,
       bbatchOrderNotClearLastOrderData = false, bCheckDoubleClickPickPrice = false, bchkpnlHintexchange = false;
  std::string sQueryMode = "0";
  std::string PlaySoundTime = "1";
  bool bOpenAutoFitDropParmeter = false;
  bool bShowNewCombineBtn = false;
  bool bshowCombinehold = false, bshowTray = false, bEntrustHint = false, bPreEntrustPageTransEntrstPage = false,
       bPickOrderToNewEntrust = false;
  std::string PreAllSelectOrNot = "0";
  // [EntrustFlag]
  bool EntrustPriceChangFlag = false, AgentPriceChangFlag = false;
};

inline constexpr int kMaxLockSeconds = 59940;
// The seven sound events' keys of [Sound], in event order.
extern const std::array<const char*, 7> kSoundKeys;
// The ticket field names in their default order.
std::vector<std::string> DefaultEntrustOrder();
// The five names of an [EntrustOrder] Order text ("合约|买卖|..."); the default order when the
// text is empty or any of the five names is missing.
std::vector<std::string> EntrustOrderFromText(std::string_view order);

// What the load needs besides the file.
struct ClientSettingsContext {
  std::string ProgramDir;      // with a trailing '/'
  std::string ServerVersion;   // "2006" reads the journal query mode
};
// Reads HalvixNormal.ini; a stored LockTime above the limit is written back corrected, and an
// on [Param] bShowNewCombineBtn of the program's deltrex.ini is copied into the client's file.
ClientSettings LoadClientSettings(const std::string& clientIni, const ClientSettingsContext& ctx);
// The keys kept on close; ShowDropOpen and ShowDropTodayDrop only when their boxes are enabled.
// One rewrite of the file (atomic).
bool SaveClientSettings(const std::string& clientIni, const ClientSettings& s, bool dropOptionsEnabled);
// One key at once, as the option boxes store themselves.
bool WriteClientIniString(const std::string& clientIni, std::string_view section, std::string_view key,
                          std::string_view text);
bool WriteClientIniBool(const std::string& clientIni, std::string_view section, std::string_view key, bool value);

// Deltrex.ini's keys that the main window uses.
struct ProgramSettings {
  struct Link {
    std::string Caption, Readme, Address;
  };
  std::vector<Link> Links;
  std::string Company;
  bool LoginConfirmButton = false;   // 登陆使用确认按钮
  std::string TransferHint, BespeakHint, PasswordHint;   // '^' already turned into line breaks
  bool BespeakHintStored = false;
  bool ShowShDlZeroOption = false, ShowAgentZeroOption = false, JournalAllowAll = true, SplitFundsHolds = false,
       ShowExchangeTime = true, BespeakBankFirst = false;
  bool bShowNewCombineBtn = false;
};
extern const char* const kDefaultTransferHint;
extern const char* const kDefaultBespeakHint;
extern const char* const kDefaultPasswordHint;
// Every '^' as a line break (CR LF), and back.
std::string CaretsToLines(std::string_view text);
std::string LinesToCarets(std::string_view text);
ProgramSettings LoadProgramSettings(const std::string& programDir);
// The keys written on close: the login-button option, the scheduled-withdrawal hint when the file
// has none yet (as shown), and bShowNewCombineBtn.
bool SaveProgramSettings(const std::string& programDir, const ProgramSettings& p, std::string_view shownBespeakHint,
                         bool showNewCombineBtn);

// "<Company>(V<version>)--『<client>』", with the product name when there is no company.
std::string MainWindowCaption(std::string_view company, std::string_view fileVersion, int clientNo);

// Where the window opens and how its panels share it.
struct ScreenSize {
  int Width = 1024, Height = 768;
};
struct WindowGeometry {
  int Left = 0, Top = 0, Width = 0, Height = 0;
  int TradePanelHeight = 280;
  int BottomPanelHeight = 50;
  int FundPanelHeight = 125;
};
WindowGeometry ComputeWindowGeometry(const ClientSettings& s, bool quotePanelVisible, bool showExchangeRisk,
                                     ScreenSize screen);
// The window's and the trading panel's sizing limits.
int LimitWindowHeight(int height, bool quotePanelVisible, bool returnsPanelVisible);
int LimitTradePanelHeight(int height, bool returnsPanelVisible);

// The client folder "<program folder><client>/" with its "Log"; throws std::runtime_error whose
// message is the path of the folder that could not be made.
std::string PrepareClientFolder(const std::string& programDir, int clientNo);
// Empties VQClientPreEntrust.ini when it was last written on another day than today (YYYYMMDD).
// True when it was emptied.
bool ClearStalePreEntrust(const std::string& clientDir, int today);
// Removes "<program folder>temp" with everything in it; failures are ignored.
void RemoveTempFolder(const std::string& programDir);
// Deletes the statement print files ("*.PRN", any letter case) of the client folder only.
int DeletePrintFiles(const std::string& clientDir);
// The lines of a per-client list file (missing: none), each trimmed of its line end.
std::vector<std::string> ReadListFile(const std::string& path);

// The rows the quote code files give the quote lists: a self-selected code line, and a
// combination with its legs by exchange (郑州 "a&b", 大连 "SP a&b", else none).
std::string SelectedQuoteRow(std::string_view line);
std::string CombinationQuoteRow(std::string_view line);

}  // namespace deltrex
