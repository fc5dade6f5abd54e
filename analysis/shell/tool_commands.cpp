// The frame's menu commands that run a dialog: quote cycling, the default view properties, the
// period order, the hot keys, the quote-password change, the screen capture and the two
// information boxes; and the information and help commands that only hand on to another.
#include <QWidget>
#include <cstdlib>

#include "analysis/controls/xp_button.h"
#include "analysis/controls/xp_check.h"
#include "analysis/controls/xp_edits.h"
#include "analysis/controls/std_lists.h"
#include "analysis/core/normal_client.h"
#include "analysis/core/quote_account.h"
#include "analysis/core/user_settings.h"
#include "analysis/core/zen_messages.h"
#include "analysis/shell/cycle_order_dialog.h"
#include "analysis/shell/display_options.h"
#include "analysis/shell/hotkey_dialog.h"
#include "analysis/shell/multi_view_child.h"
#include "analysis/shell/frame_menus.h"
#include "analysis/shell/main_frame.h"
#include "analysis/shell/password_change.h"
#include "analysis/shell/screen_capture.h"
#include "analysis/shell/shell_dialogs.h"
#include "analysis/shell/shell_globals.h"
#include "analysis/shell/view_attr.h"
#include "platform/checked_number.h"
#include "platform/modal_form.h"
#include "platform/profile.h"

namespace zenterm {
namespace {

constexpr int kCycleFieldLength = 10;

// Runs a dialog modally with the shell's modal-input flag set.
int RunModal(QDialog& dialog) {
  ModalInputActive = 1;
  const int result = plat::ShowModalForm(dialog);
  ModalInputActive = 0;
  return result;
}

std::optional<IndicatorKind> IndicatorKindOf(std::string_view name) {
  switch (FindIndexKind(name)) {
    case 0: return IndicatorKind::Sub;
    case 1: return IndicatorKind::MainOverlay;
    case 2: return IndicatorKind::Main;
    default: return std::nullopt;
  }
}

}  // namespace

void TFrameMenus::N55Click() {
  TInputTextDlg dialog(frame_.Widget());
  dialog.Prepare("循环报价时间设定", "请输入秒数:", std::nullopt, 0, kCycleFieldLength);
  const int half = dialog.width() / 2;
  TXPButton* ok = dialog.OkButton;
  TXPButton* stop = dialog.CancelButton;
  ok->SetBounds(half - ok->Width() - 2, ok->Top(), ok->Width(), ok->Height());
  stop->SetBounds(half + 2, stop->Top(), stop->Width(), stop->Height());
  ok->SetCaption("开始循环");
  stop->SetCaption("停止循环");
  stop->SetCancel(false);
  dialog.Edit->SetText(std::to_string(frame_.pageTime));
  if (RunModal(dialog) == plat::mrOk) {
    const std::string text = dialog.Text();
    if (!text.empty()) frame_.pageTime = plat::LeadingInteger<std::uint32_t>(text);
    plat::IniWriteString(ProgramFile("..\\CFG\\SETTING.INI"), "Parameter", "PageTime", std::to_string(frame_.pageTime));
    frame_.quoteCycling = frame_.pageTime != 0;
  } else {
    frame_.quoteCycling = false;
  }
  Item("N55")->Checked = frame_.quoteCycling;
}

void TFrameMenus::O2Click() {
  // Without an indicator library there is nothing to check the indicator names against.
  TQuoteOptionDlg dialog(frame_.Widget(), HasIndexKindFinder() ? IndicatorLookup(IndicatorKindOf) : nullptr);
  dialog.setWindowTitle(QString::fromUtf8("修改默认属性（仅对新建窗口有效）"));
  dialog.SetStock(STKPTR(255, 255, STKPTR::kNone));
  dialog.XPListBox1->SetItemIndex(0);
  dialog.XPListBox1Click();
  dialog.XPCheckBox100->setVisible(false);
  dialog.LoadDefaults();
  RunModal(dialog);
}

void TFrameMenus::N73Click() {
  QuotePasswordLinks links;
  links.linked = GetQuoteLinkState() != 0;
  links.infoClient = frame_.InfoClient() != nullptr;
  TNormalClnt* client = NormalClient();
  links.useDispatcher = client && client->UseDispatcher;
  links.queueChange = [](std::string_view password) {
    if (TNormalClnt* c = NormalClient()) c->QueueChangePassword(password);
  };
  ChangeQuotePassword(frame_.Widget(), links);
}

void TFrameMenus::N71Click() { RunScreenCapture(frame_.Widget()); }

void TFrameMenus::MenuItem170Click() {
  TAboutBox box(frame_.Widget());
  box.LoggedIn = GetQuoteLinkState() != 0;
  std::memcpy(box.UserName, QuoteUser().userName, sizeof box.UserName);
  box.ExpiryDate = QuoteRightsDate();
  box.Prepare();
  RunModal(box);
}

void TFrameMenus::N72Click() {
  Trighrbox box(frame_.Widget(), kZentermVersion);
  RunModal(box);
}

void TFrameMenus::Y1Click() { RunCycleOrderDialog(frame_.Widget()); }

void TFrameMenus::N35Click() { RunHotkeyDialog(frame_.Widget()); }

void TFrameMenus::N26Click() { frame_.ExecCommand(44); }

void TFrameMenus::F101Click() { frame_.ExecCommand(46); }

void TFrameMenus::N161Click() {
  if (TMultiViewChild* pane = Active()) pane->ViewCommand(kCmdOpenInfoMines, STKPTR(0, 0, 0), 0, 0);
}

void TFrameMenus::N47Click() { ToggleHotkeyHelp(frame_.Widget()); }

void TFrameMenus::N64Click() {
  if (frame_.Handle()) plat::PostMessage(frame_.Handle(), WM_SHOW_COMPANION, 0, 0);
}

}  // namespace zenterm
