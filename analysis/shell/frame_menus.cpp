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
#include "analysis/shell/main_menu_layout.h"
#include "analysis/shell/menu_bar.h"
#include "analysis/shell/multi_view_child.h"
#include "analysis/shell/multi_view_main.h"
#include "analysis/shell/shell_context.h"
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
    // The handle is made here, after menus_ is bound, so a message delivered during creation
    // already reaches this class's WndProc with a usable reference.
    CreateHandle();
  }
  plat::LRESULT WndProc(plat::HWND hwnd, plat::UINT msg, plat::WPARAM wParam, plat::LPARAM lParam) override {
    // A size that arrives before FormCreateMenus has created the bar's window is ignored in
    // Panel9Resize; FormCreateMenus then sizes the bar from the panel itself.
    if (msg == plat::WM_SIZE) menus_.Panel9Resize();
    return plat::MsgWindow::WndProc(hwnd, msg, wParam, lParam);
  }

 private:
  TFrameMenus& menus_;
};

// name is the key for the tool bar's Find and is compared in MarkPeriod, so it must be unique on
// the bar. caption becomes the button's hint, glyph is drawn into its picture, and code is what
// SwitchPeriod receives.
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

}  // namespace

// The command groups are handed *this while it is still being built. They are declared last in the
// class, so the three menus and the chrome pointers are already constructed by then; moving a
// group above them would change that.
TFrameMenus::TFrameMenus(TMFrame& frame, const FrameEnv& env)
    : frame_(frame),
      env_(env),
      pages_(*this, frame, env),
      views_(*this, frame),
      display_(*this, frame, env),
      tools_(*this, frame, env),
      analysis_(*this, env) {
  // The groups must exist before the menus that reach them are built. TradingPresent reads env_,
  // which the initializer list has already set.
  BuildFrameMenus(*this, frame, env, TradingPresent());
  // The bar keeps working on MainMenu1 in place, so this object must stay at one address; the
  // deleted copy operations see to that.
  menuBar_ = std::make_unique<EMenuBar>(&MainMenu1);
}

TFrameMenus::~TFrameMenus() {
  // The bar goes first because its window is a child of panel9_, which is deleted below, and
  // because it was built on MainMenu1.
  menuBar_.reset();
  // The tool bar and the panel are children of the frame's widget, which may still live.
  delete toolBar_.data();
  // If the frame's widget went first, both QPointers have become null and the deletes do nothing.
  delete panel9_.data();
}

void TFrameMenus::RefreshData() { views_.RefreshData(); }
void TFrameMenus::InfoWindow() { views_.InfoWindow(); }
void TFrameMenus::ToggleFullScreen() { display_.ToggleFullScreen(); }
bool TFrameMenus::FullScreen() const { return display_.FullScreen(); }
void TFrameMenus::QuoteCycling() { tools_.QuoteCycling(); }
void TFrameMenus::AlarmSettings() { tools_.AlarmSettings(); }
void TFrameMenus::TradingItem() { tools_.TradingItem(); }
void TFrameMenus::TradingButton() { tools_.TradingButton(); }
void TFrameMenus::ExitProgram() { tools_.Exit(); }
void TFrameMenus::OpenPageClick() { pages_.OpenPage(nullptr); }
void TFrameMenus::CyclePages() { pages_.CyclePages(); }
void TFrameMenus::SetPageNumber(int n) { pages_.SetPageNumber(n); }

// The menus are searched in a fixed order, so for a name used twice the item in MainMenu1 wins.
// Several methods here use the result without a null test (the theme, zone, check mark and web
// steps among them), so a form name they use must not be renamed or removed on its own.
TMenuItem* TFrameMenus::Item(std::string_view name) {
  if (TMenuItem* item = MainMenu1.Find(name)) return item;
  if (TMenuItem* item = PopupMenu1.Find(name)) return item;
  return PopupMenu2.Find(name);
}

// Must run before FormCreateMenus for the menu bar to get a window, since that step creates it
// inside panel9_. A frame that never calls this keeps its menus but has no bar, and the methods
// below test for that.
void TFrameMenus::CreateChrome(QWidget* frameWindow) {
  frameWindow_ = frameWindow;
  panel9_ = new MenuBarPanel(frameWindow, *this);
  // This sets the panel's height for good: LayoutClient changes its position and width but reuses
  // the height it finds.
  panel9_->setGeometry(0, 0, frameWindow->width(), kMenuBarHeight);
  panel9_->show();
  toolBar_ = new TToolBar(frameWindow, frame_.SkinColors());
  BuildToolBar();
  // Shown before the layout, because LayoutClient gives hidden bars no room.
  toolBar_->show();
  LayoutClient();
}

