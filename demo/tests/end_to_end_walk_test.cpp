// zenterm as a new user meets it, offscreen on a 1600x1000 and a 1024x768 screen: the main frame
// logged in to the demo servers with each of its analysis views (the start page, the quote list,
// the trend, the K-line chart with its indicators, F10 and the news), then every item of its main
// menu and every tool button, each window they open walked in turn. The frame's menu and tool bar
// are drawn by the program itself, so the test presses their items and hands each window they
// open to the window walk. What the walk reports must be in the table below, each with its reason.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QMenu>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <functional>

#include <iostream>
#include <set>
#include <string>
#include <vector>

#include "analysis/charts/tech_form.h"
#include "analysis/quotes/news.h"
#include "analysis/quotes/report.h"
#include "analysis/quotes/text_form.h"
#include "analysis/charts/trend_form.h"
#include "analysis/shell/frame_menus.h"
#include "analysis/shell/menu_bar.h"
#include "analysis/shell/menu_item.h"
#include "analysis/shell/tool_bar.h"
#include "demo/tests/end_to_end_fixture.h"
#include "platform/dialogs.h"
#include "platform/input.h"
#include "platform/menu.h"
#include "platform/process.h"
#include "platform/shell_open.h"
#include "platform/testing/test_support.h"
#include "platform/testing/walk_menus.h"
#include "platform/testing/window_walk.h"

namespace zenterm {
namespace {

using plat::testing::WalkException;
using plat::testing::WalkFault;
using plat::testing::WalkOptions;
using plat::testing::WalkReport;
namespace rule = plat::testing::walk_rule;

// Items this walk leaves alone: they end the session or the login, reconnect, open the trading
// panel (walked by its own test) or change the frame's bars and page layout under the walk.
bool SkippedText(const QString& text) {
  static const char* const kSkipped[] = {
      "连接主站",                          // re-login
      "交易",                              // the trading panel
      "全屏", "工具栏", "状态栏",          // hide the frame's bars for the rest of the walk
      "关闭窗口", "横切", "竖切", "窗口放大",   // reshape the page the later items act on
      "新建页面", "导入页面", "默认页面",  // replace the page
      "页面循环", "循环报价",              // start timers that keep switching the page
  };
  for (const char* s : kSkipped) {
    if (text.contains(QString::fromUtf8(s))) return true;
  }
  return false;
}

// Merges the reports of several walks: counts add up, each fault and window once.
class WalkTotal {
 public:
  void Add(const WalkReport& r) {
    report.windows += r.windows;
    report.widgets += r.widgets;
    report.pressed += r.pressed;
    report.keys += r.keys;
    report.keyed += r.keyed;
    if (r.keySeed) report.keySeed = r.keySeed;
    for (const std::string& n : r.windowNames) {
      if (names_.insert(n).second) report.windowNames.push_back(n);
    }
    for (const WalkFault& f : r.faults) {
      if (faults_.insert(f.window + '\x1f' + f.object + '\x1f' + f.rule).second) report.faults.push_back(f);
    }
  }
  WalkReport report;

 private:
  std::set<std::string> names_, faults_;
};

// Presses the frame's own menu items and tool buttons as the walk presses Qt's: each window they
// open is walked (its own items one level deep) and checked against the frame as its owner.
class FrameWalker {
 public:
  FrameWalker(TMFrame& frame, WalkTotal& total) : frame_(frame), main_(*frame.Widget()), total_(total) {
    options_.depth = 1;
    options_.skip = [](const QObject&, const QString& text) { return SkippedText(text); };
    options_.keySeed = 100;
  }

