// Stands in for the platform's thread priorities (SetThreadPriority, THREAD_PRIORITY_IDLE).
#pragma once

namespace plat {

// Lets the calling thread run only when nothing else wants the processor. False when the
// system refused; the thread then keeps its priority.
bool SetCurrentThreadIdle();

// The seven thread priorities, in their order (Idle 0 .. TimeCritical 6).
enum class ThreadPriority { Idle, Lowest, Lower, Normal, Higher, Highest, TimeCritical };

// Sets the calling thread's priority: Idle is the idle policy, the others nice values around
// the process's own (Normal is the process's). False when the system refused (without the
// privilege a thread can go below Normal but neither above it nor back up), and the thread then
// keeps what it had.
bool SetCurrentThreadPriority(ThreadPriority priority);
// The calling thread's priority: the one whose nice value is nearest to its own.
ThreadPriority CurrentThreadPriority();

}  // namespace plat
