// TClientRight ("连接至服务器"): the modal dialog through which the program connects to the
// quote servers, at start-up and when the frame reconnects. It keeps the server list, the quote
// account, the proxy and the green-channel choice, lets the optional outside account library
// verify the user, asks the frame to connect and log in for each server it tries (walking on to
// the next server, switching the network type, falling back to the remembered data server),
// shows the progress the clients report and finally starts the real-time client and its login
// on a worker thread. The blocking exchanges never hold the GUI thread: it waits in loops that
// the dialog's Cancel ends at once. GUI thread; the worker touches only the host and the
// dialog's handle.
#pragma once

#include <QDialog>
#include <memory>
#include <thread>

#include "analysis/shell/account_relay.h"
#include "analysis/shell/frame_services.h"
#include "analysis/shell/server_list.h"
#include "platform/messages.h"
#include "platform/sync.h"

class QFrame;
class QGroupBox;
class QLabel;

namespace zenterm {

class AppContext;
class MarketRegistry;
class UnsavedQuoteAccount;
struct UtilSettings;

class TXPButton;
class TXPCheckBox;
class TXPEdit;
class TXPListBox;
class TXPRadioButton;

// What the dialog asks of the main frame.
class IConnectHost {
 public:
  virtual ~IConnectHost() = default;
  // Connects and logs the information client in, sending the progress to dialog; the results
  // are those of IConnectDialog's (frame_services.h).
  virtual int ConnectInfoServer(plat::HWND dialog, bool reconnecting, bool updateMarketFiles, bool useSavedAccount) = 0;
  // Runs on the dialog's worker thread after a login: loads the market data on the first
  // login (WM_LOGIN_PROGRESS 2727), makes the real-time client and logs it in; the dialog ends
  // once it has returned.
  virtual void StartRealtimeClient(plat::HWND dialog, bool reconnecting) = 0;
  // The user left the dialog: the login under way (ConnectInfoServer's, or the worker's) gives
  // up at once and tells nothing. GUI thread.
  virtual void CancelLogin() = 0;
  // The registry the dialog's own link (the relayed account check) registers with.
  virtual SocketRegistry& Sockets() = 0;
};

// Modal results besides plat::mrOk (connected) and plat::mrCancel (left, or closed after a
// reconnection).
enum : int { mrOffline = 3 };

// The moving bar of the progress display, in pixels of a panel of the given width.
struct ConnectProgress {
  int width = 0;
  int position = 0;
  int target = 0;
  int barLeft = 0;

  void Start() {
    position = target = 0;
    barLeft = -width;
  }
  // d of n done: the bar's right edge goes to the previous position and it runs on to three
  // quarters of the advance.
  void Step(int d, int n);
  // One timer tick: one pixel to the right while the right edge is left of the target.
  void Tick() {
    if (barLeft + width < target) ++barLeft;
  }
};

class TClientRight : public QDialog, public plat::WindowProc {
 public:
  // context: whose settings' user folder keeps the account and the proxy, and which keeps the
  // typed account and the password not saved (borrowed).
  TClientRight(QWidget* owner, IConnectHost& host, AppContext& context, bool reconnect);
  ~TClientRight() override;

  plat::HWND Handle() const { return hwnd_; }
  plat::LRESULT WndProc(plat::HWND hwnd, plat::UINT msg, plat::WPARAM wParam, plat::LPARAM lParam) override;

  // "联      机" (also "-auto" and the next-server step); nextServer keeps the cycle's start.
  void ConnectClick(bool nextServer = false);
  // Selects an entry from the program: also the save box, user name and password.
  void SelectServer(int index);
  void TryNextServer();
  void AddClick();
  void ModifyClick();
  void DeleteClick();
  void ConfigClick();
  void ApplyProxyRules();

  const ServerList& Servers() const { return servers_; }
  const ConnectProgress& Progress() const { return progress_; }
  bool ConfigOpen() const { return configOpen_; }

  QLabel* Banner;
  TXPListBox* ServerListBox;
  TXPEdit* UserNameEdit;
  TXPEdit* PasswordEdit;
  TXPCheckBox* SavePassBox;       // "保存用户名及密码" ("保存用户名" with the account library)
  TXPCheckBox* DownEachBox;       // "更新系统数据"
  TXPCheckBox* GreenWayBox;       // "使用绿色通道"
  QLabel* StatusLabel;
  QFrame* ProgressPanel;
  QLabel* ProgressBar;
  TXPButton* ConnectButton;   // "联      机"
  TXPButton* OfflineButton;   // "脱机浏览"
  TXPButton* ExitButton;      // "退      出"
  TXPButton* ConfigButton;    // "配置>>"
  TXPButton* AddButton;
  TXPButton* ModifyButton;
  TXPButton* DeleteButton;
  TXPCheckBox* UseProxyBox;       // "使用代理服务器"
  QGroupBox* ProxyGroup;
  TXPEdit* ProxyAddressEdit;
  TXPEdit* ProxyPortEdit;
  TXPRadioButton* Socks5Button;
  TXPRadioButton* Socks4Button;
  TXPRadioButton* HttpButton;
  TXPCheckBox* ProxyAuthBox;      // "代理需要身份验证"
  TXPEdit* ProxyUserEdit;
  TXPEdit* ProxyPasswordEdit;

 protected:
  // Cancel, Esc and the window's close: a login under way gives up at once.
  void reject() override;
  void paintEvent(QPaintEvent* event) override;
  // While a connect runs only the exit button (and Esc) takes the user's input.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildForm();
  void LoadSettings();
  void FillServerList(int select);
  int Selected() const;
  void SelectRow(int index);   // as a click in the list does
  void ShowGreenChannel();
  void UpdateEditButtons();
  void EnableButtons(bool on);
  void HoldInput(bool on);
  bool WorkerRunning() const;
  ProxyChoice TypedProxy() const;
  // The library's verification before the login; false when it refused or failed.
  bool Verify();
  void HandleConnectResult(int result);
  void AutoConnect();
  // A login with the typed account succeeded: it becomes the saved one.
  void SaveTypedAccount();
  void StartWorker();
  void StartProgress();
  void StopProgress();
  void StepProgress(int d, int n);
  void PlaceBar();
  void SetStatus(const std::string& text, bool hint = false);
  void OnLoginProgress(plat::UINT msg, plat::WPARAM wParam, plat::LPARAM lParam);
  void Close(int result);

  IConnectHost& host_;
  const UtilSettings& settings_;
  UnsavedQuoteAccount& unsaved_;
  const MarketRegistry& markets_;   // the stores the login fills
  bool reconnect_;
  plat::HWND hwnd_ = 0;
  AccountLibrary library_;
  ServerList servers_;
  AccountChoice typed_;   // the account of the current cycle of logins
  int cycleStart_ = 0;
  bool configOpen_ = false;
  bool closing_ = false;
  bool left_ = false;          // the user left: no further login starts
  bool loaded_ = false;        // the market data are loaded (2727): the worker's close is OK
  bool holdingInput_ = false;
  bool autoConnect_ = false;   // "-auto": connects once the dialog is on screen
  bool loading_ = false;
  bool applyingRules_ = false;
  ConnectProgress progress_;
  bool progressRunning_ = false;
  std::thread worker_;
  std::shared_ptr<plat::Event> workerDone_;
};

// Creates the dialog, prepares it for a reconnection (no offline browsing, "取      消" in place
// of "退      出"), runs it modally and frees it: mrOk, mrCancel or mrOffline.
int RunConnectDialog(QWidget* owner, IConnectHost& host, AppContext& context, bool reconnecting);

}  // namespace zenterm
