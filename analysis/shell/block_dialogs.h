// BlockDialogs: the block dialogs the quote lists register with their shell
// (ShellContext::blockDialogs, by BlockDialogRegistration); without them no block can be chosen
// or managed. GUI thread only.
#pragma once

#include <functional>
#include <optional>
#include <string_view>

#include "platform/wintypes.h"

namespace zenterm {

// The block dialog in its choose mode (caption "选择板块", its edit buttons hidden), run modally
// for an owner: the chosen block id, or nothing when the user chose none.
using BlockChooser = std::function<std::optional<int>(plat::HWND owner)>;
// The block dialog choosing one of the user's blocks under the given caption, run modally for
// an owner: the chosen block, or nothing.
using UserBlockChooser = std::function<std::optional<int>(plat::HWND owner, std::string_view captionUtf8)>;
// The block dialog managing the user's blocks ("板块设置"), run modally for an owner.
using BlockManager = std::function<void(plat::HWND owner)>;

struct BlockDialogs {
  BlockChooser choose;
  UserBlockChooser chooseUser;
  BlockManager manage;
};

}  // namespace zenterm
