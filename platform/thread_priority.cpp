#include "platform/thread_priority.h"

#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace plat {

namespace {

// Nice offsets from the process's own value, Idle (unused: the idle policy) to TimeCritical.
constexpr int kNiceOffset[7] = {19, 6, 3, 0, -3, -6, -10};

// The process's nice value (its first thread's); the calling thread's when that cannot be read.
int ProcessNice() {
  errno = 0;
  const int nice = getpriority(PRIO_PROCESS, static_cast<id_t>(getpid()));
  return errno == 0 ? nice : 0;
}

// The calling thread's own nice value (on this system nice is per thread).
int ThreadNice() {
  errno = 0;
  const int nice = getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
  return errno == 0 ? nice : 0;
}

int Policy() {
  int policy = SCHED_OTHER;
  sched_param p{};
  pthread_getschedparam(pthread_self(), &policy, &p);
  return policy;
}

}  // namespace

bool SetCurrentThreadIdle() {
  sched_param param{};
  param.sched_priority = 0;
  return pthread_setschedparam(pthread_self(), SCHED_IDLE, &param) == 0;
}

bool SetCurrentThreadPriority(ThreadPriority priority) {
  const int index = static_cast<int>(priority);
  if (index < 0 || index > 6) return false;
  if (priority == ThreadPriority::Idle) return Policy() == SCHED_IDLE || SetCurrentThreadIdle();
  if (Policy() != SCHED_OTHER) {
    sched_param param{};
    if (pthread_setschedparam(pthread_self(), SCHED_OTHER, &param) != 0) return false;
  }
  const int nice = ProcessNice() + kNiceOffset[index];
  if (ThreadNice() == nice) return true;
  return setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), nice) == 0;
}

ThreadPriority CurrentThreadPriority() {
  if (Policy() == SCHED_IDLE) return ThreadPriority::Idle;
  const int offset = ThreadNice() - ProcessNice();
  int best = 1;
  for (int i = 2; i < 7; ++i)
    if (std::abs(kNiceOffset[i] - offset) < std::abs(kNiceOffset[best] - offset)) best = i;
  return static_cast<ThreadPriority>(best);
}

}  // namespace plat
