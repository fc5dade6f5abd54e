// The fills window: the fills of the trading day as totals per account, contract, direction and
// offset (合计), as subtotals that also separate the price (小计), one row per fill (明细), and the
// self-trades (自成交), on one tab set. The engine keeps the fills, both kinds of group records and
// the self-trades, and tells this window the record that belongs to the tab in view.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "orderclient/engine/trade_tables.h"
#include "orderclient/windows/trade_lists.h"

namespace corvord {

class TContractFind_Form : public TKeyedRecordsForm {
 public:
  TContractFind_Form(ListEngine& engine, ListHost& host);
  ~TContractFind_Form() override;

  plat::TreeList& dxSumTreeList() { return *sum_; }
  plat::TreeList& dxTreeList() { return *detail_; }
  plat::TreeList& dxSelfMatchList() { return *self_; }
  std::vector<plat::TreeList*> Grids() override { return {sum_.get(), detail_.get(), self_.get()}; }

  int TabIndex() const { return tab_; }
  bool IsSumView() const { return tab_ == 0; }
  bool IsSubSumView() const { return tab_ == 1; }
  bool IsDetailView() const { return tab_ == 2; }
  bool IsSelfMatchView() const { return tab_ == 3; }
  // The grid brought to the front by the tab in view.
  plat::TreeList& FrontGrid();
  // The text beside the tabs that describes the view.
  const std::string& stHint() const { return hint_; }
  // Told whenever the text changes (tab change, new self-trade).
  std::function<void()> OnHintChanged;
  // "查询" is offered on the 小计 tab only.
  bool QueryItemVisible = false;
  // Docked beside the working-orders list in double-list mode 1.
  bool DockedBesideWorkingOrders = false;

  void RefreshData() override;
  void ShowTab(int index);
  void TabSetClick(int index) { ShowTab(index); }
  // The engine's notifications: the group record of the sum tabs or the fill of the detail tab
  // (nullptr: reload), and a new self-trade (nullptr: reload).
  void OnFillChanged(TOrderRec* rec);
  void OnSelfMatchChanged(TSelfMatch* rec);

  void ReloadSum();
  void UpdateSumRow(const TOrderRec& rec);
  void ReloadDetail();
  void UpdateDetailRow(const TOrderRec& rec);
  void ReloadSelfMatch();
  void UpdateSelfMatchRow(const TSelfMatch& rec);

  // "查询" (Ctrl+F) while the 小计 tab is shown.
  void nQueryClick() {
    if (QueryItemVisible) QueryClick();
  }
  // "数据导出" of the grid in view; the proposed name marks the sum and self-trade grids.
  void ExportClick();
  void FormClose();

 protected:
  void OnShow() override;

 private:
  bool DropsNotification();
  void WriteSum(int row, const TOrderRec& rec);
  void WriteSelfMatch(int row, const TSelfMatch& rec);
  bool SelfMatchPasses(const TSelfMatch& rec) const;
  void ShowSelfMatchCounts();
  void SetHint(std::string text);
  std::string SelfMatchLayoutFile() const;

  std::unique_ptr<plat::TreeList> sum_, detail_, self_;
  int tab_ = 1;
  std::string hint_;
};

// "自成交次数 郑:%d  大:%d  沪:%d  金:%d" of the exchanges' self-trade counts.
std::string SelfMatchCountsText();

}  // namespace corvord
