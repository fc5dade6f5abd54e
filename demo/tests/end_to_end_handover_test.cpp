// zenterm on the demo market, offscreen: the quote list's rows go with its instrument to the
// trend chart the 走势图 button opens, on to the K-line chart of the K线图 button and, with 后退,
// back to the quote list; every chart holds one reference to the list and it is freed with the
// last chart that held it.
#include <gtest/gtest.h>

#include <string>

#include "analysis/charts/tech_form.h"
#include "analysis/charts/trend_form.h"
#include "analysis/quotes/report.h"
#include "analysis/shell/frame_menus.h"
#include "analysis/shell/row_list.h"
#include "analysis/shell/split_tree.h"
#include "analysis/shell/tool_bar.h"
#include "analysis/shell/view_services.h"
#include "demo/tests/end_to_end_fixture.h"

namespace zenterm {
namespace {

using EndToEndHandover = EndToEndLoggedIn;

// The panes of the page that step through the list.
int Holders(TMultiViewMain& page, const RowList* list) {
  int n = 0;
  for (int i = 0; i < page.panes.GetCount(); ++i) {
    auto* holder = dynamic_cast<RowListOps*>(page.panes.GetAt(i));
    n += holder && list && holder->HeldRowList() == list;
  }
  return n;
}

void ClickTool(TMFrame& frame, const char* name) {
  TToolBar* bar = frame.Menus()->ToolBar1();
  bar->Click(bar->Find(name));
}

TEST_F(EndToEndHandover, TheQuoteListsRowsAreFreedWithTheLastChartThatSteppedThroughThem) {
  enum class Step { Ready, Trend, KLine, Back, Freed } step = Step::Ready;
  SplitNode* leaf = nullptr;
  int livedBefore = -1, lived = -1, rows = 0;
  std::uint32_t handle = 0;
  STKPTR instrument;
  const TMultiViewChild* backed = nullptr;
  int idle = 0;
  std::string fault;
  const std::string failure = RunLoggedIn([&](TMFrame& frame, TMultiViewMain& page) {
    auto* shown = leaf ? dynamic_cast<TMultiViewChild*>(leaf->pane) : nullptr;
    // Every live reference belongs to a pane that holds the list.
    auto counted = [&](const char* where) {
      const RowList* list = frame.Context().rowLists.Of(handle);
      if (list && static_cast<int>(list->refCount) != Holders(page, list)) {
        fault = std::string(where) + ": " + std::to_string(list->refCount) + " references, " +
                std::to_string(Holders(page, list)) + " holders";
      }
      return !fault.empty();
    };
    switch (step) {
      case Step::Ready: {
        TReport* list = FindView<TReport>(page);
        if (!list || !list->initialised || (rows = list->RowCount()) < 2) return false;
        leaf = list->splitNode;
        list->Activate();
        livedBefore = frame.Context().rowLists.Live();
        ClickTool(frame, "ToolButton2");
        step = Step::Trend;
        return false;
      }
      case Step::Trend: {
        auto* trend = dynamic_cast<TRendForm*>(shown);
        if (!trend || !trend->initialised) return false;
        if (!trend->HeldRowList()) {
          fault = "the trend chart got no row list";
          return true;
        }
        handle = trend->HeldRowList()->handle;
        instrument = trend->attributes.stock.Get();
        if (static_cast<int>(trend->HeldRowList()->count) != rows) fault = "the list is not the quote list's rows";
        if (counted("trend") || !fault.empty()) return true;
        ClickTool(frame, "ToolButton3");
        step = Step::KLine;
        return false;
      }
      case Step::KLine: {
        // The K-line chart is a linked pane of the page, or it takes the trend's place.
        bool showing = false;
        for (int i = 0; i < page.panes.GetCount() && !showing; ++i) {
          auto* kline = dynamic_cast<TTechForm*>(page.panes.GetAt(i));
          showing = kline && kline->initialised && kline->attributes.stock.Get() == instrument;
        }
        if (!showing) return false;
        if (counted("K-line")) return true;
        step = Step::Back;
        return false;
      }
      case Step::Back:
        if (counted("going back")) return true;
        if (!dynamic_cast<TReport*>(shown)) {
          // Once per view, again only when a press went to something else first (a panel).
          if (shown != backed) idle = 0;
          if (shown && shown->initialised && page.activePane != shown) shown->Activate();
          if (shown && shown->initialised && page.activePane == shown && idle++ % 25 == 0) {
            backed = shown;
            ClickTool(frame, "ToolButton1");
          }
          return false;
        }
        step = Step::Freed;
        return false;
      case Step::Freed:
        // The closed charts go with the next turns of the loop.
        lived = frame.Context().rowLists.Live();
        return lived == livedBefore && !frame.Context().rowLists.Of(handle);
    }
    return false;
  });
  EXPECT_EQ(fault, "");
  ASSERT_EQ(failure, "") << "at step " << static_cast<int>(step) << ", the views' row lists: "
                         << lived - livedBefore << " more than before";
  EXPECT_NE(handle, 0u);
}

}  // namespace
}  // namespace zenterm
