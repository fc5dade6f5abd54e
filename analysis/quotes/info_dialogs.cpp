/*
 * Carries out the frame's requests for information windows, creating, replacing or re-targeting
 * them as each kind needs. Message and pop-up windows are rebuilt on every request, while the
 * information-mine dialog is built once and reused. Update calls do nothing when their dialog does
 * not exist. Separately, InfoViewRegistration puts the view factories into the shell's registry
 * and takes them out again. Both classes leave callbacks or factories in the shell, so the shell
 * must outlive them.
 */
#include "analysis/quotes/info_dialogs.h"

#include "analysis/controls/xp_edits.h"
#include "analysis/quotes/info_mine.h"
#include "analysis/quotes/instrument_picker.h"
#include "analysis/shell/form_helpers.h"
#include "analysis/quotes/inte_sort.h"
#include "analysis/quotes/message_dialog.h"
#include "analysis/quotes/news.h"
#include "analysis/quotes/notes.h"
#include "analysis/quotes/popup_message.h"
#include "analysis/quotes/text_form.h"
#include "analysis/shell/info_menus.h"
#include "analysis/shell/main_frame.h"
#include "analysis/shell/shell_context.h"
#include "analysis/shell/view_factory.h"

namespace zenterm {

QuoteInfoDialogs::QuoteInfoDialogs(ShellContext& shell) : shell_(shell) {
  // The menus ask for kind 97 (系统消息) and 99 (免责条款).
  SetMessageWindowOpener(shell_, [this](int kind, std::string_view caption) {
    // 97 becomes 'a' and 99 becomes 'c'.
    ShowMessageWindow(static_cast<char>(kind), caption);
  });
}

// The opener captured this object, so it must be cleared before the object goes.
QuoteInfoDialogs::~QuoteInfoDialogs() { SetMessageWindowOpener(shell_, nullptr); }

QWidget* QuoteInfoDialogs::MainWindowWidget() const { return shell_.frame ? shell_.frame->Widget() : nullptr; }

// The returned reference holds only until the next call, which destroys this window.
TSysMsgDlg& QuoteInfoDialogs::ShowMessageWindow(char kind, std::string_view captionUtf8) {
  // Frees the old window before the new one is built, so the two never exist together.
  sysMsg_.reset();
  // A top-level window: this object frees it, after the frame's windows are gone.
  sysMsg_ = std::make_unique<TSysMsgDlg>(nullptr, kind);
  if (!captionUtf8.empty()) {
    // The length is passed because a string_view need not end in a null.
    sysMsg_->setWindowTitle(QString::fromUtf8(captionUtf8.data(), static_cast<int>(captionUtf8.size())));
  }
  if (QWidget* main = MainWindowWidget()) PlaceOverOwner(*sysMsg_, *main);
  sysMsg_->show();
  sysMsg_->raise();
  return *sysMsg_;
}

void QuoteInfoDialogs::ShowUpdateNotice(std::string_view caption) { ShowMessageWindow('u', caption); }

void QuoteInfoDialogs::ShowSystemMessages() { ShowMessageWindow('a', "系统消息"); }

void QuoteInfoDialogs::ShowRealtimeMessage(int mode) {
  popup_.reset();
  popup_ = std::make_unique<TQQMsgDlg>(MainWindowWidget(), shell_.App().Settings());
  popup_->SetMode(mode);
  popup_->show();
}

// Closing the dialog only hides it, so after the first call infoLink_ stays set and ShowList moves
// it to the new instrument. The constructor and ShowList take stock and entry in opposite orders.
TInfoLinkDlg& QuoteInfoDialogs::ShowInfoLinkDialog(int kind, int entry, const STKPTR& stock) {
  if (!infoLink_) {
    infoLink_ = std::make_unique<TInfoLinkDlg>(nullptr, shell_.App(), kind, stock, entry);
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
  // No check of instrument or kind here: RefreshText makes its own.
  if (infoLink_) infoLink_->RefreshText(kind, stock);
}

void QuoteInfoDialogs::PickerFillMarketList() {
  if (TSelStockDlg* picker = picker_.OpenDialog()) picker->FillMarketList(picker->ListBox2->ItemIndex());
}

// Returns false when no picker is open, so the caller can tell that the choice was not taken.
bool QuoteInfoDialogs::PickerChoose(const STKPTR& stock) {
  TSelStockDlg* picker = picker_.OpenDialog();
  if (!picker) return false;
  picker->Choose(stock);
  return true;
}

void QuoteInfoDialogs::RecreateViewFonts() { shell_.viewFonts.Recreate(shell_.App().Settings()); }

// news_ is made in the initializer list because the news factory is given a reference to it.
InfoViewRegistration::InfoViewRegistration(ShellContext& shell) : shell_(shell), news_(std::make_unique<NewsViewsState>()) {
  shell_.views.Register(kViewF10, CreateTextForm);
  shell_.views.Register(kViewRanking, CreateInteSort);
  shell_.views.Register(kViewNews, MsgFormFactory(*news_));
  shell_.views.Register(kViewNotes, CreateZQNote);
}

// Empty factories replace the registered ones in the body, before news_ is destroyed with the
// members.
InfoViewRegistration::~InfoViewRegistration() {
  shell_.views.Register(kViewF10, {});
  shell_.views.Register(kViewRanking, {});
  shell_.views.Register(kViewNews, {});
  shell_.views.Register(kViewNotes, {});
}

}  // namespace zenterm
