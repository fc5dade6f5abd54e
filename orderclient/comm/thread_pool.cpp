#include "orderclient/comm/thread_pool.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <iterator>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <vector>

#include "orderclient/comm/daily_log.h"
#include "orderclient/comm/ts_queues.h"
#include "platform/messages.h"
#include "platform/sync.h"
#include "platform/thread_priority.h"

namespace corvord {
namespace {

using plat::HWND;
using plat::LRESULT;
using plat::UINT;
using plat::WPARAM;
using plat::LPARAM;

constexpr UINT kRunMainCall = plat::WM_USER + 0x105;

// Receives the calls handed to the main thread; created on the main thread, so a send to it
// runs there while the main thread handles messages or waits in a send of its own.
class MainCallWindow : public plat::MessageWindow {
 public:
  LRESULT WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override {
    if (msg == kRunMainCall) {
      (*reinterpret_cast<const std::function<void()>*>(wParam))();
      return 1;
    }
    return plat::MessageWindow::WndProc(hwnd, msg, wParam, lParam);
  }
};

HWND MainCallHandle() {
  // Never destroyed: threads of the pool may hand calls over until the process ends.
  static HWND handle = [] {
    HWND h = 0;
    plat::RunOnGuiThread(
        [&h] {
          auto* w = new MainCallWindow;
          if (w->Create("CorvordMainCall")) h = w->Handle();
        },
        true);
    return h;
  }();
  return handle;
}

struct TaskRec {
  TaskProc proc;
  std::intptr_t argument = 0;
  std::uint8_t priority = 3;
};

// The task's priority as one of the seven; values beyond them run at Normal.
int PriorityOf(const TaskRec& task) {
  return task.priority <= 6 ? task.priority : static_cast<int>(plat::ThreadPriority::Normal);
}

void RunFunction(void* data, std::intptr_t) {
  std::unique_ptr<std::function<void()>> fn(static_cast<std::function<void()>*>(data));
  (*fn)();
}

class TThreadPool;

// A worker: sleeps on its wake event until the pool hands it a task.
class TTaskThread {
 public:
  TTaskThread(TThreadPool& pool, int index);
  plat::Event wake{true, false};
  TaskRec task;
  // The priority the worker's thread is at while it waits (Normal, unless the system would not
  // let it back up after a lower task).
  std::atomic<int> level{static_cast<int>(plat::ThreadPriority::Normal)};

 private:
  void Run(plat::WorkerThread& self);
  TThreadPool& pool_;
  plat::WorkerThread thread_;
};

class TThreadPool {
 public:
  explicit TThreadPool(int n) {
    for (int i = 0; i < n; ++i) workers_.push_back(std::make_unique<TTaskThread>(*this, i));
  }

  // Gives the task to the most recently idle worker, waiting up to waitMs (-1: for ever) for one.
  bool AddTask(const TaskRec& task, int waitMs) {
    TTaskThread* worker = nullptr;
    {
      std::unique_lock lock(m_);
      auto ready = [this] { return !idle_.empty(); };
      if (waitMs < 0) {
        cv_.wait(lock, ready);
      } else if (!cv_.wait_for(lock, std::chrono::milliseconds(waitMs), ready)) {
        return false;
      }
      // The most recently idle worker; one that could not get back up to its priority after a
      // lower task takes only tasks it can still run at theirs, while another is idle.
      auto it = std::find_if(idle_.rbegin(), idle_.rend(), [&](TTaskThread* w) { return PriorityOf(task) <= w->level; });
      if (it == idle_.rend()) it = idle_.rbegin();
      worker = *it;
      idle_.erase(std::next(it).base());
    }
    worker->task = task;
    worker->wake.Set();
    return true;
  }

  void BackToIdle(TTaskThread* worker) {
    {
      std::lock_guard lock(m_);
      idle_.push_back(worker);
    }
    cv_.notify_all();
  }

  int IdleCount() {
    std::lock_guard lock(m_);
    return static_cast<int>(idle_.size());
  }

 private:
  std::mutex m_;
  std::condition_variable cv_;
  std::deque<TTaskThread*> idle_;
  std::vector<std::unique_ptr<TTaskThread>> workers_;   // not in the idle list while they run
};

TTaskThread::TTaskThread(TThreadPool& pool, int index) : pool_(pool), thread_("corv-task" + std::to_string(index)) {
  pool_.BackToIdle(this);
  thread_.Start([this](plat::WorkerThread& self) { Run(self); });
}

void TTaskThread::Run(plat::WorkerThread& self) {
  for (;;) {
    wake.Wait(-1);
    if (self.Terminated()) return;
    plat::SetCurrentThreadPriority(static_cast<plat::ThreadPriority>(PriorityOf(task)));
    try {
      task.proc.code(task.proc.data, task.argument);
    } catch (const std::exception& e) {
      WriteDailyLog(e, "线程池执行的任务出现未捕捉的异常");
    } catch (...) {
      WriteDailyLog("线程池执行的任务出现未捕捉的异常");
    }
    wake.Reset();
    plat::SetCurrentThreadPriority(plat::ThreadPriority::Normal);
    level = static_cast<int>(plat::CurrentThreadPriority());
    pool_.BackToIdle(this);
  }
}

struct PoolState {
  explicit PoolState(int n) : pool(n) {
    schedQueue.SetTimeout(500);
    syncQueue.SetTimeout(500);
    scheduler.Start([this](plat::WorkerThread& self) { Schedule(self); });
    sync.Start([this](plat::WorkerThread& self) { Sync(self); });
  }

