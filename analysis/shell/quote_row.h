// The quote row (报价排): a board of quote cells on the right of the main frame, one cell per
// instrument of one chosen block in one to three columns, each showing the name, the time of the
// last quote, the last price with its last two digits emphasised, and the low and the high. It
// updates cell by cell as quotes arrive, lets the user choose the block and the column count,
// selects the clicked instrument for the trading panel and opens a chart of the double-clicked one.
//
// The frame keeps the row's state (the block, the column count in menu.quoteColumns, the check of
// 报价排 in menu.quoteBoard); the row shows it. GUI thread only.
#pragma once

#include <QPointer>
#include <string>
#include <vector>

#include "analysis/controls/draw_grid.h"
#include "analysis/core/market_records.h"
#include "analysis/shell/frame_services.h"
#include "analysis/shell/menu_item.h"
#include "platform/gdi.h"

class QWidget;

namespace zenterm {

class TMFrame;
class TToolBar;

inline constexpr float kQuoteLineSpacing = 1.4f;
inline constexpr int kMaxQuoteColumns = 3;

// A line's height for a text height: round(1.4 x height).
int QuoteLineHeight(int textHeight);

// The last price as the quote row shows it: the head in the smaller font and the emphasised tail
// (the last two digits, or with one decimal the last integer digit, the point and the decimal).
struct PriceSplit {
  std::string head;
  std::string tail;
};
PriceSplit SplitPrice(const std::string& text, int decimals);

// The cell size the fonts need.
struct QuoteCellSize {
  int width = 130;
  int height = 130;
};

class TQuoteRow : public IQuoteRow {
 public:
  // frameWindow: the frame's window, whose width bounds the columns (null in tests: a grid of its
  // own and no bound but the one given to SetFrameWidth).
  TQuoteRow(TMFrame& frame, QWidget* frameWindow);
  ~TQuoteRow() override;
  TQuoteRow(const TQuoteRow&) = delete;
  TQuoteRow& operator=(const TQuoteRow&) = delete;

  // IQuoteRow
  bool Visible() const override;
  int CellCount() const override;
  void UpdateCell(const STKPTR& stock) override { UpdateQuoteRowCell(stock); }
  void Layout(bool keepColumns) override { LayoutQuoteRow(keepColumns); }
  void Measure() override { MeasureQuoteRow(); }
  void SetBackground(std::uint32_t color) override;
  void Invalidate(bool erase) override;

  void MeasureQuoteRow();
  void LayoutQuoteRow(bool keepColumns);
  // Draws cell (c, r) into its rectangle.
  void DrawGrid1DrawCell(plat::HDC dc, int c, int r, const plat::RECT& rect);
  // Redraws the instrument's cell at once when the row has one for it.
  void UpdateQuoteRowCell(const STKPTR& stock);

  // Handlers.
  void DrawGrid1MouseDown(bool rightButton, int x, int y);
  void PopupMenu3Popup();
  void N110Click(TMenuItem& item);   // 1列, 2列, 3列
  void N34Click();                   // 选择商品
  void Q1Click();                    // 报价排
  void ToolButton21Click();          // the tool button 报价排
  void N41Click();                   // 关闭
  void Splitter1Moved(int gridWidth);
  void DrawGrid1Click();
  void DrawGrid1DblClick();
  // The frame was resized: fewer columns when they no longer fit.
  void FrameResize(int frameWidth);

  // The frame's width for the column limits.
  int FrameWidth() const;
  void SetFrameWidth(int width) { frameWidth_ = width; }
  // The frame's tool button 报价排 (hidden) when the frame has a tool bar.
  void SetToolBar(TToolBar* bar) { toolBar_ = bar; }

  TDrawGrid* DrawGrid1() const { return grid_.data(); }
  QWidget* Splitter1() const { return splitter_.data(); }
  QuoteCellSize CellSize() const { return cell_; }
  TMenuItem PopupMenu3;

 private:
  class Splitter;
  int Columns() const;
  void SetShown(bool shown);
  void Relayout();
  // The item in the grid's current cell, or -1.
  int CurrentItem() const;
  void FocusActivePane();
  // For the start's timing log: the tiles painted with a quote, until all of them have been.
  void NoteTilePainted(int item, int items);

  TMFrame& frame_;
  QWidget* frameWindow_;
  QPointer<TDrawGrid> grid_;
  QPointer<QWidget> splitter_;
  TToolBar* toolBar_ = nullptr;
  QuoteCellSize cell_;
  int frameWidth_ = 0;
  int laidHeight_ = -1;
  std::vector<int> startTiles_;
};

}  // namespace zenterm
