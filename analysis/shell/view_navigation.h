// How the frame's commands bring a view of a kind into the page: reuse a pane that already shows
// that kind, or replace the content of the active pane; how an instrument, its block and the list
// of rows it may step through travel to that view; and the tick-chart preference of trend panes.
// Shared by the command dispatcher and the message hook. GUI thread only.
#pragma once

#include <cstdint>

#include "analysis/core/market_records.h"
#include "analysis/shell/view_attr.h"

namespace zenterm {

class TMultiViewChild;
class TMultiViewMain;
struct RowList;

// View command 1 for a pane that is reused.
struct ShowCommand {
  STKPTR stock;
  int p1 = 0;
  std::intptr_t p2 = 0;   // the record, when the pane takes it over
};

// When another pane is zoomed, asks the page to zoom this one instead.
void Rezoom(TMultiViewMain& page, TMultiViewChild* pane);

// Finds a pane of the record's kind (any pane, or linked panes only), gives it the view command
// when there is one, activates it and re-zooms; else replaces the active pane's content with a
// view built from the record (storing the old view's settings). reused tells which happened.
// Null when there is neither.
TMultiViewChild* BringUpView(TMultiViewMain& page, VIEW_ATTR_12& attr, bool anyPane, const ShowCommand* show,
                             bool& reused);

// Fills the record for handing the source pane's instrument to a view of the kind: the defaults
// of the kind (with historySearch, the newest entry of that kind in the source's history when
// there is one), the source's instrument, its current block with copyBlock, and the rows it may
// step through. Returns a row list made here for a quote list, holding the caller's reference,
// which the caller drops with DropUnusedRowList once the views had their chance to take it.
RowList* PrepareHandover(TMultiViewChild& source, int kind, bool historySearch, bool copyBlock, VIEW_ATTR_12& attr);
// Drops the opener's reference to a list it made: frees it when no view took it.
void DropUnusedRowList(RowList* list);

// A trend pane shows the tick chart.
bool InTickMode(const TMultiViewChild& pane);
// Matches a trend pane to the tick-chart preference: a reused pane either way, a new one only
// from the tick chart to the minute trend.
void MatchTickPreference(TMultiViewChild* pane, bool reused, bool tickFirst);

}  // namespace zenterm
