// The depth-quote login "上期所深度行情登录" as the user sees it: account, password box, address
// and port over TfrmDeepQuoteLogin, its status line and the 20 s time-out timer. The main window
// shows it modally and hands it the engine's depth login result (LoginDone). Main thread only.
#pragma once

#include <QDialog>

#include <memory>
#include <string>

#include "orderclient/windows/depth_window.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

namespace corvord {

class TEditBox;

class DepthLoginDialog : public QDialog {
 public:
  DepthLoginDialog(DepthLoginEngine& engine, BoardHost& host, std::string configFile, bool savePassword,
                   QWidget* parent = nullptr);
  ~DepthLoginDialog() override;
  TfrmDeepQuoteLogin& Login() { return *login_; }
  // The engine's answer: 0 closes the dialog with OK.
  void LoginDone(const std::string& code);

  QLineEdit *edUser, *edIP, *edPort;
  TEditBox* edPsw;
  QCheckBox* ckSaveUser;
  QPushButton *btnLogin, *btnCancel;
  QLabel* StatusBar;
  QTimer* timOut;

 private:
  void FromModel();
  void ToModel();
  std::unique_ptr<TfrmDeepQuoteLogin> login_;
};

}  // namespace corvord
