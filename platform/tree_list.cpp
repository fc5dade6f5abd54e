/*
 * Implements a text grid: a model of string rows, a table view whose columns can be grouped into
 * bands, and the delegate, style and header that paint them. Changes enter through TreeListModel,
 * which signals the view or, between BeginUpdate and EndUpdate, saves row changes up for one
 * reset. TreeList::paintEvent lays background and lines in strips and lets QTableView call
 * CellDelegate, which asks DrawInfo for colours and caches shaped texts. While a fixed band covers
 * scrolled columns, painting, hit-testing and header clicks take its positions from FixedColumns,
 * so they agree. Layout and look are stored in ini sections.
 */
#include "platform/tree_list.h"

#include <QFontMetricsF>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPixmap>
#include <QProxyStyle>
#include <QScrollBar>
#include <QStaticText>
#include <QSpinBox>
#include <QStyleOption>
#include <QStyledItemDelegate>
#include <QTextLayout>
#include <QTreeView>

#include <algorithm>
#include <charconv>
#include <climits>
#include <deque>
#include <optional>
#include <unordered_map>

#include "platform/gdi_internal.h"
#include "platform/input.h"
#include "platform/profile.h"
#include "platform/text.h"

namespace plat {

namespace {

// Cell returns a reference to this for a position outside the grid, so it has to outlive the call.
const std::string kEmpty;

QColor ToQColor(COLORREF c) {
  c = ColorToRGB(c);
  return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

// Goes through a temporary HFONT to get the QFont that the gdi layer builds for it; without one
// the result is the default QFont. The round trip is too dear for each cell, hence the delegate's
// font cache.
QFont ToQFont(const LOGFONT& lf) {
  HFONT h = CreateFontIndirect(lf);
  QFont f;
  if (auto* obj = gdi::Of(h)) f = obj->qfont;
  DeleteObject(h);
  return f;
}

const char* SortName(SortMark m) {
  return m == SortMark::Ascending ? "asc" : m == SortMark::Descending ? "desc" : "none";
}

SortMark SortFromName(std::string_view s) {
  return s == "asc" ? SortMark::Ascending : s == "desc" ? SortMark::Descending : SortMark::None;
}

// Comma-separated fields of a stored value.
std::vector<std::string> SplitCommas(std::string_view s) {
  // Empty fields are kept, since callers check the exact number of parts: "a,,b" gives three
  // parts, and an empty text gives one empty part.
  std::vector<std::string> out;
  std::size_t start = 0;
  for (;;) {
    std::size_t p = s.find(',', start);
    out.emplace_back(s.substr(start, p == std::string_view::npos ? s.npos : p - start));
    if (p == std::string_view::npos) return out;
    start = p + 1;
  }
}

// The whole field must be a number that fits an int. "80" gives 80, while "80px", " 80" and an
// empty field give def.
int ToInt(std::string_view s, int def) {
  int v = def;
  auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  return ec == std::errc() && ptr == s.data() + s.size() ? v : def;
}

std::string FontText(const LOGFONT& f) {
  return f.lfFaceName + "," + std::to_string(f.lfHeight) + "," + std::to_string(f.lfWeight) + "," +
         std::to_string(f.lfItalic);
}

// A text without exactly four fields, or with an empty face name, leaves f untouched. In an
// accepted one, a height or weight that does not parse keeps f's earlier value, while a bad italic
// field counts as off.
bool FontFromText(std::string_view text, LOGFONT& f) {
  auto parts = SplitCommas(text);
  if (parts.size() != 4 || parts[0].empty()) return false;
  f.lfFaceName = parts[0];
  f.lfHeight = ToInt(parts[1], f.lfHeight);
  f.lfWeight = ToInt(parts[2], f.lfWeight);
  f.lfItalic = static_cast<BYTE>(ToInt(parts[3], 0) != 0);
  return true;
}

// The lock mark of a row's state image 1: a small padlock drawn once.
const QIcon& LockMark() {
  static const QIcon icon = [] {
    QPixmap pm(10, 12);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(128, 96, 0), 1.5));
    // Qt counts arc angles in sixteenths of a degree, so 180 * 16 is the half circle of the
    // shackle.
    p.drawArc(QRectF(2, 0.75, 6, 7), 0, 180 * 16);
    p.drawLine(QPointF(2, 4), QPointF(2, 6));
    p.drawLine(QPointF(8, 4), QPointF(8, 6));
    p.fillRect(QRectF(0.5, 5.5, 9, 6), QColor(200, 160, 0));
    return QIcon(pm);
  }();
  return icon;
}

bool SameFont(const LOGFONT& a, const LOGFONT& b) {
  return a.lfHeight == b.lfHeight && a.lfWidth == b.lfWidth && a.lfEscapement == b.lfEscapement &&
         a.lfOrientation == b.lfOrientation && a.lfWeight == b.lfWeight && a.lfItalic == b.lfItalic &&
         a.lfUnderline == b.lfUnderline && a.lfStrikeOut == b.lfStrikeOut && a.lfCharSet == b.lfCharSet &&
         a.lfOutPrecision == b.lfOutPrecision && a.lfClipPrecision == b.lfClipPrecision &&
         a.lfQuality == b.lfQuality && a.lfPitchAndFamily == b.lfPitchAndFamily && a.lfFaceName == b.lfFaceName;
}

// Paints the common cell (not selected, not focused, one line) itself: a quote board repaints
// thousands of cells a frame, and the style's path lays the text out again for every one.
// Selected and focused cells, and anything unusual, still go through the style.
class CellDelegate final : public QStyledItemDelegate {
 public:
  explicit CellDelegate(TreeList* grid) : QStyledItemDelegate(grid), grid_(grid) {}

  // Draws the background and then one line of text from the caches, or hands the cell to ByStyle.
  // Pen and font are put back at the end because the view uses the same painter for the next cell.
  void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    // The cell keeps off the grid's lines, which are drawn after it.
    const bool inset = grid_->GridLines() && p->device() == grid_->viewport();
    // One pixel less at the right and bottom: a cell 80 by 20 is painted 79 by 19, leaving the
    // last pixel column and row to the lines. Painting on another device, such as a pixmap, uses
    // the full rectangle.
    const QRect cell = inset ? option.rect.adjusted(0, 0, -1, -1) : option.rect;
    const int r = index.row(), c = index.column();
    if ((option.state & (QStyle::State_Selected | QStyle::State_HasFocus)) || option.direction != Qt::LeftToRight ||
        (option.features & QStyleOptionViewItem::WrapText) || index.model() != &grid_->Model()) {
      ByStyle(p, option, cell, index);
      return;
    }
    // This is a reference into the model's row, and DrawInfo below runs the grid's callbacks while
    // it is held. They must therefore not change cells or rows.
    const std::string& text = grid_->Model().Cell(r, c);
    TreeListCellDraw d = grid_->DrawInfo(r, c, false);
    // A cell with a state image (the lock mark) is drawn by the style with its decoration.
    if (d.stateImage >= 0 || text.find('\n') != std::string::npos) {
      ByStyle(p, option, cell, index);
      return;
    }
    const QColor background = ToQColor(d.background);
    // The fill is left out when the view has just painted the same colour there; on a full board
    // that saves a fill for each plain cell.
    if (!OnViewportBackground(p, option, background)) p->fillRect(cell, background);
    if (text.empty()) return;

