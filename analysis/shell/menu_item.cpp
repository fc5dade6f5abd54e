/*
 * Keeps a tree of menu items in which each parent owns its children, and turns the visible part of
 * it into a platform pop-up. FillPopupFromItems gives out ids while it walks the tree, and FindId
 * repeats the walk to get from a chosen id back to the item, so the two must skip and count items
 * alike. TrackItemsPopup joins them: it fills, shows, looks up and then runs the chosen item's
 * handler.
 */
#include "analysis/shell/menu_item.h"

#include <algorithm>

#include "platform/text.h"

namespace zenterm {
namespace {

// The limit counts GBK bytes: 70 Chinese characters take 140 bytes and exceed it, while 70 ASCII
// letters fit.
constexpr std::size_t kPopupCaptionBytes = 128;

std::string PopupCaption(const std::string& caption) {
  return plat::GbkToUtf8(plat::GbkTruncate(plat::Utf8ToGbk(caption), kPopupCaptionBytes));
}

// Children count before their parent, through one shared counter. With A, B (holding C and D) and
// E, the ids are A 1, C 2, D 3, B 4 and E 5. A hidden item takes no id, nor does anything below
// it.
TMenuItem* FindId(TMenuItem& parent, int& counter, int id) {
  for (int i = 0; i < parent.Count(); ++i) {
    TMenuItem& item = *parent.Items(i);
    if (!item.Visible) continue;
    if (item.Count() > 0) {
      if (TMenuItem* found = FindId(item, counter, id)) return found;
    }
    if (++counter == id) return &item;
  }
  return nullptr;
}

}  // namespace

TMenuItem::TMenuItem(std::string_view caption, std::string_view name, int tag)
    : Caption(caption), Name(name), Tag(tag) {}

TMenuItem::~TMenuItem() = default;

void TMenuItem::SetOnClick(TClick click) {
  OnClick = std::move(click);
  // An empty handler leaves Enabled as it was.
  if (OnClick) Enabled = true;
}

void TMenuItem::Click() {
  if (OnClick) OnClick(*this);
}

TMenuItem* TMenuItem::Items(int i) const {
  return i >= 0 && i < Count() ? items_[static_cast<std::size_t>(i)].get() : nullptr;
}

int TMenuItem::IndexOf(const TMenuItem* item) const {
  for (int i = 0; i < Count(); ++i) {
    if (items_[static_cast<std::size_t>(i)].get() == item) return i;
  }
  return -1;
}

TMenuItem* TMenuItem::Add(std::unique_ptr<TMenuItem> item) { return Insert(Count(), std::move(item)); }

TMenuItem* TMenuItem::Insert(int index, std::unique_ptr<TMenuItem> item) {
  if (!item) return nullptr;
  index = std::clamp(index, 0, Count());
  item->parent_ = this;
  TMenuItem* raw = item.get();
  // The vector moves only the owning pointers, so raw and earlier pointers to the other children
  // stay valid.
  items_.insert(items_.begin() + index, std::move(item));
  return raw;
}

TMenuItem* TMenuItem::Add(std::string_view caption, std::string_view name, int tag, TClick click) {
  auto item = std::make_unique<TMenuItem>(caption, name, tag);
  item->SetOnClick(std::move(click));
  return Add(std::move(item));
}

TMenuItem* TMenuItem::AddLine() { return Add("-"); }

std::unique_ptr<TMenuItem> TMenuItem::Remove(TMenuItem* item) {
  const int i = IndexOf(item);
  if (i < 0) return nullptr;
  std::unique_ptr<TMenuItem> out = std::move(items_[static_cast<std::size_t>(i)]);
  items_.erase(items_.begin() + i);
  out->parent_ = nullptr;
  return out;
}

void TMenuItem::Delete(int index) {
  if (index >= 0 && index < Count()) items_.erase(items_.begin() + index);
}

void TMenuItem::Clear() { items_.clear(); }

TMenuItem* TMenuItem::Find(std::string_view name) {
  if (!name.empty() && Name == name) return this;
  for (auto& item : items_) {
    if (TMenuItem* found = item->Find(name)) return found;
  }
  return nullptr;
}

void TMenuItem::CheckRadio() {
  if (parent_) {
    for (auto& sibling : parent_->items_) {
      // This clears the item itself too if it is a radio item, so its own check must be set after
      // the loop.
      if (sibling->RadioItem) sibling->Checked = false;
    }
  }
  Checked = true;
}

void FillPopupFromItems(plat::HMENU popup, TMenuItem& parent, int& id) {
  for (int i = 0; i < parent.Count(); ++i) {
    TMenuItem& item = *parent.Items(i);
    if (!item.Visible) continue;
    plat::MENUITEMINFO info;
    info.fMask = plat::MIIM_ID | plat::MIIM_FTYPE | plat::MIIM_STATE | plat::MIIM_DATA | plat::MIIM_STRING;
    if (item.Count() > 0) {
      // Menus that fill themselves when they open do it in their click handler.
      item.Click();
      info.hSubMenu = plat::CreatePopupMenu();
      info.fMask |= plat::MIIM_SUBMENU;
      FillPopupFromItems(info.hSubMenu, item, id);
    }
    // Separators and submenu entries use up an id as well, because FindId counts them.
    info.wID = static_cast<plat::UINT>(++id);
    if (item.IsLine()) info.fType |= plat::MFT_SEPARATOR;
    if (item.Break == TMenuItem::mbBarBreak) info.fType |= plat::MFT_MENUBARBREAK;
    if (item.RadioItem) info.fType |= plat::MFT_RADIOCHECK;
    if (item.Checked) info.fState |= plat::MFS_CHECKED;
    if (item.Default) info.fState |= plat::MFS_DEFAULT;
    if (!item.Enabled) info.fState |= plat::MFS_DISABLED | plat::MFS_GRAYED;
    info.dwItemData = static_cast<std::uintptr_t>(static_cast<std::intptr_t>(item.Tag));
    info.text = PopupCaption(item.Caption);
    plat::InsertMenuItem(popup, static_cast<plat::UINT>(plat::GetMenuItemCount(popup)), true, info);
  }
}

TMenuItem* ItemOfPopupId(TMenuItem& parent, int id) {
  if (id <= 0) return nullptr;
  int counter = 0;
  return FindId(parent, counter, id);
}

// The handlers of visible submenus run while the pop-up is filled, but parent's own handler does
// not.
TMenuItem* TrackItemsPopup(TMenuItem& parent, int x, int y, plat::HWND owner) {
  plat::HMENU popup = plat::CreatePopupMenu();
  int id = 0;
  FillPopupFromItems(popup, parent, id);
  const int chosen = static_cast<int>(
      plat::TrackPopupMenu(popup, plat::TPM_LEFTALIGN | plat::TPM_TOPALIGN | plat::TPM_RETURNCMD, x, y, 0, owner));
  plat::DestroyMenu(popup);
  // The lookup comes before the click, since a handler that changes the tree would shift the
  // numbering.
  TMenuItem* item = ItemOfPopupId(parent, chosen);
  if (item) item->Click();
  return item;
}

}  // namespace zenterm
