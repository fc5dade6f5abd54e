// What the main frame needs of the indicator library, which lives above the shell: the load at
// start-up and, at the close, the end of a save still writing the library files. The program
// hands the frame its one library through FrameEnv. GUI thread only.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/wintypes.h"

namespace zenterm {

class CZkIndexManager;

// One group of the 选择指标 menu: its name and one item per indicator (UTF-8): the caption shown
// and the name it puts into the chart.
struct IndexMenuGroup {
  struct Item {
    std::string caption;
    std::string name;
  };
  std::string name;
  std::vector<Item> items;
};

class IIndexLibrary {
 public:
  virtual ~IIndexLibrary() = default;
  // Reads the system and the user's library and compiles every formula. What went wrong is
  // shown by the library itself, with owner as the boxes' window; the start goes on.
  virtual void Load(plat::HWND owner) = 0;
  // Waits until a running save has written the library; a failed save is reported here.
  virtual void WaitForSave() = 0;
  // Runs the indicator manager dialog modally for the owner, holding the library's lock for the
  // whole run; a change is saved after it.
  virtual void RunManagerDialog(plat::HWND owner) = 0;
  // The library's groups in order, for the 选择指标 menu; none until the library offers them.
  virtual std::vector<IndexMenuGroup> IndexMenu() const = 0;
  // The compiled library the K-line panes copy their indicators from; null without one.
  virtual const CZkIndexManager* Manager() const = 0;
  // 修改公式 of a chart: edits the library indicator of that name (GBK) with owner as the
  // dialogs' window, announces a change to mainWindow and saves the library. True when changed.
  virtual bool ModifyIndex(plat::HWND /*owner*/, plat::HWND /*mainWindow*/, std::string_view /*gbkName*/) = 0;
};

}  // namespace zenterm
