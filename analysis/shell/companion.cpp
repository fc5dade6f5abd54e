#include "analysis/shell/companion.h"

#include <cstring>
#include <string>

#include "analysis/core/quote_account.h"
#include "analysis/core/zen_messages.h"
#include "analysis/shell/frame_connection.h"
#include "platform/ipc.h"
#include "platform/msgwindow.h"
#include "platform/process.h"

namespace zenterm {

void CompanionLink::Start(plat::HWND frame) {
  if (!frame) return;
  // The handle other programs use for the frame; the companion may post it its hello only.
  const plat::HWND shared = plat::ShareWindow(frame, {WM_COMPANION});
  if (!shared) return;
  pid = plat::StartProcess(".\\ZentrikMsgr.dll", {std::to_string(shared)}, "", true);
}

std::array<std::uint8_t, 128> CompanionLink::Block() const {
  std::array<std::uint8_t, 128> block{};
  if (connection_.LinkState() != 0) {
    const QuoteUserInfo& user = account_.user;
    std::memcpy(block.data(), user.userName, sizeof user.userName);
    std::memcpy(block.data() + 64, user.password, sizeof user.password);
  }
  return block;
}

void CompanionLink::OnHello(plat::HWND hello, plat::HWND frame, bool onScreen) {
  if (!hello || pid <= 0 || !plat::IsWindowGlobal(hello)) return;
  if (plat::GetWindowProcessId(hello) != static_cast<plat::DWORD>(pid)) return;
  window = hello;
  // The companion took the foreground with its window: the frame takes it back.
  if (onScreen) plat::SetForegroundWindow(frame);
  const std::array<std::uint8_t, 128> block = Block();
  plat::SendCopyData(hello, frame, 0, block.data(), block.size());
}

void CompanionLink::Show() const {
  if (!window) return;
  if (!plat::IsWindow(window)) {
    // Another program's window: it shows itself when asked.
    plat::PostMessageGlobal(window, WM_SHOW_COMPANION, 0, 0);
    return;
  }
  if (!plat::IsWindowVisible(window)) {
    plat::ShowWindow(window, plat::SW_SHOW);
  } else if (plat::IsIconic(window)) {
    plat::ShowWindow(window, plat::SW_RESTORE);
  } else {
    plat::SetForegroundWindow(window);
  }
}

}  // namespace zenterm
