/*
 * Carries error and notice texts from whoever posts them to the one window that can show them. A
 * poster makes a heap copy and sends its address in the message; WndProc takes the copy back, and
 * Route offers the text to the targets in a fixed order until one accepts it. A beep follows only
 * an accepted text. Ownership of the copy passes with the message, so it must be taken exactly
 * once.
 */
#include "orderclient/engine/msg_deal.h"

#include <charconv>

#include "orderclient/share/shared_utils.h"
#include "orderclient/share/trading_records.h"

namespace corvord {

bool PostRequestFailed(plat::HWND window, plat::WPARAM code, const std::string* text) {
  if (!text) return plat::PostMessage(window, WM_REQUESTFAILED, code, 0);
  auto* copy = new std::string(*text);
  if (plat::PostMessage(window, WM_REQUESTFAILED, code, reinterpret_cast<plat::LPARAM>(copy))) return true;
  delete copy;
  return false;
}

std::string TakeRequestFailedText(plat::LPARAM lParam) {
  if (lParam <= 0) return {};
  auto* copy = reinterpret_cast<std::string*>(lParam);
  std::string text = std::move(*copy);
  delete copy;
  return text;
}

TfrmMsgDeal::TfrmMsgDeal(EngineWindows& windows, MsgDealTargets& targets, EngineUi& ui)
    : windows_(windows), targets_(targets), ui_(ui), beep_([&ui] { ui.Beep(); }) {
  Create("TfrmMsgDeal", "MsgDeal");
  windows_.Message = Handle();
}

TfrmMsgDeal::~TfrmMsgDeal() {
  // Cleared only if it still names this window, so a later receiver's registration survives.
  if (windows_.Message == Handle()) windows_.Message = 0;
  Destroy();
}

plat::LRESULT TfrmMsgDeal::WndProc(plat::HWND hwnd, plat::UINT msg, plat::WPARAM wParam, plat::LPARAM lParam) {
  if (msg == WM_REQUESTFAILED) {
    OnRequestFailed(wParam, TakeRequestFailedText(lParam));
    return 0;
  }
  return plat::MessageWindow::WndProc(hwnd, msg, wParam, lParam);
}

bool TfrmMsgDeal::OnRequestFailed(plat::WPARAM code, const std::string& text) {
  if (!Route(code, text)) return false;
  if (beep_) beep_();
  return true;
}

// Order matters: the login window comes before the code-specific windows, and the order ticket
// takes what is left. A target that returns false lets the text fall through.
bool TfrmMsgDeal::Route(plat::WPARAM code, const std::string& text) {
  if (code == kDateQuestion) {
    // Only the program's own date follows the exchange: the machine's clock is never set.
    if (ui_.AskOk(text)) SetLocalDate(targets_.ExchangeDate());
    return true;
  }
  if (targets_.LoginStatusText(text)) return true;
  if (code == 0x31020 && targets_.CodePriceResponse("查询失败")) return true;
  if ((code == 0x13080 || code == 0x19080) && bank_) {
    bank_(text);
    return true;
  }
  if (code == 0x13001) {
    const std::string t = TrimText(text);
    int result = 1;
    auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), result);
    // Anything but a complete number counts as 1: "12x" parses as 12 but leaves a rest, so it
    // becomes 1.
    if (ec != std::errc() || end != t.data() + t.size() || t.empty()) result = 1;
    if (targets_.DepthLoginDone(result)) return true;
  }
  if ((code == 0x13002 || code == 0x19002) && targets_.ChangePasswordResult(text)) return true;
  const bool notice = code == 0x31015 || code == 0x31016 || code == 0x33016 || (code >= 0x39014 && code <= 0x39016);
  if (notice && targets_.CheckNewMessages()) return true;
  return targets_.TicketHint(text);
}

}  // namespace corvord
