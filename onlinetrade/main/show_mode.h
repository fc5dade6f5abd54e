// The show-mode window "显示选项": two boxes that show or hide the quote board and the returns
// panel of the main window at once. At most one exists; it frees itself when closed.
#pragma once

#include <QDialog>

#include <functional>

#include "onlinetrade/main/settings_pages.h"

class QCheckBox;

namespace deltrex {

class TfrmShowMode : public QDialog {
 public:
  // changed(showPrice, showReal) runs on every click of either box; setting them here does not.
  TfrmShowMode(QWidget* parent, const ShowModeBoxes& boxes, std::function<void(bool, bool)> changed);
  void CheckBoxShowRealClick();

  QCheckBox *CheckBoxShowPrice = nullptr, *CheckBoxShowReal = nullptr;

 private:
  std::function<void(bool, bool)> changed_;
};

}  // namespace deltrex
