// Stands in for the platform's windows (user32): widget windows with a window procedure and a
// backing canvas, their creation, placement, visibility, focus and painting (GetDC, BeginPaint,
// InvalidateRect, UpdateWindow).
//
// A MsgWindow is a QWidget with a window handle. Qt's events reach its procedure as the standard
// messages (input through the application-wide pre-dispatch hook first); it owns a backing image
// that is its screen content: whatever is drawn into it, in WM_PAINT or through GetDC at any time,
// shows at the next Qt paint. Other QWidgets get a handle on demand (HandleOf) so they can own,
// parent and receive messages. WM_CHAR carries the Unicode code point of the character typed.
#pragma once

#include <QWidget>
#include <memory>
#include <string_view>

#include "platform/gdi.h"
#include "platform/input.h"
#include "platform/messages.h"

namespace plat {

enum : DWORD {
  WS_OVERLAPPED = 0x00000000, WS_POPUP = 0x80000000, WS_CHILD = 0x40000000, WS_MINIMIZE = 0x20000000,
  WS_VISIBLE = 0x10000000, WS_DISABLED = 0x08000000, WS_CLIPSIBLINGS = 0x04000000, WS_CLIPCHILDREN = 0x02000000,
  WS_MAXIMIZE = 0x01000000, WS_CAPTION = 0x00C00000, WS_BORDER = 0x00800000, WS_DLGFRAME = 0x00400000,
  WS_VSCROLL = 0x00200000, WS_HSCROLL = 0x00100000, WS_SYSMENU = 0x00080000, WS_THICKFRAME = 0x00040000,
  WS_MINIMIZEBOX = 0x00020000, WS_MAXIMIZEBOX = 0x00010000, WS_TABSTOP = 0x00010000,
  WS_OVERLAPPEDWINDOW = 0x00CF0000,
};
enum : DWORD {
  WS_EX_DLGMODALFRAME = 0x1, WS_EX_TOPMOST = 0x8, WS_EX_TRANSPARENT = 0x20, WS_EX_TOOLWINDOW = 0x80,
  WS_EX_WINDOWEDGE = 0x100, WS_EX_CLIENTEDGE = 0x200, WS_EX_STATICEDGE = 0x20000, WS_EX_APPWINDOW = 0x40000,
  WS_EX_NOACTIVATE = 0x08000000,
};
// Class styles: without CS_DBLCLKS a second click is another button-down.
enum : DWORD { CS_VREDRAW = 0x1, CS_HREDRAW = 0x2, CS_DBLCLKS = 0x8 };
constexpr int CW_USEDEFAULT = static_cast<int>(0x80000000);

// LPARAM of WM_NCCREATE and WM_CREATE.
struct CREATESTRUCT {
  void* lpCreateParams = nullptr;
  HWND hwndParent = 0;
  int cy = 0;
  int cx = 0;
  int y = 0;
  int x = 0;
  DWORD style = 0;
  const char* lpszName = "";    // UTF-8
  const char* lpszClass = "";
  DWORD dwExStyle = 0;
};

// A widget window. Code that derives from it overrides WndProc and passes what it leaves alone to
// MsgWindow::WndProc (the default procedure). WM_NCCREATE and WM_CREATE come from CreateHandle,
// which the first show calls when the owner has not; then WM_SIZE and WM_MOVE.
class MsgWindow : public QWidget, public WindowProc {
 public:
  explicit MsgWindow(QWidget* parent = nullptr, std::string_view className = {}, DWORD classStyle = CS_DBLCLKS);
  ~MsgWindow() override;
  MsgWindow(const MsgWindow&) = delete;
  MsgWindow& operator=(const MsgWindow&) = delete;

  HWND Handle() const;
  // False when WM_NCCREATE answered 0 or WM_CREATE -1; the window is then destroyed.
  bool CreateHandle();
  bool HandleCreated() const;
  // DestroyWindow on the handle (WM_DESTROY, WM_NCDESTROY); the widget stays, hidden.
  void Destroy();
  LRESULT WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override;

  // The window's screen content (pending drawing included).
  const QImage& BackingImage();
  // Class background (WM_ERASEBKGND's default fill; null: none) and cursor (null: arrow).
  void SetClassBackground(HBRUSH brush);
  void SetClassCursor(HCURSOR cursor);

  struct State;
  State& state() { return *s_; }

