/*
 * Shows nine top lists of one block's instruments in a three by three grid and fills them from
 * sort answers that arrive as files. A request starts a chain: the answer to one kind is computed
 * into its one or two panels, and only then is the next kind asked for, until the last one ends
 * it. The model holds the members, their last prices and the finished panels; the view owns
 * layout, selection, painting and the requests. The members must be loaded before anything is
 * asked or computed, and the row count reaches the model just before each computation.
 */
#include "analysis/quotes/inte_sort.h"

#include <QAction>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <map>

#include "analysis/core/blocks.h"
#include "analysis/core/market_data.h"
#include "analysis/core/market_registry.h"
#include "analysis/core/quote_account.h"
#include "analysis/core/sort_requests.h"
#include "analysis/core/user_settings.h"
#include "analysis/core/zen_messages.h"
#include "analysis/shell/cmd_box.h"
#include "analysis/shell/main_frame.h"
#include "analysis/shell/multi_view_main.h"
#include "analysis/shell/page_frame.h"
#include "analysis/shell/quote_items.h"
#include "analysis/shell/report_sorts.h"
#include "analysis/shell/shell_fonts.h"
#include "analysis/shell/shell_context.h"
#include "platform/files.h"
#include "platform/msgwindow.h"
#include "platform/private_temp.h"
#include "platform/vkeys.h"

