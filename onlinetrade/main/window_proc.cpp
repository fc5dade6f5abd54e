// TfrmMain: the class window's procedure (copy-data orders, the hot key, the restore and close
// messages other programs post, the tray icon's callback), the tray mode and the idle lock.
#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "onlinetrade/main/main_window.h"
#include "onlinetrade/protocol/stored_text.h"
#include "platform/clock.h"
#include "platform/ipc.h"
#include "platform/menu.h"
#include "platform/modal_form.h"
#include "platform/msgwindow.h"
#include "platform/profile.h"
#include "platform/text.h"
#include "platform/tray.h"

namespace deltrex {
namespace {

constexpr const char* kExternalOrdersKey = "bExternalOrderDirect";
constexpr plat::UINT kHotKeyModifiers = plat::MOD_CONTROL | plat::MOD_ALT;
constexpr plat::UINT kHotKeyVk = 'A';

// Show and minimise of the main window, without overriding its handlers.
class WindowEvents : public QObject {
 public:
  WindowEvents(QObject* parent, std::function<void()> shown, std::function<bool()> minimised)
      : QObject(parent), shown_(std::move(shown)), minimised_(std::move(minimised)) {}
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == parent() && event->type() == QEvent::Show) shown_();
    if (watched == parent() && event->type() == QEvent::WindowStateChange) {
      if (static_cast<QWidget*>(watched)->isMinimized()) minimised_();
    }
    return false;
  }

 private:
  std::function<void()> shown_;
  std::function<bool()> minimised_;
};

}  // namespace

// Subclasses the class window; the messages it leaves go to the window's own procedure.
class TfrmMain::ClassWindowProc : public plat::WindowProc {
 public:
  explicit ClassWindowProc(TfrmMain& w) : w_(w) {}
  ~ClassWindowProc() override { w_.ReleaseWindowServices(); }
  plat::LRESULT WndProc(plat::HWND hwnd, plat::UINT msg, plat::WPARAM wParam, plat::LPARAM lParam) override {
    return w_.ClassWndProc(hwnd, msg, wParam, lParam);
  }
  plat::WindowProc* previous = nullptr;

 private:
  TfrmMain& w_;
};

class TfrmMain::ExternalOrderHost : public CopyDataOrdersHost {
 public:
  explicit ExternalOrderHost(TfrmMain& w) : w_(w) {}

  void FillOrderTicket(const CopyDataOrderFields& f) override {
    SessionModel& m = w_.model_;
    w_.PageControlHalvix->setCurrentWidget(w_.Page("TabsEntrust"));
    w_.PageControlEntrust->setCurrentWidget(w_.Page("TabsNormalEntrust"));
    m.ActivePage = "TabsEntrust";
    m.ActiveEntrustPage = "TabsNormalEntrust";
    m.ticket.ComboBoxNormalEntrustCode.Text = f.Code;
    w_.CheckNormalEntrustCode();
    m.ticket.EdtNormalEntrustPrice.Text = f.Price;
    m.ticket.EdtNormalEntrustAmount.Text = f.Amount;
    w_.SyncFromModel();
  }
  void FinishOrderTicket(const CopyDataOrderFields& f) override {
    SessionModel& m = w_.model_;
    SessionModel::Control& side = m.ticket.ComboBoxNormalEntrustBs;
    side.ItemIndex = f.Buy() ? 0 : 1;
    if (w_.normalTicket_) w_.normalTicket_->ComboBoxNormalEntrustCodeChange(ticket::Side);
    if (char code = f.OpenCloseCode(); code == '1' || code == '2' || code == '4') {
      SessionModel::Control& box = m.ticket.ComboBoxNormalEntrustHd;
      for (std::size_t i = 0; i < box.Items.size(); ++i)
        if (!box.Items[i].empty() && box.Items[i][0] == code) box.ItemIndex = static_cast<int>(i);
    }
    if (f.Hedged()) m.ticket.chkEntrustHedge.Checked = true;
    w_.SyncFromModel();
    w_.BringToFront();
  }
  bool TradePasswordMatches(std::string_view password) override { return password == w_.op_.TradePassword; }
  bool ExternalOrdersAllowed() override { return w_.externalOrdersDirect_; }
  bool ConfirmExternalOrder() override {
    return w_.CenteredMessageBox("其他程序请求按委托界面的内容下单，是否发出委托？", BoxType::Information,
                                 kButtonsYesNo) == kAnswerYes;
  }
  void SubmitOrderTicket() override {
    if (w_.normalTicket_) w_.normalTicket_->BtnNormalEntrustClick(false);
    w_.SyncFromModel();
  }
  void QueryHoldings() override {
    w_.model_.CopyDataReply.Kind = 0;
    w_.model_.CopyDataReply.Text.clear();
    if (w_.queryPages_) w_.queryPages_->QueryHold();
  }
  std::optional<std::string> HoldingsReply() override {
    if (w_.model_.CopyDataReply.Kind != kCopyDataHoldings) return std::nullopt;
    return w_.model_.CopyDataReply.Text;
  }
  std::string TicketHandleLine() override {
    if (!w_.ticketView_) return HandleLine(0, 0);
    return HandleLine(plat::HandleOf(w_.ticketView_->EdtNormalEntrustAmount),
                      plat::HandleOf(w_.ticketView_->EdtNormalEntrustPrice));
  }
  bool SendReply(int kind, const std::string& record, plat::DWORD senderPid) override {
    // Only the requesting program's own reply window gets the holdings.
    plat::HWND to = plat::FindWindowGlobal(kReplyWindowClass, kReplyWindowTitle);
    if (!to || plat::GetWindowProcessId(to) != senderPid) return false;
    plat::HWND from = w_.sharedHandle_ ? w_.sharedHandle_ : w_.classWindow_.Handle();
    (void)plat::SendCopyData(to, from, static_cast<plat::ULONG_PTR>(kind), record.data(), record.size());
    return true;
  }
  void ReplyWindowMissing() override { w_.CenteredMessageBox("nil", BoxType::Information, kButtonsOk); }
  std::int32_t Today() override { return w_.Today(); }
  std::int32_t TimeNow() override {
    plat::DateTime t = plat::LocalNow();
    return t.hour * 10000 + t.minute * 100 + t.second;
  }
  std::uint32_t TickCount() override { return plat::TickCount(); }

