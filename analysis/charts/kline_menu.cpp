// The K-line view's menu commands: the overlay and main-chart axes, axis reversal of the sub
// charts, indicator parameters and reference lines, the instrument picker of overlays and the
// spread, and the drawing palette.
#include <algorithm>

#include "analysis/charts/line_object.h"
#include "analysis/charts/tech_form_paint.h"
#include "analysis/core/user_settings.h"
#include "analysis/core/zen_messages.h"
#include "analysis/formula/dialogs/index_manager_dialog.h"
#include "analysis/formula/dialogs/index_param_dialog.h"
#include "analysis/formula/dialogs/ref_line_dialog.h"
#include "analysis/formula/user_params.h"
#include "analysis/shell/alarm_windows.h"
#include "analysis/shell/page_frame.h"
#include "analysis/shell/shell_globals.h"
#include "platform/menu.h"
#include "platform/messages.h"
#include "platform/msgwindow.h"
#include "platform/modal_form.h"
#include "platform/msgbox.h"
#include "platform/profile.h"
#include "platform/text.h"
#include "platform/vkeys.h"

namespace zenterm {
namespace {

// One instrument picker for the whole program: a second chart's command waits for none.
bool pickerOpen = false;

// Raises the dialog key lock while a chart dialog has the keyboard.
class DialogKeyLock {
 public:
  DialogKeyLock() { ModalInputActive = 1; }
  ~DialogKeyLock() { ModalInputActive = 0; }
};

// New panes get these indicators, by pane index.
constexpr const char* kDefaultPaneIndexes[kMaxKLinePanes] = {"K", "VOL", "MACD", "AMOUNT", "RSI", "DMA"};

void Info(plat::HWND owner, const char* text) {
  plat::MessageBox(owner, text, "提示", plat::MB_OK | plat::MB_ICONINFORMATION | plat::MB_TOPMOST);
}

}  // namespace

KLineMenuOps::Overlay TTechForm::OverlayState() const {
  Overlay o;
  o.present = data_.overlays != nullptr;
  o.count = SpreadOn() ? 0 : OverlayCount(data_.overlays.get());
  o.relative = data_.overlays && data_.overlays->Mode != 0;
  return o;
}

bool TTechForm::AxisReversed() const { return state_.reversalOn; }
bool TTechForm::SubChartsReversed() const { return KLineChartSettings().ReverseSub; }

void TTechForm::R1Click(int tag) {
  if (!data_.overlays || SpreadOn()) return;
  const std::uint8_t wanted = tag == 0 ? 1 : 0;   // 相对坐标: each overlay on its own scale
  if (data_.overlays->Mode == wanted) return;
  for (COverlappedStock* n = data_.overlays.get(); n; n = n->Next.get()) n->Mode = wanted;
  state_.overlayRelative = wanted != 0;
  Repaint();
}

void TTechForm::V1Click(int tag) {
  state_.scaleKind = static_cast<std::uint8_t>(std::clamp(tag, 0, 2));
  static constexpr const char* kFrameItems[] = {"V1", "P1", "L2"};
  if (PageFrame* frame = GetPageFrame()) frame->MarkChartAxis(kFrameItems[state_.scaleKind]);
  Repaint();
}

void TTechForm::N37Click() {
  state_.reversalOn = !state_.reversalOn;
  Repaint();
}

void TTechForm::N39Click() {
  ChartSettings& cs = KLineChartSettings();
  cs.ReverseSub = !cs.ReverseSub;
  plat::IniWriteString(UserFile("SETTING.INI"), "PARAMETER", "ReverseSub", cs.ReverseSub ? "1" : "0");
  if (!state_.reversalOn && cs.ReverseSub) {
    if (plat::MessageBox(Handle(), "坐标反转尚未启用。是否现在启用？  ", "提示",
                         plat::MB_YESNO | plat::MB_ICONQUESTION | plat::MB_TOPMOST) == plat::IDYES)
      N37Click();
  } else if (state_.reversalOn) {
    Repaint();
  }
}

CZkIndex* TTechForm::CommandTarget() const {
  CZkIndex* main = panes_.primary[0].get();
  if (main && main->Selected) return main;
  if (main && data_.overlays && !SpreadOn())
    for (COverlappedStock* n = data_.overlays.get(); n; n = n->Next.get())
      if (n->Index && n->Index->Selected) return main;
  if (main && !data_.overlays)
    for (CZkIndex* x = main->Next.get(); x; x = x->Next.get())
      if (x->Selected) return x;
  for (int p = 1; p < PaneCount(); ++p)
    for (CZkIndex* x = panes_.primary[p].get(); x; x = x->Next.get())
      if (x->Selected) return x;
  return nullptr;
}

void TTechForm::F1Click() {
  CZkIndex* main = panes_.primary[0].get();
  if (main && main->Selected && SpreadOn()) {
    Info(Handle(), "套利分析的公式不可修改。  ");
    return;
  }
  CZkIndex* target = CommandTarget();
  if (!target) {
    Info(Handle(), "请先选中要修改的指标。  ");
    return;
  }
  if (IsNamed(*target, {"K", "TWR", "BAR", "OX"})) {
    plat::MessageBox(Handle(), FormatIndexText("指标 %s 不可修改。  ", NameOf(*target)).c_str(), "提示",
                     plat::MB_OK | plat::MB_ICONWARNING | plat::MB_TOPMOST);
    return;
  }
  PageFrame* frame = GetPageFrame();
  if (!frame) return;
  DialogKeyLock lock;
  (void)frame->ModifyIndexFormula(Handle(), plat::FieldToString(target->Name, sizeof target->Name));
}

void TTechForm::N3Click() {
  CZkIndex* main = panes_.primary[0].get();
  if (main && main->Selected && SpreadOn()) {
    Info(Handle(), "套利分析无需设置参数。  ");
    return;
  }
  CZkIndex* target = CommandTarget();
  if (!target) {
    Info(Handle(), "请先选中要修改参数的指标。  ");
    return;
  }
  std::vector<std::string> texts;
  bool allPeriods = false;
  {
    TIndexParamDlg dialog(*target, this, static_cast<std::int8_t>(Cycle()));
    DialogKeyLock lock;
    if (plat::ShowModalForm(dialog) != plat::mrOk) return;
    texts = dialog.ParamTexts();
    allPeriods = dialog.AllPeriods();
  }
  ApplyIndexParams(*target, texts, allPeriods);
}

void TTechForm::ApplyIndexParams(CZkIndex& target, const std::vector<std::string>& texts, bool allPeriods) {
  const bool changed = ApplyParamTexts(target, texts);
  if (!changed && !allPeriods) return;
  if (indexes_.library) (void)SaveUserParams(target, allPeriods ? 0 : Cycle(), *indexes_.library, UserParamFilePath());
  if (&target == panes_.primary[0].get() && data_.overlays && !SpreadOn()) {
    for (COverlappedStock* n = data_.overlays.get(); n; n = n->Next.get()) {
      if (!n->Index) continue;
      for (std::uint32_t i = 0; i < target.ParamCount && i < n->Index->ParamCount; ++i)
        n->Index->Params[i].Value = target.Params[i].Value;
      CalcOverlayIndex(*this, *n, false);
    }
  }
  CalcOwnIndex(*this, target, false, false);
  Repaint();
  if (PageFrame* frame = GetPageFrame())
    plat::PostMessage(frame->FrameHandle(), WM_INDEX_PARAM_CHANGED, reinterpret_cast<plat::WPARAM>(Handle()),
                      allPeriods ? 0 : Cycle());
}

void TTechForm::R3Click() {
  CZkIndex* main = panes_.primary[0].get();
  if (!main) return;
  {
    TIndexRefLineDlg dialog(*main, this);
    DialogKeyLock lock;
    if (plat::ShowModalForm(dialog) != plat::mrOk) return;
  }
  Repaint();
  lineFiles_->SaveRefLines();
}

void TTechForm::N29Click() {
  if (pickerOpen) return;
  InstrumentPicker* picker = ActivePicker();
  if (!picker) {
    // Without a picker the command ends an overlay that runs.
    if (!data_.overlays || SpreadOn()) return;
    RemoveOverlays();
    LoadBars(false, false, 2);
    Repaint();
    return;
  }
  pickerOpen = true;
  PickOptions options;
  options.market = attributes.stock.market;
  options.relative = state_.overlayRelative;
  const std::optional<STKPTR> stock = picker->PickWithOptions(this, 1, options);
  pickerOpen = false;
  if (stock) AddOverlay(*stock, options.relative, true);
}

void TTechForm::N20Click() {
  if (pickerOpen) return;
  InstrumentPicker* picker = ActivePicker();
  if (!picker) {
    if (!SpreadOn()) return;
    RemoveOverlays();
    LoadBars(false, false, 2);
    RecalcIndexes(nullptr, false);
    Repaint();
    return;
  }
  pickerOpen = true;
  PickOptions options;   // a picker without the option panels: the closes' difference (D1 - D2)
  options.market = attributes.stock.market;
  const std::optional<STKPTR> stock = picker->PickWithOptions(this, 2, options);
  pickerOpen = false;
  if (stock) StartArbitrage(*stock, options.dataItem, options.spreadType, true);
}

void TTechForm::PanelToggled() {
  if (Handle()) FormResize();
}

void TTechForm::NLineClick() {
  if (PageFrame* frame = GetPageFrame()) frame->ToggleDrawingPalette();
}

void TTechForm::N30Click() {
  if (PageFrame* frame = GetPageFrame()) frame->RunIndexManager();
}

void TTechForm::RunMenuCommand(KLineMenuCommand command, int arg) {
  using C = KLineMenuCommand;
  switch (command) {
    case C::kOverlay: N29Click(); break;
    case C::kOverlayAxis: R1Click(arg); break;
    case C::kSpread: N20Click(); break;
    case C::kLineTools: NLineClick(); break;
    case C::kExRights: N25Click(static_cast<ExRightsItem>(arg)); break;
    case C::kMainScale: V1Click(arg); break;
    case C::kReversal: N37Click(); break;
    case C::kReverseSub: N39Click(); break;
    case C::kEraseIndex: EraseIdxClick(); break;
    case C::kIndexParams: N3Click(); break;
    case C::kReferenceLines: R3Click(); break;
    case C::kIndexManager: N30Click(); break;
    case C::kPeriod: SetCycle(arg); break;
    case C::kPaneCount: N7Click(arg); break;
    case C::kProperties: NPropertyClick(); break;
    case C::kDeleteLine: DelLineClick(); break;
    case C::kDeleteAllLines: A1Click(); break;
    case C::kLineProperties: N35Click(); break;
    case C::kDeleteIndex: DeleteSelected(); break;
    case C::kEditFormula: F1Click(); break;
  }
}

void TTechForm::SelectLibraryIndex(const std::string& gbkName) { SelectIndex(gbkName.c_str(), true); }

namespace {

// The checks of the chart's items when its menu opens.
KLineMenuState MenuStateOf(const TTechForm& view) {
  KLineMenuState s;
  s.cycle = view.Cycle();
  s.paneCount = view.PaneCount();
  s.tableShown = view.State().barTableShown;
  s.spread = view.SpreadOn();
  s.overlaid = view.Data().overlays && !s.spread;
  s.relativeAxis = view.Data().overlays && view.Data().overlays->Mode != 0;
  s.scaleKind = view.State().scaleKind;
  s.reversal = view.State().reversalOn;
  s.exRights = static_cast<int>(view.State().exRights);
  const CZkIndex* selected = nullptr;
  for (int p = 0; p < view.PaneCount() && p < kMaxKLinePanes && !selected; ++p)
    for (const CZkIndex* x = view.Panes().primary[p].get(); x && !selected; x = x->Next.get())
      if (x->Selected) selected = x;
  // The main indicator itself cannot be deleted.
  s.erasable = selected && selected != view.Panes().primary[0].get();
  return s;
}

}  // namespace

void TTechForm::PopupContextMenu(int x, int y) {
  plat::POINT at{x, y};
  plat::ScreenToClient(Handle(), at);
  for (std::size_t i = 0; i < lines_.lines.size(); ++i) {
    if (!lines_.lines[i] || lines_.lines[i]->HitTest(at) < 0) continue;
    pointer_.menuLine = static_cast<int>(i);
    if (QMenu* menu = menus_.LineMenu()) plat::ExecPopupMenu(menu, QPoint(x, y));
    return;
  }
  if (CommandTarget()) {
    if (QMenu* menu = menus_.IndexMenu()) plat::ExecPopupMenu(menu, QPoint(x, y));
    return;
  }
  menus_.Prepare(MenuStateOf(*this));
  TechFormBase::PopupContextMenu(x, y);
}

void TTechForm::EraseIdxClick() {
  plat::PostMessage(Handle(), plat::WM_KEYDOWN, plat::VK_DELETE, 0);
  plat::PostMessage(Handle(), plat::WM_KEYUP, plat::VK_DELETE, 0);
}

void TTechForm::N7Click(int count) {
  const bool fewer = count < PaneCount();
  ChangeKLinePaneCount(*this, count, kDefaultPaneIndexes);
  if (fewer) lineFiles_->Save();
  menus_.CheckPaneCount(PaneCount());
}

}  // namespace zenterm