namespace zenterm {

// Indexed by panel number, left to right and then down. The order is tied to the panel numbers in
// Compute's passes: kind 6, for example, fills panels 1 and 4, a rise list with its fall list
// directly below.
const char* const kInteSortTitles[kRankingPanels] = {
    "今日涨幅排名▲", "5分钟涨幅排名▲", "今日委比排名▲", "今日跌幅排名▼", "5分钟跌幅排名▼",
    "今日委比排名▼", "今日振幅排名▲", "今日量比排名▲", "今日总金额排名▲"};

namespace {

constexpr plat::UINT_PTR kLayoutRequestTimer = 1;
constexpr std::size_t kMaxSortListMembers = 256;   // the request's list slots
constexpr plat::UINT kLayoutRequestDelayMs = 300;

// Colour numbers start at 1 while the settings array starts at 0, so n must be at least 1.
plat::COLORREF ThemeColor(const ShellContext& shell, int n) { return shell.App().Settings().colors[n - 1]; }

// Bytes per record: a three-byte instrument key followed by floats. Two floats give 3 + 8 = 11 and
// three give 15; kind 5 has one float, and its eighth byte is not read here.
int RecordSize(int kind) {
  switch (kind) {
    case 3: return 15;
    case 5: return 8;
    default: return 11;
  }
}

float FloatAt(std::span<const std::uint8_t> bytes, std::size_t at) {
  // Assembles the float from little-endian bytes, as records are packed and a float may start at
  // an odd offset. The caller must make sure that four bytes are left from at.
  const std::uint32_t bits = bytes[at] | (bytes[at + 1] << 8) | (bytes[at + 2] << 16) |
                             (static_cast<std::uint32_t>(bytes[at + 3]) << 24);
  float value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

// A price from the answer as the quotes hold it: truncated, 0 for what no u32 can hold.
std::uint32_t TruncPrice(float value) {
  // The negated comparison also catches NaN, for which a plain value < 0 would be false. 12.9
  // becomes 12, and -1 becomes 0, which the rankings treat as no price.
  if (!(value >= 0.0f) || value >= 4294967296.0f) return 0;
  return static_cast<std::uint32_t>(value);
}

}  // namespace

// Block ids are read as offsets: n + kind for market 0 and n + g + kind for market 1, with kinds
// 1, 2 and 5 accepted. With n = 2 and g = 8 these are 3, 4, 7 and 11, 12, 15. The result names the
// market right to check; any other block has no ranking.
std::optional<RankingRight> EligibleRankingBlock(int block, int marketCount, int groupCount0) {
  const int n = marketCount, g = groupCount0;
  if (block == n + 1) return RankingRight{0, 1};
  if (block == n + 2) return RankingRight{0, 2};
  if (block == n + 5) return RankingRight{0, 5};
  if (block == n + g + 1) return RankingRight{1, 1};
  if (block == n + g + 2) return RankingRight{1, 2};
  if (block == n + g + 5) return RankingRight{1, 5};
  return std::nullopt;
}

int RankingFontHeight(int clientWidth) {
  // A third of the width, less 4 pixels, is shared among 13 units and held between 15 and 25. A
  // width of 768 gives 252 / 13 = 19; a width of 300 would give 7 and is raised to 15.
  return std::clamp(static_cast<int>((clientWidth / 3.0 - 4) / 13), 15, 25);
}

int RankingRowsPerPanel(int clientHeight, int rowHeight) {
  if (rowHeight <= 0) return 0;
  // Three panels are stacked and each spends one row on its title. A height of 600 with rows of 20
  // leaves (600 - 60) / 60 = 9 rows; a window too low for the titles gives 0, not a negative
  // count.
  return std::max((clientHeight - 3 * rowHeight) / (3 * rowHeight), 0);
}

// Left and right stay in the same line of the grid and wrap at its ends, so left from panel 3 goes
// to 5 with the row kept. Up and down run through the rows first and then change panel within the
// column: up from the first row of panel 1 lands on the last row of panel 7.
PanelRow MoveRankingSelection(int key, PanelRow at, int rowsPerPanel) {
  const int p = at.panel, s = at.row;
  switch (key) {
    case plat::VK_LEFT: return {p % 3 == 0 ? p + 2 : p - 1, s};
    case plat::VK_RIGHT: return {(p + 1) % 3 == 0 ? p - 2 : p + 1, s};
    case plat::VK_UP:
      if (s > 0) return {p, s - 1};
      return {p <= 2 ? p + 6 : p - 3, rowsPerPanel - 1};
    case plat::VK_DOWN:
      if (s + 1 >= rowsPerPanel) return {p >= 6 ? p - 6 : p + 3, 0};
      return {p, s + 1};
    default:
      return at;
  }
}

// The chain runs 1, 6, 2, 3, 4, 5. The second number is the sort column sent with the request.
// Kind 5 has no successor, which ends the chain.
std::optional<RankingRequest> NextRankingRequest(int answeredKind) {
  switch (answeredKind) {
    case 1: return RankingRequest{6, 21};   // 快速涨跌%
    case 6: return RankingRequest{2, 20};   // 委比
    case 2: return RankingRequest{3, 12};   // 振幅%
    case 3: return RankingRequest{4, 13};   // 量比
    case 4: return RankingRequest{5, 8};    // 成交金额
    default: return std::nullopt;
  }
}

void InteSortModel::SetMembers(std::vector<STKPTR> members) {
  if (members.size() > static_cast<std::size_t>(kMaxRankingMembers)) members.resize(kMaxRankingMembers);
  members_ = std::move(members);
  // Snapshots are matched to members by index, so they are cleared along with the list; old prices
  // would otherwise belong to other instruments.
  snapshots_.assign(members_.size(), Snapshot{});
}

std::vector<int> InteSortModel::Compute(int kind, std::span<const std::uint8_t> file, int elapsed, int total) {
  if (kind < 1 || kind > 6 || members_.empty()) return {};
  // At least 20 entries are kept even when fewer rows are visible, so a modest enlargement can be
  // shown without asking again. A block of 8 members still gives only 8.
  const int n = std::min(static_cast<int>(members_.size()), std::max(20, rowsPerPanel_));
  std::vector<Pass> passes;
  switch (kind) {
    // Each pass is a panel, a descending flag and the figure of a member without data. For the
    // day's change that figure is extreme, with opposite signs, so such members sink to the end of
    // both the rise and the fall list. A volume ratio defaults to 1.0, the neutral value.
    case 1: passes = {{0, true, -1e15}, {3, false, 1e15}}; break;
    case 6: passes = {{1, true, 0}, {4, false, 0}}; break;
    case 2: passes = {{2, true, 0}, {5, false, 0}}; break;
    case 3: passes = {{6, true, 0}}; break;
    case 4: passes = {{7, true, 1.0}}; break;
    default: passes = {{8, true, 0}}; break;
  }
  std::vector<int> filled;
  for (std::size_t i = 0; i < passes.size(); ++i) {
    // The day's fall ranking reuses the prices the rise ranking just stored.
    const bool readFile = !(kind == 1 && i == 1);
    RunPass(kind, passes[i], readFile ? file : std::span<const std::uint8_t>(), elapsed, total);
    FillPanel(kind, passes[i], n);
    filled.push_back(passes[i].panel);
  }
  return filled;
}

void InteSortModel::RunPass(int kind, const Pass& pass, std::span<const std::uint8_t> file, int elapsed, int total) {
  const std::size_t count = members_.size();
  // ranked_ and values_ start in member order and are reordered together by the sort below.
  // members_ itself keeps its order, because snapshots_ is indexed by it.
  ranked_ = members_;
  values_.assign(count, pass.initial);
  const auto size = static_cast<std::size_t>(RecordSize(kind));
  // An empty file means prices from the snapshots for kind 1, which is how Compute asks for the
  // fall ranking.
  const bool dayFall = kind == 1 && file.empty();
  // Each record names its instrument: it goes to that member wherever the server put it, and a
  // record of an instrument outside the block is not counted for another one.
  std::map<std::uint32_t, std::size_t> records;
  // A cut-off record at the end is ignored. The key is the market in the low byte with the 16-bit
  // index above it, and emplace keeps the first record when an instrument occurs twice.
  for (std::size_t at = 0; at + size <= file.size(); at += size) {
    records.emplace(file[at] | (file[at + 1] << 8) | (static_cast<std::uint32_t>(file[at + 2]) << 16), at);
  }
  for (std::size_t m = 0; m < count; ++m) {
    Snapshot& snap = snapshots_[m];
    double figure = pass.initial;
    if (dayFall) {
      if (snap.last != 0 && snap.previousClose != 0) {
        figure = (static_cast<double>(snap.last) - snap.previousClose) / snap.previousClose * 100;
      }
    } else {
      const auto found = records.find(members_[m].market | (static_cast<std::uint32_t>(members_[m].index) << 8));
      if (found == records.end()) continue;   // no record: the initial value of the pass
      const std::size_t at = found->second;
      const double a = FloatAt(file, at + 3);
      const double b = kind == 5 ? 0 : FloatAt(file, at + 7);
      switch (kind) {
        case 1:
          snap.last = TruncPrice(static_cast<float>(a));
          snap.previousClose = TruncPrice(static_cast<float>(b));
          if (snap.last != 0 && snap.previousClose != 0) {
            figure = (static_cast<double>(snap.last) - snap.previousClose) / snap.previousClose * 100;
          }
          break;
        case 6:
          // The base is tested after truncation, so one below 1 in size counts as missing instead
          // of producing a huge percentage. 1010 against 1000 gives 1.
          if (std::trunc(b) != 0) figure = (a - b) * 100 / b;
          break;
        case 2:
          // The difference as a share of the sum, between -100 and 100 for non-negative amounts:
          // 300 against 100 gives 50. Two zeros leave the initial value.
          if (a + b > 0) figure = (a - b) * 100 / (a + b);
          break;
        case 3: {
          const double c = FloatAt(file, at + 11);
          snap.high = TruncPrice(static_cast<float>(a));
          snap.low = TruncPrice(static_cast<float>(b));
          snap.previousClose = TruncPrice(static_cast<float>(c));
          // The day's range in percent of the previous close: 1100, 1000 and 1000 give 10. The
          // test uses the truncated close, so a close below 1 is skipped as well.
          if (snap.previousClose != 0) figure = (a - b) * 100 / c;
          break;
        }
        case 4:
          // Scales a to a full day before comparing it with b. With total 240, elapsed 119, a 3000
          // and b 6000 the result is 240 * 0.5 / 120 = 1. Adding 1 keeps the divisor above zero at
          // the first minute, and bases that are tiny or implausibly large are left out.
          if (b > 0.01 && b < 1e8) figure = total * a / b / (elapsed + 1);
          break;
        default:
          // Shown in units of ten thousand: 25,000,000 becomes 2500.
          figure = a * 0.0001;
          break;
      }
    }
    // A figure from damaged records must not upset the order.
    values_[m] = std::isfinite(figure) ? figure : pass.initial;
  }
  // Only the leading entries are needed. The limit is the same maximum that bounds n in Compute,
  // so FillPanel never reads beyond the sorted part.
  SortTopStocksByValue(ranked_.data(), values_.data(), static_cast<int>(count), std::max(20, rowsPerPanel_),
                       pass.descending);
}

void InteSortModel::FillPanel(int kind, const Pass& pass, int n) {
  std::vector<ISCI>& items = panels_[static_cast<std::size_t>(pass.panel)];
  items.clear();
  for (int k = 0; k < n; ++k) {
    ISCI item{};
    item.stock = ranked_[static_cast<std::size_t>(k)];
    if (const NameTableEntry* entry = markets_.GetNameEntry(item.stock.Packed())) {
      // The copy is bounded by the smaller field and may leave no terminating zero, so readers of
      // the name must limit its length themselves.
      std::memcpy(item.name, entry->name, std::min(sizeof item.name, sizeof entry->name));
    }
    double last = 0;
    // The price shown comes from the live quote store, not from the answer, so it can be newer
    // than the figure that set the order.
    if (GetQuoteItemValue(markets_.GetMarket(item.stock.market), item.stock, 6, &last) == 0) {
      item.value1 = 0;
      item.flags |= kValue1Missing;
    } else {
      item.value1 = last;
      const TMarketData* store = markets_.GetMarket(item.stock.market);
      if (store && store->quotes && item.stock.index < store->capacity) {
        const RealQuote& q = store->quotes[item.stock.index];
        // A price below the previous close sets neither flag; a fall is expressed by the absence
        // of both.
        if (q.previousClose < q.last) item.flags |= kValue1Rising;
        if (q.previousClose == q.last) item.flags |= kValue1Unchanged;
      }
    }
    const double figure = values_[static_cast<std::size_t>(k)];
    switch (kind) {
      case 1:
        // Without a previous close there is no change to show.
        item.value2 = figure == pass.initial ? 0 : figure;
        // The flags of the second value sit four bits below those of the first, so the shift gives
        // the change the same state as the price beside it.
        item.flags |= (item.flags & (kValue1Rising | kValue1Unchanged | kValue1Missing)) >> 4;
        break;
      case 2:
      case 6: {
        item.value2 = figure;
        // A falling ratio keeps the fall colour even when it rounds to 0 in thousandths.
        const double scaled = std::trunc(figure * 1000);
        if (scaled > 0) item.flags |= kValue2Rising;
        if (scaled == 0 && figure >= 0) item.flags |= kValue2Unchanged;
        break;
      }
      case 3:
        item.value2 = figure;
        item.flags |= kValue2Rising;
        break;
      default:
        item.value2 = figure;
        item.flags |= kValue2Neutral;
        break;
    }
    items.push_back(item);
  }
}

TInteSort::TInteSort(PaneOwner page, VIEW_ATTR_12* attr, MVCDATA_12* data, EArray<VIEW_ATTR_12>* history,
                     SplitNode* node)
    : TChildView(page, attr, data, history, node), model_(Shell().App().Markets()) {
  RemovePopupMenu();
  // The block id lies in the attributes, so they must be adopted before LoadMembers looks it up.
  AdoptAttributes(attr, kViewRanking);
  LoadMembers();
  // A row of -1 means no selection. Only the current panel carries a row, starting with the first
  // line of panel 0.
  selectedRow.fill(-1);
  selectedRow[0] = 0;
  PopupMenu1 = std::make_unique<QMenu>();
  NISS1 = PopupMenu1->addAction(QString::fromUtf8("联动(&S)"));
  NISS1->setCheckable(true);
  QObject::connect(NISS1, &QAction::triggered, [this] {
    linked = linked ? 0 : 1;
    // Written back to the pane's data as well, so the setting is not held by this view alone.
    if (this->data) this->data->linked = linked;
  });
  ApplyColors();
}

TInteSort::~TInteSort() { plat::KillTimer(Handle(), kLayoutRequestTimer); }

// A missing table or block leaves the member list empty, and ComputeRanking then drops whatever
// answer comes in.
void TInteSort::LoadMembers() {
  std::vector<STKPTR> members;
  TBlockGroup* table = Shell().blockTable;
  if (const BlockGroupEntry* block = table ? table->FindGroup(attributes.tabIds[0]) : nullptr; block && block->items) {
    for (int i = 0; i < block->itemCount && i < kMaxRankingMembers; ++i) {
      const BlockItem& item = block->items[i];
      members.emplace_back(item.market, item.group, item.index);
    }
  }
  model_.SetMembers(std::move(members));
}

ISortRequests* TInteSort::Requests() const { return requests_ ? requests_ : NormalSortRequests(Shell().App()); }

void TInteSort::InitView() { FormResize(); }

// Timer 1 restarts the whole chain. A show command carries a block id in p1: the current block is
// ignored, as is any block without a ranking, so the view stays as it is.
int TInteSort::ViewCommand(int code, STKPTR, int p1, std::intptr_t) {
  if (code == kCmdTimer && p1 == 1) {
    RequestRankings();
  } else if (code == kCmdShowStock && p1 != static_cast<int>(attributes.tabIds[0])) {
    const MarketRegistry& markets = Shell().App().Markets();
    TMarketData* first = markets.GetMarket(0);
    if (EligibleRankingBlock(p1, markets.MarketCount(), first ? first->GroupCount() : 0)) SetBlock(p1);
  }
  return 1;
}

void TInteSort::SetBlock(int block) {
  TBlockGroup* table = Shell().blockTable;
  const BlockGroupEntry* entry = table ? table->FindGroup(block) : nullptr;
  // An unknown or empty block is refused before anything changes. After this point the attributes
  // must be set first, since both loading and requesting read the block from them. The panels keep
  // the former ranking until answers replace it.
  if (!entry || entry->itemCount == 0) return;
  attributes.tabIds[0] = static_cast<std::uint16_t>(block);
  attributes.currentBlock = static_cast<std::uint32_t>(block);
  LoadMembers();
  RequestRankings();
}

void TInteSort::RequestRankings() {
  ISortRequests* client = Requests();
  if (!client) return;
  const MarketRegistry& markets = Shell().App().Markets();
  TMarketData* first = markets.GetMarket(0);
  const int block = attributes.tabIds[0];
  const std::optional<RankingRight> right =
      EligibleRankingBlock(block, markets.MarketCount(), first ? first->GroupCount() : 0);
  const QuoteAccount& account = Shell().App().Account();
  // Without the account's right to the block's market nothing is sent, and the panels stay as they
  // are.
  if (!right || !account.HasMarketRight(static_cast<std::uint32_t>(right->market), static_cast<std::uint32_t>(right->kind))) {
    return;
  }
  // Remembers how many rows this chain serves, for the comparison in FormResize. Clearing the
  // pending mark makes a delay that is still running end without a second request.
  requestedRows = rowsPerPanel;
  requestPending = false;
  Ask(*client, 1, 11);   // 幅度%
}

void TInteSort::Ask(ISortRequests& client, int kind, int column) {
  // The request names no block: a block that fits the request's list goes as its members, so
  // the records come back for exactly them; a larger one is asked for without a list.
  const std::vector<STKPTR>& members = model_.Members();
  if (members.empty() || members.size() > kMaxSortListMembers) {
    // Without a list the third argument carries the block id; with a list it carries the number of
    // entries. A block of exactly 256 members still goes as a list.
    client.RequestSortData(static_cast<std::uint32_t>(kind), column, attributes.tabIds[0], nullptr, paneId, 0);
    return;
  }
  std::vector<STKMS> list;
  for (const STKPTR& s : members) list.push_back(STKMS{s.market, s.index});
  client.RequestSortData(static_cast<std::uint32_t>(kind), column, static_cast<int>(list.size()), list.data(), paneId, 0);
}

std::string TInteSort::AnswerFile(int number) { return plat::PrivateTempDir() + std::to_string(number) + ".tmp"; }

// Reads one answer, fills its panels and asks for the next kind. An unreadable file returns early
// and so also stops the chain, which then waits for the next full request.
void TInteSort::ComputeRanking(int kind, const std::string& file) {
  if (kind < 1 || kind > 6 || model_.Members().empty()) return;
  const std::optional<std::string> bytes = plat::ReadFileBytes(file);
  if (!bytes) return;
  int elapsed = 0, total = 0;
  // The volume ratio needs the minutes traded and the minutes of a full day. The first member's
  // group supplies them for the whole block; without a store both stay 0.
  const STKPTR first = model_.Members().front();
  if (const TMarketData* store = Shell().App().Markets().GetMarket(first.market); store && first.group < kMaxGroups) {
    elapsed = store->info.groups[first.group].currentOffset;
    total = store->info.groups[first.group].dayMinutes;
  }
  model_.SetRowsPerPanel(rowsPerPanel);
  model_.Compute(kind, std::span(reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size()), elapsed, total);
  plat::InvalidateRect(Handle(), nullptr, false);
  if (const std::optional<RankingRequest> next = NextRankingRequest(kind)) {
    if (ISortRequests* client = Requests()) Ask(*client, next->kind, next->column);
  }
}

std::optional<STKPTR> TInteSort::SelectedItem() const {
  const int s = selectedRow[static_cast<std::size_t>(currentPanel)];
  const std::vector<ISCI>& items = model_.Panel(currentPanel);
  // The row is bounded by the visible rows, not by the entries, so it may point below the end of a
  // short list.
  if (s < 0 || s >= static_cast<int>(items.size())) return std::nullopt;
  return items[static_cast<std::size_t>(s)].stock;
}

void TInteSort::ApplyColors() {
  TChildView::ApplyColors();   // caption strip in COLOR01, repainted
}

void TInteSort::FormResize() {
  if (!initialised) return;
  const int w = width(), h = height();
  const int f = RankingFontHeight(w);
  // Font and measurements are renewed only when the height changes. A four-character name sets the
  // row height and the width of the name column, which the row count below depends on.
  if (f != fontHeight) {
    fontHeight = f;
    panelFont = plat::GdiHandle<plat::HFONT>(
        plat::CreateFont(f, 0, 0, 0, 100, 0, 0, 0, plat::DEFAULT_CHARSET, 0, 0, 0, plat::FF_SWISS, "Arial"));
    const plat::HDC dc = plat::GetDC(Handle());
    const plat::HFONT old = plat::SelectObject(dc, panelFont.get());
    plat::SIZE size{};
    plat::GetTextExtentPoint32(dc, "上证指数", size);
    plat::SelectObject(dc, old);
    plat::ReleaseDC(Handle(), dc);
    rowHeight = size.cy + 1;
    nameWidth = size.cx + 4;
  }
  rowsPerPanel = RankingRowsPerPanel(h, rowHeight);
  if (!laidOut) {
    laidOut = true;
    // Panels already hold 20 entries, so growing from 15 to 18 rows asks for nothing, while
    // growing to 24 needs a new chain. Shrinking never asks.
    RequestRankings();
  } else if (rowsPerPanel > 20 && rowsPerPanel > requestedRows) {
    // A drag of the frame resizes many times: the chain starts once the size has settled.
    StartRequestDelay();
  }
  int& s = selectedRow[static_cast<std::size_t>(currentPanel)];
  // With no room for rows the selection becomes -1, which is the same as none.
  if (s >= rowsPerPanel) s = rowsPerPanel - 1;
  plat::InvalidateRect(Handle(), nullptr, false);
}

void TInteSort::StartRequestDelay() {
  requestPending = true;
  // Setting a timer under an id already in use restarts it, so each further resize puts the
  // request off by another 300 ms.
  plat::SetTimer(Handle(), kLayoutRequestTimer, kLayoutRequestDelayMs);
}

std::string TInteSort::FittedValue(plat::HDC dc, double value, int panel, bool second, int allowance) {
  char text[64];
  // The panels of the two order ratio lists and the volume ratio need the finer steps. The first
  // value, a price, keeps two decimals everywhere.
  const bool threeDecimals = second && (panel == 2 || panel == 5 || panel == 7);
  std::snprintf(text, sizeof text, threeDecimals ? "%.3f" : "%.2f", value);
  plat::SIZE size{};
  plat::GetTextExtentPoint32(dc, text, size);
  // A number that does not fit is replaced by a star, since clipped digits would read as a
  // different number.
  return size.cx > allowance ? "*" : text;
}

void TInteSort::FormPaint(plat::HDC dc) {
  plat::RECT client{0, 0, width(), height()};
  plat::GdiHandle background(plat::CreateSolidBrush(ThemeColor(Shell(), colour::kBackground)));
  plat::FillRect(dc, client, background.get());
  // Whole-number division can leave up to two pixels at the right and bottom edges; these keep the
  // background filled above.
  const int pw = client.right / 3, ph = client.bottom / 3;
  for (int i = 0; i < kRankingPanels; ++i) {
    const plat::RECT area{pw * (i % 3), ph * (i / 3), pw * (i % 3) + pw, ph * (i / 3) + ph};
    PaintPanel(dc, i, area);
  }
  // The caption strip lies over the top right panel.
  if (cmdBox) cmdBox->Refresh();
}

void TInteSort::PaintPanel(plat::HDC dc, int panel, const plat::RECT& area) {
  const int saved = plat::SaveDC(dc);
  // The clip rectangle is given in logical coordinates, so it must be set before the origin moves
  // to the panel's corner. Afterwards everything is drawn relative to 0, 0.
  plat::IntersectClipRect(dc, area.left, area.top, area.right, area.bottom);
  plat::SetViewportOrgEx(dc, area.left, area.top, nullptr);
  const int width = area.right - area.left, height = area.bottom - area.top;
  const plat::COLORREF back = plat::ColorToRGB(ThemeColor(Shell(), colour::kRowBackground));
  // Flipping all colour bits gives a title and frame that contrast with a dark or a light
  // background: black becomes white.
  const plat::COLORREF inverse = back ^ 0xFFFFFF;
  plat::GdiHandle fill(plat::CreateSolidBrush(back));
  plat::FillRect(dc, plat::RECT{0, 0, width, height}, fill.get());
  plat::GdiHandle frame(plat::CreateSolidBrush(inverse));
  plat::FrameRect(dc, plat::RECT{0, 0, width, height}, frame.get());
  plat::GdiHandle pen(plat::CreatePen(plat::PS_SOLID, 1, inverse));
  plat::SelectObject(dc, pen.get());
  plat::MoveToEx(dc, 0, rowHeight, nullptr);
  plat::LineTo(dc, width, rowHeight);
  if (panelFont) plat::SelectObject(dc, panelFont.get());
  plat::SetBkMode(dc, plat::TRANSPARENT);
  plat::SetTextColor(dc, inverse);
  plat::RECT title{0, 1, width, rowHeight};
  plat::DrawText(dc, kInteSortTitles[panel], title, plat::DT_CENTER | plat::DT_VCENTER | plat::DT_SINGLELINE);

  const std::vector<ISCI>& items = model_.Panel(panel);
  const int valueSpace = width - nameWidth;
  // The space beside the name is split 19 to 29. With a width of 400 and names of 64, 336 pixels
  // remain, the first value gets 133 and ends at 197.
  const int value1End = nameWidth + valueSpace * 19 / 48;
  const plat::UINT right = plat::DT_RIGHT | plat::DT_VCENTER | plat::DT_SINGLELINE;
  auto valueColor = [this](std::uint32_t flags, int shift) {
    if (flags & (0x08u << shift)) return ThemeColor(Shell(), colour::kUnchanged);
    if (flags & (0x04u << shift)) return ThemeColor(Shell(), colour::kVolumeText);
    if (flags & (0x02u << shift)) return ThemeColor(Shell(), colour::kFall);
    return ThemeColor(Shell(), colour::kRise);
  };
  for (int r = 0; r < rowsPerPanel && r < static_cast<int>(items.size()); ++r) {
    const ISCI& item = items[static_cast<std::size_t>(r)];
    const int top = rowHeight * (r + 1) + 2;
    plat::SetTextColor(dc, ThemeColor(Shell(), colour::kGridText));
    plat::RECT name{0, top, nameWidth, top + rowHeight};
    // The raw name field is drawn through the ANSI call with an explicit length, as it may fill
    // the field without a terminator.
    plat::DrawTextA(dc, item.name, static_cast<int>(strnlen(item.name, sizeof item.name)), name, right);
    plat::SetTextColor(dc, valueColor(item.flags, 4));
    plat::RECT v1{nameWidth, top, value1End, top + rowHeight};
    plat::DrawText(dc, FittedValue(dc, item.value1, panel, false, valueSpace * 19 / 48), v1, right);
    plat::SetTextColor(dc, valueColor(item.flags, 0));
    plat::RECT v2{value1End, top, width - 4, top + rowHeight};
    plat::DrawText(dc, FittedValue(dc, item.value2, panel, true, valueSpace * 29 / 48), v2, right);
  }
  const int s = selectedRow[static_cast<std::size_t>(panel)];
  if (s != -1) {
    // Uses the same offset as the text rows, so the frame surrounds its line. It is drawn even
    // where the list has no entry for that row.
    const int top = rowHeight * (s + 1) + 2;
    plat::GdiHandle mark(plat::CreateSolidBrush(ThemeColor(Shell(), colour::kListGridLine)));
    plat::FrameRect(dc, plat::RECT{2, top, width - 2, top + rowHeight - 1}, mark.get());
  }
  // Takes the pen and font out of the device context before the local handles delete their
  // objects, and undoes the clip and the origin for the next panel.
  plat::RestoreDC(dc, saved);
}

void TInteSort::Select(PanelRow to) {
  // Clearing the panel being left keeps a single selection frame across the nine panels.
  if (to.panel != currentPanel) selectedRow[static_cast<std::size_t>(currentPanel)] = -1;
  currentPanel = to.panel;
  selectedRow[static_cast<std::size_t>(to.panel)] = to.row;
  plat::InvalidateRect(Handle(), nullptr, false);
}

void TInteSort::KeyDown(int key) {
  const int s = selectedRow[static_cast<std::size_t>(currentPanel)];
  if (key == plat::VK_RETURN) {
    const std::vector<ISCI>& items = model_.Panel(currentPanel);
    if (s < 0 || s >= static_cast<int>(items.size())) return;
    TMFrame* frame = Frame();
    // If the shell's page frame is not this frame's own, the frame is dropped and Enter posts
    // nothing.
    if (frame && Shell().pageFrame != &frame->PageGlue()) frame = nullptr;
    InitViewAttr(Shell(), frame && !frame->menu.trendFirst ? kViewKLine : kViewTrend, &openAttr);
    openAttr.stock.Set(items[static_cast<std::size_t>(s)].stock);
    openAttr.currentBlock = attributes.tabIds[0];
    // The record outlives the posted message: it is the view's own.
    if (frame) plat::PostMessage(frame->Handle(), WM_QUOTE_DATA, 0, reinterpret_cast<plat::LPARAM>(&openAttr));
    return;
  }
  // Keys other than the arrows return the same position, so the selection is merely repainted.
  Select(MoveRankingSelection(key, PanelRow{currentPanel, s}, rowsPerPanel));
}

void TInteSort::MouseDown(int x, int y) {
  // The lower bound of 1 avoids a division by zero in a tiny window. The cap at 2 catches the
  // leftover edge pixels: at width 302 a click at x = 301 gives 3 and is taken as column 2.
  const int pw = std::max(width() / 3, 1), ph = std::max(height() / 3, 1);
  const int panel = std::min(x / pw, 2) + 3 * std::min(y / ph, 2);
  // Subtracting 1 removes the title row, and a click on the title selects the first line. With
  // rows of 20 and panels of 200, y = 265 in the middle line gives 65 / 20 - 1 = 2.
  const int row = std::clamp((y - ph * (panel / 3)) / std::max(rowHeight, 1) - 1, 0, std::max(rowsPerPanel - 1, 0));
  Select(PanelRow{panel, row});
}

plat::LRESULT TInteSort::WndProc(plat::HWND hwnd, plat::UINT msg, plat::WPARAM wParam, plat::LPARAM lParam) {
  switch (msg) {
    case plat::WM_KEYDOWN:
      switch (wParam) {
        case plat::VK_RETURN:
        case plat::VK_LEFT:
        case plat::VK_UP:
        case plat::VK_RIGHT:
        case plat::VK_DOWN:
          KeyDown(static_cast<int>(wParam));
          return 0;
        case plat::VK_ESCAPE:
          if (ownerPage) plat::PostMessage(ownerPage->Handle(), WM_PANE_BACK, 0, reinterpret_cast<plat::LPARAM>(this));
          return 0;
        default:
          break;
      }
      break;
    case WM_SORTED_LIST_READY: {
      // The low word of wParam is the number of the answer file and lParam is the kind. The file
      // is removed even if its content was not used, so answers do not pile up.
      const std::string file = AnswerFile(plat::LOWORD(wParam));
      if (plat::FileExists(file)) {
        ComputeRanking(static_cast<int>(lParam), file);
        plat::RemoveFile(file);
      }
      return 0;
    }
    case plat::WM_TIMER:
      if (wParam == kLayoutRequestTimer) {
        // Window timers repeat until killed, so this makes the delay fire once.
        plat::KillTimer(hwnd, kLayoutRequestTimer);
        if (requestPending) RequestRankings();
        return 0;
      }
      break;
    case plat::WM_LBUTTONDOWN: {
      const plat::LRESULT result = TChildView::WndProc(hwnd, msg, wParam, lParam);   // activates the pane
      MouseDown(plat::GET_X_LPARAM(lParam), plat::GET_Y_LPARAM(lParam));
      return result;
    }
    case plat::WM_LBUTTONDBLCLK:
      // The first press of the double click has already selected the line, so it is opened the
      // same way as with Enter.
      plat::PostMessage(hwnd, plat::WM_KEYDOWN, plat::VK_RETURN, 0);
      return 0;
    case plat::WM_CONTEXTMENU:
      // Brings the check mark in line with the current state before showing the menu. setChecked
      // does not emit triggered, so the handler does not toggle the state here.
      NISS1->setChecked(linked != 0);
      PopupMenu1->exec(QPoint(plat::GET_X_LPARAM(lParam), plat::GET_Y_LPARAM(lParam)));
      return 0;
    default:
      break;
  }
  return TChildView::WndProc(hwnd, msg, wParam, lParam);
}

void TInteSort::FormClose(CloseAction& action) {
  TChildView::FormClose(action);
  plat::KillTimer(Handle(), kLayoutRequestTimer);
  // Set after the base class has run, so its choice is overridden and closing releases the view.
  action = CloseAction::caFree;
}

TMultiViewChild* CreateInteSort(TMultiViewMain* page, VIEW_ATTR_12* attr, MVCDATA_12* data,
                                EArray<VIEW_ATTR_12>* history, SplitNode* node) {
  return new TInteSort(page, attr, data, history, node);
}

}  // namespace zenterm
