/*
 * Paints the quote list cell by cell from the row model, the column layout and the user's colours
 * and fonts. Draw fills the background, hands the cell to DrawHeader or DrawData, and adds the
 * grid lines last so that they lie on top. DrawData gets text and colours from QuoteCellOf, then
 * alters them for values that changed recently. The fonts made by MakeFonts are selected here, so
 * it has to run before the first paint and again when the font settings or the font step change.
 */
#include "analysis/quotes/report_cell_painter.h"

#include <algorithm>

#include "analysis/core/blocks.h"
#include "analysis/core/user_settings.h"
#include "analysis/quotes/quote_cells.h"
#include "analysis/quotes/report.h"
#include "analysis/shell/cell_text.h"
#include "analysis/shell/shell_fonts.h"
#include "analysis/shell/start_log.h"
#include "platform/text.h"

namespace zenterm {

namespace {

// Bit of QuoteChangeFlags that highlights a column, 0 for none.
std::uint32_t ChangeBit(int id) {
  // Two-part columns 32 and 33 are not listed; DrawData tests their bits directly, 8 and 16 for
  // column 32 and 32 and 64 for column 33, the same bits as columns 25, 26, 28 and 29.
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

void ReportCellPainter::MakeFonts() {
  const auto make = [this](int n) {
    // Font numbers count from 1, so 12 reads fonts[11].
    const FontSetting& f = view_.settings.fonts[n - 1];
    // A fontStep of 1 leaves the height as set: height 16 stays 16 with step 1 and becomes 18 with
    // step 3.
    return CreateSwissFont(f.height + view_.attributes.fontStep - 1, f.bold == 1,
                           plat::FieldToUtf8(f.face, sizeof f.face));
  };
  nameFont_ = make(12);
  cellFont_ = make(13);
  headerFont_ = make(14);
}

// Colour numbers count from 1 too, so n must be at least 1; number 64 reads colors[63].
plat::COLORREF ListColour(const UtilSettings& settings, int n) { return settings.colors[n - 1]; }

int ListColumnId(const VIEW_ATTR_12& attributes, int col) {
  // The fixed limit of 64 holds even if columnCount is larger, and -1 tells callers that the
  // column has no id.
  if (col < 0 || col >= static_cast<int>(attributes.columnCount) || col >= 64) return -1;
  return attributes.columns[col];
}

void ReportCellPainter::Draw(plat::HDC dc, int col, int row, const plat::RECT& rect, bool selected) {
  // Selection wins over the header and the stripes; otherwise row 0 gets 34, even rows 63 and odd
  // rows 17.
  const int background = selected ? 64 : row == 0 ? 34 : row % 2 == 0 ? 63 : 17;
  plat::RECT wide = rect;
  wide.right += 1;
  Fill(dc, wide, ListColour(view_.settings, background));
  plat::SetBkColor(dc, ListColour(view_.settings, background));
  plat::SetBkMode(dc, plat::TRANSPARENT);
  if (row == 0) {
    DrawHeader(dc, rect, col);
  } else if (view_.model.rows.empty()) {
    plat::TextOut(dc, rect.left + 1, rect.top + 1, " ");
  } else {
    DrawData(dc, col, row, rect);
    if (StartLogEnabled()) NoteStartPaint(view_.pane);
  }
  if (view_.gridLines) {
    // GDI can't delete a pen while it is selected, so the old one is put back before this handle
    // goes out of scope.
    plat::GdiHandle pen(plat::CreatePen(plat::PS_SOLID, 1, ListColour(view_.settings, colour::kListGridLine)));
    plat::HGDIOBJ old = plat::SelectObject(dc, pen.get());
    plat::MoveToEx(dc, rect.left, rect.bottom - 1, nullptr);
    plat::LineTo(dc, rect.right - 1, rect.bottom - 1);
    // LineTo leaves out its end point, so going to top - 1 is what colours the pixel at top.
    plat::LineTo(dc, rect.right - 1, rect.top - 1);
    plat::SelectObject(dc, old);
  }
}

void ReportCellPainter::DrawHeader(plat::HDC dc, const plat::RECT& rect, int col) {
  const int id = ListColumnId(view_.attributes, col);
  plat::HGDIOBJ old = plat::SelectObject(dc, headerFont_.get());
  std::string title = ReportColumnTitle(view_.markets, id, view_.block);
  if (id == view_.model.sortColumn) {
    plat::SetTextColor(dc, ListColour(view_.settings, colour::kSortedHeaderText));
    title += view_.model.descending ? "↓" : "↑";
  } else {
    plat::SetTextColor(dc, ListColour(view_.settings, colour::kHeaderText));
  }
  DrawCellText(dc, rect, title, 2, 0);
  plat::SelectObject(dc, old);
}

void ReportCellPainter::DrawData(plat::HDC dc, int col, int row, const plat::RECT& rect) {
  // A grid row past the data keeps just the background that Draw has filled.
  if (row - 1 >= static_cast<int>(view_.model.rows.size())) return;
  const ReportRow& r = view_.model.rows[static_cast<std::size_t>(row - 1)];
  const int id = ListColumnId(view_.attributes, col);
  QuoteCell cell = QuoteCellOf(view_.settings, view_.markets, r.stock.Get(), id, row);
  // key32 holds the change bits and key16 is compared with the change clock; once it is no longer
  // fresh, the cell is drawn in its normal colours although the bits are still set.
  const bool fresh = r.key32 != 0 && ChangeIsFresh(view_.changeClock, r.key16);
  const auto changed = [&](int columnId) { return fresh && (r.key32 & ChangeBit(columnId)) != 0; };
  // Works by comparing colour values, so a colour other than the fall, rise or unchanged one comes
  // back as it was. If the user gave two of them the same value, the earlier test decides.
  const auto changedVariant = [this](plat::COLORREF c) {
    if (c == ListColour(view_.settings, colour::kFall)) return ListColour(view_.settings, colour::kFallChanged);
    if (c == ListColour(view_.settings, colour::kRise)) return ListColour(view_.settings, colour::kRiseChanged);
    if (c == ListColour(view_.settings, colour::kUnchanged))
      return ListColour(view_.settings, colour::kUnchangedChanged);
    return c;
  };
  // Paints over the background already filled by Draw, so it must run before the text is drawn.
  const auto inverted = [&] {
    Fill(dc, rect, ListColour(view_.settings, colour::kHighlight));
    plat::SetBkColor(dc, ListColour(view_.settings, colour::kHighlight));
    cell.color = ListColour(view_.settings, colour::kHighlightText);
  };
  if (id == 7 || id == 24 || id == 28 || id == 29) {
    if (changed(id)) {
      // Column 24 is inverted on a change whatever the setting; 7, 28 and 29 only with
      // invertDisplay, and otherwise change text colour if they have the plain volume colour.
      if (view_.invertDisplay || id == 24) {
        inverted();
      } else if (cell.color == ListColour(view_.settings, colour::kVolumeText)) {
        cell.color = ListColour(view_.settings, colour::kVolumeChanged);
      }
    }
  } else if (id == 6 || id == 25 || id == 26) {
    if (changed(id)) {
      if (view_.invertDisplay || id == 6) {
        inverted();
      } else {
        cell.color = changedVariant(cell.color);
      }
    }
  } else if (id == 32 && fresh) {
    // Each half follows its own bit: key32 of 8 recolours the left value, 16 the right one and 24
    // both.
    if (r.key32 & 8) cell.color = changedVariant(cell.color);
    if (r.key32 & 16) cell.rightColor = changedVariant(cell.rightColor);
  } else if (id == 33 && fresh) {
    if ((r.key32 & 32) && cell.color == ListColour(view_.settings, colour::kVolumeText))
      cell.color = ListColour(view_.settings, colour::kVolumeChanged);
    if ((r.key32 & 64) && cell.rightColor == ListColour(view_.settings, colour::kVolumeText))
      cell.rightColor = ListColour(view_.settings, colour::kVolumeChanged);
  }
  plat::HGDIOBJ old = plat::SelectObject(dc, id == kColName ? nameFont_.get() : cellFont_.get());
  if (cell.pair) {
    DrawCellTextPair(view_.settings, dc, rect, cell.color, cell.rightColor, cell.text, cell.rightText, 2, 0);
  } else {
    plat::SetTextColor(dc, cell.color);
    DrawCellText(dc, rect, cell.text, 2, 0);
  }
  plat::SelectObject(dc, old);
}

void TReport::RepaintSpeedColumn() {
  const int count = std::min<int>(static_cast<int>(attributes.columnCount), 64);
  // find returns the end when the column is not shown, which makes col equal to count.
  const int col = static_cast<int>(std::find(attributes.columns, attributes.columns + count, kColSpeed) - attributes.columns);
  if (col >= count) return;
  const int top = Grid->TopRow();
  // The bound takes in one row more than VisibleRows, so a row cut off at the bottom is refreshed
  // too: top 5 with 20 visible gives rows 5 to 25, or fewer if the data ends sooner.
  for (int r = top; r <= std::min(RowCount(), top + VisibleRows()); ++r) {
    const plat::RECT cell = Grid->CellRect(col, r);
    if (cell.right > cell.left) plat::InvalidateRect(Grid->Handle(), &cell, false);
  }
}

}  // namespace zenterm
