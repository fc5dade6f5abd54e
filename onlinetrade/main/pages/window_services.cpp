/*
 * Ties the main window to the desktop: orders sent by other programs, a hot key, the tray icon and
 * the idle lock. A procedure set on the class window receives the system messages and passes on
 * those it doesn't handle. Copy-data messages go to an order queue that a timer polls and that
 * works the normal ticket through its host object. An event filter follows the window's show and
 * minimise for the tray. The idle count is reset by user activity and read by a tick that may show
 * the lock. `Release` undoes the desktop registrations once and has to run while the class window
 * still exists.
 */
#include "onlinetrade/main/pages/window_services.h"

#include <QCheckBox>
#include <QCursor>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QToolButton>
#include <QVBoxLayout>

#include "onlinetrade/main/client_settings.h"
#include "onlinetrade/main/pages/page_frame.h"
#include "onlinetrade/protocol/main_timer.h"
#include "onlinetrade/protocol/session.h"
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
// Ctrl+Alt+A. Used both to register the key and to recognise its message, so the two stay in step.
constexpr plat::UINT kHotKeyModifiers = plat::MOD_CONTROL | plat::MOD_ALT;
constexpr plat::UINT kHotKeyVk = 'A';

// Show and minimise of the main window, without overriding its handlers.
class WindowEvents : public QObject {
 public:
  WindowEvents(QObject* parent, std::function<void()> shown, std::function<bool()> minimised)
      : QObject(parent), shown_(std::move(shown)), minimised_(std::move(minimised)) {}
  // Returns false throughout, so the window still handles the events itself. The parent is the
  // watched window, and the answer of `minimised_` isn't used here.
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
class WindowServices::ClassWindowProc : public plat::WindowProc {
 public:
  explicit ClassWindowProc(WindowServices& s) : s_(s) {}
  // If `Release` has run before, its flag turns this call into a plain return.
  ~ClassWindowProc() override { s_.Release(); }
  plat::LRESULT WndProc(plat::HWND hwnd, plat::UINT msg, plat::WPARAM wParam, plat::LPARAM lParam) override {
    return s_.ClassWndProc(hwnd, msg, wParam, lParam);
  }
  // The procedure replaced on the window, kept for the messages not handled here and put back by
  // `Release`.
  plat::WindowProc* previous = nullptr;

 private:
  WindowServices& s_;
};

class WindowServices::ExternalOrderHost : public CopyDataOrdersHost {
 public:
  explicit ExternalOrderHost(WindowServices& s) : s_(s), frame_(s.frame_), host_(s.host_) {}

  // The code is checked before price and amount are written, so the values of the request are the
  // last to go into the ticket, whatever the check does to it.
  void FillOrderTicket(const CopyDataOrderFields& f) override {
    SessionModel& m = frame_.Model();
    host_.ShowNormalTicketPage();
    m.ActivePage = TradeView::Tickets;
    m.ActiveEntrustPage = TradeView::NormalTicket;
    m.ticket.normal.code.Text = f.Code;
    host_.CheckNormalEntrustCode();
    m.ticket.normal.price.Text = f.Price;
    m.ticket.normal.amount.Text = f.Amount;
    frame_.SyncFromModel();
  }
  // Sets the side, lets the ticket react to it, and then chooses open or close, so that the
  // request's choice comes after anything the side change does.
  void FinishOrderTicket(const CopyDataOrderFields& f) override {
    SessionModel& m = frame_.Model();
    SessionModel::Control& side = m.ticket.normal.side;
    side.ItemIndex = f.Buy() ? 0 : 1;
    host_.NormalTicketSideChanged();
    // The list's entries start with their code, so '2' selects the entry whose first character is
    // '2'. Another code, or one that matches no entry, leaves the list as it stands.
    if (char code = f.OpenCloseCode(); code == '1' || code == '2' || code == '4') {
      SessionModel::Control& box = m.ticket.normal.openClose;
      for (std::size_t i = 0; i < box.Items.size(); ++i)
        if (!box.Items[i].empty() && box.Items[i][0] == code) box.ItemIndex = static_cast<int>(i);
    }
    if (f.Hedged()) m.ticket.normal.hedge.Checked = true;
    frame_.SyncFromModel();
    s_.BringToFront();
  }
  bool TradePasswordMatches(std::string_view password) override { return password == frame_.Operator().TradePassword; }
  bool ExternalOrdersAllowed() override { return s_.externalOrdersDirect_; }
  bool ConfirmExternalOrder() override {
    return frame_.CenteredMessageBox("其他程序请求按委托界面的内容下单，是否发出委托？", BoxType::Information,
                                     kButtonsYesNo) == kAnswerYes;
  }
  void SubmitOrderTicket() override {
    host_.SendNormalTicket();
    frame_.SyncFromModel();
  }
  // The old reply is cleared before the query goes out; otherwise `HoldingsReply` could hand back
  // the previous answer as the new one.
  void QueryHoldings() override {
    frame_.Model().CopyDataReply.Kind = 0;
    frame_.Model().CopyDataReply.Text.clear();
    host_.QueryHold();
  }
  std::optional<std::string> HoldingsReply() override {
    const SessionModel& m = frame_.Model();
    // Nothing yet: the kind stays 0 after `QueryHoldings` until a holdings reply is put into the
    // model.
    if (m.CopyDataReply.Kind != kCopyDataHoldings) return std::nullopt;
    return m.CopyDataReply.Text;
  }
  std::string TicketHandleLine() override { return host_.TicketHandleLine(); }
  bool SendReply(int kind, const std::string& record, plat::DWORD senderPid) override {
    // Only the requesting program's own reply window gets the holdings.
    plat::HWND to = plat::FindWindowGlobal(kReplyWindowClass, kReplyWindowTitle);
    if (!to || plat::GetWindowProcessId(to) != senderPid) return false;
    // The shared handle is preferred as the sender; the window's own handle stands in if sharing
    // gave none.
    plat::HWND from = s_.sharedHandle_ ? s_.sharedHandle_ : host_.ClassWindow();
    (void)plat::SendCopyData(to, from, static_cast<plat::ULONG_PTR>(kind), record.data(), record.size());
    return true;
  }
  void ReplyWindowMissing() override { frame_.CenteredMessageBox("nil", BoxType::Information, kButtonsOk); }
  std::int32_t Today() override { return frame_.Today(); }
  // The time as one number, hours first: 9:05:07 gives 90507.
  std::int32_t TimeNow() override {
    plat::DateTime t = plat::LocalNow();
    return t.hour * 10000 + t.minute * 100 + t.second;
  }
  std::uint32_t TickCount() override { return plat::TickCount(); }

