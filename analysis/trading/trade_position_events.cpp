// The position events: the answers of the position query become the session's position records
// with their average prices and, where the exchange needs close-today orders, today's part apart;
// single-position answers refresh their averages; the heartbeat asks again for the positions a
// fill changed.
#include <cstdio>
#include <cstring>
#include <utility>

#include "analysis/core/zen_messages.h"
#include "analysis/controls/xp_list_view.h"
#include "analysis/trading/contract_table.h"
#include "analysis/trading/fill_processing.h"
#include "analysis/trading/trade_adapter.h"
#include "analysis/trading/trade_list_views.h"
#include "analysis/trading/trade_lists_part.h"
#include "analysis/trading/trade_condition_stops.h"
#include "analysis/trading/trade_library.h"
#include "analysis/trading/trade_panel.h"
#include "analysis/trading/trade_session_flow.h"
#include "platform/messages.h"
#include "platform/msgbox.h"
#include "platform/text.h"

namespace zenterm {
namespace {

constexpr std::uint32_t kRed = 0x0000FF;
constexpr std::uint32_t kBlue = 0xFF0000;
constexpr const char* kPositionNoMemory = "内存不足，部分持仓未能保存，程序可能无法正常运行。";
// Each single-position query may wait for the library's previous request: a refresh pass asks for
// this many at most, the others keep their flag for the next pass.
constexpr int kSingleQueriesPerPass = 4;

std::string FieldText(const char* field, std::size_t size) { return std::string(field, strnlen(field, size)); }

// A contract without a usable volume multiple gives no money figures.
int Multiple(const CContractInfo* c) { return c && c->VolumeMultiple > 0 ? c->VolumeMultiple : 0; }

// The averages of an answer by its price mode; false leaves the record's own values.
void AnswerAverages(const CZentrikPositionField& a, const CContractInfo* contract, double& open, double& position) {
  const int multiple = Multiple(contract);
  const double lots = double(a.Volume) * multiple;
  switch (a.PriceMode) {
    case 1:
      // Money totals.
      open = lots > 0 ? a.OpenAvgPrice / lots : 0.0;
      position = lots > 0 ? a.PositionProfit / lots : 0.0;
      break;
    case 2:
      // A price and money: the position average is the reference price less the profit per unit.
      open = a.OpenAvgPrice;
      if (lots > 0) {
        const double x = a.PositionProfit / lots;
        position = a.PosiDirection == '2' ? a.ReferencePrice - x : a.ReferencePrice + x;
      } else {
        position = 0.0;
      }
      break;
    default: break;
  }
}

// The average of the lots left when `part` lots at `partAverage` leave `volume` at `average`.
double Rest(int volume, double average, int part, double partAverage) {
  return volume > part ? (double(volume) * average - double(part) * partAverage) / double(volume - part) : 0.0;
}

}  // namespace

std::vector<InvestorPosition_Lite> PositionRecords(const MarketRegistry& markets, const CZentrikPositionField& answer,
                                                   const CContractInfo* contract, bool closeToday,
                                                   const TodayOpenFn& todayOpen) {
  std::vector<InvestorPosition_Lite> out;
  if (answer.Volume <= 0) return out;
  InvestorPosition_Lite p(answer, markets);
  AnswerAverages(answer, contract, p.OpenAvgPrice, p.PositionAvgPrice);
  p.OpenAvgPrice2 = p.OpenAvgPrice;
  p.PositionAvgPrice2 = p.PositionAvgPrice;
  const bool sided = p.PosiDirection == '2' || p.PosiDirection == '3';
  if (sided && contract && closeToday) {
    TodayOpen today = todayOpen ? todayOpen(p, true) : TodayOpen{};
    today.volume = std::clamp(today.volume, 0, p.Volume);
    InvestorPosition_Lite q = p;
    q.DateKind = 2;
    q.Volume = today.volume;
    q.OpenAvgPrice = q.PositionAvgPrice = q.OpenAvgPrice2 = q.PositionAvgPrice2 = today.average;
    p.DateKind = 1;
    p.OpenAvgPrice = Rest(p.Volume, p.OpenAvgPrice, today.volume, today.average);
    p.PositionAvgPrice = Rest(p.Volume, p.PositionAvgPrice, today.volume, today.average);
    p.OpenAvgPrice2 = p.OpenAvgPrice;
    p.PositionAvgPrice2 = p.PositionAvgPrice;
    p.Volume -= today.volume;
    if (p.Volume > 0) out.push_back(p);
    if (q.Volume > 0) out.push_back(q);
    return out;
  }
  const TodayOpen today = todayOpen ? todayOpen(p, false) : TodayOpen{};
  if (p.Volume > today.volume && today.volume > 0) {
    p.OpenAvgPrice2 = Rest(p.Volume, p.OpenAvgPrice, today.volume, today.average);
    p.PositionAvgPrice2 = Rest(p.Volume, p.PositionAvgPrice, today.volume, today.average);
  }
  out.push_back(p);
  return out;
}

std::vector<int> ApplySinglePosition(EArray<InvestorPosition_Lite>& positions, const CZentrikPositionField& answer,
                                     const CContractInfo* contract) {
  std::int64_t held = 0;
  const std::vector<int> side = PositionSide(positions, answer, held);
  // Fills the local records have not seen yet: the next pass asks again.
  if (side.empty() || held != answer.Volume) return {};
  double open = 0, position = 0;
  AnswerAverages(answer, contract, open, position);
  // Today's part keeps the average of its fills; the rest takes what remains of the whole.
  int todayVolume = 0;
  double todayAverage = 0;
  for (int i : side)
    if (positions.GetData()[i].DateKind == 2) {
      todayVolume = positions.GetData()[i].Volume;
      todayAverage = positions.GetData()[i].OpenAvgPrice;
    }
  for (int i : side) {
    InvestorPosition_Lite& p = positions.GetData()[i];
    p.RefreshWanted = 0;
    if (p.DateKind == 2) continue;
    p.OpenAvgPrice = todayVolume ? Rest(answer.Volume, open, todayVolume, todayAverage) : open;
    p.PositionAvgPrice = todayVolume ? Rest(answer.Volume, position, todayVolume, todayAverage) : position;
    if (p.DateKind == 1) {
      p.OpenAvgPrice2 = p.OpenAvgPrice;
      p.PositionAvgPrice2 = p.PositionAvgPrice;
    }
  }
  return side;
}

// ---- The lists' handlers of the answers

void TradeListsPart::OnPositionAnswer(bool error, const void* record) {
  TradeListViews& l = Views();
  if (error) {
    host_.SetRefreshRunning(false);
    const char* fallback = "查询持仓失败，系统内存不足。";
    const bool hasText = record && static_cast<const char*>(record)[0];
    const std::string text = hasText ? plat::GbkToUtf8(std::string(static_cast<const char*>(record),
                                                                    strnlen(static_cast<const char*>(record), 4096)))
                                     : std::string(fallback);
    if (host_.PanelState() == kStatePositions) return host_.EndSessionWith(text);
    TradeListViews::SetLabel(l.Label14, text, kRed);
    host_.ReturnRecord();
    if (host_.PanelState() != kStatePositionTab)
      ShowOrderBox(hasText ? text : std::string(fallback) + "  ", "提示", plat::MB_ICONERROR);
    return;
  }
  if (record) {
    CZentrikPositionField answer;
    std::memcpy(&answer, record, sizeof answer);
    if (tables_.positions.GetCount() == 0) positionsTag_ = false;
    const CContractInfo* c = host_.Library().FindContract(FieldText(answer.ContractCode, sizeof answer.ContractCode));
    const bool closeToday = c && NeedCloseToday(host_.Library().Table(), FieldText(c->ExchangeCode, sizeof c->ExchangeCode).c_str());
    for (const InvestorPosition_Lite& p : PositionRecords(host_.Library().Markets(), answer, c, closeToday, TodayOpenPart())) {
      if (tables_.positions.Add(p) >= 0) continue;
      if (host_.PanelState() == kStatePositions) host_.ShowLoginStatus(kPositionNoMemory);
      positionsTag_ = true;
      TradeListViews::SetLabel(l.Label14, kPositionNoMemory, kRed);
    }
    return;
  }
  if (tables_.positions.GetCount() == 0) positionsTag_ = false;
  if (!positionsTag_) TradeListViews::SetLabel(l.Label14, "提示: 双击持仓合约即可平仓", kBlue);
  SortPositions(tables_.positions);
  RecalcFrozenVolumes(host_.Library(), tables_.positions, tables_.orders);
  if (host_.Stops().OnPositionListComplete())
    TradeListViews::SetLabel(l.Label14, "警告: 内存不足，止损止盈单未能完全读入", kRed);
  PositionsChanged();
  host_.SetRefreshRunning(false);
  if (host_.PanelState() != kStatePositions) {
    if (host_.TakeFundsAfterRefresh()) host_.AskFundsAgain();
    return;
  }
  host_.PositionsLoaded();
}

void TradeListsPart::OnSinglePosition(bool error, const void* record) {
  if (error || !record) return;
  CZentrikPositionField answer;
  std::memcpy(&answer, record, sizeof answer);
  if (answer.Volume <= 0) return;
  UpdatePositionAverages(answer);
}

void TradeListsPart::RefreshFlaggedPositions() {
  if (host_.PanelState() < kStateTrading) return;
  if (++refreshCounter_ < 3) return;
  refreshCounter_ = 0;
  const auto query = host_.Library().Table().QuerySinglePosition;
  if (!query) return;
  int asked = 0;
  for (int i = 0; i < tables_.positions.GetCount() && asked < kSingleQueriesPerPass; ++i) {
    const InvestorPosition_Lite& p = tables_.positions.GetData()[i];
    if (!p.RefreshWanted) continue;
    // Today's and yesterday's parts of one side are one query.
    bool done = false;
    for (int j = 0; j < i && !done; ++j) {
      const InvestorPosition_Lite& q = tables_.positions.GetData()[j];
      done = q.RefreshWanted && q.PosiDirection == p.PosiDirection && q.HedgeFlag == p.HedgeFlag &&
             plat::Utf8EqualNoCase(FieldText(q.ContractCode, sizeof q.ContractCode), FieldText(p.ContractCode, sizeof p.ContractCode));
    }
    if (done) continue;
    query(FieldText(p.ContractCode, sizeof p.ContractCode).c_str(), p.PosiDirection, p.HedgeFlag, 1);
    ++asked;
  }
}

TodayOpenFn TradeListsPart::TodayOpenPart() const {
  return [this](const InvestorPosition_Lite& p, bool todayPart) {
    const OpenPart part = TodayOpenAverage(tables_.trades, FieldText(p.ContractCode, sizeof p.ContractCode),
                                           p.PosiDirection, p.HedgeFlag, todayPart, p.Volume);
    return TodayOpen{part.volume, part.average};
  };
}

void TradeListsPart::PositionsChanged() {
  Views().ShowPositions(tables_.positions, host_.TradeSystemNumber());
  // The positions' instruments join the real-time subscription.
  if (plat::HWND frame = host_.BoxOwner()) plat::PostMessage(frame, WM_SUBSCRIBE, 0, 0);
}

}  // namespace zenterm
