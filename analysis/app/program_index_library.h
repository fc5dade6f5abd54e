// The program's one indicator library: the manager over the installation's system library and
// the user's own, its messages shown as boxes on top, and the placement kind of its indicators
// offered to the shell's views and dialogs while it lives. GUI thread.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "analysis/formula/index_manager.h"
#include "analysis/shell/core_notice_boxes.h"
#include "analysis/shell/index_library.h"
#include "analysis/shell/view_attr.h"

namespace zenterm {

class MarketRegistry;

class ProgramIndexLibrary final : public IIndexLibrary {
 public:
  // Formulas compile over the theme and the editor checks references against instruments; the
  // placement kinds are registered in kinds. All must outlive the library.
  ProgramIndexLibrary(IndexLibraryFiles files, const UtilSettings& theme, const MarketRegistry& instruments,
                      IndexKinds& kinds);
  ~ProgramIndexLibrary() override;
  ProgramIndexLibrary(const ProgramIndexLibrary&) = delete;
  ProgramIndexLibrary& operator=(const ProgramIndexLibrary&) = delete;

  void Load(plat::HWND owner) override;
  void WaitForSave() override;
  void RunManagerDialog(plat::HWND owner) override;
  std::vector<IndexMenuGroup> IndexMenu() const override;
  const CZkIndexManager* Manager() const override { return &manager_; }
  bool ModifyIndex(plat::HWND owner, plat::HWND mainWindow, std::string_view gbkName) override;

  CZkIndexManager& Manager() { return manager_; }

 private:
  // Shows the message of a failed save not shown yet.
  void ReportSave();
  void ShowSaveFailure(const std::optional<std::string>& failure);

  CoreNoticeBoxes boxes_;
  CZkIndexManager manager_;
  IndexKinds& kinds_;
  plat::HWND owner_ = 0;
  const MarketRegistry& instruments_;
  // Lets a report the save worker queued for the GUI thread find the library gone.
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace zenterm
