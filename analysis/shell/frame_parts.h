// The parts of the program's main frame that sit around its page: the status bar, the quote row
// and the information and help commands with the launchers. Made once the frame's window exists and
// before its creation handler runs, they hook themselves into the frame, its menus and its tool
// bar; they live as long as the frame's window. GUI thread only.
#pragma once

#include "analysis/shell/info_menus.h"
#include "analysis/shell/quote_row.h"
#include "analysis/shell/status_bar.h"

namespace zenterm {

class TMFrame;

class TFrameParts {
 public:
  explicit TFrameParts(TMFrame& frame);
  ~TFrameParts();
  TFrameParts(const TFrameParts&) = delete;
  TFrameParts& operator=(const TFrameParts&) = delete;

  TStatusBar statusBar;
  TQuoteRow quoteRow;
  TInfoCommands commands;

 private:
  TMFrame& frame_;
};

}  // namespace zenterm
