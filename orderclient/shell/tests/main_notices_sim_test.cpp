// What the data module and its order work tell the user through the main window as the program
// sets it up over the demo folder: the login's returned messages in 系统提示, the trading warnings
// of a cancel as popups and 系统提示 rows, the contract's cancel counts on the quote board, the
// margin lines of the message log, and the exit's line in that log once the data module goes.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>

#include <cstdio>
#include <string>
#include <vector>

#include "orderclient/share/skin_popup.h"
#include "orderclient/shell/tests/main_session_sim.h"
#include "orderclient/windows/message_window.h"
#include "orderclient/windows/order_ticket.h"
#include "orderclient/windows/orders_window.h"
#include "orderclient/windows/quote_board_window.h"
#include "platform/files.h"
#include "platform/profile.h"
#include "platform/text.h"

namespace corvord {
namespace {

using plat::testing::PumpUntil;
using plat::testing::PumpFor;

int RowOf(plat::TreeList& grid, const char* column, const std::string& text) {
  const int c = grid.ColumnByName(column);
  for (int r = 0; r < grid.RowCount(); ++r)
    if (grid.Cell(r, c) == text) return r;
  return -1;
}

// The first row whose `column` begins with `prefix` and ends with `suffix`; empty when none does.
std::string RowLike(plat::TreeList& grid, const char* column, const std::string& prefix,
                    const std::string& suffix = {}) {
  const int c = grid.ColumnByName(column);
  for (int r = 0; r < grid.RowCount(); ++r) {
    const std::string t = grid.Cell(r, c);
    if (t.rfind(prefix, 0) == 0 && t.size() >= prefix.size() + suffix.size() &&
        t.compare(t.size() - suffix.size(), suffix.size(), suffix) == 0)
      return t;
  }
  return {};
}

std::vector<std::string> PopupTitles() {
  std::vector<std::string> titles;
  for (QWidget* w : QApplication::allWidgets())
    if (auto* popup = dynamic_cast<TfrmSkin*>(w)) titles.push_back(popup->lbCaption->text().trimmed().toStdString());
  return titles;
}

bool Has(const std::vector<std::string>& list, const std::string& item) {
  for (const std::string& s : list)
    if (s == item) return true;
  return false;
}

class MainNoticesSim : public testing::MainSessionSim {
 protected:
  // The demo folder's Config.ini warns from the first cancel of the copper contract's exchange,
  // a one-lot cancel counting as a large one.
  void LimitCancels() {
    static const std::pair<char, const char*> kPrefix[] = {{'1', "Z"}, {'2', "D"}, {'3', "S"}, {'5', "F"}};
    std::string p;
    for (const auto& [exchange, prefix] : kPrefix)
      if (exchange == copper.exchange) p = prefix;
    ASSERT_FALSE(p.empty()) << copper.exchange;
    const std::string ini = folder + "Config.ini";
    for (const auto& [key, value] : std::vector<std::pair<std::string, std::string>>{
             {"Is" + p + "DelLimit", "1"}, {p + "DelLimit", "1"}, {"Is" + p + "BigDellimit", "1"},
             {p + "BigDellimit", "1"}, {p + "BigDelCount", "1"}, {"MaxTradeWaring", "3"}})
      ASSERT_TRUE(plat::IniWriteString(ini, "系统设置", key, value));
  }
  TReturnMsgHint_Form* ReturnMessages() {
    EXPECT_TRUE(session->Window().Execute("actShowInfor"));
    return static_cast<TReturnMsgHint_Form*>(session->Kit().ListWindow(ListKind::ReturnMessages));
  }
  void TicketBuy(double price) {
    TDownOrder_Form* t = session->Kit().Ticket();
    ASSERT_NE(t, nullptr);
    t->ECode->setText(QString::fromStdString(copper.code));
    t->CodeExit();
    t->SetDirect("1");
    t->SetOffset("1");
    t->EVol->setText("1");
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", price);
    t->EPrice->setText(text);
    t->btnEnterClick("btnEnter");
  }
  // The text of the run's message log ("... Message.log" in the log folder), as UTF-8.
  std::string MessageLog(const std::string& logFolder) {
    for (const plat::DirEntry& e : plat::ListDir(logFolder, "*Message.log"))
      if (auto bytes = plat::ReadFileBytes(logFolder + e.name)) return plat::GbkToUtf8(*bytes);
    return {};
  }
};

TEST_F(MainNoticesSim, LoginCancelWarningsAndExitReachTheWindowTheBoardAndTheLog) {
  LimitCancels();
  ASSERT_FALSE(HasFatalFailure());
  LogIn();
  ASSERT_FALSE(HasFatalFailure());
  OpenMainWindow();

  // The links' own lines: the login requests, the accepted login and the quote login.
  TReturnMsgHint_Form* notes = ReturnMessages();
  ASSERT_NE(notes, nullptr);
  plat::TreeList& rows = notes->dxTreeList();
  EXPECT_TRUE(PumpUntil([&] { return RowOf(rows, "dxEcho", "行情登录成功") >= 0; }, 15000));
  EXPECT_GE(RowOf(rows, "dxEcho", "发送交易登录请求"), 0);
  EXPECT_GE(RowOf(rows, "dxEcho", "发送行情登录请求"), 0);
  EXPECT_FALSE(RowLike(rows, "dxEcho", std::string("客户") + kAccount + "于", "登录系统").empty());

  // A working order cancelled from the orders window: both warnings pop up and are listed.
  const sim::corvord::Quote q = server->GetMarket().QuoteOf(copper.code);
  const double low = q.bid[0] - 20 * copper.tick;
  TicketBuy(low);
  ASSERT_TRUE(PumpUntil([&] { return OrderAt(low) != nullptr; }, 15000));
  ASSERT_TRUE(session->Window().Execute("actConsignIfor"));
  auto* orders = static_cast<TDownList_Form*>(session->Kit().ListWindow(ListKind::Orders));
  ASSERT_NE(orders, nullptr);
  plat::TreeList& grid = orders->dxTreeList();
  int row = -1;
  ASSERT_TRUE(PumpUntil([&] { return (row = RowOf(grid, "dxSysNo", OrderAt(low)->SysNO.str())) >= 0; }, 15000));
  grid.SetFocusedRow(row);
  grid.SelectRow(row, true);
  orders->Action(OrderAction::Cancel);
  ASSERT_TRUE(PumpUntil([&] { return OrderAt(low)->OrderStatus.str() == "5"; }, 15000));
  EXPECT_TRUE(PumpUntil([&] { return Has(PopupTitles(), "大额警示"); }, 5000));
  EXPECT_TRUE(Has(PopupTitles(), "撤单警示"));
  notes = ReturnMessages();
  ASSERT_NE(notes, nullptr);
  plat::TreeList& warned = notes->dxTreeList();
  const std::string cancelled = RowLike(warned, "dxEcho", "撤单警示：【", "撤单次数【1】已经达到警戒数【1】");
  EXPECT_NE(cancelled.find("合约【" + copper.code + "】"), std::string::npos) << cancelled;
  // The exchange by its name, as the lists show it.
  static const std::pair<char, const char*> kExchange[] = {{'1', "郑交所"}, {'2', "大交所"}, {'3', "上交所"}, {'5', "中金所"}};
  for (const auto& [exchange, name] : kExchange)
    if (exchange == copper.exchange) {
      EXPECT_EQ(cancelled.rfind(std::string("撤单警示：【") + name + "】", 0), 0u) << cancelled;
    }
  EXPECT_FALSE(RowLike(warned, "dxEcho", "大额警示：【", "大额撤单次数【1】已经达到警戒数【1】").empty());

  // The board's row of the contract shows the counts at once, without a quote moving it.
  TMarketPrice_Form* board = session->Boards().FuturesBoard();
  ASSERT_NE(board, nullptr);
  int boardRow = -1;
  for (int r = 0; r < board->Grid().RowCount(); ++r)
    if (board->RowCode(r) == copper.code) boardRow = r;
  ASSERT_GE(boardRow, 0);
  EXPECT_TRUE(PumpUntil([&] {
    return board->Grid().Cell(boardRow, board->Grid().ColumnByName("dxCancelCount")) == "1" &&
           board->Grid().Cell(boardRow, board->Grid().ColumnByName("dxBigCancelCount")) == "1";
  }, 5000));

  // The affordable volume writes its margin lines to the message log.
  dm->OrderWork().CalcOrderMargin(kAccount, copper.code, low, 1, "");
  const std::string logFolder = dm->LogFolder();
  EXPECT_NE(MessageLog(logFolder).find("DepositMode"), std::string::npos);

  // The data module going writes the exit's line last.
  session.reset();
  mainEngine.reset();
  EndSession();
  const std::string log = MessageLog(logFolder);
  EXPECT_NE(log.find("撤单警示：【"), std::string::npos);
  const std::size_t exit = log.rfind(std::string("客户") + kAccount + "于");
  ASSERT_NE(exit, std::string::npos) << log;
  EXPECT_NE(log.find("退出系统", exit), std::string::npos) << log.substr(exit);
}

// An order the server refuses: 系统提示 lists the server's reason as the trader reads it, without
// the request's command code in front.
TEST_F(MainNoticesSim, RefusedOrderListsTheReasonWithoutItsCode) {
  LogIn();
  ASSERT_FALSE(HasFatalFailure());
  OpenMainWindow();
  TicketBuy(server->GetMarket().QuoteOf(copper.code).limit_up * 2);
  TReturnMsgHint_Form* notes = ReturnMessages();
  ASSERT_NE(notes, nullptr);
  plat::TreeList& rows = notes->dxTreeList();
  EXPECT_TRUE(PumpUntil([&] { return RowOf(rows, "dxEcho", "委托价格超出涨跌停板") >= 0; }, 15000)) << RowLike(rows, "dxEcho", "$");
  EXPECT_EQ(RowLike(rows, "dxEcho", "$"), "");
  // The refusal's own notice to the message window is still queued with its text: let it land.
  PumpFor(500);
}

}  // namespace
}  // namespace corvord
