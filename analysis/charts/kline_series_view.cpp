// The K-line view's refresh and forced reload, the real-time subscription and what the page
// file keeps.
#include <array>
#include <cstring>

#include "analysis/charts/tech_form.h"
#include "analysis/core/info_requests.h"
#include "analysis/core/market_registry.h"
#include "analysis/core/quote_account.h"
#include "analysis/shell/shell_context.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/text.h"

namespace zenterm {

// Runs in order of dependence: the bars are loaded before the indicators are computed from them,
// and both before the chart is painted and presented. The value panel comes last.
void TTechForm::RefreshChart() {
  bars_->AttachSeries(1, true);
  bars_->LoadBars(true, true, 0);
  bars_->RecalcIndicators();
  paint_->PaintChart();
  paint_->PresentChart(true);
  paint_->UpdateValuePanel();
}

// Drops the local files of the main instrument and its overlays, asks the server for history, then
// rebuilds and paints the chart. A call the throttle does not admit ends before anything is
// touched.
void TTechForm::RequestData() {
  const STKPTR stock = attributes.stock.Get();
  if (!Shell().charts.klineReloads.Admit(stock, plat::TickCount())) return;
  IInfoRequests* client = Shell().App().InfoClient();
  // Checked before the deletion, so files are not removed when no request could follow to replace
  // them.
  if (!client || !Shell().App().Markets().GetNameEntry(stock.Packed())) return;
  const std::uint32_t count = Period().count;
  // The store's path check has already refused any folder or code that is not a plain name.
  for (const std::string& path : ReloadFiles(Shell().App().Markets(), stock, Cycle(), count, true)) plat::RemoveFile(plat::MapPath(path));
  // Overlays lose their tick files just on intraday periods, while the main instrument loses them
  // on every period.
  for (COverlappedStock* n = data_.overlays.get(); n; n = n->Next.get())
    for (const std::string& path : ReloadFiles(Shell().App().Markets(), n->Instrument, Cycle(), count, IsIntradayCycle(Cycle())))
      plat::RemoveFile(plat::MapPath(path));
  // Attached again after the files are gone, so the series does not pick up the old ones.
  bars_->AttachSeries(0, true);
  std::uint8_t kind;
  std::uint32_t multiplier;
  Period().SeriesType(kind, multiplier);
  client->RequestHistory(stock.market, stock.index, Cycle(), static_cast<int>(multiplier), 0, paneId);
  bars_->LoadBars(false, true, 2);
  bars_->RecalcIndicators();
  paint_->PaintChart();
  paint_->PresentChart(true);
}

void TTechForm::AddRealtimeCodes(EArray<STKMS>* list) {
  if (!list) return;
  const QuoteAccount& account = Shell().App().Account();
  const MarketRight right = [&account](std::uint32_t market, std::uint32_t group) {
    return account.HasMarketRight(market, group);
  };
  // The main instrument goes first, so when the list is near its limit of 256 it gets a place
  // before the overlays. An overlay of the same instrument adds no second key.
  AddSubscriptionKey(*list, attributes.stock.Get(), right);
  for (COverlappedStock* n = data_.overlays.get(); n; n = n->Next.get()) AddSubscriptionKey(*list, n->Instrument, right);
}

namespace {

KLineIndicatorState IndicatorState(const CZkIndex& x, const char* name) {
  KLineIndicatorState s;
  s.name = name;
  // Bounded by the array size as well as the stored count, so a count that is too large cannot
  // read past RefLines; the parameters below are held the same way.
  for (std::uint32_t i = 0; i < x.RefLineCount && i < static_cast<std::uint32_t>(kMaxIndexRefLines); ++i) {
    std::array<std::uint8_t, 16> line{};
    // Copied as 16 raw bytes, so the saved form follows the memory layout of a reference line.
    std::memcpy(line.data(), &x.RefLines[i], 16);
    s.refLines.push_back(line);
  }
  for (std::uint32_t i = 0; i < x.ParamCount && i < static_cast<std::uint32_t>(kMaxIndexParams); ++i)
    s.params.push_back(x.Params[i].Value);
  return s;
}

}  // namespace

KLinePaneState TTechForm::KLineState() const {
  KLinePaneState s;
  s.currentBlock = attributes.currentBlock;
  for (int p = 0; p < PaneCount(); ++p) {
    const std::string name = plat::FieldToString(attributes.indicatorNames[p], 16);
    // A pane without an indicator still gets an entry with its name, so entry p belongs to pane p.
    if (panes_.primary[p])
      s.indicators.push_back(IndicatorState(*panes_.primary[p], name.c_str()));
    else
      s.indicators.push_back({name, {}, {}});
    // Ratios are kept for the first five panes at most.
    if (p < 5) s.areaFractions.push_back(static_cast<float>(panes_.ratios[p]));
  }
  for (const COverlappedStock* n = data_.overlays.get(); n; n = n->Next.get())
    s.overlaid.push_back({n->Instrument, n->Index != nullptr, n->Mode, static_cast<std::int32_t>(n->OverlayPriceField)});
  // Starts at Next because the first indicator of pane 0 is already in s.indicators.
  if (panes_.primary[0])
    for (const CZkIndex* x = panes_.primary[0]->Next.get(); x; x = x->Next.get())
      s.overlays.push_back(IndicatorState(*x, plat::FieldToString(x->Name, 16).c_str()));
  return s;
}

}  // namespace zenterm