 private:
  TfrmMain& w_;
};

void TfrmMain::BuildWindowServices() {
  externalHost_ = std::make_shared<ExternalOrderHost>(*this);
  externalOrders_ = std::make_unique<CopyDataOrders>(*externalHost_);
  copyDataTimer_.setInterval(100);
  connect(&copyDataTimer_, &QTimer::timeout, this, [this] {
    externalOrders_->Poll();
    if (!externalOrders_->Busy() && externalOrders_->Queued() == 0) copyDataTimer_.stop();
  });
  externalOrdersDirect_ =
      plat::IniGetString(clientIni_, "configs", kExternalOrdersKey, "0") == "1";

  classProc_ = std::make_shared<ClassWindowProc>(*this);
  classProc_->previous = plat::SetWindowProc(classWindow_.Handle(), classProc_.get());
  // Other programs may post the restore and close messages; copy-data always reaches it.
  sharedHandle_ = plat::ShareWindow(classWindow_.Handle(), {WM_RESTORE_APP, plat::WM_COMMAND});

  hotKeyAtom_ = plat::GlobalAddAtom("UserDefineHotKey");
  HotKeyId = hotKeyAtom_ ? hotKeyAtom_ - 0xC000 : 0;
  // Absent without an X server, or while another program holds the keys.
  hotKeyRegistered_ = plat::RegisterHotKey(classWindow_.Handle(), HotKeyId, kHotKeyModifiers, kHotKeyVk);

  TrayPopMenu = new QMenu(this);
  TrayPopMenu->setObjectName("TrayPopMenu");
  connect(TrayPopMenu->addAction(QString::fromUtf8("显示主窗口")), &QAction::triggered, this,
          [this] { TrayShowMainWindow(); });
  connect(TrayPopMenu->addAction(QString::fromUtf8("退出程序")), &QAction::triggered, this,
          [this] { TrayExitProgram(); });
  windowEvents_ = new WindowEvents(
      this, [this] { TraySetUp(); }, [this] { return MinimiseToTray(); });
  installEventFilter(windowEvents_);

  // Every key-up and button click counts as activity; the count matters only while the lock is on.
  activityHook_ = std::make_unique<ActivityHook>([this] { timerState_.IdleTicks = 0; });
  BuildLockSettings();
  BuildInfoPages();
}

void TfrmMain::ReleaseWindowServices() {
  if (servicesReleased_) return;
  servicesReleased_ = true;
  // The window's own end hides it and so moves the focus: nothing of it may answer that.
  if (focusMenus_) focusMenus_->Release();
  copyDataTimer_.stop();
  activityHook_.reset();
  if (trayShown_) {
    plat::NOTIFYICONDATA nid;
    nid.hWnd = classWindow_.Handle();
    nid.uID = kTrayIconId;
    plat::Shell_NotifyIcon(plat::NIM_DELETE, nid);
    trayShown_ = false;
  }
  if (hotKeyRegistered_) plat::UnregisterHotKey(classWindow_.Handle(), HotKeyId);
  hotKeyRegistered_ = false;
  if (hotKeyAtom_) plat::GlobalDeleteAtom(hotKeyAtom_);
  hotKeyAtom_ = 0;
  plat::UnshareWindow(classWindow_.Handle());
  sharedHandle_ = 0;
  if (classProc_ && classProc_->previous) plat::SetWindowProc(classWindow_.Handle(), classProc_->previous);
}

