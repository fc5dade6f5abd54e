// "设置列头显示": for the columns of one list, which are shown and how each is aligned. The
// grid's columns change only when "确定" is pressed; columns whose Tag is 1000 are never offered
// and never changed. The list window keeps the layout in its own grid settings file. GUI thread.
#pragma once

#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

#include <string>
#include <vector>

#include "orderclient/share/base_form.h"
#include "platform/tree_list.h"

namespace corvord {

// Columns with this Tag are the list's own and stay as they are.
inline constexpr int kFixedColumnTag = 1000;

// "居左", "居中", "居右"; any other text is taken as right.
std::string AlignText(plat::CellAlign align);
plat::CellAlign AlignFromText(std::string_view text);

// Gives a grid the colours, fonts and look of another (the order list's, for the terminal's
// dialogs that show a grid).
void CopyGridStyle(const plat::TreeList& from, plat::TreeList& to);

// The dialog for the grid, modal; the grid's columns change on "确定".
void ShowListHeadSetup(plat::TreeList& grid, const plat::TreeList* styleSource = nullptr);

class TListHeadSetup_Form : public TXpFatherForm {
 public:
  // The grid is the dialog's owner; the dialog takes its look from styleSource when given.
  explicit TListHeadSetup_Form(plat::TreeList& grid, const plat::TreeList* styleSource = nullptr);

  plat::TreeList* dxHeadList;
  int dxName = 0, dxCheck = 1, dxAlign = 2;
  QLabel* Label1;
  QComboBox* ComboBox1;
  QPushButton* Button1;
  QPushButton* Button2;
  QPushButton* Button3;
  QPushButton* Button4;

  void dxAlignEditButtonClick();
  void AlignListClick();
  void ComboBox1Change();
  void Button1Click();
  void Button2Click();
  void Button3Click();
  // The alignment drop list, once it has been needed.
  QListWidget* AlignList() const { return alignList_; }

 private:
  void PrepareAlignList();
  void SetAllShown(bool shown);

  plat::TreeList& grid_;
  QListWidget* alignList_ = nullptr;
};

}  // namespace corvord
