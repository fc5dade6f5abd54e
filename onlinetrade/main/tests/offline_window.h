// A main window of client 10001 on a fake link with no back end behind it: what the window sends
// is kept in the link, the main timer is ticked by hand, and the client's rights digits are the
// test's to grant.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "onlinetrade/main/main_window.h"
#include "onlinetrade/protocol/tests/session_fakes.h"
#include "platform/testing/test_support.h"

namespace deltrex::testing {

class OfflineWindowTest : public ::testing::Test {
 protected:
  // rights: the client kind digits (the login strips them; a test grants them).
  explicit OfflineWindowTest(const char* rights) {
    op.ClientNo = 10001;
    op.TradePassword = "123456";
    op.PasswordKind = 1;
    op.ServerVersion = "2006";
    op.ClientKindText = rights;
    op.ReadyToSend = true;
    options.ProgramDir = dir.path();
    options.LayoutStore = dir / "layouts.ini";
    options.Screen = {1280, 1024};
    options.ManualTimer = true;
    options.Today = 20261218;
  }
  ~OfflineWindowTest() override {
    if (window) window->FormClose();
  }
  TfrmMain& Open() {
    window = std::make_unique<TfrmMain>(op, link, options);
    return *window;
  }
  // The bodies of the packets sent with function number fn, in order.
  std::vector<std::string> Bodies(int fn) const {
    std::vector<std::string> out;
    for (const std::string& p : link.sent)
      if (FakeLink::FunctionOf(p) == fn) out.push_back(FakeLink::BodyOf(p));
    return out;
  }

  plat::testing::TempDir dir;
  TROperator op;
  FakeLink link;
  MainWindowOptions options;
  std::unique_ptr<TfrmMain> window;
};

}  // namespace deltrex::testing
