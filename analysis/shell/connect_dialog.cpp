/*
 * Runs the modal login dialog, from the choice of server, proxy and account to a loaded terminal.
 * ConnectClick stores the choices first, because the account check and the host's login read them
 * back, and HandleConnectResult then decides whether to go on, try another server or stop. A
 * successful login starts a worker thread whose progress messages come back through WndProc. The
 * host's calls can serve messages while they block, so left_ is tested after each of them. An
 * account typed here is saved only after a login has succeeded or the updater has been started.
 */
#include "analysis/shell/connect_dialog.h"

#include <QCoreApplication>
#include <QFrame>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QTimer>
#include <cstring>

#include "analysis/controls/xp_button.h"
#include "analysis/controls/xp_check.h"
#include "analysis/controls/xp_edits.h"
#include "analysis/core/app_context.h"
#include "analysis/core/market_data.h"
#include "analysis/core/market_registry.h"
#include "analysis/core/secret_wipe.h"
#include "analysis/core/stored_password.h"
#include "analysis/core/user_settings.h"
#include "analysis/core/zen_messages.h"
#include "analysis/shell/form_helpers.h"
#include "analysis/shell/shell_dialogs.h"
#include "platform/clock.h"
#include "platform/modal_form.h"
#include "platform/msgbox.h"
#include "platform/msgwindow.h"
#include "platform/profile.h"
#include "platform/text.h"

