// The quote row's windows, its measure and layout, and the handlers of its grid, splitter and
// pop-up menu. The cells are drawn in quote_row_cell.cpp.
#include "analysis/shell/quote_row.h"

#include <QEvent>
#include <QWidget>
#include <algorithm>

#include "analysis/controls/draw_grid.h"
#include "analysis/core/blocks.h"
#include "analysis/core/zen_messages.h"
#include "analysis/shell/command_views.h"
#include "analysis/shell/frame_menus.h"
#include "analysis/shell/main_frame.h"
#include "analysis/shell/shell_context.h"
#include "analysis/shell/multi_view_child.h"
#include "analysis/shell/multi_view_main.h"
#include "analysis/shell/row_list.h"
#include "analysis/shell/shell_fonts.h"
#include "analysis/shell/tool_bar.h"
#include "analysis/shell/view_navigation.h"
#include "platform/input.h"
#include "platform/menu.h"
#include "platform/msgwindow.h"

namespace zenterm {
namespace {

constexpr int kSplitterWidth = 2;
constexpr int kFrameMargin = 30;       // a column count is taken only with this much room to spare
constexpr int kResizeMargin = 150;     // room the frame keeps beside the row when it shrinks
constexpr int kSpareColumnWidth = 12;

STKPTR ItemStock(const BlockItem& item) { return STKPTR(item.market, item.group, item.index); }

}  // namespace

int QuoteLineHeight(int textHeight) { return static_cast<int>(kQuoteLineSpacing * static_cast<float>(textHeight) + 0.5f); }

// DrawGrid1, which reports a change of its height: the row count follows it.
class QuoteGrid : public TDrawGrid {
 public:
  explicit QuoteGrid(QWidget* parent) : TDrawGrid(parent) {}
  std::function<void()> OnResize;
  plat::LRESULT WndProc(plat::HWND hwnd, plat::UINT msg, plat::WPARAM wParam, plat::LPARAM lParam) override {
    // The base class handles the message first, so OnResize already finds the grid in its new
    // state.
    const plat::LRESULT result = TDrawGrid::WndProc(hwnd, msg, wParam, lParam);
    if (msg == plat::WM_SIZE && OnResize) OnResize();
    return result;
  }
};

// Splitter1: dragged sideways it gives the grid the width it leaves on its right.
class TQuoteRow::Splitter : public plat::MsgWindow {
 public:
  // colour: the skin's background.
  Splitter(QWidget* parent, TQuoteRow& row, plat::COLORREF colour)
      : plat::MsgWindow(parent, "TSplitter"), row_(row), brush_(plat::CreateSolidBrush(colour)) {
    CreateHandle();
    SetClassCursor(plat::LoadCursor(plat::IDC_SIZEWE));
    SetClassBackground(brush_.get());
    resize(kSplitterWidth, 100);
  }
  // brush_ is freed after this body has run, so the window class must let go of it first.
  ~Splitter() override { SetClassBackground(nullptr); }
  plat::LRESULT WndProc(plat::HWND hwnd, plat::UINT msg, plat::WPARAM wParam, plat::LPARAM lParam) override {
    switch (msg) {
      case plat::WM_LBUTTONDOWN:
        plat::SetCapture(hwnd);
        // Both x values of a drag are relative to the splitter, which stays in place until the
        // button is released.
        pressX_ = plat::GET_X_LPARAM(lParam);
        dragging_ = true;
        return 0;
      case plat::WM_LBUTTONUP:
        if (dragging_) {
          dragging_ = false;
          plat::ReleaseCapture();
          const TDrawGrid* grid = row_.DrawGrid1();
          const int width = grid ? grid->Width() : 0;
          // A drag to the left widens the grid: width 260, pressed at 1 and released at -49, gives
          // 310. A drag to the right beyond the grid's whole width stops at 0, which
          // LayoutQuoteRow turns into one column.
          row_.Splitter1Moved(std::max(0, width + pressX_ - plat::GET_X_LPARAM(lParam)));
        }
        return 0;
      default:
        break;
    }
    return plat::MsgWindow::WndProc(hwnd, msg, wParam, lParam);
  }

