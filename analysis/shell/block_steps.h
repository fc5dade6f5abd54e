// Stepping through a block's members (the charts' and F10 view's neighbour keys) and adding an
// instrument to a block the user chooses.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "analysis/core/market_records.h"
#include "analysis/shell/block_dialogs.h"
#include "platform/wintypes.h"

namespace zenterm {

class ShellContext;

// The member after (before) current in the block of the shell's table, wrapping around; current itself when the block
// does not exist, has no members or does not hold current (compared on market, group and index).
STKPTR NextStockInBlock(const ShellContext& shell, std::uint16_t blockId, STKPTR current);
STKPTR PrevStockInBlock(const ShellContext& shell, std::uint16_t blockId, STKPTR current);

// The shell's block chooser (BlockDialogs::choose); registered by the quote-list views.
void SetBlockChooser(ShellContext& shell, BlockChooser chooser);

// The shell's block manager, registered with the chooser; Run is false when there is none.
void SetBlockManager(ShellContext& shell, BlockManager manager);
bool HasBlockManager(const ShellContext& shell);
bool RunBlockManager(ShellContext& shell, plat::HWND owner);

// Lets the user choose a block; appends the instrument unless a member has the same market and
// index or the block is full, saves the user blocks, and tells every pane of the page (view
// command 10 with the block id).
void AddStockToBlock(ShellContext& shell, plat::HWND owner, STKPTR stock);

}  // namespace zenterm
