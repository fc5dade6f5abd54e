// The list windows' panels on screen over the real windows and a fake engine: the filter bar a
// trader types an account range into, its buttons by window and login, the filter text with its
// clear button, the footer line and the reload gauge.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "orderclient/windows/funds_window.h"
#include "orderclient/windows/list_panels.h"
#include "orderclient/windows/orders_window.h"
#include "orderclient/windows/tests/list_fakes.h"

namespace corvord::list_test {
namespace {

// Runs real list windows with their panels inside a shown Qt widget and works them as a trader
// would, with key events and button clicks. Open builds the window, makes its panels, lays both
// out and runs the show steps; tests then read the panels and the grid. Data must be in the
// engine's tables before the step that loads it, that is before Open or before a reload.
class ListPanelsTest : public ListTest {
 protected:
  void Funds(const std::string& account) {
    TMoney m;
    m.Key = m.UserNO = account;
    engine.Tables().Funds.Store(account, m);
  }
  // Runs after TearDown but before the base class releases engine and host, which the window still
  // refers to. A test that never called Open has nothing to take down.
  ~ListPanelsTest() override {
    // As in the main window: the panels go before the window, the window before its grids' host.
    if (form_) DeleteListPanels(*form_, panels_);
    form_.reset();
  }
  // The window with its panels around its grid in a shown, active top-level widget, after its show
  // steps.
  template <class Window>
  Window& Open() {
    auto owned = std::make_unique<Window>(engine, host);
    Window& form = *owned;
    // The fixture owns the window from here; the typed reference stays valid until the destructor,
    // as only the pointer moves.
    form_ = std::move(owned);
    auto* layout = new QVBoxLayout(&top);
    ListPanels& p = panels_ = MakeListPanels(form, &top);
    layout->addWidget(p.bar);
    for (plat::TreeList* g : form.Grids()) layout->addWidget(g);
    layout->addWidget(p.footer);
    layout->addWidget(p.filterText);
    layout->addWidget(p.gauge);
    // Shown and activated before the window's own show steps, because Qt reports a focus widget
    // only within the active window.
    top.show();
    QApplication::setActiveWindow(&top);
    // Set before DoShow, so a window that asks the host for the current list during its show steps
    // finds itself.
    host.current = &form;
    form.DoShow();
    return form;
  }
  // Sends one key press per character straight to the widget, whether or not it has the focus. The
  // key code is that of the capital, but the text stays as typed, so any change to upper case is
  // the field's own doing. Meant for plain ASCII.
  static void Type(QWidget* w, const char* text) {
    for (const char* c = text; *c; ++c) {
      QKeyEvent e(QEvent::KeyPress, QChar(*c).toUpper().unicode(), Qt::NoModifier, QString(QChar(*c)));
      QApplication::sendEvent(w, &e);
    }
  }
  static void Enter(QWidget* w) {
    QKeyEvent e(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r");
    QApplication::sendEvent(w, &e);
  }
  QWidget top;
  std::unique_ptr<TFatherForm> form_;
  ListPanels panels_;
};

TEST_F(ListPanelsTest, TraderFundsBarTakesAnAccountRangeByKeys) {
  for (const char* a : {"000100", "000150", "000200"}) Funds(a);
  TMoneyFind_Form& f = Open<TMoneyFind_Form>();
  const ListPanels& p = panels_;
  TfamQueryBarView& bar = *p.bar;
  ASSERT_TRUE(bar.isVisible());
  EXPECT_FALSE(bar.btnQuery->isVisibleTo(&bar)) << "the funds bar only reloads";
  EXPECT_FALSE(bar.btnStat->isVisibleTo(&bar));
  EXPECT_TRUE(bar.sbtnRef->isVisibleTo(&bar));
  EXPECT_EQ(bar.sbtnRef->text().toStdString(), "刷新(R)");
  EXPECT_EQ(QApplication::focusWidget(), bar.edQuery) << "the show puts the trader in the start account";

  // Twenty characters go in; the A and the first fifteen digits remain.
  Type(bar.edQuery, "a0123456789012345678");
  EXPECT_EQ(bar.edQuery->text().toStdString(), "A012345678901234") << "upper case, at most 16";
  bar.edQuery->clear();
  Type(bar.edQuery, "000150");
  Enter(bar.edQuery);
  // An assertion that stops the test, since the steps below rely on the focus having moved.
  ASSERT_EQ(QApplication::focusWidget(), bar.edQuery2) << "Enter in the start account moves on";
  EXPECT_EQ(bar.edQuery2->text().toStdString(), "000150") << "the end account starts as the start account";
  // Typed keys add to what is there, so the copied start account has to go first.
  bar.edQuery2->clear();
  Type(bar.edQuery2, "000199");
  Enter(bar.edQuery2);
  // The total row stays on top of the filtered rows; 000100 lies below the range and 000200 above
  // it.
  EXPECT_EQ(ColumnTexts(f.dxTreeList(), "dxUserNo"), (std::vector<std::string>{"资金合计", "000150"}));
  EXPECT_TRUE(p.filterText->isVisible());
  EXPECT_EQ(p.filterText->lbFilter->text().toStdString(), "起始帐号＝000150；终止帐号＝000199；");

  // Stored behind the window's back, so it shows only after a reload, and above 000150 because
  // accounts run downwards.
  Funds("000180");
  bar.sbtnRef->click();
  EXPECT_EQ(ColumnTexts(f.dxTreeList(), "dxUserNo"), (std::vector<std::string>{"资金合计", "000180", "000150"}))
      << "刷新 reloads within the range";

  p.filterText->btnClear->click();
  EXPECT_FALSE(p.filterText->isVisible());
  // Four accounts and the total row.
  EXPECT_EQ(f.dxTreeList().RowCount(), 5) << "the clear button shows every account again";
}

TEST_F(ListPanelsTest, PersonalLoginShowsNoBar) {
  // Must precede Open, where the bar is made and shown for the login.
  engine.userType = '8';
  Funds("80001");
  TMoneyFind_Form& f = Open<TMoneyFind_Form>();
  const ListPanels& p = panels_;
  EXPECT_FALSE(p.bar->isVisible());
  EXPECT_FALSE(p.filterText->isVisible()) << "no filter, no filter text";
  EXPECT_FALSE(p.footer->isVisible());
}

TEST_F(ListPanelsTest, QueryButtonFiltersTheOrders) {
  // Only the second order passes both filters: the first is a buy, and the third belongs to an
  // account past 000200.
  engine.AddOrder("000001", "2", '1', '1', 3, "SR905", "000150");
  engine.AddOrder("000002", "2", '3', '1', 4, "SR905", "000150");
  engine.AddOrder("000003", "2", '3', '1', 5, "SR905", "000300");
  TDownList_Form& w = Open<TDownList_Form>();
  const ListPanels& p = panels_;
  TfamQueryBarView& bar = *p.bar;
  EXPECT_TRUE(bar.btnQuery->isVisibleTo(&bar) && bar.btnStat->isVisibleTo(&bar));
  EXPECT_FALSE(bar.sbtnRef->isVisibleTo(&bar));
  bar.edQuery2->setFocus();
  bar.edQuery2->clear();
  Type(bar.edQuery2, "000200");
  // Queued before the click, because the dialog is answered while the click is handled.
  host.queries.push_back(QueryChoice{0, "", 2, 0, ""});   // 卖出
  bar.btnQuery->click();
  EXPECT_EQ(ColumnTexts(w.dxTreeList(), "dxOrderNo"), (std::vector<std::string>{"000003", "000002"}))
      << "the dialog's choice applies; the typed range waits for Enter or 统计";
  bar.btnStat->click();
  EXPECT_EQ(ColumnTexts(w.dxTreeList(), "dxOrderNo"), std::vector<std::string>{"000002"})
      << "统计 applies the typed range first";
  // The one message is the statistics; applying the query produced none.
  ASSERT_EQ(host.informed.size(), 1u);
  EXPECT_EQ(p.filterText->lbFilter->text().toStdString(), w.FilterLabel());
  // A test for the beginning only, so the direction's dictionary text need not be spelled out.
  EXPECT_EQ(w.FilterLabel().rfind("终止帐号＝000200；买卖＝", 0), 0u);
}

TEST_F(ListPanelsTest, FooterAndGaugeFollowTheWindow) {
  TMoneyFind_Form& f = Open<TMoneyFind_Form>();
  const ListPanels& p = panels_;
  int asked = 0;
  // Numbers each request for the text, which makes the footer show how often it was asked: hiding
  // it is the first, the reload the second, showing it the third.
  f.OnGatFooterText = [&asked](std::string& text) { text = "第" + std::to_string(++asked) + "次"; };
  f.ShowFooter(false);
  EXPECT_FALSE(p.footer->isVisible());
  f.RefreshData();
  EXPECT_EQ(p.footer->lbFooter->text().toStdString(), "第2次") << "the text follows every reload, also hidden";
  f.ShowFooter(true);
  EXPECT_TRUE(p.footer->isVisible());
  EXPECT_EQ(p.footer->lbFooter->text().toStdString(), "第3次");

  f.SetGaugeVisible(true);
  // Beyond the 100 a progress bar starts with, so the value can only come from this call.
  f.SetGaugeMax(200);
  f.SetGaugeProgress(50);
  EXPECT_TRUE(p.gauge->isVisible());
  EXPECT_EQ(p.gauge->maximum(), 200);
  EXPECT_EQ(p.gauge->value(), 50);
  f.SetGaugeVisible(false);
  EXPECT_FALSE(p.gauge->isVisible());
}

}  // namespace
}  // namespace corvord::list_test
