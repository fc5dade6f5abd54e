// TMFrame::ExecCommand: the 82 numbered commands of the hot-key table. Each acts on the active
// pane or brings a view of its kind into the page; the dispatcher keeps no state of its own.
#include <array>
#include <utility>

#include "analysis/core/blocks.h"
#include "analysis/core/hotkeys.h"
#include "analysis/core/market_registry.h"
#include "analysis/core/user_settings.h"
#include "analysis/core/zen_messages.h"
#include "analysis/shell/cmd_box.h"
#include "analysis/shell/command_views.h"
#include "analysis/shell/cycle_order_dialog.h"
#include "analysis/shell/main_frame.h"
#include "analysis/shell/multi_view_child.h"
#include "analysis/shell/multi_view_main.h"
#include "analysis/shell/shell_context.h"
#include "analysis/shell/trading_keys.h"
#include "analysis/shell/view_navigation.h"
#include "analysis/shell/view_services.h"
#include "platform/input.h"
#include "platform/msgbox.h"
#include "platform/text.h"

namespace zenterm {

namespace {

constexpr char kOwnBlockName[] = "我的板块";

// The period code of commands 1-15.
constexpr std::array<int, 15> kPeriodOf = {0, 1, 2, 4, 5, 6, 7, 13, 14, 8, 9, 10, 11, 3, 12};

// The six market-group blocks of commands 16-27 and 52-57: (market, k) pairs.
constexpr std::array<std::pair<int, int>, 6> kGroupBlocks = {{{0, 1}, {0, 2}, {0, 5}, {1, 1}, {1, 2}, {1, 5}}};

// The sum counts past all markets and, for market 1, also past the groups of market 0. With 4
// markets and 5 groups in market 0, i = 1 gives 4 + 2 = 6 and i = 4 gives 4 + 2 + 5 = 11. i must
// be 0 to 5; callers get there by subtracting the first command of their range.
int GroupBlock(const MarketRegistry& markets, int i) {
  const auto [market, k] = kGroupBlocks[static_cast<std::size_t>(i)];
  int block = markets.MarketCount() + k;
  if (market == 1) {
    const TMarketData* first = markets.GetMarket(0);
    block += first ? first->info.groupCount : 0;
  }
  return block;
}

bool IsChart(const TMultiViewChild* pane) { return pane && pane->IsChartKind(); }
bool IsKind(const TMultiViewChild* pane, int kind) { return pane && pane->ViewKind() == kind; }

template <typename Ops>
Ops* ViewOps(TMultiViewChild* pane) {
  // Null for a null pane as well as for one that does not offer these operations, so callers need
  // to test only the result.
  return dynamic_cast<Ops*>(pane);
}

// Runs fn on the active K-line view's own commands.
template <typename Fn>
void OnKLine(TMultiViewChild* active, Fn fn) {
  if (!IsKind(active, kViewKLine)) return;
  if (auto* kline = TechOpsOf(active)) fn(*kline);
}

}  // namespace

void SetUserBlockChooser(ShellContext& shell, UserBlockChooser chooser) { shell.blockDialogs.chooseUser = std::move(chooser); }

std::optional<int> ChooseUserBlock(ShellContext& shell, plat::HWND owner, std::string_view captionUtf8) {
  // No registered chooser and a dialog left without a choice look the same to the caller.
  if (!shell.blockDialogs.chooseUser) return std::nullopt;
  return shell.blockDialogs.chooseUser(owner, captionUtf8);
}

// Commands that need more than a line, in the order of the table.
namespace {

// 32-35: the index trend of market 0 or 1.
void ShowIndexTrend(TMFrame& frame, TMultiViewMain& page, int market) {
  const std::int32_t index = frame.indexSlots[market].index;
  if (index < 0) return;
  VIEW_ATTR_12 attr;
  InitViewAttr(page.Shell(), kViewTrend, &attr);
  attr.stock.Set(STKPTR(static_cast<std::uint8_t>(market), 0, static_cast<std::uint16_t>(index)));
  attr.currentBlock = static_cast<std::uint32_t>(market);
  page.ShowInLinkedPanes(&attr, page.zoomedPane != nullptr);
  bool reused = false;
  // reused is passed to BringUpView by reference and read by MatchTickPreference, so these two
  // calls keep this order.
  TMultiViewChild* trend = BringUpView(page, attr, false, nullptr, reused);
  MatchTickPreference(trend, reused, frame.menu.tickFirst);
}

// 36/37: a chart, F10 text or quote list switches to the trend, a trend to the K-line view.
void SwitchGraph(TMFrame& frame, TMultiViewMain& page, TMultiViewChild& active) {
  int target = 0;
  switch (active.ViewKind()) {
    case kViewKLine:
    case kViewF10:
    case kViewReport:
      target = kViewTrend;
      break;
    case kViewTrend:
      target = kViewKLine;
      break;
    default:
      return;
  }
  VIEW_ATTR_12 attr;
  // PrepareHandover fills attr from the active view and may return a row list made for it.
  // DropUnusedRowList gets that list only after BringUpView has had its chance to take it over, so
  // it must stay behind that call.
  RowList* made = PrepareHandover(active, target, true, true, attr);
  // Carries the address of the local attr, which is valid only until this function returns.
  const ShowCommand show{attr.stock.Get(), static_cast<int>(attr.currentBlock), reinterpret_cast<std::intptr_t>(&attr)};
  bool reused = false;
  TMultiViewChild* view = BringUpView(page, attr, false, &show, reused);
  DropUnusedRowList(made);
  MatchTickPreference(view, reused, frame.menu.tickFirst);
}

// 38/39: the first user block, made on demand, in a quote list.
void ShowOwnBlock(TMFrame& frame) {
  // -1 stands for no block; the tests below take 0 as a real id.
  int block = -1;
  if (TBlockGroup* table = frame.Context().blockTable) {
    for (int id = 0; id < table->SlotCount() && block < 0; ++id) {
      const BlockGroupEntry* b = table->Slot(id);
      if (b->inUse && b->kind == kBlockUser) block = b->id;
    }
    // The user list is looked up only when no user block exists. Without a list, room in it or a
    // new group, block stays -1 and goes to ShowBlockQuotes as such.
    BlockList* user = block < 0 ? table->FindUserList() : nullptr;
    if (user && user->blockCount < kMaxBlockSlots) {
      if (BlockGroupEntry* b = table->NewGroup()) {
        plat::Utf8ToField(b->name, sizeof b->name, kOwnBlockName);
        b->kind = kBlockUser;
        b->itemCount = 0;
        b->listIndex = user->listIndex;
        // The position is the index in the list before the count grows: in an empty list the block
        // gets position 0, fills blockIds[0], and the count becomes 1.
        b->position = user->blockCount;
        user->blockIds[user->blockCount++] = b->id;
        // Saved and shown in the menu only once the entry and the list agree.
        table->SaveUserBlocks();
        if (IShellCommands* commands = frame.Commands()) commands->BuildUserBlockMenu();
        block = b->id;
      }
    }
  }
  frame.ShowBlockQuotes(block);
}

// 42/43 forwards, 74 backwards, through the enabled periods of the cycle order.
void CyclePeriod(TMFrame& frame, TMultiViewChild& active, bool forward) {
  if (!active.IsChartKind()) return;
  const CycleSlot* order = frame.Context().App().Settings().cycleOrder;
  int first = -1;
  // At least one shown slot is needed, both as an entry point and to end the search loop below.
  for (int i = 0; i < 15 && first < 0; ++i) {
    if (order[i].shown) first = i;
  }
  if (first < 0) {
    plat::MessageBox(frame.Handle(), "请先设定周期循环次序。  ", "提示", plat::MB_ICONINFORMATION | plat::MB_TOPMOST);
    RunCycleOrderDialog(frame.Widget(), frame.Context().App().Settings(), frame.Context().input);
    return;
  }
  // A trend outside tick mode is not looked up in the cycle; either direction enters at the first
  // shown slot.
  if (active.ViewKind() == kViewTrend && !InTickMode(active)) {
    frame.SwitchPeriod(order[first].code);
    return;
  }
  // In tick mode the trend counts as period code 0, the code that command 1 selects.
  const int current = active.ViewKind() == kViewTrend ? 0 : active.attributes.cycle;
  int p = 15;
  for (int i = 0; i < 15 && p == 15; ++i) {
    if (order[i].code == current) p = i;
  }
  do {
    // Adding 14 steps back by one modulo 15, so slot 0 goes to 14. Hidden slots are passed over,
    // and with a single shown slot the walk comes back to it.
    p = forward ? (p + 1) % 15 : (p + 14) % 15;
  } while (!order[p].shown);
  frame.SwitchPeriod(order[p].code);
}

// 44/45: the news list.
void ShowNews(TMultiViewMain& page, TMultiViewChild& active) {
  // An active news list is used as it is; another pane hands its current block to the list brought
  // up.
  TMultiViewChild* news = &active;
  if (active.ViewKind() != kViewNews) {
    VIEW_ATTR_12 attr;
    InitViewAttr(page.Shell(), kViewNews, &attr);
    attr.currentBlock = active.attributes.currentBlock;
    bool reused = false;
    news = BringUpView(page, attr, true, nullptr, reused);
  }
  if (auto* view = ViewOps<NewsViewOps>(news)) view->N8Click();
}

// 46/47: the F10 text of the active chart's, quote list's or ranking's instrument.
void ShowF10(TMultiViewMain& page, TMultiViewChild& active) {
  const int kind = active.ViewKind();
  if (kind != kViewTrend && kind != kViewKLine && kind != kViewReport && kind != kViewRanking) return;
  std::optional<STKPTR> item;
  if (kind == kViewRanking) {
    // The instrument comes from the selected row here, so with no selection nothing is brought up.
    auto* ranking = ViewOps<RankingViewOps>(&active);
    item = ranking ? ranking->SelectedItem() : std::nullopt;
    if (!item) return;
  }
  VIEW_ATTR_12 attr;
  RowList* made = PrepareHandover(active, kViewF10, false, false, attr);
  // Has to follow PrepareHandover, which fills attr, so that the ranking's selected instrument is
  // the one that stays.
  if (item) attr.stock.Set(*item);
  const ShowCommand show{attr.stock.Get(), static_cast<int>(attr.currentBlock), reinterpret_cast<std::intptr_t>(&attr)};
  bool reused = false;
  BringUpView(page, attr, false, &show, reused);
  DropUnusedRowList(made);
}

// 50/51: the notes view on list 0 or 2.
void ShowNotes(TMultiViewMain& page, int list) {
  VIEW_ATTR_12 attr;
  InitViewAttr(page.Shell(), kViewNotes, &attr);
  attr.currentBlock = static_cast<std::uint32_t>(list);
  const ShowCommand show{STKPTR(0, 0, 0), list, 0};
  bool reused = false;
  BringUpView(page, attr, true, &show, reused);
}

// 52-57: the ranking of a market-group block.
void ShowRanking(TMultiViewMain& page, int block) {
  VIEW_ATTR_12 attr;
  InitViewAttr(page.Shell(), kViewRanking, &attr);
  attr.tabCount = 1;
  attr.tabIds[0] = static_cast<std::uint16_t>(block);
  const ShowCommand show{attr.stock.Get(), block, 0};
  bool reused = false;
  BringUpView(page, attr, false, &show, reused);
}

// 48: the trading panel; a shown standard order panel then gets the keyboard by a click.
void ToggleTradingPanel(TMFrame& frame) {
  // Runs first, as the tests below read the state that this command leaves behind.
  if (IShellCommands* commands = frame.Commands()) commands->TradingItem();
  ITradingKeys* trading = frame.TradingKeys();
  if (!trading || !frame.menu.tradeButtonDown || trading->SimpleUI() || trading->CollapseTag() != 0) return;
  const plat::HWND panel = trading->Control(TradeCtl::OwnerDrawPanel1);
  plat::RECT inner{};
  plat::RECT outer{};
  if (!panel || !plat::GetWindowRect(panel, inner) || !plat::GetWindowRect(frame.Handle(), outer)) return;
  // The click is made only if the whole panel lies within the frame; touching edges still count as
  // inside.
  if (inner.left < outer.left || inner.top < outer.top || inner.right > outer.right || inner.bottom > outer.bottom) return;
  plat::POINT saved{};
  plat::GetCursorPos(saved);
  // The pointer goes to the very point that is clicked, one pixel inside the panel, and returns to
  // its old place afterwards.
  plat::SetCursorPos(inner.left + 1, inner.top + 1);
  plat::SendMouseInput(panel, plat::WM_LBUTTONDOWN, 1, 1, plat::MK_LBUTTON);
  plat::SendMouseInput(panel, plat::WM_LBUTTONUP, 1, 1);
  plat::SetCursorPos(saved.x, saved.y);
}

// 65: the active quote list's row or chart's instrument into a user block the user chooses.
void AddToOwnBlock(TMFrame& frame, TMultiViewChild& active) {
  if (!active.IsChartKind() && active.ViewKind() != kViewReport) return;
  InputState& input = frame.Context().input;
  // Up only while the dialog runs, and cleared before the early return when nothing was chosen.
  input.modal = 1;
  const std::optional<int> block = ChooseUserBlock(frame.Context(), frame.Handle(), "加入自选板块");
  input.modal = 0;
  if (!block) return;
  // Both the interface and the kind must match. The view adds the instrument itself, since only
  // the block number is passed on.
  if (auto* report = ViewOps<ReportViewOps>(&active); report && active.ViewKind() == kViewReport) {
    report->AddCurrentToBlock(*block);
  } else if (auto* chart = ViewOps<DrawViewOps>(&active); chart && active.IsChartKind()) {
    chart->AddToBlock(*block);
  }
}

// 70/71: a ticked adjustment goes back to none, else the item is chosen.
void ToggleExRights(TMultiViewChild* active, ExRightsItem item) {
  OnKLine(active, [item](TechViewOps& kline) {
    kline.ChooseExRights(kline.ExRightsChecked(item) ? ExRightsItem::kNone : item);
  });
}

// 82: the minute trend, never the tick chart it was left as.
void ShowMinuteTrend(TMultiViewMain& page, TMultiViewChild& active) {
  if (active.ViewKind() == kViewTrend) {
    // ToggleTickChart is called only in tick mode; in minute mode it would lead away from the
    // chart asked for.
    if (InTickMode(active)) {
      if (auto* trend = ViewOps<TrendViewOps>(&active)) trend->ToggleTickChart();
    }
    return;
  }
  if (EArray<VIEW_ATTR_12>* history = active.history) {
    // Searched from the end, so the last trend record in the history is the one cleared and
    // earlier ones keep their flags. This is done before the message is posted, so the page meets
    // the changed record.
    for (int i = history->GetCount() - 1; i >= 0; --i) {
      if (history->GetData()[i].kind == kViewTrend) {
        history->GetData()[i].viewFlags = 0;
        break;
      }
    }
  }
  plat::PostMessage(page.Handle(), WM_PANE_SHOW + 2, 0, reinterpret_cast<plat::LPARAM>(&active));
}

// Commands of the frame's own menus and buttons, which need no page; false for the others.
bool FrameCommand(TMFrame& frame, std::int8_t command) {
  // May be null; a command that needs it is then still reported as handled and does not go on to
  // the later stages.
  IShellCommands* commands = frame.Commands();
  TMultiViewMain* page = frame.Page();
  switch (command) {
    case 48: ToggleTradingPanel(frame); return true;
    case 58: if (commands) commands->QuoteCycling(); return true;
    case 59: if (commands) commands->ToggleFullScreen(); return true;
    case 61:
    case 75: if (commands) commands->CyclePages(); return true;
    case 62: if (commands) commands->RefreshData(); return true;
    case 76: if (commands) commands->ExitProgram(); return true;
    case 81: if (commands) commands->AlarmSettings(); return true;
    case 72:
      // A K-line pane opens the manager itself; without one the frame does.
      if (TechViewOps* kline = page && IsKind(page->activePane, kViewKLine) ? TechOpsOf(page->activePane)
                                                                             : nullptr) {
        kline->ManageIndicators();
      } else {
        frame.PageGlue().RunIndexManager();
      }
      return true;
    default: return false;
  }
}

// Commands 1-39 that pick a period or a block, which need no active pane; false for the others.
bool ChoiceCommand(TMFrame& frame, std::int8_t command) {
  // Relies on command being at least 1, as ExecCommand ensures. Command 8, for example, reads
  // kPeriodOf[7] and switches to period code 13.
  if (command <= 15) {
    frame.SwitchPeriod(kPeriodOf[static_cast<std::size_t>(command - 1)]);
  } else if (command <= 21) {
    frame.ShowBlockQuotes(GroupBlock(frame.Context().App().Markets(), command - 16));
  } else if (command <= 27) {
    // The same six blocks as 16-21, but the list is then told to sort. The message goes to the
    // window of the view that ShowBlockQuotes returned, and none is posted on null.
    if (TMultiViewChild* report = frame.ShowBlockQuotes(GroupBlock(frame.Context().App().Markets(), command - 22))) {
      plat::PostMessage(report->Handle(), WM_REPORT_SORT, 11, 0);
    }
  } else if (command == 38 || command == 39) {
    ShowOwnBlock(frame);
  } else {
    return false;
  }
  return true;
}

// The commands on the active pane of the page.
void PaneCommand(TMFrame& frame, TMultiViewMain& page, TMultiViewChild* active, std::int8_t command) {
  IShellCommands* commands = frame.Commands();
  switch (command) {
    case 28: case 29: case 30: case 31:
      // Any chart takes these four keys, while 77-80 below go to a K-line view only.
      if (auto* chart = ViewOps<DrawViewOps>(active); chart && IsChart(active)) chart->HandleViewKey(command);
      return;
    case 32: case 33: ShowIndexTrend(frame, page, 0); return;
    case 34: case 35: ShowIndexTrend(frame, page, 1); return;
    case 36: case 37: SwitchGraph(frame, page, *active); return;
    case 40: case 41:
      // A press at position 0,0 falls on the first button of the strip, so this does whatever that
      // button stands for at the time.
      if (active->cmdBox) plat::PostMessage(active->cmdBox->Handle(), plat::WM_LBUTTONDOWN, 0, 0);
      return;
    case 42: case 43: CyclePeriod(frame, *active, true); return;
    case 74: CyclePeriod(frame, *active, false); return;
    case 44: case 45: ShowNews(page, *active); return;
    case 46: case 47: ShowF10(page, *active); return;
    // TChildView's own ViewCommand does nothing and returns 0, so a view that keeps it ignores
    // this.
    case 49: active->ViewCommand(kCmdOpenInfoMines, STKPTR(0, 0, 0), 0, 0); return;
    case 50: ShowNotes(page, 0); return;
    case 51: ShowNotes(page, 2); return;
    case 52: case 53: case 54: case 55: case 56: case 57: ShowRanking(page, GroupBlock(frame.Context().App().Markets(), command - 52)); return;
    // The same message and parameter that the strip's close button posts.
    case 60: plat::PostMessage(page.Handle(), WM_PANE_CLOSE, 0, reinterpret_cast<plat::LPARAM>(active)); return;
    case 63: case 64:
      if (auto* report = ViewOps<ReportViewOps>(active); report && IsKind(active, kViewReport)) {
        command == 63 ? report->AddBlockTab() : report->CloseBlockTab();
      }
      return;
    case 65: AddToOwnBlock(frame, *active); return;
    case 66: if (commands && IsChart(active)) commands->InfoWindow(); return;
    case 67: OnKLine(active, [](TechViewOps& k) { k.OverlayInstrument(); }); return;
    case 68: OnKLine(active, [](TechViewOps& k) { k.AnalyseSpread(); }); return;
    case 69: OnKLine(active, [](TechViewOps& k) { k.ToggleLineTools(); }); return;
    case 70: ToggleExRights(active, ExRightsItem::kForward); return;
    case 71: ToggleExRights(active, ExRightsItem::kBackward); return;
    case 73: OnKLine(active, [](TechViewOps& k) { k.ReverseAxis(); }); return;
    case 77: case 78: case 79: case 80:
      if (auto* chart = ViewOps<DrawViewOps>(active); chart && IsKind(active, kViewKLine)) chart->HandleViewKey(command);
      return;
    case 82: ShowMinuteTrend(page, *active); return;
    default: return;
  }
}

}  // namespace

void TMFrame::ExecCommand(std::int8_t command) {
  // Numbers count from 1; 0, negative ones and those beyond the table are ignored.
  if (command <= 0 || command > kHotkeyCommands) return;
  // The order matters: these two stages work without an active pane, and only what both refuse
  // goes on to PaneCommand.
  if (FrameCommand(*this, command) || ChoiceCommand(*this, command)) return;
  TMultiViewMain* page = page_;
  TMultiViewChild* active = page ? page->activePane : nullptr;
  // With no page or no active pane the remaining commands are dropped. PaneCommand dereferences
  // active in many cases and depends on this test.
  if (active) PaneCommand(*this, *page, active, command);
}

}  // namespace zenterm
