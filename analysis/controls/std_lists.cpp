#include "analysis/controls/std_lists.h"

#include <QHeaderView>
#include <QListWidget>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTreeWidget>

namespace zenterm {

using namespace plat;

namespace {
QString Q(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<int>(s.size())); }
constexpr int kDataRole = Qt::UserRole + 1;
}  // namespace

// Owner-drawn styles paint every item through the control; the standard one is Qt's.
class TListBox::Delegate : public QStyledItemDelegate {
 public:
  explicit Delegate(TListBox& box) : QStyledItemDelegate(&box), box_(box) {}
  void paint(QPainter* p, const QStyleOptionViewItem& opt, const QModelIndex& index) const override {
    if (box_.style_ == lbStandard) {
      QStyledItemDelegate::paint(p, opt, index);
      return;
    }
    TOwnerDrawState st = 0;
    if (opt.state & QStyle::State_Selected) st |= ODS_SELECTED;
    if ((opt.state & QStyle::State_HasFocus) && box_.Focused()) st |= ODS_FOCUS;
    if (!(opt.state & QStyle::State_Enabled)) st |= ODS_DISABLED;
    box_.PaintItem(p, opt.rect, index.row(), st);
  }
  QSize sizeHint(const QStyleOptionViewItem& opt, const QModelIndex& index) const override {
    // Owner-drawn rows are as wide as the list (or their column), as the native list box has them.
    const int width = std::max(1, box_.list_->viewport()->width() / std::max(box_.columns_, 1));
    if (box_.style_ != lbStandard) return QSize(width, box_.itemHeight_);
    QSize size = QStyledItemDelegate::sizeHint(opt, index);
    if (box_.columns_ > 0) size.setWidth(width);
    return size;
  }

 private:
  TListBox& box_;
};

// ---- TListBox ----

TListBox::TListBox(QWidget* parent, std::string_view className)
    : TNativeControl(parent, className, new QListWidget), list_(static_cast<QListWidget*>(Native())) {
  list_->setFrameShape(QFrame::NoFrame);
  list_->setUniformItemSizes(true);
  list_->setItemDelegate(new Delegate(*this));
  ChangeStyle(Handle(), 0, 0, WS_EX_CLIENTEDGE, 0);
  resize(121, 97);
  LayoutNative();
  BridgeScrollBars(list_);
  QObject::connect(list_, &QListWidget::currentRowChanged, this, [this] {
    if (!settingIndex_) Click();
  });
  QObject::connect(list_, &QListWidget::itemDoubleClicked, this, [this] { DblClick(); });
}

int TListBox::Count() const { return list_->count(); }

std::string TListBox::Item(int i) const {
  QListWidgetItem* it = list_->item(i);
  return it ? it->text().toStdString() : std::string();
}

void* TListBox::ItemData(int i) const {
  QListWidgetItem* it = list_->item(i);
  return it ? it->data(kDataRole).value<void*>() : nullptr;
}

int TListBox::AddItem(std::string_view text, void* data) {
  auto* it = new QListWidgetItem(Q(text));
  it->setData(kDataRole, QVariant::fromValue(data));
  list_->addItem(it);
  return list_->count() - 1;
}

void TListBox::SetItems(const std::vector<std::string>& items) {
  Clear();
  for (const std::string& s : items) AddItem(s);
}

void TListBox::Clear() {
  settingIndex_ = true;
  list_->clear();
  settingIndex_ = false;
}

int TListBox::ItemIndex() const { return list_->currentRow(); }

void TListBox::SetItemIndex(int i) {
  settingIndex_ = true;
  list_->setCurrentRow(i);
  settingIndex_ = false;
}

int TListBox::TopIndex() const { return list_->indexAt(QPoint(1, 1)).row(); }

void TListBox::SetStyle(TListBoxStyle s) {
  style_ = s;
  list_->setUniformItemSizes(s != lbOwnerDrawVariable);
  list_->doItemsLayout();
  list_->viewport()->update();
}

