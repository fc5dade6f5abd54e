// The quote list's own scroll bars: the row bar at the view's right edge and the column bar at
// the right end of the tab strip, each shown only while something is hidden, and their moves.
#include <algorithm>

#include "analysis/quotes/report.h"
#include "analysis/quotes/report_scroll_bars.h"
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
  ReportRowBar(QWidget* parent, bool& held, std::function<void()> released)
      : TScrollBar(parent), held_(held), released_(std::move(released)) {
    SetKind(sbVertical);
  }
  plat::LRESULT WndProc(plat::HWND hwnd, plat::UINT msg, plat::WPARAM wParam, plat::LPARAM lParam) override {
    // Raised before the base class handles the press, so the moves that follow already find it
    // set.
    if (msg == plat::WM_LBUTTONDOWN) held_ = true;
    // Capture passing to another window ends the hold, whether by release or interruption. The
    // flag drops before released_ runs, so the callback sees the hold as over.
    if (msg == plat::WM_CAPTURECHANGED && static_cast<plat::HWND>(lParam) != hwnd && held_) {
      held_ = false;
      if (released_) released_();
    }
    return TScrollBar::WndProc(hwnd, msg, wParam, lParam);
  }

 private:
  bool& held_;
  std::function<void()> released_;
};

// The bars are children of parent but owned here, so this object must be destroyed first.
ReportScrollBars::ReportScrollBars(ReportScrollHost& host, TMsgDrawGrid& grid, QWidget* parent, bool& held)
    : host_(host), grid_(grid) {
  grid_.SetScrollBars(ssNone);
  ColumnBar = std::make_unique<TScrollBar>(parent);
  ColumnBar->SetKind(sbHorizontal);
  ColumnBar->OnScroll = [this](TObject*, TScrollCode code, int& pos) { ScrollColumns(code, pos); };
  RowBar = std::make_unique<ReportRowBar>(parent, held, [this] { host_.Subscribe(); });
  RowBar->OnScroll = [this](TObject*, TScrollCode code, int& pos) { ScrollRows(code, pos); };
  ColumnBar->hide();
  RowBar->hide();
}

void TReport::LayOut() {
  if (!Grid || !bars_) return;
  plat::RECT client;
  plat::GetClientRect(Handle(), client);
  const int w = client.right, h = std::max(0, static_cast<int>(client.bottom) - kToolPanelHeight);
  const bool rows = bars_->RowsShown();
  const bool cols = bars_->ColumnsShown();
  Grid->SetBounds(0, 0, std::max(0, w - (rows ? kRowBarWidth : 0)), h);
  Tabs->SetBounds(0, h, std::max(0, w - (cols ? kColumnBarWidth : 0)), kToolPanelHeight);
  bars_->ColumnBar->SetBounds(w - kColumnBarWidth, h, kColumnBarWidth, kToolPanelHeight);
  bars_->RowBar->SetBounds(w - kRowBarWidth, kRowBarTop, kRowBarWidth, std::max(0, h - kRowBarTop));
}

void ReportScrollBars::UpdateRows() {
  const int rh = std::max(1, grid_.DefaultRowHeight());
  const int header = grid_.RowHeights(0);
  const int page = grid_.Height() - header;
  const int rows = host_.RowCount();
  // Rows freed at the bottom are filled by moving the top up.
  const int fit = std::max(1, page / rh);
  // With 20 rows, room for 10 and top row 15, only 6 would be filled, so the top moves to 11.
  if (grid_.TopRow() > 1 && rows - grid_.TopRow() + 1 < fit) {
    grid_.SetTopRow(std::max(1, rows - fit + 1));
  }
  const bool show = rows > fit && grid_.Height() > header;
  // Layout runs only when the bar comes or goes. isHidden tells the bar's own state even while the
  // parent is not shown, where isVisible would be false.
  if (show == RowBar->isHidden()) {
    RowBar->setVisible(show);
    host_.LayOut();
  }
  if (!show) return;
  const int total = rows * rh;
  // Positions are pixels. A page of 205 with 30 rows of 20 holds 10 whole rows and leaves d = 5,
  // so the range ends at 604; less the page plus 1 that is 400, the position of top row 21, the
  // last one needed.
  int d = page - std::min(page / rh * rh, total);
  if (d == 0) d = page - rh;
  RowBar->SetPageSize(0);
  RowBar->SetParams(0, 0, std::max(0, d + total - 1));
  RowBar->SetPageSize(std::max(0, page));
  RowBar->SetPosition((grid_.TopRow() - 1) * rh);
}

