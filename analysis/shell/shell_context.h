// ShellContext: the shell's part of the application context: the frame, its page frame and its
// block table while they exist, over the core's AppContext. main makes one and hands it to the
// frame (FrameEnv::context); a test makes its own. GUI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "analysis/core/app_context.h"
#include "analysis/shell/chart_shared.h"
#include "analysis/shell/block_dialogs.h"
#include "analysis/shell/cell_text.h"
#include "analysis/shell/core_notice_boxes.h"
#include "analysis/shell/input_state.h"
#include "analysis/shell/instrument_drop.h"
#include "analysis/shell/page_index.h"
#include "analysis/shell/row_list.h"
#include "analysis/shell/view_factory.h"

namespace zenterm {

class PageFrame;
class TAlarm;
class TBlockGroup;
class TMFrame;

class ShellContext {
 public:
  explicit ShellContext(AppContext& core) : core_(core) {}

  AppContext& App() const { return core_; }

  TMFrame* frame = nullptr;           // set by the frame for its life
  PageFrame* pageFrame = nullptr;     // the frame's page glue, or a test's
  TBlockGroup* blockTable = nullptr;  // the block table the frame owns
  // The charts' last forced reload (market | index << 16, its tick), one for the program.
  struct ChartReload { std::uint32_t stock = 0, tick = 0; bool made = false; } lastChartReload;
  // Pane ids grow by 16 for every new pane and are never reused; views tag their information
  // requests with them.
  std::uint32_t nextPaneId = 1;
  PageIndex pages;   // the saved pages the page menus list
  ViewFactories views;   // the content views' constructors by view kind
  ChartShared charts;   // what the chart views share
  InputState input;      // the modal and paging flags the hot keys and the charts read
  BlockDialogs blockDialogs;   // registered by the quote lists
  TAlarm* alarms = nullptr;    // the alarm engine while one exists
  // The information views' message window by kind and caption (SetMessageWindowOpener).
  std::function<void(int kind, std::string_view captionUtf8)> messageWindow;
  DropTexts drops;   // dropped instrument texts waiting for their views
  RowLists rowLists;   // the lists the charts and F10 views step through, by handle
  IndexKinds indexKinds;   // registered by the indicator library while it lives
  ViewFonts viewFonts;   // made again by each new content view and when the font set changes
  CoreNoticeBoxes formulaNotices;   // boxes for what the charts' calculations report (memory ran out)

 private:
  AppContext& core_;
};

}  // namespace zenterm
