// The K-line view's keyboard: cross-hair stepping, paging and zooming of the bar axis, the
// instrument steps, the way back and the Delete chain.
#include <algorithm>
#include <cmath>
#include <cstring>

#include <QAction>

#include "analysis/charts/draw_tool.h"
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

// The first drawn output's value at the bar, NaN without one.
double FirstOutputValue(const CZkIndex& index, std::uint32_t bar) {
  for (const CZkIndexVariable* v = index.Variables.get(); v; v = v->Next.get())
    if (v->Flags & VariableVisibleOutput) return v->HoldsValues() ? v->GetValue(bar) : NAN;
  return NAN;
}

}  // namespace

// ---- Helpers of the view



void TTechForm::Repaint() {
  PaintChart();
  Present();
}

void TTechForm::PostToPageWindow(plat::UINT msg, plat::WPARAM wParam) {
  if (ownerPage) plat::PostMessage(ownerPage->Handle(), msg, wParam, reinterpret_cast<plat::LPARAM>(this));
}

void TTechForm::PostSubscribe() {
  if (PageFrame* frame = GetPageFrame()) plat::PostMessage(frame->FrameHandle(), WM_SUBSCRIBE, 0, 0);
}

void TTechForm::CrossHairOff() {
  if (!pointer_.crossHairOn) return;
  DrawCrossHairLabels(true, nullptr);
  DrawMarks(kMarkCrossHair, nullptr);
  pointer_.crossHairOn = 0;
  SelectedSlot = -1;
  PaintPaneTitles(nullptr, false);
  ShowBarInfoPanel(false);
}

LinePalette* TTechForm::Palette() const {
  if (palette) return palette;
  PageFrame* frame = GetPageFrame();
  return frame ? frame->DrawingPalette() : nullptr;
}

// ---- Keys

void TTechForm::FormKeyDown(std::uint16_t key, unsigned shift) {
  if (BarTableShown) {
    // Only Esc: the table gives the chart back; the rest is the table's.
    if (key != plat::VK_ESCAPE) return;
    attributes.viewFlags &= 0x0D;
    ShowInfoGrid(*this, false);
    plat::SetFocus(Handle());
    return;
  }
  const bool dragging = pointer_.dividerDrag != 0 || pointer_.timeDrag;
  const bool usable = pointer_.crossHairOn && !dragging && HasBars(*this);
  const bool modifier = (shift & (kCtrlKey | kShiftKey)) != 0;
  switch (key) {
    case plat::VK_RETURN:
      ReturnKey(usable, dragging);
      return;
    case plat::VK_ESCAPE:
      EscapeKey();
      return;
    case plat::VK_PRIOR:
    case plat::VK_NEXT:
      StepInstrument(key == plat::VK_NEXT ? 1 : -1);
      return;
    case plat::VK_END:
    case plat::VK_HOME: {
      if (!usable) return;
      if (modifier) {
        FirstVisibleOverride = key == plat::VK_END ? -1 : 0;
        Repaint();
        return;
      }
      const int first = FirstVisibleBar();
      const int full = FullVisibleCount(Geometry().PlotWidth(), ZoomLevel);
      const int bar = key == plat::VK_HOME ? first : std::min<int>(static_cast<int>(data_.slotCount), first + full) - 1;
      MoveCrossHairTo(bar, 0, false);
      return;
    }
    case plat::VK_LEFT:
    case plat::VK_RIGHT:
      if (dragging || !HasBars(*this)) return;
      if (modifier) {
        PageBars(key == plat::VK_LEFT ? -1 : 1, shift);
      } else {
        StepSelectedBar(key == plat::VK_LEFT ? -1 : 1);
      }
      return;
    case plat::VK_UP:
    case plat::VK_DOWN:
      if (detailExpanded && PanelVisible()) {
        MoveDetailSelection(static_cast<plat::WORD>(key));
      } else if (HasBars(*this)) {
        ZoomKey(key == plat::VK_UP);
      }
      return;
    case plat::VK_DELETE:
      DeleteSelected();
      return;
    default:
      return;
  }
}

