// The page commands of the frame: new, start, save, save as, manage, open and cycle pages, the
// page lists of the 导入页面 submenu and of the status bar's page menu, and LASTPAGE.DAT.
#include <QWidget>

#include "analysis/shell/command_views.h"
#include "analysis/shell/frame_menus.h"
#include "analysis/shell/main_frame.h"
#include "analysis/shell/multi_view_child.h"
#include "analysis/shell/multi_view_main.h"
#include "analysis/shell/page_file.h"
#include "analysis/shell/page_index.h"
#include "analysis/shell/page_manager.h"
#include "analysis/shell/shell_globals.h"
#include "analysis/shell/tool_bar.h"
#include "platform/files.h"
#include "platform/keystate.h"
#include "platform/modal_form.h"
#include "platform/msgbox.h"
#include "platform/msgwindow.h"
#include "platform/text.h"
#include "platform/vkeys.h"

namespace zenterm {
namespace {

constexpr char kDefaultTitle[] = "▲ 默认页面";
constexpr char kTitleMark[] = "▲";
constexpr std::size_t kTitleNameBytes = 28;
constexpr std::size_t kLastPageShortest = 10;

bool PageReadable(std::string_view path) { return plat::ReadFileBytes(PagePathOnDisk(path), 1).has_value(); }

}  // namespace

void TFrameMenus::SetPageTitle(std::string_view gbk) {
  pageTitle_ = std::string(gbk);
  if (env_.statusBar) env_.statusBar->InvalidatePageName();
}

bool TFrameMenus::FilledPanes() {
  TMultiViewMain* page = Page();
  if (!page) return true;
  for (int i = 0; i < page->panes.GetCount(); ++i) {
    if (page->panes.GetAt(i)->ViewKind() == kViewEmpty) {
      plat::MessageBox(frame_.Handle(), "请先指定空白窗口的内容。  ", "提示", plat::MB_TOPMOST | plat::MB_ICONINFORMATION);
      return false;
    }
  }
  return true;
}

bool TFrameMenus::OfferSave() {
  TMultiViewMain* page = Page();
  if (!page || !page->pagePath.empty()) return true;
  if (plat::MessageBox(frame_.Handle(), "是否保存当前页面？  ", "确认",
                       plat::MB_TOPMOST | plat::MB_ICONQUESTION | plat::MB_YESNO) != plat::IDYES) {
    return true;
  }
  if (!FilledPanes()) return false;
  // A page without a file asks for a name and becomes a new page.
  page->SavePage(0);
  return true;
}

void TFrameMenus::ReplacePage(std::uint32_t mode) {
  TMultiViewMain* old = Page();
  auto fresh = std::make_unique<TMultiViewMain>(frame_.Widget(), mode, "", PageRect());
  TMultiViewMain* page = fresh.get();
  std::unique_ptr<TMultiViewMain> owned = frame_.AdoptPage(std::move(fresh));
  LayoutClient();
  if (frame_.Widget()) page->show();
  if (old) {
    // The old page saves itself as its close handler does, then goes.
    old->FormClose();
    plat::SendMessage(old->Handle(), plat::WM_CLOSE, 0, 0);
  }
  owned.reset();
}

void TFrameMenus::N10Click() {
  if (!OfferSave()) return;
  ReplacePage(kPageNew);
  RebuildPageMenus(-2);
}

void TFrameMenus::ToolButton4Click() {
  if (!OfferSave()) return;
  ReplacePage(kPageFromFile);
  RebuildPageMenus(-1);
}

void TFrameMenus::N12Click() {
  TMultiViewMain* page = Page();
  if (!page || !FilledPanes()) return;
  const bool defaultPage = page->pagePath == "Default" || SamePagePath(page->pagePath, "..\\Cfg\\Default.ppg");
  page->SavePage(defaultPage ? 1 : 0);
}

void TFrameMenus::N19Click() {
  TMultiViewMain* page = Page();
  if (!page || !FilledPanes()) return;
  page->SavePage(1);
}

void TFrameMenus::N53Click() {
  TPageMngr manager(frame_.Widget());
  manager.SetManageMode(Page() ? Page()->pagePath : std::string());
  ModalInputActive = 1;
  plat::ShowModalForm(manager);
  ModalInputActive = 0;
  if (!manager.changed) return;
  WritePageIndex();
  RebuildPageMenus(-1);
}

void TFrameMenus::N17Click() {
  frame_.menu.autoSavePage = !frame_.menu.autoSavePage;
  Item("N17")->Checked = frame_.menu.autoSavePage;
  WriteFlag("AutoSavePage", frame_.menu.autoSavePage);
}

void TFrameMenus::OpenPageClick(TMenuItem* item) {
  const int n = item ? item->Tag : pageNumber_;
  if (!OfferSave()) return;
  TMultiViewMain* page = Page();
  if (!page) return;
  if (n == 0) {
    page->OpenPage("", kPageDefault);
    RebuildPageMenus(0);
    WriteLastPage("Default");
    return;
  }
  if (n < 1 || n > PageCount()) return;
  const std::string path = PageTable()[n - 1].PathUtf8();
  if (!PageReadable(path)) {
    // The default item and a separator come first.
    Item("N13")->Delete(n + 1);
    LoadPageIndex();
    plat::MessageBox(frame_.Handle(), "指定的页面不存在。  ", "提示", plat::MB_TOPMOST | plat::MB_ICONERROR);
    return;
  }
  page->OpenPage(path, kPageFromFile);
  RebuildPageMenus(n);
  WriteLastPage(page->pagePath);
}

void TFrameMenus::ToolButton23Click() {
  const int count = PageCount();
  if (count <= 0) return;
  const std::string current = Page() ? Page()->pagePath : std::string();
  int c = -1;
  for (int i = 0; i < count && c < 0; ++i) {
    if (!current.empty() && SamePagePath(PageTable()[i].PathUtf8(), current)) c = i;
  }
  int n;
  if (!plat::IsKeyDown(plat::VK_SHIFT)) {
    n = c < 0 || c == count - 1 ? 1 : c + 2;
  } else {
    n = c < 1 ? count : c;
  }
  SetPageNumber(n);
  if (ISmartKB* wizard = SmartKB()) wizard->SetPageNumber(n);
  if (toolBar_) plat::UpdateWindow(toolBar_->Handle());
  OpenPageClick(nullptr);
}

void TFrameMenus::RebuildPageMenus(int current) {
  TMenuItem* import = Item("N13");
  import->Clear();
  PopupMenu2.Clear();
  if (current == -1) {
    const std::string last = ReadLastPage();
    if (plat::Utf8ToGbk(last).size() > kLastPageShortest) {
      for (int i = 0; i < PageCount(); ++i) {
        if (SamePagePath(last, PageTable()[i].PathUtf8())) {
          current = i + 1;
          break;
        }
      }
    }
  }
  const bool onDefault = current == 0 || current == -1;
  for (TMenuItem* menu : {import, &PopupMenu2}) {
    menu->Add("默认页面(&D)", "", 0, [this](TMenuItem& item) { OpenPageClick(&item); })->Checked = onDefault;
    menu->AddLine();
  }
  if (onDefault) SetPageTitle(plat::Utf8ToGbk(kDefaultTitle));
  for (int i = 1; i <= PageCount(); ++i) {
    const CPageData& entry = PageTable()[i - 1];
    if (entry.path[0] == '\0') continue;
    for (TMenuItem* menu : {import, &PopupMenu2}) {
      menu->Add(entry.NameUtf8(), "", i, [this](TMenuItem& item) { OpenPageClick(&item); })->Checked = i == current;
    }
    if (i == current) {
      const std::string name = plat::FieldToString(entry.name, sizeof entry.name);
      SetPageTitle(plat::Utf8ToGbk(kTitleMark) + plat::GbkTruncate(name, kTitleNameBytes));
    }
  }
}

}  // namespace zenterm
