// What the information answers need of the panes: the window of the pane that asked for a
// sorted list, and the quote list whose speeds arrived. Installed by the program for the
// frame's current page. GUI thread.
#pragma once

#include <cstdint>
#include <functional>

#include "analysis/core/pane_services.h"

namespace zenterm {

class TMultiViewMain;
class TMultiViewChild;

// A quote-list pane's side of a speed answer.
class SpeedColumnOps {
 public:
  virtual ~SpeedColumnOps() = default;
  virtual void RepaintSpeedColumn() = 0;
};

class QuotePaneServices final : public IPaneServices {
 public:
  // currentPage: the frame's page shown now (null for none).
  explicit QuotePaneServices(std::function<TMultiViewMain*()> currentPage);

  plat::HWND FindPaneWindow(std::uint32_t paneId) override;
  // Only a quote list repaints; a pane closed meanwhile is simply not found.
  void RepaintSpeedColumn(std::uint32_t paneId) override;
  // Every notes view reading the note shows its text again.
  void ShowNoteAgain(const char key[16]) override;

 private:
  TMultiViewChild* FindPane(std::uint32_t paneId) const;

  std::function<TMultiViewMain*()> currentPage_;
};

}  // namespace zenterm
