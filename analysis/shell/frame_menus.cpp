// The frame's menus and tool bar, the chrome of a widget frame (the menu bar's panel,
// the tool bar and the docked bars around the page), the start-up steps that fill the menus, and
// the tool groups that follow the active pane.
#include "analysis/shell/frame_menus.h"

#include <QWidget>
#include <algorithm>

#include "analysis/core/time_zones.h"
#include "analysis/core/user_settings.h"
#include "analysis/shell/command_views.h"
#include "analysis/shell/main_frame.h"
#include "analysis/shell/menu_bar.h"
#include "analysis/shell/multi_view_child.h"
#include "analysis/shell/multi_view_main.h"
#include "analysis/shell/tool_bar.h"
#include "platform/msgwindow.h"
#include "platform/text.h"

namespace zenterm {
namespace {

using Click = TMenuItem::TClick;

// The panel that hosts the menu bar: its size is the bar's.
class MenuBarPanel : public plat::MsgWindow {
 public:
  MenuBarPanel(QWidget* parent, TFrameMenus& menus) : plat::MsgWindow(parent, "TPanel"), menus_(menus) {
    CreateHandle();
  }
  plat::LRESULT WndProc(plat::HWND hwnd, plat::UINT msg, plat::WPARAM wParam, plat::LPARAM lParam) override {
    if (msg == plat::WM_SIZE) menus_.Panel9Resize();
    return plat::MsgWindow::WndProc(hwnd, msg, wParam, lParam);
  }