    const Font& font = FontOf(d.font ? &*d.font : nullptr, option.font);
    // The focus frame margin plus one is the text inset that Qt's common style uses, so these
    // cells line up with those drawn by ByStyle.
    const int margin = grid_->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid_) + 1;
    const QRect area = cell.adjusted(margin, 0, -margin, 0);
    // The reference stays good through the second ShapedText call below. That call can start at
    // most one new generation, which moves this entry from shaped_ to older_ without changing its
    // address.
    const Shaped& shaped = ShapedText(text, font);
    const int y = area.y() + area.height() / 2 - shaped.height / 2;
    const QPen oldPen = p->pen();
    const QFont oldFont = p->font();
    const bool newFont = oldFont != font.font;
    // Width is handled by eliding, so clipping is needed just for a line taller than its row,
    // which would otherwise run into the neighbouring rows.
    const bool clip = shaped.height > cell.height();
    if (clip) {
      p->save();
      p->setClipRect(cell, Qt::IntersectClip);
    }
    p->setPen(ToQColor(d.text));
    if (newFont) p->setFont(font.font);
    // Too wide: elided as the style elides, the shorter text then placed as any other.
    const Shaped& shown =
        shaped.width > area.width()
            ? ShapedText(font.metrics.elidedText(QString::fromStdString(text), option.textElideMode, area.width())
                             .toStdString(),
                         font)
            : shaped;
    qreal x = area.x();
    const CellAlign align = grid_->Column(c).align;
    // With 80 pixels of room and a text 50 wide, right alignment moves x by 30 and centring by 15.
    // The width is that of the text shown, after any eliding.
    if (align == CellAlign::Right) x += area.width() - shown.width;
    else if (align == CellAlign::Center) x += (area.width() - shown.width) / 2;
    p->drawStaticText(QPointF(x, y), shown.text);
    if (clip) p->restore();
    p->setPen(oldPen);
    if (newFont) p->setFont(oldFont);
  }

 protected:
  void ByStyle(QPainter* p, const QStyleOptionViewItem& option, const QRect& cell, const QModelIndex& index) const {
    // The option is copied just when the rectangle has to shrink; at full size it goes on as it
    // is.
    if (cell == option.rect) {
      QStyledItemDelegate::paint(p, option, index);
      return;
    }
    QStyleOptionViewItem inside(option);
    inside.rect = cell;
    QStyledItemDelegate::paint(p, inside, index);
  }

  // An editable column's cell: a spin box over its range, so only a number in range is typed.
  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    // An index of another model, or one past the grid's columns, gets Qt's standard editor.
    if (index.model() != &grid_->Model() || index.column() >= grid_->ColumnCount())
      return QStyledItemDelegate::createEditor(parent, option, index);
    const TreeListColumn& col = grid_->Column(index.column());
    // With no editor returned, the view does not start editing.
    if (!col.editable) return nullptr;
    auto* spin = new QSpinBox(parent);
    spin->setObjectName("TreeListCellEditor");
    spin->setFrame(false);
    spin->setRange(col.editMin, col.editMax);
    return spin;
  }
  void setEditorData(QWidget* editor, const QModelIndex& index) const override {
    if (auto* spin = qobject_cast<QSpinBox*>(editor)) {
      spin->setValue(index.data(Qt::EditRole).toInt());
      spin->selectAll();
      return;
    }
    QStyledItemDelegate::setEditorData(editor, index);
  }
  void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override {
    if (auto* spin = qobject_cast<QSpinBox*>(editor)) {
      // Takes in digits typed but not yet committed, so value() below is what the user sees. The
      // model's setData then checks the range once more before it stores the text.
      spin->interpretText();
      model->setData(index, QString::number(spin->value()), Qt::EditRole);
      return;
    }
    QStyledItemDelegate::setModelData(editor, model, index);
  }

  // Runs inside QStyledItemDelegate::paint, so it serves the cells that went through ByStyle.
  // DrawInfo is asked again here, which means a lock-marked cell runs the drawing callback twice
  // for one paint; callbacks should give the same answer both times.
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
    QStyledItemDelegate::initStyleOption(option, index);
    bool selected = option->state & QStyle::State_Selected;
    TreeListCellDraw d = grid_->DrawInfo(index.row(), index.column(), selected);
    // A selected cell keeps the style's highlight as its background; from DrawInfo it takes the
    // text colour and font.
    if (!selected) option->backgroundBrush = ToQColor(d.background);
    option->palette.setColor(QPalette::Text, ToQColor(d.text));
    // Set along with Text because the style picks this role for selected cells.
    option->palette.setColor(QPalette::HighlightedText, ToQColor(d.text));
    if (d.font) option->font = ToQFont(*d.font);
    // 1 is the one state image that has a picture. Other values from 0 up still take the style's
    // path but show no mark.
    if (d.stateImage == 1) {
      option->features |= QStyleOptionViewItem::HasDecoration;
      option->icon = LockMark();
      option->decorationSize = QSize(10, 12);
    }
  }

 private:
  struct Font {
    std::optional<LOGFONT> chosen;  // none: the list's own font
    QFont font;
    QFontMetricsF metrics;
    // The font's place in fonts_, used by ShapedText as the first byte of its key.
    int slot;
  };
  // The line's measures come from a text layout, as the style measures them: a fallback font
  // for characters the cell's font lacks can make the line taller.
  struct Shaped {
    QStaticText text;
    qreal width;
    int height;
  };
  // Bounds of the caches: a few fonts per grid, and two generations of texts, each enough for
  // a full board's frame. A live feed paints ever-new prices: a text not painted for a whole
  // generation goes, so the cache keeps what is on screen and stays small.
  static constexpr std::size_t kMaxFonts = 16;
  // The limit holds for shaped_ and older_ separately, so up to 4096 texts are kept. The font
  // limit of 16 keeps slots between 0 and 15, which fit the one byte of the key.
  static constexpr std::size_t kMaxTexts = 2048;

  // The grid has just filled its viewport with the viewport's colour where it repaints, so a
  // cell of that colour needs no fill of its own.
  bool OnViewportBackground(const QPainter* p, const QStyleOptionViewItem& option, const QColor& color) const {
    const QWidget* vp = grid_->viewport();
    // Alternate rows are left out because the view gives them a panel of their own, so the plain
    // viewport colour may no longer be there.
    if (p->device() != vp || (option.features & QStyleOptionViewItem::Alternate)) return false;
    const QBrush& fill = vp->palette().brush(vp->backgroundRole());
    return fill.style() == Qt::SolidPattern && fill.color() == color;
  }

  // The first entry is the list's own font, and chosen fonts follow as they turn up. Since slots
  // number the entries from 0 again after Forget, the shaped texts must go together with the
  // fonts: an old key would otherwise find a text shaped in another font.
  const Font& FontOf(const LOGFONT* chosen, const QFont& listFont) const {
    if (!fonts_.empty() && !(fonts_.front().font == listFont)) Forget();
    if (fonts_.empty()) fonts_.push_back(MakeFont(std::nullopt, listFont));
    if (!chosen) return fonts_.front();
    for (const Font& f : fonts_)
      if (f.chosen && SameFont(*f.chosen, *chosen)) return f;
    // At 16 entries, the list's font and 15 chosen ones, everything is dropped and the list's font
    // is put back first, where the check at the top expects it.
    if (fonts_.size() >= kMaxFonts) {
      Forget();
      fonts_.push_back(MakeFont(std::nullopt, listFont));
    }
    fonts_.push_back(MakeFont(*chosen, ToQFont(*chosen)));
    return fonts_.back();
  }

  Font MakeFont(std::optional<LOGFONT> chosen, const QFont& qf) const {
    QFontMetricsF m(qf);
    // The slot is the size before the push, which is the index the entry is about to get.
    return {std::move(chosen), qf, m, static_cast<int>(fonts_.size())};
  }

  // Looks the text up in the current generation, then in the older one, and shapes it when it is
  // in neither. A hit in the older one moves the entry to the current one, so texts that are still
  // painted survive the next turnover. The returned reference points into shaped_.
  const Shaped& ShapedText(const std::string& text, const Font& font) const {
    // The slot byte keeps the same text in two fonts apart. key_ is a member so that its storage
    // is reused from cell to cell, which also ties the delegate to one thread.
    key_.assign(1, static_cast<char>(font.slot));
    key_ += text;
    auto it = shaped_.find(key_);
    if (it != shaped_.end()) return it->second;
    // Nodes move between the generations whole: a text handed out stays where it is.
    if (auto old = older_.find(key_); old != older_.end()) {
      // Taken out before NewGeneration, which would destroy it with the rest of older_.
      auto node = older_.extract(old);
      if (shaped_.size() >= kMaxTexts) NewGeneration();
      return shaped_.insert(std::move(node)).position->second;
    }
    if (shaped_.size() >= kMaxTexts) NewGeneration();
    const QString qtext = QString::fromStdString(text);
    QTextLayout layout(qtext, font.font);
    QTextOption wrap;
    wrap.setWrapMode(QTextOption::ManualWrap);
    layout.setTextOption(wrap);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLineWidth(1 << 20);  // one line: the text has no line break
    layout.endLayout();
    QStaticText st(qtext);
    st.setTextFormat(Qt::PlainText);
    // Lays the text out in advance for the font it will be drawn in, so drawStaticText need not do
    // it while painting.
    st.prepare(QTransform(), font.font);
    Shaped shaped{std::move(st), line.naturalTextWidth(), static_cast<int>(line.height())};
    return shaped_.emplace(key_, std::move(shaped)).first->second;
  }

  void NewGeneration() const {
    // What was in older_ is destroyed here. The former shaped_ takes its place by moving the map,
    // so its entries keep their addresses.
    older_ = std::move(shaped_);
    shaped_.clear();
  }

  void Forget() const {
    fonts_.clear();
    shaped_.clear();
    older_.clear();
  }

  TreeList* grid_;
  // A deque, because push_back leaves references to earlier fonts valid while paint still holds
  // one.
  mutable std::deque<Font> fonts_;
  mutable std::unordered_map<std::string, Shaped> shaped_, older_;
  mutable std::string key_;
};