void TListBox::SetItemHeight(int h) {
  itemHeight_ = std::max(h, 1);
  list_->doItemsLayout();
}

void TListBox::SetColumns(int n) {
  columns_ = std::max(n, 0);
  list_->setFlow(QListView::TopToBottom);
  list_->setWrapping(columns_ > 0);
  // The column width follows the list's width.
  list_->setResizeMode(columns_ > 0 ? QListView::Adjust : QListView::Fixed);
  list_->doItemsLayout();
}

RECT TListBox::ItemRect(int i) const {
  QListWidgetItem* it = list_->item(i);
  if (!it) return RECT{};
  QRect r = list_->visualItemRect(it).intersected(list_->viewport()->rect());
  if (r.isEmpty()) return RECT{};
  QPoint o = list_->viewport()->mapTo(list_, QPoint(0, 0));
  r.translate(o);
  return RECT{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

void TListBox::PaintItem(QPainter* painter, const QRect& rect, int index, TOwnerDrawState state) {
  if (rect.isEmpty()) return;
  GdiHandle bmp(CreateCompatibleBitmap(nullptr, rect.width(), rect.height()));
  GdiHandle mem(CreateCompatibleDC(nullptr));
  SelectObject(mem.get(), bmp.get());
  SetViewportOrgEx(mem.get(), -rect.left(), -rect.top(), nullptr);
  DRAWITEMSTRUCT dis;
  dis.CtlType = ODT_LISTBOX;
  dis.CtlID = static_cast<UINT>(GetWindowLong(Handle(), GWL_ID));
  dis.itemID = static_cast<UINT>(index);
  dis.itemAction = ODA_DRAWENTIRE;
  dis.itemState = state;
  dis.hwndItem = Handle();
  dis.hDC = mem.get();
  dis.rcItem = RECT{rect.left(), rect.top(), rect.left() + rect.width(), rect.top() + rect.height()};
  Perform(CN_DRAWITEM, 0, reinterpret_cast<LPARAM>(&dis));
  painter->drawImage(rect.topLeft(), BitmapImage(bmp.get()));
}

LRESULT TListBox::DefaultHandler(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg != CN_DRAWITEM || !lParam) return TNativeControl::DefaultHandler(hwnd, msg, wParam, lParam);
  auto& dis = *reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
  canvas_ = dis.hDC;
  bool selected = dis.itemState & ODS_SELECTED;
  GdiHandle brush(CreateSolidBrush(ColorToRGB(selected ? clHighlight : Color())));
  DcSaver saved(dis.hDC, Font().Handle(), brush.get());
  SetTextColor(dis.hDC, ColorToRGB(selected ? clHighlightText : Font().Color()));
  SetBkColor(dis.hDC, ColorToRGB(selected ? clHighlight : Color()));
  DrawItem(static_cast<int>(dis.itemID), dis.rcItem, dis.itemState);
  if (dis.itemState & ODS_FOCUS) DrawFocusRect(dis.hDC, dis.rcItem);
  canvas_ = nullptr;
  return 1;
}

void TListBox::DrawItem(int index, const RECT& rect, TOwnerDrawState state) {
  if (OnDrawItem) {
    OnDrawItem(this, index, rect, state);
    return;
  }
  FillSolid(canvas_, rect, ColorToRGB((state & ODS_SELECTED) ? clHighlight : Color()));
  if (index < Count()) {
    int oldMode = SetBkMode(canvas_, TRANSPARENT);
    TextOut(canvas_, rect.left + 2, rect.top, Item(index));
    SetBkMode(canvas_, oldMode);
  }
}

// ---- TCheckListBox ----

TCheckListBox::TCheckListBox(QWidget* parent, std::string_view className) : TListBox(parent, className) {
  QObject::connect(List()->model(), &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex&, int first, int last) {
    settingCheck_ = true;
    for (int i = first; i <= last; ++i) {
      QListWidgetItem* it = List()->item(i);
      it->setFlags(it->flags() | Qt::ItemIsUserCheckable);
      it->setCheckState(Qt::Unchecked);
    }
    settingCheck_ = false;
  });
  QObject::connect(List(), &QListWidget::itemChanged, this, [this] {
    if (!settingCheck_ && OnClickCheck) OnClickCheck(this);
  });
}

