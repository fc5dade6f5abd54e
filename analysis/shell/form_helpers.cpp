#include "analysis/shell/form_helpers.h"

#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>

#include "analysis/controls/xp_button.h"
#include "analysis/controls/xp_check.h"
#include "analysis/controls/xp_edits.h"
#include "platform/msgwindow.h"

namespace zenterm {

QLabel* MakeLabel(QWidget* parent, std::string_view text, int x, int y, int w, int h) {
  auto* label = new QLabel(Q(text), parent);
  label->setGeometry(x, y, w, h);
  return label;
}

TXPButton* MakeButton(QWidget* parent, std::string_view caption, int x, int y, int w, int h,
                      std::function<void()> onClick) {
  auto* button = new TXPButton(parent);
  button->SetCaption(caption);
  button->SetBounds(x, y, w, h);
  if (onClick) button->OnClick = [onClick = std::move(onClick)](TObject*) { onClick(); };
  return button;
}

TXPCheckBox* MakeCheckBox(QWidget* parent, std::string_view caption, int x, int y, int w, int h) {
  auto* box = new TXPCheckBox(parent);
  box->SetCaption(caption);
  box->SetBounds(x, y, w, h);
  return box;
}

TXPRadioButton* MakeRadioButton(QWidget* parent, std::string_view caption, int x, int y, int w, int h) {
  auto* button = new TXPRadioButton(parent);
  button->SetCaption(caption);
  button->SetBounds(x, y, w, h);
  return button;
}

TXPEdit* MakeEdit(QWidget* parent, int x, int y, int w, int h, int maxLength, bool password) {
  auto* edit = new TXPEdit(parent);
  edit->SetBounds(x, y, w, h);
  if (maxLength > 0) edit->SetMaxLength(maxLength);
  if (password) edit->SetPasswordChar('*');
  return edit;
}

void AcceptPortOnly(TXPEdit* edit) { edit->Editor()->setValidator(new QIntValidator(0, 65535, edit->Editor())); }

plat::HWND FormHandle(QWidget* form) { return plat::HandleOf(form); }

}  // namespace zenterm