// The view asks the style for a row panel behind every cell before the delegate paints it. For a
// cell that is neither selected, alternate nor hovered that panel is empty, yet the style works out
// its colours for each of the thousands of cells of a board's frame; such cells skip it.
class GridStyle final : public QProxyStyle {
 public:
  void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
    // item stays null for other elements and for options of another kind; both go to the base
    // style unchanged.
    const auto* item = element == PE_PanelItemViewRow ? qstyleoption_cast<const QStyleOptionViewItem*>(option) : nullptr;
    if (!item) {
      QProxyStyle::drawPrimitive(element, option, painter, widget);
      return;
    }
    if (!(item->state & (State_Selected | State_MouseOver)) && !(item->features & QStyleOptionViewItem::Alternate))
      return;
    // The grid's lines are drawn after the cells; the panel stays off them as under the view's own grid.
    const auto* grid = dynamic_cast<const TreeList*>(widget);
    if (!grid || !grid->GridLines()) {
      QProxyStyle::drawPrimitive(element, option, painter, widget);
      return;
    }
    QStyleOptionViewItem inside(*item);
    // The same one-pixel inset as in CellDelegate::paint, so that a highlight does not cover the
    // lines.
    inside.rect.adjust(0, 0, -1, -1);
    QProxyStyle::drawPrimitive(element, &inside, painter, widget);
  }
};

}  // namespace

// ---- model ----

int TreeListModel::AddColumn(std::string name, std::string caption, int tag, int width) {
  int c = ColumnCount();
  beginInsertColumns({}, c, c);
  columns_.push_back({std::move(name), std::move(caption), tag, width});
  // Keeps the rule that a row has as many cells as there are columns, which sorting and key search
  // rely on when they index rows without a check.
  for (auto& row : rows_) row.resize(columns_.size());
  endInsertColumns();
  return c;
}

// Compares names without regard to ASCII case and returns the first match, or -1.
int TreeListModel::ColumnByName(std::string_view name) const {
  std::string wanted = AsciiUpper(name);
  for (int c = 0; c < ColumnCount(); ++c)
    if (AsciiUpper(columns_[c].name) == wanted) return c;
  return -1;
}

void TreeListModel::SetCaption(int c, std::string caption) {
  // at() throws std::out_of_range for a bad column, as in the other setters that use it.
  columns_.at(c).caption = std::move(caption);
  emit headerDataChanged(Qt::Horizontal, c, c);
}

void TreeListModel::SetAlign(int c, CellAlign align) {
  columns_.at(c).align = align;
  if (!rows_.empty()) emit dataChanged(index(0, c), index(RowCount() - 1, c));
}

int TreeListModel::AddRow() { return InsertRow(RowCount()); }

int TreeListModel::AddRow(std::vector<std::string> cells) { return InsertRow(RowCount(), std::move(cells)); }

// before is clamped: in a grid of 5 rows, -1 inserts at 0 and 99 at 5. Missing cells are filled
// with empty text and surplus ones dropped. Returns the row's final position.
int TreeListModel::InsertRow(int before, std::vector<std::string> cells) {
  int r = std::clamp(before, 0, RowCount());
  cells.resize(columns_.size());
  // keysStamp_ grows when rows are added, removed, cleared or sorted, and when a key cell gets
  // another text, so an unchanged stamp means rows and keys are where they were.
  ++keysStamp_;
  // During a batch the rows change without a signal, and the flag makes EndUpdate reset the views
  // once at the end.
  if (updateDepth_ > 0) {
    rows_.insert(rows_.begin() + r, std::move(cells));
    pendingReset_ = true;
    return r;
  }
  beginInsertRows({}, r, r);
  rows_.insert(rows_.begin() + r, std::move(cells));
  endInsertRows();
  return r;
}

void TreeListModel::DeleteRow(int r) {
  if (r < 0 || r >= RowCount()) return;
  ++keysStamp_;
  if (updateDepth_ > 0) {
    rows_.erase(rows_.begin() + r);
    pendingReset_ = true;
    return;
  }
  beginRemoveRows({}, r, r);
  rows_.erase(rows_.begin() + r);
  endRemoveRows();
}

void TreeListModel::Clear() {
  ++keysStamp_;
  if (updateDepth_ > 0) {
    rows_.clear();
    pendingReset_ = true;
    return;
  }
  beginResetModel();
  rows_.clear();
  endResetModel();
}

// The reference is good until the row is changed, moved or removed. A position outside the grid
// reads as empty text.
const std::string& TreeListModel::Cell(int r, int c) const {
  if (r < 0 || r >= RowCount() || c < 0 || c >= static_cast<int>(rows_[r].size())) return kEmpty;
  return rows_[r][c];
}

void TreeListModel::SetCell(int r, int c, std::string text) {
  if (r < 0 || r >= RowCount() || c < 0 || c >= ColumnCount()) return;
  // An unchanged text leaves its cache line clean.
  if (std::string& cell = rows_[r][c]; cell != text) {
    cell = std::move(text);
    // Other columns leave the stamp alone, so price updates do not count as key changes.
    if (c == keyColumn_) ++keysStamp_;
  }
  if (updateDepth_ > 0) {
    pendingReset_ = true;
    return;
  }
  // Sent even when the text was equal, so writing a cell again also repaints it, for instance
  // after its colours have changed.
  emit dataChanged(index(r, c), index(r, c));
}

// Fetches the memory of the row's string objects ahead of writes to them, one 64-byte cache line
// per step. Text that a string holds on the heap is not fetched. With strings of 32 bytes, a row
// of 20 cells takes 10 steps.
void TreeListModel::PrefetchRow(int r) const {
  if (r < 0 || r >= RowCount()) return;
  const auto& row = rows_[r];
  const char* begin = reinterpret_cast<const char*>(row.data());
  const char* end = reinterpret_cast<const char*>(row.data() + row.size());
  for (const char* p = begin; p < end; p += 64) __builtin_prefetch(p, 1);
}

void TreeListModel::BeginUpdate() {
  // Batches nest: the flag is cleared by the outermost call alone, so an inner one does not lose
  // changes already made.
  if (updateDepth_++ == 0) pendingReset_ = false;
}

void TreeListModel::EndUpdate() {
  // A call without a matching BeginUpdate is ignored, and inner calls just lower the depth.
  if (updateDepth_ == 0 || --updateDepth_ > 0) return;
  if (pendingReset_) {
    pendingReset_ = false;
    // A reset makes the views drop their selection and current cell, so a caller that needs them
    // has to set them again after the batch.
    beginResetModel();
    endResetModel();
  }
}

// Sets the mark without sorting. The header signal is what brings TreeList to update its sort
// arrow.
void TreeListModel::SetSortMark(int c, SortMark mark) {
  columns_.at(c).sort = mark;
  emit headerDataChanged(Qt::Horizontal, c, c);
}

void TreeListModel::ClearSortMarks() {
  for (auto& col : columns_) col.sort = SortMark::None;
  if (ColumnCount() > 0) emit headerDataChanged(Qt::Horizontal, 0, ColumnCount() - 1);
}

int TreeListModel::SortedColumn() const {
  for (int c = 0; c < ColumnCount(); ++c)
    if (columns_[c].sort != SortMark::None) return c;
  return -1;
}

// Sorts the rows by one column's text and leaves that column as the one marked. With
// SortMark::None the rows stay put and the marks are cleared.
void TreeListModel::SortRows(int c, SortMark order) {
  if (c < 0 || c >= ColumnCount()) return;
  if (order != SortMark::None) {
    bool desc = order == SortMark::Descending;
    ++keysStamp_;
    emit layoutAboutToBeChanged();
    std::stable_sort(rows_.begin(), rows_.end(), [c, desc](const auto& a, const auto& b) {
      int cmp = Utf8CompareNoCase(a[c], b[c]);
      // Descending turns the comparison round instead of reversing the result, so rows with equal
      // texts keep their order in both directions.
      return desc ? cmp > 0 : cmp < 0;
    });
    emit layoutChanged();
  }
  ClearSortMarks();
  SetSortMark(c, order);
}

// Walks the rows from the top and returns the first whose key matches without regard to case. The
// result is -1 when none does or no valid key column is set.
int TreeListModel::FindKey(std::string_view key) const {
  if (keyColumn_ < 0 || keyColumn_ >= ColumnCount()) return -1;
  for (int r = 0; r < RowCount(); ++r)
    if (Utf8CompareNoCase(rows_[r][keyColumn_], key) == 0) return r;
  return -1;
}

// Binary search for the first row that does not come before key; the rows must already be ordered
// by column c in the given order. With B, D, F ascending and key D, mid = 1 sets high to 1, mid =
// 0 sets low to 1, and the result is 1. Key G gives 3, the place to append.
int TreeListModel::LowerBound(int c, std::string_view key, SortMark order) const {
  bool desc = order == SortMark::Descending;
  int low = 0, high = RowCount();
  while (low < high) {
    int mid = low + (high - low) / 2;
    int cmp = Utf8CompareNoCase(Cell(mid, c), key);
    bool before = desc ? cmp > 0 : cmp < 0;
    if (before) low = mid + 1;
    else high = mid;
  }
  return low;
}

// A valid parent is a cell, and cells have no children in a flat table.
int TreeListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : RowCount(); }

int TreeListModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : ColumnCount(); }

