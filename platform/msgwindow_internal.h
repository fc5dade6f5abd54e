// The state behind a widget window, shared by the window sources (not for callers).
#pragma once

#include <QPoint>
#include <QRegion>
#include <QSize>
#include <climits>
#include <memory>

#include "platform/gdi_internal.h"
#include "platform/msgwindow.h"

class QTimer;

namespace plat {

struct MsgWindow::State {
  HWND hwnd = 0;
  DWORD classStyle = CS_DBLCLKS;
  DWORD style = 0;
  DWORD exStyle = 0;
  std::intptr_t id = 0;
  std::intptr_t userData = 0;
  bool created = false;        // WM_CREATE sent
  bool destroyed = false;      // handle retired
  bool inDestructor = false;
  bool platformOwned = false;  // made by CreateWindowEx: DestroyWindow frees it
  std::shared_ptr<Surface> surface;
  // Paint cycle.
  QRegion invalid;
  bool erase = false;
  bool paintPosted = false;
  bool begunPaint = false;
  bool screenUpdatePending = false;
  QSize lastSize{-1, -1};
  QPoint lastPos{INT_MIN, INT_MIN};
  // Class data and WM_SETFONT's font.
  HBRUSH background = nullptr;
  HCURSOR cursor = nullptr;
  HFONT font = nullptr;
  // Mouse tracking.
  bool mouseInside = false;
  bool leaveArmed = false;
  bool hoverArmed = false;
  QPoint lastMouse;
  QPoint hoverAnchor;
  QTimer* hoverTimer = nullptr;
};

namespace detail {
void EnsureGuiHooks();
// Sends WM_SIZE and WM_MOVE when the widget's size or place changed (always when forced).
void SyncGeometry(MsgWindow& w, bool force);
// Adds to the invalid region; WM_PAINT follows when nothing else waits.
void InvalidateWindow(MsgWindow& w, const QRegion& region, bool erase);
// One paint cycle: WM_PAINT through the hook (queued) or straight to the procedure.
void RunPaint(MsgWindow& w, bool queued);
void NoteMouseMove(MsgWindow& w, QPoint local);
void NoteMouseLeft(MsgWindow& w);
// The window SetFocus is giving the focus to, while it does (0 otherwise).
HWND PendingFocus();
// After WM_NCDESTROY: hides the widget and frees it when the platform made it.
void HandleRetired(MsgWindow& w);
}  // namespace detail

}  // namespace plat
