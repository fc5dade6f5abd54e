// The program folder of the demo folder tool with the main window as the program sets it up: the
// remembered account logs in through the login window, the initialisation runs, and the main
// session (window, kit, boards and their routes) opens over the data module.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "orderclient/engine/data_module.h"
#include "orderclient/shell/login_form.h"
#include "orderclient/shell/main_session.h"
#include "orderclient/shell/tests/demo_folder_sim.h"

namespace corvord::testing {

class MainSessionSim : public DemoFolderSim {
 protected:
  void TearDown() override {
    session.reset();
    mainEngine.reset();
    DemoFolderSim::TearDown();
  }
  // The login window with what the folder remembers (or the account given typed over it), then
  // the initialisation.
  void LogIn(const char* account = nullptr, const char* password = nullptr, int userType = 0) {
    StartSession();
    {
      TUserLogin_Form login(*engine);
      auto shown = wiring->Show(login);
      ASSERT_EQ(login.edUser->text().toStdString(), kAccount);
      if (account) {
        login.edUser->setText(account);
        login.edPsw->setText(password);
        login.scbUserType->setCurrentIndex(userType);
      }
      login.btnLoginClick();
      ASSERT_TRUE(plat::testing::PumpUntil([&] { return login.result() == QDialog::Accepted; }, 15000))
          << login.StatusText();
    }
    Initialise();
  }
  void OpenMainWindow() {
    mainEngine = std::make_unique<TdmMainEngine>(*dm, *engine, [this] { return wiring->AutoEngines() != nullptr; });
    session = std::make_unique<MainSession>(*dm, *wiring, *mainEngine, [this](int code) { exitCode = code; });
    session->Window().show();
    plat::ProcessMessages();
  }

  std::unique_ptr<TdmMainEngine> mainEngine;
  std::unique_ptr<MainSession> session;
  int exitCode = -1;
};

}  // namespace corvord::testing
