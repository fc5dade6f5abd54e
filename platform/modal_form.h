// Stands in for the class library's modal form run (TForm::ShowModal with its ModalResult):
// every modal form of the programs runs through one place that tests can answer.
#pragma once

#include <functional>

class QDialog;

namespace plat {

// Modal results, as the class library numbers them.
enum : int { mrNone = 0, mrOk = 1, mrCancel = 2, mrYes = 6, mrNo = 7 };

// Shows the form modally until it is done and returns its result (what done() was given).
int ShowModalForm(QDialog& form);

// Tests answer modal forms: the responder runs while the form is shown, works its controls as a
// user would and returns the result for a form it left open (which is then closed with it).
using ModalFormResponder = std::function<int(QDialog& form)>;
ModalFormResponder SetModalFormResponder(ModalFormResponder responder);

}  // namespace plat
