// A main frame for the chart tests that does nothing but exist: the shell's page frame while it
// lives; the test says which window is the frame's.
#pragma once

#include "analysis/shell/page_frame.h"
#include "analysis/shell/shell_context.h"

namespace zenterm::testing {

class NullPageFrame : public PageFrame {
 public:
  explicit NullPageFrame(ShellContext& shell) : shell_(shell) { shell_.pageFrame = this; }
  ~NullPageFrame() override { shell_.pageFrame = nullptr; }
  void ShowToolsForPane(TMultiViewChild&) override {}
  void MarkChartPeriod(std::string_view, std::string_view) override {}
  void MarkChartAxis(std::string_view) override {}
  bool SetTradeContract(const STKPTR&) override { return false; }
  bool AutoSavePage() const override { return false; }
  void BroadcastViewCommand(int, const STKPTR&, int, std::intptr_t) override {}
  void RebuildPageMenus(int) override {}
  void ActivateFrame() override {}
  bool SetOrderPriceFromChart(const STKPTR&, double, bool) override { return false; }
  LinePalette* DrawingPalette() override { return nullptr; }
  void ToggleDrawingPalette() override {}
  void RunIndexManager() override {}
  IInfoDialogs* InfoDialogs() const override { return nullptr; }
  InstrumentPicker* Picker() const override { return nullptr; }
  const CZkIndexManager* IndexManager() const override { return nullptr; }
  bool ModifyIndexFormula(plat::HWND, std::string_view) override { return false; }

 private:
  ShellContext& shell_;
};

}  // namespace zenterm::testing
