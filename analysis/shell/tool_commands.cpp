// The frame's menu commands that run a dialog: quote cycling, the default view properties, the
// period order, the hot keys, the quote-password change, the screen capture and the two
// information boxes; and the information and help commands that only hand on to another.
#include "analysis/shell/tool_commands.h"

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
#include "analysis/shell/menu_item.h"
#include "analysis/shell/cycle_order_dialog.h"
#include "analysis/shell/display_options.h"
#include "analysis/shell/hotkey_dialog.h"
#include "analysis/shell/multi_view_child.h"
#include "analysis/shell/shell_context.h"
#include "platform/msgwindow.h"
#include "platform/msgbox.h"
#include "analysis/shell/block_steps.h"
#include "analysis/shell/command_views.h"
#include "analysis/shell/frame_close.h"
#include "analysis/shell/multi_view_main.h"
#include "analysis/shell/tool_bar.h"
#include "analysis/shell/main_frame.h"
#include "analysis/shell/password_change.h"
#include "analysis/shell/screen_capture.h"
#include "analysis/shell/shell_dialogs.h"
#include "analysis/shell/view_attr.h"
#include "platform/checked_number.h"
#include "platform/modal_form.h"
#include "platform/profile.h"

namespace zenterm {
namespace {

// The largest 32-bit unsigned value, 4294967295, has ten digits, and the seconds are read as that
// type.
constexpr int kCycleFieldLength = 10;

// Runs a dialog modally with the shell's modal-input flag set.
int RunModal(InputState& input, QDialog& dialog) {
  // The flag is set and cleared, not counted, and is back at 0 before the result reaches the
  // caller, so code that acts on the result runs as non-modal.
  input.modal = 1;
  const int result = plat::ShowModalForm(dialog);
  input.modal = 0;
  return result;
}

// Turns the numeric kind of the indicator library into the dialog's enum. The numbers are the ones
// view_attr.cpp tests for: 0 for a sub-graph, 1 for an overlay, 2 for a main graph. Any other
// result gives no kind.
std::optional<IndicatorKind> IndicatorKindOf(const IndexKinds& kinds, std::string_view name) {
  switch (kinds.Find(name)) {
    case 0: return IndicatorKind::Sub;
    case 1: return IndicatorKind::MainOverlay;
    case 2: return IndicatorKind::Main;
    default: return std::nullopt;
  }
}

}  // namespace

// Uses the OK and Cancel buttons of the input dialog as start and stop. Starting with "30" stores
// 30 seconds and turns cycling on, while "0" is stored too but leaves it off. Any result other
// than mrOk turns cycling off and touches neither pageTime nor the ini file.
void ToolCommands::QuoteCycling() {
  TInputTextDlg dialog(frame_.Widget());
  dialog.Prepare("循环报价时间设定", "请输入秒数:", std::nullopt, 0, kCycleFieldLength);
  const int half = dialog.width() / 2;
  TXPButton* ok = dialog.OkButton;
  TXPButton* stop = dialog.CancelButton;
  // Places the two buttons around the middle with a gap of 4. In a dialog 300 wide with buttons 75
  // wide, start spans 73 to 148 and stop begins at 152.
  ok->SetBounds(half - ok->Width() - 2, ok->Top(), ok->Width(), ok->Height());
  stop->SetBounds(half + 2, stop->Top(), stop->Width(), stop->Height());
  ok->SetCaption("开始循环");
  stop->SetCaption("停止循环");
  stop->SetCancel(false);
  dialog.Edit->SetText(std::to_string(frame_.pageTime));
  if (RunModal(frame_.Context().input, dialog) == plat::mrOk) {
    const std::string text = dialog.Text();
    // An empty field keeps the earlier number of seconds, which is then written back and used.
    if (!text.empty()) frame_.pageTime = plat::LeadingInteger<std::uint32_t>(text);
    plat::IniWriteString(ProgramFile("..\\CFG\\SETTING.INI"), "Parameter", "PageTime", std::to_string(frame_.pageTime));
    frame_.quoteCycling = frame_.pageTime != 0;
  } else {
    frame_.quoteCycling = false;
  }
  // Reached from both branches, so the menu tick agrees with quoteCycling however the dialog
  // ended.
  host_.Item("N55")->Checked = frame_.quoteCycling;
}

void ToolCommands::ViewOptions() {
  // Without an indicator library there is nothing to check the indicator names against.
  const IndexKinds& kinds = frame_.Context().indexKinds;
  // Holds a reference to the context's indexKinds, which therefore has to outlive the dialog that
  // uses the lookup.
  IndicatorLookup lookup = [&kinds](std::string_view name) { return IndicatorKindOf(kinds, name); };
  TQuoteOptionDlg dialog(frame_.Widget(), kinds.Registered() ? lookup : nullptr,
                         frame_.Context().App().Account().mainFrame, frame_.Context().App().Settings(),
                         frame_.Context().App().Markets());
  dialog.setWindowTitle(QString::fromUtf8("修改默认属性（仅对新建窗口有效）"));
  dialog.SetStock(STKPTR(255, 255, STKPTR::kNone));
  dialog.XPListBox1->SetItemIndex(0);
  // The click handler is called directly once the index is set, so it already finds item 0
  // selected.
  dialog.XPListBox1Click();
  dialog.XPCheckBox100->setVisible(false);
  dialog.LoadDefaults();
  RunModal(frame_.Context().input, dialog);
}

// Takes a snapshot of the connection for the password dialog, so linked, infoClient and
// useDispatcher keep the values they had when the command began. useDispatcher is false when
// AsNormalClient yields no client.
void ToolCommands::ChangePassword() {
  QuotePasswordLinks links;
  links.linked = frame_.Connection().LinkState() != 0;
  links.infoClient = frame_.Connection().InfoClient() != nullptr;
  AppContext& app = frame_.Context().App();
  TNormalClnt* client = AsNormalClient(app.InfoClient());
  links.useDispatcher = client && client->UseDispatcher;
  // Looks the client up again when it runs instead of keeping the pointer from above, since the
  // client may have changed while the dialog was open. Without one, nothing is queued.
  links.queueChange = [&app](std::string_view password) {
    if (TNormalClnt* c = AsNormalClient(app.InfoClient())) c->QueueChangePassword(password);
  };
  ChangeQuotePassword(frame_.Widget(), frame_.Context().App(), frame_.Context().input, links);
}

void ToolCommands::ScreenCapture() { RunScreenCapture(frame_.Widget(), frame_.Context().input); }

void ToolCommands::UserInfo() {
  TAboutBox box(frame_.Widget());
  box.LoggedIn = frame_.Connection().LinkState() != 0;
  const QuoteAccount& account = frame_.Context().App().Account();
  // Copies as many bytes as the box's field holds, so the account's userName must be at least that
  // large.
  std::memcpy(box.UserName, account.user.userName, sizeof box.UserName);
  box.ExpiryDate = account.rightsDate;
  // Comes after the fields above are filled, so that Prepare can work from them.
  box.Prepare();
  RunModal(frame_.Context().input, box);
}

void ToolCommands::About() {
  Trighrbox box(frame_.Widget(), kZentermVersion);
  RunModal(frame_.Context().input, box);
}

void ToolCommands::PeriodOrder() { RunCycleOrderDialog(frame_.Widget(), frame_.Context().App().Settings(), frame_.Context().input); }

void ToolCommands::HotKeys() {
  RunHotkeyDialog(frame_.Widget(), frame_.Context().App().Settings(), frame_.Context().input, &frame_);
}

void ToolCommands::News() { frame_.ExecCommand(44); }

void ToolCommands::Background() { frame_.ExecCommand(46); }

void ToolCommands::InfoMines() {
  if (TMultiViewChild* pane = host_.Active()) pane->ViewCommand(kCmdOpenInfoMines, STKPTR(0, 0, 0), 0, 0);
}

void ToolCommands::HotkeyHelp() {
  // hotkeyHelp_ carries the open window from one call to the next. As a QPointer it becomes null
  // by itself when the window is destroyed.
  ToggleHotkeyHelp(hotkeyHelp_, frame_.Widget(), frame_.Context().App().Settings(), frame_.Context().input, &frame_);
}

void ToolCommands::OnlineSupport() {
  // Posted rather than sent, so the command returns before the frame handles the message.
  if (frame_.Handle()) plat::PostMessage(frame_.Handle(), WM_SHOW_COMPANION, 0, 0);
}

// ---- Tools

void ToolCommands::ToolsMenuOpens() {
  // The item shows under the same condition that QuoteColumns needs in order to act: an active
  // report view.
  host_.Item("MenuItem145")->Visible = host_.ActiveOfKind(kViewReport) != nullptr;
  // Greyed while no block dialog is registered.
  host_.Item("MenuItem144")->Enabled = HasBlockManager(frame_.Context());
}

void ToolCommands::BlockSettings() { RunBlockManager(frame_.Context(), frame_.Handle()); }

void ToolCommands::QuoteColumns() {
  // A dynamic_cast of null gives null, so one test covers both a missing report view and one
  // without ReportViewOps.
  if (auto* list = dynamic_cast<ReportViewOps*>(host_.ActiveOfKind(kViewReport))) list->EditColumns();
}

// ---- Alarms

void ToolCommands::SetAlarmsOn(bool on) {
  // Flag and menu tick change together here. ToggleAlarms and AskAlarmsOn both go through this
  // method to keep them equal.
  frame_.menu.alarmsOn = on;
  host_.Item("O1")->Checked = on;
}

void ToolCommands::ToggleAlarms() { SetAlarmsOn(!frame_.menu.alarmsOn); }

// Returns no answer: AlarmSettings and AlarmList open their window after a No as well, with the
// alarms still off.
void ToolCommands::AskAlarmsOn() {
  if (frame_.menu.alarmsOn) return;
  if (plat::MessageBox(frame_.Handle(), "预警功能已禁用。要启用吗?  ", "确认",
                       plat::MB_TOPMOST | plat::MB_ICONQUESTION | plat::MB_YESNO) == plat::IDYES) {
    SetAlarmsOn(true);
  }
}

void ToolCommands::AlarmSettings() {
  AskAlarmsOn();
  if (env_.alarms) env_.alarms->ShowAlarmSettings();
}

void ToolCommands::AlarmList() {
  AskAlarmsOn();
  if (env_.alarms) env_.alarms->ShowAlarmWindow();
}

// ---- Trading and exit

void ToolCommands::TradingItem() {
  TToolBar* bar = host_.ToolBar1();
  if (!bar) return;
  TToolButton* button = bar->Find("ToolButton17");
  // Flips the button first, because TradingButton reads the wanted state from it. "ToolButton17"
  // must exist on the bar, as the result of Find is used unchecked.
  bar->SetButtonDown(button, !button->Down);
  TradingButton();
}

void ToolCommands::TradingButton() {
  TToolBar* bar = host_.ToolBar1();
  // With a tool bar the button decides. Without one the state kept in the menu is applied again,
  // so the panel and the tick stay as they were last set.
  const bool down = bar ? bar->Find("ToolButton17")->Down : frame_.menu.tradeButtonDown;
  frame_.menu.tradeButtonDown = down;
  host_.Item("N37")->Checked = down;
  ITradingPanel* trading = env_.trading;
  if (!trading) return;
  if (down) {
    trading->ShowPanel(true);
    return;
  }
  // The layout is kept for the investor of the last login while the panel is hidden.
  if (auto* close = dynamic_cast<TradingCloseOps*>(trading)) {
    // The layout is read before ShowPanel(false), as it is saved only while it still reports the
    // panel visible. With no investor there is no key to save it under, so nothing is written.
    const std::string investor = trading->InvestorId();
    const TradePanelLayout layout = close->PanelLayout();
    if (!investor.empty() && layout.visible) SaveTradePanelLayout(frame_.Context().App().Settings(), investor, layout);
  }
  trading->ShowPanel(false);
  // Gives the keyboard to the page, so that the focus does not stay with the hidden panel.
  if (TMultiViewMain* page = host_.Page()) plat::SetFocus(page->Handle());
}

void ToolCommands::Exit() {
  // Sends the same command as Close in the window's system menu, so leaving by the menu takes the
  // same route. Being posted, it is handled after this menu handler has returned.
  if (frame_.Handle()) plat::PostMessage(frame_.Handle(), plat::WM_SYSCOMMAND, plat::SC_CLOSE, 0);
}

}  // namespace zenterm
