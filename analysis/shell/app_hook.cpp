// TMFrame::AppMessage: the application-wide hook every queued message of the GUI thread passes
// before its window. It gives the client its keyboard: hot keys from anywhere, typing that opens
// the keyboard wizard, order entry keys in the trading panel, the wheel as paging keys, the
// floating trading panel that hides itself, full screen and no screen saver.
#include <QAbstractSpinBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

#include "analysis/core/hotkeys.h"
#include "analysis/core/user_settings.h"
#include "analysis/core/zen_messages.h"
#include "analysis/shell/command_views.h"
#include "analysis/shell/main_frame.h"
#include "analysis/shell/multi_view_child.h"
#include "analysis/shell/multi_view_main.h"
#include "analysis/shell/shell_context.h"
#include "analysis/shell/trading_keys.h"
#include "analysis/shell/view_navigation.h"
#include "platform/keystate.h"
#include "platform/messages.h"
#include "platform/msgwindow.h"
#include "platform/vkeys.h"

namespace zenterm {

namespace {

constexpr plat::UINT kEmGetLineCount = 0x00BA;
constexpr plat::WPARAM kScScreenSave = 0xF140;
// Property bits of a quote list: the wheel pages (bit 7) or steps the instrument (bit 8).
constexpr std::uint32_t kWheelProperty = 0x180;
// Flag-word bits of a chart: the trade-detail list or the price-volume distribution is shown.
constexpr std::uint32_t kChartSidePanels = 0x6;

// An edit control answers EM_GETLINECOUNT; the native editors of the controls are Qt's own.
bool IsEditWindow(plat::HWND hwnd) {
  if (!hwnd) return false;
  if (plat::SendMessage(hwnd, kEmGetLineCount, 0, 0) >= 1) return true;
  QWidget* w = plat::WidgetOf(hwnd);
  return qobject_cast<QLineEdit*>(w) || qobject_cast<QTextEdit*>(w) || qobject_cast<QPlainTextEdit*>(w) ||
         qobject_cast<QAbstractSpinBox*>(w);
}

bool Inside(plat::HWND parent, plat::HWND hwnd) {
  return parent && hwnd && (hwnd == parent || plat::IsChild(parent, hwnd));
}

bool InTradingPanel(const TMFrame& frame, plat::HWND hwnd) {
  const ITradingKeys* trading = frame.TradingKeys();
  return trading && Inside(trading->Control(TradeCtl::Panel7), hwnd);
}

TMultiViewChild* ActivePane(const TMFrame& frame) {
  TMultiViewMain* page = frame.Page();
  return page ? page->activePane : nullptr;
}

// A shell dialog run modally, or any box or dialog the platform runs, has the keyboard: its keys
// are its own (Enter and Esc answer it) and no hot key starts anything behind it.
bool ModalInput(const TMFrame& frame) { return frame.Context().input.modal || plat::ModalDepth() > 0; }

bool RunHotKey(TMFrame& frame, plat::MSG& msg) {
  const int command = MatchHotKey(frame.Context().App().Settings(), static_cast<int>(msg.wParam));
  if (command == 0) return false;
  frame.ExecCommand(static_cast<std::int8_t>(command));
  msg.wParam = 0;
  return true;
}

void OnKeyDown(TMFrame& frame, plat::MSG& msg, bool& handled) {
  if (ModalInput(frame)) return;
  const plat::HWND focus = plat::GetFocus();
  if (ITradingKeys* trading = frame.TradingKeys()) TradingPanelKeys(*trading, msg, focus);
  // Function keys work even while an edit has the focus.
  if (msg.wParam >= plat::VK_F1 && msg.wParam <= plat::VK_F12) RunHotKey(frame, msg);
  handled = msg.wParam == 0;
  if (handled) {
    ISmartKB* wizard = frame.Env().smartKB;
    if (wizard && wizard->Visible()) plat::SendMessage(wizard->Handle(), plat::WM_CLOSE, 0, 0);
    return;
  }
  if (IsEditWindow(focus) || InTradingPanel(frame, focus)) return;
  handled = RunHotKey(frame, msg);
}

// The wizard's instrument for the page; false when the message is to stay unhandled.
bool ShowWizardInstrument(TMFrame& frame, ISmartKB& wizard, int kind) {
  const STKPTR stock = wizard.Instrument();
  if (IInfoDialogs* dialogs = frame.InfoDialogs(); dialogs && dialogs->PickerChoose(stock)) return true;
  TMultiViewMain* page = frame.Page();
  TMultiViewChild* active = page ? page->activePane : nullptr;
  if (kind == kViewTrend || kind == kViewKLine || kind == kViewF10 || kind == kViewNotes) {
    if (!active) return false;
    active->attributes.currentBlock = stock.market;
    active->ViewCommand(kCmdShowStock, stock, stock.market, 0);
    if (active->IsChartKind()) {
      plat::SendMessage(frame.Handle(), WM_LINK_CHARTS, 0, static_cast<plat::LPARAM>(active->Handle()));
    }
    return false;
  }
  VIEW_ATTR_12& attr = wizard.Attributes();
  if (!InitViewAttr(frame.Context(), frame.menu.trendFirst ? kViewTrend : kViewKLine, &attr)) return false;
  attr.stock.Set(stock);
  attr.currentBlock = stock.market;
  if (!page) return true;
  page->ShowInLinkedPanes(&attr, page->zoomedPane != nullptr);
  bool reused = false;
  TMultiViewChild* pane = BringUpView(*page, attr, false, nullptr, reused);
  MatchTickPreference(pane, reused, frame.menu.tickFirst);
  return true;
}

// Opens the wizard with the typed character and acts on the choice; false when the message is to
// stay unhandled.
bool RunKeyboardWizard(TMFrame& frame, ISmartKB& wizard, const plat::MSG& msg) {
  plat::RECT outer{};
  plat::GetWindowRect(frame.Handle(), outer);
  wizard.MoveTo(outer.left + outer.Width() - wizard.Width() - 3, outer.top + outer.Height() - wizard.Height() - 19);
  wizard.ClearEdit();
  plat::PostMessage(wizard.EditBox(), plat::WM_CHAR, msg.wParam, msg.lParam);
  TMultiViewChild* active = ActivePane(frame);
  const int kind = active ? active->ViewKind() : kViewEmpty;
  wizard.SetViewKind(kind);
  InputState& input = frame.Context().input;
  input.modal = 1;
  wizard.ShowModal();
  input.modal = 0;
  if (!wizard.Chosen()) return true;

  switch (wizard.ChoiceKind()) {
    case ISmartKB::Choice::kInstrument:
      return ShowWizardInstrument(frame, wizard, kind);
    case ISmartKB::Choice::kIndicator:
      active = ActivePane(frame);
      if (active && active->ViewKind() == kViewKLine) {
        if (auto* kline = TechOpsOf(active)) kline->SelectIndex(wizard.IndexName());
      }
      return true;
    case ISmartKB::Choice::kPage:
      if (IShellCommands* commands = frame.Commands()) {
        commands->SetPageNumber(wizard.PageNumber());
        commands->OpenPageClick();
      }
      return true;
    case ISmartKB::Choice::kCommand: {
      const int row = wizard.HotkeyRow();
      if (row >= 0 && row < kHotkeyCommands) frame.ExecCommand(static_cast<std::int8_t>(frame.Context().App().Settings().hotkeys[row].command));
      return true;
    }
    default:
      return true;
  }
}

void OnChar(TMFrame& frame, const plat::MSG& msg, bool& handled) {
  if (ModalInput(frame)) return;
  const plat::HWND focus = plat::GetFocus();
  if (IsEditWindow(focus) || InTradingPanel(frame, focus)) return;
  const plat::WPARAM ch = msg.wParam;
  if (ch >= 1 && ch <= 26 && plat::IsKeyDown(plat::VK_CONTROL)) return;
  if (ch == '\r' || ch == 27) {
    handled = true;
    return;
  }
  if (ch == ' ') return;
  ISmartKB* wizard = frame.Env().smartKB;
  if (!wizard || wizard->Visible()) return;
  handled = RunKeyboardWizard(frame, *wizard, msg);
}

void OnSysCommand(TMFrame& frame, const plat::MSG& msg, bool& handled) {
  const plat::WPARAM command = msg.wParam & 0xFFF0;
  if (command == kScScreenSave) {
    handled = true;
    return;
  }
  if (command != plat::SC_MINIMIZE && command != plat::SC_MAXIMIZE && command != plat::SC_RESTORE) return;
  IShellCommands* commands = frame.Commands();
  if (commands && commands->FullScreen()) commands->ToggleFullScreen();
  const plat::HWND hwnd = frame.Handle();
  const std::intptr_t style = plat::GetWindowLong(hwnd, plat::GWL_STYLE);
  if (command == plat::SC_RESTORE && plat::IsWindowVisible(hwnd)) {
    plat::SetWindowLong(hwnd, plat::GWL_STYLE, style | plat::WS_THICKFRAME);
  } else if (command == plat::SC_MAXIMIZE) {
    plat::SetWindowLong(hwnd, plat::GWL_STYLE, style & ~static_cast<std::intptr_t>(plat::WS_THICKFRAME));
  }
}

// Charts erase their cross-hair when the mouse is over another window.
void OnMouseMove(const TMFrame& frame, const plat::MSG& msg) {
  TMultiViewMain* page = frame.Page();
  if (!page) return;
  for (int i = page->panes.GetCount() - 1; i >= 0; --i) {
    const plat::HWND pane = page->panes.GetAt(i)->Handle();
    if (pane != msg.hwnd) plat::PostMessage(pane, plat::WM_NCMOUSEMOVE, 0, 0);
  }
}

// A click elsewhere in the frame hides the floating trading panel.
void OnButtonDown(const TMFrame& frame, const plat::MSG& msg) {
  ITradingKeys* trading = frame.TradingKeys();
  if (!trading || !trading->FloatUIAutoHide() || trading->Docked()) return;
  const plat::HWND panel = trading->Control(TradeCtl::Panel7);
  if (!panel || !plat::IsWindowVisible(panel)) return;
  if (Inside(frame.Handle(), msg.hwnd) && !Inside(panel, msg.hwnd)) trading->OnTradeMinimizeClick();
}

void PostKeyPress(plat::HWND hwnd, int vk) {
  plat::PostMessage(hwnd, plat::WM_KEYDOWN, static_cast<plat::WPARAM>(vk), 0);
  plat::PostMessage(hwnd, plat::WM_KEYUP, static_cast<plat::WPARAM>(vk), 0);
}

void OnMouseWheel(const TMFrame& frame, const plat::MSG& msg, bool& handled) {
  if (plat::GetActiveWindow() != frame.Handle() || InTradingPanel(frame, plat::GetFocus())) return;
  TMultiViewChild* active = ActivePane(frame);
  if (!active) return;
  const bool up = static_cast<std::int16_t>(plat::HIWORD(msg.wParam)) > 0;
  if (active->IsChartKind()) {
    // The side lists scroll with the wheel themselves.
    if (auto* chart = dynamic_cast<DrawViewOps*>(active)) {
      if (chart->InfoListScrolling() || (chart->FlagWord() & kChartSidePanels)) return;
    }
    PostKeyPress(active->Handle(), up ? plat::VK_PRIOR : plat::VK_NEXT);
    handled = true;
  } else if (active->ViewKind() == kViewReport) {
    const bool paging = (active->attributes.property & kWheelProperty) != 0;
    auto* report = dynamic_cast<ReportViewOps*>(active);
    const plat::HWND grid = report && report->GridWindow() ? report->GridWindow() : active->Handle();
    PostKeyPress(grid, paging ? (up ? plat::VK_PRIOR : plat::VK_NEXT) : (up ? plat::VK_UP : plat::VK_DOWN));
    handled = true;
  }
}

}  // namespace

void TMFrame::AppMessage(plat::MSG& msg, bool& handled) {
  switch (msg.message) {
    case plat::WM_KEYDOWN:
      OnKeyDown(*this, msg, handled);
      break;
    case plat::WM_CHAR:
      OnChar(*this, msg, handled);
      break;
    case plat::WM_SYSKEYDOWN:
      if (!ModalInput(*this)) handled = RunHotKey(*this, msg);
      break;
    case plat::WM_SYSCOMMAND:
      OnSysCommand(*this, msg, handled);
      break;
    case plat::WM_MOUSEMOVE:
      OnMouseMove(*this, msg);
      break;
    case plat::WM_LBUTTONDOWN:
    case plat::WM_RBUTTONDOWN:
    case plat::WM_MBUTTONDOWN:
      OnButtonDown(*this, msg);
      break;
    case plat::WM_MOUSEWHEEL:
      OnMouseWheel(*this, msg, handled);
      break;
    default:
      break;
  }
}

void TMFrame::InstallAppMessageHook() {
  if (hookInstalled_) return;
  previousHook_ = plat::SetPreDispatchHook([this](plat::MSG& msg) {
    bool handled = false;
    AppMessage(msg, handled);
    return handled;
  });
  hookInstalled_ = true;
}

}  // namespace zenterm