 private:
  TQuoteRow& row_;
  plat::GdiHandle<plat::HBRUSH> brush_;
  int pressX_ = 0;
  bool dragging_ = false;
};

namespace {

// Passes the frame window's resizes to the row.
class FrameWatch : public QObject {
 public:
  FrameWatch(QWidget* frame, TQuoteRow& row) : QObject(frame), row_(row) { frame->installEventFilter(this); }
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Resize) row_.FrameResize(static_cast<QWidget*>(watched)->width());
    // False lets the frame window go on to handle the resize itself.
    return false;
  }

 private:
  TQuoteRow& row_;
};

}  // namespace

TQuoteRow::TQuoteRow(TMFrame& frame, QWidget* frameWindow) : frame_(frame), frameWindow_(frameWindow) {
  auto* grid = new QuoteGrid(frameWindow);
  grid_ = grid;
  grid->SetBorderStyle(bsNone);
  grid->SetFixedCols(0);
  grid->SetFixedRows(0);
  grid->SetScrollBars(ssNone);
  grid->SetDefaultDrawing(false);
  grid->SetOptions(goColSizing | goColMoving | goThumbTracking);
  grid->SetColCount(2);
  grid->SetRowCount(2);
  grid->SetDefaultColWidth(cell_.width);
  grid->SetDefaultRowHeight(cell_.height);
  grid->SetColor(clBlack);
  grid->resize(cell_.width * 2, cell_.height * 2);
  grid->OnDrawCell = [this](TObject*, int c, int r, const plat::RECT& rect, TGridDrawState) {
    if (grid_) DrawGrid1DrawCell(grid_->Canvas(), c, r, rect);
  };
  grid->OnMouseDown = [this](TObject*, TMouseButton b, TShiftState, int x, int y) { DrawGrid1MouseDown(b == mbRight, x, y); };
  grid->OnClick = [this](TObject*) { DrawGrid1Click(); };
  grid->OnDblClick = [this](TObject*) { DrawGrid1DblClick(); };
  grid->OnResize = [this] {
    // Only a change of height matters here. LayoutQuoteRow resizes the grid too, and comparing
    // with the height it recorded keeps that from starting another layout.
    if (!grid_ || grid_->height() == laidHeight_) return;
    LayoutQuoteRow(true);
    frame_.UpdateQuoteSubscription(true);
    Invalidate(true);
  };
  splitter_ = new Splitter(frameWindow, *this, frame.SkinColors()[0]);
  grid->hide();
  splitter_->hide();
  if (frameWindow) new FrameWatch(frameWindow, *this);

  PopupMenu3.Add("选择商品(&B)", "N34", 0, [this](TMenuItem&) { N34Click(); });
  TMenuItem* columns = PopupMenu3.Add("显示列数(&V)", "N109");
  // The Tag holds the column count; N110Click applies it and PopupMenu3Popup compares it to place
  // the check.
  for (int n = 1; n <= kMaxQuoteColumns; ++n) {
    const std::string caption = std::to_string(n) + "列(&" + std::to_string(n) + ")";
    columns->Add(caption, "", n, [this](TMenuItem& item) { N110Click(item); })->RadioItem = true;
  }
  PopupMenu3.AddLine();
  PopupMenu3.Add("关闭(&C)", "N41", 0, [this](TMenuItem&) { N41Click(); });
}

// A QPointer becomes null when Qt deletes its widget, so a delete after the frame's window has
// gone does nothing.
TQuoteRow::~TQuoteRow() {
  // Children of the frame's window, which may have gone first.
  delete grid_.data();
  delete splitter_.data();
}

bool TQuoteRow::Visible() const { return frame_.menu.quoteBoard; }

