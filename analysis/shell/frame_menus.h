// The main frame's menus, tool bar and their commands: the main menu MainMenu1 shown by the
// skinned menu bar, the tool bar ToolBar1, the status bar's two pop-up menus, the menus built from
// data (blocks, trading programs, themes, time zones, pages), and the handlers the user reaches
// through them. The frame owns one TFrameMenus from its construction on; it is also the frame's
// shell-commands object, which the command dispatcher and the message map call.
//
// Items whose handler has not been set are present and disabled until one is.
// GUI thread only.
#pragma once

#include <QPointer>
#include <QRect>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/shell/frame_services.h"
#include "analysis/shell/line_palette.h"
#include "analysis/shell/menu_item.h"
#include "analysis/shell/tool_bar.h"
#include "platform/wintypes.h"

class QWidget;

namespace zenterm {

class EMenuBar;
class TMFrame;
class TMultiViewChild;
class TMultiViewMain;
struct FrameEnv;
struct VIEW_ATTR_12;

// What the analysis menu asks of the K-line view besides its commands of TechViewOps.
class KLineMenuOps {
 public:
  virtual ~KLineMenuOps() = default;
  struct Overlay {
    bool present = false;   // the view has an overlay record
    int count = 0;          // overlaid instruments
    bool relative = false;  // the relative-axis flag
  };
  virtual Overlay OverlayState() const = 0;
  // The check of the view's own axis-reversal item, and the process-wide reverse-sub-charts choice.
  virtual bool AxisReversed() const = 0;
  virtual bool SubChartsReversed() const = 0;
  // The overlay axis: tag 0 relative, 1 absolute; the main axis: 0 value, 1 percentage, 2 logarithmic.
  virtual void R1Click(int tag) = 0;
  virtual void V1Click(int tag) = 0;
  virtual void N39Click() = 0;   // 反转副图
  virtual void N3Click() = 0;    // 指标参数
  virtual void R3Click() = 0;    // 参考线
};

// Window state and geometry before full screen.
struct FullScreenMemory {
  int state = 0;   // 0 normal, 1 minimised, 2 maximised
  QRect geometry;
  std::uintptr_t style = 0;
};

// Layout constants of the frame's top strip.
inline constexpr int kMenuBarHeight = 25;

class TFrameMenus : public IShellCommands {
 public:
  TFrameMenus(TMFrame& frame, const FrameEnv& env);
  ~TFrameMenus() override;
  TFrameMenus(const TFrameMenus&) = delete;
  TFrameMenus& operator=(const TFrameMenus&) = delete;

  // ---- Chrome of a widget frame: Panel9 with the menu bar, ToolBar1, docked bars.
  void CreateChrome(QWidget* frameWindow);
  // Bars docked to the top (below the tool bar) or the bottom of the frame's client area, and
  // panels docked to the right between them (the first outermost); the page window takes the rest.
  enum class Dock { Top, Bottom, Right };
  void AddDockedBar(QWidget* bar, Dock where);
  void RemoveDockedBar(QWidget* bar);
  void LayoutClient();
  // Where LayoutClient puts the page window: the client area less the bars and panels shown.
  QRect PageRect() const;
  // Start-up after the block table exists: the menus built from data, the hidden tool groups, the
  // page menus, themes, time zones, check marks, caption, web items and the menu bar's window.
  void FormCreateMenus();
  // The frame's show handler made the page window: lay it out.
  void PageCreated() { LayoutClient(); }

  // ---- Menus
  TMenuItem MainMenu1;
  TMenuItem PopupMenu1;   // status bar: 全屏显示, 工具栏, 状态栏
  TMenuItem PopupMenu2;   // status bar: the pages
  // An item of the three menus by its form name, or null.
  TMenuItem* Item(std::string_view name);
  EMenuBar* MenuBar() const { return menuBar_.get(); }
  TToolBar* ToolBar1() const { return toolBar_; }
  QWidget* Panel9() const { return panel9_; }
  // The status bar's page panel text (GBK, at most 30 bytes).
  const std::string& PageTitle() const { return pageTitle_; }
  // Handlers that other parts of the shell provide: the application's hint hook (the tool bar
  // calls it with a button's hint), the trading-program items of 交易 and the web items of 网站.
  // Items built while a handler is missing stay disabled.
  std::function<void(const std::string& hintUtf8)> AppHint;
  TMenuItem::TClick TradingProgramClick;
  TMenuItem::TClick WebClick;

