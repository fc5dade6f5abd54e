// For tests of code that shows the program's message box: answers every TMsgBox while it lives
// and records what each showed. Other modal forms are cancelled.
#pragma once

#include <QCheckBox>
#include <QPushButton>

#include <deque>
#include <string>
#include <vector>

#include "orderclient/share/msg_box.h"
#include "platform/modal_form.h"
#include "platform/msgbox.h"

namespace corvord::testing {

struct ShownMsgBox {
  std::string caption;
  std::string text;   // as the caller gave it
  int kind = 0;
  std::vector<int> results;   // the buttons' results, left to right
  bool hasCheckBox = false;
};

class MsgBoxAnswers {
 public:
  MsgBoxAnswers() {
    previous_ = plat::SetModalFormResponder([this](QDialog& form) { return Answer(form); });
  }
  ~MsgBoxAnswers() { plat::SetModalFormResponder(std::move(previous_)); }
  MsgBoxAnswers(const MsgBoxAnswers&) = delete;
  MsgBoxAnswers& operator=(const MsgBoxAnswers&) = delete;

  // Queued answers: the result of the button to press (1, 2, 6, 7) and whether to tick the box
  // first; then the first (default) button.
  void Answer(int button, bool tick = false) { answers_.push_back({button, tick}); }
  const std::vector<ShownMsgBox>& shown() const { return shown_; }
  std::size_t count() const { return shown_.size(); }
  const ShownMsgBox& last() const { return shown_.back(); }

 private:
  int Answer(QDialog& form) {
    auto* box = dynamic_cast<TMsgBox*>(&form);
    if (!box) return plat::mrCancel;
    ShownMsgBox s;
    s.caption = box->windowTitle().toStdString();
    s.text = box->Text();
    s.kind = box->Kind();
    s.hasCheckBox = box->CheckBox() != nullptr;
    for (QPushButton* b : box->Buttons()) s.results.push_back(TMsgBox::ResultOf(b));
    shown_.push_back(s);
    std::pair<int, bool> a{s.results.front(), false};
    if (!answers_.empty()) {
      a = answers_.front();
      answers_.pop_front();
    }
    if (a.second && box->CheckBox()) box->CheckBox()->click();
    for (QPushButton* b : box->Buttons())
      if (TMsgBox::ResultOf(b) % 100 == a.first) {
        b->click();
        return box->result();
      }
    return plat::mrCancel;
  }

  std::vector<ShownMsgBox> shown_;
  std::deque<std::pair<int, bool>> answers_;
  plat::ModalFormResponder previous_;
};

}  // namespace corvord::testing
