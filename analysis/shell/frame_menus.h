// The main frame's menus, tool bar and their commands: the main menu MainMenu1 shown by the
// skinned menu bar, the tool bar ToolBar1, the status bar's two pop-up menus, the menus built from
// data (blocks, trading programs, themes, time zones, pages); the handlers the user reaches
// through them live in the command groups it owns (pages, views, display, tools, analysis), each
// reaching the menus through MenuCommandsHost. The frame owns one TFrameMenus from its
// construction on; it is also the frame's shell-commands object, which the command dispatcher
// and the message map call.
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

#include "analysis/shell/analysis_menu.h"
#include "analysis/shell/display_commands.h"
#include "analysis/shell/frame_services.h"
#include "analysis/shell/line_palette.h"
#include "analysis/shell/menu_item.h"
#include "analysis/shell/page_commands.h"
#include "analysis/shell/tool_bar.h"
#include "analysis/shell/tool_commands.h"
#include "analysis/shell/view_commands.h"
#include "platform/wintypes.h"

class QWidget;

namespace zenterm {

class EMenuBar;
class TMFrame;
class TMultiViewChild;
class TMultiViewMain;
struct FrameEnv;
struct VIEW_ATTR_12;

// Layout constants of the frame's top strip.
inline constexpr int kMenuBarHeight = 25;

class TFrameMenus : public IShellCommands, public MenuCommandsHost {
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
  void LayoutClient() override;
  // Where LayoutClient puts the page window: the client area less the bars and panels shown.
  QRect PageRect() const override;
  // The page window and its active pane (of the kind), or null.
  TMultiViewMain* Page() const override;
  TMultiViewChild* Active() const override;
  TMultiViewChild* ActiveOfKind(int kind) const override;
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
  TMenuItem* Item(std::string_view name) override;
  TMenuItem& PageList() override { return PopupMenu2; }
  EMenuBar* MenuBar() const { return menuBar_.get(); }
  TToolBar* ToolBar1() const override { return toolBar_; }
  QWidget* Panel9() const { return panel9_; }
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

  // ---- The command groups the menus and the tool bar reach
  PageCommands& Pages() { return pages_; }
  ViewCommands& Views() { return views_; }
  DisplayCommands& Display() { return display_; }
  ToolCommands& Tools() { return tools_; }
  AnalysisMenu& Analysis() { return analysis_; }

  // ---- The frame's shell commands, each handed to its group
  void RefreshData() override;       // 数据刷新
  void InfoWindow() override;        // 信息窗口
  void ToggleFullScreen() override;  // 全屏显示
  bool FullScreen() const override;
  void QuoteCycling() override;      // 循环报价
  void AlarmSettings() override;     // 预警设置(&S)
  void TradingItem() override;       // Vexlo大师交易
  void TradingButton() override;
  void ExitProgram() override;       // 退出系统
  void OpenPageClick() override;     // the page number the cycle left
  void CyclePages() override;        // 页面循环
  void SetPageNumber(int n) override;

  // ---- Menus from data
  void BuildTradingMenu();
  void BuildBlockMenus();
  void BuildUserBlockMenu() override;
  void NClick(TMenuItem& item);

  // ---- Hot-key texts
  void SetItemCaption(std::string_view item, std::string_view textUtf8) override;
  void SetHint(std::string_view control, std::string_view textUtf8) override;

 private:
  void BuildToolBar();
  void BuildThemeItems();
  void BuildZoneItems();
  void ApplyCheckMarks();
  void ApplyWebMenus();
  void RebuildMenuBar();
  // A group's tools shown or hidden; true when the menu bar holds one of them.
  bool SetToolGroup(bool visible, int group);
  // The program has a trading panel (or makes one at start-up).
  bool TradingPresent() const;

  TMFrame& frame_;
  const FrameEnv& env_;
  std::unique_ptr<EMenuBar> menuBar_;
  std::unique_ptr<LinePalette> palette_;
  QWidget* frameWindow_ = nullptr;
  // Children of the frame's widget: they go with it when it goes first.
  QPointer<QWidget> panel9_;
  QPointer<TToolBar> toolBar_;
  std::vector<std::pair<QPointer<QWidget>, Dock>> docked_;
  PageCommands pages_;
  ViewCommands views_;
  DisplayCommands display_;
  ToolCommands tools_;
  AnalysisMenu analysis_;
};

}  // namespace zenterm
