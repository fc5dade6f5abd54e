// The K-line view's information grid DrawGrid1: the bars as a table instead of the chart, a
// child of the view's window found again by its name, painted cell by cell from the view's bars.
#include <QWidget>
#include <algorithm>

#include "analysis/charts/kline_info_grid.h"
#include "analysis/charts/tech_form_paint.h"
#include "analysis/controls/draw_grid.h"
#include "analysis/core/market_data.h"
#include "analysis/core/market_registry.h"
#include "analysis/core/time_zones.h"
#include "analysis/core/user_settings.h"
#include "analysis/formula/paint/paint_support.h"
#include "analysis/shell/cmd_box.h"
#include "analysis/shell/cell_text.h"
#include "analysis/shell/shell_context.h"
#include "platform/msgwindow.h"
#include "platform/vkeys.h"

namespace zenterm {

namespace {

// InfoGridOf searches by this name and gives it to the grid it creates. Both must use the same
// text, or each creating call would add another grid.
constexpr char kGridName[] = "DrawGrid1";

// Row 0 is the header and row r shows bars[r - 1], so row 1 shows bar 0 and has no previous bar to
// compare its colour with. The background is filled first, and the text is then drawn over it in
// transparent mode.
void DrawInfoCell(TTechForm& view, TDrawGrid& grid, int col, int row, const plat::RECT& rect) {
  plat::HDC dc = grid.Canvas();
  if (!dc) return;
  const UtilSettings& s = view.Shell().App().Settings();
  plat::RECT cell = rect;
  cell.right += 1;
  {
    plat::GdiHandle<plat::HBRUSH> fill(plat::CreateSolidBrush(s.colors[InfoGridBackground(row, grid.Row())]));
    plat::FillRect(dc, cell, fill.get());
  }
  plat::SetBkMode(dc, plat::TRANSPARENT);
  // Without a name entry or a known market the type falls back to 0, so the header row can still
  // be drawn.
  const TMarketData* market = view.State().nameEntry ? view.Shell().App().Markets().GetMarket(view.State().nameEntry->market) : nullptr;
  const int marketType = market ? market->info.marketType : 0;
  if (row == 0) {
    plat::SetTextColor(dc, s.colors[InfoGridTextColor(col, 0, {}, nullptr)]);
    DrawCellText(dc, cell, InfoGridHeader(col, marketType), InfoGridAlignment(col), 1);
    return;
  }
  // The smaller of the two counts bounds the index. The grid keeps at least two rows, so row 1
  // exists even with no bars; such a row keeps its fill and gets no text.
  const std::size_t count = std::min<std::size_t>(view.Data().barCount, view.Data().bars.size());
  if (count == 0 || static_cast<std::size_t>(row) > count || !view.State().nameEntry) return;
  const BarRecord& bar = view.Data().bars[static_cast<std::size_t>(row - 1)];
  const BarRecord* previous = row >= 2 ? &view.Data().bars[static_cast<std::size_t>(row - 2)] : nullptr;
  // The shift works on a copy, so repainting never moves the bar's stored time.
  PackedTime t = bar.time;
  ShiftToZoneTime(s.timeZones, view.State().nameEntry->market, view.State().nameEntry->group, t);
  const InfoGridInstrument instrument{DivisorOf(*view.State().nameEntry), view.State().nameEntry->decimals,
                                      view.State().nameEntry->VolumeUnit(), marketType};
  plat::SetTextColor(dc, s.colors[InfoGridTextColor(col, row, bar, previous)]);
  DrawCellText(dc, cell, InfoGridCellText(col, bar, instrument, t, view.Cycle()), InfoGridAlignment(col), 1);
}

}  // namespace

void ApplyInfoGridColors(const UtilSettings& theme, TDrawGrid& grid) {
  // Beyond the last bar the table shows the chart's background, not the window's white.
  grid.SetColor(ThemeColor(theme, colour::kBackground));
  grid.SetFixedColor(ThemeColor(theme, colour::kHeaderBackground));
}

// With create false this is a plain lookup that may return null. A new grid stays hidden and holds
// no bar rows until ShowInfoGrid sizes and shows it.
TDrawGrid* InfoGridOf(TTechForm& view, bool create) {
  QWidget* window = plat::WidgetOf(view.Handle());
  if (!window) return nullptr;
  if (auto* grid = window->findChild<TDrawGrid*>(kGridName, Qt::FindDirectChildrenOnly)) return grid;
  if (!create) return nullptr;
  auto* grid = new TDrawGrid(window);   // the view's window owns it
  grid->setObjectName(kGridName);
  grid->SetColCount(kInfoGridColumns);
  grid->SetFixedCols(0);
  grid->SetFixedRows(1);
  grid->SetRowCount(2);
  grid->SetDefaultColWidth(82);
  grid->SetOptions(goRowSelect | goHorzLine | goColSizing | goThumbTracking);
  // OnDrawCell paints the cells instead of the grid's own drawing.
  grid->SetDefaultDrawing(false);
  grid->Font().SetName("Tahoma");
  grid->Font().SetColor(clWhite);
  ApplyInfoGridColors(view.Shell().App().Settings(), *grid);
  // The handlers hold a reference to the view, so the view must stay alive for as long as the grid
  // can call them.
  grid->OnDrawCell = [&view, grid](TObject*, int col, int row, const plat::RECT& rect, TGridDrawState) {
    DrawInfoCell(view, *grid, col, row, rect);
  };
  // A click makes the pane the active one; the right button opens the chart's menu there.
  grid->OnMouseDown = [&view, grid](TObject*, TMouseButton button, TShiftState, int x, int y) {
    view.Activate();
    if (button != mbRight) return;
    // The mouse position is relative to the grid, while the menu is placed in screen coordinates.
    plat::POINT p{x, y};
    plat::ClientToScreen(grid->Handle(), p);
    view.PopupContextMenu(p.x, p.y);
  };
  // Esc gives the pane its chart back; every other key moves in the table.
  grid->OnKeyDown = [&view](TObject*, plat::WORD& key, TShiftState) {
    if (key != plat::VK_ESCAPE) return;
    // Zeroing the key, which is passed by reference, marks it as handled for the grid. The Esc
    // then goes through the view's key input, which closes the table.
    key = 0;
    view.FormKeyDown(plat::VK_ESCAPE, 0);
  };
  grid->hide();
  return grid;
}

// The grid takes the chart's columns but the full client height, so it also covers the title and
// time strips. Nothing happens before the grid exists.
void PlaceInfoGrid(TTechForm& view) {
  TDrawGrid* grid = InfoGridOf(view, false);
  if (!grid) return;
  plat::RECT client{};
  plat::GetClientRect(view.Handle(), client);
  grid->SetBounds(view.State().chartRect.left, 0, view.State().chartRect.right - view.State().chartRect.left, client.bottom);
}

// Without a grid this call opens the table, so it is meant for panes that should be showing one.
void RefreshInfoGrid(TTechForm& view) {
  TDrawGrid* grid = InfoGridOf(view, false);
  // A pane restored with its table opens on it.
  if (!grid) {
    if (view.Handle()) ShowInfoGrid(view, true);
    return;
  }
  const int rows = static_cast<int>(std::min<std::size_t>(view.Data().barCount, view.Data().bars.size())) + 1;
  // Rows are only added here: going from 100 to 101 bars raises the count from 101 to 102 and
  // selects row 101, the newest bar. When the count does not grow, the selection stays where the
  // user left it and only the cells are repainted.
  if (grid->RowCount() < rows) {
    grid->SetRowCount(rows);
    grid->SetRow(rows - 1);
  }
  grid->Invalidate();
}

// Hiding a table that was never created returns before the state flag is touched, because the
// lookup creates a grid only when show is true.
void ShowInfoGrid(TTechForm& view, bool show) {
  TDrawGrid* grid = InfoGridOf(view, show);
  if (!grid) return;
  view.State().barTableShown = show;
  if (!show) {
    // Dropping back to the header and one row lets the next opening size the table from the bars
    // held then.
    grid->SetRowCount(2);
    grid->hide();
    if (view.StepBox()) view.StepBox()->show();
    view.ChartPaint().Repaint();
    return;
  }
  // The step strip would sit over the table.
  if (view.StepBox()) view.StepBox()->hide();
  // The bounds are set while the grid is still hidden, so it appears in its final place.
  PlaceInfoGrid(view);
  const int rows = static_cast<int>(std::min<std::size_t>(view.Data().barCount, view.Data().bars.size())) + 1;
  if (grid->RowCount() < rows) grid->SetRowCount(rows);
  grid->show();
  // Later rows hold later bars, so the table opens on the newest one. With the focus on the grid,
  // Esc reaches its own key handler.
  grid->SetRow(grid->RowCount() - 1);
  grid->Invalidate();
  grid->SetFocus();
}

}  // namespace zenterm
