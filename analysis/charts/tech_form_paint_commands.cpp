// The K-line view's view commands from the page and the main frame (instrument switch, periodic
// refresh, data-arrival notices, paging and zoom keys) and its view keys (bar table, previous and
// next sub-chart indicator).
#include <algorithm>
#include <cstring>

#include "analysis/charts/register_charts.h"
#include "analysis/charts/tech_form_paint.h"
#include "analysis/core/market_registry.h"
#include "analysis/shell/frame_services.h"
#include "analysis/shell/page_frame.h"
#include "analysis/shell/multi_view_main.h"
#include "analysis/shell/row_list.h"
#include "analysis/shell/shell_context.h"
#include "platform/messages.h"
#include "platform/vkeys.h"

namespace zenterm {

namespace {

// Main-frame messages: the charts follow the instrument; the real-time subscription is rebuilt.
constexpr plat::UINT kLinkChartsMessage = 2550;
constexpr plat::UINT kSubscribeMessage = 2626;

void PostKey(plat::HWND window, plat::WPARAM key) {
  plat::PostMessage(window, plat::WM_KEYDOWN, key, 0);
  plat::PostMessage(window, plat::WM_KEYUP, key, 0);
}

bool SameInstrument(const STKPTR& a, const STKPTR& b) { return a.market == b.market && a.index == b.index; }

}  // namespace

TMultiViewChild* CreateKLineView(TMultiViewMain* page, VIEW_ATTR_12* attr, MVCDATA_12* data,
                                 EArray<VIEW_ATTR_12>* history, SplitNode* node) {
  // New panes take their indicators from the page's frame's library (none without a frame).
  PageFrame* frame = page ? page->Shell().pageFrame : nullptr;
  auto* view = new TTechForm(page, attr, data, history, node, frame ? frame->IndexManager() : nullptr);
  // The instrument, period and switches the page hands over, unless the view's base took them;
  // the panes stay as the view built them.
  if (attr && view->attributes.kind != kViewKLine) {
    const std::uint32_t panes = view->attributes.indicatorCount;
    char names[6][16];
    std::memcpy(names, view->attributes.indicatorNames, sizeof names);
    view->attributes = *attr;
    view->attributes.rowList = 0;
    view->attributes.rowListPos = 0;
    view->attributes.indicatorCount = panes;
    std::memcpy(view->attributes.indicatorNames, names, sizeof names);
    view->State().barTableShown = (view->attributes.viewFlags & 2) != 0;
  }
  return view;
}

void TTechForm::SetZoomLevel(int level) {
  // A level outside the table (a negative one read as unsigned too) or the current one changes nothing.
  const auto wanted = static_cast<std::uint32_t>(level);
  if (wanted >= kZoomLevels || wanted == state_.zoomLevel) return;
  state_.zoomLevel = wanted;
  state_.firstVisibleOverride = -1;
  paint_->PaintChart();
  paint_->PresentChart(true);
}

void TTechForm::RecalcAll() {
  bars_->AttachSeries(1, true);
  bars_->LoadBars(false, true, 2);
  bars_->RecalcIndexes(nullptr, false);
  paint_->PaintChart();
  paint_->PresentChart(true);
  paint_->UpdateValuePanel();
}


int TTechForm::ViewCommand(int code, STKPTR stock, int p1, std::intptr_t p2) {
  const STKPTR own = attributes.stock.Get();
  switch (code) {
    case 0:
      TechFormBase::ViewCommand(code, stock, p1, p2);
      break;
    case 1: {
      // The chart keeps no handed row list: the reference its opener added for one goes back.
      if (p2) ReleaseRowList(Shell().rowLists.Of(reinterpret_cast<const VIEW_ATTR_12*>(p2)->rowList));
      if (SameInstrument(stock, own)) break;
      SetInstrument(stock);
      attributes.currentBlock = static_cast<std::uint32_t>(p1);
      if (PageFrame* frame = Shell().pageFrame) (void)frame->SetTradeContract(stock);
      LoadInstrumentData();
      break;
    }
    case 8:
      if (p1 == 3) bars_->DeferredRecalc();
      if (p1 == 0) PostKey(Handle(), plat::VK_NEXT);
      break;
    case 14:
      if (!SameInstrument(stock, own)) break;
      bars_->LoadInfoMines(false);
      paint_->PaintChart();
      paint_->PresentChart(true);
      break;
    case 20:   // 信息地雷: the information-mine list of the chart's instrument, newest entry chosen
      if (PageFrame* frame = Shell().pageFrame; frame && frame->InfoDialogs() && !data_.infoMines.empty()) {
        frame->InfoDialogs()->ShowInfoLink(own, static_cast<int>(kInfoMineIndexKind), static_cast<int>(data_.infoMines.size()) - 1);
      }
      break;
    case 15:
      PostKey(Handle(), p1 == 1 ? plat::VK_UP : plat::VK_DOWN);
      break;
    case 16:
      if (!SameInstrument(stock, own)) break;
      paint_->PaintChart();
      paint_->PresentChart(true);
      break;
    case 17:
      TechFormBase::ViewCommand(code, stock, p1, p2);   // the quote panel's static information
      break;
    case 18:
      if (SameInstrument(stock, own)) bars_->OnWeightsArrived();
      break;
    default:
      break;
  }
  return 0;
}

void TTechForm::SetInstrument(const STKPTR& stock) {
  attributes.stock.Set(stock);
  state_.nameEntry = Shell().App().Markets().GetNameEntry(stock.Packed());
  std::fill(std::begin(state_.code), std::end(state_.code), '\0');
  if (state_.nameEntry) OverlayCode(Shell().App().Markets(), stock, state_.nameEntry, state_.code);
  state_.codeLabel.clear();
}

void TTechForm::LoadInstrumentData() {
  const STKPTR stock = attributes.stock.Get();
  bars_->LoadWeights();
  // A new instrument needs its own series; refreshing would keep the old one's bars.
  bars_->AttachSeries(0, true);
  bars_->LoadBars(true, true, 0);
  bars_->LoadInfoMines(true);
  bars_->RecalcIndexes(&stock, false);
  paint_->PaintChart();
  paint_->PresentChart(true);
  QuotePart().ResetScroll();
  QuotePart().PaintSheet();
  paint_->UpdateValuePanel();
  if (PageFrame* frame = Shell().pageFrame) {
    plat::SendMessage(frame->FrameHandle(), kLinkChartsMessage, 0, reinterpret_cast<plat::LPARAM>(this));
    plat::PostMessage(frame->FrameHandle(), kSubscribeMessage, 0, 0);
  }
}

void TTechForm::HandleViewKey(int code) {
  switch (code) {
    case 28:
    case 29:
      // The bar-info window goes with the cross-hair: nothing is left over the table.
      paint_->CrossHairOff();
      attributes.viewFlags |= 2;
      ShowInfoGrid(*this, true);
      break;
    case 77:
    case 78:
      SelectPrevSubIndex(*this);
      break;
    case 79:
    case 80:
      SelectNextSubIndex(*this);
      break;
    default:
      break;
  }
}

}  // namespace zenterm
