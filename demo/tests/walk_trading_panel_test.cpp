// zenterm's trading panel logged in to the simulated trade back end through the real trading
// library, as a new user meets it on a 1600x1000 and a 1024x768 screen: the order panel's message
// line shows whole, the lists paint the room right of their last column in their background, the
// query page fills its place; and the window walk over every page, tab and dialog of the panel.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDialog>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTreeWidget>

#include <algorithm>
#include <cstring>
#include <iostream>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "analysis/controls/std_tabs.h"
#include "analysis/controls/xp_combo.h"
#include "analysis/controls/xp_edits.h"
#include "analysis/controls/xp_list_view.h"
#include "analysis/trading/condition_editor.h"
#include "analysis/trading/condition_list.h"
#include "analysis/trading/contract_table.h"
#include "analysis/trading/trade_condition_stops.h"
#include "analysis/trading/trade_library.h"
#include "analysis/trading/trade_list_views.h"
#include "analysis/trading/trade_navigation.h"
#include "analysis/trading/trade_order_entry.h"
#include "analysis/trading/trade_panel.h"
#include "analysis/trading/trade_parameters.h"
#include "analysis/trading/trade_query_page_part.h"
#include "analysis/trading/trade_query_page_widgets.h"
#include "demo/tests/end_to_end_fixture.h"
#include "platform/testing/walk_menus.h"
#include "platform/testing/window_walk.h"

namespace zenterm {
namespace {

const QSize kScreens[] = {{1600, 1000}, {1024, 768}};

class TradingPanelLoggedIn : public EndToEndWithTrade {
 protected:
  // Logs the demo account in through the login page and, once the demo book is in the lists,
  // calls look with the frame and the panel every 20 ms until it returns true.
  std::string RunTrading(const std::function<bool(TMFrame&, TTradePanel&)>& look, bool filled = true) {
    bool typed = false;
    return RunLoggedIn([&](TMFrame& frame, TMultiViewMain&) {
      auto* panel = dynamic_cast<TTradePanel*>(frame.Trading());
      if (!panel || !panel->Widget()->isVisible() || panel->LoginPage().ServerCount() == 0) return false;
      if (!typed) {
        panel->OrderEntry().SetText(TradeCtl::XPEdit4, kDemoInvestor);
        for (char digit : std::string(kDemoPassword)) {
          panel->LoginPage().PasswordEntered();
          panel->LoginPage().PressKeypadButton(int(panel->LoginPage().KeypadDigits().find(digit)));
        }
        panel->LoginPage().PressLogin();
        typed = true;
        return false;
      }
      // The statement, the customer text and the notices come on the message page: 确认 goes on.
      auto* confirm = panel->Widget()->findChild<QPushButton*>("XPButton19");
      if (confirm && confirm->isVisible()) {
        confirm->click();
        return false;
      }
      if (panel->State() == kStateLoggedOut) return panel->LoginPage().FieldsEnabled();   // it ended on the login page
      if (panel->State() < kStateTrading) return false;
      if (filled && (panel->SessionTables().positions.GetCount() == 0 || panel->ListsPart().Views().XPListView1().ItemCount() == 0 ||
                     panel->ListsPart().Views().XPListView2().ItemCount() == 0))
        return false;
      return look(frame, *panel);
    });
  }

