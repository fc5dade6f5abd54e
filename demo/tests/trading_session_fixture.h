// The demo trading session for the tests of zenterm's trading panel: the demo account logged in
// through the real panel and library against the simulated trade back end, and the widgets
// read and clicked as a trader reads and clicks them.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "analysis/shell/frame_services.h"
#include "analysis/shell/main_frame.h"
#include "analysis/trading/trade_order_entry.h"
#include "analysis/trading/trade_panel.h"
#include "demo/tests/end_to_end_fixture.h"
#include "platform/msgbox.h"

namespace zenterm {

// The text a widget of the panel shows (a line edit, a combo box's edit, a label).
inline std::string Shown(TTradePanel& panel, const char* name) {
  QWidget* w = panel.Widget()->findChild<QWidget*>(name);
  if (!w) return "<no " + std::string(name) + ">";
  if (auto* box = qobject_cast<QComboBox*>(w)) return box->currentText().toStdString();
  if (auto* label = qobject_cast<QLabel*>(w)) return label->text().toStdString();
  if (auto* edit = qobject_cast<QLineEdit*>(w)) return edit->text().toStdString();
  if (auto* edit = w->findChild<QLineEdit*>()) return edit->text().toStdString();
  return "<no text in " + std::string(name) + ">";
}

// A left click at a point of the widget (its middle by default), as the mouse gives it.
inline void Click(QWidget& w, std::optional<QPointF> where = std::nullopt) {
  const QPointF at = where.value_or(QPointF(w.width() / 2.0, w.height() / 2.0));
  QMouseEvent press(QEvent::MouseButtonPress, at, w.mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QMouseEvent release(QEvent::MouseButtonRelease, at, w.mapToGlobal(at), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(&w, &press);
  QApplication::sendEvent(&w, &release);
}

// Logs the demo account in and drives the trading tabs, as a trader does.
class TradingSession : public EndToEndWithTrade {
 protected:
  // Logs the demo account in (again after Logout); once on the trading tab, calls look every
  // 20 ms until it returns true.
  std::string RunTrading(const std::function<bool(TMFrame&, TMultiViewMain&, TTradePanel&)>& look) {
    return RunLoggedIn([&](TMFrame& frame, TMultiViewMain& page) {
      auto* panel = dynamic_cast<TTradePanel*>(frame.Trading());
      if (!panel) return false;
      if (!panel->Widget()->isVisible() && std::exchange(reopen_, false)) frame.Commands()->TradingItem();
      if (!panel->Widget()->isVisible() || panel->LoginPage().ServerCount() == 0) return false;
      if (!typed_) {
        if (beforeLogin) std::exchange(beforeLogin, nullptr)();
        panel->OrderEntry().SetText(TradeCtl::XPEdit4, kDemoInvestor);
        for (char digit : std::string(kDemoPassword)) {
          panel->LoginPage().PasswordEntered();
          panel->LoginPage().PressKeypadButton(int(panel->LoginPage().KeypadDigits().find(digit)));
        }
        panel->LoginPage().PressLogin();
        typed_ = true;
        return false;
      }
      switch (panel->State()) {
        case kStateStatement: case kStateCustomerText: case kStateBrokerNote: case kStateNotice:
          panel->LoginPage().PressNextStep();
          return false;
        case kStateReview:
          panel->ConfirmLoginReview();
          return false;
        case kStateLoggedOut: return panel->LoginPage().FieldsEnabled() && !loggingOut_;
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
  // Runs once, just before the first login is typed.
  std::function<void()> beforeLogin;
  bool typed_ = false, loggingOut_ = false, reopen_ = false;
};

}  // namespace zenterm