 protected:
  bool event(QEvent* e) override;
  void paintEvent(QPaintEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void moveEvent(QMoveEvent* e) override;
  void showEvent(QShowEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  void changeEvent(QEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void wheelEvent(QWheelEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void keyReleaseEvent(QKeyEvent* e) override;
  void inputMethodEvent(QInputMethodEvent* e) override;
  void focusInEvent(QFocusEvent* e) override;
  void focusOutEvent(QFocusEvent* e) override;

 public:
  void setVisible(bool visible) override;

 private:
  std::unique_ptr<State> s_;
};

// Creates a widget window: a child (WS_CHILD) of parent, or a top-level window owned by parent.
// The procedure gets WM_NCCREATE, WM_CREATE (-1 refuses: the result is 0), WM_SIZE and WM_MOVE, and
// WM_SHOWWINDOW when WS_VISIBLE is given. The widget belongs to the platform: DestroyWindow frees it.
HWND CreateWindowEx(DWORD exStyle, std::string_view className, std::string_view title, DWORD style, int x, int y,
                    int width, int height, HWND parent, WindowProc* proc, DWORD classStyle = CS_DBLCLKS);

// The handle of any widget (registered on first use; retired when the widget goes), and back.
HWND HandleOf(QWidget* widget);
QWidget* WidgetOf(HWND hwnd);
MsgWindow* MsgWindowOf(HWND hwnd);

enum : int {
  SW_HIDE = 0, SW_SHOWNORMAL = 1, SW_SHOWMINIMIZED = 2, SW_SHOWMAXIMIZED = 3, SW_MAXIMIZE = 3,
  SW_SHOWNOACTIVATE = 4, SW_SHOW = 5, SW_MINIMIZE = 6, SW_SHOWMINNOACTIVE = 7, SW_SHOWNA = 8, SW_RESTORE = 9,
  SW_SHOWDEFAULT = 10,
};
// Returns whether the window was visible before.
bool ShowWindow(HWND hwnd, int command);
bool IsWindowVisible(HWND hwnd);
// Returns whether the window was disabled before.
bool EnableWindow(HWND hwnd, bool enable);
bool IsWindowEnabled(HWND hwnd);
bool IsIconic(HWND hwnd);
bool IsZoomed(HWND hwnd);

enum : UINT {
  SWP_NOSIZE = 0x1, SWP_NOMOVE = 0x2, SWP_NOZORDER = 0x4, SWP_NOREDRAW = 0x8, SWP_NOACTIVATE = 0x10,
  SWP_FRAMECHANGED = 0x20, SWP_SHOWWINDOW = 0x40, SWP_HIDEWINDOW = 0x80, SWP_NOOWNERZORDER = 0x200,
};
constexpr HWND HWND_TOP = 0;
constexpr HWND HWND_BOTTOM = 1;
constexpr HWND HWND_TOPMOST = static_cast<HWND>(-1);
constexpr HWND HWND_NOTOPMOST = static_cast<HWND>(-2);
// Positions are the parent's client coordinates for child windows, screen coordinates otherwise.
bool SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int width, int height, UINT flags);
bool MoveWindow(HWND hwnd, int x, int y, int width, int height, bool repaint);
bool BringWindowToTop(HWND hwnd);
bool GetWindowRect(HWND hwnd, RECT& rect);   // screen coordinates
bool GetClientRect(HWND hwnd, RECT& rect);
bool ClientToScreen(HWND hwnd, POINT& point);
bool ScreenToClient(HWND hwnd, POINT& point);
// The topmost of the program's windows at a screen point, 0 for none.
HWND WindowFromPoint(POINT point);

// The parent of a child window, the owner of a top-level one.
HWND GetParent(HWND hwnd);
HWND SetParent(HWND hwnd, HWND newParent);
bool IsChild(HWND parent, HWND hwnd);

HWND SetFocus(HWND hwnd);
HWND GetFocus();
HWND GetActiveWindow();
HWND GetForegroundWindow();
bool SetForegroundWindow(HWND hwnd);

enum : int { GWL_STYLE = -16, GWL_EXSTYLE = -20, GWL_ID = -12, GWLP_USERDATA = -21 };
std::intptr_t GetWindowLong(HWND hwnd, int index);
std::intptr_t SetWindowLong(HWND hwnd, int index, std::intptr_t value);

// Painting.
struct PAINTSTRUCT {
  HDC hdc = nullptr;
  bool fErase = false;   // the background still needs erasing (WM_ERASEBKGND answered 0)
  RECT rcPaint{};
};
enum : UINT {
  RDW_INVALIDATE = 0x1, RDW_INTERNALPAINT = 0x2, RDW_ERASE = 0x4, RDW_VALIDATE = 0x8, RDW_NOINTERNALPAINT = 0x10,
  RDW_NOERASE = 0x20, RDW_NOCHILDREN = 0x40, RDW_ALLCHILDREN = 0x80, RDW_UPDATENOW = 0x100, RDW_ERASENOW = 0x200,
  RDW_FRAME = 0x400, RDW_NOFRAME = 0x800,
};
// The DC of a window's backing image, drawing anywhere in it (GetDC(0): the screen, read-only).
HDC GetDC(HWND hwnd);
HDC GetWindowDC(HWND hwnd);
int ReleaseDC(HWND hwnd, HDC dc);
// Inside WM_PAINT: sends WM_ERASEBKGND when asked for and gives a DC clipped to the invalid region,
// which is then valid.
HDC BeginPaint(HWND hwnd, PAINTSTRUCT& ps);
bool EndPaint(HWND hwnd, const PAINTSTRUCT& ps);
// A null rectangle means the whole client area. WM_PAINT follows when nothing else waits.
bool InvalidateRect(HWND hwnd, const RECT* rect, bool erase);
bool InvalidateRgn(HWND hwnd, HRGN region, bool erase);
bool ValidateRect(HWND hwnd, const RECT* rect);
bool GetUpdateRect(HWND hwnd, RECT* rect, bool erase);
// Sends WM_PAINT at once when something is invalid.
bool UpdateWindow(HWND hwnd);
bool RedrawWindow(HWND hwnd, const RECT* rect, HRGN region, UINT flags);

}  // namespace plat