  // The main window as maximised on the screen, laid out.
  static void ShowOn(TMFrame& frame, QSize screen) {
    frame.Widget()->resize(screen);
    plat::testing::PumpFor(30);
  }

};

// Where a label falls short of its text, or past its parent; empty when it shows whole.
std::string CutOf(const QLabel& label) {
  const QFontMetrics metrics = label.fontMetrics();
  const QRect inParent = label.geometry();
  std::string cut;
  if (!label.isVisible()) cut += " hidden";
  if (inParent.height() < metrics.height()) cut += " lower than its font";
  if (inParent.width() < metrics.horizontalAdvance(label.text())) cut += " narrower than its text";
  if (!label.parentWidget()->rect().contains(inParent)) cut += " past its parent";
  return cut.empty() ? cut : label.text().toStdString() + ":" + cut;
}

// The simple order panel's message line holds its answers whole: the openable volume the back
// end sends for a contract the user leaves the box with, and the red refusal of an unknown one.
TEST_F(TradingPanelLoggedIn, OrderPanelMessageLineShowsWhole) {
  std::vector<std::string> cuts;
  std::string openable, refusal;
  int step = 0;
  const std::string failure = RunTrading([&](TMFrame& frame, TTradePanel& panel) {
    auto* panel1012 = panel.Widget()->findChild<QWidget*>("Panel1012");
    auto* box = panel1012 ? panel1012->findChild<QComboBox*>("ComboBox1001") : nullptr;
    auto* line = panel1012 ? panel1012->findChild<QLabel*>("Label1005") : nullptr;
    if (!box || !line || !panel1012->isVisible() || panel.Library().Contracts().Count() == 0) return false;
    const auto leaveWith = [&](const std::string& code) {
      box->setFocus();
      box->setEditText(QString::fromStdString(code));
      emit box->lineEdit()->editingFinished();
    };
    const std::string text = line->text().toStdString();
    switch (step) {
      case 0:
        leaveWith(std::string(panel.Library().Contracts().Data()[0].ContractCode,
                              strnlen(panel.Library().Contracts().Data()[0].ContractCode, 8)));
        step = 1;
        return false;
      case 1:
        if (text.rfind("可开: ", 0) != 0) return false;
        openable = text;
        for (QSize screen : kScreens) {
          ShowOn(frame, screen);
          if (std::string cut = CutOf(*line); !cut.empty()) cuts.push_back(cut);
        }
        leaveWith("XX9999");
        step = 2;
        return false;
      default:
        if (text.empty() || text == openable) return false;
        refusal = text;
        for (QSize screen : kScreens) {
          ShowOn(frame, screen);
          if (std::string cut = CutOf(*line); !cut.empty()) cuts.push_back(cut);
        }
        return true;
    }
  });
  EXPECT_EQ(failure, "");
  EXPECT_NE(openable, "");
  EXPECT_EQ(refusal, "指定的合约不存在或不可交易。");
  EXPECT_TRUE(cuts.empty()) << ::testing::PrintToString(cuts);
}

// Right of the last column every list row shows the list's white background, not black.
TEST_F(TradingPanelLoggedIn, ListsPaintTheRoomRightOfTheirLastColumn) {
  std::vector<std::string> dark;
  int checked = 0;
  const std::string failure = RunTrading([&](TMFrame& frame, TTradePanel& panel) {
    ShowOn(frame, kScreens[0]);
    TradeListViews& lists = panel.ListsPart().Views();
    struct Page {
      TXPListView* list;
      int node;
      const char* name;
    };
    for (Page page : {Page{&lists.XPListView1(), 1, "orders"}, Page{&lists.XPListView2(), 2, "trades"},
                      Page{&lists.XPListView3(), 3, "positions"}}) {
      TXPListView* list = page.list;
      const std::string name = page.name;
      panel.OrderEntry().TreeNodeChanged(page.node);
      plat::testing::PumpFor(30);
      QTreeWidget* tree = list->Tree();
      QWidget* port = tree->viewport();
      const int last = tree->header()->sectionViewportPosition(tree->header()->logicalIndex(tree->columnCount() - 1)) +
                       tree->header()->sectionSize(tree->header()->logicalIndex(tree->columnCount() - 1));
      const QRect row = tree->visualItemRect(tree->topLevelItem(0));
      if (last + 4 >= port->width() || row.isEmpty()) {
        dark.push_back(name + ": no room right of the last column");
        continue;
      }
      const QImage image = port->grab().toImage();
      const QColor colour = image.pixelColor(port->width() - 3, row.center().y());
      ++checked;
      if (colour != Qt::white)
        dark.push_back(name + " shows " + colour.name().toStdString());
    }
    return true;
  });
  EXPECT_EQ(failure, "");
  EXPECT_EQ(checked, 3);
  EXPECT_TRUE(dark.empty()) << ::testing::PrintToString(dark);
}

// The 查询 page takes the room the panel gives it on either screen: all its tabs, the date field,
// the buttons and the result text.
TEST_F(TradingPanelLoggedIn, QueryPageFillsItsPlace) {
  std::vector<std::string> faults;
  const std::string failure = RunTrading([&](TMFrame& frame, TTradePanel& panel) {
    for (QSize screen : kScreens) {
      ShowOn(frame, screen);
      panel.OrderEntry().TreeNodeChanged(0);
      panel.OrderEntry().TreeNodeChanged(5);
      plat::testing::PumpFor(30);
      const QueryPageWidgets& page = panel.Queries().Widgets();
      QWidget* place = page.page->parentWidget();
      const std::string on = " on " + std::to_string(screen.width()) + "x" + std::to_string(screen.height());
      if (page.page->size() != place->size()) faults.push_back("page is not its place's size" + on);
      if (page.Tabs->tabRect(page.Tabs->count() - 1).right() >= page.Tabs->width())
        faults.push_back("tabs cut" + on);
      for (QWidget* w : std::initializer_list<QWidget*>{page.XPEdit3, page.XPButton27, page.XPButtonPrint, page.XPMemo3}) {
        const QRect r(w->mapTo(place, QPoint(0, 0)), w->size());
        if (!w->isVisible() || !place->rect().contains(r) || r.height() < w->minimumSizeHint().height())
          faults.push_back(w->objectName().toStdString() + " not whole" + on);
      }
      if (page.XPMemo3->height() < place->height() / 2) faults.push_back("result text low" + on);
    }
    return true;
  });
  EXPECT_EQ(failure, "");
  EXPECT_TRUE(faults.empty()) << ::testing::PrintToString(faults);
}

using plat::testing::WalkException;
using plat::testing::WalkReport;
namespace rule = plat::testing::walk_rule;

// What the walk leaves alone: whatever sends an order, cancels, moves money or ends the session.
bool SendsSomething(const QObject&, const QString& text) {
  for (const char* word : {"下单", "撤单", "改单", "转帐", "平仓", "反手", "锁仓", "买", "卖", "关闭", "删除", "确定"})
    if (text.contains(QString::fromUtf8(word))) return true;
  return false;
}

// One walk's findings added to the whole run's; a fault already seen elsewhere counts once.
void Merge(WalkReport& into, const WalkReport& from, const std::string& where) {
  into.windows += from.windows;
  into.widgets += from.widgets;
  into.pressed += from.pressed;
  into.keys += from.keys;
  into.keyed += from.keyed;
  if (from.keySeed) into.keySeed = from.keySeed;
  for (const std::string& name : from.windowNames)
    if (std::find(into.windowNames.begin(), into.windowNames.end(), name) == into.windowNames.end())
      into.windowNames.push_back(name);
  for (plat::testing::WalkFault fault : from.faults) {
    const bool known = std::any_of(into.faults.begin(), into.faults.end(), [&](const plat::testing::WalkFault& f) {
      return f.window == fault.window && f.object == fault.object && f.rule == fault.rule;
    });
    if (known) continue;
    if (!where.empty()) fault.detail += " (" + where + ")";
    into.faults.push_back(std::move(fault));
  }
}

// The window as it stands, then after each tab of its tab strips and tab controls (the program's
// own tab controls too, which the walk does not press), chosen as a click would.
void CheckWithTabs(QWidget& window, WalkReport& report, const std::string& where) {
  WalkReport checks;
  plat::testing::CheckWindow(window, nullptr, checks);
  const auto checked = [&] {
    ++checks.pressed;
    plat::testing::PumpFor(30);
    plat::testing::CheckWindow(window, nullptr, checks);
  };
  for (QTabBar* bar : window.findChildren<QTabBar*>()) {
    // The floating panel's strip changes the panel's page, which the test does itself.
    if (!bar->isVisible() || bar->objectName() == "XPTabControl1") continue;
    const int was = bar->currentIndex();
    for (int i = 0; i < bar->count(); ++i) {
      if (i == was || !bar->isTabEnabled(i)) continue;
      bar->setCurrentIndex(i);
      checked();
    }
    bar->setCurrentIndex(was);
  }
  const auto choose = [](TCustomTabControl& tabs, int index) {
    bool allow = true;
    if (tabs.OnChanging) tabs.OnChanging(&tabs, allow);
    if (!allow) return false;
    tabs.SetTabIndex(index);
    if (tabs.OnChange) tabs.OnChange(&tabs);
    return true;
  };
  // The tab controls carry no meta-object of their own: findChildren cannot tell them.
  for (QWidget* widget : window.findChildren<QWidget*>()) {
    auto* tabs = dynamic_cast<TCustomTabControl*>(widget);
    if (!tabs || !tabs->isVisible()) continue;
    const int was = tabs->TabIndex();
    for (int i = 0; i < tabs->TabCount(); ++i)
      if (i != was && choose(*tabs, i)) checked();
    choose(*tabs, was);
  }
  Merge(report, checks, where);
}

// Faults the walk may report on the logged-in panel, each with why it stays.
const std::vector<WalkException> kAllowed = {
    {"Panel7", "QLineEdit@XPComboBox6", rule::kFieldCut,
     "the condition editor's contract box is the control pack's editable combo box, which sets its edit 4 "
     "pixels inside its frame; its 21-pixel height is the editor's row pitch and the inset is not this "
     "panel's to change"},
};

// The walk: on each screen, every trading page of the panel with the simple and the main order
// panel and each page's own tabs, docked and floating; then the dialogs the panel opens, walked in turn: the trading
// parameters from the tree and from the position page's link, the stop dialog of the demo
// position and the condition editor's preset name. The help node opens the browser, not a window of ours, and is left out.
TEST_F(TradingPanelLoggedIn, WalkOfTheLoggedInPanel) {
  WalkReport report;
  std::set<QString> ranByKeys;
  const std::string failure = RunTrading([&](TMFrame& frame, TTradePanel& panel) {
    QWidget& panel7 = *panel.Widget();
    plat::ModalFormResponder previous = plat::SetModalFormResponder([&](QDialog& form) {
      plat::testing::WalkOptions options;
      options.skip = SendsSomething;
      // Its own tab pages first: the walk may close a modal form it sees as a stray one.
      form.show();
      plat::testing::PumpFor(30);
      CheckWithTabs(form, report, "");
      Merge(report, plat::testing::WalkWindow(form, options), "");
      return int(plat::mrCancel);
    });
    for (QSize screen : kScreens) {
      ShowOn(frame, screen);
      for (int simple : {1, 0}) {
        panel.Parameters().Options().SimpleUI = simple;
        for (int node : {0, 1, 2, 3, 4, 5, 6, 9}) {
          panel.OrderEntry().TreeNodeChanged(node);
          panel.LayOutForState(false);
          plat::testing::PumpFor(30);
          CheckWithTabs(panel7, report,
                         std::to_string(screen.width()) + "x" + std::to_string(screen.height()) + ", " +
                             (simple ? "simple" : "main") + " order panel, node " + std::to_string(node));
        }
      }
    }
    panel.Parameters().Options().SimpleUI = 1;
    // Floating over the frame, with the tab strip in place of the tree.
    panel.OnTradeFloatClick(true);
    for (QSize screen : kScreens) {
      ShowOn(frame, screen);
      for (int tab : {0, 1, 2, 3, 4, 5, 6, 9}) {
        panel.Navigation().SwitchTo(tab);
        plat::testing::PumpFor(30);
        CheckWithTabs(panel7, report,
                       std::to_string(screen.width()) + "x" + std::to_string(screen.height()) + ", floating, tab " +
                           std::to_string(tab));
      }
    }
    panel.OnTradeFloatClick(true);
    panel.OrderEntry().TreeNodeChanged(0);
    bool allow = true;
    panel.OrderEntry().TreeNodeChanging(7, allow);   // 参数设置
    panel.Navigation().OptionLinkClick();         // the position page's link, on the second tab
    panel.OrderEntry().TreeNodeChanged(3);
    panel.ListsPart().Views().XPListView3().SetItemIndex(0);
    panel.ListsPart().Views().XPListView3().Item(0)->SetSelected(true);
    panel.ListsPart().OpenStopDialogForSelection();
    // The condition editor's 保存 > 新建 asks for the preset's name.
    panel.OrderEntry().TreeNodeChanged(4);
    TConditionEditor* editor = panel.Stops().ConditionPages()->Panel18;
    editor->ResetEditor();
    editor->XPComboBox6->SetText(std::string(panel.Library().Contracts().Data()[0].ContractCode,
                                             strnlen(panel.Library().Contracts().Data()[0].ContractCode, 8)));
    editor->XPPriceEdit1->SetText("1");
    editor->RunPresetCommand(1999);
    // The order and position lists' right-click menus, opened as the user opens them.
    panel.OrderEntry().TreeNodeChanged(3);
    for (TXPListView* list : {&panel.ListsPart().Views().XPListView1(), &panel.ListsPart().Views().XPListView3()}) {
      QTreeWidget* tree = list->Tree();
      plat::testing::MenuKeyWalk walk{
          [tree](const QAction& a) { return !SendsSomething(*tree, a.text()); },
          [](const QString&, const std::function<void()>& act) {
            act();
            plat::testing::PumpFor(30);
          },
          [&](const std::string& detail) {
            report.faults.push_back({"Panel7", list->objectName().toStdString(), plat::testing::walk_rule::kMenuKeys, detail});
          }};
      ranByKeys.merge(plat::testing::CheckMenuKeys(
          plat::testing::ProgramMenu([tree] { emit tree->customContextMenuRequested(QPoint(5, 5)); }), walk));
    }
    plat::SetModalFormResponder(std::move(previous));
    return true;
  });
  EXPECT_EQ(failure, "");
  EXPECT_TRUE(ranByKeys.count(QString::fromUtf8("刷新(&R)"))) << "the lists' menus took their keys";
  std::cout << plat::testing::Describe(report);
  for (const std::string& name : report.windowNames) std::cout << "  window: " << name << "\n";
  EXPECT_GE(report.windowNames.size(), 3u);
  EXPECT_TRUE(plat::testing::NoFaultsBut(report, kAllowed));
}

// The key pass over the trading panel: its controls keyed from the first page on, the pages the
// function tree's keys bring up keyed in turn, what the keys open answered; no key sends an
// order, a cancel or a transfer.
class TradingPanelKeys : public TradingPanelLoggedIn {
 protected:
  // Keys that act on orders where no caption tells it: in the order area a digit presses an
  // order button (0 cancels all), '.' and '+' the panel's order keys.
  static bool OrderKey(const QWidget& control, int key, Qt::KeyboardModifiers) {
    if (control.objectName() != "OwnerDrawPanel1") return false;
    return (key >= Qt::Key_0 && key <= Qt::Key_9) || key == Qt::Key_Period || key == Qt::Key_Plus;
  }
  WalkReport KeyPages(TMFrame& frame, TTradePanel& panel, unsigned seed) {
    WalkReport report;
    plat::testing::WalkOptions options;
    options.depth = 0;
    options.screens = {kScreens[0]};
    options.keys = true;
    options.skip = SendsSomething;
    options.skipKey = OrderKey;
    options.keysWithin = panel.Widget();
    ShowOn(frame, kScreens[0]);
    // From the first page: the function tree's keys bring up the others, whose controls are keyed in turn.
    panel.OrderEntry().TreeNodeChanged(0);
    plat::testing::PumpFor(30);
    options.keySeed = seed;
    Merge(report, plat::testing::WalkWindow(*frame.Widget(), options), "");
    return report;
  }
  // Orders (6021), cancels (6022) and transfers (4004) the back end was sent.
  std::size_t OrdersTaken() const {
    std::size_t n = 0;
    for (const std::string& r : trade_->Requests())
      for (const char* fn : {"6021", "6022", "4004"}) n += r.rfind(fn, 0) == 0;
    return n;
  }
};

class TradingPanelKeysEmpty : public TradingPanelKeys {
 protected:
  bool WithDemoBook() const override { return false; }
};

TEST_F(TradingPanelKeysEmpty, KeysOnEveryPageWithEmptyLists) {
  WalkReport report;
  std::size_t before = 0;
  const std::string failure = RunTrading(
      [&](TMFrame& frame, TTradePanel& panel) {
        before = OrdersTaken();
        report = KeyPages(frame, panel, 1);
        return true;
      },
      false);
  EXPECT_EQ(failure, "");
  std::cout << plat::testing::Describe(report);
  EXPECT_GT(report.keyed, 20);
  EXPECT_EQ(OrdersTaken(), before);
  EXPECT_TRUE(plat::testing::NoFaultsBut(report, {}));
}

TEST_F(TradingPanelKeys, KeysOnEveryPageWithTheDemoBook) {
  WalkReport report;
  std::size_t before = 0;
  const std::string failure = RunTrading([&](TMFrame& frame, TTradePanel& panel) {
    before = OrdersTaken();
    report = KeyPages(frame, panel, 1001);
    return true;
  });
  EXPECT_EQ(failure, "");
  std::cout << plat::testing::Describe(report);
  EXPECT_GT(report.keyed, 20);
  EXPECT_EQ(OrdersTaken(), before);
  EXPECT_TRUE(plat::testing::NoFaultsBut(report, {}));
}

}  // namespace
}  // namespace zenterm