// Enter: a day bar's detail page under the cross-hair, else the cross-hair (when the view lets
// Enter toggle it), else the frame's report.
void TTechForm::ReturnKey(bool usable, bool dragging) {
  if (usable && IsDayCycle()) {
    const int bar = SelectedSlot >= 0 ? SelectedSlot : Geometry().BarUnder(pointer_.crossHair.x);
    if (bar >= 0 && static_cast<std::uint32_t>(bar) < data_.slotCount && static_cast<std::size_t>(bar) < data_.slotTimes.size()) {
      PostToPageWindow(WM_PANE_SHOW + 2, data_.slotTimes[static_cast<std::size_t>(bar)]);
      return;
    }
  }
  if ((attributes.property & 0x200) && !dragging && HasBars(*this)) {
    ToggleCrossHair(pointer_.mouse.x, pointer_.mouse.y);
    return;
  }
  MenuItems().reportForm->trigger();
}

// Esc: the cross-hair off, else the overlays or the spread away, else back to the page before.
void TTechForm::EscapeKey() {
  if (pointer_.crossHairOn) {
    CrossHairOff();
    plat::SetFocus(Handle());
  } else if (SpreadOn() || data_.overlays) {
    const bool spread = SpreadOn();
    RemoveOverlays();
    LoadBars(false, false, 2);
    if (spread) RecalcIndexes(nullptr, false);
    Repaint();
    PostSubscribe();
  } else {
    PostToPageWindow(WM_PANE_BACK, 0);
  }
}

// Up widens the bars, Down narrows them and loads older history when the plot would not fill.
void TTechForm::ZoomKey(bool in) {
  if (in) {
    if (ZoomLevel >= kZoomLevels - 1) return;
    ++ZoomLevel;
  } else {
    if (ZoomLevel == 0) return;
    --ZoomLevel;
    if (data_.slotCount < static_cast<std::uint32_t>(FullVisibleCount(static_cast<int>(Geometry().PlotWidth() * 0.93), ZoomLevel))) {
      LoadBars(false, true, 1);   // older history of every series
      RecalcIndicators();
    }
    if (FirstVisibleOverride >= Geometry().PinnedFirst()) FirstVisibleOverride = -1;
  }
  // The repaint puts another bar under the cross-hair.
  Repaint();
  UpdateValuePanel();
}

void TTechForm::FormKeyUp(std::uint16_t key) {
  if (BarTableShown || !pointer_.instrumentStepped) return;
  if (key != plat::VK_PRIOR && key != plat::VK_NEXT) return;
  pointer_.instrumentStepped = false;
  LoadInstrumentData();
}

void TTechForm::StepInstrument(int step) {
  const STKPTR current = attributes.stock.Get();
  STKPTR next = current;
  if (rowList && rowList->count > 0) {
    const int n = static_cast<int>(rowList->count);
    rowListPos = ((rowListPos + step) % n + n) % n;
    next = rowList->items[rowListPos];
  } else {
    next = step > 0 ? NextStockInBlock(static_cast<std::uint16_t>(attributes.currentBlock), current)
                    : PrevStockInBlock(static_cast<std::uint16_t>(attributes.currentBlock), current);
    if (next == current) {
      if (const TMarketData* market = GetMarket(current.market))
        next = step > 0 ? GetNextStock(current, *market) : GetPrevStock(current, *market);
    }
  }
  if (next.IsEmpty() || next == current) return;
  SetInstrument(next);
  if (ownerPage && ownerPage->ActivePane() == this)
    if (PageFrame* frame = GetPageFrame()) (void)frame->SetTradeContract(next);
  PaintQuoteSheet();
  plat::SetFocus(Handle());
  pointer_.instrumentStepped = true;
}