  // Offers each waiting task to the pool until a worker takes it, in queue order.
  void Schedule(plat::WorkerThread& self) {
    while (!self.Terminated()) {
      TaskRec* rec = schedQueue.PopFront();
      if (!rec) continue;
      try {
        while (!self.Terminated() && !pool.AddTask(*rec, 500)) {
        }
      } catch (const std::exception& e) {
        WriteDailyLog(e, "线程池调度出现异常");
      }
      delete rec;
      --waiting;
    }
  }

  void Sync(plat::WorkerThread& self) {
    while (!self.Terminated()) {
      TaskRec* rec = syncQueue.PopFront();
      if (self.Terminated()) {
        delete rec;
        return;
      }
      if (!rec) continue;
      SynchronizeWithMain([rec] {
        try {
          rec->proc.code(rec->proc.data, rec->argument);
        } catch (const std::exception& e) {
          WriteDailyLog(e, "同步线程出现异常");
        } catch (...) {
          WriteDailyLog("同步线程出现异常");
        }
      });
      delete rec;
    }
  }

  TThreadPool pool;
  TSQueue<TaskRec> schedQueue;
  TSQueue<TaskRec> syncQueue;
  std::atomic<int> waiting{0};   // queued in the scheduler or being placed by it
  plat::WorkerThread scheduler{"corv-tasksch"};
  plat::WorkerThread sync{"corv-tasksync"};
};

std::atomic<PoolState*> g_pool{nullptr};
std::mutex g_initLock;

}  // namespace

bool SynchronizeWithMain(const std::function<void()>& fn) {
  if (plat::IsGuiThread()) {
    fn();
    return true;
  }
  HWND h = MainCallHandle();
  if (!h) return false;
  return plat::SendMessage(h, kRunMainCall, reinterpret_cast<WPARAM>(&fn), 0) == 1;
}

void InitMainThreadCalls() { MainCallHandle(); }

bool InitThreadPool(int n) {
  if (n < 1) {
    WriteDailyLog("线程池大小必需大于0");
    return false;
  }
  std::lock_guard lock(g_initLock);
  if (g_pool.load()) return true;
  MainCallHandle();
  // Lives until the process ends, as the threads that use it do.
  g_pool.store(new PoolState(n));
  return true;
}

bool ThreadPoolReady() { return g_pool.load() != nullptr; }

bool AddTask(std::intptr_t argument, std::uint8_t priority, TaskCode code, void* data) {
  PoolState* s = g_pool.load();
  if (!s) {
    WriteDailyLog("AddTask:没有初始化线程池!");
    return false;
  }
  TaskRec task{TaskProc{code, data}, argument, priority};
  // The main thread never waits for a worker; a worker may, as long as nothing waits before it.
  if (s->waiting.load() == 0 && s->pool.AddTask(task, plat::IsGuiThread() ? 0 : -1)) return true;
  TaskRec* rec = new (std::nothrow) TaskRec(task);
  if (!rec) {
    WriteDailyLog("分配任务对象失败！");
    return false;
  }
  ++s->waiting;
  if (!s->schedQueue.PushBack(rec)) {
    --s->waiting;
    delete rec;
    WriteDailyLog("线程池任务入队失败!");
    return false;
  }
  return true;
}

bool AddTask(void* argument, std::uint8_t priority, TaskCode code, void* data) {
  return AddTask(reinterpret_cast<std::intptr_t>(argument), priority, code, data);
}

bool AddTask(std::function<void()> fn, std::uint8_t priority) {
  auto* held = new std::function<void()>(std::move(fn));
  if (AddTask(std::intptr_t{0}, priority, RunFunction, held)) return true;
  delete held;
  return false;
}

bool AddTaskSync(std::intptr_t argument, TaskCode code, void* data) {
  PoolState* s = g_pool.load();
  if (!s) {
    WriteDailyLog("没有初始化线程池!");
    return false;
  }
  if (plat::IsGuiThread()) {
    code(data, argument);
    return true;
  }
  TaskRec* rec = new (std::nothrow) TaskRec{TaskProc{code, data}, argument, 3};
  if (!rec || !s->syncQueue.PushBack(rec)) {
    delete rec;
    WriteDailyLog("同步任务入队失败!");
    return false;
  }
  return true;
}

bool AddTaskSync(void* argument, TaskCode code, void* data) {
  return AddTaskSync(reinterpret_cast<std::intptr_t>(argument), code, data);
}

bool AddTaskSync(std::function<void()> fn) {
  auto* held = new std::function<void()>(std::move(fn));
  if (AddTaskSync(std::intptr_t{0}, RunFunction, held)) return true;
  delete held;
  return false;
}

int IdleWorkerCount() {
  PoolState* s = g_pool.load();
  return s ? s->pool.IdleCount() : 0;
}

int WaitingTaskCount() {
  PoolState* s = g_pool.load();
  return s ? s->waiting.load() : 0;
}

}  // namespace corvord
