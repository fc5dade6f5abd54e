// Default hands and over-price per contract: the table of the ticket settings page kept in the
// client's DefaultAmount.ini ("code|buy hands|sell hands|over-price|tick|" lines, GBK, CR LF),
// the over-price check against the contract's price tick, and the editing dialog
// "默认手数设置" with its contract check (5200). The quote picks read the table.
// GUI thread only.
#pragma once

#include <QDialog>

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "onlinetrade/protocol/answers_client.h"

class QLineEdit;
class QPushButton;

namespace deltrex {

inline constexpr const char* kDefaultAmountFile = "DefaultAmount.ini";
// The dialog's name among the open dialogs; the contract answer fills its tick in the model.
inline constexpr std::string_view kDefaultAmountDialog = "frmDefaultAmount";

// A price text in units of 1/10,000 (rounded); nothing for text that is no number.
std::optional<long long> ToPriceUnits(std::string_view text);

struct DefaultHandsRow {
  std::string Code, AmountBuy, AmountSell, OverPrice, PriceTick;   // GBK
};
std::string DefaultAmountLine(const DefaultHandsRow& row);
DefaultHandsRow ParseDefaultAmountLine(std::string_view line);

enum class OverPriceVerdict { Ok, NoCode, NotNumber, BelowTick, NotMultiple };
// Over-price against the tick, both compared in units of 1/10,000: empty or "0" passes; the
// over-price must be at least one tick and a whole number of ticks.
OverPriceVerdict CheckOverPrice(std::string_view overPrice, std::string_view tick);
// The message box text (UTF-8) of a refusal; empty for Ok.
std::string OverPriceMessage(OverPriceVerdict verdict, std::string_view codeGbk, std::string_view tickGbk);

inline constexpr const char* kCodeExists = "该代码配置已经存在！";
inline constexpr const char* kNoDefaultRows = "没有记录！";
inline constexpr const char* kNoDefaultSelection = "没有选择记录！";
inline constexpr const char* kAskDeleteDefault = "是否真的删除此记录？";

// The table over the list's rows (the model's NewListDefaultAmount, read from its file when the
// main window is created), written whole to the file after every change.
class DefaultHandsTable {
 public:
  DefaultHandsTable(RowList& rows, std::string path) : rows_(rows), path_(std::move(path)) {}
  // The row of a code (trimmed, letter case ignored), -1 when none.
  int Find(std::string_view code) const;
  // Each returns the message to show (UTF-8), or empty when the table changed and was written.
  std::string Add(const DefaultHandsRow& row);
  std::string Modify(int selected, const DefaultHandsRow& row);
  std::string CanEdit(int selected) const;   // the checks before the modify dialog or the delete question
  std::string Delete(int selected);
  bool Write() const;
  const StringList& Rows() const { return rows_.All(); }

 private:
  RowList& rows_;
  std::string path_;
};

// The contract check of the dialog's code: 5200 sent from the settings page, its sequence number
// kept so that only its own answer fills the tick. False (sound and mark done) when refused.
bool SendDefaultHandsCheck(AnswerContext& c, std::string_view codeGbk);

// "默认手数设置": code, buy and sell hands, over-price. The tick comes from the contract answer
// (the model's frmDefaultAmount tick), or from the row being modified.
class TfrmDefaultAmount : public QDialog {
 public:
  TfrmDefaultAmount(AnswerContext& c, QWidget* parent, bool stayOnTop);
  ~TfrmDefaultAmount() override;
  QLineEdit *edtCode, *edtAmountBuy, *edtAmountSell, *edtBSPrice;
  QPushButton *BtnOk, *btnCancel;
  // Fills the fields from a row; the code is locked.
  void ForModify(const DefaultHandsRow& row);
  DefaultHandsRow Values() const;   // GBK
  std::string PriceTick() const;
  // The over-price check; shows its refusal and focuses the field. `okButton`: the empty-code check too.
  bool CheckBSPrice(bool okButton);
  void BtnOkClick();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  AnswerContext& c_;
};

}  // namespace deltrex
