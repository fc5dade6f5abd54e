// Deltrex, the online trading terminal. It starts as the terminal relies on: the application,
// the trade socket, the login window (and the certificate login when the answer demands one).
// A successful login prints the session's client, name and the back end's date, then the main
// window runs until it is closed. An exception that escapes a window's handler is logged and
// shown, and the program goes on.
#include <QApplication>

#include <cstdio>
#include <utility>

#include "onlinetrade/main/login_hooks.h"
#include "onlinetrade/main/login_window.h"
#include "onlinetrade/main/main_window.h"
#include "onlinetrade/main/program_exceptions.h"
#include "platform/app_exceptions.h"
#include "platform/end_session.h"
#include "platform/files.h"
#include "platform/text.h"

int main(int argc, char** argv) {
  plat::Application app(argc, argv);
  QApplication::setApplicationName("Deltrex");
  deltrex::ProgramExceptions exceptions;   // beside the program until a client is known
  deltrex::TROperator op;
  deltrex::TradeSocket socket;
  deltrex::LoginOutcome outcome;
  deltrex::CertificateLogin certificate;
  deltrex::LoginEnv env = deltrex::DefaultLoginEnv();
  env.hooks = deltrex::MakeLoginHooks(env.settingsFile, certificate);
  // Until the main window is up, a session's end cancels the login.
  plat::SetEndSessionHandler([](int) { QApplication::closeAllWindows(); });
  deltrex::MainWindowOptions options;
  options.FileVersion = env.fileVersion;
  if (!deltrex::RunLogin(op, socket, outcome, std::move(env))) return 0;
  if (outcome.CertificateLoginRequired) {
    options.StatementRecheck = deltrex::CertificateRecheckOf(op, certificate);
    options.LoginCertificateText = certificate.CertificateText;
  }
  exceptions.SetFolder(deltrex::ClientLogFolder(plat::ProgramDir(), op.ClientNo));
  std::printf("client=%d name=%s server_date=%s server_version=%s\n", op.ClientNo,
              plat::GbkToUtf8(op.ClientName).c_str(), outcome.ServerDate.c_str(), op.ServerVersion.c_str());
  std::fflush(stdout);
  return deltrex::RunMainWindow(op, socket, options);
}
