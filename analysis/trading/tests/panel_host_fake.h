// A frame for trading-panel tests: a message-only window without a widget, which counts the
// subscription renewals and notes what the panel asked of the frame.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "analysis/core/zen_messages.h"
#include "analysis/trading/trade_panel.h"
#include "platform/msgwindow.h"

namespace zenterm::testing {

// Tests read the counter, the log and the title after driving the panel. The log keeps docking,
// release and message requests in the order they came, so a test can check their sequence as well.
class FakePanelHost : public TradePanelHost, public plat::MessageWindow {
 public:
  // The window is created here so that its handle can be given to a panel built right after the
  // host.
  FakePanelHost() { Create(); }
  plat::LRESULT WndProc(plat::HWND h, plat::UINT msg, plat::WPARAM w, plat::LPARAM l) override {
    // The renewal is only counted; the message still goes on to the default handling.
    if (msg == WM_SUBSCRIBE) ++subscriptions;
    return plat::DefWindowProc(h, msg, w, l);
  }
  plat::HWND FrameWindow() const override { return Handle(); }
  // With no widget to offer, code under test has to cope with a null frame widget.
  QWidget* FrameWidget() const override { return nullptr; }
  void DockPanel(QWidget*, bool docked) override { log.push_back(docked ? "dock" : "undock"); }
  void RelayoutFrame() override {}
  bool TradeButtonDown() const override { return true; }
  void PressTradeButton() override {}
  void ReleaseTradeButton() override { log.push_back("release"); }
  void SetApplicationTitle(std::string_view utf8) override { title = utf8; }
  // A fixed height gives layout code the same input in each run.
  int DockedHeight() const override { return 214; }
  void SetTradeInstrument(const STKPTR&) override {}
  void ShowInstrument(const STKPTR&) override {}
  void ShowMessageOfKind(char kind, std::string_view caption) override {
    log.push_back(std::string("message ") + kind + " " + std::string(caption));
  }
  InputState& Input() override { return input; }

  InputState input;

  int subscriptions = 0;
  std::vector<std::string> log;
  std::string title;
};

}  // namespace zenterm::testing
