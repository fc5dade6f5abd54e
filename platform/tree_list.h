// Stands in for the tree-list grid component (used as a flat table of rows with named, tagged columns).
//
// The model keeps the rows (UTF-8 cell texts) and the columns; the widget shows them, lets the user
// move, size and select, and hands header clicks, keys and cell colours to its owner's hooks.
// Columns may be grouped in bands: neighbouring columns under a band caption of their own, the
// first band optionally fixed at the left edge while the others scroll sideways.
// Only the GUI thread touches a grid.
#pragma once

#include <QAbstractTableModel>
#include <QBrush>
#include <QColor>
#include <QTableView>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gdi.h"

namespace plat {

enum class SortMark { None, Ascending, Descending };
enum class CellAlign { Left, Center, Right };
enum class GridLook { Standard, Flat, UltraFlat };

struct TreeListColumn {
  std::string name;      // the component name the owner finds the column by ("dxOrderNo")
  std::string caption;
  int tag = 0;
  int width = 80;
  bool visible = true;
  CellAlign align = CellAlign::Left;
  SortMark sort = SortMark::None;
  // An editable column takes whole numbers from editMin to editMax, typed into a spin box.
  bool editable = false;
  int editMin = 0, editMax = 0;
  int band = 0;          // the band the column belongs to, once the grid has bands
};

struct TreeListBand {
  std::string caption;
  bool fixedLeft = false;  // stays at the left edge when the other bands scroll
  bool visible = true;
};

// What the grid is about to draw in one cell; a custom-draw hook may change the colours.
struct TreeListCellDraw {
  int row = 0;
  int column = 0;
  bool selected = false;
  COLORREF background = 0;
  COLORREF text = 0;
  std::optional<LOGFONT> font;   // the list's font unless set
  int stateImage = -1;           // the row's state image in the leftmost shown column, -1 none
};

class TreeListModel final : public QAbstractTableModel {
 public:
  explicit TreeListModel(QObject* parent = nullptr) : QAbstractTableModel(parent) {}

  int AddColumn(std::string name, std::string caption, int tag = 0, int width = 80);
  int ColumnCount() const { return static_cast<int>(columns_.size()); }
  const TreeListColumn& Column(int c) const { return columns_.at(c); }
  TreeListColumn& MutableColumn(int c) { return columns_.at(c); }
  // Index of the column of that name (ASCII case ignored), -1 when there is none.
  int ColumnByName(std::string_view name) const;
  void SetCaption(int c, std::string caption);
  void SetAlign(int c, CellAlign align);
  // The column's cells take whole numbers from min to max; others stay read-only.
  void SetNumberEditing(int c, int min, int max);

  int RowCount() const { return static_cast<int>(rows_.size()); }
  // A new row of empty cells; returns its index.
  int AddRow();
  int AddRow(std::vector<std::string> cells);
  // Before row `before`; past the end appends. Returns the new row's index.
  int InsertRow(int before, std::vector<std::string> cells = {});
  void DeleteRow(int r);
  void Clear();
  // Empty for a cell past the row's end or a row out of range.
  const std::string& Cell(int r, int c) const;
  void SetCell(int r, int c, std::string text);
  // Starts loading row r's cells into the cache, so that the writes of a whole row that follow
  // wait for memory once instead of once a cell (boards of thousands of rows outgrow the cache).
  void PrefetchRow(int r) const;

  // Many changes shown at once when the outermost EndUpdate comes.
  void BeginUpdate();
  void EndUpdate();

  SortMark SortMarkOf(int c) const { return columns_.at(c).sort; }
  void SetSortMark(int c, SortMark mark);
  void ClearSortMarks();
  // The column carrying a sort mark, -1 when none does.
  int SortedColumn() const;
  // The column whose text names a row (order number, record key); -1 when none.
  void SetKeyColumn(int c) {
    keyColumn_ = c;
    ++keysStamp_;
  }
  int KeyColumn() const { return keyColumn_; }
  // Changes whenever a row is added, removed or moved or a key-column text changes, so an index
  // of rows by key built at one stamp still holds while the stamp stays.
  std::uint64_t KeysStamp() const { return keysStamp_; }
  // The first row whose key-column text equals the key (case ignored), -1 when none.
  int FindKey(std::string_view key) const;

