// The login window, the program's first: account, password (or the key's PIN), user type and
// servers; it has the engine create and connect the links, waits for the engine's messages and
// keeps the user's choices. It ends with OK only when the login was accepted; any other end
// means the program ends.
#pragma once

#include <QDialog>

#include <memory>
#include <string>
#include <vector>

#include "orderclient/shell/keyboard_box.h"
#include "orderclient/shell/server_list.h"
#include "orderclient/shell/shell_engine.h"
#include "platform/messages.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStatusBar;
class QToolButton;
class QWidget;

namespace corvord {

// The longest login account and password the window lets go out: the account fills the orders'
// 16-character account, the password box takes 20 characters.
inline constexpr std::size_t kLoginAccountMaxLength = 16;
inline constexpr qsizetype kLoginPasswordMaxLength = 20;

// The window's handle for the engine's messages (and its timers): hands them to the window.
class EngineMessageRelay : public plat::MessageWindow {
 public:
  using Handler = std::function<void(plat::UINT, plat::WPARAM, plat::LPARAM)>;
  explicit EngineMessageRelay(Handler handler) : handler_(std::move(handler)) { Create("CorvordShellRelay"); }
  plat::LRESULT WndProc(plat::HWND hwnd, plat::UINT msg, plat::WPARAM wParam, plat::LPARAM lParam) override;

 private:
  Handler handler_;
};

class TUserLogin_Form : public QDialog {
 public:
  // args: the program's parameters without its name.
  TUserLogin_Form(ShellEngine& engine, std::vector<std::string> args = {}, QWidget* parent = nullptr);
  ~TUserLogin_Form() override;

  plat::HWND Handle() const { return relay_->Handle(); }
  void SetStatusText(const std::string& text);
  std::string StatusText() const;
  const std::string& CheckCode() const { return checkCode_; }
  const ServerList& Servers() const { return servers_; }
  bool ServerGroupOpen() const;

  void FormActivate();
  void btnSetNetClick();
  void btnServerClick();
  void btnLoginClick();
  void ckUsesCAClick();
  void btnModifyPswClick();
  void edPswExit();
  void ShowCheckCode(bool show);
  void ShowNewPassword(bool show);
  void FillServerBoxes();
  // The engine's messages.
  void OnLoginResult(plat::WPARAM result);
  void OnLinkState(plat::WPARAM up, plat::LPARAM link);

  QLabel* imgLog;
  QGroupBox* gbLogin;
  QLabel *lbUser, *lbPsw;
  QLineEdit* edUser;
  KeyboardPasswordBox* edPsw;
  QToolButton* btnModifyPsw;
  QWidget* panInitPsw;
  KeyboardPasswordBox *ebInitPsw, *ebInitPsw2;
  QWidget* panCheckCode;
  QLineEdit* edCheckCode;
  QLabel* imgCheckCode;
  QPushButton* sbtnCheckCode;
  QCheckBox *ckUsesCA, *ckSaveUser;
  QLabel* lbUserType;
  QComboBox* scbUserType;
  QPushButton *btnSetNet, *btnLogin, *btnCancel;
  QGroupBox* gbSelServer;
  QComboBox *cbxTrade, *cbxMarket, *cbxProxy;
  QLabel *lbTrade, *lbMarket, *lbProxy;
  QPushButton* btnServer;
  QStatusBar* sbStatus;

 protected:
  void done(int result) override;
  void keyPressEvent(QKeyEvent* e) override;
  void showEvent(QShowEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  void RefreshAddress(QComboBox* box);
  void ApplyServerChoice();
  void FormClose();
  std::string Ini(const char* section, const char* key, const std::string& def) const;
  bool IniBool(const char* section, const char* key, bool def) const;
  void SetIni(const char* section, const char* key, const std::string& value) const;

  ShellEngine& engine_;
  std::vector<std::string> args_;
  std::string configFile_;
  std::string serverFile_;
  ServerList servers_;
  std::string lastTrade_, lastMarket_, lastProxy_;
  std::string checkCode_;
  std::shared_ptr<QPointer<TLayout>> keyboard_;
  std::unique_ptr<EngineMessageRelay> relay_;
  QMetaObject::Connection restoreHandler_;
  bool closed_ = false;
};

}  // namespace corvord
