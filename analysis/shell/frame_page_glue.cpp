/*
 * Passes each request of the pages on to whichever part of the frame or its environment can answer
 * it. The parts are looked up again on every call and never kept, so one may appear or go between
 * calls. When the part is absent, commands do nothing and queries give null or false. The two
 * trading calls also write to the frame: they copy the panel's contract into it.
 */
#include "analysis/shell/frame_page_glue.h"

#include "analysis/shell/frame_menus.h"
#include "analysis/shell/index_library.h"
#include "analysis/shell/main_frame.h"
#include "platform/msgwindow.h"

namespace zenterm {

plat::HWND FramePageGlue::FrameHandle() const { return frame_.Handle(); }

void FramePageGlue::ShowToolsForPane(TMultiViewChild& pane) {
  if (TFrameMenus* menus = frame_.Menus()) menus->ShowToolsForPane(pane);
}

void FramePageGlue::MarkChartPeriod(std::string_view menuItem, std::string_view button) {
  if (TFrameMenus* menus = frame_.Menus()) menus->MarkPeriod(menuItem, button);
}

void FramePageGlue::MarkChartAxis(std::string_view menuItem) {
  if (TFrameMenus* menus = frame_.Menus()) menus->MarkAxis(menuItem);
}

LinePalette* FramePageGlue::DrawingPalette() {
  TFrameMenus* menus = frame_.Menus();
  return menus ? menus->Palette() : nullptr;
}

void FramePageGlue::ToggleDrawingPalette() {
  if (TFrameMenus* menus = frame_.Menus()) menus->ToggleLineButton();
}

// False means either that there is no panel, in which case the frame's tradeInstrument stays as it
// was, or that the panel refused the instrument.
bool FramePageGlue::SetTradeContract(const STKPTR& stock) {
  ITradingPanel* panel = frame_.Trading();
  if (!panel) return false;
  const bool tradable = panel->SetTradeContract(stock);
  // Read back from the panel instead of taken from the argument, so the frame holds what the panel
  // holds even after a refusal.
  frame_.tradeInstrument = panel->TradeContract();
  return tradable;
}

bool FramePageGlue::SetOrderPriceFromChart(const STKPTR& stock, double price, bool buy) {
  ITradingPanel* panel = frame_.Trading();
  if (!panel) return false;
  const bool tradable = panel->SetOrderPriceFromChart(stock, price, buy);
  // Same order as in SetTradeContract: the panel may change its contract in the call above, so it
  // is read only afterwards.
  frame_.tradeInstrument = panel->TradeContract();
  return tradable;
}

bool FramePageGlue::AutoSavePage() const { return frame_.menu.autoSavePage; }

void FramePageGlue::BroadcastViewCommand(int code, const STKPTR& stock, int p1, std::intptr_t p2) {
  frame_.BroadcastViewCommand(code, stock, p1, p2);
}

void FramePageGlue::RebuildPageMenus(int position) {
  if (TFrameMenus* menus = frame_.Menus()) menus->Pages().RebuildPageMenus(position);
}

void FramePageGlue::ActivateFrame() {
  // A message-only frame has no widget, and then there is no window to bring forward.
  if (frame_.Widget()) plat::SetForegroundWindow(frame_.Handle());
}

void FramePageGlue::RunIndexManager() {
  if (env_.indexLibrary) env_.indexLibrary->RunManagerDialog(frame_.Handle());
}

IInfoDialogs* FramePageGlue::InfoDialogs() const { return env_.infoDialogs; }

InstrumentPicker* FramePageGlue::Picker() const { return env_.instrumentPicker; }

const CZkIndexManager* FramePageGlue::IndexManager() const {
  return env_.indexLibrary ? env_.indexLibrary->Manager() : nullptr;
}

bool FramePageGlue::ModifyIndexFormula(plat::HWND owner, std::string_view gbkName) {
  return env_.indexLibrary && env_.indexLibrary->ModifyIndex(owner, frame_.Handle(), gbkName);
}

}  // namespace zenterm
