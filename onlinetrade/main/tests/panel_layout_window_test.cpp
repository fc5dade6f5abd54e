// The quote board and the trading panel as the main timer keeps them: the board's bounds with
// "限制行情代码显示个数" on and off, and the trading panel taking the window's changes until the
// order pages are down to their minimum.
#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QSplitter>
#include <QTabWidget>

#include "onlinetrade/main/panel_layout.h"
#include "onlinetrade/main/tests/offline_window.h"
#include "onlinetrade/main/tests/window_back_end.h"
#include "onlinetrade/widgets/new_list.h"

namespace deltrex {
namespace {

TEST(BoardHeight, KeepsTheBoardWithinItsBoundsAndTheTradingPanelsMinimum) {
  struct Case {
    int total, board, tradeMin, want;
  } cases[] = {
      {600, 200, 373, 200},   // within the bounds: kept
      {700, 300, 373, 270},   // cut to the maximum
      {600, 260, 373, 227},   // the trading panel is lifted to its minimum
      {450, 250, 373, 120},   // no room for both minimums: the board keeps its own
  };
  for (const Case& c : cases) EXPECT_EQ(BoardHeight(c.total, c.board, 120, 270, c.tradeMin), c.want) << c.total << " " << c.board;
}

class PanelLayoutWindow : public testing::OfflineWindowTest {
 protected:
  PanelLayoutWindow() : OfflineWindowTest("") {
    op.ShowQuotes = true;
    op.PriceServerAddress = "127.0.0.1";
  }
  TfrmMain& Shown() {
    TfrmMain& w = Open();
    splitter = w.findChild<QSplitter*>("SplitterPrice");
    orderPages = w.findChild<QWidget*>("pnlTrade")->findChild<QTabWidget*>();
    w.show();
    return w;
  }
  // Resizes the window so the splitter shares `total` pixels between its panels, then ticks.
  void TickAt(int total, int ticks = 1) {
    const int frame = window->height() - splitter->height() + splitter->handleWidth();
    window->resize(900, frame + total);
    QApplication::processEvents();
    for (int i = 0; i < ticks; ++i) {
      window->TmrSystemTimer();
      QApplication::processEvents();
    }
  }
  int Board() const { return splitter->sizes().value(0); }
  int Trade() const { return splitter->sizes().value(1); }

  QSplitter* splitter = nullptr;
  QWidget* orderPages = nullptr;
};

TEST_F(PanelLayoutWindow, TheLimitKeepsTheBoardBetweenItsBoundsAndItsListFillsIt) {
  TfrmMain& w = Shown();
  ASSERT_NE(splitter, nullptr);
  TickAt(900);
  EXPECT_EQ(Board(), kBoardMaxHeight);
  EXPECT_EQ(Trade(), 900 - kBoardMaxHeight);
  TCustomNewList* list = w.List(FrameList::PickedQuotes);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->height(), list->parentWidget()->height());   // the rows shown are the board's
  // A shorter window shortens the trading panel; the board keeps its height.
  TickAt(800);
  EXPECT_EQ(Board(), kBoardMaxHeight);
  EXPECT_EQ(Trade(), 800 - kBoardMaxHeight);

  // Without the limit the trading panel keeps its height and the board takes the rest.
  w.Depth().chkPriceListCountClick(false);
  TickAt(800);
  TickAt(1000);
  EXPECT_EQ(Trade(), 800 - kBoardMaxHeight);
  EXPECT_EQ(Board(), 1000 - Trade());
  EXPECT_EQ(list->height(), list->parentWidget()->height());
}

TEST_F(PanelLayoutWindow, TheBoundsFollowTheBoxWithoutWaitingForATick) {
  TfrmMain& w = Open();
  auto* board = w.findChild<QWidget*>("pnlPriceList");
  orderPages = w.findChild<QWidget*>("pnlTrade")->findChild<QTabWidget*>();
  ASSERT_NE(board, nullptr);
  EXPECT_EQ(orderPages->minimumHeight(), kOrderPagesMinHeight);
  EXPECT_EQ(board->maximumHeight(), kBoardMaxHeight);
  w.Depth().chkPriceListCountClick(false);
  EXPECT_EQ(board->maximumHeight(), QWIDGETSIZE_MAX);
  EXPECT_EQ(board->minimumHeight(), kBoardMinHeight);   // only the maximum goes
  w.Depth().chkPriceListCountClick(true);
  EXPECT_EQ(board->maximumHeight(), kBoardMaxHeight);
}

TEST_F(PanelLayoutWindow, OrderPagesAtTheirMinimumHandTheWindowsChangesToTheBoard) {
  Shown();
  ASSERT_NE(splitter, nullptr);
  TickAt(900);
  const int tradeMin = window->findChild<QWidget*>("pnlTrade")->minimumSizeHint().height();
  ASSERT_GT(tradeMin, kOrderPagesMinHeight);
  // The trading panel shrinks to its minimum with the board still over its swap height: the
  // order pages are 350 high, and from the next tick on the board takes the window's changes.
  const int board = kBoardSwapHeight + 2;
  TickAt(board + tradeMin, 2);
  EXPECT_EQ(orderPages->height(), kOrderPagesMinHeight);
  EXPECT_EQ(Board(), board);
  TickAt(board + tradeMin + 10);
  EXPECT_EQ(Board(), kBoardMaxHeight);
  EXPECT_EQ(Trade(), tradeMin + 10 - (kBoardMaxHeight - board));
  TickAt(kBoardMaxHeight + tradeMin - 60);
  EXPECT_EQ(Board(), kBoardMaxHeight - 60);
}

// The returns panel under the tickets shows several returns, each with its whole text.
TEST(ReturnsPanel, ShowsSeveralWholeReturns) {
  testing::WindowBackEnd backEnd;
  TfrmMain& w = backEnd.Open();
  w.show();
  const std::string text = "警告：不能接收行情信息，请检查配置！委托发送成功,委托号：12345678";
  for (int i = 0; i < 6; ++i) w.ReturnsOfBackEnd().AddLine(plat::Utf8ToGbk(text));
  w.SyncFromModel();
  QApplication::processEvents();
  TCustomNewList* back = w.List(FrameList::FillReturns);
  ASSERT_NE(back, nullptr);
  EXPECT_GE(back->viewport()->height(), 3 * back->verticalHeader()->defaultSectionSize()) << "three rows at least";
  int shown = -1;
  for (int c = 0; c < back->ColumnCount() && shown < 0; ++c)
    if (!back->isColumnHidden(c)) shown = c;
  ASSERT_GE(shown, 0);
  EXPECT_GE(back->columnWidth(shown), back->fontMetrics().horizontalAdvance(QString::fromStdString(text)))
      << "the whole return fits its column";
  // A fill's return runs wider than the panel: the column takes it whole.
  std::string wide = "委托号：[1] 回报[ 资金帐号：10001,cu2701,买入,开仓,成交价格：72000.00,数量：1,主场单号：";
  for (int i = 0; i < 4; ++i) wide += "00000001,184235,成交回报说明文字";
  w.ReturnsOfBackEnd().AddLine(plat::Utf8ToGbk(wide));
  w.SyncFromModel();
  QApplication::processEvents();
  const int wideText = back->fontMetrics().horizontalAdvance(QString::fromStdString(wide));
  ASSERT_GT(wideText, back->viewport()->width()) << "the return is wider than the panel";
  EXPECT_GE(back->columnWidth(shown), wideText) << "the whole wide return fits its column";
}

}  // namespace
}  // namespace deltrex
