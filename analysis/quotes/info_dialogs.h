// The program's one object behind the frame's information dialogs. It holds the information-mine
// dialog (made on first use, re-targeted after, hidden rather than freed) and reaches the open
// instrument picker; the message windows are not part of this program yet, so their calls do nothing.
// GUI thread only.
#pragma once

#include <memory>

#include "analysis/shell/frame_services.h"

namespace zenterm {

class TInfoLinkDlg;

class QuoteInfoDialogs final : public IInfoDialogs {
 public:
  QuoteInfoDialogs();
  ~QuoteInfoDialogs() override;

  // Shows the information-mine dialog of the instrument with the entry selected.
  TInfoLinkDlg& ShowInfoLinkDialog(int kind, int entry, const STKPTR& stock);
  void ShowInfoLink(const STKPTR& stock, int kind, int entry) override { ShowInfoLinkDialog(kind, entry, stock); }
  // The dialog, or null before the first ShowInfoLink.
  TInfoLinkDlg* InfoLink() const { return infoLink_.get(); }

  void ShowUpdateNotice(std::string_view) override {}
  void ShowSystemMessages() override {}
  void ShowRealtimeMessage(int) override {}
  void InfoLinkApplyColors() override;
  void InfoLinkFillList(const STKPTR& stock, int kind) override;
  void InfoLinkRefreshText(const STKPTR& stock, int kind) override;
  void PickerFillMarketList() override;
  bool PickerChoose(const STKPTR& stock) override;
  void RecreateViewFonts() override;

 private:
  std::unique_ptr<TInfoLinkDlg> infoLink_;
};

// The F10 text view (8196) and the ranking view (8192) registered by view kind while the object
// lives; the program makes it beside the quote lists' context.
class InfoViewRegistration {
 public:
  InfoViewRegistration();
  ~InfoViewRegistration();
  InfoViewRegistration(const InfoViewRegistration&) = delete;
  InfoViewRegistration& operator=(const InfoViewRegistration&) = delete;
};

}  // namespace zenterm
