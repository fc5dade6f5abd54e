// The grid style dialog "列表风格设置": a sample list showing the look of the quote boards or of
// the other lists, the controls that change it, and OK, which writes the style files and the
// quote colours and hands the looks to the lists.
#pragma once

#include <QDialog>

#include <string>

#include "orderclient/shell/grid_style.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QTabBar;
class QTableWidget;

namespace corvord {

class TGridStyleSetup_Form : public QDialog {
 public:
  TGridStyleSetup_Form(const std::string& styleFolder, const std::string& configFile,
                       GridStyleSetup::Hooks hooks = {}, QWidget* parent = nullptr);

  GridStyleSetup& Setup() { return setup_; }
  // The sample redrawn from the setup's look and colours.
  void RedrawSample();
  void btnColorClick(bool background);
  void btnOkClick();

  QTabBar* Tabs;
  QTableWidget* Sample;
  QComboBox *cbItemStyle, *cbColorStyle;
  QLabel* lbColorStyle;
  QPushButton *btnFont, *btnColor, *btnFontColor, *sbUpColor, *sbDownColor, *sbChangColor, *btnOk, *btnCancel;
  QCheckBox *ckRefPrice, *ckRefBk, *cbBSVol;
  QSpinBox* sedLineHeight;

 private:
  void TabChanged(int tab);
  void PickQuoteColour(std::uint32_t& colour);
  void ShowTabControls();
  std::string configFile_;
  GridStyleSetup setup_;
};

}  // namespace corvord
