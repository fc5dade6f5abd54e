// The orders window: every order of the trading day, live. Orders are cancelled, modified,
// locked and submitted from here, and a double click fills a ticket from an order (or cancels
// it). Its grid is the style source of the other lists (form Tag 1000).
#pragma once

#include <memory>

#include "orderclient/windows/list_window.h"

namespace corvord {

enum class OrderAction {
  Cancel,        // actCancle "撤单（选中）" Ctrl+Del
  AllCancel,     // actAllCancle "撤单（全部）"
  BatchCancel,   // actBrtchCancel "批量撤单" Shift+Ctrl+Del
  QuickCancel,   // actQuickCancel "快速撤单": selected rows with 快速撤单方式 0, else all
  ChangePrice,   // actChangPrice "修改"
  BatchModify,   // actBrtchModify "批量改单" Shift+Ctrl+M
  SysNo,         // actSysNo "按系统号撤单"
  Commit,        // actOrderCommitEnter "埋单提交（选中）" Ctrl+Enter
  AllCommit,     // actAllOrderCommitEnter "埋单提交（全部）"
  Lock,          // actLock "锁定排队单" Ctrl+O
  Unlock,        // actUnLock "解除锁定" Ctrl+J
};

// A row's state image in an order list: its order's lock mark (0 or 1; 0 for a row whose order is gone).
int OrderRowStateImage(ListEngine& engine, const plat::TreeList& grid, int keyColumn, int row);

// Runs an order action on the grid's rows, whatever window is current.
void RunOrderAction(OrderAction a, TFatherForm& form, plat::TreeList& grid);

class TDownList_Form : public TFatherForm {
 public:
  TDownList_Form(ListEngine& engine, ListHost& host);
  ~TDownList_Form() override;

  plat::TreeList& dxTreeList() { return *grid_; }
  std::vector<plat::TreeList*> Grids() override { return {grid_.get()}; }
  bool OffersOperatorRow() const override { return true; }

  // Docked inside the working-orders window (a form) rather than the main window's panel.
  bool DockedInForm = false;
  // Hidden and disabled in this terminal (the parked-order cycling switch is off).
  bool SendStartOrStopVisible = false;
  bool LockActionsVisible = false;
  int SysNoShortCut = 0;

  void RefreshData() override;
  void ApplyVersionColumns();
  void SetSysNoShortCut(int shortCut);
  void OnOrderChanged(TOrderRec* rec);
  void Reload(bool doubleList, bool notOrders);
  void UpdateRow(TOrderRec& rec, bool doubleList, bool notOrders);
  bool IsHiddenRow(bool doubleList, bool notOrders, std::string_view status) const;
  void FormClose();

  // Grid events.
  void dxTreeListDblClick();
  void dxTreeListChangeNode();
  void dxCVolCustomDrawCell(plat::TreeListCellDraw& cell) const;
  // The row's state image: its order's lock mark (0 or 1).
  int RowStateImage(int row) { return OrderRowStateImage(engine_, *grid_, KeyColumn(), row); }

  // The actions (key column dxOrderNo); all but quick cancel and the system-number dialog do
  // nothing unless this window is the current list window.
  void Action(OrderAction a);
  void actExport();

 protected:
  void OnShow() override;

 private:
  bool DropsUpdate();
  GridRows Rows() const;
  int KeyColumn() const;
  std::unique_ptr<plat::TreeList> grid_;
};

// The double click of the orders and general query windows: fill a ticket from the order, or
// cancel it. closeWithDefault: the closing volume follows 平仓方式, the default volume and Ctrl.
// generalQuery: the general query's variant (closing volume without the default volume and Ctrl;
// an empty volume takes the ticket's own, at most the position).
void FillTicketFromOrder(TFatherForm& form, plat::TreeList& grid, int keyColumn, bool generalQuery);

}  // namespace corvord
