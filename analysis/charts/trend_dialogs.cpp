// TRendForm's property command and the date dialog.
#include "analysis/charts/trend_dialogs.h"

#include <QCalendarWidget>
#include <QDate>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <algorithm>
#include <cstring>

#include "analysis/charts/trend_form.h"
#include "analysis/controls/panel.h"
#include "analysis/controls/xp_button.h"
#include "analysis/controls/xp_check.h"
#include "analysis/controls/xp_edits.h"
#include "analysis/core/market_data.h"
#include "analysis/core/quote_account.h"
#include "analysis/shell/display_options.h"
#include "analysis/shell/shell_context.h"
#include "platform/clock.h"
#include "platform/modal_form.h"
#include "platform/screen.h"

namespace zenterm {

namespace {

// Ids of the quote-panel items in their full order.
constexpr std::uint8_t kFullOrder[] = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13,
                                       14, 15, 16, 17, 18, 19, 20, 21, 27, 28, 29, 30, 31};
// The same number of entries as kFullOrder: 21 ids from 1 to 21 and 5 from 27 to 31. With every
// item ticked the stored list is therefore full and has no closing 0, so a reader has to stop at
// the size as well as at a 0.
constexpr int kDetailItems = 26;

// The highest id in the table is 31, so an id that passes this test also fits the listed array of
// 32 in DetailListRows.
bool KnownItem(int id) { return std::find(std::begin(kFullOrder), std::end(kFullOrder), id) != std::end(kFullOrder); }

std::uint32_t WithBit(std::uint32_t word, std::uint32_t bit, bool on) { return on ? word | bit : word & ~bit; }

}  // namespace

// Works in two passes and returns each known id exactly once, 26 rows in total. Items 3, 1, 3, 25,
// 0 give 3 and 1 ticked (the second 3 is a duplicate, 25 is unknown), then 2, 4, 5 and so on
// unticked.
std::vector<std::pair<int, bool>> DetailListRows(const std::uint8_t* items, int size) {
  std::vector<std::pair<int, bool>> rows;
  bool listed[32] = {};
  for (int i = 0; i < size && items[i] != 0; ++i) {
    // The order of the two tests matters: a stored byte can be as high as 255, and KnownItem must
    // reject it before it is used as an index into listed.
    if (!KnownItem(items[i]) || listed[items[i]]) continue;
    listed[items[i]] = true;
    rows.emplace_back(items[i], true);
  }
  for (std::uint8_t id : kFullOrder) {
    if (!listed[id]) rows.emplace_back(id, false);
  }
  return rows;
}

// The reverse of DetailListRows: ticked ids move to the front without gaps and the rest stays 0,
// which marks the end. Rows (3, on), (1, off), (2, on) with size 4 give 3, 2, 0, 0. Ticked ids
// that no longer fit are dropped, and a negative size gives an empty list.
std::vector<std::uint8_t> CheckedDetailItems(const std::vector<std::pair<int, bool>>& rows, int size) {
  std::vector<std::uint8_t> out(static_cast<std::size_t>(std::max(size, 0)), 0);
  std::size_t n = 0;
  for (const auto& [id, ticked] : rows) {
    if (ticked && n < out.size()) out[n++] = static_cast<std::uint8_t>(id);
  }
  return out;
}

TDatePickerDlg::TDatePickerDlg(QWidget* owner) : QDialog(owner) {
  setWindowTitle(QString::fromUtf8("选择日期"));
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowSystemMenuHint | Qt::WindowTitleHint);
  QFont f(QStringLiteral("Tahoma"));
  f.setPixelSize(11);
  setFont(f);
  MonthCalendar1 = new QCalendarWidget(this);
  MonthCalendar1->move(0, 0);
  // Gives the calendar its preferred size now, because the window size and the button positions
  // below are computed from its width and height before anything is shown.
  MonthCalendar1->adjustSize();
  Button1 = new QPushButton(QString::fromUtf8("确定"), this);
  Button2 = new QPushButton(QString::fromUtf8("取消"), this);
  Button1->setDefault(true);
  QObject::connect(Button1, &QPushButton::clicked, this, [this] { done(plat::mrOk); });
  QObject::connect(Button2, &QPushButton::clicked, this, [this] { done(plat::mrCancel); });
  const int border = plat::GetSystemMetrics(plat::SM_CXBORDER);
  const int caption = plat::GetSystemMetrics(plat::SM_CYCAPTION);
  const int width = 2 * border + MonthCalendar1->width() + 4;
  const int height = MonthCalendar1->height() + Button1->height() + border + caption + 18;
  setFixedSize(width, height);
  const int top = MonthCalendar1->height() + 7;
  // Placed from the right edge: 12 pixels remain beside Button2, and the 17 in the next line
  // leaves a gap of 5 between the two buttons.
  Button2->move(width - Button2->width() - 12, top);
  Button1->move(width - Button2->width() - Button1->width() - 17, top);
  // The computer's date, whatever day the chart shows.
  const plat::DateTime now = plat::LocalNow();
  MonthCalendar1->setSelectedDate(QDate(now.year, now.month, now.day));
}

