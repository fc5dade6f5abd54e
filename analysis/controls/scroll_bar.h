// The class library's scroll bar control with the behaviour of the native one: arrow buttons and
// page areas that repeat while held, a thumb that can be dragged, the keyboard, and OnScroll and
// OnChange as the position moves. It also tells a parent that is not one of our controls with
// WM_HSCROLL / WM_VSCROLL.
#pragma once

#include "analysis/controls/win_control.h"

namespace zenterm {

enum TScrollBarKind { sbHorizontal, sbVertical };
enum TScrollCode { scLineUp, scLineDown, scPageUp, scPageDown, scPosition, scTrack, scTop, scBottom, scEndScroll };
using TScrollEvent = std::function<void(TObject* Sender, TScrollCode ScrollCode, int& ScrollPos)>;

class TScrollBar : public TWinControl {
 public:
  explicit TScrollBar(QWidget* parent = nullptr, std::string_view className = "TScrollBar");

  TScrollBarKind Kind() const { return kind_; }
  void SetKind(TScrollBarKind kind);
  int Min() const { return min_; }
  int Max() const { return max_; }
  int Position() const { return position_; }
  int PageSize() const { return pageSize_; }
  void SetMin(int v) { SetParams(position_, v, max_); }
  void SetMax(int v) { SetParams(position_, min_, v); }
  void SetPosition(int v) { SetParams(v, min_, max_); }
  void SetPageSize(int v);
  void SetParams(int position, int min, int max);
  int SmallChange() const { return smallChange_; }
  void SetSmallChange(int v) { smallChange_ = v; }
  int LargeChange() const { return largeChange_; }
  void SetLargeChange(int v) { largeChange_ = v; }

  TScrollEvent OnScroll;
  TNotifyEvent OnChange;

  plat::LRESULT WndProc(plat::HWND hwnd, plat::UINT msg, plat::WPARAM wParam, plat::LPARAM lParam) override;

  // Layout along the bar: the two arrow buttons and the thumb, in client coordinates.
  plat::RECT ArrowRect(bool first) const;
  plat::RECT ThumbRect() const;

 protected:
  void PaintWindow(plat::HDC dc) override;
  // The scroll request as the native control reports it: moves the position.
  void DoScroll(TScrollCode code, int trackPos);
  virtual void Scroll(TScrollCode code, int& pos);

 private:
  enum class Part { None, FirstArrow, SecondArrow, PageBefore, PageAfter, Thumb };
  Part HitPart(int x, int y) const;
  void Press(plat::HWND hwnd, int x, int y);
  void DragThumb(int x, int y);
  int Along(int x, int y) const { return kind_ == sbHorizontal ? x : y; }
  int Length() const;
  int Breadth() const;
  int ArrowLength() const;
  void ThumbSpan(int pos, int& start, int& size) const;
  int MaxPosition() const;
  void Fire(Part part);
  void EndTracking();

  TScrollBarKind kind_ = sbHorizontal;
  int min_ = 0, max_ = 100, position_ = 0, pageSize_ = 0;
  int smallChange_ = 1, largeChange_ = 1;
  Part held_ = Part::None;
  bool heldInside_ = false;
  int dragOffset_ = 0;
  int trackPos_ = 0;
  plat::POINT lastMouse_{};   // where the pointer was last seen, for the repeats
};

}  // namespace zenterm