plat::LRESULT TfrmMain::ClassWndProc(plat::HWND hwnd, plat::UINT msg, plat::WPARAM wParam, plat::LPARAM lParam) {
  switch (msg) {
    case plat::WM_COPYDATA: {
      const auto* cds = reinterpret_cast<const plat::COPYDATASTRUCT*>(lParam);
      if (!cds || !cds->lpData) return 0;
      std::string_view block(static_cast<const char*>(cds->lpData), cds->cbData);
      if (!externalOrders_->Receive(cds->dwData, block, cds->senderPid)) return 0;
      if (externalOrders_->Busy() && !options_.ManualTimer) copyDataTimer_.start();
      return 1;
    }
    case plat::WM_HOTKEY:
      if (plat::LOWORD(static_cast<std::uintptr_t>(lParam)) != kHotKeyModifiers ||
          plat::HIWORD(static_cast<std::uintptr_t>(lParam)) != kHotKeyVk)
        return 0;
      BringToFront();
      return 1;
    case WM_RESTORE_APP:
      BringToFront();
      return 0;
    case WM_TRAY_NOTIFY:
      TrayNotify(lParam);
      return 0;
    case plat::WM_COMMAND:
      if (plat::LOWORD(wParam) == 65) {
        CenteredMessageBox("右键菜单！", BoxType::Information, kButtonsOk);
        return 0;
      }
      if (plat::LOWORD(wParam) == 66) {
        close();
        return 0;
      }
      break;
    default:
      break;
  }
  return classProc_->previous ? classProc_->previous->WndProc(hwnd, msg, wParam, lParam)
                              : plat::DefWindowProc(hwnd, msg, wParam, lParam);
}

void TfrmMain::BringToFront() {
  // Not minimised first: a minimised window shown again would go straight back to the tray.
  if (windowState() & Qt::WindowMinimized) setWindowState(windowState() & ~Qt::WindowMinimized);
  if (isHidden()) showNormal();
  raise();
  activateWindow();
  update();
}

void TfrmMain::SetExternalOrdersDirect(bool on) {
  externalOrdersDirect_ = on;
  if (chkExternalOrders && chkExternalOrders->isChecked() != on) chkExternalOrders->setChecked(on);
  WriteClientIniBool(clientIni_, "configs", kExternalOrdersKey, on);
}

// --- tray ---

void TfrmMain::TraySetUp() {
  if (trayShown_ || servicesReleased_) return;
  plat::NOTIFYICONDATA nid;
  nid.hWnd = classWindow_.Handle();
  nid.uID = kTrayIconId;
  nid.uFlags = plat::NIF_MESSAGE | plat::NIF_ICON | plat::NIF_TIP;
  nid.uCallbackMessage = WM_TRAY_NOTIFY;
  nid.hIcon = plat::LoadIcon(plat::IDI_APPLICATION);
  // The tip field holds 63 bytes and its NUL.
  nid.szTip = plat::GbkToUtf8(plat::GbkTruncate(plat::Utf8ToGbk(ApplicationTitle()), 63));
  trayShown_ = plat::Shell_NotifyIcon(plat::NIM_ADD, nid);
}

bool TfrmMain::MinimiseToTray() {
  if (!settings_.bshowTray) return false;
  popupMenuName_ = "TrayPopMenu";
  // After the state change is through: the window leaves the minimised state before it hides,
  // so that showing it again from the tray does not minimise it once more.
  QTimer::singleShot(0, this, [this] {
    setWindowState(windowState() & ~Qt::WindowMinimized);
    hide();
    if (GeneralOrderForm)
      if (QWidget* form = GeneralOrderForm()) form->hide();
  });
  return true;
}

void TfrmMain::TrayNotify(plat::LPARAM mouse) {
  if (mouse == plat::WM_LBUTTONDBLCLK) {
    QWidget* form = GeneralOrderForm ? GeneralOrderForm() : nullptr;
    if (form) form->setVisible(!form->isVisible());
    bool visible = isHidden();
    if (visible) BringToFront();
    else hide();
    popupMenuName_ = visible ? "PopupMenuMain" : "TrayPopMenu";
  } else if (mouse == plat::WM_RBUTTONDOWN) {
    plat::ExecPopupMenu(TrayPopMenu, QCursor::pos());
  }
}

void TfrmMain::TrayShowMainWindow() {
  if (GeneralOrderForm)
    if (QWidget* form = GeneralOrderForm()) form->show();
  popupMenuName_ = "PopupMenuMain";
  BringToFront();
}

void TfrmMain::TrayExitProgram() { close(); }

// --- idle lock ---

