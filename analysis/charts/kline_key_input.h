// The K-line view's keys: Enter and Esc, the instrument steps with PageUp and PageDown (the data
// follow on release), Home and End, stepping the cross-hair over the bars, paging the bar axis,
// the zoom with Up and Down, Delete. The view is reached through KLineKeyHost. GUI thread.
#pragma once

#include <cstdint>

#include "analysis/charts/kline_geometry.h"
#include "analysis/core/market_records.h"
#include "analysis/core/packed_time.h"

namespace zenterm {

struct KLineBarData;
struct KLinePointer;

class KLineKeyHost {
 public:
  virtual ~KLineKeyHost() = default;
  virtual bool BarTableShown() const = 0;
  // Esc on the bar table: the chart back, with the focus.
  virtual void CloseBarTable() = 0;
  virtual KLineGeometry Geometry() const = 0;
  virtual bool IsDayCycle() const = 0;
  virtual bool SpreadOn() const = 0;
  // The view lets Enter turn the cross-hair on and off.
  virtual bool EnterTogglesCrossHair() const = 0;
  // Up and Down move the information panel's detail list instead of zooming.
  virtual bool DetailListShown() const = 0;
  virtual void MoveDetailSelection(std::uint16_t key) = 0;
  virtual void Repaint() = 0;
  virtual void UpdateValuePanel() = 0;
  virtual void ToggleCrossHair(int x, int y) = 0;
  virtual void CrossHairOff() = 0;
  // The row the cross-hair takes at the bar: its close, or the spread's value; fallback without.
  virtual int CrossHairRowAt(int bar, int fallback) const = 0;
  // The cursor to the client point and the pointer's move handled there.
  virtual void MovePointerTo(int x, int y) = 0;
  // The detail page of the day bar at the time.
  virtual void ShowDayDetail(PackedTime time) = 0;
  virtual void ShowReport() = 0;
  virtual void FocusView() = 0;
  // The overlays or the spread away, the bars reloaded without them.
  virtual void DropOverlays() = 0;
  // Esc: the page goes back to the pane before.
  virtual void GoBack() = 0;
  // Older history of every series, the indicators recomputed.
  virtual void LoadOlderBars(bool resetScroll) = 0;
  virtual void DeleteSelected() = 0;
  // The instrument step away from the view's (row list, block, market); empty when none.
  virtual STKPTR NextInstrument(int step) = 0;
  // The view shows the stepped instrument; its data are loaded on release.
  virtual void ShowSteppedInstrument(const STKPTR& stock) = 0;
  virtual void LoadInstrumentData() = 0;
};

// What the part reads and changes of its view directly.
struct KLineKeyState {
  const KLineBarData& data;
  KLinePointer& pointer;
  std::int32_t& selectedSlot;
  std::int32_t& firstVisibleOverride;
  std::uint32_t& zoomLevel;
};

class KLineKeyInput {
 public:
  KLineKeyInput(KLineKeyHost& host, KLineKeyState state) : host_(host), s_(state) {}

  void KeyDown(std::uint16_t key, unsigned shift);
  void KeyUp(std::uint16_t key);

 private:
  bool HasBars() const;
  void ReturnKey(bool usable, bool dragging);
  void EscapeKey();
  void EndKey(bool home, bool modifier);
  void ZoomKey(bool in);
  void StepInstrument(int step);
  void PageBars(int direction, unsigned shift);
  void StepSelectedBar(int direction);
  void MoveCrossHairTo(int bar, int direction, bool scrolled);

  KLineKeyHost& host_;
  KLineKeyState s_;
};

}  // namespace zenterm
