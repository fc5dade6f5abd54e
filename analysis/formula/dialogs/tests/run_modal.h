// Runs a dialog modally while the test works it as a user would.
#pragma once

#include <QDialog>
#include <functional>

#include "platform/modal_form.h"
#include "platform/testing/gui_support.h"

namespace zenterm::testing {

// The dialog's modal result; 99 when work left it open.
inline int RunModal(QDialog& dialog, const std::function<void()>& work) {
  plat::testing::Scoped<plat::ModalFormResponder> answer(plat::SetModalFormResponder, [&](QDialog&) {
    work();
    return 99;
  });
  return plat::ShowModalForm(dialog);
}

}  // namespace zenterm::testing