  // Sorts the rows by the column's text (case ignored, stable) and leaves only its mark.
  void SortRows(int c, SortMark order);
  // With rows sorted by column c in `order`: the first row not before `key` (case ignored),
  // RowCount() when every row comes before it.
  int LowerBound(int c, std::string_view key, SortMark order) const;

  // QAbstractTableModel
  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  // An edit of an editable cell; a value that is no whole number in its range is refused.
  bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

 private:
  void Changed();

  std::vector<TreeListColumn> columns_;
  std::vector<std::vector<std::string>> rows_;
  int keyColumn_ = -1;
  std::uint64_t keysStamp_ = 0;
  int updateDepth_ = 0;
  bool pendingReset_ = false;
};

class TreeList : public QTableView {
 public:
  explicit TreeList(QWidget* parent = nullptr);
  ~TreeList() override;

  TreeListModel& Model() { return *model_; }
  const TreeListModel& Model() const { return *model_; }

  // Columns (the model's, plus what only the view knows: place and visibility).
  int AddColumn(std::string name, std::string caption, int tag = 0, int width = 80);
  int ColumnCount() const { return model_->ColumnCount(); }
  const TreeListColumn& Column(int c) const { return model_->Column(c); }
  int ColumnByName(std::string_view name) const { return model_->ColumnByName(name); }
  void SetColumnTag(int c, int tag) { model_->MutableColumn(c).tag = tag; }
  void SetColumnCaption(int c, std::string caption) { model_->SetCaption(c, std::move(caption)); }
  void SetColumnAlign(int c, CellAlign align) { model_->SetAlign(c, align); }
  void SetColumnVisible(int c, bool visible);
  // The column's cells are edited in a spin box from min to max (double click, F2 or a typed digit).
  void SetColumnNumberEditing(int c, int min, int max);
  void SetColumnWidth(int c, int width);
  // Where the user sees the column, 0 = leftmost; moving keeps its field.
  int VisualIndex(int c) const;
  void MoveColumn(int c, int visualIndex);
  // Scrolls sideways by whole columns (with a fixed band: the columns right of it).
  void ScrollColumns(int delta);

  // Bands. Without any the grid is one row of column headers. Each column stays in its band: the
  // bands keep their columns side by side, in band order, a fixed band leftmost.
  int AddBand(std::string caption, bool fixedLeft = false);
  int BandCount() const { return static_cast<int>(bands_.size()); }
  const TreeListBand& Band(int b) const { return bands_.at(b); }
  void SetBandCaption(int b, std::string caption);
  void SetColumnBand(int c, int b);
  // The band of column c; 0 for a band number the grid does not have.
  int ColumnBand(int c) const;
  void SetBandVisible(int b, bool visible);
  // Where the band stands among the bands, 0 = leftmost.
  int BandVisualIndex(int b) const;
  void MoveBand(int b, int visualIndex);
  // The widths of the band's shown columns.
  int BandWidth(int b) const;
  // The row of band captions above the column headers.
  void SetBandsShown(bool on);
  bool BandsShown() const { return bandsShown_; }
  // Width of the fixed band's shown columns; 0 without a fixed band.
  int FixedWidth() const;
  // The fixed band's columns are drawn over the scrolled ones (the grid is scrolled sideways).
  bool FixedOverlaid() const;
  // Where a band's caption is drawn, in the header's coordinates; empty when not shown.
  QRect BandCaptionRect(int b) const;
  // Where a column's header is drawn, in the header's coordinates (a fixed column where it stays).
  QRect ColumnHeaderRect(int c) const;

  // Rows.
  int RowCount() const { return model_->RowCount(); }
  const std::string& Cell(int r, int c) const { return model_->Cell(r, c); }

  // Sort marks drawn in the header.
  void SetSortMark(int c, SortMark mark);
  void ClearSortMarks();
  void SortRows(int c, SortMark order);

  // Selection and focus; rows are model rows.
  void SetMultiSelect(bool multi);
  bool MultiSelect() const;
  int FocusedRow() const;
  void SetFocusedRow(int r);
  void SelectRow(int r, bool selected = true);
  bool IsRowSelected(int r) const;
  std::vector<int> SelectedRows() const;

