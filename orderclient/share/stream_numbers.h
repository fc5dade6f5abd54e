// The highest stream numbers of orders, fills and closes seen so far, from which the queries
// after a restart resume: the current ones and those the local record files started with.
#pragma once

#include <cstdint>

namespace corvord {

enum StreamKind { kStreamOrders = 0, kStreamFills = 1, kStreamCloses = 2 };

class TStreamNo {
 public:
  // Raise the value of the kind to n when n is larger; never lower it. Kinds outside 0-2 are
  // ignored (and read as 0).
  void NoteLastNo(int kind, std::int32_t n);
  void NoteInitNo(int kind, std::int32_t n);
  std::int32_t GetLastNo(int kind) const;
  std::int32_t GetInitNo(int kind) const;

 private:
  std::int32_t last_[3] = {0, 0, 0};
  std::int32_t init_[3] = {0, 0, 0};
};

}  // namespace corvord
