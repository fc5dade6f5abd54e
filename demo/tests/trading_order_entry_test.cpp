// Orders typed into zenterm's trading panel, logged in to the simulated trade back end through
// the real trading library: what the trader typed is what goes out, or nothing goes out and a
// box says why.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "analysis/trading/contract_table.h"
#include "analysis/trading/order_script.h"
#include "analysis/trading/trade_bank_page.h"
#include "analysis/trading/trade_bank_tab_widgets.h"
#include "analysis/trading/trade_library.h"
#include "analysis/controls/xp_list_view.h"
#include "analysis/trading/trade_list_views.h"
#include "analysis/trading/trade_order_panel.h"
#include "analysis/trading/trade_order_entry.h"
#include "analysis/trading/trade_panel.h"
#include "analysis/trading/trade_parameters.h"
#include "demo/tests/end_to_end_fixture.h"
#include "platform/msgbox.h"
#include "platform/text.h"

namespace zenterm {
namespace {

class TradingOrderEntry : public EndToEndWithTrade {
 protected:
  // Logs the demo account in; once on the trading tab with a contract that has a live ask,
  // calls look every 20 ms until it returns true.
  std::string RunTrading(const std::function<bool(TTradePanel&)>& look) {
    bool typed = false;
    return RunLoggedIn([&](TMFrame& frame, TMultiViewMain&) {
      auto* panel = dynamic_cast<TTradePanel*>(frame.Trading());
      if (!panel || !panel->Widget()->isVisible() || panel->LoginPage().ServerCount() == 0) return false;
      if (!typed) {
        panel->OrderEntry().SetText(TradeCtl::XPEdit4, kDemoInvestor);
        for (char digit : std::string(kDemoPassword)) {
          panel->LoginPage().PasswordEntered();
          panel->LoginPage().PressKeypadButton(int(panel->LoginPage().KeypadDigits().find(digit)));
        }
        panel->LoginPage().PressLogin();
        typed = true;
        return false;
      }
      switch (panel->State()) {
        case kStateStatement: case kStateCustomerText: case kStateBrokerNote: case kStateNotice:
          panel->LoginPage().PressNextStep();
          return false;
        case kStateLoggedOut: return panel->LoginPage().FieldsEnabled();
        default:
          if (panel->State() < kStateTrading) return false;
      }
      if (code_.empty()) {
        const ContractTable& table = panel->Library().Contracts();
        for (int i = 0; i < table.Count() && code_.empty(); ++i) {
          const ContractQuote q = LiveContractQuote(Context().Markets(), table.Data()[i]);
          if (q.ask <= 0) continue;
          ask_ = q.ask;
          decimals_ = q.decimals;
          code_.assign(table.Data()[i].ContractCode, strnlen(table.Data()[i].ContractCode, 8));
        }
        if (code_.empty()) return false;
        panel->Parameters().Options().SimpleUI = 0;
        panel->OrderEntry().Panels().simpleUI = false;
        // Every box is kept; an order's question is answered yes.
        plat::SetMessageBoxResponder([this](const plat::MessageBoxRequest& r) -> int {
          if (r.text.rfind("退出金融投资分析系统", 0) == 0) return plat::IDYES;
          boxes_.push_back(r.text);
          const bool question = (r.flags & plat::MB_YESNO) == plat::MB_YESNO;
          return question && r.text.find("确认吗") != std::string::npos ? plat::IDYES : plat::IDNO;
        });
      }
      return look(*panel);
    });
  }

  // The main panel's fields as typed.
  void Fill(TTradePanel& panel, const std::string& volume, const std::string& price) {
    ITradingKeys& keys = panel.OrderEntry();
    keys.SetText(TradeCtl::ComboBox1, code_);
    panel.OrderEntry().MainContractChanged();
    panel.OrderEntry().MainContractLeft(true);
    keys.SetText(TradeCtl::XPEdit1, volume);
    keys.SetText(TradeCtl::XPEdit2, price);
  }
  // Then the buy button.
  void Buy(TTradePanel& panel, const std::string& volume, const std::string& price) {
    Fill(panel, volume, price);
    panel.OrderEntry().PressOrderButton(TradeCtl::XPButton32);
  }