void TFrameMenus::BuildToolBar() {
  TToolBar& bar = *toolBar_;
  auto add = [&](const char* name, const char* hint, int image, std::function<void()> click,
                 TToolButtonStyle style = TToolButtonStyle::tbsButton) {
    std::function<void(TToolButton&)> handler;
    // An empty click leaves the handler empty too. Wrapping it anyway would give the button a
    // handler that throws std::bad_function_call when pressed.
    if (click) handler = [click](TToolButton&) { click(); };
    return bar.AddButton(name, hint, image, style, std::move(handler));
  };
  add("ToolButton1", "后退", kImgBack, [this] { views_.Back(); });
  add("ToolButton4", "起始页", kImgStartPage, [this] { pages_.OpenStartPage(); });
  add("ToolButton23", "页面循环 Ctrl+S", kImgPageCycle, [this] { CyclePages(); });
  bar.AddSeparator();
  add("ToolButton2", "走势图", kImgTrend, [this] { views_.ShowTrend(); });
  add("ToolButton3", "K线图", kImgKLine, [this] { views_.ShowKLine(); });
  add("ToolButton5", "新闻 F9", kImgNews, [this] { tools_.News(); });
  add("ToolButton14", "背景资料 F10", kImgF10, [this] { tools_.Background(); });
  bar.AddSeparator();
  add("ToolButton6", "放大", kImgZoomIn, [this] { views_.ZoomIn(); });
  add("ToolButton7", "缩小", kImgZoomOut, [this] { views_.ZoomOut(); });
  add("ToolButton9", "数据刷新", kImgRefresh, [this] { RefreshData(); });
  TToolButton* info = add("ToolButton22", "信息窗口 Ctrl+L", kImgInfoWindow, [this] { InfoWindow(); });
  // Stays hidden until ShowToolsForPane meets a trend or K-line pane.
  bar.SetButtonVisible(info, false);
  TToolButton* full = add("ToolButton8", "全屏", kImgFullScreen, [this] { display_.FullScreenButton(); }, TToolButtonStyle::tbsCheck);
  bar.SetButtonVisible(full, false);
  bar.AddSeparator();
  add("ToolButton15", "显示风格", kImgTheme, [this] { display_.NextTheme(); });
  add("ToolButton19", "预警设置", kImgAlarm, [this] { tools_.AlarmList(); });
  // Without a trading panel the button has no handler and pressing it changes nothing.
  std::function<void()> trade;
  if (TradingPresent()) trade = [this] { TradingButton(); };
  add("ToolButton17", "交易 F12", kImgTrade, std::move(trade), TToolButtonStyle::tbsCheck);
  bar.AddSeparator();
  add("ToolButton11", "帮助", kImgHelp, [this] { tools_.HotkeyHelp(); });
  add("ToolButton18", "在线技术支持", kImgSupport, [this] { tools_.OnlineSupport(); });
  // The separator is named so that SetToolGroup can find it and hide it together with the period
  // buttons.
  bar.AddSeparator()->Name = "CycleSeparator";
  TToolButton* lineBtn = add("LineBtn", "画线工具 Alt+F12", kImgDrawTools, [this] { LineBtnClick(); }, TToolButtonStyle::tbsCheck);
  // Without a palette factory the button has nothing to show; ToggleLineButton and LineBtnClick
  // test the same factory.
  lineBtn->Enabled = static_cast<bool>(env_.makeLinePalette);
  std::vector<std::string> glyphs;
  int image = kImgCycleFirst;
  for (const PeriodButton& p : kPeriodButtons) {
    glyphs.emplace_back(p.glyph);
    // Picture numbers run on from kImgCycleFirst in table order, and the glyphs are collected in
    // that same order: Cycle6 takes kImgCycleFirst with glyph "1", Cycle7 the next number with
    // "3". Reordering the table therefore keeps pictures and buttons matched, but numbering them
    // apart would not.
    TToolButton* b = add(p.name, p.caption, image++, [this, code = p.code] { views_.SwitchPeriod(code); });
    b->Tag = p.code;
  }
  bar.SetImages(MakeToolImages(glyphs));
  // AppHint is read when a hint is due, not now, so it may be assigned after the tool bar is
  // built.
  bar.OnHint = [this](const std::string& hint) {
    if (AppHint) AppHint(hint);
  };
}

