// "查询": the query dialog of the list windows. It always opens with every list at "全部" and
// empty edits; "确定" hands back the five choices, which the owning window writes into its filter.
#pragma once

#include <QDialog>

#include <optional>

#include "orderclient/windows/list_host.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace corvord {

// An edit that turns what is typed into upper case, holding at most maxLength characters.
QLineEdit* UpperEdit(QWidget* parent, int maxLength);

class TOrderQuery_Form : public QDialog {
 public:
  // operatorRow: the owner is a list of orders (the orders, working-orders and local orders
  // windows, the general query on its orders tab); otherwise the dialog ends above that row.
  explicit TOrderQuery_Form(bool operatorRow, QWidget* owner = nullptr);

  QGroupBox* gbBox;
  QComboBox* ETrade;
  QLineEdit* ECode;
  QComboBox* EBs;
  QComboBox* EOl;
  QLabel* lbOperNo;
  QLineEdit* edOperNo;
  QPushButton* Button1;
  QPushButton* Button2;

  // A digit typed into a list picks the item of that index (ETrade 0-5, EBs 0-2, EOl 0-3).
  static bool PickByDigit(QComboBox* list, char key);
  // What "确定" hands back.
  QueryChoice Choice() const;

  // Enter and Down move to the next control, Up to the previous one (the key still reaches the
  // control); a digit in a list picks its item.
  bool eventFilter(QObject* watched, QEvent* event) override;

  // Shown modally; nothing on "取消".
  static std::optional<QueryChoice> Ask(bool operatorRow, QWidget* owner = nullptr);
};

}  // namespace corvord
