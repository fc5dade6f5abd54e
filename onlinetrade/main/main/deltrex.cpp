// Deltrex, the online trading terminal. It starts as the terminal relies on: the application,
// the trade socket, the login window (and the certificate login when the answer demands one).
// A successful login prints the session's client, name and the back end's date, then the main
// window runs until it is closed.
#include <QApplication>

#include <cstdio>
#include <utility>

#include "onlinetrade/main/login_hooks.h"
#include "onlinetrade/main/login_window.h"
#include "onlinetrade/main/main_window.h"
#include "platform/text.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName("Deltrex");
  deltrex::TROperator op;
  deltrex::TradeSocket socket;
  deltrex::LoginOutcome outcome;
  deltrex::CertificateLogin certificate;
  deltrex::LoginEnv env = deltrex::DefaultLoginEnv();
  env.hooks = deltrex::MakeLoginHooks(env.settingsFile, certificate);
  deltrex::MainWindowOptions options;
  options.FileVersion = env.fileVersion;
  if (!deltrex::RunLogin(op, socket, outcome, std::move(env))) return 0;
  if (outcome.CertificateLoginRequired) {
    options.StatementRecheck = deltrex::CertificateRecheckOf(op, certificate);
    options.LoginCertificateText = certificate.CertificateText;
  }
  std::printf("client=%d name=%s server_date=%s server_version=%s\n", op.ClientNo,
              plat::GbkToUtf8(op.ClientName).c_str(), outcome.ServerDate.c_str(), op.ServerVersion.c_str());
  std::fflush(stdout);
  return deltrex::RunMainWindow(op, socket, options);
}
