#include "analysis/shell/form_helpers.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "platform/msgwindow.h"

namespace zenterm {

QLabel* MakeLabel(QWidget* parent, std::string_view text, int x, int y, int w, int h) {
  auto* label = new QLabel(Q(text), parent);
  label->setGeometry(x, y, w, h);
  return label;
}

QPushButton* MakeButton(QWidget* parent, std::string_view text, int x, int y, int w, int h) {
  auto* button = new QPushButton(Q(text), parent);
  button->setGeometry(x, y, w, h);
  button->setAutoDefault(false);
  return button;
}

QCheckBox* MakeCheckBox(QWidget* parent, std::string_view text, int x, int y, int w, int h) {
  auto* box = new QCheckBox(Q(text), parent);
  box->setGeometry(x, y, w, h);
  return box;
}

QRadioButton* MakeRadioButton(QWidget* parent, std::string_view text, int x, int y, int w, int h) {
  auto* button = new QRadioButton(Q(text), parent);
  button->setGeometry(x, y, w, h);
  return button;
}

QLineEdit* MakeEdit(QWidget* parent, int x, int y, int w, int h, int maxLength, bool password) {
  auto* edit = new QLineEdit(parent);
  edit->setGeometry(x, y, w, h);
  if (maxLength > 0) edit->setMaxLength(maxLength);
  if (password) SetPasswordEcho(edit, true);
  return edit;
}

void SetPasswordEcho(QLineEdit* edit, bool on) {
  edit->setEchoMode(on ? QLineEdit::Password : QLineEdit::Normal);
  // The forms were designed with '*' as the password character.
  edit->setStyleSheet(on ? QStringLiteral("lineedit-password-character: 42") : QString());
}

plat::HWND FormHandle(QWidget* form) { return plat::HandleOf(form); }

}  // namespace zenterm