QVariant TreeListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  if (role == Qt::DisplayRole) return QString::fromStdString(Cell(index.row(), index.column()));
  // The editor gets a number: blanks around the text are dropped, and text that is no number
  // becomes 0.
  if (role == Qt::EditRole && columns_[index.column()].editable)
    return QString::fromStdString(Cell(index.row(), index.column())).trimmed().toInt();
  if (role == Qt::TextAlignmentRole) {
    switch (columns_[index.column()].align) {
      case CellAlign::Left: return int(Qt::AlignLeft | Qt::AlignVCenter);
      case CellAlign::Center: return int(Qt::AlignCenter);
      case CellAlign::Right: return int(Qt::AlignRight | Qt::AlignVCenter);
    }
  }
  return {};
}

void TreeListModel::SetNumberEditing(int c, int min, int max) {
  TreeListColumn& col = columns_.at(c);
  col.editable = true;
  // The limits may come in either order: 10 and 1 are stored as 1 to 10.
  col.editMin = std::min(min, max);
  col.editMax = std::max(min, max);
}

Qt::ItemFlags TreeListModel::flags(const QModelIndex& index) const {
  Qt::ItemFlags f = QAbstractTableModel::flags(index);
  if (index.isValid() && index.column() < ColumnCount() && columns_[index.column()].editable) f |= Qt::ItemIsEditable;
  return f;
}

// The view's path for an edit. It refuses what is not a whole number within the column's range,
// and stores the rest in plain form: " 007 " becomes "7".
bool TreeListModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (role != Qt::EditRole || !index.isValid() || index.column() >= ColumnCount() || index.row() >= RowCount())
    return false;
  const TreeListColumn& col = columns_[index.column()];
  if (!col.editable) return false;
  bool ok = false;
  // Read as 64 bits, so a number too large for an int still parses and is then turned down by the
  // range check.
  const qlonglong v = value.toString().trimmed().toLongLong(&ok);
  if (!ok || v < col.editMin || v > col.editMax) return false;
  SetCell(index.row(), index.column(), std::to_string(v));
  return true;
}

QVariant TreeListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < ColumnCount())
    return QString::fromStdString(columns_[section].caption);
  // An empty text in place of the row numbers that the base class would supply.
  if (orientation == Qt::Vertical && role == Qt::DisplayRole) return QString();
  return QAbstractTableModel::headerData(section, orientation, role);
}


// ---- band header ----

// The column header with a row of band captions above it when the grid shows bands, and the fixed
// band's headers drawn where they stay while the other columns scroll.
class BandHeader final : public QHeaderView {
 public:
  explicit BandHeader(TreeList* grid) : QHeaderView(Qt::Horizontal, grid), grid_(grid) {}

  // Height of the band caption row (0 when the grid shows none).
  int Strip() const {
    // Calls the base sizeHint, since the override below adds Strip and would recurse. With headers
    // 24 high the strip is 24 and the whole header 48.
    return grid_->BandsShown() && grid_->BandCount() > 0 ? QHeaderView::sizeHint().height() : 0;
  }
  QSize sizeHint() const override {
    QSize s = QHeaderView::sizeHint();
    s.rheight() += Strip();
    return s;
  }

 protected:
  void paintSection(QPainter* p, const QRect& rect, int logicalIndex) const override {
    // Moves the top of the section below the strip, leaving that room to the band captions.
    QHeaderView::paintSection(p, rect.adjusted(0, Strip(), 0, 0), logicalIndex);
  }

  // Paints in layers: the scrolled headers, the caption strip over their top, then the fixed
  // band's headers over whatever passed beneath them.
  void paintEvent(QPaintEvent* e) override {
    QHeaderView::paintEvent(e);
    const int strip = Strip();
    const int fixed = grid_->FixedOverlaid() ? grid_->FixedWidth() : 0;
    if (strip == 0 && fixed == 0) return;
    QPainter p(viewport());
    if (strip > 0) {
      PaintStrip(p, QRect(0, 0, viewport()->width(), strip), QString());
      p.save();
      // Captions of scrolling bands are cut off at the fixed band's right edge, so they seem to
      // slide under it.
      p.setClipRect(QRect(fixed, 0, viewport()->width() - fixed, strip));
      for (int b = 0; b < grid_->BandCount(); ++b)
        if (!grid_->Band(b).fixedLeft || fixed == 0) PaintBandCaption(p, b);
      p.restore();
    }
    if (fixed == 0) return;
    p.setClipRect(QRect(0, 0, fixed, height()));
    // Wipes out the scrolled headers painted earlier before the fixed ones are drawn in their
    // place.
    p.fillRect(QRect(0, 0, fixed, height()), palette().button());
    for (const auto& [c, x] : grid_->FixedColumns()) {
      p.save();
      paintSection(&p, QRect(x, 0, sectionSize(c), height()), c);
      p.restore();
    }
    if (strip > 0) PaintBandCaption(p, grid_->FixedBand());
  }

  void mousePressEvent(QMouseEvent* e) override {
    if (Swallowed(e->position().toPoint())) {
      // Remembers the fixed column under the press, or -1 on the caption strip. The base class
      // must not see the press, as it would act on the scrolled section that lies beneath.
      pressedFixed_ = FixedAt(e->position().toPoint());
      e->accept();
      return;
    }
    QHeaderView::mousePressEvent(e);
  }
  void mouseReleaseEvent(QMouseEvent* e) override {
    if (pressedFixed_ >= 0 || Swallowed(e->position().toPoint())) {
      const int c = FixedAt(e->position().toPoint());
      // A click counts when press and release fall on the same fixed column. It goes out as
      // sectionClicked, so listeners see no difference from a click on an ordinary header.
      if (pressedFixed_ >= 0 && c == pressedFixed_) emit sectionClicked(c);
      pressedFixed_ = -1;
      e->accept();
      return;
    }
    QHeaderView::mouseReleaseEvent(e);
  }
  void mouseMoveEvent(QMouseEvent* e) override {
    // With a button down and no fixed column pressed, moves go on to the base class, so a resize
    // or drag begun elsewhere keeps following the mouse here.
    if (pressedFixed_ >= 0 || (e->buttons() == Qt::NoButton && Swallowed(e->position().toPoint()))) {
      // Takes away a resize cursor that the base class may have set just before the mouse came in.
      unsetCursor();
      e->accept();
      return;
    }
    QHeaderView::mouseMoveEvent(e);
  }
  void mouseDoubleClickEvent(QMouseEvent* e) override {
    // Keeps a double click from resizing a section whose edge lies hidden beneath.
    if (Swallowed(e->position().toPoint())) {
      e->accept();
      return;
    }
    QHeaderView::mouseDoubleClickEvent(e);
  }

 private:
  // The band captions take no clicks; nor do the fixed headers' spots while the grid is scrolled,
  // except as clicks on the fixed column shown there.
  bool Swallowed(QPoint pos) const {
    return pos.y() < Strip() || (grid_->FixedOverlaid() && pos.x() < grid_->FixedWidth());
  }
  int FixedAt(QPoint pos) const {
    return pos.y() >= Strip() && grid_->FixedOverlaid() ? grid_->FixedColumnAt(pos.x()) : -1;
  }
  void PaintStrip(QPainter& p, const QRect& rect, const QString& text) const {
    QStyleOptionHeader opt;
    initStyleOption(&opt);
    opt.rect = rect;
    opt.text = text;
    opt.textAlignment = Qt::AlignCenter;
    opt.position = QStyleOptionHeader::Middle;
    opt.state |= QStyle::State_Raised;
    style()->drawControl(QStyle::CE_Header, &opt, &p, this);
  }
  void PaintBandCaption(QPainter& p, int b) const {
    const QRect r = grid_->BandCaptionRect(b);
    // The rectangle is empty for a band without shown columns, which then gets no caption.
    if (!r.isEmpty()) PaintStrip(p, r, QString::fromStdString(grid_->Band(b).caption));
  }

  TreeList* grid_;
  int pressedFixed_ = -1;
};

// ---- widget ----

