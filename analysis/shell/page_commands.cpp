// The page commands of the frame: new, start, save, save as, manage, open and cycle pages, the
// page lists of the 导入页面 submenu and of the status bar's page menu, and LASTPAGE.DAT.
#include "analysis/shell/page_commands.h"

#include <QWidget>

#include "analysis/shell/menu_item.h"
#include "analysis/shell/command_views.h"
#include "analysis/shell/main_frame.h"
#include "analysis/shell/multi_view_child.h"
#include "analysis/shell/multi_view_main.h"
#include "analysis/shell/page_file.h"
#include "analysis/shell/page_index.h"
#include "analysis/shell/page_manager.h"
#include "analysis/shell/shell_context.h"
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
// The mark takes 2 bytes in GBK, so 2 + 28 keeps the title within the 30 bytes the page panel text
// may have.
constexpr std::size_t kTitleNameBytes = 28;
// In GBK bytes. A LASTPAGE.DAT text this short or shorter is not looked up in the index;
// "Default", at 7 bytes, falls under it.
constexpr std::size_t kLastPageShortest = 10;

// Tells only whether the file can be read; its header and tree are not checked here.
bool PageReadable(std::string_view path) { return plat::ReadFileBytes(PagePathOnDisk(path), 1).has_value(); }

}  // namespace

PageIndex& PageCommands::Pages() const { return frame_.Context().pages; }

void PageCommands::SetPageTitle(std::string_view gbk) {
  title_ = std::string(gbk);
  if (env_.statusBar) env_.statusBar->InvalidatePageName();
}

// Stops at the first empty pane, so the user sees one message however many there are. Without a
// page it returns true, which is why the save commands test for the page themselves.
bool PageCommands::FilledPanes() {
  TMultiViewMain* page = host_.Page();
  if (!page) return true;
  for (int i = 0; i < page->panes.GetCount(); ++i) {
    if (page->panes.GetAt(i)->ViewKind() == kViewEmpty) {
      plat::MessageBox(frame_.Handle(), "请先指定空白窗口的内容。  ", "提示", plat::MB_TOPMOST | plat::MB_ICONINFORMATION);
      return false;
    }
  }
  return true;
}

