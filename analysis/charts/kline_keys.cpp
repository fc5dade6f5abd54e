// The K-line view's cross-hair switch, the Delete chain and the line menu; the keys themselves
// are in kline_key_input.
#include <algorithm>
#include <cmath>
#include <cstring>

#include <QAction>

#include "analysis/charts/draw_tool.h"
#include "analysis/charts/kline_index_source.h"
#include "analysis/charts/kline_keys.h"
#include "analysis/charts/line_dialogs.h"
#include "analysis/charts/tech_form_paint.h"
#include "analysis/core/market_data.h"
#include "analysis/core/market_registry.h"
#include "analysis/core/user_settings.h"
#include "analysis/shell/block_steps.h"
#include "analysis/shell/frame_services.h"
#include "analysis/shell/multi_view_main.h"
#include "analysis/shell/page_frame.h"
#include "analysis/shell/shell_globals.h"
#include "analysis/shell/row_list.h"
#include "platform/modal_form.h"
#include "platform/msgbox.h"
#include "platform/profile.h"
#include "platform/input.h"
#include "platform/keystate.h"
#include "platform/messages.h"
#include "platform/msgwindow.h"
#include "platform/text.h"
#include "platform/vkeys.h"

namespace zenterm {

int FullVisibleCount(int plotWidth, std::uint32_t zoomLevel) {
  const double pitch = BarPitch(zoomLevel);
  return pitch > 0 && plotWidth > 0 ? static_cast<int>(std::floor(plotWidth / pitch)) : 0;
}

int PagingStep(int fullVisible, unsigned shift) {
  if (shift & kCtrlKey) return fullVisible > 6 ? fullVisible - 5 : 1;
  return fullVisible > 2 ? fullVisible / 2 : 1;
}

int ZoomLevelForPitch(double targetPitch) {
  for (int z = static_cast<int>(kZoomLevels) - 1; z >= 0; --z)
    if (BarWidthTable[z] + BarGapTable[z] <= targetPitch) return z;
  return 0;
}

BorderLimits BorderDragLimits(const plat::RECT& upper, const plat::RECT& lower) {
  const int top = upper.top + 32;
  return {top, std::max(lower.bottom - 32, top)};
}

namespace {

bool HasBars(const TTechForm& view) { return view.Data().slotCount > 0; }

// Every drawn output of the indicator in one theme colour (index k is COLOR k+1).
void ColourOutputs(CZkIndex& index, int themeIndex) {
  for (CZkIndexVariable* v = index.Variables.get(); v; v = v->Next.get()) {
    if (!(v->Flags & VariableVisibleOutput)) continue;
    v->Flags |= VariableExplicitColor;
    v->Flags &= ~VariablePaletteColor;
    v->Color = Settings().colors[themeIndex];
  }
}

}  // namespace

// ---- Helpers of the view



void TTechForm::Repaint() {
  PaintChart();
  PresentChart(true);
}

void PostSubscribe() {
  if (PageFrame* frame = GetPageFrame()) plat::PostMessage(frame->FrameHandle(), WM_SUBSCRIBE, 0, 0);
}

void TTechForm::CrossHairOff() {
  if (!pointer_.crossHairOn) return;
  DrawCrossHairLabels(true, nullptr);
  DrawMarks(kMarkCrossHair, nullptr);
  pointer_.crossHairOn = 0;
  state_.selectedSlot = -1;
  PaintPaneTitles(nullptr, false);
  ShowBarInfoPanel(false);
}

LinePalette* TTechForm::Palette() const {
  if (state_.palette) return state_.palette;
  PageFrame* frame = GetPageFrame();
  return frame ? frame->DrawingPalette() : nullptr;
}

// ---- Keys

void TTechForm::FormKeyDown(std::uint16_t key, unsigned shift) { keys_->KeyDown(key, shift); }

bool OpenInfoMineAt(const TTechForm& view, int bar) {
  PageFrame* frame = GetPageFrame();
  IInfoDialogs* dialogs = frame ? frame->InfoDialogs() : nullptr;
  if (!view.State().infoMineOpener && !dialogs) return false;
  const double pitch = BarPitch(view.State().zoomLevel);
  const int r = pitch > 0 ? static_cast<int>(std::floor(3 / pitch)) : 0;
  const int lo = std::max(0, bar - r - 1);
  const int hi = std::min(bar + r, static_cast<int>(view.Data().slotCount) - 1);
  const SlotPeriod period = SlotsPeriodOf(view.Data().slotTimes.data(), static_cast<std::uint32_t>(lo), static_cast<std::uint32_t>(hi), view.Period().IsDay());
  const int hit = FindInfoMine(view.Data().infoMines, PackedToYmd(period.from), PackedToYmd(period.to));
  if (hit < 0) return false;
  if (view.State().infoMineOpener) {
    view.State().infoMineOpener(view.attributes.stock.Get(), view.Data().infoMines[static_cast<std::size_t>(hit)]);
  } else {
    // The list holds the same newest records of the index file, oldest first, as the chart.
    dialogs->ShowInfoLink(view.attributes.stock.Get(), static_cast<int>(kInfoMineIndexKind), hit);
  }
  return true;
}

// ---- Delete

void TTechForm::DeleteSelected() {
  // 1. A line under the pointer.
  if (pointer_.cursor == 3 || pointer_.cursor == 6) {
    for (std::size_t i = 0; i < lines_.lines.size(); ++i) {
      if (!lines_.lines[i] || lines_.lines[i]->HitTest(pointer_.mouse) < 0) continue;
      if (lines_.Remove(static_cast<int>(i))) lineFiles_->Save();
      lines_.editState = 0;
      pointer_.cursor = 0;
      PresentChart(true);
      return;
    }
  }
  // A selected indicator behind a pane's first one; the MA on the K line stays off after.
  const auto removeChained = [this](int pane) {
    const std::unique_ptr<CZkIndex> gone = panes_.TakeSelectedChained(pane);
    if (!gone) return false;
    const CZkIndex& head = *panes_.primary[pane];
    if (pane == 0 && plat::FieldToString(gone->Name, sizeof gone->Name) == "MA" && plat::FieldToString(head.Name, sizeof head.Name) == "K") {
      KLineChartSettings().MaOnK = 0;
      plat::IniWriteString(UserFile("SETTING.INI"), "PARAMETER", "MaOnK", "0");
    }
    return true;
  };
  bool removed = false;
  // 2. A selected overlaid instrument.
  if (data_.overlays && !overlays_->SpreadOn()) {
    std::unique_ptr<COverlappedStock>* link = &data_.overlays;
    while (*link && !((*link)->Index && (*link)->Index->Selected)) link = &(*link)->Next;
    if (*link) {
      std::unique_ptr<COverlappedStock> node = std::move(*link);
      *link = std::move(node->Next);
      DetachOverlaySeries(*this, node.get());
      node.reset();
      int colour = 4;   // COLOR05 .. COLOR11 in turn
      for (COverlappedStock* n = data_.overlays.get(); n; n = n->Next.get()) {
        if (n->Index) ColourOutputs(*n->Index, colour);
        colour = colour == 10 ? 4 : colour + 1;
      }
      ReloadBarsKeepingView(*this);
      PostSubscribe();
      removed = true;
    }
  }
  // 3. The spread.
  if (!removed && overlays_->SpreadOn() && panes_.primary[0] && panes_.primary[0]->Selected) {
    overlays_->RemoveAll();
    bars_->LoadBars(false, false, 2);
    bars_->RecalcIndexes(nullptr, false);
    PostSubscribe();
    removed = true;
  }
  // 4. An indicator chained in the main pane (never the main indicator itself).
  if (!removed && panes_.primary[0] && !panes_.primary[0]->Selected) removed = removeChained(0);
  // 5. Sub panes: a chained indicator, or the pane itself.
  for (int p = 1; !removed && p < PaneCount(); ++p) {
    if (!panes_.primary[p]) continue;
    if (removeChained(p)) {
      removed = true;
    } else if (panes_.primary[p]->Selected) {
      if (plat::MessageBox(Handle(), "删除副图？  ", "确认", plat::MB_YESNO | plat::MB_ICONQUESTION | plat::MB_TOPMOST) != plat::IDYES)
        return;
      RemovePane(p);
      removed = true;
    }
  }
  if (removed) Repaint();
}

void TTechForm::RemovePane(int pane) {
  const int n = PaneCount();
  if (pane <= 0 || pane >= n) return;
  lines_.RemoveOfPane(pane);
  for (auto& line : lines_.lines)
    if (line && static_cast<int>(line->Context.Pane) > pane) --line->Context.Pane;
  lineFiles_->Save();
  panes_.Remove(pane, n);
  for (int p = pane; p + 1 < n; ++p)
    std::memcpy(attributes.indicatorNames[p], attributes.indicatorNames[p + 1], sizeof attributes.indicatorNames[p]);
  std::memset(attributes.indicatorNames[n - 1], 0, sizeof attributes.indicatorNames[n - 1]);
  attributes.indicatorCount = static_cast<std::uint32_t>(n - 1);
  menus_.CheckPaneCount(PaneCount());
}

// ---- Line menu

void TTechForm::DeleteMenuLine() {
  if (!lines_.Remove(pointer_.menuLine)) return;
  lineFiles_->Save();
  PresentChart(true);
  pointer_.cursor = 0;
}

void TTechForm::ConfirmDeleteAllLines() {
  if (plat::MessageBox(Handle(), "删除该品种当前周期上的所有自画线吗？  ", "确认",
                       plat::MB_YESNO | plat::MB_ICONQUESTION | plat::MB_TOPMOST) != plat::IDYES)
    return;
  lines_.lines.clear();
  lines_.count = lines_.countCopy = 0;
  lines_.active = -1;
  lineFiles_->Save();
  PresentChart(true);
  pointer_.cursor = 0;
}

void TTechForm::EditLineProperties() {
  if (pointer_.menuLine < 0 || static_cast<std::size_t>(pointer_.menuLine) >= lines_.lines.size() || !HasBars(*this)) return;
  TLine& line = *lines_.lines[static_cast<std::size_t>(pointer_.menuLine)];
  TLinePropertyDlg dialog(this, line);
  ModalInputActive = 1;
  const int result = plat::ShowModalForm(dialog);
  ModalInputActive = 0;
  if (result != plat::mrOk) return;
  line.Color = dialog.ChosenColor;
  const LinePoint* chosen[2] = {&dialog.Anchor0, &dialog.Anchor1};
  for (int i = 0; i < std::min<int>(line.AnchorCount, 2); ++i) {
    const std::uint32_t time = CycleTimeKey(Cycle(), chosen[i]->time);
    std::uint32_t slot = FindTimeInsertPos(data_.slotTimes.data(), data_.slotCount, time);
    if (slot >= data_.slotCount) slot = data_.slotCount - 1;
    line.Anchors[i].time = data_.slotTimes[slot];
    line.Anchors[i].price = chosen[i]->price;
    line.AnchorToPixel(i);
  }
  lineFiles_->Save();
  PresentChart(true);
  pointer_.cursor = 0;
}

}  // namespace zenterm
