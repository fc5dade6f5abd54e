// The working-orders window: the orders still working, the place to cancel, modify, lock,
// unlock and submit them. A double click cancels the order or copies it into the order ticket.
// In double-list mode the orders, fills or positions window stands docked at its right.
#pragma once

#include <memory>

#include "orderclient/windows/list_window.h"
#include "orderclient/windows/orders_window.h"

namespace corvord {

enum class WorkingAction {
  SelectAll,      // aSelectAll "全选" Ctrl+A
  SysNoCancel,    // aSysNoCancel "按系统号撤单"
  Cancel,         // aCancel "撤单(选中) " Ctrl+Del (also Enter)
  AllCancel,      // actAllCancle "撤单（全部）"
  BatchCancel,    // actBrtchCancel "批量撤单" Ctrl+Shift+Del
  ChangePrice,    // actChangPrice "修改" Ctrl+R
  BatchModify,    // actBrtchModify "批量改单" Ctrl+Shift+M
  Commit,         // actOrderCommitEnter "埋单提交（选中）" Ctrl+Enter
  AllCommit,      // actAllOrderCommitEnter "埋单提交（全部）"
  Lock,           // actLock "锁定排队单" Ctrl+O
  Unlock,         // actUnLock "解锁排队单" Ctrl+J
  QuickCancel,    // actQuickCancel: selected rows with 快速撤单方式 0, else all
};

// Remaining volume of an order: swaps and combination orders (types 2 and 7) count each lot
// filled on both legs, so half of the filled volume (toward zero) is taken off.
std::int32_t RemainingVolume(const TOrderRec& order);

class TCancelFind_Form : public TFatherForm {
 public:
  TCancelFind_Form(ListEngine& engine, ListHost& host);
  ~TCancelFind_Form() override;

  plat::TreeList& dxTreeList() { return *grid_; }
  std::vector<plat::TreeList*> Grids() override { return {grid_.get()}; }
  bool OffersOperatorRow() const override { return true; }

  bool LockActionsVisible = false;
  bool BatchModifyEnabled = true;
  // The separator before the order actions follows "批量改单".
  bool BatchSeparatorVisible = true;
  int SysNoShortCut = 0;
  // Width of the docked window, kept as DbRightWidth.
  int RightWidth = 0;
  bool SplitterVisible = false;

  void RefreshData() override;
  void InitColumns();
  void SetSysNoCancelShortCut(int shortCut);
  // The engine's notification (nullptr: reload); only while this window is the current list.
  void UpdateOrder(TOrderRec* order);
  void ReloadRows();
  void UpdateRow(const TOrderRec& order);
  // Double-list mode: kind 0 the orders, 1 the fills, 2 the positions window at the right.
  void SetDoubleList(bool on, int kind);
  // The docked window; nullptr when none.
  TFatherForm* DockedForm() const { return docked_; }
  // The user moved the splitter: the grid is `gridWidth` wide.
  void SplitterMoved(int gridWidth, int splitterWidth);
  // The row's state image: its order's lock mark (0 or 1).
  int RowStateImage(int row);
  void dxTreeListDblClick();
  void Action(WorkingAction a);
  void FormClose();

 protected:
  void OnShow() override;

 private:
  void FillRow(int row, const TOrderRec& order);
  void CopyIntoTicket(const TOrderRec& order);
  int KeyColumn() const { return grid_->ColumnByName("dxOrderNo"); }
  std::unique_ptr<plat::TreeList> grid_;
  TFatherForm* docked_ = nullptr;
};

}  // namespace corvord
