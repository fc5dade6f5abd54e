/*
 * Gives windows a handle, a procedure and a home thread, and carries messages to them over Qt's
 * event loop. A process-wide table maps handles to entries; an entry's port is a QObject in the
 * window's thread that receives posted messages, timers and wake-ups. Those messages pass the
 * pre-dispatch hook before the procedure. A sent message skips the hook: it calls the procedure
 * directly on the same thread, or queues in the target thread's state and blocks the sender, which
 * meanwhile serves sends addressed to itself. The same per-thread state records the running loops,
 * which is how a quit reaches them.
 */
#include "platform/messages.h"

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QObject>
#include <QPointer>
#include <QThread>
#include <QTimerEvent>
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <vector>

#include "platform/clock.h"

namespace plat {
namespace {

const QEvent::Type kPostedEvent = static_cast<QEvent::Type>(QEvent::User + 101);
const QEvent::Type kWakeEvent = static_cast<QEvent::Type>(QEvent::User + 102);

struct ThreadState;

// A message sent from another thread, waiting for the window's thread.
struct SendItem {
  HWND hwnd = 0;
  UINT msg = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
  std::function<void()> call;   // a RunOnGuiThread hand-over instead of a message
  // result and done are written under the sender's mutex, not the receiver's, because WaitFor
  // tests done under its own thread's lock.
  LRESULT result = 0;
  bool done = false;
  std::shared_ptr<ThreadState> sender;         // waits for the result; null for a callback send
  std::function<void(LRESULT)> onDone;          // a callback send's, on the window's thread
};

// Per thread: the sends waiting for this thread, and the condition the thread
// waits on while it is itself blocked in a send.
struct ThreadState {
  // Guards incoming and dead, and the done flag of items this thread sent. loops and pendingQuit
  // are touched only by the thread itself and need no lock.
  std::mutex m;
  std::condition_variable cv;
  std::deque<std::shared_ptr<SendItem>> incoming;
  bool dead = false;
  std::vector<QEventLoop*> loops;   // running message and modal loops, innermost last
  std::optional<int> pendingQuit;   // a quit posted while no loop ran
};

void Complete(const std::shared_ptr<SendItem>& item, LRESULT result) {
  if (!item->sender) {
    if (item->onDone) item->onDone(result);
    return;
  }
  auto sender = item->sender;
  {
    // Without the lock, the notification could fall between the sender's test of done and its
    // wait, and be lost.
    std::lock_guard lock(sender->m);
    item->result = result;
    item->done = true;
  }
  sender->cv.notify_all();
}

// Completes what is still queued when a thread ends, so no sender waits forever.
struct ThreadStateHolder {
  // Shared, because window entries and send items may still refer to the state after its thread
  // has ended.
  std::shared_ptr<ThreadState> state = std::make_shared<ThreadState>();
  ~ThreadStateHolder() {
    std::deque<std::shared_ptr<SendItem>> left;
    {
      std::lock_guard lock(state->m);
      // dead is set under the same lock that empties the queue, so an item is either in left and
      // gets completed with 0, or is refused by Enqueue.
      state->dead = true;
      left.swap(state->incoming);
    }
    for (auto& item : left) Complete(item, 0);
  }
};

std::shared_ptr<ThreadState> MyThread() {
  thread_local ThreadStateHolder holder;
  return holder.state;
}

class Port;

// What the table knows of one window. Shared ownership keeps an entry usable for a caller that
// looked it up just before UnregisterWindow removed it.
struct Entry {
  HWND hwnd = 0;
  WindowProc* proc = nullptr;
  QPointer<QObject> object;
  Port* port = nullptr;
  std::shared_ptr<ThreadState> thread;
  std::string className;
  std::string title;
  std::map<UINT_PTR, int> timers;   // window timer id -> Qt timer id
  std::function<void()> onDestroy;
  // Set by the window's thread as it destroys the window; read by posters on any thread.
  std::atomic<bool> destroying{false};
};

struct Registry {
  // Guards both maps, next, the hook and the entries' titles. It is not recursive, so it is
  // released before a window procedure, hook or callback runs, as these may call back into
  // functions that lock it.
  std::mutex m;
  std::unordered_map<HWND, std::shared_ptr<Entry>> windows;
  std::unordered_map<const QObject*, HWND> byObject;
  HWND next = 0x10000;
  PreDispatchHook hook;
};

Registry& Reg() {
  static Registry* r = new Registry;   // outlives every static that may still post at exit
  return *r;
}

detail::GuiHooks& Hooks() {
  static detail::GuiHooks hooks;
  return hooks;
}

// Finds an entry until UnregisterWindow removes it, so also while its destroy messages run.
// Callers that must refuse such a window test destroying themselves.
std::shared_ptr<Entry> Lookup(HWND h) {
  std::lock_guard lock(Reg().m);
  auto it = Reg().windows.find(h);
  return it == Reg().windows.end() ? nullptr : it->second;
}

class PostedEvent : public QEvent {
 public:
  explicit PostedEvent(const MSG& m) : QEvent(kPostedEvent), msg(m) {}
  MSG msg;
};

void DrainSends(ThreadState& ts);

// Receives the queued messages, timers and wake-ups of one window in its thread.
class Port : public QObject {
 public:
  explicit Port(HWND h) : hwnd_(h) {}