TreeList::TreeList(QWidget* parent)
    : QTableView(parent),
      model_(new TreeListModel(this)),
      color_(GetSysColor(COLOR_WINDOW)),
      headerColor_(GetSysColor(COLOR_BTNFACE)) {
  font_.lfHeight = -12;
  font_.lfFaceName = "宋体";
  headerFont_ = font_;
  // Comes before the header settings and connections below, which apply to the header in place at
  // the time. ColumnHeaderRect and BandCaptionRect cast the header to this type without a check.
  setHorizontalHeader(new BandHeader(this));
  // setModel creates the selection model that the connections further down use, so it has to come
  // first.
  setModel(model_);
  setItemDelegate(new CellDelegate(this));
  setShowGrid(false);
  // The grid paints its viewport's background itself, the column lines with it.
  viewport()->setAutoFillBackground(false);
  // Tells Qt that each paint covers the whole area asked for. PaintBand must therefore fill all of
  // its region, or old pixels would stay.
  viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
  auto* gridStyle = new GridStyle;
  // setStyle does not take ownership, so the grid is made the parent and deletes the style with
  // itself.
  gridStyle->setParent(this);
  setStyle(gridStyle);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setHorizontalScrollMode(QAbstractItemView::ScrollPerItem);
  setSortingEnabled(false);
  setWordWrap(false);
  horizontalHeader()->setSectionsMovable(true);
  horizontalHeader()->setSectionsClickable(true);
  horizontalHeader()->setSortIndicatorShown(false);
  verticalHeader()->setDefaultSectionSize(20);
  verticalHeader()->setFixedWidth(12);
  connect(horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int c) {
    if (onHeaderClick) onHeaderClick(c);
  });
  connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int c, int, int size) {
    // Hiding a section is reported as a resize to 0; skipping that keeps the stored width for when
    // the column is shown again.
    if (c >= 0 && c < ColumnCount() && size > 0) model_->MutableColumn(c).width = size;
    if (!bands_.empty()) horizontalHeader()->viewport()->update();
  });
  connect(horizontalHeader(), &QHeaderView::sectionMoved, this, [this] {
    // A column dragged out of its band is brought back next to the others. regrouping_ is set
    // while Regroup itself moves sections, whose signals also arrive here.
    if (!regrouping_ && !bands_.empty()) Regroup();
    if (!bands_.empty()) horizontalHeader()->viewport()->update();
  });
  // A fixed band's cells and headers stand over the scrolled ones: a change of selection or
  // focus repaints them too.
  connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
    if (FixedOverlaid()) viewport()->update(QRect(0, 0, FixedWidth(), viewport()->height()));
  });
  connect(selectionModel(), &QItemSelectionModel::currentChanged, this, [this] {
    if (FixedOverlaid()) viewport()->update(QRect(0, 0, FixedWidth(), viewport()->height()));
  });
  // The header shows the model's marks: one marked column at a time, as the grid draws them.
  connect(model_, &QAbstractItemModel::headerDataChanged, this, [this] {
    int c = model_->SortedColumn();
    horizontalHeader()->setSortIndicatorShown(c >= 0);
    if (c >= 0)
      horizontalHeader()->setSortIndicator(
          c, model_->SortMarkOf(c) == SortMark::Ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
  });
  ApplyPalette();
}

TreeList::~TreeList() = default;

int TreeList::AddColumn(std::string name, std::string caption, int tag, int width) {
  int c = model_->AddColumn(std::move(name), std::move(caption), tag, width);
  setColumnWidth(c, width);
  return c;
}

void TreeList::SetColumnVisible(int c, bool visible) {
  model_->MutableColumn(c).visible = visible;
  ShowColumn(c);
}

// A column of a hidden band is not shown, whatever its own visibility.
void TreeList::ShowColumn(int c) {
  // The test for no bands comes first, because ColumnBand then still returns 0 and bands_ would
  // have no such entry.
  const bool bandShown = bands_.empty() || bands_[ColumnBand(c)].visible;
  setColumnHidden(c, !(model_->Column(c).visible && bandShown));
}

void TreeList::SetColumnNumberEditing(int c, int min, int max) {
  model_->SetNumberEditing(c, min, max);
  // The triggers hold for the whole grid. Columns without number editing stay closed, because the
  // model's flags do not mark them editable.
  setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                  QAbstractItemView::AnyKeyPressed);
}

void TreeList::SetColumnWidth(int c, int width) {
  model_->MutableColumn(c).width = width;
  setColumnWidth(c, width);
}

int TreeList::VisualIndex(int c) const { return horizontalHeader()->visualIndex(c); }

void TreeList::MoveColumn(int c, int visualIndex) {
  int from = VisualIndex(c);
  // A target outside the columns is ignored. With bands, the move also sets off Regroup, so a
  // column dropped outside its band does not stay there.
  if (from < 0 || visualIndex < 0 || visualIndex >= ColumnCount()) return;
  horizontalHeader()->moveSection(from, visualIndex);
}

void TreeList::ScrollColumns(int delta) {
  QScrollBar* bar = horizontalScrollBar();
  const int fixed = FixedWidth();
  // With no fixed band shown, or nothing to move, delta goes to the scroll bar in the bar's own
  // units.
  if (fixed == 0 || delta == 0) {
    bar->setValue(bar->value() + delta);
    return;
  }
  // Scrolled by pixels: the next column boundary right of the fixed band, one per step.
  const QHeaderView* h = horizontalHeader();
  const int band = FixedBand();
  std::vector<int> starts;
  for (int v = 0; v < h->count(); ++v) {
    const int c = h->logicalIndex(v);
    // Each entry is the scroll value that puts a column directly right of the fixed band. With a
    // fixed band of 100 and columns at 100, 180 and 240, starts is 0, 80, 140.
    if (!h->isSectionHidden(c) && ColumnBand(c) != band) starts.push_back(h->sectionPosition(c) - fixed);
  }
  int value = bar->value();
  for (int step = 0; step < std::abs(delta); ++step) {
    if (delta > 0) {
      // From value 30 a step right gives 80, the first start beyond it. A step left gives 0, the
      // last start before it, so a half-covered column comes fully into view first.
      auto next = std::upper_bound(starts.begin(), starts.end(), value);
      if (next == starts.end()) break;
      value = *next;
    } else {
      auto before = std::lower_bound(starts.begin(), starts.end(), value);
      value = before == starts.begin() ? 0 : *std::prev(before);
    }
  }
  bar->setValue(value);
}

int TreeList::AddBand(std::string caption, bool fixedLeft) {
  const int b = BandCount();
  bands_.push_back({std::move(caption), fixedLeft, true});
  // A fixed band goes to the front of the order, even before fixed bands added earlier; others go
  // to the end.
  if (fixedLeft) bandOrder_.insert(bandOrder_.begin(), b);
  else bandOrder_.push_back(b);
  // Pixel scrolling lets the columns pass under the fixed band one pixel at a time.
  if (fixedLeft) setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  Regroup();
  // The caption strip may just have appeared, which makes the header taller.
  updateGeometries();
  horizontalHeader()->updateGeometry();
  return b;
}

void TreeList::SetBandCaption(int b, std::string caption) {
  bands_.at(b).caption = std::move(caption);
  horizontalHeader()->viewport()->update();
}

// The column joins the band at its right end, so columns given their bands one by one stand in
// that order.
void TreeList::SetColumnBand(int c, int b) {
  model_->MutableColumn(c).band = b;
  ShowColumn(c);
  // Passing c has Regroup put it behind the band's other columns.
  Regroup(c);
}

// A band number that does not exist counts as band 0, so each column belongs to a band once there
// is one, and the first band added collects the columns not yet assigned.
int TreeList::ColumnBand(int c) const {
  const int b = model_->Column(c).band;
  return b >= 0 && b < BandCount() ? b : 0;
}

void TreeList::SetBandVisible(int b, bool visible) {
  bands_.at(b).visible = visible;
  for (int c = 0; c < ColumnCount(); ++c)
    if (ColumnBand(c) == b) ShowColumn(c);
  horizontalHeader()->viewport()->update();
}

int TreeList::BandVisualIndex(int b) const {
  auto it = std::find(bandOrder_.begin(), bandOrder_.end(), b);
  return it == bandOrder_.end() ? -1 : static_cast<int>(it - bandOrder_.begin());
}

void TreeList::MoveBand(int b, int visualIndex) {
  const int from = BandVisualIndex(b);
  if (from < 0 || visualIndex < 0 || visualIndex >= BandCount()) return;
  // visualIndex is the place after the move: with order 0, 1, 2, moving band 0 to 2 first leaves
  // 1, 2 and then gives 1, 2, 0.
  bandOrder_.erase(bandOrder_.begin() + from);
  bandOrder_.insert(bandOrder_.begin() + visualIndex, b);
  // A fixed band keeps the left edge.
  std::stable_partition(bandOrder_.begin(), bandOrder_.end(), [this](int x) { return bands_[x].fixedLeft; });
  Regroup();
}

int TreeList::BandWidth(int b) const {
  int width = 0;
  for (int c = 0; c < ColumnCount(); ++c)
    if (ColumnBand(c) == b && !isColumnHidden(c)) width += columnWidth(c);
  return width;
}

void TreeList::SetBandsShown(bool on) {
  bandsShown_ = on;
  horizontalHeader()->updateGeometry();
  updateGeometries();
  horizontalHeader()->viewport()->update();
}

