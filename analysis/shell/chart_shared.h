// What the chart views share for the program, kept in the shell context: the K-line views'
// switches and reload throttle, the broker names of the quote panels, the hover tooltip over the
// main frame and the one instrument picker's use. GUI thread.
#pragma once

#include <cstdint>
#include <memory>

#include "analysis/core/dbf_table.h"
#include "analysis/core/market_records.h"
#include "analysis/shell/tooltip.h"
#include "platform/wintypes.h"

namespace zenterm {

// Read from the user's SETTING.INI [PARAMETER] by the first K-line view (KLineMode, MaOnK and
// AntiAlias again on every ApplyColors).
struct ChartSettings {
  bool ReverseSub = true;
  std::int32_t KLineMode = -1;   // -1: not read yet
  std::int32_t MaOnK = 1;
  std::int32_t AntiAlias = 1;
};

// One reload per instrument within 2000 ms, shared by every K-line view.
class KLineRequestThrottle {
 public:
  static constexpr std::uint32_t kIntervalMs = 2000;
  // True when a reload of the instrument may go on now; it then becomes the last request.
  bool Admit(const STKPTR& stock, std::uint32_t now);

 private:
  STKPTR last_{255, 255, 0xFFFF};
  std::uint32_t tick_ = 0;
};

// The charts' one tooltip of the main frame, made on first use; a new frame window gets a new
// one, and the one before goes (with its window, when that is still there).
class FrameToolTip {
 public:
  // The tooltip over the frame window; null when the window is none or gone.
  EToolTip* Over(plat::HWND frame);

 private:
  std::unique_ptr<EToolTip> tip_;
  plat::HWND owner_ = 0;
};

struct ChartShared {
  ChartSettings kline;
  KLineRequestThrottle klineReloads;
  // The broker names, read on the first request to show a broker queue.
  std::unique_ptr<TDbfTable> brokers;
  FrameToolTip hoverTip;
  // A chart's instrument picker is open: a second chart's command waits for none.
  bool pickerOpen = false;
};

}  // namespace zenterm
