// TSetStopOrderDlg ("止损止盈设置"): the stop-loss/take-profit items of one position, which the
// user adds, takes back into the edits and deletes. The opener keeps the one open dialog and
// runs it with Execute. GUI thread only.
#pragma once

#include <QDialog>
#include <cstdint>
#include <memory>
#include <string>

#include "analysis/shell/input_state.h"
#include "analysis/trading/stop_store.h"

class QLabel;

namespace zenterm {

class TXPButton;
class TXPComboBox;
class TXPEdit;
class TXPFlatHeaderProc;
class TXPListView;
class TXPPriceEdit;
class TXPUpDown;

class MarketRegistry;
class TradeLibrary;

// The session the dialog edits in.
struct StopDialogSession {
  EArray<InvestorPosition_Lite>* positions = nullptr;
  StopSettingsLog* log = nullptr;   // the settings dump after each save
  const TradeLibrary* library = nullptr;   // whose account's trade log notes each change; none: not noted
  std::string accountDir;           // where the .sto files go
  std::uint32_t tradeDate = 0;      // yyyymmdd, the expiry of a day-only item
  int expiredDefault = 0;           // StopExpiredDefault: the validity box's first choice
  InputState* input = nullptr;      // the frame's keyboard flags, raised while the dialog runs
};

class TSetStopOrderDlg final : public QDialog {
 public:
  // markets: the instrument's decimals and last price (borrowed).
  TSetStopOrderDlg(QWidget* owner, StopDialogSession session, const MarketRegistry& markets);
  ~TSetStopOrderDlg() override;

  // The record and the contract's price step; fills the heading, the list and the edits.
  void Setup(const InvestorPosition_Lite& position, double priceTick);
  // Modal run with the frame's hot keys held off.
  int Execute();
  // Reloads the list when the dialog shows that record (its pair included).
  void RefreshIfPosition(const InvestorPosition_Lite& position);

  void AddStop();     // 添加
  void ModifyStop();  // 修改
  void DeleteStop();  // 删除
  void ShowHelp();    // 查看帮助
  // A spin button of a price edit: one step up or down.
  void PriceSpin(TXPPriceEdit* edit, bool up);

  // The price text one step up or down from `text`, on the step's grid; `text` itself when the
  // step is 0.
  static std::string StepPrice(const std::string& text, double step, int decimals, bool up);

  QLabel* Label1;
  QLabel* Label11;
  TXPPriceEdit* XPPriceEdit1;   // 止损价
  TXPPriceEdit* XPPriceEdit2;   // 浮动止损
  TXPPriceEdit* XPPriceEdit3;   // 止盈价
  TXPUpDown* XPUpDown1;
  TXPUpDown* XPUpDown2;
  TXPUpDown* XPUpDown3;
  TXPEdit* XPEdit1;             // 数量
  TXPUpDown* XPUpDown4;
  TXPComboBox* XPComboBox1;     // 永久有效 / 当日有效
  TXPListView* XPListView1;
  TXPButton *XPButton3, *XPButton4, *XPButton5, *XPButton2;
  QLabel* Label9;

 private:
  // The record it was set up with, found again in the positions (they may have been rebuilt).
  InvestorPosition_Lite* Current() const;
  // The lots of every record of the position that holds any.
  std::int32_t PositionVolume() const;
  void FillList();
  void SetNewVolume();
  void Save(InvestorPosition_Lite& p);
  int Box(const char* text, const char* caption, unsigned flags);
  std::string PriceText(double price) const;

  StopDialogSession session_;
  const MarketRegistry& markets_;
  InvestorPosition_Lite key_{};
  double priceTick_ = 0;
  int decimals_ = 2;
  std::unique_ptr<TXPFlatHeaderProc> headerProc_;
};

}  // namespace zenterm
