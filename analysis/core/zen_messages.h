// The analysis client's private window messages, by number, for everything that sends or
// handles them. A sent message may carry pointers into the sender's stack, valid during the
// call only; a posted one carries numbers or blocks whose ownership passes to the receiver.
#pragma once

#include "platform/wintypes.h"

namespace zenterm {

enum : plat::UINT {
  // Sent to a data series' subscriber windows. WPARAM 0 new live records (or a rebuild from
  // the parent's live data), 100 series reloaded, other values as the file notice gave;
  // LPARAM the series index.
  WM_AGENT_DATA = 2559,

  // Sent to the connect dialog while the link and the market data come up (2725-2731).
  WM_LOGIN_PROGRESS = 2725,
};

// The numbers of the WM_LOGIN_PROGRESS range.
enum : plat::UINT {
  LOGIN_PROGRESS_ERROR = WM_LOGIN_PROGRESS,          // progress stopped
  LOGIN_PROGRESS_MARKET = WM_LOGIN_PROGRESS + 1,     // market LPARAM of WPARAM markets set up
  LOGIN_PROGRESS_DONE = WM_LOGIN_PROGRESS + 2,       // market data loaded
  LOGIN_PROGRESS_SEARCHING = WM_LOGIN_PROGRESS + 3,  // searching the server
  LOGIN_PROGRESS_CONNECTING = WM_LOGIN_PROGRESS + 4,
  LOGIN_PROGRESS_VERSION = WM_LOGIN_PROGRESS + 5,    // checking the version (WPARAM 1: reset only)
  LOGIN_PROGRESS_CONNECTED = WM_LOGIN_PROGRESS + 6,  // connected, market settings being updated
};

}  // namespace zenterm
