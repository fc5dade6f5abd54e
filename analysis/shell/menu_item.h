// Menu items of the class library: the main menu, its submenus and the frame's pop-up menus are
// trees of TMenuItem. Nothing here is a window: the skinned menu bar shows the top-level items
// and turns a submenu into a platform pop-up menu when it opens (PopupFromItems), and the id the
// user chose leads back to the item (ItemOfPopupId). GUI thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/menu.h"

namespace zenterm {

class TMenuItem {
 public:
  using TClick = std::function<void(TMenuItem& sender)>;
  enum TMenuBreak { mbNone, mbBreak, mbBarBreak };

  explicit TMenuItem(std::string_view caption = {}, std::string_view name = {}, int tag = 0);
  ~TMenuItem();
  TMenuItem(const TMenuItem&) = delete;
  TMenuItem& operator=(const TMenuItem&) = delete;

  // UTF-8; "-" makes the item a separator line.
  std::string Caption;
  // The form's name for the item ("N37"); empty for items built from data.
  std::string Name;
  int Tag = 0;
  bool Visible = true;
  bool Enabled = true;
  bool Checked = false;
  bool RadioItem = false;
  bool Default = false;
  TMenuBreak Break = mbNone;
  TClick OnClick;

  // Sets the click handler; an item with one is enabled.
  void SetOnClick(TClick click);
  // Runs the click handler when there is one.
  void Click();
  bool IsLine() const { return Caption == "-"; }

  int Count() const { return static_cast<int>(items_.size()); }
  TMenuItem* Items(int i) const;
  TMenuItem* Parent() const { return parent_; }
  int IndexOf(const TMenuItem* item) const;
  int MenuIndex() const { return parent_ ? parent_->IndexOf(this) : -1; }
  // The item takes the child over; returns it.
  TMenuItem* Add(std::unique_ptr<TMenuItem> item);
  TMenuItem* Insert(int index, std::unique_ptr<TMenuItem> item);
  // A new child with the caption, name and tag (and click handler, which enables it).
  TMenuItem* Add(std::string_view caption, std::string_view name = {}, int tag = 0, TClick click = {});
  TMenuItem* AddLine();
  // Takes the child out and hands it back (null when it is not a child).
  std::unique_ptr<TMenuItem> Remove(TMenuItem* item);
  // Removes and frees the child at the position.
  void Delete(int index);
  void Clear();
  TMenuItem* Last() const { return items_.empty() ? nullptr : items_.back().get(); }
  // The item of that name among this item's descendants (itself included), or null.
  TMenuItem* Find(std::string_view name);
  // Checks this item and clears the check of its radio siblings.
  void CheckRadio();

 private:
  TMenuItem* parent_ = nullptr;
  std::vector<std::unique_ptr<TMenuItem>> items_;
};

// Fills a platform pop-up menu with the visible children of parent, ids from id + 1 on: a child
// with children of its own gets its click handler run first and its sub-pop-up filled before its
// own entry takes the next id, so the children of a submenu are numbered before the submenu.
void FillPopupFromItems(plat::HMENU popup, TMenuItem& parent, int& id);
// The item a chosen id names, walking the children the same way (no handler runs); null for none.
TMenuItem* ItemOfPopupId(TMenuItem& parent, int id);
// Shows parent's children as a pop-up at the screen point for the owner window and runs the click
// handler of the item chosen. Returns the chosen item, or null when the menu was cancelled.
TMenuItem* TrackItemsPopup(TMenuItem& parent, int x, int y, plat::HWND owner);

}  // namespace zenterm
