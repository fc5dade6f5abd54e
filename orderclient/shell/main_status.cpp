/*
 * Turns the engine's state, reached through hooks that may be empty, into what the main window's
 * bars draw. UpdateLinkState reduces the links to an index from 0 to 3, which picks text, colour
 * and image, and sends the text through ShowStateInfo like other state texts. The clock and funds
 * functions build their strings from the records passed in and keep no state. MessageQueue relies
 * on its caller to hold the last seen key between calls, and RunCloseSteps turns failures while
 * closing into an exit code.
 */
#include "orderclient/shell/main_status.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>

#include "platform/text.h"

namespace corvord {

namespace {

// Indexed by LinkStateIndex, so the rows must keep its order. Every text contains "，行情", by which
// IsLinkText recognises it and ShowStateInfo gives it the link colour.
constexpr LinkStateLook kLinkStates[4] = {
    {"交易主机正常，行情主机正常", 0x009300},
    {"交易正常，行情断开，稍候或双击此处重连", 0x7F82FA},
    {"交易断开，行情正常，稍候或双击此处重连", 0x0184FE},
    {"交易断开，行情断开，稍候或双击此处重连", 0x3333DE},
};

bool Call(const std::function<bool()>& f) { return f && f(); }

std::string Format0(const char* fmt, double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, fmt, v);
  return buf;
}

}  // namespace

int LinkStateIndex(bool tradeUp, bool quoteUp, bool quotesOverLink) {
  return (quotesOverLink && !quoteUp ? 1 : 0) + (tradeUp ? 0 : 2);
}

const LinkStateLook& LinkStateOf(int index) { return kLinkStates[std::clamp(index, 0, 3)]; }

bool IsLinkText(std::string_view text) {
  return text.find("，行情") != std::string_view::npos || text.find("主机") != std::string_view::npos ||
         text.find("本地网络") != std::string_view::npos;
}

// An unset hook counts as false: with no hooks at all the trade link is down and the quotes do not
// count, which gives index 2.
int MainStatus::CurrentIndex() const {
  return LinkStateIndex(Call(hooks_.tradeUp), Call(hooks_.quoteUp), Call(hooks_.quotesOverLink));
}

void MainStatus::ShowStateInfo(const std::string& text) {
  if (text == infoText_) return;
  std::uint32_t color = kWindowTextColor;
  if (IsLinkText(text)) {
    // The colour follows the links as they are at this moment, not what the text says.
    color = LinkStateOf(CurrentIndex()).color;
    if (hooks_.addReturnMsg) hooks_.addReturnMsg(text);
  }
  infoColor_ = color;
  infoText_ = TrimText(text);
}

void MainStatus::UpdateLinkState() {
  const int index = CurrentIndex();
  const LinkStateLook& look = LinkStateOf(index);
  linkImage_ = index;
  const std::string text = look.text;
  // The first call only shows the state: there is no earlier one to compare it with, so no alarm
  // is raised.
  if (keptLinkText_.empty()) {
    ShowStateInfo(text);
    keptLinkText_ = text;
    return;
  }
  if (text == keptLinkText_) return;
  ShowStateInfo(text);
  // Kept before the checks below, so a change during the start or the closing is not alarmed by a
  // later call.
  keptLinkText_ = text;
  if (!Call(hooks_.initialised) || Call(hooks_.closing)) return;
  const int mode = hooks_.alarmMode ? hooks_.alarmMode() : 2;
  if (mode == 0) {
    if (hooks_.playBeepTune) hooks_.playBeepTune(1);
  } else if (mode == 1) {
    if (hooks_.showPopup) hooks_.showPopup("主机状态", text, look.color, kNavy, 5000);
  }
}

void MainStatus::SetHoldVolText(const std::string& text) {
  if (text == holdVolText_) return;
  holdVolText_ = TrimText(text);
  infoWidth_ = holdVolText_.empty() ? 444 : 277;
}

void MainStatus::SetHoldVolVisible(bool visible) {
  // Without this return a repeated call would shift the width by another 167 px. Hiding takes 277
  // to 444, showing takes it back.
  if (visible == holdVolVisible_) return;
  holdVolVisible_ = visible;
  infoWidth_ += visible ? -kHoldVolWidth : kHoldVolWidth;
}