int TQuoteRow::CellCount() const { return grid_ ? grid_->ColCount() * grid_->RowCount() : 0; }

void TQuoteRow::SetBackground(std::uint32_t color) {
  if (grid_) grid_->SetColor(color);
}

void TQuoteRow::Invalidate(bool erase) {
  if (grid_) plat::InvalidateRect(grid_->Handle(), nullptr, erase);
}

// The settings may give more columns than the menu offers; the frame's width limits them.
int TQuoteRow::Columns() const { return std::max(1, frame_.menu.quoteColumns); }

int TQuoteRow::FrameWidth() const { return frameWindow_ ? frameWindow_->width() : frameWidth_; }

// Measures a sample text for each line of the cell in that line's own font. It sets only cell_ and
// the grid's default cell size; the column count, the row count and the grid's width follow at the
// next LayoutQuoteRow.
void TQuoteRow::MeasureQuoteRow() {
  plat::GdiHandle dc(plat::CreateCompatibleDC(nullptr));
  const UtilSettings& settings = frame_.Context().App().Settings();
  auto measure = [&dc, &settings](int number, const char* text) {
    plat::GdiHandle font = CreateThemeFont(settings, number);
    plat::DcSaver saved(dc.get(), font.get());
    plat::SIZE size{};
    plat::GetTextExtentPoint32(dc.get(), text, size);
    return size;
  };
  const plat::SIZE name = measure(1, "欧元美元");
  const plat::SIZE time = measure(8, "00:00:00");
  const plat::SIZE head = measure(9, "00.00");
  const plat::SIZE tail = measure(11, "00");
  const plat::SIZE range = measure(15, "L:00.0000");
  // The head and tail share a line, so only the taller one counts. Heights of 30, 16, 12 and 12
  // add up to 70, and the line spacing makes that 98.
  cell_.height = std::max(1, QuoteLineHeight(std::max(head.cy, tail.cy) + name.cy + time.cy + range.cy));
  // The widest line decides, with the low and the high side by side, but a cell is never narrower
  // than it is high. As the height is at least 1, so is the width, and the layout can divide by
  // both.
  cell_.width = std::max({head.cx + tail.cx, name.cx, time.cx, 2 * range.cx + kSpareColumnWidth, cell_.height});
  if (grid_) {
    grid_->SetDefaultRowHeight(cell_.height);
    grid_->SetDefaultColWidth(cell_.width);
  }
}

// Keeps the grid, the splitter, the menu check and the tool button in step with one flag. Without
// a frame window the two widgets are left as they are.
void TQuoteRow::SetShown(bool shown) {
  if (frameWindow_) {
    if (grid_) grid_->setVisible(shown);
    if (splitter_) splitter_->setVisible(shown);
  }
  if (TFrameMenus* menus = frame_.Menus()) {
    if (TMenuItem* item = menus->Item("N68")) item->Checked = shown;
  }
  if (toolBar_) toolBar_->SetButtonDown(toolBar_->Find("ToolButton21"), shown);
}

void TQuoteRow::Relayout() {
  if (TFrameMenus* menus = frame_.Menus()) menus->LayoutClient();
}

