// The lists of the main window as a new user meets them, logged in with every page his rights
// allow: each list a page shows is headed in Chinese, the quote board shows its fifteen
// columns, a page that lays out its own fields carries no stray grid over them, and every date
// reads in digits with a Chinese calendar behind it.
#include <gtest/gtest.h>

#include <QCalendarWidget>
#include <QDateEdit>
#include <QHeaderView>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableWidget>
#include <QTreeWidget>

#include <map>
#include <string>
#include <vector>

#include "onlinetrade/main/tests/window_back_end.h"
#include "onlinetrade/widgets/new_list.h"

namespace deltrex {
namespace {

bool HasNonAscii(const std::string& text) {
  for (unsigned char c : text)
    if (c >= 0x80) return true;
  return false;
}

class ListHeadingsWindow : public ::testing::Test, protected testing::WindowBackEnd {
 protected:
  // The headings the user sees in each list he can reach, by list name.
  std::map<std::string, std::vector<std::string>> ShownHeadings(TfrmMain& w) {
    std::map<std::string, std::vector<std::string>> shown;
    std::vector<QAbstractItemView*> views;
    for (auto* v : w.findChildren<QAbstractItemView*>())
      if (dynamic_cast<TCustomNewList*>(v) || qobject_cast<QTableWidget*>(v) || qobject_cast<QTreeWidget*>(v))
        views.push_back(v);
    for (QAbstractItemView* v : views) {
      if (!testing::BringToFront(v) || !v->isVisible()) continue;
      std::vector<std::string>& headings = shown[v->objectName().toStdString()];
      if (auto* list = dynamic_cast<TCustomNewList*>(v)) {
        if (!list->HeaderShown()) continue;
        for (int c = 0; c < list->ColumnCount(); ++c)
          if (list->Column(c).visible) headings.push_back(list->Column(c).caption);
      } else {
        QAbstractItemModel* m = v->model();
        auto* header = qobject_cast<QTableView*>(v) ? static_cast<QTableView*>(v)->horizontalHeader()
                                                    : static_cast<QTreeView*>(v)->header();
        for (int c = 0; c < m->columnCount(); ++c)
          if (!header->isSectionHidden(c))
            headings.push_back(m->headerData(c, Qt::Horizontal).toString().toStdString());
      }
    }
    return shown;
  }

  testing::UnhurriedClock clock;
};

TEST_F(ListHeadingsWindow, EveryListAUserReachesIsHeadedInChinese) {
  TfrmMain& w = OpenWithEveryPage();
  const auto shown = ShownHeadings(w);
  EXPECT_GE(shown.size(), 30u);
  for (const auto& [list, headings] : shown)
    for (const std::string& h : headings)
      EXPECT_TRUE(HasNonAscii(h)) << list << " is headed \"" << h << "\"";

  // The board's fifteen columns; the 中金 page shows the prior settlement where the others
  // show the average.
  const std::vector<std::string> board = {"合约代码", "合约名称", "最新价", "买价", "买量", "卖价", "卖量", "成交量",
                                          "持仓量",   "涨跌",     "涨跌幅", "最高", "最低", "均价", "开盘价"};
  std::vector<std::string> cffex = board;
  cffex[13] = "昨结算";
  const std::pair<const char*, std::vector<std::string>> expected[] = {
      {"dxTreeListPriceSelected", board},
      {"dxTreeListPriceSh", board},
      {"dxTreeListPriceSj", cffex},
      {"dxTreeListEntrust", {"委托号", "状态", "合约", "买卖", "开平", "价格", "委手", "成手", "交易编码", "资产帐号",
                             "期货委托属性", "套利合约代码", "组合委托类型"}},
      {"NewListCodeBail", {"交易所", "合约代码", "合约名称", "每手吨数", "最小价差", "最小下单手数", "最大下单手数",
                           "保证金比例"}},
      {"dxTreeListPreEntrust",
       {"是否选中", "预委托号", "合约", "买卖", "开平", "价格", "手数", "状态", "套保", "委托时间"}},
      {"NewListDefaultAmount", {"合约代码", "买入默认手数", "卖出默认手数", "超买超卖价"}},
      {"dxTreeListStopEntrustCodes", {"合约代码"}},
      {"dxTreeListBankCurrents",
       {"转帐日期", "转帐时间", "期货流水", "转帐类型", "状态", "转帐金额", "备注", "处理银行", "资产帐号"}},
  };
  for (const auto& [list, headings] : expected) {
    ASSERT_TRUE(shown.count(list)) << list << " is not where the user can see it";
    EXPECT_EQ(shown.at(list), headings) << list;
  }
}

TEST_F(ListHeadingsWindow, PagesThatLayOutTheirFieldsCarryNoStrayList) {
  TfrmMain& w = OpenWithEveryPage();
  std::map<std::string, int> lists;
  for (auto* v : w.findChildren<QAbstractItemView*>())
    if (dynamic_cast<TCustomNewList*>(v) || qobject_cast<QTableWidget*>(v) || qobject_cast<QTreeWidget*>(v))
      ++lists[v->objectName().toStdString()];
  for (const auto& [name, count] : lists) EXPECT_EQ(count, 1) << name << " is on the window " << count << " times";

  // No list the user can reach lies over another control of its page.
  for (auto* list : w.findChildren<TCustomNewList*>()) {
    if (!testing::BringToFront(list) || !list->isVisible()) continue;
    for (QObject* o : list->parentWidget()->children()) {
      auto* sibling = qobject_cast<QWidget*>(o);
      if (!sibling || sibling == list || !sibling->isVisible() || sibling->isWindow()) continue;
      EXPECT_FALSE(sibling->geometry().intersects(list->geometry()))
          << list->objectName().toStdString() << " lies over " << sibling->objectName().toStdString() << " on "
          << list->parentWidget()->objectName().toStdString();
    }
  }
}

TEST_F(ListHeadingsWindow, EveryDateReadsInDigitsWithAChineseCalendar) {
  TfrmMain& w = OpenWithEveryPage();
  const QRegularExpression digits(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
  int shown = 0;
  for (QDateEdit* e : w.findChildren<QDateEdit*>()) {
    if (!testing::BringToFront(e) || !e->isVisible()) continue;
    ++shown;
    EXPECT_TRUE(digits.match(e->text()).hasMatch()) << e->objectName().toStdString() << " reads \""
                                                     << e->text().toStdString() << "\"";
    ASSERT_TRUE(e->calendarPopup()) << e->objectName().toStdString();
    EXPECT_EQ(e->calendarWidget()->locale().language(), QLocale::Chinese) << e->objectName().toStdString();
  }
  EXPECT_GE(shown, 5);
}

}  // namespace
}  // namespace deltrex
