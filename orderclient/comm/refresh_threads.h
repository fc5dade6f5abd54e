// Threads that hand work to the main thread at a steady pace:
// - TRefreshThread: the trade link's received packages, in batches, to the data module;
// - TRefThread: registered (code, data, argument) calls, run on the main thread every period;
// - TUpdateQuoteThread: the quote link's quote packages, drained into the quote containers.
// Each hands over through SynchronizeWithMain: the thread waits until the main thread has run it.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "orderclient/comm/field_package.h"
#include "orderclient/comm/log_file.h"
#include "orderclient/comm/thread_pool.h"
#include "orderclient/comm/ts_queues.h"
#include "platform/sync.h"

namespace corvord {

class TCommCorvane;

// Where and how a refresh thread writes its exception log: the log folder ("" the current
// folder, else ending in '/'), the application window's handle and the program's version text.
struct ExceptLogSettings {
  std::string folder;
  std::uint32_t appHandle = 0;
  std::string versionText;
};

// "YYYY-MM-DD HHHHHHHH version " for today: the exception logs' line prefix.
std::string ExceptLogPrefix(const ExceptLogSettings& s);
// "hh:mm:ss  Class  message": one exception log line after the prefix.
std::string ExceptLogLine(const std::exception& e);

// Collects packages from the trade link's receive thread and hands them, once per period, to
// the batch callback on the main thread. The callback owns every package in the list and
// handles them in list order; what it leaves in the list is dropped. A package added while the
// callback runs goes in the next batch.
class TRefreshThread {
 public:
  using BatchCode = void (*)(void* data, std::vector<TISO8583Package*>& list);

  // The callback is required: without one the thread does not start (logged
  // "TRefreshThread.Create 刷新过程初始化失败").
  TRefreshThread(bool suspended, BatchCode code, void* data, const ExceptLogSettings& log = {});
  ~TRefreshThread();
  TRefreshThread(const TRefreshThread&) = delete;
  TRefreshThread& operator=(const TRefreshThread&) = delete;

  void SetPeriod(int ms) { period_ = ms; }
  void Resume();
  // From any thread; waits while the main thread runs the batch.
  void AddPackage(TISO8583Package* pkg);

 private:
  void Execute(plat::WorkerThread& self);
  // Recursive: the main thread may add a package from inside the batch callback.
  std::recursive_mutex lock_;
  std::vector<TISO8583Package*> list_;
  std::atomic<int> period_{200};
  bool handed_ = true;   // the list was handed over and nothing new came
  BatchCode code_;
  void* data_;
  std::unique_ptr<TLogFile> log_;
  plat::WorkerThread thread_{"corv-refresh"};
};

// Runs its registered calls on the main thread, in registration order, once per period.
class TRefThread {
 public:
  explicit TRefThread(bool suspended, const ExceptLogSettings& log = {}, std::string name = "corv-refcall");
  ~TRefThread();
  TRefThread(const TRefThread&) = delete;
  TRefThread& operator=(const TRefThread&) = delete;

  void SetPeriod(int ms) { period_ = ms; }
  // With the flag set (the default) each call runs once and is forgotten; cleared, the calls
  // stay registered and run every period until the thread is destroyed.
  void SetFreeAfterCall(bool flag) { freeAfterCall_ = flag; }
  void Resume();
  // From any thread.
  void AddCall(std::intptr_t argument, TaskCode code, void* data);

 private:
  struct Call {
    TaskCode code;
    void* data;
    std::intptr_t argument;
  };
  void Execute(plat::WorkerThread& self);
  // Recursive: a call may register another from inside its run.
  std::recursive_mutex lock_;
  std::vector<Call> calls_;
  std::atomic<int> period_{30};
  std::atomic<bool> freeAfterCall_{true};
  std::unique_ptr<TLogFile> log_;
  plat::WorkerThread thread_;
};

// Takes the quote packages off the quote link's receive thread and applies them on the main
// thread. A package that raises while it is applied is logged and the next ones still apply.
class TUpdateQuoteThread {
 public:
  // apply hands one package to the quote containers; the thread recycles it afterwards.
  explicit TUpdateQuoteThread(std::function<void(TISO8583Package&)> apply);
  ~TUpdateQuoteThread();
  TUpdateQuoteThread(const TUpdateQuoteThread&) = delete;
  TUpdateQuoteThread& operator=(const TUpdateQuoteThread&) = delete;

  // The quote link's before-receive hook: takes group 3 single and combination quotes (true:
  // the package is this thread's; one that closes a reply chain is recycled at once), leaves
  // everything else to the link's dispatch (false).
  bool BeforeReceive(TISO8583Package* pkg, TCommCorvane* connection);

 private:
  void Execute(plat::WorkerThread& self);
  void ApplyOne(TISO8583Package* pkg);
  std::function<void(TISO8583Package&)> apply_;
  TSQueue<TISO8583Package> queue_;
  plat::WorkerThread thread_{"corv-quotes"};
};

}  // namespace corvord
