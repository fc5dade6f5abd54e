/*
 * Runs one dialog in two modes over the shell's page table, which it holds by reference. Row i of
 * the list stands for table entry i, so deleting and swapping change the table and the list
 * together. In save mode the dialog writes nothing: it leaves the chosen name, path and row in its
 * result fields and closes with mrOk. In manage mode it deletes the page's file at once, but the
 * new order and count live only in the table; changed tells the opener that the stored index is
 * behind.
 */
#include "analysis/shell/page_manager.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSignalBlocker>

#include <algorithm>
#include <cstring>
#include <utility>

#include "analysis/controls/xp_button.h"
#include "analysis/shell/form_helpers.h"
#include "analysis/shell/page_file.h"
#include "platform/files.h"
#include "platform/modal_form.h"
#include "platform/msgbox.h"
#include "platform/text.h"

namespace zenterm {

namespace {

// The pattern must contain "%s", as replace throws when find returns npos. The name is inserted as
// plain text, so a percent sign in it does no harm.
std::string Formatted(const char* pattern, const QString& name) {
  std::string text = pattern;
  text.replace(text.find("%s"), 2, name.toStdString());
  return text;
}

}  // namespace

TPageMngr::TPageMngr(QWidget* owner, PageIndex& pages) : QDialog(owner), pages_(pages) {
  setObjectName("PageMngr");
  setWindowTitle(QStringLiteral("页面管理"));
  setFixedSize(307, 225);
  Label1 = new QLabel(QStringLiteral("已保存的页面:"), this);
  Label1->setGeometry(8, 8, 120, 16);
  ListBox1 = new QListWidget(this);
  ListBox1->setGeometry(8, 26, 180, 190);
  Label2 = new QLabel(QStringLiteral("页面名称:"), this);
  Label2->setGeometry(198, 26, 100, 16);
  Edit1 = new QLineEdit(this);
  Edit1->setGeometry(198, 44, 100, 21);
  Edit1->setMaxLength(10);
  FollowField(Label2, Edit1);
  XPButton1 = new TXPButton(this);
  XPButton1->SetBounds(198, 80, 75, 25);
  XPButton1->SetCaption("上移");
  XPButton2 = new TXPButton(this);
  XPButton2->SetBounds(198, 112, 75, 25);
  XPButton2->SetCaption("下移");
  Button1 = new TButton(this);
  Button1->SetBounds(198, 158, 75, 25);
  Button1->SetCaption("确定");
  Button1->SetDefault(true);
  Button2 = new TButton(this);
  Button2->SetBounds(198, 190, 75, 25);
  Button2->SetCaption("取消");
  Button2->SetCancel(true);

  // The rows are added before the signal is connected, so filling the list does not run
  // ListBox1Click.
  for (int i = 0; i < pages_.Count(); ++i) ListBox1->addItem(NameOf(i));
  QObject::connect(ListBox1, &QListWidget::currentRowChanged, [this](int) { ListBox1Click(); });
  Button1->OnClick = [this](TObject*) { Button1Click(); };
  Button2->OnClick = [this](TObject*) { done(plat::mrCancel); };
  XPButton1->OnClick = [this](TObject*) { XPButton1Click(); };
  XPButton2->OnClick = [this](TObject*) { XPButton2Click(); };
}

TPageMngr::~TPageMngr() = default;

QString TPageMngr::NameOf(int i) const { return QString::fromStdString(pages_.Table()[i].NameUtf8()); }

void TPageMngr::HideMoveButtons() {
  XPButton1->setVisible(false);
  XPButton2->setVisible(false);
}

void TPageMngr::SetManageMode(std::string_view path) {
  manage_ = true;
  currentPath = std::string(path);
  Button1->SetCaption("删除");
  // With the button's left edge at 144 the list below becomes 144 - 6 - 8 = 130 wide.
  Button1->SetBounds(144, Button1->Top(), Button1->Width(), Button1->Height());
  Button1->SetDefault(false);
  // The list gives 删除 its room; names of ten characters still show whole.
  ListBox1->resize(Button1->Left() - 6 - ListBox1->x(), ListBox1->height());
  Button2->SetCaption("关闭");
  Button2->SetDefault(true);
  Edit1->setEnabled(false);
}

void TPageMngr::ListBox1Click() {
  // With no current item, as after the last row is deleted, the old text stays in the field.
  if (QListWidgetItem* item = ListBox1->currentItem()) Edit1->setText(item->text());
  Edit1->setFocus();
}

void TPageMngr::Button1Click() {
  const plat::HWND owner = plat::HandleOf(this);
  const int row = ListBox1->currentRow();
  if (manage_) {
    // The row is checked against the table as well as for -1 (nothing selected), because it
    // indexes the table directly.
    if (row < 0 || row >= pages_.Count()) return;
    const CPageData& page = pages_.Table()[row];
    if (SamePagePath(page.PathUtf8(), currentPath)) {
      plat::MessageBox(owner, "您不能删除当前正在使用的页面。  ", "提示", plat::MB_ICONINFORMATION | plat::MB_TOPMOST);
      return;
    }
    if (plat::MessageBox(owner, Formatted("确定删除页面 %s 吗？  ", NameOf(row)), "确认",
                         plat::MB_YESNO | plat::MB_ICONQUESTION | plat::MB_TOPMOST) != plat::IDYES) {
      return;
    }
    // The file goes first, while page still refers to the deleted entry; the copy below moves the
    // next entry into that place.
    plat::RemoveFile(PagePathOnDisk(page.PathUtf8()));
    CPageData* table = pages_.Table();
    // Closes the gap: deleting row 1 of 4 moves entries 2 and 3 to 1 and 2, and the count becomes
    // 3.
    std::copy(table + row + 1, table + pages_.Count(), table + row);
    --pages_.Count();
    delete ListBox1->takeItem(row);
    changed = 1;
    return;
  }

  const QString text = Edit1->text();
  if (text.isEmpty()) {
    plat::MessageBox(owner, "请指定页面文件的名称。  ", "未命名", plat::MB_ICONWARNING | plat::MB_TOPMOST);
    Edit1->setFocus();
    return;
  }
  // Cleared on each press, so a path left by an earlier press cannot survive. An empty path is
  // what asks the caller for a new page file.
  resultPage = CPageData{};
  plat::CopyToField(resultPage.name, sizeof resultPage.name, plat::Utf8ToGbk(text.toStdString()));
  // Nothing selected means a new page, with no question to ask.
  if (row < 0 || row >= pages_.Count()) {
    done(plat::mrOk);
    return;
  }
  resultPosition = row;
  const QString selected = ListBox1->item(row)->text();
  if (text != selected) {
    const int answer = plat::MessageBox(owner, Formatted("点击“是”覆盖已有页面 %s ，点击“否”创建新页面文件。  ", selected),
                                        "确认", plat::MB_YESNO | plat::MB_ICONQUESTION | plat::MB_TOPMOST);
    // Yes keeps the typed name but takes the selected page's path, so that file is overwritten
    // under a new name. No leaves the path empty.
    if (answer == plat::IDYES) std::memcpy(resultPage.path, pages_.Table()[row].path, sizeof resultPage.path);
    done(plat::mrOk);
    return;
  }
  if (plat::MessageBox(owner, Formatted("确定要覆盖页面 %s 吗？  ", selected), "确认",
                       plat::MB_YESNO | plat::MB_ICONQUESTION | plat::MB_TOPMOST) == plat::IDYES) {
    resultPage = pages_.Table()[row];
    done(plat::mrOk);
    return;
  }
  // The overwrite was refused: the dialog stays open for another name.
  Edit1->setFocus();
}

void TPageMngr::SwapWith(int row, int other) {
  CPageData* table = pages_.Table();
  // Swapped before the texts are set, because NameOf reads the table.
  std::swap(table[row], table[other]);
  ListBox1->item(row)->setText(NameOf(row));
  ListBox1->item(other)->setText(NameOf(other));
  {
    // Moving the selection is not a click on the list.
    const QSignalBlocker quiet(ListBox1);
    ListBox1->setCurrentRow(other);
  }
  changed = 1;
}

void TPageMngr::XPButton1Click() {
  const int row = ListBox1->currentRow();
  // Row 0 has nothing above it, and -1 means no selection; with three pages only rows 1 and 2 can
  // move up.
  if (row > 0 && row < pages_.Count()) SwapWith(row, row - 1);
}

void TPageMngr::XPButton2Click() {
  const int row = ListBox1->currentRow();
  if (row >= 0 && row < pages_.Count() - 1 && row < ListBox1->count() - 1) SwapWith(row, row + 1);
}

}  // namespace zenterm