  void Run() {
    auto previousForm = plat::SetModalFormResponder([this](QDialog& form) { return Modal(form); });
    auto previousBox = plat::SetMessageBoxResponder([this](const plat::MessageBoxRequest& r) { return Box(r); });
    auto previousPopup = plat::SetPopupMenuResponder([](const plat::PopupMenuRequest&) { return 0u; });
    auto previousDialog = plat::SetCommonDialogResponder([](plat::CommonDialogRequest&) { return false; });
    plat::testhooks::SetDesktopOpener([](const std::string&) { return false; });
    plat::testhooks::SetProcessStarter([](const std::string&, const std::vector<std::string>&) { return 0; });
    QTimer watchdog;
    QObject::connect(&watchdog, &QTimer::timeout, [this] { CloseStray(); });
    watchdog.start(100);

    TFrameMenus& menus = *frame_.Menus();
    for (int i = 0; i < menus.MainMenu1.Count(); ++i) {
      TMenuItem& top = *menus.MainMenu1.Items(i);
      if (EMenuBar* bar = menus.MenuBar();
          bar && top.Visible && top.Count() > 0 && Pressable(QString::fromStdString(top.Caption)))
        ranByKeys_ = CheckKeys(*bar, menus.MainMenu1, top);
      PressItems(top);
      ranByKeys_.clear();
    }
    if (TToolBar* bar = menus.ToolBar1()) {
      for (int i = 0; i < bar->ButtonCount(); ++i) {
        TToolButton& b = bar->Button(i);
        if (b.Style == TToolButtonStyle::tbsSeparator || !b.Visible || !b.Enabled || !b.OnClick) continue;
        if (SkippedText(QString::fromStdString(b.Hint))) continue;
        Activate([bar, &b] { bar->Click(&b); });
        // A check button pressed once stays down: press it again to leave the frame as it was.
        if (b.Style == TToolButtonStyle::tbsCheck && b.Down) Activate([bar, &b] { bar->Click(&b); });
      }
    }

    watchdog.stop();
    plat::testhooks::SetProcessStarter({});
    plat::testhooks::SetDesktopOpener({});
    plat::SetCommonDialogResponder(std::move(previousDialog));
    plat::SetPopupMenuResponder(std::move(previousPopup));
    plat::SetMessageBoxResponder(std::move(previousBox));
    plat::SetModalFormResponder(std::move(previousForm));
  }

 private:
  static bool Pressable(const QString& text) {
    if (SkippedText(text)) return false;
    for (const QString& never : plat::testing::kNeverPressed) {
      if (text.contains(never)) return false;
    }
    return true;
  }

  // The frame's menu at that place of its bar, opened by a click as the user opens it: it must
  // take Esc, Enter and its items' letters itself. The items the keys ran need no press again.
  std::set<QString> CheckKeys(EMenuBar& bar, TMenuItem& main, const TMenuItem& top) {
    plat::testing::MenuKeyWalk walk{
        [](const QAction& a) { return Pressable(a.text()); },
        [this](const QString&, const std::function<void()>& act) { Activate(act); },
        [this, &top](const std::string& detail) {
          WalkReport r;
          r.faults.push_back({"TMFrame", top.Caption, rule::kMenuKeys, detail});
          total_.Add(r);
        }};
    return plat::testing::CheckMenuKeys(
        [&](const std::function<void(QMenu&)>& whileOpen) { OpenFrameMenu(bar, main, top, whileOpen); }, walk);
  }

  // An item the keys ran may change which menus the bar shows: the menu's place is found anew.
  void OpenFrameMenu(EMenuBar& bar, TMenuItem& main, const TMenuItem& top,
                     const std::function<void(QMenu&)>& whileOpen) {
    int position = -1;
    for (int i = 0, shown = 0; i < main.Count() && position < 0; ++i) {
      if (main.Items(i) == &top) position = top.Visible ? shown : -1;
      if (main.Items(i)->Visible) ++shown;
    }
    if (position < 0 || position >= bar.ItemRects().GetCount()) return;
    const plat::RECT r = bar.ItemRects().GetAt(position);
    const int x = r.left + 4, y = (r.top + r.bottom) / 2;
    holdPopup_ = true;
    plat::testing::ProgramMenu([&] {
      plat::SendMouseInput(bar.Handle(), plat::WM_LBUTTONDOWN, x, y, plat::MK_LBUTTON);
      plat::SendMouseInput(bar.Handle(), plat::WM_LBUTTONUP, x, y);
    })(whileOpen);
    holdPopup_ = false;
  }