// Only a page with no path is asked about; the default page has one and passes silently. Answering
// no still lets the command go on. Answering yes with an empty pane stops it.
bool PageCommands::OfferSave() {
  TMultiViewMain* page = host_.Page();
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

// The new page is adopted, laid out and shown before the old one is closed, so the frame is not
// left without a page in between.
void PageCommands::ReplacePage(std::uint32_t mode) {
  TMultiViewMain* old = host_.Page();
  auto fresh = std::make_unique<TMultiViewMain>(frame_.Context(), frame_.Widget(), mode, "", host_.PageRect());
  TMultiViewMain* page = fresh.get();
  // Held until the last line, because old is a bare pointer still used for FormClose and WM_CLOSE.
  std::unique_ptr<TMultiViewMain> owned = frame_.AdoptPage(std::move(fresh));
  host_.LayoutClient();
  if (frame_.Widget()) page->show();
  if (old) {
    // The old page saves itself as its close handler does, then goes.
    old->FormClose();
    plat::SendMessage(old->Handle(), plat::WM_CLOSE, 0, 0);
  }
  owned.reset();
}

void PageCommands::NewPage() {
  if (!OfferSave()) return;
  ReplacePage(kPageNew);
  RebuildPageMenus(-2);
}

void PageCommands::OpenStartPage() {
  if (!OfferSave()) return;
  ReplacePage(kPageFromFile);
  RebuildPageMenus(-1);
}

void PageCommands::SavePage() {
  TMultiViewMain* page = host_.Page();
  if (!page || !FilledPanes()) return;
  // The default page has a path, so mode 0 would save over it in place; mode 1 sends it to the
  // page manager instead. Its path may be either of these two spellings.
  const bool defaultPage = page->pagePath == "Default" || SamePagePath(page->pagePath, "..\\Cfg\\Default.ppg");
  page->SavePage(defaultPage ? 1 : 0);
}

void PageCommands::SavePageAs() {
  TMultiViewMain* page = host_.Page();
  if (!page || !FilledPanes()) return;
  page->SavePage(1);
}

void PageCommands::ManagePages() {
  TPageMngr manager(frame_.Widget(), Pages());
  manager.SetManageMode(host_.Page() ? host_.Page()->pagePath : std::string());
  InputState& input = frame_.Context().input;
  input.modal = 1;
  plat::ShowModalForm(manager);
  input.modal = 0;
  if (!manager.changed) return;
  Pages().Write(frame_.Context().App().Settings());
  // The manager may have moved entries, so the current number is found again from LASTPAGE.DAT
  // rather than reused.
  RebuildPageMenus(-1);
}

void PageCommands::ToggleAutoSave() {
  // The flag, the check mark and the stored setting must change together.
  frame_.menu.autoSavePage = !frame_.menu.autoSavePage;
  host_.Item("N17")->Checked = frame_.menu.autoSavePage;
  WriteSettingFlag(frame_.Context().App().Settings(), "AutoSavePage", frame_.menu.autoSavePage);
}

void PageCommands::OpenPage(TMenuItem* item) {
  // The number is copied first and item is not used again, since RebuildPageMenus below clears the
  // menus that hold the items.
  const int n = item ? item->Tag : number_;
  if (!OfferSave()) return;
  TMultiViewMain* page = host_.Page();
  if (!page) return;
  if (n == 0) {
    page->OpenPage("", kPageDefault);
    RebuildPageMenus(0);
    WriteLastPage(frame_.Context().App().Settings(), "Default");
    return;
  }
  if (n < 1 || n > Pages().Count()) return;
  const std::string path = Pages().Table()[n - 1].PathUtf8();
  // On failure the page on screen, its title and LASTPAGE.DAT stay as they are.
  if (!PageReadable(path)) {
    // The default item and a separator come first.
    host_.Item("N13")->Delete(n + 1);
    Pages().Load(frame_.Context().App().Settings());
    plat::MessageBox(frame_.Handle(), "指定的页面不存在。  ", "提示", plat::MB_TOPMOST | plat::MB_ICONERROR);
    return;
  }
  page->OpenPage(path, kPageFromFile);
  RebuildPageMenus(n);
  WriteLastPage(frame_.Context().App().Settings(), page->pagePath);
}

void PageCommands::CyclePages() {
  const int count = Pages().Count();
  if (count <= 0) return;
  const std::string current = host_.Page() ? host_.Page()->pagePath : std::string();
  int c = -1;
  for (int i = 0; i < count && c < 0; ++i) {
    if (!current.empty() && SamePagePath(Pages().Table()[i].PathUtf8(), current)) c = i;
  }
  int n;
  if (!plat::IsKeyDown(plat::VK_SHIFT)) {
    // c counts from 0 and page numbers from 1, so c + 2 is the next page. With 3 pages, c = 1
    // gives 3 and c = 2 wraps to 1; a page outside the index also starts at 1.
    n = c < 0 || c == count - 1 ? 1 : c + 2;
  } else {
    // Backwards, c itself is the previous page's number: c = 2 gives 2, while c = 0 or -1 wraps to
    // the last page.
    n = c < 1 ? count : c;
  }
  // Must be set before OpenPage(nullptr), which takes its number from here.
  SetPageNumber(n);
  if (ISmartKB* wizard = env_.smartKB) wizard->SetPageNumber(n);
  if (TToolBar* bar = host_.ToolBar1()) plat::UpdateWindow(bar->Handle());
  OpenPage(nullptr);
}

// Fills both menus with the same items. A current of -1 that finds no index entry stays -1 and
// counts as the default page; -2 matches nothing, so no item is checked and the title is left
// alone.
void PageCommands::RebuildPageMenus(int current) {
  TMenuItem* import = host_.Item("N13");
  import->Clear();
  host_.PageList().Clear();
  if (current == -1) {
    const std::string last = ReadLastPage(frame_.Context().App().Settings());
    if (plat::Utf8ToGbk(last).size() > kLastPageShortest) {
      for (int i = 0; i < Pages().Count(); ++i) {
        if (SamePagePath(last, Pages().Table()[i].PathUtf8())) {
          current = i + 1;
          break;
        }
      }
    }
  }
  const bool onDefault = current == 0 || current == -1;
  for (TMenuItem* menu : {import, &host_.PageList()}) {
    menu->Add("默认页面(&D)", "", 0, [this](TMenuItem& item) { OpenPage(&item); })->Checked = onDefault;
    menu->AddLine();
  }
  if (onDefault) SetPageTitle(plat::Utf8ToGbk(kDefaultTitle));
  for (int i = 1; i <= Pages().Count(); ++i) {
    const CPageData& entry = Pages().Table()[i - 1];
    // A skipped entry still uses up its number, so each item's Tag remains its place in the table
    // plus one, as OpenPage expects.
    if (entry.path[0] == '\0') continue;
    for (TMenuItem* menu : {import, &host_.PageList()}) {
      menu->Add(entry.NameUtf8(), "", i, [this](TMenuItem& item) { OpenPage(&item); })->Checked = i == current;
    }
    if (i == current) {
      const std::string name = plat::FieldToString(entry.name, sizeof entry.name);
      SetPageTitle(plat::Utf8ToGbk(kTitleMark) + plat::GbkTruncate(name, kTitleNameBytes));
    }
  }
}

}  // namespace zenterm
