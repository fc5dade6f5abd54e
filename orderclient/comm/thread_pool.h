// The engine's worker pool and its hand-over to the main (GUI) thread: eight workers fed by
// AddTask, a scheduler thread that holds tasks while every worker is busy, and a sync thread
// behind AddTaskSync that runs calls on the main thread one at a time, in queue order.
//
// Tasks run on the workers and never touch windows; they hand results back with AddTaskSync.
// The pool lives from InitThreadPool to the end of the process.
#pragma once

#include <cstdint>
#include <functional>

namespace corvord {

// A task: called as code(data, argument) on a worker (or the main thread for AddTaskSync).
using TaskCode = void (*)(void* data, std::intptr_t argument);
struct TaskProc {
  TaskCode code = nullptr;
  void* data = nullptr;
};

// Creates the pool with n workers (n >= 1), the scheduler and the sync thread, once per process;
// later calls do nothing. False when n < 1 (logged) and nothing was created.
bool InitThreadPool(int n = 8);
bool ThreadPoolReady();

// Runs the task on a worker at the given priority (0 idle .. 3 normal .. 6 time-critical, as
// plat::ThreadPriority; other values run at normal). On a worker thread, with every worker busy and
// nothing waiting in the scheduler, the caller waits for a worker; on the main thread it never
// waits: the task goes to the scheduler instead. Once tasks wait in the scheduler, new ones go
// behind them, so their order holds. False when the task could not be placed (logged).
bool AddTask(std::intptr_t argument, std::uint8_t priority, TaskCode code, void* data);
bool AddTask(void* argument, std::uint8_t priority, TaskCode code, void* data);
// The same for a function object (the pool keeps a copy until it has run).
bool AddTask(std::function<void()> fn, std::uint8_t priority = 3);

// On the main thread runs code(data, argument) at once; elsewhere queues it for the sync thread
// and returns without waiting: the sync thread runs it on the main thread and waits for it.
// False before InitThreadPool (logged "没有初始化线程池!"; nothing runs).
bool AddTaskSync(std::intptr_t argument, TaskCode code, void* data);
bool AddTaskSync(void* argument, TaskCode code, void* data);
bool AddTaskSync(std::function<void()> fn);

// Runs fn on the main thread and waits for it; at once when called there. The main thread serves
// these calls while it handles messages and while it waits through plat::CallServingSends. False
// when the main thread no longer takes calls.
bool SynchronizeWithMain(const std::function<void()>& fn);
// Readies the main thread to take these calls. InitThreadPool and the threads that hand work
// over call it when they are made; called first on another thread it waits for the main thread
// to handle its messages once.
void InitMainThreadCalls();

// Workers idle now; tasks waiting in the scheduler (queued or being placed).
int IdleWorkerCount();
int WaitingTaskCount();

}  // namespace corvord