// Moves header sections until the columns stand band by band in bandOrder_, keeping the present
// order within a band except for last, which goes to its band's end. For a visual order a, c, b
// with a and b in the first band, wanted is a, b, c and one move is enough.
void TreeList::Regroup(int last) {
  if (bands_.empty() || regrouping_) return;
  QHeaderView* h = horizontalHeader();
  std::vector<int> wanted;
  for (int b : bandOrder_) {
    for (int v = 0; v < h->count(); ++v)
      if (h->logicalIndex(v) != last && ColumnBand(h->logicalIndex(v)) == b) wanted.push_back(h->logicalIndex(v));
    if (last >= 0 && ColumnBand(last) == b) wanted.push_back(last);
  }
  // moveSection emits sectionMoved, whose handler calls Regroup again; the flag makes that call
  // return at once.
  regrouping_ = true;
  // Filled from the left: a section is fetched from further right, so places already settled do
  // not shift.
  for (int v = 0; v < static_cast<int>(wanted.size()); ++v)
    if (h->visualIndex(wanted[v]) != v) h->moveSection(h->visualIndex(wanted[v]), v);
  regrouping_ = false;
}

// The first visible band marked fixed is the one that stays in place. Further ones marked so
// scroll like the rest.
int TreeList::FixedBand() const {
  for (int b = 0; b < BandCount(); ++b)
    if (bands_[b].fixedLeft && bands_[b].visible) return b;
  return -1;
}

// The shown columns of the fixed band with their left edges, counted from 0 in visual order, which
// is where they stand when nothing is scrolled.
std::vector<std::pair<int, int>> TreeList::FixedColumns() const {
  std::vector<std::pair<int, int>> out;
  const int band = FixedBand();
  if (band < 0) return out;
  const QHeaderView* h = horizontalHeader();
  int x = 0;
  for (int v = 0; v < h->count(); ++v) {
    const int c = h->logicalIndex(v);
    if (ColumnBand(c) != band || h->isSectionHidden(c)) continue;
    out.emplace_back(c, x);
    x += h->sectionSize(c);
  }
  return out;
}

int TreeList::FixedWidth() const {
  const int band = FixedBand();
  return band < 0 ? 0 : BandWidth(band);
}

// At scroll offset 0 the ordinary painting already has the fixed columns in place, so the overlay
// is needed just once the grid is scrolled. Right-to-left layouts go without it.
bool TreeList::FixedOverlaid() const {
  return !isRightToLeft() && horizontalHeader()->offset() > 0 && FixedWidth() > 0;
}

int TreeList::FixedColumnAt(int x) const {
  for (const auto& [c, left] : FixedColumns())
    if (x >= left && x < left + columnWidth(c)) return c;
  return -1;
}

QRect TreeList::ColumnHeaderRect(int c) const {
  const auto* h = static_cast<const BandHeader*>(horizontalHeader());
  if (c < 0 || c >= ColumnCount() || isColumnHidden(c)) return {};
  int x = h->sectionViewportPosition(c);
  // A covered fixed column is reported where it is painted, not where its scrolled section lies.
  if (FixedOverlaid() && ColumnBand(c) == FixedBand())
    for (const auto& [fc, left] : FixedColumns())
      if (fc == c) x = left;
  return QRect(x, h->Strip(), columnWidth(c), h->height() - h->Strip());
}

QRect TreeList::BandCaptionRect(int b) const {
  const auto* h = static_cast<const BandHeader*>(horizontalHeader());
  if (h->Strip() == 0 || b < 0 || b >= BandCount()) return {};
  // Start values that the first shown column replaces. If none does, left stays above right and
  // the band has no rectangle.
  int left = INT_MAX, right = INT_MIN;
  for (int c = 0; c < ColumnCount(); ++c) {
    if (ColumnBand(c) != b) continue;
    const QRect r = ColumnHeaderRect(c);
    if (r.isEmpty()) continue;
    left = std::min(left, r.left());
    right = std::max(right, r.right());
  }
  if (left > right) return {};
  // QRect's corner points are inclusive, hence the last pixel row Strip() - 1. One span is enough
  // because Regroup keeps a band's columns side by side.
  return QRect(QPoint(left, 0), QPoint(right, h->Strip() - 1));
}

void TreeList::SetSortMark(int c, SortMark mark) { model_->SetSortMark(c, mark); }
void TreeList::ClearSortMarks() { model_->ClearSortMarks(); }
void TreeList::SortRows(int c, SortMark order) { model_->SortRows(c, order); }

