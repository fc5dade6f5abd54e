/*
 * Ties the notification-area icon to a message window that receives both its mouse messages and
 * its timers. A press goes from the window to TrayClicks, which remembers the button and keys and
 * starts the click timer. Then either a double click stops that timer, or its expiry comes back
 * through OnTimer and reports the single click. A second timer steps the animation frames, and
 * Refresh brings the tray up to date with the current icon and hint.
 */
#include "orderclient/shell/tray_icon.h"

#include <cstdlib>

#include "platform/keystate.h"
#include "platform/vkeys.h"

namespace corvord {

namespace {
constexpr plat::UINT kWmLButtonDown = 0x0201, kWmLButtonDblClk = 0x0203, kWmRButtonDown = 0x0204,
                     kWmRButtonDblClk = 0x0206, kWmMButtonDown = 0x0207, kWmMButtonDblClk = 0x0209;
constexpr plat::UINT kWmTimer = 0x0113;
constexpr plat::UINT_PTR kClickTimer = 1, kAnimateTimer = 2;
}  // namespace

void TrayClicks::Timer(bool run) {
  timerRunning_ = run;
  if (hooks_.clickTimer) hooks_.clickTimer(run);
}

bool TrayClicks::MouseMessage(plat::UINT msg) {
  unsigned button = 0;
  switch (msg) {
    case kWmLButtonDown: button = ssLeft; break;
    case kWmRButtonDown: button = ssRight; break;
    case kWmMButtonDown: button = ssMiddle; break;
    case kWmLButtonDblClk:
    case kWmRButtonDblClk:
    case kWmMButtonDblClk:
      // The keys are those held at the first press and are not read again: Ctrl with the left
      // button stored 4 | 8 = 12, so the double click reports 12 | 64 = 76.
      pending_ |= ssDouble;
      Timer(false);
      if (OnDblClick) OnDblClick(sender, pending_);
      return true;
    default: return false;
  }
  // Replaces the earlier state, so a second button pressed before the timer ends takes the place
  // of the first and only one click is reported.
  pending_ = (hooks_.keys ? hooks_.keys() : 0u) | button;
  Timer(true);
  return true;
}

void TrayClicks::ClickTimerFired() {
  // Drops a timer message that arrives after a double click has already stopped the timer.
  if (!timerRunning_) return;
  Timer(false);
  if (OnClick) OnClick(sender, pending_);
}

class TTrayIconEx::Window : public plat::MessageWindow {
 public:
  explicit Window(TTrayIconEx& owner) : owner_(owner) { Create("CorvordTrayIcon"); }
  plat::LRESULT WndProc(plat::HWND hwnd, plat::UINT msg, plat::WPARAM wParam, plat::LPARAM lParam) override {
    if (msg == kCallback) {
      owner_.clicks_.MouseMessage(static_cast<plat::UINT>(lParam));
      return 0;
    }
    if (msg == kWmTimer) {
      owner_.OnTimer(static_cast<plat::UINT_PTR>(wParam));
      return 0;
    }
    return plat::MessageWindow::WndProc(hwnd, msg, wParam, lParam);
  }

 private:
  TTrayIconEx& owner_;
};

plat::HWND TTrayIconEx::Handle() const { return window_->Handle(); }

// The hooks read doubleClickMs_ only when a press calls them, so it may be initialised after
// clicks_.
TTrayIconEx::TTrayIconEx(int doubleClickMs)
    : window_(std::make_unique<Window>(*this)),
      clicks_({[this](bool run) {
                 if (run) plat::SetTimer(Handle(), kClickTimer, static_cast<plat::UINT>(doubleClickMs_));
                 else plat::KillTimer(Handle(), kClickTimer);
               },
               [] {
                 unsigned keys = 0;
                 if (plat::IsKeyDown(plat::VK_SHIFT)) keys |= ssShift;
                 if (plat::IsKeyDown(plat::VK_CONTROL)) keys |= ssCtrl;
                 if (plat::IsKeyDown(plat::VK_MENU)) keys |= ssAlt;
                 return keys;
               }}),
      doubleClickMs_(doubleClickMs > 0 ? doubleClickMs : 500) {
  clicks_.sender = this;
}

// Runs while window_ still exists, since the timers and the icon are removed through its handle.
TTrayIconEx::~TTrayIconEx() {
  plat::KillTimer(Handle(), kClickTimer);
  plat::KillTimer(Handle(), kAnimateTimer);
  if (added_) plat::Shell_NotifyIcon(plat::NIM_DELETE, Data());
}

plat::HICON TTrayIconEx::CurrentIcon() const {
  if (animate_ && !frames_.empty()) return frames_[static_cast<std::size_t>(iconIndex_) % frames_.size()];
  return icon_ ? icon_ : plat::LoadIcon(plat::IDI_APPLICATION);
}

plat::NOTIFYICONDATA TTrayIconEx::Data() const {
  plat::NOTIFYICONDATA d;
  d.hWnd = Handle();
  d.uID = kIconId;
  d.uFlags = plat::NIF_MESSAGE | plat::NIF_ICON | plat::NIF_TIP;
  d.uCallbackMessage = kCallback;
  d.hIcon = CurrentIcon();
  d.szTip = hint_;
  return d;
}

void TTrayIconEx::Refresh() {
  // A failed add leaves added_ false, so the next Refresh tries to add again; a failed update
  // keeps it true.
  if (visible_) added_ = plat::Shell_NotifyIcon(added_ ? plat::NIM_MODIFY : plat::NIM_ADD, Data()) || added_;
}

void TTrayIconEx::SetVisible(bool on) {
  if (on == visible_) return;
  visible_ = on;
  if (on) {
    Refresh();
  } else if (added_) {
    plat::Shell_NotifyIcon(plat::NIM_DELETE, Data());
    added_ = false;
  }
}

// The interval is read only here, so a new one takes effect at the next switching on. animate_
// must change before Refresh, because CurrentIcon chooses by it.
void TTrayIconEx::SetAnimate(bool on) {
  if (on == animate_) return;
  if (on && !frames_.empty()) iconIndex_ = std::abs(iconIndex_ - 1);
  animate_ = on;
  if (on) plat::SetTimer(Handle(), kAnimateTimer, static_cast<plat::UINT>(animateInterval_));
  else plat::KillTimer(Handle(), kAnimateTimer);
  Refresh();
}

void TTrayIconEx::OnTimer(plat::UINT_PTR id) {
  if (id == kClickTimer) {
    clicks_.ClickTimerFired();
  } else if (id == kAnimateTimer && animate_ && !frames_.empty()) {
    iconIndex_ = (iconIndex_ + 1) % static_cast<int>(frames_.size());
    Refresh();
  }
}

}  // namespace corvord
