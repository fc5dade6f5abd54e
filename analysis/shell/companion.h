// The companion messenger: an outside program the frame starts with its window handle, which
// says hello and gets the quote login handed over. Only a window of the process the frame
// started itself gets it, over the same-user copy-data channel of the platform.
// GUI thread only.
#pragma once

#include <array>
#include <cstdint>

#include "platform/wintypes.h"

namespace zenterm {

class FrameConnection;
struct QuoteAccount;

class CompanionLink {
 public:
  // The frame's quote connection and account, which the hand-over reads.
  CompanionLink(const FrameConnection& connection, const QuoteAccount& account)
      : connection_(connection), account_(account) {}

  // Starts .\ZentrikMsgr.dll with the frame's shared window handle as its command line.
  void Start(plat::HWND frame);
  // The 128-byte hand-over block: the quote login while a quote link exists, else zeros.
  std::array<std::uint8_t, 128> Block() const;
  // A hello from a window: taken only from the process Start made; the frame (on screen or not)
  // takes the foreground back and hands the block over.
  void OnHello(plat::HWND hello, plat::HWND frame, bool onScreen);
  // The companion's window shown, restored or brought forward.
  void Show() const;

  plat::HWND window = 0;
  int pid = 0;

 private:
  const FrameConnection& connection_;
  const QuoteAccount& account_;
};

}  // namespace zenterm
