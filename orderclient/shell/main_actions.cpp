/*
 * Holds the main window's actions as a table, and computes tab texts, board layout, window limits
 * and the caption from plain values. MainActions fills its table once in its constructor; later
 * calls change flags and short-cuts in place. ListTabs keeps only strings, and finds the action
 * behind a tab by building each action's tab text and comparing. A change of short-cuts therefore
 * has to be followed by RefreshTabCaptions, or the tabs' old texts no longer match their actions.
 * The functions after the two classes keep no state of their own, apart from a constant list of
 * column names.
 */
#include "orderclient/shell/main_actions.h"

#include <algorithm>

namespace corvord {

namespace {

// Function keys have consecutive codes from 0x70, so F(1) is 0x70 and F(9) is 0x78.
constexpr ShortCut F(int n) { return static_cast<ShortCut>(0x70 + n - 1); }
constexpr ShortCut kEsc = 0x1B, kLeft = 0x25, kUp = 0x26, kRight = 0x27, kDown = 0x28;
// Works for capital letters and digits only, whose virtual-key codes equal their ASCII codes. Ctrl
// with Key('D') gives 0x4044.
constexpr ShortCut Key(char c) { return static_cast<ShortCut>(c); }

// The trading-query menu's actions whose function keys the style moves, with both layouts.
struct StyleKey {
  const char* name;
  int style0, other;
};
// Each column uses 1 to 9 once, so no two of these actions share a function key in either layout.
// The first column repeats the constructor's defaults. ApplyHotkeyStyle uses the result of Find
// unchecked, so each name must exist in the table.
constexpr StyleKey kStyleKeys[] = {
    {"actConsignIfor", 9, 2}, {"actOkQuery", 1, 5},   {"actLocalOrder", 2, 9},
    {"actArbitrage", 3, 7},   {"actDelQuery", 4, 4},  {"actAllHold", 5, 1},
    {"actPlaneQuery", 6, 6},  {"actMoneyQuery", 7, 3}, {"actCurrentQuery", 8, 8},
};

}  // namespace

std::string ShortCutToText(ShortCut sc) {
  // Drops the modifier bits and keeps the key itself: kAltSpace is 0x8020, which leaves 0x20 and
  // gives "Alt+Space".
  const int key = sc & 0x1FFF & 0xFF;
  if (key == 0) return {};
  std::string name;
  if (key >= 0x70 && key <= 0x87) name = "F" + std::to_string(key - 0x70 + 1);
  else if ((key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9')) name = std::string(1, static_cast<char>(key));
  else {
    switch (key) {
      case 0x1B: name = "Esc"; break;
      case 0x20: name = "Space"; break;
      case 0x25: name = "Left"; break;
      case 0x26: name = "Up"; break;
      case 0x27: name = "Right"; break;
      case 0x28: name = "Down"; break;
      case 0x0D: name = "Enter"; break;
      case 0x09: name = "Tab"; break;
      case 0x08: name = "BkSp"; break;
      case 0x21: name = "PgUp"; break;
      case 0x22: name = "PgDn"; break;
      case 0x23: name = "End"; break;
      case 0x24: name = "Home"; break;
      case 0x2D: name = "Ins"; break;
      case 0x2E: name = "Del"; break;
      // A key without a name gives an empty text even when modifiers are set, so a bare "Ctrl+" is
      // not shown.
      default: return {};
    }
  }
  std::string out;
  if (sc & kScShift) out += "Shift+";
  if (sc & kScCtrl) out += "Ctrl+";
  if (sc & kScAlt) out += "Alt+";
  return out + name;
}

// The order of the calls matters: the searches by caption and short-cut, and the refresh of the
// tabs, take the first match. An action added as hidden is still enabled, so its short-cut keeps
// working, as with actReRun.
MainActions::MainActions() {
  auto add = [this](const char* name, const char* caption, ShortCut sc = 0, bool visible = true, bool checkable = false) {
    actions_.push_back({name, caption, sc, visible, true, checkable, false});
  };
  add("actGroupDown", "通用下单");
  add("actQuit", "退出系统(Q)");
  add("actReRun", "注销系统", kScCtrl | kScAlt | Key('L'), false);
  add("actConsignIfor", "委托信息", F(9));
  add("actOkQuery", "成交查询", F(1));
  add("actLocalOrder", "本地挂单", F(2));
  add("actArbitrage", "本地套利", F(3));
  add("actDelQuery", "所有挂单", F(4));
  add("actAllHold", "持仓查询", F(5));
  add("actPlaneQuery", "平仓查询", F(6));
  add("actMoneyQuery", "资金查询", F(7));
  add("actCurrentQuery", "通用查询", F(8));
  add("actRefData", "刷新数据");
  add("actDeepMarket", "显示深度行情", kScCtrl | Key('D'), true, true);
  add("actCodePriceQry", "上交所深度行情", kScAlt | Key('A'));
  add("actFootQuery", "结算单查询");
  add("actMsgQuery", "消息查询");
  add("actShowInfor", "系统提示");
  add("actBankTrans", "转帐操作", 0, false);
  add("actSysLock", "系统锁定", kScCtrl | Key('L'));
  add("actChangPassWord", "更改密码");
  add("actKindHotkey", "合约快捷键");
  add("actKindDefNum", "品种默认量");
  add("actDownSet", "下单参数设置");
  add("actBrtchDown", "批量下单设置", 0, false);
  add("actCodeList", "合约切换设置");
  add("actSpreadSet", "本地套利设置");
  add("actShowState", "显示标签栏", 0, true, true);
  add("actShowMoney", "显示状态栏", 0, true, true);
  add("actHideMarket", "显示行情", kScCtrl | Key('S'), true, true);
  add("actShowDownPan", "显示下单栏", kScCtrl | kScShift | Key('S'), true, true);
  add("actShowTop", "前端显示", kScCtrl | Key('B'), true, true);
  add("actListStyle", "列表风格设置");
  add("actHandUp", "检查升级");
  add("actHelp", "系统帮助");
  add("actVerInfor", "版本信息");
  add("actQustion", "联系我们");
  add("actNetHome", "公司主页");
  add("actCfmmc", "保证金监控中心");
  add("actBackDownList", "返回下单列表", kEsc, false);
  add("actChangDown", "切换下单界面", kAltSpace, false);
  add("actNextWindow", "下一窗口", kScCtrl | kRight, false);
  add("actPrvcWindow", "上一窗口", kScCtrl | kLeft, false);
  add("actReAllView", "取消表格过滤", kScCtrl | Key('Z'), false);
  add("actUP", "actUP", kScCtrl | kUp, false);
  add("actDown", "actDown", kScCtrl | kDown, false);
  add("actFreightPrice", "期货报价", 0, false);
  add("actGroupPrice", "组合报价", 0, false);
  // These are hidden and disabled, with the name doubling as the caption, so neither ByShortCut
  // nor the tab refresh picks them.
  for (const char* name : {"actAllCommitEnter", "actStopLossPayfit", "actParOrder", "actExcelRef", "actExcelSet",
                           "actTwinLockSet"}) {
    actions_.push_back({name, name, 0, false, false, false, false});
  }
}

// The pointer goes straight into the vector, so adding or removing actions through All() would
// invalidate it.
MainAction* MainActions::Find(std::string_view name) {
  for (auto& a : actions_)
    if (a.name == name) return &a;
  return nullptr;
}

const MainAction* MainActions::Find(std::string_view name) const {
  return const_cast<MainActions*>(this)->Find(name);
}

// Compares the bare caption and ignores visibility, so a hidden action can be found too.
const MainAction* MainActions::ByCaption(std::string_view caption) const {
  for (const auto& a : actions_)
    if (a.caption == caption) return &a;
  return nullptr;
}

const MainAction* MainActions::ByShortCut(ShortCut sc) const {
  // Zero means "no short-cut". Without this test the first action lacking one, actGroupDown, would
  // be returned.
  if (sc == 0) return nullptr;
  for (const auto& a : actions_)
    if (a.enabled && a.shortCut == sc) return &a;
  return nullptr;
}

// Visibility and enabling move together, so a withdrawn right also stops the short-cut: without
// autoSpreads, F3 in style 0 finds no action.
void MainActions::ApplyUserRights(bool traderUser, bool personalUser, bool autoSpreads) {
  auto set = [this](const char* name, bool on) {
    MainAction* a = Find(name);
    a->visible = on;
    a->enabled = on;
  };
  set("actBrtchDown", traderUser);
  set("actBankTrans", personalUser);
  set("actArbitrage", autoSpreads);
  set("actSpreadSet", autoSpreads);
}

void MainActions::ApplyHotkeyStyle(int style) {
  // All nine keys are cleared before new ones are given, so no two of these actions hold the same
  // key halfway. From style 0 to style 1, actAllHold goes from F5 to F1, which actOkQuery had.
  for (const auto& k : kStyleKeys) Find(k.name)->shortCut = 0;
  for (const auto& k : kStyleKeys) Find(k.name)->shortCut = F(style == 0 ? k.style0 : k.other);
}

void MainActions::SetSwitchDownShortCut(ShortCut sc) { Find("actChangDown")->shortCut = sc; }

// No separator is put between the parts, so F9 gives "F9委托信息". Without a short-cut both modes give
// the same text.
std::string ListTabs::TabCaptionOf(const MainAction& action) const {
  return showShortCut_ ? ShortCutToText(action.shortCut) + action.caption : action.caption;
}

void ListTabs::SetShowShortCut(bool on) {
  // The flag has to be set first, because the refresh builds its texts from it.
  showShortCut_ = on;
  RefreshTabCaptions();
}

void ListTabs::SelectListTab(std::string_view caption) {
  const MainAction* a = actions_.ByCaption(caption);
  // A caption no action has is used as it stands, and may become a tab that TabListChange cannot
  // resolve.
  const std::string text = a ? TabCaptionOf(*a) : std::string(caption);
  auto it = std::find(tabs_.begin(), tabs_.end(), text);
  if (it == tabs_.end()) {
    tabs_.push_back(text);
    it = tabs_.end() - 1;
  }
  selected_ = static_cast<int>(it - tabs_.begin());
}

const MainAction* ListTabs::TabListChange() const {
  if (selected_ < 0) return nullptr;
  for (const auto& a : actions_.All())
    if (TabCaptionOf(a) == tabs_[selected_]) return &a;
  return nullptr;
}

void ListTabs::RefreshTabCaptions() {
  // Going backwards, an erased tab shifts only tabs already handled.
  for (std::size_t i = tabs_.size(); i-- > 0;) {
    const MainAction* found = nullptr;
    for (const auto& a : actions_.All()) {
      // Searching for the caption inside the text recognises a tab whatever short-cut prefix it
      // was saved with.
      if (a.visible && !a.caption.empty() && tabs_[i].find(a.caption) != std::string::npos) {
        found = &a;
        break;
      }
    }
    if (found) {
      tabs_[i] = TabCaptionOf(*found);
    } else {
      tabs_.erase(tabs_.begin() + static_cast<std::ptrdiff_t>(i));
      // Keeps the selection on the same tab: with 3 selected, erasing tab 1 makes it 2. Erasing
      // the selected tab leaves none selected.
      if (selected_ == static_cast<int>(i)) selected_ = -1;
      else if (selected_ > static_cast<int>(i)) --selected_;
    }
  }
}

void ListTabs::LoadListTabs(const std::optional<std::vector<std::string>>& saved) {
  // A saved but empty list also replaces the tabs; the six defaults are used only when nothing was
  // saved and no tabs exist.
  if (saved) tabs_ = *saved;
  else if (tabs_.empty()) tabs_ = {"委托信息", "所有挂单", "持仓查询", "成交查询", "平仓查询", "资金查询"};
  selected_ = -1;
  RefreshTabCaptions();
  const std::string orders = TabCaptionOf(*actions_.Find("actConsignIfor"));
  auto it = std::find(tabs_.begin(), tabs_.end(), orders);
  if (it == tabs_.end()) {
    tabs_.insert(tabs_.begin(), orders);
    it = tabs_.begin();
  }
  selected_ = static_cast<int>(it - tabs_.begin());
}

// The selection follows the deleted index, whichever tab was selected before: deleting index 2 of
// three tabs selects 1, and deleting the only tab gives -1.
void ListTabs::DeleteTab(int index) {
  if (index < 0 || index >= static_cast<int>(tabs_.size())) return;
  tabs_.erase(tabs_.begin() + index);
  const int n = static_cast<int>(tabs_.size());
  selected_ = n == 0 ? -1 : std::min(index, n - 1);
}

void ListTabs::Step(int delta) {
  const int n = static_cast<int>(tabs_.size());
  if (n == 0) return;
  // With nothing selected, a step forward starts from -1 and lands on the first tab; a step back
  // starts from 0 and lands on the last.
  const int from = selected_ < 0 ? (delta > 0 ? -1 : 0) : selected_;
  // The remainder of a negative number is negative in C++, hence the added n: from 0 back among
  // six tabs, -1 becomes 5.
  selected_ = ((from + delta) % n + n) % n;
}

MarketLayout MarketTabLayout(int tab, int panelHeight) {
  MarketLayout l;
  if (tab == 1) {
    l.combination = true;
    return l;
  }
  l.futures = true;
  if (tab == 2) {
    l.combination = true;
    l.splitter = true;
    // The division comes first and truncates: a height of 503 gives 100 * 3 = 300, and the
    // splitter top is 310.
    l.futuresHeight = (panelHeight / 5) * 3;
    l.splitterTop = l.futuresHeight + 10;
  } else {
    l.futuresHeight = panelHeight;
  }
  return l;
}

// A stored -1 is kept while -5 becomes -2. The sizes have only an upper limit: a work area 1920
// wide allows 1922.
WindowPlace ClampStoredPlace(WindowPlace stored, int workWidth, int workHeight) {
  if (stored.left < -1) stored.left = -2;
  if (stored.top < -1) stored.top = -2;
  stored.width = std::min(stored.width, workWidth + 2);
  stored.height = std::min(stored.height, workHeight + 2);
  return stored;
}

int ClampResizedEdge(int v) { return v < -2 ? -2 : v; }

const std::vector<std::string>& DictColumnNames() {
  static const std::vector<std::string> names = {
      "dxTrade",     "dxOrderStatus", "dxOrderType",  "dxDirect",         "dxOffset",         "dxHedge",
      "dxTriggerMode", "dxTriggerCondition", "dxManualFlag", "dxCType", "dxCmbType",      "dxMsgType",
      "dxCStatus",   "dxOptions",     "dxOptionStatus", "dxMarginMode",   "dxDealStatus",     "dxOrderEcho",
      "dxInOutFlag", "dxCashVirtual", "dxHoldStyle",  "dxSCType",         "dxSTrade",         "dxSDirect",
      "dxSOffset",   "dxSHedge",      "dxSManualFlag", "dxBaseStyle",     "dxCoverStyle",     "dxStopStyle",
      "dxCoverType", "dxTickStyle",   "dxEvent",      "dxLockType",       "dxMatchCondition", "dxChangePosition",
      "dxSMTrade"};
  return names;
}

bool IsDictColumn(std::string_view componentName) {
  for (const auto& n : DictColumnNames())
    if (n == componentName) return true;
  return false;
}

std::string MainCaption(bool greenVersion, const std::string& title, const std::string& account,
                        const std::string& customerName, const std::string& tradeServer, const std::string& quoteServer) {
  if (greenVersion) return title;
  return title + " - [帐号:" + account + " 姓名:" + customerName + "] [交易:" + tradeServer + " 行情:" + quoteServer + "]";
}

}  // namespace corvord
