/*
 * Turns an instrument into drag text and back, and places a dropped instrument in the shown block.
 * StartDrag builds its text with ReportDragText and DropCodes reads one with StockOfDragText, so
 * the two must agree on the comma and the order of the fields. DropCodes then moves the instrument
 * if the block already holds it or inserts it if not, saves and announces the change, and selects
 * the row.
 */
#include "analysis/quotes/report_drop.h"

#include <QPointer>
#include <algorithm>
#include <cstring>

#include "analysis/core/blocks.h"
#include "analysis/core/market_data.h"
#include "analysis/core/market_registry.h"
#include "analysis/quotes/report.h"
#include "analysis/quotes/report_input.h"
#include "analysis/shell/page_frame.h"
#include "analysis/shell/shell_context.h"
#include "platform/messages.h"
#include "platform/msgbox.h"
#include "platform/msgwindow.h"

namespace zenterm {


std::string ReportDragText(const MarketRegistry& markets, const STKPTR& stock) {
  const TMarketData* store = markets.GetMarket(stock.market);
  // Each failed check gives an empty text, which StartDrag takes as nothing to drag.
  if (!store || !store->nameTable || stock.index >= store->instrumentCount) return {};
  const NameTableEntry& e = store->nameTable[stock.index];
  // Folder and code may fill their arrays with no terminator, so strnlen bounds both reads.
  std::string text(store->info.folder, strnlen(store->info.folder, sizeof store->info.folder));
  text += ',';
  text.append(e.code, strnlen(e.code, sizeof e.code));
  return text.size() <= kMaxDropText ? text : std::string();
}

std::optional<STKPTR> StockOfDragText(const MarketRegistry& markets, std::string_view gbk) {
  const std::size_t comma = gbk.find(',');
  if (comma == std::string_view::npos) return std::nullopt;
  const TMarketData* market = markets.FindMarketByName(gbk.substr(0, comma));
  if (!market || !market->nameTable) return std::nullopt;
  const NameTableEntry* entry = MarketRegistry::FindCodeEntry(gbk.substr(comma + 1), market);
  if (!entry) return std::nullopt;
  // The index is the entry's distance from the table start, so entry has to point into this
  // market's own table.
  return STKPTR(market->marketIndex, entry->group, static_cast<std::uint16_t>(entry - market->nameTable));
}

void ReportInput::StartDrag() {
  const std::string text = ReportDragText(s_.shell.App().Markets(), s_.attributes.stock.Get());
  if (text.empty()) return;
  plat::DragData data;
  // The added zero counts in the string's size, so the CF_TEXT data carries its terminator.
  data.formats[plat::CF_TEXT] = text + '\0';
  QPointer<QWidget> alive(&s_.grid);
  plat::DoDragDrop(s_.grid.Handle(), data, plat::DROPEFFECT_COPY);
  if (alive) dragState_ = 0;
}

int ReportInput::DropCodes(std::string_view gbk, plat::POINT screen) {
  const std::optional<STKPTR> stock = StockOfDragText(s_.shell.App().Markets(), gbk);
  if (!stock || !s_.currentBlock || !s_.currentBlock->items) return -1;
  BlockGroupEntry& block = *s_.currentBlock;
  plat::POINT at = screen;
  plat::ScreenToClient(s_.grid.Handle(), at);
  int col = -1, row = -1;
  s_.grid.MouseToCell(at.x, at.y, col, row);
  // Grid row 0 is the header, so row 3 means item 2. The header, a point outside the cells or a
  // row below the last item gives -1, which later stands for the end of the block.
  int p = col < 0 || row < 1 || row > block.itemCount ? -1 : row - 1;
  int held = -1;
  for (int i = 0; i < block.itemCount; ++i) {
    if (block.items[i].market == stock->market && block.items[i].index == stock->index) {
      held = i;
      break;
    }
  }
  const auto renumber = [&block] {
    for (int i = 0; i < block.itemCount; ++i) {
      // After a move or an insertion each item's position must equal its array index again.
      block.items[i].position = static_cast<std::uint16_t>(i);
      std::memset(block.items[i].unused, 0, sizeof block.items[i].unused);
    }
  };
  const auto changed = [this, &block] {
    if (TBlockGroup* blocks = s_.shell.blockTable) blocks->SaveUserBlocks();
    s_.model.resetToTop = false;
    host_.BlockChanged(block.id);
  };
  if (held >= 0) {
    if (block.kind < kBlockUser) return -1;
    if (p == -1) p = block.itemCount - 1;
    if (held != p) {
      const BlockItem moved = block.items[held];
      // The items between the two places close the gap: with held 1 and p 3, items 2 and 3 shift
      // to 1 and 2, and the saved copy goes to 3.
      if (held < p) {
        std::copy(block.items + held + 1, block.items + p + 1, block.items + held);
      } else {
        // Moving up shifts the other way, from the back because the ranges overlap: with held 3
        // and p 1, items 1 and 2 go to 2 and 3.
        std::copy_backward(block.items + p, block.items + held, block.items + held + 1);
      }
      block.items[p] = moved;
      renumber();
      changed();
    } else if (s_.grid.Row() == p + 1) {
      return 0;
    }
  } else {
    if (block.kind < kBlockUser) {
      plat::MessageBox(host_.Owner(), kSystemBlockDropText, "错误", plat::MB_OK | plat::MB_ICONERROR | plat::MB_TOPMOST);
      return -1;
    }
    // This has to come before the insertion, which writes one slot past the current last item.
    if (block.itemCount >= kMaxBlockItems) {
      plat::MessageBox(host_.Owner(), kUserBlockFullText, "错误", plat::MB_OK | plat::MB_ICONERROR | plat::MB_TOPMOST);
      return -1;
    }
    if (p == -1) p = block.itemCount;
    std::copy_backward(block.items + p, block.items + block.itemCount, block.items + block.itemCount + 1);
    block.items[p] = BlockItem{stock->market, stock->group, stock->index, 0, {}};
    ++block.itemCount;
    renumber();
    changed();
  }
  host_.SelectRow(p + 1, true);
  s_.grid.Repaint();
  return 0;
}

}  // namespace zenterm
