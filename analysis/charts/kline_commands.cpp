/*
 * Carries out the K-line chart's menu commands by changing the bar, pane and view state it shares
 * with the view, then asking the host to reload, recalculate or repaint. Run maps a menu command
 * to a method, and the frame reaches many of the same methods through the two interfaces. Overlays
 * and the spread share one chain, data_.overlays, so methods that touch it ask SpreadOn which of
 * the two it holds. State is set before the host is called, because the host's work depends on it.
 */
#include "analysis/charts/kline_commands.h"

#include <algorithm>

#include "analysis/charts/kline_bar_data.h"
#include "analysis/charts/kline_overlay.h"
#include "analysis/charts/kline_period.h"
#include "analysis/charts/kline_panes.h"
#include "analysis/charts/kline_view_state.h"
#include "analysis/controls/xp_edits.h"
#include "analysis/core/user_settings.h"
#include "analysis/core/zen_messages.h"
#include "analysis/formula/dialogs/index_manager_dialog.h"
#include "analysis/formula/dialogs/index_param_dialog.h"
#include "analysis/formula/dialogs/ref_line_dialog.h"
#include "analysis/formula/indicator.h"
#include "analysis/formula/user_params.h"
#include "analysis/shell/alarm_windows.h"
#include "analysis/shell/chart_shared.h"
#include "analysis/shell/page_frame.h"
#include "analysis/shell/shell_dialogs.h"
#include "platform/messages.h"
#include "platform/modal_form.h"
#include "platform/msgbox.h"
#include "platform/profile.h"
#include "platform/text.h"

namespace zenterm {
namespace {

// Raises the dialog key lock while a chart dialog has the keyboard.
class DialogKeyLock {
 public:
  // Tied to a scope, so the early return after a cancelled dialog lowers the flag too. The
  // destructor writes 0 and not the earlier value, so two locks on one InputState must not be
  // nested.
  explicit DialogKeyLock(InputState& input) : input_(input) { input_.modal = 1; }
  ~DialogKeyLock() { input_.modal = 0; }
  // A copy would lower the flag when it is destroyed, while the first lock's dialog may still be
  // running.
  DialogKeyLock(const DialogKeyLock&) = delete;
  DialogKeyLock& operator=(const DialogKeyLock&) = delete;

