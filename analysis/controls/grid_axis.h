// One axis of a grid, its columns or its rows: the sizes, the fixed ones before the scrolling
// ones, the lines right of or below each, and where each lies from the first one in view.
#pragma once

#include <vector>

namespace zenterm {

class TGridAxis {
 public:
  TGridAxis(int count, int defaultSize) : sizes_(static_cast<std::size_t>(count), defaultSize), default_(defaultSize) {}

  int Count() const { return static_cast<int>(sizes_.size()); }
  // Grows with the default size or shrinks; fewer fixed ones when they would take all.
  void SetCount(int n);
  int Fixed() const { return fixed_; }
  void SetFixed(int n) { fixed_ = n; }
  int DefaultSize() const { return default_; }
  void SetDefaultSize(int s);   // also sets every one
  // The size of one; the default size outside the axis.
  int Size(int i) const;
  void SetSize(int i, int s) { sizes_[static_cast<std::size_t>(i)] = s; }
  // The line after one: fixedLine after the fixed ones, line after the others.
  int Line(int i) const { return i < fixed_ ? fixedLine_ : line_; }
  void SetLines(int fixedLine, int line) {
    fixedLine_ = fixedLine;
    line_ = line;
  }
  void Move(int from, int to);

  // What the fixed ones take with their lines; what all take.
  int FixedExtent() const;
  int Extent() const;
  // The first scrolling one from which the ones up to last fit beside the fixed ones in room.
  int FirstToShow(int last, int room) const;
  // The last first one: the one from which the last shows.
  int MaxFirst(int room) const { return FirstToShow(Count() - 1, room); }
  // The first one in view after a move to current: kept while current shows, else current in
  // view at the start or the end.
  int Follow(int first, int current, int visible, int room) const;
  // How many, from first, fit whole beside the fixed ones.
  int VisibleCount(int first, int room) const;
  // Where one starts with first in view; false when it is out of view.
  bool Start(int index, int first, int room, int& from) const;
  // The one at p with first in view, or -1.
  int Locate(int p, int first, int room) const;
  // The one whose far edge lies within zone of p with first in view, or -1.
  int EdgeNear(int p, int first, int room, int zone) const;

 private:
  std::vector<int> sizes_;
  int default_;
  int fixed_ = 1;
  int fixedLine_ = 1;
  int line_ = 1;
};

}  // namespace zenterm
