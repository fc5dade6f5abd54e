// The page commands of the frame's menus: new, start, save, save as, manage, open and cycle
// pages, the page lists of the 导入页面 submenu and the status bar's page menu, and the title the
// status bar shows for the page. GUI thread only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "analysis/shell/menu_commands_host.h"

namespace zenterm {

class PageIndex;
class TMFrame;
struct FrameEnv;

class PageCommands {
 public:
  PageCommands(MenuCommandsHost& host, TMFrame& frame, const FrameEnv& env) : host_(host), frame_(frame), env_(env) {}
  PageCommands(const PageCommands&) = delete;
  PageCommands& operator=(const PageCommands&) = delete;

  void NewPage();          // 新建页面(&N)
  void OpenStartPage();    // 起始页
  void SavePage();         // 保存页面(&S)
  void SavePageAs();       // 另存页面(&E)
  void ManagePages();      // 页面管理(&M)
  void ToggleAutoSave();   // 自动保存页面(&A)
  // Opens page n of the index (0 the default page); null: the page number the cycle left.
  void OpenPage(TMenuItem* item);
  // 页面循环; backwards while Shift is held.
  void CyclePages();
  // current: 0 the default page, 1..n index entry n, -1 the page of LASTPAGE.DAT, -2 none.
  void RebuildPageMenus(int current);
  // The page number the cycle leaves for OpenPage.
  int PageNumber() const { return number_; }
  void SetPageNumber(int n) { number_ = n; }
  // The status bar's page panel text (GBK, at most 30 bytes).
  const std::string& PageTitle() const { return title_; }

 private:
  void SetPageTitle(std::string_view gbk);
  bool FilledPanes();
  // false: the command stops.
  bool OfferSave();
  void ReplacePage(std::uint32_t mode);
  PageIndex& Pages() const;

  MenuCommandsHost& host_;
  TMFrame& frame_;
  const FrameEnv& env_;
  std::string title_;
  int number_ = 0;
};

}  // namespace zenterm
