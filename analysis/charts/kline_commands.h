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
#include "platform/wintypes.h"

class QWidget;

namespace zenterm {

class CZkIndex;
class CZkIndexManager;
class InstrumentPicker;
struct COverlappedStock;
struct KLineBarData;
struct KLinePanes;
struct KLineViewState;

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
};

class KLineCommands final : public TechViewOps, public KLineMenuOps {
 public:
  KLineCommands(KLineCommandsHost& host, KLineBarData& data, KLinePanes& panes, KLineViewState& state)
      : host_(host), data_(data), panes_(panes), state_(state) {}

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

 private:
  bool SpreadOn() const;
  // Without a picker the overlay or spread command ends the one that runs.
  void EndOverlays(bool recalculate);

  KLineCommandsHost& host_;
  KLineBarData& data_;
  KLinePanes& panes_;
  KLineViewState& state_;
};

}  // namespace zenterm
