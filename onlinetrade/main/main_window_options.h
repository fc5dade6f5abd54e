// What the program gives the main window when it makes it.
#pragma once

#include <string>

#include "onlinetrade/main/client_settings.h"
#include "onlinetrade/main/statement_pages.h"

namespace deltrex {

struct MainWindowOptions {
  std::string ProgramDir;    // with a trailing '/'; empty: the executable's folder
  std::string LayoutStore;   // empty: LayoutStoreFile()
  std::string FileVersion = "1.0.0.1";
  ScreenSize Screen{0, 0};   // zero: the primary screen's work area
  bool ManualTimer = false;  // the main timer is not started; the caller ticks TmrSystemTimer
  int Today = 0;             // YYYYMMDD; 0: the local date
  // The certificate check again before a statement is confirmed; unset: no certificate session.
  CertRechecker StatementRecheck;
  // The certificate of the login, which a transfer's check must find again.
  std::string LoginCertificateText;
};

}  // namespace deltrex