void TTechForm::PageBars(int direction, unsigned shift) {
  const int step = PagingStep(FullVisibleCount(Geometry().PlotWidth(), ZoomLevel), shift);
  const int pinned = Geometry().PinnedFirst();
  int position = FirstVisibleOverride < 0 ? pinned : FirstVisibleOverride;
  if (direction < 0) {
    if (step > position) {
      LoadBars(false, false, 1);   // older history of every series
      RecalcIndicators();
    }
    position = position >= static_cast<int>(data_.slotCount) ? -1 : std::max(0, position - step);
  } else {
    position += step;
    if (position >= pinned) position = -1;
  }
  FirstVisibleOverride = position;
  Repaint();
}

void TTechForm::StepSelectedBar(int direction) {
  const int last = static_cast<int>(data_.slotCount) - 1;
  const bool pinned = FirstVisibleOverride < 0;
  if (direction < 0 && SelectedSlot == 0) return;
  if (direction > 0 && SelectedSlot == last) {
    if (pinned) return;
    FirstVisibleOverride = -1;
    Repaint();
    return;
  }
  const int first = FirstVisibleBar();
  const int full = FullVisibleCount(Geometry().PlotWidth(), ZoomLevel);
  bool scrolled = false;
  int bar = SelectedSlot;
  if (bar < 0 || bar < first || bar >= first + full) {
    bar = std::min(first + full - 1, last);
  } else {
    bar += direction;
    if (bar < first) {
      FirstVisibleOverride = bar;
      scrolled = true;
    } else if (bar >= first + full) {
      FirstVisibleOverride = std::max(0, bar - full + 1);
      if (FirstVisibleOverride >= Geometry().PinnedFirst()) FirstVisibleOverride = -1;
      scrolled = true;
    }
    if (scrolled) Repaint();
  }
  MoveCrossHairTo(bar, direction, scrolled);
}

void TTechForm::MoveCrossHairTo(int bar, int direction, bool scrolled) {
  if (bar < 0 || static_cast<std::uint32_t>(bar) >= data_.slotCount) return;
  int x = BarCentre(bar);
  int y = pointer_.mouse.y;
  if (static_cast<std::size_t>(bar) < data_.slotTimes.size()) {
    if (SpreadOn() && panes_.primary[0]) {
      const double v = FirstOutputValue(*panes_.primary[0], static_cast<std::uint32_t>(bar));
      if (std::isfinite(v)) y = Geometry().MainPaneY(v);
    } else {
      const int own = OwnBarAt(*this, data_.slotTimes[static_cast<std::size_t>(bar)]);
      if (own >= 0 && NameEntry) y = Geometry().MainPaneY(static_cast<double>(data_.bars[static_cast<std::size_t>(own)].close) / DivisorOf(*NameEntry));
    }
  }
  if (direction != 0 && !scrolled && x == pointer_.mouse.x) {
    // Several bars share one pixel at small zoom levels: move on by a pixel.
    x += direction;
    const int under = std::min(Geometry().BarUnder(x), static_cast<int>(data_.slotCount) - 1);
    if (under == bar - direction) x += direction;
  }
  if (!pointer_.crossHairOn) ToggleCrossHair(x, y);
  SelectedSlot = -1;
  plat::POINT screen{x, y};
  plat::ClientToScreen(Handle(), screen);
  plat::SetCursorPos(screen.x, screen.y);
  FormMouseMove(x, y);
}

int TTechForm::ToggleCrossHair(int x, int y) {
  if (BarTableShown || !HasBars(*this)) return 0;
  const int bar = Geometry().BarUnder(x);
  const bool onBar = bar >= 0 && static_cast<std::uint32_t>(bar) < data_.slotCount;
  // The information-mine marks of the main pane open their record.
  const plat::RECT& main = panes_.rects[0];
  if (onBar && y >= main.top + 17 - 2 && y < main.top + 17 + 6 && !data_.infoMines.empty() && OpenInfoMineAt(bar)) return 0;
  if (pointer_.crossHairOn) {
    CrossHairOff();
    return 0;
  }
  pointer_.crossHairOn = 1;
  SelectedSlot = onBar ? bar : -1;
  pointer_.crossHair = pointer_.mouse.x >= 0 ? pointer_.mouse : plat::POINT{x, y};
  if (pointer_.mouse.x < 0) pointer_.mouse = {x, y};
  DrawMarks(kMarkCrossHair, nullptr);
  DrawCrossHairLabels(false, nullptr);
  PaintPaneTitles(nullptr, false);
  ShowBarInfoPanel(true);
  return 0;
}

