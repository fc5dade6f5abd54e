// The quote list's popup menu: other views in the pane, the block tabs, the user's blocks,
// hidden codes, linking, printing and the list's options. It owns the menu and its items; the
// commands are the list's, reached through ReportViewOps and ReportMenuHost. GUI thread.
#pragma once

#include <memory>

class QAction;
class QMenu;
class QWidget;

namespace zenterm {

struct BlockGroupEntry;
struct UtilSettings;
class TBlockGroup;
class ReportViewOps;

// What the items follow when the menu opens.
struct ReportMenuState {
  int tabCount = 0;
  const BlockGroupEntry* block = nullptr;   // the loaded tab's block
  bool linked = false;
};

class ReportMenuHost {
 public:
  virtual ~ReportMenuHost() = default;
  virtual ReportMenuState MenuState() const = 0;
  // Another view in the pane by its offset from the pane-show message: 1 tick chart, 2 trend,
  // 3 K-line, 5 news.
  virtual void PostShow(int offset) = 0;
  // 板块设置: the user blocks' manager.
  virtual void ManageBlocks() = 0;
  // 加入预警: an alarm on the list's instrument.
  virtual void AddAlarm() = 0;
  // 删除: the current row out of its user block.
  virtual void RemoveFromBlock() = 0;
  // 隐藏 and 取消隐藏: codes of a preset block kept out of the list.
  virtual void HideRow() = 0;
  virtual void UnhideRows() = 0;
  // 联动 on or off.
  virtual void ToggleLinked() = 0;
  virtual void PrintView() = 0;
  // 属性: how PageUp and PageDown scroll.
  virtual void EditScrolling() = 0;
  // The blocks 加入自选 offers.
  virtual TBlockGroup* MenuBlocks() const = 0;
};

class ReportMenu {
 public:
  ReportMenu(ReportViewOps& view, ReportMenuHost& host, QWidget* parent);
  ~ReportMenu();

  QMenu* Menu() const { return menu_.get(); }
  // The items with their hot keys as the user set them.
  void UpdateCaptions(const UtilSettings& settings);

 private:
  // Items shown, enabled and checked for the list as it is; 加入自选 lists the user blocks.
  void Opening();

  ReportViewOps& view_;
  ReportMenuHost& host_;
  std::unique_ptr<QMenu> menu_;
  QAction* news_ = nullptr;
  QAction* addTab_ = nullptr;
  QAction* closeTab_ = nullptr;
  QMenu* addToBlock_ = nullptr;
  QAction* alarm_ = nullptr;
  QAction* remove_ = nullptr;
  QAction* hide_ = nullptr;
  QAction* unhide_ = nullptr;
  QAction* link_ = nullptr;
};

}  // namespace zenterm