// The bar is not owned. Its entry turns null when the widget is destroyed elsewhere, and the
// layout skips it. Order matters: later top bars lie lower, later bottom bars lie higher.
void TFrameMenus::AddDockedBar(QWidget* bar, Dock where) {
  docked_.emplace_back(bar, where);
  LayoutClient();
}

void TFrameMenus::RemoveDockedBar(QWidget* bar) {
  // Removes each entry for this widget, even if it was added twice. The widget itself is neither
  // hidden nor deleted.
  std::erase_if(docked_, [bar](const auto& entry) { return entry.first == bar; });
  LayoutClient();
}

bool TFrameMenus::TradingPresent() const { return env_.trading || env_.makeTrading; }

// Works in two passes, because the right-hand panels need the final top and bottom left by all
// horizontal bars. In a frame of 1000 by 700 with a 25 high menu panel, a 30 high tool bar, a 20
// high bottom bar and a 200 wide right panel, that panel gets (800, 55, 200, 625) and the page (0,
// 55, 800, 625).
void TFrameMenus::LayoutClient() {
  if (!frameWindow_) return;
  const int width = frameWindow_->width();
  int top = 0, bottom = frameWindow_->height();
  auto place = [&](QWidget* w, Dock where) {
    // isHidden rather than a visibility test: a shown child of a frame that is not on screen yet
    // is not visible in Qt's sense, but must still get its place.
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

// Works from the current sizes instead of reading positions back, so it can be asked before a
// layout has run. It must count bars and panels by the same rules as LayoutClient, or the page
// would overlap them. Without a frame window the rectangle is empty, and a frame too small for its
// bars gives zero sizes rather than negative ones.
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
  // The flags make this a pure resize: the position 0, 0 and plat::HWND_TOP are ignored and the
  // focus stays where it is.
  plat::SetWindowPos(menuBar_->Handle(), plat::HWND_TOP, 0, 0, panel9_->width(), panel9_->height(),
                     plat::SWP_NOMOVE | plat::SWP_NOZORDER | plat::SWP_NOACTIVATE);
}

void TFrameMenus::FormResize() {
  if (toolBar_) plat::InvalidateRect(toolBar_->Handle(), nullptr, true);
}

// The data-built menus come first, since the later steps look items up by name and set their
// state. The bar's window comes last, so its first layout already sees the captions, the hidden
// groups and the web items.
void TFrameMenus::FormCreateMenus() {
  BuildTradingMenu();
  BuildBlockMenus();
  // SetToolGroup is used instead of ShowToolGroup so that hiding three groups costs a single
  // rebuild below.
  SetToolGroup(false, 0);
  SetToolGroup(false, 2);
  SetToolGroup(false, 3);
  RebuildMenuBar();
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
  // Clearing first lets the list be built again without doubling it. Each item's tag is its theme
  // index, the same number that lastTheme holds, so a lastTheme of 2 checks the third item.
  TMenuItem* themes = Item("N7");
  themes->Clear();
  for (std::size_t n = 0; n < frame_.menu.themeNames.size(); ++n) {
    TMenuItem* item = themes->Add(frame_.menu.themeNames[n], "", static_cast<int>(n),
                                  [this](TMenuItem& sender) { display_.ChooseTheme(sender); });
    item->RadioItem = true;
    item->Checked = static_cast<int>(n) == frame_.Context().App().Settings().lastTheme;
  }
}

void TFrameMenus::BuildZoneItems() {
  TMenuItem* zones = Item("Z1");
  zones->Clear();
  const TimeZoneTable& table = frame_.Context().App().Settings().timeZones;
  // Both limits apply: a stored zoneCount larger than kMaxZones must not carry the index past the
  // table.
  for (int n = 0; n < table.zoneCount && n < kMaxZones; ++n) {
    const TimeZoneEntry& zone = table.zones[n];
    TMenuItem* item = zones->Add(plat::FieldToUtf8(zone.name, sizeof zone.name), "", n,
                                 [this](TMenuItem& sender) { display_.ChooseTimeZone(sender); });
    item->RadioItem = true;
    item->Checked = n == table.currentZone;
  }
}

// Carries the state in frame_.menu over to the controls. The two bars go through display_ because
// showing or hiding them takes more than a check mark.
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
    // Whether an item is enabled is decided here once, so WebClick must be set before
    // FormCreateMenus runs; assigning it later does not enable items already built.
    web->Add(caption, "", tag, WebClick)->Enabled = static_cast<bool>(WebClick);
  }
}

