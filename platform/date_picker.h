// Stands in for the common controls' date-time picker in its short-date form (DTS_SHORTDATEFORMAT)
// as a Chinese desktop shows it: digits, "2026-12-18", and a calendar with Chinese month and day names.
#pragma once

#include <QDate>

class QDateEdit;
class QWidget;

namespace plat {

// A date picker with its calendar drop-down, showing the date as yyyy-MM-dd; an invalid date
// starts it at 2000-01-01 as a plain date edit does.
QDateEdit* NewDatePicker(const QDate& date, QWidget* parent);

}  // namespace plat
