// The page manager: the dialog that names a page saved as a new page (save mode), and that
// deletes and reorders the saved pages (manage mode).
#pragma once

#include <QDialog>
#include <cstdint>
#include <string>

#include "analysis/shell/page_index.h"

class QLabel;
class QLineEdit;
class QListWidget;

namespace zenterm {

class TButton;
class TXPButton;

class TPageMngr : public QDialog {
 public:
  // Lists the names of the pages; save mode until SetManageMode.
  TPageMngr(QWidget* owner, PageIndex& pages);
  ~TPageMngr() override;

  // 上移 and 下移 hidden: the save mode of "save as".
  void HideMoveButtons();
  // Delete and reorder pages; the page in use (currentPath) cannot be deleted.
  void SetManageMode(std::string_view currentPath);

  void ListBox1Click();
  void Button1Click();
  void XPButton1Click();
  void XPButton2Click();

  QLabel* Label1;
  QLabel* Label2;
  QListWidget* ListBox1;
  QLineEdit* Edit1;
  TButton* Button1;
  TButton* Button2;
  TXPButton* XPButton1;
  TXPButton* XPButton2;

  // Save mode's answer: the page's name, and its path (empty: a new page) and list position.
  CPageData resultPage{};
  int resultPosition = -1;
  std::string currentPath;
  std::uint8_t changed = 0;

 private:
  PageIndex& pages_;
  bool manage_ = false;
  QString NameOf(int i) const;
  void SwapWith(int row, int other);
};

}  // namespace zenterm