  void PressItems(TMenuItem& item) {
    if (!item.Visible || item.IsLine() || !Pressable(QString::fromStdString(item.Caption))) return;
    if (item.Count() > 0) {
      item.Click();   // a submenu fills or enables its items as it opens
      for (int i = 0; i < item.Count(); ++i) PressItems(*item.Items(i));
      return;
    }
    if (!item.Enabled || !item.OnClick || ranByKeys_.count(QString::fromStdString(item.Caption))) return;
    Activate([&item] { item.Click(); });
  }

  void Activate(const std::function<void()>& act) {
    std::set<QWidget*> before = Shown();
    ++pressed_.pressed;
    act();
    plat::testing::PumpFor(50);
    CloseStray();
    for (QWidget* w : Shown()) {
      if (before.count(w)) continue;
      QPointer<QWidget> opened(w);
      Walk(*w);
      if (opened) opened->close();
    }
    total_.Add(pressed_);
    pressed_ = {};
  }

  // A window the frame opened: walked on its own, then checked against the frame.
  void Walk(QWidget& window) {
    // Where it opened, before the walk takes a window of its own to each screen's corner.
    WalkReport placed;
    plat::testing::CheckWindow(window, &main_, placed);
    total_.Add(placed);
    // Keyed once however many items open it.
    options_.keys = keyed_.insert(window.windowTitle().toStdString() + "/" + window.metaObject()->className()).second;
    ++options_.keySeed;
    total_.Add(plat::testing::WalkWindow(window, options_));
  }

  int Modal(QDialog& form) {
    QPointer<QDialog> alive(&form);
    Walk(form);
    if (alive) form.hide();
    return plat::mrCancel;
  }

  int Box(const plat::MessageBoxRequest& r) {
    const std::string name = "message box: " + r.caption;
    WalkReport seen;
    seen.windows = 1;
    seen.windowNames.push_back(name);
    total_.Add(seen);
    switch (r.flags & 0xF) {
      case plat::MB_OK: return plat::IDOK;
      case plat::MB_YESNO: return plat::IDNO;
      default: return plat::IDCANCEL;
    }
  }

  void CloseStray() {
    QWidget* popup = QApplication::activePopupWidget();
    if (popup && !holdPopup_) popup->close();
    if (QWidget* modal = QApplication::activeModalWidget(); modal && !handling_.count(modal)) {
      handling_.insert(modal);
      WalkReport r;
      plat::testing::CheckWindow(*modal, &main_, r);
      total_.Add(r);
      if (auto* d = qobject_cast<QDialog*>(modal)) d->reject();
      else modal->close();
      handling_.erase(modal);
    }
  }

  std::set<QWidget*> Shown() const {
    std::set<QWidget*> out;
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (w->isVisible() && w != &main_ && !qobject_cast<QMenu*>(w) && w->windowType() != Qt::Popup &&
          w->windowType() != Qt::ToolTip)
        out.insert(w);
    }
    return out;
  }

