/*
 * Builds the frame's menu tree, the main bar and the popup, with captions, names, tags and click
 * handlers. Separate builders add to the menus inside TFrameMenus, and the order of the calls sets
 * the order of the items. The handlers do no work of their own: they forward to the frame or to
 * the parts of TFrameMenus. Items that need the index library, the drawing palette or the trading
 * panel are greyed if it is absent at build time.
 */
#include "analysis/shell/main_menu_layout.h"

#include <string>
#include <string_view>
#include <utility>

#include "analysis/shell/frame_menus.h"
#include "analysis/shell/main_frame.h"
#include "analysis/shell/menu_item.h"

namespace zenterm {
namespace {

// What the builders share during one build. It lives on the stack of BuildFrameMenus, so handlers
// must not capture it: the builders copy the menus or frame address into a local pointer and
// capture that.
struct MenuLayout {
  TFrameMenus& menus;
  TMFrame& frame;
  const FrameEnv& env;
  bool trading;
};

// Ordered by tag: the tool with tag t has its caption at t - 1, so tag 1 is 两点直线 and tag 29 is
// 复杂百分比. Moving an entry would pair a caption with another tool's tag and Line name.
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

void BuildSystemMenu(const MenuLayout& l) {
  TFrameMenus* menus = &l.menus;
  TMFrame* frame = &l.frame;
  // The top item carries a handler of its own, SystemMenuOpens, besides its children; the analysis
  // and tools menus follow the same pattern.
  TMenuItem* m = menus->MainMenu1.Add("系统", "N1", 0, [menus](TMenuItem&) { menus->Display().SystemMenuOpens(); });
  m->Add("连接主站(&C)", "C1", 0, [frame](TMenuItem&) { frame->Connection().ConnectOrDisconnect(); });
  m->AddLine();
  m->Add("窗口放大      F7", "N54", 0, [menus](TMenuItem&) { menus->Views().ZoomPane(); });
  m->Add("横切(&H)", "N58", 0, [menus](TMenuItem&) { menus->Views().SplitAcross(); });
  m->Add("竖切(&V)", "N59", 0, [menus](TMenuItem&) { menus->Views().SplitDown(); });
  m->Add("关闭窗口      Ctrl+F4", "N57", 0, [menus](TMenuItem&) { menus->Views().ClosePane(); });
  m->AddLine();
  m->Add("打印(&P)", "MenuItem90", 0, [menus](TMenuItem&) { menus->Views().Print(); });
  m->Add("屏幕截图(&B)", "N71", 0, [menus](TMenuItem&) { menus->Tools().ScreenCapture(); });
  m->AddLine();
  m->Add("退出系统      Alt+F4", "MenuItem109", 0, [menus](TMenuItem&) { menus->ExitProgram(); });
}

void BuildPageMenu(const MenuLayout& l) {
  TFrameMenus* menus = &l.menus;
  TMenuItem* m = menus->MainMenu1.Add("页面", "N9");
  m->Add("新建页面(&N)", "N10", 0, [menus](TMenuItem&) { menus->Pages().NewPage(); });
  TMenuItem* import = m->Add("导入页面(&I)", "N13");
  import->Add("默认页面(&D)", "", 0, [menus](TMenuItem& item) { menus->Pages().OpenPage(&item); });
  m->Add("保存页面(&S)", "N12", 0, [menus](TMenuItem&) { menus->Pages().SavePage(); });
  m->Add("另存页面(&E)", "N19", 0, [menus](TMenuItem&) { menus->Pages().SavePageAs(); });
  m->AddLine();
  m->Add("页面管理(&M)", "N53", 0, [menus](TMenuItem&) { menus->Pages().ManagePages(); });
  m->Add("自动保存页面(&A)", "N17", 0, [menus](TMenuItem&) { menus->Pages().ToggleAutoSave(); });
}

void BuildViewMenu(const MenuLayout& l) {
  TFrameMenus* menus = &l.menus;
  TMenuItem* m = menus->MainMenu1.Add("画面", "N2");
  m->Add("报价画面(&P)", "N14", 0, [menus](TMenuItem&) { menus->Views().ShowQuotes(); });
  m->Add("分时图(&M)", "N15", 0, [menus](TMenuItem&) { menus->Views().MinuteChart(); });
  m->Add("闪电图(&T)", "TICK1", 0, [menus](TMenuItem&) { menus->Views().TickChart(); });
  m->Add("K 线图(&K)", "N16", 0, [menus](TMenuItem&) { menus->Views().KLineChart(); });
  m->AddLine();
  m->Add("数据刷新      ", "N22", 0, [menus](TMenuItem&) { menus->RefreshData(); });
  m->Add("联动(&S)", "N11", 0, [menus](TMenuItem&) { menus->Views().ToggleLink(); });
  m->AddLine();
  m->Add("走势图优先(&M)", "MenuItem94", 0, [menus](TMenuItem&) { menus->Display().ToggleTrendFirst(); });
  m->Add("闪电图优先(&T)", "T1", 0, [menus](TMenuItem&) { menus->Display().ToggleTickFirst(); });
  m->Add("报价网格(&G)", "N51", 0, [menus](TMenuItem&) { menus->Display().ToggleReportGrid(); });
  Absent(m, "报价排(&Q)", "N68");
  m->AddLine();
  m->Add("工具栏(&O)", "MenuItem100", 0, [menus](TMenuItem&) { menus->Display().ToggleToolBar(); });
  m->Add("状态栏(&S)", "MenuItem103", 0, [menus](TMenuItem&) { menus->Display().ToggleStatusBar(); });
  m->Add("全屏显示      Ctrl+P", "MenuItem95", 0, [menus](TMenuItem&) { menus->ToggleFullScreen(); });
  m->AddLine();
  // This item and the next get neither handler nor children in this builder; FormCreateSettings
  // gathers the style names in themeNames.
  m->Add("显示风格(&S)", "N7");
  m->Add("时区设定(&Z)", "Z1");
}

void BuildAnalysisMenu(const MenuLayout& l) {
  TFrameMenus* menus = &l.menus;
  TMFrame* frame = &l.frame;
  TMenuItem* m = menus->MainMenu1.Add("分析", "MenuItem117", 0, [menus](TMenuItem&) { menus->Analysis().MenuOpens(); });
  TMenuItem* cycles = m->Add("变换周期(&C)", "MenuItem118");
  // The periods share one handler, which is given the clicked item; its tag is the period code
  // from kPeriodItems.
  for (const PeriodItem& p : kPeriodItems) {
    cycles->Add(p.caption, p.name, p.code, [menus](TMenuItem& item) { menus->Views().KLinePeriod(item); });
  }
  m->AddLine();
  TMenuItem* rights = m->Add("除权状态(&W)", "W1");
  // The first element names std::pair, which fixes the type of the braced others. All three items
  // have tag 0, so ExRights cannot tell them apart by tag, unlike the axis items below.
  for (auto [caption, name] : {std::pair{"不除权(&R)", "N40"}, {"前复权      Ctrl+V", "N42"}, {"后复权      Ctrl+B", "N43"}}) {
    rights->Add(caption, name, 0, [menus](TMenuItem& item) { menus->Analysis().ExRights(item); })->RadioItem = true;
  }
  m->Add("商品叠加      Ctrl+O", "N65", 0, [menus](TMenuItem&) { menus->Analysis().Overlay(); });
  TMenuItem* overlay = m->Add("叠加坐标(&D)", "D1");
  overlay->Add("相对坐标(&R)", "R1", 0, [menus](TMenuItem& item) { menus->Analysis().OverlayAxis(item); })->RadioItem = true;
  overlay->Add("绝对坐标(&A)", "R2", 1, [menus](TMenuItem& item) { menus->Analysis().OverlayAxis(item); })->RadioItem = true;
  m->Add("套利分析      Ctrl+A", "A1", 0, [menus](TMenuItem&) { menus->Analysis().Arbitrage(); });
  m->AddLine();
  // One handler serves three items, with the tag giving the axis: 0 by value, 1 by percentage, 2
  // logarithmic. They sit directly in the analysis menu, not in a submenu as the overlay axes do.
  m->Add("数值坐标(&V)", "V1", 0, [menus](TMenuItem& item) { menus->Analysis().MainAxis(item); })->RadioItem = true;
  m->Add("百分比坐标(&P)", "P1", 1, [menus](TMenuItem& item) { menus->Analysis().MainAxis(item); })->RadioItem = true;
  m->Add("对数坐标(&L)", "L2", 2, [menus](TMenuItem& item) { menus->Analysis().MainAxis(item); })->RadioItem = true;
  TMenuItem* reverse = m->Add("坐标反转(&E)", "G1", 0, [menus](TMenuItem&) { menus->Analysis().ReverseMenuOpens(); });
  reverse->Add("启用          Ctrl+R", "CtrlR1", 0, [menus](TMenuItem&) { menus->Analysis().ReverseAxis(); });
  reverse->Add("反转副图(&S)", "S2", 0, [menus](TMenuItem&) { menus->Analysis().ReverseSubCharts(); });
  m->AddLine();
  // The indicators are filled in from the library whenever the menu opens.
  m->Add("选择指标(&I)", "MenuItem126")->Enabled = l.env.indexLibrary != nullptr;
  m->Add("指标参数(&P)", "MenuItem127", 0, [menus](TMenuItem&) { menus->Analysis().IndexParameters(); });
  m->Add("参考线(&R)", "R3", 0, [menus](TMenuItem&) { menus->Analysis().ReferenceLines(); });
  m->Add("指标管理      Ctrl+F", "N81", 0, [frame](TMenuItem&) { frame->PageGlue().RunIndexManager(); })->Enabled =
      l.env.indexLibrary != nullptr;
  TMenuItem* lines = m->Add("画线工具      Alt+F12", "MenuItem128");
  // Tag 1 takes kLineTools[0] and the name Line1, tag 29 takes kLineTools[28] and Line29. The
  // bound must match the table's length, since a larger one would read past its end.
  for (int tag = 1; tag <= 29; ++tag) {
    TMenuItem* item = lines->Add(kLineTools[tag - 1], "Line" + std::to_string(tag), tag,
                                 [menus](TMenuItem& sender) { menus->LineItemClick(sender); });
    // An empty std::function converts to false, so without a palette factory all 29 tools are
    // greyed. The state is taken once, at build time.
    item->Enabled = static_cast<bool>(l.env.makeLinePalette);
  }
}

void BuildToolsMenu(const MenuLayout& l) {
  TFrameMenus* menus = &l.menus;
  TMenuItem* m = menus->MainMenu1.Add("工具", "MenuItem143", 0, [menus](TMenuItem&) { menus->Tools().ToolsMenuOpens(); });
  m->Add("报价栏目(&E)", "MenuItem145", 0, [menus](TMenuItem&) { menus->Tools().QuoteColumns(); });
  m->Add("板块设置(&B)", "MenuItem144", 0, [menus](TMenuItem&) { menus->Tools().BlockSettings(); });
  m->Add("周期设置(&Y)", "Y1", 0, [menus](TMenuItem&) { menus->Tools().PeriodOrder(); });
  m->Add("热键定义(&H)", "N35", 0, [menus](TMenuItem&) { menus->Tools().HotKeys(); });
  m->Add("循环报价      -", "N55", 0, [menus](TMenuItem&) { menus->QuoteCycling(); });
  m->Add("选项(&O)", "O2", 0, [menus](TMenuItem&) { menus->Tools().ViewOptions(); });
  m->Add("修改密码(&P)", "N73", 0, [menus](TMenuItem&) { menus->Tools().ChangePassword(); });
  m->AddLine();
  TMenuItem* alarms = m->Add("行情预警(&W)", "N3");
  alarms->Add("预警开关(&O)", "O1", 0, [menus](TMenuItem&) { menus->Tools().ToggleAlarms(); });
  alarms->Add("预警设置(&S)", "S1", 0, [menus](TMenuItem&) { menus->AlarmSettings(); });
  alarms->Add("预警列表(&L)", "L1", 0, [menus](TMenuItem&) { menus->Tools().AlarmList(); });
  m->AddLine();
  // These four stay visible but greyed, so that enabling one later moves no other item.
  Absent(m, "颜色字体(&T)", "N67");
  Absent(m, "计算器(&C)", "N21");
  Absent(m, "我的目录(&D)", "N30");
  Absent(m, "自动升级(&U)", "N24");
}

void BuildInfoMenus(const MenuLayout& l) {
  TFrameMenus* menus = &l.menus;
  // The notes, message windows, web pages and outside programs come with the status bar's part
  // of the shell, which sets their handlers.
  TMenuItem* info = menus->MainMenu1.Add("信息", "N4I");
  info->Add("即时新闻      F9", "N26", 0, [menus](TMenuItem&) { menus->Tools().News(); });
  info->Add("背景资料      F10", "F101", 0, [menus](TMenuItem&) { menus->Tools().Background(); });
  info->Add("信息地雷      16", "N161", 0, [menus](TMenuItem&) { menus->Tools().InfoMines(); });
  Absent(info, "上证信息      71", "N44");
  Absent(info, "深证信息      72", "N45");
  info->AddLine();
  Absent(info, "系统消息(&S)", "N52");
  Absent(info, "免责条款(&N)", "N63");

  TMenuItem* trade = menus->MainMenu1.Add("交易", "N36");
  // Without a trading panel the item stays disabled.
  trade->Add("Vexlo大师交易  F12", "N37", 0, [menus](TMenuItem&) { menus->TradingItem(); })->Enabled = l.trading;
  trade->AddLine();

  // This menu and the next are added empty. FormCreateSettings puts the web menu's name and
  // entries, and whether the mobile menu is wanted, into FrameMenuState.
  menus->MainMenu1.Add("网站", "N25");
  menus->MainMenu1.Add("手机行情", "N50");

  TMenuItem* help = menus->MainMenu1.Add("帮助", "N46");
  Absent(help, "使用说明(&H)", "MenuItem167");
  Absent(help, "常见问题(&F)", "N66");
  help->Add("快捷键(&K)", "N47", 0, [menus](TMenuItem&) { menus->Tools().HotkeyHelp(); });
  help->AddLine();
  help->Add("在线支持(&Q)", "N64", 0, [menus](TMenuItem&) { menus->Tools().OnlineSupport(); });
  Absent(help, "意见反馈(&S)", "F1");
  help->AddLine();
  help->Add("用户信息(&U)", "MenuItem170", 0, [menus](TMenuItem&) { menus->Tools().UserInfo(); });
  help->Add("关于(&A)", "N72", 0, [menus](TMenuItem&) { menus->Tools().About(); });
}

// The popup repeats three view-menu items, calling the same methods under item names of their own.
// A change to what they do belongs in those methods, while captions have to be kept in step by
// hand.
void BuildPopupMenus(const MenuLayout& l) {
  TFrameMenus* menus = &l.menus;
  menus->PopupMenu1.Add("全屏显示      Ctrl+P", "N4", 0, [menus](TMenuItem&) { menus->ToggleFullScreen(); });
  menus->PopupMenu1.Add("工具栏(&T)", "N5", 0, [menus](TMenuItem&) { menus->Display().ToggleToolBar(); });
  menus->PopupMenu1.Add("状态栏(&S)", "N6", 0, [menus](TMenuItem&) { menus->Display().ToggleStatusBar(); });
}

// The calls run in the order of the bar: 板块 comes between 分析 and 工具, and BuildInfoMenus adds the
// last five menus, from 信息 to 帮助.
void BuildMainMenu(const MenuLayout& l) {
  TFrameMenus* menus = &l.menus;
  BuildSystemMenu(l);
  BuildPageMenu(l);
  BuildViewMenu(l);
  BuildAnalysisMenu(l);
  menus->MainMenu1.Add("板块", "N8");
  BuildToolsMenu(l);
  BuildInfoMenus(l);
}

}  // namespace

// The handlers keep plain pointers to menus and frame, so both must outlive any click on these
// items; TMFrame owns its TFrameMenus and resets it in its destructor. Nothing here clears
// existing items, so the build is meant to run once for each TFrameMenus.
void BuildFrameMenus(TFrameMenus& menus, TMFrame& frame, const FrameEnv& env, bool tradingPresent) {
  const MenuLayout layout{menus, frame, env, tradingPresent};
  BuildMainMenu(layout);
  BuildPopupMenus(layout);
}

}  // namespace zenterm