  // ---- Tool groups and the tools of the active pane
  void ShowToolGroup(bool visible, int group);
  // The drawing palette shows only over a K-line pane, and only while LineBtn is down.
  void ShowToolsForPane(TMultiViewChild& pane);
  // The period item and button of the active chart marked, the other periods' released.
  void MarkPeriod(std::string_view menuItem, std::string_view button);
  // The main-axis item of the active chart checked.
  void MarkAxis(std::string_view menuItem);

  // ---- The drawing palette (made on first use by the environment's factory)
  LinePalette* Palette() const { return palette_.get(); }
  void LineBtnClick();                  // LineBtn changed: the palette shown or hidden
  void ToggleLineButton();              // LineBtn toggled as a click does, then LineBtnClick
  void LineItemClick(TMenuItem& item);  // 画线工具 items: the palette shown with the tool armed
  void FreeLinePalette();               // the frame closes

  // ---- Window handlers
  void FormResize();
  void Panel9Resize();

  // ---- View switches and view commands
  void ToolButton3Click();   // K线图
  void ToolButton2Click();   // 走势图
  void N14Click();           // 报价画面(&P)
  void CycleClick(int code);                 // the period buttons
  void MenuItem119Click(TMenuItem& item);   // the 变换周期 items
  void N16Click();           // K 线图(&K)
  void TICK1Click();         // 闪电图(&T)
  void N15Click();           // 分时图(&M)
  void ToolButton1Click();   // 后退
  void ToolButton6Click();   // 放大
  void ToolButton7Click();   // 缩小
  void ToolButton9Click() override;    // 数据刷新
  void ToolButton22Click() override;   // 信息窗口
  void MenuItem90Click();    // 打印(&P)
  void N54Click();           // 窗口放大还原
  void N58Click();           // 横切(&H)
  void N59Click();           // 竖切(&V)
  void N57Click();           // 关闭窗口
  void N11Click();           // 联动(&S)

  // ---- Analysis menu (active K-line only)
  void MenuItem117Click();   // the menu opens
  // 选择指标: one item per library group with its indicators; an indicator item puts the
  // indicator into the active K-line chart.
  void BuildIndexMenu();
  void RefreshIndex(const std::string& name);
  void N40Click(TMenuItem& item);
  void R1Click(TMenuItem& item);
  void V1Click(TMenuItem& item);
  void G1Click();            // 坐标反转(&E) opens
  void CtrlR1Click();
  void S2Click();
  void N65Click();
  void A1Click();
  void MenuItem127Click();   // 指标参数(&P)
  void R3Click();            // 参考线(&R)

  // ---- View toggles and settings
  void N1Click();            // 系统 opens
  void MenuItem94Click();    // 走势图优先(&M)
  void T1Click();            // 闪电图优先(&T)
  void N51Click();           // 报价网格(&G)
  void MenuItem100Click();   // 工具栏(&O)
  void MenuItem103Click();   // 状态栏(&S)
  void MenuItem95Click() override;   // 全屏显示
  bool FullScreen() const override { return fullScreen_; }
  void ToolButton8Click();
  void ColorClick(TMenuItem& item);
  void ToolButton15Click();  // 显示风格
  void ReferZoneClick(TMenuItem& item);

  // ---- Tools, alarms, trading, exit
  void MenuItem143Click();   // 工具 opens
  void MenuItem144Click();   // 板块设置
  void MenuItem145Click();   // 报价栏目
  void N55Click() override;           // 循环报价
  void O2Click();            // 选项(&O): the default view properties
  void N73Click();           // 修改密码(&P)
  void N71Click();           // 屏幕截图(&B)
  void MenuItem170Click();   // 用户信息(&U)
  void N72Click();           // 关于(&A)
  void Y1Click();            // 周期设置(&Y)
  void N35Click();           // 热键定义(&H)

