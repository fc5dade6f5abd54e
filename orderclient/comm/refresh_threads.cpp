/*
 * Three worker threads collect or wait in the background and pass the real work through
 * SynchronizeWithMain. TRefreshThread hands over packages in batches, TRefThread repeats
 * registered calls, and TUpdateQuoteThread applies queued quote packages. Every destructor asks
 * its thread to stop and waits for it before touching what is left. Packages have one owner at a
 * time, and whoever holds one last must recycle it.
 */
#include "orderclient/comm/refresh_threads.h"

#include <cstdio>
#include <cxxabi.h>
#include <typeinfo>

#include "orderclient/comm/daily_log.h"
#include "platform/clock.h"

namespace corvord {
namespace {

// typeid on a reference gives the thrown object's own class, not std::exception. The demangled
// text is allocated with malloc, so it is copied before being freed; if demangling fails, the raw
// name is used.
std::string ClassNameOf(const std::exception& e) {
  const char* raw = typeid(e).name();
  int status = 0;
  char* demangled = abi::__cxa_demangle(raw, nullptr, nullptr, &status);
  std::string name = status == 0 && demangled ? demangled : raw;
  std::free(demangled);
  return name;
}

// Folder and name are joined as they are, so the folder must end with its separator. A null result
// is allowed: WriteExcept then writes nothing.
std::unique_ptr<TLogFile> OpenExceptLog(const ExceptLogSettings& s, const char* name) {
  auto log = OpenLogFile(s.folder + name);
  if (log) log->prefix = ExceptLogPrefix(s);
  else WriteDailyLog(std::string("cannot open ") + s.folder + name);
  return log;
}

void WriteExcept(TLogFile* log, const std::exception& e) {
  if (log) log->WriteLine(ExceptLogLine(e));
}

}  // namespace

// Put together when the log is opened and kept for all its lines, while ExceptLogLine adds the
// time of each. A handle of 0x1A2B appears as 00001A2B.
std::string ExceptLogPrefix(const ExceptLogSettings& s) {
  plat::DateTime t = plat::LocalNow();
  char buf[64];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %08X ", t.year, t.month, t.day, s.appHandle);
  return buf + s.versionText + " ";
}

std::string ExceptLogLine(const std::exception& e) {
  plat::DateTime t = plat::LocalNow();
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", t.hour, t.minute, t.second);
  return std::string(buf) + "  " + ClassNameOf(e) + "  " + e.what();
}

// ---- TRefreshThread

TRefreshThread::TRefreshThread(bool suspended, BatchCode code, void* data, const ExceptLogSettings& log)
    : code_(code), data_(data), log_(OpenExceptLog(log, "RefshTask Except.log")) {
  InitMainThreadCalls();
  if (!code_) WriteDailyLog("TRefreshThread.Create 刷新过程初始化失败");
  if (!suspended) Resume();
}

TRefreshThread::~TRefreshThread() {
  thread_.Terminate();
  thread_.WaitFor(-1);
  for (TISO8583Package* p : list_)
    if (p) p->Recycle();
}

void TRefreshThread::Resume() {
  // Without a callback the thread never starts, and packages added stay in list_ until the
  // destructor recycles them.
  if (code_) thread_.Start([this](plat::WorkerThread& self) { Execute(self); });
}

// Takes over the package. Clearing handed_ under the same lock tells Execute that a new batch is
// waiting.
void TRefreshThread::AddPackage(TISO8583Package* pkg) {
  std::lock_guard hold(lock_);
  list_.push_back(pkg);
  handed_ = false;
}

void TRefreshThread::Execute(plat::WorkerThread& self) {
  while (!self.Terminated()) {
    bool waiting;
    {
      // Released before SynchronizeWithMain, because the function passed there takes the same
      // lock.
      std::lock_guard hold(lock_);
      waiting = !handed_;
    }
    if (waiting) {
      SynchronizeWithMain([this] {
        std::lock_guard hold(lock_);
        std::vector<TISO8583Package*> batch;
        batch.swap(list_);
        // Set before the callback runs, so a batch whose callback throws is not offered again.
        handed_ = true;
        try {
          code_(data_, batch);   // owns every package of the batch from here on
        } catch (const std::exception& e) {
          WriteExcept(log_.get(), e);
        }
      });
    }
    // One hand-over per period at most: packages arriving meanwhile go in the next batch.
    self.SleepUnlessTerminated(period_);
  }
}

// ---- TRefThread

TRefThread::TRefThread(bool suspended, const ExceptLogSettings& log, std::string name)
    : log_(OpenExceptLog(log, "RefshMarket Except.log")), thread_(std::move(name)) {
  InitMainThreadCalls();
  if (!suspended) Resume();
}

TRefThread::~TRefThread() {
  thread_.Terminate();
  thread_.WaitFor(-1);
}

void TRefThread::Resume() {
  thread_.Start([this](plat::WorkerThread& self) { Execute(self); });
}

void TRefThread::AddCall(std::intptr_t argument, TaskCode code, void* data) {
  std::lock_guard hold(lock_);
  calls_.push_back(Call{code, data, argument});
}

void TRefThread::Execute(plat::WorkerThread& self) {
  while (!self.Terminated()) {
    SynchronizeWithMain([this] {
      // Held for the whole round: AddCall from another thread waits until it ends, and a call that
      // registers another needs a lock its own thread can take again.
      std::lock_guard hold(lock_);
      // By index: a call may register another, which then runs in this round too.
      for (std::size_t i = 0; i < calls_.size(); ++i) {
        // Copied because a call that registers another can make the vector reallocate and leave a
        // reference dangling.
        const Call c = calls_[i];
        try {
          c.code(c.data, c.argument);
        } catch (const std::exception& e) {
          WriteExcept(log_.get(), e);
        }
      }
      // Otherwise the calls stay registered and run again every period.
      if (freeAfterCall_) calls_.clear();
    });
    if (self.SleepUnlessTerminated(period_)) break;
  }
}

// ---- TUpdateQuoteThread

namespace {
constexpr int kChainFid = 4;
}

TUpdateQuoteThread::TUpdateQuoteThread(std::function<void(TISO8583Package&)> apply) : apply_(std::move(apply)) {
  InitMainThreadCalls();
  queue_.SetTimeout(10000);
  thread_.Start([this](plat::WorkerThread& self) { Execute(self); });
}

TUpdateQuoteThread::~TUpdateQuoteThread() {
  thread_.Terminate();
  queue_.PushBack(nullptr);   // wakes the pop at once
  thread_.WaitFor(-1);
  // The thread has ended, so the leftovers are recycled here, with no wait in the pops.
  queue_.SetTimeout(0);
  while (queue_.HasItems())
    if (TISO8583Package* p = queue_.PopFront()) p->Recycle();
}

// True means the package was taken, queued or already recycled, and the caller must not use it
// again; false leaves it with the caller.
bool TUpdateQuoteThread::BeforeReceive(TISO8583Package* pkg, TCommCorvane* /*connection*/) {
  if (!pkg || pkg->group != 3) return false;
  // The top four of the 16 low bits are ignored: 0x8013 counts as 0x013.
  unsigned base = pkg->protocol & 0x0FFFu;
  if (base != 0x011 && base != 0x013) return false;
  if (pkg->FChar(kChainFid) == '2') {
    pkg->Recycle();   // closes a reply chain, carries no quote
    return true;
  }
  queue_.PushBack(pkg);
  return true;
}

// Catches everything, so one bad package neither stops the rest of the queue nor misses its
// Recycle. The log text is made first, while the package is still held.
void TUpdateQuoteThread::ApplyOne(TISO8583Package* pkg) {
  try {
    if (apply_) apply_(*pkg);
  } catch (const std::exception& e) {
    WriteDailyLog(e, "TUpdateQuoteThread.Execute " + pkg->ToString());
  } catch (...) {
    WriteDailyLog("TUpdateQuoteThread.Execute " + pkg->ToString());
  }
  pkg->Recycle();
}

void TUpdateQuoteThread::Execute(plat::WorkerThread& self) {
  while (!self.Terminated()) {
    TISO8583Package* first = queue_.PopFront();
    if (!first) continue;
    // The stop may have come during the wait; the package is then recycled without another
    // hand-over.
    if (self.Terminated()) {
      first->Recycle();
      return;
    }
    SynchronizeWithMain([this, first] {
      ApplyOne(first);
      // Only this thread pops, so a queue with items hands one over without waiting.
      while (queue_.HasItems())
        if (TISO8583Package* p = queue_.PopFront()) ApplyOne(p);
    });
  }
}

}  // namespace corvord
