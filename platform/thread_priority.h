// Stands in for the platform's thread priorities (SetThreadPriority, THREAD_PRIORITY_IDLE).
#pragma once

namespace plat {

// Lets the calling thread run only when nothing else wants the processor. False when the
// system refused; the thread then keeps its priority.
bool SetCurrentThreadIdle();

}  // namespace plat