  std::vector<std::string> Orders() const {
    std::vector<std::string> found;
    for (const std::string& r : trade_->Requests())
      if (r.rfind("6021|", 0) == 0 && r.find("|" + code_ + "|") != std::string::npos) found.push_back(r);
    return found;
  }

  std::string code_;
  double ask_ = 0;
  int decimals_ = 2;
  std::vector<std::string> boxes_;
};

// A volume above the panel's maximum and prices that are no finite number a contract trades at
// are refused with a box, with and without 一键下单, and nothing reaches the back end.
TEST_F(TradingOrderEntry, OutOfRangeVolumeAndPriceAreRefusedNotClampedOrSent) {
  struct Case {
    const char* volume;
    const char* price;   // empty: the live ask
    bool oneClick;
  };
  const Case cases[] = {
      {"99999999", "", false}, {"99999999", "", true}, {"1", "1e308", false},
      {"1", "1e308", true},    {"1", "inf", true},     {"1", "nan", false},
  };
  std::vector<std::string> refusals;
  std::size_t next = 0;
  const std::string failure = RunTrading([&](TTradePanel& panel) {
    if (next == std::size(cases)) return true;
    const Case& c = cases[next++];
    panel.OrderEntry().Panels().express = c.oneClick;
    boxes_.clear();
    Buy(panel, c.volume, *c.price ? c.price : PanelPriceText(ask_, decimals_));
    refusals.push_back(boxes_.empty() ? std::string() : boxes_.back());
    return false;
  });
  EXPECT_EQ(failure, "") << next;
  ASSERT_EQ(refusals.size(), std::size(cases));
  for (std::size_t i = 0; i < refusals.size(); ++i) {
    SCOPED_TRACE(std::string(cases[i].volume) + " lots at " + cases[i].price);
    EXPECT_NE(refusals[i], "") << "a box refuses the order";
    EXPECT_EQ(refusals[i].find("确认吗"), std::string::npos) << refusals[i];
  }
  EXPECT_TRUE(Orders().empty()) << Orders().front();
}

// Keys as the keyboard sends them to the focused field.
void Type(QWidget& field, const QString& text) {
  for (QChar ch : text) {
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
    QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(ch));
    QApplication::sendEvent(&field, &press);
    QApplication::sendEvent(&field, &release);
  }
}

// A click into the field, as the mouse gives it focus.
void ClickInto(QLineEdit& field) {
  field.window()->activateWindow();
  field.setFocus(Qt::MouseFocusReason);
  const QPointF at(field.width() / 2.0, field.height() / 2.0);
  QMouseEvent press(QEvent::MouseButtonPress, at, field.mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QMouseEvent release(QEvent::MouseButtonRelease, at, field.mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                      Qt::NoModifier);
  QApplication::sendEvent(&field, &press);
  QApplication::sendEvent(&field, &release);
}

// A contract code typed key by key into the main panel's contract box reads as typed, the caret
// behind it; a price typed into the field showing "当前价" takes the placeholder's place, and a
// text that is no price is refused, never swapped for the best price.
TEST_F(TradingOrderEntry, TypedContractAndPriceReadAsTyped) {
  std::string contract, price, garbled, refusal;
  int caret = -1;
  const std::string failure = RunTrading([&](TTradePanel& panel) {
    auto* box = panel.Widget()->findChild<QComboBox*>("ComboBox1");
    auto* priceEdit = panel.Widget()->findChild<QWidget*>("XPEdit2");
    QLineEdit* priceField = priceEdit ? priceEdit->findChild<QLineEdit*>() : nullptr;
    if (!box || !box->lineEdit() || !priceField) return true;
    ClickInto(*box->lineEdit());
    box->lineEdit()->clear();
    Type(*box->lineEdit(), QString::fromStdString(code_));
    plat::testing::PumpFor(20);
    contract = box->currentText().toStdString();
    caret = box->lineEdit()->cursorPosition();
    // Leaving the box loads the contract; the price field then shows "当前价".
    panel.OrderEntry().MainContractLeft(true);
    plat::testing::PumpFor(20);
    ClickInto(*priceField);
    priceField->setCursorPosition(int(priceField->text().size()));
    Type(*priceField, "6600");
    plat::testing::PumpFor(20);
    price = priceField->text().toStdString();
    // A text that is neither a number nor "当前价" is kept and refused when the field is left.
    ClickInto(*priceField);
    priceField->selectAll();
    Type(*priceField, "66x");
    boxes_.clear();
    priceField->clearFocus();
    QMetaObject::invokeMethod(priceField, "editingFinished");
    plat::testing::PumpFor(20);
    garbled = priceField->text().toStdString();
    refusal = boxes_.empty() ? std::string() : boxes_.back();
    return true;
  });
  EXPECT_EQ(failure, "");
  EXPECT_EQ(contract, code_);
  EXPECT_EQ(caret, int(code_.size()));
  EXPECT_EQ(price, "6600");
  EXPECT_EQ(garbled, "66x");
  EXPECT_EQ(refusal, "请填入正确的价格。  ");
}

// The lots box emptied with Backspace, as the keyboard does it, then the buy button: a box names
// the range and no order goes out, with and without 一键下单; never an order of the minimum lot.
TEST_F(TradingOrderEntry, AnEmptiedLotsBoxSendsNoOrder) {
  std::vector<std::string> refusals, left;
  int turn = 0;
  const std::string failure = RunTrading([&](TTradePanel& panel) {
    if (turn == 2) return true;
    panel.OrderEntry().Panels().express = turn++ == 1;
    Fill(panel, "3", PanelPriceText(ask_, decimals_));
    auto* lotsEdit = panel.Widget()->findChild<QWidget*>("XPEdit1");
    QLineEdit* lots = lotsEdit ? lotsEdit->findChild<QLineEdit*>() : nullptr;
    if (!lots) return true;
    ClickInto(*lots);
    lots->setCursorPosition(int(lots->text().size()));
    for (int i = 0; i < 2; ++i) {
      QKeyEvent press(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier, "\b");
      QApplication::sendEvent(lots, &press);
    }
    left.push_back(lots->text().toStdString());
    boxes_.clear();
    panel.OrderEntry().PressOrderButton(TradeCtl::XPButton32);
    plat::testing::PumpFor(50);
    refusals.push_back(boxes_.empty() ? std::string() : boxes_.back());
    return false;
  });
  EXPECT_EQ(failure, "");
  ASSERT_EQ(refusals.size(), 2u);
  for (std::size_t i = 0; i < refusals.size(); ++i) {
    SCOPED_TRACE(i == 1 ? "一键下单" : "with the question");
    EXPECT_EQ(left[i], "");
    EXPECT_NE(refusals[i].find("下单数量应为"), std::string::npos) << refusals[i];
  }
  EXPECT_TRUE(Orders().empty()) << Orders().front();
}

// 查期货资金 on the bank page: the back end's answer shows as 期货资金 in place of "待查".
TEST_F(TradingOrderEntry, FuturesBalanceQueryFillsTheBankPage) {
  bool opened = false, asked = false;
  std::string balance;
  const std::string failure = RunTrading([&](TTradePanel& panel) {
    if (!opened) {
      if (panel.SessionTables().banks.GetCount() == 0) return false;
      panel.OrderEntry().TreeNodeChanged(9);   // ￥ 银期转帐
      opened = true;
      return false;
    }
    BankTabWidgets& w = panel.BankPage().Widgets();
    if (!asked) {
      if (!w.PanelBank->isVisible() || !w.XPButtonBank4->isEnabled()) return false;
      w.XPButtonBank4->click();
      asked = true;
      return false;
    }
    balance = w.PanelBank2->text().toStdString();
    return balance != "待查" && !balance.empty();
  });
  EXPECT_EQ(failure, "") << balance;
  EXPECT_NE(balance, "待查");
  EXPECT_GT(std::atof(balance.c_str()), 0) << balance;
}

// 全部撤单 sends the cancel's note in GBK, as every text on the wire.
TEST_F(TradingOrderEntry, CancelNoteGoesOutInGbk) {
  std::string cancel;
  bool pressed = false;
  const std::string failure = RunTrading([&](TTradePanel& panel) {
    if (!pressed) {
      if (panel.ListsPart().Views().XPListView1().ItemCount() == 0) return false;
      panel.OrderEntry().OnOrderCancelAllClick();
      pressed = true;
      return false;
    }
    for (const std::string& r : trade_->Requests())
      if (r.rfind("6022", 0) == 0) cancel = r;
    return !cancel.empty();
  });
  EXPECT_EQ(failure, "");
  EXPECT_NE(cancel.find(plat::Utf8ToGbk("手工撤单")), std::string::npos) << cancel;
  EXPECT_EQ(cancel.find("手工撤单"), std::string::npos) << cancel;
}

}  // namespace
}  // namespace zenterm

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

