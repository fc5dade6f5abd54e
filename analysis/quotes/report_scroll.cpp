// The quote list's own scroll bars: the row bar at the view's right edge and the column bar at
// the right end of the tab strip, each shown only while something is hidden, and their moves.
#include <algorithm>

#include "analysis/quotes/report.h"
#include "analysis/shell/page_frame.h"
#include "platform/messages.h"

namespace zenterm {

namespace {
constexpr int kToolPanelHeight = 19;
constexpr int kColumnBarWidth = 60;
constexpr int kRowBarWidth = 18;
constexpr int kRowBarTop = 15;   // the small panel above the row bar
}  // namespace

// The row bar: while the user holds it, top-row changes ask for no subscription; the release
// asks once.
class ReportRowBar : public TScrollBar {
 public:
  ReportRowBar(QWidget* parent, std::function<void()> released) : TScrollBar(parent), released_(std::move(released)) {
    SetKind(sbVertical);
  }
  plat::LRESULT WndProc(plat::HWND hwnd, plat::UINT msg, plat::WPARAM wParam, plat::LPARAM lParam) override {
    if (msg == plat::WM_LBUTTONDOWN) KeyScrollActive = true;
    if (msg == plat::WM_CAPTURECHANGED && static_cast<plat::HWND>(lParam) != hwnd && KeyScrollActive) {
      KeyScrollActive = false;
      if (released_) released_();
    }
    return TScrollBar::WndProc(hwnd, msg, wParam, lParam);
  }

