// The K-line view's right-click menus: which menu opens where, the checks of the chart's items,
// and the commands the view keeps (pane count, properties); the rest run in its commands part.
#include "analysis/charts/line_object.h"
#include "analysis/charts/tech_form_paint.h"
#include "analysis/shell/shell_context.h"
#include "platform/menu.h"
#include "platform/messages.h"
#include "platform/msgwindow.h"
#include "platform/vkeys.h"

namespace zenterm {
namespace {

// New panes get these indicators, by pane index.
constexpr const char* kDefaultPaneIndexes[kMaxKLinePanes] = {"K", "VOL", "MACD", "AMOUNT", "RSI", "DMA"};

}  // namespace

void TTechForm::PanelToggled() {
  if (Handle()) FormResize();
}

void TTechForm::RunMenuCommand(KLineMenuCommand command, int arg) {
  if (commands_->Run(command, arg)) return;
  using C = KLineMenuCommand;
  switch (command) {
    case C::kPaneCount: SetPaneCount(arg); break;
    case C::kProperties: EditProperties(); break;
    default: break;
  }
}

void TTechForm::SelectLibraryIndex(const std::string& gbkName) { SelectIndex(gbkName.c_str(), true); }

bool TTechForm::SubChartsReversed() const { return Shell().charts.kline.ReverseSub; }

namespace {

// The checks of the chart's items when its menu opens.
KLineMenuState MenuStateOf(const TTechForm& view) {
  KLineMenuState s;
  s.cycle = view.Cycle();
  s.paneCount = view.PaneCount();
  s.tableShown = view.State().barTableShown;
  s.spread = view.Overlays().SpreadOn();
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
  if (commands_->Target()) {
    if (QMenu* menu = menus_.IndexMenu()) plat::ExecPopupMenu(menu, QPoint(x, y));
    return;
  }
  menus_.Prepare(MenuStateOf(*this));
  TechFormBase::PopupContextMenu(x, y);
}

void TTechForm::SetPaneCount(int count) {
  const bool fewer = count < PaneCount();
  ChangeKLinePaneCount(*this, count, kDefaultPaneIndexes);
  if (fewer) lineFiles_->Save();
  menus_.CheckPaneCount(PaneCount());
}

}  // namespace zenterm
