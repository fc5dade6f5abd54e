/*
 * Passes call records from any posting thread to one worker, which runs them in queue order. A
 * post fills a record from the shared pool, sets its target and queues it; the worker runs the
 * target's ExecuteCall, itself or through the main thread, then gives the record back. The pool is
 * shared by the whole process under its own lock. A call that raises is logged and the next one
 * still runs.
 */
#include "orderclient/comm/serial_calls.h"

#include <mutex>

#include "orderclient/comm/containers.h"
#include "orderclient/comm/daily_log.h"
#include "orderclient/comm/thread_pool.h"
#include "platform/text.h"

namespace corvord {
namespace {

constexpr int kMaxPooled = 2048;
constexpr int kCallsPerRound = 64;

struct CallArgPool {
  CallArgPool() { free.Reserve(1536); }
  std::mutex lock;
  YPtrIntHashSet free;
};

// Never destroyed: workers may free records until the process ends.
CallArgPool& Pool() {
  static CallArgPool* p = new CallArgPool;
  return *p;
}

void Zero(TCallArg& a) {
  for (auto& v : a.Values) v.SetEmpty();
  a.Target = nullptr;
  a.FunType = 0;
  a.FunID = 0;
  a.BeSync = false;
  a.Package = nullptr;
}

std::string ValueText(const FieldValue& v) {
  switch (v.kind()) {
    case FieldKind::Integer: return std::to_string(v.AsInteger());
    case FieldKind::Float: return FloatText(v.AsFloat());
    case FieldKind::Text: return plat::GbkToUtf8(v.AsTextGbk());
    case FieldKind::Cell: return "cell";
    case FieldKind::Empty: break;
  }
  return {};
}

// The daily log's account of a call that raised.
std::string CallText(const TCallArg& a) {
  std::string s = "TSerialCall.DriveCall;\r ClassName=";
  s += a.Target ? a.Target->ClassName() : std::string("nil");
  s += "\r FunType=" + std::to_string(a.FunType);
  s += "\r FunID=" + std::to_string(a.FunID);
  s += std::string("\r BeSync=") + (a.BeSync ? "True" : "False");
  s += "\r Valuse:";
  for (int i = 0; i < TCallArg::kValueCount; ++i)
    if (!a.Values[i].IsEmpty()) s += "[" + std::to_string(i) + "]=" + ValueText(a.Values[i]);
  s += "\r 出现异常：";
  return s;
}

}  // namespace

TCallArg* NewCallArg() {
  CallArgPool& p = Pool();
  {
    // Records are cleared when they are given back, so one taken from the pool is blank already.
    std::lock_guard hold(p.lock);
    if (auto* a = static_cast<TCallArg*>(p.free.First())) {
      p.free.Remove(a);
      return a;
    }
  }
  return new TCallArg;
}

void FreeCallArg(TCallArg* arg) {
  if (!arg) return;
  CallArgPool& p = Pool();
  std::lock_guard hold(p.lock);
  // Must come before the clearing and the pool limit: a record that is already pooled is left as
  // it is, even when the pool is full.
  if (p.free.Contains(arg)) {
    WriteDailyLog("FreeCallArg::重复释放");
    return;
  }
  Zero(*arg);
  // With 2047 pooled this record becomes the 2048th; with 2048 it is deleted.
  if (p.free.Count() >= kMaxPooled) {
    delete arg;
    return;
  }
  p.free.Add(arg);
}

int CallArgPoolCount() {
  CallArgPool& p = Pool();
  std::lock_guard hold(p.lock);
  return p.free.Count();
}

TSerialCallThread::TSerialCallThread(std::string name) : thread_(std::move(name)) {
  InitMainThreadCalls();
  calls_.SetTimeout(1000);
  thread_.Start([this](plat::WorkerThread& self) { DriveCall(self); });
}

TSerialCallThread::~TSerialCallThread() {
  // The flag is set before the null is queued, so the woken worker finds it and leaves its loops
  // instead of waiting again.
  thread_.Terminate();
  calls_.PushBack(nullptr);   // wakes the pop at once
  thread_.WaitFor(-1);
  // The worker has ended, so nothing else pops now. The null queued above may still be here;
  // FreeCallArg ignores it.
  calls_.SetTimeout(0);
  while (calls_.HasItems()) FreeCallArg(calls_.PopFront());
}

void TSerialCallThread::DriveCall(plat::WorkerThread& self) {
  while (!self.Terminated()) {
    int ran = 0;
    TCallArg* a = calls_.PopFront();
    while (a && !self.Terminated()) {
      try {
        if (a->Target) {
          if (a->BeSync) {
            std::exception_ptr failure;
            // The wait lasts until the main thread has run the call, which keeps the calls in
            // order and the captured locals alive. An exception is carried back and rethrown here,
            // so both kinds of call share the handlers below.
            SynchronizeWithMain([a, &failure] {
              try {
                a->Target->ExecuteCall(*a);
              } catch (...) {
                failure = std::current_exception();
              }
            });
            if (failure) std::rethrow_exception(failure);
          } else {
            a->Target->ExecuteCall(*a);
          }
        }
      } catch (const std::exception& e) {
        WriteDailyLog(e, CallText(*a));
      } catch (...) {
        WriteDailyLog(CallText(*a));
      }
      // Only after the handlers, since CallText still reads the record.
      FreeCallArg(a);
      // After the 64th call ran is 64, so nothing is popped and the outer loop starts a new round
      // from 0.
      a = ++ran < kCallsPerRound ? calls_.PopFront() : nullptr;
    }
    // Holds a record only when termination came between its pop and its run; it is freed without
    // running.
    if (a) FreeCallArg(a);
  }
}

void TSerialCall::PostIntCall(std::int32_t funId, std::int64_t value, bool beSync, const FieldValue& extra) {
  TCallArg* a = NewCallArg();
  a->FunType = TCallArg::kFunInt;
  a->FunID = funId;
  a->BeSync = beSync;
  a->Values[0] = FieldValue::Integer(value);
  a->Values[1] = extra;
  PostFunction(a);
}

void TSerialCall::PostPackageCall(std::int32_t funId, TISO8583Package* pkg, bool beSync, const FieldValue& extra) {
  TCallArg* a = NewCallArg();
  a->FunType = TCallArg::kFunPackage;
  a->FunID = funId;
  a->BeSync = beSync;
  a->Package = pkg;
  a->Values[0] = FieldValue::Integer(static_cast<std::int64_t>(reinterpret_cast<std::intptr_t>(pkg)));
  a->Values[1] = extra;
  PostFunction(a);
}

bool TSerialCall::PostFunction(TCallArg* arg) {
  if (!m_Worker) {
    WriteDailyLog("TSerialCall.PostFunction  ==> m_Worker<>nil");
    FreeCallArg(arg);
    return false;
  }
  // Set before queuing, because the worker may run and free the record at once. The caller must
  // not touch it after this call, whatever the result.
  arg->Target = this;
  m_Worker->Post(arg);
  return true;
}

}  // namespace corvord
