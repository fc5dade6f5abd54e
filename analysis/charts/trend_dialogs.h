// The trend view's date dialog ("选择日期") and what its property command reads and writes of
// the pane: the quote-panel item list and the property bits.
#pragma once

#include <QDialog>
#include <cstdint>
#include <vector>

#include "analysis/core/packed_time.h"

class QCalendarWidget;
class QPushButton;

namespace zenterm {

// Asks for the date of a history day; opens on the computer's date.
class TDatePickerDlg : public QDialog {
 public:
  explicit TDatePickerDlg(QWidget* owner);
  // The calendar's date, hour and minute 0.
  PackedTime PackedDate() const;

  QCalendarWidget* MonthCalendar1 = nullptr;
  QPushButton* Button1 = nullptr;   // 确定
  QPushButton* Button2 = nullptr;   // 取消
};

// The quote-panel items in the order the property list shows them: the pane's items (up to the
// first 0, unknown ids left out) ticked, then the rest of the full order unticked.
std::vector<std::pair<int, bool>> DetailListRows(const std::uint8_t* items, int size);
// The ticked ids in list order as a zeroed list of size bytes.
std::vector<std::uint8_t> CheckedDetailItems(const std::vector<std::pair<int, bool>>& rows, int size);

}  // namespace zenterm
