// The base form of the order terminal's main window, login, server setup, version hint,
// combination ticket and list-header setup. Its menu skin for the classic desktop has nothing to
// do here: the system's own menus are drawn by Qt's style either way.
#pragma once

#include <QDialog>

namespace corvord {

class TXpFatherForm : public QDialog {
 public:
  explicit TXpFatherForm(QWidget* owner = nullptr) : QDialog(owner) {}
};

}  // namespace corvord
