// Small helpers that build the shell's forms the way the class library's form files laid them
// out: each control at a fixed place of its parent, texts in UTF-8.
#pragma once

#include <QString>
#include <string>
#include <string_view>

#include "platform/wintypes.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QWidget;

namespace zenterm {

inline QString Q(std::string_view utf8) { return QString::fromUtf8(utf8.data(), static_cast<int>(utf8.size())); }
inline std::string S(const QString& text) { return text.toStdString(); }

QLabel* MakeLabel(QWidget* parent, std::string_view text, int x, int y, int w, int h);
QPushButton* MakeButton(QWidget* parent, std::string_view text, int x, int y, int w, int h);
QCheckBox* MakeCheckBox(QWidget* parent, std::string_view text, int x, int y, int w, int h);
QRadioButton* MakeRadioButton(QWidget* parent, std::string_view text, int x, int y, int w, int h);
// maxLength 0: no limit. password: shows '*'.
QLineEdit* MakeEdit(QWidget* parent, int x, int y, int w, int h, int maxLength = 0, bool password = false);
// Shows '*' for every character, or the text again.
void SetPasswordEcho(QLineEdit* edit, bool on);

// The window handle of a form, for the message boxes it owns.
plat::HWND FormHandle(QWidget* form);

}  // namespace zenterm
