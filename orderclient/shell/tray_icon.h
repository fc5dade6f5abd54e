// The notification-area icon of the order terminal: it tells a single click from a double click
// (a click is reported only once the double-click time has passed without a second press) and
// reports the mouse button and the Shift, Ctrl and Alt keys with both; it animates through its
// frames while the main window has new messages.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/messages.h"
#include "platform/tray.h"

namespace corvord {

// The shift state the click events report.
enum TrayShift : unsigned {
  ssShift = 1u << 0,
  ssAlt = 1u << 1,
  ssCtrl = 1u << 2,
  ssLeft = 1u << 3,
  ssRight = 1u << 4,
  ssMiddle = 1u << 5,
  ssDouble = 1u << 6,
};
using TNotifyEventMouse = std::function<void(void* sender, unsigned shift)>;

// The click logic over the icon's callback messages; the click timer is the caller's.
class TrayClicks {
 public:
  struct Hooks {
    std::function<void(bool run)> clickTimer;   // start (true) or stop the click timer
    std::function<unsigned()> keys;             // the Shift, Ctrl and Alt keys held now
  };
  explicit TrayClicks(Hooks hooks) : hooks_(std::move(hooks)) {}
  // A mouse message of the icon's callback; true when it was a press or double click.
  bool MouseMessage(plat::UINT msg);
  // The click timer ran out without a double click.
  void ClickTimerFired();
  bool TimerRunning() const { return timerRunning_; }

  TNotifyEventMouse OnClick, OnDblClick;
  void* sender = nullptr;

 private:
  void Timer(bool run);
  Hooks hooks_;
  unsigned pending_ = 0;
  bool timerRunning_ = false;
};

class TTrayIconEx {
 public:
  // doubleClickMs: the system's double-click time, read once.
  explicit TTrayIconEx(int doubleClickMs);
  ~TTrayIconEx();
  TTrayIconEx(const TTrayIconEx&) = delete;
  TTrayIconEx& operator=(const TTrayIconEx&) = delete;

  plat::HWND Handle() const;
  static constexpr plat::UINT kCallback = 0x0400 + 1;   // WM_USER + 1
  static constexpr plat::UINT kIconId = 1;

  void SetVisible(bool on);
  bool Visible() const { return visible_; }
  // Switching on with frames first moves IconIndex to |IconIndex - 1|; switching off shows the
  // static icon again.
  void SetAnimate(bool on);
  bool Animate() const { return animate_; }
  void SetAnimateInterval(int ms) { animateInterval_ = ms; }
  int AnimateInterval() const { return animateInterval_; }
  void SetIcon(plat::HICON icon) { icon_ = icon; Refresh(); }
  void SetIcons(std::vector<plat::HICON> frames) { frames_ = std::move(frames); }
  void SetIconIndex(int index) { iconIndex_ = index; Refresh(); }
  int IconIndex() const { return iconIndex_; }
  void SetHint(std::string hint) { hint_ = std::move(hint); Refresh(); }
  // The icon shown now.
  plat::HICON CurrentIcon() const;

  TrayClicks& Clicks() { return clicks_; }
  void OnTimer(plat::UINT_PTR id);

 private:
  class Window;
  void Refresh();
  plat::NOTIFYICONDATA Data() const;
  std::unique_ptr<Window> window_;
  TrayClicks clicks_;
  int doubleClickMs_;
  bool visible_ = false;
  bool added_ = false;
  bool animate_ = false;
  int animateInterval_ = 1000;
  int iconIndex_ = 0;
  plat::HICON icon_ = nullptr;
  std::vector<plat::HICON> frames_;
  std::string hint_;
};

}  // namespace corvord
