/*
 * Carries one K-line view's settings into the display-parameters dialog and back. EditProperties
 * fills the dialog through PrepareKLinePropertyDialog, runs it modally, and writes back through
 * ApplyKLinePropertyDialog only on OK, so a cancelled dialog leaves the view as it was. Five
 * switches are bits of attributes.property, and the detail items are a byte array that
 * PropertyDetailRows and TickedDetailItems turn into list rows and back. TodayMinOnly is kept in
 * defui.ini instead, so changing it is also announced to the main frame.
 */
#include "analysis/charts/kline_props.h"

#include <algorithm>
#include <cstring>

#include "analysis/charts/tech_form.h"
#include "analysis/controls/xp_button.h"
#include "analysis/controls/xp_check.h"
#include "analysis/controls/xp_combo.h"
#include "analysis/controls/xp_edits.h"
#include "analysis/core/market_data.h"
#include "analysis/core/market_registry.h"
#include "analysis/core/quote_account.h"
#include "analysis/core/user_settings.h"
#include "analysis/core/zen_messages.h"
#include "analysis/shell/display_options.h"
#include "analysis/shell/page_frame.h"
#include "analysis/shell/shell_context.h"
#include "platform/messages.h"
#include "platform/modal_form.h"
#include "platform/profile.h"

#include <QGroupBox>

