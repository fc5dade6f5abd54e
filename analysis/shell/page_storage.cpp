// Loading a page window from a page file and saving it back.
#include "analysis/shell/page_storage.h"

#include <cstring>

#include "analysis/core/user_settings.h"
#include "analysis/shell/multi_view_child.h"
#include "analysis/shell/multi_view_main.h"
#include "analysis/shell/page_file.h"
#include "analysis/shell/page_frame.h"
#include "analysis/shell/shell_context.h"
#include "analysis/shell/page_index.h"
#include "analysis/shell/page_manager.h"
#include "analysis/shell/view_factory.h"
#include "platform/files.h"
#include "platform/modal_form.h"
#include "platform/msgbox.h"
#include "platform/text.h"

namespace zenterm {

namespace {

// Message boxes belong to the main frame when there is one, otherwise to the page window itself.
plat::HWND BoxOwner(const TMultiViewMain& page) {
  PageFrame* frame = page.Shell().pageFrame;
  return frame ? frame->FrameHandle() : page.Handle();
}

bool Readable(std::string_view path) {
  // Reading a single byte is enough to learn whether the file opens; its content is not judged
  // here.
  std::optional<std::string> probe = plat::ReadFileBytes(PagePathOnDisk(path), 1);
  return probe.has_value();
}

}  // namespace

// Picks the page to open at start: the default kind ignores pagePath, otherwise a given path wins
// over the page shown last. A path that cannot be read falls back to the default page. A damaged
// but readable file passes, and LoadPage deals with it.
std::string StartPagePath(const UtilSettings& settings, std::uint32_t sourceKind, std::string_view pagePath) {
  std::string path;
  if (sourceKind == kPageDefault) {
    path = kDefaultPagePath;
  } else if (!pagePath.empty()) {
    path = std::string(pagePath);
  } else {
    path = ReadLastPage(settings);
  }
  if (path.empty() || !Readable(path)) path = kDefaultPagePath;
  return path;
}

void TMultiViewMain::LoadPage(std::string_view path) {
  // The path is kept as given; pages compare their paths without regard to case.
  pagePath = std::string(path);
  PageFile file;
  const PageReadResult result = ReadPageFile(path, file, shell_.blockTable, shell_.App().Settings(), shell_.App().Markets());
  // Success needs at least one pane as well as a well-formed tree; otherwise control falls through
  // to the default page. Only a bad tree is reported, while a missing file or one that is no page
  // is replaced silently.
  if (result == PageReadResult::kOk) {
    tree_.Root()->first = ReadPaneTree(tree_.Root(), *file.top);
    if (panes.GetCount() > 0) {
      panes.GetAt(0)->Activate();
      return;
    }
  }
  if (result == PageReadResult::kBadTree) {
    std::string text = "页面文件 " + std::string(path) + " 已损坏，将使用默认页面。  ";
    plat::MessageBox(BoxOwner(*this), text, "错误", plat::MB_ICONERROR | plat::MB_TOPMOST);
  }
  LoadDefaultPage();
}

// Turns the nodes read from the file into the live split tree, parent before children. A node
// without a leaf must have both children, since they are dereferenced unchecked; the parser's
// pairing of sides provides for that. The raw parent pointers stay good when the unique_ptr is
// handed up, because the node itself does not move.
std::unique_ptr<SplitNode> TMultiViewMain::ReadPaneTree(SplitNode* parent, PageFileNode& from) {
  auto node = std::make_unique<SplitNode>();
  node->parent = parent;
  node->side = from.side;
  node->ratio = from.ratio;
  // The ratio is a share of the parent, so parent, side and ratio must be set first, and this
  // rectangle must exist before the children are built.
  SplitTree::ComputeRect(*node);
  if (!from.leaf) {
    node->first = ReadPaneTree(node.get(), *from.first);
    node->second = ReadPaneTree(node.get(), *from.second);
    return node;
  }
  VIEW_ATTR_12& attr = from.leaf->attr;
  // A kind this program does not know gets an empty pane with its own data record.
  MVCDATA_12* data = IsKnownViewKind(attr.kind) ? new MVCDATA_12(from.leaf->data) : nullptr;
  node->pane = CreateView(attr.kind, &attr, data, nullptr, node.get());
  return node;
}

bool TMultiViewMain::WritePageFile(std::string_view path, const char (&name)[64]) {
  const SplitNode* top = tree_.Root()->first.get();
  if (!top) return false;
  std::string bytes = BuildPageFile(name, *top, [this](const SplitNode& leaf, std::string& out) {
    TMultiViewChild* pane = PaneOf(&leaf);
    // The pane's current state has to be stored before its attributes and data are written out
    // below.
    StorePaneState(pane);
    VIEW_ATTR_FILE_VERSION_12 record;
    MakeViewAttrFileRecord(&record, &pane->attributes, shell_.blockTable, shell_.App().Markets());
    // This refreshes the texts in the pane's own data, not in a copy.
    WriteOverlaidTexts(*pane->data, shell_.App().Markets());
    // Each pane adds 1432 + 4128 = 5560 bytes, so a page with one pane takes 76 + 20 + 5560 =
    // 5656.
    out.append(reinterpret_cast<const char*>(&record), sizeof record);
    out.append(reinterpret_cast<const char*>(pane->data), sizeof *pane->data);
  });
  if (plat::WriteFileAtomic(PagePathOnDisk(path), bytes)) return true;
  plat::MessageBox(BoxOwner(*this), "无法保存页面文件 " + std::string(path) + " 。  ", "错误",
                   plat::MB_ICONERROR | plat::MB_TOPMOST);
  return false;
}

// Mode 1 always asks for a name. Mode 2 only saves in place and does nothing for a page without a
// path. Other modes save in place when there is a path and ask otherwise.
void TMultiViewMain::SavePage(int mode) {
  if (mode != 1 && !pagePath.empty()) {
    // The default pages are never overwritten by a save in place.
    if (SamePagePath(pagePath, "Default") || SamePagePath(pagePath, kDefaultPagePath)) return;
    char name[64] = {};
    std::optional<std::string> old = plat::ReadFileBytes(PagePathOnDisk(pagePath), kPageHeaderSize);
    // The name sits behind the 8-byte magic, so 72 bytes are needed to carry it over; with fewer
    // the page is saved with an empty name.
    if (old && old->size() >= 8 + sizeof name) std::memcpy(name, old->data() + 8, sizeof name);
    WritePageFile(pagePath, name);
    return;
  }
  if (mode == 2) return;

  TPageMngr manager(parentWidget(), shell_.pages);
  manager.HideMoveButtons();
  shell_.input.modal = 1;
  const int answer = plat::ShowModalForm(manager);
  shell_.input.modal = 0;
  if (answer != plat::mrOk) return;
  std::string path = manager.resultPage.PathUtf8();
  int position = manager.resultPosition;
  if (path.empty()) {
    int free = -1;
    for (int n = 0; n < kMaxUserPages && free < 0; ++n) {
      // The lowest number without a file is taken: with zkpage0 and zkpage1 present, free becomes
      // 2.
      if (!plat::FileExists(UserPagePath(shell_.App().Settings(), n))) free = n;
    }
    if (shell_.pages.Count() >= kMaxPages || free < 0) {
      plat::MessageBox(BoxOwner(*this), "页面文件的数目已经达到上限，无法创建新页面。  ", "提示",
                       plat::MB_ICONERROR | plat::MB_TOPMOST);
      return;
    }
    path = UserPagePath(shell_.App().Settings(), free);
    shell_.pages.Table()[shell_.pages.Count()++].Set(plat::FieldToString(manager.resultPage.name, 64), path);
    shell_.pages.Write(shell_.App().Settings());
    WriteLastPage(shell_.App().Settings(), path);
    position = shell_.pages.Count() - 1;
  }
  if (!WritePageFile(path, manager.resultPage.name)) return;
  pagePath = path;
  // Reloading reads the names from the files again, so a page overwritten under a new name shows
  // it in the menus.
  shell_.pages.Load(shell_.App().Settings());
  // The menus count from 1, the table from 0.
  if (PageFrame* frame = shell_.pageFrame) frame->RebuildPageMenus(position + 1);
}

}  // namespace zenterm
