// Cancelling one order by the system number the exchange gave it (`TSysNoCancel_Form`,
// "按系统号撤单"), for a trader who reads the number from elsewhere.
#pragma once

#include <QDialog>

#include <string>

#include "orderclient/windows/general_ticket_engine.h"

class QLineEdit;
class QPushButton;

namespace corvord {

// The first order, in case-insensitive key order, whose system number is the typed text without
// its surrounding blanks, cancelled through the engine (asking first when ask is set); null when
// none matches.
TOrderRec* CancelBySysNo(GeneralEngine& engine, const std::string& typed, bool ask);

class TSysNoCancel_Form : public QDialog {
 public:
  explicit TSysNoCancel_Form(GeneralEngine& engine, QWidget* owner = nullptr);

  QLineEdit* ESysNo = nullptr;
  QPushButton* Button1 = nullptr;
  QPushButton* Button2 = nullptr;

  void Button1Click();

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  GeneralEngine& engine_;
};

// The working-orders window's "按系统号撤单": the dialog, modal, centred on its owner.
void ShowSysNoCancel(GeneralEngine& engine, QWidget* owner);

}  // namespace corvord
