// One slot for a test's answering function (message boxes, popups, dialogs), safe to read from
// any thread (not for callers outside the platform).
#pragma once

#include <mutex>
#include <utility>

namespace plat::detail {

template <typename Fn>
class ResponderSlot {
 public:
  Fn Get() const {
    std::lock_guard lock(m_);
    return fn_;
  }
  // Returns the previous one.
  Fn Set(Fn fn) {
    std::lock_guard lock(m_);
    std::swap(fn_, fn);
    return fn;
  }

 private:
  mutable std::mutex m_;
  Fn fn_;
};

}  // namespace plat::detail
