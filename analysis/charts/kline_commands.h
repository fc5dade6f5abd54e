// The K-line view's menu commands: the period, ex-rights, overlays and the spread through the instrument
// picker, the drawing palette and the indicator manager, the overlay and main axes, axis and
// sub-chart reversal, and the selected indicator's parameters, formula and reference lines.
// What the frame's menus and numbered commands ask of the chart (TechViewOps, KLineMenuOps) is
// answered here; the view through KLineCommandsHost. GUI thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/charts/kline_menu_items.h"
#include "analysis/core/market_records.h"
#include "analysis/shell/analysis_menu.h"
#include "analysis/shell/command_views.h"
#include "analysis/shell/input_state.h"
#include "platform/wintypes.h"

class QWidget;

namespace zenterm {

class CZkIndex;
class CZkIndexManager;
class InstrumentPicker;
class PageFrame;
struct ChartShared;
struct COverlappedStock;
struct KLineBarData;
struct KLineLines;
struct KLinePanes;
struct KLinePointer;
struct KLineViewState;
struct UtilSettings;

class KLineCommandsHost {
 public:
  virtual ~KLineCommandsHost() = default;
  // The window the dialogs, questions and the picker belong to.
  virtual QWidget* Window() = 0;
  virtual plat::HWND Handle() const = 0;
  virtual std::uint8_t Market() const = 0;
  virtual std::uint8_t Cycle() const = 0;
  virtual int PaneCount() const = 0;
  // The picker the frame or the view offers, or null.
  virtual InstrumentPicker* Picker() const = 0;
  virtual const CZkIndexManager* Library() const = 0;
  virtual void Repaint() = 0;
  // The bars loaded anew for the ex-rights or overlay state; the indicators recomputed when asked.
  virtual void ReloadBars(bool recalculate) = 0;
  // The chart painted and shown, and the bar-info window's texts.
  virtual void Redraw() = 0;
  virtual void RemoveOverlays() = 0;
  virtual void AddOverlay(const STKPTR& stock, bool relative) = 0;
  virtual void StartSpread(const STKPTR& partner, std::uint32_t priceField, std::uint8_t mode) = 0;
  virtual void CalcIndex(CZkIndex& index) = 0;
  virtual void CalcOverlayIndex(COverlappedStock& node) = 0;
  virtual void SaveRefLines() = 0;
  // Whether the view is its page's active pane.
  virtual bool IsActive() const = 0;
  // The view switched to the period (count: the minutes or days of 任意分 and 任意天): the
  // indicators' parameters of the period, the series and bars loaded anew, recomputed.
  virtual void ApplyCycle(int code, int count) = 0;
  // What the frame asks of the view itself.
  virtual void SelectIndex(std::string_view name) = 0;
  // The theme's colours an overlay's lines take.
  virtual const UtilSettings& UserSettings() const = 0;
  // The chart shown again with its lines, nothing painted anew.
  virtual void Present() = 0;
  virtual void SaveLines() = 0;
  // The view no longer subscribes the overlay's series (the node is out of the chain).
  virtual void DetachOverlay(COverlappedStock& node) = 0;
  // The bars loaded anew keeping the first visible slot in view.
  virtual void ReloadBarsKeepingView() = 0;
  // The frame asked to subscribe the pages' instruments anew.
  virtual void Resubscribe() = 0;
  // Sub pane `pane` taken away with its lines and its name.
  virtual void RemovePane(int pane) = 0;
  // The page frame the view sits in (its period, axis and palette controls); null while unplaced.
  virtual PageFrame* Frame() const = 0;
  // What the charts share: the K-line switches, the picker in use.
  virtual ChartShared& Charts() = 0;
  // The view's keyboard flags, raised while a chart dialog runs.
  virtual InputState& Input() const = 0;
};

// What the delete and line commands change of the view beside its bars, panes and state.
struct KLineCommandLines {
  KLineLines& lines;
  KLinePointer& pointer;
};

class KLineCommands final : public TechViewOps, public KLineMenuOps {
 public:
  KLineCommands(KLineCommandsHost& host, KLineBarData& data, KLinePanes& panes, KLineViewState& state,
                KLineCommandLines lines)
      : host_(host), data_(data), panes_(panes), state_(state), lines_(lines.lines), pointer_(lines.pointer) {}

  // Runs the chart menu's command when it is one of these; false: the view's own.
  bool Run(KLineMenuCommand command, int arg);

  // ---- TechViewOps
  void SetCycle(int code) override;
  void CheckCycleMenus() override;
  bool ExRightsChecked(ExRightsItem item) const override;
  void ChooseExRights(ExRightsItem item) override;
  void OverlayInstrument() override;
  void AnalyseSpread() override;
  void ToggleLineTools() override;
  void ManageIndicators() override;
  void ReverseAxis() override;
  void SelectIndex(std::string_view name) override { host_.SelectIndex(name); }

  // ---- KLineMenuOps
  Overlay OverlayState() const override;
  bool AxisReversed() const override;
  bool SubChartsReversed() const override;
  void SetOverlayAxis(int tag) override;
  void SetMainScale(int tag) override;
  void ReverseSubCharts() override;
  void EditIndexParams() override;
  void EditReferenceLines() override;

  // 修改公式(&F): the selected indicator's formula edited in the library.
  void EditFormula();
  // The indicator the parameter and formula commands work on, or null.
  CZkIndex* Target() const;
  // The parameter dialog's texts after OK: applied, stored, recomputed and announced.
  void ApplyIndexParams(CZkIndex& target, const std::vector<std::string>& texts, bool allPeriods);

  // ---- Deleting (kline_delete_commands.cpp)
  // Delete: a line under the pointer, else a selected overlay, the spread, a selected indicator
  // or a selected sub pane (asked first).
  void DeleteSelected();
  // 删除指标 of the chart menu: the Delete key's work, as a key.
  void EraseIndex();
  // The line menu: 删除画线 (the pointer's menu line), 全部删除 (asked first), 画线属性.
  void DeleteMenuLine();
  void ConfirmDeleteAllLines();
  void EditLineProperties();
  // Every self-drawn line of the instrument and period away (the palette's command).
  void DeleteAllLines();

 private:
  bool SpreadOn() const;
  // Without a picker the overlay or spread command ends the one that runs.
  void EndOverlays(bool recalculate);

  KLineCommandsHost& host_;
  KLineBarData& data_;
  KLinePanes& panes_;
  KLineViewState& state_;
  KLineLines& lines_;
  KLinePointer& pointer_;
};

}  // namespace zenterm