void TreeList::SetMultiSelect(bool multi) {
  setSelectionMode(multi ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
}

bool TreeList::MultiSelect() const { return selectionMode() == QAbstractItemView::ExtendedSelection; }

int TreeList::FocusedRow() const {
  QModelIndex i = currentIndex();
  return i.isValid() ? i.row() : -1;
}

// A row outside the grid clears the focus. Otherwise the focused column is kept, or column 0 taken
// when there was none.
void TreeList::SetFocusedRow(int r) {
  if (r < 0 || r >= RowCount()) {
    setCurrentIndex({});
    return;
  }
  int c = std::max(0, currentIndex().column());
  // With multiple selection the focus moves and the selection stays; with single selection the
  // focused row becomes the selected one.
  auto flags = MultiSelect() ? QItemSelectionModel::NoUpdate : QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows;
  selectionModel()->setCurrentIndex(model_->index(r, c), flags);
}

void TreeList::SelectRow(int r, bool selected) {
  if (r < 0 || r >= RowCount() || ColumnCount() == 0) return;
  auto flags = QItemSelectionModel::Rows | (selected ? QItemSelectionModel::Select : QItemSelectionModel::Deselect);
  // The selection model does not enforce the view's single-selection mode by itself, so the old
  // selection has to be cleared here.
  if (selected && !MultiSelect()) flags |= QItemSelectionModel::Clear;
  selectionModel()->select(model_->index(r, 0), flags);
}

// A row counts as selected when any of its cells is: a click selects the shown cells only,
// not those of hidden columns.
bool TreeList::IsRowSelected(int r) const {
  return r >= 0 && r < RowCount() && ColumnCount() > 0 && selectionModel()->rowIntersectsSelection(r, {});
}

std::vector<int> TreeList::SelectedRows() const {
  std::vector<int> rows;
  // The list has an entry per selected cell, so a row selected over 8 shown columns comes up 8
  // times. Sorting first brings the repeats together for unique.
  for (const QModelIndex& i : selectionModel()->selectedIndexes()) rows.push_back(i.row());
  std::sort(rows.begin(), rows.end());
  rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
  return rows;
}

void TreeList::SetHeaderShown(bool on) { horizontalHeader()->setVisible(on); }
bool TreeList::HeaderShown() const { return !horizontalHeader()->isHidden(); }
void TreeList::SetIndicatorShown(bool on) { verticalHeader()->setVisible(on); }
bool TreeList::IndicatorShown() const { return !verticalHeader()->isHidden(); }

void TreeList::SetLook(GridLook look) {
  look_ = look;
  setFrameShape(look == GridLook::Standard ? QFrame::StyledPanel : look == GridLook::Flat ? QFrame::Box : QFrame::NoFrame);
}

void TreeList::SetColor(COLORREF color) {
  color_ = color;
  ApplyPalette();
  viewport()->update();
}

void TreeList::SetHeaderColor(COLORREF color) {
  headerColor_ = color;
  ApplyPalette();
}

void TreeList::SetListFont(const LOGFONT& font) {
  font_ = font;
  // The delegate notices the new font at the next paint and drops its cached fonts and texts.
  setFont(ToQFont(font));
}

void TreeList::SetHeaderFont(const LOGFONT& font, COLORREF textColor) {
  headerFont_ = font;
  headerFontColor_ = textColor;
  horizontalHeader()->setFont(ToQFont(font));
  ApplyPalette();
}

namespace {

// Base is the role the viewport's background is taken from, so this colour is what paintEvent
// fills with and what OnViewportBackground compares. Both Button and Window are set for the
// header, as styles differ in which one they use.
void PaintLook(QAbstractItemView& view, QHeaderView* header, COLORREF color, COLORREF headerColor,
               COLORREF headerFontColor) {
  QPalette p = view.palette();
  p.setColor(QPalette::Base, ToQColor(color));
  view.setPalette(p);
  if (!header) return;
  // Header text in the header font's colour, on the header colour.
  QPalette h = header->palette();
  h.setColor(QPalette::Button, ToQColor(headerColor));
  h.setColor(QPalette::Window, ToQColor(headerColor));
  h.setColor(QPalette::ButtonText, ToQColor(headerFontColor));
  h.setColor(QPalette::WindowText, ToQColor(headerFontColor));
  header->setPalette(h);
}

}  // namespace

void TreeList::ApplyPalette() { PaintLook(*this, horizontalHeader(), color_, headerColor_, headerFontColor_); }

// Copies fonts and colours to another view. Tree and table views have their header dressed too;
// for other kinds header stays null and PaintLook stops after the base colour. The grid-line
// setting reaches tables alone.
void TreeList::ApplyLookTo(QAbstractItemView& view) const {
  QHeaderView* header = nullptr;
  if (auto* tree = qobject_cast<QTreeView*>(&view)) header = tree->header();
  if (auto* table = qobject_cast<QTableView*>(&view)) {
    header = table->horizontalHeader();
    table->setShowGrid(GridLines());
  }
  view.setFont(ToQFont(font_));
  if (header) header->setFont(ToQFont(headerFont_));
  PaintLook(view, header, color_, headerColor_, headerFontColor_);
}

// Gathers how a cell looks: default or highlight colours, then the state image, then the custom
// callback. The callback runs last and gets the filled-in record, so it can override any of it.
TreeListCellDraw TreeList::DrawInfo(int r, int c, bool selected) const {
  TreeListCellDraw d;
  d.row = r;
  d.column = c;
  d.selected = selected;
  d.background = selected ? GetSysColor(COLOR_HIGHLIGHT) : color_;
  d.text = selected ? GetSysColor(COLOR_HIGHLIGHTTEXT) : GetSysColor(COLOR_WINDOWTEXT);
  // State images belong to the row and appear in whichever column is leftmost at the moment, so
  // the mark stays at the left edge when columns are moved or hidden.
  if (onGetStateImage && c == LeftmostShownColumn()) d.stateImage = onGetStateImage(r);
  if (onCustomDrawCell) onCustomDrawCell(d);
  return d;
}

int TreeList::LeftmostShownColumn() const {
  const QHeaderView* h = horizontalHeader();
  for (int v = 0; v < h->count(); ++v) {
    const int c = h->logicalIndex(v);
    if (!isColumnHidden(c)) return c;
  }
  return -1;
}

void TreeList::SetGridLines(bool on) {
  gridLines_ = on;
  viewport()->update();
}

// The view uses this rectangle to place editors and to choose what to repaint, so it has to match
// what is drawn: a covered fixed column at its fixed place, and cells one pixel short of the
// lines.
QRect TreeList::visualRect(const QModelIndex& index) const {
  QRect r = QTableView::visualRect(index);
  if (r.isValid() && FixedOverlaid() && ColumnBand(index.column()) == FixedBand())
    for (const auto& [c, left] : FixedColumns())
      if (c == index.column()) r.moveLeft(left);
  if (gridLines_ && r.isValid()) r.adjust(0, 0, -1, -1);
  return r;
}

QModelIndex TreeList::indexAt(const QPoint& point) const {
  // Over the fixed band the scrolled column beneath must not be hit. Below the last row rowAt
  // gives -1, and the result is an invalid index.
  if (FixedOverlaid() && point.x() < FixedWidth()) {
    const int c = FixedColumnAt(point.x());
    const int r = rowAt(point.y());
    return c >= 0 && r >= 0 ? model_->index(r, c) : QModelIndex();
  }
  return QTableView::indexAt(point);
}

// A fixed column is always in sight: only the rows scroll to it. A scrolled column comes out
// from under the fixed band.
void TreeList::scrollTo(const QModelIndex& index, ScrollHint hint) {
  const int fixed = FixedWidth();
  if (fixed == 0 || !index.isValid()) {
    QTableView::scrollTo(index, hint);
    return;
  }
  QScrollBar* bar = horizontalScrollBar();
  // Kept from before the base call, which may scroll sideways to a fixed column that is already in
  // sight.
  const int value = bar->value();
  QTableView::scrollTo(index, hint);
  if (ColumnBand(index.column()) == FixedBand()) {
    bar->setValue(value);
    return;
  }
  // The scroll value at which the column touches the fixed band. With a band of 100, a column at
  // 180 and the bar at 120, start is 80; the column would be 40 pixels under the band, so the bar
  // goes back to 80.
  const int start = horizontalHeader()->sectionPosition(index.column()) - fixed;
  if (start < bar->value()) bar->setValue(std::max(start, 0));
}

// The viewport's pixels move with the scroll, the fixed band's with them: it is drawn again.
void TreeList::scrollContentsBy(int dx, int dy) {
  QTableView::scrollContentsBy(dx, dy);
  if (FixedWidth() > 0 && dx != 0) {
    viewport()->update();
    horizontalHeader()->viewport()->update();
  }
}

// The grid paints its viewport's background itself (the viewport does not fill itself), and a
// frame a band of whole rows at a time: the band's background, its column lines, its cells and
// its row lines one after the other while the band is still in the cache. A full board's frame
// is far larger than the cache, and a background filled or lines drawn over the whole frame at
// once would miss it again for every cell and every pixel row of a line.
void TreeList::paintEvent(QPaintEvent* e) {
  const QRegion region = e->region();
  const QRect bounds = region.boundingRect();
  const QHeaderView* rows = verticalHeader();
  const QHeaderView* cols = horizontalHeader();
  BandLook look;
  look.base = viewport()->palette().brush(viewport()->backgroundRole());
  QStyleOptionViewItem option;
  initViewItemOption(&option);
  look.line = QColor::fromRgba(static_cast<QRgb>(style()->styleHint(QStyle::SH_Table_GridLineColor, &option, this)));
  // The lines end with the last shown row and column.
  int lastRow = rows->count() - 1, lastCol = cols->count() - 1;
  while (lastRow >= 0 && rows->isSectionHidden(rows->logicalIndex(lastRow))) --lastRow;
  while (lastCol >= 0 && cols->isSectionHidden(cols->logicalIndex(lastCol))) --lastCol;
  look.lastRow = lastRow;
  look.lastCol = lastCol;
  look.lines = gridLines_ && model_->RowCount() > 0 && ColumnCount() > 0 && lastRow >= 0 && lastCol >= 0;
  if (look.lines) {
    // lastRow and lastCol are visual positions, while the viewport functions below take logical
    // numbers, hence the translation.
    const int endRow = rows->logicalIndex(lastRow), endCol = cols->logicalIndex(lastCol);
    look.bottomEnd = rowViewportPosition(endRow) + rowHeight(endRow) - 1;
    // In a right-to-left layout the last column is at the left, so lines end there on the left and
    // run free to the right; otherwise it is the other way round. The INT limits mean no bound on
    // that side.
    look.leftEnd = isRightToLeft() ? columnViewportPosition(endCol) : INT_MIN;
    look.rightEnd = isRightToLeft() ? INT_MAX : columnViewportPosition(endCol) + columnWidth(endCol) - 1;
  }
  constexpr int kBandPixels = 256;
  for (int y = bounds.top(); y <= bounds.bottom();) {
    // The band ends with a row's last pixel row, so each row is painted in one band.
    int end = bounds.bottom();
    // Below the last row there is no index, and the rest of the area becomes one band.
    if (const int first = rows->visualIndexAt(y); first >= 0) {
      for (int v = first; v < rows->count(); ++v) {
        const int r = rows->logicalIndex(v);
        if (rows->isSectionHidden(r)) continue;
        end = rowViewportPosition(r) + rowHeight(r) - 1;
        // With rows 20 high from y = 0, twelve rows give 240 pixels, too few; the thirteenth gives
        // 260, and the band covers pixel rows 0 to 259.
        if (end - y + 1 >= kBandPixels || end >= bounds.bottom()) break;
      }
      // Keeps the end at y or below it, so y advances on each pass and the loop ends, and within
      // the area being painted.
      end = std::clamp(end, y, bounds.bottom());
    }
    PaintBand(region & QRect(bounds.left(), y, bounds.width(), end - y + 1), look);
    y = end + 1;
  }
  // Comes after all the bands, since it has to cover the scrolled cells they painted.
  if (FixedOverlaid()) PaintFixed(region & QRect(0, 0, FixedWidth(), viewport()->height()));
}

// The fixed band's cells where they stay, over what scrolled under them; the cells go through the
// delegate as the view's own do, the lines as PaintBand draws them.
void TreeList::PaintFixed(const QRegion& region) {
  if (region.isEmpty()) return;
  const QRect bounds = region.boundingRect();
  const auto columns = FixedColumns();
  QPainter p(viewport());
  p.setClipRegion(region);
  // Wipes out the scrolled cells that were painted beneath the fixed band.
  p.fillRect(bounds, viewport()->palette().brush(viewport()->backgroundRole()));
  QStyleOptionViewItem base;
  initViewItemOption(&base);
  const QColor line =
      QColor::fromRgba(static_cast<QRgb>(style()->styleHint(QStyle::SH_Table_GridLineColor, &base, this)));
  const QHeaderView* rows = verticalHeader();
  int first = rows->visualIndexAt(bounds.top());
  if (first < 0) first = 0;
  for (int v = first; v < rows->count(); ++v) {
    const int r = rows->logicalIndex(v);
    if (rows->isSectionHidden(r)) continue;
    const int y = rowViewportPosition(r);
    if (y > bounds.bottom()) break;
    const int h = rowHeight(r);
    for (const auto& [c, x] : columns) {
      const QModelIndex index = model_->index(r, c);
      QStyleOptionViewItem opt = base;
      // The full cell with its line pixels; CellDelegate and GridStyle take off the last pixel
      // column and row themselves.
      opt.rect = QRect(x, y, columnWidth(c), h);
      if (selectionModel()->isSelected(index)) opt.state |= QStyle::State_Selected;
      if (index == currentIndex() && hasFocus()) opt.state |= QStyle::State_HasFocus;
      if (gridLines_) p.fillRect(QRect(x + columnWidth(c) - 1, y, 1, h), line);
      style()->drawPrimitive(QStyle::PE_PanelItemViewRow, &opt, &p, this);
      itemDelegate(index)->paint(&p, opt, index);
      if (gridLines_) p.fillRect(QRect(0, y + h - 1, FixedWidth(), 1), line);
    }
  }
}

// The view's own grid strokes a line per row and column; a one-pixel fill of the same colour at
// the same place costs a fraction of that. The cells keep off the lines, so the column lines can
// go down with the background, before the cells; the row lines go over the cells' bottom edges.
void TreeList::PaintBand(const QRegion& band, const BandLook& look) {
  if (band.isEmpty()) return;
  QPainter p(viewport());
  // Passes just this strip on, so QTableView paints the cells that touch it and no others.
  QPaintEvent cells(band);
  if (!look.lines) {
    for (const QRect& area : band) p.fillRect(area, look.base);
    // The painter must be ended first: QTableView opens its own on the viewport, and a widget
    // takes one painter at a time.
    p.end();
    QTableView::paintEvent(&cells);
    return;
  }
  const QHeaderView* rows = verticalHeader();
  const QHeaderView* cols = horizontalHeader();
  for (const QRect& area : band) {
    p.fillRect(area, look.base);
    // The part of the area that has lines: it stops at the last shown row and column, leaving the
    // empty space beyond them plain.
    const QRect lined =
        area & QRect(QPoint(std::max(area.left(), look.leftEnd), area.top()),
                     QPoint(std::min(area.right(), look.rightEnd), std::min(area.bottom(), look.bottomEnd)));
    if (lined.isEmpty()) continue;
    // Visual positions grow leftwards in a right-to-left layout, so the two edges change places to
    // keep left at or below right.
    int left = cols->visualIndexAt(isRightToLeft() ? lined.right() : lined.left());
    int right = cols->visualIndexAt(isRightToLeft() ? lined.left() : lined.right());
    if (left < 0) left = 0;
    // The edge lies beyond the last column, so the lines run up to the last shown one.
    if (right < 0) right = look.lastCol;
    for (int v = left; v <= right; ++v) {
      const int c = cols->logicalIndex(v);
      if (cols->isSectionHidden(c)) continue;
      // The last pixel column of the cell, which CellDelegate leaves free: a column 80 wide at x =
      // 100 has its line at 179. Right to left, the line is at the cell's left edge.
      const int x = columnViewportPosition(c) + (isRightToLeft() ? 0 : columnWidth(c) - 1);
      p.fillRect(QRect(x, lined.top(), 1, lined.height()), look.line);
    }
  }
  p.end();
  QTableView::paintEvent(&cells);
  // Opened again after the cells, because the row lines have to lie on top of their bottom edges.
  p.begin(viewport());
  for (const QRect& area : band) {
    const int x0 = std::max(area.left(), look.leftEnd), x1 = std::min(area.right(), look.rightEnd);
    if (x0 > x1) continue;
    int top = rows->visualIndexAt(area.top()), bottom = rows->visualIndexAt(area.bottom());
    if (top < 0) top = 0;
    if (bottom < 0) bottom = look.lastRow;
    for (int v = top; v <= bottom; ++v) {
      const int r = rows->logicalIndex(v);
      if (rows->isSectionHidden(r)) continue;
      p.fillRect(QRect(x0, rowViewportPosition(r) + rowHeight(r) - 1, x1 - x0 + 1, 1), look.line);
    }
  }
}

void TreeList::keyPressEvent(QKeyEvent* e) {
  if (onKeyDown) {
    auto m = e->modifiers();
    // A true result means the key was used up. Otherwise it goes on to the view, which moves the
    // focus or starts an edit.
    if (onKeyDown(detail::VirtualKeyOf(*e), m & Qt::ShiftModifier, m & Qt::ControlModifier, m & Qt::AltModifier)) {
      e->accept();
      return;
    }
  }
  QTableView::keyPressEvent(e);
}

// ---- stored layout and look ----

bool TreeList::SaveLayout(std::string_view iniFile, std::string_view section) const {
  // Key by key, so the look kept in the same section stays.
  IniFile ini(iniFile);
  // LoadLayout takes this key as the sign that a layout was stored at all.
  ini.SetInt(section, "Columns", ColumnCount());
  for (int c = 0; c < ColumnCount(); ++c) {
    const TreeListColumn& col = Column(c);
    // Five fields under the column's name: visual position, width, shown, sort mark and alignment.
    // "2,80,1,asc,0" is a shown column in third place, 80 wide, marked ascending.
    ini.SetString(section, col.name, std::to_string(VisualIndex(c)) + "," + std::to_string(col.width) + "," +
                                         (col.visible ? "1" : "0") + "," + SortName(col.sort) + "," +
                                         std::to_string(static_cast<int>(col.align)));
  }
  return ini.Save();
}

bool TreeList::LoadLayout(std::string_view iniFile, std::string_view section) {
  IniPairs pairs = IniReadSection(iniFile, section);
  // With no stored layout nothing has been changed yet, so the grid keeps its present one.
  if (IniGetInt(iniFile, section, "Columns", -1) < 0) return false;
  struct Placed {
    int column;
    int visual;
  };
  std::vector<Placed> order;
  for (const auto& [key, value] : pairs) {
    int c = ColumnByName(key);
    if (c < 0 || key == "Columns") continue;
    auto parts = SplitCommas(value);
    // A value with another number of fields is skipped whole, and its column stays as it is.
    if (parts.size() != 5) continue;
    int width = ToInt(parts[1], Column(c).width);
    // A width of 0 or less is not applied, so a stored value cannot make a shown column vanish.
    if (width > 0) SetColumnWidth(c, width);
    SetColumnVisible(c, parts[2] != "0");
    // Restores the mark alone: the rows are not sorted, and the header hears of it through the one
    // signal at the end.
    model_->MutableColumn(c).sort = SortFromName(parts[3]);
    // The clamp keeps the number within the three alignments before the cast.
    model_->SetAlign(c, static_cast<CellAlign>(std::clamp(ToInt(parts[4], 0), 0, 2)));
    order.push_back({c, ToInt(parts[0], VisualIndex(c))});
  }
  // Placed left to right, so each move lands where the saved index says.
  std::sort(order.begin(), order.end(), [](const Placed& a, const Placed& b) { return a.visual < b.visual; });
  for (const Placed& p : order) MoveColumn(p.column, p.visual);
  if (ColumnCount() > 0) emit model_->headerDataChanged(Qt::Horizontal, 0, ColumnCount() - 1);
  return true;
}

bool TreeList::SaveLook(std::string_view iniFile, std::string_view section) const {
  IniFile ini(iniFile);
  ini.SetInt(section, "ShowGrid", GridLines());
  ini.SetInt(section, "ShowHeader", HeaderShown());
  ini.SetInt(section, "ShowIndicator", IndicatorShown());
  ini.SetInt(section, "LookAndFeel", static_cast<int>(look_));
  ini.SetInt(section, "Color", static_cast<int>(color_));
  ini.SetString(section, "Font", FontText(font_));
  ini.SetInt(section, "HeaderColor", static_cast<int>(headerColor_));
  ini.SetString(section, "HeaderFont", FontText(headerFont_));
  ini.SetInt(section, "HeaderFontColor", static_cast<int>(headerFontColor_));
  return ini.Save();
}

bool TreeList::LoadLook(std::string_view iniFile, std::string_view section) {
  // SaveLook writes this key each time, so its absence means no look is stored and nothing is
  // changed.
  if (IniGetString(iniFile, section, "LookAndFeel", "").empty()) return false;
  // Here and below, the present value is the default, so a key missing from the section leaves
  // that setting alone.
  SetGridLines(IniGetInt(iniFile, section, "ShowGrid", GridLines()) != 0);
  SetHeaderShown(IniGetInt(iniFile, section, "ShowHeader", HeaderShown()) != 0);
  SetIndicatorShown(IniGetInt(iniFile, section, "ShowIndicator", IndicatorShown()) != 0);
  SetLook(static_cast<GridLook>(std::clamp(IniGetInt(iniFile, section, "LookAndFeel", int(look_)), 0, 2)));
  SetColor(static_cast<COLORREF>(IniGetInt(iniFile, section, "Color", int(color_))));
  LOGFONT f = font_;
  if (FontFromText(IniGetString(iniFile, section, "Font", ""), f)) SetListFont(f);
  SetHeaderColor(static_cast<COLORREF>(IniGetInt(iniFile, section, "HeaderColor", int(headerColor_))));
  LOGFONT hf = headerFont_;
  // hf starts as the present font and stays so when the text is unusable. SetHeaderFont is called
  // in either case, because it also carries the text colour.
  FontFromText(IniGetString(iniFile, section, "HeaderFont", ""), hf);
  SetHeaderFont(hf, static_cast<COLORREF>(IniGetInt(iniFile, section, "HeaderFontColor", int(headerFontColor_))));
  return true;
}

}  // namespace plat
