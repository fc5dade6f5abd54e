#include "analysis/quotes/info_dialogs.h"

#include "analysis/controls/xp_edits.h"
#include "analysis/quotes/info_mine.h"
#include "analysis/quotes/instrument_picker.h"
#include "analysis/quotes/inte_sort.h"
#include "analysis/quotes/text_form.h"
#include "analysis/shell/cell_text.h"
#include "analysis/shell/view_factory.h"

namespace zenterm {

QuoteInfoDialogs::QuoteInfoDialogs() = default;
QuoteInfoDialogs::~QuoteInfoDialogs() = default;

TInfoLinkDlg& QuoteInfoDialogs::ShowInfoLinkDialog(int kind, int entry, const STKPTR& stock) {
  if (!infoLink_) {
    infoLink_ = std::make_unique<TInfoLinkDlg>(nullptr, kind, stock, entry);
  } else {
    infoLink_->ShowList(kind, entry, stock);
  }
  infoLink_->show();
  infoLink_->raise();
  return *infoLink_;
}

void QuoteInfoDialogs::InfoLinkApplyColors() {
  if (infoLink_) infoLink_->ApplyColors();
}

void QuoteInfoDialogs::InfoLinkFillList(const STKPTR& stock, int kind) {
  // New index data of the dialog's own instrument and kind only.
  if (infoLink_ && infoLink_->Kind() == kind && infoLink_->Stock().market == stock.market &&
      infoLink_->Stock().index == stock.index) {
    infoLink_->FillList();
  }
}

void QuoteInfoDialogs::InfoLinkRefreshText(const STKPTR& stock, int kind) {
  if (infoLink_) infoLink_->RefreshText(kind, stock);
}

void QuoteInfoDialogs::PickerFillMarketList() {
  if (TSelStockDlg* picker = OpenInstrumentPicker()) picker->FillMarketList(picker->ListBox2->ItemIndex());
}

bool QuoteInfoDialogs::PickerChoose(const STKPTR& stock) {
  TSelStockDlg* picker = OpenInstrumentPicker();
  if (!picker) return false;
  picker->Choose(stock);
  return true;
}

void QuoteInfoDialogs::RecreateViewFonts() { zenterm::RecreateViewFonts(); }

InfoViewRegistration::InfoViewRegistration() {
  RegisterViewFactory(kViewF10, CreateTextForm);
  RegisterViewFactory(kViewRanking, CreateInteSort);
}

InfoViewRegistration::~InfoViewRegistration() {
  RegisterViewFactory(kViewF10, {});
  RegisterViewFactory(kViewRanking, {});
}

}  // namespace zenterm