 private:
  TFrameMenus& menus_;
};

struct PeriodButton {
  const char* name;
  const char* caption;
  const char* glyph;
  int code;
};
// The period buttons in bar order; the codes are the chart period codes.
constexpr PeriodButton kPeriodButtons[] = {
    {"Cycle6", "1分钟", "1", 1},      {"Cycle7", "3分钟", "3", 2},       {"Cycle8", "5分钟", "5", 4},
    {"Cycle9", "15分钟", "15", 5},    {"Cycle10", "30分钟", "30", 6},    {"Cycle11", "60分钟", "60", 7},
    {"Cycle13", "120分钟", "120", 13}, {"Cycle14", "240分钟", "240", 14}, {"Cycle12", "任意分钟", "N分", 3},
    {"Cycle1", "日线", "日", 8},       {"Cycle2", "周线", "周", 9},        {"Cycle3", "月线", "月", 10},
    {"Cycle4", "季线", "季", 11},      {"Cycle5", "任意天", "N日", 12},
};

struct PeriodItem {
  const char* name;
  const char* caption;
  int code;
};
constexpr PeriodItem kPeriodItems[] = {
    {"MenuItem119", "日线      6+ENTER", 8},   {"MenuItem120", "周线      7+ENTER", 9},
    {"MenuItem121", "月线      8+ENTER", 10},  {"N23", "季线      9+ENTER", 11},
    {"N27", "任意天    D+ENTER", 12},          {"N28", "1分钟     1+ENTER", 1},
    {"N31", "3分钟     ", 2},                  {"MenuItem122", "5分钟     2+ENTER", 4},
    {"MenuItem123", "15分钟    3+ENTER", 5},   {"MenuItem124", "30分钟    4+ENTER", 6},
    {"MenuItem125", "60分钟    5+ENTER", 7},   {"N1201", "120分钟   ", 13},
    {"N241", "240分钟   ", 14},                {"N29", "任意分    M+ENTER", 3},
};

constexpr const char* kLineTools[29] = {
    "两点直线", "两点线段", "平行线", "正弦线", "黄金分割线", "百分比线", "圆弧", "矩形", "甘氏线", "费波拉契周期",
    "周期线", "速阻线", "线形回归带", "回归通道", "文字", "上箭头", "下箭头", "删除画线", "全部删除", "右下箭头",
    "左下箭头", "右上箭头", "左上箭头", "水平线", "垂直线", "上45度", "下45度", "螺历", "复杂百分比",
};

// An item present for a part of the program that is not built: greyed until a handler is set.
TMenuItem* Absent(TMenuItem* menu, std::string_view caption, std::string_view name, int tag = 0) {
  TMenuItem* item = menu->Add(caption, name, tag);
  item->Enabled = false;
  return item;
}

}  // namespace

TFrameMenus::TFrameMenus(TMFrame& frame, const FrameEnv& env)
    : frame_(frame),
      env_(env),
      pages_(*this, frame, env),
      views_(*this, frame),
      display_(*this, frame, env),
      tools_(*this, frame, env),
      analysis_(*this, env) {
  BuildMainMenu();
  BuildPopupMenus();
  menuBar_ = std::make_unique<EMenuBar>(&MainMenu1);
}

TFrameMenus::~TFrameMenus() {
  menuBar_.reset();
  // The tool bar and the panel are children of the frame's widget, which may still live.
  delete toolBar_.data();
  delete panel9_.data();
}

void TFrameMenus::ToolButton9Click() { views_.RefreshData(); }
void TFrameMenus::ToolButton22Click() { views_.InfoWindow(); }
void TFrameMenus::MenuItem95Click() { display_.ToggleFullScreen(); }
bool TFrameMenus::FullScreen() const { return display_.FullScreen(); }
void TFrameMenus::N55Click() { tools_.QuoteCycling(); }
void TFrameMenus::S1Click() { tools_.AlarmSettings(); }
void TFrameMenus::N37Click() { tools_.TradingItem(); }
void TFrameMenus::ToolButton17Click() { tools_.TradingButton(); }
void TFrameMenus::MenuItem109Click() { tools_.Exit(); }
void TFrameMenus::OpenPageClick() { pages_.OpenPage(nullptr); }
void TFrameMenus::ToolButton23Click() { pages_.CyclePages(); }
void TFrameMenus::SetPageNumber(int n) { pages_.SetPageNumber(n); }

TMenuItem* TFrameMenus::Item(std::string_view name) {
  if (TMenuItem* item = MainMenu1.Find(name)) return item;
  if (TMenuItem* item = PopupMenu1.Find(name)) return item;
  return PopupMenu2.Find(name);
}

void TFrameMenus::BuildMainMenu() {
  BuildSystemMenu();
  BuildPageMenu();
  BuildViewMenu();
  BuildAnalysisMenu();
  MainMenu1.Add("板块", "N8");
  BuildToolsMenu();
  BuildInfoMenus();
}

void TFrameMenus::BuildSystemMenu() {
  TMenuItem* m = MainMenu1.Add("系统", "N1", 0, [this](TMenuItem&) { display_.SystemMenuOpens(); });
  m->Add("连接主站(&C)", "C1", 0, [this](TMenuItem&) { frame_.C1Click(); });
  m->AddLine();
  m->Add("窗口放大      F7", "N54", 0, [this](TMenuItem&) { views_.ZoomPane(); });
  m->Add("横切(&H)", "N58", 0, [this](TMenuItem&) { views_.SplitAcross(); });
  m->Add("竖切(&V)", "N59", 0, [this](TMenuItem&) { views_.SplitDown(); });
  m->Add("关闭窗口      Ctrl+F4", "N57", 0, [this](TMenuItem&) { views_.ClosePane(); });
  m->AddLine();
  m->Add("打印(&P)", "MenuItem90", 0, [this](TMenuItem&) { views_.Print(); });
  m->Add("屏幕截图(&B)", "N71", 0, [this](TMenuItem&) { tools_.ScreenCapture(); });
  m->AddLine();
  m->Add("退出系统      Alt+F4", "MenuItem109", 0, [this](TMenuItem&) { MenuItem109Click(); });
}

void TFrameMenus::BuildPageMenu() {
  TMenuItem* m = MainMenu1.Add("页面", "N9");
  m->Add("新建页面(&N)", "N10", 0, [this](TMenuItem&) { pages_.NewPage(); });
  TMenuItem* import = m->Add("导入页面(&I)", "N13");
  import->Add("默认页面(&D)", "", 0, [this](TMenuItem& item) { pages_.OpenPage(&item); });
  m->Add("保存页面(&S)", "N12", 0, [this](TMenuItem&) { pages_.SavePage(); });
  m->Add("另存页面(&E)", "N19", 0, [this](TMenuItem&) { pages_.SavePageAs(); });
  m->AddLine();
  m->Add("页面管理(&M)", "N53", 0, [this](TMenuItem&) { pages_.ManagePages(); });
  m->Add("自动保存页面(&A)", "N17", 0, [this](TMenuItem&) { pages_.ToggleAutoSave(); });
}

void TFrameMenus::BuildViewMenu() {
  TMenuItem* m = MainMenu1.Add("画面", "N2");
  m->Add("报价画面(&P)", "N14", 0, [this](TMenuItem&) { views_.ShowQuotes(); });
  m->Add("分时图(&M)", "N15", 0, [this](TMenuItem&) { views_.MinuteChart(); });
  m->Add("闪电图(&T)", "TICK1", 0, [this](TMenuItem&) { views_.TickChart(); });
  m->Add("K 线图(&K)", "N16", 0, [this](TMenuItem&) { views_.KLineChart(); });
  m->AddLine();
  m->Add("数据刷新      ", "N22", 0, [this](TMenuItem&) { ToolButton9Click(); });
  m->Add("联动(&S)", "N11", 0, [this](TMenuItem&) { views_.ToggleLink(); });
  m->AddLine();
  m->Add("走势图优先(&M)", "MenuItem94", 0, [this](TMenuItem&) { display_.ToggleTrendFirst(); });
  m->Add("闪电图优先(&T)", "T1", 0, [this](TMenuItem&) { display_.ToggleTickFirst(); });
  m->Add("报价网格(&G)", "N51", 0, [this](TMenuItem&) { display_.ToggleReportGrid(); });
  Absent(m, "报价排(&Q)", "N68");
  m->AddLine();
  m->Add("工具栏(&O)", "MenuItem100", 0, [this](TMenuItem&) { display_.ToggleToolBar(); });
  m->Add("状态栏(&S)", "MenuItem103", 0, [this](TMenuItem&) { display_.ToggleStatusBar(); });
  m->Add("全屏显示      Ctrl+P", "MenuItem95", 0, [this](TMenuItem&) { MenuItem95Click(); });
  m->AddLine();
  m->Add("显示风格(&S)", "N7");
  m->Add("时区设定(&Z)", "Z1");
}

void TFrameMenus::BuildAnalysisMenu() {
  TMenuItem* m = MainMenu1.Add("分析", "MenuItem117", 0, [this](TMenuItem&) { analysis_.MenuOpens(); });
  TMenuItem* cycles = m->Add("变换周期(&C)", "MenuItem118");
  for (const PeriodItem& p : kPeriodItems) {
    cycles->Add(p.caption, p.name, p.code, [this](TMenuItem& item) { views_.KLinePeriod(item); });
  }
  m->AddLine();
  TMenuItem* rights = m->Add("除权状态(&W)", "W1");
  for (auto [caption, name] : {std::pair{"不除权(&R)", "N40"}, {"前复权      Ctrl+V", "N42"}, {"后复权      Ctrl+B", "N43"}}) {
    rights->Add(caption, name, 0, [this](TMenuItem& item) { analysis_.ExRights(item); })->RadioItem = true;
  }
  m->Add("商品叠加      Ctrl+O", "N65", 0, [this](TMenuItem&) { analysis_.Overlay(); });
  TMenuItem* overlay = m->Add("叠加坐标(&D)", "D1");
  overlay->Add("相对坐标(&R)", "R1", 0, [this](TMenuItem& item) { analysis_.OverlayAxis(item); })->RadioItem = true;
  overlay->Add("绝对坐标(&A)", "R2", 1, [this](TMenuItem& item) { analysis_.OverlayAxis(item); })->RadioItem = true;
  m->Add("套利分析      Ctrl+A", "A1", 0, [this](TMenuItem&) { analysis_.Arbitrage(); });
  m->AddLine();
  m->Add("数值坐标(&V)", "V1", 0, [this](TMenuItem& item) { analysis_.MainAxis(item); })->RadioItem = true;
  m->Add("百分比坐标(&P)", "P1", 1, [this](TMenuItem& item) { analysis_.MainAxis(item); })->RadioItem = true;
  m->Add("对数坐标(&L)", "L2", 2, [this](TMenuItem& item) { analysis_.MainAxis(item); })->RadioItem = true;
  TMenuItem* reverse = m->Add("坐标反转(&E)", "G1", 0, [this](TMenuItem&) { analysis_.ReverseMenuOpens(); });
  reverse->Add("启用          Ctrl+R", "CtrlR1", 0, [this](TMenuItem&) { analysis_.ReverseAxis(); });
  reverse->Add("反转副图(&S)", "S2", 0, [this](TMenuItem&) { analysis_.ReverseSubCharts(); });
  m->AddLine();
  // The indicators are filled in from the library whenever the menu opens.
  m->Add("选择指标(&I)", "MenuItem126")->Enabled = env_.indexLibrary != nullptr;
  m->Add("指标参数(&P)", "MenuItem127", 0, [this](TMenuItem&) { analysis_.IndexParameters(); });
  m->Add("参考线(&R)", "R3", 0, [this](TMenuItem&) { analysis_.ReferenceLines(); });
  m->Add("指标管理      Ctrl+F", "N81", 0, [this](TMenuItem&) { frame_.RunIndexManager(); })->Enabled =
      env_.indexLibrary != nullptr;
  TMenuItem* lines = m->Add("画线工具      Alt+F12", "MenuItem128");
  for (int tag = 1; tag <= 29; ++tag) {
    TMenuItem* item = lines->Add(kLineTools[tag - 1], "Line" + std::to_string(tag), tag,
                                 [this](TMenuItem& sender) { LineItemClick(sender); });
    item->Enabled = static_cast<bool>(env_.makeLinePalette);
  }
}

void TFrameMenus::BuildToolsMenu() {
  TMenuItem* m = MainMenu1.Add("工具", "MenuItem143", 0, [this](TMenuItem&) { tools_.ToolsMenuOpens(); });
  m->Add("报价栏目(&E)", "MenuItem145", 0, [this](TMenuItem&) { tools_.QuoteColumns(); });
  m->Add("板块设置(&B)", "MenuItem144", 0, [this](TMenuItem&) { tools_.BlockSettings(); });
  m->Add("周期设置(&Y)", "Y1", 0, [this](TMenuItem&) { tools_.PeriodOrder(); });
  m->Add("热键定义(&H)", "N35", 0, [this](TMenuItem&) { tools_.HotKeys(); });
  m->Add("循环报价      -", "N55", 0, [this](TMenuItem&) { N55Click(); });
  m->Add("选项(&O)", "O2", 0, [this](TMenuItem&) { tools_.ViewOptions(); });
  m->Add("修改密码(&P)", "N73", 0, [this](TMenuItem&) { tools_.ChangePassword(); });
  m->AddLine();
  TMenuItem* alarms = m->Add("行情预警(&W)", "N3");
  alarms->Add("预警开关(&O)", "O1", 0, [this](TMenuItem&) { tools_.ToggleAlarms(); });
  alarms->Add("预警设置(&S)", "S1", 0, [this](TMenuItem&) { S1Click(); });
  alarms->Add("预警列表(&L)", "L1", 0, [this](TMenuItem&) { tools_.AlarmList(); });
  m->AddLine();
  Absent(m, "颜色字体(&T)", "N67");
  Absent(m, "计算器(&C)", "N21");
  Absent(m, "我的目录(&D)", "N30");
  Absent(m, "自动升级(&U)", "N24");
}

void TFrameMenus::BuildInfoMenus() {
  // The notes, message windows, web pages and outside programs come with the status bar's part
  // of the shell, which sets their handlers.
  TMenuItem* info = MainMenu1.Add("信息", "N4I");
  info->Add("即时新闻      F9", "N26", 0, [this](TMenuItem&) { tools_.News(); });
  info->Add("背景资料      F10", "F101", 0, [this](TMenuItem&) { tools_.Background(); });
  info->Add("信息地雷      16", "N161", 0, [this](TMenuItem&) { tools_.InfoMines(); });
  Absent(info, "上证信息      71", "N44");
  Absent(info, "深证信息      72", "N45");
  info->AddLine();
  Absent(info, "系统消息(&S)", "N52");
  Absent(info, "免责条款(&N)", "N63");

  TMenuItem* trade = MainMenu1.Add("交易", "N36");
  // Without a trading panel the item stays disabled.
  trade->Add("Vexlo大师交易  F12", "N37", 0, [this](TMenuItem&) { N37Click(); })->Enabled = TradingPresent();
  trade->AddLine();

  MainMenu1.Add("网站", "N25");
  MainMenu1.Add("手机行情", "N50");

  TMenuItem* help = MainMenu1.Add("帮助", "N46");
  Absent(help, "使用说明(&H)", "MenuItem167");
  Absent(help, "常见问题(&F)", "N66");
  help->Add("快捷键(&K)", "N47", 0, [this](TMenuItem&) { tools_.HotkeyHelp(); });
  help->AddLine();
  help->Add("在线支持(&Q)", "N64", 0, [this](TMenuItem&) { tools_.OnlineSupport(); });
  Absent(help, "意见反馈(&S)", "F1");
  help->AddLine();
  help->Add("用户信息(&U)", "MenuItem170", 0, [this](TMenuItem&) { tools_.UserInfo(); });
  help->Add("关于(&A)", "N72", 0, [this](TMenuItem&) { tools_.About(); });
}

void TFrameMenus::BuildPopupMenus() {
  PopupMenu1.Add("全屏显示      Ctrl+P", "N4", 0, [this](TMenuItem&) { MenuItem95Click(); });
  PopupMenu1.Add("工具栏(&T)", "N5", 0, [this](TMenuItem&) { display_.ToggleToolBar(); });
  PopupMenu1.Add("状态栏(&S)", "N6", 0, [this](TMenuItem&) { display_.ToggleStatusBar(); });
}

void TFrameMenus::CreateChrome(QWidget* frameWindow) {
  frameWindow_ = frameWindow;
  panel9_ = new MenuBarPanel(frameWindow, *this);
  panel9_->setGeometry(0, 0, frameWindow->width(), kMenuBarHeight);
  panel9_->show();
  toolBar_ = new TToolBar(frameWindow, frame_.SkinColors());
  BuildToolBar();
  toolBar_->show();
  LayoutClient();
}

void TFrameMenus::BuildToolBar() {
  TToolBar& bar = *toolBar_;
  auto add = [&](const char* name, const char* hint, int image, std::function<void()> click,
                 TToolButtonStyle style = TToolButtonStyle::tbsButton) {
    std::function<void(TToolButton&)> handler;
    if (click) handler = [click](TToolButton&) { click(); };
    return bar.AddButton(name, hint, image, style, std::move(handler));
  };
  add("ToolButton1", "后退", kImgBack, [this] { views_.Back(); });
  add("ToolButton4", "起始页", kImgStartPage, [this] { pages_.OpenStartPage(); });
  add("ToolButton23", "页面循环 Ctrl+S", kImgPageCycle, [this] { ToolButton23Click(); });
  bar.AddSeparator();
  add("ToolButton2", "走势图", kImgTrend, [this] { views_.ShowTrend(); });
  add("ToolButton3", "K线图", kImgKLine, [this] { views_.ShowKLine(); });
  add("ToolButton5", "新闻 F9", kImgNews, [this] { tools_.News(); });
  add("ToolButton14", "背景资料 F10", kImgF10, [this] { tools_.Background(); });
  bar.AddSeparator();
  add("ToolButton6", "放大", kImgZoomIn, [this] { views_.ZoomIn(); });
  add("ToolButton7", "缩小", kImgZoomOut, [this] { views_.ZoomOut(); });
  add("ToolButton9", "数据刷新", kImgRefresh, [this] { ToolButton9Click(); });
  TToolButton* info = add("ToolButton22", "信息窗口 Ctrl+L", kImgInfoWindow, [this] { ToolButton22Click(); });
  bar.SetButtonVisible(info, false);
  TToolButton* full = add("ToolButton8", "全屏", kImgFullScreen, [this] { display_.FullScreenButton(); }, TToolButtonStyle::tbsCheck);
  bar.SetButtonVisible(full, false);
  bar.AddSeparator();
  add("ToolButton15", "显示风格", kImgTheme, [this] { display_.NextTheme(); });
  add("ToolButton19", "预警设置", kImgAlarm, [this] { tools_.AlarmList(); });
  // Without a trading panel the button has no handler and pressing it changes nothing.
  std::function<void()> trade;
  if (TradingPresent()) trade = [this] { ToolButton17Click(); };
  add("ToolButton17", "交易 F12", kImgTrade, std::move(trade), TToolButtonStyle::tbsCheck);
  bar.AddSeparator();
  add("ToolButton11", "帮助", kImgHelp, [this] { tools_.HotkeyHelp(); });
  add("ToolButton18", "在线技术支持", kImgSupport, [this] { tools_.OnlineSupport(); });
  bar.AddSeparator()->Name = "CycleSeparator";
  TToolButton* lineBtn = add("LineBtn", "画线工具 Alt+F12", kImgDrawTools, [this] { LineBtnClick(); }, TToolButtonStyle::tbsCheck);
  lineBtn->Enabled = static_cast<bool>(env_.makeLinePalette);
  std::vector<std::string> glyphs;
  int image = kImgCycleFirst;
  for (const PeriodButton& p : kPeriodButtons) {
    glyphs.emplace_back(p.glyph);
    TToolButton* b = add(p.name, p.caption, image++, [this, code = p.code] { views_.SwitchPeriod(code); });
    b->Tag = p.code;
  }
  bar.SetImages(MakeToolImages(glyphs));
  bar.OnHint = [this](const std::string& hint) {
    if (AppHint) AppHint(hint);
  };
}

void TFrameMenus::AddDockedBar(QWidget* bar, Dock where) {
  docked_.emplace_back(bar, where);
  LayoutClient();
}

void TFrameMenus::RemoveDockedBar(QWidget* bar) {
  std::erase_if(docked_, [bar](const auto& entry) { return entry.first == bar; });
  LayoutClient();
}

bool TFrameMenus::TradingPresent() const { return env_.trading || env_.makeTrading; }

void TFrameMenus::LayoutClient() {
  if (!frameWindow_) return;
  const int width = frameWindow_->width();
  int top = 0, bottom = frameWindow_->height();
  auto place = [&](QWidget* w, Dock where) {
    if (!w || w->isHidden() || where == Dock::Right) return;
    const int h = w->height();
    if (where == Dock::Top) {
      w->setGeometry(0, top, width, h);
      top += h;
    } else {
      bottom -= h;
      w->setGeometry(0, bottom, width, h);
    }
  };
  place(panel9_, Dock::Top);
  place(toolBar_, Dock::Top);
  for (auto& [w, where] : docked_) place(w, where);
  int right = width;
  for (auto& [w, where] : docked_) {
    if (!w || w->isHidden() || where != Dock::Right) continue;
    right -= w->width();
    w->setGeometry(right, top, w->width(), std::max(0, bottom - top));
  }
  if (TMultiViewMain* page = Page()) page->setGeometry(PageRect());
}

QRect TFrameMenus::PageRect() const {
  if (!frameWindow_) return {};
  int top = 0, bottom = frameWindow_->height(), right = frameWindow_->width();
  const auto shown = [](const QWidget* w) { return w && !w->isHidden(); };
  for (const QWidget* w : {static_cast<const QWidget*>(panel9_), static_cast<const QWidget*>(toolBar_)}) {
    if (shown(w)) top += w->height();
  }
  for (const auto& [w, where] : docked_) {
    if (!shown(w)) continue;
    if (where == Dock::Top) {
      top += w->height();
    } else if (where == Dock::Bottom) {
      bottom -= w->height();
    } else {
      right -= w->width();
    }
  }
  return QRect(0, top, std::max(0, right), std::max(0, bottom - top));
}

void TFrameMenus::Panel9Resize() {
  if (!menuBar_ || !menuBar_->Handle() || !panel9_) return;
  plat::SetWindowPos(menuBar_->Handle(), plat::HWND_TOP, 0, 0, panel9_->width(), panel9_->height(),
                     plat::SWP_NOMOVE | plat::SWP_NOZORDER | plat::SWP_NOACTIVATE);
}

void TFrameMenus::FormResize() {
  if (toolBar_) plat::InvalidateRect(toolBar_->Handle(), nullptr, true);
}

void TFrameMenus::FormCreateMenus() {
  BuildTradingMenu();
  BuildBlockMenus();
  ShowToolGroup(false, 0);
  ShowToolGroup(false, 2);
  ShowToolGroup(false, 3);
  pages_.RebuildPageMenus(-1);
  BuildThemeItems();
  BuildZoneItems();
  ApplyCheckMarks();
  menuBar_->SetCaption(frame_.menu.menuCaption);
  ApplyWebMenus();
  if (panel9_) {
    menuBar_->Create(0, plat::WS_CHILD | plat::WS_VISIBLE, 0, 0, panel9_->width(), panel9_->height(),
                     plat::HandleOf(panel9_));
    menuBar_->LayoutItems();
    menuBar_->Resize(panel9_->width(), panel9_->height());
  }
}

void TFrameMenus::BuildThemeItems() {
  TMenuItem* themes = Item("N7");
  themes->Clear();
  for (std::size_t n = 0; n < frame_.menu.themeNames.size(); ++n) {
    TMenuItem* item = themes->Add(frame_.menu.themeNames[n], "", static_cast<int>(n),
                                  [this](TMenuItem& sender) { display_.ChooseTheme(sender); });
    item->RadioItem = true;
    item->Checked = static_cast<int>(n) == Settings().lastTheme;
  }
}

void TFrameMenus::BuildZoneItems() {
  TMenuItem* zones = Item("Z1");
  zones->Clear();
  const TimeZoneTable& table = TimeZones();
  for (int n = 0; n < table.zoneCount && n < kMaxZones; ++n) {
    const TimeZoneEntry& zone = table.zones[n];
    TMenuItem* item = zones->Add(plat::FieldToUtf8(zone.name, sizeof zone.name), "", n,
                                 [this](TMenuItem& sender) { display_.ChooseTimeZone(sender); });
    item->RadioItem = true;
    item->Checked = n == table.currentZone;
  }
}

void TFrameMenus::ApplyCheckMarks() {
  const FrameMenuState& m = frame_.menu;
  Item("T1")->Checked = m.tickFirst;
  Item("MenuItem94")->Checked = m.trendFirst;
  Item("N51")->Checked = m.reportGridding;
  Item("N17")->Checked = m.autoSavePage;
  Item("N68")->Checked = m.quoteBoard;
  Item("O1")->Checked = m.alarmsOn;
  display_.SetToolBarVisible(m.toolBar);
  display_.SetStatusBarVisible(m.statusBar);
  if (toolBar_) toolBar_->SetButtonDown(toolBar_->Find("ToolButton17"), m.tradeButtonDown);
}

void TFrameMenus::ApplyWebMenus() {
  Item("N50")->Visible = frame_.menu.mobileMenu;
  TMenuItem* web = Item("N25");
  web->Caption = frame_.menu.webMenuName;
  web->Clear();
  for (const auto& [caption, tag] : frame_.menu.webItems) {
    web->Add(caption, "", tag, WebClick)->Enabled = static_cast<bool>(WebClick);
  }
}

void TFrameMenus::RebuildMenuBar() {
  if (!menuBar_->Handle()) return;
  menuBar_->LayoutItems();
  menuBar_->Redraw();
}

void TFrameMenus::ShowToolGroup(bool visible, int group) {
  switch (group) {
    case 0:
      if (toolBar_) toolBar_->SetButtonVisible(toolBar_->Find("LineBtn"), visible);
      Item("MenuItem117")->Visible = visible;
      RebuildMenuBar();
      break;
    case 2:
      if (toolBar_) {
        toolBar_->SetButtonVisible(toolBar_->Find("CycleSeparator"), visible);
        for (const PeriodButton& p : kPeriodButtons) toolBar_->SetButtonVisible(toolBar_->Find(p.name), visible);
      }
      break;
    case 3:
      Item("N8")->Visible = visible;
      RebuildMenuBar();
      break;
    default:
      break;
  }
}

void TFrameMenus::ShowToolsForPane(TMultiViewChild& pane) {
  const int kind = pane.ViewKind();
  if (toolBar_) {
    toolBar_->SetButtonVisible(toolBar_->Find("ToolButton22"), kind == kViewTrend || kind == kViewKLine);
  }
  ShowToolGroup(kind == kViewKLine, 0);
  ShowToolGroup(kind == kViewKLine, 2);
  ShowToolGroup(kind == kViewReport, 3);
  Item("MenuItem128")->Visible = kind == kViewKLine;
  if (palette_) {
    const TToolButton* button = toolBar_ ? toolBar_->Find("LineBtn") : nullptr;
    palette_->SetVisible(kind == kViewKLine && button && button->Down);
  }
  if (kind == kViewKLine)
    if (auto* chart = dynamic_cast<TechViewOps*>(&pane)) chart->CheckCycleMenus();
  if (kind == kViewTrend || kind == kViewKLine || kind == kViewReport) {
    frame_.SetTradeContract(pane.attributes.stock.Get());
  }
}

void TFrameMenus::MarkPeriod(std::string_view menuItem, std::string_view button) {
  for (const PeriodItem& p : kPeriodItems)
    if (TMenuItem* item = Item(p.name)) item->Checked = menuItem == p.name;
  if (!toolBar_) return;
  for (const PeriodButton& p : kPeriodButtons) toolBar_->SetButtonDown(toolBar_->Find(p.name), button == p.name);
}

void TFrameMenus::MarkAxis(std::string_view menuItem) {
  if (TMenuItem* item = Item(menuItem)) item->CheckRadio();
}

void TFrameMenus::LineBtnClick() {
  TToolButton* button = toolBar_ ? toolBar_->Find("LineBtn") : nullptr;
  const bool down = button && button->Down;
  if (!palette_ && down && env_.makeLinePalette) {
    LinePaletteLinks links;
    links.ActivePane = [this] { return Active(); };
    links.Closed = [this] {
      if (toolBar_) toolBar_->SetButtonDown(toolBar_->Find("LineBtn"), false);
    };
    links.ActivateMain = [this] { frame_.ActivateFrame(); };
    links.ClientArea = [this] {
      const TMultiViewMain* page = Page();
      return page ? page->geometry() : frameWindow_->rect();
    };
    palette_ = env_.makeLinePalette(frameWindow_, std::move(links));
  }
  if (palette_) palette_->SetVisible(down);
}

void TFrameMenus::ToggleLineButton() {
  if (!toolBar_ || !env_.makeLinePalette) return;
  toolBar_->Click(toolBar_->Find("LineBtn"));
}

void TFrameMenus::LineItemClick(TMenuItem& item) {
  TToolButton* button = toolBar_ ? toolBar_->Find("LineBtn") : nullptr;
  if (!button) return;
  if (!button->Down) toolBar_->Click(button);
  if (palette_) palette_->PressTool(item.Tag);
}

void TFrameMenus::FreeLinePalette() { palette_.reset(); }

void TFrameMenus::SetItemCaption(std::string_view name, std::string_view text) {
  if (TMenuItem* item = Item(name)) item->Caption = text;
}

void TFrameMenus::SetHint(std::string_view control, std::string_view text) {
  if (!toolBar_) return;
  if (TToolButton* button = toolBar_->Find(control)) button->Hint = text;
}

TMultiViewMain* TFrameMenus::Page() const { return frame_.Page(); }

TMultiViewChild* TFrameMenus::Active() const {
  TMultiViewMain* page = Page();
  return page ? page->ActivePane() : nullptr;
}

TMultiViewChild* TFrameMenus::ActiveOfKind(int kind) const {
  TMultiViewChild* pane = Active();
  return pane && pane->ViewKind() == kind ? pane : nullptr;
}

}  // namespace zenterm
