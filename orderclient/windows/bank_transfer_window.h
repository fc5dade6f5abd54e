// The transfer window "银期转帐": bank and account choice, the two passwords, direction, the funds
// that can be moved and the amount above; the transfer records below. A list window of the main
// window (the ticket panel stays closed while it is shown); made anew for every opening, so the
// accounts and records are fetched each time. The passwords typed are never shown or logged.
// Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "orderclient/windows/bank_transfer.h"
#include "orderclient/windows/list_window.h"

namespace corvord {

// A drop-down list: its items and the chosen one.
struct BankCombo {
  std::vector<std::string> Items;
  int ItemIndex = -1;
  std::string Text() const { return ItemIndex >= 0 && ItemIndex < static_cast<int>(Items.size()) ? Items[ItemIndex] : ""; }
  void SetItems(std::vector<std::string> items) {
    Items = std::move(items);
    ItemIndex = -1;
  }
};

class TfrmBank : public TFatherForm {
 public:
  TfrmBank(ListEngine& engine, ListHost& host, BankTransferLink& link);
  ~TfrmBank() override;

  plat::TreeList& dxTreeList() { return *grid_; }
  std::vector<plat::TreeList*> Grids() override { return {grid_.get()}; }
  // Null after FormClose.
  TBankTrans* BankTrans() { return trans_.get(); }

  BankCombo cbBankName, cbBankAcc;
  BankCombo cbTrType{{"银行→期货", "期货→银行"}, -1};
  std::string edBankPsw, edMoneyPsw;
  bool edBankPswEnabled = true;   // lbBankPsw follows it
  std::string edUseMoney = "0";
  std::string edTrMoney = "0";
  std::string lbState;
  // The control the last refused check focused ("cbTrType", "cbBankName", "edMoneyPsw",
  // "edBankPsw", "edTrMoney"); empty when none.
  std::string FocusedControl;
  // The main window frees the window and clears its reference.
  std::function<void()> OnClosed;
  // The input panel shows the fields again: the state, the funds or the lists changed.
  std::function<void()> OnStateChanged;

  // The engine's reply dispatch: a 0x3080 or 0x9080 package without an error code.
  void ReceivePackage(const TISO8583Package& pkg);
  void ShowState(const std::string& text);
  void ShowBalance(const std::string& amount, const std::string& message);
  void RecordArrived(const TBankCash& record);
  void ShowRecords(const std::vector<const TBankCash*>& records);

  void btnSendClick();
  void cbTrTypeChange();
  void sbtRefMoneyClick() { cbTrTypeChange(); }
  void cbBankNameChange();
  void cbBankNameDropDown();
  // Whether the key reaches the amount edit.
  bool edTrMoneyKeyPress(char key) const;
  void edTrMoneyChange();
  void N1Click() { ColumnHeadsClick(*grid_); }
  void nAutoItemWidthClick() { FitColumnsClick(*grid_); }
  void nExportClick() { ExportClick(*grid_); }
  void N4Click() {}
  void FormClose();

  void UpdateRecordRow(const TBankCash& record);
  void FillRecordRow(int row, const TBankCash& record);
  // "20261218" -> "2026-12-18", "093015" -> "09:30:15"; five characters or fewer stay.
  static std::string FormatDateText(const std::string& text, char separator);
  // The amount as "%12.2f", trimmed; empty when the text is not a number.
  static std::string FormatAmount(const std::string& text);

 protected:
  void OnShow() override;

 private:
  void Attach();
  bool FundPasswordWrong() const;
  std::string BankPassword() const;
  bool Refused(const std::vector<std::pair<std::string, std::string>>& failed);

  BankTransferLink& link_;
  std::unique_ptr<plat::TreeList> grid_;
  std::unique_ptr<TBankTrans> trans_;
};

}  // namespace corvord