  bool event(QEvent* e) override {
    if (e->type() == kPostedEvent) {
      MSG msg = static_cast<PostedEvent*>(e)->msg;
      auto entry = Lookup(msg.hwnd);
      if (entry && !entry->destroying) DispatchQueuedMessage(msg);
      return true;
    }
    if (e->type() == kWakeEvent) {
      // The wake-up carries no item: the queue belongs to the thread, so a wake for one window
      // also serves sends waiting for its others, and a later wake may find nothing left.
      DrainSends(*MyThread());
      return true;
    }
    return QObject::event(e);
  }

 protected:
  void timerEvent(QTimerEvent* e) override {
    auto entry = Lookup(hwnd_);
    if (!entry || entry->destroying) return;
    UINT_PTR id = 0;
    // Kept apart from id, since 0 can itself be a key in timers.
    bool found = false;
    {
      std::lock_guard lock(Reg().m);
      for (auto& [wid, qid] : entry->timers) {
        if (qid == e->timerId()) {
          id = wid;
          found = true;
          break;
        }
      }
    }
    if (!found) return;
    MSG msg;
    msg.hwnd = hwnd_;
    msg.message = WM_TIMER;
    msg.wParam = id;
    DispatchQueuedMessage(msg);
  }

 private:
  HWND hwnd_;
};

// Runs the procedure on the calling thread, so the caller must already be on the window's thread.
// A window without a procedure gets the default handling.
LRESULT CallProc(const std::shared_ptr<Entry>& entry, UINT msg, WPARAM w, LPARAM l) {
  if (!entry->proc) return DefWindowProc(entry->hwnd, msg, w, l);
  return entry->proc->WndProc(entry->hwnd, msg, w, l);
}

void Process(const std::shared_ptr<SendItem>& item) {
  LRESULT r = 0;
  if (item->call) {
    item->call();
  } else {
    auto entry = Lookup(item->hwnd);
    // If the window went away while the item was queued, r stays 0 and Complete still runs, so the
    // sender wakes.
    if (entry) r = CallProc(entry, item->msg, item->wParam, item->lParam);
  }
  Complete(item, r);
}

void DrainSends(ThreadState& ts) {
  for (;;) {
    std::shared_ptr<SendItem> item;
    {
      std::lock_guard lock(ts.m);
      if (ts.incoming.empty()) return;
      item = ts.incoming.front();
      ts.incoming.pop_front();
    }
    // Runs with the lock released, since the handler may itself send or drain. The queue is read
    // afresh on each pass, so items that arrive meanwhile are served too.
    Process(item);
  }
}

// Blocks until item is done, handling sends addressed to this thread meanwhile
// so that two threads sending to each other do not deadlock.
void WaitFor(const std::shared_ptr<SendItem>& item) {
  auto me = MyThread();
  std::unique_lock lock(me->m);
  while (!item->done) {
    if (!me->incoming.empty()) {
      auto in = me->incoming.front();
      me->incoming.pop_front();
      // Must be unlocked here: the thread that completes our item needs this mutex to set done.
      // Example: A sends to B, and B's handler sends back to A. B's item lands in A's queue, A
      // runs it here, B continues and then completes A's item.
      lock.unlock();
      Process(in);
      lock.lock();
      continue;
    }
    me->cv.wait(lock);
  }
}

// Queues item for the thread ts; false when that thread has ended.
bool Enqueue(ThreadState& ts, const std::shared_ptr<SendItem>& item) {
  {
    std::lock_guard lock(ts.m);
    if (ts.dead) return false;
    ts.incoming.push_back(item);
  }
  // This reaches only a thread blocked in WaitFor. One sitting in its event loop needs the
  // kWakeEvent that the callers post.
  ts.cv.notify_all();
  return true;
}

}  // namespace

LRESULT DefWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // The GUI hook goes first and sets handled to claim the message; otherwise its result is dropped
  // and the defaults below apply.
  if (Hooks().defWindowProc) {
    bool handled = false;
    LRESULT r = Hooks().defWindowProc(hwnd, msg, wParam, lParam, &handled);
    if (handled) return r;
  }
  switch (msg) {
    case WM_ERASEBKGND:
    case WM_NCCREATE:
      return 1;
    case WM_CLOSE:
      // A procedure that wants to refuse closing must answer WM_CLOSE itself and not pass it on to
      // here.
      DestroyWindow(hwnd);
      return 0;
    case WM_SETTEXT:
      return SetWindowText(hwnd, lParam ? reinterpret_cast<const char*>(lParam) : "") ? 1 : 0;
    case WM_GETTEXT: {
      if (!lParam || wParam == 0) return 0;
      std::string text = GetWindowText(hwnd);
      // wParam counts the terminator, and 0 was refused above because the subtraction would wrap.
      // Example: for the title "Hello" and wParam 4, n is 3, the buffer gets "Hel" and a
      // terminator at index 3, and 3 is returned.
      std::size_t n = std::min<std::size_t>(text.size(), wParam - 1);
      char* out = reinterpret_cast<char*>(lParam);
      text.copy(out, n);
      out[n] = '\0';
      return static_cast<LRESULT>(n);
    }
    case WM_GETTEXTLENGTH:
      return static_cast<LRESULT>(GetWindowText(hwnd).size());
    default:
      return 0;
  }
}

