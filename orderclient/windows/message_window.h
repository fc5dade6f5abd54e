// The two message lists of the main window's list area: "  消息查询" (bulletins and private
// messages, a double click opens the message in the new-message popup) and "系统提示" (the
// numbered answers of the server for this session, newest first). Both reload on every show and
// only while they are the current list window. Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "orderclient/windows/list_window.h"

namespace corvord {

class TfrmSkin;

// The grid, its layout file and the popup menu both lists share.
class MessageListForm : public TFatherForm {
 public:
  ~MessageListForm() override;
  plat::TreeList& dxTreeList() { return *grid_; }
  std::vector<plat::TreeList*> Grids() override { return {grid_.get()}; }

  void RefreshData() override;
  // Only while the window is the current list window.
  virtual void FillRows() = 0;
  void nAutoWidthClick() { ColumnHeadsClick(*grid_); }
  void N1Click() { FitColumnsClick(*grid_); }
  void nExportClick() { ExportClick(*grid_); }
  // Saves the layout; the main window frees the window and clears its reference.
  void FormClose();
  std::function<void()> OnClosed;

 protected:
  MessageListForm(ListEngine& engine, ListHost& host, std::string name, std::string caption, std::string stem);
  std::unique_ptr<plat::TreeList> grid_;

 private:
  std::string stem_;
};

class TMsgBrow_Form : public MessageListForm {
 public:
  TMsgBrow_Form(ListEngine& engine, ListHost& host);
  void FillRows() override;
  // The focused row's title and content in the popup (5 s, navy text); nullptr without a row.
  TfrmSkin* dxTreeListDblClick();
};

class TReturnMsgHint_Form : public MessageListForm {
 public:
  TReturnMsgHint_Form(ListEngine& engine, ListHost& host);
  // Also the engine's notification of a new returned message.
  void FillRows() override;
};

}  // namespace corvord
