// Small pieces the quote lists' dialogs share: a push button with its click handler and the
// selection of a multi-select list.
#pragma once

#include <QDialog>
#include <QListWidget>

#include <functional>
#include <utility>
#include <vector>

#include "analysis/controls/xp_button.h"
#include "analysis/controls/xp_edits.h"

namespace zenterm {

inline TXPButton* MakeDialogButton(QDialog* owner, const char* caption, int left, int top, std::function<void()> click) {
  auto* b = new TXPButton(owner);
  b->SetBounds(left, top, 75, 25);
  b->SetCaption(caption);
  b->OnClick = [click = std::move(click)](TObject*) { click(); };
  return b;
}

inline std::vector<bool> ListSelection(const TXPListBox& list) {
  std::vector<bool> selected(list.Count());
  for (int i = 0; i < list.Count(); ++i) selected[i] = list.List()->item(i)->isSelected();
  return selected;
}

}  // namespace zenterm
