// What the quote connections ask of the main frame, answered from its window, its store, its
// panes and its status bar; the view-command broadcast and the rights tests of the logged-in
// account.
#include <memory>
#include <string>

#include "analysis/core/market_registry.h"
#include "analysis/core/quote_account.h"
#include "analysis/core/zen_messages.h"
#include "analysis/shell/frame_connection.h"
#include "analysis/shell/frame_panes.h"
#include "analysis/shell/shell_context.h"
#include "platform/messages.h"
#include "platform/text.h"

namespace zenterm {
namespace {

// Sort columns a quote list sorts by itself.
bool SortsLocally(int column) {
  // Columns listed here make ResortPanes leave the report pane alone; every other column gets a
  // new sort request there.
  switch (column) {
    case 0: case 1: case 9: case 22: case 23: case 30: case 31: return true;
    default: return false;
  }
}

}  // namespace

class FrameConnectionLinks : public FrameConnectionHost {
 public:
  explicit FrameConnectionLinks(TMFrame& frame) : frame_(frame) {}

  plat::HWND FrameWindow() const override { return frame_.hwnd_; }
  void QuitFrame() override {
    // Set before the close message is queued, so ReconnectStopped already answers true while
    // WM_CLOSE waits.
    frame_.closing = true;
    plat::PostMessage(frame_.hwnd_, plat::WM_CLOSE, 0, 0);
  }
  bool OpenStore(plat::HWND dialog, bool afresh) override {
    // The old store is destroyed before the new one is built, so the two never exist side by side.
    // Without afresh a store already there is kept and only its status is tested.
    if (afresh) frame_.dataIO_.reset();
    AppContext& app = frame_.context_.App();
    if (!frame_.dataIO_)
      frame_.dataIO_ = std::make_unique<TDataIO>(app, dialog, &frame_.noticeBoxes_);
    return frame_.dataIO_->status != -1;
  }
  // Only a negative budget counts as stopped; a budget of 0 does not.
  bool ReconnectStopped() const override { return frame_.reconnectBudget < 0 || frame_.closing; }
  void SetReconnectBudget(int budget) override { frame_.reconnectBudget = budget; }
  bool ResortPanes() override {
    bool resorted = false;
    frame_.ForEachPane([&](TMultiViewChild& pane) {
      if (ReportFrameOps* report = OpsOf<ReportFrameOps>(pane)) {
        // Leaves the lambda for this pane only: the walk goes on, and resorted keeps what earlier
        // panes made of it.
        if (SortsLocally(report->SortColumn())) return;
        report->AdvanceSortRequest();
        report->RefreshSort(true);
        resorted = true;
      } else if (ChartFrameOps* chart = OpsOf<ChartFrameOps>(pane); chart && IsChartPane(pane)) {
        // Does not set resorted, so a frame with charts but no re-sorting list answers false and
        // the caller has to renew the subscription itself.
        chart->RefreshChart();
      }
    });
    return resorted;
  }
  void UpdateQuoteSubscription(bool diff) override { frame_.UpdateQuoteSubscription(diff); }
  void RefreshNewsPanes() override {
    frame_.ForEachPane([](TMultiViewChild& pane) {
      if (NewsFrameOps* news = OpsOf<NewsFrameOps>(pane)) news->RefreshNewsList();
    });
  }
  void LampOff() override { frame_.LampOff(); }
  InputState& Input() override { return frame_.Context().input; }
  void GreetCompanion() override {
    const plat::HWND companion = frame_.companion_.window;
    // One of the two clients is enough, as LinkState is 0 only when neither exists. The message is
    // posted to the frame itself, with the companion's window in lParam.
    if (companion && frame_.Connection().LinkState() != 0) {
      plat::PostMessage(frame_.hwnd_, WM_COMPANION, 0, static_cast<plat::LPARAM>(companion));
    }
  }

 private:
  // Held by reference: the frame has to outlive this host.
  TMFrame& frame_;
};

std::unique_ptr<FrameConnectionHost> MakeFrameConnectionHost(TMFrame& frame) {
  return std::make_unique<FrameConnectionLinks>(frame);
}

void TMFrame::BroadcastViewCommand(int code, const STKPTR& stock, int p1, std::intptr_t p2) {
  // Code 10 for the quote row's own block changes the row first: it is laid out and the
  // subscription updated before the panes hear of the command. The panes get the command in either
  // case.
  if (code == 10 && env_.quoteRow && env_.quoteRow->Visible() && p1 == quoteRowBlockId) {
    env_.quoteRow->Layout(true);
    UpdateQuoteSubscription(true);
    env_.quoteRow->Invalidate(true);
  }
  ForEachPane([&](TMultiViewChild& pane) {
    // Panes not yet initialised and empty views are passed over.
    if (pane.initialised && pane.ViewKind() != kViewEmpty) pane.ViewCommand(code, stock, p1, p2);
  });
}

bool TMFrame::HasMarketRight(std::uint32_t market, std::uint32_t group) const {
  return context_.App().Account().HasMarketRight(market, group);
}

bool TMFrame::HasInfoRight(std::uint32_t category) const {
  return context_.App().Account().HasInfoRight(category);
}

std::string QuoteUserName(const QuoteUserInfo& user) { return plat::FieldToString(user.userName, sizeof user.userName); }

void ClearQuotesAndStatics(const MarketRegistry& markets, int count, bool writeFiles) {
  // Covers markets 0 to count - 1 and skips those without a store; a count of 2 touches markets 0
  // and 1 only.
  for (int m = 0; m < count; ++m) {
    TMarketData* store = markets.GetMarket(m);
    if (!store) continue;
    // One write of the quote file for the whole market, not one for each group.
    if (store->GroupCount() > 0) store->ClearGroupsQuotes(store->GroupCount(), writeFiles);
    for (int g = 0; g < store->GroupCount(); ++g) store->ClearGroupStatic(g);
  }
}

void WriteQuoteFiles(const MarketRegistry& markets, int count) {
  for (int m = 0; m < count; ++m) {
    // A market without groups writes no file.
    if (TMarketData* store = markets.GetMarket(m); store && store->GroupCount() > 0) store->WriteQuotes();
  }
}

void TMFrame::LampOff() {
  // The fields are set even without a status bar; with one, they are in place before the repaint
  // is asked for.
  lamp.tag = 0;
  lamp.hint = "未联机";
  if (env_.statusBar) env_.statusBar->InvalidateLamp();
}

// Takes ownership. The store held until now is destroyed by the assignment, so pointers into it
// must not be used afterwards.
void TMFrame::SetDataIO(std::unique_ptr<TDataIO> io) { dataIO_ = std::move(io); }

}  // namespace zenterm
