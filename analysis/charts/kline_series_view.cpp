// The K-line view's data series: attaching, refreshing, forced reloads, the real-time
// subscription and what the page file keeps.
#include <array>
#include <cstring>

#include "analysis/charts/tech_form.h"
#include "analysis/core/data_agent.h"
#include "analysis/core/info_requests.h"
#include "analysis/core/market_registry.h"
#include "analysis/core/quote_account.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/text.h"

namespace zenterm {

void TTechForm::AttachSeries(int mode, bool withOverlays) {
  const STKPTR stock = attributes.stock.Get();
  state_.nameEntry = GetNameEntry(stock.Packed());
  OverlayCode(stock, state_.nameEntry, state_.code);
  state_.codeLabel = plat::FieldToUtf8(state_.code, sizeof state_.code);
  std::uint8_t kind;
  std::uint32_t multiplier;
  SeriesType(kind, multiplier);
  const auto self = static_cast<std::uint32_t>(Handle());
  if (mode == 0) {
    // The quote panel shows the latest trades and the minutes; the K-line view keeps no tick series.
    for (int* series : {&tickSeries_, &RecentSeries, &minuteSeries_}) {
      if (*series >= 0) DetachDataAgent(*series, self, kSubscriberWindow);
      *series = -1;
    }
    if (state_.nameEntry) {
      RecentSeries = AttachDataAgent(stock, kSeriesRecentTicks, 0, self, kSubscriberWindow);
      minuteSeries_ = AttachDataAgent(stock, kSeriesMinutes, 0, self, kSubscriberWindow);
    }
    QuotePart().FillDetailList(true);
    if (data_.series >= 0) DetachDataAgent(data_.series, Handle(), kSubscriberWindow);
    data_.series = state_.nameEntry ? AttachDataAgent(stock, kind, multiplier, Handle(), kSubscriberWindow) : -1;
    if (withOverlays)
      for (COverlappedStock* n = data_.overlays.get(); n; n = n->Next.get()) {
        if (n->SeriesIndex >= 0) DetachDataAgent(n->SeriesIndex, Handle(), kSubscriberWindow);
        n->SeriesIndex = AttachDataAgent(n->Instrument, kind, multiplier, Handle(), kSubscriberWindow);
      }
  } else {
    for (int series : {minuteSeries_, tickSeries_, data_.series >= 0 ? data_.series : RecentSeries})
      if (series >= 0) CDataAgent::Refresh(series);
    if (withOverlays)
      for (COverlappedStock* n = data_.overlays.get(); n; n = n->Next.get())
        if (n->SeriesIndex >= 0) CDataAgent::Refresh(n->SeriesIndex);
  }
  QuotePart().PaintSheet();
}

void TTechForm::RecalcIndicators() { RecalcIndexes(nullptr, false); }

void TTechForm::RefreshChart() {
  AttachSeries(1, true);
  LoadBars(true, true, 0);
  RecalcIndicators();
  paint_->PaintChart();
  paint_->PresentChart(true);
  paint_->UpdateValuePanel();
}

void TTechForm::RequestData() {
  const STKPTR stock = attributes.stock.Get();
  if (!KLineThrottle().Admit(stock, plat::TickCount())) return;
  IInfoRequests* client = InfoClient();
  if (!client || !GetNameEntry(stock.Packed())) return;
  const std::uint32_t count = CycleCount();
  // The store's path check has already refused any folder or code that is not a plain name.
  for (const std::string& path : ReloadFiles(stock, Cycle(), count, true)) plat::RemoveFile(plat::MapPath(path));
  for (COverlappedStock* n = data_.overlays.get(); n; n = n->Next.get())
    for (const std::string& path : ReloadFiles(n->Instrument, Cycle(), count, IsIntradayCycle(Cycle())))
      plat::RemoveFile(plat::MapPath(path));
  AttachSeries(0, true);
  std::uint8_t kind;
  std::uint32_t multiplier;
  SeriesType(kind, multiplier);
  client->RequestHistory(stock.market, stock.index, Cycle(), static_cast<int>(multiplier), 0, paneId);
  LoadBars(false, true, 2);
  RecalcIndicators();
  paint_->PaintChart();
  paint_->PresentChart(true);
}

void TTechForm::AddRealtimeCodes(EArray<STKMS>* list) {
  if (!list) return;
  const MarketRight right = [](std::uint32_t market, std::uint32_t group) { return HasMarketRight(market, group); };
  AddSubscriptionKey(*list, attributes.stock.Get(), right);
  for (COverlappedStock* n = data_.overlays.get(); n; n = n->Next.get()) AddSubscriptionKey(*list, n->Instrument, right);
}

namespace {

KLineIndicatorState IndicatorState(const CZkIndex& x, const char* name) {
  KLineIndicatorState s;
  s.name = name;
  for (std::uint32_t i = 0; i < x.RefLineCount && i < static_cast<std::uint32_t>(kMaxIndexRefLines); ++i) {
    std::array<std::uint8_t, 16> line{};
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
    if (panes_.primary[p])
      s.indicators.push_back(IndicatorState(*panes_.primary[p], name.c_str()));
    else
      s.indicators.push_back({name, {}, {}});
    if (p < 5) s.areaFractions.push_back(static_cast<float>(panes_.ratios[p]));
  }
  for (const COverlappedStock* n = data_.overlays.get(); n; n = n->Next.get())
    s.overlaid.push_back({n->Instrument, n->Index != nullptr, n->Mode, static_cast<std::int32_t>(n->OverlayPriceField)});
  if (panes_.primary[0])
    for (const CZkIndex* x = panes_.primary[0]->Next.get(); x; x = x->Next.get())
      s.overlays.push_back(IndicatorState(*x, plat::FieldToString(x->Name, 16).c_str()));
  return s;
}

}  // namespace zenterm
