// The K-line chart's own menu items: those it puts into the view's right-click menu (overlays,
// the spread, ex-rights, the main scale, reversal, the indicator commands, the periods and the
// five- and six-pane layouts), the library's indicator groups, the line menu and the indicator
// menu. The items' checks follow the chart's state when the menu opens; what they do goes to the
// host. GUI thread.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include <QString>

class QAction;
class QMenu;
class QWidget;

namespace zenterm {

class CZkIndexManager;

enum class KLineMenuCommand : std::uint8_t {
  kOverlay,          // 商品叠加
  kOverlayAxis,      // arg 0 relative, 1 absolute
  kSpread,           // 套利分析
  kLineTools,        // 画线工具
  kExRights,         // arg: the ExRightsItem
  kMainScale,        // arg 0 value, 1 percent, 2 logarithmic
  kReversal,         // 坐标反转 启用
  kReverseSub,       // 反转副图
  kEraseIndex,       // 删除指标 of the chart menu (the Delete key's work)
  kIndexParams,      // 指标参数
  kReferenceLines,   // 参考线
  kIndexManager,     // 指标管理
  kPeriod,           // arg: the period code
  kPaneCount,        // arg: 1 .. 6
  kProperties,       // 属性
  kDeleteLine,       // the line menu's 删除画线
  kDeleteAllLines,   // 全部删除
  kLineProperties,   // 画线属性
  kDeleteIndex,      // the indicator menu's 删除指标
  kEditFormula,      // 修改公式
};

// What the chart's items ask of the view.
class KLineMenuHost {
 public:
  virtual ~KLineMenuHost() = default;
  virtual void RunMenuCommand(KLineMenuCommand command, int arg) = 0;
  // The charts' reverse-sub-charts switch, for its check.
  virtual bool SubChartsReversed() const = 0;
  // A library item: the indicator by its GBK name.
  virtual void SelectLibraryIndex(const std::string& gbkName) = 0;
};

// The view's own items the chart's items go beside.
struct KLineBaseMenu {
  QMenu* popup = nullptr;        // the right-click menu
  QAction* analysis = nullptr;   // 技术分析
  QMenu* layouts = nullptr;      // 视图组合
  QAction* paneCounts[4] = {};   // its one- to four-pane items
  QAction* properties = nullptr; // 属性
};

// The chart's state the items show when the menu opens.
struct KLineMenuState {
  int cycle = 0;
  int paneCount = 1;
  bool tableShown = false;
  bool overlaid = false;         // overlays, not the spread
  bool relativeAxis = false;
  bool spread = false;
  std::uint8_t scaleKind = 0;
  bool reversal = false;
  int exRights = 0;              // 0 none, 1 forward, 2 backward
  bool erasable = false;         // a selected indicator other than the main one
};

// The items by role.
struct KLineMenuItems {
  QAction* overlay = nullptr;
  QMenu* overlayAxes = nullptr;
  QAction* relativeAxis = nullptr;
  QAction* absoluteAxis = nullptr;
  QAction* spread = nullptr;
  QAction* lineTools = nullptr;
  QMenu* exRights = nullptr;
  QAction* noExRights = nullptr;
  QAction* forwardRights = nullptr;
  QAction* backwardRights = nullptr;
  QMenu* mainScale = nullptr;
  QAction* valueScale = nullptr;
  QAction* percentScale = nullptr;
  QAction* logScale = nullptr;
  QMenu* reversalMenu = nullptr;
  QAction* reversal = nullptr;
  QAction* reverseSub = nullptr;
  QAction* eraseIndex = nullptr;
  QAction* indexParams = nullptr;
  QAction* referenceLines = nullptr;
  QAction* indexManager = nullptr;
  QMenu* periods = nullptr;
  QAction* fivePanes = nullptr;
  QAction* sixPanes = nullptr;
  QAction* deleteLine = nullptr;
  QAction* deleteIndex = nullptr;
  QAction* indexParamsOfIndex = nullptr;
  QAction* editFormula = nullptr;
};

class KLineChartMenus {
 public:
  KLineChartMenus(KLineMenuHost& host, const CZkIndexManager* library);
  ~KLineChartMenus();
  KLineChartMenus(const KLineChartMenus&) = delete;
  KLineChartMenus& operator=(const KLineChartMenus&) = delete;

  // Makes the items into the base menu once; owner keeps the line and indicator menus.
  void Build(const KLineBaseMenu& base, QWidget* owner);
  bool Built() const { return items_.overlay != nullptr; }
  // The checks and captions of the items, and the library's groups made anew.
  void Prepare(const KLineMenuState& state);
  void CheckPaneCount(int count);
  // An item's caption with its hot key, by the item's key in the hot-key captions (UTF-8).
  void SetCaption(const std::string& item, std::string caption) { captions_[item] = std::move(caption); }
  const KLineMenuItems& Items() const { return items_; }
  QMenu* LineMenu() const { return lineMenu_.get(); }
  QMenu* IndexMenu() const { return indexMenu_.get(); }

 private:
  QString CaptionOf(const char* item, const char* fallback) const;
  QAction* Command(QMenu* menu, const QString& caption, KLineMenuCommand command, int arg = 0);
  void BuildOverlayItems();
  void BuildAnalysisItems();
  void BuildPeriodItems();
  void BuildPaneCountItems();
  void BuildObjectMenus(QWidget* owner);
  // The items after 技术分析's last separator: one submenu per library group.
  void RebuildLibraryItems();

  KLineMenuHost& host_;
  const CZkIndexManager* library_;
  KLineBaseMenu base_;
  KLineMenuItems items_;
  std::map<std::string, std::string> captions_;
  std::unique_ptr<QMenu> lineMenu_;
  std::unique_ptr<QMenu> indexMenu_;
};

}  // namespace zenterm
