// The companion messenger: an outside program the frame starts with its window handle, which
// says hello and gets the quote login handed over. Only a window of the process the frame
// started itself gets it, over the same-user copy-data channel of the platform.
#include <cstring>
#include <string>

#include "analysis/core/quote_account.h"
#include "analysis/core/zen_messages.h"
#include "analysis/shell/main_frame.h"
#include "platform/ipc.h"
#include "platform/msgwindow.h"
#include "platform/process.h"

namespace zenterm {

void TMFrame::StartCompanion() {
  if (!hwnd_) return;
  // The handle other programs use for the frame; the companion may post it its hello only.
  const plat::HWND shared = plat::ShareWindow(hwnd_, {WM_COMPANION});
  if (!shared) return;
  companionPid = plat::StartProcess(".\\ZentrikMsgr.dll", {std::to_string(shared)}, "", true);
}

std::array<std::uint8_t, 128> TMFrame::CompanionBlock() const {
  std::array<std::uint8_t, 128> block{};
  if (GetQuoteLinkState() != 0) {
    const QuoteUserInfo& user = QuoteUser();
    std::memcpy(block.data(), user.userName, sizeof user.userName);
    std::memcpy(block.data() + 64, user.password, sizeof user.password);
  }
  return block;
}

void TMFrame::OnCompanionHello(plat::HWND window) {
  if (!window || companionPid <= 0 || !plat::IsWindowGlobal(window)) return;
  if (plat::GetWindowProcessId(window) != static_cast<plat::DWORD>(companionPid)) return;
  companionWindow = window;
  // The companion took the foreground with its window: the frame takes it back.
  if (window_) plat::SetForegroundWindow(hwnd_);
  const std::array<std::uint8_t, 128> block = CompanionBlock();
  plat::SendCopyData(window, hwnd_, 0, block.data(), block.size());
}

void TMFrame::ShowCompanion() {
  if (!companionWindow) return;
  if (!plat::IsWindow(companionWindow)) {
    // Another program's window: it shows itself when asked.
    plat::PostMessageGlobal(companionWindow, WM_SHOW_COMPANION, 0, 0);
    return;
  }
  if (!plat::IsWindowVisible(companionWindow)) {
    plat::ShowWindow(companionWindow, plat::SW_SHOW);
  } else if (plat::IsIconic(companionWindow)) {
    plat::ShowWindow(companionWindow, plat::SW_RESTORE);
  } else {
    plat::SetForegroundWindow(companionWindow);
  }
}

}  // namespace zenterm