void TTechForm::OnDoubleClick(plat::WPARAM, plat::LPARAM lParam) {
  (void)ToggleCrossHair(plat::GET_X_LPARAM(lParam), plat::GET_Y_LPARAM(lParam));
}

bool TTechForm::OpenInfoMineAt(int bar) {
  PageFrame* frame = GetPageFrame();
  IInfoDialogs* dialogs = frame ? frame->InfoDialogs() : nullptr;
  if (!InfoMineOpener && !dialogs) return false;
  const double pitch = BarPitch(ZoomLevel);
  const int r = pitch > 0 ? static_cast<int>(std::floor(3 / pitch)) : 0;
  const int lo = std::max(0, bar - r - 1);
  const int hi = std::min(bar + r, static_cast<int>(data_.slotCount) - 1);
  const SlotPeriod period = SlotsPeriodOf(data_.slotTimes.data(), static_cast<std::uint32_t>(lo), static_cast<std::uint32_t>(hi), IsDayCycle());
  const int hit = FindInfoMine(data_.infoMines, PackedToYmd(period.from), PackedToYmd(period.to));
  if (hit < 0) return false;
  if (InfoMineOpener) {
    InfoMineOpener(attributes.stock.Get(), data_.infoMines[static_cast<std::size_t>(hit)]);
  } else {
    // The list holds the same newest records of the index file, oldest first, as the chart.
    dialogs->ShowInfoLink(attributes.stock.Get(), static_cast<int>(kInfoMineIndexKind), hit);
  }
  return true;
}

// ---- Delete

