// What the command groups of the frame's menus ask of the menus that own them: the items, the
// tool bar, the page window and its active pane, and the layout of the client area.
// GUI thread only.
#pragma once

#include <QRect>
#include <string_view>

namespace zenterm {

struct UtilSettings;

class TMenuItem;
class TMultiViewChild;
class TMultiViewMain;
class TToolBar;

class MenuCommandsHost {
 public:
  virtual ~MenuCommandsHost() = default;
  // An item of the main menu or the status bar's menus by its form name, or null.
  virtual TMenuItem* Item(std::string_view name) = 0;
  virtual TToolBar* ToolBar1() const = 0;
  // The page window and its active pane (of the kind), or null.
  virtual TMultiViewMain* Page() const = 0;
  virtual TMultiViewChild* Active() const = 0;
  virtual TMultiViewChild* ActiveOfKind(int kind) const = 0;
  virtual void LayoutClient() = 0;
  // Where a new page window goes.
  virtual QRect PageRect() const = 0;
  // The status bar's menu of the pages.
  virtual TMenuItem& PageList() = 0;
};

// A check item's state into [Parameter] of the user's SETTING.INI.
void WriteSettingFlag(const UtilSettings& settings, const char* key, bool on);

}  // namespace zenterm
