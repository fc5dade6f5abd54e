// Bands of the main window's lists over the simulated back end: the quote lists keep code and
// name at the left while the values scroll under them, the agent settings lists carry their band
// captions, and the layout store keeps every band of a list.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>

#include "onlinetrade/main/list_layouts.h"
#include "onlinetrade/main/tests/window_back_end.h"
#include "platform/profile.h"

namespace deltrex {
namespace {

class ListBandsWindow : public ::testing::Test, protected testing::WindowBackEnd {
 protected:
  // The list's page in front, the window as narrow as a small screen leaves it.
  TCustomNewList* Shown(TfrmMain& w, FrameList name) {
    TCustomNewList* list = w.List(name);
    if (!list || !testing::BringToFront(list)) return nullptr;
    w.TmrSystemTimer();   // the start-up requests: the contracts of the boards among them
    Pump();
    w.SyncFromModel();
    QApplication::processEvents();
    return list;
  }
  static void Press(QWidget* w, Qt::Key key) {
    QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(w, &down);
  }
  testing::UnhurriedClock clock;
};

TEST_F(ListBandsWindow, QuoteListKeepsCodeAndNameAtTheLeftWhileTheValuesScroll) {
  op.ShowQuotes = true;
  TfrmMain& w = Open();
  w.resize(800, 600);
  w.show();
  QApplication::processEvents();   // the first activation shows each tab control's first page
  Pump();
  TCustomNewList* list = Shown(w, FrameList::ShanghaiQuotes);
  ASSERT_NE(list, nullptr);
  ASSERT_TRUE(list->isVisible());
  ASSERT_GT(list->RowCount(), 0) << "the 上海 board has its contracts";
  const int code = ColumnOf(*list, QuoteColumn::Code);
  const int name = ColumnOf(*list, QuoteColumn::Name);
  const int last = ColumnOf(*list, QuoteColumn::LastPrice);
  ASSERT_GE(code, 0);
  // The board reads 合约代码, 合约名称, 最新价, 买价 ... from the left.
  for (int c = 0; c < list->ColumnCount(); ++c) EXPECT_EQ(list->VisualIndex(c), c) << list->Column(c).caption;
  const int y = list->rowViewportPosition(0) + 3;
  const QModelIndex lastPrice = list->model()->index(0, last);
  const int lastLeft = list->visualRect(lastPrice).left();
  // Right scrolls the values a column at a time; code and name stay where they are.
  Press(list, Qt::Key_Right);
  Press(list, Qt::Key_Right);
  ASSERT_GT(list->horizontalScrollBar()->value(), 0);
  EXPECT_EQ(list->visualRect(list->model()->index(0, code)).left(), 0);
  EXPECT_EQ(list->indexAt(QPoint(3, y)).column(), code);
  EXPECT_EQ(list->indexAt(QPoint(list->visualRect(list->model()->index(0, name)).center().x(), y)).column(), name);
  // Right of them, the board went on: 最新价 and 买价 went under them.
  const int right = list->columnWidth(code) + list->columnWidth(name) + 3;
  EXPECT_GT(list->indexAt(QPoint(right, y)).column(), last + 1);
  EXPECT_LT(list->visualRect(lastPrice).left(), lastLeft);
  // The code column's header stays above it and still sorts the board.
  QHeaderView* header = list->horizontalHeader();
  const QPoint at(3, header->height() - 4);
  QMouseEvent press(QEvent::MouseButtonPress, at, header->viewport()->mapToGlobal(at), Qt::LeftButton,
                    Qt::LeftButton, {});
  QApplication::sendEvent(header->viewport(), &press);
  QMouseEvent release(QEvent::MouseButtonRelease, at, header->viewport()->mapToGlobal(at), Qt::LeftButton, {}, {});
  QApplication::sendEvent(header->viewport(), &release);
  EXPECT_EQ(list->Column(code).sort, plat::SortMark::Ascending);
  EXPECT_EQ(list->Column(last).sort, plat::SortMark::None);
}

TEST_F(ListBandsWindow, CloseKeepsEachBandOfAListInTheStore) {
  op.ShowQuotes = true;
  TfrmMain& w = Open();
  Pump();
  TCustomNewList* list = w.List(FrameList::ShanghaiQuotes);
  ASSERT_NE(list, nullptr);
  const int fixedWidth = list->columnWidth(0) + list->columnWidth(1);
  w.FormClose();
  window.reset();
  const std::string& store = options.LayoutStore;
  const std::string key = LayoutKey("frmMain", "dxTreeListPriceSh");
  EXPECT_EQ(plat::IniGetInt(store, key + "\\Band\\Band0", "Width", -1), fixedWidth);
  EXPECT_EQ(plat::IniGetInt(store, key + "\\Band\\Band0", "Index", -1), 0);
  EXPECT_GT(plat::IniGetInt(store, key + "\\Band\\Band1", "Width", -1), 0);
  EXPECT_EQ(plat::IniGetInt(store, key + "\\Band\\Band1", "Index", -1), 1);
  EXPECT_EQ(plat::IniGetString(store, key + "\\Band\\Band1", "Visible", ""), "1");
  // A list of one band keeps it as before.
  const std::string orders = LayoutKey("frmMain", "dxTreeListEntrust");
  EXPECT_GT(plat::IniGetInt(store, orders + "\\Band\\Band0", "Width", -1), 0);
  EXPECT_EQ(plat::IniGetString(store, orders + "\\Band\\Band1", "Width", ""), "");
}

// The agent 20001 of the simulated back end, with its group of two clients.
class AgentListBandsWindow : public ListBandsWindow {
 protected:
  AgentListBandsWindow() { AsAgent(); }
};

TEST_F(AgentListBandsWindow, SettingsListsShowTheirBandCaptionsAboveTheColumns) {
  TfrmMain& w = Open();
  w.show();
  QApplication::processEvents();   // the first activation shows each tab control's first page
  w.TmrSystemTimer();
  Pump();
  w.SyncFromModel();
  // The agent page checks each client first; the agent types each one's password.
  ASSERT_TRUE(testing::BringToFront(w.Page(FramePage::AgentTicket)));
  Pump();
  w.SyncFromModel();
  auto* client = w.findChild<QComboBox*>("CboCombineEntrustCheckClientId");
  auto* password = w.findChild<QLineEdit*>("EdtCombineEntrustCheckPass");
  auto* check = w.findChild<QPushButton*>("btnCombineClientCheck");
  ASSERT_TRUE(client && password && check);
  for (int i = 0; i < 4 && w.Model().agent.clientCheck.panel.Visible; ++i) {
    const bool first = client->currentText().startsWith("10001");
    password->setText(first ? "123456" : "222222");
    emit password->textEdited(password->text());
    check->click();
    Pump();
    w.SyncFromModel();
  }
  // The page asks for the groups when it comes up; the user looks at it once they came.
  ASSERT_TRUE(testing::BringToFront(w.Page(FramePage::AgentSettings))) << "the agent settings page is offered";
  Pump();
  ASSERT_TRUE(testing::BringToFront(w.Page(FramePage::AgentSettings)));
  QApplication::processEvents();
  const std::pair<FrameList, const char*> expected[] = {
      {FrameList::AgentGroups, "代理小组定义"}, {FrameList::AgentGroupMembers, "小组客户"}, {FrameList::AgentClients, "代理客户列表"}};
  for (const auto& [name, caption] : expected) {
    SCOPED_TRACE(ListObjectName(name));
    TCustomNewList* list = w.List(name);
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(list->isVisible());
    ASSERT_EQ(list->BandCount(), 1);
    EXPECT_EQ(list->Band(0).caption, caption);
    // The caption spans the shown columns, above their headers.
    const QRect band = list->BandCaptionRect(0);
    EXPECT_EQ(band.left(), 0);
    EXPECT_EQ(band.width(), list->BandWidth(0));
    EXPECT_LE(band.bottom(), list->ColumnHeaderRect(0).top());
  }
  // The rows the back end gave: the group, its two members, the two clients.
  EXPECT_EQ(w.List(FrameList::AgentGroups)->RowCount(), 1);
  EXPECT_EQ(w.List(FrameList::AgentGroupMembers)->RowCount(), 2);
  EXPECT_EQ(w.List(FrameList::AgentClients)->RowCount(), 2);
}

}  // namespace
}  // namespace deltrex
