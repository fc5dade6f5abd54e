// The quote list's cells: header titles with the sort arrow, live values in the catalogue's
// formats and colours, the highlight of fresh quote changes, pair cells and the grid lines. It
// owns the list's three fonts and reads the list through a read-only view. GUI thread.
#pragma once

#include <cstdint>

#include "platform/gdi.h"
#include "platform/gdi_handles.h"

namespace zenterm {

class MarketRegistry;
class ReportSortModel;
class TMultiViewChild;
struct BlockGroupEntry;
struct UtilSettings;
struct VIEW_ATTR_12;

// The list's colour n of the user's scheme (1-based, as the colour roles count).
plat::COLORREF ListColour(const UtilSettings& settings, int n);
// The column id shown in grid column col, -1 outside the list's columns.
int ListColumnId(const VIEW_ATTR_12& attributes, int col);

// What the cells are drawn from, read at each paint.
struct ReportCellView {
  const ReportSortModel& model;
  const VIEW_ATTR_12& attributes;   // the columns and the font step
  BlockGroupEntry* const& block;     // the loaded tab's block
  const std::uint16_t& changeClock;
  const bool& gridLines;
  const std::uint32_t& invertDisplay;
  const TMultiViewChild* pane;       // named in the start log's first paint
  const UtilSettings& settings;      // the colours and fonts
  const MarketRegistry& markets;     // the quotes and the blocks' markets
};

class ReportCellPainter {
 public:
  explicit ReportCellPainter(const ReportCellView& view) : view_(view) {}

  // The name, cell and header fonts at the list's font step.
  void MakeFonts();
  plat::HFONT NameFont() const { return nameFont_.get(); }
  plat::HFONT CellFont() const { return cellFont_.get(); }
  plat::HFONT HeaderFont() const { return headerFont_.get(); }
  // One cell (row 0 the header); selected paints the selection's background.
  void Draw(plat::HDC dc, int col, int row, const plat::RECT& rect, bool selected);

 private:
  void DrawHeader(plat::HDC dc, const plat::RECT& rect, int col);
  void DrawData(plat::HDC dc, int col, int row, const plat::RECT& rect);

  ReportCellView view_;
  plat::GdiHandle<plat::HFONT> nameFont_, cellFont_, headerFont_;
};

}  // namespace zenterm