void TFrameMenus::RebuildMenuBar() {
  // Before the bar has a window there is nothing to lay out or paint; the changed items are picked
  // up when FormCreateMenus creates it.
  if (!menuBar_->Handle()) return;
  menuBar_->LayoutItems();
  menuBar_->Redraw();
}

void TFrameMenus::ShowToolGroup(bool visible, int group) {
  if (SetToolGroup(visible, group)) RebuildMenuBar();
}

// Changes visibility only and leaves the repaint to the caller, so several groups can be switched
// with one RebuildMenuBar. Group 2 lives on the tool bar alone and returns false; numbers without
// a case change nothing.
bool TFrameMenus::SetToolGroup(bool visible, int group) {
  switch (group) {
    case 0:
      if (toolBar_) toolBar_->SetButtonVisible(toolBar_->Find("LineBtn"), visible);
      Item("MenuItem117")->Visible = visible;
      return true;
    case 2:
      if (toolBar_) {
        toolBar_->SetButtonVisible(toolBar_->Find("CycleSeparator"), visible);
        for (const PeriodButton& p : kPeriodButtons) toolBar_->SetButtonVisible(toolBar_->Find(p.name), visible);
      }
      return false;
    case 3:
      Item("N8")->Visible = visible;
      return true;
    default:
      return false;
  }
}

void TFrameMenus::ShowToolsForPane(TMultiViewChild& pane) {
  const int kind = pane.ViewKind();
  if (toolBar_) {
    toolBar_->SetButtonVisible(toolBar_->Find("ToolButton22"), kind == kViewTrend || kind == kViewKLine);
  }
  // One layout and paint of the menu bar for the three groups: each rebuild paints it at once.
  SetToolGroup(kind == kViewKLine, 0);
  SetToolGroup(kind == kViewKLine, 2);
  SetToolGroup(kind == kViewReport, 3);
  RebuildMenuBar();
  Item("MenuItem128")->Visible = kind == kViewKLine;
  if (palette_) {
    // LineBtn keeps its state while another kind of pane is active, so the palette hides there and
    // comes back on return to a K-line pane.
    const TToolButton* button = toolBar_ ? toolBar_->Find("LineBtn") : nullptr;
    palette_->SetVisible(kind == kViewKLine && button && button->Down);
  }
  if (kind == kViewKLine)
    if (auto* chart = TechOpsOf(&pane)) chart->CheckCycleMenus();
  // For other kinds of pane the trade contract stays at the last one set.
  if (kind == kViewTrend || kind == kViewKLine || kind == kViewReport) {
    frame_.PageGlue().SetTradeContract(pane.attributes.stock.Get());
  }
}

// Goes through the whole table, so marking one period releases the rest. A button name that
// matches none releases them all.
void TFrameMenus::MarkPeriod(std::string_view menuItem, std::string_view button) {
  for (const PeriodItem& p : kPeriodItems)
    if (TMenuItem* item = Item(p.name)) item->Checked = menuItem == p.name;
  if (!toolBar_) return;
  for (const PeriodButton& p : kPeriodButtons) toolBar_->SetButtonDown(toolBar_->Find(p.name), button == p.name);
}

void TFrameMenus::MarkAxis(std::string_view menuItem) {
  if (TMenuItem* item = Item(menuItem)) item->CheckRadio();
}

// Runs after the button has changed, so Down is the new state. The palette is made only on the
// first press; from then on releasing the button merely hides it, until FreeLinePalette.
void TFrameMenus::LineBtnClick() {
  TToolButton* button = toolBar_ ? toolBar_->Find("LineBtn") : nullptr;
  const bool down = button && button->Down;
  if (!palette_ && down && env_.makeLinePalette) {
    LinePaletteLinks links;
    links.ActivePane = [this] { return Active(); };
    // Closing the palette by its own means must release LineBtn too, or the button would stay down
    // with no palette on show.
    links.Closed = [this] {
      if (toolBar_) toolBar_->SetButtonDown(toolBar_->Find("LineBtn"), false);
    };
    links.ActivateMain = [this] { frame_.PageGlue().ActivateFrame(); };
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
  // A button that is already down must not be clicked: that would release it and hide the palette.
  // The click runs LineBtnClick, which makes the palette if needed, so palette_ is tested only
  // afterwards.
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
