// The list appearance dialog ("外观自定义"): which columns of one list are shown, grid lines,
// header and indicator, look, list and header colours and fonts. Every change takes effect on
// the list at once; the owner stores the result with the list's layout.
#pragma once

#include <QDialog>

class QButtonGroup;
class QLabel;
class QListWidget;
class QPushButton;

namespace deltrex {

class TCustomNewList;

class TfrmTreeListSetUp : public QDialog {
 public:
  TfrmTreeListSetUp(TCustomNewList& list, QWidget* parent = nullptr);

  QListWidget* CheckListBoxColumn;
  QListWidget* CheckListBoxOther;
  QButtonGroup* RadioGroupLookAndFeel;
  QPushButton* pnlColor;
  QPushButton* pnlFont;
  QPushButton* PnlHeaderColor;
  QPushButton* PnlHeaderFont;
  QPushButton* btnExit;

  void pnlColorClick();
  void pnlFontClick();
  void PnlHeaderColorClick();
  void PnlHeaderFontClick();

 private:
  void FillFromList();
  void ColumnsClicked();
  void OtherClicked();
  void ShowPanels();

  TCustomNewList& list_;
};

// Opens the dialog modally for the list (one at a time), centred on the main window; the
// dialog stays on top exactly when the main window's "总在最前" is checked.
void ShowTreeListSetup(TCustomNewList& list, QWidget* mainWindow, bool stayOnTop);

}  // namespace deltrex
