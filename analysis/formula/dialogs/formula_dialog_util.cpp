/*
 * Converts numbers to and from text for form fields, and sets the font, border and position of a
 * form. The number functions build on std::to_chars and std::from_chars, and handle by hand the
 * blanks, signs and range errors that from_chars treats differently from atof. The form functions
 * keep no state and act on the QDialog passed in. SetFormFont reaches only the controls that exist
 * when it is called, so it belongs after their creation.
 */
#include "analysis/formula/dialogs/formula_dialog_util.h"

#include <QDialog>
#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <charconv>
#include <limits>

#include "analysis/controls/native_control.h"
#include "analysis/controls/win_control.h"

namespace zenterm {

std::string FormatIndexNumber(double value) {
  char text[40];
  const auto [end, error] = std::to_chars(text, text + sizeof text, value, std::chars_format::general, 15);
  return error == std::errc() ? std::string(text, end) : std::string("0");
}

double ReadIndexNumber(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
  bool negative = false;
  // from_chars accepts no leading '+', so the sign is taken off here and applied to the result at
  // the end.
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  // from_chars would take a second '-' as the sign; atof stops there.
  if (i >= text.size() || text[i] == '+' || text[i] == '-') return 0;
  const char* first = text.data() + i;
  double value = 0;
  const auto [end, error] = std::from_chars(first, text.data() + text.size(), value, std::chars_format::general);
  if (error == std::errc::result_out_of_range) {
    // Beyond a double: a tiny number reads as 0, a huge one as infinity, as atof gives them.
    const std::string_view number(first, static_cast<std::size_t>(end - first));
    // Without an exponent, a whole part of zeros means too small. With one, its sign decides:
    // 1e-400 gives 0, 1e400 gives infinity.
    const std::size_t e = number.find_first_of("eE");
    const std::string_view whole = number.substr(0, std::min(number.find('.'), e));
    const bool tiny = e == std::string_view::npos ? whole.find_first_not_of('0') == std::string_view::npos
                                                  : e + 1 < number.size() && number[e + 1] == '-';
    value = tiny ? 0.0 : std::numeric_limits<double>::infinity();
  } else if (error != std::errc()) {
    return 0;
  }
  return negative ? -value : value;
}

void SetFormFont(QDialog& form, std::string_view face, int pixels) {
  TFont font;
  font.SetName(face);
  font.SetHeight(-pixels);
  form.setFont(QFontOf(font.Handle()));
  // The controls have no meta-object of their own: qobject_cast cannot tell them.
  for (QWidget* child : form.findChildren<QWidget*>()) {
    auto* control = dynamic_cast<TWinControl*>(child);
    if (!control) continue;
    control->Font().SetName(face);
    control->Font().SetHeight(-pixels);
  }
}

void SetDialogBorder(QDialog& form) {
  form.setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                      Qt::WindowCloseButtonHint);
}

void CentreOnScreen(QDialog& form) {
  // The form's current size enters the sum, so it must be sized first. Without a primary screen it
  // stays put.
  if (QScreen* screen = QGuiApplication::primaryScreen()) form.move(screen->geometry().center() - form.rect().center());
}

}  // namespace zenterm
