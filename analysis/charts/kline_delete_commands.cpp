// The K-line chart's delete chain (the Delete key and 删除指标) and its line menu: the line under
// the pointer, a selected overlay, the spread, a chained indicator or a sub pane; one line, all
// lines, a line's properties.
#include <algorithm>
#include <memory>

#include "analysis/charts/kline_bar_data.h"
#include "analysis/charts/kline_bars.h"
#include "analysis/charts/kline_commands.h"
#include "analysis/charts/kline_lines.h"
#include "analysis/charts/kline_overlay.h"
#include "analysis/charts/kline_panes.h"
#include "analysis/charts/kline_period.h"
#include "analysis/charts/kline_pointer.h"
#include "analysis/charts/line_dialogs.h"
#include "analysis/charts/line_object.h"
#include "analysis/core/user_settings.h"
#include "analysis/formula/indicator.h"
#include "analysis/shell/chart_shared.h"
#include "platform/messages.h"
#include "platform/modal_form.h"
#include "platform/msgbox.h"
#include "platform/msgwindow.h"
#include "platform/profile.h"
#include "platform/text.h"
#include "platform/vkeys.h"

namespace zenterm {

namespace {

// Every drawn output of the indicator in one theme colour (index k is COLOR k+1).
void ColourOutputs(CZkIndex& index, const UtilSettings& settings, int themeIndex) {
  for (CZkIndexVariable* v = index.Variables.get(); v; v = v->Next.get()) {
    // Hidden outputs keep their flags and colour.
    if (!(v->Flags & VariableVisibleOutput)) continue;
    // Both flags change together, so the output is marked as having its own colour and no longer
    // one from the palette.
    v->Flags |= VariableExplicitColor;
    v->Flags &= ~VariablePaletteColor;
    v->Color = settings.colors[themeIndex];
  }
}

bool Confirmed(plat::HWND owner, const char* question) {
  // Any answer other than Yes counts as a refusal.
  return plat::MessageBox(owner, question, "确认", plat::MB_YESNO | plat::MB_ICONQUESTION | plat::MB_TOPMOST) == plat::IDYES;
}

}  // namespace

// Tries the candidates in order of priority and removes at most one thing per call. The flag
// removed closes the later steps once one has succeeded.
void KLineCommands::DeleteSelected() {
  // 1. A line under the pointer.
  if (pointer_.cursor == 3 || pointer_.cursor == 6) {
    for (std::size_t i = 0; i < lines_.lines.size(); ++i) {
      // Empty entries are skipped, and a negative HitTest is a miss. The first line hit in list
      // order is taken, even if others lie under the same point.
      if (!lines_.lines[i] || lines_.lines[i]->HitTest(pointer_.mouse) < 0) continue;
      if (lines_.Remove(static_cast<int>(i))) host_.SaveLines();
      // Editing state and cursor are reset because they may still refer to the line just removed.
      // Presenting is enough here, as the bars and indicators have not changed.
      lines_.editState = 0;
      pointer_.cursor = 0;
      host_.Present();
      return;
    }
  }
  // A selected indicator behind a pane's first one; the MA on the K line stays off after.
  const auto removeChained = [this](int pane) {
    // Ownership passes to this local, so the removed indicator's name can still be read below; it
    // is destroyed on return. The caller must have checked that the pane has a first indicator,
    // which is dereferenced here.
    const std::unique_ptr<CZkIndex> gone = panes_.TakeSelectedChained(pane, host_.UserSettings());
    if (!gone) return false;
    const CZkIndex& head = *panes_.primary[pane];
    if (pane == 0 && plat::FieldToString(gone->Name, sizeof gone->Name) == "MA" && plat::FieldToString(head.Name, sizeof head.Name) == "K") {
      host_.Charts().kline.MaOnK = 0;
      plat::IniWriteString(UserFile(host_.UserSettings(), "SETTING.INI"), "PARAMETER", "MaOnK", "0");
    }
    return true;
  };
  bool removed = false;
  // 2. A selected overlaid instrument.
  if (data_.overlays && !SpreadOn()) {
    // Walks the owning pointers instead of the nodes, so the head and a node further down are
    // unlinked in the same way. Nodes without an Index are passed over.
    std::unique_ptr<COverlappedStock>* link = &data_.overlays;
    while (*link && !((*link)->Index && (*link)->Index->Selected)) link = &(*link)->Next;
    if (*link) {
      std::unique_ptr<COverlappedStock> node = std::move(*link);
      *link = std::move(node->Next);
      // The host needs the node alive but already out of the chain, so it is told after the
      // unlinking and before the reset.
      host_.DetachOverlay(*node);
      node.reset();
      int colour = 4;   // COLOR05 .. COLOR11 in turn
      // The remaining overlays are coloured afresh from the head: three of them get indices 4, 5
      // and 6, and an eighth would get 4 again. A node without an Index still uses up its turn.
      for (COverlappedStock* n = data_.overlays.get(); n; n = n->Next.get()) {
        if (n->Index) ColourOutputs(*n->Index, host_.UserSettings(), colour);
        colour = colour == 10 ? 4 : colour + 1;
      }
      host_.ReloadBarsKeepingView();
      host_.Resubscribe();
      removed = true;
    }
  }
  // 3. The spread.
  if (!removed && SpreadOn() && panes_.primary[0] && panes_.primary[0]->Selected) {
    host_.RemoveOverlays();
    // The main indicator was showing the spread, so the indicators are recalculated on the
    // reloaded bars.
    host_.ReloadBars(true);
    host_.Resubscribe();
    removed = true;
  }
  // 4. An indicator chained in the main pane (never the main indicator itself).
  if (!removed && panes_.primary[0] && !panes_.primary[0]->Selected) removed = removeChained(0);
  // 5. Sub panes: a chained indicator, or the pane itself.
  for (int p = 1; !removed && p < host_.PaneCount(); ++p) {
    if (!panes_.primary[p]) continue;
    if (removeChained(p)) {
      removed = true;
    } else if (panes_.primary[p]->Selected) {
      // A refusal ends the whole command; nothing has been removed by then, so no repaint is
      // needed.
      if (!Confirmed(host_.Handle(), "删除副图？  ")) return;
      host_.RemovePane(p);
      removed = true;
    }
  }
  if (removed) host_.Repaint();
}

void KLineCommands::EraseIndex() {
  // The keys are queued, so the view handles them through its own key path after this command has
  // returned.
  plat::PostMessage(host_.Handle(), plat::WM_KEYDOWN, plat::VK_DELETE, 0);
  plat::PostMessage(host_.Handle(), plat::WM_KEYUP, plat::VK_DELETE, 0);
}

void KLineCommands::DeleteMenuLine() {
  // When nothing was removed, the stored lines are not rewritten.
  if (!lines_.Remove(pointer_.menuLine)) return;
  host_.SaveLines();
  host_.Present();
  pointer_.cursor = 0;
}

void KLineCommands::ConfirmDeleteAllLines() {
  if (!Confirmed(host_.Handle(), "删除该品种当前周期上的所有自画线吗？  ")) return;
  lines_.lines.clear();
  // The counters are kept beside the vector and have to be zeroed with it; -1 means no active
  // line.
  lines_.count = lines_.countCopy = 0;
  lines_.active = -1;
  host_.SaveLines();
  host_.Present();
  pointer_.cursor = 0;
}

void KLineCommands::EditLineProperties() {
  // Besides a valid line index, at least one bar is required: with slotCount 0 the clamp below
  // would wrap around in unsigned arithmetic.
  if (pointer_.menuLine < 0 || static_cast<std::size_t>(pointer_.menuLine) >= lines_.lines.size() || data_.slotCount == 0) return;
  TLine& line = *lines_.lines[static_cast<std::size_t>(pointer_.menuLine)];
  TLinePropertyDlg dialog(host_.Window(), line);
  InputState& input = host_.Input();
  input.modal = 1;
  const int result = plat::ShowModalForm(dialog);
  input.modal = 0;
  if (result != plat::mrOk) return;
  line.Color = dialog.ChosenColor;
  const LinePoint* chosen[2] = {&dialog.Anchor0, &dialog.Anchor1};
  // The dialog offers two anchors, so a line with a single anchor takes only the first.
  for (int i = 0; i < std::min<int>(line.AnchorCount, 2); ++i) {
    const std::uint32_t time = CycleTimeKey(host_.Cycle(), chosen[i]->time);
    std::uint32_t slot = FindTimeInsertPos(data_.slotTimes.data(), data_.slotCount, time);
    // A time after the last bar lands on that bar: with 100 slots, position 100 becomes 99.
    if (slot >= data_.slotCount) slot = data_.slotCount - 1;
    // Takes the bar's own time instead of the entered one, so the anchor sits on an existing bar.
    // The pixel position is derived last, from the new time and price.
    line.Anchors[i].time = data_.slotTimes[slot];
    line.Anchors[i].price = chosen[i]->price;
    line.AnchorToPixel(i);
  }
  host_.SaveLines();
  host_.Present();
  pointer_.cursor = 0;
}

void KLineCommands::DeleteAllLines() {
  lines_.lines.clear();
  lines_.count = 0;
  lines_.countCopy = 0;
  lines_.active = -1;
  // Ends an edit in progress, which would otherwise go on with a line that is gone.
  lines_.editState = 0;
  host_.SaveLines();
  // The lines are cleared and saved even while the view has no window; only the showing is
  // skipped.
  if (host_.Handle()) host_.Present();
}

}  // namespace zenterm
