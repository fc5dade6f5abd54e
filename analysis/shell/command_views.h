// What the numbered commands and the message hook ask of the content views and of the keyboard
// wizard. A view of a kind implements the operations of its kind beside its pane operations;
// the commands find them with dynamic_cast, and a view that lacks them is simply not asked (the
// same way the page reaches TrendViewOps and ChartKeyOps). GUI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "analysis/core/market_records.h"
#include "analysis/shell/block_dialogs.h"
#include "platform/wintypes.h"

namespace zenterm {

class ShellContext;
struct VIEW_ATTR_12;

// The chart base (TDrawView) of the trend and K-line views.
class DrawViewOps {
 public:
  virtual ~DrawViewOps() = default;
  // Trend: 28/29 trade-detail list, 30/31 price-volume distribution; K-line: 28/29 trade-detail
  // grid, 77/78 previous and 79/80 next indicator.
  virtual void HandleViewKey(int command) = 0;
  // Adds the view's instrument to the user block, saves the blocks and tells the frame.
  virtual void AddToBlock(int block) = 0;
  // Bit 1: the trade-detail list is shown; bit 2: the price-volume distribution is shown.
  virtual std::uint32_t FlagWord() const = 0;
  // The information window's list scrolls with the wheel itself.
  virtual bool InfoListScrolling() const = 0;
};

// The K-line view's own menu items that take part in the ex-rights choice.
enum class ExRightsItem { kNone, kForward, kBackward };   // 不除权, 前复权, 后复权

// The K-line view (TTechForm).
class TechViewOps {
 public:
  virtual ~TechViewOps() = default;
  // Period code 0-14; 3 and 12 ask the number of minutes or days first.
  virtual void SetCycle(int code) = 0;
  // Marks the chart's period in its own menu and in the main window's period item and button.
  virtual void CheckCycleMenus() = 0;
  virtual bool ExRightsChecked(ExRightsItem item) const = 0;
  // The ex-rights choice as the view's own item makes it.
  virtual void ChooseExRights(ExRightsItem item) = 0;
  virtual void OverlayInstrument() = 0;   // 商品叠加
  virtual void AnalyseSpread() = 0;       // 套利分析
  virtual void ToggleLineTools() = 0;     // 画线工具
  virtual void ManageIndicators() = 0;    // 指标管理
  virtual void ReverseAxis() = 0;         // 坐标反转, with the view's own item
  // Puts the indicator (UTF-8 name) into the chart by its placement kind.
  virtual void SelectIndex(std::string_view name) = 0;
};

// A K-line view answers the commands through its commands part.
class TechViewOwner {
 public:
  virtual ~TechViewOwner() = default;
  virtual TechViewOps& TechOps() = 0;
};

// The K-line commands of a pane, or null when the pane is none or not a K-line view.
template <typename Pane>
TechViewOps* TechOpsOf(Pane* pane) {
  auto* owner = dynamic_cast<TechViewOwner*>(pane);
  return owner ? &owner->TechOps() : nullptr;
}

// The quote list (TReport).
class ReportViewOps {
 public:
  virtual ~ReportViewOps() = default;
  // Its rows in display order.
  virtual int RowCount() const = 0;
  virtual STKPTR RowStock(int row) const = 0;
  // The grid's current row; row 0 is the title row.
  virtual int GridRow() const = 0;
  virtual plat::HWND GridWindow() const = 0;
  // Block tabs (at most 64), each with its block number.
  virtual int TabCount() const = 0;
  virtual int TabBlock(int tab) const = 0;
  // Selects the tab; the tab strip's change handler shows its block.
  virtual void SelectTab(int tab) = 0;
  virtual void RemoveTab(int tab) = 0;
  virtual void AppendTab(int block, std::string_view captionUtf8) = 0;
  virtual void AddBlockTab() = 0;   // 添加板块
  virtual void CloseBlockTab() = 0;   // 关闭板块
  // Appends the selected row's instrument to the user block.
  virtual void AddCurrentToBlock(int block) = 0;
  // Moves the list to the instrument: its row in the loaded block, else the first tab holding
  // it, else its market's tab (the trading panel's choice; the contract is not handed back).
  virtual void LocateStock(const STKPTR&) = 0;
  // 编辑栏目: the column chooser over this list.
  virtual void EditColumns() = 0;
};

// The ranking view (TInteSort).
class RankingViewOps {
 public:
  virtual ~RankingViewOps() = default;
  // The selected item of the current panel, when one is selected.
  virtual std::optional<STKPTR> SelectedItem() const = 0;
};

// The news view (TMsgForm).
class NewsViewOps {
 public:
  virtual ~NewsViewOps() = default;
  // 后退: hides the article, shows the list and focuses it.
  virtual void N8Click() = 0;
};

// The shell's user-block chooser (BlockDialogs::chooseUser): the chosen block, or nothing (also
// when none is registered).
void SetUserBlockChooser(ShellContext& shell, UserBlockChooser chooser);
std::optional<int> ChooseUserBlock(ShellContext& shell, plat::HWND owner, std::string_view captionUtf8);

// The keyboard wizard (TSmartKB): code, name and initials lookup over all markets, one per
// process.
class ISmartKB {
 public:
  virtual ~ISmartKB() = default;
  enum class Choice { kNone, kInstrument, kIndicator, kPage, kCommand };

  virtual plat::HWND Handle() const = 0;
  virtual bool Visible() const = 0;
  virtual int Width() const = 0;
  virtual int Height() const = 0;
  // Screen position of the wizard's top-left corner.
  virtual void MoveTo(int left, int top) = 0;
  virtual plat::HWND EditBox() const = 0;
  virtual void ClearEdit() = 0;
  // The kind of the pane the user typed in.
  virtual void SetViewKind(int kind) = 0;
  // The record a caller may fill for the chosen instrument.
  virtual VIEW_ATTR_12& Attributes() = 0;
  // Set by page cycling and by the wizard; read by the page command.
  virtual int PageNumber() const = 0;
  virtual void SetPageNumber(int page) = 0;
  // Runs the wizard modally.
  virtual void ShowModal() = 0;

  // After the modal run.
  virtual bool Chosen() const = 0;
  virtual Choice ChoiceKind() const = 0;
  virtual STKPTR Instrument() const = 0;
  virtual std::string IndexName() const = 0;   // UTF-8
  virtual int HotkeyRow() const = 0;           // index into the hot-key table
};

}  // namespace zenterm
