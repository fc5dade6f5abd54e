/*
 * Keeps a row of titles with at most one selected, and turns clicks into selection changes.
 * Painting and hit testing both take their positions from Edges, which measures the titles anew on
 * each call, so a tab is hit exactly where it is drawn. A left press goes through TabAt to
 * SetTabIndex, the one place that runs OnChange; inserting, deleting and clearing adjust the index
 * silently.
 */
#include "analysis/controls/tab_set.h"

#include <algorithm>

namespace zenterm {

using namespace plat;

namespace {
constexpr int kTabPadding = 6;
}

TTabSet::TTabSet(QWidget* parent) : TWinControl(parent, "TTabSet") {
  StoreColor(clBtnFace);
  resize(185, 21);
}

void TTabSet::Add(std::string_view title) { Insert(Count(), title); }

void TTabSet::Insert(int i, std::string_view title) {
  i = std::clamp(i, 0, Count());
  tabs_.insert(tabs_.begin() + i, std::string(title));
  // A tab put at or before the selected one pushes it right: with index 1, inserting at 0 or 1
  // gives 2. No selection (-1) stays as it is.
  if (index_ >= i && index_ >= 0) ++index_;
  Invalidate();
}

void TTabSet::Delete(int i) {
  if (i < 0 || i >= Count()) return;
  // Deleting the last of three tabs while it is selected takes the index from 2 to 1; deleting a
  // sole selected tab gives -1.
  tabs_.erase(tabs_.begin() + i);
  // The selection stays on the same title, or moves left when that title went.
  if (index_ > i || index_ >= Count()) --index_;
  Invalidate();
}

void TTabSet::SetTitle(int i, std::string_view title) {
  if (i < 0 || i >= Count()) return;
  tabs_[static_cast<std::size_t>(i)] = std::string(title);
  Invalidate();
}

void TTabSet::Clear() {
  tabs_.clear();
  index_ = -1;
  Invalidate();
}

void TTabSet::SetTabIndex(int i) {
  if (i < -1 || i >= Count() || i == index_) return;
  index_ = i;
  Invalidate();
  // The index is stored first, so the handler reads the new selection.
  if (OnChange) OnChange(this);
}

void TTabSet::SetSelectedColor(TColor c) {
  if (c == selectedColor_) return;
  selectedColor_ = c;
  Invalidate();
}

std::vector<int> TTabSet::Edges() const {
  std::vector<int> edges;
  edges.reserve(tabs_.size() + 1);
  int x = endMargin_;
  HDC dc = HandleCreated() ? GetDC(Handle()) : nullptr;
  HGDIOBJ old = dc ? SelectObject(dc, Font().Handle()) : nullptr;
  for (const std::string& t : tabs_) {
    edges.push_back(x);
    // Without a window there is no font to measure with, so six pixels per byte stand in. With the
    // default margin of 5, "AB" then spans 5 to 5 + 12 + 12 = 29.
    SIZE size{static_cast<int>(t.size()) * 6, 12};
    if (dc) GetTextExtentPoint32(dc, t, size);
    x += size.cx + 2 * kTabPadding;
  }
  edges.push_back(x);
  if (dc) {
    SelectObject(dc, old);
    ReleaseDC(Handle(), dc);
  }
  return edges;
}

int TTabSet::TabAt(int x, int y) const {
  if (y < 0 || y >= Height()) return -1;
  const std::vector<int> edges = Edges();
  for (int i = 0; i < Count(); ++i) {
    // The right edge is excluded, so a shared edge belongs to the tab on its right.
    if (x >= edges[static_cast<std::size_t>(i)] && x < edges[static_cast<std::size_t>(i) + 1]) return i;
  }
  return -1;
}

void TTabSet::PaintWindow(HDC dc) {
  const RECT client = ClientRect();
  FillSolid(dc, client, Color());
  const std::vector<int> edges = Edges();
  HGDIOBJ old = SelectObject(dc, Font().Handle());
  SetBkMode(dc, TRANSPARENT);
  for (int i = 0; i < Count(); ++i) {
    const RECT r{edges[static_cast<std::size_t>(i)], client.top, edges[static_cast<std::size_t>(i) + 1],
                 client.bottom - 1};
    if (i == index_) FillSolid(dc, r, selectedColor_);
    FrameSolid(dc, r, clGray);
    SetTextColor(dc, ColorToRGB(Font().Color()));
    // DrawText gets a copy because it takes a rectangle it may modify.
    RECT text = r;
    DrawText(dc, tabs_[static_cast<std::size_t>(i)], text, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  }
  SelectObject(dc, old);
}

void TTabSet::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  if (button == mbLeft) {
    const int i = TabAt(x, y);
    if (i >= 0) SetTabIndex(i);
  }
  // The inherited handling follows the selection, so whatever it runs sees the new tab.
  TWinControl::MouseDown(button, shift, x, y);
}

}  // namespace zenterm
