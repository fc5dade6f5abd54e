// How the main frame ends: the close question with the offer to keep a changed default page, and
// the close handler that ends the trading and quote links, writes the user's window and view
// settings, the trading panel's layout and the page to reopen, and lets go of the frame's windows
// and objects in a fixed order.
#include "analysis/shell/frame_close.h"

#include <cstdio>

#include "analysis/core/blocks.h"
#include "analysis/core/market_registry.h"
#include "analysis/core/name_rules.h"
#include "analysis/core/user_settings.h"
#include "analysis/core/zen_messages.h"
#include "analysis/shell/frame_menus.h"
#include "analysis/shell/index_library.h"
#include "analysis/shell/main_frame.h"
#include "analysis/shell/menu_bar.h"
#include "analysis/shell/multi_view_child.h"
#include "analysis/shell/multi_view_main.h"
#include "analysis/shell/page_index.h"
#include "analysis/shell/shell_context.h"
#include "platform/files.h"
#include "platform/ipc.h"
#include "platform/msgbox.h"
#include "platform/msgwindow.h"
#include "platform/profile.h"
#include "platform/text.h"

namespace zenterm {
namespace {

constexpr int kTradePanelMinimum = 214;   // Splitter2's minimum size
constexpr int kLoggedInState = 10;

std::function<void()>& TableDefsSaver() {
  static std::function<void()> saver;
  return saver;
}

const char* Flag(bool on) { return on ? "1" : "0"; }

// The default page, or a page never saved: changes to it are lost unless saved as a new page.
bool UnsavedPage(const std::string& path) {
  return path.empty() || path == "Default" || SamePagePath(path, "..\\Cfg\\Default.ppg");
}

}  // namespace

void SetTableDefsSaver(std::function<void()> saver) { TableDefsSaver() = std::move(saver); }

void SaveTradePanelLayout(const UtilSettings& settings, std::string_view investorId, const TradePanelLayout& layout) {
  // The id comes from the trading back end: it becomes a folder name only when it is a plain name.
  if (!IsSafePathName(investorId)) return;
  plat::IniFile account(UserFile(settings, std::string(investorId) + "\\Consign.ini"));
  if (layout.docked) {
    const int height = std::max(layout.height, kTradePanelMinimum);
    account.SetInt("UI", "WndHeight", height);
    plat::IniWriteInt(UserFile(settings, "Consign.ini"), "UI", "WndHeight", height);
  } else {
    char text[64];
    std::snprintf(text, sizeof text, "%i,%i,%i,%i", layout.left, layout.top, layout.width, layout.height);
    account.SetString("UI", "FloatPos", text);
  }
  account.SetString("UI", "HideTradePanel", Flag(layout.collapseTag != 0));
  account.SetInt("UI", "PPercent", layout.positionPercent);
  account.SetInt("UI", "OrderTag", layout.orderTag);
  (void)account.Save();
}

bool TMFrame::FormCloseQuery() {
  if (closing) return true;
  if (!page_ || !UnsavedPage(page_->pagePath)) {
    return plat::MessageBox(hwnd_, "退出金融投资分析系统？  ", "确认",
                            plat::MB_TOPMOST | plat::MB_DEFBUTTON2 | plat::MB_ICONQUESTION | plat::MB_YESNO) == plat::IDYES;
  }
  const int answer = plat::MessageBox(hwnd_, "对默认页面所作的修改不会被保存，是否另存当前页面？  ", "确认",
                                      plat::MB_TOPMOST | plat::MB_DEFBUTTON3 | plat::MB_ICONQUESTION | plat::MB_YESNOCANCEL);
  if (answer == plat::IDNO) return true;
  if (answer != plat::IDYES) return false;
  for (int i = 0; i < page_->panes.GetCount(); ++i) {
    if (page_->panes.GetAt(i)->ViewKind() == kViewEmpty) {
      plat::MessageBox(hwnd_, "请先指定空白窗口的内容。  ", "提示", plat::MB_TOPMOST | plat::MB_ICONINFORMATION);
      return false;
    }
  }
  page_->SavePage(1);
  return true;
}

void TMFrame::SaveParameterSettings(bool directBySell) {
  plat::IniFile ini(UserFile(context_.App().Settings(), "SETTING.INI"));
  ini.SetString("Parameter", "TickFirst", Flag(menu.tickFirst));
  ini.SetString("Parameter", "TrendFirst", Flag(menu.trendFirst));
  ini.SetString("Parameter", "Directbysell", Flag(directBySell));
  ini.SetString("Parameter", "LastTheme", std::to_string(context_.App().Settings().lastTheme));
  ini.SetString("Parameter", "QuoteBoard", Flag(menu.quoteBoard));
  ini.SetString("Parameter", "QuoteCol", std::to_string(menu.quoteColumns));
  ini.SetString("Parameter", "QuoteBlock", quoteRowBlock ? quoteRowBlock->NameUtf8() : std::string());
  ini.SetString("Parameter", "WndPos", placement_.WndPosValue());
  // A failed write is not reported; the file keeps its former values.
  (void)ini.Save();
}

void TMFrame::FormClose() {
  if (hwnd_) plat::KillTimer(hwnd_, kFrameTimerId);
  if (quoteFilesDue_) {
    quoteFilesDue_ = false;
    WriteQuoteFiles(context_.App().Markets(), context_.App().Markets().MarketCount());
  }
  plat::FlushDeferredWrites();
  if (companion_.window) {
    plat::PostMessageGlobal(companion_.window, WM_COMPANION, 3, 0);
    companion_.window = 0;
  }

  // The trading connection ends; the panel keeps its layout for the account.
  bool directBySell = menu.tradeButtonDown;
  if (auto* trading = dynamic_cast<TradingCloseOps*>(env_.trading)) {
    directBySell = directBySell || (trading->LoginState() > kLoggedInState && trading->FloatUI());
    const std::string investor = trading->EndTrading();
    const TradePanelLayout layout = trading->PanelLayout();
    if (!investor.empty() && layout.visible) SaveTradePanelLayout(context_.App().Settings(), investor, layout);
  }

  newsTicker.clear();
  reconnectBudget = -1;
  connection_.DestroyInfoClient();
  connection_.DestroyRealtimeClient();

  if (!startEndedAtLogin_) {
    SaveParameterSettings(directBySell);
    if (TableDefsSaver()) TableDefsSaver()();
  }

  // The alarm windows go with the engine, which saves the alarms as it goes.
  env_.alarms = nullptr;
  alarms_.reset();

  if (page_) {
    if (!page_->pagePath.empty()) (void)WriteLastPage(context_.App().Settings(), page_->pagePath);
    page_->FormClose();
    plat::SendMessage(page_->Handle(), plat::WM_CLOSE, 0, 0);
    if (page_ == ownPage_.get()) ownPage_.reset();
    page_ = nullptr;
  }

  // The program ends after the close: a save of the indicator library still writing ends first.
  if (env_.indexLibrary) env_.indexLibrary->WaitForSave();

  if (menus_) {
    menus_->AppHint = nullptr;
    menus_->FreeLinePalette();
  }
  if (env_.statusBar) env_.statusBar->FrameClosing();
  dataIO_.reset();
  quoteRowBlock = nullptr;
  if (context_.blockTable == blocks_.get()) context_.blockTable = nullptr;
  blocks_.reset();
  if (menus_ && menus_->MenuBar()) menus_->MenuBar()->Destroy();
}

}  // namespace zenterm
