// Small helpers that build the shell's forms the way the class library's form files laid them
// out: each control of the XP control pack at a fixed place of its parent, texts in UTF-8.
#pragma once

#include <QString>
#include <functional>
#include <string>
#include <string_view>

#include "platform/wintypes.h"

class QLabel;
class QWidget;

namespace zenterm {

class TWinControl;
class TXPButton;
class TXPCheckBox;
class TXPEdit;
class TXPRadioButton;

inline QString Q(std::string_view utf8) { return QString::fromUtf8(utf8.data(), static_cast<int>(utf8.size())); }
inline std::string S(const QString& text) { return text.toStdString(); }

QLabel* MakeLabel(QWidget* parent, std::string_view text, int x, int y, int w, int h);
TXPButton* MakeButton(QWidget* parent, std::string_view caption, int x, int y, int w, int h,
                      std::function<void()> onClick = {});
TXPCheckBox* MakeCheckBox(QWidget* parent, std::string_view caption, int x, int y, int w, int h);
TXPRadioButton* MakeRadioButton(QWidget* parent, std::string_view caption, int x, int y, int w, int h);
// maxLength 0: no limit. password: shows '*'.
TXPEdit* MakeEdit(QWidget* parent, int x, int y, int w, int h, int maxLength = 0, bool password = false);
// The label stays with its field: hidden, shown, enabled and disabled with it (and names it as
// its buddy).
void FollowField(QLabel* label, QWidget* field);
// A window of its own opened from the owner's window: centred over it and kept within its edges
// where it fits (a window the system does not place would open at the screen's corner).
void PlaceOverOwner(QWidget& window, const QWidget& owner);
// Takes only the digits of a port (0-65535).
void AcceptPortOnly(TXPEdit* edit);

// The window handle of a form, for the message boxes it owns.
plat::HWND FormHandle(QWidget* form);

}  // namespace zenterm