 private:
  WindowServices& s_;
  PageFrame& frame_;
  WindowServicesHost& host_;
};

// The external orders are set up before the window procedure, because a copy-data message uses
// them at once. The lock settings come last; their check box shows the option read in
// `ConnectExternalOrders`.
WindowServices::WindowServices(PageFrame& frame, WindowServicesHost& host)
    : frame_(frame), host_(host), signals_(std::make_unique<QObject>()) {
  ConnectExternalOrders();
  const plat::HWND window = host_.ClassWindow();
  classProc_ = std::make_shared<ClassWindowProc>(*this);
  classProc_->previous = plat::SetWindowProc(window, classProc_.get());
  // Other programs may post the restore and close messages; copy-data always reaches it.
  sharedHandle_ = plat::ShareWindow(window, {WM_RESTORE_APP, plat::WM_COMMAND});

  hotKeyAtom_ = plat::GlobalAddAtom("UserDefineHotKey");
  // Global string atoms start at 0xC000, while an application's hot key ids must lie below that.
  // An atom 0xC012 gives id 0x12; a failed atom gives 0.
  HotKeyId = hotKeyAtom_ ? hotKeyAtom_ - 0xC000 : 0;
  // Absent without an X server, or while another program holds the keys.
  hotKeyRegistered_ = plat::RegisterHotKey(window, HotKeyId, kHotKeyModifiers, kHotKeyVk);
  ConnectWindowEvents();

  // Every key-up and button click counts as activity; the count matters only while the lock is on.
  activityHook_ = std::make_unique<ActivityHook>([this] { host_.TimerState().IdleTicks = 0; });
  BuildLockSettings();
}

WindowServices::~WindowServices() {
  Release();
  // The window outlives its services: its show and minimise reach them no more.
  delete windowEvents_;
}

// The timer looks at the queue every 100 ms and stops itself once nothing is in work or waiting;
// `ClassWndProc` starts it again. A missing ini entry reads as "0", so orders then ask for
// confirmation.
void WindowServices::ConnectExternalOrders() {
  externalHost_ = std::make_unique<ExternalOrderHost>(*this);
  externalOrders_ = std::make_unique<CopyDataOrders>(*externalHost_);
  copyDataTimer_.setInterval(100);
  QObject::connect(&copyDataTimer_, &QTimer::timeout, signals_.get(), [this] {
    externalOrders_->Poll();
    if (!externalOrders_->Busy() && externalOrders_->Queued() == 0) copyDataTimer_.stop();
  });
  externalOrdersDirect_ = plat::IniGetString(frame_.ClientIni(), "configs", kExternalOrdersKey, "0") == "1";
}

void WindowServices::ConnectWindowEvents() {
  QWidget* window = frame_.Window();
  TrayPopMenu = new QMenu(window);
  TrayPopMenu->setObjectName("TrayPopMenu");
  QObject::connect(TrayPopMenu->addAction(QString::fromUtf8("显示主窗口")), &QAction::triggered, signals_.get(),
                   [this] { TrayShowMainWindow(); });
  QObject::connect(TrayPopMenu->addAction(QString::fromUtf8("退出程序")), &QAction::triggered, signals_.get(),
                   [this] { TrayExitProgram(); });
  windowEvents_ = new WindowEvents(
      window, [this] { TraySetUp(); }, [this] { return MinimiseToTray(); });
  window->installEventFilter(windowEvents_);
}

// Reached from the destructor and from the end of the window procedure object. The flag makes it
// act once, and is set first so that a show event during the clean-up can't add the tray icon
// again.
void WindowServices::Release() {
  if (servicesReleased_) return;
  servicesReleased_ = true;
  // The window's own end hides it and so moves the focus: nothing of it may answer that.
  host_.CutFocusConnection();
  copyDataTimer_.stop();
  activityHook_.reset();
  const plat::HWND window = host_.ClassWindow();
  if (trayShown_) {
    plat::NOTIFYICONDATA nid;
    // Window and id must be the pair used in `TraySetUp`, as they identify the icon to remove.
    nid.hWnd = window;
    nid.uID = kTrayIconId;
    plat::Shell_NotifyIcon(plat::NIM_DELETE, nid);
    trayShown_ = false;
  }
  if (hotKeyRegistered_) plat::UnregisterHotKey(window, HotKeyId);
  hotKeyRegistered_ = false;
  if (hotKeyAtom_) plat::GlobalDeleteAtom(hotKeyAtom_);
  hotKeyAtom_ = 0;
  plat::UnshareWindow(window);
  sharedHandle_ = 0;
  // Puts the window's own procedure back, so that later messages don't reach an object about to
  // go.
  if (classProc_ && classProc_->previous) plat::SetWindowProc(window, classProc_->previous);
}

plat::LRESULT WindowServices::ClassWndProc(plat::HWND hwnd, plat::UINT msg, plat::WPARAM wParam, plat::LPARAM lParam) {
  switch (msg) {
    case plat::WM_COPYDATA: {
      const auto* cds = reinterpret_cast<const plat::COPYDATASTRUCT*>(lParam);
      if (!cds || !cds->lpData) return 0;
      // The block is taken by its given length, so it needs no closing NUL. It points into the
      // sender's message data, which is good only while this message is being handled.
      std::string_view block(static_cast<const char*>(cds->lpData), cds->cbData);
      if (!externalOrders_->Receive(cds->dwData, block, cds->senderPid)) return 0;
      // A return of 1 tells the sender the block was taken. With a manual timer the host does the
      // polling, so ours isn't started.
      if (externalOrders_->Busy() && !host_.ManualTimer()) copyDataTimer_.start();
      return 1;
    }
    case plat::WM_HOTKEY:
      // The low word holds the modifiers and the high word the key, so Ctrl+Alt+A arrives as
      // 0x00410003. Other combinations are refused.
      if (plat::LOWORD(static_cast<std::uintptr_t>(lParam)) != kHotKeyModifiers ||
          plat::HIWORD(static_cast<std::uintptr_t>(lParam)) != kHotKeyVk)
        return 0;
      BringToFront();
      return 1;
    case WM_RESTORE_APP:
      BringToFront();
      return 0;
    // The tray icon's callback: `lParam` carries the mouse message.
    case WM_TRAY_NOTIFY:
      TrayNotify(lParam);
      return 0;
    case plat::WM_COMMAND:
      if (plat::LOWORD(wParam) == 65) {
        frame_.CenteredMessageBox("右键菜单！", BoxType::Information, kButtonsOk);
        return 0;
      }
      if (plat::LOWORD(wParam) == 66) {
        frame_.Window()->close();
        return 0;
      }
      // Other commands belong to the window, so they go on to the previous procedure below.
      break;
    default:
      break;
  }
  return classProc_->previous ? classProc_->previous->WndProc(hwnd, msg, wParam, lParam)
                              : plat::DefWindowProc(hwnd, msg, wParam, lParam);
}

void WindowServices::BringToFront() {
  QWidget* w = frame_.Window();
  // Not minimised first: a minimised window shown again would go straight back to the tray.
  if (w->windowState() & Qt::WindowMinimized) w->setWindowState(w->windowState() & ~Qt::WindowMinimized);
  if (w->isHidden()) w->showNormal();
  w->raise();
  w->activateWindow();
  w->update();
}

// Called by the check box and by code. Setting the box fires its `toggled`, which calls this again
// with the same value; the box then agrees with `on`, so it ends there.
void WindowServices::SetExternalOrdersDirect(bool on) {
  externalOrdersDirect_ = on;
  if (chkExternalOrders && chkExternalOrders->isChecked() != on) chkExternalOrders->setChecked(on);
  WriteClientIniBool(frame_.ClientIni(), "configs", kExternalOrdersKey, on);
}

// --- tray ---

void WindowServices::TraySetUp() {
  // Runs at each show of the window, but the icon is added once. If adding fails, `trayShown_`
  // stays false and the next show tries again.
  if (trayShown_ || servicesReleased_) return;
  plat::NOTIFYICONDATA nid;
  nid.hWnd = host_.ClassWindow();
  nid.uID = kTrayIconId;
  nid.uFlags = plat::NIF_MESSAGE | plat::NIF_ICON | plat::NIF_TIP;
  nid.uCallbackMessage = WM_TRAY_NOTIFY;
  nid.hIcon = plat::LoadIcon(plat::IDI_APPLICATION);
  // The tip field holds 63 bytes and its NUL.
  nid.szTip = plat::GbkToUtf8(plat::GbkTruncate(plat::Utf8ToGbk(host_.ApplicationTitle()), 63));
  trayShown_ = plat::Shell_NotifyIcon(plat::NIM_ADD, nid);
}

// With the tray option off the window stays minimised in the usual way. The result tells whether
// it goes to the tray.
bool WindowServices::MinimiseToTray() {
  if (!frame_.Settings().bshowTray) return false;
  popupMenuName_ = "TrayPopMenu";
  // After the state change is through: the window leaves the minimised state before it hides,
  // so that showing it again from the tray does not minimise it once more.
  QTimer::singleShot(0, signals_.get(), [this] {
    QWidget* w = frame_.Window();
    w->setWindowState(w->windowState() & ~Qt::WindowMinimized);
    w->hide();
    if (QWidget* form = host_.GeneralOrderForm()) form->hide();
  });
  return true;
}

// A double click toggles the order form and the main window, each by its own state, so the two can
// swap if they differ. `visible` means the state the main window is about to have.
void WindowServices::TrayNotify(plat::LPARAM mouse) {
  if (mouse == plat::WM_LBUTTONDBLCLK) {
    QWidget* form = host_.GeneralOrderForm();
    if (form) form->setVisible(!form->isVisible());
    bool visible = frame_.Window()->isHidden();
    if (visible) BringToFront();
    else frame_.Window()->hide();
    popupMenuName_ = visible ? "PopupMenuMain" : "TrayPopMenu";
  } else if (mouse == plat::WM_RBUTTONDOWN) {
    plat::ExecPopupMenu(TrayPopMenu, QCursor::pos());
  }
}

void WindowServices::TrayShowMainWindow() {
  if (QWidget* form = host_.GeneralOrderForm()) form->show();
  popupMenuName_ = "PopupMenuMain";
  BringToFront();
}

void WindowServices::TrayExitProgram() { frame_.Window()->close(); }

// --- idle lock ---

void WindowServices::BuildLockSettings() {
  QLineEdit* edtLockTime = host_.LockTimeEdit();
  QCheckBox* chkLockScreen = host_.LockScreenBox();
  QObject* context = signals_.get();
  // Relies on the nesting of the settings page: the edit lies directly in its row and the row
  // directly in the page.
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
    QObject::connect(b, &QToolButton::clicked, context, [this, up] { ud1Click(up); });
  }
  // The arrows step the minutes, so they sit right beside the edit.
  line->insertWidget(line->indexOf(edtLockTime) + 1, ud1);
  btnSaveLockScreen = new QPushButton(QString::fromUtf8("保存"), row);
  btnSaveLockScreen->setObjectName("btnSaveLockScreen");
  btnLockScreen = new QPushButton(QString::fromUtf8("锁屏"), row);
  btnLockScreen->setObjectName("btnLockScreen");
  // Counted after the arrows went in. With label, edit, arrows and stretch the count is 4, so the
  // buttons go to places 3 and 4 and the stretch moves to 5.
  const int stretch = line->count() - 1;   // the buttons go before the line's closing stretch
  line->insertWidget(stretch, btnSaveLockScreen);
  line->insertWidget(stretch + 1, btnLockScreen);
  chkExternalOrders = new QCheckBox(QString::fromUtf8("其他程序的委托直接发出"), page);
  chkExternalOrders->setObjectName("chkExternalOrders");
  // Set before the signal is connected, so showing the stored option doesn't write it back to the
  // ini file.
  chkExternalOrders->setChecked(externalOrdersDirect_);
  if (grid) grid->addWidget(chkExternalOrders, grid->rowCount(), 0, 1, 2);
  // `toggled` fires on a change only, so the starting state has to be set by hand.
  ud1->setEnabled(chkLockScreen->isChecked());
  QObject::connect(chkLockScreen, &QCheckBox::toggled, ud1, &QWidget::setEnabled);
  QObject::connect(btnSaveLockScreen, &QPushButton::clicked, context, [this] { btnSaveLockScreenClick(); });
  QObject::connect(btnLockScreen, &QPushButton::clicked, context, [this] { btnLockScreenClick(); });
  QObject::connect(chkExternalOrders, &QCheckBox::toggled, context, [this](bool on) { SetExternalOrdersDirect(on); });
}

