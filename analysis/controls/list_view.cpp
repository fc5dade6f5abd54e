/*
 * Shows a report list made of two parts: a QTreeWidget with its own header hidden holds the rows,
 * and a separate header window paints the titles and handles clicks, sizing and dragging. The
 * header acts through the list's columns and MoveColumn, which update the tree and repaint the
 * header. Widths live in the tree alone, but the display order is kept twice, in order_ and in the
 * tree's hidden header, and the two must agree. A column's index stays as given when it was added;
 * dragging changes only its position.
 */
#include "analysis/controls/list_view.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTreeWidget>
#include <cstring>

namespace zenterm {

using namespace plat;

namespace {
QString Q(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<int>(s.size())); }
constexpr int kDividerZone = 3;
constexpr int kDragStart = 4;

Qt::Alignment QtAlign(TAlignment a) {
  return (a == taRightJustify ? Qt::AlignRight : a == taCenter ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignVCenter;
}
}  // namespace

// ---- TListColumn, TListItem ----

void TListColumn::SetCaption(std::string_view c) {
  caption_ = c;
  owner_.ColumnChanged(index_);
}

int TListColumn::Width() const { return owner_.tree_->columnWidth(index_); }

void TListColumn::SetWidth(int w) {
  // A divider dragged past the column's left edge asks for a negative width, which becomes 0 here.
  owner_.tree_->setColumnWidth(index_, std::max(w, 0));
  owner_.ColumnChanged(index_);
}

void TListColumn::SetAlignment(TAlignment a) {
  alignment_ = a;
  owner_.ColumnChanged(index_);
}

std::string TListItem::Caption() const { return item_->text(0).toStdString(); }
void TListItem::SetCaption(std::string_view c) { item_->setText(0, Q(c)); }
std::string TListItem::SubItem(int i) const { return item_->text(i + 1).toStdString(); }

// The caption takes column 0, so sub-item i lies in column i + 1. The check keeps Column from
// being asked for one that has not been added.
void TListItem::SetSubItem(int i, std::string_view text) {
  item_->setText(i + 1, Q(text));
  if (i + 1 < owner_.ColumnCount()) item_->setTextAlignment(i + 1, QtAlign(owner_.Column(i + 1)->Alignment()));
}

bool TListItem::Selected() const { return item_->isSelected(); }
void TListItem::SetSelected(bool s) { item_->setSelected(s); }
int TListItem::Index() const { return owner_.Tree()->indexOfTopLevelItem(item_); }

// ---- TListViewHeader ----

TListViewHeader::TListViewHeader(TListView& owner) : MsgWindow(&owner, "SysHeader32"), owner_(owner) {}

// Columns are laid side by side in display order, starting left of zero by the tree's scroll
// offset. With widths 70, 50 and 80, order {2, 0, 1} and a scroll of 20, column 0 spans 60 to 130.
RECT TListViewHeader::ItemRect(int i) const {
  if (i < 0 || i >= owner_.ColumnCount()) return RECT{};
  int x = -owner_.tree_->horizontalScrollBar()->value();
  for (int column : owner_.order_) {
    int w = owner_.Column(column)->Width();
    if (column == i) return RECT{x, 0, x + w, height()};
    x += w;
  }
  return RECT{};
}

int TListViewHeader::ItemAt(int x) const {
  for (int i = 0; i < owner_.ColumnCount(); ++i) {
    RECT r = ItemRect(i);
    // The right edge is excluded, so a shared edge belongs to the column on its right.
    if (x >= r.left && x < r.right) return i;
  }
  return -1;
}

// Matches right edges only: one at 130 is caught from 127 to 133. Where two edges are in reach the
// lower column index wins, whatever the display order.
int TListViewHeader::DividerAt(int x) const {
  for (int i = 0; i < owner_.ColumnCount(); ++i)
    if (std::abs(x - ItemRect(i).right) <= kDividerZone) return i;
  return -1;
}

// The classic header: raised buttons, the pressed one sunken, titles inset by 6 pixels.
void TListViewHeader::Paint(HDC dc) {
  RECT all{0, 0, width(), height()};
  int end = 0;
  {
    const auto font = reinterpret_cast<HFONT>(SendMessage(Handle(), WM_GETFONT, 0, 0));
    DcSaver saved(dc, font);   // a null font leaves the DC's
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
    for (int i = 0; i < owner_.ColumnCount(); ++i) {
      RECT r = ItemRect(i);
      // The loop runs by index, not by position, so the last column visited need not be the
      // rightmost; hence the maximum.
      end = std::max(end, static_cast<int>(r.right));
      bool pressed = drag_ == Drag::Press && item_ == i;
      RECT face = r;
      DrawEdge(dc, face, pressed ? BDR_SUNKENOUTER : EDGE_RAISED, BF_RECT | BF_MIDDLE);
      RECT text{r.left + 6, r.top, r.right - 6, r.bottom};
      if (pressed) OffsetRect(text, 1, 1);
      TAlignment a = owner_.Column(i)->Alignment();
      DrawText(dc, owner_.Column(i)->Caption(), text,
               DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS |
                   (a == taCenter ? DT_CENTER : a == taRightJustify ? DT_RIGHT : DT_LEFT));
    }
  }
  if (end < all.right) {
    RECT rest{end, 0, all.right, all.bottom};
    DrawEdge(dc, rest, EDGE_RAISED, BF_RECT | BF_MIDDLE);
  }
}

// The column's width, caption, alignment and place, as the item's mask asks.
LRESULT TListViewHeader::GetItem(int i, HDITEM* item) const {
  if (i < 0 || i >= owner_.ColumnCount() || !item) return 0;
  TListColumn* c = owner_.Column(i);
  if (item->mask & HDI_WIDTH) item->cxy = c->Width();
  if ((item->mask & HDI_TEXT) && item->pszText && item->cchTextMax > 0) {
    // cchTextMax includes the closing zero: a buffer of 8 takes at most 7 bytes of the caption.
    std::size_t n = std::min(c->Caption().size(), static_cast<std::size_t>(item->cchTextMax - 1));
    std::memcpy(item->pszText, c->Caption().data(), n);
    item->pszText[n] = 0;
  }
  if (item->mask & HDI_FORMAT)
    item->fmt = c->Alignment() == taCenter ? HDF_CENTER : c->Alignment() == taRightJustify ? HDF_RIGHT : HDF_LEFT;
  if (item->mask & HDI_ORDER)
    item->iOrder = static_cast<int>(std::find(owner_.order_.begin(), owner_.order_.end(), i) - owner_.order_.begin());
  return 1;
}

// A press released: a column click, or a column dragged to its new place.
void TListViewHeader::ButtonUp(HWND hwnd, int x) {
  // The state is copied and cleared first, because releasing the capture can bring
  // WM_CAPTURECHANGED, which resets drag_, and because the click handler should find no press
  // pending.
  Drag was = drag_;
  int item = item_;
  drag_ = Drag::None;
  item_ = -1;
  if (GetCapture() == hwnd) ReleaseCapture();
  InvalidateRect(hwnd, nullptr, true);
  if (was == Drag::Press && ItemAt(x) == item && owner_.OnColumnClick) {
    owner_.OnColumnClick(&owner_, owner_.Column(item));
  } else if (was == Drag::Move) {
    // Dropped before the first column whose middle lies right of the pointer.
    const std::vector<int>& order = owner_.order_;
    int from = static_cast<int>(std::find(order.begin(), order.end(), item) - order.begin());
    // Counts the other columns whose middle lies left of x. Leaving out the dragged one gives the
    // place after its removal, which is what MoveColumn expects. With widths 70, 50 and 80, the
    // first dropped at 150 passes the middle at 95 but not the one at 160, so it lands at 1.
    int to = 0;
    for (int column : order) {
      RECT r = ItemRect(column);
      if (column != item && (r.left + r.right) / 2 < x) ++to;
    }
    owner_.MoveColumn(from, to);
  }
}

LRESULT TListViewHeader::WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  int x = GET_X_LPARAM(lParam);
  switch (msg) {
    case WM_PAINT:
      return PaintMessage(hwnd, [this](HDC dc) { Paint(dc); });
    case WM_ERASEBKGND:
      if (wParam) FillSolid(reinterpret_cast<HDC>(wParam), RECT{0, 0, width(), height()}, GetSysColor(COLOR_BTNFACE));
      return 1;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(owner_.Font().Handle());
    case HDM_GETITEMCOUNT:
      return owner_.ColumnCount();
    case HDM_GETITEMRECT: {
      int i = static_cast<int>(wParam);
      if (i < 0 || i >= owner_.ColumnCount() || !lParam) return 0;
      *reinterpret_cast<RECT*>(lParam) = ItemRect(i);
      return 1;
    }
    case HDM_GETITEM:
      return GetItem(static_cast<int>(wParam), reinterpret_cast<HDITEM*>(lParam));
    case WM_SETCURSOR: {
      POINT p;
      // WM_SETCURSOR carries no pointer position, so it is fetched. During sizing the cursor stays
      // even when the pointer has left the divider.
      GetCursorPos(p);
      ScreenToClient(hwnd, p);
      if (drag_ == Drag::Size || DividerAt(p.x) >= 0) {
        SetCursor(LoadCursor(IDC_SIZEWE));
        return 1;
      }
      break;
    }
    case WM_LBUTTONDOWN: {
      int divider = DividerAt(x);
      // The divider is tried first, since its zone overlaps the columns on both sides, where
      // ItemAt would find a press.
      item_ = divider >= 0 ? divider : ItemAt(x);
      if (item_ < 0) break;
      drag_ = divider >= 0 ? Drag::Size : Drag::Press;
      pressX_ = x;
      // With the capture, moves and the release still arrive when the pointer leaves the header.
      SetCapture(hwnd);
      InvalidateRect(hwnd, nullptr, true);
      return 0;
    }
    case WM_MOUSEMOVE:
      if (drag_ == Drag::Size) {
        // The left edge does not depend on the column's own width, so it holds still during the
        // drag: left 60 and pointer 145 give a width of 85.
        owner_.Column(item_)->SetWidth(x - ItemRect(item_).left);
      } else if (drag_ == Drag::Press && (owner_.exStyle_ & LVS_EX_HEADERDRAGDROP) && std::abs(x - pressX_) > kDragStart) {
        // Reached only with LVS_EX_HEADERDRAGDROP set and the pointer more than kDragStart from
        // the press. From here the release counts as a move, no longer as a click.
        drag_ = Drag::Move;
        InvalidateRect(hwnd, nullptr, true);
      }
      return 0;
    case WM_LBUTTONUP:
      ButtonUp(hwnd, x);
      return 0;
    case WM_CAPTURECHANGED:
      // Another window taking the capture abandons the drag, and no click or move follows.
      if (static_cast<HWND>(lParam) != hwnd) drag_ = Drag::None;
      break;
    default:
      break;
  }
  return MsgWindow::WndProc(hwnd, msg, wParam, lParam);
}