std::string ExchangeClockText(const std::array<TTrade, 5>& trades, double localSeconds, bool personalUser) {
  auto clock = [&](char code) {
    const TTrade& t = trades[code - '1'];
    // ClockOffset is in days. The small addend keeps floor from losing a second to rounding. At 10
    // s past midnight an offset of -60 s gives -50; fmod keeps the sign, so a day is added: 86350,
    // shown as 23:59:10.
    double s = std::floor(localSeconds + t.ClockOffset * 86400.0 + 1e-6);
    s = std::fmod(s, 86400.0);
    if (s < 0) s += 86400.0;
    const int v = static_cast<int>(s);
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", v / 3600, v / 60 % 60, v % 60);
    return std::string(buf) + t.StateText;
  };
  std::string text = "郑:" + clock('1') + "‖大:" + clock('2') + "‖沪:" + clock('3') + "‖金:" + clock('5');
  if (personalUser) text += " 开量:" + std::to_string(trades[4].OpenFillVolume);
  return text;
}

std::string FundsText(bool userType2, const std::string& account, const TMoney* funds,
                      const std::function<double(char exchange)>& seatFunds) {
  if (userType2) {
    auto seat = [&](char e) { return seatFunds ? seatFunds(e) : 0.0; };
    const std::string seats = Format0("郑:￥%0.0f", seat('1')) + Format0(" 大:￥%0.0f", seat('2')) +
                              Format0(" 沪:￥%3.0f", seat('3')) + Format0(" 金:￥%0.0f", seat('5'));
    if (!funds) return seats;
    return account + Format0(":￥%0.0f ", funds->TAvailablefund) + seats;
  }
  if (!funds) return "没有输入客户帐号，不能显示客户的资金信息";
  return Format0("可用:￥%0.0f", funds->TAvailablefund) + Format0(" 浮盈:￥%0.0f", funds->FloatProfit) +
         Format0(" 平盈:￥%0.0f", funds->LiquidateProfit) + Format0(" 保证金:￥%0.0f", funds->Margin + funds->Freeze);
}

int MessageQueue::CheckNewMessages(std::vector<const TMyMsg*> records, std::string& storedKey, bool initialised) {
  // The vector is the caller's copy, so sorting leaves the caller's order alone. The pointers must
  // not be null.
  std::stable_sort(records.begin(), records.end(), [](const TMyMsg* a, const TMyMsg* b) {
    return plat::AsciiLower(a->Key) < plat::AsciiLower(b->Key);
  });
  int queued = 0;
  const std::size_t first = records.size() > 3 ? records.size() - 3 : 0;
  if (initialised) {
    // With five records the loop starts at index 2, so at most three are queued however many are
    // newer than the stored key.
    for (std::size_t i = first; i < records.size(); ++i) {
      if (records[i]->Key > storedKey) {
        queue_.push_back(*records[i]);
        ++queued;
      }
    }
  }
  // Moves on even before the session is initialised, so messages found during the start are not
  // queued afterwards.
  if (!records.empty()) storedKey = records.back()->Key;
  return queued;
}

std::optional<TMyMsg> MessageQueue::PopNext() {
  if (queue_.empty()) return std::nullopt;
  TMyMsg first = std::move(queue_.front());
  queue_.pop_front();
  return first;
}

// Unset steps are skipped. logError must not throw: it runs inside the handlers, and an exception
// from it would leave the function and skip the remaining steps.
int RunCloseSteps(const CloseSteps& steps) {
  bool failed = false;
  auto guarded = [&](const std::function<void()>& step, const char* what) {
    if (!step) return;
    try {
      step();
    } catch (const std::exception& e) {
      failed = true;
      if (steps.logError) steps.logError(std::string(what) + ": " + e.what());
    } catch (...) {
      failed = true;
      if (steps.logError) steps.logError(std::string(what) + ": unknown error");
    }
  };
  guarded(steps.saveUserFiles, "saving the user's lists");
  guarded(steps.closeOwnedForms, "closing the windows");
  guarded(steps.saveLayout, "saving the layout");
  guarded(steps.freeEngine, "shutting the engine down");
  return failed ? 1 : 0;
}

}  // namespace corvord