// Returns the previous procedure so the caller can chain to it or put it back. Null means either
// an unknown window or that none was set. The table does not own the procedure, which must stay
// alive while it is set.
WindowProc* SetWindowProc(HWND hwnd, WindowProc* proc) {
  auto entry = Lookup(hwnd);
  if (!entry) return nullptr;
  std::lock_guard lock(Reg().m);
  std::swap(entry->proc, proc);
  return proc;
}

bool IntersectRect(RECT& out, const RECT& a, const RECT& b) {
  // Built in a local, so out may be the same object as a or b. Example: {0,0,10,10} and
  // {5,5,20,20} give {5,5,10,10}. With {20,0,30,10} instead, left is 20 and right is 10, so out is
  // zeroed and the result is false.
  RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
  if (IsRectEmpty(r)) {
    out = RECT{};
    return false;
  }
  out = r;
  return true;
}

bool UnionRect(RECT& out, const RECT& a, const RECT& b) {
  // An empty rectangle must not take part: {0,0,0,0} with {5,5,10,10} would otherwise stretch to
  // {0,0,10,10} instead of staying {5,5,10,10}.
  if (IsRectEmpty(a)) {
    out = IsRectEmpty(b) ? RECT{} : b;
  } else if (IsRectEmpty(b)) {
    out = a;
  } else {
    out = RECT{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
  }
  return !IsRectEmpty(out);
}

namespace detail {

// Must be called on the thread that is to own the window. It sends no message; WM_CREATE is up to
// the caller.
HWND RegisterWindow(WindowProc* proc, QObject* object, std::string_view className, std::string_view title,
                    std::function<void()> onDestroy) {
  auto entry = std::make_shared<Entry>();
  entry->proc = proc;
  entry->object = object;
  entry->thread = MyThread();
  entry->className = std::string(className);
  entry->title = std::string(title);
  entry->onDestroy = std::move(onDestroy);
  {
    std::lock_guard lock(Reg().m);
    entry->hwnd = Reg().next;
    // Handles only go up, 0x10000, then 0x10004, so a lower one is older, which FindWindow relies
    // on.
    Reg().next += 4;
    Reg().windows[entry->hwnd] = entry;
    if (object) Reg().byObject[object] = entry->hwnd;
  }
  // Created on the calling thread, which makes Qt deliver the port's events there.
  entry->port = new Port(entry->hwnd);
  return entry->hwnd;
}

QObject* WindowObject(HWND hwnd) {
  auto e = Lookup(hwnd);
  return e ? e->object.data() : nullptr;
}

HWND WindowOfObject(const QObject* object) {
  std::lock_guard lock(Reg().m);
  auto it = Reg().byObject.find(object);
  return it == Reg().byObject.end() ? 0 : it->second;
}

// Removes the window without sending messages or calling onDestroy; DestroyWindow does both around
// this call. An unknown handle is ignored.
void UnregisterWindow(HWND hwnd) {
  std::shared_ptr<Entry> entry;
  {
    std::lock_guard lock(Reg().m);
    auto it = Reg().windows.find(hwnd);
    if (it == Reg().windows.end()) return;
    entry = it->second;
    Reg().windows.erase(it);
    // Searched by handle, because the entry's object pointer may already be null if the object has
    // been deleted.
    for (auto i = Reg().byObject.begin(); i != Reg().byObject.end(); ++i) {
      if (i->second == hwnd) {
        Reg().byObject.erase(i);
        break;
      }
    }
  }
  Port* port = entry->port;
  entry->port = nullptr;
  if (!port) return;
  if (entry->thread == MyThread()) {
    for (auto& [id, qid] : entry->timers) port->killTimer(qid);
    delete port;
  } else {
    port->deleteLater();   // only its own thread may delete it
  }
}

void SetGuiHooks(const GuiHooks& hooks) { Hooks() = hooks; }

}  // namespace detail

// A procedure that answers WM_CREATE with -1 refuses the window. It then still gets WM_DESTROY and
// WM_NCDESTROY, and the caller gets 0.
HWND CreateMessageWindow(WindowProc* proc, std::string_view className, std::string_view title) {
  HWND h = detail::RegisterWindow(proc, nullptr, className, title, {});
  if (SendMessage(h, WM_CREATE, 0, 0) == -1) {
    DestroyWindow(h);
    return 0;
  }
  return h;
}

bool DestroyWindow(HWND hwnd) {
  auto entry = Lookup(hwnd);
  if (!entry || entry->destroying || entry->thread != MyThread()) return false;
  // Set before any message goes out: from here posts, new timers and a nested DestroyWindow are
  // refused and IsWindow is false, while SendMessage still reaches the procedure.
  entry->destroying = true;
  CallProc(entry, WM_DESTROY, 0, 0);
  // Children go between the two messages, so the procedure still has them at WM_DESTROY and no
  // longer at WM_NCDESTROY.
  if (Hooks().destroyChildren) Hooks().destroyChildren(hwnd);
  CallProc(entry, WM_NCDESTROY, 0, 0);
  // Moved out first, because it runs last, when the handle no longer resolves.
  auto onDestroy = std::move(entry->onDestroy);
  detail::UnregisterWindow(hwnd);
  if (onDestroy) onDestroy();
  return true;
}

bool IsWindow(HWND hwnd) {
  auto e = Lookup(hwnd);
  return e && !e->destroying;
}

bool PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  MSG m;
  m.hwnd = hwnd;
  m.message = msg;
  m.wParam = wParam;
  m.lParam = lParam;
  m.time = TickCount();
  // Held until the event is posted, so that UnregisterWindow on another thread cannot remove the
  // entry and delete its port between the test and the post.
  std::lock_guard lock(Reg().m);
  auto it = Reg().windows.find(hwnd);
  if (it == Reg().windows.end() || it->second->destroying || !it->second->port) return false;
  QCoreApplication::postEvent(it->second->port, new PostedEvent(m));
  return true;
}

