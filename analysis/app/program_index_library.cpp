#include "analysis/app/program_index_library.h"

#include "analysis/formula/dialogs/index_manager_dialog.h"
#include "analysis/shell/view_attr.h"
#include "platform/modal_form.h"
#include "platform/msgwindow.h"
#include "platform/messages.h"
#include "platform/text.h"

namespace zenterm {

ProgramIndexLibrary::ProgramIndexLibrary(IndexLibraryFiles files) : manager_(std::move(files), &boxes_) {
  // The save worker hands its news to the GUI thread, which shows a failure.
  manager_.SetSaveListener([this, alive = std::weak_ptr<int>(alive_)] {
    plat::RunOnGuiThread(
        [this, alive] {
          if (alive.lock()) ReportSave();
        },
        false);
  });
  SetIndexKindFinder([this](std::string_view name) {
    std::string_view trimmed = name;
    while (!trimmed.empty() && trimmed.front() == ' ') trimmed.remove_prefix(1);
    while (!trimmed.empty() && trimmed.back() == ' ') trimmed.remove_suffix(1);
    const CZkIndex* index = manager_.FindIndex(plat::Utf8ToGbk(trimmed));
    return index ? static_cast<int>(index->ChartKind()) : -1;
  });
}

ProgramIndexLibrary::~ProgramIndexLibrary() {
  SetIndexKindFinder(nullptr);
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
  TIndexManagerDlg dialog(plat::WidgetOf(owner), manager_, owner);
  (void)plat::ShowModalForm(dialog);
}

void ProgramIndexLibrary::ReportSave() { ShowSaveFailure(manager_.TakeSaveFailure()); }

void ProgramIndexLibrary::ShowSaveFailure(const std::optional<std::string>& failure) {
  if (failure) boxes_.ShowError(plat::IsWindow(owner_) ? owner_ : 0, *failure, "错误");
}

}  // namespace zenterm
