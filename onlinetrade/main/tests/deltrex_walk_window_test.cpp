// Deltrex as a new user walks it: the main window logged in to the simulated back end with every
// page the rights offer, each page brought up as the user brings it up, and the dialogs its
// buttons open, checked for what a user would see wrong.
#include <gtest/gtest.h>

#include <QApplication>
#include <QStackedWidget>
#include <QTabWidget>

#include <iostream>
#include <set>

#include "onlinetrade/main/tests/window_back_end.h"
#include "platform/clock.h"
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
  // The user takes a couple of seconds over each page: no page switch is refused as too fast.
  DeltrexWalk() { plat::SetTickCountSource([this] { return now += 2000; }); }
  ~DeltrexWalk() override {
    if (window) window->FormClose();
    window.reset();
    plat::SetTickCountSource(nullptr);
  }
  // Brings the page to the front as the user does, by its tab and the tabs above it; false when
  // a tab on the way is not offered.
  static bool BringToFront(QWidget* page) {
    for (QWidget* child = page; child && child->parentWidget(); child = child->parentWidget()) {
      auto* stack = qobject_cast<QStackedWidget*>(child->parentWidget());
      auto* tabs = stack ? qobject_cast<QTabWidget*>(stack->parentWidget()) : nullptr;
      if (!tabs) continue;
      const int index = tabs->indexOf(child);
      if (index < 0 || !tabs->isTabVisible(index)) return false;
      tabs->setCurrentIndex(index);
    }
    return true;
  }
  // The walk checks a window's own controls but not those on its tab pages (it takes a tab
  // widget's page stack for Qt's own part), so each page is brought up and checked as a unit
  // of its own, at each screen size.
  void CheckEveryPage(TfrmMain& w, WalkReport& report) {
    std::vector<QWidget*> pages;
    for (QTabWidget* tabs : w.findChildren<QTabWidget*>())
      if (tabs->window() == &w)
        for (int i = 0; i < tabs->count(); ++i) pages.push_back(tabs->widget(i));
    for (const QSize& screen : WalkOptions().screens) {
      w.resize(screen);
      for (QWidget* page : pages) {
        if (!BringToFront(page)) continue;
        Pump();
        QApplication::processEvents();
        WalkReport one;
        plat::testing::CheckWindow(*page, nullptr, one);
        Merge(one, report);
      }
    }
  }
  static void Merge(const WalkReport& from, WalkReport& into) {
    into.windows += from.windows;
    into.widgets += from.widgets;
    into.pressed += from.pressed;
    for (const WalkFault& f : from.faults) {
      bool known = false;
      for (const WalkFault& g : into.faults)
        known = known || (g.window == f.window && g.object == f.object && g.rule == f.rule);
      if (!known) into.faults.push_back(f);
    }
  }

  std::uint32_t now = 1000000;
};

const std::vector<WalkException> kAllowed = {
    {"", "MoveLabel", rule::kTextCut,
     "the status bar's marquee runs its key help through its narrow panel one character at a time: "
     "the rest of the text is meant to be out of view"},
};

TEST_F(DeltrexWalk, EveryPageAndDialogAsANewUserMeetsThem) {
  op.ClientKindText = "123456";
  op.ShowQuotes = true;
  op.LoginFlag5 = true;      // bank transfer
  op.LoginField23 = "1";     // scheduled withdrawal
  TfrmMain& w = Open();
  w.show();
  Pump();

  WalkOptions options;
  options.visited = [this](QWidget&) { Pump(); };
  WalkReport report = plat::testing::WalkWindow(w, options);
  CheckEveryPage(w, report);
  std::cout << plat::testing::Describe(report);
  EXPECT_TRUE(plat::testing::NoFaultsBut(report, kAllowed));
}

}  // namespace
}  // namespace deltrex