void WindowServices::ud1Click(bool up) {
  QLineEdit* edtLockTime = host_.LockTimeEdit();
  // No value means the text can't be stepped to valid minutes; the edit then keeps its text and
  // gets the focus back for correction.
  std::optional<int> minutes = StepLockMinutes(edtLockTime->text().toStdString(), up);
  if (!minutes) {
    host_.PlaySoundEvent(6);
    frame_.CenteredMessageBox("时间必须是整数并且大于0", BoxType::Warning, kButtonsOk);
  } else {
    edtLockTime->setText(QString::number(*minutes));
  }
  edtLockTime->setFocus();
}

// The on/off option is stored first, so it is kept even if the minutes are then rejected. The time
// itself is stored only while the lock is on.
void WindowServices::btnSaveLockScreenClick() {
  QLineEdit* edtLockTime = host_.LockTimeEdit();
  MainTimerState& timer = host_.TimerState();
  ClientSettings& settings = frame_.Settings();
  const std::string& clientIni = frame_.ClientIni();
  bool on = host_.LockScreenBox()->isChecked();
  settings.LockScreenFlag = timer.IdleLockOption = on;
  WriteClientIniBool(clientIni, "Configs", "LockScreenFlag", on);
  std::optional<int> seconds = LockSecondsOf(edtLockTime->text().toStdString());
  if (!seconds) {
    frame_.CenteredMessageBox("时间必须是整数并且大于0", BoxType::Warning, kButtonsOk);
    return;
  }
  // Text that comes out as one minute is shown in its plain form, so the edit agrees with what is
  // kept.
  if (*seconds == 60) edtLockTime->setText("1");
  if (on) {
    settings.LockTime = timer.LockSeconds = *seconds;
    plat::IniWriteInt(clientIni, "Configs", "LockTime", *seconds);
    // The new time counts from now, not from idle time gathered under the old one.
    timer.IdleTicks = 0;
  }
  frame_.CenteredMessageBox("保存成功！", BoxType::Information, kButtonsOk);
}

