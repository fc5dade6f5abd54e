// Deltrex as a new user walks it: the main window logged in to the simulated back end with every
// page the rights offer, each page brought up as the user brings it up, and the dialogs its
// buttons open, checked for what a user would see wrong.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QStackedWidget>
#include <QTabWidget>

#include <iostream>
#include <algorithm>
#include <set>

#include "onlinetrade/main/tests/window_back_end.h"
#include "onlinetrade/widgets/new_list.h"
#include "platform/dialogs.h"
#include "platform/menu.h"
#include "platform/modal_form.h"
#include "platform/msgbox.h"
#include "platform/process.h"
#include "platform/shell_open.h"
#include "platform/testing/walk_menus.h"
#include "platform/testing/window_walk.h"

namespace deltrex {
namespace {

using plat::testing::WalkException;
using plat::testing::WalkFault;
using plat::testing::WalkOptions;
using plat::testing::WalkReport;
namespace rule = plat::testing::walk_rule;

class DeltrexWalk : public ::testing::Test, protected testing::WindowBackEnd {
 protected:
  // Every page of the main window's tab controls, pages inside pages included.
  static std::vector<QWidget*> Pages(TfrmMain& w) {
    std::vector<QWidget*> pages;
    for (QTabWidget* tabs : w.findChildren<QTabWidget*>())
      if (tabs->window() == &w)
        for (int i = 0; i < tabs->count(); ++i) pages.push_back(tabs->widget(i));
    return pages;
  }
  // The walk checks a window's own controls but not those on its tab pages (it takes a tab
  // widget's page stack for Qt's own part), so each page is brought up and checked as a unit
  // of its own, at each screen size.
  void CheckEveryPage(TfrmMain& w, WalkReport& report) {
    const std::vector<QWidget*> pages = Pages(w);
    for (const QSize& screen : WalkOptions().screens) {
      w.resize(screen);
      for (QWidget* page : pages) {
        if (!testing::BringToFront(page)) continue;
        Pump();
        QApplication::processEvents();
        WalkReport one;
        plat::testing::CheckWindow(*page, nullptr, one);
        Merge(one, report);
      }
    }
  }
  // The buttons of every page that open a dialog or window, pressed as the user presses them
  // (never one that sends or cancels an order, moves money, locks, logs out or ends the
  // program); what they open is checked against the main window and closed, every box answered
  // with No or Cancel.
  void PressPageButtons(TfrmMain& w, WalkReport& report) {
    const std::vector<QWidget*> pages = Pages(w);
    auto check = [&](QWidget& opened) {
      QApplication::processEvents();
      WalkReport one;
      plat::testing::CheckWindow(opened, &w, one);
      Merge(one, report);
      ++report.windows;
      if (std::find(report.windowNames.begin(), report.windowNames.end(), opened.windowTitle().toStdString()) ==
          report.windowNames.end())
        report.windowNames.push_back(opened.windowTitle().toStdString());
    };
    auto forms = plat::SetModalFormResponder([&](QDialog& form) {
      check(form);
      return plat::mrCancel;
    });
    auto boxes = plat::SetMessageBoxResponder([](const plat::MessageBoxRequest& r) {
      return (r.flags & 0xF) == plat::MB_OK ? plat::IDOK : (r.flags & 0xF) == plat::MB_YESNO ? plat::IDNO : plat::IDCANCEL;
    });
    auto popups = plat::SetPopupMenuResponder([](const plat::PopupMenuRequest&) { return 0u; });
    auto commons = plat::SetCommonDialogResponder([](plat::CommonDialogRequest&) { return false; });
    plat::testhooks::SetDesktopOpener([](const std::string&) { return false; });
    plat::testhooks::SetProcessStarter([](const std::string&, const std::vector<std::string>&) { return 0; });
    // A dialog run past the platform's modal forms would wait for a click: check it and close it.
    QTimer watchdog;
    QObject::connect(&watchdog, &QTimer::timeout, [&] {
      if (QWidget* modal = QApplication::activeModalWidget()) {
        watchdog.stop();
        check(*modal);
        if (auto* d = qobject_cast<QDialog*>(modal)) d->reject();
        else modal->close();
        watchdog.start();
      }
    });
    watchdog.start(100);
    std::set<QPushButton*> pressed;
    for (QWidget* page : pages) {
      if (!testing::BringToFront(page)) continue;
      QApplication::processEvents();
      for (QPushButton* b : page->findChildren<QPushButton*>()) {
        if (pressed.count(b) || !b->isVisible() || !b->isEnabled() || qobject_cast<QDialogButtonBox*>(b->parentWidget()) ||
            NeverPressed(b->text()))
          continue;
        pressed.insert(b);
        std::set<QWidget*> before;
        for (QWidget* t : QApplication::topLevelWidgets())
          if (t->isVisible()) before.insert(t);
        b->click();
        ++report.pressed;
        Pump();
        QApplication::processEvents();
        for (QWidget* t : QApplication::topLevelWidgets()) {
          if (!t->isVisible() || before.count(t) || t->windowType() == Qt::Popup || t->windowType() == Qt::ToolTip) continue;
          QPointer<QWidget> opened(t);
          check(*t);
          if (opened) opened->close();
        }
        testing::BringToFront(page);
      }
    }
    plat::testhooks::SetProcessStarter({});
    plat::testhooks::SetDesktopOpener({});
    plat::SetCommonDialogResponder(std::move(commons));
    plat::SetPopupMenuResponder(std::move(popups));
    plat::SetMessageBoxResponder(std::move(boxes));
    plat::SetModalFormResponder(std::move(forms));
  }
  // The window's own popup menus (the order lists' and the tray's), opened as the user opens them:
  // each closes on Esc and runs its items by Enter and by their letters.
  // Returns the items their keys ran.
  std::set<QString> CheckPopupMenus(TfrmMain& w, WalkReport& report) {
    std::set<QString> ran;
    for (QMenu* menu : w.findChildren<QMenu*>()) {
      if (menu->parentWidget() != &w) continue;
      plat::testing::MenuKeyWalk walk{
          [](const QAction& a) {
            for (const QString& never : plat::testing::kNeverPressed)
              if (a.text().contains(never)) return false;
            return !NeverPressed(a.text());
          },
          [this](const QString&, const std::function<void()>& act) {
            act();
            Pump();
          },
          [&](const std::string& detail) {
            report.faults.push_back({w.windowTitle().toStdString(), menu->objectName().toStdString(), rule::kMenuKeys, detail});
          }};
      ran.merge(plat::testing::CheckMenuKeys(*menu, walk));
      ++report.pressed;
    }
    return ran;
  }
  static bool NeverPressed(const QString& text) {
    static const char* const kNever[] = {"确认", "下单", "撤单", "撤消", "撤销", "预约取款", "预约取消", "发送",
                                         "锁", "退出", "注销", "恢复", "切换", "转帐", "登录"};
    for (const char* never : kNever)
      if (text.contains(QString::fromUtf8(never))) return true;
    return false;
  }
  static void Merge(const WalkReport& from, WalkReport& into) {
    into.windows += from.windows;
    into.widgets += from.widgets;
    into.pressed += from.pressed;
    into.keys += from.keys;
    into.keyed += from.keyed;
    if (from.keySeed) into.keySeed = from.keySeed;
    for (const std::string& n : from.windowNames)
      if (std::find(into.windowNames.begin(), into.windowNames.end(), n) == into.windowNames.end())
        into.windowNames.push_back(n);
    for (const WalkFault& f : from.faults) {
      bool known = false;
      for (const WalkFault& g : into.faults)
        known = known || (g.window == f.window && g.object == f.object && g.rule == f.rule);
      if (!known) into.faults.push_back(f);
    }
  }