// ---- TListView ----

TListView::TListView(QWidget* parent, std::string_view className)
    : TNativeControl(parent, className, new QTreeWidget), tree_(static_cast<QTreeWidget*>(Native())) {
  controlStyle_ = csClickEvents | csDoubleClicks;
  tree_->setFrameShape(QFrame::NoFrame);
  tree_->setHeaderHidden(true);
  tree_->setRootIsDecorated(false);
  tree_->setUniformRowHeights(true);
  tree_->setColumnCount(0);
  tree_->header()->setStretchLastSection(false);
  // Mouse events in the rows go to the viewport, not to the tree itself, so the filter is put
  // there.
  tree_->viewport()->installEventFilter(this);
  header_ = std::make_unique<TListViewHeader>(*this);
  header_->show();
  ChangeStyle(Handle(), 0, 0, WS_EX_CLIENTEDGE, 0);
  resize(250, 150);
  LayoutNative();
  BridgeScrollBars(tree_);
  ApplyExtendedStyle();
  // ItemRect reads the scroll offset, so the titles must be repainted whenever it changes.
  QObject::connect(tree_->horizontalScrollBar(), &QScrollBar::valueChanged, this,
                   [this] { InvalidateRect(header_->Handle(), nullptr, true); });
  // Follows the current item, not the selection: the item left is reported with false before the
  // new one with true.
  QObject::connect(tree_, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* now, QTreeWidgetItem* before) {
    if (before && OnSelectItem) OnSelectItem(this, ItemOf(before), false);
    if (now && OnSelectItem) OnSelectItem(this, ItemOf(now), true);
  });
}