void TfrmMain::BuildLockSettings() {
  QWidget* row = edtLockTime->parentWidget();
  QWidget* page = row->parentWidget();
  auto* grid = qobject_cast<QGridLayout*>(page->layout());
  auto* line = qobject_cast<QHBoxLayout*>(row->layout());
  edtLockTime->setMaxLength(3);
  // Digits only, as the key filter of the minutes edit lets through.
  edtLockTime->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), edtLockTime));
  ud1 = new QWidget(row);
  ud1->setObjectName("ud1");
  auto* arrows = new QVBoxLayout(ud1);
  arrows->setContentsMargins(0, 0, 0, 0);
  arrows->setSpacing(0);
  for (bool up : {true, false}) {
    auto* b = new QToolButton(ud1);
    b->setObjectName(up ? "ud1Up" : "ud1Down");
    b->setArrowType(up ? Qt::UpArrow : Qt::DownArrow);
    b->setFixedSize(16, 11);
    arrows->addWidget(b);
    connect(b, &QToolButton::clicked, this, [this, up] { ud1Click(up); });
  }
  // The arrows step the minutes, so they sit right beside the edit.
  line->insertWidget(line->indexOf(edtLockTime) + 1, ud1);
  btnSaveLockScreen = new QPushButton(QString::fromUtf8("保存"), row);
  btnSaveLockScreen->setObjectName("btnSaveLockScreen");
  btnLockScreen = new QPushButton(QString::fromUtf8("锁屏"), row);
  btnLockScreen->setObjectName("btnLockScreen");
  const int stretch = line->count() - 1;   // the buttons go before the line's closing stretch
  line->insertWidget(stretch, btnSaveLockScreen);
  line->insertWidget(stretch + 1, btnLockScreen);
  chkExternalOrders = new QCheckBox(QString::fromUtf8("其他程序的委托直接发出"), page);
  chkExternalOrders->setObjectName("chkExternalOrders");
  chkExternalOrders->setChecked(externalOrdersDirect_);
  if (grid) grid->addWidget(chkExternalOrders, grid->rowCount(), 0, 1, 2);
  ud1->setEnabled(chkLockScreen->isChecked());
  connect(chkLockScreen, &QCheckBox::toggled, ud1, &QWidget::setEnabled);
  connect(btnSaveLockScreen, &QPushButton::clicked, this, [this] { btnSaveLockScreenClick(); });
  connect(btnLockScreen, &QPushButton::clicked, this, [this] { btnLockScreenClick(); });
  connect(chkExternalOrders, &QCheckBox::toggled, this, [this](bool on) { SetExternalOrdersDirect(on); });
}

void TfrmMain::ud1Click(bool up) {
  std::optional<int> minutes = StepLockMinutes(edtLockTime->text().toStdString(), up);
  if (!minutes) {
    PlaySoundEvent(6);
    CenteredMessageBox("时间必须是整数并且大于0", BoxType::Warning, kButtonsOk);
  } else {
    edtLockTime->setText(QString::number(*minutes));
  }
  edtLockTime->setFocus();
}

void TfrmMain::btnSaveLockScreenClick() {
  bool on = chkLockScreen->isChecked();
  settings_.LockScreenFlag = timerState_.IdleLockOption = on;
  WriteClientIniBool(clientIni_, "Configs", "LockScreenFlag", on);
  std::optional<int> seconds = LockSecondsOf(edtLockTime->text().toStdString());
  if (!seconds) {
    CenteredMessageBox("时间必须是整数并且大于0", BoxType::Warning, kButtonsOk);
    return;
  }
  if (*seconds == 60) edtLockTime->setText("1");
  if (on) {
    settings_.LockTime = timerState_.LockSeconds = *seconds;
    plat::IniWriteInt(clientIni_, "Configs", "LockTime", *seconds);
    timerState_.IdleTicks = 0;
  }
  CenteredMessageBox("保存成功！", BoxType::Information, kButtonsOk);
}

void TfrmMain::btnLockScreenClick() { ShowLock(); }

bool TfrmMain::ShowLockWindow(const std::string&, const std::string&) {
  if (!locked_) lockRequested_ = true;
  return false;
}

void TfrmMain::IdleLockTick() {
  if (locked_ || closed_) return;
  bool due = lockRequested_ || (timerState_.IdleLockOption && IdleLockDue(timerState_.IdleTicks, timerState_.LockSeconds));
  lockRequested_ = false;
  if (due) ShowLock();
}

void TfrmMain::ShowLock() {
  if (locked_) return;
  locked_ = true;
  int result = plat::mrNone;
  {
    TfrmLockTime form(op_.PasswordKind, ScrambleStoredText(op_.TradePassword));
    result = plat::ShowModalForm(form);
  }
  locked_ = false;
  lockRequested_ = false;   // what the ticks asked meanwhile is answered
  timerState_.IdleTicks = 0;
  if (result == plat::mrCancel) close();
}

}  // namespace deltrex