  // The key pass over the main window: the window whole with what its items open, then each
  // page brought to front and keyed on its own (a page's controls are only reachable while it is
  // in front). Keys answered by the back end as the user's requests are.
  WalkReport KeyWalk(TfrmMain& w, unsigned seed) {
    WalkReport total;
    WalkOptions options;
    options.keys = true;
    options.keySeed = seed;
    options.visited = [this](QWidget&) { Pump(); };
    options.keyed = [this](QWidget&) { Pump(); };
    options.skipKey = SendsOrEnds;
    Merge(plat::testing::WalkWindow(w, options), total);
    options.depth = 0;
    options.screens = {options.screens.front()};
    options.randomKeys = 100;
    for (QWidget* page : Pages(w)) {
      if (!testing::BringToFront(page) || !page->isVisible()) continue;
      Pump();
      options.keySeed = ++seed;
      options.keysWithin = page;
      Merge(plat::testing::WalkWindow(w, options), total);
    }
    return total;
  }
  // Keys that send an order or a transfer, or lock or leave the window, where the walk cannot
  // tell it by a button's text.
  static bool SendsOrEnds(const QWidget& control, int key, Qt::KeyboardModifiers) {
    (void)control;
    (void)key;
    return false;
  }
  // A working buy below the market and a buy that fills at once: an order, a trade and a holding.
  void FillTheBook() {
    const sim::deltrex::Contract* c = sim::deltrex::FirstCopper(book);
    ASSERT_NE(c, nullptr);
    for (double price : {c->last - 5 * c->tick, c->ask + 2 * c->tick}) {
      sim::deltrex::Order o;
      o.client = 10001;
      o.code = c->code;
      o.side = '1';
      o.open_close = '1';
      o.price = price;
      o.amount = 2;
      const sim::deltrex::Book::Placed placed = book.Place(o, "093000");
      ASSERT_GT(placed.order_no, 0) << placed.error;
    }
  }

