// Stands in for the platform's window messaging: window handles, window procedures, PostMessage,
// SendMessage, SetTimer/KillTimer, message-only windows, the message loop and modal loops, and
// the application-wide hook that sees every queued message first (Application.OnMessage).
//
// Built on Qt's event loop. A window belongs to the thread that created it;
// its procedure runs only there. Handles are never reused, so a stale handle
// simply reaches nobody.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/wintypes.h"

class QObject;

namespace plat {

// Receives the messages of one window.
class WindowProc {
 public:
  virtual ~WindowProc() = default;
  virtual LRESULT WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) = 0;
};

// The default procedure: the usual results for unhandled messages (0; 1 for WM_ERASEBKGND
// and WM_NCCREATE; WM_CLOSE destroys the window; WM_SETTEXT stores the UTF-8 text at LPARAM,
// WM_GETTEXT copies it into the buffer at LPARAM of WPARAM bytes and returns its length).
// Widget windows add their own defaults (painting, cursor, context menu, system commands).
LRESULT DefWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

// Replaces the procedure of a window (subclassing) and returns the previous one, which the
// new procedure calls for what it leaves alone. Null when there is no such window.
WindowProc* SetWindowProc(HWND hwnd, WindowProc* proc);

// Creates a message-only window on the calling thread and sends it WM_CREATE.
// Returns 0 when the procedure answers WM_CREATE with -1. proc must outlive the window.
HWND CreateMessageWindow(WindowProc* proc, std::string_view className = {}, std::string_view title = {});

// Destroys a window of the calling thread: WM_DESTROY then WM_NCDESTROY, timers
// killed, handle retired. Messages still queued for it are dropped.
bool DestroyWindow(HWND hwnd);
bool IsWindow(HWND hwnd);

// Queued delivery on the window's thread, in order; thread-safe. False when no such window.
bool PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

// Synchronous delivery. On the window's own thread the procedure is called
// directly; from another thread the caller waits until the window's thread has
// handled it (and meanwhile handles messages sent to its own windows). 0 when no such window.
LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

// SendMessage without waiting: the window's thread handles the message as it handles a send
// (also while it waits in a send of its own), then calls done with the result there. A window of
// the calling thread gets it at once. False, and done never called, when there is no such window.
bool SendMessageCallback(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, std::function<void(LRESULT)> done);

// Window timers: WM_TIMER with the id in WPARAM every interval ms until killed.
// Setting an existing id restarts it. Returns the id (1 when id is 0), 0 on failure.
UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT intervalMs);
bool KillTimer(HWND hwnd, UINT_PTR id);

std::string GetWindowClassName(HWND hwnd);
std::string GetWindowText(HWND hwnd);
bool SetWindowText(HWND hwnd, std::string_view text);
// A window of this process by class name and/or title (empty matches any).
HWND FindWindow(std::string_view className, std::string_view title);

// The application-wide pre-dispatch hook: sees every queued message (posted,
// timers, input) before its window does. Returning true means handled: the
// window does not get it. Returns the previous hook.
using PreDispatchHook = std::function<bool(MSG&)>;
PreDispatchHook SetPreDispatchHook(PreDispatchHook hook);

// Runs a queued message through the hook and then the window procedure.
// The GUI layer delivers input messages through it.
LRESULT DispatchQueuedMessage(MSG& msg);
// Runs only the hook; true when it handled the message. For input that reaches
// plain widgets, which Qt then delivers itself.
bool RunPreDispatchHook(MSG& msg);

// Runs the thread's message loop until PostQuitMessage; returns its exit code.
int RunMessageLoop();
// Ends the message loop (and any modal loops within it) with the code, once
// control returns to the loop.
void PostQuitMessage(int exitCode);
// Handles what is waiting and returns (Application.ProcessMessages).
void ProcessMessages();

// A nested loop for a modal phase: Run blocks, handling messages, until End.
class ModalLoop {
 public:
  ModalLoop();
  ~ModalLoop();
  ModalLoop(const ModalLoop&) = delete;
  ModalLoop& operator=(const ModalLoop&) = delete;
  int Run();
  void End(int result);
  bool Running() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Modal phases of the calling thread: message boxes, modal forms, common dialogs and ModalLoops
// running now. The programs' application hooks leave keys alone meanwhile, so that Enter, Esc
// and hot keys reach the box or dialog in front and never start another one behind it.
int ModalDepth();
// Counts one modal phase for its lifetime.
class ModalScope {
 public:
  ModalScope();
  ~ModalScope();
  ModalScope(const ModalScope&) = delete;
  ModalScope& operator=(const ModalScope&) = delete;
};

// A window procedure object that owns its message-only window.
class MessageWindow : public WindowProc {
 public:
  MessageWindow() = default;
  ~MessageWindow() override;
  MessageWindow(const MessageWindow&) = delete;
  MessageWindow& operator=(const MessageWindow&) = delete;

  bool Create(std::string_view className = {}, std::string_view title = {});
  void Destroy();
  HWND Handle() const { return hwnd_; }
  LRESULT WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override;

 protected:
  HWND hwnd_ = 0;
};

// The GUI thread (the thread of the Qt application object).
bool IsGuiThread();
// Runs fn on the GUI thread: at once when called there; otherwise queued, and
// with wait the caller blocks until it has run.
void RunOnGuiThread(std::function<void()> fn, bool wait);

namespace detail {
// For the GUI layer: a window handle for an existing object (a widget) of the
// calling thread. No WM_CREATE is sent. onDestroy runs inside DestroyWindow
// after WM_NCDESTROY has been delivered.
HWND RegisterWindow(WindowProc* proc, QObject* object, std::string_view className, std::string_view title,
                    std::function<void()> onDestroy);
// The object registered with the handle (null for message-only windows).
QObject* WindowObject(HWND hwnd);
// The handle registered for an object, 0 when none.
HWND WindowOfObject(const QObject* object);
// Retires a handle without sending messages.
void UnregisterWindow(HWND hwnd);

// What the GUI layer adds to every window: defaults for the messages of widget
// windows, the title shown on screen, and destroying child windows between
// WM_DESTROY and WM_NCDESTROY of their parent.
struct GuiHooks {
  // Sets *handled when it answered the message.
  LRESULT (*defWindowProc)(HWND, UINT, WPARAM, LPARAM, bool* handled) = nullptr;
  void (*textChanged)(HWND, const std::string&) = nullptr;
  void (*destroyChildren)(HWND) = nullptr;
};
void SetGuiHooks(const GuiHooks& hooks);
}  // namespace detail

}  // namespace plat
