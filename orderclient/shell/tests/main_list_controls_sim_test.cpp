// The list windows' own controls in the main window against the simulated trade server: the tab
// sets with their buttons and hint, and the popup items a trader reaches them by.
#include <gtest/gtest.h>

#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QTabBar>
#include <QToolButton>

#include <cstdio>

#include "orderclient/share/global.h"
#include "orderclient/shell/tests/main_window_sim.h"
#include "orderclient/windows/closes_window.h"
#include "orderclient/windows/fills_window.h"
#include "orderclient/windows/general_query_window.h"
#include "orderclient/windows/local_orders_window.h"
#include "orderclient/windows/positions_window.h"
#include "platform/dialogs.h"
#include "platform/menu.h"

namespace corvord {
namespace {

using plat::testing::PumpUntil;

// Resolves the column name once, then compares whole cell texts, so "12" doesn't match "123". An
// empty grid gives false, which lets callers poll it until a row arrives.
bool GridHas(plat::TreeList& grid, const char* column, const std::string& text) {
  const int c = grid.ColumnByName(column);
  for (int r = 0; r < grid.RowCount(); ++r)
    if (grid.Cell(r, c) == text) return true;
  return false;
}

// Fixture whose helpers share one piece of state: Open stores the pane of the window it opened,
// and Tabs and Control search inside that pane. A test must therefore call Open first, and after a
// second Open the same helpers look at the newer window.
class MainListControlsSim : public testing::MainWindowSim {
 protected:
  void TearDown() override {
    // The configuration is global and outlives the fixture, so a test that switches the setting
    // would otherwise pass it on to the next one.
    Global().Config.ClickFillsTicket = clickFills_;
    MainWindowSim::TearDown();
  }
  // Opens the list window by its main-window action; its pane holds the window's own controls.
  template <class W>
  W* Open(const char* action, ListKind kind) {
    // EXPECT rather than ASSERT, because gtest's fatal assertions need a function returning void.
    // Callers check the returned pointer themselves.
    EXPECT_TRUE(main->Execute(action));
    // The cast is unchecked: W has to be the class that belongs to `kind`, or the returned pointer
    // is wrong without any failure here.
    auto* w = static_cast<W*>(kit->ListWindow(kind));
    // The pane is found by its object name, which equals the window's Name(). When there is no
    // window, `pane` keeps its former value, so tests stop on a null window before using Tabs or
    // Control.
    if (w) pane = main->findChild<TListPane*>(QString::fromStdString(w->Name()));
    return w;
  }
  QTabBar* Tabs() { return pane ? pane->findChild<QTabBar*>("TabSet") : nullptr; }
  template <class C>
  C* Control(const char* name) {
    return pane ? pane->findChild<C*>(name) : nullptr;
  }
  // The grid's popup as offered; choosing `item` (when given) runs it.
  std::vector<std::string> Popup(plat::TreeList& grid, const std::string& item = {}) {
    // Answers the popup through a responder instead of showing it. The emit must run the menu
    // before it returns, since the former responder is put back on the next line. That restoring
    // also matters because the lambda refers to locals of this call.
    std::vector<std::string> texts;
    auto previous = plat::SetPopupMenuResponder([&](const plat::PopupMenuRequest& req) -> plat::UINT {
      // Separators and other items without text are dropped, and the key name after the tab is cut
      // off: "批量撤单\tShift+Ctrl+Del" is stored as "批量撤单". Without a tab, find gives npos and substr
      // keeps the whole text.
      for (const auto& i : req.items)
        if (!i.text.empty()) texts.push_back(i.text.substr(0, i.text.find('\t')));
      // 0 answers that nothing was chosen, so a call without `item` just lists the menu.
      return item.empty() ? 0 : req.IdOf(item);
    });
    emit grid.customContextMenuRequested(QPoint(2, 2));
    plat::SetPopupMenuResponder(previous);
    return texts;
  }
  static bool Offers(const std::vector<std::string>& texts, const std::string& t) {
    return std::find(texts.begin(), texts.end(), t) != texts.end();
  }
  // A buy at the upper limit fills at once.
  std::string FillingPrice() {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", server->GetMarket().QuoteOf(code).limit_up);
    return text;
  }
  std::size_t Count(std::uint32_t request) {
    // Copied into a local so that begin and end belong to the same sequence.
    const auto r = Received();
    return std::count(r.begin(), r.end(), request);
  }