std::size_t FillsNumbered(const EArray<Trade_Lite>& trades, const std::string& no) {
  std::size_t n = 0;
  for (int i = 0; i < trades.GetCount(); ++i) n += trades.GetData()[i].TradeNo == no;
  return n;
}

// A fill the trade query brought in and the back end then pushes is taken once: no second
// trade, no second row, positions left as they are; a fill of another number still comes in.
TEST_F(TradingOrderEntry, AFillPushedAfterTheTradeQueryBroughtItIsTakenOnce) {
  Trade_Lite first{};
  int trades = 0, rows = 0, positions = 0;
  std::size_t again = 0, fresh = 0;
  bool sent = false;
  const std::string failure = RunTrading([&](TTradePanel& panel) {
    if (panel.SessionTables().trades.GetCount() == 0 || panel.SessionTables().positions.GetCount() == 0) return false;
    auto lots = [&] {
      int sum = 0;
      for (int i = 0; i < panel.SessionTables().positions.GetCount(); ++i) sum += panel.SessionTables().positions.GetData()[i].Volume;
      return sum;
    };
    if (!sent) {
      first = panel.SessionTables().trades.GetData()[0];
      if (!first.TradeNo[0]) return true;
      trades = panel.SessionTables().trades.GetCount();
      rows = panel.ListsPart().Views().XPListView2().ItemCount();
      positions = lots();
      // The same fill again, then one of a new number behind it on the same link.
      EXPECT_EQ(trade_->SendText(FillPush(first, first.TradeNo)), 1);
      EXPECT_EQ(trade_->SendText(FillPush(first, "ZZ990001")), 1);
      sent = true;
      return false;
    }
    fresh = FillsNumbered(panel.SessionTables().trades, "ZZ990001");
    if (fresh == 0) return false;
    again = FillsNumbered(panel.SessionTables().trades, first.TradeNo);
    trades = panel.SessionTables().trades.GetCount() - trades;
    rows = panel.ListsPart().Views().XPListView2().ItemCount() - rows;
    positions = std::abs(lots() - positions);
    return true;
  });
  EXPECT_EQ(failure, "");
  ASSERT_NE(first.TradeNo[0], '\0') << "the demo book's fills carry their numbers";
  EXPECT_EQ(fresh, 1u);
  EXPECT_EQ(again, 1u);
  EXPECT_EQ(trades, 1) << "only the new fill is stored";
  EXPECT_LE(rows, 1);
  EXPECT_EQ(positions, first.TradeVolume) << "only the new fill moves the positions";
}

}  // namespace
}  // namespace zenterm