TListView::~TListView() {
  // The header refers back to this list and reads its columns and order, so it goes while they
  // still exist.
  header_.reset();
  items_.clear();
}

// Font heights may be negative by the Windows convention, hence the absolute value: -12 gives a
// header of 20.
int TListView::HeaderHeight() const { return std::abs(Font().Height()) + 8; }

// The tree gets what is left below the header. In a client area shorter than the header, h takes
// all of it and the tree's height is 0.
QRect TListView::NativeRect() const {
  RECT c = ClientRect();
  int i = NcInset(), h = std::min(HeaderHeight(), static_cast<int>(c.bottom));
  return QRect(i, i + h, c.right, c.bottom - h);
}

LRESULT TListView::WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  LRESULT r = TNativeControl::WndProc(hwnd, msg, wParam, lParam);
  // A size message can come while the base class is being built, before there is a header.
  if (msg == WM_SIZE && header_) {
    RECT c = ClientRect();
    int i = NcInset();
    header_->setGeometry(i, i, c.right, std::min(HeaderHeight(), static_cast<int>(c.bottom)));
  }
  return r;
}

void TListView::FontChanged() {
  TNativeControl::FontChanged();
  if (header_) {
    LayoutNative();
    InvalidateRect(header_->Handle(), nullptr, true);
  }
}

