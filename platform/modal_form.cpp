/*
 * Runs a dialog's modal loop, counted as a modal phase, and lets an installed responder answer
 * from inside that loop.
 */
#include "platform/modal_form.h"

#include <QDialog>
#include <QTimer>

#include "platform/messages.h"
#include "platform/responder.h"

namespace plat {
namespace {

detail::ResponderSlot<ModalFormResponder>& Responder() {
  static detail::ResponderSlot<ModalFormResponder> slot;
  return slot;
}

}  // namespace

int ShowModalForm(QDialog& form) {
  ModalScope modal;
  if (ModalFormResponder responder = Responder().Get()) {
    // Queued before exec() so that it fires once the dialog's own loop runs.
    QTimer::singleShot(0, &form, [&form, responder] {
      int result = responder(form);
      if (form.isVisible()) form.done(result);
    });
  }
  return form.exec();
}

ModalFormResponder SetModalFormResponder(ModalFormResponder responder) {
  return Responder().Set(std::move(responder));
}

}  // namespace plat
