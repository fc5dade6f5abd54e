// The K-line view's period switching, its ex-rights choice and the hot-key captions of its menu.
#include "analysis/charts/tech_form.h"
#include "analysis/controls/xp_edits.h"
#include "analysis/core/user_settings.h"
#include "analysis/shell/hotkey_captions.h"
#include "analysis/shell/page_frame.h"
#include "analysis/shell/shell_dialogs.h"
#include "analysis/shell/shell_globals.h"
#include "platform/modal_form.h"
#include "platform/profile.h"

namespace zenterm {

void TTechForm::SetCycle(int code) {
  const bool minutes = code == kCycleAnyMin;
  const char* key = minutes ? "LastAnyMin" : "LastAnyDay";
  const std::string ini = UserFile("SETTING.INI");
  const CycleChoice choice = ChooseCycle(Cycle(), code, [&]() -> std::optional<std::string> {
    TInputTextDlg prompt(this);
    prompt.Prepare(minutes ? "任意分钟技术分析" : "任意天技术分析", minutes ? "请输入分钟数:" : "请输入天数:", std::nullopt,
                   0, 10);
    prompt.Edit->SetText(plat::IniGetString(ini, "PARAMETER", key, "1"));
    const std::uint8_t lock = ModalInputActive;
    ModalInputActive = 1;
    const int result = plat::ShowModalForm(prompt);
    ModalInputActive = lock;
    if (result != plat::mrOk) return std::nullopt;
    return prompt.Text();
  });
  if (choice.kind == CycleChoice::kKeep) return;
  if (choice.kind == CycleChoice::kRestore) {
    CheckCycleMenus();
    return;
  }
  if (code == kCycleAnyMin || code == kCycleAnyDay) {
    attributes.topRow = choice.count;
    plat::IniWriteString(ini, "PARAMETER", key, std::to_string(choice.count));
  }
  attributes.cycle = static_cast<std::uint8_t>(code);
  for (int p = 0; p < PaneCount(); ++p) indexes_.LoadUserParamsChain(panes_.primary[p].get(), Cycle());
  for (COverlappedStock* n = data_.overlays.get(); n; n = n->Next.get())
    if (n->Index) indexes_.LoadUserParams(*n->Index, Cycle());
  AttachSeries(0, true);
  LoadBars(true, true, 0);
  RecalcIndicators();
  CheckCycleMenus();
  PaintChart();
  PresentChart(true);
}

void TTechForm::CheckCycleMenus() {
  // The chart's own items are checked from Cycle() when its menu opens; the main window's period
  // item and button show the active pane's.
  const CycleControls* controls = FindCycleControls(Cycle());
  if (!controls) return;
  if (PageFrame* frame = GetPageFrame(); frame && active) frame->MarkChartPeriod(controls->frameItem, controls->frameButton);
}

void TTechForm::UpdateHotkeyCaptions() {
  for (const KLineHotkeyCaption& c : KLineHotkeyCaptions())
    menus_.SetCaption(c.item, FormatKLineCaption(c.format, HotkeyCaptionOf(c.command)));
  TechFormBase::UpdateHotkeyCaptions();
}

bool TTechForm::ExRightsChecked(ExRightsItem item) const {
  switch (item) {
    case ExRightsItem::N27: return state_.exRights == ExRightsState::kForward;
    case ExRightsItem::N28: return state_.exRights == ExRightsState::kBackward;
    default: return state_.exRights == ExRightsState::kNone;
  }
}

void TTechForm::N25Click(ExRightsItem item) {
  const ExRightsState state = item == ExRightsItem::N27   ? ExRightsState::kForward
                              : item == ExRightsItem::N28 ? ExRightsState::kBackward
                                                          : ExRightsState::kNone;
  if (state == state_.exRights) return;
  state_.exRights = state;
  LoadBars(false, false, 2);
  RecalcIndexes(nullptr, false);
  PaintChart();
  PresentChart(true);
  UpdateValuePanel();
}

}  // namespace zenterm
