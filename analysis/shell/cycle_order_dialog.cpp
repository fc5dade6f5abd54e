/*
 * Lets the user reorder the chart periods and tick those that take part in the cycle. The
 * constructor fills the list from the settings, the two move buttons rearrange only the list's
 * rows, and the OK handler copies the rows back into the settings. Each row carries its period
 * code as item data, so a code follows its row through every move. Cancel ends the dialog without
 * copying the rows.
 */
#include "analysis/shell/cycle_order_dialog.h"

#include <QLabel>
#include <QListWidget>

#include <algorithm>
#include <cstdint>

#include "analysis/controls/xp_button.h"
#include "analysis/controls/xp_edits.h"
#include "analysis/core/user_settings.h"
#include "platform/modal_form.h"
#include "platform/msgbox.h"
#include "platform/msgwindow.h"

namespace zenterm {

namespace {

// Indexed by period code, so the position of a name is its meaning: code 0 is 闪电图, code 8 is 日线,
// code 14 is 240分钟.
constexpr const char* kCycleNames[15] = {"闪电图", "1分钟", "3分钟",  "任意分", "5分钟",  "15分钟",  "30分钟", "60分钟",
                                         "日线",   "周线",  "月线",   "季线",   "任意天", "120分钟", "240分钟"};

// The item's data pointer holds the code itself and not an address; it must not be dereferenced.
int CodeOf(const TXPCheckListBox& list, int i) {
  return static_cast<int>(reinterpret_cast<std::intptr_t>(list.ItemData(i)));
}

}  // namespace

// Codes outside 0-14 give an empty string, so the result can be used without a null check.
const char* CycleName(int code) { return code >= 0 && code < 15 ? kCycleNames[code] : ""; }

TCycleOrder::TCycleOrder(QWidget* owner, UtilSettings& settings) : QDialog(owner), settings_(settings) {
  setObjectName("CycleOrder");
  setWindowTitle(QStringLiteral("周期循环次序"));
  setFixedSize(262, 330);
  HintLabel = new QLabel(QStringLiteral("按下 F8 键后，周期将按以下次序（由上至下）循环。其中未勾选的周期将被跳过。"), this);
  HintLabel->setWordWrap(true);
  HintLabel->setGeometry(8, 8, 246, 34);
  CycleList = new TXPCheckListBox(this);
  CycleList->SetBounds(8, 48, 160, 272);
  CycleList->List()->setSelectionMode(QAbstractItemView::ExtendedSelection);
  UpButton = new TXPButton(this);
  UpButton->SetBounds(178, 48, 75, 25);
  UpButton->SetCaption("上移");
  DownButton = new TXPButton(this);
  DownButton->SetBounds(178, 80, 75, 25);
  DownButton->SetCaption("下移");
  OkButton = new TXPButton(this);
  OkButton->SetBounds(178, 262, 75, 25);
  OkButton->SetCaption("确定");
  OkButton->SetDefault(true);
  CancelButton = new TXPButton(this);
  CancelButton->SetBounds(178, 294, 75, 25);
  CancelButton->SetCaption("取消");
  CancelButton->SetCancel(true);

  for (const CycleSlot& slot : settings_.cycleOrder) {
    // Codes above 14 would index past the name table. Skipping them means the list can have fewer
    // rows than the order has slots.
    if (slot.code > 14) continue;
    const int i = CycleList->AddItem(kCycleNames[slot.code], reinterpret_cast<void*>(static_cast<std::intptr_t>(slot.code)));
    CycleList->SetChecked(i, slot.shown != 0);
  }
  UpButton->OnClick = [this](TObject*) { UpButtonClick(); };
  DownButton->OnClick = [this](TObject*) { DownButtonClick(); };
  OkButton->OnClick = [this](TObject*) { OkButtonClick(); };
  CancelButton->OnClick = [this](TObject*) { done(plat::mrCancel); };
}

TCycleOrder::~TCycleOrder() = default;

// Swaps the contents of two rows while both item objects stay at their positions in the list.
void TCycleOrder::Exchange(int a, int b) {
  QListWidget* list = CycleList->List();
  QListWidgetItem* first = list->item(a);
  QListWidgetItem* second = list->item(b);
  // Text, code and check mark go with the item, and so does its selection.
  const bool firstSelected = first->isSelected();
  const bool secondSelected = second->isSelected();
  // A copy is needed because the next assignment overwrites the first item.
  const QListWidgetItem held(*first);
  *first = *second;
  *second = held;
  // Qt keeps the selection in the view and not in the item's data, so the assignments above leave
  // it behind. Crossing the two flags lets the selection travel with the moved text.
  first->setSelected(secondSelected);
  second->setSelected(firstSelected);
  list->viewport()->update();
}

void TCycleOrder::UpButtonClick() {
  QListWidget* list = CycleList->List();
  // Going from the top lets a selected block move as a whole: with B and C selected in A, B, C, B
  // passes A first, then C passes A, giving B, C, A. A block already at the top stays, since its
  // first row has no partner and the others have a selected neighbour.
  for (int i = 1; i < list->count(); ++i) {
    if (list->item(i)->isSelected() && !list->item(i - 1)->isSelected()) Exchange(i, i - 1);
  }
}

void TCycleOrder::DownButtonClick() {
  QListWidget* list = CycleList->List();
  // Runs from the bottom for the same reason, so the lowest selected row makes room for the one
  // above it. The last row has nothing below it and is not visited.
  for (int i = list->count() - 2; i >= 0; --i) {
    if (list->item(i)->isSelected() && !list->item(i + 1)->isSelected()) Exchange(i, i + 1);
  }
}

void TCycleOrder::OkButtonClick() {
  CycleSlot* order = settings_.cycleOrder;
  int checked = 0;
  // Positions after the list keep what they held.
  for (int i = 0; i < CycleList->Count() && i < 15; ++i) {
    order[i].code = static_cast<std::uint8_t>(CodeOf(*CycleList, i));
    order[i].shown = CycleList->Checked(i) ? 1 : 0;
    checked += order[i].shown;
  }
  // With fewer than two ticked periods there would be nothing to switch to.
  if (checked < 2) {
    plat::MessageBox(plat::HandleOf(this), "请至少勾选 2 种周期，以实现周期的循环。  ", "错误",
                     plat::MB_ICONWARNING | plat::MB_TOPMOST);
    return;
  }
  // The list in its own length; the positions after it are no part of the order.
  WriteCycleOrder(settings_, std::min(CycleList->Count(), 15));
  done(plat::mrOk);
}

int RunCycleOrderDialog(QWidget* owner, UtilSettings& settings, InputState& input) {
  TCycleOrder dialog(owner, settings);
  input.modal = 1;
  const int result = plat::ShowModalForm(dialog);
  input.modal = 0;
  return result;
}

}  // namespace zenterm