  TListPane* pane = nullptr;

 private:
  // Read when the fixture is constructed, before the test body runs; gtest builds a new fixture
  // for each test, so this is the value TearDown has to put back.
  bool clickFills_ = Global().Config.ClickFillsTicket;
};

TEST_F(MainListControlsSim, PositionsTabsShowOneViewWithItsOwnItems) {
  auto* w = Open<TAllHoldFind_Form>("actAllHold", ListKind::Positions);
  ASSERT_NE(w, nullptr);
  QTabBar* tabs = Tabs();
  ASSERT_NE(tabs, nullptr);
  ASSERT_EQ(tabs->count(), 2);
  EXPECT_EQ(tabs->tabText(0), " 合计 ");
  EXPECT_EQ(tabs->currentIndex(), w->TabIndex());
  TicketOrder(FillingPrice());
  ASSERT_TRUE(PumpUntil([&] { return GridHas(w->dxTreeList(), "dxCommodity", code); }, 15000));
  // The sum view in front holds the lot bought while the detail view was shown.
  tabs->setCurrentIndex(0);
  EXPECT_EQ(w->TabIndex(), 0);
  EXPECT_FALSE(w->dxTreeListSum().isHidden());
  EXPECT_TRUE(w->dxTreeList().isHidden());
  // Checked without pumping: the sum grid must hold the lot as soon as its tab is in front, not
  // after some later message.
  EXPECT_TRUE(GridHas(w->dxTreeListSum(), "dxSCommodity", code));
  auto sumItems = Popup(w->dxTreeListSum());
  for (const char* t : {"启用止损止盈", "禁用止损止盈", "页脚"}) EXPECT_TRUE(Offers(sumItems, t)) << t;
  EXPECT_FALSE(Offers(sumItems, "查询"));
  Popup(w->dxTreeListSum(), "页脚");
  EXPECT_TRUE(w->FootChecked);
  EXPECT_FALSE(pane->Panels().footer->isHidden());
  tabs->setCurrentIndex(1);
  EXPECT_TRUE(w->dxTreeListSum().isHidden());
  auto detailItems = Popup(w->dxTreeList());
  EXPECT_TRUE(Offers(detailItems, "查询"));
  for (const char* t : {"启用止损止盈", "页脚"}) EXPECT_FALSE(Offers(detailItems, t)) << t;
  // "刷新盈亏" writes the profits again.
  auto* ref = Control<QToolButton>("btnRef");
  ASSERT_NE(ref, nullptr);
  EXPECT_EQ(ref->text(), "刷新盈亏");
  plat::TreeList& detail = w->dxTreeList();
  const int diff = detail.ColumnByName("dxPriceDiff");
  // Blanks the cell first, so that a text found after the click can have come from the click
  // alone; no messages are pumped in between. Row 0 exists because the wait above found the lot in
  // this grid.
  detail.Model().SetCell(0, diff, "");
  ref->click();
  EXPECT_FALSE(detail.Cell(0, diff).empty());
  EXPECT_EQ(server->Violations(), 0);
}

// Whether the widget, as drawn, shows blue text.
bool DrawnBlue(QWidget& w) {
  // Renders the widget to an image and looks for one clearly blue pixel, so the test covers the
  // colour really painted and not a style setting. One pixel is enough, as smoothed glyph edges
  // blend with the background.
  const QImage img = w.grab().toImage();
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) {
      const QColor c = img.pixelColor(x, y);
      // Red and green must be low as well: (0, 0, 255) counts, while white (255, 255, 255) has
      // enough blue but fails on red.
      if (c.blue() > 150 && c.red() < 90 && c.green() < 90) return true;
    }
  return false;
}

// The fills and the general query windows keep their tab sets under the grids, with the views'
// captions as given and the hint and "刷 新" beside the tabs in blue.
TEST_F(MainListControlsSim, TabSetsSitUnderTheGridsWithBlueTextsBeside) {
  auto* fills = Open<TContractFind_Form>("actOkQuery", ListKind::Fills);
  ASSERT_NE(fills, nullptr);
  // Lets pending layout work finish before positions are read; until then the geometry may not be
  // the final one.
  plat::ProcessMessages();
  QTabBar* tabs = Tabs();
  ASSERT_NE(tabs, nullptr);
  ASSERT_EQ(tabs->count(), 4);
  EXPECT_EQ(tabs->tabText(0), " 合计 ");
  EXPECT_EQ(tabs->tabText(2), " 明细 ");
  plat::TreeList& grid = fills->FrontGrid();
  // Both positions are mapped into the pane to make them comparable. With a grid starting at y 30
  // and 200 high, the tabs must start below 130.
  EXPECT_GT(tabs->mapTo(pane, QPoint()).y(), grid.mapTo(pane, QPoint()).y() + grid.height() / 2) << "tabs above the grid";
  auto* hint = Control<QLabel>("stHint");
  ASSERT_NE(hint, nullptr);
  if (hint->text().isEmpty()) hint->setText("合计");   // something to draw
  EXPECT_TRUE(DrawnBlue(*hint));

  // Moves `pane` to the general query window, so the Control and Tabs calls below no longer search
  // the fills window.
  auto* query = Open<TfrmCurrentQuery>("actCurrentQuery", ListKind::GeneralQuery);
  ASSERT_NE(query, nullptr);
  plat::ProcessMessages();
  auto* ref = Control<QToolButton>("btnRef");
  ASSERT_NE(ref, nullptr);
  EXPECT_EQ(ref->text(), "刷 新");
  EXPECT_TRUE(DrawnBlue(*ref));
  ASSERT_NE(Tabs(), nullptr);
  EXPECT_GT(Tabs()->mapTo(pane, QPoint()).y(), query->dxTreeList().mapTo(pane, QPoint()).y());
}

// The closes and general query lists open with every column caption whole in its header.
TEST_F(MainListControlsSim, ListHeadersHoldTheirWholeCaptions) {
  auto* closes = Open<TCoverFind_Form>("actPlaneQuery", ListKind::Closes);
  ASSERT_NE(closes, nullptr);
  auto* query = Open<TfrmCurrentQuery>("actCurrentQuery", ListKind::GeneralQuery);
  ASSERT_NE(query, nullptr);
  for (plat::TreeList* grid : {&closes->dxTreeList(), &query->dxTreeList()}) {
    const int day = grid->ColumnByName("dxDayProfit");
    ASSERT_GE(day, 0);
    for (int c = 0; c < grid->model()->columnCount(); ++c) {
      // Qt reports width 0 for a hidden column, which would fail the comparison below.
      if (grid->isColumnHidden(c)) continue;
      // sectionSizeHint is the width the header needs for its caption: a hint of 80 fails a column
      // of 79.
      EXPECT_GE(grid->columnWidth(c), grid->horizontalHeader()->sectionSizeHint(c))
          << grid->model()->headerData(c, Qt::Horizontal).toString().toStdString();
    }
  }
}

// The orders list's popup names the keys of its items beside them, the Delete key included.
TEST_F(MainListControlsSim, OrdersPopupShowsTheItemsKeys) {
  auto* w = Open<TDownList_Form>("actConsignIfor", ListKind::Orders);
  ASSERT_NE(w, nullptr);
  std::vector<std::string> texts;
  // Sets its own responder instead of using Popup, which cuts off the very key names this test
  // compares.
  auto previous = plat::SetPopupMenuResponder([&](const plat::PopupMenuRequest& req) -> plat::UINT {
    for (const auto& i : req.items) texts.push_back(i.text);
    return 0;
  });
  emit w->dxTreeList().customContextMenuRequested(QPoint(2, 2));
  plat::SetPopupMenuResponder(previous);
  for (const char* item : {"撤单（选中）\tCtrl+Del", "批量撤单\tShift+Ctrl+Del", "批量改单\tShift+Ctrl+M"})
    EXPECT_TRUE(Offers(texts, item)) << item;
}

TEST_F(MainListControlsSim, DataExportProposesTheWindowsCaptionAndItsView) {
  auto* w = Open<TAllHoldFind_Form>("actAllHold", ListKind::Positions);
  ASSERT_NE(w, nullptr);
  std::vector<std::string> proposed;
  // Records the file name each dialog proposes. Requests without file data are passed over, and
  // both kinds are cancelled.
  auto previous = plat::SetCommonDialogResponder([&](plat::CommonDialogRequest& r) {
    if (r.file) proposed.push_back(r.file->file);
    return false;   // cancelled: nothing is written
  });
  QTabBar* tabs = Tabs();
  ASSERT_NE(tabs, nullptr);
  tabs->setCurrentIndex(0);
  Popup(w->dxTreeListSum(), "数据导出");
  tabs->setCurrentIndex(1);
  Popup(w->dxTreeList(), "数据导出");
  plat::SetCommonDialogResponder(std::move(previous));
  // Compares the whole list, so each export must open exactly one file dialog, in the order of the
  // calls: the sum view adds " 合计" to the caption, the detail view uses it bare.
  EXPECT_EQ(proposed, (std::vector<std::string>{w->Caption() + " 合计", w->Caption()}));
}

TEST_F(MainListControlsSim, PositionsSingleClickFillsTheTicketWhenSetSo) {
  auto* w = Open<TAllHoldFind_Form>("actAllHold", ListKind::Positions);
  ASSERT_NE(w, nullptr);
  TicketOrder(FillingPrice());
  plat::TreeList& detail = w->dxTreeList();
  ASSERT_TRUE(PumpUntil([&] { return GridHas(detail, "dxCommodity", code); }, 15000));
  TDownOrder_Form* t = kit->Ticket();
  for (bool on : {false, true}) {
    Global().Config.ClickFillsTicket = on;
    // Cleared on each pass, so a code left in the ticket can't pass for one filled by the click.
    // With the setting off the field must stay empty; with it on it must hold the code.
    t->ECode->clear();
    emit detail.clicked(detail.model()->index(0, 0));
    EXPECT_EQ(t->ECode->text().toStdString(), on ? code : "") << on;
  }
}

TEST_F(MainListControlsSim, GeneralQueryTabsRefreshAndOrderActions) {
  TicketOrder();
  ASSERT_TRUE(PumpUntil([&] { return OrdersListShows(code); }, 15000));
  auto* w = Open<TfrmCurrentQuery>("actCurrentQuery", ListKind::GeneralQuery);
  ASSERT_NE(w, nullptr);
  QTabBar* tabs = Tabs();
  ASSERT_NE(tabs, nullptr);
  ASSERT_EQ(tabs->count(), 3);
  EXPECT_EQ(tabs->tabText(2), " 平仓  ");
  plat::TreeList& grid = w->dxTreeList();
  // No wait here: the order was already in the orders list before the window opened, so the window
  // must load it while opening.
  ASSERT_EQ(grid.RowCount(), 1);
  auto items = Popup(grid);
  for (const char* t : {"刷新", "批量撤单", "撤单（选中）", "撤单（全部）", "埋单提交（全部）"})
    EXPECT_TRUE(Offers(items, t)) << t;
  // The item acts on the selected order, so the row is focused and selected before the popup is
  // run.
  grid.SetFocusedRow(0);
  grid.SelectRow(0);
  Popup(grid, "撤单（选中）");
  ASSERT_TRUE(PumpUntil([&] { return Count(0x22010u) == 1; }, 15000));
  // A snapshot: the cancelled state shows on "刷 新".
  const int status = grid.ColumnByName("dxOrderStatus");
  const std::string before = grid.Cell(0, status);
  auto* ref = Control<QToolButton>("btnRef");
  ASSERT_NE(ref, nullptr);
  EXPECT_EQ(ref->text(), "刷 新");
  // Clicks again on every poll. The cancel request reaching the server doesn't mean its result is
  // back, so a single early click could take a snapshot that still shows the old status.
  EXPECT_TRUE(PumpUntil([&] {
    ref->click();
    return grid.RowCount() == 1 && grid.Cell(0, status) != before;
  }, 15000));
  // The fills tab offers no order action.
  tabs->setCurrentIndex(1);
  EXPECT_EQ(w->TabIndex(), 1);
  items = Popup(grid);
  EXPECT_TRUE(Offers(items, "刷新"));
  EXPECT_FALSE(Offers(items, "批量撤单"));
  EXPECT_EQ(server->Violations(), 0);
}

TEST_F(MainListControlsSim, LocalOrdersPopupSelectsAndDeletesParkedOrders) {
  auto* w = Open<TLocalFind_Form>("actLocalOrder", ListKind::LocalOrders);
  ASSERT_NE(w, nullptr);
  plat::TreeList& grid = w->dxTreeList();
  auto items = Popup(grid);
  for (const char* t : {"撤单（选中）", "撤单（全部）", "埋单提交（选中）", "埋单提交（全部）", "全选"})
    EXPECT_TRUE(Offers(items, t)) << t;
  TDownOrder_Form* t = kit->Ticket();
  t->SetDirect("1");
  t->ECode->setText(QString::fromStdString(code));
  // setText moves no focus, so the step that follows leaving the code field is called by hand,
  // before volume and price are entered.
  t->CodeExit();
  t->EVol->setText("1");
  t->EPrice->setText(QString::fromStdString(price));
  t->SetOffset("1");
  t->btnEnterClick("btnAuto");
  ASSERT_TRUE(PumpUntil([&] { return grid.RowCount() == 1; }, 15000));
  Popup(grid, "全选");
  // The wait above left exactly one row, so selecting all must give one.
  EXPECT_EQ(grid.SelectedRows().size(), 1u);
  Popup(grid, "撤单（全部）");
  EXPECT_TRUE(PumpUntil([&] { return grid.RowCount() == 0; }, 15000));
}

TEST_F(MainListControlsSim, FillsHintDescribesTheViewAndCountsSelfTrades) {
  auto* w = Open<TContractFind_Form>("actOkQuery", ListKind::Fills);
  ASSERT_NE(w, nullptr);
  auto* hint = Control<QLabel>("stHint");
  ASSERT_NE(hint, nullptr);
  QTabBar* tabs = Tabs();
  ASSERT_NE(tabs, nullptr);
  EXPECT_EQ(hint->text(), "小计：分客户、分合约、分买卖、分开平、分价格进行合计");
  tabs->setCurrentIndex(2);
  EXPECT_EQ(hint->text(), "明细：显示所有明细");
  tabs->setCurrentIndex(3);
  // The first check ties the label to the shared counts text; the second fixes how that text
  // begins, which comparing the two alone would not show.
  EXPECT_EQ(hint->text().toStdString(), SelfMatchCountsText());
  EXPECT_TRUE(hint->text().startsWith("自成交次数 郑:"));
}

}  // namespace
}  // namespace corvord