// With keepColumns the column count sets the width: 2 columns of 130 make 260. Without it the
// grid's present width sets the count: 310 holds 2 columns and stays 310, while 100 holds none and
// is raised to one column of 130. The count is written back to the frame's menu state either way.
void TQuoteRow::LayoutQuoteRow(bool keepColumns) {
  if (!grid_) return;
  SetShown(frame_.menu.quoteBoard);
  int columns = Columns();
  int width = grid_->width();
  if (keepColumns) {
    width = cell_.width * columns;
  } else {
    // A grid wide enough for more than the maximum keeps its width; only the count is capped.
    columns = std::min(width / cell_.width, kMaxQuoteColumns);
    if (columns <= 0) {
      columns = 1;
      width = cell_.width;
    }
  }
  frame_.menu.quoteColumns = columns;
  int rows = 1;
  if (const BlockGroupEntry* block = frame_.quoteRowBlock) {
    // Division rounded up: 10 items in 3 columns need (10 + 2) / 3 = 4 rows. If the grid's height
    // holds only 3, the last item gets no cell. An empty block still has one row.
    const int needed = (block->itemCount + columns - 1) / columns;
    rows = std::max(1, std::min(needed, grid_->height() / cell_.height));
  }
  grid_->SetColCount(columns);
  grid_->SetRowCount(rows);
  // Recorded before the resize below, which can call OnResize; with the old value there the
  // handler would lay the row out again.
  laidHeight_ = grid_->height();
  grid_->resize(width, grid_->height());
  Relayout();
}

void TQuoteRow::FrameResize(int frameWidth) {
  if (!Visible()) return;
  const int room = frameWidth - kResizeMargin;
  // Columns are only taken away here, and a wider frame does not bring them back. A frame of 500
  // leaves 350, so 3 columns of 130 (390) shrink to 350 / 130 = 2. One column remains however
  // narrow the frame is.
  if (room < cell_.width * Columns()) frame_.menu.quoteColumns = std::max(1, room / cell_.width);
  LayoutQuoteRow(true);
  frame_.UpdateQuoteSubscription(true);
  Invalidate(true);
}

// ---- Menu and mouse

void TQuoteRow::DrawGrid1MouseDown(bool rightButton, int x, int y) {
  // Left clicks are left to DrawGrid1Click and DrawGrid1DblClick.
  if (!rightButton || !grid_) return;
  plat::POINT at{x, y};
  plat::ClientToScreen(grid_->Handle(), at);
  // The checks are set before the menu is shown, as the column count may have changed since the
  // last time.
  PopupMenu3Popup();
  TrackItemsPopup(PopupMenu3, at.x, at.y, frame_.Handle());
}

void TQuoteRow::PopupMenu3Popup() {
  TMenuItem* columns = PopupMenu3.Find("N109");
  // Any count other than 2 or 3 checks the first item.
  const int shown = frame_.menu.quoteColumns == 2 || frame_.menu.quoteColumns == 3 ? frame_.menu.quoteColumns : 1;
  for (int i = 0; i < columns->Count(); ++i) columns->Items(i)->Checked = columns->Items(i)->Tag == shown;
}

void TQuoteRow::N110Click(TMenuItem& item) {
  // A choice that does not fit is ignored and the old count stays. With cells of 130 and a frame
  // of 420, 3 columns need 390, which is not less than 420 - 30, so they are refused.
  if (item.Tag * cell_.width >= FrameWidth() - kFrameMargin) return;
  frame_.menu.quoteColumns = item.Tag;
  LayoutQuoteRow(true);
  // Follows the layout, so that the grid already has its new number of cells.
  frame_.UpdateQuoteSubscription(true);
  Invalidate(true);
}

void TQuoteRow::N34Click() {
  InputState& input = frame_.Context().input;
  // Marks the time the block dialog is open. It is cleared before the result is looked at, so a
  // cancelled choice does not leave it set.
  input.modal = 1;
  const std::optional<int> chosen = ChooseUserBlock(frame_.Context(), frame_.Handle(), "选择报价排板块");
  input.modal = 0;
  if (!chosen) return;
  TBlockGroup* table = frame_.Blocks();
  BlockGroupEntry* block = table ? table->FindGroup(*chosen) : nullptr;
  // An unknown block, or the one already shown, changes nothing and needs no new layout or
  // subscription.
  if (!block || block == frame_.quoteRowBlock) return;
  frame_.quoteRowBlock = block;
  // The pointer and the id must change together: the cells are counted from the block, while a
  // chart opened from the row is given the id.
  frame_.quoteRowBlockId = block->id;
  LayoutQuoteRow(true);
  frame_.UpdateQuoteSubscription(true);
  Invalidate(true);
}

