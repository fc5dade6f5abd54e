// The quote list's cells: header titles with the sort arrow, live values in the catalogue's
// formats and colours, the highlight of fresh quote changes, pair cells and the grid lines.
#include <algorithm>

#include "analysis/core/blocks.h"
#include "analysis/core/user_settings.h"
#include "analysis/quotes/quote_cells.h"
#include "analysis/quotes/report.h"
#include "analysis/shell/cell_text.h"
#include "analysis/shell/start_log.h"

namespace zenterm {

namespace {

// Bit of QuoteChangeFlags that highlights a column, 0 for none.
std::uint32_t ChangeBit(int id) {
  switch (id) {
    case 6: return 1;
    case 24: return 2;
    case 25: return 8;
    case 26: return 16;
    case 28: return 32;
    case 29: return 64;
    case 7: return 128;
    default: return 0;
  }
}

void Fill(plat::HDC dc, const plat::RECT& r, plat::COLORREF c) {
  plat::GdiHandle brush(plat::CreateSolidBrush(c));
  plat::FillRect(dc, r, brush.get());
}

}  // namespace

void TReport::DrawGrid1DrawCell(TObject*, int col, int row, const plat::RECT& rect, TGridDrawState) {
  plat::HDC dc = DrawGrid1->Canvas();
  if (!dc) return;
  const bool selected = row > 0 && row == DrawGrid1->Row() && col >= DrawGrid1->FixedCols();
  const int background = selected ? 64 : row == 0 ? 34 : row % 2 == 0 ? 63 : 17;
  plat::RECT wide = rect;
  wide.right += 1;
  Fill(dc, wide, Colour(background));
  plat::SetBkColor(dc, Colour(background));
  plat::SetBkMode(dc, plat::TRANSPARENT);
  if (row == 0) {
    DrawHeaderCell(dc, rect, col);
  } else if (RowCount() == 0) {
    plat::TextOut(dc, rect.left + 1, rect.top + 1, " ");
  } else {
    DrawDataCell(dc, col, row, rect);
    if (StartLogEnabled()) NoteStartPaint(static_cast<const TMultiViewChild*>(this));
  }
  if (gridLines) {
    plat::GdiHandle pen(plat::CreatePen(plat::PS_SOLID, 1, Colour(colour::kListGridLine)));
    plat::HGDIOBJ old = plat::SelectObject(dc, pen.get());
    plat::MoveToEx(dc, rect.left, rect.bottom - 1, nullptr);
    plat::LineTo(dc, rect.right - 1, rect.bottom - 1);
    plat::LineTo(dc, rect.right - 1, rect.top - 1);
    plat::SelectObject(dc, old);
  }
}

void TReport::DrawHeaderCell(plat::HDC dc, const plat::RECT& rect, int col) {
  const int id = ColumnId(col);
  plat::HGDIOBJ old = plat::SelectObject(dc, headerFont_.get());
  std::string title = ReportColumnTitle(id, currentBlock);
  if (id == model_.sortColumn) {
    plat::SetTextColor(dc, Colour(colour::kSortedHeaderText));
    title += model_.descending ? "↓" : "↑";
  } else {
    plat::SetTextColor(dc, Colour(colour::kHeaderText));
  }
  DrawCellText(dc, rect, title, 2, 0);
  plat::SelectObject(dc, old);
}

void TReport::DrawDataCell(plat::HDC dc, int col, int row, const plat::RECT& rect) {
  if (row - 1 >= RowCount()) return;
  const ReportRow& r = model_.rows[static_cast<std::size_t>(row - 1)];
  const int id = ColumnId(col);
  QuoteCell cell = QuoteCellOf(r.stock.Get(), id, row);
  const bool fresh = r.key32 != 0 && ChangeIsFresh(ChangeClock, r.key16);
  const auto changed = [&](int columnId) { return fresh && (r.key32 & ChangeBit(columnId)) != 0; };
  const auto changedVariant = [this](plat::COLORREF c) {
    if (c == Colour(colour::kFall)) return Colour(colour::kFallChanged);
    if (c == Colour(colour::kRise)) return Colour(colour::kRiseChanged);
    if (c == Colour(colour::kUnchanged)) return Colour(colour::kUnchangedChanged);
    return c;
  };
  const auto inverted = [&] {
    Fill(dc, rect, Colour(colour::kHighlight));
    plat::SetBkColor(dc, Colour(colour::kHighlight));
    cell.color = Colour(colour::kHighlightText);
  };
  if (id == 7 || id == 24 || id == 28 || id == 29) {
    if (changed(id)) {
      if (invertDisplay || id == 24) {
        inverted();
      } else if (cell.color == Colour(colour::kVolumeText)) {
        cell.color = Colour(colour::kVolumeChanged);
      }
    }
  } else if (id == 6 || id == 25 || id == 26) {
    if (changed(id)) {
      if (invertDisplay || id == 6) {
        inverted();
      } else {
        cell.color = changedVariant(cell.color);
      }
    }
  } else if (id == 32 && fresh) {
    if (r.key32 & 8) cell.color = changedVariant(cell.color);
    if (r.key32 & 16) cell.rightColor = changedVariant(cell.rightColor);
  } else if (id == 33 && fresh) {
    if ((r.key32 & 32) && cell.color == Colour(colour::kVolumeText)) cell.color = Colour(colour::kVolumeChanged);
    if ((r.key32 & 64) && cell.rightColor == Colour(colour::kVolumeText)) cell.rightColor = Colour(colour::kVolumeChanged);
  }
  plat::HGDIOBJ old = plat::SelectObject(dc, id == kColName ? nameFont_.get() : cellFont_.get());
  if (cell.pair) {
    DrawCellTextPair(dc, rect, cell.color, cell.rightColor, cell.text, cell.rightText, 2, 0);
  } else {
    plat::SetTextColor(dc, cell.color);
    DrawCellText(dc, rect, cell.text, 2, 0);
  }
  plat::SelectObject(dc, old);
}

void TReport::RepaintSpeedColumn() {
  const int count = std::min<int>(static_cast<int>(attributes.columnCount), 64);
  const int col = static_cast<int>(std::find(attributes.columns, attributes.columns + count, kColSpeed) - attributes.columns);
  if (col >= count) return;
  const int top = DrawGrid1->TopRow();
  for (int r = top; r <= std::min(RowCount(), top + VisibleRows()); ++r) {
    const plat::RECT cell = DrawGrid1->CellRect(col, r);
    if (cell.right > cell.left) plat::InvalidateRect(DrawGrid1->Handle(), &cell, false);
  }
}

}  // namespace zenterm
