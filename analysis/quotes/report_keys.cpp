// The quote list's keys and mouse (ReportInput) and the chart its Enter opens.
#include <algorithm>
#include <cstring>

#include "analysis/core/market_data.h"
#include "analysis/core/market_registry.h"
#include "analysis/core/zen_messages.h"
#include "analysis/quotes/report.h"
#include "analysis/quotes/report_input.h"
#include "analysis/quotes/report_tabs.h"
#include "analysis/shell/block_steps.h"
#include "analysis/shell/main_frame.h"
#include "analysis/shell/multi_view_main.h"
#include "analysis/shell/view_navigation.h"
#include "platform/messages.h"
#include "platform/vkeys.h"

namespace zenterm {

namespace {
// Bit of attributes.property that lets PageUp and PageDown jump by product, if the list also meets
// the other conditions in ScrollKeyDown.
constexpr std::uint32_t kPropertyNextProduct = 0x100;
}

void ReportInput::MouseDown(int x, int y, bool left, bool& handled) {
  lastPress_ = {x, y};
  s_.grid.SetFocus();
  const TGridCoord hit = s_.grid.MouseCoord(x, y);
  handled = true;
  // A header press stays unhandled, so the grid can act on it, and a left one leaves nothing for
  // ReleasePress to end.
  if (hit.Y == 0 && hit.X >= 0) {
    if (left) dragState_ = 0;
    handled = false;
    return;
  }
  if (hit.Y < 1 || hit.X < 0) {
    if (left) dragState_ = -1;
    return;
  }
  if (left) dragState_ = 1;
  // The grid can have blank rows below the data; a press there selects nothing but still activates
  // the list.
  if (hit.Y != s_.grid.Row() && hit.Y - 1 < RowCount()) host_.SelectRow(hit.Y, true);
  host_.ActivateList();
}

// Works out a target row and top row first, then applies them to the grid, hands the instrument
// over and repaints. Setting keyScrolling comes before any of this, so code that runs during the
// hand-over can already see it.
void ReportInput::ScrollKeyDown(plat::WPARAM key, bool& handled) {
  handled = true;
  const bool page = key == plat::VK_PRIOR || key == plat::VK_NEXT;
  if (!page && key != plat::VK_UP && key != plat::VK_DOWN) {
    handled = false;
    return;
  }
  s_.keyScrolling = true;
  const int top = s_.grid.TopRow();
  const int old = s_.grid.Row();
  const int rows = RowCount();
  const int visible = host_.VisibleRows();
  int newTop = top;
  int row = old;
  if (key == plat::VK_DOWN) {
    row = RowAfterDown(old, rows);
  } else if (key == plat::VK_UP) {
    row = RowAfterUp(old, rows);
  } else {
    const MarketRegistry& markets = s_.shell.App().Markets();
    const TMarketData* market = s_.currentBlock ? markets.GetMarket(s_.currentBlock->market) : nullptr;
    const int s = s_.model.sortColumn;
    // The product jump needs the property bit, a block whose market has type 2, at least one row,
    // and sorting by column 0, 1 or 9. In other cases the page keys move by screens.
    if ((s_.attributes.property & kPropertyNextProduct) && market && market->info.marketType == 2 && rows > 0 &&
        (s == 0 || s == 1 || s == 9)) {
      std::vector<ProductRow> products;
      products.reserve(static_cast<std::size_t>(rows));
      for (const ReportRow& r : s_.model.rows) {
        const TMarketData* m = markets.GetMarket(r.stock.market);
        ProductRow p;
        if (m && m->nameTable && r.stock.index < m->instrumentCount) {
          const NameTableEntry& e = m->nameTable[r.stock.index];
          p.code.assign(e.code, strnlen(e.code, sizeof e.code));
          if (m->quotes) p.weight = static_cast<double>(m->quotes[r.stock.index].amount) + m->quotes[r.stock.index].volume;
        }
        // A row whose instrument can't be looked up still adds an empty entry, because ProductJump
        // works with indexes that must match the model's rows.
        products.push_back(std::move(p));
      }
      const int chosen = ProductJump(products, old - 1, key == plat::VK_NEXT);
      row = chosen + 1;
      // A target off the screen is brought near the middle: with chosen 40 and 20 visible rows the
      // top becomes 31 and row 41 is selected. Near the start, chosen 4 gives top 1. A target
      // already in view leaves the top alone.
      if (row < top || row >= top + visible) newTop = 1 + std::max(0, chosen - visible / 2);
    } else {
      const PageMove move = key == plat::VK_NEXT ? PageDownMove(top, old, rows, visible) : PageUpMove(top, old, rows, visible);
      newTop = move.topRow;
      row = move.row;
    }
  }
  // The grid's count includes the header, so the last valid row is one less; the inner max keeps
  // the clamp range valid when the grid has only a header.
  s_.grid.SetRow(std::clamp(row, 1, std::max(1, s_.grid.RowCount() - 1)));
  if (newTop != top) s_.grid.SetTopRow(newTop);
  // In an empty list row 1 fails this test, so the current instrument stays as it was and nothing
  // is handed over.
  if (row - 1 < rows) {
    s_.attributes.stock = s_.model.rows[static_cast<std::size_t>(row - 1)].stock;
    host_.HandOver(s_.attributes.stock.Get());
  }
  // With the top unmoved only the old and new rows look different; after a scroll the whole grid
  // does.
  if (s_.grid.TopRow() == top) {
    host_.RepaintRow(old);
    host_.RepaintRow(row);
  } else {
    s_.grid.Invalidate();
  }
}

void ReportInput::KeyDown(plat::WORD& key, TShiftState shift) {
  // Enter, Left and Right are part of tab browsing; another key ends it before being acted on.
  if (key != plat::VK_RETURN && key != plat::VK_LEFT && key != plat::VK_RIGHT) s_.tabs.EndBrowsing();
  switch (key) {
    case plat::VK_RETURN:
      key = 0;
      if (s_.tabs.Browsing()) {
        host_.LoadShownTab();
        return;
      }
      host_.OpenChart();
      return;
    case plat::VK_LEFT:
    case plat::VK_RIGHT: {
      // The direction is read from key, so key may be cleared only afterwards.
      s_.tabs.Browse(key == plat::VK_LEFT);
      key = 0;
      return;
    }
    case plat::VK_ESCAPE:
      key = 0;
      host_.GoBack();
      return;
    case plat::VK_DELETE:
      key = 0;
      host_.RemoveFromBlock();
      return;
    case 'Z':
    case 'z':
      if ((shift & ssAlt) && RowCount() > 0) {
        key = 0;
        // The grid row is clamped to the data rows, as it may be the header or a blank row, and
        // then lowered by one to index the model.
        const int row = std::clamp(s_.grid.Row(), 1, RowCount());
        AddStockToBlock(s_.shell, host_.Owner(), s_.model.rows[static_cast<std::size_t>(row - 1)].stock.Get());
      }
      return;
    default:
      return;
  }
}

void ReportInput::DblClick() {
  // The second press of a double click comes as the double click itself, at the first one's place.
  const TGridCoord hit = s_.grid.MouseCoord(lastPress_.x, lastPress_.y);
  if (hit.Y > 0) {
    // Posted messages wait in the queue, so the keys are handled after this mouse handler has
    // returned.
    plat::PostMessage(s_.grid.Handle(), plat::WM_KEYDOWN, plat::VK_CONTROL, 0);
    plat::PostMessage(s_.grid.Handle(), plat::WM_KEYDOWN, plat::VK_RETURN, 0);
    return;
  }
  if (hit.Y == 0) HeaderDblClick(hit.X);
}

void ReportInput::HeaderDblClick(int col) {
  const int id = ListColumnId(s_.attributes, col);
  // Besides the ids from 30 up, this turns away a column without an id and a list with no loaded
  // tab.
  if (s_.tabs.Loaded() < 0 || id < 0 || id >= 30) return;
  s_.model.resetToTop = true;
  if (id == s_.model.sortColumn) {
    s_.model.descending = !s_.model.descending;
  } else {
    // A newly chosen column keeps the direction of the one before; only a repeat on the same
    // column flips it.
    s_.model.sortColumn = id;
  }
  ++s_.model.SortRequestId;
  host_.RefreshSort(true);
  if (id == 0 || id == 1 || id == 9 || !host_.SortRequests()) s_.grid.Repaint();
}

int ReportInput::RowCount() const { return static_cast<int>(s_.model.rows.size()); }

bool ReportInput::ReleasePress() {
  // A press outside the cells, state -1, counts as handled too, so only state 0 returns false.
  if (dragState_ == 0) return false;
  dragState_ = 0;
  return true;
}

void ReportInput::MouseMove(TShiftState shift) {
  if ((shift & ssLeft) && dragState_ == 1) {
    StartDrag();
    dragState_ = 0;
  }
}

// Takes the instrument from the selected row before PrepareHandover runs, so that the new view
// gets this row and not an earlier one. The header, a blank row or a list without a page does
// nothing.
void TReport::OpenChart() {
  if (RowCount() == 0 || Grid->Row() < 1 || Grid->Row() > RowCount() || !ownerPage) return;
  attributes.stock = model_.rows[static_cast<std::size_t>(Grid->Row() - 1)].stock;
  TMFrame* frame = Frame();
  const int kind = !frame || frame->menu.trendFirst ? kViewTrend : kViewKLine;
  VIEW_ATTR_12 attr;
  RowList* made = PrepareHandover(*this, kind, false, true, attr);
  if (loadedTab >= 0) attr.currentBlock = tabBlocks[loadedTab];
  // The last field carries the address of the local attr as an integer, so it is valid only until
  // this method returns.
  const ShowCommand show{attr.stock.Get(), static_cast<int>(attr.currentBlock), reinterpret_cast<std::intptr_t>(&attr)};
  bool reused = false;
  TMultiViewMain& page = *ownerPage;
  BringUpView(page, attr, false, &show, reused);
  DropUnusedRowList(made);
}

}  // namespace zenterm
