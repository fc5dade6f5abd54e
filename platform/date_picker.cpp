#include "platform/date_picker.h"

#include <QCalendarWidget>
#include <QDateEdit>
#include <QLocale>

namespace plat {

QDateEdit* NewDatePicker(const QDate& date, QWidget* parent) {
  auto* edit = new QDateEdit(date, parent);
  // The widget's own locale, not the application's: spin boxes elsewhere keep the plain number
  // form, which a Chinese default locale would give group separators.
  edit->setLocale(QLocale(QLocale::Chinese, QLocale::China));
  edit->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
  edit->setCalendarPopup(true);
  if (QCalendarWidget* calendar = edit->calendarWidget()) calendar->setLocale(edit->locale());
  return edit;
}

}  // namespace plat