  // Look.
  void SetGridLines(bool on);
  bool GridLines() const { return gridLines_; }
  void SetHeaderShown(bool on);
  bool HeaderShown() const;
  void SetIndicatorShown(bool on);
  bool IndicatorShown() const;
  void SetLook(GridLook look);
  GridLook Look() const { return look_; }
  void SetColor(COLORREF color);
  COLORREF Color() const { return color_; }
  void SetHeaderColor(COLORREF color);
  COLORREF HeaderColor() const { return headerColor_; }
  void SetListFont(const LOGFONT& font);
  const LOGFONT& ListFont() const { return font_; }
  void SetHeaderFont(const LOGFONT& font, COLORREF textColor = 0);
  const LOGFONT& HeaderFont() const { return headerFont_; }
  COLORREF HeaderFontColor() const { return headerFontColor_; }

  // Column order, widths, visibility, sort marks and alignment, kept by column name in one INI section.
  bool SaveLayout(std::string_view iniFile, std::string_view section) const;
  // False (nothing changed) when the section holds no layout.
  bool LoadLayout(std::string_view iniFile, std::string_view section);
  // Header and indicator shown, grid lines, look, colours and fonts in the same kind of section.
  bool SaveLook(std::string_view iniFile, std::string_view section) const;
  bool LoadLook(std::string_view iniFile, std::string_view section);

  // Hooks of the owner.
  std::function<void(int column)> onHeaderClick;
  std::function<void(TreeListCellDraw&)> onCustomDrawCell;
  // The row's state image (0 the empty image, 1 the lock mark, -1 none); with it set the
  // leftmost shown column draws the image before its text.
  std::function<int(int row)> onGetStateImage;
  // Virtual-key code and whether Shift, Ctrl, Alt are held; true when the owner consumed it.
  std::function<bool(int vk, bool shift, bool ctrl, bool alt)> onKeyDown;

  // The column shown leftmost, -1 when none is shown.
  int LeftmostShownColumn() const;
  // Gives another list view this grid's look: background colour, list font, header colour and
  // font (a tree view's header), grid lines (a table view).
  void ApplyLookTo(QAbstractItemView& view) const;
  // What a cell is drawn with after the hook had its say (what the delegate paints).
  TreeListCellDraw DrawInfo(int r, int c, bool selected) const;
  // A cell's rect leaves out its grid lines, as the view's own grid does.
  QRect visualRect(const QModelIndex& index) const override;
  // A fixed column's cells are found where they stay.
  QModelIndex indexAt(const QPoint& point) const override;
  void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;

 protected:
  void keyPressEvent(QKeyEvent* e) override;
  void paintEvent(QPaintEvent* e) override;
  void scrollContentsBy(int dx, int dy) override;

 private:
  friend class BandHeader;
  void ApplyPalette();
  // Keeps each band's columns together, in band order; column `last` at its band's right end.
  void Regroup(int last = -1);
  void ShowColumn(int c);
  int FixedBand() const;
  // The fixed band's shown columns, left to right, with where each starts in the viewport.
  std::vector<std::pair<int, int>> FixedColumns() const;
  int FixedColumnAt(int x) const;
  void PaintFixed(const QRegion& region);
  // What the bands of one frame share: the background, and where the grid lines run.
  struct BandLook {
    QBrush base;
    QColor line;
    bool lines = false;
    int lastRow = -1, lastCol = -1;              // visual indexes of the last shown row and column
    int bottomEnd = 0, leftEnd = 0, rightEnd = 0;  // where the lines end, in the viewport
  };
  void PaintBand(const QRegion& band, const BandLook& look);

  TreeListModel* model_;
  GridLook look_ = GridLook::Standard;
  // The grid draws its lines itself (the view's own are off): one fill per line, not a stroke.
  bool gridLines_ = true;
  COLORREF color_;
  COLORREF headerColor_;
  COLORREF headerFontColor_ = 0;
  LOGFONT font_;
  LOGFONT headerFont_;
  std::vector<TreeListBand> bands_;
  std::vector<int> bandOrder_;   // band numbers, left to right
  bool bandsShown_ = false;
  bool regrouping_ = false;
};

}  // namespace plat