 private:
  std::function<void()> released_;
};

void TReport::BuildScrollBars() {
  DrawGrid1->SetScrollBars(ssNone);
  ScrollBar1 = std::make_unique<TScrollBar>(this);
  ScrollBar1->SetKind(sbHorizontal);
  ScrollBar1->OnScroll = [this](TObject*, TScrollCode code, int& pos) { ScrollBar1Scroll(code, pos); };
  ScrollBar2 = std::make_unique<ReportRowBar>(this, [this] { Subscribe(); });
  ScrollBar2->OnScroll = [this](TObject*, TScrollCode code, int& pos) { ScrollBar2Scroll(code, pos); };
  ScrollBar1->hide();
  ScrollBar2->hide();
}

void TReport::LayOut() {
  if (!DrawGrid1) return;
  plat::RECT client;
  plat::GetClientRect(Handle(), client);
  const int w = client.right, h = std::max(0, static_cast<int>(client.bottom) - kToolPanelHeight);
  const bool rows = ScrollBar2 && !ScrollBar2->isHidden();
  const bool cols = ScrollBar1 && !ScrollBar1->isHidden();
  DrawGrid1->SetBounds(0, 0, std::max(0, w - (rows ? kRowBarWidth : 0)), h);
  Tabs->SetBounds(0, h, std::max(0, w - (cols ? kColumnBarWidth : 0)), kToolPanelHeight);
  if (ScrollBar1) ScrollBar1->SetBounds(w - kColumnBarWidth, h, kColumnBarWidth, kToolPanelHeight);
  if (ScrollBar2) ScrollBar2->SetBounds(w - kRowBarWidth, kRowBarTop, kRowBarWidth, std::max(0, h - kRowBarTop));
}

void TReport::UpdateVertScrollBar() {
  if (!ScrollBar2) return;
  const int rh = std::max(1, DrawGrid1->DefaultRowHeight());
  const int header = DrawGrid1->RowHeights(0);
  const int page = DrawGrid1->Height() - header;
  const int rows = RowCount();
  // Rows freed at the bottom are filled by moving the top up.
  const int fit = std::max(1, page / rh);
  if (DrawGrid1->TopRow() > 1 && rows - DrawGrid1->TopRow() + 1 < fit) {
    DrawGrid1->SetTopRow(std::max(1, rows - fit + 1));
  }
  const bool show = rows > fit && DrawGrid1->Height() > header;
  if (show == ScrollBar2->isHidden()) {
    ScrollBar2->setVisible(show);
    LayOut();
  }
  if (!show) return;
  const int total = rows * rh;
  int d = page - std::min(page / rh * rh, total);
  if (d == 0) d = page - rh;
  ScrollBar2->SetPageSize(0);
  ScrollBar2->SetParams(0, 0, std::max(0, d + total - 1));
  ScrollBar2->SetPageSize(std::max(0, page));
  ScrollBar2->SetPosition((DrawGrid1->TopRow() - 1) * rh);
}

void TReport::UpdateHorzScrollBar() {
  if (!ScrollBar1) return;
  const int fixed = DrawGrid1->FixedCols();
  const int count = DrawGrid1->ColCount();
  int fixedWidth = 0;
  for (int c = 0; c < fixed; ++c) fixedWidth += DrawGrid1->ColWidths(c);
  const int page = DrawGrid1->Width() - fixedWidth;
  // Scrolled columns come back while the one before still fits beside the visible ones.
  const auto widthFrom = [&](int from) {
    int sum = 0;
    for (int c = from; c < count; ++c) sum += DrawGrid1->ColWidths(c);
    return sum;
  };
  while (DrawGrid1->LeftCol() > fixed && widthFrom(DrawGrid1->LeftCol() - 1) <= page) {
    DrawGrid1->SetLeftCol(DrawGrid1->LeftCol() - 1);
  }
  const bool show = widthFrom(fixed) > page && page > 0;
  if (show == ScrollBar1->isHidden()) {
    ScrollBar1->setVisible(show);
    LayOut();
  }
  if (!show) return;
  int trailing = 0;
  for (int c = count - 1; c >= fixed && trailing + DrawGrid1->ColWidths(c) <= page; --c) trailing += DrawGrid1->ColWidths(c);
  const int slack = trailing > 0 ? page - trailing : page - DrawGrid1->ColWidths(count - 1);
  int before = 0;
  for (int c = fixed; c < DrawGrid1->LeftCol(); ++c) before += DrawGrid1->ColWidths(c);
  ScrollBar1->SetPageSize(0);
  ScrollBar1->SetParams(0, 0, std::max(0, slack + widthFrom(fixed) - 1));
  ScrollBar1->SetPageSize(std::max(0, page));
  ScrollBar1->SetPosition(before);
}

void TReport::ScrollBar2Scroll(TScrollCode code, int& pos) {
  if (code > scTrack) return;
  const int rh = std::max(1, DrawGrid1->DefaultRowHeight());
  const int visible = VisibleRows();
  const int lastTop = std::max(1, RowCount() - visible + 1);
  const int top = DrawGrid1->TopRow();
  int next = top;
  switch (code) {
    case scLineUp: next = top - 1; break;
    case scLineDown: next = top + 1; break;
    case scPageUp: next = top - visible; break;
    case scPageDown: next = top + visible; break;
    default: next = (pos + rh / 2) / rh + 1; break;
  }
  DrawGrid1->SetTopRow(std::clamp(next, 1, lastTop));
  if (code == scTrack) return;
  pos = (DrawGrid1->TopRow() - 1) * rh;
  DrawGrid1->SetFocus();
  Activate();
}

void TReport::ScrollBar1Scroll(TScrollCode code, int& pos) {
  if (code > scTrack) return;
  const int fixed = DrawGrid1->FixedCols();
  const int count = DrawGrid1->ColCount();
  const int left = DrawGrid1->LeftCol();
  int next = left;
  const bool hiddenRight = left + DrawGrid1->VisibleColCount() < count;
  if (code == scLineUp || code == scPageUp) {
    next = std::max(fixed, left - 1);
  } else if (code == scLineDown || code == scPageDown) {
    if (hiddenRight) next = left + 1;
  } else {
    int sum = 0;
    next = count - 1;
    for (int c = fixed; c < count; ++c) {
      if (sum + DrawGrid1->ColWidths(c) / 2 >= pos) {
        next = c;
        break;
      }
      sum += DrawGrid1->ColWidths(c);
    }
  }
  DrawGrid1->SetLeftCol(std::clamp(next, fixed, std::max(fixed, count - 1)));
  if (code == scTrack) return;
  int before = 0;
  for (int c = fixed; c < DrawGrid1->LeftCol(); ++c) before += DrawGrid1->ColWidths(c);
  pos = before;
  DrawGrid1->SetFocus();
  Activate();
}

}  // namespace zenterm
