// A strip of flat tabs at the foot of a window (VCL's TTabSet): the titles, the selected tab
// painted in SelectedColor, and OnChange when the selection moves. Setting OnChange to nothing
// selects a tab without the owner hearing of it, as the lists do while the user browses.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "analysis/controls/win_control.h"

namespace zenterm {

class TTabSet : public TWinControl {
 public:
  explicit TTabSet(QWidget* parent = nullptr);

  int Count() const { return static_cast<int>(tabs_.size()); }
  const std::string& Title(int i) const { return tabs_[static_cast<std::size_t>(i)]; }
  void Add(std::string_view title);
  void Insert(int i, std::string_view title);
  void Delete(int i);
  void SetTitle(int i, std::string_view title);
  void Clear();

  // -1: none. Selecting runs OnChange when it is set and the index differs.
  int TabIndex() const { return index_; }
  void SetTabIndex(int i);
  TColor SelectedColor() const { return selectedColor_; }
  void SetSelectedColor(TColor c);
  int EndMargin() const { return endMargin_; }
  void SetEndMargin(int m) { endMargin_ = m; }
  // The tab under a client point; -1 when none.
  int TabAt(int x, int y) const;

  TNotifyEvent OnChange;

 protected:
  void PaintWindow(plat::HDC dc) override;
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;

 private:
  // Left edges of the tabs and the right edge of the last, measured with the control's font.
  std::vector<int> Edges() const;

  std::vector<std::string> tabs_;
  int index_ = -1;
  TColor selectedColor_ = clBtnFace;
  int endMargin_ = 5;
};

}  // namespace zenterm
