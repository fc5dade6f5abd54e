// Bringing views into the page for the frame's commands, the period switch and the quote-list
// block switch.
#include "analysis/shell/view_navigation.h"

#include <algorithm>
#include <string>

#include "analysis/core/blocks.h"
#include "analysis/core/zen_messages.h"
#include "analysis/shell/command_views.h"
#include "analysis/shell/main_frame.h"
#include "analysis/shell/multi_view_child.h"
#include "analysis/shell/multi_view_main.h"
#include "analysis/shell/row_list.h"
#include "analysis/shell/shell_context.h"
#include "analysis/shell/view_services.h"

namespace zenterm {

namespace {

constexpr int kMaxReportTabs = 64;
constexpr int kNewReportTabs = 16;
// The attribute record has room for this many block tabs; the tab strip may hold more.
constexpr std::uint32_t kAttrTabSlots = sizeof(VIEW_ATTR_12::tabIds) / sizeof(VIEW_ATTR_12::tabIds[0]);

// These kinds have no rows of their own to step through, so PrepareHandover passes on the list
// they hold instead of building one.
bool SteppingKind(int kind) { return kind == kViewTrend || kind == kViewKLine || kind == kViewF10; }

// A block's tab caption: its name without a trailing "市场".
std::string TabCaption(const BlockGroupEntry& block) {
  static const std::string kMarketSuffix = "市场";
  std::string name = block.NameUtf8();
  // The length is tested first because the unsigned subtraction would wrap for a shorter name.
  // "深圳市场" is 12 bytes and keeps its first 6, "深圳"; a name that is just the suffix becomes empty.
  if (name.size() >= kMarketSuffix.size() && name.compare(name.size() - kMarketSuffix.size(), std::string::npos, kMarketSuffix) == 0) {
    name.resize(name.size() - kMarketSuffix.size());
  }
  return name;
}

// Selects the block's tab on an existing quote list, adding one when it has none.
void ShowBlockTab(TMultiViewChild& pane, int block) {
  auto* report = dynamic_cast<ReportViewOps*>(&pane);
  if (!report) return;
  int count = report->TabCount();
  for (int i = 0; i < count && i < kMaxReportTabs; ++i) {
    if (report->TabBlock(i) == block) {
      report->SelectTab(i);
      return;
    }
  }
  TBlockGroup* table = pane.Shell().blockTable;
  const BlockGroupEntry* group = table ? table->FindGroup(block) : nullptr;
  // An unknown block, or a shell without a block table, leaves the tabs and the selection as they
  // are.
  if (!group) return;
  // A full strip gives up its last tab. With 64 tabs, tab 0 is selected first so that the tab
  // removed, 63, is not the current one; count drops to 63 and the new block becomes tab 63.
  if (count >= kMaxReportTabs) {
    report->SelectTab(0);
    report->RemoveTab(count - 1);
    --count;
  }
  report->AppendTab(block, TabCaption(*group));
  // count is still the number before the append, which is the index of the new tab.
  report->SelectTab(count);
  ++count;
  VIEW_ATTR_12& attr = pane.attributes;
  // The strip can outgrow the record's 60 slots. The 60th tab is written to tabIds[59]; for a
  // 61st, tabCount stays 60 and the write is skipped, since it would run past the array.
  attr.tabCount = std::min(static_cast<std::uint32_t>(count), kAttrTabSlots);
  if (static_cast<std::uint32_t>(count) <= kAttrTabSlots) attr.tabIds[count - 1] = static_cast<std::uint16_t>(block);
}

}  // namespace

void Rezoom(TMultiViewMain& page, TMultiViewChild* pane) {
  if (pane && page.zoomedPane && page.zoomedPane != pane) {
    plat::PostMessage(page.Handle(), WM_PANE_ZOOM, 0, reinterpret_cast<plat::LPARAM>(pane));
  }
}

TMultiViewChild* BringUpView(TMultiViewMain& page, VIEW_ATTR_12& attr, bool anyPane, const ShowCommand* show,
                             bool& reused) {
  // Set before any return, so a null result also reports false.
  reused = false;
  if (TMultiViewChild* pane = page.FindPane(static_cast<std::int16_t>(attr.kind), anyPane)) {
    if (show) {
      // The view takes the handed list over.
      if (show->p2) AddRowListRef(page.Shell().rowLists.Of(attr.rowList));
      pane->ViewCommand(kCmdShowStock, show->stock, show->p1, show->p2);
    }
    pane->Activate();
    Rezoom(page, pane);
    reused = true;
    return pane;
  }
  TMultiViewChild* active = page.activePane;
  // Without an active pane on a leaf there is no place for a new view.
  if (!active || !active->splitNode) return nullptr;
  return page.ShowViewInPane(active->splitNode, &attr, 1);
}

RowList* PrepareHandover(TMultiViewChild& source, int kind, bool historySearch, bool copyBlock, VIEW_ATTR_12& attr) {
  bool fromHistory = false;
  if (historySearch && source.history) {
    // Walks from the newest entry back and stops at the first of the kind.
    for (int i = source.history->GetCount() - 1; i >= 0 && !fromHistory; --i) {
      if (source.history->GetData()[i].kind == kind) {
        attr = source.history->GetAt(i);
        fromHistory = true;
      }
    }
  }
  if (!fromHistory) InitViewAttr(source.Shell(), kind, &attr);
  // Overrides what the defaults or the history entry brought. The list fields must be cleared
  // because an old entry's handle may name a list that no longer exists.
  attr.stock = source.attributes.stock;
  if (copyBlock) attr.currentBlock = source.attributes.currentBlock;
  attr.rowList = 0;
  attr.rowListPos = 0;

  if (SteppingKind(source.ViewKind())) {
    if (auto* holder = dynamic_cast<RowListOps*>(&source)) {
      if (RowList* list = holder->HeldRowList()) {
        attr.rowList = list->handle;
        attr.rowListPos = holder->RowListPosition();
      }
    }
    // No list was made here, so the caller gets null and has no reference of its own to drop; the
    // handle in the record belongs to the source's list.
    return nullptr;
  }
  if (source.ViewKind() != kViewReport) return nullptr;
  auto* report = dynamic_cast<ReportViewOps*>(&source);
  if (!report) return nullptr;
  const int rows = report->RowCount();
  // Without memory the view goes without a list.
  RowList* list = source.Shell().rowLists.New(rows);
  if (!list) return nullptr;
  // The opener's own reference while it hands the list over: a view that takes the list and
  // gives it back at once (a chart keeps none) cannot free it under the opener.
  AddRowListRef(list);
  // Copies the rows in their present order, so the position set below matches this list whatever
  // the quote list shows later.
  for (int i = 0; i < rows; ++i) list->items[i] = report->RowStock(i);
  attr.rowList = list->handle;
  // Grid rows count one higher than list positions: grid row 1 is items[0], grid row 5 is position
  // 4.
  attr.rowListPos = report->GridRow() - 1;
  return list;
}

void DropUnusedRowList(RowList* list) { ReleaseRowList(list); }

bool InTickMode(const TMultiViewChild& pane) { return (pane.attributes.viewFlags & kViewFlagTickChart) != 0; }

void MatchTickPreference(TMultiViewChild* pane, bool reused, bool tickFirst) {
  if (!pane || pane->ViewKind() != kViewTrend) return;
  const bool tick = InTickMode(*pane);
  // With tickFirst set, a reused minute trend is switched to ticks but a new one stays as it is.
  // With it clear, both are switched from ticks to minutes.
  const bool toggle = reused ? tick != tickFirst : tick && !tickFirst;
  if (!toggle) return;
  if (auto* trend = dynamic_cast<TrendViewOps*>(pane)) trend->ToggleTickChart();
}

void TMFrame::SwitchPeriod(int code) {
  TMultiViewMain* page = page_;
  TMultiViewChild* active = page ? page->activePane : nullptr;
  if (!active) return;
  // Code 0 is the tick chart; the other codes are periods of the K-line view.
  if (code == 0) {
    if (active->ViewKind() == kViewTrend) {
      if (!InTickMode(*active)) {
        if (auto* trend = dynamic_cast<TrendViewOps*>(active)) trend->ToggleTickChart();
      }
    } else {
      // The active pane is no trend view, so the page is asked to bring one up for it.
      plat::PostMessage(page->Handle(), WM_PANE_SHOW + 1, 0, reinterpret_cast<plat::LPARAM>(active));
    }
    return;
  }
  if (active->ViewKind() == kViewKLine) {
    if (auto* kline = TechOpsOf(active)) kline->SetCycle(code);
    return;
  }
  // Any number of minutes or days is asked by the view itself once it stands.
  const bool asked = code == 3 || code == 12;
  VIEW_ATTR_12 attr;
  RowList* made = PrepareHandover(*active, kViewKLine, false, true, attr);
  // An ordinary code travels in the record to a new or a reused pane. For 3 and 12 the record
  // keeps its default cycle and SetCycle gets the code below, after the view exists.
  if (!asked) attr.cycle = static_cast<std::uint8_t>(code);
  const ShowCommand show{attr.stock.Get(), static_cast<int>(attr.currentBlock), reinterpret_cast<std::intptr_t>(&attr)};
  bool reused = false;
  TMultiViewChild* view = BringUpView(*page, attr, false, &show, reused);
  // BringUpView has returned, so a view that wanted the list holds its own reference by now.
  DropUnusedRowList(made);
  if (asked && view) {
    if (auto* kline = TechOpsOf(view)) kline->SetCycle(code);
  }
}

// A block of -1 means no particular one: the quote list is shown with the tabs it has. The active
// pane is preferred, then any quote list on the page, then a new one in the active pane's place.
TMultiViewChild* TMFrame::ShowBlockQuotes(int block) {
  TMultiViewMain* page = page_;
  if (!page) return nullptr;
  TMultiViewChild* active = page->activePane;
  TMultiViewChild* pane = nullptr;
  if (active && active->ViewKind() == kViewReport) {
    pane = active;
  } else if ((pane = page->FindPane(kViewReport, true))) {
    pane->Activate();
    Rezoom(*page, pane);
  } else {
    if (!active || !active->splitNode) return nullptr;
    VIEW_ATTR_12 attr;
    InitViewAttr(context_, kViewReport, &attr);
    if (block != -1) {
      const std::uint32_t tabs = std::min(attr.tabCount, kAttrTabSlots);
      if (std::find(attr.tabIds, attr.tabIds + tabs, block) == attr.tabIds + tabs) {
        // Makes room for the block as the last tab of at most 16. With 20 default tabs, tabCount
        // is cut to 15, the block goes to tabIds[15] and the count ends at 16.
        attr.tabCount = std::min(tabs, static_cast<std::uint32_t>(kNewReportTabs - 1));
        attr.tabIds[attr.tabCount++] = static_cast<std::uint16_t>(block);
      }
      attr.currentBlock = static_cast<std::uint32_t>(block);
    }
    // Returns at once, as the record already carries the block and ShowBlockTab has nothing to
    // add.
    return page->ShowViewInPane(active->splitNode, &attr, 1);
  }
  if (block != -1) ShowBlockTab(*pane, block);
  return pane;
}

// The class library's activation notices to a form.
enum : plat::UINT { CM_ACTIVATE = 0xB000, CM_DEACTIVATE = 0xB001 };

plat::LRESULT TMFrame::WMActivate(plat::HWND hwnd, plat::WPARAM wParam, plat::LPARAM lParam) {
  TMultiViewChild* active = page_ ? page_->activePane : nullptr;
  // The low word is 0 when the window loses activation. The high word tells whether it is
  // minimized and must not affect the test.
  const bool activated = plat::LOWORD(wParam) != 0;
  if (active) plat::PostMessage(active->Handle(), activated ? CM_ACTIVATE : CM_DEACTIVATE, 0, 0);
  DefaultProc(hwnd, plat::WM_ACTIVATE, wParam, lParam);
  return 1;
}

void TMFrame::WMNCMouseMove() {
  // A chart erases its cross-hair on it.
  if (TMultiViewChild* active = page_ ? page_->activePane : nullptr) {
    plat::PostMessage(active->Handle(), plat::WM_NCMOUSEMOVE, 0, 0);
  }
}

}  // namespace zenterm
