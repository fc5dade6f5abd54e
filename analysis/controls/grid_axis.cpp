/*
 * Works out where a grid's columns or rows lie by adding up sizes and lines from the start of the
 * axis. Positions are not stored: the queries walk the sizes again, given the first scrolling
 * index in view and the room in pixels. The fixed ones keep their place however far the view is
 * scrolled, so those between them and first are out of view.
 */
#include "analysis/controls/grid_axis.h"

#include <algorithm>
#include <cstdlib>

namespace zenterm {

void TGridAxis::SetCount(int n) {
  sizes_.resize(static_cast<std::size_t>(n), default_);
  fixed_ = std::min(fixed_, n - 1);
}

void TGridAxis::SetDefaultSize(int s) {
  default_ = s;
  std::fill(sizes_.begin(), sizes_.end(), default_);
}

int TGridAxis::Size(int i) const { return i >= 0 && i < Count() ? sizes_[static_cast<std::size_t>(i)] : default_; }

// The target counts places after the removal: moving 1 to 3 shifts the old 2 and 3 down by one.
void TGridAxis::Move(int from, int to) {
  const int size = sizes_[static_cast<std::size_t>(from)];
  sizes_.erase(sizes_.begin() + from);
  sizes_.insert(sizes_.begin() + to, size);
}

int TGridAxis::FixedExtent() const {
  int e = 0;
  for (int i = 0; i < fixed_; ++i) e += Size(i) + Line(i);
  return e;
}

int TGridAxis::Extent() const {
  int e = FixedExtent();
  for (int i = fixed_; i < Count(); ++i) e += Size(i) + Line(i);
  return e;
}

// Walks back from last, which is counted even when it does not fit. With sizes of 64, lines of 1,
// one fixed and a room of 200, 135 remain: last = 4 uses 65, then 130 with 3, and 195 would be too
// much, so 3 is returned.
int TGridAxis::FirstToShow(int last, int room) const {
  room -= FixedExtent();
  int first = last;
  int used = Size(first) + Line(first);
  while (first - 1 >= fixed_ && used + Size(first - 1) + Line(first - 1) <= room) {
    --first;
    used += Size(first) + Line(first);
  }
  return std::max(first, fixed_);
}

int TGridAxis::Follow(int first, int current, int visible, int room) const {
  if (current < first) return current;
  if (current >= first + std::max(visible, 1)) return FirstToShow(current, room);
  return first;
}

int TGridAxis::VisibleCount(int first, int room) const {
  int p = FixedExtent(), n = 0;
  for (int i = first; i < Count() && p + Size(i) <= room; ++i, ++n) p += Size(i) + Line(i);
  return n;
}

bool TGridAxis::Start(int index, int first, int room, int& from) const {
  if (index < 0 || index >= Count() || (index >= fixed_ && index < first)) return false;
  int p = 0;
  for (int i = 0; i < fixed_ && i < index; ++i) p += Size(i) + Line(i);
  if (index >= fixed_)
    for (int i = first; i < index; ++i) p += Size(i) + Line(i);
  from = p;
  return p < room;
}

int TGridAxis::Locate(int p, int first, int room) const {
  if (p < 0 || p >= room) return -1;
  int pos = 0;
  for (int i = 0; i < fixed_; ++i)
    if (p < (pos += Size(i) + Line(i))) return i;
  for (int i = first; i < Count(); ++i)
    if (p < (pos += Size(i) + Line(i))) return i;
  return -1;
}

int TGridAxis::EdgeNear(int p, int first, int room, int zone) const {
  int pos = 0;
  auto near = [&](int i) {
    pos += Size(i);
    if (std::abs(p - pos) <= zone) return true;
    pos += Line(i);
    return false;
  };
  for (int i = 0; i < fixed_; ++i)
    if (near(i)) return i;
  for (int i = first; i < Count() && pos < room; ++i)
    if (near(i)) return i;
  return -1;
}

}  // namespace zenterm
