// The trend view's keys and mouse: Enter and Esc, paging through instruments, Home and End,
// stepping the cross-hair over the trend's points or the ticks, the tick chart's zoom and the
// past days with Up and Down; the cross-hair following the pointer, dragging the dividers and
// panning the tick chart. The view is reached through TrendInputHost. GUI thread.
#pragma once

#include <cstdint>

#include "analysis/core/market_records.h"
#include "platform/wintypes.h"

namespace zenterm {

class CMultiTrend;
class Tick;
class TrendCrossHair;
class TrendHistoryDays;
struct ChartPoint;
struct TickRecord;
class ShellContext;
struct TrendAttr;
struct VIEW_ATTR_12;

class TrendInputHost {
 public:
  virtual ~TrendInputHost() = default;
  // The cross-hair at a point of the trend (point may be null) or at a tick.
  virtual void CrossHairAtPoint(int x, int y, const ChartPoint* point, bool history) = 0;
  virtual void CrossHairAtTick(int x, int y, const TickRecord* tick, bool fromKey) = 0;
  virtual void Redraw(bool reload) = 0;
  virtual void PageTicks(int by) = 0;
  // Enter without the cross-hair setting: the information panel's next page.
  virtual void CycleInfoPanel() = 0;
  virtual bool InfoListScrolling() const = 0;
  virtual bool InfoPanelShown() const = 0;
  // The next (previous) instrument of the opener's list; false when there is none.
  virtual bool StepBrowseList(bool forward, STKPTR& next) = 0;
  virtual void ShowInstrument(const STKPTR& stock, bool fromList) = 0;
  // The detail and distribution pages hidden, the chart redrawn and the command box back.
  virtual void LeaveListPages() = 0;
  virtual void HideWatchPage() = 0;
  // Esc: the page goes back to the pane before.
  virtual void GoBack() = 0;
  virtual plat::HWND Window() const = 0;
  // A press makes the view the active pane.
  virtual void ActivateView() = 0;
  virtual TrendAttr Attr() const = 0;
  // The view's page frame.
  virtual ShellContext& InputShell() const = 0;
};

// What the part reads and changes of its view directly.
struct TrendInputState {
  VIEW_ATTR_12& attributes;
  CMultiTrend& trend;
  Tick& tick;
  TrendCrossHair& crossHair;
  TrendHistoryDays& days;
  std::uint8_t& crossVisible;
  std::uint8_t& skipMouseMove;
  int& keyCrossX;
  int& keyCrossY;
  int& lastCrossX;
  int& lastCrossY;
  std::int32_t& crossDrawn;
  int& lastDragY;
  std::uint8_t& mouseTracking;
};

class TrendInput {
 public:
  TrendInput(TrendInputHost& host, TrendInputState state) : host_(host), s_(state) {}

  void KeyDown(std::uint16_t key, unsigned shift);
  void KeyUp(std::uint16_t key);
  void CrossHairOff();
  // Buttons: 0 left, 1 right, 2 middle; client coordinates.
  void MouseDown(int button, int x, int y);
  void MouseMove(int x, int y);
  void MouseUp(int y);
  void DblClick();

 private:
  bool TickShown() const;
  void StepInstrument(bool forward);
  void StepTrendPoint(bool forward);
  void StepTick(bool forward);
  void StepHistoryDay(bool older);
  void ZoomTick(bool in);
  void EscapeKey();
  void CrossHairOnAtCursor();
  void CrossHairToEnd(bool last);
  plat::POINT CursorInClient() const;
  void SetCursorToClient(int x, int y);
  void TrackLeave();

  TrendInputHost& host_;
  TrendInputState s_;
};

}  // namespace zenterm