bool TCheckListBox::Checked(int i) const {
  QListWidgetItem* it = List()->item(i);
  return it && it->checkState() == Qt::Checked;
}

void TCheckListBox::SetChecked(int i, bool checked) {
  QListWidgetItem* it = List()->item(i);
  if (!it) return;
  settingCheck_ = true;
  it->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
  settingCheck_ = false;
}

// ---- TTreeView ----

std::string TTreeNode::Text() const { return item_->text(0).toStdString(); }
void TTreeNode::SetText(std::string_view text) { item_->setText(0, Q(text)); }
TTreeNode* TTreeNode::Parent() const { return owner_.NodeOf(item_->parent()); }
int TTreeNode::Count() const { return item_->childCount(); }
TTreeNode* TTreeNode::Item(int i) const { return owner_.NodeOf(item_->child(i)); }
bool TTreeNode::Expanded() const { return item_->isExpanded(); }
void TTreeNode::SetExpanded(bool e) { item_->setExpanded(e); }

int TTreeNode::Index() const {
  QTreeWidgetItem* p = item_->parent();
  return p ? p->indexOfChild(item_) : item_->treeWidget()->indexOfTopLevelItem(item_);
}

TTreeView::TTreeView(QWidget* parent, std::string_view className)
    : TNativeControl(parent, className, new QTreeWidget), tree_(static_cast<QTreeWidget*>(Native())) {
  tree_->setFrameShape(QFrame::NoFrame);
  tree_->setHeaderHidden(true);
  tree_->setColumnCount(1);
  ChangeStyle(Handle(), 0, 0, WS_EX_CLIENTEDGE, 0);
  resize(121, 97);
  LayoutNative();
  BridgeScrollBars(tree_);
  QObject::connect(tree_, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* now, QTreeWidgetItem* before) {
    if (reverting_) return;
    bool allow = true;
    if (OnChanging) OnChanging(this, NodeOf(now), allow);
    if (!allow) {
      reverting_ = true;
      tree_->setCurrentItem(before);
      reverting_ = false;
      return;
    }
    committed_ = now;
    if (OnChange) OnChange(this, NodeOf(now));
  });
}

TTreeView::~TTreeView() {
  reverting_ = true;   // no events while the items go
  tree_->clear();
}

TTreeNode* TTreeView::AddChild(TTreeNode* parent, std::string_view text) {
  auto* item = parent ? new QTreeWidgetItem(parent->QtItem()) : new QTreeWidgetItem(tree_);
  item->setText(0, Q(text));
  auto node = std::make_unique<TTreeNode>(*this, item);
  TTreeNode* n = node.get();
  nodes_[item] = std::move(node);
  return n;
}

void TTreeView::Clear() {
  reverting_ = true;
  tree_->clear();
  reverting_ = false;
  committed_ = nullptr;
  nodes_.clear();
}

int TTreeView::TopCount() const { return tree_->topLevelItemCount(); }
TTreeNode* TTreeView::TopItem(int i) const { return NodeOf(tree_->topLevelItem(i)); }
TTreeNode* TTreeView::Selected() const { return NodeOf(committed_); }
void TTreeView::SetSelected(TTreeNode* node) { tree_->setCurrentItem(node ? node->QtItem() : nullptr); }

TTreeNode* TTreeView::NodeOf(QTreeWidgetItem* item) const {
  auto it = nodes_.find(item);
  return it == nodes_.end() ? nullptr : it->second.get();
}

}  // namespace zenterm
