/*
 * Carries settings between ini files and structs, and adds the helpers that use them: window
 * layout, the client's folder and files, and list rows. Loading fills a struct key by key with a
 * default for each absent key, and saving writes a chosen set of keys back, so the two sides must
 * agree on section, key and the "1"/"0" form. No state is kept between calls; each one opens its
 * file anew. Apart from the temp folder, paths are joined by plain concatenation, so a folder
 * argument must end with its separator, as the one returned by PrepareClientFolder does.
 */
#include "onlinetrade/main/client_settings.h"

#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "onlinetrade/protocol/new_function.h"
#include "onlinetrade/protocol/trade_defs.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/profile.h"
#include "platform/text.h"

namespace deltrex {

// The position here is the index into SoundFiles, and each name is both the ini key and the stem
// of the default WAV file, so reordering or renaming an entry changes which sound is loaded.
const std::array<const char*, 7> kSoundKeys = {"委托成功", "委托失败", "撤单成功", "撤单失败",
                                               "成交回报", "转帐请求", "操作失败"};

// '^' stands for a line break, because an ini value has to stay on one line; CaretsToLines expands
// it when the hint is loaded.
const char* const kDefaultTransferHint =
    "1、每日出金最多3次，每次最大可转出金额为5万，超出5万需经经纪公司授权。^2、大额转帐超出50万需经经纪公司授权。^3"
    "、可转出资金总额为可取资金的70%，全额出金的需经经纪公司授权。";
const char* const kDefaultBespeakHint =
    "预约取款流程:^1、预约登记：在右边输入预约信息后，点击[确认],等待期货经纪公司确认。^2、预约取款：期货经纪公司确认"
    "后，点击[查询],处理状态会显示确认信息。^   选择已确认的预约纪录,点击[预约取款]，需输入资金密码，点击[确认]，等待期"
    "货经纪公司复核。^其它说明：^1、预约取消功能只能对已确认或未确认的预约纪录进行操作。^2、预约取款金额大于200万的用户"
    "请提前一天预约。";
const char* const kDefaultPasswordHint =
    "请注意：^  在网上交易中,密码是至关重要的,为使您的交易更加安全,建议您经常更换自己的密码。^  交易密码只能用8位以内("
    "含8位)的数字。^  资金密码只能用8位以内(含8位)的数字。";

namespace {

// Read as a number, so any non-zero value counts as true, not just the "1" that SetBool writes.
bool GetBool(const plat::IniFile& ini, std::string_view section, std::string_view key, bool def) {
  return ini.GetInt(section, key, def ? 1 : 0) != 0;
}
void SetBool(plat::IniFile& ini, std::string_view section, std::string_view key, bool value) {
  ini.SetString(section, key, value ? "1" : "0");
}
std::string Trim(std::string_view s) { return std::string(plat::Trim(s, " \t\r\n")); }

}  // namespace

// An unknown key gives false, which a caller cannot tell from an option that is switched off.
bool ClientSettings::ListOption(std::string_view key) const {
  for (const auto& o : ListOptions)
    if (key == o.Key) return o.Value;
  return false;
}

// An unknown key is ignored; nothing is added to the list.
void ClientSettings::SetListOption(std::string_view key, bool value) {
  for (auto& o : ListOptions)
    if (key == o.Key) o.Value = value;
}

// These names are also the set that EntrustOrderFromText demands, so a column added here needs the
// field count there raised as well.
std::vector<std::string> DefaultEntrustOrder() { return {"合约", "买卖", "开平仓", "价格", "手数"}; }

// Accepts only a rearrangement of the five default names. Five fields are read and five different
// names must be found among them, so a duplicate always means one is missing: "价格|合约|买卖|开平仓|手数" is
// kept, while "合约|合约|买卖|价格|手数" lacks 开平仓 and gives the default order. Text after the fifth field
// is not looked at.
std::vector<std::string> EntrustOrderFromText(std::string_view order) {
  if (order.empty()) return DefaultEntrustOrder();
  std::vector<std::string> names;
  for (int i = 0; i < 5; ++i) names.push_back(GetField(order, i, '|'));
  for (const std::string& want : DefaultEntrustOrder())
    if (std::find(names.begin(), names.end(), want) == names.end()) return DefaultEntrustOrder();
  return names;
}

// Loading can also write: the combine button switch and the lock time may be corrected in the
// client's file on the way.
ClientSettings LoadClientSettings(const std::string& clientIni, const ClientSettingsContext& ctx) {
  ClientSettings s;
  plat::IniFile ini(clientIni);
  s.ShowTotal = GetBool(ini, "FormSize", "ShowTotal", true);
  s.EntrustOrder = EntrustOrderFromText(ini.GetString("EntrustOrder", "Order", ""));
  s.EntrustStyle = GetBool(ini, "FormSize", "EntrustStyle", false);
  s.CombinePrice = GetBool(ini, "FormSize", "CombinePrice", true);
  s.FlashPriceFlag = GetBool(ini, "Configs", "FlashPriceFlag", false);
  s.Heigth = ini.GetInt("FormSize", "Heigth", 610);
  s.Width = ini.GetInt("FormSize", "Width", 700);
  s.Top = ini.GetInt("FormSize", "Top", 0);
  s.Left = ini.GetInt("FormSize", "Left", 0);
  s.EntrustHeight = ini.GetInt("FormSize", "EntrustHeight", 280);
  s.pnlEnTrustBottomHeight = ini.GetInt("FormSize", "pnlEnTrustBottomHeight", 50);
  s.ShowQuoteBoard = GetBool(ini, "FormSize", "是否显示行情", true);
  s.ShowReturnsPanel = GetBool(ini, "FormSize", "是否显示回报", true);
  s.SoundSource = ini.GetInt("Sound", "声音来源", 0);
  s.SoundSwitch = ini.GetInt("Sound", "声音开关", 0);
  // With the program folder "C:/app/", a client that has no key of its own gets
  // "C:/app/sound/委托成功.WAV" for the first sound.
  for (std::size_t i = 0; i < kSoundKeys.size(); ++i)
    s.SoundFiles[i] = ini.GetString("Sound", kSoundKeys[i], ctx.ProgramDir + "sound/" + kSoundKeys[i] + ".WAV");
  s.AlphaBlend = GetBool(ini, "AlphaBlend", "AlphaBlend", false);
  s.AlphaBlendValue = ini.GetInt("AlphaBlend", "AlphaBlendValue", 50);
  // The default is the value the option already holds in a fresh ClientSettings, so the list
  // itself defines what an absent key means.
  for (auto& o : s.ListOptions) o.Value = GetBool(ini, "FormSize", o.Key, o.Value);
  s.ShowHedge = GetBool(ini, "Quick", "ShowHedge", true);
  s.DoubleClickWithdrw = GetBool(ini, "Quick", "DoubleClickWithdrw", true);
  s.WithdrwEntrust = GetBool(ini, "Quick", "WithdrwEntrust", false);
  s.ShowDropOpen = GetBool(ini, "Quick", "ShowDropOpen", false);
  s.ShowDropTodayDrop = GetBool(ini, "Quick", "ShowDropTodayDrop", false);
  s.AllBatchChangePage = GetBool(ini, "Quick", "AllBatchChangePage", false);
  s.showDefaultBS = GetBool(ini, "configs", "showDefaultBS", true);
  s.bShdlshijia = GetBool(ini, "configs", "bShdlshijia", false);
  s.AgentZeroToLimit = GetBool(ini, "configs", "代理委托上海大连价格遇零转换为涨跌停", false);
  s.bAutoOrderToHold = GetBool(ini, "configs", "bAutoOrderToHold", false);
  s.bNotClearLastOrderData = GetBool(ini, "configs", "bNotClearLastOrderData", false);
  s.bNotClearCommEntrustData = GetBool(ini, "configs", "bNotClearCommEntrustData", false);
  s.bCombineOrderNotClearLastOrderData = GetBool(ini, "configs", "bCombineOrderNotClearLastOrderData", false);
  s.bbatchOrderNotClearLastOrderData = GetBool(ini, "configs", "bbatchOrderNotClearLastOrderData", false);
  s.bCheckDoubleClickPickPrice = GetBool(ini, "configs", "bcheckDoubleClickPickPrice", false);
  s.bchkpnlHintexchange = GetBool(ini, "configs", "bchkpnlHintexchange", false);
  // Read for server version "2006" only; for others the field keeps its initial value.
  // bshowCombinehold below is the opposite case.
  if (ctx.ServerVersion == "2006") s.sQueryMode = ini.GetString("configs", "sQueryMode", "0");
  s.PlaySoundTime = ini.GetString("configs", "PlaySoundTime", "1");
  s.bOpenAutoFitDropParmeter = GetBool(ini, "configs", "bOpenAutoFitDropParmeter", false);
  // The machine-wide switch decides for every client and is copied into the client's own key.
  bool machineWide = plat::IniGetInt(ctx.ProgramDir + "deltrex.ini", "Param", "bShowNewCombineBtn", 0) != 0;
  if (machineWide) {
    s.bShowNewCombineBtn = true;
    // Because the client's key is overwritten, the button stays on for this client even after the
    // machine-wide switch is turned off, until the key is saved as "0".
    SetBool(ini, "configs", "bShowNewCombineBtn", true);
  } else {
    s.bShowNewCombineBtn = GetBool(ini, "configs", "bShowNewCombineBtn", false);
  }
  if (ctx.ServerVersion != "2006") s.bshowCombinehold = GetBool(ini, "configs", "bshowCombinehold", false);
  s.bshowTray = GetBool(ini, "configs", "bshowTray", false);
  s.bEntrustHint = GetBool(ini, "configs", "bEntrustHint", false);
  s.bPreEntrustPageTransEntrstPage = GetBool(ini, "configs", "bPreEntrustPageTransEntrstPage", false);
  s.bPickOrderToNewEntrust = GetBool(ini, "configs", "bPickOrderToNewEntrust", false);
  s.PreAllSelectOrNot = ini.GetString("configs", "PreAllSelectOrNot", "0");
  // The keys are the digits "0" to "9", the same in both sections, so one index pairs a quick code
  // with its product.
  for (int i = 0; i < 10; ++i) {
    s.QuickCodes[i] = ini.GetString("QuickCode", std::to_string(i), "");
    s.QuickProducts[i] = ini.GetString("QuickCodeType", std::to_string(i), "");
  }
  s.QuickCode = GetBool(ini, "Quick", "QuickCode", true);
  s.QuickCodeType = GetBool(ini, "Quick", "QuickCodeType", false);
  s.EntrustPriceChangFlag = GetBool(ini, "EntrustFlag", "EntrustPriceChangFlag", false);
  s.AgentPriceChangFlag = GetBool(ini, "EntrustFlag", "代理委托价格随行情变动", false);
  s.LockScreenFlag = GetBool(ini, "Configs", "LockScreenFlag", false);
  s.LockTime = ini.GetInt("Configs", "LockTime", 600);
  // Only the upper end is limited. The limit is written back so that the file and the running
  // value agree.
  if (s.LockTime > kMaxLockSeconds) {
    s.LockTime = kMaxLockSeconds;
    ini.SetInt("Configs", "LockTime", kMaxLockSeconds);
  }
  ini.Save();   // only the two corrections above change the file
  return s;
}

// Covers only part of what LoadClientSettings reads. Lock time, sounds and quick codes, for
// example, are not written here, so changing them in the struct alone does not store them.
bool SaveClientSettings(const std::string& clientIni, const ClientSettings& s, bool dropOptionsEnabled) {
  plat::IniFile ini(clientIni);
  SetBool(ini, "FormSize", "EntrustStyle", s.EntrustStyle);
  SetBool(ini, "FormSize", "CombinePrice", s.CombinePrice);
  ini.SetInt("FormSize", "Heigth", s.Heigth);
  ini.SetInt("FormSize", "Width", s.Width);
  ini.SetInt("FormSize", "Top", s.Top);
  ini.SetInt("FormSize", "Left", s.Left);
  ini.SetInt("FormSize", "EntrustHeight", s.EntrustHeight);
  SetBool(ini, "AlphaBlend", "AlphaBlend", s.AlphaBlend);
  ini.SetInt("AlphaBlend", "AlphaBlendValue", s.AlphaBlendValue);
  ini.SetInt("FormSize", "pnlEntrustBottomHeight", s.pnlEnTrustBottomHeight);
  for (const auto& o : s.ListOptions) SetBool(ini, "FormSize", o.Key, o.Value);
  SetBool(ini, "Quick", "QuickCode", s.QuickCode);
  SetBool(ini, "Quick", "QuickCodeType", s.QuickCodeType);
  SetBool(ini, "Quick", "ShowHedge", s.ShowHedge);
  // When the caller has these options disabled, the two stored values stay as they are instead of
  // being replaced by the struct's.
  if (dropOptionsEnabled) {
    SetBool(ini, "Quick", "ShowDropOpen", s.ShowDropOpen);
    SetBool(ini, "Quick", "ShowDropTodayDrop", s.ShowDropTodayDrop);
  }
  SetBool(ini, "Quick", "DoubleClickWithdrw", s.DoubleClickWithdrw);
  SetBool(ini, "Quick", "WithdrwEntrust", s.WithdrwEntrust);
  SetBool(ini, "Quick", "AllBatchChangePage", s.AllBatchChangePage);
  SetBool(ini, "FormSize", "是否显示行情", s.ShowQuoteBoard);
  SetBool(ini, "FormSize", "是否显示回报", s.ShowReturnsPanel);
  SetBool(ini, "configs", "bShowNewCombineBtn", s.bShowNewCombineBtn);
  return ini.Save();
}

// Changes a single key, for settings that are stored one at a time and not through
// SaveClientSettings.
bool WriteClientIniString(const std::string& clientIni, std::string_view section, std::string_view key,
                          std::string_view text) {
  return plat::IniWriteString(clientIni, section, key, text);
}

bool WriteClientIniBool(const std::string& clientIni, std::string_view section, std::string_view key, bool value) {
  return plat::IniWriteString(clientIni, section, key, value ? "1" : "0");
}

// A caret meant literally also becomes a line break, and the way back converts only "\r\n" pairs,
// so a lone "\n" would remain in the text.
std::string CaretsToLines(std::string_view text) { return ReplaceAllText(text, "^", "\r\n"); }
std::string LinesToCarets(std::string_view text) { return ReplaceAllText(text, "\r\n", "^"); }

ProgramSettings LoadProgramSettings(const std::string& programDir) {
  ProgramSettings p;
  std::string file = programDir + "Deltrex.ini";
  plat::IniFile ini(file);
  int links = ini.GetInt("characterlink", "iLinkNum", 0);
  // The stored count is clamped, so a negative one gives no links and a huge one stops at 1000. A
  // number whose keys are absent still adds a row of empty texts, which keeps the index equal to
  // the number in the key.
  for (int i = 0; i < std::clamp(links, 0, 1000); ++i) {
    std::string n = std::to_string(i);
    p.Links.push_back({ini.GetString("characterlink", "linkcaption" + n, ""),
                       ini.GetString("characterlink", "linkreadme" + n, ""),
                       ini.GetString("characterlink", "linkaddress" + n, "")});
  }
  p.Company = ini.GetString("Param", "Company", "");
  p.LoginConfirmButton = ini.GetInt("Param", "登陆使用确认按钮", 0) != 0;
  p.TransferHint = CaretsToLines(ini.GetString("Param", "转帐提示信息", kDefaultTransferHint));
  // Taken separately with an empty default, because the next read puts in the built-in text and no
  // longer shows whether the file had its own.
  p.BespeakHintStored = !ini.GetString("Param", "预约取款提示信息", "").empty();
  p.BespeakHint = CaretsToLines(ini.GetString("Param", "预约取款提示信息", kDefaultBespeakHint));
  p.PasswordHint = CaretsToLines(ini.GetString("Param", "密码修改提示信息", kDefaultPasswordHint));
  p.ShowShDlZeroOption = ini.GetInt("Param", "显示上海大连输入0转换涨跌停价格", 0) != 0;
  p.ShowAgentZeroOption = ini.GetInt("Param", "显示代理委托价格转换选项", 0) != 0;
  p.JournalAllowAll = ini.GetInt("Param", "查流水允许查询全部", 1) != 0;
  p.SplitFundsHolds = ini.GetInt("Param", "拆分查资金查持仓", 0) != 0;
  p.ShowExchangeTime = ini.GetInt("Param", "显示交易所时间", 1) != 0;
  p.BespeakBankFirst = ini.GetInt("Param", "预约取款出金类型优先显示银期转帐", 0) != 0;
  p.bShowNewCombineBtn = plat::IniGetInt(programDir + "deltrex.ini", "Param", "bShowNewCombineBtn", 0) != 0;
  return p;
}

bool SaveProgramSettings(const std::string& programDir, const ProgramSettings& p, std::string_view shownBespeakHint,
                         bool showNewCombineBtn) {
  plat::IniFile ini(programDir + "Deltrex.ini");
  ini.SetString("Param", "登陆使用确认按钮", p.LoginConfirmButton ? "1" : "0");
  // The shown hint is stored only while the file has none; a text already there is never
  // overwritten from here.
  if (ini.GetString("Param", "预约取款提示信息", "").empty())
    ini.SetString("Param", "预约取款提示信息", LinesToCarets(shownBespeakHint));
  ini.SetString("Param", "bShowNewCombineBtn", showNewCombineBtn ? "1" : "0");
  return ini.Save();
}

// Company "ABC", version "1.2" and client 3 give "ABC(V1.2)--『3』"; an empty company falls back to
// the built-in title.
std::string MainWindowCaption(std::string_view company, std::string_view fileVersion, int clientNo) {
  std::string head = company.empty() ? std::string("Quorix网上交易系统") : std::string(company);
  return head + "(V" + std::string(fileVersion) + ")--『" + std::to_string(clientNo) + "』";
}

// Works out sizes first, then the position, then the corrections against the screen, since each
// later step uses the values before it.
WindowGeometry ComputeWindowGeometry(const ClientSettings& s, bool quotePanelVisible, bool showExchangeRisk,
                                     ScreenSize screen) {
  WindowGeometry g;
  g.Height = std::max(s.Heigth, 580);
  g.BottomPanelHeight = s.pnlEnTrustBottomHeight;
  g.Width = std::max(s.Width, 700);
  g.FundPanelHeight = showExchangeRisk ? 135 : 125;
  // Both zero is also the default of an absent position, so it means "centre": 700 by 610 on a
  // 1920 by 1080 screen gives Left 610 and Top 235. A window saved exactly at the top left corner
  // is centred too.
  if (s.Top == 0 && s.Left == 0) {
    g.Left = (screen.Width - g.Width) / 2;
    g.Top = (screen.Height - g.Height) / 2;
  } else {
    g.Left = s.Left;
    g.Top = s.Top;
  }
  // For example, a window height of 610 with a stored panel height of 650 leaves -40 for the
  // quotes, so a visible quote panel cuts the trading panel to 514.
  g.TradePanelHeight = s.EntrustHeight;
  // A quote panel left without room gets some back from the trading panel.
  if (quotePanelVisible && g.Height - g.TradePanelHeight <= 0) g.TradePanelHeight -= 136;
  // A window reaching below the screen is moved up with 30 pixels to spare: height 610 at Top 600
  // on a 1080 screen ends at Top 440.
  if (g.Top + g.Height > screen.Height) g.Top = screen.Height - g.Height - 30;
  if (g.Left + g.Width > screen.Width) g.Left = screen.Width - g.Width - 2;
  if (g.Width >= screen.Width) g.Width = screen.Width - 50;
  return g;
}

// The order of the tests matters. With both panels hidden the result is always 110: a height of 50
// is first raised to 310 and then cut to 110. With only the quotes hidden, 310 is the minimum.
int LimitWindowHeight(int height, bool quotePanelVisible, bool returnsPanelVisible) {
  if (quotePanelVisible && height < 480) height = 480;
  if (!quotePanelVisible && height < 310) height = 310;
  if (!quotePanelVisible && !returnsPanelVisible && height > 110) height = 110;
  return height;
}

// With the returns panel hidden the height is fixed at 280; with it shown, 280 is only the
// minimum.
int LimitTradePanelHeight(int height, bool returnsPanelVisible) {
  if (height < 280) return 280;
  if (!returnsPanelVisible && height > 280) return 280;
  return height;
}

// The client folder comes before its Log folder, and folders that exist are left alone. A failure
// throws with the folder's path as the message. "C:/app/" and client 2 give "C:/app/2/".
std::string PrepareClientFolder(const std::string& programDir, int clientNo) {
  std::string client = programDir + std::to_string(clientNo);
  for (const std::string& dir : {client, client + "/Log"})
    if (!plat::DirExists(dir) && !plat::MakeDirs(dir)) throw std::runtime_error(dir);
  return client + "/";
}

// `today` must be in yyyymmdd form, as the file's local date is built: 5 March 2024 becomes
// 20240305. Any other day counts as stale, a later one included. True means the file was emptied;
// an absent file or one from today gives false.
bool ClearStalePreEntrust(const std::string& clientDir, int today) {
  std::string path = clientDir + "VQClientPreEntrust.ini";
  auto modified = plat::FileModifiedTime(path);
  if (!plat::FileExists(path) || !modified) return false;
  plat::DateTime local = plat::LocalFromUnix(*modified);
  int day = local.year * 10000 + local.month * 100 + local.day;
  if (day == today) return false;
  std::error_code ec;
  // Cuts the file to zero length but keeps it in place; the error_code form reports a failure
  // through the result instead of throwing.
  std::filesystem::resize_file(path, 0, ec);
  return !ec;
}

// Errors are dropped, so a folder that is absent or cannot be fully removed does not stop the
// caller.
void RemoveTempFolder(const std::string& programDir) {
  std::error_code ec;
  std::filesystem::remove_all(std::filesystem::path(programDir) / "temp", ec);
}

// Counts only the files really removed; one that cannot be deleted is skipped and the rest are
// still tried.
int DeletePrintFiles(const std::string& clientDir) {
  int removed = 0;
  for (const plat::DirEntry& e : plat::ListDir(clientDir, "*.PRN"))
    if (!e.isDir && plat::RemoveFile(clientDir + e.name)) ++removed;
  return removed;
}

// Takes both "\n" and "\r\n" endings and drops empty lines, so an index in the result is not a
// line number of the file. A file that cannot be read gives an empty list, the same as an empty
// file.
std::vector<std::string> ReadListFile(const std::string& path) {
  std::vector<std::string> lines;
  auto bytes = plat::ReadFileBytes(path, 16u << 20);
  if (!bytes) return lines;
  std::size_t pos = 0;
  while (pos < bytes->size()) {
    std::size_t end = bytes->find('\n', pos);
    // A last line without a newline runs to the end of the data; pos then passes the size and the
    // loop ends.
    if (end == std::string::npos) end = bytes->size();
    std::string line = bytes->substr(pos, end - pos);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) lines.push_back(line);
    pos = end + 1;
  }
  return lines;
}