namespace zenterm {
namespace {

constexpr plat::UINT_PTR kProgressTimer = 1;
constexpr int kProgressTickMs = 100;
// The worker's login gives up at once when asked; its market data load runs here meanwhile.
constexpr int kWorkerWaitMs = 30000;
constexpr int kAutoConnectLatestMs = 1000;
constexpr char kAllServersFailed[] = "无法连接服务器，请检查网络。如需使用交易系统，请点击“脱机浏览”。  ";

// The selected server's values as the clients read them, cut to what the library takes.
std::string ServerValue(const char* key) {
  return CutText(plat::IniGetString(ProgramFile(".\\SERVER.INI"), "Server", key, ""), 15);
}
// A missing key gives port 0.
std::uint16_t ServerPort(const char* key) {
  return static_cast<std::uint16_t>(plat::IniGetInt(ProgramFile(".\\SERVER.INI"), "Server", key, 0));
}

// GBK copy of a typed secret that is wiped when it goes.
struct GbkSecret {
  explicit GbkSecret(std::string_view utf8) : text(plat::Utf8ToGbk(utf8)) {}
  ~GbkSecret() { std::memset(text.data(), 0, text.size()); }
  std::string text;
};

}  // namespace

// Moves the bar to step d of n, stopping its target at three quarters of the way so that ticks
// have room before the next step. With width 400 and position 0, step 1 of 4 gives barLeft -400,
// target 75 and position 100; step 2 of 4 then gives -300, 175 and 200. An n of zero or less is
// ignored, which also keeps the division valid.
void ConnectProgress::Step(int d, int n) {
  if (n <= 0) return;
  barLeft = position - width;
  const int next = d * width / n;
  target = position + (next - position) * 3 / 4;
  position = next;
}

// The account library is taken before LoadSettings, since SelectServer asks whether it is present
// when it reads the saved account. WorkerRunning and the destructor poll workerDone_ repeatedly,
// so the event has to stay set until StartWorker resets it.
TClientRight::TClientRight(QWidget* owner, IConnectHost& host, AppContext& context, bool reconnect)
    : QDialog(owner),
      host_(host),
      settings_(context.Settings()),
      unsaved_(context.UnsavedAccount()),
      markets_(context.Markets()),
      reconnect_(reconnect),
      workerDone_(std::make_shared<plat::Event>(true)) {
  BuildForm();
  hwnd_ = plat::HandleOf(this);
  plat::SetWindowProc(hwnd_, this);
  library_ = TakeAccountLibrary();
  if (library_.Present()) SavePassBox->SetCaption("保存用户名");
  LoadSettings();
  if (QCoreApplication::arguments().contains(QStringLiteral("-auto"))) {
    // The user sees the dialog and its progress before the login blocks on a slow server; a
    // dialog that never paints (no screen to show it) connects after a while all the same.
    autoConnect_ = true;
    // If the window is still not visible when this fires, AutoConnect leaves its flag set and a
    // later paint can start the login instead.
    QTimer::singleShot(kAutoConnectLatestMs, this, [this] { AutoConnect(); });
  }
}

// The connect is queued, not called, so painting ends before the login blocks. Several paints may
// queue it; the flag lets one through.
void TClientRight::paintEvent(QPaintEvent* event) {
  QDialog::paintEvent(event);
  if (autoConnect_) QTimer::singleShot(0, this, [this] { AutoConnect(); });
}

void TClientRight::AutoConnect() {
  if (!autoConnect_ || !isVisible()) return;
  autoConnect_ = false;
  ConnectClick();
}

// closing_ is set first so that WndProc drops whatever arrives while the loop below serves
// messages. Without that, a late progress message would work on a dialog that is being destroyed.
TClientRight::~TClientRight() {
  closing_ = true;
  HoldInput(false);
  // An account no login accepted goes with the dialog; the saved one is what the frame reads.
  unsaved_.ClearTyped();
  WipeSecret(typed_.password);
  plat::KillTimer(hwnd_, kProgressTimer);
  if (worker_.joinable()) {
    // Ended without the worker's close (it still logs in): that login is given up.
    if (WorkerRunning()) host_.CancelLogin();
    // The worker may be handing its work to this thread: serve it while waiting.
    const std::uint32_t start = plat::TickCount();
    while (!workerDone_->Wait(10) && plat::TickCount() - start < kWorkerWaitMs) plat::ProcessMessages();
    if (workerDone_->Wait(0)) {
      worker_.join();
    } else {
      // A thread object that is still joinable would end the program when destroyed. The detached
      // worker keeps its own share of the event but refers to the host, so the host must outlive
      // it.
      worker_.detach();
    }
  }
}

// Old server values are moved before the list is loaded. loading_ stays true while the controls
// are filled from the settings.
void TClientRight::LoadSettings() {
  loading_ = true;
  DownEachBox->SetChecked(ReadDownEach(settings_));
  MoveOldServerValues(settings_);
  servers_ = ServerList::Load();
  FillServerList(-1);

  const ProxyChoice proxy = ReadProxyChoice(settings_);
  ProxyAddressEdit->SetText(proxy.address);
  ProxyPortEdit->SetText(std::to_string(proxy.port));
  ProxyAuthBox->SetChecked(proxy.certUser);
  ProxyUserEdit->SetText(proxy.userName);
  ProxyPasswordEdit->SetText(proxy.password);
  ProxyGroup->setEnabled(false);

  int last = ReadLastIndex();
  // An index outside the list falls back to the first row. With an empty list SelectServer(0)
  // returns at once and the account boxes are left as they are.
  if (last < 0 || last >= servers_.Count()) last = 0;
  SelectServer(last);

  // Has to follow SelectServer, which is what ticks the green channel box for the chosen row.
  if (proxy.useProxy != 0 || GreenWayBox->Checked()) ConfigClick();
  if (proxy.useProxy != 0) {
    (proxy.useProxy == 1 ? Socks5Button : proxy.useProxy == 2 ? Socks4Button : HttpButton)->SetChecked(true);
    UseProxyBox->SetChecked(true);
  }
  ApplyProxyRules();
  loading_ = false;
}

void TClientRight::FillServerList(int select) {
  ServerListBox->Clear();
  for (int i = 0; i < servers_.Count(); ++i) ServerListBox->AddItem(servers_.At(i).name);
  ServerListBox->SetItemIndex(select);
  ShowGreenChannel();
  UpdateEditButtons();
}

int TClientRight::Selected() const { return ServerListBox->ItemIndex(); }

// Changes the row without touching the account boxes, so TryNextServer can walk the list while the
// typed account stays. SelectServer is the variant that also fills in the saved account.
void TClientRight::SelectRow(int index) {
  ServerListBox->SetItemIndex(index);
  ShowGreenChannel();
}

// The box is ticked only when the row has a green channel and the saved choice asks for it; with
// no row selected it is hidden and unticked.
void TClientRight::ShowGreenChannel() {
  const int i = Selected();
  const bool green = i >= 0 && i < servers_.Count() && servers_.At(i).HasGreenChannel();
  GreenWayBox->setVisible(green);
  GreenWayBox->SetChecked(green && ReadProxyChoice(settings_).greenWay);
  UpdateEditButtons();
}

void TClientRight::SelectServer(int index) {
  if (index < 0 || index >= kMaxServers || index >= servers_.Count()) return;
  SelectRow(index);
  const AccountChoice account = ReadAccount(settings_, !library_.Present());
  SavePassBox->SetChecked(account.savePass);
  UserNameEdit->SetText(account.savePass ? account.userName : std::string());
  PasswordEdit->SetText(account.savePass ? account.password : std::string());
}

ProxyChoice TClientRight::TypedProxy() const {
  ProxyChoice p;
  // isHidden tests the box's own state. isVisible would also be false whenever the dialog itself
  // is not on screen.
  p.greenWay = !GreenWayBox->isHidden() && GreenWayBox->Checked();
  // The codes match those LoadSettings reads back: 1 is Socks5, 2 is Socks4, 3 is HTTP. An
  // unticked box leaves the default.
  if (UseProxyBox->Checked()) p.useProxy = Socks5Button->Checked() ? 1 : Socks4Button->Checked() ? 2 : 3;
  p.address = ProxyAddressEdit->Text();
  p.port = ParsePort(ProxyPortEdit->Text());
  p.certUser = ProxyAuthBox->Checked();
  p.userName = ProxyUserEdit->Text();
  p.password = ProxyPasswordEdit->Text();
  return p;
}

// With nextServer true the call is one more step of a running cycle: the account boxes are not
// read again, and typed_ and cycleStart_ keep the values of the user's own click.
void TClientRight::ConnectClick(bool nextServer) {
  if (left_) return;
  const int selected = Selected();
  if (selected < 0 || selected >= kMaxServers || selected >= servers_.Count()) {
    plat::MessageBox(hwnd_, "请先添加并选择服务器。  ", "提示", plat::MB_OK | plat::MB_ICONINFORMATION);
    return;
  }
  if (library_.Present() && !library_.verify) {
    plat::MessageBox(hwnd_, "文件 VXAccountDll.dll 不正确。  ", "提示", plat::MB_OK | plat::MB_ICONINFORMATION);
    return;
  }
  if (!nextServer) {
    // The cycle's logins go with the account typed now; the saved one stays until one succeeds.
    AccountChoice typed{UserNameEdit->Text(), PasswordEdit->Text(), SavePassBox->Checked()};
    if (const std::string problem = AccountProblem(typed, library_.Present()); !problem.empty()) {
      WipeSecret(typed.password);
      plat::MessageBox(hwnd_, problem, "提示", plat::MB_OK | plat::MB_ICONINFORMATION);
      return;
    }
    WipeSecret(typed_.password);
    typed_ = std::move(typed);
    unsaved_.SetTyped(typed_.userName, typed_.password);
    // TryNextServer ends its round when it is back at this row.
    cycleStart_ = selected;
  }
  EnableButtons(false);

  // These writes come before Verify, which reads the login address and port from SERVER.INI and
  // hands the settings to the relay.
  servers_.Save(selected);
  WriteSelectedServer(servers_.At(selected));
  WriteProxyChoice(settings_, TypedProxy());

  if (library_.verify && !Verify()) {
    EnableButtons(true);
    return;
  }
  StartProgress();
  HandleConnectResult(host_.ConnectInfoServer(hwnd_, reconnect_, DownEachBox->Checked(), false));
}

// A finished thread stays joinable until it is joined, so the event is what tells running from
// done.
bool TClientRight::WorkerRunning() const { return worker_.joinable() && !workerDone_->Wait(0); }

// Asks the account library about the typed account. A negative result refuses the login and shows
// the text, zero passes silently, and a positive one shows the text and still goes on.
bool TClientRight::Verify() {
  const GbkSecret user(typed_.userName);
  const GbkSecret password(typed_.password);
  char message[kAccountMessageSize] = {};
  long result = 0;
  std::string text;
  const ProxyChoice proxy = TypedProxy();
  if (proxy.useProxy == 0 && !proxy.greenWay) {
    const std::string host = ServerValue("LoginServer");
    result = library_.verify(message, user.text.c_str(), password.text.c_str(), host.c_str(), ServerPort("LoginPort"),
                             kAccountLibraryMode);
    message[kAccountMessageSize - 1] = '\0';
    text = AccountMessageText(message);
  } else {
    const bool green = proxy.greenWay;
    AccountReply reply;
    // On this path the library talks to the host and port the exchange passes in. Its return value
    // is not used; result and text come from the reply.
    const RelayFailure failure = RelayAccountExchange(
        host_.Sockets(), settings_,
        [&](const char* host, int port) {
          library_.verify(message, user.text.c_str(), password.text.c_str(), host, port, kAccountLibraryMode);
        },
        ServerValue(green ? "GC" : "LoginServer"), ServerPort(green ? "GCPort" : "LoginPort"), reply);
    if (failure != RelayFailure::None) {
      plat::MessageBox(hwnd_, RelayFailureText(failure, "登录服务器"), "错误", plat::MB_OK | plat::MB_ICONERROR);
      return false;
    }
    result = reply.result;
    text = reply.message;
  }
  if (result < 0) {
    plat::MessageBox(hwnd_, text, "登录失败", plat::MB_OK | plat::MB_ICONERROR);
    return false;
  }
  if (result > 0) plat::MessageBox(hwnd_, text, "提示", plat::MB_OK | plat::MB_ICONINFORMATION);
  return true;
}

// Result 0 goes on to the worker, 1 tries the next server, and 2 retries once on the other
// network. A second 2 counts as 1, so the two networks cannot alternate forever.
void TClientRight::HandleConnectResult(int result) {
  if (left_ || result == kConnectCancelled) return;
  if (result == 2) {
    const ServerEntry& e = servers_.At(Selected());
    WriteSelectedNetwork(e.network == kNetworkTelecom ? kNetworkUnicom : kNetworkTelecom);
    StartProgress();
    result = host_.ConnectInfoServer(hwnd_, reconnect_, DownEachBox->Checked(), false);
    if (left_ || result == kConnectCancelled) return;
    if (result == 2) result = 1;
  }
  switch (result) {
    case 0:
      SaveTypedAccount();
      StartWorker();
      break;
    case 1:
      update();
      // Posted, not called, so that ConnectClick returns first. A direct call would nest one login
      // inside another for each server in the list.
      plat::PostMessage(hwnd_, WM_TRY_NEXT_SERVER, 0, 0);
      break;
    case kConnectUpdaterStarted:
      SaveTypedAccount();
      Close(plat::mrCancel);
      break;
    default:
      // Refused or failed, and told: the user corrects the account and tries again.
      StopProgress();
      break;
  }
}

// Steps to the following row, wrapping at the end. With 3 servers and a start at row 1 it tries
// rows 2 and 0, then comes back to row 1 and makes one last attempt with the final argument true.
// A single server gets to that attempt at once. Direct login mode skips it and counts as failed.
void TClientRight::TryNextServer() {
  if (left_) return;
  const int count = servers_.Count();
  if (count > 0) {
    const int next = (Selected() + 1) % count;
    SelectRow(next);
    if (next != cycleStart_) {
      ConnectClick(true);
      return;
    }
    StartProgress();
    const int result = DirectLoginMode() ? 1 : host_.ConnectInfoServer(hwnd_, reconnect_, DownEachBox->Checked(), true);
    if (left_ || result == kConnectCancelled) return;
    if (result == 0) {
      SaveTypedAccount();
      StartWorker();
      return;
    }
    if (result == kConnectUpdaterStarted) {
      SaveTypedAccount();
      Close(plat::mrCancel);
      return;
    }
  }
  StopProgress();
  plat::MessageBox(hwnd_, kAllServersFailed, "错误", plat::MB_OK | plat::MB_ICONERROR);
}

void TClientRight::SaveTypedAccount() {
  WriteAccount(settings_, unsaved_, typed_, library_.Present());
  unsaved_.ClearTyped();
}

// Does nothing if a worker was already started. The thread captures no pointer to the dialog, only
// values and the host, so it can outlast the dialog.
void TClientRight::StartWorker() {
  if (worker_.joinable()) return;
  workerDone_->Reset();
  worker_ = std::thread([&host = host_, hwnd = hwnd_, reconnect = reconnect_, done = workerDone_] {
    host.StartRealtimeClient(hwnd, reconnect);
    // Done before the close is seen, so the dialog that ends then finds its worker finished.
    done->Set();
    plat::PostMessage(hwnd, plat::WM_CLOSE, 0, 0);
  });
}

// Clears the status text, so callers set theirs afterwards.
void TClientRight::StartProgress() {
  SetStatus("");
  progress_.Start();
  PlaceBar();
  ProgressPanel->show();
  progressRunning_ = true;
  plat::SetTimer(hwnd_, kProgressTimer, kProgressTickMs);
}

void TClientRight::StopProgress() {
  plat::KillTimer(hwnd_, kProgressTimer);
  progressRunning_ = false;
  ProgressPanel->hide();
  EnableButtons(true);
}

void TClientRight::StepProgress(int d, int n) {
  progress_.Step(d, n);
  PlaceBar();
}

void TClientRight::OnLoginProgress(plat::UINT msg, plat::WPARAM wParam, plat::LPARAM lParam) {
  switch (msg) {
    case LOGIN_PROGRESS_ERROR:
      SetStatus("提示: 出错");
      StopProgress();
      raise();
      activateWindow();
      break;
    case LOGIN_PROGRESS_MARKET: {
      std::string name;
      if (const TMarketData* m = markets_.GetMarket(static_cast<int>(lParam))) name = plat::FieldToUtf8(m->info.name, sizeof m->info.name);
      SetStatus("提示: 同步 " + name + " 信息");
      // The market number in lParam is also the step: market 3 with wParam 8 puts the position at
      // three eighths of the width.
      StepProgress(static_cast<int>(lParam), static_cast<int>(wParam));
      // The market data load holds this thread between its steps: each step shows at once.
      StatusLabel->repaint();
      ProgressPanel->repaint();
      break;
    }
    case LOGIN_PROGRESS_DONE:
      // The worker's real-time login may still run: the dialog ends with OK at its close.
      loaded_ = true;
      if (!WorkerRunning()) Close(plat::mrOk);
      break;
    case LOGIN_PROGRESS_SEARCHING:
      StartProgress();
      SetStatus("提示: 搜索服务器");
      StepProgress(1, 1);
      break;
    case LOGIN_PROGRESS_CONNECTING:
      StartProgress();
      SetStatus("提示: 连接服务器");
      StepProgress(1, 1);
      break;
    case LOGIN_PROGRESS_VERSION:
      progress_.Start();
      PlaceBar();
      // A nonzero wParam only puts the bar back to its start; text and timer stay as they were.
      if (wParam == 0) {
        StartProgress();
        SetStatus("提示: 检查版本信息");
        StepProgress(1, 1);
      }
      break;
    case LOGIN_PROGRESS_CONNECTED:
      SetStatus("提示: 更新市场设置");
      break;
    default:
      break;
  }
}

plat::LRESULT TClientRight::WndProc(plat::HWND hwnd, plat::UINT msg, plat::WPARAM wParam, plat::LPARAM lParam) {
  if (closing_) return 0;
  // Relies on the LOGIN_PROGRESS messages being numbered without gaps of other messages, from
  // ERROR as the lowest to CONNECTED as the highest.
  if (msg >= LOGIN_PROGRESS_ERROR && msg <= LOGIN_PROGRESS_CONNECTED) {
    OnLoginProgress(msg, wParam, lParam);
    return 0;
  }
  switch (msg) {
    case WM_TRY_NEXT_SERVER:
      TryNextServer();
      return 0;
    case plat::WM_CLOSE:
      // The worker posts this close when it ends. It counts as success only if LOGIN_PROGRESS_DONE
      // came before it.
      Close(loaded_ ? plat::mrOk : plat::mrCancel);
      return 0;
    case plat::WM_TIMER:
      // A tick that still arrives after StopProgress moves nothing.
      if (wParam == kProgressTimer && progressRunning_) {
        progress_.Tick();
        PlaceBar();
      }
      return 0;
    default:
      return plat::DefWindowProc(hwnd, msg, wParam, lParam);
  }
}

void TClientRight::Close(int result) {
  // A dialog that has already ended ignores further closes, so its first result stands.
  if (isVisible()) done(result);
}

// left_ is set before the cancel, so a login call that returns because of it finds the flag and
// starts no further server. The flag also keeps CancelLogin from being called twice here.
void TClientRight::reject() {
  if (!left_) {
    left_ = true;
    host_.CancelLogin();
  }
  Close(plat::mrCancel);
}

// The filter sits on the whole application, so it must be removed before the dialog goes; the
// destructor does that. Repeated calls with the same value have no effect.
void TClientRight::HoldInput(bool on) {
  if (on == holdingInput_ || !QCoreApplication::instance()) return;
  holdingInput_ = on;
  if (on) {
    QCoreApplication::instance()->installEventFilter(this);
  } else {
    QCoreApplication::instance()->removeEventFilter(this);
  }
}

// Returning true swallows the event. While input is held, a click on the user name box is dropped,
// but the exit button and Escape still work, so the user can leave a login that blocks.
bool TClientRight::eventFilter(QObject* watched, QEvent* event) {
  if (!holdingInput_) return false;
  switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Shortcut:
      break;
    default:
      return false;
  }
  auto* widget = qobject_cast<QWidget*>(watched);
  // Boxes shown over the dialog are windows of their own and keep their input.
  if (!widget || (widget != this && !isAncestorOf(widget))) return false;
  if (widget == ExitButton || ExitButton->isAncestorOf(widget)) return false;
  const bool key = event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease;
  return !(key && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape);
}