LRESULT TListView::DefaultHandler(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case LVM_GETHEADER:
      return static_cast<LRESULT>(header_->Handle());
    case LVM_GETEXTENDEDLISTVIEWSTYLE:
      return exStyle_;
    case LVM_SETEXTENDEDLISTVIEWSTYLE: {
      DWORD old = exStyle_;
      // A zero wParam means every bit is replaced; otherwise only the masked ones change. Styles 5
      // with mask 2 and value 3 become 7: bit 2 is taken over, the rest stay.
      DWORD mask = wParam ? static_cast<DWORD>(wParam) : 0xFFFFFFFFu;
      exStyle_ = (exStyle_ & ~mask) | (static_cast<DWORD>(lParam) & mask);
      ApplyExtendedStyle();
      return old;
    }
    default:
      return TNativeControl::DefaultHandler(hwnd, msg, wParam, lParam);
  }
}

void TListView::ApplyExtendedStyle() {
  bool rows = rowSelect_ || (exStyle_ & LVS_EX_FULLROWSELECT);
  tree_->setSelectionBehavior(rows ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems);
  // Items already selected show the new way at once.
  if (rows)
    for (const QModelIndex& i : tree_->selectionModel()->selectedIndexes())
      tree_->selectionModel()->select(i, QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

void TListView::SetRowSelect(bool r) {
  rowSelect_ = r;
  ApplyExtendedStyle();
}

// A double click in the rows reaches the procedure once the list has handled it.
bool TListView::eventFilter(QObject* watched, QEvent* e) {
  if (watched == tree_->viewport() && e->type() == QEvent::MouseButtonDblClick) {
    auto* m = static_cast<QMouseEvent*>(e);
    if (m->button() == Qt::LeftButton) {
      // Maps from the viewport to this widget, then takes off the non-client inset, since the
      // message carries client coordinates.
      QPoint p = tree_->viewport()->mapTo(this, m->position().toPoint()) - QPoint(NcInset(), NcInset());
      // The call is queued, so the list may be gone when it runs; the guarded pointer tells.
      QPointer<QWidget> alive(this);
      QMetaObject::invokeMethod(this, [this, alive, p] {
        if (alive) Perform(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(static_cast<WORD>(p.x()), static_cast<WORD>(p.y())));
      }, Qt::QueuedConnection);
    }
  }
  return TNativeControl::eventFilter(watched, e);
}

TListColumn* TListView::AddColumn(std::string_view caption, int width, TAlignment alignment) {
  int index = ColumnCount();
  auto column = std::make_unique<TListColumn>(*this, index);
  column->caption_ = caption;
  column->alignment_ = alignment;
  // The column has to be stored before ColumnChanged looks it up by index, and the tree needs the
  // section before its width can be set.
  columns_.push_back(std::move(column));
  order_.push_back(index);
  tree_->setColumnCount(ColumnCount());
  tree_->setColumnWidth(index, width);
  ColumnChanged(index);
  return columns_.back().get();
}

void TListView::ColumnChanged(int index) {
  Qt::Alignment a = QtAlign(Column(index)->Alignment());
  for (int i = 0; i < tree_->topLevelItemCount(); ++i) tree_->topLevelItem(i)->setTextAlignment(index, a);
  if (header_) InvalidateRect(header_->Handle(), nullptr, true);
}

void TListView::MoveColumn(int fromPosition, int toPosition) {
  int n = ColumnCount();
  // Both arguments are display positions, not column indices. Out of range or equal ones are
  // ignored, so a column dropped where it was changes nothing.
  if (fromPosition < 0 || fromPosition >= n || toPosition < 0 || toPosition >= n || fromPosition == toPosition) return;
  int column = order_[static_cast<std::size_t>(fromPosition)];
  order_.erase(order_.begin() + fromPosition);
  order_.insert(order_.begin() + toPosition, column);
  // Takes visual positions with the same remove-then-insert meaning as the two lines above, which
  // keeps the hidden header in step with order_.
  tree_->header()->moveSection(fromPosition, toPosition);
  InvalidateRect(header_->Handle(), nullptr, true);
}

TListItem* TListView::AddItem(std::string_view caption) {
  // The constructor appends the row and the tree owns it; items_ owns the wrapper handed back,
  // which lasts until Clear or the list's end.
  auto* item = new QTreeWidgetItem(tree_);
  item->setText(0, Q(caption));
  for (int c = 0; c < ColumnCount(); ++c) item->setTextAlignment(c, QtAlign(Column(c)->Alignment()));
  auto li = std::make_unique<TListItem>(*this, item);
  TListItem* p = li.get();
  items_[item] = std::move(li);
  return p;
}

int TListView::ItemCount() const { return tree_->topLevelItemCount(); }
TListItem* TListView::Item(int i) const { return ItemOf(tree_->topLevelItem(i)); }

void TListView::Clear() {
  // Deletes the rows, after which the wrappers hold dead pointers, so they are dropped next.
  // Pointers from AddItem must not be used afterwards.
  tree_->clear();
  items_.clear();
}

TListItem* TListView::ItemOf(QTreeWidgetItem* item) const {
  auto it = items_.find(item);
  return it == items_.end() ? nullptr : it->second.get();
}

TListItem* TListView::Selected() const {
  QList<QTreeWidgetItem*> s = tree_->selectedItems();
  return s.isEmpty() ? nullptr : ItemOf(s.front());
}

int TListView::ItemIndex() const {
  TListItem* s = Selected();
  return s ? s->Index() : -1;
}

void TListView::SetItemIndex(int i) {
  // An index out of range gives null, which leaves no current item. Either way a change reaches
  // OnSelectItem through the tree's signal.
  QTreeWidgetItem* item = tree_->topLevelItem(i);
  tree_->setCurrentItem(item);
}

}  // namespace zenterm
