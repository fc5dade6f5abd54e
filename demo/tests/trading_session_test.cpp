// zenterm's trading panel over a whole session with the simulated trade back end and the real
// trading library: what the back end holds after it restarts comes back into the lists, the panel
// shows the figures of its own login only, and the simple order panel shows and sends the
// contract clicked in the quote list.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "analysis/controls/draw_grid.h"
#include "analysis/controls/xp_combo.h"
#include "analysis/controls/xp_edits.h"
#include "analysis/controls/xp_list_view.h"
#include "analysis/core/market_registry.h"
#include "analysis/quotes/report.h"
#include "analysis/quotes/smart_kb.h"
#include "analysis/shell/frame_menus.h"
#include "analysis/shell/menu_item.h"
#include "analysis/trading/condition_editor.h"
#include "analysis/trading/condition_list.h"
#include "analysis/trading/contract_table.h"
#include "analysis/trading/trade_bank_tab_widgets.h"
#include "analysis/trading/trade_list_views.h"
#include "analysis/trading/trade_order_panel.h"
#include "analysis/trading/trade_panel.h"
#include "demo/tests/end_to_end_fixture.h"
#include "platform/messages.h"
#include "platform/msgwindow.h"
#include "platform/msgbox.h"
#include "platform/text.h"
#include "platform/vkeys.h"