PackedTime TDatePickerDlg::PackedDate() const {
  const QDate d = MonthCalendar1->selectedDate();
  return MakePackedTime(static_cast<unsigned>(d.year()), static_cast<unsigned>(d.month()),
                        static_cast<unsigned>(d.day()));
}

// Fills the dialog from the pane, runs it modally and, on OK, applies the settings one by one,
// repainting just what a changed setting affects. Any other result leaves the pane as it was.
void TRendForm::EditProperties() {
  TQuoteOptionDlg dialog(this, nullptr, Shell().App().Account().mainFrame, Shell().App().Settings(), Shell().App().Markets());
  const STKPTR stock = attributes.stock.Get();
  dialog.SetStock(stock);

  dialog.ShowOnePage(dialog.Panel1);
  dialog.GroupBox1->setVisible(false);

  const std::uint32_t property = attributes.property;
  dialog.XPCheckBox2->SetChecked(QuotePart().Visible());
  dialog.XPCheckBox3->SetChecked((property & kPropInfoLeft) != 0);
  dialog.XPCheckBox7->SetChecked((property & kPropDetailsBottomUp) != 0);
  dialog.XPCheckBox10->SetChecked(!(property & kPropNoEnterCycle));
  dialog.XPCheckBox5->SetChecked(!(property & kPropNotPrevCloseCentred));
  dialog.XPCheckBox11->SetChecked(!(property & kPropNoTickAverage));
  dialog.SetDetailItems(DetailListRows(attributes.detailItems, kDetailItems));

  const TrendAttr a = Attr();
  if (a.NoTickDetail() && a.IsStockLike()) {
    dialog.XPCheckListBox1->setEnabled(false);
    dialog.XPButton3->setEnabled(false);
    dialog.XPButton4->setEnabled(false);
  }

  InputState& input = Shell().input;
  // Stays 1 while the dialog's own message loop runs. It is cleared before the result is tested,
  // so leaving by Cancel resets it too.
  input.modal = 1;
  const int result = plat::ShowModalForm(dialog);
  input.modal = 0;
  if (result != plat::mrOk) return;

  // Writes the flags to the live attributes and, when there is one, to the pane's data record, so
  // the two copies cannot drift apart.
  auto setProperty = [this](std::uint32_t p) {
    attributes.property = p;
    if (data) data->property = p;
  };
  const bool onLeft = dialog.XPCheckBox3->Checked();
  // Has to be worked out before setProperty overwrites the bit it compares with.
  const bool moved = onLeft != ((attributes.property & kPropInfoLeft) != 0);
  setProperty(WithBit(attributes.property, kPropInfoLeft, onLeft));
  if (QuotePart().Visible() != dialog.XPCheckBox2->Checked()) {
    ToggleInfoWindow();
  } else if (moved) {
    // An empty rectangle differs from the chart's new one, which makes FormResize rebuild the back
    // bitmap.
    ChartRect = plat::RECT{};
    FormResize();
  }

  bool redraw = false;
  const bool centred = dialog.XPCheckBox5->Checked();
  // The stored bit means "not centred", so it is negated before the comparison and again when it
  // is written. The average bit below works the same way.
  if (centred != !(attributes.property & kPropNotPrevCloseCentred)) {
    setProperty(WithBit(attributes.property, kPropNotPrevCloseCentred, !centred));
    redraw = true;
  }
  const bool average = dialog.XPCheckBox11->Checked();
  if (average != !(attributes.property & kPropNoTickAverage)) {
    setProperty(WithBit(attributes.property, kPropNoTickAverage, !average));
    // The tick chart keeps its own copy of this setting, so changing the property bit alone would
    // not alter the picture.
    TickChart.ShowAverage = average ? 1 : 0;
    redraw = true;
  }
  if (redraw) RedrawChart(false);

  const std::vector<std::uint8_t> items = CheckedDetailItems(dialog.DetailItems(), kDetailItems);
  // Compares all 26 bytes, so a stored list with duplicates or unknown ids counts as changed and
  // is replaced by its tidied form on OK, even if the user touched nothing.
  if (std::memcmp(items.data(), attributes.detailItems, kDetailItems) != 0) {
    std::memcpy(attributes.detailItems, items.data(), kDetailItems);
    if (data) std::memcpy(data->detailItems, items.data(), kDetailItems);
    QuotePart().PaintSheet();
  }

  const bool bottomUp = dialog.XPCheckBox7->Checked();
  if (bottomUp != ((attributes.property & kPropDetailsBottomUp) != 0)) {
    setProperty(WithBit(attributes.property, kPropDetailsBottomUp, bottomUp));
    if (QuotePart().Expanded()) QuotePart().ToggleExpanded();
    QuotePart().FillDetailList(true);
    QuotePart().ResetScroll();
  }
  setProperty(WithBit(attributes.property, kPropNoEnterCycle, !dialog.XPCheckBox10->Checked()));
}

}  // namespace zenterm
