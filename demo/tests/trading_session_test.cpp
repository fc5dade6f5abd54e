// zenterm's trading panel over a whole session with the simulated trade back end and the real
// trading library: what the back end holds after it restarts comes back into the lists, the panel
// shows the figures of its own login only, and the simple order panel shows and sends the
// contract clicked in the quote list.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QFont>
#include <QHelpEvent>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTabBar>
#include <QToolTip>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "analysis/controls/draw_grid.h"
#include "analysis/controls/xp_check.h"
#include "analysis/controls/xp_combo.h"
#include "analysis/controls/xp_edits.h"
#include "analysis/controls/xp_list_view.h"
#include "analysis/core/market_registry.h"
#include "analysis/core/user_settings.h"
#include "analysis/quotes/report.h"
#include "analysis/quotes/smart_kb.h"
#include "analysis/shell/frame_menus.h"
#include "analysis/shell/menu_item.h"
#include "analysis/trading/condition_editor.h"
#include "analysis/trading/condition_list.h"
#include "analysis/trading/contract_table.h"
#include "analysis/trading/stop_order_dialog.h"
#include "analysis/trading/trade_bank_page.h"
#include "analysis/trading/trade_bank_tab_widgets.h"
#include "analysis/trading/trade_condition_stops.h"
#include "analysis/trading/trade_library.h"
#include "analysis/trading/trade_list_views.h"
#include "analysis/trading/trade_lists.h"
#include "analysis/trading/trade_order_panel.h"
#include "analysis/trading/trade_order_entry.h"
#include "analysis/trading/trade_panel.h"
#include "analysis/trading/trade_params_dialog.h"
#include "analysis/trading/trade_query_page_part.h"
#include "analysis/trading/trade_query_page_widgets.h"
#include "demo/tests/end_to_end_fixture.h"
#include "demo/tests/trading_session_fixture.h"
#include "platform/files.h"
#include "platform/messages.h"
#include "platform/msgwindow.h"
#include "platform/msgbox.h"
#include "platform/profile.h"
#include "platform/text.h"
#include "platform/vkeys.h"