void TTechForm::DeleteSelected() {
  // 1. A line under the pointer.
  if (pointer_.cursor == 3 || pointer_.cursor == 6) {
    for (std::size_t i = 0; i < lines_.lines.size(); ++i) {
      if (!lines_.lines[i] || lines_.lines[i]->HitTest(pointer_.mouse) < 0) continue;
      RemoveLine(static_cast<int>(i));
      lines_.editState = 0;
      pointer_.cursor = 0;
      Present();
      return;
    }
  }
  bool removed = false;
  // 2. A selected overlaid instrument.
  if (data_.overlays && !SpreadOn()) {
    std::unique_ptr<COverlappedStock>* link = &data_.overlays;
    while (*link && !((*link)->Index && (*link)->Index->Selected)) link = &(*link)->Next;
    if (*link) {
      std::unique_ptr<COverlappedStock> node = std::move(*link);
      *link = std::move(node->Next);
      DetachOverlaySeries(node.get());
      node.reset();
      int colour = 4;   // COLOR05 .. COLOR11 in turn
      for (COverlappedStock* n = data_.overlays.get(); n; n = n->Next.get()) {
        if (n->Index) ColourOutputs(*n->Index, colour);
        colour = colour == 10 ? 4 : colour + 1;
      }
      ReloadBarsKeepingView();
      PostSubscribe();
      removed = true;
    }
  }
  // 3. The spread.
  if (!removed && SpreadOn() && panes_.primary[0] && panes_.primary[0]->Selected) {
    RemoveOverlays();
    LoadBars(false, false, 2);
    RecalcIndexes(nullptr, false);
    PostSubscribe();
    removed = true;
  }
  // 4. An indicator chained in the main pane (never the main indicator itself).
  if (!removed && panes_.primary[0] && !panes_.primary[0]->Selected) removed = RemoveChainedSelected(0);
  // 5. Sub panes: a chained indicator, or the pane itself.
  for (int p = 1; !removed && p < PaneCount(); ++p) {
    if (!panes_.primary[p]) continue;
    if (RemoveChainedSelected(p)) {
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

bool TTechForm::RemoveChainedSelected(int pane) {
  CZkIndex* head = panes_.primary[pane].get();
  for (CZkIndex* before = head; before && before->Next; before = before->Next.get()) {
    if (!before->Next->Selected) continue;
    const bool wasMa = plat::FieldToString(before->Next->Name, sizeof before->Next->Name) == "MA";
    std::unique_ptr<CZkIndex> gone = std::move(before->Next);
    before->Next = std::move(gone->Next);
    if (pane == 0 && wasMa && plat::FieldToString(head->Name, sizeof head->Name) == "K") {
      KLineChartSettings().MaOnK = 0;
      plat::IniWriteString(UserFile("SETTING.INI"), "PARAMETER", "MaOnK", "0");
    }
    int palette = 3;
    for (CZkIndex* x = head; x; x = x->Next.get()) palette = x->AssignDefaultColors(palette);
    return true;
  }
  return false;
}

void TTechForm::RemovePane(int pane) {
  const int n = PaneCount();
  if (pane <= 0 || pane >= n) return;
  DeletePaneLines(pane);
  for (auto& line : lines_.lines)
    if (line && static_cast<int>(line->Context.Pane) > pane) --line->Context.Pane;
  SaveLines();
  const int height = panes_.rects[pane].bottom - panes_.rects[pane].top;
  panes_.rects[0].bottom += height;
  for (int p = 1; p < pane; ++p) {
    panes_.rects[p].top += height;
    panes_.rects[p].bottom += height;
  }
  for (int p = pane; p + 1 < n; ++p) {
    panes_.primary[p] = std::move(panes_.primary[p + 1]);
    panes_.rects[p] = panes_.rects[p + 1];
    panes_.ranges[p][0] = panes_.ranges[p + 1][0];
    panes_.ranges[p][1] = panes_.ranges[p + 1][1];
    std::memcpy(attributes.indicatorNames[p], attributes.indicatorNames[p + 1], sizeof attributes.indicatorNames[p]);
  }
  panes_.primary[n - 1].reset();
  std::memset(attributes.indicatorNames[n - 1], 0, sizeof attributes.indicatorNames[n - 1]);
  attributes.indicatorCount = static_cast<std::uint32_t>(n - 1);
  if (panes_.selected >= n - 1) panes_.selected = n - 2;
  panes_.StoreRatios(PaneCount());
  menus_.CheckPaneCount(PaneCount());
}

void TTechForm::RemoveLine(int index) {
  if (index < 0 || static_cast<std::size_t>(index) >= lines_.lines.size()) return;
  lines_.lines.erase(lines_.lines.begin() + index);
  lines_.count = lines_.countCopy = static_cast<std::uint32_t>(lines_.lines.size());
  lines_.active = -1;
  SaveLines();
}

// ---- Line menu

void TTechForm::DelLineClick() {
  if (pointer_.menuLine < 0 || static_cast<std::size_t>(pointer_.menuLine) >= lines_.lines.size()) return;
  RemoveLine(pointer_.menuLine);
  Present();
  pointer_.cursor = 0;
}

void TTechForm::A1Click() {
  if (plat::MessageBox(Handle(), "删除该品种当前周期上的所有自画线吗？  ", "确认",
                       plat::MB_YESNO | plat::MB_ICONQUESTION | plat::MB_TOPMOST) != plat::IDYES)
    return;
  lines_.lines.clear();
  lines_.count = lines_.countCopy = 0;
  lines_.active = -1;
  SaveLines();
  Present();
  pointer_.cursor = 0;
}

void TTechForm::N35Click() {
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
  SaveLines();
  Present();
  pointer_.cursor = 0;
}

}  // namespace zenterm
