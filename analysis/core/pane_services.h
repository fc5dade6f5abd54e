// What the information answers need of the views on the current page: the ranking answer goes
// to the pane that asked, a speed ranking repaints that quote list's speed column, and an
// arrived note text is shown again by the notes panes waiting for it. The quote lists install
// the services in the application context; without them the answers only store their files.
// GUI thread.
#pragma once

#include <cstdint>

#include "platform/wintypes.h"

namespace zenterm {

class IPaneServices {
 public:
  virtual ~IPaneServices() = default;
  // The window of the pane with this pane id (searched from the last pane), 0 for none.
  virtual plat::HWND FindPaneWindow(std::uint32_t paneId) = 0;
  // The quote-list pane with this pane id redraws its speed column.
  virtual void RepaintSpeedColumn(std::uint32_t paneId) = 0;
  // Every notes pane whose shown note has this 16-byte key shows it again.
  virtual void ShowNoteAgain(const char key[16]) = 0;
};

}  // namespace zenterm
