/*
 * Joins the index library's manager to the program: it answers chart kinds by name, lists the
 * indexes for a menu and opens the editing dialogs under the manager's lock. News of a save comes
 * through a listener, which passes it to the GUI thread, where a failure is shown over the window
 * given to Load. Names are GBK in the library; the kind lookup and the menu convert from and to
 * UTF-8.
 */
#include "analysis/app/program_index_library.h"

#include "analysis/charts/kline_indexes.h"
#include "analysis/charts/register_charts.h"
#include "analysis/formula/dialogs/formula_editor.h"
#include "analysis/formula/dialogs/index_manager_dialog.h"
#include "analysis/shell/view_attr.h"
#include "platform/modal_form.h"
#include "platform/msgwindow.h"
#include "platform/messages.h"
#include "platform/text.h"

namespace zenterm {

ProgramIndexLibrary::ProgramIndexLibrary(IndexLibraryFiles files, const UtilSettings& theme,
                                         const MarketRegistry& instruments, IndexKinds& kinds)
    : manager_(std::move(files), theme, &boxes_), kinds_(kinds), instruments_(instruments) {
  // The save worker hands its news to the GUI thread, which shows a failure.
  manager_.SetSaveListener([this, alive = std::weak_ptr<int>(alive_)] {
    // Should the call run after this object is gone, the weak pointer no longer locks and this is
    // not touched.
    plat::RunOnGuiThread(
        [this, alive] {
          if (alive.lock()) ReportSave();
        },
        false);
  });
  kinds_.Register([this](std::string_view name) {
    std::string_view trimmed = name;
    while (!trimmed.empty() && trimmed.front() == ' ') trimmed.remove_prefix(1);
    while (!trimmed.empty() && trimmed.back() == ' ') trimmed.remove_suffix(1);
    // The caller's name is UTF-8 and may carry outer spaces; the library is searched by the
    // trimmed GBK form. An unknown name gives -1.
    const CZkIndex* index = manager_.FindIndex(plat::Utf8ToGbk(trimmed));
    return index ? static_cast<int>(index->ChartKind()) : -1;
  });
}

ProgramIndexLibrary::~ProgramIndexLibrary() {
  // Both callbacks hold this, so they are withdrawn before the members go. The wait comes last and
  // its result is dropped, so no box opens during destruction.
  kinds_.Register(nullptr);
  manager_.SetSaveListener(nullptr);
  (void)manager_.WaitForSave();
}

void ProgramIndexLibrary::Load(plat::HWND owner) {
  owner_ = owner;
  (void)manager_.Load(owner);
}

void ProgramIndexLibrary::WaitForSave() { ShowSaveFailure(manager_.WaitForSave()); }

void ProgramIndexLibrary::RunManagerDialog(plat::HWND owner) {
  // The dialog changes the library in place; its save waits for the lock until it is gone.
  EAutoLock lock(manager_.Lock());
  TIndexManagerDlg dialog(plat::WidgetOf(owner), manager_, instruments_, owner);
  (void)plat::ShowModalForm(dialog);
}

// False means either that no index has this name or that the edit changed nothing; only a change
// starts a save.
bool ProgramIndexLibrary::ModifyIndex(plat::HWND owner, plat::HWND mainWindow, std::string_view gbkName) {
  // The editor works under the library's lock; the save that follows waits for it.
  EAutoLock lock(manager_.Lock());
  CZkIndex* index = manager_.FindIndex(gbkName);
  if (!index) return false;
  const bool changed = ModifyLibraryIndex(plat::WidgetOf(owner), *index, mainWindow,
                                          [this](QWidget* editorOwner, const CZkIndex* existing) {
                                            return RunIndexEditor(editorOwner, manager_, instruments_, existing);
                                          });
  if (changed) (void)manager_.SaveAsync();
  return changed;
}

std::vector<IndexMenuGroup> ProgramIndexLibrary::IndexMenu() const {
  std::vector<IndexMenuGroup> menu;
  // Follows the linked lists in library order; a group without indexes still gets its entry, with
  // no items.
  for (const CZkIndexGroup* g = manager_.Groups(); g; g = g->Next.get()) {
    IndexMenuGroup group{plat::FieldToUtf8(g->Name, sizeof g->Name), {}};
    for (const CZkIndex* index = g->Indexes.get(); index; index = index->Next.get()) {
      // The item's name is taken back out of the finished caption, so the two strings agree; both
      // are converted only after that, as the caption is put together in GBK.
      const std::string caption = IndexMenuCaption(plat::FieldToString(index->Name, sizeof index->Name),
                                                   plat::FieldToString(index->Description, sizeof index->Description));
      group.items.push_back({plat::GbkToUtf8(caption), plat::GbkToUtf8(IndexNameOfCaption(caption))});
    }
    menu.push_back(std::move(group));
  }
  return menu;
}

void ProgramIndexLibrary::ReportSave() { ShowSaveFailure(manager_.TakeSaveFailure()); }

void ProgramIndexLibrary::ShowSaveFailure(const std::optional<std::string>& failure) {
  // The window given to Load may have closed before a save fails; the box then opens without an
  // owner.
  if (failure) boxes_.ShowError(plat::IsWindow(owner_) ? owner_ : 0, *failure, "错误");
}

}  // namespace zenterm