void TClientRight::AddClick() {
  if (!servers_.CanAdd()) return;
  TForm_AddSrv form(this);
  if (plat::ShowModalForm(form) != plat::mrOk) return;
  const int at = servers_.Add(Selected(), form.Entry());
  FillServerList(at);
  UserNameEdit->SetFocus();
}

void TClientRight::ModifyClick() {
  const int i = Selected();
  if (i < 0 || i >= servers_.Count()) return;
  TForm_AddSrv form(this);
  form.setWindowTitle(Q("修改服务器"));
  form.SetEntry(servers_.At(i));
  if (plat::ShowModalForm(form) != plat::mrOk) return;
  const ServerEntry typed = form.Entry();
  ServerEntry& e = servers_.At(i);
  // Four fields are copied one by one, so whatever else the entry holds survives the edit.
  e.name = typed.name;
  e.address = typed.address;
  e.port = typed.port;
  e.network = typed.network;
  FillServerList(i);
}

void TClientRight::DeleteClick() {
  const int i = Selected();
  if (i < 0 || i >= servers_.Count()) return;
  if (plat::MessageBox(hwnd_, "删除选中的服务器？  ", "提示", plat::MB_YESNO | plat::MB_ICONQUESTION) != plat::IDYES) {
    return;
  }
  // Remove returns the row to select next.
  FillServerList(servers_.Remove(i));
}

// Any result other than OK or offline is reported as cancel, so callers have three cases to
// handle. When reconnecting, the offline choice is disabled and the exit button reads as cancel.
int RunConnectDialog(QWidget* owner, IConnectHost& host, AppContext& context, bool reconnecting) {
  TClientRight dialog(owner, host, context, reconnecting);
  if (reconnecting) {
    dialog.OfflineButton->SetEnabled(false);
    dialog.ExitButton->SetCaption("取      消");
  }
  const int result = plat::ShowModalForm(dialog);
  return result == plat::mrOk || result == mrOffline ? result : plat::mrCancel;
}

}  // namespace zenterm
