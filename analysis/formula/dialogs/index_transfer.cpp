// The manager dialog's import and export of indicator files.
#include <QListWidget>

#include <algorithm>
#include <vector>

#include "analysis/controls/std_lists.h"
#include "analysis/controls/std_tabs.h"
#include "analysis/core/user_settings.h"
#include "analysis/formula/dialogs/index_export_file.h"
#include "analysis/formula/dialogs/index_manager_dialog.h"
#include "analysis/formula/index_library_file.h"
#include "analysis/shell/form_helpers.h"
#include "analysis/shell/shell_dialogs.h"
#include "platform/dialogs.h"
#include "platform/files.h"
#include "platform/modal_form.h"
#include "platform/msgbox.h"
#include "platform/text.h"

namespace zenterm {
namespace {

constexpr unsigned kError = plat::MB_ICONERROR;

// The part common to import and export; the caller's flags add what differs. OFN_NOCHANGEDIR keeps
// browsing from moving the process's current directory, on which relative paths depend.
plat::OPENFILENAME FileRequest(plat::HWND owner, const char* title, plat::DWORD flags) {
  plat::OPENFILENAME ofn;
  ofn.hwndOwner = owner;
  ofn.filters = {{"指标导出文件(*.pio)", "*.pio"}};
  ofn.initialDir = ProgramFile(".\\");
  ofn.title = title;
  ofn.flags = flags | plat::OFN_HIDEREADONLY | plat::OFN_NOCHANGEDIR | plat::OFN_ENABLESIZING;
  return ofn;
}

}  // namespace

// What goes out, group by group in library order: the tree's selected group or indicator, or
// the list's selected indicators. False, told, when nothing is selected.
bool TIndexManagerDlg::ExportSelection(ExportParts& parts) {
  // Tab 0 shows the tree with its single selection; on the other tabs ShownList supplies a list in
  // which several items may be selected.
  if (TabControl1->TabIndex() == 0) {
    TTreeNode* node = TreeView1->Selected();
    if (!node) {
      Box("请先选中要导出的分组或指标。  ", "提示", plat::MB_ICONINFORMATION);
      return false;
    }
    // The level of a node tells what its Data() is: a child carries a CZkIndex, a node without a
    // parent a CZkIndexGroup. The casts are unchecked, so whatever fills the tree must keep to
    // this.
    if (node->Parent()) {
      parts.push_back({static_cast<CZkIndexGroup*>(node->Parent()->Data()), {static_cast<CZkIndex*>(node->Data())}});
    } else {
      auto* group = static_cast<CZkIndexGroup*>(node->Data());
      std::vector<CZkIndex*> all;
      // An empty group still counts as a selection. It yields a part without indicators, and
      // O1Click then reports that nothing was exported.
      for (CZkIndex* i = group->Indexes.get(); i; i = i->Next.get()) all.push_back(i);
      parts.push_back({group, all});
    }
  } else {
    TListBox* list = ShownList();
    std::vector<const CZkIndex*> selected;
    for (int i = 0; i < list->Count(); ++i) {
      if (list->List()->item(i)->isSelected()) selected.push_back(static_cast<CZkIndex*>(list->ItemData(i)));
    }
    if (selected.empty()) {
      Box("请先选中要导出的指标。  ", "提示", plat::MB_ICONINFORMATION);
      return false;
    }
    // Walks the library instead of the selection because that gives the owning group along with
    // the indicator. Items are matched by address, so the list must point at the library's own
    // objects. Groups with nothing selected are left out.
    for (CZkIndexGroup* g = library_.Groups(); g; g = g->Next.get()) {
      std::vector<CZkIndex*> chosen;
      for (CZkIndex* i = g->Indexes.get(); i; i = i->Next.get()) {
        if (std::find(selected.begin(), selected.end(), i) != selected.end()) chosen.push_back(i);
      }
      if (!chosen.empty()) parts.push_back({g, chosen});
    }
  }
  return true;
}

// The export file, replacing one only when the user agrees; false when cancelled.
bool TIndexManagerDlg::ExportPath(std::string& path) {
  for (;;) {
    plat::OPENFILENAME ofn = FileRequest(FormHandle(this), "指标导出", plat::OFN_PATHMUSTEXIST | plat::OFN_NOREADONLYRETURN);
    if (!plat::GetSaveFileName(ofn)) return false;
    // The existence test must use the name ExportFileName returns, as this is the path later
    // written. Answering No opens the file dialog again; only cancelling that dialog gives up the
    // export.
    path = ExportFileName(ofn.file);
    if (!plat::FileExists(path) ||
        Box(FormatIndexText("文件 %s 已存在，覆盖吗？  ", path), "确认", plat::MB_ICONQUESTION | plat::MB_YESNO) ==
            plat::IDYES) {
      return true;
    }
  }
}

// Settles what to export, then where, then the passwords, and writes the file last in a single
// call. The parts hold plain pointers into the library, which must not change until the image is
// complete.
void TIndexManagerDlg::O1Click() {
  ExportParts parts;
  std::string path;
  if (!ExportSelection(parts) || !ExportPath(path)) return;

  // The image is made in memory, so an export of nothing never touches the chosen file.
  IndexExportImage image;
  int count = 0;
  TInputTextDlg prompt(this);
  prompt.Prepare("输入密码", "", std::string_view("所有加密指标均使用此密码"), 1, 31);
  std::string remembered;
  bool haveRemembered = false;
  for (auto& [group, indexes] : parts) {
    // The group goes in before its passwords are asked for, so it can end up in the image without
    // indicators when each of its prompts is cancelled.
    image.AddGroup(group->Name);
    for (CZkIndex* index : indexes) {
      if (index->Flags & IndexHasPassword) {
        const std::string password = plat::FieldToString(index->Password, sizeof index->Password);
        // A remembered password spares the prompt only where the indicator's own password matches
        // it. With "abc" remembered, an indicator with "xyz" is still asked about; ticking the box
        // there replaces "abc", so a later "abc" is asked for again.
        if (!haveRemembered || !SameIndexName(password, remembered)) {
          bool remember = false;
          // Cancelling the prompt skips this one indicator, not the export.
          if (!AskPassword(*index, "请输入指标 %s 的密码:", prompt, &remember)) continue;
          if (remember) {
            remembered = password;
            haveRemembered = true;
          }
        }
      }
      image.AddIndex(*index);
      ++count;
    }
  }
  if (count == 0) {
    Box("没有导出任何指标。  ", "提示", plat::MB_ICONINFORMATION);
    return;
  }
  // The three failures end here with their own message; Ok goes on to the count.
  switch (WriteIndexLibraryFile(path, image.Bytes(), ReadIndexExportKey())) {
    case IndexFileWriteStatus::Ok: break;
    case IndexFileWriteStatus::NotOpened: Box("导出指标时出现错误：打开文件失败。  ", "错误", kError); return;
    case IndexFileWriteStatus::NotWritten: Box("导出指标时出现错误：无法写入文件。  ", "错误", kError); return;
    case IndexFileWriteStatus::NotReplaced: Box("导出指标时出现错误：写入文件失败。  ", "错误", kError); return;
  }
  Box(FormatIndexText("共导出 %d 个指标。  ", std::to_string(count)), "提示", plat::MB_ICONINFORMATION);
}

// Reads and parses the file before touching the library, so the early returns leave it unchanged.
// The records are then merged one at a time with no way back: what was merged before a cancel
// stays.
void TIndexManagerDlg::I1Click() {
  plat::OPENFILENAME ofn = FileRequest(FormHandle(this), "指标导入", plat::OFN_FILEMUSTEXIST);
  if (!plat::GetOpenFileName(ofn)) return;
  // Deciphered in the process's private temporary folder, which the reader empties again.
  const IndexFileRead file = ReadIndexLibraryFile(ofn.file, ReadIndexExportKey());
  if (file.status == IndexFileReadStatus::Unreadable) {
    Box("导入时出现错误，可能是文件格式不正确。  ", "错误", kError);
    return;
  }
  if (file.status != IndexFileReadStatus::Ok) {
    Box("导入时出现错误，无法读取文件。  ", "错误", kError);
    return;
  }
  IndexExportContents contents = ReadIndexExportImage(file.image, library_.Theme());
  switch (contents.status) {
    case IndexExportReadStatus::BadMagic: Box("指标导出文件格式不正确。  ", "错误", kError); return;
    case IndexExportReadStatus::TooNew:
      Box("指标导出文件版本太新，无法识别。请下载使用最新版本的行情软件。  ", "错误", kError);
      return;
    case IndexExportReadStatus::NoGroup:
      Box("共导入 0 个指标。  ", "导入完毕", plat::MB_ICONINFORMATION);
      return;
    // Truncated also gets through here: the records that could be read are still merged, and the
    // error is told after the loop.
    default: break;
  }

  int count = 0;
  for (IndexExportRecord& record : contents.records) {
    CZkIndexGroup* group = library_.FindGroup(record.group);
    // The group is made before any question about the indicator, so declining that indicator
    // leaves the new group in the library.
    if (!group) {
      auto made = std::make_unique<CZkIndexGroup>();
      plat::CopyToField(made->Name, sizeof made->Name, record.group);
      // Ownership moves to the library on the next line, so the plain pointer has to be taken
      // first.
      group = made.get();
      library_.AddGroup(std::move(made));
    }
    // Set before the questions because a group may already have been added. An import whose
    // records are all declined therefore still counts as a change.
    modified_ = true;
    CZkIndex& incoming = *record.index;
    // Another installation's indicator is the user's own here, not a system one.
    incoming.Flags &= ~IndexSystemIndex;
    // The search covers the library, not just the record's group. An indicator found elsewhere is
    // overwritten where it stands; record.group decides the place of new ones only.
    CZkIndex* existing = library_.FindIndex(plat::FieldToString(incoming.Name, sizeof incoming.Name));
    if (!existing) {
      auto index = std::make_unique<CZkIndex>();
      index->Assign(incoming);
      group->Append(std::move(index));
      ++count;
      continue;
    }
    const int answer = Box(FormatIndexText("指标 %s 已存在，是否覆盖？  ", NameOf(incoming)), "确认",
                           plat::MB_ICONQUESTION | plat::MB_YESNOCANCEL);
    // Cancel ends the merging but not the method: the views are refilled and the count of what was
    // imported so far is shown. No skips just this record.
    if (answer == plat::IDCANCEL) break;
    if (answer != plat::IDYES) continue;
    // A protected or system indicator is replaced only as a modification of it would be.
    if ((existing->Flags & IndexSystemIndex) &&
        Box("确定要修改系统指标吗？指标修改后不可恢复，并且修改的内容有可能在软件更新时被覆盖。  ", "确认",
            plat::MB_ICONQUESTION | plat::MB_YESNO) != plat::IDYES) {
      continue;
    }
    // The password wanted is that of the indicator about to be replaced, not of the incoming one.
    // Nothing is remembered, so each protected indicator is asked about separately.
    if (existing->Flags & IndexHasPassword) {
      TInputTextDlg prompt(this);
      prompt.Prepare("输入密码", "", std::nullopt, 1, 31);
      if (!AskPassword(*existing, "请输入指标公式的密码:", prompt, nullptr)) continue;
    }
    // The incoming flags had the system bit cleared above. Saving the old bit and putting it back
    // after Assign keeps a replaced system indicator a system one.
    const std::uint32_t system = existing->Flags & IndexSystemIndex;
    existing->Assign(incoming);
    existing->Flags |= system;
    ++count;
  }
  // Needed after a cancel too, since earlier records may have added groups and indicators that the
  // views do not show yet.
  FillViews();
  if (contents.status == IndexExportReadStatus::Truncated) {
    Box("导入时出现错误，可能是文件格式不正确。  ", "错误", kError);
    return;
  }
  Box(FormatIndexText("共导入 %d 个指标。  ", std::to_string(count)), "导入完毕", plat::MB_ICONINFORMATION);
}

}  // namespace zenterm