  // ---- Information and help commands that hand on (also the tool buttons 新闻, 背景资料, 帮助
  // and 在线技术支持)
  void N26Click();           // 即时新闻: command 44
  void F101Click();          // 背景资料: command 46
  void N161Click();          // 信息地雷: the active view's information mines
  void N47Click();           // 快捷键: the hot-key help window, shown or closed
  void N64Click();           // 在线支持: the companion messenger's window
  void O1Click();            // 预警开关(&O)
  void S1Click() override;   // 预警设置(&S)
  void L1Click();            // 预警列表(&L)
  void ToolButton19Click();
  void N37Click() override;  // Vexlo大师交易
  void ToolButton17Click() override;
  void MenuItem109Click() override;   // 退出系统

  // ---- Pages
  void N10Click();           // 新建页面(&N)
  void ToolButton4Click();   // 起始页
  void N12Click();           // 保存页面(&S)
  void N19Click();           // 另存页面(&E)
  void N53Click();           // 页面管理(&M)
  void N17Click();           // 自动保存页面(&A)
  // Opens page n of the index (0 the default page); null: the page number page cycling left.
  void OpenPageClick(TMenuItem* item);
  void OpenPageClick() override { OpenPageClick(nullptr); }
  // 页面循环; backwards while Shift is held.
  void ToolButton23Click() override;
  // current: 0 the default page, 1..n index entry n, -1 the page of LASTPAGE.DAT, -2 none.
  void RebuildPageMenus(int current);
  // The page number the cycle leaves for OpenPageClick.
  int PageNumber() const { return pageNumber_; }
  void SetPageNumber(int n) override { pageNumber_ = n; }

  // ---- Menus from data
  void BuildTradingMenu();
  void BuildBlockMenus();
  void BuildUserBlockMenu() override;
  void NClick(TMenuItem& item);

  // ---- Hot-key texts
  void SetItemCaption(std::string_view item, std::string_view textUtf8) override;
  void SetHint(std::string_view control, std::string_view textUtf8) override;

  FullScreenMemory fullScreenMemory;

 private:
  void BuildMainMenu();
  void BuildSystemMenu();
  void BuildPageMenu();
  void BuildViewMenu();
  void BuildAnalysisMenu();
  void BuildToolsMenu();
  void BuildInfoMenus();
  void BuildPopupMenus();
  void BuildToolBar();
  void BuildThemeItems();
  void BuildZoneItems();
  void ApplyCheckMarks();
  void ApplyWebMenus();
  void RebuildMenuBar();
  // The page window and its active pane, or null.
  TMultiViewMain* Page() const;
  TMultiViewChild* Active() const;
  TMultiViewChild* ActiveOfKind(int kind) const;
  // The record shown in a linked pane of its kind (view command 1 with p1 and p2), else in the
  // active pane's place; the pane that shows it.
  TMultiViewChild* ShowInLinkedPane(VIEW_ATTR_12& attr, int p1, std::intptr_t p2);
  // The active pane's instrument as a chart of the kind; tickMode 1 or 0 sets a trend's mode.
  void ShowChartKind(int kind, int tickMode);
  // The active pane's instrument and rows to a chart of the kind, from the kinds listed.
  void HandChart(int kind, std::initializer_list<int> from);
  void ZoomStep(int step);
  void PostToOwnerPage(plat::UINT msg);
  void ReloadDisplay();
  bool FilledPanes();
  // false: the command stops.
  bool OfferSave();
  void ReplacePage(std::uint32_t mode);
  void SetToolBarVisible(bool visible);
  void SetStatusBarVisible(bool visible);
  void SetAlarmsOn(bool on);
  void AskAlarmsOn();
  void SetPageTitle(std::string_view gbk);
  // The program has a trading panel (or makes one at start-up).
  bool TradingPresent() const;
  void WriteFlag(const char* key, bool on);

  TMFrame& frame_;
  const FrameEnv& env_;
  std::unique_ptr<EMenuBar> menuBar_;
  std::unique_ptr<LinePalette> palette_;
  QWidget* frameWindow_ = nullptr;
  // Children of the frame's widget: they go with it when it goes first.
  QPointer<QWidget> panel9_;
  QPointer<TToolBar> toolBar_;
  std::vector<std::pair<QPointer<QWidget>, Dock>> docked_;
  std::string pageTitle_;
  bool fullScreen_ = false;
  int pageNumber_ = 0;
};

}  // namespace zenterm
