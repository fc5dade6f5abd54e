#include "platform/sync.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <atomic>
#include <chrono>
#include <future>
#include <pthread.h>
#include <thread>

#include "platform/messages.h"

namespace plat {
namespace {

constexpr UINT kRunCall = WM_USER + 1;

// Waits on cv under lock until pred holds or timeoutMs (-1: for ever) has passed.
template <class Pred>
bool WaitUntil(std::condition_variable& cv, std::unique_lock<std::mutex>& lock, int timeoutMs, Pred pred) {
  if (timeoutMs < 0) {
    cv.wait(lock, pred);
    return true;
  }
  return cv.wait_for(lock, std::chrono::milliseconds(timeoutMs), pred);
}

// A window whose procedure runs the function passed by pointer in WPARAM.
class CallWindow : public MessageWindow {
 public:
  LRESULT WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override {
    if (msg == kRunCall) {
      (*reinterpret_cast<const std::function<void()>*>(wParam))();
      return 1;
    }
    return MessageWindow::WndProc(hwnd, msg, wParam, lParam);
  }
};

}  // namespace

Event::Event(bool manualReset, bool initiallySet) : manual_(manualReset), set_(initiallySet) {}

void Event::Set() {
  {
    std::lock_guard lock(m_);
    set_ = true;
  }
  if (manual_) {
    cv_.notify_all();
  } else {
    cv_.notify_one();
  }
}

void Event::Reset() {
  std::lock_guard lock(m_);
  set_ = false;
}

bool Event::Wait(int timeoutMs) {
  std::unique_lock lock(m_);
  if (!WaitUntil(cv_, lock, timeoutMs, [this] { return set_; })) return false;
  if (!manual_) set_ = false;
  return true;
}

void CallServingSends(const std::function<void()>& blockingCall) {
  // The helper owns a window; sending to it makes this thread wait in the message layer's
  // send wait, which handles the sends addressed to this thread until the call returns.
  std::promise<HWND> ready;
  auto handle = ready.get_future();
  std::thread helper([&] {
    pthread_setname_np(pthread_self(), "zen-courier");
    CallWindow w;
    bool made = w.Create();
    ready.set_value(made ? w.Handle() : 0);
    if (!made) return;
    RunMessageLoop();
    w.Destroy();
  });
  HWND h = handle.get();
  // Runs on the helper thread, inside its loop; the quit ends that loop.
  std::function<void()> call = [&] {
    blockingCall();
    PostQuitMessage(0);
  };
  if (h) {
    SendMessage(h, kRunCall, reinterpret_cast<WPARAM>(&call), 0);
  } else {
    blockingCall();
  }
  helper.join();
}

void CallPumpingMessages(const std::function<void()>& blockingCall) {
  if (!QCoreApplication::instance()) {
    blockingCall();
    return;
  }
  QEventLoop loop;
  std::atomic<bool> done{false};
  std::thread helper([&] {
    pthread_setname_np(pthread_self(), "zen-blocking");
    blockingCall();
    done = true;
    // Queued to the loop's thread: it ends the loop even when the call returned before it ran.
    QMetaObject::invokeMethod(&loop, [&loop] { loop.quit(); }, Qt::QueuedConnection);
  });
  if (!done) loop.exec(QEventLoop::ExcludeUserInputEvents);
  helper.join();
}

void CallTakingInput(const std::function<void()>& blockingCall) {
  if (!QCoreApplication::instance() || !IsGuiThread()) {
    blockingCall();
    return;
  }
  auto loop = std::make_shared<ModalLoop>();
  std::atomic<bool> done{false};
  std::thread helper([&blockingCall, &done, loop] {
    pthread_setname_np(pthread_self(), "zen-blocking");
    blockingCall();
    done = true;
    RunOnGuiThread([loop] { loop->End(0); }, false);
  });
  // A quit may end the loop early: the call still has to come back.
  do {
    loop->Run();
  } while (!done);
  helper.join();
}

struct WorkerThread::State {
  std::string name;
  CallWindow owner;   // on the owner thread; receives the synchronised calls
  mutable std::mutex m;
  std::condition_variable cv;
  std::thread thread;
  std::thread::id ownerThread = std::this_thread::get_id();
  bool running = false;
  bool terminated = false;
  int inSync = 0;
};

WorkerThread::WorkerThread(std::string name) : state_(std::make_shared<State>()) {
  state_->name = std::move(name);
  state_->owner.Create("ZenWorkerOwner");
}

WorkerThread::~WorkerThread() {
  Terminate();
  WaitFor(-1);
  if (state_->thread.joinable()) state_->thread.join();
  state_->owner.Destroy();
}

bool WorkerThread::Start(std::function<void(WorkerThread&)> body) {
  std::unique_lock lock(state_->m);
  if (state_->running) return false;
  if (state_->thread.joinable()) {
    lock.unlock();
    state_->thread.join();
    lock.lock();
  }
  state_->running = true;
  state_->terminated = false;
  state_->thread = std::thread([this, body = std::move(body), st = state_] {
    pthread_setname_np(pthread_self(), st->name.substr(0, 15).c_str());
    body(*this);
    {
      std::lock_guard l(st->m);
      st->running = false;
    }
    st->cv.notify_all();
  });
  return true;
}

void WorkerThread::Terminate() {
  {
    std::lock_guard lock(state_->m);
    state_->terminated = true;
  }
  state_->cv.notify_all();
}

bool WorkerThread::Terminated() const {
  std::lock_guard lock(state_->m);
  return state_->terminated;
}

bool WorkerThread::SleepUnlessTerminated(int ms) {
  std::unique_lock lock(state_->m);
  return WaitUntil(state_->cv, lock, ms, [this] { return state_->terminated; });
}

bool WorkerThread::Running() const {
  std::lock_guard lock(state_->m);
  return state_->running;
}

bool WorkerThread::WaitFor(int timeoutMs) {
  bool running;
  {
    std::lock_guard lock(state_->m);
    running = state_->running;
    // The body waits for the very call the owner is in: it cannot end now.
    if (running && state_->inSync > 0 && std::this_thread::get_id() == state_->ownerThread) return false;
  }
  bool ended = !running;
  if (running) {
    CallServingSends([&] {
      std::unique_lock lock(state_->m);
      ended = WaitUntil(state_->cv, lock, timeoutMs, [this] { return !state_->running; });
    });
  }
  if (ended && state_->thread.joinable()) state_->thread.join();
  return ended;
}

bool WorkerThread::Synchronize(const std::function<void()>& fn) {
  bool ran = false;
  std::function<void()> call = [&] {
    {
      std::lock_guard lock(state_->m);
      ++state_->inSync;
    }
    fn();
    ran = true;
    std::lock_guard lock(state_->m);
    --state_->inSync;
  };
  SendMessage(state_->owner.Handle(), kRunCall, reinterpret_cast<WPARAM>(&call), 0);
  return ran;
}

bool WorkerThread::InSynchronize() const {
  std::lock_guard lock(state_->m);
  return state_->inSync > 0;
}

}  // namespace plat
