// Small pieces the indicator dialogs share: numbers shown and read the way the dialogs' users
// know them, and the look of a form (its font, its place on the screen).
#pragma once

#include <string>
#include <string_view>

class QDialog;

namespace zenterm {

// The general decimal form of a double with up to 15 significant digits ("20", "0.5",
// "1.5e+20"), whatever the C locale says about the decimal point.
std::string FormatIndexNumber(double value);
// A number the way the C library's atof reads it: leading blanks, then the longest number at
// the start; 0 when the text does not start with one.
double ReadIndexNumber(std::string_view text);

// The form's font for its labels and every control of the pack on it (face, pixel height).
void SetFormFont(QDialog& form, std::string_view face, int pixels);
// A single border with the system menu and its close button only.
void SetDialogBorder(QDialog& form);
// Puts the form in the middle of the primary screen.
void CentreOnScreen(QDialog& form);

}  // namespace zenterm