void WindowServices::btnLockScreenClick() { ShowLock(); }

// Just notes the request; `IdleLockTick` shows the lock at its next run. A request made while
// already locked is dropped.
bool WindowServices::ShowLockWindow(const std::string&, const std::string&) {
  if (!locked_) lockRequested_ = true;
  return false;
}

void WindowServices::IdleLockTick() {
  if (locked_ || host_.Closed()) return;
  const MainTimerState& timer = host_.TimerState();
  // An explicit request locks even with the idle option off; the idle count matters only with it
  // on.
  bool due = lockRequested_ || (timer.IdleLockOption && IdleLockDue(timer.IdleTicks, timer.LockSeconds));
  lockRequested_ = false;
  if (due) ShowLock();
}

// The modal form keeps events running, so ticks and clicks can come back here; `locked_` stops a
// second form from opening over the first.
void WindowServices::ShowLock() {
  if (locked_) return;
  locked_ = true;
  int result = plat::mrNone;
  {
    const TROperator& op = frame_.Operator();
    // The form is given the scrambled form of the password, not the plain text held by the
    // operator. The block ends its life before the state is reset and the window perhaps closed.
    TfrmLockTime form(op.PasswordKind, ScrambleStoredText(op.TradePassword));
    result = plat::ShowModalForm(form);
  }
  locked_ = false;
  lockRequested_ = false;   // what the ticks asked meanwhile is answered
  host_.TimerState().IdleTicks = 0;
  // Cancelling the lock doesn't return to the program: it closes the main window.
  if (result == plat::mrCancel) frame_.Window()->close();
}

}  // namespace deltrex
