// The class library's list view in report style: a native header window (items with text, width,
// format and order; sizing and, when allowed, dragging of columns; HDM_ messages; a window
// procedure an owner may replace) over a QTreeWidget that lists the rows, with extended styles,
// scroll messages and double clicks as the native list view has them.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "analysis/controls/native_control.h"

class QTreeWidget;
class QTreeWidgetItem;

namespace zenterm {

class TListView;

class TListColumn {
 public:
  TListColumn(TListView& owner, int index) : owner_(owner), index_(index) {}
  const std::string& Caption() const { return caption_; }
  void SetCaption(std::string_view c);
  int Width() const;
  void SetWidth(int w);
  TAlignment Alignment() const { return alignment_; }
  void SetAlignment(TAlignment a);
  int Index() const { return index_; }

 private:
  friend class TListView;
  TListView& owner_;
  int index_;
  std::string caption_;
  TAlignment alignment_ = taLeftJustify;
};

// A row: its caption is the first column, its sub-items the others.
class TListItem {
 public:
  TListItem(TListView& owner, QTreeWidgetItem* item) : owner_(owner), item_(item) {}
  std::string Caption() const;
  void SetCaption(std::string_view c);
  std::string SubItem(int i) const;
  void SetSubItem(int i, std::string_view text);
  void* Data() const { return data_; }
  void SetData(void* d) { data_ = d; }
  bool Selected() const;
  void SetSelected(bool s);
  int Index() const;
  QTreeWidgetItem* QtItem() const { return item_; }

 private:
  TListView& owner_;
  QTreeWidgetItem* item_;
  void* data_ = nullptr;
};

// The list view's header window.
class TListViewHeader : public plat::MsgWindow {
 public:
  explicit TListViewHeader(TListView& owner);
  plat::LRESULT WndProc(plat::HWND hwnd, plat::UINT msg, plat::WPARAM wParam, plat::LPARAM lParam) override;
  // The rectangle of item i (a column index) in the header's client coordinates.
  plat::RECT ItemRect(int i) const;

 private:
  int ItemAt(int x) const;
  int DividerAt(int x) const;
  plat::LRESULT GetItem(int i, plat::HDITEM* item) const;
  void ButtonUp(plat::HWND hwnd, int x);
  void Paint(plat::HDC dc);

  TListView& owner_;
  enum class Drag { None, Press, Move, Size } drag_ = Drag::None;
  int item_ = -1;
  int pressX_ = 0;
};

using TLVSelectItemEvent = std::function<void(TObject* Sender, TListItem* Item, bool Selected)>;
using TLVColumnClickEvent = std::function<void(TObject* Sender, TListColumn* Column)>;

class TListView : public TNativeControl {
 public:
  explicit TListView(QWidget* parent = nullptr, std::string_view className = "TListView");
  ~TListView() override;

  TListColumn* AddColumn(std::string_view caption, int width, TAlignment alignment = taLeftJustify);
  int ColumnCount() const { return static_cast<int>(columns_.size()); }
  TListColumn* Column(int i) const { return columns_[static_cast<std::size_t>(i)].get(); }
  // Display order of the columns: position -> column index.
  const std::vector<int>& ColumnOrder() const { return order_; }
  void MoveColumn(int fromPosition, int toPosition);

  TListItem* AddItem(std::string_view caption);
  int ItemCount() const;
  TListItem* Item(int i) const;
  void Clear();
  TListItem* Selected() const;
  int ItemIndex() const;
  void SetItemIndex(int i);
  bool RowSelect() const { return rowSelect_; }
  void SetRowSelect(bool r);

  QTreeWidget* Tree() const { return tree_; }
  plat::HWND HeaderHandle() const { return header_->Handle(); }
  int HeaderHeight() const;
  TListItem* ItemOf(QTreeWidgetItem* item) const;

  TLVSelectItemEvent OnSelectItem;
  TLVColumnClickEvent OnColumnClick;

  plat::LRESULT WndProc(plat::HWND hwnd, plat::UINT msg, plat::WPARAM wParam, plat::LPARAM lParam) override;

 protected:
  QRect NativeRect() const override;
  plat::LRESULT DefaultHandler(plat::HWND hwnd, plat::UINT msg, plat::WPARAM wParam, plat::LPARAM lParam) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void FontChanged() override;

 private:
  friend class TListColumn;
  friend class TListViewHeader;
  void ColumnChanged(int index);
  void ApplyExtendedStyle();

  QTreeWidget* tree_;
  std::unique_ptr<TListViewHeader> header_;
  std::vector<std::unique_ptr<TListColumn>> columns_;
  std::vector<int> order_;
  std::map<QTreeWidgetItem*, std::unique_ptr<TListItem>> items_;
  plat::DWORD exStyle_ = 0;
  bool rowSelect_ = false;
};

}  // namespace zenterm