  testing::UnhurriedClock clock;
};

const std::vector<WalkException> kAllowed = {
    {"", "MoveLabel", rule::kTextCut,
     "the status bar's marquee runs its key help through its narrow panel one character at a time: "
     "the rest of the text is meant to be out of view"},
};

TEST_F(DeltrexWalk, EveryPageAndDialogAsANewUserMeetsThem) {
  TfrmMain& w = OpenWithEveryPage();
  WalkOptions options;
  options.visited = [this](QWidget&) { Pump(); };
  WalkReport report = plat::testing::WalkWindow(w, options);
  CheckEveryPage(w, report);
  PressPageButtons(w, report);
  EXPECT_TRUE(CheckPopupMenus(w, report).count(QString::fromUtf8("显示主窗口"))) << "the tray's menu";
  std::cout << plat::testing::Describe(report);
  for (const std::string& name : report.windowNames) std::cout << "  window: " << name << "\n";
  EXPECT_TRUE(plat::testing::NoFaultsBut(report, kAllowed));
}

// Faults the key pass may report, each with why it stands.
const std::vector<WalkException> kKeysAllowed = {
    {"", "MoveLabel", rule::kTextCut, kAllowed[0].reason},
};

// Every control of every page keyed as a user keys it, with the lists empty; no key sends an order.
TEST_F(DeltrexWalk, KeysOnEveryPageWithEmptyLists) {
  TfrmMain& w = OpenWithEveryPage();
  const std::size_t orders = book.Orders().size();
  WalkReport report = KeyWalk(w, 1);
  std::cout << plat::testing::Describe(report);
  EXPECT_TRUE(plat::testing::NoFaultsBut(report, kKeysAllowed));
  EXPECT_EQ(book.Orders().size(), orders);
}

// The same with an order, a trade and a holding in the lists.
TEST_F(DeltrexWalk, KeysOnEveryPageWithFilledLists) {
  FillTheBook();
  ASSERT_FALSE(HasFatalFailure());
  TfrmMain& w = OpenWithEveryPage();
  for (int i = 0; i < 12; ++i) {
    w.TmrSystemTimer();
    Pump();
  }
  w.SyncFromModel();
  ASSERT_NE(w.List(FrameList::Orders), nullptr);
  ASSERT_GE(w.List(FrameList::Orders)->Lines().size(), 2u);
  const std::size_t orders = book.Orders().size();
  WalkReport report = KeyWalk(w, 1001);
  std::cout << plat::testing::Describe(report);
  EXPECT_TRUE(plat::testing::NoFaultsBut(report, kKeysAllowed));
  EXPECT_EQ(book.Orders().size(), orders);
}

// The tickets laid out across (the stored show style) meet the user on every page as well; the
// dialogs are the same in either style.
TEST_F(DeltrexWalk, EveryPageInTheHorizontalTicketStyle) {
  dir.Write("10001/HalvixNormal.ini", "[FormSize]\r\nEntrustStyle=1\r\n");
  TfrmMain& w = OpenWithEveryPage();
  ASSERT_TRUE(w.findChild<QWidget*>("pnlHintV")->isVisible());
  WalkOptions options;
  options.visited = [this](QWidget&) { Pump(); };
  WalkReport report = plat::testing::WalkWindow(w, options);
  CheckEveryPage(w, report);
  std::cout << plat::testing::Describe(report);
  EXPECT_TRUE(plat::testing::NoFaultsBut(report, kAllowed));
}

}  // namespace
}  // namespace deltrex
