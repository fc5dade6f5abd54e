// Stepping through a block's members (the charts' and F10 view's neighbour keys) and adding an
// instrument to a block the user chooses.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "analysis/core/market_records.h"
#include "platform/wintypes.h"

namespace zenterm {

class ShellContext;

// The member after (before) current in the block of the shell's table, wrapping around; current itself when the block
// does not exist, has no members or does not hold current (compared on market, group and index).
STKPTR NextStockInBlock(const ShellContext& shell, std::uint16_t blockId, STKPTR current);
STKPTR PrevStockInBlock(const ShellContext& shell, std::uint16_t blockId, STKPTR current);

// The block dialog in its choose mode (caption "选择板块", its edit buttons hidden), run modally
// for an owner: the chosen block id, or nothing when the user chose none. Registered by the
// quote-list views; without it no block can be chosen.
using BlockChooser = std::function<std::optional<int>(plat::HWND owner)>;
void SetBlockChooser(BlockChooser chooser);

// The block dialog managing the user's blocks ("板块设置"), run modally for an owner; registered
// with the chooser. False when there is none.
using BlockManager = std::function<void(plat::HWND owner)>;
void SetBlockManager(BlockManager manager);
bool HasBlockManager();
bool RunBlockManager(plat::HWND owner);

// Lets the user choose a block; appends the instrument unless a member has the same market and
// index or the block is full, saves the user blocks, and tells every pane of the page (view
// command 10 with the block id).
void AddStockToBlock(const ShellContext& shell, plat::HWND owner, STKPTR stock);

}  // namespace zenterm
