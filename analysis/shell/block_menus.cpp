// The menus built from data: the outside trading programs of the 交易 menu, and the 板块 menu of
// markets with their groups, system blocks and the user's own blocks. Block numbers are the items'
// tags.
#include "analysis/core/blocks.h"
#include "analysis/core/user_settings.h"
#include "analysis/shell/command_views.h"
#include "analysis/shell/frame_menus.h"
#include "analysis/shell/main_frame.h"
#include "analysis/shell/multi_view_child.h"
#include "analysis/shell/multi_view_main.h"
#include "analysis/shell/shell_context.h"
#include "platform/msgbox.h"
#include "platform/profile.h"

namespace zenterm {
namespace {

constexpr int kTradingPrograms = 4;
// The leading menu entries that BuildTradingMenu leaves in place.
constexpr int kTradingFixedItems = 2;
constexpr char kUserBlocks[] = "自选板块";
constexpr char kMarketSuffix[] = "市场";
// NClick's message spells out the same 64, so the two have to change together.
constexpr int kMaxTabs = 64;

// A market's name without a trailing "市场".
std::string MarketCaption(std::string name) {
  // The suffix is compared as bytes, so "上海市场" becomes "上海". The size test keeps the subtraction
  // from wrapping on a shorter name, and a name that is only the suffix comes back empty.
  const std::string suffix = kMarketSuffix;
  if (name.size() >= suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0) {
    name.resize(name.size() - suffix.size());
  }
  return name;
}

}  // namespace

// Can be run again: deleting at index 2 until two entries are left clears the former programs,
// since the later ones move up each time.
void TFrameMenus::BuildTradingMenu() {
  TMenuItem* trade = Item("N36");
  while (trade->Count() > kTradingFixedItems) trade->Delete(kTradingFixedItems);
  const std::string ini = ProgramFile("..\\CFG\\TRADING.INI");
  for (int i = 0; i < kTradingPrograms; ++i) {
    const std::string name = plat::IniGetString(ini, "CONSIGN", "Name" + std::to_string(i), "");
    // A gap does not shift the tags: with Name0 empty and Name1 set, the first program shown still
    // has tag 2.
    if (name.empty()) continue;
    TMenuItem* item = trade->Add(name, "", i + 1, TradingProgramClick);
    // Without a click handler the program is listed but disabled.
    item->Enabled = static_cast<bool>(TradingProgramClick);
  }
}

void TFrameMenus::BuildBlockMenus() {
  TMenuItem* blocks = Item("N8");
  blocks->Clear();
  TBlockGroup* table = frame_.Blocks();
  if (!table) return;
  auto click = [this](TMenuItem& item) { NClick(item); };
  for (int id = 0; id < table->SlotCount(); ++id) {
    BlockGroupEntry* market = table->Slot(id);
    if (!market->inUse || market->kind != kBlockMarket) continue;
    TMenuItem* sub = blocks->Add(MarketCaption(market->NameUtf8()));
    // The first entry opens the market's own block. The tags are slot numbers, which NClick takes
    // as block numbers.
    sub->Add("所有品种", "", id, click);
    sub->AddLine();
    for (int g = 0; g < table->SlotCount(); ++g) {
      BlockGroupEntry* group = table->Slot(g);
      if (group->inUse && group->kind == kBlockGroup && group->market == market->market) {
        sub->Add(group->NameUtf8(), "", g, click);
      }
    }
    if (market->market == 2 || market->market == 6) blocks->AddLine();
  }
  blocks->AddLine();
  TMenuItem* system = blocks->Add("系统板块");
  for (int id = 0; id < table->SlotCount(); ++id) {
    BlockGroupEntry* b = table->Slot(id);
    if (b->inUse && b->kind == kBlockPreset) system->Add(b->NameUtf8(), "", id, click);
  }
  // The submenu is added before its contents are known and taken out again when no preset block is
  // in use.
  if (system->Count() == 0) blocks->Delete(blocks->IndexOf(system));
  // Has to come last: BuildUserBlockMenu recognises its former submenu only as the last entry with
  // the user caption.
  BuildUserBlockMenu();
}

void TFrameMenus::BuildUserBlockMenu() {
  TMenuItem* blocks = Item("N8");
  if (TMenuItem* last = blocks->Last(); last && last->Caption == kUserBlocks) blocks->Delete(blocks->IndexOf(last));
  TBlockGroup* table = frame_.Blocks();
  if (!table) return;
  TMenuItem* user = blocks->Add(kUserBlocks);
  for (int id = 0; id < table->SlotCount(); ++id) {
    BlockGroupEntry* b = table->Slot(id);
    // Kinds above kBlockUser are listed too, unlike in ShowOwnBlock, which accepts that kind
    // alone.
    if (b->inUse && b->kind >= kBlockUser) user->Add(b->NameUtf8(), "", id, [this](TMenuItem& item) { NClick(item); });
  }
  if (user->Count() == 0) blocks->Delete(blocks->IndexOf(user));
}

void TFrameMenus::NClick(TMenuItem& item) {
  const int block = item.Tag;
  TMultiViewMain* page = Page();
  if (!page) return;
  if (TMultiViewChild* pane = page->FindPane(kViewReport, true)) {
    pane->Activate();
    auto* report = dynamic_cast<ReportViewOps*>(pane);
    if (!report) return;
    const int tabs = report->TabCount();
    // A block that already has a tab is only selected, so a second click adds no second tab.
    for (int t = 0; t < tabs; ++t) {
      if (report->TabBlock(t) == block) {
        report->SelectTab(t);
        return;
      }
    }
    if (tabs >= kMaxTabs) {
      plat::MessageBox(frame_.Handle(), "最多只能同时显示 64 个板块。要添加板块，请先移除一些不使用的板块。  ", "提示",
                       plat::MB_TOPMOST | plat::MB_ICONINFORMATION);
      return;
    }
    const BlockGroupEntry* entry = frame_.Blocks() ? frame_.Blocks()->FindGroup(block) : nullptr;
    report->AppendTab(block, entry ? MarketCaption(entry->NameUtf8()) : std::string());
    // Tabs count from 0, so the old count is the new tab's index: with 3 tabs the new one is 3 and
    // tabCount becomes 4.
    report->SelectTab(tabs);
    VIEW_ATTR_12& attr = pane->attributes;
    attr.tabCount = static_cast<std::uint32_t>(tabs + 1);
    // The record keeps the first 60 tabs; the list itself holds up to 64.
    if (tabs < static_cast<int>(std::size(attr.tabIds))) attr.tabIds[tabs] = static_cast<std::uint16_t>(block);
    return;
  }
  // With no quote list found on the page, one is shown in the active pane's place, its record
  // holding this block as the sole tab and as the current one.
  TMultiViewChild* active = page->ActivePane();
  if (!active) return;
  VIEW_ATTR_12 attr;
  InitViewAttr(page->Shell(), kViewReport, &attr);
  attr.tabCount = 1;
  attr.tabIds[0] = static_cast<std::uint16_t>(block);
  attr.currentBlock = static_cast<std::uint32_t>(block);
  attr.topRow = 0;
  page->ShowViewInPane(active->splitNode, &attr, 0);
}

}  // namespace zenterm