namespace zenterm {
namespace {

// A back end's push of one fill, in the order push's fields.
std::string FillPush(const Trade_Lite& t, const std::string& tradeNo) {
  const std::string offset = t.OffsetFlag == '3' ? "2" : t.OffsetFlag == '1' ? "1" : "0";
  const std::string volume = std::to_string(t.TradeVolume);
  char price[32];
  std::snprintf(price, sizeof price, "%.2f", t.TradePrice);
  std::string push = "N|" + std::string(t.OrderNo) + "|" + t.SysOrderNo + "|" + t.ContractCode + "|" +
                     (t.Direction == '0' ? "0" : "1") + "|" + offset + "|" + (t.HedgeFlag == '3' ? "1" : "0") + "|" +
                     volume + "|c|" + price + "|" + volume + "|" + volume + "|" + tradeNo + "|" + price + "|";
  push.push_back('\0');
  return push + '\0';
}

int FillsNumbered(const EArray<Trade_Lite>& trades, const char* no) {
  int n = 0;
  for (int i = 0; i < trades.GetCount(); ++i) n += std::strcmp(trades.GetData()[i].TradeNo, no) == 0;
  return n;
}

// The back end restarts with a book of its own: the line comes back and the panel asks for the
// orders, the fills, the positions and the funds again without the user; the lists show the new
// book, and a fill under a number the old back end used is taken as the new fill it is.
TEST_F(TradingSession, ARestartedBackEndIsAskedForEverythingAgain) {
  enum class Step { Loaded, Requeried, Pushed } step = Step::Loaded;
  Trade_Lite first{};
  std::vector<std::string> asked;
  int trades = -1, positions = -1, fills = 0, rows = 0;
  const std::string failure = RunTrading([&](TMFrame&, TMultiViewMain&, TTradePanel& panel) {
    switch (step) {
      case Step::Loaded:
        if (panel.SessionTables().trades.GetCount() == 0 || panel.SessionTables().positions.GetCount() == 0) return false;
        first = panel.SessionTables().trades.GetData()[0];
        if (!first.TradeNo[0]) return true;
        RestartTradeBackEnd(false);
        step = Step::Requeried;
        return false;
      case Step::Requeried:
        asked = trade_->Requests();
        trades = panel.SessionTables().trades.GetCount();
        positions = panel.SessionTables().positions.GetCount();
        if (!Asked(asked, "6014") || !(Asked(asked, "6012") || Asked(asked, "6044"))) return false;
        if (trades != 0 || positions != 0) return false;
        EXPECT_EQ(trade_->SendText(FillPush(first, first.TradeNo)), 1);
        step = Step::Pushed;
        return false;
      case Step::Pushed:
        fills = FillsNumbered(panel.SessionTables().trades, first.TradeNo);
        rows = panel.ListsPart().Views().XPListView2().ItemCount();
        return fills > 0 && rows > 0;
    }
    return true;
  });
  EXPECT_EQ(failure, "") << "at step " << int(step) << ": " << trades << " fills and " << positions
                         << " positions listed";
  ASSERT_NE(first.TradeNo[0], '\0') << "the demo book's fills carry their numbers";
  EXPECT_TRUE(Asked(asked, "6013")) << "the fills are asked again";
  EXPECT_TRUE(Asked(asked, "6014")) << "the positions are asked again";
  EXPECT_EQ(trades, 0) << "the new book has no fills";
  EXPECT_EQ(positions, 0) << "and no positions";
  EXPECT_EQ(fills, 1) << "the fill numbered " << first.TradeNo << " by the new back end is taken";
  EXPECT_EQ(rows, 1);
}

// The simple panel's funds come with each login; a fill makes them out of date and the end of
// the session takes them away, so that the next login never shows the last one's figures.
TEST_F(TradingSession, TheFundsAreAskedAtEachLoginAndForgottenAfterAFillAndAtLogout) {
  enum class Step { First, Filled, Second } step = Step::First;
  std::string first, afterFill, afterLogout, second;
  std::size_t loggedOutAt = 0;
  const std::string failure = RunTrading([&](TMFrame&, TMultiViewMain&, TTradePanel& panel) {
    const std::string info = Shown(panel, "Label1005");
    switch (step) {
      case Step::First:
        if (info.find("资金: ") == std::string::npos || panel.SessionTables().trades.GetCount() == 0) return false;
        first = info;
        EXPECT_EQ(trade_->SendText(FillPush(panel.SessionTables().trades.GetData()[0], "ZZ990002")), 1);
        step = Step::Filled;
        return false;
      case Step::Filled:
        if (FillsNumbered(panel.SessionTables().trades, "ZZ990002") == 0) return false;
        afterFill = info;
        Logout(panel);
        afterLogout = Shown(panel, "Label1005");
        loggedOutAt = trade_->Requests().size();
        step = Step::Second;
        return false;
      case Step::Second:
        second = info;
        return info.find("资金: ") != std::string::npos;
    }
    return true;
  });
  EXPECT_EQ(failure, "") << "at step " << int(step) << ", Label1005 \"" << first << "\"";
  EXPECT_EQ(first.rfind("资金: ", 0), 0u) << first;
  EXPECT_EQ(afterFill, "") << "a fill leaves no figure of before it";
  EXPECT_EQ(afterLogout, "") << "the end of the session takes the figures away";
  const std::vector<std::string> asked = RequestsSince(loggedOutAt);
  EXPECT_TRUE(Asked(asked, "6012") || Asked(asked, "6044")) << "the second login asks for its funds";
  EXPECT_EQ(second.rfind("资金: ", 0), 0u) << second;
}

// Two tradable rows clicked in the quote list in turn: the simple order panel shows the second
// contract with the current price, and with 一键下单 its 买入 sends that contract at once.
TEST_F(TradingSession, TheSimplePanelShowsAndSendsTheContractClickedInTheQuoteList) {
  enum class Step { Pick, Second, Look, Sent } step = Step::Pick;
  std::string codeA, codeB, contract, price, condition, buyHint, buyTip, wantedHint;
  std::vector<std::string> boxes, orders;
  int rowA = -1, rowB = -1, tab = 0, waited = 0;
  TReport* list = nullptr;
  const auto clickRow = [&](int row) {
    const plat::RECT cell = list->Grid->CellRect(1, row + 1);
    const plat::LPARAM at = plat::MAKELPARAM((cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2);
    plat::SendMessage(list->GridWindow(), plat::WM_LBUTTONDOWN, plat::MK_LBUTTON, at);
    plat::SendMessage(list->GridWindow(), plat::WM_LBUTTONUP, 0, at);
  };
  const std::string failure = RunTrading([&](TMFrame& frame, TMultiViewMain& page, TTradePanel& panel) {
    switch (step) {
      case Step::Pick: {
        list = FindView<TReport>(page);
        if (!list || !list->initialised || list->RowCount() < 2) return false;
        rowA = rowB = -1;
        const int visible = std::min(list->RowCount(), list->Grid->TopRow() - 1 + list->Grid->VisibleRowCount());
        const int top = list->Grid->TopRow() - 1;
        for (int r = std::max(0, top); r < visible && rowB < 0; ++r) {
          const CContractInfo* c = panel.Library().Contracts().FindStock(list->RowStock(r));
          if (!c || LiveContractQuote(Context().Markets(), *c).ask <= 0) continue;
          (rowA < 0 ? rowA : rowB) = r;
          (codeB.empty() && rowA == r ? codeA : codeB) = std::string(c->ContractCode, strnlen(c->ContractCode, 8));
        }
        if (rowB < 0) {
          // 板块 > a market > 所有品种, one market after the other, until the list shows the traded one.
          TMenuItem* blocks = frame.Menus()->Item("N8");
          if (++waited % 10 == 0 && tab < blocks->Count()) {
            TMenuItem* market = blocks->Items(tab++);
            if (market->Count() > 0) market->Items(0)->Click();
          }
          return false;
        }
        plat::SetMessageBoxResponder([&](const plat::MessageBoxRequest& r) -> int {
          if (r.text.rfind("退出金融投资分析系统", 0) == 0 || r.text.rfind("启用“一键下单”", 0) == 0) return plat::IDYES;
          if (r.text.rfind("对默认页面", 0) != 0) boxes.push_back(r.text);   // all but the page's at the end
          return plat::IDNO;
        });
        // A press on the current row hands nothing over: the first click goes to another row.
        if (list->Grid->Row() == rowA + 1) std::swap(rowA, rowB), std::swap(codeA, codeB);
        list->Activate();
        clickRow(rowA);
        step = Step::Second;
        return false;
      }
      case Step::Second:
        if (Shown(panel, "ComboBox1001") != codeA) return false;
        clickRow(rowB);
        step = Step::Look;
        return false;
      case Step::Look: {
        contract = Shown(panel, "ComboBox1001");
        price = Shown(panel, "XPEdit1002");
        condition = panel.Stops().ConditionPages()->Panel18->XPComboBox6->Text();
        auto* buy = panel.Widget()->findChild<QWidget*>("XPButton1032");
        if (!buy) return true;
        buyHint = panel.OrderEntry().Panels().simple.buyHint;
        buyTip = buy->toolTip().toStdString();
        const CContractInfo* c = panel.Library().FindContract(codeB);
        const ContractQuote q = c ? LiveContractQuote(Context().Markets(), *c) : ContractQuote{};
        wantedHint = PanelHintText(q.ask, q.decimals);
        auto* oneClick = panel.Widget()->findChild<QWidget*>("CheckBox1001");
        if (!oneClick) return true;
        Click(*oneClick);   // 一键下单, its question answered yes
        boxes.clear();
        Click(*buy);
        step = Step::Sent;
        return false;
      }
      case Step::Sent:
        for (const std::string& r : trade_->Requests())
          if (r.rfind("6021|", 0) == 0) orders.push_back(r);
        return !orders.empty() || !boxes.empty();
    }
    return true;
  });
  EXPECT_EQ(failure, "") << "at step " << int(step) << ", rows " << rowA << " and " << rowB;
  EXPECT_NE(codeA, codeB);
  EXPECT_EQ(contract, codeB) << "the contract box shows the contract clicked last";
  EXPECT_EQ(price, "当前价");
  EXPECT_EQ(condition, codeB) << "the condition editor takes the contract too";
  EXPECT_EQ(buyHint, wantedHint) << "买入 carries the clicked contract's ask";
  EXPECT_EQ(buyTip, "") << "in its caption, not as a tooltip";
  EXPECT_TRUE(boxes.empty()) << boxes.front();
  ASSERT_EQ(orders.size(), 1u);
  EXPECT_NE(orders[0].find("|" + codeB + "|"), std::string::npos) << orders[0];
}

// A contract opened through the keyboard wizard (its code typed, then Enter) is the simple
// panel's contract, shown in its box.
TEST_F(TradingSession, AContractOpenedThroughTheWizardFillsTheSimplePanel) {
  std::string code, typedCode, shown;
  bool chosen = false, typed = false;
  int turnsAfter = 0;
  plat::ModalFormResponder previous;
  const std::string failure = RunTrading([&](TMFrame& frame, TMultiViewMain& page, TTradePanel& panel) {
    if (!typed) {
      // The last tradable contract: never the one the panel starts with.
      const ContractTable& table = panel.Library().Contracts();
      if (table.Count() < 2) return false;
      const CContractInfo& c = table.Data()[table.Count() - 1];
      const NameTableEntry* e = c.stock.IsEmpty() ? nullptr : Context().Markets().GetNameEntry(c.stock.Packed());
      if (!e) return true;
      code = std::string(c.ContractCode, strnlen(c.ContractCode, 8));
      typedCode = plat::AsciiLower(plat::FieldToString(e->code, sizeof e->code));
      previous = plat::SetModalFormResponder([&](QDialog& form) -> int {
        auto* wizard = dynamic_cast<TSmartKB*>(&form);
        if (!wizard) return previous ? previous(form) : plat::mrCancel;
        if (!plat::testing::PumpUntil([&] { return wizard->Edit1->Text() == typedCode.substr(0, 1); })) return plat::mrCancel;
        for (std::size_t i = 1; i < typedCode.size(); ++i)
          plat::PostMessage(wizard->EditBox(), plat::WM_CHAR, static_cast<plat::WPARAM>(typedCode[i]), 0);
        if (!plat::testing::PumpUntil([&] { return wizard->Edit1->Text() == typedCode; })) return plat::mrCancel;
        plat::PostMessage(wizard->EditBox(), plat::WM_KEYDOWN, plat::VK_RETURN, 0);
        plat::testing::PumpUntil([&] { return !form.isVisible(); });
        chosen = wizard->Chosen();
        return plat::mrCancel;
      });
      // Typed with a chart of the page active, as a trader looking at it types.
      page.panes.GetAt(0)->Activate();
      plat::SetFocus(page.panes.GetAt(0)->Handle());
      plat::PostMessage(frame.Handle(), plat::WM_CHAR, static_cast<plat::WPARAM>(typedCode[0]), 0);
      typed = true;
      return false;
    }
    shown = Shown(panel, "ComboBox1001");
    // The box shows it when the chart does, not with some later redraw.
    return chosen && (shown == code || ++turnsAfter > 50);
  });
  EXPECT_EQ(failure, "") << typedCode;
  EXPECT_TRUE(chosen) << "the wizard chose " << typedCode;
  EXPECT_EQ(shown, code);
}

// A transfer between bank and futures moves the funds: the simple panel's funds figure goes.
TEST_F(TradingSession, ATransferTakesTheFundsFigureAway) {
  enum class Step { Funds, Open, Wait } step = Step::Funds;
  std::string before, notice, after;
  const std::string failure = RunTrading([&](TMFrame&, TMultiViewMain&, TTradePanel& panel) {
    BankTabWidgets& w = panel.BankPage().Widgets();
    switch (step) {
      case Step::Funds:
        before = Shown(panel, "Label1005");
        if (before.find("资金: ") == std::string::npos || panel.SessionTables().banks.GetCount() == 0) return false;
        panel.OrderEntry().TreeNodeChanged(9);   // ￥ 银期转帐
        step = Step::Open;
        return false;
      case Step::Open:
        if (!w.PanelBank->isVisible() || w.XPComboBoxBank->count() == 0) return false;
        w.XPComboBoxBank->setCurrentIndex(0);
        for (auto [edit, text] : {std::pair{w.XPEditBank1, "fund"}, {w.XPEditBank2, "bank"}, {w.XPPriceEditBank2, "500"}}) {
          edit->setText(text);
          emit edit->textEdited(text);
        }
        w.XPButtonBank1->click();
        step = Step::Wait;
        return false;
      case Step::Wait:
        notice = w.LabelBankNotice->text().toStdString();
        after = Shown(panel, "Label1005");
        return notice.find("成功") != std::string::npos || notice.find("失败") != std::string::npos;
    }
    return true;
  });
  EXPECT_EQ(failure, "") << "at step " << int(step) << ": " << before;
  EXPECT_NE(notice.find("成功"), std::string::npos) << notice;
  EXPECT_EQ(after, "") << "no funds figure of before the transfer";
}


// Keys as the keyboard gives them to a widget with the focus.
void Type(QWidget& to, const QString& text, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  for (QChar c : text) {
    const int key = c.isLetter() ? int(c.toUpper().unicode()) : int(c.unicode());
    const QString shown = modifiers == Qt::NoModifier ? QString(c) : QString();
    QKeyEvent press(QEvent::KeyPress, key, modifiers, shown);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, shown);
    QApplication::sendEvent(&to, &press);
    QApplication::sendEvent(&to, &release);
  }
}

// The library's statement files left anywhere in the program folder.
int StatementFiles(const std::string& root) {
  int n = 0;
  std::error_code ec;
  for (auto it = std::filesystem::recursive_directory_iterator(root, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    const std::string name = it->path().filename().string();
    n += name.size() >= 10 && name.compare(name.size() - 10, 10, "settle.tmp") == 0;
  }
  return n;
}

// The query page's 结算单 tab, daily and then monthly: each statement the back end answers is
// shown in the result text, the library's file is gone, and the date box is emptied for the next
// query with the kind the user chose and its caption and hint.
TEST_F(TradingSession, TheQueryPageShowsTheDailyAndTheMonthlyStatement) {
  ASSERT_TRUE(plat::IniWriteString(root_ + "cfg/Consign.ini", "UI", "QueryInterval", "0"));
  enum class Step { Open, Daily, Monthly } step = Step::Open;
  struct Seen {
    std::string memo, date, caption, hint;
    bool monthly = false;
    int files = -1;
  } daily, monthly;
  std::vector<std::string> asked, left;
  std::string month;
  std::size_t from = 0;
  const std::string failure = RunTrading([&](TMFrame&, TMultiViewMain&, TTradePanel& panel) {
    QueryPageWidgets& page = panel.Queries().Widgets();
    const auto look = [&](Seen& seen) {
      seen.memo = page.XPMemo3->toPlainText().toStdString();
      seen.date = page.XPEdit11->text().toStdString();
      seen.caption = page.Label16->text().toStdString();
      seen.hint = page.Label22->text().toStdString();
      seen.monthly = page.XPRadioButton7->isChecked();
      seen.files = StatementFiles(root_);
    };
    const auto query = [&](QAbstractButton& kind, const char* date) {
      Click(kind);
      page.XPEdit11->setFocus();
      Type(*page.XPEdit11, QString::fromUtf8(date));
      from = trade_->Requests().size();
      Click(*page.XPButton27);
      left.push_back(page.XPMemo3->toPlainText().toStdString());
    };
    const auto answered = [](const Seen& seen) { return seen.memo.find("模拟结算单") != std::string::npos; };
    switch (step) {
      case Step::Open:
        panel.OrderEntry().TreeNodeChanged(5);   // F6 查询
        if (panel.State() != kStateQueryTab || !page.Panel17->isVisible()) return false;
        page.Tabs->setCurrentIndex(kQueryStatement);   // as a click on the tab
        query(*page.XPRadioButton6, "");
        step = Step::Daily;
        return false;
      case Step::Daily:
        look(daily);
        if (!answered(daily)) return false;
        for (const std::string& r : RequestsSince(from)) asked.push_back(r);
        month = panel.Library().TradeDate().substr(0, 6);
        query(*page.XPRadioButton7, month.c_str());
        step = Step::Monthly;
        return false;
      case Step::Monthly:
        look(monthly);
        return answered(monthly);
    }
    return true;
  });
  EXPECT_EQ(failure, "") << "at step " << int(step) << ", the hint reads \"" << daily.hint << "\"";
  EXPECT_EQ(left, (std::vector<std::string>{"", ""})) << "查询 takes the last result away";
  for (const Seen* seen : {&daily, &monthly}) {
    EXPECT_NE(seen->memo.find("模拟结算单"), std::string::npos) << seen->memo;
    EXPECT_EQ(seen->files, 0) << "the statement's file is deleted once shown";
    EXPECT_EQ(seen->date, "") << "the date box is emptied for the next query";
  }
  EXPECT_FALSE(daily.monthly);
  EXPECT_EQ(daily.caption, "查询日期:");
  EXPECT_EQ(daily.hint, "日期格式为YYYYMMDD，如20070801。不填日期则查询当日。");
  EXPECT_TRUE(monthly.monthly) << "the kind the user chose stays";
  EXPECT_EQ(monthly.caption, "查询月份:");
  EXPECT_EQ(monthly.hint, "月份格式为YYYYMM，如200708。不填月份则查询当月。");
  std::vector<std::string> sent = RequestsSince(from);
  sent.insert(sent.begin(), asked.begin(), asked.end());
  std::vector<std::string> statements;
  for (const std::string& r : sent)
    if (r.rfind("6072|", 0) == 0) statements.push_back(r);
  ASSERT_EQ(statements.size(), 2u) << ::testing::PrintToString(sent);
  EXPECT_EQ(month.size(), 6u);
  EXPECT_EQ(statements[1], "6072|2|" + month + "|" + month);
}

// 改单 loads the resting order into the simple panel and puts the pointer on the button that
// sends it: the button carries its price in its caption and never as a tooltip (which would
// stand under the pointer with the old price), and a price typed over the old one moves it.
TEST_F(TradingSession, TheOrderButtonsCarryTheirPriceInTheCaptionNeverInATooltip) {
  enum class Step { Modify, Loaded, Typed } step = Step::Modify;
  std::string code, loadedHint, loadedTip, typedHint, typedTip, wanted;
  bool tipShown = true, repainted = false;
  QWidget* button = nullptr;
  QImage before;
  const auto hintOf = [&](TTradePanel& panel) {
    const OrderEntryValues& e = panel.OrderEntry().Panels().simple;
    return button && button->objectName() == "XPButton1032" ? e.buyHint : e.sellHint;
  };
  const auto askForTip = [&] {
    QToolTip::hideText();
    QHelpEvent help(QEvent::ToolTip, button->rect().center(), button->mapToGlobal(button->rect().center()));
    QApplication::sendEvent(button, &help);
    return QToolTip::isVisible();
  };
  const std::string failure = RunTrading([&](TMFrame&, TMultiViewMain&, TTradePanel& panel) {
    auto* price = panel.Widget()->findChild<QWidget*>("XPEdit1002");
    QLineEdit* edit = price ? price->findChild<QLineEdit*>() : nullptr;
    if (!edit) return true;
    switch (step) {
      case Step::Modify: {
        TXPListView& list = panel.ListsPart().Views().XPListView1();
        int row = -1;
        for (int i = 0; i < list.ItemCount() && row < 0; ++i) {
          const int index = panel.ListsPart().Views().OrderIndexOfRow(i, panel.SessionTables().orders);
          if (index >= 0 && IsOrderActive(panel.SessionTables().orders.GetData()[index])) row = i;
        }
        if (row < 0) return false;
        const CZentrikOrderField& order = panel.SessionTables().orders.GetData()[panel.ListsPart().Views().OrderIndexOfRow(row, panel.SessionTables().orders)];
        code = std::string(order.ContractCode, strnlen(order.ContractCode, sizeof order.ContractCode));
        button = panel.Widget()->findChild<QWidget*>(order.Direction == '0' ? "XPButton1032" : "XPButton1033");
        panel.OrderEntry().TreeNodeChanged(1);   // F2 当日委托
        QPushButton* modify = nullptr;
        for (QPushButton* b : panel.Widget()->findChildren<QPushButton*>())
          if (b->isVisible() && b->text() == QString::fromUtf8("改单")) modify = b;
        if (!button || !modify) return true;
        list.SetItemIndex(row);
        list.Item(row)->SetSelected(true);
        modify->click();
        step = Step::Loaded;
        return false;
      }
      case Step::Loaded: {
        panel.OrderEntry().TreeNodeChanged(0);   // back to the order panel, the pointer on the button
        plat::testing::PumpFor(30);
        loadedHint = hintOf(panel);
        if (loadedHint.empty()) return false;
        loadedTip = button->toolTip().toStdString();
        tipShown = askForTip();
        before = button->grab().toImage();
        const CContractInfo* c = panel.Library().FindContract(code);
        const ContractQuote q = c ? LiveContractQuote(Context().Markets(), *c) : ContractQuote{};
        wanted = PanelHintText(1234, q.decimals);
        Type(*edit, "a", Qt::ControlModifier);   // all of the old price
        Type(*edit, "1234");
        step = Step::Typed;
        return false;
      }
      case Step::Typed:
        plat::testing::PumpFor(30);
        typedHint = hintOf(panel);
        typedTip = button->toolTip().toStdString();
        tipShown = tipShown || askForTip();
        repainted = button->grab().toImage() != before;
        return true;
    }
    return true;
  });
  QToolTip::hideText();
  EXPECT_EQ(failure, "") << "at step " << int(step);
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(loadedHint.rfind("^", 0), 0u) << loadedHint;
  EXPECT_EQ(typedHint, wanted) << "the caption follows the price typed over the old one";
  EXPECT_TRUE(repainted) << "and the button shows it";
  EXPECT_EQ(loadedTip, "");
  EXPECT_EQ(typedTip, "");
  EXPECT_FALSE(tipShown) << "a \"^\" hint is never a tooltip";
}

// Where two widgets' rectangles in their common parent meet; empty when they do not.
std::string Overlap(const QWidget& a, const QWidget& b) {
  const QRect both = a.geometry() & b.geometry();
  if (both.isEmpty()) return {};
  return a.objectName().toStdString() + "/" + b.objectName().toStdString() + " share " +
         std::to_string(both.width()) + "x" + std::to_string(both.height());
}

// What a label lacks to show its text: too narrow for one line, too low for its wrapped lines.
std::string Short(const QLabel& label) {
  const QFontMetrics m = label.fontMetrics();
  std::string cut;
  if (!label.wordWrap() && label.width() < m.horizontalAdvance(label.text())) cut += " narrower than its text";
  if (label.wordWrap() && label.height() < label.heightForWidth(label.width())) cut += " lower than its lines";
  return cut.empty() ? cut : label.text().toStdString() + ":" + cut;
}

// The texts of the trading pages and dialogs as the trader meets them: the 条件单 page's
// time-out row, the stop dialog's notice without its blanks, the parameters dialog opened from
// the tree with no empty band under its first box (and the tree showing the page it was on after
// it), and the bank box showing its bank and account whole.
TEST_F(TradingSession, TheTradingPagesAndDialogsShowTheirTextsWhole) {
  // In a font larger than this machine's: the layouts must hold with the fonts a desktop gives.
  const QFont font = QApplication::font();
  QFont larger = font;
  larger.setPointSizeF(font.pointSizeF() * 1.4);
  QApplication::setFont(larger);
  std::vector<std::string> faults;
  std::string notice;
  int optionDialogs = 0, stopDialogs = 0, nodeAfter = -1;
  std::vector<int> selectedAfter;
  enum class Step { Pages, Bank } step = Step::Pages;
  plat::ModalFormResponder previous;
  const std::string failure = RunTrading([&](TMFrame&, TMultiViewMain&, TTradePanel& panel) {
    if (step == Step::Bank) {
      BankTabWidgets& w = panel.BankPage().Widgets();
      if (!w.PanelBank->isVisible() || w.XPComboBoxBank->count() == 0) return false;
      QComboBox& box = *w.XPComboBoxBank;
      QStyleOptionComboBox option;
      option.initFrom(&box);
      option.editable = box.isEditable();
      const QRect field = box.style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, &box);
      for (int i = 0; i < box.count(); ++i)
        if (field.width() < box.fontMetrics().horizontalAdvance(box.itemText(i)))
          faults.push_back("bank box cuts " + box.itemText(i).toStdString());
      if (std::string o = Overlap(box, *w.XPButtonBankQuery); !o.empty() && w.XPButtonBankQuery->isVisible())
        faults.push_back(o);
      return true;
    }
    panel.LayOutForState(false);
    // 条件单: 如 [seconds][arrows] 秒内未成交则撤单 [并重新委托]
    panel.OrderEntry().TreeNodeChanged(4);
    plat::testing::PumpFor(30);
    TConditionEditor& editor = *panel.Stops().ConditionPages()->Panel18;
    const std::vector<QWidget*> row = {editor.XPCheckBox8, editor.XPEdit14, editor.XPUpDown6, editor.Label40,
                                       editor.XPCheckBox3};
    for (std::size_t i = 0; i < row.size(); ++i) {
      if (!row[i]->isVisible()) faults.push_back(row[i]->objectName().toStdString() + " hidden");
      for (std::size_t j = i + 1; j < row.size(); ++j)
        if (std::string o = Overlap(*row[i], *row[j]); !o.empty()) faults.push_back("time-out row: " + o);
    }
    if (std::string cut = Short(*editor.Label40); !cut.empty()) faults.push_back(cut);

    previous = plat::SetModalFormResponder([&](QDialog& form) -> int {
      if (auto* stop = dynamic_cast<TSetStopOrderDlg*>(&form)) {
        ++stopDialogs;
        form.show();
        plat::testing::PumpFor(30);
        if (auto* label = stop->findChild<QLabel*>("Label6")) {
          notice = label->text().toStdString();
          if (std::string cut = Short(*label); !cut.empty()) faults.push_back(cut);
        }
      } else if (auto* options = dynamic_cast<TOptionDlg*>(&form)) {
        ++optionDialogs;
        form.show();
        plat::testing::PumpFor(30);
        for (bool floating : {false, true}) {
          if (options->XPCheckBox15->Checked() != floating) options->XPCheckBox15->Perform(plat::BM_CLICK, 0, 0);
          const int pitch = options->XPCheckBox9->y() - options->XPCheckBox14->y();
          const QWidget* above = floating ? static_cast<QWidget*>(options->XPCheckBox17) : options->XPCheckBox15;
          const std::string kind = floating ? "floating" : "docked";
          if (options->XPCheckBox16->isVisible() != floating) faults.push_back(kind + ": 交易窗口自动隐藏 shown wrong");
          if (options->XPCheckBox14->y() - above->y() != pitch)
            faults.push_back(kind + ": 使用简洁的下单界面 at " + std::to_string(options->XPCheckBox14->y()) + ", " +
                             std::to_string(above->y()) + " above");
        }
      }
      return int(plat::mrCancel);
    });
    panel.OrderEntry().TreeNodeChanged(3);   // F4 持仓
    plat::testing::PumpFor(30);
    panel.ListsPart().Views().XPListView3().SetItemIndex(0);
    panel.ListsPart().Views().XPListView3().Item(0)->SetSelected(true);
    panel.ListsPart().OpenStopDialogForSelection();
    // 参数设置 pressed in the tree, as the mouse does.
    auto* tree = panel.Widget()->findChild<QListWidget*>("XPTreeView1");
    if (!tree || tree->count() <= 7) return true;
    const QPoint at = tree->visualItemRect(tree->item(7)).center();
    QWidget* port = tree->viewport();
    QMouseEvent press(QEvent::MouseButtonPress, at, port->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, at, port->mapToGlobal(at), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(port, &press);
    QApplication::sendEvent(port, &release);
    plat::testing::PumpFor(30);
    nodeAfter = tree->currentRow();
    for (QListWidgetItem* item : tree->selectedItems()) selectedAfter.push_back(tree->row(item));
    plat::SetModalFormResponder(std::move(previous));
    panel.OrderEntry().TreeNodeChanged(9);   // ￥ 银期转帐
    step = Step::Bank;
    return false;
  });
  QApplication::setFont(font);
  EXPECT_EQ(failure, "") << "at step " << int(step);
  EXPECT_EQ(stopDialogs, 1);
  EXPECT_EQ(optionDialogs, 1);
  EXPECT_EQ(notice.find("   关"), std::string::npos) << notice;
  EXPECT_NE(notice.find("软件被关闭则失效"), std::string::npos) << notice;
  EXPECT_EQ(nodeAfter, 3) << "the tree keeps the page it showed";
  EXPECT_EQ(selectedAfter, std::vector<int>{3}) << "参数设置 is not left highlighted";
  EXPECT_TRUE(faults.empty()) << ::testing::PrintToString(faults);
}

// 中止 on the message page while the order of a quick close rests at the exchange: the tasks go
// and the order is cancelled with them, never left behind to fill at its old price.
TEST_F(TradingSession, AbortingTheTasksCancelsTheirOrdersStillWorking) {
  const std::string account = UserFile(Context().Settings(), kDemoInvestor);
  ASSERT_TRUE(plat::MakeDirs(account));
  // The closing order is priced far from the market and waits long before its own cancel.
  ASSERT_TRUE(plat::IniWriteString(account + "/Consign.ini", "Script", "PriceOffset", "-100"));
  ASSERT_TRUE(plat::IniWriteString(account + "/Consign.ini", "Script", "TimeOut", "600"));
  enum class Step { Close, Resting, Aborted } step = Step::Close;
  std::string orderNo;
  std::vector<std::string> cancels, asked;
  int tasksAfter = -1, turnsAfter = 0;
  const auto working = [](TTradePanel& panel) -> std::string {
    for (int i = 0; i < panel.SessionTables().scripts.GetCount(); ++i) {
      const OrderScript& t = panel.SessionTables().scripts.GetData()[i];
      for (int j = 0; t.OrderNo[0] && j < panel.SessionTables().orders.GetCount(); ++j) {
        const CZentrikOrderField& o = panel.SessionTables().orders.GetData()[j];
        if (std::strncmp(o.OrderNo, t.OrderNo, sizeof t.OrderNo) == 0 && o.SysOrderNo[0] && IsOrderActive(o))
          return std::string(t.OrderNo, strnlen(t.OrderNo, sizeof t.OrderNo));
      }
    }
    return {};
  };
  const std::string failure = RunTrading([&](TMFrame&, TMultiViewMain&, TTradePanel& panel) {
    switch (step) {
      case Step::Close: {
        if (panel.SessionTables().positions.GetCount() == 0) return false;
        panel.OrderEntry().TreeNodeChanged(3);   // F4 持仓
        plat::testing::PumpFor(30);
        panel.ListsPart().Views().XPListView3().SetItemIndex(0);
        panel.ListsPart().Views().XPListView3().Item(0)->SetSelected(true);
        QPushButton* close = nullptr;
        for (QPushButton* b : panel.Widget()->findChildren<QPushButton*>())
          if (b->isVisible() && b->text() == QString::fromUtf8("快捷平仓")) close = b;
        if (!close) return true;
        close->click();
        step = Step::Resting;
        return false;
      }
      case Step::Resting: {
        if (panel.SessionTables().scripts.GetCount() == 0) return true;   // nothing left to abort
        orderNo = working(panel);
        if (orderNo.empty()) return false;
        auto* abort = panel.Widget()->findChild<QPushButton*>("XPButton19");
        if (!abort || abort->text() != QString::fromUtf8("中止")) return true;
        plat::SetMessageBoxResponder([&](const plat::MessageBoxRequest& r) -> int {
          asked.push_back(r.text);
          return r.text.rfind("中止所有的任务吗", 0) == 0 || r.text.rfind("退出金融投资分析系统", 0) == 0 ? plat::IDYES
                                                                                                 : plat::IDNO;
        });
        abort->click();
        tasksAfter = panel.SessionTables().scripts.GetCount();
        step = Step::Aborted;
        return false;
      }
      case Step::Aborted:
        cancels.clear();
        for (const std::string& r : trade_->Requests())
          if (r.rfind("6022|", 0) == 0) cancels.push_back(r);
        // A refusal would come as a box: a few turns after the cancel went out.
        return !cancels.empty() && ++turnsAfter > 10;
    }
    return true;
  });
  EXPECT_EQ(failure, "") << "at step " << int(step) << ", order " << orderNo;
  ASSERT_FALSE(orderNo.empty()) << "the quick close's order rested";
  ASSERT_FALSE(asked.empty());
  EXPECT_EQ(asked.front(), "中止所有的任务吗？  ");
  EXPECT_TRUE(std::none_of(asked.begin(), asked.end(), [](const std::string& t) { return t.find("撤单") != std::string::npos; }))
      << "the back end took the cancel: " << ::testing::PrintToString(asked);
  EXPECT_EQ(tasksAfter, 0);
  ASSERT_EQ(cancels.size(), 1u) << "the order is cancelled with its task";
  EXPECT_NE(cancels[0].find("|" + orderNo + "|"), std::string::npos) << cancels[0];
}

// A password longer than the session keeps, typed on the keypad, is refused on the login page:
// nothing reaches the back end, neither cut to the 40 bytes the session holds nor whole.
TEST_F(TradingSession, AnOverlongPasswordIsRefusedBeforeAnythingReachesTheBackEnd) {
  struct Case {
    int digits;
    std::string label;
  } const cases[] = {{41, "登录失败，内部错误。"}, {48, "登录失败。交易密码过长，请重新填写。"}};
  std::vector<std::string> labels;
  std::vector<bool> enabled;
  const std::string failure = RunLoggedIn([&](TMFrame& frame, TMultiViewMain&) {
    auto* panel = dynamic_cast<TTradePanel*>(frame.Trading());
    if (!panel || !panel->Widget()->isVisible() || panel->LoginPage().ServerCount() == 0) return false;
    if (labels.size() == std::size(cases)) return true;
    panel->OrderEntry().SetText(TradeCtl::XPEdit4, kDemoInvestor);
    panel->OrderEntry().SetText(TradeCtl::XPEdit5, "");
    for (int i = 0; i < cases[labels.size()].digits; ++i) {
      panel->LoginPage().PasswordEntered();
      panel->LoginPage().PressKeypadButton(i % 10);
    }
    panel->LoginPage().PressLogin();
    labels.push_back(panel->LoginPage().StatusText());
    enabled.push_back(panel->LoginPage().FieldsEnabled());
    return false;
  });
  EXPECT_EQ(failure, "");
  ASSERT_EQ(labels.size(), std::size(cases));
  for (std::size_t i = 0; i < labels.size(); ++i) {
    EXPECT_EQ(labels[i], cases[i].label) << cases[i].digits << " digits";
    EXPECT_TRUE(enabled[i]) << cases[i].digits << " digits";
  }
  EXPECT_TRUE(trade_->LastHello().empty()) << "no connection was opened";
  EXPECT_TRUE(trade_->Requests().empty());
}

}  // namespace
}  // namespace zenterm
