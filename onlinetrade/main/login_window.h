// The start-up login: ExecuteLogin prepares the session record and shows the login window, which
// holds two local UDP ports for the main window, connects the trade socket to the chosen site
// (directly or through the proxy), sends the client login 5100 and handles its answer itself.
#pragma once

#include <QDialog>

#include <functional>
#include <memory>
#include <string>

#include "onlinetrade/main/soft_keyboard.h"
#include "onlinetrade/protocol/trade_defs.h"
#include "onlinetrade/protocol/trade_link.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QAction;
class QMenu;
class QPushButton;
class QTimer;
class QToolButton;

namespace plat {
class UdpSocket;
}

namespace deltrex {

// The longest client number and password the login sends.
inline constexpr int kClientIdMaxLength = 15;
inline constexpr int kClientPassMaxLength = 8;

class TfrmLogin;

// Steps of the login that other units provide: the best-site choice and its speed test.
struct LoginHooks {
  // Runs before a connection when [Address] ChooseBestTradeServer is on; may select another item
  // of CboServerIp; false ends the press (after its own message).
  std::function<bool(TfrmLogin&)> ChooseBestSite;
  // The "最快站点" button.
  std::function<void(TfrmLogin&)> OpenSpeedTest;
  // Each tick of tmrChooseBestServer while the automatic choice is on.
  std::function<void(TfrmLogin&)> ChooseBestServerTick;
  // The certificate login, run after a login whose answer demands a certificate; false ends
  // the program. Without it such a login cannot complete.
  std::function<bool(TROperator&, TradeSocket&)> ExecuteCALogin;
};

struct LoginEnv {
  std::string settingsFile;   // Deltrex.ini
  std::string fileVersion;    // the program's own version text
  int connectTimeoutMs = 6000;
  LoginHooks hooks;
};
// The program's settings file and version, without hooks.
LoginEnv DefaultLoginEnv();

// What the login leaves beside the session record.
struct LoginOutcome {
  bool CertificateLoginRequired = false;
  std::string ServerDate;   // the back end's date (YYYYMMDD), shown; the machine's clock is never set
};

class TfrmLogin : public QDialog, public SoftKeyboardHost {
 public:
  TfrmLogin(TROperator& op, TradeSocket& socket, LoginOutcome& outcome, LoginEnv env, QWidget* parent = nullptr);
  ~TfrmLogin() override;

  QComboBox* CboServerIp = nullptr;
  QLineEdit* EdtClientId = nullptr;
  QLineEdit* EdtClientPass = nullptr;
  QCheckBox* SaveName = nullptr;
  QLabel* lblPass = nullptr;
  QToolButton* SpeedButton = nullptr;       // 通讯设置
  QToolButton* SpeedButtonTest = nullptr;   // 最快站点
  QToolButton* SpeedButton1 = nullptr;      // soft keyboard for the client number
  QToolButton* SpeedButton2 = nullptr;      // soft keyboard for the password
  QToolButton* SpeedButton3 = nullptr;      // banner
  QPushButton* btnLogin = nullptr;
  QPushButton* btnQuit = nullptr;
  QLabel* Label2 = nullptr;
  QLabel* imgBottom = nullptr;
  // The window's menu (a right click on the window): the hidden "Exit" (Esc) and the password
  // kind switch (F11).
  QMenu* PopupMenu1 = nullptr;
  QAction* MnuExit = nullptr;
  QAction* mnuSwitch = nullptr;
  QTimer* TimrLocalUdpPort = nullptr;
  QTimer* TimrLocalPricePort = nullptr;
  QTimer* TmrTimeOut = nullptr;
  QTimer* tmrChooseBestServer = nullptr;

  int AnswerCount = 0;
  int TypedClientNo = 0;
  bool AutoChooseSite = false;
  bool UseLoginButtons = false;
  int FocusedField = 0;   // 1 client number, 2 password, 3 site list

  void ConnectToSite();
  void SendLoginRequest(int errorCode);
  void LoginSessionClosed(int errorCode);
  void HandleLoginAnswer(std::string_view bytes, int errorCode);
  void TmrTimeOutTimer();
  void CboServerIpChange();
  void mnuSwitchClick();
  void MnuExitClick();   // closes the window with no result, as 退出 does
  void SpeedButtonClick();
  void SpeedButtonKeyboardClick();
  // Turns the automatic site choice off here and in the settings file.
  void StopAutoChooseSite();
  // Refills the site list from the settings file and selects [Address] Index.
  void LoadSites();

  const std::string& SettingsFile() const { return env_.settingsFile; }
  int ReturnPortHeld() const;   // the port the returns probe listens on, 0 while probing
  int PricePortHeld() const;

  // Soft keyboard.
  QLineEdit* KeyboardTarget() override;
  int KeyboardLimit(QLineEdit* target) override;
  void KeyboardClosed(QLineEdit* target) override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  // The constructor's steps: the fields and buttons at their places, the timers, the menu and
  // its keys.
  void BuildFields();
  void BuildTimers();
  void BuildMenu();
  void FormCreate();
  void OpenProbe(bool returns);
  void ProbeTimer(bool returns);
  void LoginSucceeded(const std::string& body);
  void LoginFailed();
  void Box(const std::string& text, int type);

  TROperator& op_;
  TradeSocket& socket_;
  LoginOutcome& outcome_;
  LoginEnv env_;
  std::unique_ptr<plat::UdpSocket> ReturnPortProbe;
  std::unique_ptr<plat::UdpSocket> PricePortProbe;
  bool handling_ = false;
};

// Prepares the session (packet key, local ports 2910 and 2930, ready to send) and shows the
// login window modally; true when it closed with OK.
bool ExecuteLogin(TROperator& op, TradeSocket& socket, LoginOutcome& outcome, LoginEnv env = DefaultLoginEnv());

// The program's start: ExecuteLogin, then the certificate login when the answer demands one.
// False when the program should end (the trade socket is then closed).
bool RunLogin(TROperator& op, TradeSocket& socket, LoginOutcome& outcome, LoginEnv env = DefaultLoginEnv());

}  // namespace deltrex
