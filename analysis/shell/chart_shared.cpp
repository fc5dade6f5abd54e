#include "analysis/shell/chart_shared.h"

#include "analysis/core/date_util.h"
#include "platform/messages.h"

namespace zenterm {

bool KLineRequestThrottle::Admit(const STKPTR& stock, std::uint32_t now) {
  if (stock == last_ && !IsTickElapsed(tick_, now, kIntervalMs)) return false;
  last_ = stock;
  tick_ = now;
  return true;
}

EToolTip* FrameToolTip::Over(plat::HWND frame) {
  if (!frame || !plat::IsWindow(frame)) return nullptr;
  if (!tip_ || owner_ != frame) {
    // A tip whose frame went lost its window with it; deleting it then touches no window.
    tip_ = std::make_unique<EToolTip>(frame);
    owner_ = frame;
  }
  return tip_.get();
}

}  // namespace zenterm
