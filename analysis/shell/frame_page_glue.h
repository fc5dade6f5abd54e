// What the pages and their views ask of the main frame (the PageFrame they reach), answered from
// the frame's menus, trading panel, window and the services of its environment. The frame owns
// one and registers it as the process's page frame. GUI thread only.
#pragma once

#include "analysis/shell/page_frame.h"

namespace zenterm {

class TMFrame;
struct FrameEnv;

class FramePageGlue : public PageFrame {
 public:
  FramePageGlue(TMFrame& frame, const FrameEnv& env) : frame_(frame), env_(env) {}
  FramePageGlue(const FramePageGlue&) = delete;
  FramePageGlue& operator=(const FramePageGlue&) = delete;

  plat::HWND FrameHandle() const override;
  void ShowToolsForPane(TMultiViewChild& pane) override;
  void MarkChartPeriod(std::string_view menuItem, std::string_view button) override;
  void MarkChartAxis(std::string_view menuItem) override;
  bool SetTradeContract(const STKPTR& stock) override;
  bool SetOrderPriceFromChart(const STKPTR& stock, double price, bool buy) override;
  bool AutoSavePage() const override;
  void BroadcastViewCommand(int code, const STKPTR& stock, int p1, std::intptr_t p2) override;
  void RebuildPageMenus(int position) override;
  void ActivateFrame() override;
  LinePalette* DrawingPalette() override;
  void ToggleDrawingPalette() override;
  // "指标管理": the library's manager dialog with the frame as owner (N81, command 72).
  void RunIndexManager() override;
  IInfoDialogs* InfoDialogs() const override;
  InstrumentPicker* Picker() const override;
  const CZkIndexManager* IndexManager() const override;
  bool ModifyIndexFormula(plat::HWND owner, std::string_view gbkName) override;

 private:
  TMFrame& frame_;
  const FrameEnv& env_;
};

}  // namespace zenterm