// Returns 0 also for an unknown handle or when the window's thread has ended, so 0 alone does not
// prove that the message was handled.
LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto entry = Lookup(hwnd);
  if (!entry) return 0;
  if (entry->thread == MyThread()) return CallProc(entry, msg, wParam, lParam);
  auto item = std::make_shared<SendItem>();
  item->hwnd = hwnd;
  item->msg = msg;
  item->wParam = wParam;
  item->lParam = lParam;
  item->sender = MyThread();
  if (!Enqueue(*entry->thread, item)) return 0;
  {
    // Wake the window's thread if it sits in its event loop.
    std::lock_guard lock(Reg().m);
    // Looked up again instead of using entry, whose port may have been deleted since. The lock
    // ends with this block, as the handler we are about to wait for may need it.
    auto it = Reg().windows.find(hwnd);
    if (it != Reg().windows.end() && it->second->port)
      QCoreApplication::postEvent(it->second->port, new QEvent(kWakeEvent));
  }
  WaitFor(item);
  return item->result;
}

// After false, done is not called. After true it gets the result: before the return on the
// window's own thread, later otherwise, and with 0 if the window is gone by its turn.
bool SendMessageCallback(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, std::function<void(LRESULT)> done) {
  auto entry = Lookup(hwnd);
  if (!entry || entry->destroying) return false;
  if (entry->thread == MyThread()) {
    const LRESULT r = CallProc(entry, msg, wParam, lParam);
    if (done) done(r);
    return true;
  }
  auto item = std::make_shared<SendItem>();
  item->hwnd = hwnd;
  item->msg = msg;
  item->wParam = wParam;
  item->lParam = lParam;
  item->onDone = std::move(done);
  if (!Enqueue(*entry->thread, item)) return false;
  std::lock_guard lock(Reg().m);
  auto it = Reg().windows.find(hwnd);
  if (it != Reg().windows.end() && it->second->port) QCoreApplication::postEvent(it->second->port, new QEvent(kWakeEvent));
  return true;
}

UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT intervalMs) {
  auto entry = Lookup(hwnd);
  // Qt timers can be started and stopped only in the thread of their object, hence the thread test
  // here and in KillTimer.
  if (!entry || entry->destroying || entry->thread != MyThread()) return 0;
  {
    std::lock_guard lock(Reg().m);
    auto it = entry->timers.find(id);
    // Setting an id that is already running replaces its timer, so the interval starts over.
    if (it != entry->timers.end()) {
      entry->port->killTimer(it->second);
      entry->timers.erase(it);
    }
  }
  // An interval of 0 becomes 1 ms, since a Qt timer of 0 fires on every pass of the event loop.
  int qid = entry->port->startTimer(static_cast<int>(intervalMs ? intervalMs : 1), Qt::PreciseTimer);
  if (qid == 0) return 0;
  std::lock_guard lock(Reg().m);
  entry->timers[id] = qid;
  return id ? id : 1;
}

bool KillTimer(HWND hwnd, UINT_PTR id) {
  auto entry = Lookup(hwnd);
  // Unlike SetTimer, this works while the window is being destroyed, so a WM_DESTROY handler can
  // stop its timers.
  if (!entry || entry->thread != MyThread()) return false;
  int qid = 0;
  {
    std::lock_guard lock(Reg().m);
    auto it = entry->timers.find(id);
    if (it == entry->timers.end()) return false;
    qid = it->second;
    entry->timers.erase(it);
  }
  if (entry->port) entry->port->killTimer(qid);
  return true;
}