void ReportScrollBars::UpdateColumns() {
  const int fixed = grid_.FixedCols();
  const int count = grid_.ColCount();
  int fixedWidth = 0;
  for (int c = 0; c < fixed; ++c) fixedWidth += grid_.ColWidths(c);
  const int page = grid_.Width() - fixedWidth;
  // Scrolled columns come back while the one before still fits beside the visible ones.
  const auto widthFrom = [&](int from) {
    int sum = 0;
    for (int c = from; c < count; ++c) sum += grid_.ColWidths(c);
    return sum;
  };
  while (grid_.LeftCol() > fixed && widthFrom(grid_.LeftCol() - 1) <= page) {
    grid_.SetLeftCol(grid_.LeftCol() - 1);
  }
  const bool show = widthFrom(fixed) > page && page > 0;
  if (show == ColumnBar->isHidden()) {
    ColumnBar->setVisible(show);
    host_.LayOut();
  }
  if (!show) return;
  int trailing = 0;
  // Whole columns that fit at the right end. Five columns of 100 on a page of 250 give trailing
  // 200 and slack 50, so the range ends at 549 and the last position, 549 - 250 + 1 = 300, puts
  // the fourth column first.
  for (int c = count - 1; c >= fixed && trailing + grid_.ColWidths(c) <= page; --c) trailing += grid_.ColWidths(c);
  // When the last column alone is wider than the page, slack is negative and the last position is
  // that column's left edge.
  const int slack = trailing > 0 ? page - trailing : page - grid_.ColWidths(count - 1);
  int before = 0;
  for (int c = fixed; c < grid_.LeftCol(); ++c) before += grid_.ColWidths(c);
  ColumnBar->SetPageSize(0);
  ColumnBar->SetParams(0, 0, std::max(0, slack + widthFrom(fixed) - 1));
  ColumnBar->SetPageSize(std::max(0, page));
  ColumnBar->SetPosition(before);
}

void ReportScrollBars::ScrollRows(TScrollCode code, int& pos) {
  if (code > scTrack) return;
  const int rh = std::max(1, grid_.DefaultRowHeight());
  const int visible = host_.VisibleRows();
  const int lastTop = std::max(1, host_.RowCount() - visible + 1);
  const int top = grid_.TopRow();
  int next = top;
  switch (code) {
    case scLineUp: next = top - 1; break;
    case scLineDown: next = top + 1; break;
    case scPageUp: next = top - visible; break;
    case scPageDown: next = top + visible; break;
    // Rounds to the nearest row: with rows of 20, pos 49 gives top 3 and pos 50 gives top 4.
    default: next = (pos + rh / 2) / rh + 1; break;
  }
  grid_.SetTopRow(std::clamp(next, 1, lastTop));
  // During a drag pos stays the thumb's own; the other moves write back the position of the row
  // actually reached and end with BarMoved.
  if (code == scTrack) return;
  pos = (grid_.TopRow() - 1) * rh;
  host_.BarMoved();
}

void ReportScrollBars::ScrollColumns(TScrollCode code, int& pos) {
  if (code > scTrack) return;
  const int fixed = grid_.FixedCols();
  const int count = grid_.ColCount();
  const int left = grid_.LeftCol();
  int next = left;
  const bool hiddenRight = left + grid_.VisibleColCount() < count;
  if (code == scLineUp || code == scPageUp) {
    next = std::max(fixed, left - 1);
  } else if (code == scLineDown || code == scPageDown) {
    if (hiddenRight) next = left + 1;
  } else {
    int sum = 0;
    next = count - 1;
    for (int c = fixed; c < count; ++c) {
      // Picks the first column whose middle is at or past pos: with columns of 100, pos 50 keeps
      // the first and 51 takes the second. Beyond the last middle the last column stays chosen.
      if (sum + grid_.ColWidths(c) / 2 >= pos) {
        next = c;
        break;
      }
      sum += grid_.ColWidths(c);
    }
  }
  // The upper bound is kept at least fixed because std::clamp needs ordered bounds, even with no
  // scrolling column.
  grid_.SetLeftCol(std::clamp(next, fixed, std::max(fixed, count - 1)));
  if (code == scTrack) return;
  int before = 0;
  for (int c = fixed; c < grid_.LeftCol(); ++c) before += grid_.ColWidths(c);
  pos = before;
  host_.BarMoved();
}

}  // namespace zenterm