namespace zenterm {
namespace {

// The text a widget of the panel shows (a line edit, a combo box's edit, a label).
std::string Shown(TTradePanel& panel, const char* name) {
  QWidget* w = panel.Widget()->findChild<QWidget*>(name);
  if (!w) return "<no " + std::string(name) + ">";
  if (auto* box = qobject_cast<QComboBox*>(w)) return box->currentText().toStdString();
  if (auto* label = qobject_cast<QLabel*>(w)) return label->text().toStdString();
  if (auto* edit = qobject_cast<QLineEdit*>(w)) return edit->text().toStdString();
  if (auto* edit = w->findChild<QLineEdit*>()) return edit->text().toStdString();
  return "<no text in " + std::string(name) + ">";
}

// A left click in the middle of the widget, as the mouse gives it.
void Click(QWidget& w) {
  const QPointF at(w.width() / 2.0, w.height() / 2.0);
  QMouseEvent press(QEvent::MouseButtonPress, at, w.mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QMouseEvent release(QEvent::MouseButtonRelease, at, w.mapToGlobal(at), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(&w, &press);
  QApplication::sendEvent(&w, &release);
}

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

class TradingSession : public EndToEndWithTrade {
 protected:
  // Logs the demo account in (again after Logout); once on the trading tab, calls look every
  // 20 ms until it returns true.
  std::string RunTrading(const std::function<bool(TMFrame&, TMultiViewMain&, TTradePanel&)>& look) {
    return RunLoggedIn([&](TMFrame& frame, TMultiViewMain& page) {
      auto* panel = dynamic_cast<TTradePanel*>(frame.Trading());
      if (!panel) return false;
      if (!panel->Widget()->isVisible() && std::exchange(reopen_, false)) frame.Commands()->N37Click();
      if (!panel->Widget()->isVisible() || panel->ServerCount() == 0) return false;
      if (!typed_) {
        panel->SetText(TradeCtl::XPEdit4, kDemoInvestor);
        for (char digit : std::string(kDemoPassword)) {
          panel->XPEdit5Enter();
          panel->XPButton7Click(int(panel->KeypadDigits().find(digit)));
        }
        panel->XPButton5Click();
        typed_ = true;
        return false;
      }
      switch (panel->State()) {
        case kStateStatement: case kStateCustomerText: case kStateBrokerNote: case kStateNotice:
          panel->XPButton19Click();
          return false;
        case kStateReview:
          panel->XPButton50Click();
          return false;
        case kStateLoggedOut: return panel->LoginFieldsEnabled() && !loggingOut_;
        default:
          if (panel->State() < kStateTrading) return false;
      }
      loggingOut_ = false;
      return look(frame, page, *panel);
    });
  }
  // Closes the session as 退出 does; the next turn logs in again.
  void Logout(TTradePanel& panel) {
    loggingOut_ = reopen_ = true;
    typed_ = false;
    plat::MessageBoxResponder previous =
        plat::SetMessageBoxResponder([](const plat::MessageBoxRequest&) { return int(plat::IDYES); });
    panel.OnTradeCloseClick(true);
    plat::SetMessageBoxResponder(std::move(previous));
  }
  std::vector<std::string> RequestsSince(std::size_t from) const {
    const std::vector<std::string> all = trade_->Requests();
    return {all.begin() + long(std::min(from, all.size())), all.end()};
  }
  static bool Asked(const std::vector<std::string>& requests, const char* function) {
    for (const std::string& r : requests)
      if (r.rfind(std::string(function) + "|", 0) == 0 || r == function) return true;
    return false;
  }
  bool typed_ = false, loggingOut_ = false, reopen_ = false;
};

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
        if (panel.tables.trades.GetCount() == 0 || panel.tables.positions.GetCount() == 0) return false;
        first = panel.tables.trades.GetData()[0];
        if (!first.TradeNo[0]) return true;
        RestartTradeBackEnd(false);
        step = Step::Requeried;
        return false;
      case Step::Requeried:
        asked = trade_->Requests();
        trades = panel.tables.trades.GetCount();
        positions = panel.tables.positions.GetCount();
        if (!Asked(asked, "6014") || !(Asked(asked, "6012") || Asked(asked, "6044"))) return false;
        if (trades != 0 || positions != 0) return false;
        EXPECT_EQ(trade_->SendText(FillPush(first, first.TradeNo)), 1);
        step = Step::Pushed;
        return false;
      case Step::Pushed:
        fills = FillsNumbered(panel.tables.trades, first.TradeNo);
        rows = panel.Lists().XPListView2().ItemCount();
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
        if (info.find("资金: ") == std::string::npos || panel.tables.trades.GetCount() == 0) return false;
        first = info;
        EXPECT_EQ(trade_->SendText(FillPush(panel.tables.trades.GetData()[0], "ZZ990002")), 1);
        step = Step::Filled;
        return false;
      case Step::Filled:
        if (FillsNumbered(panel.tables.trades, "ZZ990002") == 0) return false;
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
  std::string codeA, codeB, contract, price, condition, buyHint, wantedHint;
  std::vector<std::string> boxes, orders;
  int rowA = -1, rowB = -1, tab = 0, waited = 0;
  TReport* list = nullptr;
  const auto clickRow = [&](int row) {
    const plat::RECT cell = list->DrawGrid1->CellRect(1, row + 1);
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
        const int visible = std::min(list->RowCount(), list->DrawGrid1->TopRow() - 1 + list->DrawGrid1->VisibleRowCount());
        const int top = list->DrawGrid1->TopRow() - 1;
        for (int r = std::max(0, top); r < visible && rowB < 0; ++r) {
          const CContractInfo* c = TradableContracts().FindStock(list->RowStock(r));
          if (!c || LiveContractQuote(*c).ask <= 0) continue;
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
        if (list->DrawGrid1->Row() == rowA + 1) std::swap(rowA, rowB), std::swap(codeA, codeB);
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
        condition = panel.ConditionPages()->Panel18->XPComboBox6->Text();
        auto* buy = panel.Widget()->findChild<QWidget*>("XPButton1032");
        if (!buy) return true;
        buyHint = buy->toolTip().toStdString();
        const CContractInfo* c = FindContractInfo(codeB);
        const ContractQuote q = c ? LiveContractQuote(*c) : ContractQuote{};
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
      const ContractTable& table = TradableContracts();
      if (table.Count() < 2) return false;
      const CContractInfo& c = table.Data()[table.Count() - 1];
      const NameTableEntry* e = c.stock.IsEmpty() ? nullptr : GetNameEntry(c.stock.Packed());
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
    BankTabWidgets& w = panel.BankWidgets();
    switch (step) {
      case Step::Funds:
        before = Shown(panel, "Label1005");
        if (before.find("资金: ") == std::string::npos || panel.tables.banks.GetCount() == 0) return false;
        panel.XPTreeView1Change(9);   // ￥ 银期转帐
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
    if (!panel || !panel->Widget()->isVisible() || panel->ServerCount() == 0) return false;
    if (labels.size() == std::size(cases)) return true;
    panel->SetText(TradeCtl::XPEdit4, kDemoInvestor);
    panel->SetText(TradeCtl::XPEdit5, "");
    for (int i = 0; i < cases[labels.size()].digits; ++i) {
      panel->XPEdit5Enter();
      panel->XPButton7Click(i % 10);
    }
    panel->XPButton5Click();
    labels.push_back(panel->Label10());
    enabled.push_back(panel->LoginFieldsEnabled());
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