 private:
  InputState& input_;
};

void Info(plat::HWND owner, const char* text) {
  plat::MessageBox(owner, text, "提示", plat::MB_OK | plat::MB_ICONINFORMATION | plat::MB_TOPMOST);
}

}  // namespace

// A spread is a chain whose head has no Index of its own. An empty chain counts as neither spread
// nor overlay.
bool KLineCommands::SpreadOn() const { return data_.overlays && !data_.overlays->Index; }

// True means the command belongs here, even when its method found nothing to do, such as no
// selected indicator. Only the overlay axis, ex-rights, main scale and period commands use arg.
bool KLineCommands::Run(KLineMenuCommand command, int arg) {
  using C = KLineMenuCommand;
  switch (command) {
    case C::kOverlay: OverlayInstrument(); return true;
    case C::kOverlayAxis: SetOverlayAxis(arg); return true;
    case C::kSpread: AnalyseSpread(); return true;
    case C::kLineTools: ToggleLineTools(); return true;
    // The cast is unchecked, but ChooseExRights takes any value other than kForward and kBackward
    // as no adjustment.
    case C::kExRights: ChooseExRights(static_cast<ExRightsItem>(arg)); return true;
    case C::kMainScale: SetMainScale(arg); return true;
    case C::kReversal: ReverseAxis(); return true;
    case C::kReverseSub: ReverseSubCharts(); return true;
    case C::kIndexParams: EditIndexParams(); return true;
    case C::kReferenceLines: EditReferenceLines(); return true;
    case C::kIndexManager: ManageIndicators(); return true;
    case C::kEditFormula: EditFormula(); return true;
    case C::kPeriod: SetCycle(arg); return true;
    case C::kEraseIndex: EraseIndex(); return true;
    case C::kDeleteLine: DeleteMenuLine(); return true;
    case C::kDeleteAllLines: ConfirmDeleteAllLines(); return true;
    case C::kLineProperties: EditLineProperties(); return true;
    case C::kDeleteIndex: DeleteSelected(); return true;
    default: return false;
  }
}

void KLineCommands::SetCycle(int code) {
  const bool minutes = code == kCycleAnyMin;
  // Codes other than the any-minutes one get the day key as well. That has no effect on the fixed
  // periods, since the key is written only for the two free-count codes.
  const char* key = minutes ? "LastAnyMin" : "LastAnyDay";
  const std::string ini = UserFile(host_.UserSettings(), "SETTING.INI");
  // The prompt goes in as a callback that yields the typed text, or nullopt when the dialog is
  // cancelled. The resulting choice is to keep everything, to set the period marks again, or to
  // switch with a count.
  const CycleChoice choice = ChooseCycle(host_.Cycle(), code, [&]() -> std::optional<std::string> {
    TInputTextDlg prompt(host_.Window());
    prompt.Prepare(minutes ? "任意分钟技术分析" : "任意天技术分析", minutes ? "请输入分钟数:" : "请输入天数:", std::nullopt,
                   0, 10);
    prompt.Edit->SetText(plat::IniGetString(ini, "PARAMETER", key, "1"));
    InputState& input = host_.Input();
    // The former flag value is put back afterwards, so a lock already held by a caller survives
    // this prompt.
    const std::uint8_t lock = input.modal;
    input.modal = 1;
    const int result = plat::ShowModalForm(prompt);
    input.modal = lock;
    if (result != plat::mrOk) return std::nullopt;
    return prompt.Text();
  });
  if (choice.kind == CycleChoice::kKeep) return;
  // The period does not change here; the marks are only set again from the one still in force.
  if (choice.kind == CycleChoice::kRestore) {
    CheckCycleMenus();
    return;
  }
  // Remembering the count makes it the default text of the next prompt; before any was stored the
  // prompt shows 1.
  if (code == kCycleAnyMin || code == kCycleAnyDay)
    plat::IniWriteString(ini, "PARAMETER", key, std::to_string(choice.count));
  // The switch has to come first, because CheckCycleMenus reads the period back from the host.
  host_.ApplyCycle(code, choice.count);
  CheckCycleMenus();
  host_.Repaint();
}

void KLineCommands::CheckCycleMenus() {
  // The chart's own items are checked from the period when its menu opens; the main window's
  // period item and button show the active pane's.
  const CycleControls* controls = FindCycleControls(host_.Cycle());
  // A period without an entry leaves the frame's marks as they were.
  if (!controls) return;
  if (PageFrame* frame = host_.Frame(); frame && host_.IsActive())
    frame->MarkChartPeriod(controls->frameItem, controls->frameButton);
}

bool KLineCommands::ExRightsChecked(ExRightsItem item) const {
  switch (item) {
    case ExRightsItem::kForward: return state_.exRights == ExRightsState::kForward;
    case ExRightsItem::kBackward: return state_.exRights == ExRightsState::kBackward;
    default: return state_.exRights == ExRightsState::kNone;
  }
}

void KLineCommands::ChooseExRights(ExRightsItem item) {
  const ExRightsState state = item == ExRightsItem::kForward    ? ExRightsState::kForward
                              : item == ExRightsItem::kBackward ? ExRightsState::kBackward
                                                                : ExRightsState::kNone;
  // Choosing the state already in force skips the costly reload. Otherwise the new state is stored
  // before ReloadBars, which loads for it.
  if (state == state_.exRights) return;
  state_.exRights = state;
  host_.ReloadBars(true);
  host_.Redraw();
}

void KLineCommands::EndOverlays(bool recalculate) {
  // The chain goes first so that the bars are loaded for a chart without it. Ending a spread
  // passes true for recalculate, ending overlays passes false.
  host_.RemoveOverlays();
  host_.ReloadBars(recalculate);
  host_.Repaint();
}

void KLineCommands::OverlayInstrument() {
  // The flag lives in the shared chart data, so while one picker is up a second request is
  // dropped, also from another chart sharing that data.
  if (host_.Charts().pickerOpen) return;
  InstrumentPicker* picker = host_.Picker();
  if (!picker) {
    // Without a picker the command works as an off switch for overlays; a running spread is left
    // alone.
    if (data_.overlays && !SpreadOn()) EndOverlays(false);
    return;
  }
  host_.Charts().pickerOpen = true;
  PickOptions options;
  options.market = host_.Market();
  options.relative = state_.overlayRelative;
  const std::optional<STKPTR> stock = picker->PickWithOptions(host_.Window(), 1, options);
  // Cleared before the result is looked at, so a cancelled pick does not block the next one.
  host_.Charts().pickerOpen = false;
  if (stock) host_.AddOverlay(*stock, options.relative);
}

void KLineCommands::AnalyseSpread() {
  if (host_.Charts().pickerOpen) return;
  InstrumentPicker* picker = host_.Picker();
  if (!picker) {
    // The counterpart of OverlayInstrument's off switch: only a spread is ended here, and ordinary
    // overlays stay.
    if (SpreadOn()) EndOverlays(true);
    return;
  }
  host_.Charts().pickerOpen = true;
  PickOptions options;   // a picker without the option panels: the closes' difference (D1 - D2)
  options.market = host_.Market();
  const std::optional<STKPTR> stock = picker->PickWithOptions(host_.Window(), 2, options);
  host_.Charts().pickerOpen = false;
  if (stock) host_.StartSpread(*stock, options.dataItem, options.spreadType);
}

void KLineCommands::ToggleLineTools() {
  if (PageFrame* frame = host_.Frame()) frame->ToggleDrawingPalette();
}

void KLineCommands::ManageIndicators() {
  if (PageFrame* frame = host_.Frame()) frame->RunIndexManager();
}

void KLineCommands::ReverseAxis() {
  state_.reversalOn = !state_.reversalOn;
  // Reversal only affects drawing, so a repaint is enough and no bars are reloaded.
  host_.Repaint();
}

KLineMenuOps::Overlay KLineCommands::OverlayState() const {
  Overlay o;
  // True for a spread as well as for overlays, while the count below is 0 for a spread. The head's
  // Mode can speak for the whole chain because SetOverlayAxis writes the same value to every node.
  o.present = data_.overlays != nullptr;
  o.count = SpreadOn() ? 0 : OverlayCount(data_.overlays.get());
  o.relative = data_.overlays && data_.overlays->Mode != 0;
  return o;
}

bool KLineCommands::AxisReversed() const { return state_.reversalOn; }
bool KLineCommands::SubChartsReversed() const { return host_.Charts().kline.ReverseSub; }

void KLineCommands::SetOverlayAxis(int tag) {
  if (!data_.overlays || SpreadOn()) return;
  // Tag 0 gives Mode 1, any other tag gives Mode 0.
  const std::uint8_t wanted = tag == 0 ? 1 : 0;   // 相对坐标: each overlay on its own scale
  if (data_.overlays->Mode == wanted) return;
  for (COverlappedStock* n = data_.overlays.get(); n; n = n->Next.get()) n->Mode = wanted;
  // Kept in the view state so that the next instrument picked starts with the same axis mode.
  state_.overlayRelative = wanted != 0;
  host_.Repaint();
}

void KLineCommands::SetMainScale(int tag) {
  // The clamp also keeps the index into kFrameItems in range: tag 7 becomes 2 and marks "L2", tag
  // -1 becomes 0 and marks "V1".
  state_.scaleKind = static_cast<std::uint8_t>(std::clamp(tag, 0, 2));
  static constexpr const char* kFrameItems[] = {"V1", "P1", "L2"};
  if (PageFrame* frame = host_.Frame()) frame->MarkChartAxis(kFrameItems[state_.scaleKind]);
  host_.Repaint();
}

void KLineCommands::ReverseSubCharts() {
  ChartSettings& cs = host_.Charts().kline;
  cs.ReverseSub = !cs.ReverseSub;
  plat::IniWriteString(UserFile(host_.UserSettings(), "SETTING.INI"), "PARAMETER", "ReverseSub", cs.ReverseSub ? "1" : "0");
  // With the axis not reversed, switching the option on asks whether to reverse it too, and
  // ReverseAxis then repaints. Switching it off in that state changes nothing on screen, so
  // nothing is repainted. With the axis reversed, either change needs a repaint.
  if (!state_.reversalOn && cs.ReverseSub) {
    if (plat::MessageBox(host_.Handle(), "坐标反转尚未启用。是否现在启用？  ", "提示",
                         plat::MB_YESNO | plat::MB_ICONQUESTION | plat::MB_TOPMOST) == plat::IDYES)
      ReverseAxis();
  } else if (state_.reversalOn) {
    host_.Repaint();
  }
}

// Looks for the selected indicator in a fixed order: the main one, the overlays, those chained
// behind the main one, then the sub panes from 1 up. The first match wins.
CZkIndex* KLineCommands::Target() const {
  CZkIndex* main = panes_.primary[0].get();
  if (main && main->Selected) return main;
  // A selected overlay answers with the main indicator, whose parameter values ApplyIndexParams
  // copies to the overlays.
  if (main && data_.overlays && !SpreadOn())
    for (COverlappedStock* n = data_.overlays.get(); n; n = n->Next.get())
      if (n->Index && n->Index->Selected) return main;
  // Indicators chained in the main pane are considered only when the chain of overlays or spread
  // is empty.
  if (main && !data_.overlays)
    for (CZkIndex* x = main->Next.get(); x; x = x->Next.get())
      if (x->Selected) return x;
  for (int p = 1; p < host_.PaneCount(); ++p)
    for (CZkIndex* x = panes_.primary[p].get(); x; x = x->Next.get())
      if (x->Selected) return x;
  return nullptr;
}

void KLineCommands::EditFormula() {
  CZkIndex* main = panes_.primary[0].get();
  // Checked before Target, which would return the selected main indicator and let the command go
  // on during a spread.
  if (main && main->Selected && SpreadOn()) {
    Info(host_.Handle(), "套利分析的公式不可修改。  ");
    return;
  }
  CZkIndex* target = Target();
  if (!target) {
    Info(host_.Handle(), "请先选中要修改的指标。  ");
    return;
  }
  // These four names are refused with a warning before the frame is asked for its editor.
  if (IsNamed(*target, {"K", "TWR", "BAR", "OX"})) {
    plat::MessageBox(host_.Handle(), FormatIndexText("指标 %s 不可修改。  ", NameOf(*target)).c_str(), "提示",
                     plat::MB_OK | plat::MB_ICONWARNING | plat::MB_TOPMOST);
    return;
  }
  PageFrame* frame = host_.Frame();
  if (!frame) return;
  DialogKeyLock lock(host_.Input());
  (void)frame->ModifyIndexFormula(host_.Handle(), plat::FieldToString(target->Name, sizeof target->Name));
}

void KLineCommands::EditIndexParams() {
  CZkIndex* main = panes_.primary[0].get();
  if (main && main->Selected && SpreadOn()) {
    Info(host_.Handle(), "套利分析无需设置参数。  ");
    return;
  }
  CZkIndex* target = Target();
  if (!target) {
    Info(host_.Handle(), "请先选中要修改参数的指标。  ");
    return;
  }
  std::vector<std::string> texts;
  bool allPeriods = false;
  {
    // The inner block ends the dialog and the key lock before the parameters are applied, so the
    // texts and the all-periods choice are copied out first.
    TIndexParamDlg dialog(*target, host_.Window(), static_cast<std::int8_t>(host_.Cycle()));
    DialogKeyLock lock(host_.Input());
    if (plat::ShowModalForm(dialog) != plat::mrOk) return;
    texts = dialog.ParamTexts();
    allPeriods = dialog.AllPeriods();
  }
  ApplyIndexParams(*target, texts, allPeriods);
}

void KLineCommands::ApplyIndexParams(CZkIndex& target, const std::vector<std::string>& texts, bool allPeriods) {
  const bool changed = ApplyParamTexts(target, texts);
  // Unchanged values still go on when all periods were chosen, since they then have to be stored
  // for every period and not just the current one.
  if (!changed && !allPeriods) return;
  const std::uint8_t cycle = host_.Cycle();
  if (const CZkIndexManager* library = host_.Library())
    (void)SaveUserParams(target, allPeriods ? 0 : cycle, *library, UserParamFilePath(host_.UserSettings()));
  if (&target == panes_.primary[0].get() && data_.overlays && !SpreadOn()) {
    for (COverlappedStock* n = data_.overlays.get(); n; n = n->Next.get()) {
      if (!n->Index) continue;
      // Bounded by the shorter list: with 3 parameters in the main indicator and 2 in the
      // overlay's, the first 2 values are copied. Each overlay is then recalculated with them.
      for (std::uint32_t i = 0; i < target.ParamCount && i < n->Index->ParamCount; ++i)
        n->Index->Params[i].Value = target.Params[i].Value;
      host_.CalcOverlayIndex(*n);
    }
  }
  host_.CalcIndex(target);
  host_.Repaint();
  if (PageFrame* frame = host_.Frame())
    plat::PostMessage(frame->FrameHandle(), WM_INDEX_PARAM_CHANGED, reinterpret_cast<plat::WPARAM>(host_.Handle()),
                      allPeriods ? 0 : cycle);
}

void KLineCommands::EditReferenceLines() {
  // Works on the main indicator whatever is selected, unlike the parameter and formula commands,
  // which go through Target.
  CZkIndex* main = panes_.primary[0].get();
  if (!main) return;
  {
    TIndexRefLineDlg dialog(*main, host_.Window());
    DialogKeyLock lock(host_.Input());
    if (plat::ShowModalForm(dialog) != plat::mrOk) return;
  }
  // Reference lines do not enter the calculation, so after OK they are only drawn and saved.
  host_.Repaint();
  host_.SaveRefLines();
}

}  // namespace zenterm