std::string GetWindowClassName(HWND hwnd) {
  auto e = Lookup(hwnd);
  if (!e) return {};
  std::lock_guard lock(Reg().m);
  return e->className;
}

std::string GetWindowText(HWND hwnd) {
  auto e = Lookup(hwnd);
  if (!e) return {};
  std::lock_guard lock(Reg().m);
  return e->title;
}

bool SetWindowText(HWND hwnd, std::string_view text) {
  auto e = Lookup(hwnd);
  if (!e) return false;
  {
    std::lock_guard lock(Reg().m);
    e->title = std::string(text);
  }
  // Called with the lock released, so the hook may read the title back. From another thread only
  // the stored title changes and the hook is not told.
  if (Hooks().textChanged && e->object && e->thread == MyThread()) Hooks().textChanged(hwnd, std::string(text));
  return true;
}

// An empty class name or title matches any window. Windows being destroyed are passed over.
HWND FindWindow(std::string_view className, std::string_view title) {
  std::lock_guard lock(Reg().m);
  HWND best = 0;
  for (auto& [h, e] : Reg().windows) {
    if (e->destroying) continue;
    if (!className.empty() && e->className != className) continue;
    if (!title.empty() && e->title != title) continue;
    if (best == 0 || h < best) best = h;   // the oldest match, for a stable answer
  }
  return best;
}

PreDispatchHook SetPreDispatchHook(PreDispatchHook hook) {
  std::lock_guard lock(Reg().m);
  std::swap(Reg().hook, hook);
  return hook;
}

bool RunPreDispatchHook(MSG& msg) {
  if (msg.time == 0) msg.time = TickCount();
  PreDispatchHook hook;
  {
    std::lock_guard lock(Reg().m);
    // Copied, so that it runs without the lock and may itself install another hook.
    hook = Reg().hook;
  }
  return hook && hook(msg);
}

LRESULT DispatchQueuedMessage(MSG& msg) {
  if (RunPreDispatchHook(msg)) return 0;
  // Looked up only after the hook, which may have destroyed the window.
  auto entry = Lookup(msg.hwnd);
  if (!entry) return 0;
  return CallProc(entry, msg.message, msg.wParam, msg.lParam);
}

bool IsGuiThread() {
  QCoreApplication* app = QCoreApplication::instance();
  // Without an application object, any thread counts as the GUI thread.
  if (!app) return true;
  return QThread::currentThread() == app->thread();
}

int RunMessageLoop() {
  auto me = MyThread();
  // A recorded quit is used up once: after QuitLoopsOfThisThread(3) with no loop running, the next
  // call returns 3 at once and the one after that runs normally.
  if (me->pendingQuit) {
    int code = *me->pendingQuit;
    me->pendingQuit.reset();
    return code;
  }
  if (!QCoreApplication::instance()) return 0;
  QEventLoop loop;
  // Points to a local, so it must be popped before the return. Loops nest, which keeps the
  // innermost last.
  me->loops.push_back(&loop);
  int r = loop.exec();
  me->loops.pop_back();
  return r;
}

namespace {
// Ends every loop of the calling thread; with none running the next one returns at once,
// as a quit message waits in the queue for the next loop to take it.
void QuitLoopsOfThisThread(int exitCode) {
  auto me = MyThread();
  if (me->loops.empty()) {
    me->pendingQuit = exitCode;
    return;
  }
  // exit only marks a loop. With nested loops, the inner one returns first and an outer one when
  // control comes back to it.
  for (QEventLoop* loop : me->loops) loop->exit(exitCode);
}
}  // namespace

// Our own loops, not QCoreApplication::exit: Qt's exit marks the thread as quitting for
// good, after which every later modal loop would return at once.
void PostQuitMessage(int exitCode) {
  QObject* context = nullptr;
  if (IsGuiThread()) {
    context = QCoreApplication::instance();
  } else if (!MyThread()->loops.empty()) {
    // The outermost loop, because it lives longest: a queued call is dropped when its context
    // object is destroyed, as an inner loop could be before delivery.
    context = MyThread()->loops.front();
  }
  if (!context) {
    QuitLoopsOfThisThread(exitCode);
    return;
  }
  // Queued, so events already posted to the context are delivered before the quit.
  QMetaObject::invokeMethod(context, [exitCode] { QuitLoopsOfThisThread(exitCode); }, Qt::QueuedConnection);
}

