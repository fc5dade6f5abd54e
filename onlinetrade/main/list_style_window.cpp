// The popup item "抬头、字体等格式": the list appearance dialog for the focused list, and the
// list's layout stored as soon as the dialog closes.
#include <QAction>
#include <QApplication>

#include "onlinetrade/main/list_layouts.h"
#include "onlinetrade/main/main_window.h"
#include "onlinetrade/widgets/new_list.h"
#include "onlinetrade/widgets/tree_list_style.h"

namespace deltrex {

bool TfrmMain::ShowListStyle(std::string_view listName) {
  TCustomNewList* list = List(listName);
  if (!list) return false;
  ShowTreeListSetup(*list, this, StayOnTop());
  SaveTreeListLayout(*list, listName, layoutStore_);
  return true;
}

void TfrmMain::ConnectListStyleItem() {
  QAction* item = FocusMenuAction("mnuShowStyle1");
  if (!item) return;
  connect(item, &QAction::triggered, this, [this] {
    // The popup leaves the focus where it was: on the list (or a cell editor inside it).
    for (QWidget* w = QApplication::focusWidget(); w && w != this; w = w->parentWidget())
      for (const auto& [name, list] : lists_)
        if (static_cast<QWidget*>(list) == w) {
          ShowListStyle(name);
          return;
        }
  });
}

}  // namespace deltrex
