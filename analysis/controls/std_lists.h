// The class library's lists over native Qt views: the list box (QListWidget) with its
// owner-drawn styles, the check list box, and the tree view (QTreeWidget) with its nodes.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "analysis/controls/native_control.h"

class QListWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace zenterm {

enum TListBoxStyle { lbStandard, lbOwnerDrawFixed, lbOwnerDrawVariable };
using TOwnerDrawState = unsigned;   // the ODS_ flags of WM_DRAWITEM
using TDrawItemEvent =
    std::function<void(TObject* Control, int Index, const plat::RECT& Rect, TOwnerDrawState State)>;

class TListBox : public TNativeControl {
 public:
  explicit TListBox(QWidget* parent = nullptr, std::string_view className = "TListBox");

  int Count() const;
  std::string Item(int i) const;
  void *ItemData(int i) const;
  int AddItem(std::string_view text, void* data = nullptr);
  void SetItems(const std::vector<std::string>& items);
  void Clear();
  int ItemIndex() const;
  void SetItemIndex(int i);
  int TopIndex() const;
  TListBoxStyle Style() const { return style_; }
  void SetStyle(TListBoxStyle s);
  int ItemHeight() const { return itemHeight_; }
  void SetItemHeight(int h);
  // Columns > 0: the items run down and wrap into that many columns, each a share of the width.
  int Columns() const { return columns_; }
  void SetColumns(int n);
  // The item rectangle in client coordinates (empty when not in view).
  plat::RECT ItemRect(int i) const;
  // The device context being drawn on, inside OnDrawItem.
  plat::HDC Canvas() const { return canvas_; }
  QListWidget* List() const { return list_; }

  TDrawItemEvent OnDrawItem;

 protected:
  plat::LRESULT DefaultHandler(plat::HWND hwnd, plat::UINT msg, plat::WPARAM wParam, plat::LPARAM lParam) override;
  // The class library's part of an owner-drawn item: OnDrawItem, or the item's text.
  virtual void DrawItem(int index, const plat::RECT& rect, TOwnerDrawState state);
  // Paints one owner-drawn item through CN_DRAWITEM, as the native list box asks for it.
  void PaintItem(QPainter* painter, const QRect& rect, int index, TOwnerDrawState state);

 private:
  class Delegate;
  QListWidget* list_;
  TListBoxStyle style_ = lbStandard;
  int itemHeight_ = 16;
  int columns_ = 0;
  plat::HDC canvas_ = nullptr;
  bool settingIndex_ = false;
};

class TCheckListBox : public TListBox {
 public:
  explicit TCheckListBox(QWidget* parent = nullptr, std::string_view className = "TCheckListBox");

  bool Checked(int i) const;
  void SetChecked(int i, bool checked);

  TNotifyEvent OnClickCheck;

 private:
  bool settingCheck_ = false;
};

class TTreeView;

// A node of a tree view; the view owns it.
class TTreeNode {
 public:
  TTreeNode(TTreeView& owner, QTreeWidgetItem* item) : owner_(owner), item_(item) {}
  std::string Text() const;
  void SetText(std::string_view text);
  void* Data() const { return data_; }
  void SetData(void* data) { data_ = data; }
  TTreeNode* Parent() const;
  int Count() const;
  TTreeNode* Item(int i) const;
  int Index() const;
  bool Expanded() const;
  void SetExpanded(bool e);
  QTreeWidgetItem* QtItem() const { return item_; }

 private:
  TTreeView& owner_;
  QTreeWidgetItem* item_;
  void* data_ = nullptr;
};

using TTVChangedEvent = std::function<void(TObject* Sender, TTreeNode* Node)>;
using TTVChangingEvent = std::function<void(TObject* Sender, TTreeNode* Node, bool& AllowChange)>;

class TTreeView : public TNativeControl {
 public:
  explicit TTreeView(QWidget* parent = nullptr, std::string_view className = "TTreeView");
  ~TTreeView() override;

  // Adds a node as the last child of parent (null: a top-level node).
  TTreeNode* AddChild(TTreeNode* parent, std::string_view text);
  void Clear();
  int TopCount() const;
  TTreeNode* TopItem(int i) const;
  // The selected node: during OnChanging still the one before.
  TTreeNode* Selected() const;
  void SetSelected(TTreeNode* node);
  TTreeNode* NodeOf(QTreeWidgetItem* item) const;
  QTreeWidget* Tree() const { return tree_; }

  TTVChangingEvent OnChanging;
  TTVChangedEvent OnChange;

 private:
  QTreeWidget* tree_;
  std::map<QTreeWidgetItem*, std::unique_ptr<TTreeNode>> nodes_;
  QTreeWidgetItem* committed_ = nullptr;   // the selection OnChanging let through
  bool reverting_ = false;
};

}  // namespace zenterm
