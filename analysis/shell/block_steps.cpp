/*
 * Moves from one member of a block to its neighbour and adds an instrument to a block picked in a
 * dialog. The blocks come from the table in the shell context and the dialogs from callbacks
 * stored there, so a chooser or manager has to be set before its dialog can run. Both directions
 * share one search and differ only in the step.
 */
#include "analysis/shell/block_steps.h"

#include "analysis/core/blocks.h"
#include "analysis/shell/page_frame.h"
#include "analysis/shell/shell_context.h"

namespace zenterm {

namespace {

STKPTR StepInBlock(const ShellContext& shell, std::uint16_t blockId, const STKPTR& current, int step) {
  TBlockGroup* table = shell.blockTable;
  const BlockGroupEntry* block = table ? table->FindGroup(blockId) : nullptr;
  if (!block || !block->items || block->itemCount == 0) return current;
  const int n = block->itemCount;
  for (int i = 0; i < n; ++i) {
    const BlockItem& item = block->items[i];
    if (item.market == current.market && item.group == current.group && item.index == current.index) {
      // Adding n keeps the index from going negative: in a block of 5, stepping back from member 0
      // gives (0 - 1 + 5) % 5 = 4.
      const BlockItem& next = block->items[(i + step + n) % n];
      return STKPTR(next.market, next.group, next.index);
    }
  }
  return current;
}

}  // namespace

STKPTR NextStockInBlock(const ShellContext& shell, std::uint16_t blockId, STKPTR current) {
  return StepInBlock(shell, blockId, current, 1);
}
STKPTR PrevStockInBlock(const ShellContext& shell, std::uint16_t blockId, STKPTR current) {
  return StepInBlock(shell, blockId, current, -1);
}

void SetBlockChooser(ShellContext& shell, BlockChooser chooser) { shell.blockDialogs.choose = std::move(chooser); }

void SetBlockManager(ShellContext& shell, BlockManager manager) { shell.blockDialogs.manage = std::move(manager); }
bool HasBlockManager(const ShellContext& shell) { return static_cast<bool>(shell.blockDialogs.manage); }

bool RunBlockManager(ShellContext& shell, plat::HWND owner) {
  if (!shell.blockDialogs.manage) return false;
  shell.blockDialogs.manage(owner);
  return true;
}

void AddStockToBlock(ShellContext& shell, plat::HWND owner, STKPTR stock) {
  if (!shell.blockDialogs.choose) return;
  // The modal flag is up only while the dialog runs and is cleared before the return for a missing
  // block.
  shell.input.modal = 1;
  std::optional<int> chosen = shell.blockDialogs.choose(owner);
  shell.input.modal = 0;
  TBlockGroup* table = shell.blockTable;
  BlockGroupEntry* block = chosen && table ? table->FindGroup(*chosen) : nullptr;
  if (!block) return;
  bool member = false;
  for (int i = 0; i < block->itemCount && block->items; ++i) {
    if (block->items[i].market == stock.market && block->items[i].index == stock.index) {
      member = true;
      break;
    }
  }
  // The table is saved only after a successful append, while the view command below goes out for
  // an existing member too.
  if (!member && block->AddItem(stock.market, stock.group, stock.index)) table->SaveUserBlocks();
  if (PageFrame* frame = shell.pageFrame) frame->BroadcastViewCommand(10, stock, block->id, 0);
}

}  // namespace zenterm
