/*
 * Keeps a table of notification-area icons keyed by window and id, and shows them with
 * QSystemTrayIcon when the desktop has a tray. Shell_NotifyIcon adds, changes and removes entries,
 * while Apply copies the fields whose flags are set. Mouse events from Qt go through
 * TrayIconClicked, which looks the entry up and posts its callback message to the window. The data
 * is recorded without a tray too, so TrayIconState and TrayIconClicked work the same there.
 */
#include "platform/tray.h"

#include <QApplication>
#include <QIcon>
#include <QPixmap>
#include <QStyle>
#include <QSystemTrayIcon>
#include <map>
#include <memory>

#include "platform/messages.h"

namespace plat {

class Icon {
 public:
  explicit Icon(QIcon i, bool standard = false) : q(std::move(i)), stock(standard) {}
  QIcon q;
  // Marks an icon from LoadIcon's shared table, which DestroyIcon must leave alone.
  bool stock;
};

namespace {

struct TrayEntry {
  NOTIFYICONDATA data;
  // Null when no tray was available at NIM_ADD; data still records what would be shown.
  std::unique_ptr<QSystemTrayIcon> icon;
};

// The map is allocated once and not destroyed at exit, so no QSystemTrayIcon destructor runs after
// the QApplication has gone.
std::map<std::pair<HWND, UINT>, TrayEntry>& Icons() {
  static auto* icons = new std::map<std::pair<HWND, UINT>, TrayEntry>;
  return *icons;
}

// An entry whose callback message is 0, as it is until NIF_MESSAGE sets one, posts nothing.
void Post(const NOTIFYICONDATA& d, UINT mouse) {
  if (d.uCallbackMessage) PostMessage(d.hWnd, d.uCallbackMessage, d.uID, static_cast<LPARAM>(mouse));
}

// Fields without their flag keep their earlier values: a NIM_MODIFY with just NIF_TIP changes the
// tip and leaves picture and callback alone.
void Apply(TrayEntry& e, const NOTIFYICONDATA& in) {
  NOTIFYICONDATA& d = e.data;
  if (in.uFlags & NIF_MESSAGE) d.uCallbackMessage = in.uCallbackMessage;
  if (in.uFlags & NIF_ICON) {
    d.hIcon = in.hIcon;
    if (e.icon) e.icon->setIcon(in.hIcon ? in.hIcon->q : QIcon());
  }
  if (in.uFlags & NIF_TIP) {
    d.szTip = in.szTip;
    if (e.icon) e.icon->setToolTip(QString::fromStdString(in.szTip));
  }
  if (in.uFlags & NIF_INFO) {
    d.szInfo = in.szInfo;
    d.szInfoTitle = in.szInfoTitle;
    d.dwInfoFlags = in.dwInfoFlags;
    d.uTimeout = in.uTimeout;
    // An empty text is recorded but raises no balloon.
    if (!in.szInfo.empty() && e.icon) {
      QSystemTrayIcon::MessageIcon kind = in.dwInfoFlags == NIIF_WARNING ? QSystemTrayIcon::Warning
                                          : in.dwInfoFlags == NIIF_ERROR  ? QSystemTrayIcon::Critical
                                          : in.dwInfoFlags == NIIF_INFO   ? QSystemTrayIcon::Information
                                                                          : QSystemTrayIcon::NoIcon;
      e.icon->showMessage(QString::fromStdString(in.szInfoTitle), QString::fromStdString(in.szInfo), kind,
                          static_cast<int>(in.uTimeout));
    }
  }
}

}  // namespace

HICON LoadIcon(std::uintptr_t id) {
  static auto* standard = new std::map<std::uintptr_t, Icon*>;   // shared for the program's life
  // A new slot holds null, so the first call for an id builds the icon and later ones return the
  // same pointer. The QApplication must exist, since its style supplies the picture.
  auto& icon = (*standard)[id];
  if (icon) return icon;
  QStyle::StandardPixmap sp = QStyle::SP_ComputerIcon;
  switch (id) {
    case IDI_ERROR: sp = QStyle::SP_MessageBoxCritical; break;
    case IDI_QUESTION: sp = QStyle::SP_MessageBoxQuestion; break;
    case IDI_WARNING: sp = QStyle::SP_MessageBoxWarning; break;
    case IDI_INFORMATION: sp = QStyle::SP_MessageBoxInformation; break;
    default: break;
  }
  icon = new Icon(QApplication::style()->standardIcon(sp), true);
  return icon;
}

// The result belongs to the caller, who frees it with DestroyIcon.
HICON LoadIconFromFile(std::string_view path) {
  QPixmap pm;
  if (!pm.load(QString::fromUtf8(path.data(), static_cast<int>(path.size())))) return nullptr;
  return new Icon(QIcon(pm));
}

bool DestroyIcon(HICON icon) {
  if (!icon) return false;
  if (!icon->stock) delete icon;
  return true;
}

bool Shell_NotifyIcon(DWORD message, const NOTIFYICONDATA& data) {
  auto key = std::make_pair(data.hWnd, data.uID);
  auto it = Icons().find(key);
  switch (message) {
    case NIM_ADD: {
      // A second add for the same window and id fails instead of replacing the entry; changes go
      // through NIM_MODIFY.
      if (it != Icons().end() || !IsWindow(data.hWnd)) return false;
      TrayEntry& e = Icons()[key];
      e.data.hWnd = data.hWnd;
      e.data.uID = data.uID;
      HWND hwnd = data.hWnd;
      UINT id = data.uID;
      // Without a notification area (no panel running) the icon is kept but not shown.
      if (!QSystemTrayIcon::isSystemTrayAvailable()) {
        Apply(e, data);
        return true;
      }
      e.icon = std::make_unique<QSystemTrayIcon>();
      // The handlers capture the window and id, not the entry, and look it up at the time of the
      // event, so they hold no reference that a removal could leave dangling.
      QObject::connect(e.icon.get(), &QSystemTrayIcon::activated, [hwnd, id](QSystemTrayIcon::ActivationReason r) {
        switch (r) {
          case QSystemTrayIcon::Trigger: TrayIconClicked(hwnd, id, WM_LBUTTONUP); break;
          case QSystemTrayIcon::DoubleClick: TrayIconClicked(hwnd, id, WM_LBUTTONDBLCLK); break;
          case QSystemTrayIcon::Context: TrayIconClicked(hwnd, id, WM_RBUTTONUP); break;
          case QSystemTrayIcon::MiddleClick: TrayIconClicked(hwnd, id, WM_MBUTTONUP); break;
          default: break;
        }
      });
      QObject::connect(e.icon.get(), &QSystemTrayIcon::messageClicked, [hwnd, id] {
        auto found = Icons().find(std::make_pair(hwnd, id));
        if (found != Icons().end()) Post(found->second.data, NIN_BALLOONUSERCLICK);
      });
      Apply(e, data);
      // Shown last, with its picture and tip already set.
      e.icon->show();
      return true;
    }
    case NIM_MODIFY:
      if (it == Icons().end()) return false;
      Apply(it->second, data);
      return true;
    case NIM_DELETE:
      if (it == Icons().end()) return false;
      // Erasing the entry destroys its QSystemTrayIcon, which takes the icon off the tray.
      Icons().erase(it);
      return true;
    default:
      return false;
  }
}

std::optional<NOTIFYICONDATA> TrayIconState(HWND hwnd, UINT id) {
  auto it = Icons().find(std::make_pair(hwnd, id));
  if (it == Icons().end()) return std::nullopt;
  return it->second.data;
}

bool TrayIconClicked(HWND hwnd, UINT id, UINT mouseMessage) {
  auto it = Icons().find(std::make_pair(hwnd, id));
  if (it == Icons().end()) return false;
  const NOTIFYICONDATA& d = it->second.data;
  // Qt reports a click once, so the press is made up here and posted before the release.
  if (mouseMessage == WM_LBUTTONUP) Post(d, WM_LBUTTONDOWN);
  if (mouseMessage == WM_RBUTTONUP) Post(d, WM_RBUTTONDOWN);
  if (mouseMessage == WM_MBUTTONUP) Post(d, WM_MBUTTONDOWN);
  Post(d, mouseMessage);
  return true;
}

}  // namespace plat