void ProcessMessages() {
  // Sends go first, so threads blocked on this one are released before it turns to its own events.
  DrainSends(*MyThread());
  QCoreApplication::processEvents(QEventLoop::AllEvents);
  QCoreApplication::sendPostedEvents();
}

namespace {
thread_local int t_modalDepth = 0;
}  // namespace

int ModalDepth() { return t_modalDepth; }
ModalScope::ModalScope() { ++t_modalDepth; }
ModalScope::~ModalScope() { --t_modalDepth; }

struct ModalLoop::Impl {
  QEventLoop loop;
  bool running = false;
  // Set when End comes before Run, so that the answer is not lost.
  bool ended = false;
  int result = 0;
};

ModalLoop::ModalLoop() : impl_(std::make_unique<Impl>()) {}
ModalLoop::~ModalLoop() = default;

int ModalLoop::Run() {
  // Example: End(2) before Run makes Run return 2 without entering a loop; the Run after that
  // blocks again.
  if (impl_->ended) {
    impl_->ended = false;
    return impl_->result;
  }
  impl_->running = true;
  ModalScope modal;
  auto me = MyThread();
  me->loops.push_back(&impl_->loop);
  // A quit also ends this loop, so the result may be the quit's exit code instead of a value given
  // to End.
  int r = impl_->loop.exec();
  me->loops.pop_back();
  impl_->running = false;
  impl_->ended = false;
  return r;
}

void ModalLoop::End(int result) {
  impl_->result = result;
  if (impl_->running) {
    impl_->loop.exit(result);
  } else {
    impl_->ended = true;
  }
}

bool ModalLoop::Running() const { return impl_->running; }

// The derived part is already gone here, so the destroy messages reach this class's WndProc. A
// derived class that must see them has to call Destroy in its own destructor.
MessageWindow::~MessageWindow() { Destroy(); }

bool MessageWindow::Create(std::string_view className, std::string_view title) {
  if (hwnd_) return true;
  HWND h = detail::RegisterWindow(this, nullptr, className, title, {});
  // Set before WM_CREATE, so the handler can already use the handle.
  hwnd_ = h;
  if (SendMessage(h, WM_CREATE, 0, 0) == -1) {
    DestroyWindow(h);
    hwnd_ = 0;
    return false;
  }
  return true;
}

void MessageWindow::Destroy() {
  if (!hwnd_) return;
  HWND h = hwnd_;
  // Cleared first, so a Destroy called from the WM_DESTROY handler returns at once.
  hwnd_ = 0;
  // DestroyWindow refuses on a thread other than the window's. The entry is then removed without
  // destroy messages, so the table keeps no pointer to this object.
  if (!DestroyWindow(h)) detail::UnregisterWindow(h);
}

LRESULT MessageWindow::WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

void RunOnGuiThread(std::function<void()> fn, bool wait) {
  QCoreApplication* app = QCoreApplication::instance();
  // Runs in place here even when wait is false, so fn has finished before the return.
  if (IsGuiThread() || !app) {
    fn();
    return;
  }
  if (!wait) {
    QMetaObject::invokeMethod(app, std::move(fn), Qt::QueuedConnection);
    return;
  }
  auto item = std::make_shared<SendItem>();
  item->call = std::move(fn);
  // Naming a sender makes Complete store the result and wake this thread, which WaitFor depends
  // on.
  item->sender = MyThread();
  // Run it from the GUI thread's event loop; if the GUI thread is itself
  // blocked sending to us, WaitFor below serves that send meanwhile.
  QMetaObject::invokeMethod(app, [item] { Process(item); }, Qt::QueuedConnection);
  WaitFor(item);
}

}  // namespace plat