// The dashes hold the places of the quote columns.
std::string SelectedQuoteRow(std::string_view line) { return std::string(line) + "|-|-|-|-|-|-|-|-|-|-|-|-|"; }

// Splits a combination code at '&' into its two legs and puts them in front, with the full code
// and exchange at the end. For Zhengzhou "A1&B2" gives A1 and B2; for Dalian "SP A1&B2" gives the
// same, as the part up to the first blank is left out. Another exchange, or a code without '&',
// leaves both legs empty.
std::string CombinationQuoteRow(std::string_view line) {
  std::string code = Trim(GetField(line, 0, '|'));
  std::string exchange = Trim(GetField(line, 1, '|'));
  std::string leg1, leg2;
  std::size_t amp = code.find('&');
  if (amp != std::string::npos) {
    // The literal is converted because the line's text is compared as GBK bytes; the UTF-8 literal
    // would not match. Finding it anywhere in the field lets a longer exchange name match too.
    if (exchange.find(plat::Utf8ToGbk("郑州")) != std::string::npos) {
      leg1 = code.substr(0, amp);
      leg2 = code.substr(amp + 1);
    } else if (exchange.find(plat::Utf8ToGbk("大连")) != std::string::npos) {
      std::size_t blank = code.find(' ');
      // The blank must come before '&', otherwise the unsigned length amp - blank - 1 would wrap
      // around; without such a blank the first leg stays empty.
      leg1 = blank != std::string::npos && blank < amp ? code.substr(blank + 1, amp - blank - 1) : std::string();
      leg2 = code.substr(amp + 1);
    }
  }
  return leg1 + "|" + leg2 + "|-|-|-|-|-|-|-|-|-|-|-|" + code + "|" + exchange + "|";
}

}  // namespace deltrex
