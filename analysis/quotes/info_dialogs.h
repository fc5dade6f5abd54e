// The program's one object behind the frame's information dialogs. It holds the information-mine
// dialog (made on first use, re-targeted after, hidden rather than freed), the one system message
// window and the one pop-up message (each replacing the one before), and reaches the open
// instrument picker. While it lives it opens the message windows of the 系统消息 and 免责条款 menu
// items. GUI thread only.
#pragma once

#include <memory>

#include "analysis/quotes/instrument_picker.h"
#include "analysis/shell/frame_services.h"

class QWidget;

namespace zenterm {

struct NewsViewsState;
class ShellContext;
class TInfoLinkDlg;
class TQQMsgDlg;
class TSysMsgDlg;

class QuoteInfoDialogs final : public IInfoDialogs {
 public:
  // shell: whose frame the dialogs stand over once it exists.
  explicit QuoteInfoDialogs(ShellContext& shell);
  ~QuoteInfoDialogs() override;

  // Shows the information-mine dialog of the instrument with the entry selected.
  TInfoLinkDlg& ShowInfoLinkDialog(int kind, int entry, const STKPTR& stock);
  void ShowInfoLink(const STKPTR& stock, int kind, int entry) override { ShowInfoLinkDialog(kind, entry, stock); }
  // The dialog, or null before the first ShowInfoLink.
  TInfoLinkDlg* InfoLink() const { return infoLink_.get(); }

  void ShowUpdateNotice(std::string_view caption) override;
  void ShowSystemMessages() override;
  void ShowMessageOfKind(char kind, std::string_view captionUtf8) override { (void)ShowMessageWindow(kind, captionUtf8); }
  void ShowRealtimeMessage(int mode) override;
  // A new message window of the kind ('a' system messages, 'b' instant message, 'u' update
  // notice, 'd' trading disclaimer, other the disclaimer) under the caption, in front.
  TSysMsgDlg& ShowMessageWindow(char kind, std::string_view captionUtf8);
  TSysMsgDlg* MessageWindow() const { return sysMsg_.get(); }
  TQQMsgDlg* PopupMessage() const { return popup_.get(); }
  void InfoLinkApplyColors() override;
  void InfoLinkFillList(const STKPTR& stock, int kind) override;
  void InfoLinkRefreshText(const STKPTR& stock, int kind) override;
  void PickerFillMarketList() override;
  bool PickerChoose(const STKPTR& stock) override;
  void RecreateViewFonts() override;
  // The program's instrument picker; its open dialog takes the wizard's choice.
  BlockInstrumentPicker& Picker() { return picker_; }

 private:
  // The frame's window, null while there is no frame.
  QWidget* MainWindowWidget() const;

  ShellContext& shell_;
  BlockInstrumentPicker picker_{shell_};
  std::unique_ptr<TInfoLinkDlg> infoLink_;
  std::unique_ptr<TSysMsgDlg> sysMsg_;
  std::unique_ptr<TQQMsgDlg> popup_;
};

// The F10 text view (8196), the ranking view (8192), the news view (8195) and the notes view
// (8197) registered by view kind while the object
// lives; the program makes it beside the quote lists' context.
class InfoViewRegistration {
 public:
  explicit InfoViewRegistration(ShellContext& shell);
  ~InfoViewRegistration();
  InfoViewRegistration(const InfoViewRegistration&) = delete;
  InfoViewRegistration& operator=(const InfoViewRegistration&) = delete;

 private:
  ShellContext& shell_;
  std::unique_ptr<NewsViewsState> news_;   // what the news views share
};

}  // namespace zenterm
