// zenterm's trading panel logged in to the simulated trade back end through the real trading
// library, as a new user meets it on a 1600x1000 and a 1024x768 screen: the order panel's message
// line shows whole, the lists paint the room right of their last column in their background, the
// query page fills its place.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QTreeWidget>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "analysis/controls/xp_list_view.h"
#include "analysis/trading/contract_table.h"
#include "analysis/trading/trade_list_views.h"
#include "analysis/trading/trade_panel.h"
#include "analysis/trading/trade_query_page_widgets.h"
#include "demo/demo_trade_settings.h"
#include "demo/tests/end_to_end_fixture.h"
#include "sim/trade_codec.h"
#include "sim/trade_server.h"

namespace zenterm {
namespace {

const QSize kScreens[] = {{1600, 1000}, {1024, 768}};

class TradingPanelLoggedIn : public EndToEndLoggedIn {
 protected:
  void SetUp() override {
    EndToEndLoggedIn::SetUp();
    if (HasFatalFailure()) return;
    sim::TradeServerOptions opt;
    sim::TradeAccount account{"10001", "246810"};
    account.demoBook = true;
    opt.accounts.push_back(account);
    trade_ = std::make_unique<sim::TradeServer>(server_->Model(), server_->Log(), opt);
    ASSERT_TRUE(trade_->Start(0));
    DemoTradeServer settings;
    settings.port = trade_->Port();
    settings.publicKeyHex = sim::ToHex(trade_->PublicKeyDer());
    settings.tagHex = sim::ToHex(trade_->Tag());
    std::string error;
    ASSERT_TRUE(WriteTradeSettings(root_, settings, &error)) << error;
  }
  void TearDown() override {
    if (trade_) trade_->Stop();
    EndToEndLoggedIn::TearDown();
  }

  // Logs the demo account in through the login page and, once the demo book is in the lists,
  // calls look with the frame and the panel every 20 ms until it returns true.
  std::string RunTrading(const std::function<bool(TMFrame&, TTradePanel&)>& look) {
    bool typed = false;
    return RunLoggedIn([&](TMFrame& frame, TMultiViewMain&) {
      auto* panel = dynamic_cast<TTradePanel*>(frame.Trading());
      if (!panel || !panel->Widget()->isVisible() || panel->ServerCount() == 0) return false;
      if (!typed) {
        panel->SetText(TradeCtl::XPEdit4, "10001");
        for (char digit : std::string("246810")) {
          panel->XPEdit5Enter();
          panel->XPButton7Click(int(panel->KeypadDigits().find(digit)));
        }
        panel->XPButton5Click();
        typed = true;
        return false;
      }
      switch (panel->State()) {
        case kStateStatement:
        case kStateCustomerText:
        case kStateBrokerNote:
        case kStateNotice:
          panel->XPButton19Click();
          return false;
        case kStateLoggedOut:
          return panel->LoginFieldsEnabled();   // the login ended on its page
        default:
          break;
      }
      if (panel->State() < kStateTrading || panel->tables.positions.GetCount() == 0 ||
          panel->Lists().XPListView1().ItemCount() == 0 || panel->Lists().XPListView2().ItemCount() == 0)
        return false;
      return look(frame, *panel);
    });
  }

  // The main window as maximised on the screen, laid out.
  static void ShowOn(TMFrame& frame, QSize screen) {
    frame.Widget()->resize(screen);
    plat::testing::PumpFor(30);
  }

  std::unique_ptr<sim::TradeServer> trade_;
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
    if (!box || !line || !panel1012->isVisible() || TradableContracts().Count() == 0) return false;
    const auto leaveWith = [&](const std::string& code) {
      box->setFocus();
      box->setEditText(QString::fromStdString(code));
      emit box->lineEdit()->editingFinished();
    };
    const std::string text = line->text().toStdString();
    switch (step) {
      case 0:
        leaveWith(std::string(TradableContracts().Data()[0].ContractCode,
                              strnlen(TradableContracts().Data()[0].ContractCode, 8)));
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
    TradeListViews& lists = panel.Lists();
    struct Page {
      TXPListView* list;
      int node;
      const char* name;
    };
    for (Page page : {Page{&lists.XPListView1(), 1, "orders"}, Page{&lists.XPListView2(), 2, "trades"},
                      Page{&lists.XPListView3(), 3, "positions"}}) {
      TXPListView* list = page.list;
      const std::string name = page.name;
      panel.XPTreeView1Change(page.node);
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
      panel.XPTreeView1Change(0);
      panel.XPTreeView1Change(5);
      plat::testing::PumpFor(30);
      const QueryPageWidgets& page = panel.QueryPage();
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

}  // namespace
}  // namespace zenterm