namespace zenterm {
namespace {

// 21 ids and 5 more make 26, the same as kMaxChartDetailItems, so a list with every row ticked
// still fits.
constexpr int kSelectableIds[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16,
                                  17, 18, 19, 20, 21, 27, 28, 29, 30, 31};

bool Selectable(int id) { return std::find(std::begin(kSelectableIds), std::end(kSelectableIds), id) != std::end(kSelectableIds); }

std::string DefUi(const TTechForm& view) { return UserFile(view.Shell().App().Settings(), "defui.ini"); }

std::uint32_t WithBit(std::uint32_t word, std::uint32_t bit, bool on) { return on ? word | bit : word & ~bit; }

}  // namespace

// Items 5, 23, 5, 2, 0 give the ticked rows 5 and 2, since 23 is not selectable and the second 5
// is a repeat; the unticked rows 1, 3, 4, 6 and so on follow.
std::vector<std::pair<int, bool>> PropertyDetailRows(const std::uint8_t* items) {
  std::vector<std::pair<int, bool>> rows;
  for (int i = 0; i < kMaxChartDetailItems && items[i]; ++i) {
    const int id = items[i];
    const bool listed = std::any_of(rows.begin(), rows.end(), [id](const auto& r) { return r.first == id; });
    if (Selectable(id) && !listed) rows.emplace_back(id, true);
  }
  for (int id : kSelectableIds)
    if (std::none_of(rows.begin(), rows.end(), [id](const auto& r) { return r.first == id; })) rows.emplace_back(id, false);
  return rows;
}

std::vector<std::uint8_t> TickedDetailItems(const std::vector<std::pair<int, bool>>& rows) {
  std::vector<std::uint8_t> out;
  for (const auto& [id, ticked] : rows)
    if (ticked && out.size() < static_cast<std::size_t>(kMaxChartDetailItems)) out.push_back(static_cast<std::uint8_t>(id));
  return out;
}

void PrepareKLinePropertyDialog(TQuoteOptionDlg& d, const TTechForm& view) {
  const STKPTR stock = view.attributes.stock.Get();
  d.SetStock(stock);
  d.ShowOnePage(d.Panel1);
  d.GroupBox2->hide();
  for (QWidget* w : std::initializer_list<QWidget*>{d.XPComboBox1, d.XPEdit1, d.XPEdit2, d.XPComboBox3, d.XPCheckBox8,
                                                   d.XPCheckBox9})
    w->hide();

  const std::uint32_t p = view.attributes.property;
  d.XPCheckBox2->SetChecked(view.QuotePart().InfoChecked());
  d.XPCheckBox3->SetChecked(p & 0x4);
  d.XPCheckBox1->SetChecked(plat::IniGetInt(DefUi(view), "UI", "TodayMinOnly", 0) != 0);
  d.XPCheckBox7->SetChecked(p & 0x1);
  d.XPCheckBox6->SetChecked(p & 0x20);
  d.XPCheckBox4->SetChecked(p & 0x40);
  // Bit 0x200 is stored inverted: the box is ticked while the bit is clear.
  d.XPCheckBox10->SetChecked(!(p & 0x200));
  d.SetDetailItems(PropertyDetailRows(view.attributes.detailItems));

  // Stock-like markets with a group record of their own fix the items.
  const TMarketData* market = view.Shell().App().Markets().GetMarket(stock.market);
  const NameTableEntry* entry = view.State().nameEntry;
  // The group number is checked against groupCount before it indexes groups; without a market or a
  // name entry the list stays editable.
  if (market && market->IsStockLike() && entry && entry->group < market->info.groupCount &&
      market->info.groups[entry->group].noBook != 0) {
    d.XPCheckListBox1->setEnabled(false);
    d.XPButton3->setEnabled(false);
    d.XPButton4->setEnabled(false);
  }
}

void ApplyKLinePropertyDialog(const TQuoteOptionDlg& d, TTechForm& view) {
  std::uint32_t& p = view.attributes.property;
  // Taken before the bit is overwritten, because the comparison below needs the old side.
  const bool wasLeft = (p & 0x4) != 0;
  p = WithBit(p, 0x4, d.XPCheckBox3->Checked());
  bool relayout = false;
  // When both boxes changed, the toggle alone is called here; the new 0x4 bit is already stored by
  // then.
  if (d.XPCheckBox2->Checked() != view.QuotePart().InfoChecked()) {
    view.ToggleInfoWindow();
  } else if (wasLeft != d.XPCheckBox3->Checked()) {
    relayout = true;
  }

  const bool today = plat::IniGetInt(DefUi(view), "UI", "TodayMinOnly", 0) != 0;
  if (d.XPCheckBox1->Checked() != today) {
    // Written before the message goes out, so a handler that reads the file again finds the new
    // value.
    plat::IniWriteString(DefUi(view), "UI", "TodayMinOnly", d.XPCheckBox1->Checked() ? "1" : "0");
    if (PageFrame* frame = view.Shell().pageFrame) plat::SendMessage(frame->FrameHandle(), WM_DEFAULT_PROPS, 0, 0);
  }
  // With p at 0x20, unticking the first box and ticking the second leaves 0x40, and the two
  // changes share one relayout below.
  for (const auto& [bit, box] : {std::pair{0x20u, d.XPCheckBox6}, std::pair{0x40u, d.XPCheckBox4}}) {
    if (box->Checked() == ((p & bit) != 0)) continue;
    p = WithBit(p, bit, box->Checked());
    relayout = true;
  }
  if (relayout) {
    // Emptied first, so that FormResize does not start from the former chart rectangle.
    view.State().chartRect = {};
    view.FormResize();
  }

  // Zero-filled, so a shorter list ends in 0 and the memcmp over the whole array sees no stray
  // bytes. The view's array must have room for the 26 ids that may be copied.
  std::uint8_t items[sizeof view.attributes.detailItems] = {};
  const std::vector<std::uint8_t> ticked = TickedDetailItems(d.DetailItems());
  std::copy(ticked.begin(), ticked.end(), items);
  if (std::memcmp(items, view.attributes.detailItems, sizeof items) != 0) {
    std::memcpy(view.attributes.detailItems, items, sizeof items);
    view.QuotePart().PaintSheet();
  }

  if (d.XPCheckBox7->Checked() != ((p & 0x1) != 0)) {
    p = WithBit(p, 0x1, d.XPCheckBox7->Checked());
    view.QuotePart().RefillCollapsed();
  }
  p = WithBit(p, 0x200, !d.XPCheckBox10->Checked());
}

void TTechForm::EditProperties() {
  TQuoteOptionDlg dialog(this, nullptr, Shell().App().Account().mainFrame, Shell().App().Settings(), Shell().App().Markets());
  PrepareKLinePropertyDialog(dialog, *this);
  InputState& input = Shell().input;
  // The shell's modal flag covers just the time the dialog is open and is cleared before the
  // changes are applied.
  input.modal = 1;
  const int result = plat::ShowModalForm(dialog);
  input.modal = 0;
  if (result == plat::mrOk) ApplyKLinePropertyDialog(dialog, *this);
}

}  // namespace zenterm