  TMFrame& frame_;
  QWidget& main_;
  WalkTotal& total_;
  WalkOptions options_;
  WalkReport pressed_;
  std::set<QWidget*> handling_;
  std::set<QString> ranByKeys_;   // items of the menu being pressed that its keys ran
  bool holdPopup_ = false;        // a menu of the frame is open for its keys
  std::set<std::string> keyed_;
};

// What the walk may report, each with the reason it stands.
const std::vector<WalkException> kAllowed = {
    {"CaptureDlg", "", rule::kPlacement, "屏幕截图 covers the whole screen with its frozen picture, menu bar included"},
    {"CaptureDlg", "", rule::kTooLarge,
     "屏幕截图 takes the size of the screen it froze (the test display's), not of the screens the walk pretends"},
};

// Faults of windows the key pass opens in some runs only (what the keys reach depends on the demo
// market's timing), each with the reason it stands; taken out of the report before the table.
const std::vector<WalkException> kSometimes = {
    {"选择商品", "SelStockDlg", rule::kPlacement,
     "centred on the alarm list that owns it, then moved inside the test display's 800-pixel-wide "
     "screen, which is smaller than the screens the walk pretends"},
};

WalkReport WithoutSometimes(WalkReport r) {
  std::erase_if(r.faults, [](const WalkFault& f) {
    return std::any_of(kSometimes.begin(), kSometimes.end(), [&](const WalkException& e) {
      return e.rule == f.rule && f.window.find(e.window) != std::string::npos &&
             f.object.find(e.object) != std::string::npos;
    });
  });
  return r;
}

class EndToEndWalk : public EndToEndLoggedIn {
 protected:
  // The main frame as it stands, on both screens.
  void CheckFrame(TMFrame& frame) {
    WalkOptions options;
    options.depth = 0;
    total.Add(plat::testing::WalkWindow(*frame.Widget(), options));
  }
  template <typename View>
  static bool Initialised(TMultiViewMain& page) {
    const View* view = FindView<View>(page);
    return view && view->initialised;
  }
  WalkTotal total;
};

// Each view: when it is up, and the menu item that brings up the next one.
struct ViewStep {
  const char* name;
  std::function<bool(TMultiViewMain&)> ready;
  const char* next;   // the main menu item's name, or null
};

TEST_F(EndToEndWalk, TheAnalysisViewsAndTheWindowsTheirMenusOpenShowNoFaultsButTheKnownOnes) {
  const ViewStep steps[] = {
      {"start page", [](TMultiViewMain& p) { return FindView<TTechForm>(p) && FindView<TReport>(p); }, "N14"},
      {"quote list", Initialised<TReport>, "N15"},   // 报价画面, then 分时图
      {"trend", Initialised<TRendForm>, "N16"},      // then K 线图
      {"K-line with indicators",
       [](TMultiViewMain& p) {
         const TTechForm* chart = FindView<TTechForm>(p);
         return chart && chart->Data().barCount > 0 && chart->Panes().primary[1];
       },
       "F101"},                                        // then 背景资料 F10
      {"F10", Initialised<TTextForm>, "N26"},          // then 即时新闻 F9
      {"news", Initialised<TMsgForm>, "N16"},          // back to a K-line chart for the menus
  };
  std::size_t step = 0;
  std::vector<std::string> visited;
  const std::string failure = RunLoggedIn([&](TMFrame& frame, TMultiViewMain& page) {
    if (step < std::size(steps)) {
      if (!steps[step].ready(page)) return false;
      if (step == 0) page.panes.GetAt(0)->Activate();
      CheckFrame(frame);
      visited.push_back(steps[step].name);
      frame.Menus()->Item(steps[step].next)->Click();
      ++step;
      return false;
    }
    // The K-line chart's menu items and tool buttons are the most.
    TTechForm* chart = FindView<TTechForm>(page);
    if (!chart) return false;
    chart->Activate();
    FrameWalker(frame, total).Run();
    visited.push_back("menus and tool buttons");
    // The frame with its K-line chart keyed as a user keys it; what the keys open is checked.
    WalkOptions keys;
    keys.depth = 0;
    keys.screens = {keys.screens.front()};
    keys.keys = true;
    keys.skip = [](const QObject&, const QString& text) { return SkippedText(text); };
    total.Add(plat::testing::WalkWindow(*frame.Widget(), keys));
    visited.push_back("keys");
    return true;
  });
  ASSERT_EQ(failure, "");
  EXPECT_EQ(visited.size(), std::size(steps) + 2);
  EXPECT_GT(total.report.keyed, 50);
  std::cout << plat::testing::Describe(total.report);
  EXPECT_GE(total.report.windowNames.size(), 10u) << "the menus open the program's dialogs";
  EXPECT_TRUE(NoFaultsBut(WithoutSometimes(total.report), kAllowed));
}

}  // namespace
}  // namespace zenterm