void TQuoteRow::Q1Click() {
  // Flipping the flag is enough, as LayoutQuoteRow shows or hides the row from it.
  frame_.menu.quoteBoard = !frame_.menu.quoteBoard;
  LayoutQuoteRow(true);
  frame_.UpdateQuoteSubscription(true);
}

void TQuoteRow::ToolButton21Click() {
  TToolButton* button = toolBar_ ? toolBar_->Find("ToolButton21") : nullptr;
  // The button's own state decides when there is one, so the flag cannot drift away from it;
  // otherwise the flag is flipped.
  frame_.menu.quoteBoard = button ? button->Down : !frame_.menu.quoteBoard;
  LayoutQuoteRow(true);
  frame_.UpdateQuoteSubscription(true);
}

void TQuoteRow::N41Click() {
  frame_.menu.quoteBoard = false;
  // Closing needs no new column or row count, so the row is hidden and the frame's client area
  // laid out directly.
  SetShown(false);
  Relayout();
  frame_.UpdateQuoteSubscription(true);
}

void TQuoteRow::Splitter1Moved(int gridWidth) {
  if (!grid_) return;
  // The new width must be in place first, because LayoutQuoteRow(false) reads the column count
  // from it.
  grid_->resize(gridWidth, grid_->height());
  LayoutQuoteRow(false);
  frame_.UpdateQuoteSubscription(true);
  Invalidate(true);
}

int TQuoteRow::CurrentItem() const {
  const BlockGroupEntry* block = frame_.quoteRowBlock;
  if (!block || !grid_) return -1;
  // Cells are numbered row by row: row 2, column 1 of 3 columns is item 7. In a block of 7 items
  // that cell is empty and gives -1.
  const int n = grid_->Row() * grid_->ColCount() + grid_->Col();
  return n >= 0 && n < block->itemCount ? n : -1;
}

void TQuoteRow::FocusActivePane() {
  TMultiViewMain* page = frame_.Page();
  if (TMultiViewChild* pane = page ? page->ActivePane() : nullptr) plat::SetFocus(pane->Handle());
}

void TQuoteRow::DrawGrid1Click() {
  if (const int n = CurrentItem(); n >= 0) frame_.PageGlue().SetTradeContract(ItemStock(frame_.quoteRowBlock->items[n]));
  // Done for an empty cell too, so that the keyboard goes back to the active pane after any click.
  FocusActivePane();
}

void TQuoteRow::DrawGrid1DblClick() {
  const int n = CurrentItem();
  // An empty cell opens nothing and leaves the focus alone.
  if (n < 0) return;
  const BlockGroupEntry& block = *frame_.quoteRowBlock;
  VIEW_ATTR_12 attr;
  InitViewAttr(frame_.Context(), frame_.menu.trendFirst ? kViewTrend : kViewKLine, &attr);
  attr.stock.Set(ItemStock(block.items[n]));
  attr.currentBlock = static_cast<std::uint32_t>(frame_.quoteRowBlockId);
  // The whole block goes along as the chart's row list, in block order, so n is also the position
  // in that list. When no list can be made, no chart is opened.
  if (RowList* list = frame_.Context().rowLists.New(block.itemCount)) {
    AddRowListRef(list);   // held while it is handed over
    for (int i = 0; i < block.itemCount; ++i) list->items[i] = ItemStock(block.items[i]);
    attr.rowList = list->handle;
    attr.rowListPos = n;
    // SendMessage returns only after the frame has handled the message, so the address of the
    // local attr stays valid throughout.
    plat::SendMessage(frame_.Handle(), WM_QUOTE_DATA, 0, reinterpret_cast<plat::LPARAM>(&attr));
    // Freed here when no view took it.
    DropUnusedRowList(list);
  }
  FocusActivePane();
}

}  // namespace zenterm
