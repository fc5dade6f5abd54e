// Stands in for the platform's thread services: event objects (CreateEvent, SetEvent, ResetEvent,
// WaitForSingleObject), critical sections (EnterCriticalSection, LeaveCriticalSection, the
// foundation's ECriticalSection and EAutoLock) and worker threads with their hand-over to the owning thread
// (TThread: Terminate, Terminated, WaitFor, Synchronize).
#pragma once

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace plat {

// An event object. A manual-reset event stays set until Reset; an auto-reset event lets one
// waiter through and is reset by that wait.
class Event {
 public:
  explicit Event(bool manualReset = false, bool initiallySet = false);
  Event(const Event&) = delete;
  Event& operator=(const Event&) = delete;

  void Set();
  void Reset();
  // Waits until the event is set, at most timeoutMs (-1: for ever). True when it was set.
  bool Wait(int timeoutMs = -1);

 private:
  std::mutex m_;
  std::condition_variable cv_;
  bool manual_;
  bool set_;
};

// A critical section: recursive, like the platform's.
class CriticalSection {
 public:
  void Enter() { m_.lock(); }
  void Leave() { m_.unlock(); }
  bool TryEnter() { return m_.try_lock(); }

 private:
  std::recursive_mutex m_;
};

// Holds a critical section for a scope (EAutoLock).
class AutoLock {
 public:
  explicit AutoLock(CriticalSection& cs) : cs_(cs) { cs_.Enter(); }
  ~AutoLock() { cs_.Leave(); }
  AutoLock(const AutoLock&) = delete;
  AutoLock& operator=(const AutoLock&) = delete;

 private:
  CriticalSection& cs_;
};

// Runs blockingCall on a helper thread while the calling thread waits for it and meanwhile
// handles what other threads send to its windows (SendMessage, Synchronize). A thread that
// must wait for something which may itself need this thread (another thread that synchronises
// with it, a peer process that answers with a copy-data block) waits through this.
void CallServingSends(const std::function<void()>& blockingCall);

// Runs blockingCall on a helper thread while the calling thread goes on handling its messages:
// painting, timers, posted messages and what other threads send, but not the user's input, which
// waits until the call has returned. For a blocking network exchange started from a dialog that
// must stay painted and show its progress meanwhile.
void CallPumpingMessages(const std::function<void()>& blockingCall);
// The same, but in a modal loop that handles the user's input too, so that a dialog's Cancel
// answers while the call blocks; the caller holds its other controls back meanwhile.
void CallTakingInput(const std::function<void()>& blockingCall);

// A worker thread owned by the thread that creates it (usually the GUI thread).
class WorkerThread {
 public:
  explicit WorkerThread(std::string name = "worker");
  // Terminates the worker and waits for it. Never destroy it from inside its own Synchronize call.
  ~WorkerThread();
  WorkerThread(const WorkerThread&) = delete;
  WorkerThread& operator=(const WorkerThread&) = delete;

  // Starts body on a new thread; false while an earlier body still runs.
  bool Start(std::function<void(WorkerThread&)> body);
  // Asks the body to end: Terminated() becomes true and SleepUnlessTerminated wakes.
  void Terminate();
  bool Terminated() const;
  // For the body: sleeps ms (or until Terminate); true when terminated.
  bool SleepUnlessTerminated(int ms);
  // Waits until the body has ended, at most timeoutMs (-1: for ever), handling the body's
  // Synchronize calls meanwhile. True when it has ended. From inside the body's own Synchronize
  // call it cannot end and returns false at once.
  bool WaitFor(int timeoutMs = -1);
  bool Running() const;

  // For the body: runs fn on the owner thread and waits until it has run (as a window message
  // sent to the owner, so it runs while the owner handles messages or waits in WaitFor).
  // False without running fn when the owner no longer takes calls.
  bool Synchronize(const std::function<void()>& fn);
  // True on the owner thread while it runs one of this worker's synchronised calls.
  bool InSynchronize() const;

 private:
  struct State;
  std::shared_ptr<State> state_;
};

}  // namespace plat
