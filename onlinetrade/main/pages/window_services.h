// The main window's services to the desktop: the class window's procedure (copy-data orders
// from other programs, the hot key, the restore and close messages they post, the tray icon's
// callback), the tray mode, and the idle lock with its settings on the extra options page.
#pragma once

#include <QTimer>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "onlinetrade/main/copy_data_orders.h"
#include "onlinetrade/main/idle_lock.h"
#include "platform/hot_key.h"
#include "platform/messages.h"

class QCheckBox;
class QLineEdit;
class QMenu;
class QObject;
class QPushButton;
class QWidget;

namespace deltrex {

class PageFrame;
struct MainTimerState;

// What the services need of the window beyond the frame.
class WindowServicesHost {
 public:
  // The window's message window, which the services subclass.
  virtual plat::HWND ClassWindow() = 0;
  // The title the tray shows.
  virtual const std::string& ApplicationTitle() = 0;
  virtual bool ManualTimer() = 0;
  // The window has run its closing.
  virtual bool Closed() = 0;
  // The focus no longer moves the popup items: the window's end moves it.
  virtual void CutFocusConnection() = 0;
  // The extra options page's lock box and minutes edit, which the lock settings extend.
  virtual QCheckBox* LockScreenBox() = 0;
  virtual QLineEdit* LockTimeEdit() = 0;
  virtual void PlaySoundEvent(int event) = 0;
  virtual MainTimerState& TimerState() = 0;
  // An order from another program: the normal ticket's page in front, the code the ticket got
  // checked, the side changed, the ticket sent.
  virtual void ShowNormalTicketPage() = 0;
  virtual void CheckNormalEntrustCode() = 0;
  virtual void NormalTicketSideChanged() = 0;
  virtual void SendNormalTicket() = 0;
  // The line with the handles of the normal ticket's amount and price fields.
  virtual std::string TicketHandleLine() = 0;
  virtual void QueryHold() = 0;
  // The general order form when one is open; the tray hides and shows it with the window.
  virtual QWidget* GeneralOrderForm() = 0;

 protected:
  ~WindowServicesHost() = default;
};

class WindowServices {
 public:
  static constexpr plat::UINT WM_RESTORE_APP = 5120, WM_TRAY_NOTIFY = 2025;
  static constexpr plat::UINT kTrayIconId = 1;

  // After the message window and the extra options page exist.
  WindowServices(PageFrame& frame, WindowServicesHost& host);
  // Releases what is still held.
  ~WindowServices();

  // The class window's handle as other programs use it (0 when sharing failed).
  plat::HWND SharedHandle() const { return sharedHandle_; }
  CopyDataOrders& ExternalOrders() { return *externalOrders_; }
  // The user's choice: orders from other programs go out without asking.
  bool ExternalOrdersDirect() const { return externalOrdersDirect_; }
  void SetExternalOrdersDirect(bool on);
  // "PopupMenuMain" or "TrayPopMenu": the window's popup menu in the tray mode's state.
  const std::string& PopupMenuName() const { return popupMenuName_; }
  // The tray menu's items: "显示主窗口" and "退出程序".
  void TrayShowMainWindow();
  void TrayExitProgram();
  // A click on the minimise button; true when the tray mode hid the window instead.
  bool MinimiseToTray();
  int HotKeyId = 0;
  bool HotKeyRegistered() const { return hotKeyRegistered_; }
  // Restores the window when minimised and brings it to the front.
  void BringToFront();
  // Idle lock.
  void btnLockScreenClick();
  void ud1Click(bool up);
  void btnSaveLockScreenClick();
  bool Locked() const { return locked_; }
  // MainTimerHost: the lock opens after the tick, so a full tick runs while it is shown.
  bool ShowLockWindow(const std::string& prompt, const std::string& storedPassword);
  // After each main timer tick: the lock asked for or due by the idle time.
  void IdleLockTick();
  // The tray icon, the hot key and the sharing given back; the window's closing and end.
  void Release();

 private:
  class ClassWindowProc;
  class ExternalOrderHost;
  plat::LRESULT ClassWndProc(plat::HWND hwnd, plat::UINT msg, plat::WPARAM wParam, plat::LPARAM lParam);
  void ConnectExternalOrders();
  void ConnectWindowEvents();
  void TraySetUp();
  void TrayNotify(plat::LPARAM mouse);
  void BuildLockSettings();
  void ShowLock();

  PageFrame& frame_;
  WindowServicesHost& host_;
  std::unique_ptr<ExternalOrderHost> externalHost_;
  std::unique_ptr<CopyDataOrders> externalOrders_;
  std::unique_ptr<ActivityHook> activityHook_;
  QMenu* TrayPopMenu = nullptr;
  QObject* windowEvents_ = nullptr;
  QTimer copyDataTimer_;
  plat::HWND sharedHandle_ = 0;
  plat::ATOM hotKeyAtom_ = 0;
  bool hotKeyRegistered_ = false, trayShown_ = false, servicesReleased_ = false;
  bool externalOrdersDirect_ = false;
  bool locked_ = false, lockRequested_ = false;
  std::string popupMenuName_ = "PopupMenuMain";
  QWidget* ud1 = nullptr;
  QPushButton *btnSaveLockScreen = nullptr, *btnLockScreen = nullptr;
  QCheckBox* chkExternalOrders = nullptr;
  // The context of the services' connections: gone before the members they use.
  std::unique_ptr<QObject> signals_;
  // Last, so that it goes first: its end releases the services above while they still exist.
  std::shared_ptr<ClassWindowProc> classProc_;
};

}  // namespace deltrex
