// Serial calls: a target object posts call records (TCallArg) to its worker, which runs them one
// after another, each on the worker or, when asked, on the main thread. Call records come from a
// pool and go back to it after their call; whoever posts a record hands it over.
#pragma once

#include <cstdint>
#include <string>

#include "orderclient/comm/field_package.h"
#include "orderclient/comm/ts_queues.h"
#include "platform/sync.h"

namespace corvord {

class TSerialCall;

// One posted call. FunType 2 carries an integer, 3 a package (in Values[0]); Values[1] is the
// caller's extra value.
struct TCallArg {
  static constexpr int kFunInt = 2;
  static constexpr int kFunPackage = 3;
  static constexpr int kValueCount = 8;

  TSerialCall* Target = nullptr;
  std::int32_t FunType = 0;
  std::int32_t FunID = 0;
  bool BeSync = false;
  FieldValue Values[kValueCount];
  TISO8583Package* Package = nullptr;   // Values[0] of a package call refers to it
};

// A record from the pool, or a new zeroed one.
TCallArg* NewCallArg();
// Clears the record and gives it back; a record already in the pool is logged
// ("FreeCallArg::重复释放") and stays there once. Beyond 2048 pooled records it is freed.
void FreeCallArg(TCallArg* arg);
// Records in the pool now.
int CallArgPoolCount();

// Runs the calls posted to it, one round of at most 64 calls at a time.
class TSerialCallThread {
 public:
  explicit TSerialCallThread(std::string name = "corv-serial");
  // Stops the worker; calls still queued are freed without running.
  ~TSerialCallThread();
  TSerialCallThread(const TSerialCallThread&) = delete;
  TSerialCallThread& operator=(const TSerialCallThread&) = delete;

  void Post(TCallArg* arg) { calls_.PushBack(arg); }

 private:
  void DriveCall(plat::WorkerThread& self);
  TSQueue<TCallArg> calls_;
  plat::WorkerThread thread_;
};

class TSerialCall {
 public:
  explicit TSerialCall(TSerialCallThread* worker) : m_Worker(worker) {}
  virtual ~TSerialCall() = default;
  TSerialCall(const TSerialCall&) = delete;
  TSerialCall& operator=(const TSerialCall&) = delete;

  // The work of one call, on the worker or, with BeSync, on the main thread.
  virtual void ExecuteCall(TCallArg& arg) = 0;
  // For the worker's exception line.
  virtual std::string ClassName() const { return "TSerialCall"; }

  void PostIntCall(std::int32_t funId, std::int64_t value, bool beSync, const FieldValue& extra = {});
  // The package is handed over with the call; ExecuteCall decides what becomes of it.
  void PostPackageCall(std::int32_t funId, TISO8583Package* pkg, bool beSync, const FieldValue& extra = {});
  // Sets the record's target and queues it; false (logged, record freed) without a worker.
  bool PostFunction(TCallArg* arg);

 private:
  TSerialCallThread* m_Worker;
};

}  // namespace corvord
