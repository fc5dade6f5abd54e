// The quote list's keyboard and mouse: row and page moves with wrap-around, the product jump of
// futures lists, browsing the tabs with Left and Right, Enter into a chart, header sorting and
// the selection under the mouse.
#include <algorithm>
#include <cstring>

#include "analysis/core/market_data.h"
#include "analysis/core/market_registry.h"
#include "analysis/core/zen_messages.h"
#include "analysis/quotes/report.h"
#include "analysis/shell/block_steps.h"
#include "analysis/shell/main_frame.h"
#include "analysis/shell/multi_view_main.h"
#include "analysis/shell/view_navigation.h"
#include "platform/messages.h"
#include "platform/vkeys.h"

namespace zenterm {

bool KeyScrollActive = false;

namespace {
constexpr std::uint32_t kPropertyNextProduct = 0x100;
}

void TReport::MouseSelect(int x, int y, bool left, bool& handled) {
  lastPress_ = {x, y};
  Grid->SetFocus();
  const TGridCoord hit = Grid->MouseCoord(x, y);
  handled = true;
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
  if (hit.Y != Grid->Row() && hit.Y - 1 < RowCount()) SelectGridRow(hit.Y, true);
  Activate();
}

void TReport::EndTabBrowsing() {
  if (loadedTab < 0 || Tabs->TabIndex() == loadedTab) return;
  const TNotifyEvent change = Tabs->OnChange;
  Tabs->OnChange = nullptr;
  Tabs->SetTabIndex(loadedTab);
  Tabs->OnChange = change;
  Tabs->SetSelectedColor(clBtnFace);
}

void TReport::GridScrollKeyDown(plat::WPARAM key, bool& handled) {
  handled = true;
  const bool page = key == plat::VK_PRIOR || key == plat::VK_NEXT;
  if (!page && key != plat::VK_UP && key != plat::VK_DOWN) {
    handled = false;
    return;
  }
  KeyScrollActive = true;
  const int top = Grid->TopRow();
  const int old = Grid->Row();
  const int rows = RowCount();
  const int visible = VisibleRows();
  int newTop = top;
  int row = old;
  if (key == plat::VK_DOWN) {
    row = RowAfterDown(old, rows);
  } else if (key == plat::VK_UP) {
    row = RowAfterUp(old, rows);
  } else {
    const TMarketData* market = currentBlock ? GetMarket(currentBlock->market) : nullptr;
    const int s = model_.sortColumn;
    if ((attributes.property & kPropertyNextProduct) && market && market->info.marketType == 2 && rows > 0 &&
        (s == 0 || s == 1 || s == 9)) {
      std::vector<ProductRow> products;
      products.reserve(static_cast<std::size_t>(rows));
      for (const ReportRow& r : model_.rows) {
        const TMarketData* m = GetMarket(r.stock.market);
        ProductRow p;
        if (m && m->nameTable && r.stock.index < m->instrumentCount) {
          const NameTableEntry& e = m->nameTable[r.stock.index];
          p.code.assign(e.code, strnlen(e.code, sizeof e.code));
          if (m->quotes) p.weight = static_cast<double>(m->quotes[r.stock.index].amount) + m->quotes[r.stock.index].volume;
        }
        products.push_back(std::move(p));
      }
      const int chosen = ProductJump(products, old - 1, key == plat::VK_NEXT);
      row = chosen + 1;
      if (row < top || row >= top + visible) newTop = 1 + std::max(0, chosen - visible / 2);
    } else {
      const PageMove move = key == plat::VK_NEXT ? PageDownMove(top, old, rows, visible) : PageUpMove(top, old, rows, visible);
      newTop = move.topRow;
      row = move.row;
    }
  }
  Grid->SetRow(std::clamp(row, 1, std::max(1, Grid->RowCount() - 1)));
  if (newTop != top) Grid->SetTopRow(newTop);
  if (row - 1 < rows) {
    attributes.stock = model_.rows[static_cast<std::size_t>(row - 1)].stock;
    HandToTrading(attributes.stock.Get());
  }
  if (Grid->TopRow() == top) {
    RepaintRow(old);
    RepaintRow(row);
  } else {
    Grid->Invalidate();
  }
}

void TReport::OpenChart() {
  if (RowCount() == 0 || Grid->Row() < 1 || Grid->Row() > RowCount() || !ownerPage) return;
  attributes.stock = model_.rows[static_cast<std::size_t>(Grid->Row() - 1)].stock;
  TMFrame* frame = MainFrame();
  const int kind = !frame || frame->menu.trendFirst ? kViewTrend : kViewKLine;
  VIEW_ATTR_12 attr;
  RowList* made = PrepareHandover(*this, kind, false, true, attr);
  if (loadedTab >= 0) attr.currentBlock = tabBlocks[loadedTab];
  const ShowCommand show{attr.stock.Get(), static_cast<int>(attr.currentBlock), reinterpret_cast<std::intptr_t>(&attr)};
  bool reused = false;
  TMultiViewMain& page = *ownerPage;
  BringUpView(page, attr, false, &show, reused);
  DropUnusedRowList(made);
}

void TReport::GridKeyDown(plat::WORD& key, TShiftState shift) {
  if (key != plat::VK_RETURN && key != plat::VK_LEFT && key != plat::VK_RIGHT) EndTabBrowsing();
  switch (key) {
    case plat::VK_RETURN:
      key = 0;
      if (loadedTab >= 0 && Tabs->TabIndex() != loadedTab) {
        TabsChange(Tabs.get());
        return;
      }
      OpenChart();
      return;
    case plat::VK_LEFT:
    case plat::VK_RIGHT: {
      const int shown = Tabs->TabIndex();
      const int next = key == plat::VK_LEFT ? std::max(0, shown - 1) : std::min(tabCount - 1, shown + 1);
      const TNotifyEvent change = Tabs->OnChange;
      Tabs->OnChange = nullptr;
      if (next >= 0) Tabs->SetTabIndex(next);
      Tabs->OnChange = change;
      Tabs->SetSelectedColor(Tabs->TabIndex() == loadedTab ? clBtnFace : clTeal);
      key = 0;
      return;
    }
    case plat::VK_ESCAPE:
      key = 0;
      if (ownerPage) plat::PostMessage(ownerPage->Handle(), WM_PANE_BACK, 0, reinterpret_cast<plat::LPARAM>(this));
      return;
    case plat::VK_DELETE:
      key = 0;
      RemoveFromBlock();
      return;
    case 'Z':
    case 'z':
      if ((shift & ssAlt) && RowCount() > 0) {
        key = 0;
        const int row = std::clamp(Grid->Row(), 1, RowCount());
        AddStockToBlock(Handle(), model_.rows[static_cast<std::size_t>(row - 1)].stock.Get());
      }
      return;
    default:
      return;
  }
}

void TReport::GridDblClick() {
  // The second press of a double click comes as the double click itself, at the first one's place.
  const TGridCoord hit = Grid->MouseCoord(lastPress_.x, lastPress_.y);
  if (hit.Y > 0) {
    plat::PostMessage(Grid->Handle(), plat::WM_KEYDOWN, plat::VK_CONTROL, 0);
    plat::PostMessage(Grid->Handle(), plat::WM_KEYDOWN, plat::VK_RETURN, 0);
    return;
  }
  if (hit.Y == 0) HeaderDblClick(hit.X);
}

void TReport::HeaderDblClick(int col) {
  const int id = ListColumnId(attributes, col);
  if (loadedTab < 0 || id < 0 || id >= 30) return;
  model_.resetToTop = true;
  if (id == model_.sortColumn) {
    model_.descending = !model_.descending;
  } else {
    model_.sortColumn = id;
  }
  ++model_.SortRequestId;
  RefreshSort(true);
  if (id == 0 || id == 1 || id == 9 || !NormalSortRequests()) Grid->Repaint();
}

}  // namespace zenterm
